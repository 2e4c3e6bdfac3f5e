// Text form of rows, tables and collections; cell conversion; Value/AsBool.
#include "datatable_recorder.h"

#include "base/Errors.h"
#include "tables/KrDataTable.h"

#include <gtest/gtest.h>

using namespace varnoti;
using varnoti::testing::Cells;
using varnoti::testing::Rows;

namespace {

// Sub is written in place of ',' and Bar in place of '|' in the raw text of converted cells, as
// the conversion cases below show.
const QChar Sub(0x1A);
const QChar Bar(0x1B);

// Builds a column set with the listed column indexes switched on. The tables here use it to choose
// which columns get separator conversion, and which columns keep their line breaks.
TColumnSet Cols(std::initializer_list<int> L) {
    TColumnSet s;
    for (int c : L) s.set(static_cast<size_t>(c));
    return s;
}

} // namespace

// ---------------------------------------------------------------- row text

struct RowReadCase {
    QString Text;
    // This is the separator passed to TRow::Init. The '.' and '/' cases show that splitting is not
    // tied to ','.
    QChar Split;
    QStringList Expected;
};

// Splitting cuts at each separator, so n separators give n+1 cells. An empty text gives one empty
// cell, and a trailing separator gives a trailing empty cell.
TEST(RowText, ReadCutsAtEverySeparator) {
    const RowReadCase cases[] = {
        {"", u',', {""}},
        {",", u',', {"", ""}},
        {"a", u',', {"a"}},
        {"a,,b,", u',', {"a", "", "b", ""}},
        {",a", u',', {"", "a"}},
        {"1.5.20", u'.', {"1", "5", "20"}},
        {"10/20/30", u'/', {"10", "20", "30"}},
        {"a,b", u'/', {"a,b"}},
    };
    for (const auto& c : cases) {
        TRow r;
        // Three cells are loaded first so the second Init must replace them. If Init appended
        // instead, a leftover cell would make the comparison fail.
        r.Init(QStringLiteral("old,cells,here"));
        r.Init(c.Text, c.Split);
        EXPECT_EQ(Cells(&r, true), c.Expected) << c.Text.toStdString();
    }
}

// Init stores each piece as it stands. The tab and '|' stay unchanged even though column 0 is
// converted; the conversion cases below show SetText doing that swap.
TEST(RowText, ReadStoresRawTextsWithoutConversion) {
    TDataTable t(QString(), Cols({0}));
    TRow* r = t.AddItem(QStringLiteral("x"));
    r->Init(QStringLiteral("a\tb|c"), u',');
    ASSERT_EQ(r->ItemCount(), 1);
    EXPECT_EQ(r->Items(0)->RawText(), QStringLiteral("a\tb|c"));
}

struct RowWriteCase {
    bool IsSave;
    QChar Split;
    // This is used as an exclusive end index: cells from Start up to, but not including, Count are
    // joined. -1 runs to the end of the row.
    int Count;
    int Start;
    QString Expected;
};

// With four cells, Count 3 from Start 1 joins cells 1 and 2 ('b,c'). Count 1 from Start 1 joins
// nothing. Count 10 is clamped to the row end ('c,d'), and a Start at the end gives ''.
TEST(RowText, WriteJoinsRange) {
    TRow r;
    r.Init(QStringLiteral("a,b,c,d"));
    const RowWriteCase cases[] = {
        {true, u',', -1, 0, "a,b,c,d"}, {true, u'/', 2, 0, "a/b"}, {true, u',', 3, 1, "b,c"},
        {true, u',', 1, 1, ""},         {true, u',', 10, 2, "c,d"}, {true, u',', -1, 4, ""},
        {false, u'.', -1, 3, "d"},      {true, u',', 0, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.ToString(c.IsSave, c.Split, c.Count, c.Start), c.Expected)
            << c.Count << " " << c.Start;
    // A row with no cells writes an empty text.
    TRow empty;
    EXPECT_EQ(empty.ToString(), QString());
}

// ToString(true) writes raw texts, so the converted cell keeps Sub and Bar and the row still
// splits into two cells. ToString(false) writes the texts converted back, and the cell's ',' can
// then no longer be told from the separator.
TEST(RowText, WriteRawOrConvertedTexts) {
    TDataTable t(QString(), Cols({1}));
    TRow* r = t.AddItem(QStringLiteral("p,q"));
    r->Items(1)->SetText(QStringLiteral("x,y|z"));
    EXPECT_EQ(r->ToString(true), QStringLiteral("p,x") + Sub + "y" + Bar + "z");
    EXPECT_EQ(r->ToString(false), QStringLiteral("p,x,y|z"));
}

// ---------------------------------------------------------------- table text

struct TableReadCase {
    QString Text;
    QString Props;  // property row as text, split ','
    QString Rows;   // rows joined by '|'
    int RowCount;
};

// Table text is '#props#rows'. The property part counts only when the text starts with '#' and a
// second '#' follows. Otherwise everything is rows and the ten default property cells stay. '#p'
// has no closing '#', so it becomes the row '#p'. In '#a##b' the first closing '#' ends the
// properties, leaving '#b'. '#p#' gives zero rows, while '' gives one.
TEST(TableText, ReadCases) {
    // Nine commas, so ten empty cells: the property row of a freshly built table.
    const QString defaultProps = QStringLiteral(",,,,,,,,,");
    const TableReadCase cases[] = {
        {"", defaultProps, "", 1},
        {"#p#", "p", "", 0},
        {"#p", defaultProps, "#p", 1},
        {"#a,b,c#1,2|3,4", "a,b,c", "1,2|3,4", 2},
        {"1,2|3", defaultProps, "1,2|3", 2},
        {"#x#|", "x", "|", 2},
        {"##a", "", "a", 1},
        {"a#b#c", defaultProps, "a#b#c", 1},
        {"#a##b", "a", "#b", 1},
    };
    for (const auto& c : cases) {
        TDataTable t;
        t.Init(c.Text);
        EXPECT_EQ(t.PropertyRow()->ToString(true), c.Props) << c.Text.toStdString();
        EXPECT_EQ(t.ItemCount(), c.RowCount) << c.Text.toStdString();
        EXPECT_EQ(Rows(t), c.Rows) << c.Text.toStdString();
    }
}

// After a non-empty text has been read, an empty Init still leaves exactly one row holding one
// empty cell, never zero rows.
TEST(TableText, EmptyTextGivesOneRowWithOneEmptyCell) {
    TDataTable t;
    t.Init(QStringLiteral("#k#1,2|3,4"));
    t.Init(QString());
    ASSERT_EQ(t.ItemCount(), 1);
    EXPECT_EQ(t.Items(0)->ItemCount(), 1);
    EXPECT_EQ(t.Items(0)->Items(0)->RawText(), QString());
    // The property part of the earlier text stays: Init clears rows only.
    EXPECT_EQ(t.Props(0)->Text(), QStringLiteral("k"));
}

// Each Init discards the old rows and numbers the new ones from 1, so after two rows the next id
// is 3. Id 0 belongs to the property row.
TEST(TableText, ReadRowsGetFreshIdsAndOwner) {
    TDataTable t;
    t.Init(QStringLiteral("a|b|c"));
    t.Init(QStringLiteral("x|y"));
    ASSERT_EQ(t.ItemCount(), 2);
    EXPECT_EQ(t.Items(0)->Id(), 1);
    EXPECT_EQ(t.Items(1)->Id(), 2);
    EXPECT_EQ(t.Items(1)->Parent(), &t);
    EXPECT_EQ(t.NextRowId(), 3);
}

// IOMode value 1 puts CR LF after the property part, and before each row separator except the
// first. Mode 3 gives the same text, so the value 2 changes only the file form. A table with no
// rows writes just its property part.
TEST(TableText, WritePlainAndLineMode) {
    TDataTable t;
    t.SetPropCount(0);
    t.PropertyRow()->Init(QStringLiteral("a,b,c"));
    t.AddItem(QStringLiteral("1,2"));
    t.AddItem(QStringLiteral("3,4"));
    t.SetIOMode(0);
    EXPECT_EQ(t.ToString(true), QStringLiteral("#a,b,c#1,2|3,4"));
    t.SetIOMode(1);
    EXPECT_EQ(t.ToString(true), QStringLiteral("#a,b,c#\r\n1,2\r\n|3,4"));
    t.SetIOMode(3);
    EXPECT_EQ(t.ToString(true), QStringLiteral("#a,b,c#\r\n1,2\r\n|3,4"));

    TDataTable empty;
    EXPECT_EQ(empty.ToString(true), QStringLiteral("#,,,,,,,,,#"));
}

// Table Init does not strip CR LF. The breaks end up at the edges of the cells next to them, so
// readers in line mode must remove them before calling Init.
TEST(TableText, LineBreaksStayUntilTheReaderRemovesThem) {
    const QString text = QStringLiteral("#a#\r\n1,2\r\n|3,4");
    TDataTable t;
    t.Init(text);
    ASSERT_EQ(t.ItemCount(), 2);
    EXPECT_EQ(t.Items(0)->Items(0)->RawText(), QStringLiteral("\r\n1"));
    EXPECT_EQ(t.Items(0)->Items(1)->RawText(), QStringLiteral("2\r\n"));

    QString stripped = text;
    stripped.remove(QStringLiteral("\r\n"));
    t.Init(stripped);
    EXPECT_EQ(Rows(t), QStringLiteral("1,2|3,4"));
}

// Init(rows, cols) replaces the rows with rows of empty cells and keeps the properties. A zero in
// either count leaves the current rows in place, so Init(2, 0) does not clear the table.
TEST(TableText, InitWithCounts) {
    TDataTable t;
    t.Props(0)->SetText(QStringLiteral("keep"));
    t.Init(3, 4);
    ASSERT_EQ(t.ItemCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t.Items(i)->ToString(true), QStringLiteral(",,,"));
    EXPECT_EQ(t.Props(0)->Text(), QStringLiteral("keep"));
    t.Init(0, 5);
    EXPECT_EQ(t.ItemCount(), 3) << "a zero count leaves the table alone";
    t.Init(2, 0);
    EXPECT_EQ(t.ItemCount(), 3);
}

// Converted columns let cells hold ',' and '|', such as a path, while the save text still splits
// correctly. A table with the same converted columns reads it back, Text() restores the originals,
// and writing again gives identical text.
TEST(TableText, SaveTextRoundTripKeepsEveryCell) {
    TDataTable a(QString(), Cols({1, 2}));
    a.Props(0)->SetText(QStringLiteral("name"));
    a.AddItem(QStringLiteral("1,,"))->Items(1)->SetText(QStringLiteral("x,y|z"));
    a.AddItem(QStringLiteral("2,,"))->Items(2)->SetText(QStringLiteral("C:/a,b/c|d.png"));
    const QString text = a.ToString(true);
    // 'x,y' could appear only if the cell had been written unconverted.
    EXPECT_FALSE(text.contains(QStringLiteral("x,y")));

    TDataTable b(QString(), Cols({1, 2}));
    b.Init(text);
    ASSERT_EQ(b.ItemCount(), 2);
    EXPECT_EQ(b.Items(0)->Items(1)->Text(), QStringLiteral("x,y|z"));
    EXPECT_EQ(b.Items(1)->Items(2)->Text(), QStringLiteral("C:/a,b/c|d.png"));
    EXPECT_EQ(b.ToString(true), text);
}

// ---------------------------------------------------------------- conversion

struct ConvertCase {
    QString Input;
    int IOMode;
    // When true, column 1 goes into the reserve-LF set, so its tab, CR and LF are kept.
    bool ReserveLF;
    QString Raw;
};

// With IOMode 2 in a converted column, SetText does the following: ',' and '|' become Sub and Bar;
// each tab, CR, LF and other control character becomes a space; the text is cut at a NUL; and an
// incoming Sub or Bar becomes a space. Modes 1 and 3, or a reserve-LF column, keep tab, CR and LF.
// So 'a\tb\r\nc' becomes 'a b  c' only in mode 2.
TEST(CellConversion, SubstitutesAndControlCharacters) {
    const QString nul = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    QString controls = QStringLiteral("ab");
    for (char16_t c : {1, 8, 11, 12, 14, 31}) controls += QChar(c);
    const ConvertCase cases[] = {
        {"x,y|z", 2, false, QStringLiteral("x") + Sub + "y" + Bar + "z"},
        {"a\tb\r\nc", 2, false, "a b  c"},
        {"a\tb\r\nc", 2, true, "a\tb\r\nc"},
        {"a\tb\r\nc", 3, false, "a\tb\r\nc"},
        {"a\tb\r\nc", 1, false, "a\tb\r\nc"},
        {controls, 2, false, "ab      "},
        {nul, 2, false, "ab"},
        {QString(Sub) + Bar, 2, false, "  "},
        {"plain", 2, false, "plain"},
    };
    for (const auto& c : cases) {
        TDataTable t(QString(), Cols({1}));
        t.SetIOMode(c.IOMode);
        if (c.ReserveLF) t.SetReserveLFSet(Cols({1}));
        // Column 0 is unconverted and column 1 starts as 'old', so each case overwrites one
        // converted cell.
        TRow* r = t.AddItem(QStringLiteral("0,old"));
        r->Items(1)->SetText(c.Input);
        EXPECT_EQ(r->Items(1)->RawText(), c.Raw) << c.Input.toStdString();
    }
}

// Text() reverses the swap, turning Sub back into ',' and Bar back into '|'.
TEST(CellConversion, TextReadsSubstitutesBack) {
    TDataTable t(QString(), Cols({1}));
    TRow* r = t.AddItem(QStringLiteral("a,b"));
    r->Items(1)->SetText(QStringLiteral("x,y|z"));
    EXPECT_EQ(r->Items(1)->Text(), QStringLiteral("x,y|z"));
    // A raw text with substitutes read from a file reads back the same way.
    r->Init(QStringLiteral("p,q") + Sub + "r" + Bar);
    // A Bar at the very end still reads back as '|'.
    EXPECT_EQ(r->Items(1)->Text(), QStringLiteral("q,r|"));
}

// SetText converts only in a column of the owning table's set. A cell whose row has no table
// stores its text unchanged.
TEST(CellConversion, OnlyConvertedColumnsOfOwnedRows) {
    TDataTable t(QString(), Cols({1}));
    TRow* r = t.AddItem(QStringLiteral("a,b"));
    r->Items(0)->SetText(QStringLiteral("x,y"));
    EXPECT_EQ(r->Items(0)->RawText(), QStringLiteral("x,y")) << "column 0 is not converted";

    TRow free;
    free.Init(QStringLiteral("a,b"));
    free.Items(1)->SetText(QStringLiteral("x,y"));
    EXPECT_EQ(free.Items(1)->RawText(), QStringLiteral("x,y")) << "a row without table converts nothing";

    // Columns from 104 on are never converted, even with every column in the set.
    TColumnSet all;
    all.set();
    TDataTable wide(QString(), all);
    // 105 commas give 106 cells, columns 0 to 105, so cells exist on both sides of the 104 limit.
    TRow* w = wide.AddItem(QString(105, u','));
    ASSERT_EQ(w->ItemCount(), 106);
    w->Items(103)->SetText(QStringLiteral("a,b"));
    w->Items(104)->SetText(QStringLiteral("a,b"));
    EXPECT_EQ(w->Items(103)->RawText(), QStringLiteral("a") + Sub + "b");
    EXPECT_EQ(w->Items(104)->RawText(), QStringLiteral("a,b"));
}

// An empty text goes through SetText unchanged, even in a converted column.
TEST(CellConversion, EmptyTextIsStoredAsIs) {
    TDataTable t(QString(), Cols({0}));
    TRow* r = t.AddItem(QStringLiteral("x"));
    r->Items(0)->SetText(QString());
    EXPECT_EQ(r->Items(0)->RawText(), QString());
}

// Both TRow::AddItem and AddItemByText convert by the index the new cell gets. 'b|c' lands in
// converted column 1, and 'd,e' lands in column 2, which is outside the set.
TEST(CellConversion, AddItemConverts) {
    TDataTable t(QString(), Cols({1}));
    TRow* r = t.AddItem(QStringLiteral("a"));
    r->AddItem(QStringLiteral("b|c"));
    r->AddItemByText(QStringLiteral("d,e"));
    EXPECT_EQ(r->Items(1)->RawText(), QStringLiteral("b") + Bar + "c");
    EXPECT_EQ(r->Items(2)->RawText(), QStringLiteral("d,e")) << "column 2 is not in the set";
}

// These free functions do the same Sub/Bar swap with no table or column set involved. Escaping and
// then unescaping returns the path unchanged.
TEST(TableEscapes, SwapSeparatorsBothWays) {
    const QString path = QStringLiteral("/home/u/a,b|c.png");
    const QString esc = EscapeTableText(path);
    EXPECT_EQ(esc, QStringLiteral("/home/u/a") + Sub + "b" + Bar + "c.png");
    EXPECT_EQ(UnescapeTableText(esc), path);
    EXPECT_EQ(EscapeTableText(QString()), QString());
    EXPECT_EQ(UnescapeTableText(QStringLiteral("plain")), QStringLiteral("plain"));
}

// ---------------------------------------------------------------- Value and AsBool

TEST(CellValue, ReadsIntegers) {
    // Value accepts a sign, leading blanks, and '$' or '0x' hex. Hex is read as a 32-bit pattern,
    // so '$FFFFFFFF' gives -1. An empty text reads as 0. The lowest value is written as an
    // expression because 2147483648 does not fit an int before negation.
    const std::pair<const char*, int> good[] = {
        {"", 0},           {"12", 12},         {"-7", -7},
        {"+3", 3},         {" 5", 5},          {"$1F", 31},
        {"0x10", 16},      {"$FFFFFFFF", -1},  {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (const auto& [text, value] : good) {
        // A cell can be built with no row (nullptr) just to parse its text.
        TCell c(nullptr, QString::fromLatin1(text));
        EXPECT_EQ(c.Value(), value) << text;
    }
    // Trailing blanks, decimals, bare prefixes, 33-bit hex and values one past either end of the
    // range all throw EConvertError; none yields a partial number.
    const char* bad[] = {"abc", "12a", "5 ", "2147483648", "-2147483649", "1.5", "-", "$", "0x", "$1FFFFFFFF"};
    for (const char* text : bad) {
        TCell c(nullptr, QString::fromLatin1(text));
        EXPECT_THROW(c.Value(), EConvertError) << text;
    }
}

// AsBool reads any nonzero integer as true and 'true' or 'false' in any letter case. An empty text
// is false, and other words throw EConvertError.
TEST(CellValue, ReadsBooleans) {
    const std::pair<const char*, bool> good[] = {
        {"", false}, {"0", false}, {"1", true}, {"-1", true}, {"7", true},
        {"True", true}, {"false", false}, {"TRUE", true},
    };
    for (const auto& [text, value] : good) {
        TCell c(nullptr, QString::fromLatin1(text));
        EXPECT_EQ(c.AsBool(), value) << text;
    }
    for (const char* text : {"yes", "abc", "1x"}) {
        TCell c(nullptr, QString::fromLatin1(text));
        EXPECT_THROW(c.AsBool(), EConvertError) << text;
    }
}

// SetAsBool writes -1 for true and 0 for false. SetValue and the int overload of AddItem write
// decimal text that Value reads back.
TEST(CellValue, WritesDecimalAndBooleanTexts) {
    TDataTable t(QString(), Cols({0}));
    TRow* r = t.AddItem(QStringLiteral("x,y"));
    r->Items(0)->SetAsBool(true);
    EXPECT_EQ(r->Items(0)->RawText(), QStringLiteral("-1"));
    r->Items(0)->SetAsBool(false);
    EXPECT_EQ(r->Items(0)->RawText(), QStringLiteral("0"));
    r->Items(1)->SetValue(-42);
    EXPECT_EQ(r->Items(1)->RawText(), QStringLiteral("-42"));
    EXPECT_EQ(r->Items(1)->Value(), -42);
    r->AddItem(17);
    EXPECT_EQ(r->Items(2)->RawText(), QStringLiteral("17"));
}

// A fresh table has ten property cells in a row with id 0. Name is kept in property cell 0 and
// Value as decimal raw text in cell 1. After SetPropCount(1), cell 1 is gone and Value() throws
// EListError.
TEST(TableProps, NameAndValueLiveInPropertyCells) {
    TDataTable t;
    EXPECT_EQ(t.PropCount(), 10);
    EXPECT_EQ(t.PropertyRow()->Id(), 0);
    EXPECT_TRUE(t.PropertyRow()->IsProp());
    t.SetName(QStringLiteral("Shadows"));
    t.SetValue(12);
    EXPECT_EQ(t.Props(0)->Text(), QStringLiteral("Shadows"));
    EXPECT_EQ(t.Props(1)->RawText(), QStringLiteral("12"));
    EXPECT_EQ(t.Name(), QStringLiteral("Shadows"));
    EXPECT_EQ(t.Value(), 12);
    t.SetPropCount(1);
    EXPECT_THROW(t.Value(), EListError);
}

// ---------------------------------------------------------------- collection text

TEST(TablesText, WriteAndReadBack) {
    // Collection text is '{property row}' followed by the table texts joined by '&'. The second
    // table's default property row shows up as '#,,,,,,,,,#'.
    TDataTables ts;
    ts.PropertyRow()->Init(QStringLiteral("x,y"));
    ts.AddEmptyItem(2);
    ts.Items(0)->Init(QStringLiteral("#a#1,2|3"));
    ts.Items(1)->Init(QStringLiteral("q"));
    const QString text = ts.ToString();
    EXPECT_EQ(text, QStringLiteral("{x,y}#a#1,2|3&#,,,,,,,,,#q"));

    TDataTables back;
    // Reading back gives each table IOMode 0 and the collection as Parent, and writing again
    // reproduces the text exactly.
    back.Init(text);
    ASSERT_EQ(back.ItemCount(), 2);
    EXPECT_EQ(back.PropertyRow()->ToString(true), QStringLiteral("x,y"));
    EXPECT_EQ(back.Items(0)->Props(0)->Text(), QStringLiteral("a"));
    EXPECT_EQ(Rows(*back.Items(0)), QStringLiteral("1,2|3"));
    EXPECT_EQ(Rows(*back.Items(1)), QStringLiteral("q"));
    EXPECT_EQ(back.Items(0)->IOMode(), 0);
    EXPECT_EQ(back.Items(1)->Parent(), &back);
    EXPECT_EQ(back.ToString(), text);
}

// Init replaces the three tables already there. An empty text, or a property part alone, gives
// zero tables. Text after '}' is split at '&' without trimming, so blanks stay in the rows. A '{'
// with no '}' is read as table text.
TEST(TablesText, ReadCases) {
    struct Case {
        QString Text;
        int Tables;
        QString FirstRows;
    } cases[] = {
        {"", 0, ""},
        {"{p}", 0, ""},
        {"{p} x & y", 2, " x "},
        {"a&b", 2, "a"},
        {"{p", 1, "{p"},
    };
    for (const auto& c : cases) {
        TDataTables ts;
        ts.AddEmptyItem(3);
        ts.Init(c.Text);
        ASSERT_EQ(ts.ItemCount(), c.Tables) << c.Text.toStdString();
        if (c.Tables > 0) {
            EXPECT_EQ(Rows(*ts.Items(0)), c.FirstRows) << c.Text.toStdString();
        }
    }
}

// ToString(1) adds CR LF after the collection's property part and before each '&'; the table texts
// inside keep no breaks. Removing every CR LF gives back the mode-0 text.
TEST(TablesText, LineModeSurvivesRemovingLineBreaks) {
    TDataTables ts;
    ts.AddEmptyItem(2);
    ts.Items(0)->Init(QStringLiteral("1,2|3"));
    ts.Items(1)->Init(QStringLiteral("4"));
    QString text = ts.ToString(1);
    EXPECT_EQ(text, QStringLiteral("{,,,,,,,,,}\r\n#,,,,,,,,,#1,2|3\r\n&#,,,,,,,,,#4"));
    text.remove(QStringLiteral("\r\n"));
    TDataTables back;
    back.Init(text);
    EXPECT_EQ(back.ToString(), ts.ToString());
}

// In a converted column, the cell's ',' and '|' are written as Sub and Bar, so splitting the
// collection and table text does not cut the cell. The raw text read back is still escaped.
TEST(TablesText, ConvertedCellsKeepTheirSeparatorsOut) {
    TDataTables ts;
    TDataTable* t = ts.AddItem(new TDataTable(QString(), Cols({0})), false);
    t->AddItem(QStringLiteral("x"))->Items(0)->SetText(QStringLiteral("a,b|c"));
    TDataTables back;
    back.Init(ts.ToString());
    ASSERT_EQ(back.ItemCount(), 1) << "a converted cell must not cut the collection text";
    ASSERT_EQ(back.Items(0)->ItemCount(), 1);
    EXPECT_EQ(UnescapeTableText(back.Items(0)->Items(0)->Items(0)->RawText()), QStringLiteral("a,b|c"));
}
