#pragma once
// The polygon object: straight-edged figures chosen by FStyleId. Styles 0
// (closed polygon) and 5 (open polyline) are built click by click and
// edited vertex by vertex (drag, insert, delete); style 1 is a diamond
// sized by its four edge handles; the others are regular polygons and
// stars whose vertices are generated around the centre and reshaped by
// dragging any vertex (the centre stays where it is).

#include "objects/ImageShape.h"

#include <QPainterPath>

#include <vector>

namespace varnoti {

class TRow;

// Vertices a polygon may have; longer stored vertex lists are damaged.
constexpr int MaxPolygonPoints = 1 << 16;

// A generated figure of the shape list: vertex count, start angle (degrees,
// clockwise from +x, y down) and, for stars, the inner radius factor (0 for
// a plain polygon).
struct TPolygonFigure {
    int StyleId;
    int Count;
    double StartAngle;
    double InnerFactor;
};
// The figure of a generated style; null for the free styles 0, 5 and the diamond 1.
const TPolygonFigure* PolygonFigure(int StyleId);
// Styles built click by click.
inline bool IsPointByPointPolygon(int StyleId) { return StyleId == 0 || StyleId == 5; }

class TImgPolygon : public TImgShape {
public:
    TImgPolygon(TImageShapeHost* AOwner, int ShapeId, TBitmap32* ABitmap = nullptr);

    void Draw(TBitmap32* ToBitmap = nullptr) override;
    void DrawControlPoint(TBitmap32* ToBitmap) override;
    bool PtInControl(int X, int Y) override;
    bool PtInShape(int X, int Y) override;
    void Click() override;
    void AdjustShape(int X1, int Y1, int X2, int Y2) override;
    void MoveShape(int X1, int Y1, int X2, int Y2) override;
    void OffsetShape(int DX, int DY) override;
    void InitPoints(bool IsDrawStyle) override;
    void CalcPoints(bool IsForceCalc) override;
    void CalcControlPoints() override;
    void CalcRect() override;
    void CalcCenterPoint() override;
    void UnSelect() override;
    QRect PaintedBounds() const override;
    QRect ControlBounds() const override;

    // Appends a vertex unless it equals the last one.
    void AddNewPoint(int X, int Y);
    // Inserts a vertex after FPointAddToIndex and selects it.
    void AddNodePoint(int X, int Y);
    // Removes the selected vertex (PointIndex); false when none is selected.
    bool DeleteNodePoint();
    // On an edge (for inserting a vertex): sets FPointAddToIndex.
    bool PtInPath(int X, int Y);

    // "x0.x1...y0.y1..." (integers joined by "."); SetPoints answers false
    // and changes nothing for a text that is not such a list.
    QString GetPoints() const;
    bool SetPoints(const QString& S);
    void SetPointList(const std::vector<QPoint>& P);
    void ClearPoints();

    int PointsCount() const { return FPointsCount; }
    int PointsAllocatedCount() const { return FPointsAllocatedCount; }
    QPoint Point(int I) const { return FPoints[static_cast<size_t>(I)]; }
    std::vector<QPoint> Points() const { return {FPoints.begin(), FPoints.begin() + FPointsCount}; }
    int PointIndex() const { return FPointIndex; }
    // A change outside creating and loading tells the document.
    void SetPointIndex(int V);
    bool PointAdding() const { return FPointAdding; }
    void SetPointAdding(bool V) { FPointAdding = V; }
    int PointAddToIndex() const { return FPointAddToIndex; }
    QPoint PointMoved() const { return FPointMoved; }
    void SetPointMoved(const QPoint& P);
    bool HasPointMoved() const { return FHasPointMoved; }
    QPoint PointAdjusted() const { return FPointAdjusted; }
    // The open polyline: no closing edge.
    bool IsOpen() const { return FStyleId == 5; }

    // The figure's path in image coordinates.
    QPainterPath BuildPath() const;
    // Hit distance of the outline: FOutWidth div 2 + 1.
    int HitTolerance() const;

private:
    void Generate(double R, double r, double S);
    QRect VertexBounds() const;

    std::vector<QPoint> FPoints; // FPointsAllocatedCount entries, FPointsCount used
    int FPointsCount = 0;
    int FPointsAllocatedCount = 0;
    std::vector<QPoint> FVertexCtrPoints; // vertex handles, view coordinates
    std::vector<QRect> FCtrRects;
    int FPointIndex = -1;
    bool FPointAdding = false;
    int FPointAddToIndex = -1;
    QPoint FPointMoved;
    bool FHasPointMoved = false;
    QPoint FPointAdjusted;
    // A vertex was dragged: the next CalcPoints reshapes a generated figure.
    bool FAdjustPending = false;
};

// ---- The kind's own row cells and steps (its descriptor in ShapeKinds.cpp).
// Cell 42 holds the vertices. Damaged or missing vertices: a free figure
// takes the corners of its stored box, a generated one its figure in it.
void WritePolygonCells(const TImgShape& Shape, TRow& Row);
bool ReadPolygonCells(const TRow& Row, TImgShape& Shape);
void PolygonCreated(TImgShape& Shape, const TRow& Row, bool Defaults, const TImageShapeHost* Host);
// While drawn: the box of the drag; a free figure's rubber band follows
// the pointer (with Shift along the press point's row or column).
void PolygonDragged(TImgShape& Shape, const TImageShapeHost* Host, int X1, int Y1, int X2, int Y2);
void PolygonFinished(TImgShape& Shape, const TImageShapeHost* Host);

} // namespace varnoti
