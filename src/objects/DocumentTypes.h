#pragma once
// Enumerations shared by the document engine, the objects and the window.
// Their ordinals are stored in object rows, project files and configuration
// cells, so the values are fixed and must never be renumbered.

#include "gfx/ImageFormat.h" // TImageFormat, GetImageFormat

#include <QString>

#include <cstdint>

namespace varnoti {

// Tools and object kinds. Object rows store the ordinal in cell 1; which
// types are object kinds is the list of ShapeKinds.cpp.
enum TShapeType : int32_t {
    shNone = 0,
    shCrop = 1,
    shArrow = 2,
    shRectangle = 3,
    shLines = 4,
    shLine = 5,
    shZoom = 6,
    shEraser = 7,
    shSmall = 8,
    shText = 9,
    shPolygon = 10,
    shFill = 11,
    shHLRect = 12,
    shCallout = 13,
    shSelection = 14,
    shEllipse = 15,
    shFreeShape = 16,
    shPencil = 17,
    shBrush = 18,
    shHand = 19,
    shRuler = 20,
    shCloneStamp = 21,
    shGradientFill = 22,
    shCustomStyle = 23,
};
constexpr int ShapeTypeCount = 24;

// True for the types that live as objects in the object table (the others
// are tools only): the types with a kind descriptor (ShapeKinds.h).
bool IsObjectShapeType(int t);

enum TControlMode : int32_t {
    cmObject = 0,     // objects are edited
    cmProcess = 1,    // a pixel brush is active
    cmEffectDraw = 2, // an effect is painted with a brush
};

enum TProcessingMode : int32_t {
    pmResize = 0,
    pmTransform = 1,
    pmMerge = 2,
    pmCrop = 3,
    pmErase = 4,
    pmFill = 5,
    pmEffects = 6,
};

enum TProcessBitmapMode : int32_t {
    pbmPencil = 0,
    pbmEraser = 1,
    pbmBrush = 2,
    pbmStamp = 3,
};

enum TSelectMode : int32_t {
    selNone = 0,
    selAll = 1,
    selInvert = 2,
    selOne = 3,
    selOneInvert = 4,
    selMulti = 5,
    selSame = 6,
};

enum TEffectMode : int32_t {
    emNone = 0,
    emBlur = 1,
    emSharpen = 2,
    emAddNoise = 3,
    emDenoising = 4,
    emGrayscale = 5,
    emInvert = 6,
    emSoften = 7,
    emMonochrome = 8,
    emIncreaseLight = 9,
    emReduceLight = 10,
    emColorAdjust = 11,
    emLomo = 12,
    emGlow = 13,
    emOldPhoto = 14,
    emFade = 15,
    emTorn = 16,
    emBevel = 17,
    emColdBlue = 18,
    emColdGreen = 19,
    emWarmRed = 20,
    emWarmYellow = 21,
    emYellowing = 22,
    emElegant = 23,
    emFreeze = 24,
    emAttemper = 25,
    emBlendMode = 26,
    emStyleSunshine = 27,
    emStyleSunny = 28,
    emStyleDroplet = 29,
    emStyleSnow = 30,
    emStyleStar = 31,
    emStyleHeart = 32,
    emRotate = 33,
    emSkew = 34,
    emTransform = 35,
    emMosaic = 36,
    emBlurring = 37,
    emSharpening = 38,
    emBokeh = 39,
    emColoring = 40,
    emColorize = 41,
    emHighlighter = 42,
    emWarping = 43,
    emZooming = 44,
    emTwirling = 45,
    emColorDodge = 46,
    emColorBurn = 47,
    emSaturation = 48,
    emRedEye = 49,
};
constexpr int EffectModeCount = 50;

} // namespace varnoti
