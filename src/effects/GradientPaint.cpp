/*
 * Turns gradient stops into colour tables and paints rows of a bitmap from them. OrderedStops
 * cleans and sorts the stops, ColorOf interpolates them at one t, and TGradientLut::Build samples
 * ColorOf at every k / GradientLutSize. PaintGradient picks a row painter for the mode through
 * PainterOf, clips the area to the bitmap and hands bands of rows to ParallelFor. Each row
 * computes every pixel's shape measure in table units with Measure and reads its colour through
 * LutIndex. GradientLutIndex repeats the same arithmetic for a single point, so callers get the
 * index the painter used.
 */
#include "effects/GradientPaint.h"

#include "base/Numbers.h"
#include "effects/Parallel.h"
#include "gfx/Blend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace varnoti {

// Mode 2 and every other value fall outside the four shapes, and PainterOf returns null for them
// as well.
bool GradientModePaints(int Mode) {
    return Mode == GradientLinear || Mode == GradientRadial || Mode == GradientReflected || Mode == GradientDiamond;
}

namespace {

struct TStop {
    TColor32 Color;
    double Pos;
};

// Each of the four 8-bit channels, alpha included, moves linearly from A's value to B's by F and
// is then rounded and clamped; for example, red 100 to 200 at F = 0.25 gives 125.
TColor32 Interpolate(TColor32 A, TColor32 B, double F) {
    auto ch = [F](TColor32 a, TColor32 b, int shift) {
        const int x = static_cast<int>((a >> shift) & 0xFFu), y = static_cast<int>((b >> shift) & 0xFFu);
        return static_cast<TColor32>(std::clamp(Round(x + (y - x) * F), 0, 255)) << shift;
    };
    return ch(A, B, 24) | ch(A, B, 16) | ch(A, B, 8) | ch(A, B, 0);
}

// Stops in order of position, held to 0..1; unusable positions dropped.
std::vector<TStop> OrderedStops(const std::vector<TColor32>& Colors, const std::vector<float>& Positions) {
    // Colours and positions pair up by index, and the surplus of the longer list is ignored; the
    // stable sort keeps stops at equal positions in input order, which ColorOf relies on for hard
    // edges.
    const size_t n = std::min(Colors.size(), Positions.size());
    std::vector<TStop> s;
    s.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const double p = Positions[i];
        if (!std::isfinite(p)) continue;
        s.push_back({Colors[i], std::clamp(p, 0.0, 1.0)});
    }
    std::stable_sort(s.begin(), s.end(), [](const TStop& A, const TStop& B) { return A.Pos < B.Pos; });
    return s;
}

// Worked case with stops at 0, 0.5, 0.5 and 1 and T = 0.5: the backward scan stops with i = 3,
// then --i gives 2, so the result interpolates stops 2 and 3 at fraction 0, which is the colour of
// the second stop at 0.5.
TColor32 ColorOf(const std::vector<TStop>& S, double T) {
    if (S.empty()) return 0;
    T = std::isfinite(T) ? std::clamp(T, 0.0, 1.0) : 0.0;
    // The last stop at or before t; at a position held by several stops the
    // last of them (a hard edge shows the colour after it).
    size_t i = S.size();
    while (i > 0 && S[i - 1].Pos > T) --i;
    // A T before the first stop's position gets the first colour unchanged.
    if (i == 0) return S.front().Color;
    --i;
    // At or past the last stop the last colour holds, so the end colours continue flat.
    if (i + 1 >= S.size()) return S.back().Color;
    const double span = S[i + 1].Pos - S[i].Pos;
    if (span <= 0.0) return S[i + 1].Color;
    return Interpolate(S[i].Color, S[i + 1].Color, (T - S[i].Pos) / span);
}

constexpr double kN = GradientLutSize;

// Rounds to the nearest entry (2047.6 gives 2048); zero, negative and NaN give 0, and anything at
// or past kN gives GradientLutSize, so the index always stays inside the table.
inline int LutIndex(double W) {
    if (!(W > 0.0)) return 0; // also NaN
    if (W >= kN) return GradientLutSize;
    return static_cast<int>(W + 0.5);
}

// The table value of a row's pixels for one shape. Rx0 and Ry are the
// first pixel's offset from S; Dx, Dy the vector S -> E; Scale turns the
// shape's measure into table units.
struct TRowGeometry {
    double Rx0, Ry, Dx, Dy, Scale;
};

template <int Mode>
inline double Measure(const TRowGeometry& G, double Rx) {
    // Linear scales the projection by kN / d^2, so S maps to 0 and E to kN; for example, S (0,0),
    // E (10,0), P (5,0) gives 5 * 10 * 4096 / 100 = 2048. Radial scales by kN / d, and diamond's
    // two terms are each d times a coordinate, hence also kN / d^2.
    if constexpr (Mode == GradientLinear) return (Rx * G.Dx + G.Ry * G.Dy) * G.Scale;
    else if constexpr (Mode == GradientReflected) return std::fabs(Rx * G.Dx + G.Ry * G.Dy) * G.Scale;
    else if constexpr (Mode == GradientRadial) return std::sqrt(Rx * Rx + G.Ry * G.Ry) * G.Scale;
    else return (std::fabs(Rx * G.Dx + G.Ry * G.Dy) + std::fabs(G.Ry * G.Dx - Rx * G.Dy)) * G.Scale;
}

template <int Mode>
void PaintRow(TColor32* Dst, int Count, const TRowGeometry& G, const TColor32* Lut, bool Opaque,
              TGradientTarget Target) {
    const bool all = Target == TGradientTarget::All;
    if (Opaque && all) {
        // With an opaque table and every pixel targeted, each pixel is overwritten, and the
        // destination is never read.
        for (int i = 0; i < Count; ++i) Dst[i] = Lut[LutIndex(Measure<Mode>(G, G.Rx0 + i))];
        return;
    }
    for (int i = 0; i < Count; ++i) {
        // Under NotClear, fully transparent pixels keep their value.
        if (!all && (Dst[i] >> 24) == 0) continue;
        const TColor32 c = Lut[LutIndex(Measure<Mode>(G, G.Rx0 + i))];
        // Over an opaque pixel merging is blending, which needs no division.
        const TColor32 d = Dst[i];
        Dst[i] = (d >> 24) == 255u ? BlendReg(c, d) : MergeReg(c, d);
    }
}

using TRowPainter = void (*)(TColor32*, int, const TRowGeometry&, const TColor32*, bool, TGradientTarget);

// Each shape gets its own instantiation, so the mode test is settled at compile time and not once
// per pixel; a null result makes PaintGradient paint nothing.
TRowPainter PainterOf(int Mode) {
    switch (Mode) {
    case GradientLinear: return &PaintRow<GradientLinear>;
    case GradientRadial: return &PaintRow<GradientRadial>;
    case GradientReflected: return &PaintRow<GradientReflected>;
    case GradientDiamond: return &PaintRow<GradientDiamond>;
    default: return nullptr;
    }
}

} // namespace

TColor32 TGradientLut::ColorAt(const std::vector<TColor32>& Colors, const std::vector<float>& Positions, double T) {
    return ColorOf(OrderedStops(Colors, Positions), T);
}

// The table is cleared first, so a failed build leaves Empty() true. FOpaque turns false as soon
// as any entry's alpha is below 255.
bool TGradientLut::Build(const std::vector<TColor32>& Colors, const std::vector<float>& Positions) {
    FTable.clear();
    FOpaque = true;
    const std::vector<TStop> s = OrderedStops(Colors, Positions);
    if (s.empty()) return false;
    FTable.resize(GradientLutSize + 1);
    for (int k = 0; k <= GradientLutSize; ++k) {
        FTable[static_cast<size_t>(k)] = ColorOf(s, k / kN);
        if ((FTable[static_cast<size_t>(k)] >> 24) != 255u) FOpaque = false;
    }
    return true;
}

int GradientLutIndex(QPoint P, QPoint S, QPoint E, int Mode) {
    const double dx = double(E.x()) - S.x(), dy = double(E.y()) - S.y();
    const double den = dx * dx + dy * dy;
    // A zero-length S to E or a mode that is no shape gives index 0; otherwise the scale matches
    // PaintGradient's.
    if (den <= 0.0 || !GradientModePaints(Mode)) return 0;
    const double scale = Mode == GradientRadial ? kN / std::sqrt(den) : kN / den;
    const TRowGeometry g{double(P.x()) - S.x(), double(P.y()) - S.y(), dx, dy, scale};
    switch (Mode) {
    case GradientLinear: return LutIndex(Measure<GradientLinear>(g, g.Rx0));
    case GradientRadial: return LutIndex(Measure<GradientRadial>(g, g.Rx0));
    case GradientReflected: return LutIndex(Measure<GradientReflected>(g, g.Rx0));
    default: return LutIndex(Measure<GradientDiamond>(g, g.Rx0));
    }
}

void PaintGradient(TBitmap32& B, const QRect& Area, QPoint S, QPoint E, int Mode, const TGradientLut& Lut,
                   QPoint Origin, TGradientTarget Target) {
    const TRowPainter paint = PainterOf(Mode);
    // Rejecting S == E also rules out den being zero, which the scale divides by.
    if (!paint || Lut.Empty() || S == E) return;
    const QRect r = Area.intersected(B.BoundsRect());
    if (r.isEmpty()) return;
    const double dx = double(E.x()) - S.x(), dy = double(E.y()) - S.y();
    const double den = dx * dx + dy * dy;
    const double scale = Mode == GradientRadial ? kN / std::sqrt(den) : kN / den;
    // Offset from S of the clipped area's first pixel in picture coordinates; for example,
    // Origin.x 100, r.left() 10 and S.x 60 give rx0 = 50.
    const double rx0 = double(Origin.x()) + r.left() - S.x();
    const double ry0 = double(Origin.y()) + r.top() - S.y();
    const TColor32* lut = Lut.Table();
    const bool opaque = Lut.Opaque();
    // Pixels shared with another bitmap are copied once, here, not by the
    // first row of each band.
    TColor32* bits = B.Bits();
    const int stride = B.Width();
    // ParallelFor hands out row ranges [Begin, End) counted from r.top(). Each band writes only
    // its own rows, so no two bands touch the same pixel.
    ParallelFor(r.height(), int64_t(r.width()) * 4, [&](int Begin, int End) {
        for (int y = Begin; y < End; ++y) {
            const TRowGeometry g{rx0, ry0 + y, dx, dy, scale};
            paint(bits + size_t(r.top() + y) * size_t(stride) + r.left(), r.width(), g, lut, opaque, Target);
        }
    });
}

} // namespace varnoti
