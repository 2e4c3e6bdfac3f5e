#pragma once
// The rectangle object: plain, rounded, chamfered, parallelogram and
// trapezoid boxes and an ellipse-in-box, chosen by FStyleId (0..11).

#include "objects/StylePointShape.h"

#include <QPainterPath>

namespace varnoti {

constexpr int RectangleStyleCount = 12;

class TImgRectangle : public TImgStylePointShape {
public:
    TImgRectangle(TImageShapeHost* AOwner, int ShapeId, TBitmap32* ABitmap = nullptr);

    void Draw(TBitmap32* ToBitmap = nullptr) override;
    bool PtInShape(int X, int Y) override;
    void AdjustShape(int X1, int Y1, int X2, int Y2) override;
    void InitPoints(bool IsDrawStyle) override;
    void CalcPoints(bool IsForceCalc) override;

    // The outline path of the current style in image coordinates (unrotated);
    // also refreshes FR, FR2 and FCheckPoints.
    QPainterPath BuildPath();
    int R() const { return FR; }
    int R2() const { return FR2; }
    const std::vector<QPoint>& CheckPoints() const { return FCheckPoints; }
    int CheckPointsCount() const { return FCheckPointsCount; }

protected:
    void StylePointsChanged() override;

private:
    void ClampRatios();
    bool RoundedCornerHit(const QPoint& P, bool Filled, int& Result) const;

    std::vector<QPoint> FCheckPoints;
    int FCheckPointsCount = 0;
    int FR = 0;
    int FR2 = 0;
};

} // namespace varnoti
