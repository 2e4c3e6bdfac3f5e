#pragma once
// The document's object list and pointer handling: creating objects by a
// drag, finding them under the pointer, selecting, moving (with guide
// snapping), sizing and rotating through their handles, reordering,
// aligning and deleting them, and the cursor the view shows. TImageDraw
// forwards its operations of this area here; the state lives on the
// document (FDT, FShapeId, FCurrentShape, FSelectedIds, ...).

#include "gfx/Bitmap32.h"
#include "objects/DocumentTypes.h"
#include "objects/ImageShape.h"

#include <QString>

#include <memory>
#include <vector>

namespace varnoti {

class TImageDraw;
class TRow;

// Property cell of FDT holding the next object id.
constexpr int NextShapeIdCell = 1;

// Cursors GetShapeCursor answers (the window maps them to its cursors).
constexpr TCursor crNoShape = 100; // nothing of the document: the tool cursor
constexpr TCursor crZoom = 10;
constexpr TCursor crPencil = 11;
constexpr TCursor crFill = 12;
constexpr TCursor crColorPick = 13;
constexpr TCursor crHand = 14;
constexpr TCursor crFreeShapeAddNode = 21;
constexpr TCursor crFreeShapeAddNodeP = 22;
constexpr TCursor crSelectionCross = 30;
constexpr TCursor crSelectionCrossP = 31;
constexpr TCursor crSelectionCrossM = 32;
constexpr TCursor crSelectionLasso = 33;
constexpr TCursor crSelectionLassoP = 34;
constexpr TCursor crSelectionLassoM = 35;
constexpr TCursor crSelectionPolyLasso = 36;
constexpr TCursor crSelectionPolyLassoP = 37;
constexpr TCursor crSelectionPolyLassoM = 38;
constexpr TCursor crSelectionNodeLasso = 39;
constexpr TCursor crSelectionWand = 42;
constexpr TCursor crSelectionWandP = 43;
constexpr TCursor crSelectionWandM = 44;
constexpr TCursor crSelectionMoveCut = 45;
constexpr TCursor crSelectionMove = 46;
constexpr TCursor crSelectionMoveCopy = 47;
constexpr TCursor crHSplit = -14; // over a vertical guide
constexpr TCursor crVSplit = -15; // over a horizontal guide

// Pointer distance (view pixels) within which the ruler is picked.
constexpr int RulerPickDistance = 10;
// Guides attract an edge at most this far (picture pixels).
constexpr int GuideSnapMax = 15;
// The centre is attracted this much less than the edges.
constexpr int GuideSnapCentreLess = 4;

// Virtual keys of the arrow keys.
constexpr int VK_LEFT = 37;
constexpr int VK_UP = 38;
constexpr int VK_RIGHT = 39;
constexpr int VK_DOWN = 40;

// Magic-wand rule: Tolerance 0 needs the exact 32-bit value; otherwise each
// channel difference and each difference of two channel differences is at
// most Tolerance (alpha ignored).
bool WandColorMatch(TColor32 Src, TColor32 C, int Tolerance);

// Where a guide attracts a move: the adjusted end coordinate (X2 or Y2) for
// an object whose extent at the start of the move is [Lo, Hi) and proposed
// travel P2 - P1 along the guide's axis. Guides are tried in order; the
// first that attracts wins.
int SnapToGuides(const std::vector<int>& Guides, int Lo, int Hi, int P1, int P2);

class TShapeList {
public:
    explicit TShapeList(TImageDraw& Doc) : FDoc(Doc) {}

    // ---- ids, names, lookup
    int NextShapeId() const;
    int IndexOfShapeId(int Id) const;
    TImgShape* ShapeById(int Id) const;
    void SetCurrentShapeId(int Id);
    int GetShapeIdByName(const QString& ShapeName) const;
    TImgShape* GetShapeByName(const QString& ShapeName) const;
    bool IsSelected(int ShapeId) const;

    // ---- creation
    bool CreateShape(TShapeType AType);
    void DrawShape(int X1, int Y1, int X2, int Y2);
    void CreateShapeOver(bool bInvalid);
    void AdjustShapeOver();
    bool CreateShapeAuto(const QString& S, const TBitmap32* ABitmap, int OffsetX, int OffsetY);
    void SetCropRateIndex(int Value);

    // ---- hit test and selection
    bool LocateShape(int XA, int YA, int X, int Y);
    void ClickShape(TSelectMode SelectMode, int ShapeId);
    void SelectShape(TSelectMode SelectMode, int ShapeId);
    void ShapeSelectStateChanged(bool IsSetAsCurrentShape);
    TCursor GetShapeCursor(int XA, int YA, int X, int Y);

    // ---- moving and sizing
    void MovePrepare();
    void MoveShape(int X1, int Y1, int X2, int Y2);
    void MoveShapes(int X1, int Y1, int X2, int Y2);
    void MoveShapesOver(int DX, int DY);
    void MoveShapeByArrowKey(int Key);
    void ResetShapeLocation(int dx, int dy);
    void ShapeSetSize(int W, int H);
    void AlignShape(int Mode);

    // ---- order
    void BringToFront();
    void BringForward();
    void SendBackward();
    void SendToBack();

    // ---- deletion
    // The common step: false when there is no such object.
    bool DeleteShape(int Id);
    void DeleteShapes(const TRow* IdRow);
    bool DeleteCropShape();
    bool DeleteSelectionCropShape(bool IsFlattenSelection);

private:
    TImgShape* At(int Index) const;
    bool IsTopKind(const TImgShape* S) const;
    std::vector<TImgShape*> SelectedShapes() const;
    void ShapeModified();

    TImageDraw& FDoc;
};

} // namespace varnoti
