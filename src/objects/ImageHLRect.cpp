/*
 * Paints a highlight rectangle: DrawPrepare sizes a temporary bitmap to the shape and fills it
 * with the fill colour at the shape's opacity, then Draw blends it onto the target through
 * HighlightCombine, which pulls each colour channel toward source times destination.
 */
#include "objects/ImageHLRect.h"

#include <algorithm>

namespace varnoti {

TColor32 HighlightCombine(TColor32 S, TColor32 D, uint32_t M) {
    // Weight from master alpha times source alpha, over 256: 255 and 255 give 254.
    const int w = static_cast<int>(((M & 0xFFu) * (S >> 24)) >> 8);
    if (w == 0) return D;
    // The destination's alpha is kept unchanged.
    TColor32 out = D & 0xFF000000u;
    for (int sh = 0; sh <= 16; sh += 8) {
        const int d = static_cast<int>((D >> sh) & 0xFFu);
        const int s = static_cast<int>((S >> sh) & 0xFFu);
        // Arithmetic shift: a darkening step rounds toward minus infinity.
        const int v = d + ((((d * s) / 256 - d) * w) >> 8);
        out |= static_cast<TColor32>(std::clamp(v, 0, 255)) << sh;
    }
    return out;
}

TImgHLRect::TImgHLRect(TImageShapeHost* AOwner, int ShapeId, TBitmap32* ABitmap) : TImgShape(AOwner, ShapeId, ABitmap) {
    FShapeType = shHLRect;
    SetControlMode(3);
    FTmpBmp.SetDrawMode(dmCustom);
    FTmpBmp.SetOnPixelCombine([](TColor32 F, TColor32& B, uint32_t M) { B = HighlightCombine(F, B, M); });
}

void TImgHLRect::DrawPrepare(TBitmap32*) {
    // A negative width or height becomes zero, leaving an empty bitmap that Draw skips.
    const int w = std::max(Width(), 0), h = std::max(Height(), 0);
    if (FTmpBmp.Width() != w || FTmpBmp.Height() != h) FTmpBmp.SetSize(w, h);
    FTmpBmp.SetMasterAlpha(static_cast<uint8_t>(std::clamp(FOpacity, 0, 255)));
    FTmpBmp.Clear(Color32(FFillColor));
}

void TImgHLRect::Draw(TBitmap32* ToBitmap) {
    TBitmap32& target = TargetOf(ToBitmap);
    DrawPrepare(&target);
    if (FTmpBmp.Empty()) return;
    target.Draw(Left(), Top(), FTmpBmp);
}

void TImgHLRect::MoveShape(int X1, int Y1, int X2, int Y2) {
    TImgShape::MoveShape(X1, Y1, X2, Y2);
    FStartX = X2;
    FStartY = Y2;
}

} // namespace varnoti
