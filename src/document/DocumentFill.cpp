// The fill tool's work on the background: find the region with the flood
// fill mask, announce its bounding rectangle to the edit under way and
// paint the mask.

#include "document/ImageDraw.h"

#include "effects/FloodFill.h"
#include "objects/ImageSelection.h"

#include <algorithm>

namespace varnoti {

namespace {

// Whether some pixel of the mask differs from Color (the fill would change
// something). Stops at the first such pixel.
bool MaskChangesPixels(const TBitmap32& B, const TFillMask& M, TColor32 Color) {
    for (int y = M.Bounds.top(); y <= M.Bounds.bottom(); ++y) {
        const TColor32* line = B.ScanLine(y);
        const uint8_t* bits = M.Row(y);
        for (int x = M.Bounds.left(); x <= M.Bounds.right(); ++x)
            if (bits[x] && line[x] != Color) return true;
    }
    return false;
}

} // namespace

QRect TImageDraw::Fill(int X, int Y, TColor Color) {
    FFillColor = Color32(Color);
    FFillTolerance = std::clamp(FFillTolerance, 0, 255);

    if (SelectionExists()) {
        // With a selection the seed does not matter: every pixel of the
        // selected region takes the colour.
        const TImgSelection* sel = Selection();
        if (!sel) return {};
        const QRect area = sel->RegionRect().intersected(FSrcBmp.BoundsRect());
        if (area.isEmpty()) return {};
        BeginEdit();
        Touch(area);
        for (const QRect& r : sel->Region().Rects()) FSrcBmp.FillRectS(r.intersected(area), FFillColor);
        EndEdit();
        return area;
    }

    if (!FSrcBmp.BoundsRect().contains(X, Y)) return {};
    FFillSrcColor = FSrcBmp.Pixel(X, Y);
    const TFillMask m = FloodRegion(FSrcBmp, X, Y, FFillTolerance);
    if (m.Empty() || !MaskChangesPixels(FSrcBmp, m, FFillColor)) return {};

    BeginEdit();
    Touch(m.Bounds);
    PaintMask(FSrcBmp, m, FFillColor);
    EndEdit();
    return m.Bounds;
}

} // namespace varnoti
