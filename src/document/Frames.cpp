// Frames: the four families computed from a picture, and the preview cycle
// on a document.

#include "document/Frames.h"

#include "base/Colors.h"
#include "base/Numbers.h"
#include "document/CanvasOps.h"
#include "document/EffectJob.h"
#include "document/ImageDraw.h"
#include "document/PixelWork.h"
#include "document/UndoRedo.h"
#include "effects/Filters.h"
#include "effects/MediaCatalog.h"
#include "gfx/ImageFiles.h"
#include "gfx/Painter.h"
#include "objects/ImageSmall.h"
#include "objects/ObjectCells.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <mutex>

namespace varnoti {

namespace {

// Alpha zero with every colour bit set. The band frame starts from it and puts it back wherever
// the opening does not reach.
constexpr TColor32 kTransparentWhite = 0x00FFFFFFu;
// Values from rows and sliders are bounded before any arithmetic.
constexpr int kMaxFrameValue = MaxCanvasSide;
// A texture file larger than this is not read.
constexpr qint64 kMaxTextureFileBytes = qint64(64) * 1024 * 1024;
// The pixel cap is checked twice: once on the size the header reports, and again on the decoded
// bitmap.
constexpr int64_t kMaxTexturePixels = int64_t(4096) * 4096;

// Each value from a row or slider becomes 0..kMaxFrameValue before it is added to anything; a
// negative width such as -5 becomes 0.
int Bounded(int v) { return std::clamp(v, 0, kMaxFrameValue); }

// Src copied (alpha included) into Dst with its top-left at (X, Y).
void CopyInto(TBitmap32& Dst, int X, int Y, const TBitmap32& Src) {
    // Clipping to Dst gives the copied area. With a 10x10 Src at X = -3, r starts at column 0 and
    // is 7 wide, and reading starts at source column r.x() - X = 3.
    const QRect r = QRect(X, Y, Src.Width(), Src.Height()).intersected(Dst.BoundsRect());
    // Src lies wholly outside Dst, or is empty, so there is nothing to copy.
    if (r.isEmpty()) return;
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(Dst.ScanLine(y) + r.x(), Src.ScanLine(y - Y) + (r.x() - X), sizeof(TColor32) * r.width());
}

// R is clipped to the bitmap first, so bands larger than the frame or partly outside it are cut
// rather than overrunning a scan line.
void FillBox(TBitmap32& B, const QRect& R, TColor32 C) {
    const QRect r = R.intersected(B.BoundsRect());
    if (r.isEmpty()) return;
    for (int y = r.top(); y <= r.bottom(); ++y) std::fill_n(B.ScanLine(y) + r.x(), r.width(), C);
}

// Pixels whose centres lie inside Path (odd-even rule), as an 8-bit mask.
QImage PathMask(const QPainterPath& Path, int W, int H) {
    // One byte a pixel. The fill with zero means every pixel the path does not cover reads as
    // outside.
    QImage m(W, H, QImage::Format_Alpha8);
    m.fill(0);
    QPainter p(&m);
    // With antialiasing off each byte is either zero or fully set, so callers can test it as true
    // or false.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    QPainterPath path = Path;
    // With the odd-even rule, an area the path encloses twice counts as outside.
    path.setFillRule(Qt::OddEvenFill);
    p.drawPath(path);
    return m;
}

// A rectangle with quarter-circle corners in D x D squares at the chosen
// corners (top-left, top-right, bottom-right, bottom-left).
QPainterPath RoundedRectPath(const QRectF& R, double D, bool TL, bool TR, bool BR, bool BL) {
    QPainterPath p;
    const double l = R.left(), t = R.top(), r = R.right(), b = R.bottom();
    // The path starts on the left edge, lowered by half the corner size when that corner is
    // rounded. With l = t = 0 and D = 20 it starts at (0, 10).
    if (TL) p.moveTo(l, t + D / 2);
    else p.moveTo(l, t);
    // A sweep of -90 degrees from 180 runs clockwise on screen, from the left middle to the top
    // middle of the corner square. For D = 20 that is (0, 10) to (10, 0).
    if (TL) p.arcTo(QRectF(l, t, D, D), 180, -90);
    if (TR) {
        p.lineTo(r - D / 2, t);
        p.arcTo(QRectF(r - D, t, D, D), 90, -90);
    } else {
        p.lineTo(r, t);
    }
    if (BR) {
        p.lineTo(r, b - D / 2);
        p.arcTo(QRectF(r - D, b - D, D, D), 0, -90);
    } else {
        p.lineTo(r, b);
    }
    if (BL) {
        p.lineTo(l + D / 2, b);
        p.arcTo(QRectF(l, b - D, D, D), 270, -90);
    } else {
        p.lineTo(l, b);
    }
    // Closing the path joins the bottom-left corner back to the start point on the left edge.
    p.closeSubpath();
    return p;
}

// The last point is joined back to the first, so callers list each vertex once.
QPainterPath PolygonPath(std::initializer_list<QPointF> Points) {
    QPainterPath p;
    p.addPolygon(QPolygonF(Points));
    p.closeSubpath();
    return p;
}

// A closed path of cubic segments: a start point, then three points each.
QPainterPath BezierPath(const std::vector<QPointF>& P) {
    QPainterPath p;
    // No start point gives an empty path.
    if (P.empty()) return p;
    p.moveTo(P[0]);
    // Points after the first are used three at a time, and any left over are ignored. Ten points
    // give three cubic segments from points 1..9; an eleventh point would add nothing.
    for (size_t i = 1; i + 2 < P.size(); i += 3) p.cubicTo(P[i], P[i + 1], P[i + 2]);
    p.closeSubpath();
    return p;
}

TColor32 Opaque(TColor C) { return Color32(C); }

} // namespace

// ---------------------------------------------------------------- limits

bool FrameSizeAllowed(int64_t W, int64_t H, int64_t OldW, int64_t OldH) {
    // Each side must be 1..MaxCanvasSide. The area must be within MaxDialogPixels or, failing
    // that, no larger than the area before framing. The sides are 64-bit, so the products of two
    // large sides cannot overflow.
    if (W < 1 || H < 1 || W > MaxCanvasSide || H > MaxCanvasSide) return false;
    return W * H <= MaxDialogPixels || W * H <= OldW * OldH;
}

// Chinese picks the language of the message that goes to FLastRefusal when FrameSizeAllowed turns
// a frame down.
QString FrameSizeRefusal(bool Chinese) {
    return Chinese ? QString::fromUtf8("加边框后的图片太大（最多 30,000,000 像素，每边最多 65,535 像素），边框未应用。")
                   : QStringLiteral("The framed picture would be too large (at most 30,000,000 pixels and 65,535 "
                                    "pixels a side); the frame was not applied.");
}

// Type 0 covers the pad frame's modes 1..10 and type 1 the band frame, with one preset string
// each. Every other type, and any pad mode outside 1..10, gets an empty string.
QString FrameDefaultText(int FrameType, int Mode) {
    if (FrameType == 0) {
        switch (Mode) {
        case 1: return QStringLiteral("10.13421619");
        case 2: return QStringLiteral("10.13421619.5.16777164.1.16737843");
        case 3: return QStringLiteral("1.16711680.10.13421619.20");
        case 4: return QStringLiteral("1.16711680.10.13421619.15");
        case 5: return QStringLiteral("5.13421619.50.13421619");
        case 6: return QStringLiteral("15.13421619.5.13421619.50.13421619");
        case 7: case 8: return QStringLiteral("1.16711680.0.13421619");
        case 9: case 10: return QStringLiteral("1.16711680.20.13421619.50");
        default: return QString();
        }
    }
    if (FrameType == 1) {
        // Band modes 1, 2, 5, 6, 15 and 16 get a nonzero last value, and every other mode gets
        // zero.
        const bool rounded = Mode == 1 || Mode == 2 || Mode == 5 || Mode == 6 || Mode == 15 || Mode == 16;
        return rounded ? QStringLiteral("5.65535.50") : QStringLiteral("5.65535.0");
    }
    return QString();
}

// ---------------------------------------------------------------- openings

QPainterPath BandFrameOpening(int Mode, int W2, int H2, int D, int A) {
    // W2 and H2 are the framed size and D the band width, so W and H give back the picture's own
    // size. The smaller side m scales every mode. k is how far the polygon modes pull in from the
    // picture's edge.
    const int W = W2 - 2 * D, H = H2 - 2 * D;
    const int m = std::min(W, H);
    const double a = A;
    const int k = Round(Div(m, 4) * a / 100.0);
    // R rounds a coordinate to a whole pixel but keeps it a double, so the polygon vertices land
    // on integer positions.
    auto R = [](double v) { return static_cast<double>(Round(v)); };
    const double w = W2, h = H2;
    switch (Mode) {
    case 1: case 5: case 6: case 15: case 16: {
        const double d = a * m / 100.0;
        // A corner size of one pixel or less cannot show a curve, so the opening is just the
        // picture's rectangle.
        if (d <= 1) {
            QPainterPath p;
            p.addRect(QRectF(D, D, W, H));
            return p;
        }
        // The rectangle runs from one pixel before the picture's first row and column to one past
        // its last, so the rounded outline encloses the picture's edge pixels.
        const QRectF r(QPointF(D - 1, D - 1), QPointF(W2 - D, H2 - D));
        // Mode 1 rounds all four corners. Mode 5 rounds top-left and bottom-right, mode 6
        // top-right and bottom-left, mode 15 the two top corners and mode 16 the two bottom
        // corners.
        const bool tl = Mode == 1 || Mode == 5 || Mode == 15;
        const bool tr = Mode == 1 || Mode == 6 || Mode == 15;
        const bool br = Mode == 1 || Mode == 5 || Mode == 16;
        const bool bl = Mode == 1 || Mode == 6 || Mode == 16;
        return RoundedRectPath(r, d, tl, tr, br, bl);
    }
    case 2: {
        // The octagon's corners are cut by half the smaller side scaled by A. With m = 300 and A =
        // 20, c = 30.
        const double c = Round(m / 2.0 * a / 100.0);
        return PolygonPath({{double(D), D + c}, {D + c, double(D)}, {w - D - c - 1, double(D)},
                            {w - D - 1, D + c}, {w - D - 1, h - D - c - 1}, {w - D - c - 1, h - D - 1},
                            {D + c, h - D - 1}, {double(D), h - D - c - 1}});
    }
    case 3: {
        // The circle shrinks as A grows and vanishes at A = 100. With m = 300 and A = 20, r = 0.8
        // * 150 = 120.
        const double r = (100 - a) / 100.0 * m / 2.0;
        QPainterPath p;
        p.addEllipse(QPointF(D + W / 2.0, D + H / 2.0), r, r);
        return p;
    }
    case 4: {
        // An ellipse inset by rx and ry on each side. At A = 0 it is inscribed in the picture, and
        // at A = 100 it is one pixel across.
        const double rx = W / 2.0 * a / 100.0, ry = H / 2.0 * a / 100.0;
        QPainterPath p;
        p.addEllipse(QRectF(D + rx - 1, D + ry - 1, W - 2 * rx + 1, H - 2 * ry + 1));
        return p;
    }
    case 7:
        // Mode 7 is a diamond with its tips at the middles of the four edges, each pulled in by k.
        return PolygonPath({{double(Div(W2, 2)), double(D + k)}, {double(D + k), double(Div(H2, 2))},
                            {double(Div(W2, 2)), h - D - k - 1}, {w - D - k - 1, double(Div(H2, 2))}});
    case 8:
        // Mode 8 is an eight-pointed star. It alternates between the mid-edge tips and inner
        // points at 32% and 68% of the framed size, all pulled in by k.
        return PolygonPath({{double(Div(W2, 2)), double(D + k)},
                            {k + R(0.32 * w), k + R(0.32 * h)},
                            {double(D + k), double(Div(H2, 2))},
                            {k + R(0.32 * w), R(0.68 * h) - k},
                            {double(Div(W2, 2)), h - D - k - 1},
                            {R(0.68 * w) - k, R(0.68 * h) - k},
                            {w - D - k - 1, double(Div(H2, 2))},
                            {R(0.68 * w) - k, k + R(0.32 * h)}});
    case 9:
        // Mode 9 is a hexagon, with its top and bottom edges running between a quarter and three
        // quarters of the framed width, and points at the left and right middles.
        return PolygonPath({{double(Div(W2, 4)), double(D + k)},
                            {double(D + k), double(Div(H2, 2))},
                            {double(Div(W2, 4)), h - D - k - 1},
                            {w - Div(W2, 4), h - D - k - 1},
                            {w - D - k - 1, double(Div(H2, 2))},
                            {w - Div(W2, 4), double(D + k)}});
    case 10:
        // Mode 10 is a twelve-point outline, alternating outer points on the edges with points set
        // in by a tenth of the width or a fifth of the height.
        return PolygonPath({{double(Div(W2, 2)), double(D + k)},
                            {k + R(0.3 * w), k + R(0.2 * h)},
                            {double(D + k), R(0.3 * h)},
                            {D + k + R(0.1 * w), double(Div(H2, 2))},
                            {double(D + k), R(0.7 * h)},
                            {k + R(0.3 * w), R(0.8 * h) - k},
                            {double(Div(W2, 2)), h - D - k - 1},
                            {R(0.7 * w) - k, R(0.8 * h) - k},
                            {w - D - k - 1, R(0.7 * h)},
                            {w - D - k - R(0.1 * w) - 1, double(Div(H2, 2))},
                            {w - D - k - 1, R(0.3 * h)},
                            {R(0.7 * w) - k, k + R(0.2 * h)}});
    case 11:
    case 12: {
        // B, the bottom centre, is listed three times in a row, so one cubic segment ends in a
        // sharp point there.
        const QPointF B(Div(W2, 2), h - D - 1);
        const QPointF T(Div(W2, 2), Div(H2, 4));
        const double d3 = Div(D, 3);
        // Some control points lie outside the bitmap, such as the negative x on the left. PathMask
        // clips the filled area to the image.
        const std::vector<QPointF> left = {{R(0.06 * w), double(D)},
                                           {-R(0.04 * w) - d3, R(0.25 * h)},
                                           {D + R(0.03 * w), R(0.52 * h)},
                                           {D + R(0.1 * w), R(0.72 * h)},
                                           B,
                                           B,
                                           B,
                                           {R(0.9 * w) - D, R(0.72 * h)},
                                           {R(0.97 * w) - D, R(0.52 * h)}};
        std::vector<QPointF> p;
        // Mode 11 starts and ends at the top centre: 1 + 9 + 3 = 13 points, which gives exactly
        // four cubic segments.
        if (Mode == 11) {
            p.push_back({double(Div(W2, 2)), double(D)});
            p.insert(p.end(), left.begin(), left.end());
            p.insert(p.end(), {{R(1.04 * w) + d3, R(0.25 * h)}, {R(0.94 * w), double(D)},
                               {double(Div(W2, 2)), double(D)}});
        } else {
            // Mode 12 adds T, a quarter of the way down, twice at each end. This makes the curve
            // dip from the top edge into a notch: 4 + 9 + 6 = 19 points, which gives six segments.
            p = {T, T, {double(Div(W2, 2)), double(D)}, {R(0.3 * w), double(D)}};
            p.insert(p.end(), left.begin(), left.end());
            p.insert(p.end(), {{R(1.04 * w) + d3, R(0.25 * h)}, {R(0.94 * w), double(D)}, {R(0.7 * w), double(D)},
                               {double(Div(W2, 2)), double(D)}, T, T});
        }
        return BezierPath(p);
    }
    case 13:
        // Mode 13 has a point at the top centre, runs straight down both sides and has a flat
        // bottom.
        return PolygonPath({{double(Div(W2, 2)), double(D + k)},
                            {double(D + k), double(Div(H2, 2))},
                            {double(D + k), h - D - k - 1},
                            {w - D - k - 1, h - D - k - 1},
                            {w - D - k - 1, double(Div(H2, 2))}});
    case 14:
        // Mode 14 has a flat top, runs straight down both sides and comes to a point at the bottom
        // centre.
        return PolygonPath({{double(D + k), double(D + k)},
                            {double(D + k), double(Div(H2, 2))},
                            {double(Div(W2, 2)), h - D - k - 1},
                            {w - D - k - 1, double(Div(H2, 2))},
                            {w - D - k - 1, double(D + k)}});
    default:
        // An empty path, which PathMask turns into a mask with nothing inside.
        return QPainterPath();
    }
}

// ---------------------------------------------------------------- pad

bool MakePadFrame(const TBitmap32& S, int Mode, int Value1, TColor Color1, int Value2, TColor Color2, int Value3,
                  TColor Color3, TFrameResult& R) {
    // The margins on each side follow the mode. Mode 2 stacks three bands, so v1 = 10, v2 = 5, v3
    // = 20 gives 35 on every side. Mode 5 has v1 on three sides and v2 at the bottom. Mode 6 has
    // v2 at the sides, v1 at the top and v3 at the bottom.
    const int v1 = Bounded(Value1), v2 = Bounded(Value2), v3 = Bounded(Value3);
    const int W = S.Width(), H = S.Height();
    int l = 0, t = 0, r = 0, b = 0;
    switch (Mode) {
    case 1: case 7: case 8: l = t = r = b = v1; break;
    case 2: l = t = r = b = v1 + v2 + v3; break;
    case 3: case 4: case 9: case 10: l = t = r = b = v1 + v2; break;
    case 5: l = t = r = v1; b = v2; break;
    case 6: l = r = v2; t = v1; b = v3; break;
    default:
        // An unknown mode returns the picture unchanged at origin zero and counts as success.
        R.Bmp = S;
        R.Left = R.Top = 0;
        return true;
    }
    // The framed size is computed in 64 bits and checked before any bitmap is made. Once it
    // passes, the casts to int below cannot overflow.
    const int64_t w2 = int64_t(W) + l + r, h2 = int64_t(H) + t + b;
    if (!FrameSizeAllowed(w2, h2, W, H)) return false;
    const int fw = int(w2), fh = int(h2);
    const TColor32 c1 = Opaque(Color1), c2 = Opaque(Color2), c3 = Opaque(Color3);
    const int m = std::min(W, H);
    // M is the left margin. The rounded opening uses it for both x and y, which holds because
    // modes 3, 9 and 10 give every side the same margin.
    const int M = l;

    // The frame layer starts wholly in the outer colour. Each band below is painted over the area
    // inside the previous one, and the picture's area is cleared later by the mask.
    TBitmap32 frame(fw, fh, c1);
    // Bands.
    switch (Mode) {
    case 2:
        // In mode 2, c2 fills everything inside the outer v1 band, and c3 fills everything inside
        // v1 + v2. This leaves a v3-wide ring of c3 around the picture.
        FillBox(frame, QRect(QPoint(v1, v1), QPoint(fw - v1 - 1, fh - v1 - 1)), c2);
        FillBox(frame, QRect(QPoint(v1 + v2, v1 + v2), QPoint(fw - v1 - v2 - 1, fh - v1 - v2 - 1)), c3);
        break;
    case 3: case 4: case 7: case 8: case 9: case 10:
        FillBox(frame, QRect(QPoint(v1, v1), QPoint(fw - v1 - 1, fh - v1 - 1)), c2);
        break;
    case 5:
        FillBox(frame, QRect(0, fh - v2, fw, v2), c2);
        break;
    case 6:
        // Mode 6 turns the order around: c2 everywhere, then the top v1 rows in c1 and the bottom
        // v3 rows in c3.
        frame.Clear(c2);
        FillBox(frame, QRect(0, 0, fw, v1), c1);
        FillBox(frame, QRect(0, fh - v3, fw, v3), c3);
        break;
    default:
        break;
    }
    // The opening, and whether its outline is smoothed.
    QPainterPath opening;
    bool smooth = false;
    switch (Mode) {
    case 3: case 9: case 10: {
        // In these modes v3 is a percentage of the smaller side. On a 400x300 picture, v3 = 10
        // gives rounded corners 30 pixels across.
        const double d = double(v3) * m / 100.0;
        if (d > 1) {
            const QRectF rr(QPointF(M - 1, M - 1), QPointF(M + W, M + H));
            // Mode 3 rounds all four corners. Mode 9 rounds top-left and bottom-right, and mode 10
            // top-right and bottom-left.
            const bool diagA = Mode == 3 || Mode == 9, diagB = Mode == 3 || Mode == 10;
            opening = RoundedRectPath(rr, d, diagA, diagB, diagA, diagB);
            smooth = true;
        } else {
            opening.addRect(QRectF(l, t, W, H));
        }
        break;
    }
    case 4: {
        // Mode 4 cuts the picture's corners by half the smaller side scaled by v3. It gets no
        // smoothed outline, so the cut edges stay hard.
        const double c = Round(m / 2.0 * v3 / 100.0);
        const double x0 = l, y0 = t, x1 = l + W, y1 = t + H;
        opening = PolygonPath({{x0, y0 + c}, {x0 + c, y0}, {x1 - c, y0}, {x1, y0 + c}, {x1, y1 - c}, {x1 - c, y1},
                               {x0 + c, y1}, {x0, y1 - c}});
        break;
    }
    case 7: {
        // The radius comes from the larger side. At v2 = 0 the circle overhangs the shorter side
        // into the margin. On 400x300 with v2 = 20, the radius is 0.8 * 200 = 160.
        const double rad = (100 - std::min(v2, 100)) / 100.0 * std::max(W, H) / 2.0;
        opening.addEllipse(QPointF(l + W / 2.0, t + H / 2.0), rad, rad);
        smooth = true;
        break;
    }
    case 8: {
        // The ellipse is offset by v1, which is the margin l in mode 8.
        const double rx = W / 2.0 * std::min(v2, 100) / 100.0, ry = H / 2.0 * std::min(v2, 100) / 100.0;
        opening.addEllipse(QRectF(v1 + rx - 1, v1 + ry - 1, W - 2 * rx + 1, H - 2 * ry + 1));
        smooth = true;
        break;
    }
    default:
        opening.addRect(QRectF(l, t, W, H));
        break;
    }
    // Inside the opening the frame lets the picture through.
    const QImage mask = PathMask(opening, fw, fh);
    for (int y = 0; y < fh; ++y) {
        const uchar* mr = mask.constScanLine(y);
        TColor32* fr = frame.ScanLine(y);
        for (int x = 0; x < fw; ++x)
            if (mr[x]) fr[x] &= 0x00FFFFFFu;
    }
    if (smooth) {
        // A one-pixel antialiased c2 line along the opening softens the stepped edge left by the
        // mask, which is either inside or outside with nothing between.
        TPainter32 p(frame);
        p.SetAntialias(true);
        p.DrawPath(opening, TPen32(c2, 1.0));
    }
    frame.SetDrawMode(dmBlend);
    frame.SetCombineMode(cmMerge);

    // The output starts in c1. The picture goes in at the margins, then the frame layer is drawn
    // over it in blend mode.
    TBitmap32 out(fw, fh, c1);
    CopyInto(out, l, t, S);
    out.Draw(0, 0, frame);
    // Mode 7's circle can spill into the outer band. The outer v1 strip on each side is painted c1
    // again, so that band stays solid.
    if (Mode == 7 && v1 > 0) {
        FillBox(out, QRect(0, 0, v1, fh), c1);
        FillBox(out, QRect(fw - v1, 0, v1, fh), c1);
        FillBox(out, QRect(0, 0, fw, v1), c1);
        FillBox(out, QRect(0, fh - v1, fw, v1), c1);
    }
    out.SetDrawMode(dmOpaque);
    R.Bmp = std::move(out);
    // Left and Top are where the picture now sits in the framed bitmap. Place uses them to move
    // the document's shapes along.
    R.Left = l;
    R.Top = t;
    return true;
}

// ---------------------------------------------------------------- band

bool MakeBandFrame(const TBitmap32& S, int Mode, int Value1, TColor Color1, int Value2, const TBitmap32* Texture,
                   TColor32 CanvasColor, bool CanvasTransparent, TFrameResult& R) {
    // D is both the margin on every side and the width of the stroke along the opening. The
    // strength a is kept to 0..100 for the opening's shape.
    const int D = Bounded(Value1), a = std::clamp(Value2, 0, 100);
    const int W = S.Width(), H = S.Height();
    if (Mode < 1 || Mode > 16) {
        R.Bmp = S;
        R.Left = R.Top = 0;
        return true;
    }
    const int64_t w2 = int64_t(W) + 2 * D, h2 = int64_t(H) + 2 * D;
    if (!FrameSizeAllowed(w2, h2, W, H)) return false;
    const int fw = int(w2), fh = int(h2);
    // Outside the opening, including any part of the picture the shape cuts off, pixels end up
    // transparent white.
    TBitmap32 out(fw, fh, kTransparentWhite);
    CopyInto(out, D, D, S);
    const QPainterPath opening = BandFrameOpening(Mode, fw, fh, D, a);
    const QImage mask = PathMask(opening, fw, fh);
    for (int y = 0; y < fh; ++y) {
        const uchar* mr = mask.constScanLine(y);
        TColor32* o = out.ScanLine(y);
        for (int x = 0; x < fw; ++x)
            if (!mr[x]) o[x] = kTransparentWhite;
    }
    // With no band and a transparent canvas nothing is stroked. With no band and an opaque canvas,
    // a one-pixel line in the canvas colour traces the cut.
    if (D > 0 || !CanvasTransparent) {
        TPainter32 p(out);
        p.SetAntialias(true);
        TPen32 pen(D >= 1 ? Opaque(Color1) : CanvasColor, D >= 1 ? double(D) : 1.0);
        // Sharp corners beyond the miter limit are bevelled: the heart's notch
        // turns back on itself and would otherwise grow a spike.
        pen.LineJoin = ljMiterClipped;
        // With a band and a usable texture, the pen's outline is widened into an area and filled
        // with the texture. Otherwise the outline is stroked in the band colour.
        if (D >= 1 && Texture && !Texture->Empty()) p.FillPath(WidenPath(opening, pen), TBrush32::Texture(*Texture));
        else p.DrawPath(opening, pen);
    }
    out.SetDrawMode(dmOpaque);
    R.Bmp = std::move(out);
    R.Left = R.Top = D;
    return true;
}

// ---------------------------------------------------------------- pattern

const TBitmap32* BandPicture(const TRow& Band) {
    // The media catalogue's picture for the row comes first. Failing that, the row's data slot is
    // read as a bitmap.
    if (const TBitmap32* p = MediaPicture(Band)) return p;
    return static_cast<const TBitmap32*>(Band.Data());
}

std::shared_ptr<TDataTable> CopyBandTable(const TDataTable& DT) {
    auto t = std::make_shared<TDataTable>();
    // Rows are copied by their text. Each row that has a picture gets its own copy of it in the
    // new row's media data, so later edits to the source table do not reach the copy.
    for (int i = 0; i < DT.ItemCount(); ++i) {
        const TRow& src = *DT.Items(i);
        TRow* r = t->AddItem(src.ToString());
        if (const TBitmap32* pic = BandPicture(src)) {
            TMediaRowData& d = MediaRowData(*r);
            d.Picture = *pic;
            r->SetData(&d.Picture); // the row's data slot names its picture, as the records expect
        }
    }
    return t;
}

bool MakePatternFrame(const TBitmap32& S, const TDataTable& DT, TColor32 CanvasColor, TFrameResult& R) {
    const int W = S.Width(), H = S.Height();
    struct TBand {
        const TRow* Row;
        int L, T, Rr, B;
    };
    std::vector<TBand> bands;
    int64_t L = 0, T = 0, Rs = 0, B = 0;
    // At most BandCell::MaxBands rows are read, and rows that are not enabled are skipped. The
    // margins are summed in 64 bits before the size check.
    for (int i = 0; i < DT.ItemCount() && i < BandCell::MaxBands; ++i) {
        const TRow& row = *DT.Items(i);
        if (!RowBool(row, BandCell::Enabled)) continue;
        TBand b{&row, Bounded(RowInt(row, BandCell::Left)), Bounded(RowInt(row, BandCell::Top)),
                Bounded(RowInt(row, BandCell::Right)), Bounded(RowInt(row, BandCell::Bottom))};
        L += b.L;
        T += b.T;
        Rs += b.Rr;
        B += b.B;
        bands.push_back(b);
    }
    // No enabled band adds any width, so the picture is returned unchanged.
    if (L == 0 && T == 0 && Rs == 0 && B == 0) {
        R.Bmp = S;
        R.Left = R.Top = 0;
        return true;
    }
    const int64_t w2 = W + L + Rs, h2 = H + T + B;
    if (!FrameSizeAllowed(w2, h2, W, H)) return false;
    const int fw = int(w2), fh = int(h2);
    // Each band's rectangle grows from the one inside it.
    std::vector<QRect> rects;
    // The rectangle starts at the picture's place and grows outward band by band, so rects[i] is
    // the outer edge of band i, and band 0 is innermost. With left widths 10 then 20, L = 30, band
    // 0 starts at x = 20 and band 1 at x = 0.
    QRect inner(int(L), int(T), W, H);
    for (const TBand& b : bands) {
        inner = inner.adjusted(-b.L, -b.T, b.Rr, b.B);
        rects.push_back(inner);
    }
    TBitmap32 frame(fw, fh, CanvasColor);
    // Bands are painted from the outermost inward. Each inner rectangle covers the middle of the
    // one outside it, which leaves only that band's ring showing.
    for (int i = int(bands.size()) - 1; i >= 0; --i) {
        const TBand& b = bands[size_t(i)];
        if (b.L == 0 && b.T == 0 && b.Rr == 0 && b.B == 0) continue;
        const QRect& rc = rects[size_t(i)];
        if (RowBool(*b.Row, BandCell::Solid)) {
            FillBox(frame, rc, Opaque(static_cast<TColor>(RowInt(*b.Row, BandCell::Color))));
            // The shaded border uses the band's widest side as its thickness, and the ring count
            // is kept to 0..64.
            if (RowBool(*b.Row, BandCell::Shaded))
                DrawShadedBorder(frame, rc, std::max({b.L, b.T, b.Rr, b.B}),
                                 std::clamp(RowInt(*b.Row, BandCell::Rings), 0, 64));
        } else {
            // A picture band is cleared to the canvas colour first, so any gaps the tiling leaves
            // show the canvas. A non-empty placement text passes true to TileTexture.
            FillBox(frame, rc, CanvasColor);
            if (const TBitmap32* pic = BandPicture(*b.Row))
                TileTexture(*pic, frame, rc, !RowText(*b.Row, BandCell::Placement).isEmpty());
        }
    }
    // The picture goes in last, over whatever the innermost band painted in its area.
    CopyInto(frame, int(L), int(T), S);
    frame.SetDrawMode(dmOpaque);
    R.Bmp = std::move(frame);
    R.Left = int(L);
    R.Top = int(T);
    return true;
}

// ---------------------------------------------------------------- edge

bool MakeEdgeFrame(const TBitmap32& S, const TBitmap32& Mask, int Value1, TColor Color1, TFrameResult& R) {
    // The unchanged picture at origin zero is the result whenever there is no mask or no picture.
    R.Bmp = S;
    R.Left = R.Top = 0;
    if (Mask.Empty() || S.Empty()) return true;
    TBitmap32 inverted = Mask;
    inverted.MakeUnique();
    for (int y = 0; y < inverted.Height(); ++y) {
        TColor32* p = inverted.ScanLine(y);
        // Colour bits are inverted and alpha is kept, so black areas of the mask become white.
        for (int x = 0; x < inverted.Width(); ++x) p[x] = (p[x] & 0xFF000000u) | (~p[x] & 0x00FFFFFFu);
    }
    TBitmap32 stretched;
    // The inverted mask is stretched to the picture's size, so a mask of any size fits.
    StretchBitmap(inverted, stretched, S.Width(), S.Height());
    const TColor32 c = Opaque(Color1) & 0x00FFFFFFu;
    TBitmap32 layer(S.Width(), S.Height());
    for (int y = 0; y < S.Height(); ++y) {
        const TColor32* m = stretched.ScanLine(y);
        TColor32* o = layer.ScanLine(y);
        for (int x = 0; x < S.Width(); ++x) {
            // The weights add up to 256, so shifting right by 8 gives a grey level of 0..255. A
            // black mask pixel inverts to white and gives 255, which is full colour. A white mask
            // pixel gives 0, which leaves the picture untouched.
            const uint32_t i = (RedComponent(m[x]) * 61u + GreenComponent(m[x]) * 174u + BlueComponent(m[x]) * 21u) >> 8;
            o[x] = c | (i << 24);
        }
    }
    layer.SetDrawMode(dmBlend);
    layer.SetCombineMode(cmMerge);
    // Value1 is a percentage, kept to 0..100, that scales the whole colour layer.
    layer.SetMasterAlpha(static_cast<uint8_t>(PercentToAlpha(std::clamp(Value1, 0, 100))));
    R.Bmp.MakeUnique();
    R.Bmp.SetDrawMode(dmOpaque);
    R.Bmp.Draw(0, 0, layer);
    return true;
}

// ---------------------------------------------------------------- texture cache

namespace {
// One cache for the whole process behind one mutex. Entries are added only when a load succeeds
// and are never removed, so a file keeps the picture from its first load.
struct TTextureCache {
    std::mutex Lock;
    std::map<QString, QByteArray> Files; // file name -> its bytes
    std::map<QString, std::shared_ptr<const TBitmap32>> Pictures;
};
TTextureCache& TextureCache() {
    static TTextureCache c;
    return c;
}
} // namespace

std::shared_ptr<const TBitmap32> FrameTexture(const QString& FileName) {
    if (FileName.isEmpty()) return nullptr;
    TTextureCache& c = TextureCache();
    // The lock is held through the whole load, so two callers asking for the same new file do not
    // both decode it.
    std::lock_guard<std::mutex> g(c.Lock);
    if (auto it = c.Pictures.find(FileName); it != c.Pictures.end()) return it->second;
    const QFileInfo info(FileName);
    // Paths that are not regular files, and files over 64 MiB, give null. Failures are not cached,
    // so they are tried again on the next call.
    if (!info.isFile() || info.size() > kMaxTextureFileBytes) return nullptr;
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray bytes = f.readAll();
    try {
        const TImageHeader h = ProbeImageData(bytes);
        // The header's size is checked before decoding, so an oversized picture is not decoded.
        // When the header gives no valid size, the check after decoding still applies.
        if (h.Size.isValid() && int64_t(h.Size.width()) * h.Size.height() > kMaxTexturePixels) return nullptr;
        TDecodedImage d = DecodeImageData(bytes);
        if (d.Bitmap.Empty() || int64_t(d.Bitmap.Width()) * d.Bitmap.Height() > kMaxTexturePixels) return nullptr;
        auto pic = std::make_shared<const TBitmap32>(std::move(d.Bitmap));
        c.Files[FileName] = bytes;
        c.Pictures[FileName] = pic;
        return pic;
    } catch (const std::exception&) {
        // A failure while probing or decoding gives null, just like an unusable file.
        return nullptr;
    }
}

// The test loads the texture and keeps it in the cache, so a later FrameTexture for the same file
// finds it there.
bool FrameTextureUsable(const QString& FileName) { return FrameTexture(FileName) != nullptr; }

// ---------------------------------------------------------------- the cycle

TFrames::~TFrames() {
    // A cycle still running when the object goes is cancelled, which puts the snapshot back.
    if (FRunning) FrameEnd(false);
}

TImgSmall* TFrames::Small() const {
    // The picture object is looked up by its id every time, so one that has been removed gives
    // null rather than a stale pointer.
    if (FSmallId < 0) return nullptr;
    const int r = FDoc.FDT->IndexOfValue(ObjCell::Id, FSmallId);
    return r >= 0 ? dynamic_cast<TImgSmall*>(FDoc.ShapeAt(r)) : nullptr;
}

TRow* TFrames::Action() const { return FDoc.FActionRow; }

void TFrames::FrameBegin() {
    // Beginning again while a cycle runs cancels the old one first. Its snapshot is put back
    // before the new snapshot is taken.
    if (FRunning) FrameEnd(false);
    FDoc.FActionRowHolder = std::make_unique<TRow>();
    FDoc.FActionRowHolder->Init(QStringLiteral(",,,,,,,,,,,,,,2"));
    FDoc.FActionRow = FDoc.FActionRowHolder.get();
    FRunning = true;
    FSmallId = -1;
    FLastRefusal.clear();
    // In batch replay the lent bitmap is both the snapshot and the target. Neither the picture nor
    // the picture objects are touched.
    if (FDoc.FCustomBmp) {
        FDoc.FSrcBmp_T = *FDoc.FCustomBmp;
        return;
    }
    if (FFrameSmall) {
        // The first selected picture object in table order is the one framed. If none is selected,
        // framing falls back to the whole picture and FFrameSmall is cleared.
        for (int i = 0; i < FDoc.FDT->ItemCount(); ++i) {
            auto* small = dynamic_cast<TImgSmall*>(FDoc.ShapeAt(i));
            if (small && small->Selected()) {
                FSmallId = small->Id();
                FDoc.FSrcBmp_T = small->SrcBmp();
                return;
            }
        }
        FFrameSmall = false;
    }
    // The document's changed flag is saved so that a cancel, or an apply that changed nothing, can
    // restore it.
    FSrcBmpChangedBefore = FDoc.FSrcBmpChanged;
    FDoc.FSrcBmp_T = FDoc.FSrcBmp;
    FDoc.FLastMoveOffsetX = 0;
    FDoc.FLastMoveOffsetY = 0;
}

void TFrames::Place(TFrameResult&& R) {
    FLastRefusal.clear();
    if (FDoc.FCustomBmp) {
        TBitmap32& t = *FDoc.FCustomBmp;
        // The lent bitmap takes the result but keeps its own draw mode.
        const TDrawMode dm = t.DrawMode();
        t = std::move(R.Bmp);
        t.SetDrawMode(dm);
        return;
    }
    if (FFrameSmall) {
        TImgSmall* s = Small();
        if (!s) return;
        const QRect old = s->SRect();
        s->SetSrcBmp(R.Bmp);
        // A picture object's new size keeps its top-left corner, so the frame grows it to the
        // right and downward.
        s->SetSRect(QRect(old.left(), old.top(), R.Bmp.Width(), R.Bmp.Height()));
        s->CalcCenterPoint();
        s->SetChanged2(true);
        s->SetDataChanged(true);
        return;
    }
    TBitmap32 n = std::move(R.Bmp);
    // The new picture takes on the old one's draw mode, combine mode and master alpha.
    n.SetDrawMode(FDoc.FSrcBmp.DrawMode());
    n.SetCombineMode(FDoc.FSrcBmp.CombineMode());
    n.SetMasterAlpha(FDoc.FSrcBmp.MasterAlpha());
    FDoc.FSrcBmp = std::move(n);
    FDoc.FSrcBmpChanged = true;
    // Shapes move by the difference from the last placement, not by the whole offset. A first
    // preview with Left = 20 moves them 20; a later one with Left = 35 moves them 15 more. Either
    // way they end up R.Left from where they started.
    const int dx = R.Left - FDoc.FLastMoveOffsetX, dy = R.Top - FDoc.FLastMoveOffsetY;
    FDoc.ResetShapeLocation(dx, dy);
    FDoc.FLastMoveOffsetX = R.Left;
    FDoc.FLastMoveOffsetY = R.Top;
    FDoc.InitBitmap();
    if (FDoc.OnProcessingDone) FDoc.OnProcessingDone(&FDoc, pmResize, false);
    // The action record notes the undo index the applied frame will take.
    if (TRow* a = Action()) SetRowInt(*a, ActionCell::UndoIndex, FDoc.FUndoIndex + 1);
}

void TFrames::Refuse() {
    TFrameResult r;
    // Placing the snapshot takes back any earlier preview.
    r.Bmp = FDoc.FSrcBmp_T;
    Place(std::move(r));
    // The message is set after Place because Place clears it.
    FLastRefusal = FrameSizeRefusal(FChinese);
    if (TRow* a = Action()) {
        // The action record goes back to the blank text FrameBegin gives it, and the data it holds
        // is dropped.
        a->Init(QStringLiteral(",,,,,,,,,,,,,,2"));
        a->SetData(nullptr);
        a->SetIData(nullptr);
    }
}

namespace {
// Cells 1, 2, ... of a frame's action record.
void SetActionCells(TRow& A, std::initializer_list<int> Values) {
    int cell = 1;
    // Cells are filled from 1 upward in the order given; cell 0 is left alone. ReplayFrameRecord
    // reads them back in the same order.
    for (int v : Values) SetRowInt(A, cell++, v);
}
} // namespace

bool TFrames::Run(TFrameMaker Make, std::function<void(TRow&)> Record) {
    // Outside a cycle nothing is made, and the call reports failure.
    if (!FRunning) return false;
    // What is kept of a frame on the picture itself (batch replay and picture
    // objects keep no record).
    auto finish = [this, Record](bool Made, TFrameResult&& R) {
        if (!Made) {
            Refuse();
            return false;
        }
        Place(std::move(R));
        // Only whole-picture frames fill the action record. Batch replay and picture objects place
        // their result without one.
        if (TRow* a = Action(); a && !FDoc.FCustomBmp && !FFrameSmall) Record(*a);
        return true;
    };
    if (TEffectJobCapture* capture = TEffectJobCapture::Current(); capture && !FDoc.FCustomBmp) {
        // A dialog's preview: the frame is made elsewhere from a shared copy
        // of the snapshot and put in place while this run still lasts. The
        // outcome shows once it is placed.
        struct TMade {
            TFrameResult R;
            bool Ok = false;
        };
        auto made = std::make_shared<TMade>();
        TEffectJob job;
        // The job gets its own copy of the snapshot. The maker reads only that copy and the values
        // captured in it, so it can run on another thread.
        job.Pixels = FDoc.FSrcBmp_T;
        job.Compute = [Make, made](TEffectJob& J) { made->Ok = Make(J.Pixels, made->R); };
        job.Place = [this, made, finish](TImageDraw&, const TEffectJob&) {
            // The cycle has ended since the job was recorded, so there is nothing to place into.
            // False tells PlaceEffectJob so.
            if (!FRunning) return false;
            finish(made->Ok, std::move(made->R));
            return true;
        };
        capture->Record(std::move(job));
        // True here means only that the job was recorded. A refusal shows up when the job is
        // placed.
        return true;
    }
    TFrameResult r;
    bool made = false;
    // Batch replay runs the maker directly on the lent bitmap's snapshot. Otherwise it runs inside
    // RunPixelWork and is placed afterwards.
    if (FDoc.FCustomBmp) made = Make(FDoc.FSrcBmp_T, r);
    else RunPixelWork([&] { made = Make(FDoc.FSrcBmp_T, r); });
    return finish(made, std::move(r));
}

bool TFrames::FrameDo0(int Value1, TColor Color1, int Value2, TColor Color2, int Value3, TColor Color3,
                       bool OptionChecked) {
    // The mode is read once, when the call is made. A job computed later still uses the mode it
    // was asked with.
    const int mode = FFrameMode;
    return Run(
        [=](const TBitmap32& S, TFrameResult& R) {
            return MakePadFrame(S, mode, Value1, Color1, Value2, Color2, Value3, Color3, R);
        },
        [=](TRow& A) {
            // OptionChecked is stored as -1 or 0, and replay reads it back with RowBool.
            SetActionCells(A, {FrameAction::Pad, mode, Value1, Color1, Value2, Color2, Value3, Color3,
                               OptionChecked ? -1 : 0});
        });
}

bool TFrames::FrameDo1(int Value1, TColor Color1, int Value2, const QString& TextureFileName) {
    if (!FRunning) return false;
    // The texture is loaded here, on the document's thread, before any job is made. When it is
    // null the band is stroked in its colour instead.
    const std::shared_ptr<const TBitmap32> texture = FrameTexture(TextureFileName);
    const int mode = FFrameMode;
    // The canvas colour and transparency are captured by value, so the maker never reads the
    // document.
    const TColor32 canvas = FDoc.FCanvasColor;
    const bool transparent = FDoc.FCanvasTransparent;
    return Run(
        [=](const TBitmap32& S, TFrameResult& R) {
            return MakeBandFrame(S, mode, Value1, Color1, Value2, texture.get(), canvas, transparent, R);
        },
        [=](TRow& A) {
            SetActionCells(A, {FrameAction::Band, mode, Value1, Color1, Value2});
            // The texture's file name is kept escaped in cell 6. Replay unescapes it and loads it
            // again through the cache.
            SetRowText(A, 6, EscapeTableText(TextureFileName));
        });
}

bool TFrames::FrameDo2(const TDataTable& DT) {
    if (!FRunning) return false;
    // The bands as they are now (the dialog edits its table in place): the
    // frame is made from this copy and the record keeps it.
    const std::shared_ptr<TDataTable> bands = CopyBandTable(DT);
    const TColor32 canvas = FDoc.FCanvasColor;
    return Run([=](const TBitmap32& S, TFrameResult& R) { return MakePatternFrame(S, *bands, canvas, R); },
               [bands](TRow& A) {
                   SetActionCells(A, {FrameAction::Pattern});
                   // The record's data slot points at the copied table, and IData shares its
                   // ownership with the maker. Replay reads the table back through Data().
                   A.SetData(bands.get());
                   A.SetIData(bands);
               });
}

bool TFrames::FrameDo3(int Value1, TColor Color1) {
    if (!FRunning) return false;
    // The mask is copied when the call is made, so later changes to FFrameMaskBmp do not reach a
    // pending job or the record.
    const TBitmap32 mask = FFrameMaskBmp;
    return Run([=](const TBitmap32& S, TFrameResult& R) { return MakeEdgeFrame(S, mask, Value1, Color1, R); },
               [=](TRow& A) {
                   SetActionCells(A, {FrameAction::Edge, Value1, Color1});
                   // A record that already holds a mask keeps it. Only the first edge frame of a
                   // cycle stores one.
                   if (!A.IData() && !mask.Empty()) {
                       auto kept = std::make_shared<TBitmap32>(mask);
                       A.SetData(kept.get());
                       A.SetIData(std::move(kept));
                   }
               });
}

void TFrames::FrameEnd(bool IsApply) {
    if (!FRunning) return;
    FRunning = false;
    // The cycle takes the action record back from the document. From here on the document has no
    // current action.
    std::unique_ptr<TRow> action = std::move(FDoc.FActionRowHolder);
    FDoc.FActionRow = nullptr;
    // A record is kept only when the frame is applied and the record holds a frame type.
    bool keep = IsApply && action && RowInt(*action, ActionCell::Type) > 0;

    if (FDoc.FCustomBmp) {
        keep = false; // batch replay records nothing
    } else if (FFrameSmall) {
        TImgSmall* s = Small();
        if (!IsApply) {
            if (s) {
                const QRect old = s->SRect();
                s->SetSrcBmp(FDoc.FSrcBmp_T);
                s->SetSRect(QRect(old.left(), old.top(), FDoc.FSrcBmp_T.Width(), FDoc.FSrcBmp_T.Height()));
                s->CalcCenterPoint();
                s->SetChanged2(true);
                s->SetDataChanged(true);
            }
            // Cancelling a picture-object frame puts the snapshot back at the same top-left
            // corner, then redraws.
            FDoc.Draw();
        } else {
            FDoc.SetChanged(true);
            // Applying to a picture object saves an undo step instead of keeping an action record.
            FDoc.SaveUndo();
        }
        keep = false;
    } else if (!IsApply) {
        TBitmap32 back = FDoc.FSrcBmp_T;
        back.SetDrawMode(FDoc.FSrcBmp.DrawMode());
        back.SetCombineMode(FDoc.FSrcBmp.CombineMode());
        back.SetMasterAlpha(FDoc.FSrcBmp.MasterAlpha());
        FDoc.FSrcBmp = std::move(back);
        // Shapes move back by the total offset of the last placement, which returns them to where
        // they were before the cycle.
        FDoc.ResetShapeLocation(-FDoc.FLastMoveOffsetX, -FDoc.FLastMoveOffsetY);
        FDoc.FLastMoveOffsetX = 0;
        FDoc.FLastMoveOffsetY = 0;
        FDoc.FSrcBmpChanged = FSrcBmpChangedBefore;
        FDoc.InitBitmap();
        FDoc.Draw();
        if (FDoc.OnProcessingDone) FDoc.OnProcessingDone(&FDoc, pmResize, false);
    } else {
        // A frame changed something if the picture moved within the canvas or its pixels differ
        // from the snapshot.
        const bool changed = FDoc.FLastMoveOffsetX != 0 || FDoc.FLastMoveOffsetY != 0 || !(FDoc.FSrcBmp == FDoc.FSrcBmp_T);
        if (changed) {
            FDoc.BeginEdit();
            FDoc.FSrcBmpChanged = true;
            FDoc.SetChanged(true);
            FDoc.EndEdit();
        } else {
            // An apply that left the picture as it was records nothing and restores the changed
            // flag.
            keep = false;
            FDoc.FSrcBmpChanged = FSrcBmpChangedBefore;
        }
        FDoc.FLastMoveOffsetX = 0;
        FDoc.FLastMoveOffsetY = 0;
    }
    // A kept record passes to the action table. Otherwise its data is cleared and the record is
    // freed when it goes out of scope.
    if (keep && FDoc.FActionDT) FDoc.FActionDT->AddItem(action.release(), false);
    else if (action) TImageDraw::ClearActionData(action.get());
    // The snapshot is released so it does not hold a second full copy of the picture between
    // cycles.
    FDoc.FSrcBmp_T = TBitmap32();
    FSmallId = -1;
}

// ---------------------------------------------------------------- replay

bool ReplayFrameRecord(TImageDraw& D, const TRow& Record, TBitmap32& Target) {
    // Only frame records are replayed. Any other kind reports false without touching Target.
    if (RowInt(Record, ActionCell::Kind) != ActionCell::KindFrame) return false;
    TBitmap32* saved = D.FCustomBmp;
    // Lending Target as FCustomBmp makes the cycle read from it and write into it. No action
    // record is kept and no job is captured, so replay always runs at once.
    D.FCustomBmp = &Target;
    TFrames f(D);
    // A fresh TFrames runs each replay, so none of the live dialog's cycle state is involved.
    const int kind = RowInt(Record, ActionCell::Type);
    bool ok = true;
    f.FrameBegin();
    switch (kind) {
    case FrameAction::Pad:
        f.FFrameType = 0;
        // Pad and band records keep the mode in cell 2 and their values from cell 3 on.
        f.FFrameMode = RowInt(Record, 2);
        ok = f.FrameDo0(RowInt(Record, 3), static_cast<TColor>(RowInt(Record, 4)), RowInt(Record, 5),
                        static_cast<TColor>(RowInt(Record, 6)), RowInt(Record, 7),
                        static_cast<TColor>(RowInt(Record, 8)), RowBool(Record, 9));
        break;
    case FrameAction::Band:
        f.FFrameType = 1;
        f.FFrameMode = RowInt(Record, 2);
        ok = f.FrameDo1(RowInt(Record, 3), static_cast<TColor>(RowInt(Record, 4)), RowInt(Record, 5),
                        UnescapeTableText(RowText(Record, 6)));
        break;
    case FrameAction::Pattern:
        f.FFrameType = 2;
        // The band table comes from the record's data slot. A record without one cannot be
        // replayed.
        if (const auto* bands = static_cast<const TDataTable*>(Record.Data())) ok = f.FrameDo2(*bands);
        else ok = false;
        break;
    case FrameAction::Edge:
        f.FFrameType = 3;
        // An edge record without a mask leaves the frame's mask empty. MakeEdgeFrame then keeps
        // the picture unchanged and still reports success.
        if (const auto* mask = static_cast<const TBitmap32*>(Record.Data())) f.FFrameMaskBmp = *mask;
        ok = f.FrameDo3(RowInt(Record, 2), static_cast<TColor>(RowInt(Record, 3)));
        break;
    default:
        ok = false;
        break;
    }
    // The cycle is closed even after a failure. With a lent bitmap, FrameEnd keeps no record.
    f.FrameEnd(true);
    // The document's earlier lent bitmap, if it had one, is put back.
    D.FCustomBmp = saved;
    return ok;
}

} // namespace varnoti
