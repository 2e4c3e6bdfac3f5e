#pragma once
// The pixel selection: an area of whole pixels (a region) built by the
// selection tools, added to or subtracted from, inverted, shown as marching
// ants on the control layer, and able to lift the selected pixels into a
// floating bitmap that follows the pointer until it is dropped back.
//
// The selection never writes the background itself: what needs the
// document's pixels (the work bitmaps of the selected and the remaining
// pixels, cutting, dropping) goes through TSelectionHost, which the document
// implements.

#include "gfx/Region.h"
#include "objects/SelectionHost.h"
#include "objects/ImageShape.h"
#include "tables/KrDataTable.h"

#include <QPoint>
#include <QRect>

#include <memory>
#include <vector>

class QTimer;

namespace varnoti {

class TImgSelection;

// Selection styles (FStyleId).
constexpr int selStyleRect = 0;
constexpr int selStyleEllipse = 1;
constexpr int selStylePolyLasso = 2;
constexpr int selStyleLasso = 3;
constexpr int selStyleNodeLasso = 4;
constexpr int selStyleWand = 5;
constexpr int selStyleMove = 7;
constexpr int selStyleRow = 9;
constexpr int selStyleColumn = 10;

// "Not set" for FPointMoved.x.
constexpr int kNoPointMoved = -100000;
// Ants period in milliseconds.
constexpr int AntsInterval = 100;
// Rectangles a stored region may hold at most; more is refused.
constexpr int MaxRegionRects = 4'000'000;


// One outline segment in view pixels (without the view offset), ends inclusive.
struct TLineSeg {
    int x1, y1, x2, y2;
    bool operator==(const TLineSeg&) const = default;
};

// ---- Pure helpers (tested directly).

// The ellipse inscribed in a W x H box as pixels relative to the box: row
// by row, the runs of pixels (k, j) with EllipseHalfHeight(W, H, gx) - t >=
// |gy|. Empty for a box narrower or lower than 1.
std::vector<QRect> EllipseRasterRuns(int W, int H);
// Region of row runs (each a rectangle one pixel high, rows ascending and
// runs ascending within a row), built band by band without unions.
TRegion RegionFromRowRuns(const std::vector<QRect>& Runs);
// Corner pixels of a region in its rectangle order.
std::vector<QPoint> RegionCornerPixels(const TRegion& R);
// Outline segments of a region (already in view pixels).
void RegionOutline(const TRegion& R, std::vector<TLineSeg>& Horz, std::vector<TLineSeg>& Vert);
// "l.t.r.b.l.t.r.b..." of the region's rectangles.
QString RegionString(const TRegion& R);
// Parses a region string (untrusted): whole groups of four integers within
// the coordinate limit, at most MaxRegionRects rectangles; reversed corners
// are put in order and empty rectangles skipped. False (Out empty) for any
// other text.
bool ParseRegionString(const QString& S, TRegion& Out);
// Node reduction of the node lasso: the recorded points thinned against the
// corner pixels of their region (see TImgSelection::CreateRegion).
std::vector<QPoint> ReduceToNodes(const std::vector<QPoint>& Points, const TRegion& Region);
// The smoother on two work bitmaps (see TImgSelection::AntiAliasing); Points
// are in work-bitmap coordinates.
void SmoothSelectionEdges(TBitmap32& Z, TBitmap32& F, const std::vector<QPoint>& Points);

class TImgSelection : public TImgShape, public TSelectionFacet {
public:
    TImgSelection(TImageShapeHost* AOwner, int ShapeId, TBitmap32* ABitmap = nullptr);
    ~TImgSelection() override;

    // ---- points while the tools build it
    void AddNewPoint(int X, int Y);
    void DeleteLastPoint();
    void AddNodePoint(int X, int Y);
    void ClearPoints() { FPoints.clear(); }

    // ---- region
    bool CreateRegion(bool IsAntialiasing);
    // Union when the host is expanding the selection, else difference (a
    // difference that would empty the selection is refused: false).
    bool CombineRegion(bool IsAntialiasing, int RegionStyleId, const QRect& ARect, const std::vector<QPoint>& APoints,
                       const QPoint& PMoved);
    // CombineRegion with the new area already built.
    bool CombineArea(bool IsAntialiasing, const TRegion& Area);
    bool CombineRegionAuto(bool IsAntialiasing, bool bAll);
    // The magic wand's area, given as a region instead of listed pixels.
    void SetPendingArea(TRegion R) { FPendingArea = std::move(R); }
    const TRegion& PendingArea() const { return FPendingArea; }
    bool CreateRegionFromRects(bool IsAntialiasing, const std::vector<QRect>& Rects);
    // The area a style builds from a box, points and the moved point.
    TRegion BuildStyleRegion(int StyleId, const QRect& ARect, const std::vector<QPoint>& APoints,
                             const QPoint& PMoved) const;
    void SetRegion(const TRegion& R);
    const TRegion& Region() const { return FRegion; }
    QRect RegionRect() const { return FRegion.BoundingRect(); }
    QString GetRegionString() const { return RegionString(FRegion); }
    void CalcRegionRects();
    void SetAliasPoints(std::vector<QPoint> P) { FAliasPoints = std::move(P); }
    void SetNodePoints(std::vector<QPoint> P) { FNodePoints = std::move(P); }

    // ---- pixels
    // The selected pixels (feathered and smoothed); null when none. DestRect
    // is the rectangle of the work bitmaps.
    std::unique_ptr<TBitmap32> GetSelectionBitmap(QRect& DestRect);
    // Drops the floating bitmap into the background (bFree: and forgets it).
    bool FlattenBitmap(bool bFree);
    // Smooths the staircase edges of the work bitmaps, whose top-left corner
    // lies at (DX, DY) in the picture.
    void AntiAliasing(int DX, int DY);
    // Lifts the selected pixels now (cut unless Copy); false without pixels.
    bool LiftPixels(bool Copy);
    // Replaces the floating bitmap (undo, effects); null drops it.
    void SetSelBitmap(std::unique_ptr<TBitmap32> B, int OX, int OY);

    // ---- ants
    void AntTick();
    int AntIndex() const { return FTimerAntIndex; }
    bool AntsRunning() const;
    // View pixels (with the view offset) the ants cover.
    QRect AntsBounds() const;

    // ---- virtual operations
    void Draw(TBitmap32* ToBitmap = nullptr) override;
    void DrawControlPoint(TBitmap32* ToBitmap) override;
    bool PtInControl(int X, int Y) override;
    bool PtInShape(int X, int Y) override;
    void Click() override;
    void AdjustShape(int X1, int Y1, int X2, int Y2) override;
    void MoveShape(int X1, int Y1, int X2, int Y2) override;
    void MoveShapeOver(int DX, int DY) override;
    void OffsetShape(int DX, int DY) override;
    void CalcRect() override;
    QRect PaintedBounds() const override;
    // A selection has no effect images.
    void BuildEdgingBitmap() override {}
    void BuildShadow() override {}
    void DrawShadowReflection(TBitmap32*) override {}
    void DrawReflection(TBitmap32*) override {}
    void DrawShadow(TBitmap32*) override {}
    QRect ControlBounds() const override;

    // ---- TSelectionFacet
    bool SelBitmapExists() const override { return FSelBitmap != nullptr; }
    void ScaleChanged() override { CalcRegionRects(); }

    // ---- properties
    const std::vector<QPoint>& Points() const { return FPoints; }
    int PointsCount() const { return static_cast<int>(FPoints.size()); }
    QPoint PointMoved() const { return FPointMoved; }
    void SetPointMoved(const QPoint& P) { FPointMoved = P; }
    bool IsTest() const { return !FPoints.empty() && FPoints.back().x() == FPointMoved.x(); }
    const std::vector<QPoint>& AliasPoints() const { return FAliasPoints; }
    int AliasPointsCount() const { return static_cast<int>(FAliasPoints.size()); }
    const std::vector<QPoint>& NodePoints() const { return FNodePoints; }
    int NodeCount() const { return static_cast<int>(FNodePoints.size()); }
    bool NodeAntialiasing() const { return FNodeAntialiasing; }
    void SetNodeAntialiasing(bool v) { FNodeAntialiasing = v; }
    const TBitmap32* SelBitmap() const { return FSelBitmap.get(); }
    int SelBitmapOX() const { return FSelBitmapOX; }
    int SelBitmapOY() const { return FSelBitmapOY; }
    TBitmap32& TempBmpZ() { return FTempBmpZ; }
    TBitmap32& TempBmpF() { return FTempBmpF; }
    bool UseMoveSelection() const { return FUseMoveSelection; }
    void SetUseMoveSelection(bool v) { FUseMoveSelection = v; }
    bool BitmapChanged() const { return FBitmapChanged; }
    void SetBitmapChanged(bool v) { FBitmapChanged = v; }
    int FeatherAmount() const { return FFeatherAmount; }
    void SetFeatherAmount(int v);
    const std::vector<TLineSeg>& HorzLines() const { return FHorzLines; }
    const std::vector<TLineSeg>& VertLines() const { return FVertLines; }

private:
    TSelectionHost* Host() const;
    // The edge list after a build or a combination.
    void UpdateAliasPoints(bool IsAntialiasing, bool Union, const TRegion& NewArea);
    void RebuildFromNodes();
    void DrawRubberBand(TBitmap32& Layer);
    void DrawAnts(TBitmap32& Layer);
    void DrawNodes(TBitmap32& Layer);
    void Translate(int DX, int DY);

    TRegion FRegion;
    TRegion FPendingArea;
    std::vector<QPoint> FAliasPoints;
    std::vector<QRect> FCtrRects;
    std::vector<QPoint> FPoints;
    std::vector<QPoint> FNodePoints;
    bool FNodeAntialiasing = false;
    QPoint FPointMoved{kNoPointMoved, 0};
    std::unique_ptr<TBitmap32> FSelBitmap;
    int FSelBitmapOX = 0;
    int FSelBitmapOY = 0;
    TBitmap32 FTempBmpZ;
    TBitmap32 FTempBmpF;
    std::unique_ptr<QTimer> FTimerAnt;
    int FTimerAntIndex = 0;
    bool FUseMoveSelection = true;
    bool FCopiedOnMoving = false;
    bool FBitmapChanged = false;
    std::vector<TLineSeg> FHorzLines;
    std::vector<TLineSeg> FVertLines;
    // The scale the outline was computed for, and the travel since then
    // (picture pixels), so a move shifts the segments without recomputing.
    float FOutlineScale = 1.0f;
    int FFeatherAmount = 0;
};

// ---- Row cells of the selection (undo states and parked documents).
namespace SelCell {
constexpr int Region = 40;
constexpr int Lifted = 41;
constexpr int AliasPoints = 42;
constexpr int NodePoints = 43;
constexpr int NodeAntialiasing = 44;
constexpr int SelBitmapOX = 45;
constexpr int SelBitmapOY = 46;
constexpr int FeatherAmount = 47;
} // namespace SelCell

void WriteSelectionCells(const TImgShape& Shape, TRow& Row);
bool ReadSelectionCells(const TRow& Row, TImgShape& Shape);
// The box of the drag and, for rows and columns, the moved point.
void SelectionDragged(TImgShape& Shape, const TImageShapeHost* Host, int X1, int Y1, int X2, int Y2);

} // namespace varnoti
