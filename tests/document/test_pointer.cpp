// Pointer sequences on a headless document: creating objects by a drag,
// selecting with and without Ctrl, moving, sizing by every handle, rotating,
// guide snapping, and the cursor table. Results are checked in the object
// rows, the live objects and the pixels of the composed picture.

#include "pointer_script.h"

#include "document/ObjectRows.h"
#include "document/ShapeList.h"
#include "document/ShapeProperties.h"
#include "objects/ImageEllipse.h"
#include "objects/ImageRectangle.h"

#include <gtest/gtest.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Tests give positions in picture coordinates to P, and P.View turns them into view coordinates.
// Handle points from CtrPoints are already view coordinates, as the zoom test shows with 10 + 2 *
// 60.
struct PointerFixture : ::testing::Test {
    // The picture sits 10, 40 into the viewport so that view and picture
    // coordinates differ.
    PointerFixture() : F(BlankSource(200, 150), QSize(260, 220)), D(F.Doc), P(F) {
        F.View.SetPictureOffset(QPointF(10, 40));
    }
    // S finds the live object by id through the shape list. Box returns its SRect, the unturned
    // box in picture coordinates, which a rotation leaves unchanged.
    TImgShape* S(int Id) const { return D.ShapeList().ShapeById(Id); }
    QRect Box(int Id) const { return S(Id)->SRect(); }

    // D and P are bound to parts of F in the constructor, so F must be declared before them:
    // members are initialised in declaration order.
    TDocFixture F;
    TImageDraw& D;
    TPointerScript P;
};

// ---------------------------------------------------------------- creating

struct CreateCase {
    // Each case names one kind of object. Fill is the colour given to Create, and Expect is
    // compared within a tolerance of 3 per channel through Near32.
    TShapeType Type;
    TColor Fill;
    QPoint Inside;   // painted by the object
    QPoint Outside;  // inside the box but not painted (ellipse corners), or outside it
    TColor32 Expect; // colour inside
};

class CreateByDrag : public PointerFixture, public ::testing::WithParamInterface<CreateCase> {};

// Dragging from (20, 30) to (79, 69) includes both end pixels, so the box is 60 x 40 and its
// centre is (20 + 60 / 2, 30 + 40 / 2) = (50, 50). Cell 0 of the object row holds the id, cell 1
// the kind as an int, and the row length depends on the kind.
TEST_P(CreateByDrag, RowObjectAndPixels) {
    const CreateCase c = GetParam();
    const int id = P.Create(c.Type, QPoint(20, 30), QPoint(79, 69), c.Fill);
    ASSERT_EQ(D.DT()->ItemCount(), 1);
    const TRow* row = D.DT()->Items(0);
    EXPECT_EQ(row->Items(0)->Value(), id);
    EXPECT_EQ(row->Items(1)->Value(), static_cast<int>(c.Type));
    EXPECT_EQ(row->ItemCount(), ObjectRowLength(c.Type));
    TImgShape* s = S(id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ShapeType(), c.Type);
    // The box holds both pointer positions.
    EXPECT_EQ(s->SRect(), QRect(20, 30, 60, 40));
    EXPECT_EQ(s->CenterPoint(), QPointF(50, 50));
    EXPECT_FALSE(s->Creating());
    EXPECT_TRUE(s->Selected());
    EXPECT_FALSE(D.FShapeCreating);
    EXPECT_EQ(D.FShapeId, id);
    EXPECT_EQ(D.FObjectType, c.Type);
    EXPECT_TRUE(D.Modified());
    EXPECT_TRUE(Near32(P.Px(c.Inside.x(), c.Inside.y()), c.Expect, 3));
    // Each Outside point lies outside the painted area: (81, 50) is past the rectangle's last
    // column 79, (21, 31) is an ellipse corner, and (50, 71) is below the highlight's last row 69.
    EXPECT_EQ(P.Px(c.Outside.x(), c.Outside.y()), kWhite32);
    EXPECT_EQ(P.Px(100, 100), kWhite32);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CreateByDrag,
    ::testing::Values(CreateCase{shRectangle, clRed, QPoint(21, 31), QPoint(81, 50), kRed32},
                      CreateCase{shEllipse, clBlue, QPoint(50, 50), QPoint(21, 31), kBlue32},
                      // The highlight multiplies the white picture by yellow.
                      CreateCase{shHLRect, clYellow, QPoint(21, 31), QPoint(50, 71), 0xFFFFFF00u}));

// The property table holds default rows indexed by kind value, so prop.Items(t) is the default row
// for kind t. Cells from index 2 on must be copied as raw text into the new object row, since
// cells 0 and 1 hold the id and the kind.
TEST_F(PointerFixture, NewObjectsTakeTheDefaultsOfTheirKind) {
    TDataTable prop;
    BuildDefaultPropertyRows(prop, QStringLiteral("Arial"), QStringLiteral("Text"));
    UpgradePropertyTable(prop);
    // The document reads defaults through this pointer, so prop must outlive every CreateShape
    // call below.
    D.FPropDT = &prop;
    for (TShapeType t : {shRectangle, shEllipse, shHLRect}) {
        ASSERT_TRUE(D.CreateShape(t));
        const TRow& def = *prop.Items(t);
        const TRow* row = D.DT()->Items(D.DT()->ItemCount() - 1);
        EXPECT_EQ(row->Items(0)->Value(), D.FShapeId);
        EXPECT_EQ(row->Items(1)->Value(), static_cast<int>(t));
        ASSERT_GE(row->ItemCount(), def.ItemCount());
        for (int i = 2; i < def.ItemCount(); ++i)
            EXPECT_EQ(row->Items(i)->RawText(), def.Items(i)->RawText()) << t << " cell " << i;
        const TImgShape* s = D.FCurrentShape;
        EXPECT_EQ(s->Color(), RowInt(def, ObjCell::Color)) << t;
        EXPECT_EQ(s->FillColor(), RowInt(def, ObjCell::FillColor)) << t;
        EXPECT_EQ(s->Opacity(), RowInt(def, ObjCell::Opacity)) << t;
        EXPECT_EQ(s->StyleId(), RowInt(def, ObjCell::StyleId)) << t;
        EXPECT_EQ(s->OutWidth(), RowInt(def, ObjCell::OutWidth)) << t;
        // Finishing each creation with a drag and CreateShapeOver(false) keeps its row, which is
        // how the loop reaches three rows.
        D.DrawShape(10, 10, 40, 40);
        D.CreateShapeOver(false);
    }
    EXPECT_EQ(D.DT()->ItemCount(), 3);
}

TEST_F(PointerFixture, DragDirectionDoesNotMatter) {
    // The box is normalised from the two points, so dragging up-left gives the same 60 x 40 box.
    const int id = P.Create(shRectangle, QPoint(79, 69), QPoint(20, 30));
    EXPECT_EQ(Box(id), QRect(20, 30, 60, 40));
}

// The larger span becomes the side. The rectangle spans 60 x 20 and becomes 60 x 60. The ellipse
// from (120, 100) to (100, 60) spans 21 x 41 and becomes 41 x 41 at its top-left, (100, 60).
TEST_F(PointerFixture, ShiftDrawsSquaresAnchoredTopLeft) {
    const int r = P.Create(shRectangle, QPoint(10, 10), QPoint(69, 29), clRed, true);
    EXPECT_EQ(Box(r), QRect(10, 10, 60, 60));
    const int e = P.Create(shEllipse, QPoint(120, 100), QPoint(100, 60), clBlue, true);
    EXPECT_EQ(Box(e), QRect(100, 60, 41, 41));
    // The highlight box is not squared.
    const int h = P.Create(shHLRect, QPoint(150, 10), QPoint(189, 19), clYellow, true);
    EXPECT_EQ(Box(h), QRect(150, 10, 40, 10));
}

// FPressSht is cleared before creating. CreateShapeOver(true) cancels: the row, the current
// object, the id, the kind and the modified flag are all reset.
TEST_F(PointerFixture, CancelRemovesTheObjectButNotTheIdItTook) {
    D.FPressSht = false;
    ASSERT_TRUE(D.CreateShape(shRectangle));
    EXPECT_TRUE(D.FShapeCreating);
    EXPECT_TRUE(D.FCurrentShape->Creating());
    int modified = 0;
    // The handler is installed only after CreateShape, so the two notifications counted come from
    // the drag and the cancel.
    D.OnShapeModified = [&](TImageDraw*) { ++modified; };
    D.DrawShape(5, 5, 40, 40);
    D.CreateShapeOver(true);
    EXPECT_EQ(D.DT()->ItemCount(), 0);
    EXPECT_EQ(D.FCurrentShape, nullptr);
    EXPECT_EQ(D.FShapeId, -1);
    EXPECT_EQ(D.FObjectType, shNone);
    EXPECT_FALSE(D.FShapeCreating);
    EXPECT_FALSE(D.Modified());
    EXPECT_EQ(D.ObjectSelectedCount(), 0);
    EXPECT_EQ(modified, 2);
    const int id = P.Create(shRectangle, QPoint(5, 5), QPoint(40, 40));
    // The next object created after the cancel gets id 1.
    EXPECT_EQ(id, 1);
}

// None of these tools makes an object: CreateShape returns false and leaves no creation pending.
TEST_F(PointerFixture, ToolsWithoutObjectsCreateNothing) {
    for (TShapeType t : {shNone, shZoom, shEraser, shFill, shPencil, shHand, shBrush}) {
        EXPECT_FALSE(D.CreateShape(t)) << t;
        EXPECT_FALSE(D.FShapeCreating);
    }
    EXPECT_EQ(D.DT()->ItemCount(), 0);
    // Nothing current: a drag does nothing.
    D.DrawShape(0, 0, 10, 10);
    EXPECT_EQ(D.DT()->ItemCount(), 0);
}

// ---------------------------------------------------------------- selecting

TEST_F(PointerFixture, TheUpperOfTwoOverlappingObjectsIsHit) {
    const int a = P.Create(shRectangle, QPoint(20, 20), QPoint(99, 79), clRed);
    const int b = P.Create(shRectangle, QPoint(60, 50), QPoint(139, 109), clBlue);
    // b was created later and is painted over a, so the shared pixel (80, 60) is blue, and a click
    // there hits b.
    EXPECT_EQ(P.Px(80, 60), kBlue32);
    ASSERT_TRUE(P.Down(QPoint(80, 60)));
    P.Up();
    EXPECT_EQ(D.FShapeId, b);
    EXPECT_TRUE(S(b)->Selected());
    EXPECT_FALSE(S(a)->Selected());
    // Only a's own part hits a.
    ASSERT_TRUE(P.Down(QPoint(30, 30)));
    P.Up();
    EXPECT_EQ(D.FShapeId, a);
    EXPECT_FALSE(S(b)->Selected());
}

// A box from 20 to 99 has its bottom-right handle one past its last pixel, at (100, 80). Once a is
// selected, that point is inside b's body. LocateShape takes the view point first and then the
// picture point.
TEST_F(PointerFixture, AHandleOfTheLowerObjectWinsOverTheUpperBody) {
    const int a = P.Create(shRectangle, QPoint(20, 20), QPoint(99, 79), clRed);
    const int b = P.Create(shRectangle, QPoint(60, 50), QPoint(139, 109), clBlue);
    // Select a: its bottom-right handle (100, 80) lies inside b's body.
    ASSERT_TRUE(P.Down(QPoint(30, 30)));
    P.Up();
    ASSERT_TRUE(S(a)->Selected());
    const QPoint handle = S(a)->CtrPoints()[3];
    EXPECT_EQ(handle, P.View(QPoint(100, 80)));
    ASSERT_TRUE(D.LocateShape(handle.x(), handle.y(), 100, 80));
    EXPECT_EQ(D.FShapeId, a);
    EXPECT_EQ(D.FCurrentShape->CurrentCtrIndex(), 3);
    // A little further in, away from the handle, the body of b wins.
    ASSERT_TRUE(D.LocateShape(P.View(QPoint(110, 90)).x(), P.View(QPoint(110, 90)).y(), 110, 90));
    EXPECT_EQ(D.FShapeId, b);
}

TEST_F(PointerFixture, ClickOnNothingClearsTheSelection) {
    const int a = P.Create(shRectangle, QPoint(20, 20), QPoint(59, 59));
    EXPECT_TRUE(S(a)->Selected());
    // Down returns false when nothing is under the pointer, and the release then clears the
    // selection.
    EXPECT_FALSE(P.Down(QPoint(150, 120)));
    P.Up();
    EXPECT_FALSE(S(a)->Selected());
    EXPECT_EQ(D.FCurrentShape, nullptr);
    EXPECT_EQ(D.ObjectSelectedCount(), 0);
}

TEST_F(PointerFixture, CtrlClicksAddAndRemoveObjects) {
    const int a = P.Create(shRectangle, QPoint(10, 10), QPoint(39, 39));
    const int b = P.Create(shEllipse, QPoint(60, 10), QPoint(89, 39));
    const int c = P.Create(shHLRect, QPoint(110, 10), QPoint(139, 39));
    // The second argument of Down means Ctrl is held: a Ctrl-click toggles the object, while a
    // plain click replaces the selection.
    P.Down(QPoint(20, 20));
    P.Up();
    P.Down(QPoint(75, 25), true);
    P.Up();
    P.Down(QPoint(120, 20), true);
    P.Up();
    EXPECT_TRUE(S(a)->Selected());
    EXPECT_TRUE(S(b)->Selected());
    EXPECT_TRUE(S(c)->Selected());
    EXPECT_EQ(D.ObjectSelectedCount(), 3);
    // A second Ctrl-click takes one away again.
    P.Down(QPoint(75, 25), true);
    P.Up();
    EXPECT_FALSE(S(b)->Selected());
    EXPECT_EQ(D.ObjectSelectedCount(), 2);
    // FSelectedIds keeps the ids of the selected objects, and IndexOf returns a negative value for
    // an absent id.
    EXPECT_GE(D.FSelectedIds->IndexOf(a), 0);
    EXPECT_GE(D.FSelectedIds->IndexOf(c), 0);
    // A plain click keeps only the clicked one.
    P.Down(QPoint(75, 25));
    P.Up();
    EXPECT_EQ(D.ObjectSelectedCount(), 1);
    EXPECT_TRUE(S(b)->Selected());
}

// ---------------------------------------------------------------- moving

TEST_F(PointerFixture, DraggingTheBodyMovesTheObjectAndItsPixels) {
    const int a = P.Create(shRectangle, QPoint(20, 20), QPoint(59, 49));
    // The flag is cleared so that Modified afterwards can only come from the drag.
    D.FModified = false;
    // The drag moves the box by (15, 10): (20, 20, 40, 30) becomes (35, 30, 40, 30), covering
    // 35..74 by 30..59, with centre (55, 45). (72, 57) lies inside the new box and (22, 22) only
    // in the old one.
    P.Drag(QPoint(30, 30), QPoint(45, 40));
    EXPECT_EQ(Box(a), QRect(35, 30, 40, 30));
    EXPECT_EQ(S(a)->CenterPoint(), QPointF(55, 45));
    EXPECT_EQ(P.Px(22, 22), kWhite32);
    EXPECT_EQ(P.Px(72, 57), kRed32);
    EXPECT_TRUE(D.Modified());
}

TEST_F(PointerFixture, DraggingOneOfSeveralSelectedMovesThemAll) {
    const int a = P.Create(shRectangle, QPoint(10, 10), QPoint(39, 39));
    const int b = P.Create(shEllipse, QPoint(60, 10), QPoint(89, 39), clBlue);
    const int c = P.Create(shRectangle, QPoint(110, 10), QPoint(139, 39));
    P.Down(QPoint(20, 20));
    P.Up();
    P.Down(QPoint(75, 25), true);
    P.Up();
    // The drag starts on a, but b moves by the same (5, 40) because it is also selected. c is not
    // selected and keeps its place.
    P.Drag(QPoint(20, 20), QPoint(25, 60));
    EXPECT_EQ(Box(a), QRect(15, 50, 30, 30));
    EXPECT_EQ(Box(b), QRect(65, 50, 30, 30));
    EXPECT_EQ(Box(c), QRect(110, 10, 30, 30)); // not selected
    EXPECT_EQ(P.Px(80, 65), kBlue32);
    EXPECT_EQ(P.Px(75, 25), kWhite32);
}

TEST_F(PointerFixture, AnUnselectedCurrentObjectDoesNotMove) {
    const int a = P.Create(shRectangle, QPoint(10, 10), QPoint(39, 39));
    D.SelectShape(selNone, -1);
    // Making a current without selecting it is not enough: MoveShape leaves it in place.
    D.SetCurrentShapeId(a);
    D.MoveShape(0, 0, 20, 20);
    EXPECT_EQ(Box(a), QRect(10, 10, 30, 30));
}

// ---------------------------------------------------------------- sizing and rotating

struct HandleCase {
    // Derived from the expected boxes: 1 to 4 are the corners clockwise from top-left, 5 and 6 the
    // top and bottom edges, and 7 and 8 the left and right edges.
    int Index;
    QRect Expect; // the box (20, 20)-(80, 60) after dragging the handle by (+10, +5)
};

class ResizeByHandle : public PointerFixture, public ::testing::WithParamInterface<HandleCase> {};

TEST_P(ResizeByHandle, MovesOnlyTheEdgesOfTheHandle) {
    const HandleCase c = GetParam();
    const int a = P.Create(shRectangle, QPoint(20, 20), QPoint(79, 59));
    ASSERT_EQ(Box(a), QRect(20, 20, 60, 40));
    D.FModified = false;
    P.DragHandle(a, c.Index, QPoint(10, 5));
    EXPECT_EQ(Box(a), c.Expect);
    const QRect e = c.Expect;
    // The centre is computed from floating halves. For handle 1 the box (30, 25, 50, 35) gives
    // (55, 42.5).
    EXPECT_EQ(S(a)->CenterPoint(), QPointF(e.x() + e.width() / 2.0, e.y() + e.height() / 2.0));
    // Adjusting is cleared once the handle is released.
    EXPECT_FALSE(S(a)->Adjusting());
    EXPECT_TRUE(D.Modified());
    // The composed picture shows the new box.
    EXPECT_EQ(P.Px(e.x() + 1, e.y() + 1), kRed32);
    EXPECT_EQ(P.Px(e.x() + e.width() - 2, e.y() + e.height() - 2), kRed32);
    EXPECT_EQ(P.Px(e.x() + e.width() + 1, e.y() + e.height() / 2), kWhite32);
}

INSTANTIATE_TEST_SUITE_P(Handles, ResizeByHandle,
                         ::testing::Values(HandleCase{1, QRect(30, 25, 50, 35)}, HandleCase{2, QRect(20, 25, 70, 35)},
                                           HandleCase{3, QRect(20, 20, 70, 45)}, HandleCase{4, QRect(30, 20, 50, 45)},
                                           HandleCase{5, QRect(20, 25, 60, 35)}, HandleCase{6, QRect(20, 20, 60, 45)},
                                           HandleCase{7, QRect(30, 20, 50, 40)}, HandleCase{8, QRect(20, 20, 70, 40)}));

TEST_F(PointerFixture, HandlesAreHitInViewPixelsWhenZoomed) {
    // The scale is set before creating, so the handles are laid out at zoom 2.
    D.SetScale(2.0f);
    const int a = P.Create(shRectangle, QPoint(20, 20), QPoint(59, 39));
    // Handles lie at view = offset + 2 x picture, and the overlay shows them.
    const QPoint v3 = S(a)->CtrPoints()[3];
    EXPECT_EQ(v3, QPoint(10 + 2 * 60, 40 + 2 * 40));
    const TBitmap32 layer = F.View.RenderControlLayer();
    EXPECT_NE(layer.Pixel(v3.x(), v3.y()) >> 24, 0u);
    EXPECT_EQ(layer.Pixel(v3.x() + 20, v3.y() + 20) >> 24, 0u);
    // Two picture pixels beyond the corner are 4 view pixels away at this
    // zoom: neither handle nor body.
    const QPoint near = P.View(QPoint(62, 42));
    EXPECT_FALSE(D.LocateShape(near.x(), near.y(), 62, 42));
    // The drag offset is in picture pixels: the 40 x 20 box grows by (10, 5) to 50 x 25, and (68,
    // 43) falls inside the new box.
    P.DragHandle(a, 3, QPoint(10, 5));
    EXPECT_EQ(Box(a), QRect(20, 20, 50, 25));
    EXPECT_EQ(P.Px(68, 43), kRed32);
}

TEST_F(PointerFixture, AHandleDraggedAcrossTheOppositeEdgeStopsAtTheMinimumSize) {
    const int a = P.Create(shRectangle, QPoint(20, 20), QPoint(119, 69));
    // Moving the top-left handle 200 pixels right would carry the left edge past the last column
    // 119. The box stops there with width 1.
    P.DragHandle(a, 1, QPoint(200, 0));
    EXPECT_EQ(Box(a).x(), 119);
    EXPECT_EQ(Box(a).width(), 1);
}

TEST_F(PointerFixture, ShiftOnACornerKeepsTheRectangleSquare) {
    const int a = P.Create(shRectangle, QPoint(20, 20), QPoint(79, 59));
    // With Shift held, a corner drag of (10, 0) widens the box to 70 and sets the height to match.
    P.DragHandle(a, 3, QPoint(10, 0), true);
    EXPECT_EQ(Box(a), QRect(20, 20, 70, 70));
}

TEST_F(PointerFixture, TheRotationHandleTurnsTheObject) {
    const int a = P.Create(shRectangle, QPoint(20, 20), QPoint(79, 59));
    // The handle sits 30 picture pixels above the top middle.
    EXPECT_EQ(S(a)->CtrPoints()[0], P.View(QPoint(50, -10)));
    // The rotation handle's position gives the rotate cursor. The picture point is the same spot
    // as the view point.
    EXPECT_EQ(D.GetShapeCursor(P.View(QPoint(50, -10)).x(), P.View(QPoint(50, -10)).y(), 50, -10), crRotate);
    // Dragging it to the left of the centre (50, 40) turns the box by 90
    // degrees: 60 x 40 becomes 40 x 60 about the same centre.
    P.DragHandle(a, 0, QPoint(-50, 50));
    EXPECT_FLOAT_EQ(S(a)->Angle(), 90.0f);
    EXPECT_EQ(Box(a), QRect(20, 20, 60, 40));
    // The turned box about centre (50, 40) spans 30..69 by 10..69. (25, 40) and (75, 40) were
    // inside the old box but are now outside.
    EXPECT_EQ(S(a)->RotateRect(), QRect(30, 10, 40, 60));
    EXPECT_EQ(P.Px(35, 65), kRed32);
    EXPECT_EQ(P.Px(25, 40), kWhite32);
    EXPECT_EQ(P.Px(75, 40), kWhite32);
    // Straight up again is angle 0.
    P.DragHandle(a, 0, QPoint(50 - S(a)->PointsA()[0].x(), -10 - S(a)->PointsA()[0].y()));
    EXPECT_FLOAT_EQ(S(a)->Angle(), 0.0f);
    EXPECT_EQ(P.Px(25, 40), kRed32);
}

TEST_F(PointerFixture, HighlightBoxesHaveNoRotationHandle) {
    const int h = P.Create(shHLRect, QPoint(20, 40), QPoint(79, 79), clYellow);
    // (50, 10) is 30 pixels above the top middle, where other kinds have their rotation handle.
    const QPoint v = P.View(QPoint(50, 10));
    EXPECT_FALSE(D.LocateShape(v.x(), v.y(), 50, 10));
    EXPECT_TRUE(S(h)->CtrRect()[0].isNull());
}

// ---------------------------------------------------------------- guides

struct SnapCase {
    int Height;     // of the box, top at 20
    int Dy;         // pointer travel downwards
    int ExpectedTop;
};

class GuideSnap : public PointerFixture, public ::testing::WithParamInterface<SnapCase> {};

// The box's left edge is at 20 and the drag is purely vertical. Only a horizontal guide exists, so
// x must not change.
TEST_P(GuideSnap, HorizontalGuideAtY100) {
    const SnapCase c = GetParam();
    D.FHorzGuidesRow->AddItem(100);
    const int a = P.Create(shRectangle, QPoint(20, 20), QPoint(49, 20 + c.Height - 1));
    P.Drag(QPoint(25, 20), QPoint(25, 20 + c.Dy));
    EXPECT_EQ(Box(a).y(), c.ExpectedTop);
    EXPECT_EQ(Box(a).x(), 20);
}

// Trace for height 40: the bottom edge sits at 20 + 40 = 60. A 26 move puts it at 86, 14 from the
// guide, so it snaps and the top becomes 60. A 21 move leaves it at 81, 19 away, and the top stays
// at 41. For height 10 a 65 move leaves the bottom 5 away, which does not snap, while 66 leaves it
// 4 away and it snaps.
INSTANTIATE_TEST_SUITE_P(
    Cases, GuideSnap,
    ::testing::Values(
        // 40 high: the bottom (60) snaps within 15, not at 19.
        SnapCase{40, 21, 41}, SnapCase{40, 26, 60}, SnapCase{40, 54, 60},
        // The top snaps when the bottom does not.
        SnapCase{40, 70, 100}, SnapCase{40, 94, 100}, SnapCase{40, 96, 116},
        // 60 high: the centre (50) snaps within 11 only.
        SnapCase{60, 38, 58}, SnapCase{60, 40, 70}, SnapCase{60, 52, 70}, SnapCase{60, 62, 82},
        // Small boxes: threshold half the height.
        SnapCase{10, 65, 85}, SnapCase{10, 66, 90}, SnapCase{10, 67, 90}, SnapCase{1, 79, 99}));

TEST_F(PointerFixture, VerticalGuidesAttractLeftAndRightEdges) {
    D.FVertGuidesRow->AddItem(150);
    D.FVertGuidesRow->AddItem(60);
    const int a = P.Create(shRectangle, QPoint(20, 20), QPoint(59, 49));
    // Right edge 60 moved by 4 would be 64: the guide at 150 is too far, the
    // one at 60 holds it.
    P.Drag(QPoint(30, 30), QPoint(34, 30));
    // The box spans 20..59, so its right edge is x + width = 60.
    EXPECT_EQ(Box(a).x(), 20);
    // Moved by 100 the right edge would be at 160, within 15 of 150.
    P.Drag(QPoint(30, 30), QPoint(130, 30));
    EXPECT_EQ(Box(a).x(), 110);
}

TEST_F(PointerFixture, ArrowKeysMoveSelectedObjectsByOnePixel) {
    const int a = P.Create(shRectangle, QPoint(20, 20), QPoint(49, 49));
    const int b = P.Create(shRectangle, QPoint(80, 20), QPoint(109, 49));
    D.SelectShape(selNone, -1);
    S(a)->Select();
    int modified = 0;
    D.OnShapeModified = [&](TImageDraw*) { ++modified; };
    const struct {
        TArrowKey Key;
        QPoint To;
    } steps[] = {{TArrowKey::Left, {19, 20}}, {TArrowKey::Up, {19, 19}}, {TArrowKey::Right, {20, 19}},
                 {TArrowKey::Down, {20, 20}}, {TArrowKey::Down, {20, 21}}};
    // Only a is selected, so each key moves a by one pixel and b keeps its place. Each of the five
    // steps raises one modified notification.
    for (const auto& s : steps) {
        D.MoveShapeByArrowKey(s.Key);
        EXPECT_EQ(Box(a).topLeft(), s.To) << static_cast<int>(s.Key);
    }
    EXPECT_EQ(Box(b).topLeft(), QPoint(80, 20));
    EXPECT_EQ(modified, 5);
    // The shape list is called directly here with a raw key code, and a code that is not an arrow
    // changes nothing.
    D.ShapeList().MoveShapeByArrowKey(65); // not an arrow key
    EXPECT_EQ(Box(a).topLeft(), QPoint(20, 21));
}

// ---------------------------------------------------------------- cursors

struct CursorCase {
    int Index; // handle, -1 the body, -2 nothing
    TCursor Expect;
};

class CursorOverRectangle : public PointerFixture, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(CursorOverRectangle, Table) {
    const CursorCase c = GetParam();
    const int a = P.Create(shRectangle, QPoint(40, 40), QPoint(99, 79));
    QPoint v, p;
    if (c.Index >= 0) {
        // For a handle, the picture point is set far away, so only the view position can produce
        // the cursor.
        v = S(a)->CtrPoints()[static_cast<size_t>(c.Index)];
        p = QPoint(-1000, -1000);
    } else {
        p = c.Index == -1 ? QPoint(70, 60) : QPoint(150, 120);
        v = P.View(p);
    }
    EXPECT_EQ(D.GetShapeCursor(v.x(), v.y(), p.x(), p.y()), c.Expect);
    // An object's handle or body was hit, not a canvas handle, so the canvas index stays 0.
    EXPECT_EQ(D.FCanvasCtrIndex, 0);
}

// Opposite handles share a cursor: corners 1 and 3, corners 2 and 4, top and bottom 5 and 6, left
// and right 7 and 8.
INSTANTIATE_TEST_SUITE_P(Cases, CursorOverRectangle,
                         ::testing::Values(CursorCase{0, 20}, CursorCase{1, -8}, CursorCase{2, -6}, CursorCase{3, -8},
                                           CursorCase{4, -6}, CursorCase{5, -7}, CursorCase{6, -7},
                                           CursorCase{7, -9}, CursorCase{8, -9}, CursorCase{-1, -22},
                                           CursorCase{-2, 100}));

TEST_F(PointerFixture, CursorOfRotatedHandlesFollowsTheEdges) {
    const int a = P.Create(shRectangle, QPoint(40, 40), QPoint(99, 79));
    S(a)->SetAngle(90);
    // The centre, the composed picture and the overlay are refreshed after the turn so that
    // CtrPoints reflects the 90 degree angle.
    S(a)->CalcCenterPoint();
    D.Draw();
    P.Repaint();
    const QPoint top = S(a)->CtrPoints()[5];
    // After a quarter turn the top handle faces sideways, so it gives the left-right sizing
    // cursor.
    EXPECT_EQ(D.GetShapeCursor(top.x(), top.y(), -1000, -1000), crSizeWE);
}

TEST_F(PointerFixture, HandlesCountOnlyWhenExactlyOneObjectIsSelected) {
    const int a = P.Create(shRectangle, QPoint(40, 40), QPoint(99, 79));
    const int b = P.Create(shRectangle, QPoint(140, 40), QPoint(179, 79));
    D.SelectShape(selAll, -1);
    P.Repaint();
    const QPoint v = S(a)->CtrPoints()[0];
    // Handles count only when exactly one object is selected. With two selected, a's rotation
    // handle is not recognised until b is unselected.
    EXPECT_EQ(D.GetShapeCursor(v.x(), v.y(), -1000, -1000), crNoShape);
    S(b)->UnSelect();
    EXPECT_EQ(D.GetShapeCursor(v.x(), v.y(), -1000, -1000), crRotate);
}

TEST_F(PointerFixture, CanvasHandleCursors) {
    P.Repaint(); // lays out the canvas handles
    const TCursor expect[8] = {-8, -6, -8, -6, -7, -7, -9, -9};
    for (int h = 1; h <= 8; ++h) {
        // FCanvasCtrRect is indexed from 0, while FCanvasCtrIndex reports handles numbered from 1.
        const QRect r = D.FCanvasCtrRect[static_cast<size_t>(h - 1)];
        ASSERT_FALSE(r.isEmpty()) << h;
        EXPECT_EQ(D.GetShapeCursor(r.x(), r.y(), -1000, -1000), expect[h - 1]) << h;
        EXPECT_EQ(D.FCanvasCtrIndex, h);
    }
    // View (100, 100) is picture (90, 60) under the (10, 40) offset, a point with no handle, so
    // the canvas index drops back to 0.
    EXPECT_EQ(D.GetShapeCursor(100, 100, 90, 60), crNoShape);
    EXPECT_EQ(D.FCanvasCtrIndex, 0);
}

TEST_F(PointerFixture, GuideCursorsAndIndexes) {
    D.FHorzGuidesRow->AddItem(30);
    D.FHorzGuidesRow->AddItem(70);
    D.FVertGuidesRow->AddItem(50);
    // ViewX and ViewY map picture coordinates to view coordinates, so gy is the view row of the
    // guide at 70.
    const int gy = D.ViewY(70), gx = D.ViewX(50);
    EXPECT_EQ(D.GetShapeCursor(100, gy, 90, 70), crVSplit);
    // The guide at 70 is the second entry of its row, hence index 1. A hit on one kind of guide
    // resets the other kind's index to -1.
    EXPECT_EQ(D.FHorzGuidesIndex, 1);
    EXPECT_EQ(D.FVertGuidesIndex, -1);
    EXPECT_EQ(D.GetShapeCursor(gx, 100, 50, 60), crHSplit);
    EXPECT_EQ(D.FVertGuidesIndex, 0);
    EXPECT_EQ(D.FHorzGuidesIndex, -1);
    // Exactly on the line only.
    EXPECT_EQ(D.GetShapeCursor(100, gy + 1, 90, 71), crNoShape);
    // Locked guides are not picked, and the index is cleared.
    D.FLockGuides = true;
    EXPECT_EQ(D.GetShapeCursor(100, gy, 90, 70), crNoShape);
    EXPECT_EQ(D.FHorzGuidesIndex, -1);
}

TEST_F(PointerFixture, RulerPickModes) {
    D.FRulerEnabled = true;
    D.FRulerP1 = QPoint(20, 100);
    D.FRulerP2 = QPoint(120, 100);
    const struct {
        QPoint At; // picture
        int Mode;
        TCursor Cursor;
    } cases[] = {{{22, 103}, 1, 46}, {{118, 96}, 2, 46}, {{70, 109}, 0, 46}, {{70, 110}, -1, 100}, {{140, 100}, -1, 100}};
    for (const auto& c : cases) {
        const QPoint v = P.View(c.At);
        EXPECT_EQ(D.GetShapeCursor(v.x(), v.y(), c.At.x(), c.At.y()), c.Cursor) << c.At.x();
        EXPECT_EQ(D.FRulerPickMode, c.Mode) << c.At.x();
    }
}

TEST_F(PointerFixture, HiddenAndFixedObjectsAreNeverUnderThePointer) {
    const int a = P.Create(shRectangle, QPoint(20, 20), QPoint(79, 59));
    const int b = P.Create(shRectangle, QPoint(20, 20), QPoint(79, 59), clBlue);
    D.SelectShape(selNone, -1);
    // b lies on top of a, but a fixed object is skipped, so the hit falls through to a.
    S(b)->SetFixed(true);
    const QPoint v = P.View(QPoint(30, 30));
    ASSERT_TRUE(D.LocateShape(v.x(), v.y(), 30, 30));
    EXPECT_EQ(D.FShapeId, a);
    S(a)->SetHided(true);
    EXPECT_FALSE(D.LocateShape(v.x(), v.y(), 30, 30));
    EXPECT_EQ(D.FCurrentShape, nullptr);
    EXPECT_EQ(D.GetShapeCursor(v.x(), v.y(), 30, 30), crNoShape);
    D.SelectShape(selAll, -1);
    // Neither the hidden a nor the fixed b counts when everything is selected.
    EXPECT_EQ(D.ObjectSelectedCount(), 0);
    // The fixed object still paints.
    D.Draw();
    EXPECT_EQ(P.Px(30, 30), kBlue32);
}

} // namespace
