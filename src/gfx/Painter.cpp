/*
 * Turns shapes, pen strokes and text into filled QPainterPaths and paints them onto a TBitmap32.
 * Render maps each path to target pixels and has QPainter draw only its coverage into a scratch
 * alpha mask over the path's padded bounds. It then computes each covered pixel's colour from the
 * brush and merges it into the target. Pens become fills through WidenPath and text through
 * TextPath, so every Fill and Draw call ends in Render. Gradients are precomputed before the pixel
 * loop: a 1024-entry colour table for stops and, for path gradients, the outline's distance and
 * colour in 2048 directions around the centre. Text needs a QGuiApplication; without one it yields
 * no outline.
 */
#include "gfx/Painter.h"

#include "base/Numbers.h"
#include "gfx/Blend.h"
#include "gfx/Hatch.h"
#include "gfx/TextLines.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPathStroker>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace varnoti {

// ---------------------------------------------------------------- pens

std::vector<double> DashPatternOf(TDashStyle style) {
    switch (style) {
    case dsDash: return {3, 1};
    case dsDot: return {1, 1};
    case dsDashDot: return {3, 1, 1, 1};
    case dsDashDotDot: return {3, 1, 1, 1, 1, 1};
    default: return {};
    }
}

namespace {

// A non-finite, zero or negative width is stroked as 1.
double PenWidth(const TPen32& pen) { return std::isfinite(pen.Width) && pen.Width > 0 ? pen.Width : 1.0; }

std::vector<double> EffectiveDashes(const TPen32& pen) {
    std::vector<double> d = pen.DashStyle == dsCustom ? pen.DashPattern : DashPatternOf(pen.DashStyle);
    // A single bad entry turns the whole pattern off, so the pen draws solid.
    for (double v : d)
        if (!std::isfinite(v) || v <= 0) return {};
    // An odd count gets its last entry repeated to make whole dash-gap pairs; for example {3, 1,
    // 1} becomes {3, 1, 1, 1}.
    if (d.size() % 2) d.push_back(d.empty() ? 1.0 : d.back());
    return d;
}

} // namespace

QPainterPath WidenPath(const QPainterPath& path, const TPen32& pen) {
    if (path.isEmpty()) return QPainterPath();
    QPainterPathStroker s;
    s.setWidth(PenWidth(pen));
    s.setCapStyle(pen.LineCap == lcRound ? Qt::RoundCap : (pen.LineCap == lcSquare ? Qt::SquareCap : Qt::FlatCap));
    switch (pen.LineJoin) {
    case ljBevel: s.setJoinStyle(Qt::BevelJoin); break;
    case ljRound: s.setJoinStyle(Qt::RoundJoin); break;
    // ljMiterClipped maps to SvgMiterJoin, and any unknown join value falls back to a plain miter.
    case ljMiterClipped: s.setJoinStyle(Qt::SvgMiterJoin); break;
    default: s.setJoinStyle(Qt::MiterJoin); break;
    }
    // A limit below 1 or one that is not finite falls back to 10.
    s.setMiterLimit(std::isfinite(pen.MiterLimit) && pen.MiterLimit >= 1 ? pen.MiterLimit : 10.0);
    s.setCurveThreshold(0.25);
    const std::vector<double> d = EffectiveDashes(pen);
    if (!d.empty()) {
        s.setDashPattern(QList<qreal>(d.begin(), d.end()));
        // The offset only matters when there are dashes, so it is set only then.
        s.setDashOffset(std::isfinite(pen.DashOffset) ? pen.DashOffset : 0.0);
    }
    QPainterPath out = s.createStroke(path);
    // With WindingFill, places where the stroke overlaps itself (joins, self-crossing paths) are
    // filled once instead of cancelling out as they would under odd-even.
    out.setFillRule(Qt::WindingFill);
    return out;
}

// ---------------------------------------------------------------- brushes

TBrush32 TBrush32::Solid(TColor32 color) {
    TBrush32 b;
    b.FColor = color;
    return b;
}

TBrush32 TBrush32::Hatch(int style, TColor32 fore, TColor32 back) {
    TBrush32 b;
    b.FKind = bkHatch;
    // A style outside 0..HatchStyleCount-1 falls back to style 0.
    b.FHatch = style >= 0 && style < HatchStyleCount ? style : 0;
    b.FColor = fore;
    b.FBack = back;
    return b;
}

TBrush32 TBrush32::Texture(const TBitmap32& tile) {
    TBrush32 b;
    b.FKind = bkTexture;
    // The tile is copied into a shared const bitmap. Copies of the brush share that one tile, and
    // later changes to the caller's bitmap do not reach it.
    b.FTexture = std::make_shared<const TBitmap32>(tile);
    return b;
}

TBrush32 TBrush32::LinearGradient(const QPointF& p1, const QPointF& p2, std::vector<TGradientStop32> stops,
                                  bool gammaCorrected) {
    TBrush32 b;
    b.FKind = bkLinearGradient;
    b.FP1 = p1;
    b.FP2 = p2;
    b.FStops = std::move(stops);
    b.FGamma = gammaCorrected;
    return b;
}

TBrush32 TBrush32::LinearGradient(const QRectF& rect, double angle, std::vector<TGradientStop32> stops,
                                  bool gammaCorrected) {
    if (!std::isfinite(angle)) angle = 0;
    const double a = angle * std::numbers::pi / 180.0;
    const double dx = std::cos(a), dy = std::sin(a);
    const QPointF c = rect.center();
    const QPointF corners[4] = {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()};
    // Each corner is projected onto the direction through the centre; lo and hi keep the extremes.
    // Example: a 100x50 rectangle at (0,0) with angle 0 projects to -50..50, giving P1 (0,25) and
    // P2 (100,25). At angle 90 it gives P1 (50,0) and P2 (50,50).
    double lo = 0, hi = 0;
    for (const QPointF& p : corners) {
        const double t = (p.x() - c.x()) * dx + (p.y() - c.y()) * dy;
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    return LinearGradient(QPointF(c.x() + dx * lo, c.y() + dy * lo), QPointF(c.x() + dx * hi, c.y() + dy * hi),
                          std::move(stops), gammaCorrected);
}

TBrush32 TBrush32::PathGradient(const QPainterPath& path, std::vector<TGradientStop32> stops, bool gammaCorrected) {
    TBrush32 b;
    b.FKind = bkPathGradient;
    b.FPath = path;
    b.FStops = std::move(stops);
    b.FGamma = gammaCorrected;
    return b;
}

TBrush32 TBrush32::PathGradient(const QPainterPath& path, TColor32 centre, std::vector<TColor32> surround) {
    TBrush32 b;
    b.FKind = bkPathGradient;
    b.FPath = path;
    b.FCenterColor = centre;
    b.FSurround = std::move(surround);
    // An empty surround gets the centre colour, so this constructor always yields colour mode,
    // because Render picks stop mode only when FSurround is empty.
    if (b.FSurround.empty()) b.FSurround.push_back(centre);
    return b;
}

TBrush32 TBrush32::RadialGradient(const QRectF& rect, std::vector<TGradientStop32> stops, bool gammaCorrected) {
    QPainterPath p;
    p.addEllipse(rect);
    TBrush32 b = PathGradient(p, std::move(stops), gammaCorrected);
    // The centre is set explicitly to the rectangle's centre, so the flattened ellipse's centroid
    // is never computed.
    b.SetCenterPoint(rect.center());
    return b;
}

namespace {

// Area centroid of the flattened path; the box centre for flat shapes.
QPointF PathCentroid(const QPainterPath& path) {
    // Shoelace sums: a2 is twice the signed area, and the centroid is the weighted sums divided by
    // 3*a2. Example: the closed square (0,0),(2,0),(2,2),(0,2),(0,0) gives a2 = 8 and sums of 24,
    // so the centroid is (1,1).
    double a2 = 0, cx = 0, cy = 0;
    for (const QPolygonF& poly : path.toFillPolygons()) {
        for (int i = 0; i + 1 < poly.size(); ++i) {
            const double cr = poly[i].x() * poly[i + 1].y() - poly[i + 1].x() * poly[i].y();
            a2 += cr;
            cx += (poly[i].x() + poly[i + 1].x()) * cr;
            cy += (poly[i].y() + poly[i + 1].y()) * cr;
        }
    }
    // A zero-area outline, such as a line, has no centroid, so the bounding box's centre is used
    // instead.
    if (std::fabs(a2) < 1e-9) return path.boundingRect().center();
    return QPointF(cx / (3 * a2), cy / (3 * a2));
}

} // namespace

QPointF TBrush32::CenterPoint() const { return FHasCenter ? FCenter : PathCentroid(FPath); }

// ---------------------------------------------------------------- colour evaluation

namespace {

constexpr int kLutSize = 1024;

// Gamma mixing approximates linear light with a plain 2.2 power curve.
double ToLinear(double c) { return std::pow(c / 255.0, 2.2); }
double FromLinear(double l) { return 255.0 * std::pow(std::clamp(l, 0.0, 1.0), 1.0 / 2.2); }

TColor32 MixColors(TColor32 a, TColor32 b, double f, bool gamma) {
    uint32_t res = 0;
    // Each of the four bytes is mixed on its own. Gamma applies only to the three colour bytes;
    // alpha (the byte at shift 24) is always mixed linearly. Example: mixing 0 and 255 at f = 0.5
    // gives about 128 linearly but about 186 with gamma.
    for (int s = 0; s < 32; s += 8) {
        const double ca = (a >> s) & 0xFFu, cb = (b >> s) & 0xFFu;
        double v;
        if (gamma && s < 24)
            v = FromLinear(ToLinear(ca) + (ToLinear(cb) - ToLinear(ca)) * f);
        else
            v = ca + (cb - ca) * f;
        res |= Clamp255(Round(v)) << s;
    }
    return res;
}

// Colour along 0..1 from a list of stops.
std::vector<TColor32> BuildLut(std::vector<TGradientStop32> stops, bool gamma) {
    std::vector<TColor32> lut(kLutSize, 0u);
    // With no stops every entry stays 0.
    if (stops.empty()) return lut;
    // Positions are clamped to 0..1, with NaN set to 0. The stable sort keeps stops at the same
    // position in the given order, which gives a hard edge there.
    for (auto& s : stops) s.Position = std::isfinite(s.Position) ? std::clamp(s.Position, 0.0, 1.0) : 0.0;
    std::stable_sort(stops.begin(), stops.end(),
                     [](const TGradientStop32& a, const TGradientStop32& b) { return a.Position < b.Position; });
    size_t k = 0;
    for (int i = 0; i < kLutSize; ++i) {
        const double t = static_cast<double>(i) / (kLutSize - 1);
        while (k + 1 < stops.size() && stops[k + 1].Position < t) ++k;
        // Before the first stop the first colour holds, and past the last stop the last colour
        // holds.
        if (t <= stops.front().Position) {
            lut[static_cast<size_t>(i)] = stops.front().Color;
        } else if (k + 1 >= stops.size()) {
            lut[static_cast<size_t>(i)] = stops.back().Color;
        } else {
            const TGradientStop32& a = stops[k];
            const TGradientStop32& b = stops[k + 1];
            const double span = b.Position - a.Position;
            // Two stops at the same position (span 0) take the second stop's colour.
            const double f = span > 0 ? (t - a.Position) / span : 1.0;
            lut[static_cast<size_t>(i)] = MixColors(a.Color, b.Color, std::clamp(f, 0.0, 1.0), gamma);
        }
    }
    return lut;
}

inline TColor32 LutAt(const std::vector<TColor32>& lut, double t) {
    // The negated test also catches NaN, which maps to the first entry.
    if (!(t > 0)) return lut.front();
    if (t >= 1) return lut.back();
    // Rounds to the nearest entry; for example t = 0.5 gives 511.5 + 0.5, which is index 512.
    return lut[static_cast<size_t>(Trunc(t * (kLutSize - 1) + 0.5))];
}

// The outline seen from the centre: distance to the outline and the outline
// colour for kAngles directions.
struct TPathGradientEval {
    // Each direction covers 2π/2048 of a turn.
    static constexpr int kAngles = 2048;
    QPointF Centre;
    std::vector<double> R;
    std::vector<TColor32> Edge;  // surround colour per direction (colour mode)
    std::vector<TColor32> Lut;   // stops (stop mode)
    bool StopMode = true;
    TColor32 CentreColor = 0;

    void Build(const TBrush32& b, const std::vector<TColor32>& surround) {
        // The edge list and ray casting below depend on the centre, so it is taken first.
        Centre = b.CenterPoint();
        R.assign(kAngles, 0.0);
        const bool colours = !surround.empty();
        if (colours) Edge.assign(kAngles, surround.front());
        struct TEdge {
            QPointF a, b;
            TColor32 ca, cb;
        };
        std::vector<TEdge> edges;
        const auto polys = b.Path().toFillPolygons();
        for (qsizetype pi = 0; pi < polys.size(); ++pi) {
            QPolygonF poly = polys[pi];
            // The repeated closing point is dropped so that each edge, including the closing edge
            // (j to (j+1) % m), appears once.
            if (poly.size() >= 2 && poly.front() == poly.back()) poly.removeLast();
            const int m = static_cast<int>(poly.size());
            if (m < 2) continue;
            // With one surround colour, every point gets it. When the first polygon has exactly as
            // many points as colours, each point gets its own. Otherwise colours are spread
            // evenly; for example, point 5 of 8 with 4 colours gets colour 5*4/8 = 2.
            auto colourOf = [&](int j) -> TColor32 {
                if (!colours) return 0;
                const size_t n = surround.size();
                if (n == 1) return surround.front();
                if (pi == 0 && static_cast<size_t>(m) == n) return surround[static_cast<size_t>(j)];
                return surround[std::min(n - 1, static_cast<size_t>(j) * n / static_cast<size_t>(m))];
            };
            for (int j = 0; j < m; ++j) {
                const int k = (j + 1) % m;
                edges.push_back({poly[j], poly[k], colourOf(j), colourOf(k)});
            }
        }
        for (int i = 0; i < kAngles; ++i) {
            // Angles run from -π to π to match atan2 in At, so index i means the same direction in
            // both.
            const double th = -std::numbers::pi + 2 * std::numbers::pi * i / kAngles;
            const double dx = std::cos(th), dy = std::sin(th);
            double best = 0;
            TColor32 bestC = colours ? surround.front() : 0;
            // For each direction, the farthest crossing of the outline wins. A direction that
            // crosses no edge keeps a distance of 0.
            for (const TEdge& e : edges) {
                // Centre + t*d = a + u*(b - a)
                const double ex = e.b.x() - e.a.x(), ey = e.b.y() - e.a.y();
                // A zero cross product means the ray is parallel to the edge, which cannot be
                // crossed once.
                const double den = dx * ey - dy * ex;
                if (std::fabs(den) < 1e-12) continue;
                const double ax = e.a.x() - Centre.x(), ay = e.a.y() - Centre.y();
                const double t = (ax * ey - ay * ex) / den;
                // t is the distance along the unit ray and u the position along the edge. A small
                // tolerance keeps rays through vertices from slipping between two edges.
                const double u = (ax * dy - ay * dx) / den;
                if (t > best && u >= -1e-9 && u <= 1 + 1e-9) {
                    best = t;
                    // The outline colour is interpolated linearly along the edge, without gamma.
                    if (colours) bestC = MixColors(e.ca, e.cb, std::clamp(u, 0.0, 1.0), false);
                }
            }
            R[static_cast<size_t>(i)] = best;
            if (colours) Edge[static_cast<size_t>(i)] = bestC;
        }
    }

    TColor32 At(double x, double y) const {
        const double dx = x - Centre.x(), dy = y - Centre.y();
        const double r = std::hypot(dx, dy);
        // atan2 maps the direction to a fractional index; the distance is interpolated between the
        // two nearest directions.
        double fi = (std::atan2(dy, dx) + std::numbers::pi) / (2 * std::numbers::pi) * kAngles;
        if (!std::isfinite(fi)) fi = 0;
        int i0 = Trunc(std::floor(fi));
        const double f = fi - i0;
        // Wraps the index into 0..2047; this matters when atan2 returns exactly π and the index
        // equals kAngles.
        i0 = ((i0 % kAngles) + kAngles) % kAngles;
        const int i1 = (i0 + 1) % kAngles;
        const double rb = R[static_cast<size_t>(i0)] * (1 - f) + R[static_cast<size_t>(i1)] * f;
        // s is the share of the way from the centre to the outline. Example: outline at 100 and
        // point at 25 gives s = 0.25 and pos 0.75. Without an outline distance, the point takes
        // the outline colour. Points beyond the outline are clamped to it.
        double s = rb > 0 ? r / rb : 1.0;
        s = std::clamp(s, 0.0, 1.0);
        const double pos = 1.0 - s;  // 0 on the outline, 1 at the centre
        if (StopMode) return LutAt(Lut, pos);
        // The outline colour comes from the nearer direction and is not interpolated between the
        // two.
        const TColor32 edge = f < 0.5 ? Edge[static_cast<size_t>(i0)] : Edge[static_cast<size_t>(i1)];
        return MixColors(edge, CentreColor, pos, false);
    }
};

} // namespace

// ---------------------------------------------------------------- painting

void TPainter32::Render(const QPainterPath& path, const TBrush32& brush) {
    if (FTarget.Empty() || path.isEmpty()) return;
    // Mapped to target pixels once; both the bounds and the mask use this path.
    const QPainterPath dev = FTransform.map(path);
    const QRectF b = dev.controlPointRect();
    // Bounds that are not finite, as from a degenerate transform, paint nothing, so the conversion
    // to ints below only ever sees finite values.
    if (!std::isfinite(b.left()) || !std::isfinite(b.top()) || !std::isfinite(b.right()) ||
        !std::isfinite(b.bottom()))
        return;
    // The bounds are widened by one pixel on each side for the antialiased fringe, then limited to
    // the target. Example: 10.3..20.7 becomes 9..22.
    const double x1 = std::max(std::floor(b.left()) - 1, 0.0), y1 = std::max(std::floor(b.top()) - 1, 0.0);
    const double x2 = std::min(std::ceil(b.right()) + 1, double(FTarget.Width()));
    const double y2 = std::min(std::ceil(b.bottom()) + 1, double(FTarget.Height()));
    if (x1 >= x2 || y1 >= y2) return;
    QRect area(Trunc(x1), Trunc(y1), Trunc(x2 - x1), Trunc(y2 - y1));
    // This only narrows the scratch area; the exact clip shape is applied when the mask is drawn.
    if (FHasClip) area = area.intersected(FClip.BoundingRect());
    if (area.isEmpty()) return;

    // Coverage of the shape, 0..255 in the alpha channel.
    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
    // Uncovered pixels start at 0. White drawn into premultiplied ARGB leaves each pixel's
    // coverage in its alpha byte.
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, FAntialias);
        // Shifts drawing so that the area's top-left corner lands at the mask's (0,0).
        p.translate(-area.x(), -area.y());
        if (FHasClip) p.setClipRegion(FClip.ToQRegion());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255));
        p.drawPath(dev);
    }

    // Colour source.
    const QTransform toDevice = brush.Transform * FTransform;
    bool invertible = true;
    const QTransform toBrush = toDevice.inverted(&invertible);
    std::vector<TColor32> lut;
    TPathGradientEval pg;
    QPointF lp1, ldir;
    double llen2 = 0;
    int hatchOx = 0, hatchOy = 0;
    switch (brush.FKind) {
    case bkSolid: break;
    case bkHatch:
        // Hatches use only the rounded translation of the brush transform, so the pattern stays on
        // the pixel grid while rotation and scale are ignored.
        hatchOx = Round(brush.Transform.dx());
        hatchOy = Round(brush.Transform.dy());
        break;
    case bkTexture:
        // An empty tile, or a transform that cannot be inverted, paints nothing, and an empty tile
        // would leave no width or height to wrap by.
        if (!brush.FTexture || brush.FTexture->Empty() || !invertible) return;
        break;
    case bkLinearGradient:
        if (!invertible) return;
        lut = BuildLut(brush.FStops, brush.FGamma);
        lp1 = brush.FP1;
        ldir = brush.FP2 - brush.FP1;
        llen2 = ldir.x() * ldir.x() + ldir.y() * ldir.y();
        break;
    case bkPathGradient:
        if (!invertible) return;
        // Stop mode applies when the brush has no surround colours; the stop table is built only
        // in that mode.
        pg.StopMode = brush.FSurround.empty();
        if (pg.StopMode) pg.Lut = BuildLut(brush.FStops, brush.FGamma);
        pg.CentreColor = brush.FCenterColor;
        pg.Build(brush, brush.FSurround);
        break;
    }

    auto colourAt = [&](int x, int y) -> TColor32 {
        switch (brush.FKind) {
        case bkSolid: return brush.FColor;
        case bkHatch: return HatchBit(brush.FHatch, x - hatchOx, y - hatchOy) ? brush.FColor : brush.FBack;
        default: break;
        }
        // Textures and gradients are sampled at the pixel centre.
        const QPointF q = toBrush.map(QPointF(x + 0.5, y + 0.5));
        switch (brush.FKind) {
        case bkTexture: {
            const TBitmap32& t = *brush.FTexture;
            const double fx = std::floor(q.x()), fy = std::floor(q.y());
            // Coordinates that are not finite or are huge give transparent 0 rather than a
            // conversion to int64 out of range.
            if (!std::isfinite(fx) || !std::isfinite(fy) || std::fabs(fx) > 1e15 || std::fabs(fy) > 1e15) return 0;
            // C++ % keeps the sign of the dividend, so negatives are shifted into range and the
            // tiles repeat on every side. Example: width 16 and fx = -3 gives -3, corrected to 13.
            int64_t tx = static_cast<int64_t>(fx) % t.Width(), ty = static_cast<int64_t>(fy) % t.Height();
            if (tx < 0) tx += t.Width();
            if (ty < 0) ty += t.Height();
            return t.Pixel(static_cast<int>(tx), static_cast<int>(ty));
        }
        case bkLinearGradient: {
            // When P1 equals P2 there is no direction, so every pixel takes the last colour.
            if (llen2 <= 0) return lut.back();
            // Projection onto P1->P2, scaled so that P1 gives 0 and P2 gives 1.
            const double tt = ((q.x() - lp1.x()) * ldir.x() + (q.y() - lp1.y()) * ldir.y()) / llen2;
            return LutAt(lut, tt);
        }
        case bkPathGradient: return pg.At(q.x(), q.y());
        default: return 0;
        }
    };

    for (int yy = 0; yy < area.height(); ++yy) {
        const auto* m = reinterpret_cast<const TColor32*>(mask.constScanLine(yy));
        const int y = area.y() + yy;
        TColor32* d = FTarget.ScanLine(y) + area.x();
        for (int xx = 0; xx < area.width(); ++xx) {
            // Coverage is the mask's alpha byte. Pixels outside the shape, or outside the clip,
            // are never touched.
            const uint32_t cover = m[xx] >> 24;
            if (cover == 0) continue;
            const TColor32 c = colourAt(area.x() + xx, y);
            // MulDiv255 combines the brush colour's alpha with the coverage, and MergeRegAlpha
            // uses the result as the weight for merging c onto the pixel.
            d[xx] = MergeRegAlpha(c, d[xx], MulDiv255(c >> 24, cover));
        }
    }
}

void TPainter32::FillPath(const QPainterPath& path, const TBrush32& brush) { Render(path, brush); }

void TPainter32::DrawPath(const QPainterPath& path, const TPen32& pen) {
    // The stroke is widened in user space, so the pen width scales with the painter transform. The
    // pen colour is then filled as a solid brush.
    Render(WidenPath(path, pen), TBrush32::Solid(pen.Color));
}

void TPainter32::FillRect(const QRectF& r, const TBrush32& brush) {
    QPainterPath p;
    p.addRect(r);
    Render(p, brush);
}

void TPainter32::DrawRect(const QRectF& r, const TPen32& pen) {
    QPainterPath p;
    p.addRect(r);
    DrawPath(p, pen);
}

void TPainter32::FillEllipse(const QRectF& r, const TBrush32& brush) {
    QPainterPath p;
    p.addEllipse(r);
    Render(p, brush);
}

void TPainter32::DrawEllipse(const QRectF& r, const TPen32& pen) {
    QPainterPath p;
    p.addEllipse(r);
    DrawPath(p, pen);
}

void TPainter32::FillPolygon(const QPolygonF& points, const TBrush32& brush, Qt::FillRule rule) {
    QPainterPath p;
    p.addPolygon(points);
    // Closing joins the last point to the first. The fill rule comes from the caller, defaulting
    // to odd-even.
    p.closeSubpath();
    p.setFillRule(rule);
    Render(p, brush);
}

void TPainter32::DrawPolygon(const QPolygonF& points, const TPen32& pen) {
    QPainterPath p;
    p.addPolygon(points);
    p.closeSubpath();
    DrawPath(p, pen);
}

void TPainter32::DrawLines(const QPolygonF& points, const TPen32& pen) {
    QPainterPath p;
    // Unlike DrawPolygon, the subpath is left open, so no segment joins the last point back to the
    // first.
    p.addPolygon(points);
    DrawPath(p, pen);
}

void TPainter32::DrawLine(const QPointF& a, const QPointF& b, const TPen32& pen) {
    QPainterPath p(a);
    p.lineTo(b);
    DrawPath(p, pen);
}

void TPainter32::DrawString(const QString& text, const TTextFormat32& format, const QRectF& layout,
                            const TBrush32& brush) {
    // Any brush kind works for text, since the text becomes an ordinary filled path.
    Render(TextPath(text, format, layout), brush);
}

// ---------------------------------------------------------------- text paths

namespace {

struct TLine {
    QString text;
    double width;
};

// Splits into paragraphs and, when a width is given, wraps each at word
// boundaries (a word longer than the width is broken where it must).
std::vector<TLine> LayoutLines(const QString& text, const QFont& font, double width) {
    // Returns each line with its advance in unscaled font pixels.
    std::vector<TLine> lines;
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // CRLF and lone CR both become LF. Empty paragraphs stay as empty lines, so blank lines still
    // take up space.
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QFontMetricsF fm(font);
    for (const QString& para : t.split(QLatin1Char('\n'))) {
        // With no width, or for an empty paragraph, the paragraph stays as one unwrapped line.
        if (width <= 0 || para.isEmpty()) {
            lines.push_back({para, fm.horizontalAdvance(para)});
            continue;
        }
        QTextLayout tl(para, font);
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Unrounded advances: the lines break at the same places whatever
        // the size, so an edit field at the view's scale breaks as here.
        opt.setUseDesignMetrics(true);
        tl.setTextOption(opt);
        tl.beginLayout();
        // Lines are created at the full width until the layout runs out of text.
        for (;;) {
            QTextLine line = tl.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
        }
        tl.endLayout();
        for (int i = 0; i < tl.lineCount(); ++i) {
            const QTextLine l = tl.lineAt(i);
            QString s = para.mid(l.textStart(), l.textLength());
            while (s.endsWith(QLatin1Char(' '))) s.chop(1);  // trailing spaces do not count for alignment
            lines.push_back({s, fm.horizontalAdvance(s)});
        }
    }
    return lines;
}

double AlignOffset(TStringAlignment a, double room, double used) {
    // Near gives 0, centre half the spare room, far all of it. Example: room 100, used 60 gives 20
    // or 40. With room 0 the centre case gives -used/2, which centres the text on the edge.
    switch (a) {
    case saCenter: return (room - used) / 2;
    case saFar: return room - used;
    default: return 0;
    }
}

// The font of text paths: whole pixels, no hinting, kerning on.
QFont PathFont(const TTextFormat32& format, int pixels) {
    QFont font(format.Family);
    font.setPixelSize(pixels);
    // Style bits: 1 bold, 2 italic, 4 underline, 8 strike-out.
    font.setBold(format.Style & 1);
    font.setItalic(format.Style & 2);
    font.setUnderline(format.Style & 4);
    font.setStrikeOut(format.Style & 8);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}
} // namespace

std::vector<QString> TextPathLines(const QString& text, const TTextFormat32& format, double width) {
    std::vector<QString> out;
    // Fonts cannot be measured without a QGuiApplication, so the list is empty then.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return out;
    // The font and the unscaled width exactly as TextPath takes them.
    const double size = std::isfinite(format.Size) && format.Size > 0 ? std::min(format.Size, 10000.0) : 12.0;
    // Example: size 12.6 gives base 13 and k ≈ 0.969, so a width of 130 becomes about 134.1 font
    // pixels.
    const int base = std::max(1, Round(size));
    const double k = size / base;
    const QFont font = PathFont(format, base);
    const double lw = std::isfinite(width) && width > 0 ? width / k : 0;
    // Width only applies when the format wraps; otherwise each paragraph is a single line.
    for (const TLine& l : LayoutLines(text, font, format.Wrap ? lw : 0)) out.push_back(l.text);
    return out;
}

QPainterPath TextPath(const QString& text, const TTextFormat32& format, const QRectF& layout) {
    QPainterPath out;
    if (text.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return out;
    // Sizes that are not finite or not positive fall back to 12, and sizes are capped at 10000
    // pixels.
    const double size = std::isfinite(format.Size) && format.Size > 0 ? std::min(format.Size, 10000.0) : 12.0;
    // Glyph outlines at a whole pixel size, scaled to the exact em size.
    const int base = std::max(1, Round(size));
    const double k = size / base;
    const QFont font = PathFont(format, base);
    const QFontMetricsF fm(font);
    // Each side counts on its own: a side of 0 (or less) gives no wrapping
    // along it and alignment about the rectangle's edge, so a flat
    // rectangle still wraps at its width.
    const bool hasWidth = layout.width() > 0, hasHeight = layout.height() > 0;
    // Work in unscaled font units, scale at the end.
    const double lw = hasWidth ? layout.width() / k : 0, lh = hasHeight ? layout.height() / k : 0;
    QPainterPath p;
    if (!format.Vertical) {
        const auto lines = LayoutLines(text, font, format.Wrap && hasWidth ? lw : 0);
        // Each line advances by the font's line spacing, and the whole block is aligned across the
        // lines within lh.
        const double step = fm.lineSpacing();
        const double total = step * static_cast<double>(lines.size());
        double y = AlignOffset(format.LineAlignment, lh, total);
        for (const TLine& l : lines) {
            const double x = AlignOffset(format.Alignment, lw, l.width);
            // Empty lines add no outline but still move y down by one step.
            if (!l.text.isEmpty()) p.addText(x, y + fm.ascent(), font, l.text);
            y += step;
        }
    } else {
        // Columns of upright characters, the first column on the right.
        const double colW = fm.lineSpacing(), charH = fm.height();
        std::vector<std::vector<QString>> columns;
        QString t = text;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        for (const QString& para : t.split(QLatin1Char('\n'))) {
            std::vector<QString> col;
            // Breaking on grapheme boundaries keeps combining marks with their base character in
            // the same cell.
            QTextBoundaryFinder bf(QTextBoundaryFinder::Grapheme, para);
            int start = 0;
            for (int pos = bf.toNextBoundary(); pos != -1; pos = bf.toNextBoundary()) {
                // A new column starts when the next character would pass the height. Each column
                // takes at least one character.
                if (format.Wrap && hasHeight && !col.empty() && (col.size() + 1) * charH > lh) {
                    columns.push_back(col);
                    col.clear();
                }
                col.push_back(para.mid(start, pos - start));
                start = pos;
            }
            // Each paragraph, even an empty one, adds a column and so takes a column's width.
            columns.push_back(col);
        }
        const double total = colW * static_cast<double>(columns.size());
        // Near puts the first column at the right edge.
        const double right = lw - AlignOffset(format.LineAlignment, lw, total);
        for (size_t c = 0; c < columns.size(); ++c) {
            // Column c is centred one half column in from its right edge; c = 0 is the rightmost.
            const double cx = right - colW * (static_cast<double>(c) + 0.5);
            const double used = charH * static_cast<double>(columns[c].size());
            double y = AlignOffset(format.Alignment, lh, used);
            for (const QString& ch : columns[c]) {
                // Each character is centred on the column's axis by its own advance.
                p.addText(cx - fm.horizontalAdvance(ch) / 2, y + fm.ascent(), font, ch);
                y += charH;
            }
        }
    }
    QTransform tr;
    tr.translate(layout.x(), layout.y());
    // Qt applies the scale first and then the translation, so the unscaled layout grows by k and
    // then moves to the rectangle's corner.
    tr.scale(k, k);
    out = tr.map(p);
    // WindingFill keeps overlapping glyph contours filled rather than cancelling each other.
    out.setFillRule(Qt::WindingFill);
    return out;
}

} // namespace varnoti
