#pragma once
// The line and the arrow (one class; FShapeType shLine or shArrow): a
// stroke from P0 to P3, straight, cubic Bezier, bent once at P2 or routed as
// a right-angled connector through P1 and P2, with dots or arrowheads at its
// ends. Edited through its own four point handles; painted by widening the
// stroke with the pen and filling the outline together with the heads and
// dots, so gradients, hatches and textures colour the stroke itself.

#include "objects/ImageShape.h"
#include "objects/ShapeKinds.h"

#include <QPolygonF>

#include <array>
#include <span>

namespace varnoti {

// Styles come in groups of three (StyleId div 3).
enum TLineGroup { lgStraight = 0, lgBezier = 1, lgBent = 2, lgConnector = 3, lgMidArrow = 4 };
constexpr int LineStyleCount = 15;
constexpr int ArrowTypeCount = 3;

// What one end (or the middle) of a line carries.
enum TLineEnd { leNone = 0, leDot = 1, leHead = 2 };

class TImgLine : public TImgShape {
public:
    TImgLine(TImageShapeHost* AOwner, int ShapeId, TShapeType AType = shLine, TBitmap32* ABitmap = nullptr);

    void Draw(TBitmap32* ToBitmap = nullptr) override;
    void DrawControlPoint(TBitmap32* ToBitmap) override;
    bool PtInControl(int X, int Y) override;
    bool PtInShape(int X, int Y) override;
    void Click() override;
    void AdjustShape(int X1, int Y1, int X2, int Y2) override;
    void MoveShape(int X1, int Y1, int X2, int Y2) override;
    void OffsetShape(int DX, int DY) override;
    void CalcPoints(bool IsForceCalc) override;
    void CalcControlPoints() override;
    void CalcRect() override;
    // Heads and dots reach beyond the box.
    int EffectExtraLength() const override;
    // The four point handles (the connector's middle one included).
    QRect ControlBounds() const override;

    // Samples of the Bezier curve (styles 3-5), rebuilt when the points changed.
    void CalcBezierPoints();
    const TArrayOfPoint& PathPoints() const { return FPathPoints; }

    int ArrowType() const { return FArrowType; }
    void SetArrowType(int V) { FArrowType = V; }
    // P0..P3 in image coordinates.
    const std::array<QPoint, 4>& Points() const { return FPoints; }
    QPoint Point(int I) const { return FPoints[static_cast<size_t>(I)]; }
    void SetPoint(int I, const QPoint& P) { FPoints[static_cast<size_t>(I)] = P; }
    int Group() const;

    // ---- geometry of the painted figure (image coordinates)
    // Arrowhead polygon of the given type for a pen of width W, tip at Tip,
    // pointing away from Tail.
    static QPolygonF ArrowHead(const QPointF& Tail, const QPointF& Tip, int Type, int W);
    // Box of the dot centred on P for a pen of width W.
    static QRectF DotRect(const QPoint& P, int W);
    // Distance from the tip at which a stroke meeting a head stops (2w).
    static double HeadGap(int W) { return 2.0 * W; }
    // What the start, the end and the middle carry for the current kind and style.
    TLineEnd StartEnd() const;
    TLineEnd FinishEnd() const;
    bool MidHead() const;
    // The centre line as painted (shortened where it meets a head).
    QPainterPath StrokePath() const;
    // Head polygons and dot boxes as painted.
    std::vector<QPolygonF> HeadPolygons() const;
    std::vector<QRectF> DotRects() const;
    // The whole figure to fill (winding rule).
    QPainterPath FigurePath() const;
    // Plain horizontal/vertical lines and plain connectors are painted aliased.
    bool PaintSmooth() const;
    // View rect of handle K (1..4); empty when the style does not show it.
    QRect HandleRect(int K) const;

private:
    int PenWidth() const;
    // Tail (neighbouring path point) of the head at the start / the end.
    QPointF StartTail() const;
    QPointF EndTail() const;
    // The mid head's tip (styles 12-14).
    QPointF MidTip() const;

    std::array<QPoint, 4> FPoints{};
    int FArrowType = 0;
    TArrayOfPoint FPathPoints;
    std::array<QPoint, 4> FPathKey{};
    bool FPathValid = false;
};

// ---- The kind's own row cells and steps (its descriptors in ShapeKinds.cpp).
// Cells 40..43 and 46..49 hold points 1, 4, 2 and 3; cell 50 the arrow type.
void WriteLineCells(const TImgShape& Shape, TRow& Row);
bool ReadLineCells(const TRow& Row, TImgShape& Shape);
// A new arrow or line takes the arrow type of its default row.
void LineCreated(TImgShape& Shape, const TRow& Row, bool Defaults, const TImageShapeHost* Host);
// While drawn: from the press to the pointer, kept horizontal or vertical
// while Shift is held.
void LineDragged(TImgShape& Shape, const TImageShapeHost* Host, int X1, int Y1, int X2, int Y2);
// "ArrowType".
std::span<const TKindKey> LineKeys();

} // namespace varnoti
