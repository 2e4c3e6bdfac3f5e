/*
 * Records and draws a freehand pencil stroke. AddNewPoint appends pointer positions while the
 * stroke is drawn, and VerifyPoints thins them afterwards when debounce is on. Points are also
 * kept as ratios of the shape's box (FPointsRX/FPointsRY), which lets CalcPoints place them again
 * after the box is resized. Drawing follows a polyline, or a cardinal spline when debounced, and
 * widens it with a round pen or a calligraphic nib. A single point is drawn as a dot or a square.
 * Rows store the points as text, all x values then all y values, plus the ratios.
 */
#include "objects/ImageLines.h"

#include "base/Numbers.h"
#include "objects/PenNib.h"
#include "objects/ObjectCells.h"
#include "tables/RowCells.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace varnoti {

namespace {
constexpr int kMaxWidth = 2000;
constexpr int kFirstAllocation = 10;
// The cardinal spline's tension (the usual default).
constexpr double kTension = 0.5;

QString FloatText(float V) {
    char buf[32];
    // std::to_chars without a format gives the shortest text that reads back as the same float,
    // independent of locale.
    const auto r = std::to_chars(buf, buf + sizeof buf, V);
    return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

// Half-open: the right and bottom sides are outside.
bool InBox(const QRect& R, int X, int Y) {
    return X >= RectLeft(R) && X < RectRight(R) && Y >= RectTop(R) && Y < RectBottom(R);
}
} // namespace

TImgLines::TImgLines(TImageShapeHost* AOwner, int ShapeId, TBitmap32* ABitmap) : TImgShape(AOwner, ShapeId, ABitmap) {
    FShapeType = shLines;
    SetControlMode(3);
    ClearPoints();
}

void TImgLines::ClearPoints() {
    // The vector holds FPointsAllocatedCount slots, and only the first FPointsCount are valid.
    // Clearing the ratios makes CalcPoints rebuild them.
    FPointsAllocatedCount = kFirstAllocation;
    FPoints.assign(static_cast<size_t>(FPointsAllocatedCount), QPoint());
    FPointsCount = 0;
    FPointsRX.clear();
    FPointsRY.clear();
}

void TImgLines::AddNewPoint(int X, int Y) {
    // Points beyond MaxLinesPoints are dropped silently. Capacity doubles as needed: 10, 20, 40
    // and so on.
    if (FPointsCount >= MaxLinesPoints) return;
    if (FPointsCount >= FPointsAllocatedCount) {
        FPointsAllocatedCount *= 2;
        FPoints.resize(static_cast<size_t>(FPointsAllocatedCount));
    }
    FPoints[static_cast<size_t>(FPointsCount++)] = QPoint(X, Y);
}

void TImgLines::VerifyPoints() {
    const int n = FPointsCount;
    // The first and last points are always kept, and strokes of one or two points are left
    // untouched.
    if (n <= 2) return;
    int l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
    for (int i = 0; i < n; ++i) {
        l = std::min(l, FPoints[size_t(i)].x());
        r = std::max(r, FPoints[size_t(i)].x());
        t = std::min(t, FPoints[size_t(i)].y());
        b = std::max(b, FPoints[size_t(i)].y());
    }
    // A small stroke keeps every point ten pixels from the last one kept.
    const bool small = r - l + 1 < 31 || b - t + 1 < 31;
    std::vector<QPoint> kept;
    kept.push_back(FPoints[0]);
    QPoint anchor = FPoints[0];
    bool flag = false;
    for (int i = 1; i <= n - 2; ++i) {
        const QPoint p = FPoints[size_t(i)];
        const double d = PointDistance(QPointF(anchor), QPointF(p));
        bool keep;
        // Points within 3 px of the last kept point are dropped. Points at 10 px or more are kept
        // in small strokes, and at 20 px or more in any stroke.
        if (d < 3) {
            keep = false;
        } else if (d >= 10 && (small || d >= 20)) {
            keep = true;
        } else if (flag) {
            flag = false;
            keep = true;
        } else {
            // Otherwise the point is kept only if the direction from the anchor to it differs from
            // the direction to the next point by at least 6° (at 10 px or more) or 15°.
            const QPoint q = FPoints[size_t(i + 1)];
            double a1 = PointAngle(p.x(), p.y(), anchor.x(), anchor.y());
            double a2 = PointAngle(q.x(), q.y(), anchor.x(), anchor.y());
            // Directions on either side of 0 degrees are compared across it.
            if (a1 < 60 && a2 > 300) a2 -= 360;
            if (a1 > 300 && a2 < 60) a1 -= 360;
            const double tolerance = d >= 10 ? 6 : 15;
            keep = std::abs(a1 - a2) >= tolerance;
            // A dropped point farther than 5 px forces the next point that reaches this branch to
            // be kept.
            if (!keep && d > 5) flag = true;
        }
        if (keep) {
            kept.push_back(p);
            anchor = p;
        }
    }
    kept.push_back(FPoints[size_t(n - 1)]);
    FPointsCount = static_cast<int>(kept.size());
    // Kept points never outnumber the originals, so they fit in the existing slots; only the count
    // shrinks.
    for (int i = 0; i < FPointsCount; ++i) FPoints[size_t(i)] = kept[size_t(i)];
}

QString TImgLines::GetPoints() const {
    QStringList parts;
    parts.reserve(2 * FPointsCount);
    for (int i = 0; i < FPointsCount; ++i) parts << QString::number(FPoints[size_t(i)].x());
    for (int i = 0; i < FPointsCount; ++i) parts << QString::number(FPoints[size_t(i)].y());
    return parts.join(u'.');
}

bool TImgLines::SetPoints(const QString& S) {
    if (S.isEmpty()) return false;
    const QStringList parts = S.split(u'.');
    // The text is parsed into a temporary first. A string with an odd count, too many points, a
    // non-integer or a coordinate beyond 2^24 returns false and leaves the current points
    // unchanged.
    if (parts.size() % 2 != 0 || parts.size() / 2 > MaxLinesPoints) return false;
    const int n = static_cast<int>(parts.size() / 2);
    std::vector<QPoint> pts(static_cast<size_t>(n));
    constexpr int lim = 1 << 24; // coordinates beyond any picture
    for (int i = 0; i < n; ++i) {
        bool okx = false, oky = false;
        const int x = parts[i].toInt(&okx);
        const int y = parts[i + n].toInt(&oky);
        if (!okx || !oky || std::abs(x) > lim || std::abs(y) > lim) return false;
        pts[size_t(i)] = QPoint(x, y);
    }
    // ClearPoints also drops the ratios, so they must be set again afterwards.
    ClearPoints();
    for (const QPoint& p : pts) AddNewPoint(p.x(), p.y());
    return true;
}

QString TImgLines::GetPointsRatio() const {
    QStringList parts;
    // Only as many ratios are written as both arrays hold.
    const int n = std::min<int>(FPointsCount, static_cast<int>(FPointsRX.size()));
    for (int i = 0; i < n; ++i) parts << FloatText(FPointsRX[size_t(i)]);
    for (int i = 0; i < n; ++i) parts << FloatText(FPointsRY[size_t(i)]);
    // '/' separates the values because each float text may contain '.'.
    return parts.join(u'/');
}

void TImgLines::SetPointsRatio(const QString& S) {
    const QStringList parts = S.isEmpty() ? QStringList() : S.split(u'/');
    // Compared against FPointsCount, so SetPoints must run first. A wrong count, an empty point
    // list or any bad value falls back to ratios computed from the box. The stored ratios are
    // all-or-nothing.
    if (parts.size() != 2 * qsizetype(FPointsCount) || FPointsCount == 0) {
        CalcPointsRatio();
        return;
    }
    std::vector<float> rx(static_cast<size_t>(FPointsCount)), ry(static_cast<size_t>(FPointsCount));
    for (int i = 0; i < FPointsCount; ++i) {
        bool ok1 = false, ok2 = false;
        const float x = parts[i].trimmed().toFloat(&ok1);
        const float y = parts[i + FPointsCount].trimmed().toFloat(&ok2);
        if (!ok1 || !ok2 || !std::isfinite(x) || !std::isfinite(y)) {
            CalcPointsRatio();
            return;
        }
        rx[size_t(i)] = x;
        ry[size_t(i)] = y;
    }
    FPointsRX = std::move(rx);
    FPointsRY = std::move(ry);
}

void TImgLines::CalcPointsRatio() {
    FPointsRX.assign(size_t(FPointsCount), 0.0f);
    FPointsRY.assign(size_t(FPointsCount), 0.0f);
    if (FPointsCount == 1) {
        // A single point gets 0.49 on both axes.
        FPointsRX[0] = FPointsRY[0] = 0.49f;
        return;
    }
    const int w = Width(), h = Height();
    for (int i = 0; i < FPointsCount; ++i) {
        const QPoint p = FPoints[size_t(i)];
        // Example: Left=10, Width=100 and x=35 give 0.25. A zero-size box gives 0.
        FPointsRX[size_t(i)] = w == 0 ? 0.0f : static_cast<float>(p.x() - Left()) / static_cast<float>(w);
        FPointsRY[size_t(i)] = h == 0 ? 0.0f : static_cast<float>(p.y() - Top()) / static_cast<float>(h);
    }
}

void TImgLines::CalcPoints(bool) {
    // While creating, the box follows the drag and the points are absolute, so nothing is
    // recomputed.
    if (FCreating) return;
    if (static_cast<int>(FPointsRX.size()) != FPointsCount || static_cast<int>(FPointsRY.size()) != FPointsCount)
        CalcPointsRatio();
    const double w = Width(), h = Height();
    for (int i = 0; i < FPointsCount; ++i)
        FPoints[size_t(i)] = QPoint(Left() + Round(w * double(FPointsRX[size_t(i)])),
                                    Top() + Round(h * double(FPointsRY[size_t(i)])));
}

void TImgLines::CalcRect() {
    const int w = std::clamp(FOutWidth, 0, kMaxWidth);
    if (FPointsCount == 0) return;
    // With no points the box is unchanged. A single point in style 0 or 1 gets a w×w box centred
    // on it.
    if (FPointsCount == 1 && (FStyleId == 0 || FStyleId == 1)) {
        const QPoint p = FPoints[0];
        SetSRect(QRect(p.x() - Div(w, 2), p.y() - Div(w, 2), w, w));
        return;
    }
    const QRect b = NormalizeRect(PointsBounds(FPoints.data(), FPointsCount));
    // The box is the points' bounds extended by one on the right and bottom.
    SetSRect(RectOfSides(RectLeft(b), RectTop(b), RectRight(b) + 1, RectBottom(b) + 1));
}

bool TImgLines::PtInShape(int X, int Y) {
    const double t = Div(std::clamp(FOutWidth, 0, kMaxWidth), 2) + 1;
    const QPointF p(X, Y);
    bool hit = false;
    if (FPointsCount == 0) {
        hit = false;
    } else if (FPointsCount == 1 && (FStyleId == 0 || FStyleId == 1)) {
        hit = PointDistance(p, QPointF(FPoints[0])) <= t;
    } else if (Width() == 0 || Height() == 0) {
        hit = DistanceToSegment(QPointF(Left(), Top()), QPointF(Right(), Bottom()), p) <= t;
    } else if (InBox(FRect, X, Y)) {
        // The hit test follows the straight segments between points, even when the stroke is
        // painted as a spline.
        for (int i = 1; i < FPointsCount && !hit; ++i)
            hit = DistanceToSegment(QPointF(FPoints[size_t(i - 1)]), QPointF(FPoints[size_t(i)]), p) <= t;
    }
    if (hit) {
        FCurrentCursor = crSizeAll;
        FCurrentCtrIndex = -1;
    }
    return hit;
}

void TImgLines::MoveShape(int X1, int Y1, int X2, int Y2) {
    if (FStartX == kNoStart) FStartX = X1;
    if (FStartY == kNoStart) FStartY = Y1;
    const QPoint d(X2 - FStartX, Y2 - FStartY);
    TImgShape::MoveShape(X1, Y1, X2, Y2);
    // The points move by the offset from the previous call, as in TImgShape::MoveShape.
    for (int i = 0; i < FPointsCount; ++i) FPoints[size_t(i)] += d;
    FStartX = X2;
    FStartY = Y2;
}

void TImgLines::OffsetShape(int DX, int DY) {
    TImgShape::OffsetShape(DX, DY);
    for (int i = 0; i < FPointsCount; ++i) FPoints[size_t(i)] += QPoint(DX, DY);
}

QPainterPath TImgLines::CenterLine() const {
    QPainterPath path;
    if (FPointsCount == 0) return path;
    // Indices are clamped, so each end's missing neighbour repeats the end itself.
    auto P = [this](int i) { return QPointF(FPoints[size_t(std::clamp(i, 0, FPointsCount - 1))]); };
    path.moveTo(P(0));
    if (FCreating || !FDebounce || FPointsCount < 3) {
        for (int i = 1; i < FPointsCount; ++i) path.lineTo(P(i));
        return path;
    }
    // Cardinal spline: each piece is a cubic whose inner controls follow
    // the neighbours' chord.
    const double k = kTension / 3.0;
    // k = kTension/3. For i=0, P(-1) is P0, so c1 = P0 + k·(P1−P0).
    for (int i = 0; i + 1 < FPointsCount; ++i) {
        const QPointF c1 = P(i) + k * (P(i + 1) - P(i - 1));
        const QPointF c2 = P(i + 1) - k * (P(i + 2) - P(i));
        path.cubicTo(c1, c2, P(i + 1));
    }
    return path;
}

QPainterPath TImgLines::StrokeArea() const {
    const double w = std::clamp(FOutWidth, 1, kMaxWidth);
    const QPainterPath line = CenterLine();
    // Styles 2 and 3 stroke with a nib. All subpaths are joined into one polygon before stroking.
    if (FStyleId == 2 || FStyleId == 3) {
        const TNibMatrix m = FStyleId == 2 ? TNibMatrix{1, 1, -0.5, 0} : TNibMatrix{0.5, 0, -1, 1};
        QPolygonF poly;
        for (const QPolygonF& sub : line.toSubpathPolygons()) poly += sub;
        return NibStrokePath(poly, m, w);
    }
    TPen32 pen(0xFF000000u, w);
    pen.LineJoin = ljRound;
    // Joins are always round. Caps are round only for style 0 and flat otherwise.
    pen.LineCap = FStyleId == 0 ? lcRound : lcFlat;
    QPainterPath area = WidenPath(line, pen);
    area.setFillRule(Qt::WindingFill);
    return area;
}

void TImgLines::Draw(TBitmap32* ToBitmap) {
    if (FPointsCount == 0 || FDrawMode2 != 0) return;
    TBitmap32& target = TargetOf(ToBitmap);
    const TBrush32 brush = TBrush32::Solid(Color32(FColor, static_cast<uint8_t>(std::clamp(FOpacity, 0, 255))));
    const int w = std::clamp(FOutWidth, 0, kMaxWidth);
    TPainter32 p(target);
    auto smooth = [&](bool on) {
        p.SetAntialias(on);
        // Strokes never turn: only the half-pixel shift of smooth painting.
        p.SetTransform(on ? QTransform::fromTranslate(0.5, 0.5) : QTransform());
    };
    // For a single point, style 0 with width 1 fills one aliased square and wider pens fill an
    // ellipse. Style 1 fills an aliased square, and other styles draw nothing.
    if (FPointsCount == 1) {
        const QPoint c = FPoints[0];
        const QRectF box(c.x() - Div(w, 2), c.y() - Div(w, 2), w, w);
        if (FStyleId == 0) {
            if (w == 1) {
                smooth(false);
                p.FillRect(box, brush);
            } else {
                smooth(FAntialias);
                p.FillEllipse(box, brush);
            }
        } else if (FStyleId == 1) {
            smooth(false);
            p.FillRect(box, brush);
        }
    } else {
        smooth(FAntialias);
        p.FillPath(StrokeArea(), brush);
    }
    // The style preview tile shows the pen's tip beside the stroke.
    if (!FParent && FId == 0 && (FStyleId == 0 || FStyleId == 1)) {
        // Only the round tip is smoothed.
        smooth(FStyleId == 0 && FAntialias);
        if (FStyleId == 0) p.FillEllipse(QRectF(44, 40, 5, 5), brush);
        else p.FillRect(QRectF(44, 40, 5, 5), brush);
    }
}

// ---------------------------------------------------------------- row cells and steps

// An object of another class that claims the type (a stand-in) is left alone.
void WriteLinesCells(const TImgShape& Shape, TRow& Row) {
    const auto* pp = dynamic_cast<const TImgLines*>(&Shape);
    if (!pp) return;
    const TImgLines& p = *pp;
    // The points are written before the ratios, matching the order ReadLinesCells needs.
    SetRowText(Row, ObjCell::LinesPoints, p.GetPoints());
    SetRowBool(Row, ObjCell::LinesDebounce, p.Debounce());
    SetRowText(Row, ObjCell::LinesPointRatios, p.GetPointsRatio());
}

bool ReadLinesCells(const TRow& Row, TImgShape& Shape) {
    auto* pp = dynamic_cast<TImgLines*>(&Shape);
    if (!pp) return false;
    TImgLines& p = *pp;
    // Debounce is read first. A parent that does not allow pencil editing fixes the stroke.
    p.SetDebounce(RowBool(Row, ObjCell::LinesDebounce));
    if (p.Parent() && !p.Parent()->PencilEditable()) p.SetFixed(true);
    if (!p.SetPoints(RowText(Row, ObjCell::LinesPoints))) {
        // No usable points: one point in the middle of the stored box.
        p.ClearPoints();
        // Ratios for this single point come out as 0.49. True is still returned for this fallback.
        p.AddNewPoint(p.Left() + p.Width() / 2, p.Top() + p.Height() / 2);
        p.CalcPointsRatio();
        return true;
    }
    // Runs after SetPoints, because the ratio count is checked against the points just read.
    p.SetPointsRatio(RowText(Row, ObjCell::LinesPointRatios));
    return true;
}

void LinesCreated(TImgShape& Shape, const TRow&, bool, const TImageShapeHost* Host) {
    auto* pp = dynamic_cast<TImgLines*>(&Shape);
    if (!pp) return;
    TImgLines& p = *pp;
    if (Host && !Host->PencilEditable()) p.SetFixed(true);
    // Without a host, debounce is off. Any old points are cleared so the drag starts a new stroke.
    p.SetDebounce(Host && Host->PencilDebounce());
    p.ClearPoints();
}

void LinesDragged(TImgShape& Shape, const TImageShapeHost*, int X1, int Y1, int X2, int Y2) {
    Shape.SetSRect(RectFromPoints(X1, Y1, X2, Y2));
    // Each drag step stretches the box from press to pointer and appends the pointer position as a
    // point.
    if (auto* p = dynamic_cast<TImgLines*>(&Shape)) p->AddNewPoint(X2, Y2);
}

void LinesFinished(TImgShape& Shape, const TImageShapeHost* Host) {
    auto* p = dynamic_cast<TImgLines*>(&Shape);
    if (!p) return;
    // Thinning runs only when the host's debounce setting is on; without a host it stays off.
    p->SetDebounce(Host && Host->PencilDebounce());
    if (p->Debounce()) p->VerifyPoints();
}

} // namespace varnoti
