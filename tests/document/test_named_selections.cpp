// Selections saved under a name: the stored rows cell by cell, replacing a
// name in any letter case, names that hold the table's separators, reading a
// row back (missing names, damaged regions, short rows, clamped feather) and
// the list surviving the project file.

#include "DocTestSupport.h"

#include "document/NamedSelections.h"
#include "document/ObjectRows.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

TNamedSelection Sel(const QString& name, std::vector<QRect> rects, bool aa, int feather) {
    TNamedSelection s;
    s.Name = name;
    s.Rects = std::move(rects);
    s.Antialiasing = aa;
    s.FeatherAmount = feather;
    return s;
}

QStringList Cells(const TRow& row) {
    QStringList out;
    for (int i = 0; i < row.ItemCount(); ++i) out << row.Items(i)->RawText();
    return out;
}

TEST(NamedSelections, RowsHoldNameRectanglesAntialiasingAndFeather) {
    TDataTable dt;
    EXPECT_EQ(SaveNamedSelection(dt, Sel("Face", {QRect(1, 2, 3, 4), QRect(-5, 0, 1, 1)}, true, 5)), 0);
    EXPECT_EQ(SaveNamedSelection(dt, Sel("Sky", {QRect(0, 0, 10, 2)}, false, 0)), 1);
    ASSERT_EQ(dt.ItemCount(), 2);
    // Right and bottom are exclusive: left + width, top + height.
    EXPECT_EQ(Cells(*dt.Items(0)), (QStringList{"Face", "1.2.4.6.-5.0.-4.1", "-1", "5", "", "", "", ""}));
    EXPECT_EQ(Cells(*dt.Items(1)), (QStringList{"Sky", "0.0.10.2", "0", "0", "", "", "", ""}));
}

TEST(NamedSelections, SavingAnExistingNameInAnyCaseReplacesItsCells) {
    TDataTable dt;
    SaveNamedSelection(dt, Sel("Face", {QRect(1, 1, 1, 1)}, true, 5));
    SaveNamedSelection(dt, Sel("Sky", {QRect(0, 0, 2, 2)}, true, 0));
    SaveNamedSelection(dt, Sel(QStringLiteral("\u00e9t\u00e9"), {QRect(0, 0, 2, 2)}, true, 0));
    EXPECT_EQ(SaveNamedSelection(dt, Sel("FACE", {QRect(7, 8, 2, 2)}, false, 9)), 0);
    EXPECT_EQ(SaveNamedSelection(dt, Sel(QStringLiteral("\u00c9T\u00c9"), {QRect(3, 3, 1, 1)}, false, 1)), 2);
    ASSERT_EQ(dt.ItemCount(), 3);
    // The name keeps the case it was first saved with.
    EXPECT_EQ(Cells(*dt.Items(0)), (QStringList{"Face", "7.8.9.10", "0", "9", "", "", "", ""}));
    EXPECT_EQ(Cells(*dt.Items(1)), (QStringList{"Sky", "0.0.2.2", "-1", "0", "", "", "", ""}));
    EXPECT_EQ(Cells(*dt.Items(2)), (QStringList{QStringLiteral("\u00e9t\u00e9"), "3.3.4.4", "0", "1", "", "", "", ""}));
    EXPECT_EQ(FindSelectionRow(dt, "sKY"), 1);
    EXPECT_EQ(FindSelectionRow(dt, "Sk"), -1);
}

// A name holding ',' or '|' would split the row in the table's text form; it
// is stored escaped and found again by the name the user typed.
TEST(NamedSelections, NamesWithSeparatorsSurviveTheTextForm) {
    TDataTable dt;
    const QString name = QStringLiteral("left, right | top\nline");
    SaveNamedSelection(dt, Sel(name, {QRect(1, 1, 4, 4)}, true, 2));
    EXPECT_EQ(dt.Items(0)->Items(0)->RawText(), QStringLiteral("left\u001a right \u001b top line"));
    TDataTable back;
    back.Init(dt.ToString());
    ASSERT_EQ(back.ItemCount(), 1);
    ASSERT_EQ(back.Items(0)->ItemCount(), 8);
    EXPECT_EQ(NamedSelectionNames(back), QStringList{QStringLiteral("left, right | top line")});
    TNamedSelection got;
    ASSERT_TRUE(LoadNamedSelection(back, name, got));
    EXPECT_EQ(got.Name, QStringLiteral("left, right | top line"));
    EXPECT_EQ(got.Rects, std::vector<QRect>{QRect(1, 1, 4, 4)});
    EXPECT_TRUE(got.Antialiasing);
    EXPECT_EQ(got.FeatherAmount, 2);
}

TEST(NamedSelections, LoadingReadsStoredAndDamagedRows) {
    TDataTable dt;
    for (const char* row : {"Two,0.0.2.2.5.5.6.6,0,7,,,,", "Short,1.1.3.3", "Wide,0.0.1.1,-1,999",
                            "Negative,0.0.1.1,-1,-4", "Odd,1.2.3,-1,0", "Letters,1.2.x.4,-1,0",
                            "Far,0.0.99999999.1,-1,0", "Flat,3.3.3.9,-1,0", "Empty,,-1,0"})
        dt.AddItem(QString::fromLatin1(row));
    ASSERT_EQ(dt.ItemCount(), 9);
    TNamedSelection s;
    ASSERT_TRUE(LoadNamedSelection(dt, "two", s));
    EXPECT_EQ(s.Name, "Two");
    EXPECT_EQ(s.Rects, (std::vector<QRect>{QRect(0, 0, 2, 2), QRect(5, 5, 1, 1)}));
    EXPECT_FALSE(s.Antialiasing);
    EXPECT_EQ(s.FeatherAmount, 7);

    // A short row from an older or foreign list: missing cells read as off / 0.
    ASSERT_TRUE(LoadNamedSelection(dt, "Short", s));
    EXPECT_EQ(s.Rects, std::vector<QRect>{QRect(1, 1, 2, 2)});
    EXPECT_FALSE(s.Antialiasing);
    EXPECT_EQ(s.FeatherAmount, 0);

    // The feather amount is kept within what the feather dialog offers.
    ASSERT_TRUE(LoadNamedSelection(dt, "Wide", s));
    EXPECT_EQ(s.FeatherAmount, MaxFeatherAmount);
    ASSERT_TRUE(LoadNamedSelection(dt, "Negative", s));
    EXPECT_EQ(s.FeatherAmount, 0);

    // Missing names and regions that give nothing to select leave s alone.
    const TNamedSelection before = s;
    for (const char* name : {"missing", "Odd", "Letters", "Far", "Flat", "Empty"}) {
        EXPECT_FALSE(LoadNamedSelection(dt, name, s)) << name;
        EXPECT_EQ(s.Name, before.Name) << name;
    }

    // Saving over a short row gives it the full 8 cells.
    SaveNamedSelection(dt, Sel("SHORT", {QRect(0, 0, 1, 1)}, true, 3));
    EXPECT_EQ(Cells(*dt.Items(1)), (QStringList{"Short", "0.0.1.1", "-1", "3", "", "", "", ""}));
}

TEST(NamedSelections, TheListSurvivesSavingAndReopening) {
    QTemporaryDir dir;
    const QString file = dir.filePath("s.png");
    QString stored;
    {
        TDocFixture f(BlankSource(30, 20), QSize(30, 20));
        SaveNamedSelection(*f.Doc.SelectionDT(), Sel("a, b", {QRect(1, 2, 3, 4)}, true, 5));
        SaveNamedSelection(*f.Doc.SelectionDT(), Sel("Ring", {QRect(0, 0, 9, 1), QRect(0, 8, 9, 1)}, false, 0));
        stored = f.Doc.SelectionDT()->ToString();
        f.Doc.Draw();
        f.Doc.SaveAs(file);
    }
    TImageDrawSource s;
    s.ImageFile = file;
    s.Bpp = -1;
    s.DecodeFile = true;
    TNullImageView view(QSize(30, 20));
    TImageDraw d(&view, s);
    EXPECT_EQ(d.SelectionDT()->ToString(), stored);
    EXPECT_EQ(NamedSelectionNames(*d.SelectionDT()), (QStringList{"a, b", "Ring"}));
    TNamedSelection ring;
    ASSERT_TRUE(LoadNamedSelection(*d.SelectionDT(), "ring", ring));
    EXPECT_EQ(ring.Rects, (std::vector<QRect>{QRect(0, 0, 9, 1), QRect(0, 8, 9, 1)}));
}

} // namespace
