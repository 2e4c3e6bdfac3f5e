// Undo and redo: each kind of change comes back exactly, long random edit
// sequences undo to the first state and redo to the last, the memory trim
// keeps the remaining states complete, and out-of-range steps do nothing.

#include "UndoTestSupport.h"

#include "document/AvailableMemory.h"
#include "document/ObjectRows.h"
#include "document/UndoRedo.h"
#include "objects/ImageSmall.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Each test builds a TUndoDoc, makes edits, records states with SaveUndo and then steps with Undo,
// Redo or SetUndoIndex plus Godo, comparing the Shown() snapshot with the one taken when each
// state was saved. The first state carries the background bitmap. Later states store rows, plus
// only the picture pixels or background that changed, and a step takes the background from the
// nearest earlier state. Other tests cover the action rows that Godo drops, the trim of the oldest
// state when memory is short, and parsing of the available-memory reading.
TEST(Undo, FirstStateHoldsTheBackground) {
    TUndoDoc d;
    ASSERT_EQ(d.Doc.UndoCount(), 1);
    EXPECT_EQ(d.Doc.UndoIndex(), 0);
    EXPECT_TRUE(d.Doc.FSaveUndoDone);
    EXPECT_FALSE(d.Doc.FModified);
    EXPECT_FALSE(d.Doc.FSrcBmpChanged);
    const TUndoState* st = UndoStateOf(*d.Undo.Items(0));
    ASSERT_NE(st, nullptr);
    ASSERT_TRUE(st->SrcBmp);
    EXPECT_EQ(*st->SrcBmp, d.Doc.FSrcBmp);
    // The undo row has five cells, and its data pointer is the table held by the state.
    EXPECT_EQ(d.Undo.Items(0)->ItemCount(), 5);
    EXPECT_EQ(d.Undo.Items(0)->Data(), st->DT.get());
    // Nothing modified: no state.
    d.Doc.FSaveUndoDone = false;
    // When SaveUndo records nothing it also leaves FSaveUndoDone false.
    d.Doc.SaveUndo();
    EXPECT_EQ(d.Doc.UndoCount(), 1);
    EXPECT_FALSE(d.Doc.FSaveUndoDone);
}

// One edit of each kind: undo shows the state before, redo the state after.
TEST(Undo, EachKindOfChangeUndoesAndRedoesExactly) {
    // Each case gets a fresh document whose rectangle, HLRect and picture shape are saved as state
    // 1, then its edit saved as state 2; undo must give back the snapshot of state 1 and redo the
    // one of state 2.
    const struct {
        const char* Name;
        std::function<void(TUndoDoc&)> Edit;
    } cases[] = {
        {"property", [](TUndoDoc& d) {
             d.Select(d.Doc.ShapeAt(0));
             d.Doc.SetProperty("Color", 0x00FF00, false);
             d.Doc.SetProperty("OutWidth", 12, false);
         }},
        {"added", [](TUndoDoc& d) { d.Add(shEllipse, QRect(5, 5, 9, 7)); }},
        {"deleted", [](TUndoDoc& d) { d.Delete(0); }},
        {"moved", [](TUndoDoc& d) {
             // Moving a shape directly does not mark the document, so SetChanged(true) is needed
             // or SaveUndo would record nothing, as the first test shows.
             d.Doc.ShapeAt(1)->OffsetShape(4, -2);
             d.Doc.SetChanged(true);
         }},
        {"background", [](TUndoDoc& d) { d.PaintBackground(QRect(2, 3, 10, 4), 0xFF123456u); }},
        {"picture pixels", [](TUndoDoc& d) {
             auto* p = static_cast<TImgSmall*>(d.Doc.ShapeAt(2));
             TBitmap32 b(2, 2, 0xFF00FF00u);
             // The picture's pixels are replaced and flagged as changed, so the next state stores
             // them.
             p->SetSrcBmp(b);
             p->SetDataChanged(true);
             d.Doc.SetChanged(true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TUndoDoc d;
        d.Add(shRectangle, QRect(1, 1, 10, 8));
        d.Add(shHLRect, QRect(12, 2, 6, 6));
        d.Add(shSmall, QRect(20, 10, 9, 9));
        d.Doc.SaveUndo();
        const TShown before = d.Shown();
        c.Edit(d);
        d.Doc.SaveUndo();
        const TShown after = d.Shown();
        ASSERT_FALSE(before == after);
        ASSERT_EQ(d.Doc.UndoIndex(), 2);
        d.Doc.Undo();
        EXPECT_EQ(d.Doc.UndoIndex(), 1);
        EXPECT_EQ(d.Shown(), before);
        d.Doc.Redo();
        EXPECT_EQ(d.Doc.UndoIndex(), 2);
        EXPECT_EQ(d.Shown(), after);
        // Two more undos reach state 0: no shapes and the 40 x 30 white background.
        d.Doc.Undo();
        d.Doc.Undo();
        EXPECT_EQ(d.Doc.ShapeRowCount(), 0);
        EXPECT_EQ(d.Doc.FSrcBmp, TBitmap32(40, 30, 0xFFFFFFFFu));
    }
}

// A picture's pixels go into state 1, where it first appears, and not into state 2, where it only
// moved; neither state copies the background, which state 0 already has.
TEST(Undo, OnlyChangedBitmapsAreStored) {
    TUndoDoc d;
    d.Add(shSmall, QRect(0, 0, 5, 5));
    d.Doc.SaveUndo();
    d.Doc.ShapeAt(0)->OffsetShape(1, 1);
    d.Doc.SetChanged(true);
    d.Doc.SaveUndo();
    ASSERT_EQ(d.Doc.UndoCount(), 3);
    const TUndoState* s1 = UndoStateOf(*d.Undo.Items(1));
    const TUndoState* s2 = UndoStateOf(*d.Undo.Items(2));
    EXPECT_FALSE(s1->SrcBmp);
    EXPECT_FALSE(s2->SrcBmp);
    EXPECT_TRUE(UndoRowPixels(*s1->DT->Items(0)));
    EXPECT_FALSE(UndoRowPixels(*s2->DT->Items(0)));
    EXPECT_FALSE(d.Doc.ShapeAt(0)->DataChanged());
    // The later state is small: rows only.
    EXPECT_LT(UndoStateBytes(*d.Undo.Items(2)), 2000);
    // State 0 holds the whole 40 x 30 background at 4 bytes a pixel, more than 4800 bytes.
    EXPECT_GT(UndoStateBytes(*d.Undo.Items(0)), 40 * 30 * 4);
    // After an undo the restored picture is not stored again.
    d.Doc.Undo();
    EXPECT_FALSE(d.Doc.ShapeAt(0)->DataChanged());
}

// After Undo to state 1, the new ellipse is saved as a fresh state 2 that replaces the one with
// the second rectangle, so Redo has nothing to go to and changes nothing.
TEST(Undo, NewChangeAfterUndoDiscardsTheRedoBranch) {
    TUndoDoc d;
    d.Add(shRectangle, QRect(1, 1, 5, 5));
    d.Doc.SaveUndo();
    d.Add(shRectangle, QRect(8, 1, 5, 5));
    d.Doc.SaveUndo();
    d.Doc.Undo();
    EXPECT_EQ(d.Doc.ShapeRowCount(), 1);
    d.NextId = 3;
    d.Add(shEllipse, QRect(1, 9, 5, 5));
    d.Doc.SaveUndo();
    EXPECT_EQ(d.Doc.UndoCount(), 3);
    EXPECT_EQ(d.Doc.UndoIndex(), 2);
    const TShown now = d.Shown();
    d.Doc.Redo();
    EXPECT_EQ(d.Doc.UndoIndex(), 2);
    EXPECT_EQ(d.Shown(), now);
    ASSERT_EQ(d.Doc.ShapeRowCount(), 2);
    EXPECT_EQ(d.Doc.ShapeAt(1)->ShapeType(), shEllipse);
}

TEST(Undo, BackgroundComesFromTheNearestEarlierState) {
    TUndoDoc d;
    d.Add(shRectangle, QRect(1, 1, 5, 5));
    d.Doc.SaveUndo();                                          // 1
    const TBitmap32 original = d.Doc.FSrcBmp;
    d.PaintBackground(QRect(0, 0, 40, 30), 0xFF808080u);       // a "blur"
    d.Doc.SaveUndo();                                          // 2
    d.Doc.ShapeAt(0)->OffsetShape(3, 3);
    d.Doc.SetChanged(true);
    d.Doc.SaveUndo();                                          // 3
    d.Doc.Undo();
    EXPECT_EQ(d.Doc.FSrcBmp, TBitmap32(40, 30, 0xFF808080u));
    d.Doc.Undo();
    EXPECT_EQ(d.Doc.FSrcBmp, original);
    // Back at state 1 the background equals the original and is no longer flagged as changed.
    EXPECT_FALSE(d.Doc.FSrcBmpChanged);
    d.Doc.Redo();
    // Redoing to state 3, which stored only rows, takes the grey background from state 2, the
    // nearest earlier state that has one.
    d.Doc.Redo();
    EXPECT_EQ(d.Doc.FSrcBmp, TBitmap32(40, 30, 0xFF808080u));
}

// OnGodoStart counts only the steps that actually run: Redo at the last state, Undo at state 0 and
// Godo after SetUndoIndex(9) with only two states all leave the count alone.
TEST(Undo, OutOfRangeStepsDoNothing) {
    TUndoDoc d;
    int starts = 0;
    d.Doc.OnGodoStart = [&starts](TImageDraw*, const QString&) { ++starts; };
    d.Add(shRectangle, QRect(1, 1, 5, 5));
    d.Doc.SaveUndo();
    const TShown last = d.Shown();
    d.Doc.Redo();
    EXPECT_EQ(d.Doc.UndoIndex(), 1);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(d.Shown(), last);
    d.Doc.Undo();
    EXPECT_EQ(starts, 1);
    d.Doc.Undo();
    EXPECT_EQ(d.Doc.UndoIndex(), 0);
    EXPECT_EQ(starts, 1);
    d.Doc.SetUndoIndex(9);
    d.Doc.Godo(false);
    EXPECT_EQ(starts, 1);
    // No undo table at all.
    TDocFixture bare(BlankSource(4, 4));
    // Recording and stepping without one do nothing, and the count stays 0.
    bare.Doc.SaveUndoFirst();
    bare.Doc.Undo();
    bare.Doc.Redo();
    EXPECT_EQ(bare.Doc.UndoCount(), 0);
}

// Selections are stored with the state as dotted ids ("1.3") together with the tool type, where
// shRectangle is "3". Undo brings them back only when the live tool matches the stored one, and in
// both cases it clears the current shape and the shape id.
TEST(Undo, SelectionComesBackOnlyWithTheSameTool) {
    for (const bool sameTool : {true, false}) {
        SCOPED_TRACE(sameTool);
        TUndoDoc d;
        d.Doc.FToolType = shRectangle;
        TImgShape* a = d.Add(shRectangle, QRect(1, 1, 5, 5));
        d.Add(shRectangle, QRect(9, 1, 5, 5));
        TImgShape* c = d.Add(shEllipse, QRect(1, 9, 5, 5));
        d.Select(a);
        d.Select(c);
        d.Doc.SaveUndo();
        EXPECT_EQ(UndoStateOf(*d.Undo.Items(1))->DT->Props(UndoCell::SelectedIds)->RawText(), "1.3");
        EXPECT_EQ(UndoStateOf(*d.Undo.Items(1))->DT->Props(UndoCell::ToolType)->RawText(), "3");
        d.Doc.ShapeAt(1)->OffsetShape(1, 0);
        d.Doc.SetChanged(true);
        d.Doc.SaveUndo();
        if (!sameTool) d.Doc.FToolType = shEllipse;
        d.Doc.Undo();
        // The restored list prints with commas: "1,3".
        EXPECT_EQ(d.Doc.FSelectedIds->ToString(), sameTool ? QString("1,3") : QString());
        EXPECT_EQ(d.Doc.ShapeAt(0)->Selected(), sameTool);
        EXPECT_FALSE(d.Doc.ShapeAt(1)->Selected());
        EXPECT_EQ(d.Doc.FCurrentShape, nullptr);
        EXPECT_EQ(d.Doc.FShapeId, -1);
    }
}

TEST(Undo, StateNamesAndTheGodoNotice) {
    TUndoDoc d;
    QStringList names;
    d.Doc.OnGodoStart = [&names](TImageDraw*, const QString& n) { names << n; };
    // The control mode at save time names the state: cmEffectDraw gives "EffectDraw" and cmObject
    // an empty name.
    d.Doc.FControlMode = cmEffectDraw;
    d.PaintBackground(QRect(0, 0, 3, 3), 0xFF000000u);
    d.Doc.SaveUndo();
    d.Doc.FControlMode = cmObject;
    d.PaintBackground(QRect(5, 5, 3, 3), 0xFF000000u);
    d.Doc.SaveUndo();
    EXPECT_EQ(d.Undo.Items(1)->Items(UndoCell::Name)->RawText(), "EffectDraw");
    EXPECT_EQ(d.Undo.Items(2)->Items(UndoCell::Name)->RawText(), "");
    d.Doc.Undo();
    d.Doc.Undo();
    // Each undo reports the name of the state it lands on: state 1's "EffectDraw" first, then
    // state 0's empty name.
    EXPECT_EQ(names, QStringList({"EffectDraw", ""}));
    d.Doc.ClearUndoStateName("Effectdraw"); // exact match only
    EXPECT_EQ(d.Undo.Items(1)->Items(UndoCell::Name)->RawText(), "EffectDraw");
    d.Doc.ClearUndoStateName("EffectDraw");
    EXPECT_EQ(d.Undo.Items(1)->Items(UndoCell::Name)->RawText(), "");
}

// Three background edits give states 0 to 3, and the action rows are tagged with undo indices 1, 3
// and 2. Stepping back to an index drops every action tagged later than it and releases that
// action's data.
TEST(Undo, GodoDropsLaterActionsAndFreesTheirResources) {
    TUndoDoc d;
    for (int i = 1; i <= 3; ++i) {
        d.PaintBackground(QRect(i, i, 2, 2), 0xFF0000FFu);
        d.Doc.SaveUndo();
    }
    std::weak_ptr<int> nestedFreed, nestedKept, ownFreed;
    auto addAction = [&](int undoIndex, int kind, int type) {
        auto row = std::make_unique<TRow>();
        for (int c = 0; c < 15; ++c) row->AddItem(QString());
        row->Items(ActionCell::UndoIndex)->SetValue(undoIndex);
        row->Items(ActionCell::Kind)->SetValue(kind);
        row->Items(ActionCell::Type)->SetValue(type);
        return d.Actions.AddItem(row.release(), false);
    };
    addAction(1, ActionCell::KindEffect, 4);
    // The frame action owns a nested table whose rows hold shared data; after the step the first
    // nested row's data is freed and the second's is left alone.
    TRow* frame = addAction(3, ActionCell::KindFrame, 3);
    auto table = std::make_shared<TDataTable>();
    table->AddItem("-1,0");
    table->AddItem("-1,-1");
    auto a = std::make_shared<int>(1), b = std::make_shared<int>(2);
    table->Items(0)->SetIData(a);
    table->Items(1)->SetIData(b);
    nestedFreed = a;
    nestedKept = b;
    a.reset();
    b.reset();
    frame->SetData(table.get());
    frame->SetIData(table);
    std::weak_ptr<TDataTable> tableFreed = table;
    // The nested row that is not freed stays alive while we hold the table.
    TDataTable* raw = table.get();
    // keepB holds the second row's data, so its weak pointer can show that the table let go of it
    // without freeing it.
    std::shared_ptr<void> keepB = raw->Items(1)->IData();
    table.reset();
    addAction(2, ActionCell::KindEffect, 1);
    // Undo from 3 to 2 removes only the action tagged 3, and the actions tagged 1 and 2 remain.
    d.Doc.Undo(); // index 2: the frame action (3) goes
    ASSERT_EQ(d.Actions.ItemCount(), 2);
    EXPECT_EQ(d.Actions.Items(1)->Items(ActionCell::UndoIndex)->RawText(), "2");
    EXPECT_TRUE(nestedFreed.expired());
    EXPECT_TRUE(tableFreed.expired());
    EXPECT_FALSE(nestedKept.expired());
    keepB.reset();
    EXPECT_TRUE(nestedKept.expired());
    // Undo to 1 also drops the action tagged 2.
    d.Doc.Undo(); // index 1
    EXPECT_EQ(d.Actions.ItemCount(), 1);
}

// ClearActionData clears a row's data pointer and shared data. With a last cell of 2 it also
// clears nested rows, here only row 0 ("-1,0") and not row 1 ("0,0").
TEST(Undo, ClearActionDataFreesOnlyTheListedRows) {
    auto table = std::make_shared<TDataTable>();
    table->AddItem("-1,0");
    table->AddItem("0,0");
    auto a = std::make_shared<int>(1), b = std::make_shared<int>(2);
    table->Items(0)->SetIData(a);
    table->Items(1)->SetIData(b);
    TRow row;
    row.Init("0,3,,,,,,,,,,,,,2");
    row.SetData(table.get());
    row.SetIData(table);
    TDataTable* raw = table.get();
    table.reset();
    // Hold the table to look inside after the row lets go of it.
    std::shared_ptr<void> hold = row.IData();
    TImageDraw::ClearActionData(&row);
    EXPECT_EQ(row.Data(), nullptr);
    EXPECT_FALSE(row.IData());
    EXPECT_FALSE(raw->Items(0)->IData());
    EXPECT_TRUE(raw->Items(1)->IData());
    // a is left with one owner, and b with two: the test's own pointer and nested row 1.
    EXPECT_EQ(a.use_count(), 1);
    EXPECT_EQ(b.use_count(), 2);
    // An effect row keeps nested rows alone but frees its own data.
    TRow effect;
    effect.Init("0,3,,,,,,,,,,,,,1");
    effect.SetData(raw);
    effect.SetIData(hold);
    TImageDraw::ClearActionData(&effect);
    EXPECT_FALSE(effect.IData());
    EXPECT_TRUE(raw->Items(1)->IData());
}

// When available memory is below UndoMemoryLimit a snapshot drops the oldest state, but only once
// more than four older states exist. At the limit, with plenty, or with the unknown reading -1,
// nothing is dropped.
TEST(Undo, MemoryLimitDropsOneOldStatePerSnapshot) {
    const struct {
        int64_t Memory;
        bool Drops;
    } cases[] = {
        {kPlenty, false}, {UndoMemoryLimit, false}, {UndoMemoryLimit - 1, true}, {0, true}, {-1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Memory);
        TUndoDoc d;
        d.Memory = c.Memory;
        for (int i = 0; i < 8; ++i) {
            d.Add(shRectangle, QRect(i, i, 4, 4));
            d.Doc.SaveUndo();
            const int states = i + 2;
            // Nothing is dropped while at most 4 states exist before the new one.
            const int expected = c.Drops ? std::min(states, 5) : states;
            // For example, the fifth save (i = 4) would make 6 states; with drops the count stays
            // at 5, as it does after every later save.
            EXPECT_EQ(d.Doc.UndoCount(), expected) << i;
            EXPECT_EQ(d.Doc.UndoIndex(), expected - 1);
        }
    }
}

// The data-loss case: the dropped oldest state held the background and a
// picture's pixels that later states rely on.
TEST(Undo, TrimKeepsLaterStatesComplete) {
    TUndoDoc d;
    std::vector<TShown> shown{d.Shown()};
    d.Add(shSmall, QRect(2, 2, 8, 8));
    d.Doc.SaveUndo();
    shown.push_back(d.Shown());
    d.PaintBackground(QRect(0, 0, 20, 20), 0xFFFF0000u);
    d.Doc.SaveUndo();
    shown.push_back(d.Shown());
    // The first three states are saved with plenty of memory: state 0, the picture added, then the
    // red background; from here on every save with zero memory can drop the oldest state.
    d.Memory = 0;
    for (int i = 0; i < 6; ++i) {
        d.Select(d.Doc.ShapeAt(0));
        d.Doc.SetProperty("Opacity", 100 + i, false);
        d.Doc.SaveUndo();
        shown.push_back(d.Shown());
    }
    // The live background changes once more, so a lost copy would show.
    d.PaintBackground(QRect(0, 0, 40, 30), 0xFF0000FFu);
    d.Doc.SaveUndo();
    shown.push_back(d.Shown());
    ASSERT_EQ(d.Doc.UndoCount(), 5);
    // shown holds 10 snapshots (the start, two edits, six opacity changes, one background), so the
    // five kept states must match snapshots 5 to 9.
    const int firstKept = static_cast<int>(shown.size()) - 5;
    for (int i = 4; i >= 0; --i) {
        d.Doc.SetUndoIndex(i);
        d.Doc.Godo(false);
        EXPECT_EQ(d.Shown(), shown[static_cast<size_t>(firstKept + i)]) << i;
    }
    const TUndoState* oldest = UndoStateOf(*d.Undo.Items(0));
    // After the trim the oldest kept state carries its own copy of the background and of the
    // picture's pixels.
    EXPECT_TRUE(oldest->SrcBmp);
    EXPECT_TRUE(UndoRowPixels(*oldest->DT->Items(0)));
}

TEST(Undo, FewerThanFiveStatesAreNeverDropped) {
    TUndoDoc d;
    d.Memory = 0;
    for (int i = 0; i < 3; ++i) {
        d.Add(shHLRect, QRect(i, 0, 3, 3));
        d.Doc.SaveUndo();
    }
    // Three saves give four states, below the five that the trim keeps, so zero memory drops
    // nothing.
    EXPECT_EQ(d.Doc.UndoCount(), 4);
}

// A long seeded sequence of edits: full undo returns to the first state and
// full redo to the last, through every state in between.
TEST(Undo, RandomEditSequenceUndoesAndRedoesThroughEveryState) {
    TUndoDoc d(24, 18);
    // The fixed mt19937 seed makes the 240 steps the same on every run; pick(n) maps a draw into 0
    // to n - 1 by remainder.
    std::mt19937 rng(20261213);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* keys[] = {"Color", "FillColor", "OutWidth", "Opacity", "IsFill", "IsOutline", "PenStyle",
                          "ShadowMode", "ReflectMode", "GradientMode", "Angle"};
    const int kinds[] = {shRectangle, shEllipse, shHLRect, shSmall};
    std::vector<TShown> shown{d.Shown()};
    for (int step = 0; step < 240; ++step) {
        const int n = d.Doc.ShapeRowCount();
        int op = pick(6);
        // Every other edit needs a shape, so an add is forced while there are none.
        if (n == 0) op = 0;
        switch (op) {
        case 0:
            d.Add(kinds[pick(4)], QRect(pick(20), pick(14), 1 + pick(10), 1 + pick(10)));
            break;
        case 1:
            d.Delete(pick(n));
            break;
        case 2:
            d.Doc.ShapeAt(pick(n))->OffsetShape(pick(9) - 4, pick(9) - 4);
            d.Doc.SetChanged(true);
            break;
        case 3:
            d.SelectOnly(d.Doc.ShapeAt(pick(n)));
            // Values run from -20 to 379, so the property setters also get negative and large
            // values.
            d.Doc.SetProperty(keys[pick(11)], pick(400) - 20, false);
            break;
        case 4:
            d.PaintBackground(QRect(pick(24), pick(18), 1 + pick(6), 1 + pick(6)),
                              0xFF000000u | static_cast<uint32_t>(rng() & 0xFFFFFF));
            break;
        default: {
            // Picture pixels, else a style change.
            TImgShape* s = d.Doc.ShapeAt(pick(n));
            if (auto* p = dynamic_cast<TImgSmall*>(s)) {
                TBitmap32 b(1 + pick(3), 1 + pick(3), 0xFF000000u | static_cast<uint32_t>(rng() & 0xFFFFFF));
                p->SetSrcBmp(b);
                p->SetDataChanged(true);
                d.Doc.SetChanged(true);
            } else {
                d.SelectOnly(s);
                d.Doc.SetProperty("StyleId", pick(4), false);
            }
        }
        }
        d.Doc.SaveUndo();
        shown.push_back(d.Shown());
    }
    // Every step saves a state, so the 241 states match the 241 snapshots.
    ASSERT_EQ(d.Doc.UndoCount(), static_cast<int>(shown.size()));
    for (int i = d.Doc.UndoIndex() - 1; i >= 0; --i) {
        d.Doc.Undo();
        ASSERT_EQ(d.Doc.UndoIndex(), i);
        ASSERT_EQ(d.Shown(), shown[static_cast<size_t>(i)]) << "undo to " << i;
    }
    for (int i = 1; i < static_cast<int>(shown.size()); ++i) {
        d.Doc.Redo();
        ASSERT_EQ(d.Shown(), shown[static_cast<size_t>(i)]) << "redo to " << i;
    }
}

TEST(AvailableMemory, ParsesMemAvailable) {
    const struct {
        const char* Text;
        int64_t Bytes;
    } cases[] = {
        {"MemTotal: 100 kB\nMemFree: 5 kB\nMemAvailable:    2048 kB\n", 2048 * 1024},
        {"MemAvailable: 7\n", 7},
        {"MemAvailable: 3 MB\n", 3 * 1024 * 1024},
        {"MemFree: 5 kB\n", -1},
        {"MemAvailable: lots kB\n", -1},
        {"MemAvailable: -4 kB\n", -1},
        {"MemAvailable: 5 parsecs\n", -1},
        {"", -1},
    };
    // Values in kB and MB are multiplied by 1024 and by 1024 * 1024, and a bare number is taken as
    // bytes; a missing field, a non-number, a negative value, an unknown unit or empty text gives
    // -1, as does a file that cannot be read.
    for (const auto& c : cases) EXPECT_EQ(ParseMemAvailable(c.Text), c.Bytes) << c.Text;
    EXPECT_EQ(ReadMemAvailable("/nonexistent/meminfo"), -1);
    // An installed provider overrides the reading, and the empty provider restores the system one.
    SetAvailableMemoryProvider([] { return int64_t{12345}; });
    EXPECT_EQ(AvailableMemory(), 12345);
    SetAvailableMemoryProvider({});
    EXPECT_GT(AvailableMemory(), 0); // this system reports it
}

} // namespace
