// The object list as commands see it: ids and names, selection modes and
// their notifications, reordering, alignment, deletion, whole-document
// shifts, sizes, crop ratios, rows added from text, and the wand's colour
// rule.

#include "pointer_script.h"

#include "document/ShapeList.h"
#include "objects/ImageRectangle.h"
#include "objects/ImageSmall.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// A plain box whose click selects it as every object's does.
class TClickShape : public TTestShape {
public:
    using TTestShape::TTestShape;
    // Forwards to TImgShape::Click so that ClickShape goes through the common selection code for
    // these test boxes.
    void Click() override { TImgShape::Click(); }
};

struct ListFixture : ::testing::Test {
    // F, the 200 by 150 picture in a 220 by 170 view, is declared first, so it is built before D
    // refers to its document and before P drives it.
    ListFixture() : F(BlankSource(200, 150), QSize(220, 170)), D(F.Doc), P(F) {}

    // Adds a test object (a plain box) with the next id, as a row of its own.
    int Add(TShapeType Type, QRect Box, TColor32 Fill = 0xFFFF0000u) {
        // Takes the counter's next id and then sets the counter cell to id + 1, so successive
        // calls give 0, 1, 2, ... as P.Create does.
        const int id = D.ShapeList().NextShapeId();
        D.AddShapeRow(std::make_unique<TClickShape>(&D, id, Type, Box, Fill));
        D.DT()->Props(NextShapeIdCell)->SetValue(id + 1);
        return id;
    }
    TImgShape* S(int Id) const { return D.ShapeList().ShapeById(Id); }
    // Ids of the rows from the first (lowest) to the last.
    std::vector<int> Order() const {
        std::vector<int> out;
        // Cell 0 of each row is the object's id, so this lists the stacking order from the bottom
        // row up.
        for (int i = 0; i < D.DT()->ItemCount(); ++i) out.push_back(D.DT()->Items(i)->Items(0)->Value());
        return out;
    }

    TDocFixture F;
    TImageDraw& D;
    TPointerScript P;
};

// ---------------------------------------------------------------- ids and names

TEST_F(ListFixture, IdsKeepIncreasingAndSurviveDeletion) {
    // Ids come from the counter cell: three objects take 0, 1 and 2 and leave the counter at 3.
    const int a = P.Create(shRectangle, QPoint(10, 10), QPoint(29, 29));
    const int b = P.Create(shEllipse, QPoint(40, 10), QPoint(59, 29));
    const int c = P.Create(shHLRect, QPoint(70, 10), QPoint(89, 29));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(D.DT()->Props(NextShapeIdCell)->Value(), 3);
    D.SelectShape(selNone, -1);
    S(c)->Select();
    D.DeleteShapes(nullptr);
    EXPECT_EQ(D.DT()->ItemCount(), 2);
    // The id of the deleted object is not given again.
    EXPECT_EQ(P.Create(shRectangle, QPoint(10, 40), QPoint(29, 59)), 3);
    EXPECT_EQ(D.DT()->Props(NextShapeIdCell)->Value(), 4);
}

TEST_F(ListFixture, DamagedCounterNeverRepeatsAnId) {
    Add(shRectangle, QRect(0, 0, 5, 5));
    // The only row now has id 7; an empty, non-numeric, too-low (3) or negative counter is
    // overridden by the highest id + 1, which is 8.
    D.DT()->Items(0)->Items(0)->SetValue(7);
    for (const char* text : {"", "abc", "3", "-5"}) {
        D.DT()->Props(NextShapeIdCell)->SetText(QString::fromLatin1(text));
        EXPECT_EQ(D.ShapeList().NextShapeId(), 8) << text;
    }
    // A counter above every id is used as it stands.
    D.DT()->Props(NextShapeIdCell)->SetText(QStringLiteral("12"));
    EXPECT_EQ(D.ShapeList().NextShapeId(), 12);
}

TEST_F(ListFixture, NamesAreComparedExactly) {
    const int a = Add(shRectangle, QRect(0, 0, 5, 5));
    const int b = Add(shSmall, QRect(0, 0, 5, 5));
    // Rows from Add have two cells, so one is appended to make cell 2, the name, exist before it
    // is set.
    D.DT()->Items(0)->AddItem(QString());
    D.DT()->Items(0)->Items(2)->SetText(QStringLiteral("Box, big"));
    D.DT()->Items(1)->AddItem(QString());
    D.DT()->Items(1)->Items(2)->SetText(QStringLiteral("Watermark"));
    EXPECT_EQ(D.GetShapeIdByName(QStringLiteral("Watermark")), b);
    EXPECT_EQ(D.GetShapeByName(QStringLiteral("Watermark")), S(b));
    EXPECT_EQ(D.GetShapeIdByName(QStringLiteral("watermark")), -1);
    EXPECT_EQ(D.GetShapeByName(QStringLiteral("watermark")), nullptr);
    EXPECT_EQ(D.GetShapeIdByName(QStringLiteral("Box, big")), a);
    // The empty name never matches, not even rows whose name cell is missing or empty.
    EXPECT_EQ(D.GetShapeIdByName(QString()), -1);
}

TEST_F(ListFixture, CurrentObjectById) {
    const int a = Add(shRectangle, QRect(0, 0, 5, 5));
    const int b = Add(shEllipse, QRect(0, 0, 5, 5));
    // Setting the current id also sets the current object pointer and FObjectType from that row;
    // -1 clears all three.
    D.SetCurrentShapeId(b);
    EXPECT_EQ(D.FShapeId, b);
    EXPECT_EQ(D.FCurrentShape, S(b));
    EXPECT_EQ(D.FObjectType, shEllipse);
    D.SetCurrentShapeId(-1);
    EXPECT_EQ(D.FShapeId, -1);
    EXPECT_EQ(D.FCurrentShape, nullptr);
    EXPECT_EQ(D.FObjectType, shNone);
    D.SetCurrentShapeId(a);
    // Since a was current first, this shows that an unknown id clears the pointer instead of
    // keeping the previous object.
    D.SetCurrentShapeId(99); // no such row: cleared, not left pointing at a
    EXPECT_EQ(D.FCurrentShape, nullptr);
    EXPECT_FALSE(D.IsSelected(99));
}

// ---------------------------------------------------------------- selection modes

TEST_F(ListFixture, CommandSelectionModes) {
    const int r1 = Add(shRectangle, QRect(0, 0, 5, 5));
    const int e1 = Add(shEllipse, QRect(0, 0, 5, 5));
    const int r2 = Add(shRectangle, QRect(0, 0, 5, 5));
    const int fx = Add(shRectangle, QRect(0, 0, 5, 5));
    S(fx)->SetFixed(true);
    const int crop = Add(shCrop, QRect(0, 0, 50, 50));

    // selAll skips the fixed object; the crop frame is selected but not counted, so 3 of the 4
    // selected objects count.
    D.SelectShape(selAll, -1);
    for (int id : {r1, e1, r2, crop}) EXPECT_TRUE(D.IsSelected(id)) << id;
    EXPECT_FALSE(D.IsSelected(fx));
    EXPECT_EQ(D.ShapeSelectedCount(), 3); // the crop frame does not count

    // selSame selects every non-fixed object of the given object's type and unselects the rest:
    // one ellipse, then both non-fixed rectangles.
    D.SelectShape(selSame, e1);
    EXPECT_TRUE(D.IsSelected(e1));
    for (int id : {r1, r2, crop}) EXPECT_FALSE(D.IsSelected(id)) << id;
    D.SelectShape(selSame, r2);
    EXPECT_TRUE(D.IsSelected(r1));
    EXPECT_TRUE(D.IsSelected(r2));
    EXPECT_FALSE(D.IsSelected(e1));
    EXPECT_FALSE(D.IsSelected(fx));

    // Modes that are no command change nothing.
    for (TSelectMode m : {selInvert, selOne, selOneInvert, selMulti}) {
        D.SelectShape(m, e1);
        EXPECT_TRUE(D.IsSelected(r1));
        EXPECT_FALSE(D.IsSelected(e1));
    }

    // selNone keeps the crop frame selected and the current object when it
    // is the crop frame.
    S(crop)->Select();
    D.SetCurrentShapeId(crop);
    D.SelectShape(selNone, -1);
    EXPECT_EQ(D.ObjectSelectedCount(), 1);
    EXPECT_TRUE(D.IsSelected(crop));
    EXPECT_EQ(D.FShapeId, crop);
    D.SetCurrentShapeId(r1);
    D.SelectShape(selNone, -1);
    EXPECT_EQ(D.FShapeId, -1);
}

TEST_F(ListFixture, ClickSelectionModes) {
    const int a = Add(shRectangle, QRect(0, 0, 5, 5));
    const int b = Add(shRectangle, QRect(0, 0, 5, 5));
    const int c = Add(shRectangle, QRect(0, 0, 5, 5));
    // selOne selects a alone, selMulti adds b, and selOneInvert toggles just the clicked object: b
    // off, c on, a kept.
    D.ClickShape(selOne, a);
    D.ClickShape(selMulti, b);
    EXPECT_EQ(D.ObjectSelectedCount(), 2);
    D.ClickShape(selOneInvert, b);
    EXPECT_FALSE(D.IsSelected(b));
    D.ClickShape(selOneInvert, c);
    EXPECT_TRUE(D.IsSelected(c));
    EXPECT_TRUE(D.IsSelected(a));
    // The command modes do nothing as clicks; b stays unselected for each of them.
    for (TSelectMode m : {selNone, selAll, selInvert, selSame}) {
        D.ClickShape(m, b);
        EXPECT_FALSE(D.IsSelected(b)) << m;
    }
    // selOne leaves b as the only selected object and makes it current.
    D.ClickShape(selOne, b);
    EXPECT_EQ(D.ObjectSelectedCount(), 1);
    EXPECT_TRUE(D.IsSelected(b));
    EXPECT_EQ(D.FShapeId, b);
}

TEST_F(ListFixture, SelectionNotificationsOnlyOnChange) {
    const int a = Add(shRectangle, QRect(0, 0, 5, 5));
    const int b = Add(shRectangle, QRect(0, 0, 5, 5));
    int selected = 0, modified = 0;
    D.OnShapeSelected = [&](TImageDraw*) { ++selected; };
    D.OnShapeModified = [&](TImageDraw*) { ++modified; };
    // OnShapeSelected fires only when the set of selected objects changes; a second selAll with
    // everything already selected is silent.
    D.SelectShape(selAll, -1);
    EXPECT_EQ(selected, 1);
    D.SelectShape(selAll, -1); // nothing changed
    EXPECT_EQ(selected, 1);
    // One selected object becomes current only when asked.
    S(a)->UnSelect();
    D.SetCurrentShapeId(-1);
    // With false the one remaining selected object, b, is not made current, though the unselect of
    // a still notifies.
    D.ShapeSelectStateChanged(false);
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(D.FCurrentShape, nullptr);
    S(a)->Select();
    S(a)->UnSelect(); // changed back and forth: still a change
    // With true the one selected object, b, becomes current.
    D.ShapeSelectStateChanged(true);
    EXPECT_EQ(selected, 3);
    EXPECT_EQ(D.FShapeId, b);
    // A selection as the one selected, current object reports a modification.
    const int sel = Add(shSelection, QRect(0, 0, 5, 5));
    D.SelectShape(selNone, -1);
    S(sel)->Select();
    // The shSelection object as the only selected and current object fires OnShapeModified once.
    D.ShapeSelectStateChanged(true);
    EXPECT_EQ(D.FShapeId, sel);
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(selected, 4); // the selNone step
}

// ---------------------------------------------------------------- order

enum TOrderOp { opFront, opForward, opBackward, opBack };

// Runs the reorder command for Op on the document's selected objects.
void RunOrder(TImageDraw& D, TOrderOp Op) {
    switch (Op) {
    case opFront: D.BringToFront(); break;
    case opForward: D.BringForward(); break;
    case opBackward: D.SendBackward(); break;
    case opBack: D.SendToBack(); break;
    }
}

struct OrderCase {
    const char* Name;
    TOrderOp Op;
    std::vector<int> Selected; // positions in A, B, C, D (ids 0..3)
    std::vector<int> Expect;
};

class Reorder : public ListFixture, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(Reorder, KeepsTheSelectedInTheirOrder) {
    const OrderCase c = GetParam();
    // Boxes at x 10, 20, 30 and 40, each 40 wide, all cover x 40..49; each row gets its own colour
    // from 0x40 * (id + 1) so the top one can be told apart.
    for (int i = 0; i < 4; ++i) Add(shRectangle, QRect(10 + 10 * i, 10, 40, 40), 0xFF000000u | (0x40u * (i + 1)));
    for (int id : c.Selected) S(id)->Select();
    int changes = 0;
    D.OnChanged = [&](TImageDraw*) { ++changes; };
    RunOrder(D, c.Op);
    EXPECT_EQ(Order(), c.Expect);
    // OnChanged fires at least once exactly when the order differs from 0, 1, 2, 3.
    EXPECT_EQ(changes > 0, Order() != std::vector<int>({0, 1, 2, 3}));
    // The composed picture paints in the new order: the last row's colour
    // shows where all four overlap.
    D.Draw();
    const int top = c.Expect.back();
    // (45, 20) lies in all four boxes, so it must show the colour of the row that now ends the
    // order.
    EXPECT_EQ(P.Px(45, 20), 0xFF000000u | (0x40u * (top + 1)));
}

// Selected objects move as a block keeping their relative order: front with {1, 3} gives 0, 2, 1,
// 3, and forward with {0, 1} swaps the block with 2 to give 2, 0, 1, 3; a block already at the top
// or bottom stays.
INSTANTIATE_TEST_SUITE_P(
    Ops, Reorder,
    ::testing::Values(OrderCase{"front", opFront, {1, 3}, {0, 2, 1, 3}},
                      OrderCase{"back", opBack, {1, 3}, {1, 3, 0, 2}},
                      OrderCase{"front2", opFront, {0, 1}, {2, 3, 0, 1}},
                      OrderCase{"back2", opBack, {2, 3}, {2, 3, 0, 1}},
                      OrderCase{"forward", opForward, {0}, {1, 0, 2, 3}},
                      OrderCase{"forward2", opForward, {1, 3}, {0, 2, 1, 3}},
                      OrderCase{"forward3", opForward, {0, 1}, {2, 0, 1, 3}},
                      OrderCase{"forward_top", opForward, {2, 3}, {0, 1, 2, 3}},
                      OrderCase{"backward", opBackward, {3}, {0, 1, 3, 2}},
                      OrderCase{"backward2", opBackward, {1, 3}, {1, 0, 3, 2}},
                      OrderCase{"backward_bottom", opBackward, {0, 1}, {0, 1, 2, 3}},
                      OrderCase{"none", opFront, {}, {0, 1, 2, 3}}),
    [](const ::testing::TestParamInfo<OrderCase>& i) { return std::string(i.param.Name); });

TEST_F(ListFixture, ReorderNeedsTwoEditableObjects) {
    const int a = Add(shRectangle, QRect(0, 0, 5, 5));
    const int b = Add(shRectangle, QRect(0, 0, 5, 5));
    const int h = Add(shRectangle, QRect(0, 0, 5, 5));
    S(b)->SetFixed(true);
    S(h)->SetHided(true);
    // Only a is both selected and editable; with b fixed and h hidden each command leaves the
    // order and the modified flag alone.
    S(a)->Select();
    for (TOrderOp op : {opFront, opForward, opBack, opBackward}) {
        RunOrder(D, op);
        EXPECT_EQ(Order(), std::vector<int>({a, b, h}));
    }
    EXPECT_FALSE(D.Modified());
}

TEST_F(ListFixture, FixedRowsStayAndTheCropFrameStaysOnTop) {
    const int a = Add(shRectangle, QRect(0, 0, 5, 5));
    const int b = Add(shRectangle, QRect(0, 0, 5, 5));
    const int c = Add(shRectangle, QRect(0, 0, 5, 5));
    const int d = Add(shRectangle, QRect(0, 0, 5, 5));
    const int crop = Add(shCrop, QRect(0, 0, 50, 50));
    S(c)->SetFixed(true);
    S(a)->Select();
    S(crop)->Select();
    // a moves up to just below the crop frame, which keeps the top row even though it is selected
    // too.
    D.BringToFront();
    EXPECT_EQ(Order(), std::vector<int>({b, c, d, a, crop}));
    EXPECT_TRUE(D.CropExists());
    D.BringForward(); // a sits just below the crop frame already
    EXPECT_EQ(Order(), std::vector<int>({b, c, d, a, crop}));
    // Sending to back moves a to the bottom; the crop frame stays on top.
    D.SendToBack();
    EXPECT_EQ(Order(), std::vector<int>({a, b, c, d, crop}));
    // b swaps with the fixed row above it; the block of selected and fixed
    // rows at the top stays.
    S(a)->UnSelect();
    S(b)->Select();
    D.BringForward();
    EXPECT_EQ(Order(), std::vector<int>({a, c, b, d, crop}));
    S(d)->SetFixed(true);
    D.BringForward();
    EXPECT_EQ(Order(), std::vector<int>({a, c, b, d, crop}));
    EXPECT_TRUE(D.CropExists());
}

// ---------------------------------------------------------------- alignment

struct AlignCase {
    int Mode;
    std::vector<QPoint> Expect; // top-left of the three boxes
};

class Align : public ListFixture, public ::testing::WithParamInterface<AlignCase> {};

// The three selected boxes are aligned against their union while the unselected fourth box stays
// at (150, 120).
TEST_P(Align, SelectedBoxesAgainstTheirUnion) {
    const AlignCase c = GetParam();
    // Union: (10, 20) - (120, 100).
    const int a = Add(shRectangle, QRect(10, 30, 20, 10));
    const int b = Add(shRectangle, QRect(50, 20, 31, 41));
    const int d = Add(shRectangle, QRect(100, 60, 20, 40));
    const int other = Add(shRectangle, QRect(150, 120, 10, 10));
    D.SelectShape(selAll, -1);
    S(other)->UnSelect();
    D.AlignShape(c.Mode);
    // Each mode moves the boxes to an edge or centre of the union, as the case table below lists.
    EXPECT_EQ(S(a)->SRect().topLeft(), c.Expect[0]);
    EXPECT_EQ(S(b)->SRect().topLeft(), c.Expect[1]);
    EXPECT_EQ(S(d)->SRect().topLeft(), c.Expect[2]);
    EXPECT_EQ(S(other)->SRect().topLeft(), QPoint(150, 120));
    // Sizes never change.
    EXPECT_EQ(S(b)->SRect().size(), QSize(31, 41));
}

// Mode 0 aligns left edges, 1 horizontal centres, 2 right edges, 3 tops, 4 vertical centres, 5
// bottoms, and 6 moves nothing; for example mode 2 puts the 31 wide box at 120 - 31 = 89 and mode
// 5 puts the 41 high box at 100 - 41 = 59.
INSTANTIATE_TEST_SUITE_P(
    Modes, Align,
    ::testing::Values(AlignCase{0, {{10, 30}, {10, 20}, {10, 60}}},
                      // centre 10 + 110 div 2 = 65
                      AlignCase{1, {{55, 30}, {50, 20}, {55, 60}}},
                      AlignCase{2, {{100, 30}, {89, 20}, {100, 60}}},
                      AlignCase{3, {{10, 20}, {50, 20}, {100, 20}}},
                      // centre 20 + 80 div 2 = 60
                      AlignCase{4, {{10, 55}, {50, 40}, {100, 40}}},
                      AlignCase{5, {{10, 90}, {50, 59}, {100, 60}}},
                      AlignCase{6, {{10, 30}, {50, 20}, {100, 60}}}));

// With a single selected object the picture, 200 by 150, is the frame: mode 2 gives 200 - 21 =
// 179, mode 1 gives 100 - 21 / 2 = 90, mode 5 gives 150 - 11 = 139 and mode 4 gives 75 - 5 = 70.
TEST_F(ListFixture, OneSelectedObjectAlignsToThePicture) {
    const int a = Add(shRectangle, QRect(10, 30, 21, 11));
    S(a)->Select();
    const struct {
        int Mode;
        QPoint To;
    } cases[] = {{2, {179, 30}}, {1, {90, 30}}, {5, {90, 139}}, {4, {90, 70}}, {3, {90, 0}}, {0, {0, 0}}};
    for (const auto& c : cases) {
        D.AlignShape(c.Mode);
        EXPECT_EQ(S(a)->SRect().topLeft(), c.To) << c.Mode;
    }
    // The centre point is half of the 21 by 11 size and is unaffected by the moves.
    EXPECT_EQ(S(a)->CenterPoint(), QPointF(10.5, 5.5));
}

// ---------------------------------------------------------------- deletion

TEST_F(ListFixture, DeletingSelectedOrListedObjects) {
    const int a = Add(shRectangle, QRect(0, 0, 5, 5));
    const int b = Add(shRectangle, QRect(0, 0, 5, 5));
    const int c = Add(shRectangle, QRect(0, 0, 5, 5));
    const int d = Add(shRectangle, QRect(0, 0, 5, 5));
    int selected = 0;
    D.OnShapeSelected = [&](TImageDraw*) { ++selected; };
    S(b)->Select();
    S(d)->Select();
    D.SetCurrentShapeId(d);
    // With no list the selected objects are deleted; since the current object d is among them the
    // current object is cleared, and one selection notification fires.
    D.DeleteShapes(nullptr);
    EXPECT_EQ(Order(), std::vector<int>({a, c}));
    EXPECT_EQ(D.ObjectSelectedCount(), 0);
    EXPECT_EQ(D.FCurrentShape, nullptr);
    EXPECT_EQ(D.FShapeId, -1);
    EXPECT_TRUE(D.Modified());
    EXPECT_EQ(selected, 1);

    TRow ids;
    ids.AddItem(c);
    ids.AddItem(77);  // no such object
    ids.AddItem(-1);  // never an object
    D.SetCurrentShapeId(a);
    // With a list only ids of existing rows are deleted; 77 and -1 are skipped, and the current
    // object a survives.
    D.DeleteShapes(&ids);
    EXPECT_EQ(Order(), std::vector<int>({a}));
    EXPECT_EQ(D.FShapeId, a); // a was not deleted
    EXPECT_TRUE(D.Modified());

    TDocFixture g(BlankSource(20, 20));
    TRow none;
    none.AddItem(5);
    // On a document without objects neither kind of deletion marks the document modified.
    g.Doc.DeleteShapes(&none);
    g.Doc.DeleteShapes(nullptr);
    EXPECT_FALSE(g.Doc.Modified());
}

TEST_F(ListFixture, DeletingTheCropFrameOrTheSelection) {
    Add(shRectangle, QRect(0, 0, 5, 5));
    // Both deletions report false when there is no crop frame or no selection to remove.
    EXPECT_FALSE(D.DeleteCropShape());
    EXPECT_FALSE(D.DeleteSelectionCropShape(false));
    const int crop = Add(shCrop, QRect(0, 0, 50, 50));
    S(crop)->Select();
    EXPECT_TRUE(D.DeleteCropShape());
    EXPECT_FALSE(D.CropExists());
    EXPECT_TRUE(D.Modified());
    EXPECT_EQ(D.ObjectSelectedCount(), 0);

    const int sel = D.ShapeList().NextShapeId();
    D.AddShapeRow(std::make_unique<TTestSelection>(&D, sel, QRect(0, 0, 9, 9), false));
    // Removing the selection leaves the rectangle row as the only row.
    EXPECT_TRUE(D.DeleteSelectionCropShape(false));
    EXPECT_FALSE(D.SelectionExists());
    EXPECT_EQ(D.DT()->ItemCount(), 1);

    // A selection holding lifted pixels is flattened first, then deleted
    // (the pixels themselves are checked with the real selection object).
    const int lifted = D.ShapeList().NextShapeId();
    D.AddShapeRow(std::make_unique<TTestSelection>(&D, lifted, QRect(0, 0, 9, 9), true));
    // Whether asked to drop lifted pixels (true) or not (false), the selection with lifted pixels
    // is removed.
    EXPECT_TRUE(D.DeleteSelectionCropShape(true));
    EXPECT_FALSE(D.SelectionExists());
    D.AddShapeRow(std::make_unique<TTestSelection>(&D, D.ShapeList().NextShapeId(), QRect(0, 0, 9, 9), true));
    EXPECT_TRUE(D.DeleteSelectionCropShape(false));
    EXPECT_FALSE(D.SelectionExists());
}

TEST_F(ListFixture, DeletedObjectsLeaveThePicture) {
    const int a = P.Create(shRectangle, QPoint(10, 10), QPoint(49, 49));
    EXPECT_EQ(P.Px(20, 20), kRed32);
    (void)a;
    // DeleteShapes(nullptr) removes the rectangle drawn by P.Create, so after Draw the point shows
    // the white background again.
    D.DeleteShapes(nullptr);
    D.Draw();
    EXPECT_EQ(P.Px(20, 20), kWhite32);
}

// ---------------------------------------------------------------- whole-document moves and sizes

TEST_F(ListFixture, ResetShapeLocationShiftsObjectsAndGuides) {
    const int a = Add(shRectangle, QRect(10, 10, 5, 5));
    const int b = Add(shRectangle, QRect(50, 60, 5, 5));
    D.FHorzGuidesRow->AddItem(40);
    D.FVertGuidesRow->AddItem(70);
    // A zero shift leaves the document unmodified.
    D.ResetShapeLocation(0, 0);
    EXPECT_FALSE(D.Modified());
    // Objects move by (-3, 8); horizontal guides take the vertical shift (40 to 48) and vertical
    // guides the horizontal one (70 to 67).
    D.ResetShapeLocation(-3, 8);
    EXPECT_EQ(S(a)->SRect().topLeft(), QPoint(7, 18));
    EXPECT_EQ(S(b)->SRect().topLeft(), QPoint(47, 68));
    EXPECT_EQ(D.FHorzGuidesRow->Items(0)->Value(), 48);
    EXPECT_EQ(D.FVertGuidesRow->Items(0)->Value(), 67);
    EXPECT_EQ(D.FLastMoveOffsetX, -3);
    EXPECT_EQ(D.FLastMoveOffsetY, 8);
    EXPECT_TRUE(D.Modified());
}

TEST_F(ListFixture, ShapeSetSizeKeepsTheTopLeftCorner) {
    // P.Create's end point is inclusive: (10, 10) to (49, 29) gives a 40 by 20 box.
    const int a = P.Create(shRectangle, QPoint(10, 10), QPoint(49, 29));
    int modified = 0;
    D.OnShapeModified = [&](TImageDraw*) { ++modified; };
    // Setting the size the box already has sends no modification notice.
    D.ShapeSetSize(40, 20); // unchanged
    EXPECT_EQ(modified, 0);
    D.ShapeSetSize(70, 35);
    EXPECT_EQ(S(a)->SRect(), QRect(10, 10, 70, 35));
    EXPECT_EQ(modified, 1);
    // Zero and negative sizes are raised to 1 by 1, so after Draw (30, 30) shows the white
    // background.
    D.ShapeSetSize(0, -4); // at least the minimum size
    EXPECT_EQ(S(a)->SRect(), QRect(10, 10, 1, 1));
    D.Draw();
    EXPECT_EQ(P.Px(30, 30), kWhite32);
}

// ---------------------------------------------------------------- crop ratio

TEST_F(ListFixture, CropRateIndexTable) {
    const struct {
        int Index;
        float Rate;
    } cases[] = {{1, 1.0f},         {2, 2.0f / 3},  {3, 0.75f},  {4, 0.8f},   {5, 5.0f / 7},
                 {6, 1.5f},         {7, 4.0f / 3},  {8, 16.0f / 9}, {9, 1.6f}, {-1, -1.0f},
                 {0, 200.0f / 150}, {42, 200.0f / 150}};
    // Indexes 1..9 pick fixed ratios, -1 means free (-1.0), and 0 or an index outside the table
    // takes the picture's 200 / 150.
    for (const auto& c : cases) {
        D.SetCropRateIndex(c.Index);
        EXPECT_EQ(D.FCropRateIndex, c.Index);
        EXPECT_FLOAT_EQ(D.FCropFixedRate, c.Rate) << c.Index;
    }
}

TEST_F(ListFixture, FixedCropRatioDrivesTheHeight) {
    D.SetCropRateIndex(-1);
    D.FCropFixedRate = 2.0f;
    const int crop = Add(shCrop, QRect(0, 0, 1, 1));
    D.SetCurrentShapeId(crop);
    D.FShapeCreating = true;
    // The drag is 100 wide (x 10..109 inclusive), so a ratio of 2 makes the height 50 whatever the
    // pointer's y is.
    D.DrawShape(10, 40, 109, 47);
    EXPECT_EQ(S(crop)->SRect(), QRect(10, 40, 100, 50));
    // Dragging upwards from y 100 keeps the bottom at 100: the top becomes 100 - 50 + 1 = 51.
    D.DrawShape(10, 100, 109, 97); // upwards
    EXPECT_EQ(S(crop)->SRect(), QRect(10, 51, 100, 50));
    D.FCropFixedRate = 3.0f; // 100 / 3 = 33.3 -> 33
    D.DrawShape(10, 40, 109, 47);
    EXPECT_EQ(S(crop)->SRect().height(), 33);
    D.FCropFixedRate = -1.0f; // free
    D.DrawShape(10, 40, 109, 47);
    // With a free ratio the pointer decides the height: y 40..47 is 8 pixels.
    EXPECT_EQ(S(crop)->SRect(), QRect(10, 40, 100, 8));
}

// ---------------------------------------------------------------- rows from text

TEST_F(ListFixture, CreateShapeAutoAddsASelectedObjectWithTheNextId) {
    // The 70-cell row gives type and the bounds 20, 30, 60, 50 in cells 10..13; the id 40 in cell
    // 0 is replaced by the next id, 1.
    Add(shRectangle, QRect(0, 0, 5, 5));
    QStringList cells;
    for (int i = 0; i < 70; ++i) cells << QString();
    cells[0] = QStringLiteral("40");
    cells[1] = QString::number(shRectangle);
    cells[10] = QStringLiteral("20");
    cells[11] = QStringLiteral("30");
    cells[12] = QStringLiteral("60");
    cells[13] = QStringLiteral("50");
    ASSERT_TRUE(D.CreateShapeAuto(cells.join(u','), nullptr, 10, 5));
    ASSERT_EQ(D.DT()->ItemCount(), 2);
    EXPECT_EQ(D.DT()->Items(1)->Items(0)->Value(), 1);
    TImgShape* s = D.ShapeAt(1);
    EXPECT_EQ(s->Id(), 1);
    // The offset (10, 5) is added to the corner: (20 + 10, 30 + 5), with size 60 - 20 by 50 - 30.
    EXPECT_EQ(s->SRect(), QRect(30, 35, 40, 20));
    EXPECT_TRUE(s->Selected());
    EXPECT_FALSE(s->Creating());
    EXPECT_EQ(D.DT()->Props(NextShapeIdCell)->Value(), 2);

    // An offset that would put it beyond the picture brings it back 20
    // pixels inside the right and bottom edges.
    ASSERT_TRUE(D.CreateShapeAuto(cells.join(u','), nullptr, 500, 400));
    // The corner is held 20 pixels inside the 200 by 150 picture: 200 - 20 = 180 and 150 - 20 =
    // 130.
    EXPECT_EQ(D.ShapeAt(2)->SRect().topLeft(), QPoint(180, 130));

    // A picture object takes a copy of the given pixels.
    cells[1] = QString::number(shSmall);
    TBitmap32 pic(4, 3, 0xFF00FF00u);
    ASSERT_TRUE(D.CreateShapeAuto(cells.join(u','), &pic, 0, 0));
    auto* small = dynamic_cast<TImgSmall*>(D.ShapeAt(3));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->PictureWidth(), 4);
    EXPECT_EQ(small->SRect(), QRect(20, 30, 40, 20));

    // Rows that are no object change nothing.
    for (const QString& bad : {QString(), QStringLiteral("1"), QStringLiteral("1,6"), QStringLiteral("1,x,"),
                               QStringLiteral("1,99")})
        EXPECT_FALSE(D.CreateShapeAuto(bad, nullptr, 0, 0)) << bad.toStdString();
    // Rows that are empty, too short, with a non-numeric type or with an unknown type are refused,
    // so the table keeps its 4 rows.
    EXPECT_EQ(D.DT()->ItemCount(), 4);
}

// ---------------------------------------------------------------- magic wand

TEST(WandColorMatch, Rule) {
    // Tolerance 0 needs the whole colour, alpha included, to match; above 0 alpha is ignored, each
    // channel may differ by at most the tolerance, and the channel differences may differ from
    // each other by at most the tolerance.
    const struct {
        TColor32 Src, C;
        int Tol;
        bool Match;
    } cases[] = {
        {0xFF102030u, 0xFF102030u, 0, true},
        {0xFF102030u, 0x00102030u, 0, false}, // exact includes alpha
        {0xFF102030u, 0x00102030u, 1, true},  // otherwise alpha is ignored
        {0xFF102030u, 0xFF112131u, 0, false},
        {0xFF102030u, 0xFF1A2A3Au, 10, true}, // all channels +10: differences equal
        {0xFF102030u, 0xFF1B2A3Au, 10, false}, // red +11
        {0xFF102030u, 0xFF152030u, 5, true},  // dR = 5, dR - dG = 5
        {0xFF102030u, 0xFF15202Bu, 5, false}, // dR - dB = 10
        {0xFF102030u, 0xFF0B252Bu, 5, false}, // |dG - dR| = 10
    };
    for (const auto& c : cases)
        EXPECT_EQ(WandColorMatch(c.Src, c.C, c.Tol), c.Match) << std::hex << c.Src << " " << c.C << " " << std::dec << c.Tol;
}

} // namespace
