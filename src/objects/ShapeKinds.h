#pragma once
// One descriptor per object kind: what the object base, the row writer and
// reader, the object list, the composer and the window need to know about a
// kind, so that none of them switches on the kind itself. The list of all
// kinds is ShapeKinds.cpp; a kind's own code (class, row cells, steps) lives
// in its source files, which the descriptor points at.

#include "objects/DocumentTypes.h"
#include "objects/ImageShape.h"
#include "objects/ObjectCells.h"
#include "tables/KrDataTable.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace varnoti {

// ---- Handles (the object base lays them out and drives them).
enum class THandleLayout {
    Outside,   // squares outside the box corners and edges; no rotation handle
    Rotatable, // discs on the box corners and edges, and the rotation handle
};

// Corners that keep the box's width/height ratio while dragged.
enum class TRatioLock {
    None,
    Document, // the document's crop ratio, or the box's own when that is 0
    Shift,    // the box's own ratio while Shift is held
};

struct TShapeHandles {
    THandleLayout Layout = THandleLayout::Outside;
    // A dashed frame through the corners and a line up to the rotation handle.
    bool Framed = false;
    // Corner handles only (yellow discs); the edge middles cannot be grabbed.
    bool CornersOnly = false;
    // Control mode 4 shows the four skew arrows instead.
    bool SkewInMode4 = false;
    TRatioLock Ratio = TRatioLock::None;
};

// Which of the document's counts an object adds to.
enum class TObjectCount {
    None,   // a tool object over the picture (crop frame, selection)
    Vector, // a drawn object
    Bitmap, // a picture object
};

// How a pointer step on an object is redrawn.
enum class TRedrawRule {
    Partial,          // the areas the object painted before and after
    WholeWhileBusy,   // whole while drawn or dragged: the box follows the points only at the end
    Whole,            // always whole: the object dims or outlines beyond its box
};

// Steps run when a drag that drew or adjusted the object ends.
enum TFinishStep : unsigned {
    fsNone = 0,
    fsRectFromPoints = 1, // CalcRect and CalcCenterPoint
    fsPointRatios = 2,    // CalcPointsRatio
};

using TCellList = std::initializer_list<std::pair<int, const char*>>;

// A SetProperty key of a kind (the look keys are TShapeLook's).
struct TKindKey {
    const char* Name;
    void (*Set)(TImgShape& Shape, int V);
};
struct TKindTextKey {
    const char* Name;
    void (*Set)(TImgShape& Shape, const QString& V);
};

struct TShapeKind {
    TShapeType Type = shNone;
    const char* Name = "";
    // 70 cells, or 100 with the shadow, reflection and gradient details.
    int RowLength = 0;

    // ---- The live object and the kind's own row cells.
    // Null while the kind has no class: its rows are kept without a live object.
    std::unique_ptr<TImgShape> (*Create)(TImageShapeHost* Host, int Id, TShapeType Type) = nullptr;
    // Writer of the kind's own cells (the shared ones are written by the row
    // writer); null when it has none.
    void (*WriteCells)(const TImgShape& Shape, TRow& Row) = nullptr;
    // Reader of the kind's own cells from an untrusted row into a new object
    // whose box and centre are set. False when the stored points cannot be
    // used: the object then starts from its style's initial points.
    bool (*ReadCells)(const TRow& Row, TImgShape& Shape) = nullptr;

    // ---- Defaults and styles.
    // Cells of the built-in default row besides the ones every row has; rows
    // of 100 cells also take the effect details, kinds with text the font
    // cells.
    TCellList DefaultCells{};
    // Style ids offered for the kind, in list order; the cells each style
    // template takes beyond the common ones (Position: index in the list).
    std::initializer_list<int> StyleIds{};
    void (*StyleCells)(TRow& Row, int Position) = nullptr;

    TShapeHandles Handles{};

    // ---- Traits.
    bool ShowsSize = false;  // the window shows position and size of the box
    bool ShowsAngle = false; // ... and the rotation angle
    TObjectCount Counts{};
    bool TakesText = false;     // font and text cells; the string keys below
    bool StaysOnTop = false;    // kept as the last row (crop frame, selection)
    bool Composed = false;      // painted when the document composes its picture
    bool HandlesWhileDrawn = false;  // handles are shown while it is drawn
    bool SelectedWhenDrawn = false;  // selected when its drawing ends
    bool StyleGroupsOfThree = false; // style ids in groups of three share the points
    TRedrawRule Redraw{};
    unsigned FinishedDrawing = 0; // TFinishStep flags
    unsigned FinishedAdjusting = 0;

    // ---- Keys of SetProperty and SetPropertyStr beyond the look keys, and
    // the kind's own cells that PasteProperty takes in mode 0.
    std::span<const TKindKey> Keys{};
    std::span<const TKindTextKey> TextKeys{};
    std::span<const int> PasteCells{};

    // ---- Steps of the object list (null: nothing beyond the common steps).
    // A new object was made from its default row (Defaults false: there was
    // no default row and Row holds only id and type).
    void (*Created)(TImgShape& Shape, const TRow& Row, bool Defaults, const TImageShapeHost* Host) = nullptr;
    // While drawn, from the press (X1, Y1) to (X2, Y2): sets the box (null:
    // the box of the two points) and the kind's points.
    void (*Dragged)(TImgShape& Shape, const TImageShapeHost* Host, int X1, int Y1, int X2, int Y2) = nullptr;
    // Drawing ended (before the finish steps).
    void (*Finished)(TImgShape& Shape, const TImageShapeHost* Host) = nullptr;
};

// Every object kind, in TShapeType order.
const std::vector<const TShapeKind*>& ShapeKinds();
// The kind of a type, or null for a type that is no object kind (a tool).
const TShapeKind* FindShapeKind(int ShapeType);
inline const TShapeKind* KindOf(const TImgShape& Shape) { return FindShapeKind(Shape.ShapeType()); }
// Traits of a live object (one of a type without descriptor counts as a
// drawn object that is composed).
inline TObjectCount CountOf(const TImgShape& Shape) {
    const TShapeKind* k = KindOf(Shape);
    return k ? k->Counts : TObjectCount::Vector;
}
inline bool IsComposed(const TImgShape& Shape) {
    const TShapeKind* k = KindOf(Shape);
    return !k || k->Composed;
}
// Handle layout of a type; the plain outside squares for a type that is no kind.
const TShapeHandles& ShapeHandlesOf(int ShapeType);

// Row length of a type: its kind's, 70 for other types.
int ObjectRowLength(int ShapeType);
// A live object of the type, or null when the type has no object class.
std::unique_ptr<TImgShape> CreateShapeOfType(TImageShapeHost* Host, int ShapeType, int Id);

// Drag steps several kinds share.
// The box of the two points; with Shift a square anchored at its top-left corner.
void DragSquareWithShift(TImgShape& Shape, const TImageShapeHost* Host, int X1, int Y1, int X2, int Y2);
// The box of the two points, its height following the width by the
// document's fixed crop ratio when one is chosen.
void DragKeepingCropRatio(TImgShape& Shape, const TImageShapeHost* Host, int X1, int Y1, int X2, int Y2);

// ---- The live object an object-table row owns (typed, destroyed with the
// row, never copied with its cells).
inline TImgShape* RowShape(const TRow& Row) { return Row.Payload().Get<TImgShape>(); }
inline void SetRowShape(TRow& Row, std::unique_ptr<TImgShape> Shape) {
    Row.Payload().Set<TImgShape>(std::move(Shape));
}
inline std::unique_ptr<TImgShape> TakeRowShape(TRow& Row) { return Row.Payload().Take<TImgShape>(); }

} // namespace varnoti
