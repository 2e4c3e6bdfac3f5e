#pragma once
// The freehand pencil stroke: a polyline recorded from pointer positions,
// thinned when the stroke ends and optionally drawn as a smooth curve.
// Pen styles (FStyleId): 0 round pen, 1 square pen, 2 and 3 slanted
// calligraphic nibs. Sized through the base box handles; each point keeps
// its place relative to the box (FPointsRX/FPointsRY).

#include "objects/ImageShape.h"

#include <QPolygonF>

namespace varnoti {

constexpr int LinesStyleCount = 4;
// Points a stored stroke may have; longer point texts are damaged.
constexpr int MaxLinesPoints = 1 << 20;

class TImgLines : public TImgShape {
public:
    TImgLines(TImageShapeHost* AOwner, int ShapeId, TBitmap32* ABitmap = nullptr);

    void Draw(TBitmap32* ToBitmap = nullptr) override;
    bool PtInShape(int X, int Y) override;
    void MoveShape(int X1, int Y1, int X2, int Y2) override;
    void OffsetShape(int DX, int DY) override;
    void CalcRect() override;
    void CalcPoints(bool IsForceCalc) override;
    void CalcPointsRatio() override;

    void AddNewPoint(int X, int Y);
    void ClearPoints();
    // Drops the points a smoothed curve does not need.
    void VerifyPoints();

    int PointsCount() const { return FPointsCount; }
    int PointsAllocatedCount() const { return FPointsAllocatedCount; }
    QPoint Point(int I) const { return FPoints[static_cast<size_t>(I)]; }
    bool Debounce() const { return FDebounce; }
    void SetDebounce(bool V) { FDebounce = V; }
    float PointRX(int I) const { return FPointsRX[static_cast<size_t>(I)]; }
    float PointRY(int I) const { return FPointsRY[static_cast<size_t>(I)]; }

    // "x0.x1...y0.y1..." (integers joined by "."); SetPoints answers false
    // and changes nothing for a text that is not such a list.
    QString GetPoints() const;
    bool SetPoints(const QString& S);
    // "rx0/rx1/.../ry0/ry1/..." in the C number format; an empty text
    // computes the ratios from the box, so does one that does not fit.
    QString GetPointsRatio() const;
    void SetPointsRatio(const QString& S);

    // The centre line as painted: straight segments while recording or
    // without smoothing, else a cardinal spline through the points.
    QPainterPath CenterLine() const;
    // The area the pen covers (several points).
    QPainterPath StrokeArea() const;

private:
    std::vector<QPoint> FPoints; // FPointsAllocatedCount entries, FPointsCount used
    std::vector<float> FPointsRX;
    std::vector<float> FPointsRY;
    int FPointsCount = 0;
    int FPointsAllocatedCount = 0;
    bool FDebounce = false;
    QRect FTRect; // kept for the stored layout; not used
};

// ---- The kind's own row cells and steps (its descriptor in ShapeKinds.cpp).
// Cell 41 the points, 42 smoothing, 43 the point ratios. A stroke read back
// is fixed unless the document keeps pencil strokes editable.
void WriteLinesCells(const TImgShape& Shape, TRow& Row);
bool ReadLinesCells(const TRow& Row, TImgShape& Shape);
// A new stroke: fixed unless pencil strokes stay editable, smoothing as the
// document says, no points yet.
void LinesCreated(TImgShape& Shape, const TRow& Row, bool Defaults, const TImageShapeHost* Host);
// While drawn every pointer position is appended.
void LinesDragged(TImgShape& Shape, const TImageShapeHost* Host, int X1, int Y1, int X2, int Y2);
// A recorded stroke ends: thinned when smoothing is on.
void LinesFinished(TImgShape& Shape, const TImageShapeHost* Host);

} // namespace varnoti
