#pragma once
// The pen-tool object: a path of cubic Bezier segments placed node by node
// (a click places a node, a drag pulls out its tangents), open or closed.
// Consecutive segments share nodes: the end node of segment i is the start
// node of segment i + 1. Three editing modes: node editing (ControlMode 2),
// the box with rotation and sizing handles (1) and the skew arrows (4).
//
// The segments are kept typed in memory; GetPoints/SetPoints give and read
// their stored form, a table text of 25-cell rows (cells 0-7 the nodes and
// control points, 9 the start node's smooth flag, 12/13 the node selection,
// 16-23 the coordinates relative to the box) whose table cells hold the
// control mode (0), the current node (1) and the closed flag (9).

#include "objects/ImageShape.h"
#include "objects/PaintClip.h"

#include <array>
#include <vector>

namespace varnoti {

class TRow;

// Segments a stored path may have; longer texts are refused as damaged.
constexpr int MaxFreeShapeSegments = 20000;
// Samples of one segment at most, however large it is.
constexpr int MaxFreeShapeSamples = 4096;

// One cubic segment (one stored row).
struct TBezierSegment {
    QPoint P0; // start node (cells 0, 1)
    QPoint C1; // the start node's outgoing tangent (2, 3)
    QPoint C2; // the end node's incoming tangent (4, 5)
    QPoint P1; // end node (6, 7)
    bool Smooth = true;     // cell 9: the start node keeps its tangents on one line
    bool StartSel = false;  // cell 12
    bool EndSel = false;    // cell 13
    std::array<float, 8> Ratio{}; // cells 16-23: the coordinates above relative to the box
    bool operator==(const TBezierSegment& o) const {
        return P0 == o.P0 && C1 == o.C1 && C2 == o.C2 && P1 == o.P1 && Smooth == o.Smooth &&
               StartSel == o.StartSel && EndSel == o.EndSel;
    }
};

// The point of a cubic segment at T (0..1).
QPointF BezierPointAt(const TBezierSegment& S, double T);
// De Casteljau split of S at T: A runs from S.P0 to the split point, B from
// there to S.P1 (control points rounded).
void SplitBezier(const TBezierSegment& S, double T, TBezierSegment& A, TBezierSegment& B);

class TImgFreeShape : public TImgShape, public TStepAreaFacet {
public:
    TImgFreeShape(TImageShapeHost* AOwner, int ShapeId, TBitmap32* ABitmap = nullptr);

    void Draw(TBitmap32* ToBitmap = nullptr) override;
    void DrawControlPoint(TBitmap32* ToBitmap) override;
    bool PtInControl(int X, int Y) override;
    bool PtInShape(int X, int Y) override;
    void Click() override;
    void AdjustShape(int X1, int Y1, int X2, int Y2) override;
    void MoveShape(int X1, int Y1, int X2, int Y2) override;
    void OffsetShape(int DX, int DY) override;
    void CalcPoints(bool IsForceCalc) override;
    void CalcPointsRatio() override;
    void CalcControlPoints() override;
    void CalcRect() override;
    void UnSelect() override;
    void BuildEdgingBitmap() override;
    QRect PaintedBounds() const override;
    // A node or tangent drag changes only the segments beside it.
    QRect StepArea() const override { return FStepArea; }
    QRect ControlBounds() const override;

    // ---- creation
    void AddNewPoint(int X, int Y);
    void SetControlPoint(int X, int Y);
    void CreateOver();
    // ---- whole-path edits
    void CloseShape();
    // Joins the segments of a newly drawn path onto this open one at the
    // end marked for appending (FAppendFromEndPoint first).
    void AppendShape(const TImgFreeShape& objShape);
    // ---- node edits
    // Inserts a node where PtInPath found the path; false when there is none.
    bool AddNodePoint();
    void DeleteBezierByIndex(int Index);
    void DeleteSelectPoints();
    void BreakNode();
    bool SetCommonTangent(bool Value);
    bool HideTangent();
    // Turns every node and control point by FAngle about FCenterPoint (the
    // angle itself is left to the caller).
    void RotateToCurrent();
    // Rebuilds the samples when the geometry changed since the last time.
    void CalcBezierPoints();
    bool PtInPath(int X, int Y);
    bool PtInFirstPoint(const QPoint& Pt) const;
    bool PtInLastPoint(const QPoint& Pt) const;

    // The stored form (escaped table text) and back; SetPoints answers false
    // and changes nothing for a text that is not a usable path.
    QString GetPoints() const;
    bool SetPoints(const QString& S);

    // ---- properties
    int SelectPointIndex() const { return FSelectPointIndex; }
    void SetSelectPointIndex(int Value);
    int SelectPointCount() const;
    int BezierCount() const { return static_cast<int>(FBeDT.size()); }
    bool Closed() const { return FClosed; }
    void SetClosed(bool V);
    QPoint PointMoved() const { return FPointMoved; }
    void SetPointMoved(const QPoint& P) { FPointMoved = P; }
    QPoint PointAdded() const { return FPointAdded; }
    int PointAddToBeIndex() const { return FPointAddToBeIndex; }
    float T() const { return FT; }
    bool PointAdding() const { return FPointAdding; }
    void SetPointAdding(bool V) { FPointAdding = V; }
    bool FinalPointAdding() const { return FFinalPointAdding; }
    void SetFinalPointAdding(bool V) { FFinalPointAdding = V; }
    bool TerminateCreate() const { return FTerminateCreate; }
    void SetTerminateCreate(bool V) { FTerminateCreate = V; }
    bool AppendFromStartPoint() const { return FAppendFromStartPoint; }
    void SetAppendFromStartPoint(bool V) { FAppendFromStartPoint = V; }
    bool AppendFromEndPoint() const { return FAppendFromEndPoint; }
    void SetAppendFromEndPoint(bool V) { FAppendFromEndPoint = V; }
    bool Appending() const { return FAppending; }
    void SetAppending(bool V) { FAppending = V; }
    int CurrentCtrTangIndex() const { return FCurrentCtrTangIndex; }
    int BeIndex() const { return FBeIndex; }
    QPoint LastPoint() const { return FLastPoint; }

    const std::vector<TBezierSegment>& BeDT() const { return FBeDT; }
    // Replaces the segments (tests, previews); the samples follow.
    void SetBeDT(std::vector<TBezierSegment> Rows, bool Closed);
    const std::vector<TArrayOfPoint>& PathPoints() const { return FPathPoints; }
    const std::vector<std::vector<float>>& PathTs() const { return FPathTs; }
    const TArrayOfPoint& PathAllPoints() const { return FPathAllPoints; }
    const std::vector<QRect>& CtrRects() const { return FCtrRects; }
    const std::array<QRect, 4>& CtrTangRects() const { return FCtrTangRects; }
    // The path as painted (image coordinates, unrotated).
    QPainterPath BuildPath() const;

private:
    void GeometryChanged();
    void ResizeHandles();
    bool Busy() const { return FCreating || FAdjusting; }
    QRect PointsBox() const;
    QPoint NodeOf(int Entry) const;
    void PaintPath(TBitmap32& Target);
    // Lays out the handle rectangles and, when To is given, paints them.
    void PaintHandles(TBitmap32* To);

    std::vector<TBezierSegment> FBeDT;
    std::vector<TBezierSegment> FBeDT_B;
    bool FClosed = false;
    int FBeIndex = -1;
    QPoint FLastPoint;
    int FSelectPointIndex = -2;
    int FCurrentCtrTangIndex = -1;
    std::array<QPoint, 4> FCtrTangPoints{};
    std::array<QRect, 4> FCtrTangRects{};
    // Node handles, two per segment (view coordinates).
    std::vector<QPoint> FCtrNodePoints;
    std::vector<QRect> FCtrRects;
    bool FFinalPointAdding = false;
    bool FTerminateCreate = false;
    bool FAppendFromStartPoint = false;
    bool FAppendFromEndPoint = false;
    bool FAppending = false;
    QPoint FPointMoved;
    bool FPointAdding = false;
    QPoint FPointAdded;
    int FPointAddToBeIndex = -1;
    float FT = 0;
    std::vector<TArrayOfPoint> FPathPoints;
    std::vector<std::vector<float>> FPathTs;
    TArrayOfPoint FPathAllPoints;
    bool FSamplesValid = false;
    QRect FStepArea;
    // Bounds of the rows (their nodes and control points, so the curves
    // inside) as painted, with the outline's reach.
    QRect RowsArea(const std::vector<int>& Rows) const;
};

// ---- The kind's own row cells and steps (its descriptor in ShapeKinds.cpp).
// Cell 42 holds GetPoints.
void WriteFreeShapeCells(const TImgShape& Shape, TRow& Row);
bool ReadFreeShapeCells(const TRow& Row, TImgShape& Shape);
void FreeShapeCreated(TImgShape& Shape, const TRow& Row, bool Defaults, const TImageShapeHost* Host);
// While drawn the pointer is the rubber band's end.
void FreeShapeDragged(TImgShape& Shape, const TImageShapeHost* Host, int X1, int Y1, int X2, int Y2);
void FreeShapeFinished(TImgShape& Shape, const TImageShapeHost* Host);

} // namespace varnoti
