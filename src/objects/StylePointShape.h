#pragma once
// What the rectangle and the ellipse share: up to two style points (handle
// indices 9 and 10) kept relative to the box, dragged as diamonds, moved
// with the box and stored as text.

#include "objects/ImageShape.h"
#include "tables/KrDataTable.h"

#include <QString>

#include <vector>

namespace varnoti {

class TImgStylePointShape : public TImgShape {
public:
    using TImgShape::TImgShape;

    void DrawControlPoint(TBitmap32* ToBitmap) override;
    bool PtInControl(int X, int Y) override;
    void Click() override;
    void MoveShape(int X1, int Y1, int X2, int Y2) override;
    void OffsetShape(int DX, int DY) override;
    void CalcControlPoints() override;

    // Style points as text: all x values, then all y values, joined by ".".
    QString GetPoints() const;
    // The reverse; the box must be set first. Text that is not such a list
    // (odd count, non-numbers, more than two points) changes nothing and
    // answers false.
    bool SetPoints(const QString& S);

    int PointsCount() const { return FPointsCount; }
    const std::vector<float>& PointsRX() const { return FPointsRX; }
    const std::vector<float>& PointsRY() const { return FPointsRY; }
    const std::vector<QPoint>& Points() const { return FPoints; }
    const std::vector<QPoint>& StylePointsA() const { return FStylePointsA; }
    const std::vector<QRect>& StyleCtrRects() const { return FStyleCtrRects; }
    // Sets the ratios directly (row readers, tests) and places the points.
    void SetPointRatios(const std::vector<float>& RX, const std::vector<float>& RY);

protected:
    // Square lock of a Shift-drag on a corner handle.
    void SquareLock();
    // The point a style-point drag moved to, turned back into the box frame.
    QPoint DraggedStylePoint(int X1, int Y1, int X2, int Y2);
    virtual void StylePointsChanged() {}
    void ResizeStyleArrays(int Count);

    int FPointsCount = 0;
    std::vector<float> FPointsRX;
    std::vector<float> FPointsRY;
    std::vector<QPoint> FPoints;        // unrotated, image coordinates
    std::vector<QPoint> FStylePointsA;  // turned by FAngle, image coordinates
    std::vector<QPoint> FStyleCtrPoints; // view coordinates
    std::vector<QRect> FStyleCtrRects;
};

// ---- Row cells and steps of the rectangle and the ellipse (their
// descriptors in ShapeKinds.cpp): the style points as text in cell 41.
void WriteStylePointCells(const TImgShape& Shape, TRow& Row);
bool ReadStylePointCells(const TRow& Row, TImgShape& Shape);
// A new one starts the style points of its style.
void StylePointShapeCreated(TImgShape& Shape, const TRow& Row, bool Defaults, const TImageShapeHost* Host);

} // namespace varnoti
