// The one tolerant cell reader and the owned row payload.

#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace varnoti {
namespace {

// ---------------------------------------------------------------- cell reader

struct TIntCase {
    const char* Name;
    const char* Text; // null: the cell is missing
    int Expected;     // with fallback -7
    // Whether TryRowInt succeeds. When false, RowInt and CellInt return the fallback -7.
    bool Parsed;
};

class RowCellsInt : public ::testing::TestWithParam<TIntCase> {};

// RowInt, TryRowInt and CellInt share one rule: parse by the cell integer rule, and on any failure
// return the fallback instead of throwing. Unlike TCell::Value, they treat an empty cell as a
// failure, not as 0.
TEST_P(RowCellsInt, ReadsByTheCellRuleOrFallsBack) {
    const TIntCase& c = GetParam();
    TRow row;
    // Column 0 is filler, so the case text sits in column 1. A missing text leaves the row with
    // one cell.
    row.AddItem(QStringLiteral("x"));
    if (c.Text) row.AddItem(QString::fromUtf8(c.Text));
    EXPECT_EQ(RowInt(row, 1, -7), c.Expected);
    int v = 99;
    EXPECT_EQ(TryRowInt(row, 1, v), c.Parsed);
    EXPECT_EQ(v, c.Parsed ? c.Expected : 99) << "a failed read leaves the target alone";
    EXPECT_EQ(CellInt(c.Text ? row.Items(1) : nullptr, -7), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RowCellsInt,
                         ::testing::Values(TIntCase{"Missing", nullptr, -7, false},
                                           TIntCase{"Empty", "", -7, false},
                                           TIntCase{"Plain", "42", 42, true},
                                           TIntCase{"Negative", "-3", -3, true},
                                           TIntCase{"LeadingBlank", " 5", 5, true},
                                           TIntCase{"TrailingBlank", "5 ", -7, false},
                                           TIntCase{"Hex", "$1F", 31, true},
                                           TIntCase{"Word", "abc", -7, false},
                                           TIntCase{"Real", "2.5", -7, false},
                                           TIntCase{"TooLarge", "2147483648", -7, false},
                                           TIntCase{"Lowest", "-2147483648", std::numeric_limits<int>::min(), true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// RowBool takes -1, 0 and 'True'. 'no' and an empty cell give the fallback, and a column past the
// end gives false. RowReal gives the fallback for a word, an infinite value or a negative column.
// RowText gives an empty text past the end.
TEST(RowCells, BooleansRealsAndTextsFallBackOnDamagedCells) {
    TRow row;
    row.Init(QStringLiteral("-1,0,True,no,,1.25,x,inf"));
    EXPECT_TRUE(RowBool(row, 0));
    EXPECT_FALSE(RowBool(row, 1, true));
    EXPECT_TRUE(RowBool(row, 2));
    EXPECT_TRUE(RowBool(row, 3, true)) << "a damaged boolean reads as the fallback";
    EXPECT_TRUE(RowBool(row, 4, true)) << "an empty boolean reads as the fallback";
    EXPECT_FALSE(RowBool(row, 40));
    EXPECT_DOUBLE_EQ(RowReal(row, 5), 1.25);
    EXPECT_DOUBLE_EQ(RowReal(row, 6, 3.0), 3.0);
    EXPECT_DOUBLE_EQ(RowReal(row, 7, 3.0), 3.0) << "an infinite value is not taken";
    EXPECT_DOUBLE_EQ(RowReal(row, -1, 2.0), 2.0);
    EXPECT_EQ(RowText(row, 6), QStringLiteral("x"));
    EXPECT_EQ(RowText(row, 99), QString());
    EXPECT_FALSE(CellBool(nullptr));
}

// The setters add empty cells up to the column they write, so writing column 3 of an empty row
// gives four cells with column 0 empty. NaN is stored as '0' and true as '-1'. A negative column
// throws.
TEST(RowCells, WritersGrowTheRowAndUseTheCellForms) {
    TRow row;
    SetRowBool(row, 3, true);
    SetRowReal(row, 1, 0.1);
    SetRowReal(row, 2, std::nan(""));
    ASSERT_EQ(row.ItemCount(), 4);
    EXPECT_EQ(row.Items(0)->RawText(), QString());
    EXPECT_EQ(row.Items(1)->RawText(), QStringLiteral("0.1"));
    EXPECT_EQ(row.Items(2)->RawText(), QStringLiteral("0"));
    EXPECT_EQ(row.Items(3)->RawText(), QStringLiteral("-1"));
    EXPECT_ANY_THROW(SetRowInt(row, -1, 5));
}

// ---------------------------------------------------------------- payload

struct TCounted {
    // Counts its destructions through a shared int, so the tests can see exactly when and how
    // often a payload object dies.
    explicit TCounted(int& Deaths) : FDeaths(Deaths) {}
    // Virtual, so deleting through TCounted* also runs the derived destructor.
    virtual ~TCounted() { ++FDeaths; }
    int& FDeaths;
};
// A derived type used to show that Get and Take match the stored type exactly, not any type
// related by inheritance.
struct TCountedChild : TCounted {
    using TCounted::TCounted;
};

// A payload belongs to one row. CopyFrom, AppendFrom and AddItem(r, true) copy cells only.
// AddItem(r, false) moves the row itself, payload included. Removing that row destroys the object
// exactly once, and clearing the copies destroys nothing.
TEST(RowPayload, IsDestroyedOnceWithItsRowAndNeverCopied) {
    int deaths = 0;
    TDataTable t;
    TRow* r = t.AddItem(QStringLiteral("1,a"));
    // The object is a TCountedChild but is stored as TCounted, so it must be fetched as TCounted.
    r->Payload().Set<TCounted>(std::make_unique<TCountedChild>(deaths));
    TCounted* live = r->Payload().Get<TCounted>();
    ASSERT_NE(live, nullptr);

    // Copies of the row, of the table and appended copies hold cells only.
    TDataTable copy;
    copy.CopyFrom(t);
    copy.AppendFrom(t);
    TRow loose;
    loose.CopyFrom(*r);
    TRow* added = copy.AddItem(r, true);
    for (const TRow* c : std::initializer_list<const TRow*>{copy.Items(0), copy.Items(1), added, &loose})
        EXPECT_TRUE(c->Payload().Empty());
    EXPECT_EQ(r->Payload().Get<TCounted>(), live);

    // Moving the row into another table moves the object with it.
    TDataTable other;
    other.AddItem(r, false);
    EXPECT_EQ(other.Items(0)->Payload().Get<TCounted>(), live);
    EXPECT_EQ(deaths, 0);
    other.RemoveItemByIndex(0);
    EXPECT_EQ(deaths, 1);
    copy.Clear();
    EXPECT_EQ(deaths, 1);
}

// Get and Take match only the type given to Set. A Take of another type returns null and leaves
// the object in place. A matching Take hands over ownership and empties the payload.
TEST(RowPayload, IsReadOnlyAsTheTypeItWasStoredAs) {
    int deaths = 0;
    TRow r;
    r.Payload().Set<TCounted>(std::make_unique<TCounted>(deaths));
    EXPECT_EQ(r.Payload().Get<TCountedChild>(), nullptr);
    EXPECT_EQ(r.Payload().Get<int>(), nullptr);
    EXPECT_EQ(r.Payload().Take<int>(), nullptr);
    EXPECT_FALSE(r.Payload().Empty()) << "a take of another type leaves the object";
    std::unique_ptr<TCounted> mine = r.Payload().Take<TCounted>();
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(r.Payload().Empty());
    mine.reset();
    EXPECT_EQ(deaths, 1);
}

// Set on a filled payload destroys the old object at once. Reset destroys the current one, and Set
// with nullptr leaves the payload empty.
TEST(RowPayload, ReplacingOrResettingDestroysTheOldObject) {
    int first = 0, second = 0;
    TRow r;
    r.Payload().Set<TCounted>(std::make_unique<TCounted>(first));
    r.Payload().Set<TCounted>(std::make_unique<TCounted>(second));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    r.Payload().Reset();
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(r.Payload().Empty());
    r.Payload().Set<TCounted>(nullptr);
    EXPECT_TRUE(r.Payload().Empty());
}

} // namespace
} // namespace varnoti
