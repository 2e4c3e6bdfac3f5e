// Undo by what changed: edits that announce the background rectangles they
// paint keep only those pixels, unchanged object rows are shared between
// states, and every state still comes back exactly, in any order, through
// trims and cancelled edits.

#include "UndoTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// The undo document with the edits a pixel tool makes.
class TEditDoc : public TUndoDoc {
public:
    explicit TEditDoc(int W = 64, int H = 48) : TUndoDoc(W, H) {}

    TShown View() { return Shown(); }

    // A dab: the rectangle announced, then painted, as a pixel tool does.
    void Dab(QRect R, TColor32 C) {
        Doc.BeginEdit();
        Doc.Touch(R);
        Fill(R, C);
        Doc.EndEdit();
    }
    void Fill(QRect R, TColor32 C) {
        const QRect r = R & Doc.FSrcBmp.BoundsRect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) Doc.FSrcBmp.SetPixel(x, y, C);
    }
    // A whole-picture change that is not announced by rectangles.
    void Wash(TColor32 C) {
        Doc.FSrcBmp.Clear(C);
        Doc.FSrcBmpChanged = true;
        Doc.SetChanged(true);
        Doc.SaveUndo();
    }
    const TUndoState& State(int I) const { return *UndoStateOf(*Undo.Items(I)); }
};

TEST(UndoEdits, DabStateKeepsOnlyItsRectangle) {
    TEditDoc d(400, 300);
    d.Dab(QRect(100, 100, 50, 50), 0xFFFF0000u);
    ASSERT_EQ(d.Doc.UndoCount(), 2);
    const TUndoState& st = d.State(1);
    EXPECT_FALSE(st.SrcBmp);
    ASSERT_EQ(st.Patches.size(), 1u);
    EXPECT_EQ(st.Patches[0].R, QRect(100, 100, 50, 50));
    EXPECT_EQ(st.Patches[0].Before, TBitmap32(50, 50, 0xFFFFFFFFu));
    EXPECT_EQ(st.Patches[0].After, TBitmap32(50, 50, 0xFFFF0000u));
    // Both copies of the rectangle and a little bookkeeping; the picture is 480,000 bytes.
    const int64_t bytes = UndoStateBytes(*d.Undo.Items(1));
    EXPECT_GE(bytes, 2 * 50 * 50 * 4);
    EXPECT_LT(bytes, 2 * 50 * 50 * 4 + 4096);
    d.Doc.Undo();
    EXPECT_EQ(d.Doc.FSrcBmp, TBitmap32(400, 300, 0xFFFFFFFFu));
    d.Doc.Redo();
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(100, 100), 0xFFFF0000u);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(149, 149), 0xFFFF0000u);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(150, 150), 0xFFFFFFFFu);
}

// Touching the same pixels twice in one edit keeps their first colours.
TEST(UndoEdits, OverlappingTouchesInOneEditKeepTheFirstPixels) {
    TEditDoc d;
    const TShown before = d.View();
    d.Doc.BeginEdit();
    d.Doc.Touch(QRect(10, 10, 20, 20));
    d.Fill(QRect(10, 10, 20, 20), 0xFF00FF00u);
    d.Doc.Touch(QRect(20, 20, 20, 20)); // overlaps the painted part
    d.Fill(QRect(20, 20, 20, 20), 0xFF0000FFu);
    d.Doc.Touch(QRect(-5, -5, 8, 8)); // clipped to the picture
    d.Fill(QRect(0, 0, 3, 3), 0xFF000000u);
    d.Doc.Touch(QRect(70, 70, 5, 5)); // outside: nothing
    d.Doc.EndEdit();
    const TShown after = d.View();
    int64_t covered = 0;
    for (const TPixelPatch& p : d.State(1).Patches) covered += int64_t{p.R.width()} * p.R.height();
    EXPECT_EQ(covered, 20 * 20 + 20 * 20 - 10 * 10 + 3 * 3);
    d.Doc.Undo();
    EXPECT_EQ(d.View(), before);
    d.Doc.Redo();
    EXPECT_EQ(d.View(), after);
}

// Rectangle states, whole-picture states and object changes mixed at random,
// then visited in random order: every state shows exactly what it showed.
TEST(UndoEdits, MixedStatesComeBackExactlyInAnyOrder) {
    TEditDoc d(48, 32);
    std::mt19937 rng(7);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto colour = [&rng] { return 0xFF000000u | static_cast<uint32_t>(rng() & 0xFFFFFF); };
    std::vector<TShown> shown{d.View()};
    for (int step = 0; step < 120; ++step) {
        const int n = d.Doc.ShapeRowCount();
        switch (n == 0 ? 0 : pick(6)) {
        case 0:
            d.Add(pick(2) ? shRectangle : shSmall, QRect(pick(40), pick(24), 1 + pick(8), 1 + pick(8)));
            d.Doc.SaveUndo();
            break;
        case 1:
            d.Doc.ShapeAt(pick(n))->OffsetShape(pick(7) - 3, pick(7) - 3);
            d.Doc.SetChanged(true);
            d.Doc.SaveUndo();
            break;
        case 2:
            if (pick(8) == 0) d.Wash(colour());
            else d.Dab(QRect(pick(48) - 4, pick(32) - 4, 1 + pick(16), 1 + pick(16)), colour());
            break;
        case 3: {
            // A stroke: several overlapping dabs in one edit.
            d.Doc.BeginEdit();
            int x = pick(48), y = pick(32);
            const TColor32 c = colour();
            for (int k = 0; k < 5; ++k, x += pick(7) - 3, y += pick(7) - 3) {
                d.Doc.Touch(QRect(x, y, 6, 6));
                d.Fill(QRect(x, y, 6, 6), c);
            }
            d.Doc.EndEdit();
            break;
        }
        case 4: {
            // Pixels and an object in one edit.
            TImgShape* s = d.Doc.ShapeAt(pick(n));
            const QRect r(pick(40), pick(24), 8, 8);
            d.Doc.BeginEdit();
            d.Doc.Touch(r);
            d.Fill(r, colour());
            s->OffsetShape(1, 0);
            d.Doc.EndEdit();
            break;
        }
        default: {
            TImgShape* s = d.Doc.ShapeAt(pick(n));
            if (auto* p = dynamic_cast<TImgSmall*>(s)) {
                d.Doc.BeginEdit();
                d.Doc.TouchObject(p->Id());
                p->SetSrcBmp(TBitmap32(1 + pick(3), 1 + pick(3), colour()));
                d.Doc.EndEdit();
            } else {
                s->SetOpacity(pick(101));
                d.Doc.SetChanged(true);
                d.Doc.SaveUndo();
            }
        }
        }
        if (d.Doc.UndoCount() > static_cast<int>(shown.size())) shown.push_back(d.View());
        // Now and then an undo followed by a new change drops the redo branch.
        if (pick(10) == 0 && d.Doc.UndoIndex() > 0) {
            d.Doc.Undo();
            shown.pop_back();
            ASSERT_EQ(d.View(), shown.back()) << "undo at step " << step;
        }
    }
    ASSERT_EQ(d.Doc.UndoCount(), static_cast<int>(shown.size()));
    for (int k = 0; k < 200; ++k) {
        const int target = pick(d.Doc.UndoCount());
        d.Doc.SetUndoIndex(target);
        d.Doc.Godo(false);
        ASSERT_EQ(d.View(), shown[static_cast<size_t>(target)]) << "jump " << k << " to " << target;
    }
    // Step by step down and up again.
    d.Doc.SetUndoIndex(d.Doc.UndoCount() - 1);
    d.Doc.Godo(false);
    for (int i = d.Doc.UndoCount() - 2; i >= 0; --i) {
        d.Doc.Undo();
        ASSERT_EQ(d.View(), shown[static_cast<size_t>(i)]) << "undo to " << i;
    }
    for (int i = 1; i < d.Doc.UndoCount(); ++i) {
        d.Doc.Redo();
        ASSERT_EQ(d.View(), shown[static_cast<size_t>(i)]) << "redo to " << i;
    }
}

TEST(UndoEdits, UnchangedRowsAreSharedBetweenStates) {
    TEditDoc d(600, 400);
    for (int i = 0; i < 200; ++i) d.Add(shRectangle, QRect(i % 20 * 30, i / 20 * 40, 20, 30));
    d.Doc.SaveUndo();
    const int64_t all = UndoStateBytes(*d.Undo.Items(1));
    d.Doc.ShapeAt(57)->OffsetShape(5, 5);
    d.Doc.SetChanged(true);
    d.Doc.SaveUndo();
    const TUndoRows& a = *d.State(1).DT;
    const TUndoRows& b = *d.State(2).DT;
    ASSERT_EQ(b.ItemCount(), 200);
    int shared = 0;
    for (int i = 0; i < 200; ++i) shared += a.SharedItem(i) == b.SharedItem(i);
    EXPECT_EQ(shared, 199);
    EXPECT_NE(a.SharedItem(57), b.SharedItem(57));
    // The state of one moved object holds its row and 200 pointers; each
    // shared row is counted half in either state, so the sum is what is held.
    const int64_t one = UndoStateBytes(*d.Undo.Items(2));
    EXPECT_LT(one, all / 2 + all / 20);
    // Held in all: about one copy of the rows (two full copies before sharing).
    const int64_t first = UndoStateBytes(*d.Undo.Items(0));
    EXPECT_GT(UndoTableBytes(d.Undo), first + all);
    EXPECT_LT(UndoTableBytes(d.Undo), first + all + all / 20);
    // Undo after the move: the object is back, the others untouched.
    const QRect moved = d.Doc.ShapeAt(57)->SRect();
    d.Doc.Undo();
    EXPECT_EQ(d.Doc.ShapeAt(57)->SRect(), moved.translated(-5, -5));
    EXPECT_EQ(d.Doc.ShapeRowCount(), 200);
}

// A trim drops the oldest state; the next one then holds its whole
// background, and every kept state still shows what it showed.
TEST(UndoEdits, TrimmingRectangleStatesKeepsTheRestComplete) {
    TEditDoc d(40, 30);
    std::vector<TShown> shown{d.View()};
    d.Memory = 0;
    for (int i = 0; i < 9; ++i) {
        d.Dab(QRect(i * 4, i * 3, 10, 10), 0xFF000000u | static_cast<uint32_t>(i * 0x1F2F3F));
        shown.push_back(d.View());
        if (i == 4) {
            d.Add(shSmall, QRect(1, 1, 3, 3));
            d.Doc.SaveUndo();
            shown.push_back(d.View());
        }
    }
    ASSERT_EQ(d.Doc.UndoCount(), 5);
    ASSERT_TRUE(d.State(0).SrcBmp);
    EXPECT_TRUE(d.State(0).Patches.empty());
    for (int i = 1; i < 5; ++i) EXPECT_FALSE(d.State(i).SrcBmp) << i;
    const size_t first = shown.size() - 5;
    for (int i : {0, 4, 2, 1, 3, 0}) {
        d.Doc.SetUndoIndex(i);
        d.Doc.Godo(false);
        ASSERT_EQ(d.View(), shown[first + static_cast<size_t>(i)]) << i;
    }
}

TEST(UndoEdits, NestedEditsTakeOneNamedState) {
    TEditDoc d;
    d.Doc.BeginEdit("Stroke");
    d.Doc.BeginEdit();
    d.Doc.Touch(QRect(0, 0, 4, 4));
    d.Fill(QRect(0, 0, 4, 4), 0xFF00FF00u);
    d.Doc.EndEdit();
    EXPECT_TRUE(d.Doc.Editing());
    EXPECT_EQ(d.Doc.UndoCount(), 1);
    d.Doc.Touch(QRect(2, 2, 4, 4));
    d.Fill(QRect(2, 2, 4, 4), 0xFF0000FFu);
    d.Doc.EndEdit();
    EXPECT_FALSE(d.Doc.Editing());
    ASSERT_EQ(d.Doc.UndoCount(), 2);
    EXPECT_EQ(d.Undo.Items(1)->Items(UndoCell::Name)->RawText(), "Stroke");
    d.Doc.EndEdit(); // unbalanced: nothing happens
    EXPECT_EQ(d.Doc.UndoCount(), 2);
    d.Dab(QRect(9, 9, 2, 2), 0xFF000000u);
    EXPECT_EQ(d.Undo.Items(2)->Items(UndoCell::Name)->RawText(), "");
}

TEST(UndoEdits, CancelEditPutsPixelsAndObjectsBack) {
    TEditDoc d;
    d.Add(shRectangle, QRect(5, 5, 10, 10));
    d.Doc.SaveUndo();
    const TShown before = d.View();
    d.Doc.BeginEdit();
    d.Doc.Touch(QRect(0, 0, 30, 30));
    d.Fill(QRect(0, 0, 30, 30), 0xFF123456u);
    d.Doc.ShapeAt(0)->OffsetShape(7, 7);
    d.Add(shEllipse, QRect(1, 1, 4, 4));
    d.Doc.CancelEdit();
    EXPECT_FALSE(d.Doc.Editing());
    EXPECT_EQ(d.View(), before);
    EXPECT_EQ(d.Doc.UndoCount(), 2);
    EXPECT_FALSE(d.Doc.Modified());
    // The next edit starts from the restored picture.
    d.Dab(QRect(3, 3, 2, 2), 0xFF00FF00u);
    d.Doc.Undo();
    EXPECT_EQ(d.View(), before);
}

// The background changed while the shown index was moved without applying a
// state (as an abandoned effect brush does): the next state stores it whole,
// so undo still restores the right pixels.
TEST(UndoEdits, IndexMovedWithoutApplyingStoresTheNextBackgroundWhole) {
    TEditDoc d;
    d.Dab(QRect(0, 0, 10, 10), 0xFFFF0000u);
    d.Dab(QRect(5, 5, 10, 10), 0xFF00FF00u);
    d.Doc.SetUndoIndex(0); // the window gave up both states
    d.Fill(QRect(0, 0, 64, 48), 0xFFFFFFFFu);
    d.Dab(QRect(20, 20, 4, 4), 0xFF0000FFu);
    ASSERT_EQ(d.Doc.UndoCount(), 2);
    EXPECT_TRUE(d.State(1).SrcBmp);
    d.Doc.Undo();
    EXPECT_EQ(d.Doc.FSrcBmp, TBitmap32(64, 48, 0xFFFFFFFFu));
    d.Doc.Redo();
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(21, 21), 0xFF0000FFu);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(1, 1), 0xFFFFFFFFu);
}

// After applying a state the single selected object is current again, and
// the window hears of the selection.
TEST(UndoEdits, GodoMakesTheOneSelectedObjectCurrent) {
    TEditDoc d;
    d.Doc.FToolType = shRectangle;
    TImgShape* a = d.Add(shRectangle, QRect(1, 1, 5, 5));
    d.Add(shRectangle, QRect(9, 1, 5, 5));
    a->Select();
    d.Doc.SaveUndo();
    d.Doc.ShapeAt(1)->OffsetShape(1, 0);
    d.Doc.SetChanged(true);
    d.Doc.SaveUndo();
    int selectedNotices = 0;
    d.Doc.OnShapeSelected = [&selectedNotices](TImageDraw*) { ++selectedNotices; };
    d.Doc.Undo();
    ASSERT_NE(d.Doc.FCurrentShape, nullptr);
    EXPECT_EQ(d.Doc.FCurrentShape, d.Doc.ShapeAt(0));
    EXPECT_EQ(d.Doc.FShapeId, 1);
    EXPECT_EQ(selectedNotices, 1);
    // Nothing selected: still one notice, no current object.
    d.Doc.FToolType = shEllipse;
    d.Doc.Redo();
    EXPECT_EQ(d.Doc.FCurrentShape, nullptr);
    EXPECT_EQ(selectedNotices, 2);
}

} // namespace
