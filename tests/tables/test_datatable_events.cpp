// Change reports of rows, tables and collections, recorded as sequences;
// BeginUpdate nesting and exception safety; DataChanged and PreventEvent.
#include "datatable_recorder.h"

#include "base/Errors.h"
#include "tables/KrDataTable.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace varnoti;
using varnoti::testing::Rows;
using varnoti::testing::TEventLog;
using Log = std::vector<std::string>;

namespace {

// A collection holding one table "t" with rows a,b (id 1) and c,d (id 2);
// every row, the table and the collection are recorded.
class EventFixture : public ::testing::Test {
protected:
    // Adding the table to Ts makes reports travel row, then table, then collection; Init gives row
    // ids 1 and 2, and clearing the collection's flag at the end clears every level, so each test
    // starts clean.
    void SetUp() override {
        T = Ts.AddItem(new TDataTable(), false);
        T->Init(QStringLiteral("##a,b|c,d"));
        R = T->Items(0);
        L.WatchRow(*R);
        L.WatchTable(*T);
        L.WatchTables(Ts);
        Ts.SetDataChanged(false);
    }
    TDataTables Ts;
    TDataTable* T = nullptr;
    TRow* R = nullptr;
    TEventLog L;
};

} // namespace

TEST_F(EventFixture, CellEditTravelsRowTableCollection) {
    R->Items(1)->SetText(QStringLiteral("x"));
    // One cell edit gives three lines in order, bubbling upward from the row through the table to
    // the collection.
    EXPECT_EQ(L.Take(), (Log{"row 1 CellEdit cell=1", "table CellEdit row=1 cell=1 -1 -1",
                             "tables CellEdit count=1 index=0"}));
    EXPECT_TRUE(R->DataChanged());
    EXPECT_TRUE(T->DataChanged());
    EXPECT_TRUE(Ts.DataChanged());
}

TEST_F(EventFixture, SameTextReportsNothing) {
    // Column 1 is put in the convert set, so a repeated SetText on it compares the converted text.
    T->SetConvertSet(TColumnSet().set(1));
    R->Items(1)->SetText(QStringLiteral("p,q"));
    Ts.SetDataChanged(false);
    L.Take();
    R->Items(1)->SetText(QStringLiteral("p,q")); // equal after conversion
    R->Items(0)->SetText(QStringLiteral("a"));
    R->Items(0)->SetValue(0);
    R->Items(0)->SetValue(0);
    // Three lines means a single change that bubbled through three levels: the first SetValue(0)
    // turned "a" into "0", while repeating "p,q", writing "a" and the second SetValue changed
    // nothing.
    EXPECT_EQ(L.Take().size(), 3u) << "only the first SetValue changed the text";
    Ts.SetDataChanged(false);
    R->Items(0)->SetValue(0);
    R->Items(0)->SetAsBool(false);
    // SetAsBool(false) is silent here, so it writes the same text "0" that SetValue(0) left.
    EXPECT_TRUE(L.Items.empty());
    EXPECT_FALSE(R->DataChanged());
    EXPECT_FALSE(T->DataChanged());
    EXPECT_FALSE(Ts.DataChanged());
}

TEST_F(EventFixture, RowOperationReports) {
    struct Step {
        std::function<void()> Do;
        std::string Row;
    } steps[] = {
        {[&] { R->AddItem(QStringLiteral("x")); }, "CellAdd cell=2"},
        {[&] { R->InsertItem(0, 5); }, "CellAdd cell=0"},
        {[&] { R->MoveItem(0, 2); }, "CellMove cell=2"},
        {[&] { R->RemoveItemByIndex(0); }, "CellDeleted cell=-1"},
        {[&] { R->RemoveItemByText(QStringLiteral("X")); }, "CellDeleted cell=-1"},
        {[&] { R->Init(QStringLiteral("1,2")); }, "RowInit cell=-1"},
        {[&] { R->Init(QStringList{"a", "b", "c"}); }, "RowInit cell=-1"},
        {[&] { R->Init(std::vector<int>{3, 1, 2}); }, "RowInit cell=-1"},
        {[&] { R->Sort(smValueInc); }, "Sort cell=-1"},
        {[&] { R->RemoveItemByValue(2); }, "CellDeleted cell=-1"},
        {[&] { R->Clear(); }, "RowClear cell=-1"},
        {[&] { R->CopyFrom(*T->Items(1)); }, "RowInit cell=-1"},
        {[&] { R->AppendFrom(*T->Items(1)); }, "RowInit cell=-1"},
        {[&] { R->Init(QStringLiteral("a,b,a")); }, "RowInit cell=-1"},
        {[&] { R->RemoveRepeated(); }, "CellDeleted cell=-1"},
        {[&] { R->SetDataChanged(true); }, "Direct cell=-1"},
    };
    // The steps run in order on the same row R, so each one starts from the row the step before
    // left; only the row line is compared exactly.
    for (const auto& s : steps) {
        s.Do();
        const Log got = L.Take();
        // Exactly three lines, one per level, shows that no step reports twice.
        ASSERT_EQ(got.size(), 3u) << s.Row;
        EXPECT_EQ(got[0], "row 1 " + s.Row);
        EXPECT_EQ(got[1].substr(0, 6), "table ");
        EXPECT_EQ(got[2].substr(0, 7), "tables ");
    }
    // Init("a,b,a") followed by RemoveRepeated leaves "a,b", and the final Direct step changes no
    // text.
    EXPECT_EQ(R->ToString(), QStringLiteral("a,b"));
}

TEST_F(EventFixture, RowOperationsThatChangeNothingReportNothing) {
    // A same-index move, a RemoveRepeated with no duplicates, a miss by text (-1) and a throwing
    // RemoveItemByValue all report nothing and leave the update level at 0.
    R->MoveItem(1, 1);
    R->RemoveRepeated();
    EXPECT_EQ(R->RemoveItemByText(QStringLiteral("zz")), -1);
    EXPECT_THROW(R->RemoveItemByValue(77), EConvertError) << "a and b are no integers";
    EXPECT_TRUE(L.Items.empty());
    EXPECT_EQ(R->ToString(), QStringLiteral("a,b"));
    EXPECT_EQ(R->UpdateCount(), 0);
}

TEST_F(EventFixture, RemoveRepeatedWithoutDuplicatesLeavesLaterReports) {
    R->Items(0)->SetText(QStringLiteral("1"));
    T->Items(1)->Items(0)->SetText(QStringLiteral("2"));
    L.Take();
    R->RemoveRepeated();
    T->RemoveRepeated();
    // Both RemoveRepeated calls find no duplicates and report nothing; the edit afterwards still
    // gives three lines, showing that no update level was left raised.
    EXPECT_TRUE(L.Items.empty());
    EXPECT_EQ(R->UpdateCount(), 0);
    EXPECT_EQ(T->UpdateCount(), 0);
    R->Items(0)->SetText(QStringLiteral("z"));
    EXPECT_EQ(L.Take().size(), 3u);
}

TEST_F(EventFixture, TableOperationReports) {
    TRow extra;
    extra.Init(QStringLiteral("e,f"));
    TDataTable src;
    src.Init(QStringLiteral("##1|2"));
    struct Step {
        std::function<void()> Do;
        Log Expected;
    } steps[] = {
        {[&] { T->AddItem(QStringLiteral("5,x")); }, {"table RowAdd row=3 cell=-1 -1 -1"}},
        {[&] { T->InsertItem(0, &extra, true); }, {"table RowAdd row=4 cell=-1 -1 -1"}},
        {[&] { T->MoveItem(0, 2); }, {"table RowMove row=4 cell=-1 0 2"}},
        {[&] { T->RemoveItemByIndex(2); },
         {"deleting row=4 at 2 yes", "table RowDeleted row=-1 cell=-1 2 4"}},
        {[&] { T->AppendFrom(src, 0); }, {"table RowBatchAdd row=-1 cell=-1 -1 -1"}},
        {[&] { T->AddEmptyItem(2); }, {"table RowBatchAdd row=-1 cell=-1 -1 -1"}},
        {[&] { T->AddItem(QStringLiteral("1,dup")); }, {"table RowAdd row=9 cell=-1 -1 -1"}},
        {[&] {
             // Column 0 becomes 10, 20, 5, 1, 2, 2, 1, 1.
             T->Items(0)->Items(0)->SetValue(10);
             // Together with the rows added before, column 0 reads 10, 20, 5, 1, 2, 2, 1, 1; ids 7
             // and 8 are the empty rows and get a cell here.
             T->Items(1)->Items(0)->SetValue(20);
             T->Items(5)->AddItem(2);
             T->Items(6)->AddItem(1);
             L.Take();
             // RemoveRepeated deletes the later duplicates from the highest index down (ids 9, 8,
             // 7 at 7, 6, 5), so earlier indexes stay valid, and ends with one batch report.
             T->RemoveRepeated();
         },
         {"deleting row=9 at 7 yes", "deleting row=8 at 6 yes", "deleting row=7 at 5 yes",
          "table RowBatchDeleted row=-1 cell=-1 -1 -1"}},
        {[&] { T->Sort(smCustom, [](TRow*, TRow*) { return 0; }); }, {"table Sort row=-1 cell=-1 -1 -1"}},
        {[&] { T->SetPropCount(2); }, {"table PropChange row=0 cell=-1 -1 -1"}},
        {[&] { T->AddPropCount(2); },
         {"table PropChange row=0 cell=2 -1 -1", "table PropChange row=0 cell=3 -1 -1"}},
        {[&] { T->InitData({"p", "q"}, 1); },
         {"table CellEdit row=2 cell=0 -1 -1", "table CellEdit row=2 cell=1 -1 -1"}},
        {[&] { T->SetDataChanged(true); }, {"table Direct row=-1 cell=-1 -1 -1"}},
        {[&] { T->CopyFrom(src, true, 0); }, {"table TableInit row=-1 cell=-1 -1 -1"}},
        {[&] { T->Init(QStringLiteral("x|y")); }, {"table TableInit row=-1 cell=-1 -1 -1"}},
        {[&] { T->Clear(); }, {"table TableClear row=-1 cell=-1 -1 -1"}},
    };
    // n numbers the steps for failure messages.
    int n = 0;
    for (const auto& s : steps) {
        s.Do();
        Log got;
        // rfind with start 0 is a starts-with test; collection lines are dropped so only table
        // reports are compared.
        for (const auto& e : L.Take())
            if (e.rfind("tables ", 0) != 0) got.push_back(e);
        EXPECT_EQ(got, s.Expected) << "step " << n;
        ++n;
    }
}

TEST_F(EventFixture, OperationsThatChangeNothingReportNothing) {
    TDataTable empty;
    T->AppendFrom(empty, 0);
    T->AddEmptyItem(0);
    T->MoveItem(1, 1);
    // The table holds two rows, so index 5 is out of range and is ignored without a report.
    T->RemoveItemByIndex(5);
    EXPECT_EQ(T->RemoveItemByText(0, QStringLiteral("none")), -1);
    T->Init(0, 3);
    TDataTable blank;
    // Clearing and sorting an empty table change nothing, so blank reports nothing either.
    blank.Clear();
    blank.Sort(smValueInc);
    EXPECT_TRUE(L.Items.empty());
    // None of these calls marks the table as changed.
    EXPECT_FALSE(T->DataChanged());
}

TEST_F(EventFixture, PreventEventSilencesTheTableHandlerOnly) {
    // PreventEvent silences only the table's handler: the row and collection lines still come, and
    // the change flag is still set.
    T->SetPreventEvent(true);
    R->Items(0)->SetText(QStringLiteral("z"));
    EXPECT_EQ(L.Take(), (Log{"row 1 CellEdit cell=0", "tables CellEdit count=1 index=0"}));
    EXPECT_TRUE(T->DataChanged());
    T->SetRowIndex(1);
    // The row index handler still fires while PreventEvent is on.
    EXPECT_EQ(L.Take(), (Log{"rowindex 1"}));
}

TEST_F(EventFixture, DataChangedFalseClearsEveryLevel) {
    R->Items(0)->SetText(QStringLiteral("z"));
    T->Props(0)->SetText(QStringLiteral("n"));
    EXPECT_TRUE(T->PropertyRow()->DataChanged());
    L.Take();
    T->SetDataChanged(false);
    EXPECT_FALSE(T->DataChanged());
    EXPECT_FALSE(R->DataChanged());
    EXPECT_FALSE(T->PropertyRow()->DataChanged());
    // Clearing the table's flag clears its rows and property row but not the collection, which
    // must be cleared on its own.
    EXPECT_TRUE(Ts.DataChanged());
    Ts.SetDataChanged(false);
    EXPECT_FALSE(Ts.DataChanged());
    EXPECT_TRUE(L.Items.empty()) << "clearing the flag reports nothing";
}

TEST_F(EventFixture, NestedTableUpdateReportsOnceAtTheOutermostEnd) {
    T->BeginUpdate();
    T->BeginUpdate();
    T->AddItem(QStringLiteral("x"));
    R->Items(0)->SetText(QStringLiteral("q"));
    // The inner EndUpdate lowers the level to 1 and reports nothing; the table's add is not
    // reported by itself.
    T->EndUpdate(cmRowAdd);
    EXPECT_EQ(T->UpdateCount(), 1);
    // Row reports still reach the row handler; the table stays silent.
    EXPECT_EQ(L.Take(), (Log{"row 1 CellEdit cell=0"}));
    // Only the outermost EndUpdate reports, with the mode, row and two numbers passed to it.
    T->EndUpdate(cmTableInit, R, nullptr, 4, 5);
    EXPECT_EQ(L.Take(), (Log{"table TableInit row=1 cell=-1 4 5", "tables TableInit count=1 index=0"}));
    T->EndUpdate(cmTableInit); // unbalanced: stays at 0 and reports nothing more than once
    EXPECT_EQ(T->UpdateCount(), 0);
}

TEST_F(EventFixture, NestedRowUpdate) {
    R->BeginUpdate();
    R->BeginUpdate();
    R->Items(0)->SetText(QStringLiteral("q"));
    R->AddItem(QStringLiteral("z"));
    R->EndUpdate(cmCellAdd);
    EXPECT_TRUE(L.Items.empty());
    // Only the outermost EndUpdate reports, with the mode given there; the edit and the add inside
    // come as a single RowInit at each level.
    R->EndUpdate(cmRowInit);
    EXPECT_EQ(L.Take(), (Log{"row 1 RowInit cell=-1", "table RowInit row=1 cell=-1 -1 -1",
                             "tables RowInit count=1 index=0"}));
    EXPECT_EQ(R->ToString(), QStringLiteral("q,b,z"));
}

TEST_F(EventFixture, NoTriggerEndsAnUpdateSilently) {
    T->BeginUpdate();
    T->AddItem(QStringLiteral("x"));
    // cmNoTrigger ends the outermost update without any report.
    T->EndUpdate(cmNoTrigger);
    EXPECT_TRUE(L.Items.empty());
}

TEST_F(EventFixture, GuardLowersTheLevelWhenAnOperationThrows) {
    // Giving the table a current row first means Init's clearing changes the row index, which
    // calls the throwing handler.
    T->SetRowIndex(0);
    L.Take();
    T->OnRowIndexChanged = [](TDataTable*, int) { throw std::runtime_error("handler"); };
    EXPECT_THROW(T->Init(QStringLiteral("x|y")), std::runtime_error);
    // The guard lowers the update level while the exception unwinds, so the table is not left
    // stuck in an update.
    EXPECT_EQ(T->UpdateCount(), 0);
    // The rows were cleared before the handler failed: that change is reported.
    EXPECT_EQ(L.Take(), (Log{"table TableInit row=-1 cell=-1 -1 -1", "tables TableInit count=1 index=0"}));
    T->AddItem(QStringLiteral("z"));
    EXPECT_EQ(L.Take().size(), 2u) << "later changes are reported as usual";
}

TEST_F(EventFixture, GuardLowersTheLevelWhenADeletingHandlerThrows) {
    T->Init(QStringLiteral("1|1|2|2"));
    L.Take();
    T->OnRowDeleting = [](bool, TDataTable*, TRow*, int) { throw std::runtime_error("veto"); };
    EXPECT_THROW(T->RemoveRepeated(), std::runtime_error);
    EXPECT_EQ(T->UpdateCount(), 0);
    // The veto throws before any row is removed, so all four rows stay and the level drops back to
    // 0.
    EXPECT_EQ(T->ItemCount(), 4);
    L.Take();
    T->OnRowDeleting = nullptr;
    T->RemoveRepeated();
    EXPECT_EQ(Rows(*T), QStringLiteral("1|2"));
    // With the handler cleared, no deleting lines are logged; the duplicates go in one batch
    // report.
    EXPECT_EQ(L.Take(), (Log{"table RowBatchDeleted row=-1 cell=-1 -1 -1", "tables RowBatchDeleted count=1 index=0"}));
}

TEST_F(EventFixture, ScopedGuardsAreExceptionSafe) {
    try {
        TTableUpdate u(*T);
        TRowUpdate ru(*R);
        TTablesUpdate tu(Ts);
        // Report sets the mode the table guard reports when it ends.
        u.Report(cmLoad);
        EXPECT_EQ(T->UpdateCount(), 1);
        EXPECT_EQ(R->UpdateCount(), 1);
        EXPECT_EQ(Ts.UpdateCount(), 1);
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(T->UpdateCount(), 0);
    EXPECT_EQ(R->UpdateCount(), 0);
    EXPECT_EQ(Ts.UpdateCount(), 0);
    // The guards end in reverse order: the collection and the row finish without a report, then
    // the table reports Load and the collection passes it on.
    EXPECT_EQ(L.Take(), (Log{"table Load row=-1 cell=-1 -1 -1", "tables Load count=1 index=0"}));
}

TEST_F(EventFixture, HandlerExceptionAtTheEndOfAnOperationReachesTheCaller) {
    T->OnDataChanged = [](TDataTable*, TDataTableChangeMode M, TRow*, TCell*, int, int) {
        if (M == cmTableInit) throw std::runtime_error("rejected");
    };
    // The handler throws at the final report, after the rows were replaced, so the caller sees the
    // exception, the level is 0 and the new content "x" stays.
    EXPECT_THROW(T->Init(QStringLiteral("x")), std::runtime_error);
    EXPECT_EQ(T->UpdateCount(), 0);
    EXPECT_EQ(Rows(*T), QStringLiteral("x"));
}

TEST_F(EventFixture, CollectionReports) {
    TDataTable src;
    src.Init(QStringLiteral("q"));
    struct Step {
        std::function<void()> Do;
        Log Expected;
    } steps[] = {
        {[&] { Ts.AddEmptyItem(2); }, {"tables TableAdd count=2 index=1"}},
        {[&] { Ts.AddItem(&src, true); }, {"tables TableAdd count=1 index=3"}},
        {[&] { Ts.InsertItem(0, new TDataTable()); }, {"tables TableAdd count=1 index=0"}},
        {[&] { Ts.MoveItem(0, 2); }, {"tables TableMove count=1 index=2"}},
        {[&] { Ts.Items(1)->AddItem(QStringLiteral("r")); },
         {"tables RowAdd count=1 index=1"}},
        {[&] { Ts.RemoveItemByIndex(2); }, {"deleting table at 2", "tables TableDeleted count=1 index=2"}},
        {[&] { Ts.PropertyRow()->Items(0)->SetText(QStringLiteral("p")); }, {}},
        {[&] { Ts.SetDataChanged(true); }, {"tables Direct count=0 index=-1"}},
        {[&] { Ts.Init(QStringLiteral("{p}a&b")); }, {"tables TablesInit count=0 index=-1"}},
        {[&] {
             TDataTables other;
             other.AddEmptyItem(1);
             Ts.Assign(other);
         },
         {"tables TablesInit count=0 index=-1"}},
        {[&] { Ts.Clear(); }, {"tables TablesClear count=0 index=-1"}},
        {[&] { Ts.Clear(); }, {}},
    };
    int n = 0;
    for (const auto& s : steps) {
        s.Do();
        EXPECT_EQ(L.Take(), s.Expected) << "step " << n;
        ++n;
    }
    EXPECT_EQ(Ts.ItemCount(), 0);
}

TEST_F(EventFixture, CollectionUpdateNests) {
    Ts.BeginUpdate();
    Ts.BeginUpdate();
    T->AddItem(QStringLiteral("x"));
    Ts.EndUpdate(cmTableAdd);
    // The table is not in an update, so its own report still comes; only the collection's line is
    // held back.
    EXPECT_EQ(L.Take(), (Log{"table RowAdd row=3 cell=-1 -1 -1"}));
    // The outermost EndUpdate reports the given mode, with count 1 and index 0, the position of T.
    Ts.EndUpdate(cmTablesInit, 1, T);
    EXPECT_EQ(L.Take(), (Log{"tables TablesInit count=1 index=0"}));
}
