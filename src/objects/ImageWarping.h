#pragma once
// The liquify engine behind the warp, zoom (bulge/pinch), twirl and flower
// brushes. It keeps a displacement field the size of the picture and renders
// the destination by remapping an untouched copy of the source through it,
// only inside the rectangle the brush touched at each event.

#include "gfx/Bitmap32.h"
#include "gfx/VectorMap.h"

#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>

namespace varnoti {

enum TBrushTool { btWarp = 0, btZoom, btTwirl, btFlower };
enum TBrushToolMode { btmLeft = 0, btmRight };

// Modifier keys and pointer buttons held during a pointer event.
enum TShiftFlag : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
};
using TShiftState = unsigned;

// The weight profile of the brush over the unit disc.
class TGenericBrush {
public:
    float Pressure() const { return FPressure; }
    float Pinch() const { return FPinch; }
    float Feather() const { return FFeather; }
    // Each setter limits its value (pressure and feather 0..1, pinch -1..1;
    // NaN counts as 0).
    void SetPressure(float V);
    void SetPinch(float V);
    void SetFeather(float V);
    // Weight 0..1 at (X, Y), both -1..1 across the brush.
    float Weight(float X, float Y) const;

private:
    float FPressure = 1.0f;
    float FPinch = 0.0f;
    float FFeather = 0.0f;
};

class TImgWarping {
public:
    // SrcBitmap is copied (the copy is never changed); Dst shows the result
    // and must outlive the engine. The field gets the source's size.
    TImgWarping(const TBitmap32& SrcBitmap, TBrushTool BrushTool, TBitmap32& Dst);
    TImgWarping(const TImgWarping&) = delete;
    TImgWarping& operator=(const TImgWarping&) = delete;

    // Brush of BrushSize x BrushSize (limited to 0..MaxBrushSize) at
    // Pressure per cent; the stamps are rebuilt.
    void UpdateBrush(int BrushSize, int Pressure);
    // Only with the left or the right button held; the other events are
    // ignored. The point is the brush centre.
    void MouseDown(TShiftState Shift, int X, int Y);
    void MouseMove(TShiftState Shift, int X, int Y);

    // The rectangle the brush at centre (X, Y) covers, clipped to the
    // picture (what MouseMove re-renders there).
    QRect BrushRectAt(int X, int Y) const;
    QRect DstRect() const { return DstClip; }
    int BrushSize() const { return TempMap.Width(); }

    static constexpr int MaxBrushSize = 1000;

    TBitmap32 Src;
    TBitmap32* Dst;
    TVectorMap Remapper;
    TGenericBrush GenericBrush;
    std::array<TVectorMap, 2> CurrentBrush;
    TBrushToolMode BrushMode = btmLeft;
    TVectorMap TempMap;
    QPoint LastPos;
    TFixedVector LastDelta;
    QRect SampleClipRect; // empty until the first event
    QRect DstClip;
    TBrushTool BrushTool;

private:
    bool TakeButton(TShiftState Shift);
    void BuildStamps();
    void ApplyStamp(int X, int Y);
};

} // namespace varnoti
