#pragma once
// Base of every editable object on the canvas: the box, rotation, the nine
// handles and their hit tests, moving and sizing, the look attributes and
// the cached effect images (shadow, reflection, edging band) painted under
// the object. Painting helpers live in ObjectPainting.cpp.

#include "gfx/Bitmap32.h"
#include "gfx/Painter.h"
#include "objects/DocumentTypes.h"
#include "objects/ImageShapeHost.h"
#include "objects/ShapeLook.h"
#include "objects/ShapeGeometry.h"

#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace varnoti {

using TArrayOfPoint9 = std::array<QPoint, 9>;
using TArrayOfRect9 = std::array<QRect, 9>;

// Cursor numbers as the window understands them.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
constexpr TCursor crRotate = 20;

// "Not set" for FStartX/FStartY.
constexpr int kNoStart = -100000;

// The look attributes (colours, opacity, pen, angle, effect details) are
// the TShapeLook part of the object.
class TImgShape : public TShapeLook {
public:
    // AOwner may be null (a preview): ABitmap is then the paint target.
    TImgShape(TImageShapeHost* AOwner, int ShapeId, TBitmap32* ABitmap = nullptr);
    virtual ~TImgShape();
    TImgShape(const TImgShape&) = delete;
    TImgShape& operator=(const TImgShape&) = delete;

    // Virtual operations, in their fixed slot order.
    // ToBitmap null = the default target (FBitmap).
    virtual void Draw(TBitmap32* ToBitmap = nullptr);
    virtual void DrawControlPoint(TBitmap32* ToBitmap);
    virtual bool PtInControl(int X, int Y);
    virtual bool PtInShape(int X, int Y);
    virtual void Click();
    virtual void AdjustShape(int X1, int Y1, int X2, int Y2);
    virtual void MoveShape(int X1, int Y1, int X2, int Y2);
    virtual void MoveShapeOver(int DX, int DY);
    virtual void OffsetShape(int DX, int DY);
    virtual void InitPoints(bool IsDrawStyle);
    virtual void CalcPoints(bool IsForceCalc);
    virtual void CalcControlPoints();
    virtual void CalcRect();
    virtual void CalcCenterPoint();
    virtual void CalcPointsRatio();
    virtual void Select();
    virtual void UnSelect();

    // Cached effect images, built and painted in the order the document
    // calls them: BuildEdgingBitmap, BuildShadow, DrawShadowReflection,
    // DrawReflection, DrawShadow. Each leaves the object where it was.
    virtual void BuildEdgingBitmap();
    virtual void BuildShadow();
    virtual void DrawShadowReflection(TBitmap32* ToBitmap);
    virtual void DrawReflection(TBitmap32* ToBitmap);
    virtual void DrawShadow(TBitmap32* ToBitmap);
    // Extra margin a kind needs around its box for effect images (the
    // callout's pointer); 0 for the box objects.
    virtual int EffectExtraLength() const { return 0; }
    // Picture pixels the object may paint now or after its effect images
    // are rebuilt for its present box: body, outline, smoothing margin,
    // edging band, shadow, reflection and shadow reflection. Conservative:
    // a redraw of this area leaves nothing of the object behind.
    virtual QRect PaintedBounds() const;
    // View pixels its handles and frame cover on the control layer, from
    // the last CalcControlPoints/DrawControlPoint; empty when not selected.
    virtual QRect ControlBounds() const;

    // Paints the object as a preview tile into FBitmap.
    void StartDraw(TColor BGColor);

    void BeginMove();
    void RotateToPoint(int X, int Y);
    void ClipToBitmap(QRect& R) const;
    static void ClampSingle(float& V, float AMax, float AMin);
    QRect ViewRect(bool Clip) const;
    QPoint ViewPoint(const QPoint& P) const;
    void ViewPoints(QPoint* P, int Count) const;
    // The box turned by FAngle about FCenterPoint, as its bounding box.
    QRect RotateRect() const;

    // ---- properties
    TImageShapeHost* Parent() const { return FParent; }
    int Id() const { return FId; }
    TShapeType ShapeType() const { return FShapeType; }
    void SetShapeType(TShapeType t) { FShapeType = t; }
    TBitmap32* Bitmap32() const { return FBitmap; }

    bool Changed2() const { return FChanged2; }
    void SetChanged2(bool v) { FChanged2 = v; }
    bool Rotated2() const { return FRotated2; }
    void SetRotated2(bool v) { FRotated2 = v; }
    int DrawMode2() const { return FDrawMode2; }
    void SetDrawMode2(int v) { FDrawMode2 = v; }
    bool DataChanged() const { return FDataChanged; }
    void SetDataChanged(bool v) { FDataChanged = v; }
    bool Creating() const { return FCreating; }
    void SetCreating(bool v) { FCreating = v; }
    bool Adjusting() const { return FAdjusting; }
    void SetAdjusting(bool v) { FAdjusting = v; }
    bool Loading() const { return FLoading; }
    void SetLoading(bool v) { FLoading = v; }
    bool Selected() const { return FSelected; }
    bool Fixed() const { return FFixed; }
    void SetFixed(bool v) { FFixed = v; }
    bool Hided() const { return FHided; }
    void SetHided(bool v) { FHided = v; }
    int StyleId() const { return FStyleId; }
    void SetStyleId(int v) { FStyleId = v; }
    int MinSize() const { return FMinSize; }
    void SetMinSize(int v) { FMinSize = v; }
    int CurrentCtrIndex() const { return FCurrentCtrIndex; }
    void SetCurrentCtrIndex(int v) { FCurrentCtrIndex = v; }
    TCursor CurrentCursor() const { return FCurrentCursor; }
    void SetCurrentCursor(TCursor v) { FCurrentCursor = v; }
    int StartX() const { return FStartX; }
    void SetStartX(int v) { FStartX = v; }
    int StartY() const { return FStartY; }
    void SetStartY(int v) { FStartY = v; }
    QRect StartRect() const { return FStartRect; }
    float StartRate() const { return FStartRate; }

    int ControlMode() const { return FControlMode; }
    // A change outside creating and loading tells the document.
    void SetControlMode(int v);

    QRect SRect() const { return FRect; }
    void SetSRect(const QRect& r) { FRect = r; }
    int Left() const { return RectLeft(FRect); }
    int Top() const { return RectTop(FRect); }
    int Right() const { return RectRight(FRect); }
    int Bottom() const { return RectBottom(FRect); }
    int Width() const { return Right() - Left(); }
    int Height() const { return Bottom() - Top(); }
    QPointF CenterPoint() const { return FCenterPoint; }
    void SetCenterPoint(const QPointF& p) { FCenterPoint = p; }
    const TArrayOfRect9& CtrRect() const { return FCtrRect; }
    const TArrayOfPoint9& PointsA() const { return FPointsA; }
    const TArrayOfPoint9& CtrPoints() const { return FCtrPoints; }

    bool Antialias() const { return FAntialias; }
    void SetAntialias(bool v) { FAntialias = v; }


    const TBitmap32* GradientEdgingBmp() const { return FGradientEdgingBmp.get(); }
    int GradientEdgingExtendLength() const { return FGradientEdgingExtendLength; }
    void SetGradientEdgingExtendLength(int v) { FGradientEdgingExtendLength = v; }
    int SelectMode() const { return FSelectMode; }
    void SetSelectMode(int v) { FSelectMode = v; }

    // Cached effect images (null until first built) and their placement.
    const TBitmap32* ShadowBmp() const { return FShadowBmp.get(); }
    const TBitmap32* ReflectBmp() const { return FReflectBmp.get(); }
    const TBitmap32* ShadowReflectBmp() const { return FShadowReflectBmp.get(); }
    int ShadowExtendLength() const { return FShadowExtendLength; }
    int ShadowOffsetAngleLeft() const { return FShadowOffsetAngleLeft; }
    int ShadowOffsetAngleTop() const { return FShadowOffsetAngleTop; }
    int ShadowOffsetZoomLeft() const { return FShadowOffsetZoomLeft; }
    int ShadowOffsetZoomTop() const { return FShadowOffsetZoomTop; }
    int ReflectExtendLength() const { return FReflectExtendLength; }
    // Where DrawShadow, DrawReflection and DrawShadowReflection put their images.
    QPoint ShadowOrigin() const;
    QPoint ReflectOrigin() const;
    QPoint ShadowReflectOrigin() const;

protected:
    // ---- the common paint recipe of the closed objects (ObjectPainting.cpp)
    // Paints Path (image coordinates, odd-even rule) into the target with
    // fill, gradient, hatch, texture, edging band and outline as the fields
    // say; Antialias is the kind's smoothing condition.
    void PaintClosedPath(TBitmap32& Target, const QPainterPath& Path, bool Antialias);
    // Rotation about FCenterPoint as painted (counter-clockwise on screen),
    // plus (when smoothing) the half-pixel shift that puts pixel centres on
    // integers.
    QTransform PaintTransform(bool Antialias) const;
    // Refreshes FGradientColors/FGradientPositions when FChanged2 is set or
    // the cache is empty.
    void UpdateGradientStops();
    TBitmap32& TargetOf(TBitmap32* ToBitmap) const;
    // Paints through a cached image of the object: Paint draws the object
    // into a transparent layer (the object temporarily shifted onto it),
    // which is then merged into Target. While FChanged2/FRotated2 are clear
    // and the box and angle are those of the cached image, a redraw only
    // merges the layer. Edging passes paint directly.
    void DrawThroughCache(TBitmap32& Target, const std::function<void(TBitmap32&)>& Paint);

    // Handle drawing helpers.
    void PaintGlyph(TBitmap32& To, const QRect& R, TCtrGlyph Glyph) const;
    bool HasHost() const { return FParent != nullptr; }
    double ScaleValue() const { return FParent ? FParent->Scale() : 1.0; }

    TArrayOfPoint9 FPointsA{};
    TArrayOfPoint9 FCtrPoints{};
    TArrayOfRect9 FCtrRect{};
    int FControlMode = 0;
    int FMinSize = 1;
    TImageShapeHost* FParent = nullptr;
    int FId = 0;
    bool FChanged2 = true;
    bool FRotated2 = false;
    bool FDataChanged = true;
    bool FCreating = true;
    bool FAdjusting = false;
    bool FLoading = false;
    int FDrawMode2 = 0;
    TBitmap32* FBitmap = nullptr;
    TShapeType FShapeType = shNone;
    int FStartX = 0;
    int FStartY = 0;
    int FStartX0 = 0;
    int FStartY0 = 0;
    float FStartRate = 0;
    QRect FStartRect;
    QRect FRect;
    QPointF FCenterPoint;
    TCursor FCurrentCursor = crDefault;
    int FCurrentCtrIndex = -1;
    bool FSelected = false;
    bool FFixed = false;
    bool FHided = false;
    int FStyleId = 0;
    bool FAntialias = true;
    std::unique_ptr<TBitmap32> FShadowBmp;
    int FShadowExtendLength = 0;
    int FShadowOffsetAngleLeft = 0;
    int FShadowOffsetAngleTop = 0;
    int FShadowOffsetZoomLeft = 0;
    int FShadowOffsetZoomTop = 0;
    std::unique_ptr<TBitmap32> FShadowReflectBmp;
    std::unique_ptr<TBitmap32> FReflectBmp;
    int FReflectExtendLength = 0;
    std::unique_ptr<TBitmap32> FGradientEdgingBmp;
    int FGradientEdgingExtendLength = 0;
    int FSelectMode = 0;

    // Gradient stops of the kinds that paint through the common recipe.
    std::vector<TGradientStop32> FGradientStops;

    // The parts of a cached image a redraw has to touch: per row, the runs
    // between the first and last pixel that is not fully transparent, with
    // long runs of opaque pixels marked (copied when the master alpha is
    // 255: merging an opaque pixel gives the pixel itself).
    struct TSpanRun {
        int Row, Start, End;
        bool Opaque;
    };
    using TRowSpans = std::vector<TSpanRun>;
    static TRowSpans RowSpans(const TBitmap32& B);
    static void DrawSpans(TBitmap32& Target, int X, int Y, TBitmap32& Src, const TRowSpans& Spans);
    TRowSpans FShadowSpans;
    TRowSpans FReflectSpans;
    TRowSpans FShadowReflectSpans;
    TRowSpans FDrawCacheSpans;

    // The object's own cached image (DrawThroughCache).
    TBitmap32 FDrawCache;
    QRect FDrawCacheRect;
    float FDrawCacheAngle = 0;
    QPoint FDrawCacheOrigin;
    bool FDrawCacheValid = false;
    bool FBypassDrawCache = false;

private:
    // Paints the object centred into Work (cleared by the caller) and puts
    // it back where it was, even when painting throws.
    void PaintCentred(TBitmap32& Work, const QRect& R, int DrawMode2);
    int HandleLayout() const;
};

// Extra faces some kinds show the document during composition. The crop
// frame keeps a dimmed copy of the background for its style 0.
class TCropBackgroundSource {
public:
    virtual ~TCropBackgroundSource() = default;
    virtual const TBitmap32& AdjustSrcBmp() const = 0;
};

// The selection: whether lifted pixels float, and its screen outline, which
// follows the view scale.
class TSelectionFacet {
public:
    virtual ~TSelectionFacet() = default;
    virtual bool SelBitmapExists() const = 0;
    virtual void ScaleChanged() = 0;
};

} // namespace varnoti
