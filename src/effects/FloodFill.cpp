#include "effects/FloodFill.h"

#include "effects/Filters.h"

namespace varnoti {

namespace {

TFillMask NewMask(const TBitmap32& B) {
    TFillMask M;
    M.Width = B.Width();
    M.Height = B.Height();
    M.Bits.assign(size_t(M.Width) * size_t(M.Height), 0);
    return M;
}

// Grows Bounds by the run [x1, x2] of row y.
void AddRun(TFillMask& M, int y, int x1, int x2) {
    const QRect r(x1, y, x2 - x1 + 1, 1);
    M.Bounds = M.Bounds.isEmpty() ? r : M.Bounds.united(r);
    M.Count += x2 - x1 + 1;
}

} // namespace

TFillMask FloodRegion(const TBitmap32& B, int X0, int Y0, int Tolerance) {
    if (B.Empty() || X0 < 0 || Y0 < 0 || X0 >= B.Width() || Y0 >= B.Height()) return {};
    TFillMask M = NewMask(B);
    const int W = B.Width(), H = B.Height();
    const TColor32 Src = B.Pixel(X0, Y0);
    auto takes = [&](const TColor32* line, const uint8_t* seen, int x) {
        return !seen[x] && ColorWithinTolerance(line[x], Src, Tolerance);
    };

    // Scan-line fill: every popped seed is widened to its whole run of matching
    // pixels, and the rows above and below are searched under that run for
    // the starts of new runs. The visited bytes keep each pixel from being
    // taken twice, so memory is the mask plus the seed stack.
    struct TSeed {
        int x, y;
    };
    std::vector<TSeed> stack;
    stack.push_back({X0, Y0});
    bool first = true;
    while (!stack.empty()) {
        const TSeed s = stack.back();
        stack.pop_back();
        const TColor32* line = B.ScanLine(s.y);
        uint8_t* seen = M.Bits.data() + size_t(s.y) * size_t(W);
        if (seen[s.x]) continue;
        if (!first && !ColorWithinTolerance(line[s.x], Src, Tolerance)) continue;
        first = false; // the seed is taken without a test
        int x1 = s.x, x2 = s.x;
        while (x1 > 0 && takes(line, seen, x1 - 1)) --x1;
        while (x2 + 1 < W && takes(line, seen, x2 + 1)) ++x2;
        std::fill(seen + x1, seen + x2 + 1, uint8_t(1));
        AddRun(M, s.y, x1, x2);
        for (const int ny : {s.y - 1, s.y + 1}) {
            if (ny < 0 || ny >= H) continue;
            const TColor32* nl = B.ScanLine(ny);
            const uint8_t* ns = M.Bits.data() + size_t(ny) * size_t(W);
            bool inRun = false;
            for (int x = x1; x <= x2; ++x) {
                const bool t = takes(nl, ns, x);
                if (t && !inRun) stack.push_back({x, ny});
                inRun = t;
            }
        }
    }
    return M;
}

TFillMask MatchingPixels(const TBitmap32& B, TColor32 Src, int Tolerance) {
    if (B.Empty()) return {};
    TFillMask M = NewMask(B);
    for (int y = 0; y < B.Height(); ++y) {
        const TColor32* line = B.ScanLine(y);
        uint8_t* bits = M.Bits.data() + size_t(y) * size_t(M.Width);
        int first = -1, last = -1;
        int64_t n = 0;
        for (int x = 0; x < B.Width(); ++x) {
            if (!ColorWithinTolerance(line[x], Src, Tolerance)) continue;
            bits[x] = 1;
            if (first < 0) first = x;
            last = x;
            ++n;
        }
        if (first >= 0) {
            const QRect r(first, y, last - first + 1, 1);
            M.Bounds = M.Bounds.isEmpty() ? r : M.Bounds.united(r);
            M.Count += n;
        }
    }
    return M;
}

void PaintMask(TBitmap32& B, const TFillMask& M, TColor32 Color) {
    if (M.Width != B.Width() || M.Height != B.Height() || M.Empty()) return;
    for (int y = M.Bounds.top(); y <= M.Bounds.bottom(); ++y) {
        TColor32* line = B.ScanLine(y);
        const uint8_t* bits = M.Row(y);
        for (int x = M.Bounds.left(); x <= M.Bounds.right(); ++x)
            if (bits[x]) line[x] = Color;
    }
}

} // namespace varnoti
