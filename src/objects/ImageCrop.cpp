/*
 * Paints the crop frame's dashed border, its corner and middle handles and a size label, and keeps
 * a half-brightness copy of the host's background. DrawControlPoint paints the label in view
 * pixels and then calls DrawDo with IsDrawStyle false, which also stores the handle rectangles in
 * FCtrRect for hit tests. Draw calls DrawDo with the shape's own rect as a style preview, which
 * leaves FCtrRect as it was. AdjustSrcBmp is cached against the background's pixel pointer and
 * size, so it is rebuilt only when one of those differs from the last build.
 */
#include "objects/ImageCrop.h"

#include "base/Numbers.h"
#include "objects/DeviceOverlay.h"
#include "objects/ShapeGeometry.h"

#include <algorithm>

namespace varnoti {

namespace {
// Side length in view pixels of each square handle; the handles sit just outside the frame's
// edges.
constexpr int kHandle = 6;
// Middle handles show only on sides longer than this (view pixels).
constexpr int kMiddleMinLength = 20;
constexpr TColor32 kBlack = 0xFF000000u;
constexpr TColor32 kWhite = 0xFFFFFFFFu;
constexpr TColor32 kPreviewFill = 0xFFFFFFB4u; // red 255, green 255, blue 180
} // namespace

// Index 0 is the free "W:H" entry; any index outside 0..9 yields an empty string, so the label
// then shows only the size.
QString CropRatioText(int RateIndex) {
    static const char* const texts[] = {"W:H", "1:1", "2:3", "3:4", "4:5", "5:7", "3:2", "4:3", "16:9", "16:10"};
    if (RateIndex < 0 || RateIndex > 9) return QString();
    return QString::fromLatin1(texts[RateIndex]);
}

// Example: W 640, H 480, RateIndex 7 gives "640 × 480   4:3"; RateIndex -1 gives just "640 × 480".
QString CropLabelText(int W, int H, int RateIndex) {
    QString s = QString::number(W) + QStringLiteral(" \u00D7 ") + QString::number(H);
    const QString ratio = CropRatioText(RateIndex);
    if (!ratio.isEmpty()) s += QStringLiteral("   ") + ratio;
    return s;
}

TImgCrop::TImgCrop(TImageShapeHost* AOwner, int ShapeId, TBitmap32* ABitmap) : TImgShape(AOwner, ShapeId, ABitmap) {
    FShapeType = shCrop;
    SetControlMode(3);
}

const TBitmap32& TImgCrop::AdjustSrcBmp() const {
    // Without a host there is no background, so the cached bitmap is returned as it stands,
    // possibly never filled.
    if (!FParent) return FAdjustSrcBmp;
    const TBitmap32& bg = FParent->BackgroundBitmap();
    // The cache key is the background's pixel storage address plus its size; pixels that change in
    // place under the same storage and size keep the old copy.
    const void* key = bg.Bits();
    if (key == FAdjustKey && FAdjustSrcBmp.Width() == bg.Width() && FAdjustSrcBmp.Height() == bg.Height())
        return FAdjustSrcBmp;
    FAdjustSrcBmp.SetSize(bg.Width(), bg.Height());
    for (int y = 0; y < bg.Height(); ++y) {
        const TColor32* s = bg.ScanLine(y);
        TColor32* d = FAdjustSrcBmp.ScanLine(y);
        // Keeps alpha and halves red, green and blue at once: shifting the whole word right by one
        // and masking with 0x7F per channel drops the bit each channel would receive from its
        // neighbour, e.g. 0xFF80C0FF becomes 0xFF40607F.
        for (int x = 0; x < bg.Width(); ++x) d[x] = (s[x] & 0xFF000000u) | ((s[x] >> 1) & 0x007F7F7Fu);
    }
    // The key is recorded only after the copy is complete.
    FAdjustKey = key;
    return FAdjustSrcBmp;
}

void TImgCrop::DrawDo(const QRect& ARect, bool IsDrawStyle, TBitmap32* ToBitmap) {
    // Right and bottom are exclusive, which is why the fallback border and the bottom and right
    // handles use r-1, b-1, r and b.
    const int l = RectLeft(ARect), t = RectTop(ARect), r = RectRight(ARect), b = RectBottom(ARect);
    TBitmap32* to = ToBitmap;
    // Drawn on the control layer: at device resolution when the view offers it.
    TDeviceOverlay* device = to && !IsDrawStyle ? DeviceOverlayOf(*to) : nullptr;
    // A style preview of style 0 fills the whole box with the preview colour.
    if (IsDrawStyle && to && FStyleId == 0) to->FillRectS(RectOfSides(l, t, r, b), kPreviewFill);
    // Three-and-three dashes along the frame's view pixels.
    static const std::vector<TColor32> dashes{kBlack, kBlack, kBlack, kWhite, kWhite, kWhite};
    if (device && FStyleId == 1) {
        // On the outermost device pixels of the frame's view pixels, where
        // the handles outside it begin.
        const QRect f = device->ToDevice(RectOfSides(l, t, r, b));
        // The fifth corner repeats the first so that four steps of the loop close the frame.
        const QPoint corners[5] = {f.topLeft(), f.topRight(), f.bottomRight(), f.bottomLeft(), f.topLeft()};
        for (int i = 0; i < 4; ++i) device->PatternLineAt(corners[i], corners[i + 1], dashes);
    } else if (to && FStyleId == 1) {
        to->SetStipple(dashes);
        to->SetStippleStep(1);
        // Resetting the counter makes every paint start the dash pattern at the same phase, and
        // the four sides then continue it around the corners.
        to->ResetStippleCounter();
        to->LineTSP(l, t, r - 1, t, false);
        to->LineTSP(r - 1, t, r - 1, b - 1, false);
        to->LineTSP(r - 1, b - 1, l, b - 1, false);
        to->LineTSP(l, b - 1, l, t, false);
    }
    const auto box = [](int x1, int y1, int x2, int y2) { return RectOfSides(x1, y1, x2, y2); };
    // Index 0 stays empty; 1..4 are the corners, 5 and 6 the top and bottom middles, 7 and 8 the
    // left and right middles. Empty entries are skipped when painting.
    std::array<QRect, 9> rects{};
    rects[1] = box(l - kHandle, t - kHandle, l, t);
    rects[2] = box(r, t - kHandle, r + kHandle, t);
    rects[3] = box(r, b, r + kHandle, b + kHandle);
    rects[4] = box(l - kHandle, b, l, b + kHandle);
    if (!IsDrawStyle) {
        // Middle handles appear only when there is no host or its fixed ratio is -1.
        const bool free = !FParent || FParent->CropFixedRate() == -1.0f;
        const int w = r - l, h = b - t;
        if (free && w > kMiddleMinLength) {
            // Centres the handle on the side: l 100, w 50 gives x = 100 + Div(44, 2) = 122, so the
            // handle spans 122..128 around 125.
            const int x = l + Div(w - kHandle, 2);
            rects[5] = box(x, t - kHandle, x + kHandle, t);
            rects[6] = box(x, b, x + kHandle, b + kHandle);
        }
        if (free && h > kMiddleMinLength) {
            const int y = t + Div(h - kHandle, 2);
            rects[7] = box(l - kHandle, y, l, y + kHandle);
            rects[8] = box(r, y, r + kHandle, y + kHandle);
        }
        // Only the control-layer pass stores hit rectangles; middle handles not laid out this time
        // are stored empty, so a frame shrunk below the minimum loses them.
        for (size_t i = 0; i < 9; ++i) FCtrRect[i] = rects[i];
    }
    // With no target only the hit rectangles are laid out.
    if (!to) return;
    for (size_t i = 1; i < 9; ++i) {
        const QRect& h = rects[i];
        if (h.isEmpty()) continue;
        if (device) {
            // Style 1 paints solid black handles; every other style paints white handles framed in
            // black.
            device->FillRect(h, FStyleId == 1 ? kBlack : kWhite);
            if (FStyleId != 1) device->FrameRect(h, kBlack);
        } else if (FStyleId == 1) {
            to->FillRectS(h, kBlack);
        } else {
            to->FillRectS(h, kWhite);
            to->FrameRectS(h, kBlack);
        }
    }
}

void TImgCrop::Draw(TBitmap32* ToBitmap) {
    // The preview uses the shape's own rect, not the view rect, on the bitmap TargetOf picks.
    DrawDo(FRect, true, &TargetOf(ToBitmap));
}

void TImgCrop::DrawControlPoint(TBitmap32* ToBitmap) {
    TBitmap32* to = ToBitmap ? ToBitmap : FBitmap;
    // Cleared first so LabelRect stays empty whenever no label is painted.
    FLabelRect = QRect();
    const QRect v = ViewRect(false);
    if (Width() != 0 && Height() != 0 && to) {
        const QString text = CropLabelText(Width(), Height(), FParent ? FParent->CropRateIndex() : -1);
        TFont32 font = to->Font();
        font.Size = 9;
        font.Color = kBlack;
        to->SetFont(font);
        const int vl = RectLeft(v), vt = RectTop(v);
        // The label sits above the frame unless the frame top is within 20 pixels of the view top,
        // then just inside it: vt 10 gives y 14, vt 100 gives y 83.
        const int y = vt <= 20 ? vt + 4 : vt - 17;
        // The white box starts 3 pixels left of the text at vl + 8 and ends 2 pixels past its
        // width, 14 pixels tall.
        FLabelRect = RectOfSides(vl + 5, y, vl + 10 + to->TextWidth(text), y + 14);
        to->FillRectS(FLabelRect, kWhite);
        to->Textout(vl + 8, y, text);
    }
    // Frame and handles are painted after the label, so handles lie over it where they meet.
    DrawDo(v, false, to);
}

void TImgCrop::MoveShape(int X1, int Y1, int X2, int Y2) {
    TImgShape::MoveShape(X1, Y1, X2, Y2);
    // After the base move the drag's current point is kept as the start for the next step.
    FStartX = X2;
    FStartY = Y2;
}

} // namespace varnoti
