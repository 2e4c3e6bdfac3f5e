// The fill tool's work on the background: find the region with the flood
// fill mask, announce its bounding rectangle to the edit under way and
// paint the mask.

#include "document/ImageDraw.h"

#include "effects/FloodFill.h"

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
        // TODO(selection fill): with a selection the seed is ignored and
        // every pixel of the selection's bounding rectangle that lies in its
        // region takes FFillColor (Touch that rectangle, then paint). The
        // selection object does not give its region yet, so until it does a
        // fill with a selection leaves the picture alone rather than flooding
        // past the selection's edge.
        return {};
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
