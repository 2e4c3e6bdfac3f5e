#include "effects/FloodFill.h"

#include "effects/Filters.h"

#include <algorithm>
#include <cstdlib>

namespace varnoti {

namespace {

TFillMask NewMask(const TBitmap32& B) {
    TFillMask M;
    M.Width = B.Width();
    M.Height = B.Height();
    M.Bits.assign(size_t(M.Width) * size_t(M.Height), 0);
    return M;
}

// The colour rule of ColorWithinTolerance with the seed colour taken apart
// once; the fill asks it for every pixel it looks at.
struct TExactMatch {
    TColor32 Src;
    bool operator()(TColor32 C) const { return C == Src; }
};

struct TNearMatch {
    int R, G, B, T;
    explicit TNearMatch(TColor32 Src, int Tol)
        : R(int((Src >> 16) & 0xFF)), G(int((Src >> 8) & 0xFF)), B(int(Src & 0xFF)), T(Tol) {}
    bool operator()(TColor32 C) const {
        const int dR = int((C >> 16) & 0xFF) - R;
        const int dG = int((C >> 8) & 0xFF) - G;
        const int dB = int(C & 0xFF) - B;
        return std::abs(dR) <= T && std::abs(dG) <= T && std::abs(dB) <= T && std::abs(dR - dG) <= T &&
               std::abs(dR - dB) <= T && std::abs(dG - dB) <= T;
    }
};

// Scan-line fill over spans. A span on the stack is a piece of a row whose
// pixels are taken already; popped, it is widened to its whole run, and the
// rows above and below are searched under that run for pieces not taken
// yet, which are taken and pushed. So every pixel is tested about once when
// it is taken, and memory is the mask plus the stack (one entry per piece).
template <class TMatch>
void FloodRuns(const TBitmap32& B, int X0, int Y0, const TMatch& Match, TFillMask& M) {
    const int W = B.Width(), H = B.Height();
    int left = X0, right = X0, top = Y0, bottom = Y0;
    struct TSpan {
        int x1, x2, y;
    };
    uint8_t* bits = M.Bits.data();
    bits[size_t(Y0) * size_t(W) + size_t(X0)] = 1; // the seed is taken without a test
    M.Count = 1;
    std::vector<TSpan> stack;
    stack.push_back({X0, X0, Y0});
    while (!stack.empty()) {
        const TSpan s = stack.back();
        stack.pop_back();
        const TColor32* line = B.ScanLine(s.y);
        uint8_t* seen = bits + size_t(s.y) * size_t(W);
        int x1 = s.x1, x2 = s.x2;
        while (x1 > 0 && !seen[x1 - 1] && Match(line[x1 - 1])) seen[--x1] = 1;
        while (x2 + 1 < W && !seen[x2 + 1] && Match(line[x2 + 1])) seen[++x2] = 1;
        M.Count += (s.x1 - x1) + (x2 - s.x2);
        left = std::min(left, x1);
        right = std::max(right, x2);
        top = std::min(top, s.y);
        bottom = std::max(bottom, s.y);
        for (const int ny : {s.y - 1, s.y + 1}) {
            if (ny < 0 || ny >= H) continue;
            const TColor32* nl = B.ScanLine(ny);
            uint8_t* ns = bits + size_t(ny) * size_t(W);
            int x = x1;
            while (x <= x2) {
                while (x <= x2 && (ns[x] || !Match(nl[x]))) ++x;
                if (x > x2) break;
                const int start = x;
                while (x <= x2 && !ns[x] && Match(nl[x])) ns[x++] = 1;
                M.Count += x - start;
                stack.push_back({start, x - 1, ny});
            }
        }
    }
    M.Bounds = QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

TFillMask FloodRegion(const TBitmap32& B, int X0, int Y0, int Tolerance) {
    if (B.Empty() || X0 < 0 || Y0 < 0 || X0 >= B.Width() || Y0 >= B.Height()) return {};
    TFillMask M = NewMask(B);
    const TColor32 Src = B.Pixel(X0, Y0);
    if (Tolerance == 0) FloodRuns(B, X0, Y0, TExactMatch{Src}, M);
    else FloodRuns(B, X0, Y0, TNearMatch(Src, Tolerance), M);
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
    const int left = M.Bounds.left(), right = M.Bounds.right();
    for (int y = M.Bounds.top(); y <= M.Bounds.bottom(); ++y) {
        TColor32* line = B.ScanLine(y);
        const uint8_t* bits = M.Row(y);
        // Run by run: the runs are long where a fill reaches.
        int x = left;
        while (x <= right) {
            while (x <= right && !bits[x]) ++x;
            const int start = x;
            while (x <= right && bits[x]) ++x;
            if (x > start) std::fill(line + start, line + x, Color);
        }
    }
}

} // namespace varnoti
