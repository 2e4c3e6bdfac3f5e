#pragma once
// Base of every editable object on the canvas. This holds what the document
// needs to list, compose and hit objects; the kinds derive from it.

#include "gfx/Bitmap32.h"
#include "objects/DocumentTypes.h"
#include "objects/ImageShapeHost.h"

#include <QPoint>
#include <QPointF>
#include <QRect>

#include <array>
#include <memory>

namespace varnoti {

using TArrayOfPoint9 = std::array<QPoint, 9>;
using TArrayOfRect9 = std::array<QRect, 9>;

class TImgShape {
public:
    // AOwner may be null (a preview): ABitmap is then the paint target.
    TImgShape(TImageShapeHost* AOwner, int ShapeId, TBitmap32* ABitmap = nullptr);
    virtual ~TImgShape();
    TImgShape(const TImgShape&) = delete;
    TImgShape& operator=(const TImgShape&) = delete;

    // Virtual operations, in their fixed slot order.
    // ToBitmap null = the default target (the document's composed bitmap).
    virtual void Draw(TBitmap32* ToBitmap = nullptr) = 0;
    virtual void DrawControlPoint(TBitmap32* ToBitmap) = 0;
    virtual bool PtInControl(int X, int Y) = 0;
    virtual bool PtInShape(int X, int Y);
    virtual void Click() = 0;
    virtual void AdjustShape(int X1, int Y1, int X2, int Y2) = 0;
    virtual void MoveShape(int X1, int Y1, int X2, int Y2) = 0;
    virtual void MoveShapeOver(int DX, int DY);
    virtual void OffsetShape(int DX, int DY);
    virtual void InitPoints(bool IsDrawStyle);
    virtual void CalcPoints(bool IsForceCalc);
    virtual void CalcControlPoints() = 0;
    virtual void CalcRect();
    virtual void CalcCenterPoint();
    virtual void CalcPointsRatio();
    virtual void Select();
    virtual void UnSelect();

    // Cached effect images the document paints under the object, in the order
    // BuildEdgingBitmap, BuildShadow, DrawShadowReflection, DrawReflection,
    // DrawShadow. They are built by the object painting code; here they paint
    // nothing, which is right for an object whose effects are all off.
    virtual void BuildEdgingBitmap() {}
    virtual void BuildShadow() {}
    virtual void DrawShadowReflection(TBitmap32* ToBitmap) { (void)ToBitmap; }
    virtual void DrawReflection(TBitmap32* ToBitmap) { (void)ToBitmap; }
    virtual void DrawShadow(TBitmap32* ToBitmap) { (void)ToBitmap; }

    TImageShapeHost* Parent() const { return FParent; }
    int Id() const { return FId; }
    TShapeType ShapeType() const { return FShapeType; }
    void SetShapeType(TShapeType t) { FShapeType = t; }
    TBitmap32* Bitmap32() const { return FBitmap; }

    bool Changed2() const { return FChanged2; }
    void SetChanged2(bool v) { FChanged2 = v; }
    bool Rotated2() const { return FRotated2; }
    void SetRotated2(bool v) { FRotated2 = v; }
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

    int ControlMode() const { return FControlMode; }
    // A change outside creating and loading tells the document.
    void SetControlMode(int v);

    QRect SRect() const { return FRect; }
    void SetSRect(const QRect& r) { FRect = r; }
    int Width() const { return FRect.width(); }
    int Height() const { return FRect.height(); }
    QPointF CenterPoint() const { return FCenterPoint; }
    const TArrayOfRect9& CtrRect() const { return FCtrRect; }

protected:
    // FRect is held as a QRect whose right()/bottom() are exclusive sides:
    // use Left/Top/Right/Bottom below, never QRect::right().
    static int RectRight(const QRect& r) { return r.x() + r.width(); }
    static int RectBottom(const QRect& r) { return r.y() + r.height(); }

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
    QRect FRect;
    QPointF FCenterPoint;
    int FCurrentCtrIndex = -1;
    bool FSelected = false;
    bool FFixed = false;
    bool FHided = false;
    int FStyleId = 0;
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
