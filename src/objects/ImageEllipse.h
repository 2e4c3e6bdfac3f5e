#pragma once
// The ellipse object: ellipse, open arc, chord and pie (FStyleId 0..3). The
// two style points choose the arc's ends.

#include "objects/StylePointShape.h"

#include <QPainterPath>
#include <QPolygonF>

namespace varnoti {

constexpr int EllipseStyleCount = 4;

class TImgEllipse : public TImgStylePointShape {
public:
    TImgEllipse(TImageShapeHost* AOwner, int ShapeId, TBitmap32* ABitmap = nullptr);

    void Draw(TBitmap32* ToBitmap = nullptr) override;
    bool PtInShape(int X, int Y) override;
    void AdjustShape(int X1, int Y1, int X2, int Y2) override;
    void MoveShape(int X1, int Y1, int X2, int Y2) override;
    void OffsetShape(int DX, int DY) override;
    void InitPoints(bool IsDrawStyle) override;
    void CalcPoints(bool IsForceCalc) override;

    // The figure's path in image coordinates (unrotated).
    QPainterPath BuildPath() const;
    // Start and sweep of the arc in degrees, clockwise on screen (0 sweep
    // when both points lie at the same angle).
    void ArcAngles(double& Start, double& Sweep) const;
    const std::vector<QPolygonF>& PathPoints() const { return FPathPoints; }
    const std::vector<QPolygonF>& PathPointsW() const { return FPathPointsW; }

private:
    void StoreHitOutlines(const QPainterPath& Path);

    // Flattened outlines kept for hit tests: of the figure, and of the pen
    // stroke for an outlined figure without fill.
    std::vector<QPolygonF> FPathPoints;
    std::vector<QPolygonF> FPathPointsW;
};

// The spelling some callers use for the ellipse class.
using TimgEllipse = TImgEllipse;

} // namespace varnoti
