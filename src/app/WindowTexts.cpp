/*
 * Maps the object names of the main window's controls to captions and hints in language section 2
 * of the current language. Every lookup scans one static table in order. The caption and hint
 * functions turn a found index into text through LangText. They return an empty string both for an
 * unknown name and for an index of -1.
 */
#include "app/WindowTexts.h"

#include "app/Language.h"

#include <iterator>

namespace varnoti {

namespace {

// Each row is the object name, then the caption index, then the hint index; -1 means none. For
// example, "sbNew" takes its caption from index 10 and its hint from 11, while "sbSaveMenu" has
// only a hint (16). Index 135 is left out of the table because it is the ruler's status text.
const TWindowText kTexts[] = {
    {"lblFile", 0, -1},
    {"lblImage", 1, -1},
    {"lblVectorTools", 2, -1},
    {"lblSelection", 3, -1},
    {"lblBasicTools", 4, -1},
    {"lblMagicTools", 5, -1},
    {"lblProperties", 6, -1},
    {"lblStyles", 7, -1},
    {"lblShowRight", 8, -1},
    {"lblText", 9, -1},
    {"sbNew", 10, 11},
    {"sbOpen", 12, 13},
    {"sbSave", 14, 15},
    {"sbSaveMenu", -1, 16},
    {"sbPrint", 17, 18},
    {"sbUndo", 19, 20},
    {"sbRedo", 21, 22},
    {"sbCopy", 23, 24},
    {"sbPaste", 25, 26},
    {"sbCanvas", 27, 28},
    {"sbRotate", 29, 30},
    {"sbEffects", 31, 32},
    {"sbFrames", 33, 34},
    {"sbGallery", 35, 36},
    {"sbMore", 37, 38},
    {"sbShape2", -1, 39},
    {"sbShape3", -1, 40},
    {"sbShape4", -1, 41},
    {"sbShape5", -1, 42},
    {"sbShape8", -1, 43},
    {"sbShape10", -1, 44},
    {"sbShape12", -1, 45},
    {"sbShape13", -1, 46},
    {"sbShape15", -1, 47},
    {"sbShape16", -1, 48},
    {"sbToolCrop", -1, 49},
    {"sbToolZoom", -1, 50},
    {"sbToolEraser", -1, 51},
    {"sbToolFill", -1, 52},
    {"sbToolHighlight", -1, 53},
    {"sbToolPencil", 54, 55},
    {"sbToolBrush", 56, 57},
    {"sbToolHand", 58, 59},
    {"sbToolRuler", 60, 61},
    {"sbToolCloneStamp", -1, 62},
    {"sbSelection6", -1, 63},
    {"sbSelection0", -1, 64},
    {"sbSelection1", -1, 65},
    {"sbSelection2_2", -1, 66},
    {"sbSelection3_2", -1, 67},
    {"sbSelection4", -1, 68},
    {"sbSelection5", -1, 69},
    {"sbSelection7", -1, 70},
    {"sbSelection9", -1, 71},
    {"sbSelection10", -1, 72},
    {"sbToolMosaic", -1, 73},
    {"sbToolBlurring", 74, 75},
    {"sbToolSharpening", 76, 77},
    {"sbToolBokeh", -1, 78},
    {"sbToolColoring", -1, 79},
    {"sbToolColorize", -1, 80},
    {"sbToolHighlighter", -1, 81},
    {"sbToolWarping", -1, 82},
    {"sbToolZooming", -1, 83},
    {"sbToolTwirling", -1, 84},
    {"sbToolColorDodge", 85, 86},
    {"sbToolColorBurn", 87, 88},
    {"sbToolSaturation", -1, 89},
    {"sbToolRedEye", -1, 90},
    {"sbDrawEffectBrush", -1, 91},
    {"sbDrawEffectEraser", -1, 92},
    {"chkPencilEditable", 93, 94},
    {"chkPencilDebounce", 95, 96},
    {"lblFillTolerance", 97, -1},
    {"sbZoom", -1, 98},
    {"trbZoom", -1, 99},
    {"sbZoomDec", -1, 100},
    {"sbZoomInc", -1, 101},
    {"sbFittoWindow", -1, 102},
    {"sbActualSize", -1, 103},
    {"lblXY", -1, 104},
    {"lblObject", -1, 105},
    {"lblImageSize", -1, 106},
    {"lblImageBits", -1, 107},
    {"lblARGB", -1, 108},
    {"lblAngle", -1, 109},
    {"lblMsg1", -1, 110},
    {"muLanguage", 111, -1},
    {"muLang0", 112, -1},
    {"muLang1", 113, -1},
    {"muLang2", 114, -1},
    {"muSkin", 115, -1},
    {"muSkin0", 116, -1},
    {"muSkin1", 117, -1},
    {"muSkin2", 118, -1},
    {"muSkin3", 119, -1},
    // The property row.
    {"sbGradient", -1, 120},
    {"imgShadow", -1, 121},
    {"imgReflect", -1, 122},
    {"btnPenStyle", -1, 123},
    {"cbColor", -1, 124},
    {"cbFillColor", -1, 125},
    {"sbWidthPx1", -1, 126},
    {"sbWidthPx2", -1, 127},
    {"sbWidthPx3", -1, 128},
    {"sbWidthPx4", -1, 129},
    {"sbWidthPx5", -1, 130},
    {"sbWidthPageUp", -1, 131},
    {"sbWidthPageDown", -1, 132},
    {"sliderOpacity", -1, 133},
    {"lblOpacity", 134, -1},
    // Guides and the ruler (135 is the ruler's status text).
    {"btnRulerClear", 136, 137},
    {"muGuides", 138, -1},
    {"muHorzGuides", 139, -1},
    {"muVertGuides", 140, -1},
    {"muClearGuides", 141, -1},
    {"muLockGuides", 142, -1},
    {"lblRuler", -1, 143},
};

} // namespace

// Views the whole table, which has static storage, so the span stays valid for the rest of the
// program.
std::span<const TWindowText> WindowTexts() { return {kTexts, std::size(kTexts)}; }

// Compares Name against each entry in table order, exactly and case-sensitively, and returns the
// first match. A name with no entry gives nullptr, so callers must check the result before using
// it.
const TWindowText* FindWindowText(const QString& Name) {
    for (const TWindowText& t : kTexts)
        if (Name == QLatin1String(t.Name)) return &t;
    return nullptr;
}

// Both a name missing from the table and a caption index of -1 give an empty QString. For example,
// "sbZoom" has caption -1 and gives an empty string, while "lblFile" gives LangText(2, 0).
QString WindowCaption(const QString& Name) {
    const TWindowText* t = FindWindowText(Name);
    return t && t->Caption >= 0 ? LangText(kWindowTextSection, t->Caption) : QString();
}

// Works like WindowCaption but reads the hint column. For example, "lblFile" has hint -1 and so
// gives an empty string, while "sbOpen" gives LangText(2, 13).
QString WindowHint(const QString& Name) {
    const TWindowText* t = FindWindowText(Name);
    return t && t->Hint >= 0 ? LangText(kWindowTextSection, t->Hint) : QString();
}

} // namespace varnoti
