// The catalogue of named gradients ("Gradient.db"): the built-in rows of
// the first run, reading and writing the file, mending what a file holds
// that does not fit, and adding, naming and deleting gradients.

#include "AppTestEnv.h"

#include "app/GradientCatalogue.h"
#include "effects/GradientPaint.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

TEST(GradientCatalogue, FirstRunHasTheTwelveBuiltInGradients) {
    TTempHome home;
    TGradientCatalogue c;
    c.Load(home.Path(QStringLiteral("Gradient.db"))); // no file yet
    ASSERT_EQ(c.Count(), 12);
    EXPECT_TRUE(c.Problems().isEmpty());
    EXPECT_EQ(c.ChosenIndex(), 0);
    EXPECT_EQ(c.Mode(), GradientLinear);
    EXPECT_EQ(c.Table().Props(TGradientCatalogue::PropVersion)->Value(), 10);
    EXPECT_EQ(c.Name(0, 2), QStringLiteral("Foreground to Background"));
    EXPECT_EQ(c.Name(0, 0), QStringLiteral("前景到背景"));
    EXPECT_EQ(c.Name(9, 2), QStringLiteral("Spectrum"));
    // Names with commas are stored with U+001A in their place.
    EXPECT_EQ(c.Name(4, 2), QStringLiteral("Blue, Red, Yellow"));
    EXPECT_EQ(c.Table().Items(4)->Items(12)->RawText(), QStringLiteral("Blue\x1A Red\x1A Yellow"));
    EXPECT_EQ(c.Table().Items(5)->Items(3)->Text(), QStringLiteral("0.15/0.5/0.85"));
    EXPECT_EQ(c.Table().Items(1)->Items(2)->Text(), QStringLiteral("100/0"));
    // Every built-in row reads without mending.
    for (int i = 0; i < c.Count(); ++i) {
        QStringList problems;
        const TGradientStopList s = TGradientStopList::FromTexts(
            c.Table().Items(i)->Items(1)->Text(), c.Table().Items(i)->Items(2)->Text(),
            c.Table().Items(i)->Items(3)->Text(), &problems);
        EXPECT_TRUE(problems.isEmpty()) << i;
        EXPECT_GE(s.Count(), 2) << i;
    }
    EXPECT_EQ(c.Stops(11).Count(), 14);
    EXPECT_EQ(c.Stops(9).OpacitiesText(), QStringLiteral("100/100/100/100/100/100/100"));
}

TEST(GradientCatalogue, FileKeepsEditsChoiceAndShape) {
    TTempHome home;
    const QString file = home.Path(QStringLiteral("Gradient.db"));
    {
        TGradientCatalogue c;
        TGradientStopList s = c.Stops(2);
        s.AddStop(0.4, TStopColorKind::Back, 0, 60);
        c.SetStops(2, s);
        c.SetName(2, 2, QStringLiteral("Mine, mostly|grey"));
        c.SetChosenIndex(2);
        c.SetMode(GradientDiamond);
        c.Save(file);
    }
    TGradientCatalogue c;
    c.Load(file);
    EXPECT_TRUE(c.Problems().isEmpty());
    EXPECT_EQ(c.Count(), 12);
    EXPECT_EQ(c.ChosenIndex(), 2);
    EXPECT_EQ(c.Mode(), GradientDiamond);
    EXPECT_EQ(c.Name(2, 2), QStringLiteral("Mine, mostly|grey"));
    EXPECT_EQ(c.Name(2, 0), QStringLiteral("黑色到白色"));
    EXPECT_EQ(c.Stops(2).ColorsText(), QStringLiteral("0/BackColor/16777215"));
    EXPECT_EQ(c.Stops(2).OpacitiesText(), QStringLiteral("100/60/100"));
    EXPECT_EQ(c.Stops(2).PositionsText(), QStringLiteral("0/0.4/1"));
}

TEST(GradientCatalogue, DamagedOrEmptyFileGivesTheBuiltInGradients) {
    TTempHome home;
    const QString file = home.Path(QStringLiteral("Gradient.db"));
    for (const QByteArray& bytes : {QByteArray("this is not a table file at all"), QByteArray(),
                                    QByteArray(5000, '\xFF')}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        TGradientCatalogue c;
        c.SetChosenIndex(5);
        c.Load(file);
        EXPECT_EQ(c.Count(), 12);
        EXPECT_EQ(c.ChosenIndex(), 0);
        EXPECT_EQ(c.Name(11, 2), QStringLiteral("Transparent Stripes"));
    }
}

// A row without colours stays (it paints the tool's two colours) and a file
// longer than MaxRows is cut to it.
TEST(GradientCatalogue, ColourlessRowsStayAndLongFilesAreCut) {
    TTempHome home;
    const QString file = home.Path(QStringLiteral("Gradient.db"));
    {
        TDataTable t;
        t.SetIsAddVerifyCode(true);
        t.SetPropCount(3);
        t.AddItem(QStringLiteral(",,100,0"));
        for (int i = 0; i < TGradientCatalogue::MaxRows + 4; ++i) t.AddItem(QStringLiteral(",255/65535,100/100,0/1"));
        t.SaveAs(file);
    }
    TGradientCatalogue c;
    c.Load(file);
    ASSERT_EQ(c.Count(), TGradientCatalogue::MaxRows);
    EXPECT_FALSE(c.Problems().isEmpty());
    const TGradientStopList first = c.Stops(0);
    ASSERT_EQ(first.Count(), 2);
    EXPECT_EQ(first.Stop(0).Kind, TStopColorKind::Fore);
    EXPECT_EQ(first.Stop(1).Kind, TStopColorKind::Back);
    EXPECT_EQ(c.Table().Items(0)->Items(TGradientCatalogue::CellColors)->Text(), QStringLiteral("ForeColor/BackColor"));
    EXPECT_EQ(c.Table().Items(1)->Items(TGradientCatalogue::CellColors)->Text(), QStringLiteral("255/65535"));
}

// A file whose rows and cells do not fit: written through a table of the
// same form, then read.
TEST(GradientCatalogue, RowsThatDoNotFitAreMendedAndReported) {
    TTempHome home;
    const QString file = home.Path(QStringLiteral("Gradient.db"));
    {
        TDataTable t;
        t.SetIsAddVerifyCode(true);
        t.SetPropCount(3);
        t.Props(1)->SetText(QStringLiteral("77"));  // no such row
        t.Props(2)->SetText(QStringLiteral("2"));   // not a shape
        t.AddItem(QStringLiteral(",255/65535/0,100/50,0.9/0.1/0.5,,,,,,,Bad,,Bad"));
        t.AddItem(QStringLiteral(",255,100,0,,,,,,,Short,,Short"));
        t.AddItem(QStringLiteral(",ForeColor/BackColor")); // too few cells
        t.SaveAs(file);
    }
    TGradientCatalogue c;
    c.Load(file);
    ASSERT_EQ(c.Count(), 3);
    EXPECT_FALSE(c.Problems().isEmpty());
    EXPECT_EQ(c.ChosenIndex(), 0);
    EXPECT_EQ(c.Table().Props(TGradientCatalogue::PropIndex)->Text(), QStringLiteral("0"));
    EXPECT_EQ(c.Mode(), GradientLinear);
    EXPECT_EQ(c.Table().Props(TGradientCatalogue::PropVersion)->Value(), 10);
    // Sorted by position, the missing opacity 100; the mended texts are in the row.
    EXPECT_EQ(c.Table().Items(0)->Items(1)->Text(), QStringLiteral("65535/0/255"));
    EXPECT_EQ(c.Table().Items(0)->Items(2)->Text(), QStringLiteral("50/100/100"));
    EXPECT_EQ(c.Table().Items(0)->Items(3)->Text(), QStringLiteral("0.1/0.5/0.9"));
    EXPECT_EQ(c.Stops(1).ColorsText(), QStringLiteral("255"));
    EXPECT_EQ(c.Stops(2).OpacitiesText(), QStringLiteral("100/100"));
    EXPECT_EQ(c.Stops(2).PositionsText(), QStringLiteral("0/1"));
    EXPECT_EQ(c.Name(2, 2), QString());
    // A one-stop gradient fills with its one colour.
    const TGradientColorStops one = c.Stops(1).Build(0, 0, 255);
    EXPECT_EQ(one.Colors, (std::vector<TColor32>{0xFFFF0000u, 0xFFFF0000u}));
}

TEST(GradientCatalogue, AppendNamesInBothLanguagesAndDeleteKeepsTheChoiceSound) {
    TGradientCatalogue c;
    const int row = c.Append(c.Stops(3), QStringLiteral("Dusk"));
    EXPECT_EQ(row, 12);
    EXPECT_EQ(c.Count(), 13);
    EXPECT_EQ(c.Name(row, 0), QStringLiteral("Dusk"));
    EXPECT_EQ(c.Name(row, 2), QStringLiteral("Dusk"));
    EXPECT_EQ(c.Stops(row), c.Stops(3));

    // Deleting the chosen last row chooses the one before it.
    c.SetChosenIndex(12);
    EXPECT_TRUE(c.Delete(12));
    EXPECT_EQ(c.Count(), 12);
    EXPECT_EQ(c.ChosenIndex(), 11);
    // Deleting the chosen row in the middle chooses the one after it.
    c.SetChosenIndex(4);
    const QString next = c.Name(5, 2);
    EXPECT_TRUE(c.Delete(4));
    EXPECT_EQ(c.ChosenIndex(), 4);
    EXPECT_EQ(c.Name(4, 2), next);
    // Deleting a row before the chosen one keeps the same gradient chosen.
    const QString chosen = c.Name(4, 2);
    EXPECT_TRUE(c.Delete(0));
    EXPECT_EQ(c.Name(c.ChosenIndex(), 2), chosen);
    // Out of range, and the only one left, are refused.
    EXPECT_FALSE(c.Delete(-1));
    EXPECT_FALSE(c.Delete(c.Count()));
    while (c.Count() > 1) ASSERT_TRUE(c.Delete(c.Count() - 1));
    EXPECT_FALSE(c.Delete(0));
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(c.ChosenIndex(), 0);
}

TEST(GradientCatalogue, ChoiceAndShapeStayValid) {
    TGradientCatalogue c;
    c.SetChosenIndex(40);
    EXPECT_EQ(c.ChosenIndex(), 11);
    c.SetChosenIndex(-3);
    EXPECT_EQ(c.ChosenIndex(), 0);
    for (int m : {GradientLinear, GradientRadial, GradientReflected, GradientDiamond}) {
        c.SetMode(m);
        EXPECT_EQ(c.Mode(), m);
    }
    c.SetMode(2);
    EXPECT_EQ(c.Mode(), GradientDiamond);
}

} // namespace
