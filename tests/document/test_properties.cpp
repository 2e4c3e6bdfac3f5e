// Property keys on the selected objects, copying and pasting properties, the
// default-property table with its version steps, and the style catalogue.

#include "DocTestSupport.h"

#include "document/ObjectRows.h"
#include "document/ShapeProperties.h"
#include "objects/ImageRectangle.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Test fixture holding a document over a 60 by 40 blank source; F is declared before Doc, so F is
// built first and the reference can bind to F.Doc.
struct TPropDoc {
    TPropDoc() : F(BlankSource(60, 40)), Doc(F.Doc) {}
    // Builds a shape of the given kind with the next id, fixes its box and centre, and ends its
    // creating state before the document takes it. Returns a raw pointer that stays usable while
    // Doc holds the shape.
    TImgShape* Add(int Kind, QRect Box = QRect(5, 5, 20, 10)) {
        auto s = CreateShapeOfType(&Doc, Kind, NextId++);
        s->SetSRect(Box);
        s->CalcCenterPoint();
        s->SetCreating(false);
        // The pointer is taken before the move, because s is empty once AddShapeRow owns the
        // shape.
        TImgShape* raw = s.get();
        Doc.AddShapeRow(std::move(s));
        return raw;
    }
    // Runs ShapesToRows first so the table shows the shape's current state. Then it finds the row
    // whose cell 0 equals the shape id and returns the raw text of cell C.
    QString Cell(TImgShape* S, int C) {
        Doc.ShapesToRows();
        return Doc.DT()->Items(Doc.DT()->IndexOfValue(0, S->Id()))->Items(C)->RawText();
    }
    TDocFixture F;
    TImageDraw& Doc;
    // Starts at 1 and grows with each Add, so shapes in one fixture never share an id.
    int NextId = 1;
};

// One SetProperty call: the key, the value passed, the row cell it should write, and the text that
// cell should then hold.
struct TKeyCase {
    const char* Key;
    int V;
    int Cell;
    const char* Stored;
};

// Every key every kind has, with the cell it lands in.
const TKeyCase kCommonKeys[] = {
    {"Color", 0x0000FF, 14, "255"},      {"IsOutline", 1, 20, "-1"},    {"IsOutline", 0, 20, "0"},
    {"IsFill", 7, 21, "-1"},             {"FillColor", 4259839, 15, "4259839"},
    {"OutWidth", 6, 18, "6"},            {"Opacity", 128, 16, "128"},   {"ShadowMode", 3, 27, "3"},
    {"ReflectMode", 2, 28, "2"},         {"GradientMode", 5, 29, "5"},  {"Angle", -30, 19, "-30"},
    {"PenStyle", 2, 22, "2"},            {"StyleId", 1, 24, "1"},
};

// Each kind and key pair gets a fresh fixture with two shapes of that kind, and only the first is
// selected. The table shows how values are stored: IsFill 7 stores "-1", IsOutline 0 stores "0",
// and Color 0x0000FF stores "255".
TEST(SetProperty, EveryCommonKeyOnEveryKind) {
    for (int kind : {shRectangle, shEllipse, shHLRect, shSmall}) {
        for (const TKeyCase& k : kCommonKeys) {
            SCOPED_TRACE(std::to_string(kind) + " " + k.Key + "=" + std::to_string(k.V));
            TPropDoc d;
            TImgShape* a = d.Add(kind);
            TImgShape* b = d.Add(kind);
            a->Select();
            // Flags and the modified mark are cleared first, so the checks after SetProperty see
            // only its own effect.
            a->SetChanged2(false);
            b->SetChanged2(false);
            d.Doc.FModified = false;
            int changed = 0;
            // Counts OnChanged calls; with one selected object exactly one call is expected.
            d.Doc.OnChanged = [&changed](TImageDraw*) { ++changed; };
            // The unselected shape's cell is read beforehand so it can be shown to stay the same.
            const QString untouched = d.Cell(b, k.Cell);
            d.Doc.SetProperty(k.Key, k.V, false);
            EXPECT_EQ(d.Cell(a, k.Cell), QString::fromUtf8(k.Stored));
            EXPECT_EQ(d.Cell(b, k.Cell), untouched); // not selected
            EXPECT_TRUE(a->Changed2());
            EXPECT_FALSE(b->Changed2());
            EXPECT_TRUE(d.Doc.FModified);
            EXPECT_EQ(changed, 1);
        }
    }
}

// A rectangle given keys that are not among the common ones, plus an unknown key, keeps every cell
// of its row. It is still marked changed and the document is still marked modified.
TEST(SetProperty, KeysOfOtherKindsOnlyMarkChanged) {
    const char* keys[] = {"ArrowType", "FontSize", "FontColor", "Alignment", "Layout", "DirectionVertical",
                          "FontStroke", "FontStrokeEmpty", "FontStrokeColor", "FontStrokeWidth", "FontBold",
                          "FontItalic", "FontUnderline", "TextGradientMode", "NoSuchKey"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        TPropDoc d;
        TImgShape* a = d.Add(shRectangle);
        a->Select();
        d.Doc.ShapesToRows();
        // Row 0 is the only row, because the fixture holds a single shape.
        const QString before = d.Doc.DT()->Items(0)->ToString();
        a->SetChanged2(false);
        d.Doc.FModified = false;
        d.Doc.SetProperty(key, 1, false);
        d.Doc.ShapesToRows();
        EXPECT_EQ(d.Doc.DT()->Items(0)->ToString(), before);
        EXPECT_TRUE(a->Changed2());
        EXPECT_TRUE(d.Doc.FModified);
    }
    // Pins the number of keys TShapeProperties knows at 26.
    EXPECT_EQ(TShapeProperties::PropertyKeys().size(), 26u);
}

// Three kinds with only the first and third selected: the value reaches only selected objects,
// whatever their kind.
TEST(SetProperty, AppliesToEverySelectedObjectAndDraws) {
    TPropDoc d;
    TImgShape* a = d.Add(shRectangle);
    TImgShape* b = d.Add(shEllipse);
    TImgShape* c = d.Add(shHLRect);
    a->Select();
    c->Select();
    int changed = 0;
    d.Doc.OnChanged = [&changed](TImageDraw*) { ++changed; };
    d.Doc.SetProperty("Opacity", 9, true);
    EXPECT_EQ(a->Opacity(), 9);
    EXPECT_NE(b->Opacity(), 9);
    EXPECT_EQ(c->Opacity(), 9);
    // The unselected ellipse gets no callback, so two calls means one for each selected object.
    EXPECT_EQ(changed, 2); // once per object
    // Nothing selected: nothing changes.
    a->UnSelect();
    c->UnSelect();
    changed = 0;
    d.Doc.SetProperty("Opacity", 1, false);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(a->Opacity(), 9);
}

// On a 100 by 50 rectangle, style 3 yields two points. The first is (0, 6) because 0.12 * 50 = 6,
// and the second is (12, 0) because 0.12 * 100 = 12.
TEST(SetProperty, StyleIdRebuildsStylePoints) {
    TPropDoc d;
    auto* r = static_cast<TImgRectangle*>(d.Add(shRectangle, QRect(0, 0, 100, 50)));
    r->Select();
    d.Doc.SetProperty("StyleId", 3, false);
    EXPECT_EQ(r->StyleId(), 3);
    ASSERT_EQ(r->PointsCount(), 2);
    EXPECT_EQ(r->Points()[0], QPoint(0, 6));   // 0.12 of the height
    EXPECT_EQ(r->Points()[1], QPoint(12, 0));  // 0.12 of the width
    // Style 0 drops the points again; the centre stays at the box middle (50, 25).
    d.Doc.SetProperty("StyleId", 0, false);
    EXPECT_EQ(r->PointsCount(), 0);
    EXPECT_EQ(r->CenterPoint(), QPointF(50, 25));
}

// The text holds a comma and a pipe, the characters the stored form escapes; the test only checks
// the change marks.
TEST(SetPropertyStr, MarksEverySelectedObjectChanged) {
    TPropDoc d;
    TImgShape* a = d.Add(shRectangle);
    a->Select();
    a->SetChanged2(false);
    d.Doc.SetPropertyStr("Text", "a,b|c", false);
    EXPECT_TRUE(a->Changed2());
    EXPECT_TRUE(d.Doc.FModified);
}

// With no current shape, CopyProperty leaves the copy empty. After FCurrentShape is set, it takes
// that shape's whole 100-cell ellipse row and records the kind as the tag.
TEST(CopyProperty, CopiesTheCurrentObjectsRow) {
    TPropDoc d;
    TImgShape* a = d.Add(shEllipse);
    a->SetColor(77);
    d.Doc.CopyProperty(); // no current object
    EXPECT_EQ(d.Doc.FCopyProp->ItemCount(), 0);
    d.Doc.FCurrentShape = a;
    d.Doc.CopyProperty();
    EXPECT_EQ(d.Doc.FCopyProp->ItemCount(), 100);
    EXPECT_EQ(d.Doc.FCopyProp->Tag(), shEllipse);
    EXPECT_EQ(d.Doc.FCopyProp->Items(ObjCell::Color)->RawText(), "77");
}

// The unselected HLRect added to every case shows that unselected kinds do not count. With no
// selection the result follows the tag: a rectangle tag is disabled, while tag 0 is enabled.
TEST(PastePropEnabled, NeedsOneKindEqualToTheCopy) {
    const struct {
        const char* Name;
        std::vector<int> Selected;
        int Tag;
        bool Copied;
        bool Enabled;
    } cases[] = {
        {"same kind", {shRectangle, shRectangle}, shRectangle, true, true},
        {"mixed kinds", {shRectangle, shEllipse}, shRectangle, true, false},
        {"other kind", {shEllipse}, shRectangle, true, false},
        {"nothing copied", {shRectangle}, shRectangle, false, false},
        {"none selected", {}, shRectangle, true, false},
        {"none selected, tag 0", {}, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPropDoc d;
        for (int k : c.Selected) d.Add(k)->Select();
        d.Add(shHLRect); // not selected, another kind
        // Init gives the copy three cells; in the "nothing copied" case it stays empty.
        if (c.Copied) d.Doc.FCopyProp->Init("1,3,x");
        // The tag is set in every case, so "nothing copied" differs from "same kind" only by the
        // copy being empty.
        d.Doc.FCopyProp->SetTag(c.Tag);
        EXPECT_EQ(d.Doc.PastePropEnabled(), c.Enabled);
    }
}

// Source and target rows with a distinct text in every cell, so each mode's
// cells can be told apart from everything else.
TEST(PasteProperty, ModesTakeExactlyTheirCells) {
    // Each case gives a paste mode, the length of the copied row, and the cells expected to come
    // from it. A cell at or past the source length is never taken: from 70 cells, mode 6 gets only
    // cell 27. Mode 0 takes the union of modes 1 to 8.
    const struct {
        int Mode;
        int SourceLength;
        std::vector<int> Cells;
    } cases[] = {
        {1, 100, {14, 20}},
        {2, 100, {18}},
        {3, 100, {22}},
        {4, 100, {15, 21}},
        {5, 100, {16}},
        {6, 100, {27, 70, 71, 72, 73, 74, 75, 76}},
        {6, 70, {27}},
        {7, 100, {28, 81, 83, 85, 86}},
        {7, 80, {28}},
        {7, 81, {28}}, // 81 is past the source's end
        {8, 100, {29, 87, 88, 89, 90, 91, 92, 95, 96, 97, 98, 99}},
        {8, 90, {29}},
        {0, 100, {14, 20, 18, 22, 15, 21, 16, 27, 70, 71, 72, 73, 74, 75, 76, 28, 81, 83, 85, 86,
                  29, 87, 88, 89, 90, 91, 92, 95, 96, 97, 98, 99}},
        {0, 70, {14, 20, 18, 22, 15, 21, 16, 27, 28, 29}},
    };
    // Values the reader keeps as they are, per cell.
    auto sourceText = [](int c) -> QString {
        // Cells 20, 21, 76 and 99 use -1 and a few cells use slash lists or escaped text. Every
        // other cell gets 1000 plus its index, so no two cells share a value.
        switch (c) {
        case 20: case 21: case 76: case 99: return "-1";
        case 90: return "1/2/3";
        case 91: return "10/20/30";
        case 92: return "0/0.3/1";
        case 97: return "t\x1A" "x.png";
        default: return QString::number(1000 + c);
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.Mode) + " from " + std::to_string(c.SourceLength));
        TPropDoc d;
        TImgShape* target = d.Add(shRectangle);
        target->SetGradientEdgingWidth(15);
        target->Select();
        d.Doc.ShapesToRows();
        QStringList before;
        // Snapshot of every target cell before the paste, used for the cells the mode must leave
        // alone.
        for (int i = 0; i < d.Doc.DT()->Items(0)->ItemCount(); ++i) before << d.Doc.DT()->Items(0)->Items(i)->RawText();
        TRow& copy = *d.Doc.FCopyProp;
        copy.Clear();
        // The copy gets exactly SourceLength cells, which is what limits modes 6 to 8 and mode 0.
        for (int i = 0; i < c.SourceLength; ++i) copy.AddItem(sourceText(i));
        copy.SetTag(shRectangle);
        d.Doc.FModified = false;
        d.Doc.PasteProperty(c.Mode);
        EXPECT_TRUE(d.Doc.FModified);
        d.Doc.ShapesToRows();
        const TRow& after = *d.Doc.DT()->Items(0);
        // The target row keeps all 100 cells even when the source is shorter.
        ASSERT_EQ(after.ItemCount(), 100);
        for (int i = 0; i < 100; ++i) {
            // Each cell must hold the source text if the mode lists it, and otherwise its value
            // from before the paste.
            const bool taken = std::find(c.Cells.begin(), c.Cells.end(), i) != c.Cells.end();
            EXPECT_EQ(after.Items(i)->RawText().toStdString(),
                      (taken ? sourceText(i) : before.at(i)).toStdString())
                << "cell " << i;
        }
    }
}

// Font and text cells such as 40, 45 and 50 are pasted onto texts but never onto rectangles. Cells
// 0 to 2, 10 to 13, 24 to 26, 51, 53 and 54 are not pasted even onto a text. Callouts get exactly
// the same cell list as texts.
TEST(PasteProperty, TextCellsOnlyForTexts) {
    const std::vector<int> text = TShapeProperties::PasteCells(0, 100, shText);
    const std::vector<int> rect = TShapeProperties::PasteCells(0, 100, shRectangle);
    for (int c : {40, 45, 50, 55, 56, 59, 63, 67}) {
        EXPECT_NE(std::find(text.begin(), text.end(), c), text.end()) << c;
        EXPECT_EQ(std::find(rect.begin(), rect.end(), c), rect.end()) << c;
    }
    for (int c : {0, 1, 2, 10, 11, 12, 13, 24, 25, 26, 51, 53, 54}) {
        EXPECT_EQ(std::find(text.begin(), text.end(), c), text.end()) << c;
    }
    EXPECT_EQ(TShapeProperties::PasteCells(0, 100, shCallout), text);
}

// ---------------------------------------------------------------- Property1.db

std::unique_ptr<TDataTable> Defaults() {
    // Builds the built-in rows and runs the version steps on them, giving the table a missing or
    // damaged file should turn into.
    auto t = std::make_unique<TDataTable>();
    BuildDefaultPropertyRows(*t, "Tahoma", "Double-click, to edit|");
    UpgradePropertyTable(*t);
    return t;
}

// Row index is the object kind. After the steps there are 23 rows and the version cell reads 13.
// The kinds in longKinds have 100 cells and the rest have 70.
TEST(PropertyTable, BuiltInRowsAfterTheVersionSteps) {
    auto t = Defaults();
    ASSERT_EQ(t->ItemCount(), 23);
    EXPECT_EQ(t->Props(PropertyVersionCell)->RawText(), "13");
    const int longKinds[] = {2, 3, 4, 5, 8, 9, 10, 13, 15, 16};
    for (int i = 0; i < 23; ++i) {
        SCOPED_TRACE(i);
        const TRow& r = *t->Items(i);
        const bool isLong = std::find(std::begin(longKinds), std::end(longKinds), i) != std::end(longKinds);
        EXPECT_EQ(r.ItemCount(), isLong ? 100 : 70);
        EXPECT_EQ(r.Items(19)->RawText(), "0");
        EXPECT_EQ(r.Items(24)->RawText(), "0");
        for (int c = 27; c <= 31; ++c) EXPECT_EQ(r.Items(c)->RawText(), "-1");
        // Only 100-cell rows have cells 70 to 99; cell 93 stays empty in them.
        if (isLong) {
            EXPECT_EQ(r.Items(70)->RawText(), "45");
            EXPECT_EQ(r.Items(75)->RawText(), "175");
            EXPECT_EQ(r.Items(86)->RawText(), "66");
            EXPECT_EQ(r.Items(87)->RawText(), "3");
            EXPECT_EQ(r.Items(88)->RawText(), "255");
            EXPECT_EQ(r.Items(89)->RawText(), "65535");
            EXPECT_EQ(r.Items(90)->RawText(), "26367/65535/26367");
            EXPECT_EQ(r.Items(92)->RawText(), "0/0.5/1");
            EXPECT_EQ(r.Items(96)->RawText(), "45");
            EXPECT_EQ(r.Items(98)->RawText(), "15");
            EXPECT_EQ(r.Items(99)->RawText(), "0");
            EXPECT_EQ(r.Items(93)->RawText(), "");
        }
    }
    const struct {
        int Row;
        int Cell;
        const char* Text;
    } pins[] = {
        {0, 14, ""},        {2, 14, "255"},     {2, 18, "2"},       {2, 20, "-1"},      {4, 18, "3"},
        {7, 18, "5"},       {7, 14, ""},        {8, 16, "255"},     {8, 14, ""},        {9, 17, "0"},
        {9, 18, "3"},       {9, 40, "Tahoma"},  {9, 41, "24"},      {9, 42, "255"},     {9, 46, "1"},
        {9, 47, "1"},       {9, 50, "16711680"}, {9, 55, "0"},      {9, 56, "1"},       {9, 59, "-1"},
        {9, 60, "26367/65535/26367"}, {9, 61, "100/100/100"}, {9, 62, "0/0.5/1"}, {9, 64, "45"}, {9, 65, "15"},
        {11, 15, "255"},    {11, 21, "-1"},     {12, 15, "4259839"}, {12, 16, "255"},   {13, 14, "901312"},
        {13, 15, "8454143"}, {13, 21, "-1"},    {13, 40, "Tahoma"}, {13, 59, "-1"},     {13, 65, "15"},
        {14, 16, "255"},    {16, 15, "901312"}, {16, 21, "0"},      {17, 18, "5"},      {17, 15, "255"},
        {18, 18, "35"},     {18, 20, "0"},      {18, 40, "100"},    {21, 18, "35"},     {21, 40, "100"},
        {22, 16, "255"},    {22, 21, "-1"},     {22, 14, ""},       {3, 59, ""},
    };
    // Each pin compares one cell of one kind's row, and the stream message names the row and cell
    // when it fails.
    for (const auto& p : pins)
        EXPECT_EQ(t->Items(p.Row)->Items(p.Cell)->RawText().toStdString(), p.Text)
            << "row " << p.Row << " cell " << p.Cell;
    // The default text is stored escaped.
    EXPECT_EQ(t->Items(9)->Items(54)->RawText(), QString("Double-click\x1A to edit\x1B"));
    EXPECT_EQ(UnescapeTableText(t->Items(13)->Items(54)->RawText()), "Double-click, to edit|");
}

TEST(PropertyTable, VersionStepsFromEachVersion) {
    // Version 12: only the version-13 step runs.
    auto t = std::make_unique<TDataTable>();
    // Table set up at version 12, with cell 98 of row 3 given a value the step must keep.
    BuildDefaultPropertyRows(*t, "F", "T");
    t->SetPropCount(10);
    t->Props(PropertyVersionCell)->SetValue(12);
    t->Items(3)->Items(98)->SetText("7");
    UpgradePropertyTable(*t);
    // The step keeps cell 98 at 7, leaves cell 59 of row 9 empty, and puts 3 in cell 87 of row 3.
    EXPECT_EQ(t->Items(3)->Items(98)->RawText(), "7");
    EXPECT_EQ(t->Items(9)->Items(59)->RawText(), "");
    EXPECT_EQ(t->Items(3)->Items(87)->RawText(), "3");
    EXPECT_EQ(t->ItemCount(), 23);
    // Version 13: nothing changes.
    const QString before = t->ToString();
    // At version 13 no step runs, so a hand-set cell survives.
    t->Items(3)->Items(87)->SetText("9");
    UpgradePropertyTable(*t);
    EXPECT_EQ(t->Items(3)->Items(87)->RawText(), "9");
    EXPECT_EQ(t->ItemCount(), 23);
    // A short table from an old file keeps its rows at their kinds.
    TDataTable old;
    // Sixty-nine commas give a 70-cell row and ninety-nine give a 100-cell row. The steps keep
    // both rows at their kinds, fill defaults into row 1, pad the table to 23 rows, and stamp
    // version 13.
    old.AddItem(QString(",").repeated(69));
    old.AddItem(QString(",").repeated(99));
    UpgradePropertyTable(old);
    ASSERT_EQ(old.ItemCount(), 23);
    EXPECT_EQ(old.Items(1)->Items(98)->RawText(), "15");
    EXPECT_EQ(old.Items(1)->Items(89)->RawText(), "65535");
    EXPECT_EQ(old.Items(22)->Items(16)->RawText(), "255");
    EXPECT_EQ(old.Items(22)->ItemCount(), 70);
    EXPECT_EQ(old.Props(PropertyVersionCell)->RawText(), "13");
}

TEST(PropertyTable, LoadsFileOrBuildsDefaults) {
    QTemporaryDir dir;
    const QString name = dir.filePath(PropertyFileName);
    TDataTable fresh;
    // With no file at that path the result equals Defaults().
    LoadPropertyTable(fresh, name, "Tahoma", "Double-click, to edit|"); // no file
    EXPECT_EQ(fresh.ToString(), Defaults()->ToString());
    fresh.Items(3)->Items(14)->SetText("12345");
    fresh.SaveAs(name);
    TDataTable again;
    // A saved file is read back with its edited cell, even though the font and text arguments
    // differ from those it was built with.
    LoadPropertyTable(again, name, "X", "Y");
    EXPECT_EQ(again.Items(3)->Items(14)->RawText(), "12345");
    EXPECT_EQ(again.ItemCount(), 23);
    // A damaged file gives the built-in rows.
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a table file");
    f.close();
    TDataTable damaged;
    // A file that is not a table gives the same rows as Defaults().
    LoadPropertyTable(damaged, name, "Tahoma", "Double-click, to edit|");
    EXPECT_EQ(damaged.ToString(), Defaults()->ToString());
}

// ---------------------------------------------------------------- style catalogue

TEST(StyleCatalogue, ListsPerKind) {
    // The lists are in display order, not sorted, so the exact order is part of what is checked.
    // HLRect has no styles.
    EXPECT_EQ(StyleIdsOfKind(shRectangle), (std::vector<int>{0, 1, 3, 6, 4, 2, 7, 5, 8, 9, 10, 11}));
    EXPECT_EQ(StyleIdsOfKind(shPolygon), (std::vector<int>{0, 5, 1, 8, 9, 2, 3, 10, 11, 12, 6, 4, 7, 13, 14}));
    EXPECT_EQ(StyleIdsOfKind(shText), (std::vector<int>{0, 1, 4, 5, 2, 3}));
    EXPECT_EQ(StyleIdsOfKind(shCallout), (std::vector<int>{0, 1, 2, 4, 3, 5, 8, 9, 11, 6, 7, 10}));
    EXPECT_EQ(StyleIdsOfKind(shCrop).size(), 2u);
    EXPECT_EQ(StyleIdsOfKind(shArrow).size(), 15u);
    EXPECT_EQ(StyleIdsOfKind(shLines).size(), 4u);
    EXPECT_EQ(StyleIdsOfKind(shLine).size(), 12u);
    EXPECT_EQ(StyleIdsOfKind(shEllipse).size(), 4u);
    EXPECT_TRUE(StyleIdsOfKind(shHLRect).empty());

    TDataTable t;
    BuildStyleCatalogue(t);
    // 82 rows in total, the sum of the sizes of the nine non-empty lists.
    ASSERT_EQ(t.ItemCount(), 2 + 15 + 12 + 4 + 12 + 6 + 15 + 12 + 4);
    // For each kind, its rows must appear in list order with Position 0, 1, 2 and so on. Both
    // style id cells must match the list entry, and the row length must be that kind's object row
    // length.
    for (int kind = 0; kind < ShapeTypeCount; ++kind) {
        const std::vector<int> ids = StyleIdsOfKind(kind);
        int seen = 0;
        for (int i = 0; i < t.ItemCount(); ++i) {
            const TRow& r = *t.Items(i);
            if (RowInt(r, StyleCell::Kind) != kind) continue;
            ASSERT_LT(seen, static_cast<int>(ids.size()));
            EXPECT_EQ(RowInt(r, StyleCell::Position), seen);
            EXPECT_EQ(RowInt(r, StyleCell::StyleId), ids[static_cast<size_t>(seen)]);
            EXPECT_EQ(RowInt(r, ObjCell::StyleId), ids[static_cast<size_t>(seen)]);
            EXPECT_EQ(r.ItemCount(), ObjectRowLength(kind));
            ++seen;
        }
        EXPECT_EQ(seen, static_cast<int>(ids.size())) << kind;
    }
    // The first callout row is found by its kind cell; its colour cells and its text cell "Ab" are
    // then pinned.
    const int firstCallout = t.IndexOfValue(StyleCell::Kind, shCallout);
    EXPECT_EQ(t.Items(firstCallout)->Items(14)->RawText(), "901312");
    EXPECT_EQ(t.Items(firstCallout + 1)->Items(15)->RawText(), "11467515");
    EXPECT_EQ(t.Items(firstCallout)->Items(54)->RawText(), "Ab");
}

} // namespace
