#pragma once
// What the drag benchmarks share: a 12-megapixel (4000 x 3000) picture of
// noise opened as a document, and the look of the dragged object (a soft
// shadow, a blue fill, a 3-pixel black outline).

#include "document/ImageDraw.h"
#include "objects/ImageShape.h"

#include <memory>

namespace varnoti::bench {

inline TBitmap32 NoisePicture(int W = 4000, int H = 3000) {
    TBitmap32 pic(W, H);
    for (int y = 0; y < H; ++y) {
        TColor32* row = pic.ScanLine(y);
        for (int x = 0; x < W; ++x) row[x] = 0xFF000000u | (((uint32_t(x) * 2654435761u) >> 8) ^ uint32_t(y));
    }
    return pic;
}

// The document over Pic, shown on View.
inline std::unique_ptr<TImageDraw> OpenScene(TBitmap32& Pic, TImageView& View) {
    TImageDrawSource s;
    s.FromClipboard = true;
    s.B = &Pic;
    auto doc = std::make_unique<TImageDraw>(&View, s);
    doc->InitBitmap();
    return doc;
}

inline void SetShadowedLook(TImgShape& S) {
    S.SetShadowMode(0);
    S.SetShadowAngle(45);
    S.SetShadowDistance(10);
    S.SetShadowBlurSize(4);
    S.SetShadowColor(0x00202020);
    S.SetShadowOpacity(160);
    S.SetReflectMode(-1);
    S.SetGradientMode(-1);
    S.SetOpacity(255);
    S.SetFillColor(0x000000FF);
    S.SetColor(0x00000000);
    S.SetOutWidth(3);
    S.SetIsOutline(true);
    S.SetIsFill(true);
}

} // namespace varnoti::bench
