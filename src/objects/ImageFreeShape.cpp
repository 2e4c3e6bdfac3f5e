/*
 * Holds a free path of cubic Bezier segments in FBeDT: each has a start node P0, controls C1 and
 * C2 and an end node P1, neighbours share a node, and a closed path returns to the first P0. The
 * path is drawn point by point (AddNewPoint, SetControlPoint, CreateOver), edited node by node
 * through selection flags on each segment and drags in AdjustShape measured from the snapshot
 * FBeDT_B that Click takes, and stored as text in a row cell. GeometryChanged marks the samples
 * stale and CalcBezierPoints rebuilds them lazily; the samples give the box, the hit tests and the
 * place for new nodes. CalcControlPoints and PaintHandles lay out handles in view pixels, and
 * PtInControl reuses that layout without a target for hit tests.
 */
#include "objects/ImageFreeShape.h"

#include "base/Numbers.h"
#include "objects/ObjectCells.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace varnoti {

namespace {
// Upper bound on the pen width used by the stroke hit test.
constexpr int kMaxWidth = 2000;
// Samples of all segments together stay below this many.
constexpr int64_t kSampleBudget = 4000000;
// Cells per segment in the stored text.
constexpr int kRowCells = 25;
// Cells in the stored property block.
constexpr int kPropCells = 10;

// to_chars writes the shortest text that reads back as the same float, independent of locale.
QString FloatText(float V) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, V);
    return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

// Each coordinate is clamped to ±MaxCoordinate.
QPoint Clamped(const QPoint& P) {
    return QPoint(std::clamp(P.x(), -MaxCoordinate, MaxCoordinate), std::clamp(P.y(), -MaxCoordinate, MaxCoordinate));
}

// A non-finite coordinate becomes 0; others are clamped to ±MaxCoordinate and rounded.
QPoint RoundPoint(const QPointF& P) {
    auto c = [](double v) {
        if (!std::isfinite(v)) return 0;
        return Round(std::clamp(v, -double(MaxCoordinate), double(MaxCoordinate)));
    };
    return QPoint(c(P.x()), c(P.y()));
}

QPointF Lerp(const QPointF& A, const QPointF& B, double T) { return A + (B - A) * T; }

// The point on the line from From through Node, beyond Node, at Dist from it.
QPoint Mirrored(const QPoint& From, const QPoint& Node, double Dist) {
    return RoundPoint(ExtendSegment(QPointF(From), QPointF(Node), Dist));
}

// Right and bottom are exclusive.
bool InBox(const QRect& R, int X, int Y) {
    return X >= RectLeft(R) && X < RectRight(R) && Y >= RectTop(R) && Y < RectBottom(R);
}

// The four points of a segment in stored order.
std::array<QPoint*, 4> PointsOf(TBezierSegment& S) { return {&S.P0, &S.C1, &S.C2, &S.P1}; }
std::array<const QPoint*, 4> PointsOf(const TBezierSegment& S) { return {&S.P0, &S.C1, &S.C2, &S.P1}; }
} // namespace

// Bernstein form of the cubic: T 0 gives P0, T 1 gives P1, T 0.5 gives (P0 + 3 C1 + 3 C2 + P1) /
// 8.
QPointF BezierPointAt(const TBezierSegment& S, double T) {
    const double u = 1.0 - T;
    const double a = u * u * u, b = 3 * T * u * u, c = 3 * T * T * u, e = T * T * T;
    return QPointF(a * S.P0.x() + b * S.C1.x() + c * S.C2.x() + e * S.P1.x(),
                   a * S.P0.y() + b * S.C1.y() + c * S.C2.y() + e * S.P1.y());
}

// de Casteljau split at T: A covers 0..T and B covers T..1. Example at 0.5 for P0 (0,0), C1
// (0,100), C2 (100,100), P1 (100,0): A gets C1 (0,50), C2 (25,75), P1 (50,75); B gets C1 (75,75),
// C2 (100,50).
void SplitBezier(const TBezierSegment& S, double T, TBezierSegment& A, TBezierSegment& B) {
    const QPointF p0(S.P0), p1(S.C1), p2(S.C2), p3(S.P1);
    const QPointF q0 = Lerp(p0, p1, T), q1 = Lerp(p1, p2, T), q2 = Lerp(p2, p3, T);
    const QPointF r0 = Lerp(q0, q1, T), r1 = Lerp(q1, q2, T);
    const QPointF s = Lerp(r0, r1, T);
    A = S;
    A.C1 = RoundPoint(q0);
    A.C2 = RoundPoint(r0);
    A.P1 = RoundPoint(s);
    // A keeps S's start flags and smoothness; B starts a smooth new node and takes S's end
    // selection.
    A.EndSel = false;
    B = TBezierSegment{};
    B.P0 = A.P1;
    B.C1 = RoundPoint(r1);
    B.C2 = RoundPoint(q2);
    B.P1 = S.P1;
    B.Smooth = true;
    B.EndSel = S.EndSel;
}

TImgFreeShape::TImgFreeShape(TImageShapeHost* AOwner, int ShapeId, TBitmap32* ABitmap)
    : TImgShape(AOwner, ShapeId, ABitmap) {
    FShapeType = shFreeShape;
    FMinSize = 10;
    SetControlMode(2);
}

// Every geometry edit has to call this so the next CalcBezierPoints resamples.
void TImgFreeShape::GeometryChanged() {
    FSamplesValid = false;
    FChanged2 = true;
}

// Two handle entries per segment: even entries for P0, odd entries for P1.
void TImgFreeShape::ResizeHandles() {
    const size_t n = 2 * FBeDT.size();
    FCtrNodePoints.assign(n, QPoint());
    FCtrRects.assign(n, QRect());
}

// Segments past MaxFreeShapeSegments are dropped and every point is clamped; an empty path can
// never be closed, and the last segment becomes the current one.
void TImgFreeShape::SetBeDT(std::vector<TBezierSegment> Rows, bool Closed) {
    if (Rows.size() > size_t(MaxFreeShapeSegments)) Rows.resize(size_t(MaxFreeShapeSegments));
    for (TBezierSegment& s : Rows)
        for (QPoint* p : PointsOf(s)) *p = Clamped(*p);
    FBeDT = std::move(Rows);
    FClosed = Closed && !FBeDT.empty();
    FBeIndex = static_cast<int>(FBeDT.size()) - 1;
    ResizeHandles();
    GeometryChanged();
}

// An empty path stays open whatever V is.
void TImgFreeShape::SetClosed(bool V) {
    FClosed = V && !FBeDT.empty();
    GeometryChanged();
}

// ---------------------------------------------------------------- creation

void TImgFreeShape::AddNewPoint(int X, int Y) {
    // While the final point is being added, the new node snaps onto the first node so the path
    // closes there.
    QPoint p = Clamped(QPoint(X, Y));
    if (FFinalPointAdding && !FBeDT.empty()) p = FBeDT.front().P0;
    // A second click on the current segment's start node is ignored.
    if (FBeIndex >= 0 && FBeIndex < BezierCount() && FBeDT[size_t(FBeIndex)].P0 == p) return;
    if (BezierCount() >= MaxFreeShapeSegments) return;
    // The new segment becomes current and its start node entry (2 × index) is selected.
    FBeIndex = BezierCount();
    FSelectPointIndex = 2 * FBeIndex;
    FLastPoint = p;
    // The previous segment, which followed the pointer, now ends at the click; its C2 is set onto
    // the node, so it has no end tangent until SetControlPoint mirrors one in.
    if (!FBeDT.empty()) {
        TBezierSegment& prev = FBeDT.back();
        prev.C2 = p;
        prev.P1 = p;
    }
    TBezierSegment row;
    // A segment collapsed to one point trails the pointer while drawing; CreateOver drops it.
    row.P0 = row.C1 = row.C2 = row.P1 = p;
    row.Smooth = true;
    FBeDT.push_back(row);
    // The first node is never smooth while the path is being drawn.
    FBeDT.front().Smooth = false;
    FPointMoved = p;
    ResizeHandles();
    GeometryChanged();
}

void TImgFreeShape::SetControlPoint(int X, int Y) {
    // Sets the current segment's outgoing tangent while the pointer is dragged after a click.
    if (FBeIndex < 0 || FBeIndex >= BezierCount()) return;
    const QPoint c = Clamped(QPoint(X, Y));
    FBeDT[size_t(FBeIndex)].C1 = c;
    if (FBeIndex > 0) {
        const double d = PointDistance(QPointF(c), QPointF(FLastPoint));
        // The previous segment's C2 mirrors the new tangent through the node at the same length: c
        // (110,100) around node (100,100) gives C2 (90,100).
        FBeDT[size_t(FBeIndex - 1)].C2 = Mirrored(c, FLastPoint, d);
    }
    FPointMoved = c;
    GeometryChanged();
}

// Drops the trailing segment that followed the pointer.
void TImgFreeShape::CreateOver() {
    FSelectPointIndex = -1;
    if (!FBeDT.empty()) FBeDT.pop_back();
    // Finishing on the first node closes the path and makes that node smooth.
    if (FFinalPointAdding && !FBeDT.empty()) {
        FClosed = true;
        FBeDT.front().Smooth = true;
    }
    FFinalPointAdding = false;
    FTerminateCreate = false;
    FBeIndex = BezierCount() - 1;
    for (TBezierSegment& s : FBeDT) s.StartSel = s.EndSel = false;
    ResizeHandles();
    GeometryChanged();
}

// ---------------------------------------------------------------- whole-path edits

void TImgFreeShape::CloseShape() {
    if (FBeDT.empty() || FClosed) return;
    TBezierSegment& last = FBeDT.back();
    // The last end moves onto the first node and C2 moves with it so the end tangent keeps its
    // direction: first P0 (0,0), last P1 (5,3), C2 (10,10) give offset (-5,-3) and C2 (5,7).
    const QPoint d = FBeDT.front().P0 - last.P1;
    last.P1 = FBeDT.front().P0;
    last.C2 = Clamped(last.C2 + d);
    FClosed = true;
    // With no node selected the host is told directly; otherwise SetSelectPointIndex(-1) clears
    // the selection and tells it.
    if (FSelectPointIndex == -1) {
        if (FParent && !FCreating && !FLoading) FParent->ShapeStateChanged();
    } else {
        SetSelectPointIndex(-1);
    }
    GeometryChanged();
    CalcBezierPoints();
}

void TImgFreeShape::AppendShape(const TImgFreeShape& objShape) {
    // Appending needs two non-empty paths with this one open; the append flags are cleared either
    // way.
    if (objShape.FBeDT.empty() || FBeDT.empty() || FClosed) {
        FAppendFromStartPoint = FAppendFromEndPoint = false;
        return;
    }
    std::vector<TBezierSegment> add = objShape.FBeDT;
    // Room left under MaxFreeShapeSegments; segments beyond it are dropped.
    const size_t room = size_t(MaxFreeShapeSegments) - std::min(FBeDT.size(), size_t(MaxFreeShapeSegments));
    if (add.size() > room) add.resize(room);
    if (!add.empty()) {
        if (FAppendFromEndPoint) {
            // The added path's first node is snapped onto this path's end.
            add.front().P0 = FBeDT.back().P1;
            FBeDT.insert(FBeDT.end(), add.begin(), add.end());
        } else if (FAppendFromStartPoint) {
            // The added path's first node is snapped onto this path's start; after every segment
            // is reversed that node becomes the end of the inserted block, joining it to the old
            // first segment.
            add.front().P0 = FBeDT.front().P0;
            std::vector<TBezierSegment> front;
            front.reserve(add.size());
            // Each row reversed in place, inserted one by one at the front.
            for (auto it = add.rbegin(); it != add.rend(); ++it) {
                TBezierSegment r = *it;
                std::swap(r.P0, r.P1);
                std::swap(r.C1, r.C2);
                front.push_back(r);
            }
            FBeDT.insert(FBeDT.begin(), front.begin(), front.end());
        }
    }
    FAppendFromStartPoint = false;
    FAppendFromEndPoint = false;
    FBeIndex = BezierCount() - 1;
    ResizeHandles();
    GeometryChanged();
}

// ---------------------------------------------------------------- node selection

void TImgFreeShape::SetSelectPointIndex(int Value) {
    const int n = BezierCount();
    // Entries: even Value selects the start of segment Value / 2, odd its end; anything past the
    // last entry becomes -1, clearing the selection.
    if (Value >= 2 * n) Value = -1; // a node that does not exist
    FSelectPointIndex = Value;
    if (Value < 0) {
        for (TBezierSegment& s : FBeDT) s.StartSel = s.EndSel = false;
    } else {
        // With Ctrl held the node is added to the selection instead of replacing it.
        const bool ctrl = FParent && FParent->PressCtl();
        if (!ctrl)
            for (TBezierSegment& s : FBeDT) s.StartSel = s.EndSel = false;
        TBezierSegment& s = FBeDT[size_t(Div(Value, 2))];
        if (Value & 1) s.EndSel = true;
        else s.StartSel = true;
    }
    // The host is told about the change except while creating or loading.
    if (FParent && !FCreating && !FLoading) FParent->ShapeStateChanged();
}

int TImgFreeShape::SelectPointCount() const {
    int n = 0;
    // Counts flags, so a node shared by two segments can count twice when both flags are set.
    for (const TBezierSegment& s : FBeDT) n += int(s.StartSel) + int(s.EndSel);
    return n;
}

void TImgFreeShape::UnSelect() {
    const bool was = FSelected;
    TImgShape::UnSelect();
    // Node selection is cleared only when the shape was selected and is not being drawn.
    if (!was || FCreating) return;
    FPointAdding = false;
    FSelectPointIndex = -1;
    for (TBezierSegment& s : FBeDT) s.StartSel = s.EndSel = false;
}

// ---------------------------------------------------------------- node edits

void TImgFreeShape::DeleteBezierByIndex(int Index) {
    if (Index < 0 || Index >= BezierCount()) return;
    // A segment taken from the middle leaves its neighbours' nodes apart; BuildPath then starts a
    // new piece at the next one.
    FBeDT.erase(FBeDT.begin() + Index);
    if (FBeDT.empty()) FClosed = false;
    FBeIndex = BezierCount() - 1;
    ResizeHandles();
    GeometryChanged();
}

void TImgFreeShape::DeleteSelectPoints() {
    bool opened = false;
    // Runs from the end so erasing leaves the unvisited indexes valid and a chain of selected
    // nodes merges step by step.
    for (int i = BezierCount() - 1; i >= 0; --i) {
        // Copied because the erase below would invalidate a reference.
        const TBezierSegment row = FBeDT[size_t(i)];
        if (!row.StartSel && !row.EndSel) continue;
        if (row.StartSel && i > 0) {
            // An inner node: the previous segment runs on to this one's end.
            TBezierSegment& prev = FBeDT[size_t(i - 1)];
            prev.C2 = row.C2;
            prev.P1 = row.P1;
            if (row.EndSel) prev.EndSel = true;
        } else {
            // The first segment's start node or an end-only selection removes the segment without
            // merging, which opens the path.
            opened = true;
        }
        FBeDT.erase(FBeDT.begin() + i);
    }
    if (opened || FBeDT.empty()) FClosed = false;
    FBeIndex = BezierCount() - 1;
    ResizeHandles();
    // The selection is cleared only when segments remain.
    if (!FBeDT.empty()) {
        FSelectPointIndex = -1;
        for (TBezierSegment& s : FBeDT) s.StartSel = s.EndSel = false;
    }
    GeometryChanged();
    CalcBezierPoints();
}

void TImgFreeShape::BreakNode() {
    const int n = BezierCount();
    // Breaking needs a closed, non-empty path with a node selected.
    if (!FClosed || n == 0 || FSelectPointIndex < 0) return;
    // The segment that starts at the selected node is rotated to the front: with 4 segments, entry
    // 5 gives segment 3 and entry 7 wraps to segment 0.
    int s = Div(FSelectPointIndex, 2);
    if (FSelectPointIndex & 1) s = s + 1;
    s = s % n;
    std::rotate(FBeDT.begin(), FBeDT.begin() + s, FBeDT.end());
    TBezierSegment& last = FBeDT.back();
    // The last end is nudged 2 pixels so the two halves of the broken node stay apart.
    last.C2 += QPoint(2, 2);
    last.P1 += QPoint(2, 2);
    FClosed = false;
    FSelectPointIndex = -1;
    for (TBezierSegment& r : FBeDT) r.StartSel = r.EndSel = false;
    GeometryChanged();
    CalcBezierPoints();
}

bool TImgFreeShape::SetCommonTangent(bool Value) {
    bool changed = false;
    for (size_t i = 0; i < FBeDT.size(); ++i) {
        TBezierSegment& s = FBeDT[i];
        // Only selected start nodes change; the first node of an open path is skipped since it has
        // no incoming tangent. The result tells whether any flag changed.
        if (!s.StartSel || (i == 0 && !FClosed)) continue;
        if (s.Smooth != Value) {
            s.Smooth = Value;
            changed = true;
        }
    }
    return changed;
}

bool TImgFreeShape::HideTangent() {
    bool changed = false;
    const int n = BezierCount();
    for (int i = 0; i < n; ++i) {
        TBezierSegment& s = FBeDT[size_t(i)];
        // A selected start node loses its outgoing C1 and the incoming C2 of the previous segment,
        // wrapping to the last one on a closed path.
        if (s.StartSel) {
            if (s.C1 != s.P0) {
                s.C1 = s.P0;
                changed = true;
            }
            const int prev = i > 0 ? i - 1 : (FClosed ? n - 1 : -1);
            if (prev >= 0 && FBeDT[size_t(prev)].C2 != FBeDT[size_t(prev)].P1) {
                FBeDT[size_t(prev)].C2 = FBeDT[size_t(prev)].P1;
                changed = true;
            }
        }
        if (s.EndSel && s.C2 != s.P1) {
            s.C2 = s.P1;
            changed = true;
        }
    }
    if (changed) {
        GeometryChanged();
        CalcBezierPoints();
    }
    return changed;
}

bool TImgFreeShape::AddNodePoint() {
    // Uses the hit stored by the last PtInPath: segment index, parameter FT and sampled point
    // FPointAdded.
    const int i = FPointAddToBeIndex;
    if (i < 0 || i >= BezierCount() || BezierCount() >= MaxFreeShapeSegments) return false;
    // FT of 0 or 1 is a node already, so nothing is split.
    if (!(FT > 0.0f && FT < 1.0f)) return false; // on a node already
    TBezierSegment a, b;
    SplitBezier(FBeDT[size_t(i)], FT, a, b);
    // The split point is replaced by the sampled point so the new node lies exactly where the hit
    // was.
    a.P1 = FPointAdded;
    b.P0 = FPointAdded;
    FBeDT[size_t(i)] = a;
    FBeDT.insert(FBeDT.begin() + i + 1, b);
    FBeIndex = BezierCount() - 1;
    // The stored hit is consumed.
    FPointAddToBeIndex = -1;
    ResizeHandles();
    GeometryChanged();
    CalcBezierPoints();
    return true;
}

void TImgFreeShape::RotateToCurrent() {
    // Bakes the angle into every point by turning it about FCenterPoint.
    if (FAngle == 0) return;
    for (TBezierSegment& s : FBeDT)
        for (QPoint* p : PointsOf(s)) *p = Clamped(RotatePoint(FCenterPoint, *p, FAngle));
    GeometryChanged();
}

// ---------------------------------------------------------------- samples and box

void TImgFreeShape::CalcBezierPoints() {
    // Samples are rebuilt only after GeometryChanged.
    if (FSamplesValid) return;
    const size_t n = FBeDT.size();
    FPathPoints.assign(n, {});
    FPathTs.assign(n, {});
    FPathAllPoints.clear();
    // Per-segment step limit: the budget divided by the segment count, kept within
    // 100..MaxFreeShapeSamples; an empty path uses the maximum.
    const int cap = static_cast<int>(
        std::clamp<int64_t>(n ? kSampleBudget / int64_t(n) : MaxFreeShapeSamples, 100, MaxFreeShapeSamples));
    // Fills steps + 1 samples with their parameters, so the first and last samples are the nodes.
    auto sample = [](const TBezierSegment& s, int steps, TArrayOfPoint& pts, std::vector<float>& ts) {
        pts.resize(size_t(steps) + 1);
        ts.resize(size_t(steps) + 1);
        for (int i = 0; i <= steps; ++i) {
            const double t = double(i) / steps;
            pts[size_t(i)] = RoundPoint(BezierPointAt(s, t));
            ts[size_t(i)] = static_cast<float>(t);
        }
    };
    for (size_t k = 0; k < n; ++k) {
        TArrayOfPoint& pts = FPathPoints[k];
        std::vector<float>& ts = FPathTs[k];
        // Every segment is first sampled in 100 steps; one whose samples span more than 101 pixels
        // is sampled again at one step per pixel of its longer side, up to the limit, e.g. 500
        // steps for a 500-pixel span.
        sample(FBeDT[k], 100, pts, ts);
        const QRect b = PointsBounds(pts);
        const int64_t side = std::max<int64_t>(int64_t(RectRight(b)) - RectLeft(b), int64_t(RectBottom(b)) - RectTop(b));
        if (side > 101) sample(FBeDT[k], static_cast<int>(std::min<int64_t>(side, cap)), pts, ts);
    }
    size_t total = 0;
    for (const TArrayOfPoint& p : FPathPoints) total += p.size();
    FPathAllPoints.reserve(total);
    // All segments' samples in order; shared nodes appear twice.
    for (const TArrayOfPoint& p : FPathPoints) FPathAllPoints.insert(FPathAllPoints.end(), p.begin(), p.end());
    FSamplesValid = true;
}

void TImgFreeShape::CalcRect() {
    // FRect becomes the samples' box with exclusive right and bottom; an empty path leaves FRect
    // as it was.
    CalcBezierPoints();
    if (FPathAllPoints.empty()) return;
    const QRect b = PointsBounds(FPathAllPoints);
    FRect = RectOfSides(RectLeft(b), RectTop(b), RectRight(b) + 1, RectBottom(b) + 1);
}

void TImgFreeShape::CalcPointsRatio() {
    // Each point is stored as a fraction of the box, 0 when the box has no width or height: Left
    // 100, Width 200, x 150 gives 0.25.
    const double l = Left(), t = Top(), w = Width(), h = Height();
    for (TBezierSegment& s : FBeDT) {
        const auto pts = PointsOf(s);
        for (size_t k = 0; k < 4; ++k) {
            s.Ratio[2 * k] = w == 0 ? 0.0f : static_cast<float>((pts[k]->x() - l) / w);
            s.Ratio[2 * k + 1] = h == 0 ? 0.0f : static_cast<float>((pts[k]->y() - t) / h);
        }
    }
}

void TImgFreeShape::CalcPoints(bool) {
    // Inverse of CalcPointsRatio, scaling the points with the box; skipped while drawing and in
    // node mode 2, where points are edited directly.
    if (FCreating || FControlMode == 2) return;
    const double w = Width(), h = Height();
    for (TBezierSegment& s : FBeDT) {
        const auto pts = PointsOf(s);
        for (size_t k = 0; k < 4; ++k)
            *pts[k] = RoundPoint(QPointF(Left() + w * double(s.Ratio[2 * k]), Top() + h * double(s.Ratio[2 * k + 1])));
    }
    GeometryChanged();
}

QRect TImgFreeShape::PointsBox() const {
    // Box of every node and control point, plus the pointer while drawing, with exclusive right
    // and bottom; empty for an empty path.
    if (FBeDT.empty()) return QRect();
    int l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
    auto add = [&](const QPoint& p) {
        l = std::min(l, p.x());
        t = std::min(t, p.y());
        r = std::max(r, p.x());
        b = std::max(b, p.y());
    };
    for (const TBezierSegment& s : FBeDT)
        for (const QPoint* p : PointsOf(s)) add(*p);
    if (FCreating) add(FPointMoved);
    return RectOfSides(l, t, r + 1, b + 1);
}

QRect TImgFreeShape::PaintedBounds() const {
    QRect area = TImgShape::PaintedBounds();
    const QRect pb = PointsBox();
    if (pb.isEmpty()) return area;
    // The curve lies inside the hull of its nodes and control points.
    QRect box = pb;
    // A turned path uses the box of its four turned corners.
    if (FAngle != 0) {
        const QPoint c[4] = {RotatePoint(FCenterPoint, QPoint(RectLeft(pb), RectTop(pb)), FAngle),
                             RotatePoint(FCenterPoint, QPoint(RectRight(pb), RectTop(pb)), FAngle),
                             RotatePoint(FCenterPoint, QPoint(RectRight(pb), RectBottom(pb)), FAngle),
                             RotatePoint(FCenterPoint, QPoint(RectLeft(pb), RectBottom(pb)), FAngle)};
        box = NormalizeRect(PointsBounds(c, 4));
    }
    // Margin: pen width clamped to 0..10000, plus 4, plus the edging length clamped to at least 1.
    const int m = std::clamp(FOutWidth, 0, 10000) + 4 + std::max(std::clamp(FGradientEdgingExtendLength, 0, 100000), 1);
    return area | box.adjusted(-m, -m, m + 1, m + 1);
}

// ---------------------------------------------------------------- painting

QPainterPath TImgFreeShape::BuildPath() const {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    if (FBeDT.empty()) return path;
    const size_t n = FBeDT.size();
    // While drawn, the open last segment follows the pointer.
    const size_t full = FCreating ? n - 1 : n;
    path.moveTo(QPointF(FBeDT[0].P0));
    QPoint end = FBeDT[0].P0;
    for (size_t i = 0; i < full; ++i) {
        const TBezierSegment& s = FBeDT[i];
        // Rows that do not share their node (a damaged file) start a new piece.
        if (s.P0 != end) path.moveTo(QPointF(s.P0));
        path.cubicTo(QPointF(s.C1), QPointF(s.C2), QPointF(s.P1));
        end = s.P1;
    }
    if (FCreating) {
        const TBezierSegment& s = FBeDT.back();
        // The trailing segment ends at the pointer with its C2 there too.
        path.cubicTo(QPointF(s.C1), QPointF(FPointMoved), QPointF(FPointMoved));
    } else if (FClosed) {
        // Closed only when not being drawn.
        path.closeSubpath();
    }
    return path;
}

void TImgFreeShape::PaintPath(TBitmap32& Target) {
    const QPainterPath path = BuildPath();
    // A finished closed path paints with its fill, outline and gradient settings.
    if (FClosed && !FCreating) {
        PaintClosedPath(Target, path, true);
        return;
    }
    // An open path is only stroked.
    struct TKeep {
        TImgFreeShape* S;
        bool Fill, Outline;
        int Gradient;
        // Restores the caller's fill, outline and gradient settings after painting, even if
        // painting throws.
        ~TKeep() {
            S->FIsFill = Fill;
            S->FIsOutline = Outline;
            S->FGradientMode = Gradient;
        }
    } keep{this, FIsFill, FIsOutline, FGradientMode};
    FIsFill = false;
    FIsOutline = true;
    FGradientMode = -1;
    PaintClosedPath(Target, path, true);
}

void TImgFreeShape::Draw(TBitmap32* ToBitmap) {
    // An empty path paints nothing.
    if (FBeDT.empty()) return;
    TBitmap32& target = TargetOf(ToBitmap);
    // While drawn or dragged the box lags behind the points: paint in place.
    if (Busy()) {
        PaintPath(target);
        return;
    }
    DrawThroughCache(target, [this](TBitmap32& t) { PaintPath(t); });
}

void TImgFreeShape::BuildEdgingBitmap() {
    // Edging is built only for closed paths.
    if (!FClosed) return;
    TImgShape::BuildEdgingBitmap();
}

// ---------------------------------------------------------------- handles

QPoint TImgFreeShape::NodeOf(int Entry) const {
    // Even entries give P0 of segment Entry / 2, odd entries its P1.
    const TBezierSegment& s = FBeDT[size_t(Div(Entry, 2))];
    return (Entry & 1) ? s.P1 : s.P0;
}

void TImgFreeShape::CalcControlPoints() {
    // Box modes 1 and 4 use the base class handles unless the path is being drawn.
    if ((FControlMode == 1 || FControlMode == 4) && !FCreating) {
        TImgShape::CalcControlPoints();
        return;
    }
    const int n = BezierCount();
    if (static_cast<int>(FCtrNodePoints.size()) != 2 * n) ResizeHandles();
    for (int r = 0; r < n; ++r) {
        FCtrNodePoints[size_t(2 * r)] = ViewPoint(FBeDT[size_t(r)].P0);
        FCtrNodePoints[size_t(2 * r + 1)] = ViewPoint(FBeDT[size_t(r)].P1);
    }
    // Tangent slots: 0 and 1 hold the previous segment's C1 and C2, 2 and 3 the selected
    // segment's; segment 0 takes the last segment as previous.
    FCtrTangPoints.fill(QPoint());
    const int p = FSelectPointIndex;
    if (p < 0 || n == 0 || p >= 2 * n) return;
    const int s = Div(p, 2);
    const int q = s > 0 ? s - 1 : n - 1;
    FCtrTangPoints[0] = ViewPoint(FBeDT[size_t(q)].C1);
    FCtrTangPoints[1] = ViewPoint(FBeDT[size_t(q)].C2);
    FCtrTangPoints[2] = ViewPoint(FBeDT[size_t(s)].C1);
    FCtrTangPoints[3] = ViewPoint(FBeDT[size_t(s)].C2);
}

void TImgFreeShape::DrawControlPoint(TBitmap32* ToBitmap) {
    if ((FControlMode == 1 || FControlMode == 4) && !FCreating) {
        TImgShape::DrawControlPoint(ToBitmap);
        return;
    }
    PaintHandles(ToBitmap ? ToBitmap : FBitmap);
}

// Lays out the hit rectangles of nodes and tangents and paints them when a target is given;
// PtInControl calls it with no target only to get the layout.
void TImgFreeShape::PaintHandles(TBitmap32* to) {
    FCtrRect.fill(QRect());
    FCtrTangRects.fill(QRect());
    for (QRect& r : FCtrRects) r = QRect();
    const int n = BezierCount();
    if (n == 0 || static_cast<int>(FCtrNodePoints.size()) != 2 * n) return;
    // Half the handle size comes from the host's glyph width, or 3 with no host.
    const int hs = FParent ? Div(FParent->CtrGlyph(TCtrGlyph::Y).Width(), 2) : 3;
    auto around = [hs](const QPoint& c) { return RectOfSides(c.x() - hs, c.y() - hs, c.x() + hs, c.y() + hs); };
    auto tangent = [&](int t, int entry) {
        FCtrTangRects[size_t(t)] = around(FCtrTangPoints[size_t(t)]);
        const QPoint a = FCtrTangPoints[size_t(t)], b = FCtrNodePoints[size_t(entry)];
        // A tangent sitting on its node keeps its rectangle but is not drawn.
        if (a == b || !to) return;
        to->LineInvertS(a.x(), a.y(), b.x(), b.y());
        PaintGlyph(*to, FCtrTangRects[size_t(t)], TCtrGlyph::W2);
    };
    const int p = FSelectPointIndex;
    if ((FCreating || FSelected) && p >= 0 && p < 2 * n) {
        // An even entry with an incoming segment also shows that segment's tangents, joined to its
        // start (q - 1) and end (q) entries: entry 4 gives q 3, so entries 2 and 3.
        if (!(p & 1) && (p > 0 || FClosed)) {
            const int q = p > 0 ? p - 1 : 2 * n - 1;
            tangent(0, q - 1);
            tangent(1, q);
        }
        // While drawing only the current segment's outgoing C1 is shown.
        if (FCreating) {
            tangent(2, p);
        } else {
            // Otherwise the selected entry's segment shows C1 joined to its start and C2 joined to
            // its end.
            const int r = p & ~1;
            tangent(2, r);
            tangent(3, r + 1);
        }
    }
    if (FSelected) {
        for (int i = 0; i < 2 * n; ++i) {
            QRect& rc = FCtrRects[size_t(i)];
            rc = QRect();
            // Odd entries are skipped because each end coincides with the next start; only the
            // last end of an open path gets a handle.
            if ((i & 1) && !(i == 2 * n - 1 && !FClosed)) continue;
            const QPoint c = FCtrNodePoints[size_t(i)];
            rc = around(c);
            if (!to) continue;
            const TBezierSegment& s = FBeDT[size_t(Div(i, 2))];
            // Selected start nodes show G when smooth and B otherwise, selected ends show B, and
            // unselected nodes get an inverted frame.
            if (!(i & 1) && s.StartSel) PaintGlyph(*to, rc, s.Smooth ? TCtrGlyph::G : TCtrGlyph::B);
            else if ((i & 1) && s.EndSel) PaintGlyph(*to, rc, TCtrGlyph::B);
            else to->FrameRectInvert(RectOfSides(RectLeft(rc), RectTop(rc), RectRight(rc) + 1, RectBottom(rc) + 1));
        }
    }
    // Close and append hints.
    auto hint = [&](const QPoint& c) {
        if (!to) return;
        to->FillRectS(c.x() - 3, c.y() - 3, c.x() + 4, c.y() + 4, 0xFFFFFF00u);
        to->FrameRectS(c.x() - 3, c.y() - 3, c.x() + 4, c.y() + 4, 0xFFFF0000u);
    };
    if (FCreating) {
        // While drawing, a close hint appears on the first node once there is more than one
        // segment and the pointer is within PtInFirstPoint.
        if (n > 1 && !FAppending && PtInFirstPoint(FPointMoved)) hint(FCtrNodePoints[0]);
    } else if (FAppendFromStartPoint) {
        hint(FCtrNodePoints[0]);
    } else if (FAppendFromEndPoint) {
        hint(FCtrNodePoints[size_t(2 * n - 1)]);
    }
}

QRect TImgFreeShape::ControlBounds() const {
    QRect area = TImgShape::ControlBounds();
    if ((FControlMode == 1 || FControlMode == 4) && !FCreating) return area;
    // Node handles reach beyond the box only when selected, being drawn or offering an append
    // hint.
    if (!FSelected && !FCreating && !FAppendFromStartPoint && !FAppendFromEndPoint) return area;
    constexpr int kReach = 9;
    int l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
    auto add = [&](const QPoint& p) {
        l = std::min(l, p.x());
        t = std::min(t, p.y());
        r = std::max(r, p.x());
        b = std::max(b, p.y());
    };
    for (const QPoint& p : FCtrNodePoints) add(p);
    if (FSelectPointIndex >= 0)
        for (const QPoint& p : FCtrTangPoints) add(p);
    // No handle points leaves the base area.
    if (l > r) return area;
    return area | RectOfSides(l - kReach, t - kReach, r + kReach + 1, b + kReach + 1);
}

bool TImgFreeShape::PtInControl(int X, int Y) {
    FCurrentCtrTangIndex = -1;
    if ((FControlMode == 1 || FControlMode == 4) && !FCreating) return TImgShape::PtInControl(X, Y);
    FCurrentCtrIndex = -1;
    if (!FSelected) return false;
    // The handles where they are now, whether or not the overlay was painted since.
    CalcControlPoints();
    PaintHandles(nullptr);
    int node = -1;
    for (size_t i = 0; i < FCtrRects.size() && node < 0; ++i)
        if (!FCtrRects[i].isEmpty() && InBox(FCtrRects[i], X, Y)) node = static_cast<int>(i);
    const bool shift = FParent && FParent->PressSht();
    // Tangents are tested when no node was hit or with Shift held, so Shift grabs a tangent lying
    // over a node.
    if (shift || node < 0) {
        for (int t = 0; t < 4; ++t)
            if (!FCtrTangRects[size_t(t)].isEmpty() && InBox(FCtrTangRects[size_t(t)], X, Y)) {
                FCurrentCtrTangIndex = t;
                FCurrentCtrIndex = FSelectPointIndex;
                FCurrentCursor = crHandPoint;
                return true;
            }
    }
    if (node < 0) return false;
    FCurrentCtrIndex = node;
    FCurrentCursor = crHandPoint;
    return true;
}

bool TImgFreeShape::PtInShape(int X, int Y) {
    const QPoint p = FAngle != 0 ? RotatePoint(FCenterPoint, QPoint(X, Y), -FAngle) : QPoint(X, Y);
    const QRect box = FRect.adjusted(0, 0, 1, 1);
    // The box test uses an exclusive box grown by one; in node mode it is widened by the pen width
    // as well.
    if (!InBox(box, p.x(), p.y()) && !(FControlMode == 2 && InBox(box.adjusted(-FOutWidth, -FOutWidth, FOutWidth, FOutWidth), p.x(), p.y())))
        return false;
    bool hit = false;
    // In box modes a selected shape is hit anywhere inside its box.
    if ((FControlMode == 1 || FControlMode == 4) && FSelected) {
        hit = true;
    } else {
        CalcBezierPoints();
        // The inside test needs a closed, filled path with at least three samples; otherwise only
        // the stroke counts.
        if (FIsFill && FClosed && FPathAllPoints.size() >= 3) {
            hit = PtInPolygon(p, FPathAllPoints.data(), static_cast<int>(FPathAllPoints.size()));
        }
        if (!hit) {
            // A sample within half the pen width plus 1 is a hit: FOutWidth 6 allows 4 pixels.
            const double d = Div(std::clamp(FOutWidth, 0, kMaxWidth), 2) + 1;
            const QPointF pf(p);
            for (const QPoint& q : FPathAllPoints)
                if (PointDistance(QPointF(q), pf) <= d) {
                    hit = true;
                    break;
                }
        }
    }
    if (hit) {
        FCurrentCursor = crSizeAll;
        FCurrentCtrIndex = -1;
    }
    return hit;
}

bool TImgFreeShape::PtInPath(int X, int Y) {
    // Finds a sample within 4 pixels, scanning segments in order; the first segment with one wins
    // and within it the nearest sample. The hit is kept for AddNodePoint.
    const QRect box = RectOfSides(Left() - 5, Top() - 10, Right() + 10, Bottom() + 10);
    if (!InBox(box, X, Y)) return false;
    CalcBezierPoints();
    const QPointF p(X, Y);
    for (size_t k = 0; k < FPathPoints.size(); ++k) {
        const TArrayOfPoint& pts = FPathPoints[k];
        double best = 4.0;
        int bi = -1;
        for (size_t i = 0; i < pts.size(); ++i) {
            const double d = PointDistance(QPointF(pts[i]), p);
            if (d <= best) {
                best = d;
                bi = static_cast<int>(i);
            }
        }
        if (bi >= 0) {
            FPointAdded = pts[size_t(bi)];
            FPointAddToBeIndex = static_cast<int>(k);
            FT = FPathTs[k][size_t(bi)];
            return true;
        }
    }
    return false;
}

bool TImgFreeShape::PtInFirstPoint(const QPoint& Pt) const {
    if (FBeDT.empty()) return false;
    const QPoint c = FBeDT.front().P0;
    // Accepts points from 3 pixels before to 2 pixels after the node on each axis.
    return Pt.x() >= c.x() - 3 && Pt.x() <= c.x() + 2 && Pt.y() >= c.y() - 3 && Pt.y() <= c.y() + 2;
}

bool TImgFreeShape::PtInLastPoint(const QPoint& Pt) const {
    if (FBeDT.empty()) return false;
    const QPoint c = FBeDT.back().P1;
    return Pt.x() >= c.x() - 3 && Pt.x() <= c.x() + 2 && Pt.y() >= c.y() - 3 && Pt.y() <= c.y() + 2;
}

// ---------------------------------------------------------------- dragging

void TImgFreeShape::Click() {
    // Snapshot taken before any drag step; AdjustShape moves points from it.
    FBeDT_B = FBeDT;
    // The hit indexes are read before TImgShape::Click runs.
    const int idx = FCurrentCtrIndex;
    const int tang = FCurrentCtrTangIndex;
    TImgShape::Click();
    if (FControlMode != 2 || FCreating) return;
    const int n = BezierCount();
    if (tang >= 0) {
        const int p = FSelectPointIndex;
        if (p < 0 || p >= 2 * n) return;
        const int s = Div(p, 2);
        const int before = p == 0 ? n - 1 : s - 1;
        QPoint c;
        switch (tang) {
        // Slot 0 is the C1 of the segment before the selected node.
        case 0: c = FBeDT[size_t(p == 0 ? n - 1 : Div(p - 1, 2))].C1; break;
        case 1: c = FBeDT[size_t(std::max(before, 0))].C2; break;
        case 2: c = FBeDT[size_t(s)].C1; break;
        default: c = FBeDT[size_t(s)].C2; break;
        }
        // The grabbed tangent's position becomes the drag origin; AdjustShape adds the whole drag
        // delta to it.
        FStartX = c.x();
        FStartY = c.y();
    } else if (idx >= 0 && idx < 2 * n) {
        // Clicking a node selects it, then the snapshot is taken again so it carries the new
        // selection flags AdjustShape reads.
        SetSelectPointIndex(idx);
        FBeDT_B = FBeDT;
    }
}

QRect TImgFreeShape::RowsArea(const std::vector<int>& Rows) const {
    // Box of the listed segments' points grown by the paint margin; out-of-range indexes such as
    // -1 are ignored, and no valid index gives an empty rect.
    int l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
    for (int i : Rows) {
        if (i < 0 || i >= BezierCount()) continue;
        for (const QPoint* p : PointsOf(FBeDT[size_t(i)])) {
            l = std::min(l, p->x());
            t = std::min(t, p->y());
            r = std::max(r, p->x());
            b = std::max(b, p->y());
        }
    }
    if (l > r) return QRect();
    const int m = std::clamp(FOutWidth, 0, 10000) + 4 + std::max(std::clamp(FGradientEdgingExtendLength, 0, 100000), 1);
    return RectOfSides(l - m, t - m, r + m + 2, b + m + 2);
}

void TImgFreeShape::AdjustShape(int X1, int Y1, int X2, int Y2) {
    const int n = BezierCount();
    FStepArea = QRect();
    // Odd control modes resize through the base class.
    if (FControlMode & 1) {
        TImgShape::AdjustShape(X1, Y1, X2, Y2);
        return;
    }
    // The snapshot is refreshed if the segment count changed since Click.
    if (FBeDT_B.size() != FBeDT.size()) FBeDT_B = FBeDT;
    const int dx = X2 - X1, dy = Y2 - Y1;
    const QPoint d(dx, dy);
    // Mode 4 shears the path about the box centre with handles 5..8: for handle 5 a point on the
    // top edge moves by dx, one on the centre line stays and one on the bottom edge moves by -dx.
    if (FControlMode == 4) {
        const int k = FCurrentCtrIndex;
        if (k < 5 || k > 8) return;
        const double cx = Left() + Width() / 2.0, cy = Top() + Height() / 2.0;
        const double hw = Width() / 2.0, hh = Height() / 2.0;
        // A zero half-extent on the shear axis leaves the path untouched.
        if ((k <= 6 && hh == 0) || (k >= 7 && hw == 0)) return;
        for (int i = 0; i < n; ++i) {
            const auto src = PointsOf(FBeDT_B[size_t(i)]);
            const auto dst = PointsOf(FBeDT[size_t(i)]);
            for (size_t j = 0; j < 4; ++j) {
                const double x0 = src[j]->x(), y0 = src[j]->y();
                QPoint q = *src[j];
                switch (k) {
                case 5: q.setX(int(x0) + Round((cy - y0) / hh * dx)); break;
                case 6: q.setX(int(x0) + Round((y0 - cy) / hh * dx)); break;
                case 7: q.setY(int(y0) + Round((cx - x0) / hw * dy)); break;
                default: q.setY(int(y0) + Round((x0 - cx) / hw * dy)); break;
                }
                *dst[j] = Clamped(q);
            }
        }
        GeometryChanged();
        // Ratios are refreshed so later box changes scale the sheared points.
        CalcPointsRatio();
        return;
    }
    // Node mode. The rows a step can change, for the area it repaints:
    // between the old and the new curves of those rows. Unknown on a turned
    // path (its painting turns about the box centre) and with a path
    // gradient (its colours follow the whole outline).
    std::vector<int> touched;
    const int t = FCurrentCtrTangIndex;
    auto noteStep = [&](const QRect& Before) {
        if (FAngle != 0 || touched.empty() || (FGradientMode >= 0 && FGradientFillMode == 1)) return;
        const QRect after = RowsArea(touched);
        if (!Before.isEmpty() && !after.isEmpty()) FStepArea = Before | after;
    };
    if (t < 0) {
        for (int i = 0; i < n; ++i) {
            const TBezierSegment& b = FBeDT_B[size_t(i)];
            if (b.StartSel) {
                touched.push_back(i);
                // The incoming segment is -1 at the first node of an open path and is then ignored
                // by RowsArea.
                touched.push_back(i > 0 ? i - 1 : (FClosed ? n - 1 : -1));
            }
            if (b.EndSel) touched.push_back(i);
        }
        const QRect before = RowsArea(touched);
        // Each selected node moves from the snapshot by the whole drag delta: a start node with
        // its C1 and the previous segment's C2 and P1, an end node with its C2 and P1.
        for (int i = 0; i < n; ++i) {
            const TBezierSegment& b = FBeDT_B[size_t(i)];
            TBezierSegment& s = FBeDT[size_t(i)];
            if (b.StartSel) {
                s.P0 = Clamped(b.P0 + d);
                s.C1 = Clamped(b.C1 + d);
                const int prev = i > 0 ? i - 1 : (FClosed ? n - 1 : -1);
                if (prev >= 0) {
                    FBeDT[size_t(prev)].C2 = Clamped(FBeDT_B[size_t(prev)].C2 + d);
                    FBeDT[size_t(prev)].P1 = Clamped(FBeDT_B[size_t(prev)].P1 + d);
                }
            }
            if (b.EndSel) {
                s.C2 = Clamped(b.C2 + d);
                s.P1 = Clamped(b.P1 + d);
            }
        }
        GeometryChanged();
        noteStep(before);
        return;
    }
    const int p = FSelectPointIndex;
    if (p < 0 || p >= 2 * n) return;
    const int s = Div(p, 2);
    // The dragged tangent's new position is its position at the click plus the drag delta.
    const QPoint c = Clamped(QPoint(FStartX + X2 - X1, FStartY + Y2 - Y1));
    const bool ctrl = FParent && FParent->PressCtl();
    // Ctrl mirrors the opposite tangent even at a corner node.
    const bool smooth = FBeDT[size_t(s)].Smooth || ctrl;
    const QPoint node = FBeDT[size_t(s)].P0;
    const int before = p == 0 ? n - 1 : s - 1;
    // The segments a tangent drag can change: the selected one, its predecessor, its successor and
    // the one holding slot 0.
    touched = {s, before, (s + 1) % n, p == 0 ? n - 1 : Div(p - 1, 2)};
    const QRect beforeArea = RowsArea(touched);
    // The opposite tangent turns onto the line through the node, keeping
    // its length.
    auto mirror = [&](QPoint& Other, const QPoint& OtherFrom) {
        const double len = PointDistance(QPointF(OtherFrom), QPointF(node));
        // A zero-length opposite tangent is not mirrored.
        if (len == 0) return;
        Other = Mirrored(c, node, len);
    };
    switch (t) {
    case 1:
        // before is -1 for entry 1, so slot 1 then does nothing.
        if (before < 0) return;
        FBeDT[size_t(before)].C2 = c;
        if (smooth && !(p & 1)) mirror(FBeDT[size_t(s)].C1, FBeDT_B[size_t(s)].C1);
        break;
    case 2:
        FBeDT[size_t(s)].C1 = c;
        if (smooth && !(p & 1) && (p > 0 || FClosed) && before >= 0)
            mirror(FBeDT[size_t(before)].C2, FBeDT_B[size_t(before)].C2);
        break;
    case 0: {
        const int r = p == 0 ? n - 1 : Div(p - 1, 2);
        FBeDT[size_t(r)].C1 = c;
        // Slot 0 and slot 3 are the far tangents of the neighbouring segments; dragging one marks
        // the node it belongs to as a corner.
        FBeDT[size_t(r)].Smooth = false;
        break;
    }
    default:
        FBeDT[size_t(s)].C2 = c;
        FBeDT[size_t((s + 1) % n)].Smooth = false;
        break;
    }
    GeometryChanged();
    noteStep(beforeArea);
}

void TImgFreeShape::MoveShape(int X1, int Y1, int X2, int Y2) {
    // The first step measures from X1, Y1.
    if (FStartX == kNoStart) FStartX = X1;
    if (FStartY == kNoStart) FStartY = Y1;
    const QPoint d(X2 - FStartX, Y2 - FStartY);
    TImgShape::MoveShape(X1, Y1, X2, Y2);
    for (TBezierSegment& s : FBeDT)
        for (QPoint* p : PointsOf(s)) *p = Clamped(*p + d);
    GeometryChanged();
    FStartX = X2;
    FStartY = Y2;
}

void TImgFreeShape::OffsetShape(int DX, int DY) {
    TImgShape::OffsetShape(DX, DY);
    const QPoint d(DX, DY);
    for (TBezierSegment& s : FBeDT)
        for (QPoint* p : PointsOf(s)) *p += d;
    // Samples are shifted along with the points and stay valid.
    FPointMoved += d;
    // The samples move along (the cached image shifts the object twice per
    // redraw; resampling each time would cost more than the painting).
    for (TArrayOfPoint& pts : FPathPoints)
        for (QPoint& q : pts) q += d;
    for (QPoint& q : FPathAllPoints) q += d;
}

// ---------------------------------------------------------------- stored form

QString TImgFreeShape::GetPoints() const {
    // Format: '#', the property cells, '#', then segments joined by '|', each with 25 cells: 0..7
    // the four points, 9 smoothness, 12 and 13 selection, 16..23 the ratios; commas and bars are
    // then replaced with '<' and '>'.
    QString out;
    out.reserve(int(FBeDT.size()) * 64 + 32);
    QStringList props;
    for (int i = 0; i < kPropCells; ++i) props << QString();
    props[0] = QString::number(FControlMode);
    props[1] = QString::number(FSelectPointIndex);
    props[9] = BoolCellText(FClosed);
    out += u'#';
    out += props.join(u',');
    out += u'#';
    for (size_t r = 0; r < FBeDT.size(); ++r) {
        const TBezierSegment& s = FBeDT[r];
        QStringList cells;
        for (int i = 0; i < kRowCells; ++i) cells << QString();
        const auto pts = PointsOf(s);
        for (size_t k = 0; k < 4; ++k) {
            cells[int(2 * k)] = QString::number(pts[k]->x());
            cells[int(2 * k + 1)] = QString::number(pts[k]->y());
        }
        cells[9] = BoolCellText(s.Smooth);
        cells[12] = BoolCellText(s.StartSel);
        cells[13] = BoolCellText(s.EndSel);
        for (int k = 0; k < 8; ++k) cells[16 + k] = FloatText(s.Ratio[size_t(k)]);
        if (r) out += u'|';
        out += cells.join(u',');
    }
    // Kept inside comma- and bar-separated records.
    out.replace(u',', u'<');
    out.replace(u'|', u'>');
    return out;
}

bool TImgFreeShape::SetPoints(const QString& S) {
    // Empty text is refused.
    if (S.isEmpty()) return false;
    // Refused before anything is split: a damaged text may be huge.
    if (S.count(u'>') >= MaxFreeShapeSegments) return false;
    QString text = S;
    text.replace(u'<', u',');
    text.replace(u'>', u'|');
    QStringList props;
    QString rows = text;
    // The property block is optional; text without a leading '#' pair is read as segments only.
    if (text.startsWith(u'#')) {
        const qsizetype e = text.indexOf(u'#', 1);
        if (e > 0) {
            props = text.mid(1, e - 1).split(u',');
            rows = text.mid(e + 1);
        }
    }
    std::vector<TBezierSegment> segs;
    bool ratiosOk = true;
    if (!rows.isEmpty()) {
        const QStringList parts = rows.split(u'|');
        segs.reserve(size_t(parts.size()));
        for (const QString& part : parts) {
            const QStringList c = part.split(u',');
            // Each segment needs eight integers; any short or unreadable segment refuses the whole
            // text and the object is left unchanged.
            if (c.size() < 8) return false;
            TBezierSegment s;
            int v[8];
            for (int k = 0; k < 8; ++k) {
                bool ok = false;
                v[k] = c[k].trimmed().toInt(&ok);
                if (!ok) return false;
            }
            s.P0 = Clamped(QPoint(v[0], v[1]));
            s.C1 = Clamped(QPoint(v[2], v[3]));
            s.C2 = Clamped(QPoint(v[4], v[5]));
            s.P1 = Clamped(QPoint(v[6], v[7]));
            // A missing, empty or unreadable flag cell gives the fallback.
            auto flag = [&c](int i, bool fallback) {
                bool b = fallback;
                if (i < c.size() && !c[i].isEmpty() && !TryCellTextToBool(c[i], b)) return fallback;
                return b;
            };
            s.Smooth = flag(9, true);
            s.StartSel = flag(12, false);
            s.EndSel = flag(13, false);
            for (int k = 0; k < 8; ++k) {
                bool ok = false;
                const float f = 16 + k < c.size() ? c[16 + k].trimmed().toFloat(&ok) : 0.0f;
                // One missing, non-finite or oversized ratio anywhere makes the ratios recomputed
                // from the points after loading.
                if (!ok || !std::isfinite(f) || std::abs(f) > 1e6f) ratiosOk = false;
                else s.Ratio[size_t(k)] = f;
            }
            segs.push_back(s);
        }
    }
    int mode = 2, sel = -1;
    bool closed = false;
    if (props.size() > 0) {
        int m = 2;
        // Only modes 1, 2 and 4 are accepted, otherwise 2; the selection must lie in -1..2n-1,
        // otherwise -1.
        if (TryCellTextToInt(props[0], m) && (m == 1 || m == 2 || m == 4)) mode = m;
    }
    if (props.size() > 1) {
        int v = -1;
        if (TryCellTextToInt(props[1], v) && v >= -1 && v < 2 * int(segs.size())) sel = v;
    }
    if (props.size() > 9) {
        bool b = false;
        if (TryCellTextToBool(props[9], b)) closed = b;
    }
    // SetBeDT clamps the points and drops closing on an empty path.
    SetBeDT(std::move(segs), closed);
    FControlMode = mode;
    FSelectPointIndex = sel;
    if (!ratiosOk) {
        CalcRect();
        CalcPointsRatio();
    }
    return true;
}

// ---------------------------------------------------------------- row cells and steps

void WriteFreeShapeCells(const TImgShape& Shape, TRow& Row) {
    const auto* p = dynamic_cast<const TImgFreeShape*>(&Shape);
    if (!p) return;
    SetRowText(Row, ObjCell::FreeShapePoints, p->GetPoints());
}

bool ReadFreeShapeCells(const TRow& Row, TImgShape& Shape) {
    auto* p = dynamic_cast<TImgFreeShape*>(&Shape);
    if (!p) return false;
    // Unreadable text leaves an empty, open path with nothing selected.
    if (!p->SetPoints(RowText(Row, ObjCell::FreeShapePoints))) {
        // Nothing usable: an empty path, which paints nothing and can be deleted.
        p->SetBeDT({}, false);
        p->SetSelectPointIndex(-1);
        return true;
    }
    // The box always follows the points (a stored box may be stale or damaged).
    const QRect stored = p->SRect();
    p->CalcRect();
    // The centre is recomputed when the path is unturned or the box changed; a turned path whose
    // box matches keeps its stored centre.
    if (p->Angle() == 0 || p->SRect() != stored) p->CalcCenterPoint();
    return true;
}

void FreeShapeCreated(TImgShape& Shape, const TRow&, bool, const TImageShapeHost*) {
    auto* p = dynamic_cast<TImgFreeShape*>(&Shape);
    if (!p) return;
    // A new free shape starts empty, open and unturned.
    p->SetBeDT({}, false);
    p->SetAngle(0);
}

void FreeShapeDragged(TImgShape& Shape, const TImageShapeHost*, int, int, int X2, int Y2) {
    // While drawing, the pointer position is what the trailing segment follows.
    if (auto* p = dynamic_cast<TImgFreeShape*>(&Shape)) p->SetPointMoved(QPoint(X2, Y2));
}

void FreeShapeFinished(TImgShape& Shape, const TImageShapeHost*) {
    // Ends drawing, dropping the trailing segment.
    if (auto* p = dynamic_cast<TImgFreeShape*>(&Shape)) p->CreateOver();
}

} // namespace varnoti
