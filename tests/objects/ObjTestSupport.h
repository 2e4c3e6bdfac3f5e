/*
 * Implements the shape host interface for tests with a single bitmap that serves as both the
 * composed and the background picture, so whatever an object draws is what it later reads back.
 * Its public fields let a test change the view scale, offsets, Shift key and crop rate before or
 * between calls, while the other queries return fixed answers. Ids and StateChanges record what
 * objects ask of the host. PlainLook and PlaceBox put a shape into a known state, and ChannelDiff
 * compares two colours.
 */
#pragma once
// A host for object tests: a white picture, a view transform that tests can
// set, handle glyphs of the real sizes, and a record of what objects ask.

#include "objects/ImageShape.h"

#include <algorithm>
#include <vector>

namespace varnoti::test {

class TTestHost : public TImageShapeHost {
public:
    // Each glyph is a solid bitmap in its own colour, so a test can tell from a pixel which handle
    // glyph was drawn; W is 6 by 6, like the crop handles, and AH and AV are the only non-square
    // ones.
    explicit TTestHost(int w = 400, int h = 300) : FBitmap(w, h, clWhite32) {
        auto glyph = [](int gw, int gh, TColor32 c) { return TBitmap32(gw, gh, c); };
        FGlyphs[static_cast<int>(TCtrGlyph::Y)] = glyph(7, 7, 0xFFFFFF00u);
        FGlyphs[static_cast<int>(TCtrGlyph::Y2)] = glyph(7, 7, 0xFFFFFF01u);
        FGlyphs[static_cast<int>(TCtrGlyph::G)] = glyph(7, 7, 0xFF00FF00u);
        FGlyphs[static_cast<int>(TCtrGlyph::G2)] = glyph(7, 7, 0xFF00FF01u);
        FGlyphs[static_cast<int>(TCtrGlyph::W)] = glyph(6, 6, 0xFFFFFFFEu);
        FGlyphs[static_cast<int>(TCtrGlyph::W2)] = glyph(7, 7, 0xFFFEFEFEu);
        FGlyphs[static_cast<int>(TCtrGlyph::B)] = glyph(7, 7, 0xFF87CEEBu);
        FGlyphs[static_cast<int>(TCtrGlyph::Y3)] = glyph(9, 9, 0xFFFFFF03u);
        FGlyphs[static_cast<int>(TCtrGlyph::AH)] = glyph(15, 7, 0xFF000001u);
        FGlyphs[static_cast<int>(TCtrGlyph::AV)] = glyph(7, 15, 0xFF000002u);
    }
    float Scale() const override { return FScale; }
    int OffsetHorz() const override { return FOffX; }
    int OffsetVert() const override { return FOffY; }
    // ComposedBitmap and BackgroundBitmap return the same FBitmap, so reassigning FBitmap changes
    // what later background reads see.
    TBitmap32& ComposedBitmap() override { return FBitmap; }
    const TBitmap32& BackgroundBitmap() const override { return FBitmap; }
    QSize ImageSize() const override { return QSize(FBitmap.Width(), FBitmap.Height()); }
    TColor32 CanvasColor() const override { return clWhite32; }
    bool CanvasTransparent() const override { return false; }
    const TBitmap32& CtrGlyph(TCtrGlyph g) const override { return FGlyphs[static_cast<int>(g)]; }
    // Reuses whatever glyph sits at index 0 of the array.
    const TBitmap32& AntsPattern() const override { return FGlyphs[0]; }
    bool PressCtl() const override { return false; }
    bool PressSht() const override { return FShift; }
    bool PressAlt() const override { return false; }
    float CropFixedRate() const override { return FCropRate; }
    int CropRateIndex() const override { return 0; }
    bool SelectionExpanding() const override { return false; }
    bool PencilDebounce() const override { return false; }
    bool Busing() const override { return false; }
    int LanguageIndex() const override { return 0; }
    void AddSelectedId(int id) override { Ids.push_back(id); }
    // Erase-remove drops every copy of id, and an id that is not present leaves Ids unchanged.
    void RemoveSelectedId(int id) override { Ids.erase(std::remove(Ids.begin(), Ids.end(), id), Ids.end()); }
    void ShapeStateChanged() override { ++StateChanges; }
    void RepaintControlLayer() override {}

    TBitmap32 FBitmap;
    TBitmap32 FGlyphs[CtrGlyphCount];
    float FScale = 1.0f;
    int FOffX = 0;
    int FOffY = 0;
    bool FShift = false;
    // The crop tests use -1 for free mode, where middle handles appear, and 0 or 1.5 for fixed
    // rates, where they do not.
    float FCropRate = 0.0f;
    std::vector<int> Ids;
    int StateChanges = 0;
};

// Sets the look of a plain object: effects off, opaque, the given colours.
inline void PlainLook(TImgShape& s, TColor Fill, TColor Line, int OutWidth, bool Outline = true, bool Filled = true) {
    s.SetShadowMode(-1);
    s.SetReflectMode(-1);
    s.SetGradientMode(-1);
    s.SetOpacity(255);
    s.SetFillColor(Fill);
    s.SetColor(Line);
    s.SetOutWidth(OutWidth);
    s.SetIsOutline(Outline);
    s.SetIsFill(Filled);
}

// Places a box and its centre, as the document does after sizing.
inline void PlaceBox(TImgShape& s, const QRect& r) {
    s.SetSRect(r);
    s.CalcCenterPoint();
    s.CalcPoints(true);
}

// Returns the largest absolute difference over the four 8-bit channels, alpha included; for
// example, 0xFF102030 against 0xFF102035 gives 5, and equal colours give 0.
inline int ChannelDiff(TColor32 a, TColor32 b) {
    int m = 0;
    for (int sh = 0; sh < 32; sh += 8)
        m = std::max(m, std::abs(int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF)));
    return m;
}

} // namespace varnoti::test
