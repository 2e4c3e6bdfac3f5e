// The list of object kinds. Every kind the object table can hold has its
// descriptor here, in TShapeType order; a kind's own code is in its files.
// Kinds whose class is still to come (crop frame, polygon, selection, free
// shape) already carry their traits; their rows are kept without a live
// object until a factory is given.

#include "objects/ShapeKinds.h"

#include "base/Numbers.h"
#include "objects/ImageCrop.h"
#include "objects/ImageEllipse.h"
#include "objects/ImageFreeShape.h"
#include "objects/ImageHLRect.h"
#include "objects/ImageLine.h"
#include "objects/ImageLines.h"
#include "objects/ImagePolygon.h"
#include "objects/ImageRectangle.h"
#include "objects/ImageSelection.h"
#include "objects/ImageSmall.h"
#include "objects/ImageText.h"
#include "tables/RowCells.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace varnoti {

namespace {

// Factory for kind classes built from host and id alone; the type argument is dropped.
template <class T>
std::unique_ptr<TImgShape> Make(TImageShapeHost* Host, int Id, TShapeType) {
    return std::make_unique<T>(Host, Id);
}
// Passes the type on, so one class serves both the Line and the Arrow descriptors.
std::unique_ptr<TImgShape> MakeLine(TImageShapeHost* Host, int Id, TShapeType Type) {
    return std::make_unique<TImgLine>(Host, Id, Type);
}
// Shared by the Text and Callout descriptors, which differ only in the type passed here and in
// their descriptor data.
std::unique_ptr<TImgShape> MakeText(TImageShapeHost* Host, int Id, TShapeType Type) {
    return std::make_unique<TImgText>(Host, Id, nullptr, Type);
}

// Every Lines style template gets outline width 5, whatever its position in the list.
void LinesStyleCells(TRow& Row, int) { SetRowText(Row, ObjCell::OutWidth, QStringLiteral("5")); }

// Default-row cells shared by the outlined kinds.
#define OUTLINED_DEFAULTS {14, "255"}, {16, "255"}, {18, "2"}, {19, "0"}, {20, "-1"}, {24, "0"}

// The plain handle set: outside squares and no ratio lock. ShapeHandlesOf also returns it for
// types without a kind, and it lives at namespace scope, so the reference stays valid.
constexpr TShapeHandles kOutside{};
constexpr TShapeHandles kRotatable{.Layout = THandleLayout::Rotatable};


// Kinds by TShapeType ordinal (null for the tools).
const std::array<const TShapeKind*, ShapeTypeCount>& KindsByType() {
    // Built once on the first lookup. Each kind is placed at its own Type ordinal, so lookups do
    // not depend on the order of ShapeKinds(). Ordinals no kind claims stay null, and
    // FindShapeKind reports null for those tools.
    static const std::array<const TShapeKind*, ShapeTypeCount> byType = [] {
        std::array<const TShapeKind*, ShapeTypeCount> a{};
        for (const TShapeKind* k : ShapeKinds()) a[static_cast<size_t>(k->Type)] = k;
        return a;
    }();
    return byType;
}

} // namespace

// Every descriptor is a function-local static, so the pointers handed out stay valid for the rest
// of the program.
const std::vector<const TShapeKind*>& ShapeKinds() {
    // Built on first use, so no other file's static objects depend on the
    // order in which files are initialised.
    static const TShapeKind kCrop{
        .Type = shCrop, .Name = "Crop", .RowLength = ObjCell::ShortLength,
        .Create = &Make<TImgCrop>,
        .DefaultCells = {{19, "0"}, {24, "0"}},
        .StyleIds = {0, 1},
        .Handles = {.Ratio = TRatioLock::Document},
        .ShowsSize = true, .Counts = TObjectCount::None, .StaysOnTop = true, .Composed = false,
        .HandlesWhileDrawn = true, .SelectedWhenDrawn = true, .Redraw = TRedrawRule::Whole,
        .Dragged = &DragKeepingCropRatio,
    };

    // Differs from Line only in type and in offering style ids 0..14 instead of 0..11. Both use
    // the same class, cell reader and writer, keys and drag steps.
    static const TShapeKind kArrow{
        .Type = shArrow, .Name = "Arrow", .RowLength = ObjCell::LongLength,
        .Create = &MakeLine, .WriteCells = &WriteLineCells, .ReadCells = &ReadLineCells,
        .DefaultCells = {OUTLINED_DEFAULTS},
        .StyleIds = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
        .Handles = kOutside,
        .Counts = TObjectCount::Vector, .Composed = true, .SelectedWhenDrawn = true, .StyleGroupsOfThree = true,
        .Redraw = TRedrawRule::WholeWhileBusy, .FinishedDrawing = fsRectFromPoints, .FinishedAdjusting = fsRectFromPoints,
        .Keys = LineKeys(),
        .Created = &LineCreated, .Dragged = &LineDragged,
    };

    // Style ids are listed out of numeric order because the list order is the order offered. The
    // rectangle shares its cell code, Created step and Shift-square drag with the ellipse.
    static const TShapeKind kRectangle{
        .Type = shRectangle, .Name = "Rectangle", .RowLength = ObjCell::LongLength,
        .Create = &Make<TImgRectangle>, .WriteCells = &WriteStylePointCells, .ReadCells = &ReadStylePointCells,
        .DefaultCells = {OUTLINED_DEFAULTS},
        .StyleIds = {0, 1, 3, 6, 4, 2, 7, 5, 8, 9, 10, 11},
        .Handles = kRotatable,
        .ShowsSize = true, .ShowsAngle = true, .Counts = TObjectCount::Vector, .Composed = true,
        .SelectedWhenDrawn = true, .Redraw = TRedrawRule::Partial,
        .Created = &StylePointShapeCreated, .Dragged = &DragSquareWithShift,
    };

    // Its default cells are OUTLINED_DEFAULTS except cell 18, which is 3 instead of 2. With no
    // adjusting steps, the box is not recomputed after the stroke is adjusted.
    static const TShapeKind kLines{
        .Type = shLines, .Name = "Lines", .RowLength = ObjCell::LongLength,
        .Create = &Make<TImgLines>, .WriteCells = &WriteLinesCells, .ReadCells = &ReadLinesCells,
        .DefaultCells = {{14, "255"}, {16, "255"}, {18, "3"}, {19, "0"}, {20, "-1"}, {24, "0"}},
        .StyleIds = {0, 1, 2, 3}, .StyleCells = &LinesStyleCells,
        .Handles = kOutside,
        .ShowsSize = true, .Counts = TObjectCount::Vector, .Composed = true,
        // A pencil stroke is not selected after drawing.
        .SelectedWhenDrawn = false, .Redraw = TRedrawRule::WholeWhileBusy,
        .FinishedDrawing = fsRectFromPoints | fsPointRatios, .FinishedAdjusting = fsNone,
        .Created = &LinesCreated, .Dragged = &LinesDragged, .Finished = &LinesFinished,
    };

    static const TShapeKind kLine{
        .Type = shLine, .Name = "Line", .RowLength = ObjCell::LongLength,
        .Create = &MakeLine, .WriteCells = &WriteLineCells, .ReadCells = &ReadLineCells,
        .DefaultCells = {OUTLINED_DEFAULTS},
        .StyleIds = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
        .Handles = kOutside,
        .Counts = TObjectCount::Vector, .Composed = true, .SelectedWhenDrawn = true, .StyleGroupsOfThree = true,
        .Redraw = TRedrawRule::WholeWhileBusy, .FinishedDrawing = fsRectFromPoints, .FinishedAdjusting = fsRectFromPoints,
        .Keys = LineKeys(),
        .Created = &LineCreated, .Dragged = &LineDragged,
    };

    // Has no style ids, cell reader or writer, or Created or Dragged step. While drawn it
    // therefore takes the plain box of the two points, and only its shared look cells reach the
    // row.
    static const TShapeKind kSmall{
        .Type = shSmall, .Name = "Picture", .RowLength = ObjCell::LongLength,
        .Create = &Make<TImgSmall>,
        .DefaultCells = {{16, "255"}, {19, "0"}, {24, "0"}},
        .Handles = {.Layout = THandleLayout::Rotatable, .CornersOnly = true, .Ratio = TRatioLock::Shift},
        .ShowsSize = true, .ShowsAngle = true, .Counts = TObjectCount::Bitmap, .Composed = true,
        .SelectedWhenDrawn = true, .Redraw = TRedrawRule::Partial,
    };

    // Text and Callout share the same key, text-key and paste-cell tables; they differ in default
    // cells, style ids and StyleCells.
    static const TShapeKind kText{
        .Type = shText, .Name = "Text", .RowLength = ObjCell::LongLength,
        .Create = &MakeText, .WriteCells = &WriteTextCells, .ReadCells = &ReadTextCells,
        .DefaultCells = {{16, "255"}, {17, "0"}, {18, "3"}, {19, "0"}, {24, "0"}},
        .StyleIds = {0, 1, 4, 5, 2, 3}, .StyleCells = &TextStyleCells,
        .Handles = {.Layout = THandleLayout::Rotatable, .Framed = true},
        .ShowsSize = true, .ShowsAngle = true, .Counts = TObjectCount::Vector, .TakesText = true, .Composed = true,
        .SelectedWhenDrawn = true, .Redraw = TRedrawRule::Partial,
        .Keys = TextKeys(), .TextKeys = TextStringKeys(), .PasteCells = TextPasteCells(),
        .Created = &TextCreated,
    };

    static const TShapeKind kPolygon{
        .Type = shPolygon, .Name = "Polygon", .RowLength = ObjCell::LongLength,
        .Create = &Make<TImgPolygon>, .WriteCells = &WritePolygonCells, .ReadCells = &ReadPolygonCells,
        .DefaultCells = {OUTLINED_DEFAULTS},
        .StyleIds = {0, 5, 1, 8, 9, 2, 3, 10, 11, 12, 6, 4, 7, 13, 14},
        .Handles = kOutside,
        .Counts = TObjectCount::Vector, .Composed = true, .SelectedWhenDrawn = true,
        // The polygon reports the area of its vertices and rubber band.
        .Redraw = TRedrawRule::Partial, .FinishedDrawing = fsRectFromPoints, .FinishedAdjusting = fsRectFromPoints,
        .Created = &PolygonCreated, .Dragged = &PolygonDragged, .Finished = &PolygonFinished,
    };

    // A short row with no style list and no kind cells: it is described wholly by its default
    // cells and the shared cells.
    static const TShapeKind kHLRect{
        .Type = shHLRect, .Name = "Highlight", .RowLength = ObjCell::ShortLength,
        .Create = &Make<TImgHLRect>,
        .DefaultCells = {{15, "4259839"}, {16, "255"}, {19, "0"}, {21, "-1"}, {24, "0"}},
        .Handles = kOutside,
        .ShowsSize = true, .Counts = TObjectCount::Vector, .Composed = true, .SelectedWhenDrawn = true,
        .Redraw = TRedrawRule::Partial,
    };

    static const TShapeKind kCallout{
        .Type = shCallout, .Name = "Callout", .RowLength = ObjCell::LongLength,
        .Create = &MakeText, .WriteCells = &WriteTextCells, .ReadCells = &ReadTextCells,
        .DefaultCells = {{14, "901312"}, {15, "8454143"}, {16, "255"}, {18, "2"}, {19, "0"}, {20, "-1"}, {21, "-1"},
                         {24, "0"}},
        .StyleIds = {0, 1, 2, 4, 3, 5, 8, 9, 11, 6, 7, 10}, .StyleCells = &CalloutStyleCells,
        .Handles = {.Layout = THandleLayout::Rotatable, .Framed = true},
        .ShowsSize = true, .ShowsAngle = true, .Counts = TObjectCount::Vector, .TakesText = true, .Composed = true,
        .SelectedWhenDrawn = true, .Redraw = TRedrawRule::Partial,
        .Keys = TextKeys(), .TextKeys = TextStringKeys(), .PasteCells = TextPasteCells(),
        .Created = &TextCreated,
    };

    // Short row, kept last like the crop frame, and excluded from the document's counts. Only its
    // drawing end recomputes the box from points.
    static const TShapeKind kSelection{
        .Type = shSelection, .Name = "Selection", .RowLength = ObjCell::ShortLength,
        .Create = &Make<TImgSelection>, .WriteCells = &WriteSelectionCells, .ReadCells = &ReadSelectionCells,
        .DefaultCells = {{16, "255"}, {19, "0"}, {24, "0"}},
        .Handles = kOutside,
        .ShowsSize = true, .Counts = TObjectCount::None, .StaysOnTop = true, .Composed = true,
        // Whole while drawn (the rubber band and its label lie beyond the box);
        // a move repaints the floating pixels and the ants only.
        .HandlesWhileDrawn = true, .SelectedWhenDrawn = true, .Redraw = TRedrawRule::WholeWhileBusy,
        .FinishedDrawing = fsRectFromPoints,
        .Dragged = &SelectionDragged,
    };

    static const TShapeKind kEllipse{
        .Type = shEllipse, .Name = "Ellipse", .RowLength = ObjCell::LongLength,
        .Create = &Make<TImgEllipse>, .WriteCells = &WriteStylePointCells, .ReadCells = &ReadStylePointCells,
        .DefaultCells = {OUTLINED_DEFAULTS},
        .StyleIds = {0, 1, 2, 3},
        .Handles = kRotatable,
        .ShowsSize = true, .ShowsAngle = true, .Counts = TObjectCount::Vector, .Composed = true,
        .SelectedWhenDrawn = true, .Redraw = TRedrawRule::Partial,
        .Created = &StylePointShapeCreated, .Dragged = &DragSquareWithShift,
    };

    // The only kind with skew arrows in control mode 4. It recomputes the box and point ratios
    // after both drawing and adjusting.
    static const TShapeKind kFreeShape{
        .Type = shFreeShape, .Name = "FreeShape", .RowLength = ObjCell::LongLength,
        .Create = &Make<TImgFreeShape>, .WriteCells = &WriteFreeShapeCells, .ReadCells = &ReadFreeShapeCells,
        .DefaultCells = {{14, "255"}, {15, "901312"}, {16, "255"}, {18, "2"}, {19, "0"}, {20, "-1"}, {21, "0"},
                         {24, "0"}},
        .Handles = {.Layout = THandleLayout::Rotatable, .SkewInMode4 = true},
        .Counts = TObjectCount::Vector, .Composed = true, .HandlesWhileDrawn = true, .SelectedWhenDrawn = true,
        // Its painted bounds follow the nodes even while the box lags behind.
        .Redraw = TRedrawRule::Partial, .FinishedDrawing = fsRectFromPoints | fsPointRatios,
        .FinishedAdjusting = fsRectFromPoints | fsPointRatios,
        .Created = &FreeShapeCreated, .Dragged = &FreeShapeDragged, .Finished = &FreeShapeFinished,
    };

    static const std::vector<const TShapeKind*> kinds = {
        &kCrop, &kArrow, &kRectangle, &kLines, &kLine, &kSmall, &kText, &kPolygon,
        &kHLRect, &kCallout, &kSelection, &kEllipse, &kFreeShape,
    };
    return kinds;
}

#undef OUTLINED_DEFAULTS

// Bounds are checked before indexing, so negative or too large values return null as tools do.
const TShapeKind* FindShapeKind(int ShapeType) {
    if (ShapeType < 0 || ShapeType >= ShapeTypeCount) return nullptr;
    return KindsByType()[static_cast<size_t>(ShapeType)];
}

bool IsObjectShapeType(int t) { return FindShapeKind(t) != nullptr; }

// Both possible results have static storage, so callers may keep the returned reference.
const TShapeHandles& ShapeHandlesOf(int ShapeType) {
    const TShapeKind* k = FindShapeKind(ShapeType);
    return k ? k->Handles : kOutside;
}

int ObjectRowLength(int ShapeType) {
    const TShapeKind* k = FindShapeKind(ShapeType);
    return k ? k->RowLength : ObjCell::ShortLength;
}

// Passes the requested type on, which is how MakeLine and MakeText learn which kind they build.
// Unknown types and kinds without a factory both return null.
std::unique_ptr<TImgShape> CreateShapeOfType(TImageShapeHost* Host, int ShapeType, int Id) {
    const TShapeKind* k = FindShapeKind(ShapeType);
    if (!k || !k->Create) return nullptr;
    return k->Create(Host, Id, static_cast<TShapeType>(ShapeType));
}

// The square keeps the normalised box's top-left, not the press point. A press at (10,10) dragged
// to (4,20) gives the box (4,10) of 7 x 11, and with Shift the square is (4,10) of 11 x 11,
// reaching x 14, right of the press. A null host never squares.
void DragSquareWithShift(TImgShape& Shape, const TImageShapeHost* Host, int X1, int Y1, int X2, int Y2) {
    QRect r = RectFromPoints(X1, Y1, X2, Y2);
    if (Host && Host->PressSht()) {
        const int side = std::max(r.width(), r.height());
        r = QRect(r.x(), r.y(), side, side);
    }
    Shape.SetSRect(r);
}

// A null host, a rate of -1, or a rate that is not positive and finite leaves the plain box.
// Otherwise the height follows the inclusive width: X1 0 and X2 99 give w 100, and rate 2 gives h
// 50. Y2 is then placed 49 rows below Y1, or above it when the drag is level or upward, so the box
// spans exactly 50 rows.
void DragKeepingCropRatio(TImgShape& Shape, const TImageShapeHost* Host, int X1, int Y1, int X2, int Y2) {
    const float rate = Host ? Host->CropFixedRate() : -1.0f;
    if (rate != -1.0f && rate > 0 && std::isfinite(rate)) {
        const int w = std::abs(X2 - X1) + 1;
        const int h = Round(w / static_cast<double>(rate));
        Y2 = Y2 <= Y1 ? Y1 - h + 1 : Y1 + h - 1;
    }
    Shape.SetSRect(RectFromPoints(X1, Y1, X2, Y2));
}

} // namespace varnoti
