// The live objects of the object table belong to their rows: they go with
// the row, and no copy of a row (undo states, property copies, pasted rows)
// takes one along.

#include "DocTestSupport.h"

#include "document/ObjectRows.h"
#include "document/UndoRedo.h"

#include <gtest/gtest.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// A rectangle that counts its destruction.
class TCountedShape : public TTestShape {
public:
    TCountedShape(TImageShapeHost* Host, int Id, int& Deaths)
        : TTestShape(Host, Id, shRectangle, QRect(2, 2, 5, 5), 0xFF0000FFu), FDeaths(Deaths) {}
    ~TCountedShape() override { ++FDeaths; }

private:
    int& FDeaths;
};

TEST(RowOwnership, DeletingOrReplacingAnObjectDestroysItOnce) {
    TDocFixture f(BlankSource(20, 20));
    TImageDraw& d = f.Doc;
    int deaths = 0;
    d.AddShapeRow(std::make_unique<TCountedShape>(&d, 1, deaths));
    d.AddShapeRow(std::make_unique<TCountedShape>(&d, 2, deaths));
    ASSERT_EQ(d.ShapeRowCount(), 2);
    EXPECT_EQ(d.ShapeAt(0)->Id(), 1);

    TRow ids;
    ids.AddItem(1);
    d.DeleteShapes(&ids);
    EXPECT_EQ(deaths, 1);
    ASSERT_EQ(d.ShapeRowCount(), 1);

    // Reading the row back replaces the live object: the old one goes.
    d.ShapesToRows();
    TImgShape* before = d.ShapeAt(0);
    d.RowsToShapes(0);
    EXPECT_EQ(deaths, 2);
    ASSERT_NE(d.ShapeAt(0), nullptr);
    EXPECT_NE(d.ShapeAt(0), before);
}

TEST(RowOwnership, CopiedRowsNeverHoldTheLiveObject) {
    TDocFixture f(BlankSource(20, 20));
    TImageDraw& d = f.Doc;
    TDataTable undo;
    d.FUndoDT = &undo;
    int deaths = 0;
    d.AddShapeRow(std::make_unique<TCountedShape>(&d, 1, deaths));
    d.SaveUndoFirst();
    ASSERT_EQ(undo.ItemCount(), 1);
    const TUndoRows& state = *UndoStateOf(*undo.Items(0))->DT;
    ASSERT_EQ(state.ItemCount(), 1);
    EXPECT_EQ(RowShape(*state.Items(0)), nullptr);

    d.SetCurrentShapeId(1);
    d.CopyProperty();
    EXPECT_TRUE(d.FCopyProp->Payload().Empty());

    // Restoring the state builds new objects and destroys the old ones.
    TImgShape* live = d.ShapeAt(0);
    d.Godo(true);
    EXPECT_EQ(deaths, 1);
    ASSERT_NE(d.ShapeAt(0), nullptr);
    EXPECT_NE(d.ShapeAt(0), live);
    EXPECT_EQ(RowShape(*state.Items(0)), nullptr);
    d.FUndoDT = nullptr;
}

TEST(RowOwnership, ObjectsGoWithTheDocument) {
    int deaths = 0;
    {
        TDocFixture f(BlankSource(20, 20));
        f.Doc.AddShapeRow(std::make_unique<TCountedShape>(&f.Doc, 1, deaths));
        f.Doc.AddShapeRow(std::make_unique<TCountedShape>(&f.Doc, 2, deaths));
    }
    EXPECT_EQ(deaths, 2);
}

} // namespace
