// Operations of rows and tables: lists, searches, derived rows and tables,
// bulk copies, the current row, views and list-index errors.
#include "datatable_recorder.h"

#include "base/Errors.h"
#include "tables/KrDataTable.h"

#include <gtest/gtest.h>

#include <climits>

using namespace varnoti;
using varnoti::testing::Cells;
using varnoti::testing::Ids;
using varnoti::testing::Rows;
using varnoti::testing::TEventLog;

namespace {

// Sets one bit per listed column number, so Cols({1}) gives a set with only column 1 marked; the
// tests use it for convert sets.
TColumnSet Cols(std::initializer_list<int> L) {
    TColumnSet s;
    for (int c : L) s.set(static_cast<size_t>(c));
    return s;
}

// Same as Cols but builds a TByteSet, used for the column lists, value sets and row sets the
// tables take and return.
TByteSet Bytes(std::initializer_list<int> L) {
    TByteSet s;
    for (int c : L) s.set(static_cast<size_t>(c));
    return s;
}

// A table read from "a,b|c,d" style text, with no property part.
class TableFixture : public ::testing::Test {
protected:
    // Each call re-initialises T, replacing any earlier rows; the "##" prefix leaves the property
    // part empty so the rest parses as rows split by '|' and cells split by ','.
    void Load(const QString& RowsText) { T.Init(QStringLiteral("##") + RowsText); }
    TDataTable T;
};

} // namespace

// ---------------------------------------------------------------- row operations

TEST(RowOps, AddInsertMoveRemove) {
    TRow r;
    r.AddItem(QStringLiteral("a"));
    r.AddItem(2);
    // Inserting at index 0 shifts every item right; index 3 equals the count, so the next insert
    // appends, giving z,a,2,9.
    r.InsertItem(0, QStringLiteral("z"));
    r.InsertItem(3, 9);
    EXPECT_EQ(r.ToString(), QStringLiteral("z,a,2,9"));
    // Moving from 0 to 3 takes the first item out and puts it last; moving an item onto its own
    // index changes nothing.
    r.MoveItem(0, 3);
    EXPECT_EQ(r.ToString(), QStringLiteral("a,2,9,z"));
    r.MoveItem(2, 2);
    EXPECT_EQ(r.ToString(), QStringLiteral("a,2,9,z"));
    r.RemoveItemByIndex(1);
    EXPECT_EQ(r.ToString(), QStringLiteral("a,9,z"));
}

// Searches return the first matching index; RemoveItemByValue(5) removes only the first 5 of
// 5,7,5,12 and returns its index 0, or -1 when nothing matches.
TEST(RowOps, SearchesAndRemovalByValueOrText) {
    TRow r;
    r.Init(QStringLiteral("5,7,5,12"));
    EXPECT_EQ(r.IndexOf(5), 0);
    EXPECT_EQ(r.IndexOf(12), 3);
    EXPECT_EQ(r.IndexOf(4), -1);
    EXPECT_EQ(r.RemoveItemByValue(5), 0);
    EXPECT_EQ(r.ToString(), QStringLiteral("7,5,12"));
    EXPECT_EQ(r.RemoveItemByValue(99), -1);

    TRow t;
    t.Init(QStringLiteral("Alpha,beta,ALPHA"));
    // Text searches ignore case, so "alpha" finds "Alpha" at 0 before "ALPHA"; removal by text
    // removes only the first match.
    EXPECT_EQ(t.IndexOfText(QStringLiteral("alpha")), 0);
    EXPECT_EQ(t.IndexOfText(QStringLiteral("BETA")), 1);
    EXPECT_EQ(t.IndexOfText(QStringLiteral("gamma")), -1);
    EXPECT_EQ(t.RemoveItemByText(QStringLiteral("BETA")), 1);
    EXPECT_EQ(t.ToString(), QStringLiteral("Alpha,ALPHA"));
    EXPECT_EQ(t.RemoveItemByText(QStringLiteral("beta")), -1);

    TRow bad;
    bad.Init(QStringLiteral("x,5"));
    // The non-numeric "x" sits before the 5, so reading its Value raises EConvertError before any
    // match is reached.
    EXPECT_THROW(bad.IndexOf(5), EConvertError) << "searches read every cell's Value";
}

TEST(RowOps, RemoveRepeatedKeepsFirstAndCountsCase) {
    TRow r;
    // Seven cells: a,A,b,a,b and two empty ones; the later a and b go and the two empties collapse
    // to one, while A stays because case counts.
    r.Init(QStringLiteral("a,A,b,a,b,,"));
    r.RemoveRepeated();
    EXPECT_EQ(Cells(&r), (QStringList{"a", "A", "b", ""}));
}

TEST(RowOps, CopyFromAndAppendFrom) {
    TRow empty;
    TRow r;
    r.Init(QStringLiteral("x,y,z"));
    // Copying from a row with no items leaves one cell holding an empty raw text, not zero cells.
    r.CopyFrom(empty);
    ASSERT_EQ(r.ItemCount(), 1);
    EXPECT_EQ(r.Items(0)->RawText(), QString());

    // Column 0 is in the convert set, so text set on that cell is kept in a raw form that can
    // differ from the text given.
    TDataTable src(QString(), TColumnSet().set(0));
    TRow* s = src.AddItem(QStringLiteral("p"));
    s->Items(0)->SetText(QStringLiteral("a,b"));
    TRow copy;
    copy.CopyFrom(*s);
    EXPECT_EQ(copy.Items(0)->RawText(), s->Items(0)->RawText()) << "CopyFrom takes raw texts";

    TRow app;
    app.Init(QStringLiteral("first"));
    app.AppendFrom(*s);
    EXPECT_EQ(Cells(&app, true), (QStringList{"first", "a,b"})) << "AppendFrom takes converted texts";

    TRow self;
    self.Init(QStringLiteral("1,2"));
    // Appending a row to itself adds only the items it had before the call, so 1,2 becomes 1,2,1,2
    // and nothing loops.
    self.AppendFrom(self);
    EXPECT_EQ(self.ToString(), QStringLiteral("1,2,1,2"));
}

TEST(RowOps, SortModes) {
    struct Case {
        const char* In;
        TSortMode Mode;
        const char* Out;
    } cases[] = {
        {"b,A,c", smText, "A,b,c"},       {"10,2,-1", smValueInc, "-1,2,10"},
        {"10,2,-1", smValueDec, "10,2,-1"}, {"3,1,2", smValueDec, "3,2,1"},
        {"c,a,b", smCustom, "c,a,b"},      {",5,", smValueInc, ",,5"},
    };
    // Each case is sorted from fresh text: smValueDec keeps 10,2,-1 as it is, smCustom with no
    // comparer leaves c,a,b, and empty cells go before 5 in increasing order.
    for (const auto& c : cases) {
        TRow r;
        r.Init(QString::fromLatin1(c.In));
        r.Sort(c.Mode);
        EXPECT_EQ(r.ToString(), QString::fromLatin1(c.Out)) << c.In;
    }
    TRow bad;
    bad.Init(QStringLiteral("3,x,1"));
    // The x cell fails conversion, so the row keeps 3,x,1 and its update count returns to 0.
    EXPECT_THROW(bad.Sort(smValueInc), EConvertError);
    EXPECT_EQ(bad.ToString(), QStringLiteral("3,x,1")) << "a failed sort moves nothing";
    EXPECT_EQ(bad.UpdateCount(), 0);
}

TEST(RowOps, GetIndexFollowsViewThenOwner) {
    TDataTable owner;
    TDataTable view;
    owner.AddItem(QStringLiteral("a"));
    TRow* b = owner.AddItem(QStringLiteral("b"));
    // A row owned by a table reports its position there; while a view lists it, GetIndex reports
    // the view position instead, and after the view empties it reports 1 again.
    EXPECT_EQ(b->GetIndex(), 1);
    view.RefItem(b);
    EXPECT_EQ(b->GetIndex(), 0);
    view.Empty();
    EXPECT_EQ(b->GetIndex(), 1);
    TRow free;
    // A row in no table has no position and an Id of -1.
    EXPECT_EQ(free.GetIndex(), -1);
    EXPECT_EQ(free.Id(), -1);
}

TEST(RowOps, ListIndexErrorsLeaveTheRowUnchanged) {
    TDataTable t;
    TRow* r = t.AddItem(QStringLiteral("a,b,c"));
    TEventLog log;
    log.WatchRow(*r);
    log.WatchTable(t);
    // Each call is one past the end or negative; InsertItem accepts up to the count, so 4 on three
    // items fails where 3 would append.
    const std::function<void()> bad[] = {
        [&] { r->Items(3); },
        [&] { r->Items(-1); },
        [&] { r->InsertItem(4, QStringLiteral("x")); },
        [&] { r->InsertItem(-1, 5); },
        [&] { r->MoveItem(0, 3); },
        [&] { r->MoveItem(3, 0); },
        [&] { r->RemoveItemByIndex(3); },
    };
    // Every failing call throws EListError before any change, so no event is logged, the text
    // stays a,b,c, the update count returns to 0 and DataChanged stays false.
    for (const auto& f : bad) EXPECT_THROW(f(), EListError);
    EXPECT_EQ(r->ToString(), QStringLiteral("a,b,c"));
    EXPECT_EQ(r->UpdateCount(), 0);
    EXPECT_TRUE(log.Items.empty());
    EXPECT_FALSE(r->DataChanged());
}

// ---------------------------------------------------------------- table list operations

TEST_F(TableFixture, AddTakesOverOrCopies) {
    auto* free = new TRow();
    free->Init(QStringLiteral("x,y"));
    // With copy false the table takes the row itself: the same pointer comes back, its Parent
    // becomes T and it gets the next Id, 1 in this empty table.
    TRow* added = T.AddItem(free, false);
    EXPECT_EQ(added, free);
    EXPECT_EQ(free->Parent(), &T);
    EXPECT_EQ(free->Id(), 1);

    TRow source;
    source.Init(QStringLiteral("c,d"));
    // With copy true a new row is built from the source; the source keeps no parent and Id -1,
    // while the copy gets Id 2.
    TRow* copy = T.AddItem(&source, true);
    EXPECT_NE(copy, &source);
    EXPECT_EQ(copy->ToString(), QStringLiteral("c,d"));
    EXPECT_EQ(copy->Id(), 2);
    EXPECT_EQ(source.Parent(), nullptr);
    EXPECT_EQ(source.Id(), -1);

    // Text adds split on commas and keep the empty middle cell; Ids run 1, 2, 3 in order of
    // adding.
    TRow* fromText = T.AddItem(QStringLiteral("1,,3"));
    EXPECT_EQ(Cells(fromText), (QStringList{"1", "", "3"}));
    EXPECT_EQ(Ids(T), (std::vector<int>{1, 2, 3}));
}

TEST_F(TableFixture, AddingAnotherTablesRowMovesIt) {
    TDataTable other;
    TRow* r = other.AddItem(QStringLiteral("moved"));
    // Adding a row another table owns moves it: it leaves other, so other ends with 0 rows.
    T.AddItem(r, false);
    EXPECT_EQ(other.ItemCount(), 0) << "no row may be owned by two tables";
    EXPECT_EQ(T.ItemCount(), 1);
    EXPECT_EQ(r->Parent(), &T);
}

TEST_F(TableFixture, ARowTakenOverLeavesItsCurrentMarkBehind) {
    TDataTable other;
    other.Init(QStringLiteral("##x|y"));
    other.SetRowIndex(1);
    Load(QStringLiteral("a|b"));
    // The row other had marked current moves to T, yet neither table keeps a current row: other
    // reports -1 and so does T after the move.
    T.AddItem(other.Items(1), false);
    T.MoveItem(0, 1); // makes the cached current row stale
    EXPECT_EQ(T.RowIndex(), -1);
    EXPECT_EQ(other.RowIndex(), -1);
    EXPECT_EQ(Rows(other), QStringLiteral("x"));
}

TEST_F(TableFixture, InsertMoveRemove) {
    Load(QStringLiteral("a|b|c"));
    TRow z;
    z.Init(QStringLiteral("z"));
    // Each copying insert gets the next Id, so the two copies of z get 4 and 5 even though they
    // sit at positions 1 and 4.
    T.InsertItem(1, &z, true);
    EXPECT_EQ(Rows(T), QStringLiteral("a|z|b|c"));
    T.InsertItem(4, &z, true);
    EXPECT_EQ(Rows(T), QStringLiteral("a|z|b|c|z"));
    EXPECT_EQ(Ids(T), (std::vector<int>{1, 4, 2, 3, 5}));
    // Moving row 0 to 4 takes a out and puts it last: a|z|b|c|z becomes z|b|c|z|a.
    T.MoveItem(0, 4);
    EXPECT_EQ(Rows(T), QStringLiteral("z|b|c|z|a"));
    T.RemoveItemByIndex(1);
    EXPECT_EQ(Rows(T), QStringLiteral("z|c|z|a"));
    // Unlike a row, a table ignores an out-of-range RemoveItemByIndex instead of throwing.
    T.RemoveItemByIndex(7);  // ignored
    T.RemoveItemByIndex(-1); // ignored
    EXPECT_EQ(Rows(T), QStringLiteral("z|c|z|a"));
}

TEST_F(TableFixture, RemoveByValueAndText) {
    Load(QStringLiteral("1,Red|2,green|1,blue|3,GREEN"));
    // Removal by value looks at column 0 and removes only the first row with 1, returning its
    // index.
    EXPECT_EQ(T.RemoveItemByValue(1), 0);
    EXPECT_EQ(Rows(T), QStringLiteral("2,green|1,blue|3,GREEN"));
    // RemoveItemByText(1, "Green") matches green ignoring case; from 2,green|1,blue|3,GREEN it
    // removes row 0 and leaves GREEN.
    EXPECT_EQ(T.RemoveItemByText(1, QStringLiteral("Green")), 0);
    EXPECT_EQ(Rows(T), QStringLiteral("1,blue|3,GREEN"));
    EXPECT_EQ(T.RemoveItemByValue(9), -1);
    EXPECT_EQ(T.RemoveItemByText(1, QStringLiteral("red")), -1);
    // Column 5 exists in no row, so nothing matches and -1 comes back.
    EXPECT_EQ(T.RemoveItemByText(5, QStringLiteral("blue")), -1);
    EXPECT_EQ(T.ItemCount(), 2);
}

TEST_F(TableFixture, ListIndexErrorsLeaveTheTableUnchanged) {
    Load(QStringLiteral("a|b"));
    TEventLog log;
    log.WatchTable(T);
    TRow x;
    // Index 2 is one past the last of two rows, and InsertItem(3) is one past the count; Props(10)
    // also throws EListError because the property row has no cell 10.
    const std::function<void()> bad[] = {
        [&] { T.Items(2); },
        [&] { T.Items(-1); },
        [&] { T.InsertItem(3, &x, true); },
        [&] { T.MoveItem(0, 2); },
        [&] { T.MoveItem(-1, 0); },
        [&] { T.Props(10); },
    };
    // Each failure leaves rows, Ids and the event log untouched.
    for (const auto& f : bad) EXPECT_THROW(f(), EListError);
    EXPECT_EQ(Rows(T), QStringLiteral("a|b"));
    EXPECT_EQ(Ids(T), (std::vector<int>{1, 2}));
    EXPECT_TRUE(log.Items.empty());
}

// ---------------------------------------------------------------- searches

TEST_F(TableFixture, Searches) {
    Load(QStringLiteral("1,Ann,10|2,bob,20|1,BOB,30|4"));
    // IndexOfId searches Ids, not positions: Id 3 is the third loaded row, at index 2.
    EXPECT_EQ(T.IndexOfId(3), 2);
    EXPECT_EQ(T.IndexOfId(9), -1);
    EXPECT_EQ(T.IndexOfValue(0, 1), 0);
    EXPECT_EQ(T.IndexOfValue(2, 30), 2);
    EXPECT_EQ(T.IndexOfValue(2, 40), -1);
    EXPECT_EQ(T.IndexOfText(1, QStringLiteral("BOB")), 1);
    // With two column/text pairs a row must match both: only row 2 has bob in column 1 and 30 in
    // column 2.
    EXPECT_EQ(T.IndexOfText(1, QStringLiteral("bob"), 2, QStringLiteral("30")), 2);
    EXPECT_EQ(T.IndexOfText(1, QStringLiteral("ann"), 2, QStringLiteral("30")), -1);
    // GetRow returns the first matching row pointer, or nullptr when none matches; GetRowCount
    // counts all matches, two rows with 1 in column 0.
    EXPECT_EQ(T.GetRow(0, 1), T.Items(0));
    EXPECT_EQ(T.GetRow(0, 1, 2, 30), T.Items(2));
    EXPECT_EQ(T.GetRow(0, 7), nullptr);
    EXPECT_EQ(T.GetRowCount(0, 1), 2);
    EXPECT_EQ(T.GetRowCount(0, 1, 2, 10), 1);
    EXPECT_EQ(T.GetRowCount(0, 5), 0);
    // The short last row lacks column 2: it matches nothing there.
    EXPECT_EQ(T.GetRowCount(2, 0), 0);
}

TEST_F(TableFixture, RowIsExist) {
    TRow probe;
    probe.Init(QStringLiteral("1,BOB,99"));
    // With an empty column list the result is false even once rows exist.
    EXPECT_FALSE(T.RowIsExist(probe, QString())) << "an empty table holds nothing";
    Load(QStringLiteral("1,bob,20|2,eve,99|1,x"));
    EXPECT_FALSE(T.RowIsExist(probe, QString()));
    // Columns 0 and 1 of probe are 1 and BOB, which match row 1,bob,20 when case is ignored.
    EXPECT_TRUE(T.RowIsExist(probe, QStringLiteral("0,1")));
    // Column 2 alone matches row 2,eve,99, since probe holds 99 there.
    EXPECT_TRUE(T.RowIsExist(probe, QStringLiteral("2")));
    // No single row holds both 1 in column 0 and 99 in column 2, so the pair fails.
    EXPECT_FALSE(T.RowIsExist(probe, QStringLiteral("0,2")));
    TRow shortProbe;
    shortProbe.Init(QStringLiteral("1,X"));
    // The two-cell probe is compared only with the two-cell row 1,x, which matches ignoring case;
    // the three-cell rows are skipped.
    EXPECT_TRUE(T.RowIsExist(shortProbe, QStringLiteral("0,1"))) << "only rows of the same length compare";
    EXPECT_FALSE(T.RowIsExist(shortProbe, QStringLiteral("0,2")));
}

// Min and Max are the row limits passed to SumBy and Expected is the sum of column 0 over those
// rows.
struct SumCase {
    int Min;
    int Max;
    int Expected;
};

TEST_F(TableFixture, SumByLimits) {
    Load(QStringLiteral("1|2|3|4"));
    // Over rows 1|2|3|4: 1..2 gives 2+3=5, 0..99 is clamped to all four for 10, 3..1 gives 0,
    // -3..0 gives row 0 only, 3..3 gives 4, 2..-2 gives 3+4=7, 0..-5 gives 10 and 0..-1 gives 0.
    const SumCase cases[] = {
        {0, -1, 0}, {0, -5, 10}, {1, 2, 5}, {0, 99, 10}, {3, 1, 0}, {-3, 0, 1}, {2, -2, 7}, {3, 3, 4},
    };
    for (const auto& c : cases) EXPECT_EQ(T.SumBy(0, c.Min, c.Max), c.Expected) << c.Min << ".." << c.Max;
    EXPECT_EQ(T.SumBy(5, 0, -5), 0) << "rows without the column add nothing";

    Load(QStringLiteral("2147483647|2147483647|-5"));
    // Rows 0 and 1 both hold INT_MAX, so their sum is returned as INT_MAX instead of overflowing.
    EXPECT_EQ(T.SumBy(0, 0, 1), INT_MAX) << "a sum past the integer range is clamped";
    Load(QStringLiteral("x"));
    EXPECT_THROW(T.SumBy(0, 0, 0), EConvertError);
}

// ---------------------------------------------------------------- derived rows and tables

TEST_F(TableFixture, MakeRowsAndStrings) {
    // The convert set must be set before Load so that column 1 texts are kept in converted form as
    // the rows are read.
    T.SetConvertSet(Cols({1}));
    Load(QStringLiteral("1,a\x1A" "b|2,c|1,d|3"));
    // MakeRow builds a row in no table holding column 1 of every row, with an empty cell for the
    // short row 3.
    auto col = T.MakeRow(1);
    EXPECT_EQ(col->Parent(), nullptr);
    EXPECT_EQ(Cells(col.get(), true), (QStringList{"a\x1A" "b", "c", "d", ""}));
    // MakeIndexRow lists the indexes of rows whose column 0 value is 1: rows 0 and 2.
    auto idx = T.MakeIndexRow(0, 1);
    EXPECT_EQ(idx->ToString(), QStringLiteral("0,2"));
    // MakeStrings returns converted texts, so the first cell reads a,b, unlike the stored cell
    // shown by MakeRow above.
    EXPECT_EQ(T.MakeStrings(1), (QStringList{"a,b", "c", "d", ""}));
    // With a column and value it keeps only rows whose column 0 is 1; value 9 matches nothing and
    // gives an empty list.
    EXPECT_EQ(T.MakeStrings(1, 0, 1), (QStringList{"a,b", "d"}));
    EXPECT_TRUE(T.MakeStrings(1, 0, 9).isEmpty());
}

TEST_F(TableFixture, MakeDTByValue) {
    T.SetConvertSet(Cols({1}));
    Load(QStringLiteral("1,a,5|2,b,5|1,c|1,d,6"));
    int src = 0;
    // Matching rows are copied and each gets one more cell with its source index, so 1,c becomes
    // 1,c,,2 after padding to three cells; src is set to the last matching index, 3.
    auto dt = T.MakeDT(0, 1, src);
    EXPECT_EQ(src, 3);
    EXPECT_EQ(Rows(*dt), QStringLiteral("1,a,5,0|1,c,,2|1,d,6,3"));
    // The new table takes the convert set but no key, and starts with nothing marked changed.
    EXPECT_EQ(dt->ConvertSet(), T.ConvertSet());
    EXPECT_TRUE(dt->Key().isEmpty());
    EXPECT_FALSE(dt->DataChanged());

    src = 0;
    auto two = T.MakeDT(0, 1, 2, 6, src);
    EXPECT_EQ(Rows(*two), QStringLiteral("1,d,6,3"));
    EXPECT_EQ(src, 3);
    // When no row matches, src becomes -1 and the table is empty.
    auto none = T.MakeDT(0, 7, src);
    EXPECT_EQ(src, -1);
    EXPECT_EQ(none->ItemCount(), 0);
}

TEST_F(TableFixture, MakeDTByColumns) {
    Load(QStringLiteral("a,b,c,d|e,f,g,h|i,j|k,l,m,n"));
    // Columns come out in ascending order whatever order the set was built in, so {3,0} gives a,d;
    // last -1 takes every row and a short row gives an empty cell.
    auto all = T.MakeDT(Bytes({3, 0}), 0, -1);
    EXPECT_EQ(Rows(*all), QStringLiteral("a,d|e,h|i,|k,n"));
    // Rows 1 to 2 only: f,g and j with an empty cell, since i,j lacks column 2.
    auto part = T.MakeDT(Bytes({1, 2}), 1, 2);
    EXPECT_EQ(Rows(*part), QStringLiteral("f,g|j,"));
    // A last row past the end is clamped, so rows 2 and 3 come out.
    auto past = T.MakeDT(Bytes({0}), 2, 99);
    EXPECT_EQ(Rows(*past), QStringLiteral("i|k"));
}

TEST_F(TableFixture, PickDTFillsAColumnWhenShapesMatch) {
    Load(QStringLiteral("1,a,x|2,b,y"));
    TDataTable src;
    src.Init(QStringLiteral("##p,q|r"));
    TEventLog log;
    log.WatchTable(T);
    // Column 2 of each row is filled from column 0 of the same source row, so x,y become p,r; the
    // event log shows this writes without events.
    T.PickDT(src, 2);
    EXPECT_EQ(Rows(T), QStringLiteral("1,a,p|2,b,r"));
    // Index 3 lies past the three cells of the first row, so nothing is written; adding row s
    // makes the row counts differ, so the next call does nothing either.
    T.PickDT(src, 3); // past the first row
    src.AddItem(QStringLiteral("s"));
    T.PickDT(src, 0); // row counts differ
    EXPECT_EQ(Rows(T), QStringLiteral("1,a,p|2,b,r"));
    EXPECT_TRUE(log.Items.empty());
}

TEST_F(TableFixture, ValueAndRowSets) {
    Load(QStringLiteral("1,5|2,7|1,300|1,-2|1,9|3,0"));
    // Rows with 1 in column 0 give column 1 values 5, 300, -2 and 9; only 5 and 9 fit the byte
    // set, and value 4 matches no row.
    EXPECT_EQ(T.GetColValueSet(0, 1, 1), Bytes({5, 9}));
    EXPECT_EQ(T.GetColValueSet(0, 4, 1), TByteSet());
    // GetRowSet returns indexes of rows whose column value is in the set: column 0 in {1,3} is
    // every row but 1, and column 1 in {0,7} is rows 1 and 5.
    EXPECT_EQ(T.GetRowSet(0, Bytes({1, 3})), Bytes({0, 2, 3, 4, 5}));
    EXPECT_EQ(T.GetRowSet(1, Bytes({0, 7})), Bytes({1, 5}));
}

TEST(TableSameOf, Cases) {
    // A and B are row texts, empty meaning no Init; Cols builds the column set, Mode is the
    // compare mode and Same the expected result.
    struct Case {
        const char* A;
        const char* B;
        std::initializer_list<int> Cols;
        int Mode;
        bool Same;
    } cases[] = {
        {"", "", {}, 0, true},
        {"1,a|2,b", "1,a|2,b", {}, 1, true},
        {"1,a|2,b", "1,A|2,b", {}, 1, false},
        {"1,a|2,b", "1,A|2,b", {0}, 1, true},
        {"01,a", "1,b", {0}, 0, true},
        {"01,a", "1,a", {0}, 1, false},
        {"1,a|2,b", "1,a", {}, 1, false},
        {"1,a", "1,a,c", {0}, 1, false},
        {"1,a", "1,a", {}, 2, false},
        {"1,a", "1,a", {5}, 1, true},
    };
    // The cases show that two empty tables are equal, differing row counts or row widths never
    // are, and mode 2 is false even for identical rows.
    for (const auto& c : cases) {
        TDataTable a;
        TDataTable b;
        if (*c.A) a.Init(QStringLiteral("##") + QString::fromLatin1(c.A));
        if (*c.B) b.Init(QStringLiteral("##") + QString::fromLatin1(c.B));
        TByteSet s;
        for (int x : c.Cols) s.set(static_cast<size_t>(x));
        // In mode 0 with column 0 listed, 01 and 1 count as equal even though column 1 differs; in
        // mode 1 they do not.
        EXPECT_EQ(a.SameOf(b, s, c.Mode), c.Same) << c.A << " / " << c.B << " mode " << c.Mode;
    }
}

// ---------------------------------------------------------------- filling and bulk operations

TEST_F(TableFixture, InitDataFillsRowsInTurn) {
    // Three rows of two empty cells; each InitData with no index fills the row at InitIndex and
    // moves on, so d goes to row 1 and InitIndex becomes 2.
    T.Init(3, 2);
    T.InitData({"a", "b", "c"});
    T.InitData({"d"});
    EXPECT_EQ(T.InitIndex(), 2);
    // Given an index, InitData fills that row and leaves InitIndex where it was; a missing row is
    // skipped without error.
    T.InitData({"x", "y"}, 0);
    EXPECT_EQ(T.InitIndex(), 2);
    T.InitData({"z"}, 7); // no such row: nothing
    EXPECT_EQ(Rows(T), QStringLiteral("x,y|d,|,"));
    T.InitData({"e", "f"});
    // Once e,f fills row 2 no row remains, so the next fill throws EListError and InitIndex stays
    // 3; Clear resets it to 0.
    EXPECT_THROW(T.InitData({"g"}), EListError);
    EXPECT_EQ(T.InitIndex(), 3);
    T.Clear();
    EXPECT_EQ(T.InitIndex(), 0);
}

TEST_F(TableFixture, PropertyCounts) {
    // SetPropCount resizes the property row to that many empty cells, and AddPropCount grows it by
    // the given number.
    T.SetPropCount(3);
    EXPECT_EQ(T.PropertyRow()->ToString(), QStringLiteral(",,"));
    T.AddPropCount(2);
    EXPECT_EQ(T.PropCount(), 5);
    T.SetPropCount(0);
    EXPECT_EQ(T.PropCount(), 0);
}

TEST_F(TableFixture, CopyFromWithAndWithoutProperties) {
    TDataTable src;
    src.Init(QStringLiteral("#p,q#1|2|3"));
    Load(QStringLiteral("old"));
    // With properties off the property row ends empty; a count of 0 copies every row.
    T.CopyFrom(src, false, 0);
    EXPECT_EQ(Rows(T), QStringLiteral("1|2|3"));
    EXPECT_EQ(T.PropertyRow()->ToString(), QStringLiteral(""));
    // A count of 2 copies only the first two rows, renumbered 1 and 2, and the source keeps all
    // three.
    T.CopyFrom(src, true, 2);
    EXPECT_EQ(Rows(T), QStringLiteral("1|2"));
    EXPECT_EQ(T.PropertyRow()->ToString(), QStringLiteral("p,q"));
    EXPECT_EQ(Ids(T), (std::vector<int>{1, 2}));
    EXPECT_EQ(Rows(src), QStringLiteral("1|2|3"));
    // Copying a table onto itself leaves its rows as they were.
    T.CopyFrom(T, true, 0);
    EXPECT_EQ(Rows(T), QStringLiteral("1|2"));
}

TEST_F(TableFixture, AppendFromAndEmptyRows) {
    Load(QStringLiteral("a"));
    TDataTable src;
    src.Init(QStringLiteral("##1|2|3"));
    T.AppendFrom(src, 2);
    EXPECT_EQ(Rows(T), QStringLiteral("a|1|2"));
    // A count of -1 appends every source row; appending T to itself with 0 takes its six rows as
    // they were before the call, giving 12.
    T.AppendFrom(src, -1);
    EXPECT_EQ(Rows(T), QStringLiteral("a|1|2|1|2|3"));
    T.AppendFrom(T, 0);
    EXPECT_EQ(T.ItemCount(), 12);
    // Empty rows have no cells and take Ids after the existing rows, so the last of 14 gets Id 14.
    T.AddEmptyItem(2);
    EXPECT_EQ(T.ItemCount(), 14);
    EXPECT_EQ(T.Items(13)->ItemCount(), 0);
    EXPECT_EQ(T.Items(13)->Id(), 14);
}

TEST_F(TableFixture, RemoveRepeatedKeepsFirstByValue) {
    Load(QStringLiteral("3,a|1,b|3,c|01,d|2,e|1,f"));
    // Rows compare by column 0 value, so 01 matches 1 and only the first row of each value stays.
    T.RemoveRepeated();
    EXPECT_EQ(Rows(T), QStringLiteral("3,a|1,b|2,e"));
    Load(QStringLiteral("1|x|1"));
    // The x row fails conversion before any removal, so all three rows remain.
    EXPECT_THROW(T.RemoveRepeated(), EConvertError);
    EXPECT_EQ(T.ItemCount(), 3) << "nothing removed before the bad text was found";
}

TEST_F(TableFixture, ClearResetsIdsAndCurrentRow) {
    Load(QStringLiteral("a|b"));
    T.SetRowIndex(1);
    TEventLog log;
    log.WatchTable(T);
    T.Clear();
    EXPECT_EQ(T.ItemCount(), 0);
    EXPECT_EQ(T.NextRowId(), 1);
    EXPECT_EQ(T.RowIndex(), -1);
    // Clearing a table with a current row first reports the current row going to -1, then the
    // clear itself.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"rowindex -1", "table TableClear row=-1 cell=-1 -1 -1"}));
    T.Clear();
    EXPECT_TRUE(log.Items.empty()) << "clearing an empty table reports nothing";
}

TEST_F(TableFixture, CustomSortSurvivesAnInconsistentComparison) {
    QStringList rows;
    // 200 rows with values (i*37)%101, fed to a comparer that returns -1, 0 or 1 from a changing
    // seed and so contradicts itself.
    for (int i = 0; i < 200; ++i) rows.push_back(QString::number((i * 37) % 101));
    Load(rows.join(u'|'));
    unsigned seed = 1;
    T.Sort(smCustom, [&](TRow*, TRow*) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % 3) - 1;
    });
    ASSERT_EQ(T.ItemCount(), 200);
    std::vector<int> ids = Ids(T);
    std::sort(ids.begin(), ids.end());
    // After sorting the Ids back, each Id from 1 to 200 must appear exactly once, so the sort lost
    // and duplicated no row.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(ids[static_cast<size_t>(i)], i + 1) << "every row is still listed once";
}

TEST_F(TableFixture, CustomSortIsStableAndOrdered) {
    Load(QStringLiteral("3,a|1,b|2,c|1,d|3,e|2,f|1,g"));
    // Rows with equal column 0 keep their load order: b, d and g stay in that order among the 1
    // rows.
    T.Sort(smCustom, [](TRow* a, TRow* b) { return a->Items(0)->Value() - b->Items(0)->Value(); });
    EXPECT_EQ(Rows(T), QStringLiteral("1,b|1,d|1,g|2,c|2,f|3,a|3,e"));
}

TEST_F(TableFixture, SortRows) {
    Load(QStringLiteral("3,c|1,a|2,b|1,z"));
    // Value sorts use column 0 and keep equal rows in their earlier order, so 1,a stays before 1,z
    // both ways.
    T.Sort(smValueInc);
    EXPECT_EQ(Rows(T), QStringLiteral("1,a|1,z|2,b|3,c"));
    T.Sort(smValueDec);
    EXPECT_EQ(Rows(T), QStringLiteral("3,c|2,b|1,a|1,z"));
    T.Sort(smCustom, [](TRow* a, TRow* b) { return a->Items(1)->Text().compare(b->Items(1)->Text()); });
    EXPECT_EQ(Rows(T), QStringLiteral("1,a|2,b|3,c|1,z"));
    // smText leaves the table order as it was.
    T.Sort(smText);
    EXPECT_EQ(Rows(T), QStringLiteral("1,a|2,b|3,c|1,z")) << "rows are not sorted by text";
    Load(QStringLiteral("2|x|1"));
    EXPECT_THROW(T.Sort(smValueInc), EConvertError);
    EXPECT_EQ(Rows(T), QStringLiteral("2|x|1"));
}

// ---------------------------------------------------------------- current row and column

TEST_F(TableFixture, RowIndexRules) {
    Load(QStringLiteral("a|b|c|d"));
    TEventLog log;
    log.WatchTable(T);
    EXPECT_EQ(T.RowIndex(), -1);
    T.SetRowIndex(2);
    // The row at the current index is marked; setting the same index again logs nothing.
    EXPECT_TRUE(T.Items(2)->IsIndex());
    T.SetRowIndex(2); // same: nothing
    T.SetRowIndex(1);
    EXPECT_FALSE(T.Items(2)->IsIndex());
    EXPECT_TRUE(T.Items(1)->IsIndex());
    // An index outside the rows clears the current row, and -5 when none is set logs nothing,
    // giving three events in all.
    T.SetRowIndex(9); // outside: none
    EXPECT_FALSE(T.Items(1)->IsIndex());
    T.SetRowIndex(-5); // already none
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"rowindex 2", "rowindex 1", "rowindex -1"}));

    // The current row follows its row through moves, inserts and removals.
    T.SetRowIndex(2);
    T.MoveItem(2, 0);
    // The mark follows row c: moved to 0, then shifted to 1 by the insert in front, and left at 1
    // by removing a row after it.
    EXPECT_EQ(T.RowIndex(), 0);
    TRow x;
    T.InsertItem(0, &x, true);
    EXPECT_EQ(T.RowIndex(), 1);
    T.RemoveItemByIndex(3);
    EXPECT_EQ(T.RowIndex(), 1);
    // Sorting by descending Id reorders rows yet the current row is still c.
    T.Sort(smCustom, [](TRow* a, TRow* b) { return b->Id() - a->Id(); });
    EXPECT_EQ(T.Items(T.RowIndex())->ToString(), QStringLiteral("c"));
    log.Take();
    T.RemoveItemByIndex(T.RowIndex());
    EXPECT_EQ(T.RowIndex(), -1);
    const auto events = log.Take();
    ASSERT_GE(events.size(), 2u);
    // Removing the current row sets it to -1, and that change is the second event reported.
    EXPECT_EQ(events[1], "rowindex -1");
}

TEST_F(TableFixture, ColIndexRules) {
    T.SetColIndex(0);
    // With no rows no column is valid, so any index gives -1.
    EXPECT_EQ(T.ColIndex(), -1) << "empty table";
    Load(QStringLiteral("a,b,c|d"));
    // With rows of three and one cell, 0 to 2 are kept, while 3 and -1 give -1.
    const std::pair<int, int> cases[] = {{0, 0}, {2, 2}, {3, -1}, {-1, -1}, {1, 1}};
    for (const auto& [in, out] : cases) {
        T.SetColIndex(in);
        EXPECT_EQ(T.ColIndex(), out) << in;
    }
}

// ---------------------------------------------------------------- views

TEST(TableViews, RefItemListsWithoutTakingOver) {
    TDataTable owner;
    owner.Init(QStringLiteral("##a|b|c"));
    TEventLog ownerLog;
    TEventLog viewLog;
    auto view = std::make_unique<TDataTable>();
    ownerLog.WatchTable(owner);
    viewLog.WatchTable(*view);
    // RefItem lists a row without owning it: Parent stays the owner, RefParent becomes the view
    // and the Id stays the owner's 3.
    view->RefItem(owner.Items(2));
    view->RefItem(owner.Items(0));
    EXPECT_EQ(view->ItemCount(), 2);
    EXPECT_EQ(view->Items(0)->Parent(), &owner);
    EXPECT_EQ(view->Items(0)->RefParent(), view.get());
    EXPECT_EQ(view->Items(0)->Id(), 3);
    // The view's own Id counter is not used by listed rows, so it stays 1.
    EXPECT_EQ(view->NextRowId(), 1);
    EXPECT_TRUE(viewLog.Items.empty()) << "RefItem reports nothing";

    // Changes of a listed row go to the view, not to the owner.
    view->Items(0)->Items(0)->SetText(QStringLiteral("C"));
    // While a row is listed, its cell changes are reported to the view only; the owner logs
    // nothing.
    EXPECT_EQ(viewLog.Take().size(), 1u);
    EXPECT_TRUE(ownerLog.Items.empty());

    view->Empty();
    EXPECT_EQ(view->ItemCount(), 0);
    // Empty clears RefParent, and destroying the view afterwards leaves the owner's rows and the
    // new text C.
    EXPECT_EQ(owner.Items(2)->RefParent(), nullptr);
    view.reset();
    EXPECT_EQ(Rows(owner), QStringLiteral("a|b|C"));
}

TEST(TableViews, DestroyingAViewNeverDestroysRowsItDoesNotOwn) {
    TDataTable owner;
    owner.Init(QStringLiteral("##a|b"));
    {
        TDataTable view;
        view.RefItem(owner.Items(0));
        view.RefItem(owner.Items(1));
    } // not emptied: the rows stay with their owner
    // The view's destructor drops its listing only; the owner keeps both rows and they lose their
    // RefParent.
    EXPECT_EQ(Rows(owner), QStringLiteral("a|b"));
    EXPECT_EQ(owner.Items(0)->RefParent(), nullptr);
}

TEST(TableViews, RemovingFromAViewDetachesOnly) {
    TDataTable owner;
    owner.Init(QStringLiteral("##a|b"));
    TDataTable view;
    view.RefItem(owner.Items(1));
    // Removing or clearing in a view only unlists rows; the owner keeps a|b each time.
    view.RemoveItemByIndex(0);
    EXPECT_EQ(view.ItemCount(), 0);
    EXPECT_EQ(Rows(owner), QStringLiteral("a|b"));
    view.RefItem(owner.Items(0));
    view.Clear();
    EXPECT_EQ(Rows(owner), QStringLiteral("a|b"));
}

TEST(TableViews, OwnerDestroyedFirstLeavesTheViewClean) {
    TDataTable view;
    {
        TDataTable owner;
        owner.Init(QStringLiteral("##a|b"));
        view.RefItem(owner.Items(0));
    }
    // When the owner goes first its rows leave the view, so the view ends with no rows.
    EXPECT_EQ(view.ItemCount(), 0);
}

TEST(TableViews, RefItemOfOwnRowIsIgnored) {
    TDataTable t;
    TRow* r = t.AddItem(QStringLiteral("a"));
    // A table does not list a row it already owns, so the count stays 1.
    t.RefItem(r);
    EXPECT_EQ(t.ItemCount(), 1);
}

TEST(TableViews, EmptyFreesNothingAndResetsCounters) {
    TDataTable t;
    t.Init(QStringLiteral("##a|b"));
    t.SetRowIndex(1);
    // Empty hands back ownership, so these unique_ptrs must free the rows; after Empty their
    // Parent is null.
    std::unique_ptr<TRow> a(t.Items(0));
    std::unique_ptr<TRow> b(t.Items(1));
    t.Empty();
    EXPECT_EQ(t.ItemCount(), 0);
    // Empty also resets the Id counter to 1 and clears the current row.
    EXPECT_EQ(t.NextRowId(), 1);
    EXPECT_EQ(t.RowIndex(), -1);
    EXPECT_EQ(a->Parent(), nullptr) << "rows the table owned are handed to the caller";
    EXPECT_EQ(b->ToString(), QStringLiteral("b"));
}

TEST(RowSlots, IDataIsReleasedWithTheRowAndDataIsNotOwned) {
    TDataTable t;
    TRow* r = t.AddItem(QStringLiteral("a"));
    auto payload = std::make_shared<int>(42);
    std::weak_ptr<int> watch = payload;
    int plain = 7;
    // The row holds the shared payload, keeping it alive after the test's pointer is reset until
    // the row is removed; SetData and SetData5 only store the pointer.
    r->SetIData(payload);
    r->SetData(&plain);
    r->SetData5(&plain);
    payload.reset();
    EXPECT_FALSE(watch.expired());
    t.RemoveItemByIndex(0);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(plain, 7);
}

TEST(RowSlots, DeletingAnOwnedRowTakesItOutOfItsTable) {
    TDataTable t;
    t.Init(QStringLiteral("##a|b|c"));
    // Deleting a row the table owns takes it out of the table's list, leaving a|c.
    delete t.Items(1);
    EXPECT_EQ(Rows(t), QStringLiteral("a|c"));
}

// ---------------------------------------------------------------- collections

TEST(TablesOps, AddInsertMoveRemove) {
    TDataTables ts;
    // Two new empty tables are made, each with IOMode 2 and the collection as Parent.
    ts.AddEmptyItem(2);
    EXPECT_EQ(ts.Items(0)->IOMode(), 2);
    EXPECT_EQ(ts.Items(1)->Parent(), &ts);
    auto* own = new TDataTable();
    own->SetName(QStringLiteral("own"));
    EXPECT_EQ(ts.AddItem(own, false), own);
    TDataTable src(QString(), Cols({1}));
    src.Init(QStringLiteral("#s#1,a"));
    // A copy keeps the name and convert set of its source table.
    TDataTable* copy = ts.AddItem(&src, true);
    EXPECT_NE(copy, &src);
    EXPECT_EQ(copy->Name(), QStringLiteral("s"));
    EXPECT_EQ(copy->ConvertSet(), src.ConvertSet());
    EXPECT_EQ(ts.ItemCount(), 4);
    ts.InsertItem(0, new TDataTable());
    // Inserting at 0 shifts own from 2 to 3; moving it back to 0 and removing it returns 0.
    EXPECT_EQ(ts.IndexOf(own), 3);
    ts.MoveItem(3, 0);
    EXPECT_EQ(ts.Items(0), own);
    EXPECT_EQ(ts.RemoveItem(own), 0);
    EXPECT_EQ(ts.IndexOf(own), -1);
    // With a null table RemoveItem uses the index: 9 is out of range and gives -1, while 0 removes
    // the first table.
    EXPECT_EQ(ts.RemoveItem(nullptr, 9), -1);
    EXPECT_EQ(ts.RemoveItem(nullptr, 0), 0);
    EXPECT_EQ(ts.ItemCount(), 3);
    // Each index is one past the end, or beyond for InsertItem(5), so all throw EListError and the
    // count stays 3.
    EXPECT_THROW(ts.Items(3), EListError);
    EXPECT_THROW(ts.MoveItem(0, 3), EListError);
    EXPECT_THROW(ts.InsertItem(5, nullptr), EListError);
    EXPECT_THROW(ts.RemoveItemByIndex(3), EListError);
    EXPECT_EQ(ts.ItemCount(), 3);
}

TEST(TablesOps, DeletingAHeldTableTakesItOutOfTheCollection) {
    TDataTables ts;
    ts.AddEmptyItem(3);
    TDataTable* middle = ts.Items(1);
    // Deleting a held table takes it out of the collection, so only two remain and it is no longer
    // found.
    delete middle;
    EXPECT_EQ(ts.ItemCount(), 2);
    EXPECT_EQ(ts.IndexOf(middle), -1);
}

TEST(TablesOps, CopyFromAndAssign) {
    TDataTables a;
    a.SetTag(7);
    a.PropertyRow()->Init(QStringLiteral("p"));
    a.AddEmptyItem(3);
    a.Items(1)->Init(QStringLiteral("x|y"));
    TDataTables b;
    // CopyFrom with 2 copies only the first two tables; it does not copy the tag or the property
    // text, and the property row has 10 cells.
    b.CopyFrom(a, 2);
    EXPECT_EQ(b.ItemCount(), 2);
    EXPECT_EQ(Rows(*b.Items(1)), QStringLiteral("x|y"));
    EXPECT_EQ(b.Tag(), 0);
    EXPECT_EQ(b.PropertyRow()->ItemCount(), 10);
    // Assign copies every table, the tag and the property row, so both collections give the same
    // text.
    b.Assign(a);
    EXPECT_EQ(b.ItemCount(), 3);
    EXPECT_EQ(b.Tag(), 7);
    EXPECT_EQ(b.PropertyRow()->ToString(), QStringLiteral("p"));
    EXPECT_EQ(b.ToString(), a.ToString());
}
