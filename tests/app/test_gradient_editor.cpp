// The gradient editor under Qt's offscreen platform: picking a gradient,
// adding, naming and deleting gradients, and editing the stops with the
// pointer on the gradient bar and with the stop controls.

#include "AppTestEnv.h"

#include "app/GradientEditorForm.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

// The low byte holds red, so 0x0000FF is red and 0x00FFFF is red plus green. The same order makes
// 0x00FF00 read back as 65280.
constexpr TColor kFore = 0x0000FF; // red
constexpr TColor kBack = 0x00FFFF; // yellow

// Start is declared before Dlg, so it exists when SetUp builds the dialog over it, and Dlg is
// destroyed first.
class GradientEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dlg = std::make_unique<TfrmGradientEditor>(Start, kFore, kBack, 2);
        Dlg->resize(480, 460);
        Dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Dlg.get()));
    }
    template <class T>
    T* Find(const char* Name) {
        // A missing name is reported as a failure, and nullptr is still returned, so the caller
        // decides what happens next.
        T* w = Dlg->findChild<T*>(QString::fromLatin1(Name));
        EXPECT_NE(w, nullptr) << Name;
        return w;
    }
    QListWidget* Presets() { return Find<QListWidget>("lvPreset"); }
    TGradientStopBar* Bar() { return Find<TGradientStopBar>("imgGradientBar"); }
    // Scrolls first because visualItemRect of an item off-screen lies outside the viewport. The
    // events processed afterwards let the dialog react to the new current row.
    void ClickPreset(int Row) {
        QListWidget* l = Presets();
        l->scrollToItem(l->item(Row));
        QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, l->visualItemRect(l->item(Row)).center());
        QApplication::processEvents();
    }
    // A point of the marker strip under the bar at position P.
    QPoint Strip(double P) { return QPoint(Bar()->XOf(P), Bar()->MarkerRect().center().y()); }
    // Reads from the dialog's own catalogue, which is separate from Start.
    QString Cell(int Row, int Cell) { return Dlg->Catalogue().Table().Items(Row)->Items(Cell)->Text(); }

    TGradientCatalogue Start;
    std::unique_ptr<TfrmGradientEditor> Dlg;
};

TEST_F(GradientEditorTest, OpensOnTheChosenGradientAndPickingShowsAnother) {
    EXPECT_EQ(Dlg->windowTitle(), QStringLiteral("Gradient Editor"));
    EXPECT_EQ(Presets()->count(), 12);
    EXPECT_EQ(Presets()->currentRow(), 0);
    EXPECT_EQ(Presets()->item(4)->toolTip(), QStringLiteral("Blue, Red, Yellow"));
    // The dialog opens on Start's chosen gradient, index 0.
    EXPECT_EQ(Dlg->Stops(), Start.Stops(0));
    // The words show as the radio buttons.
    EXPECT_TRUE(Find<QRadioButton>("rbForeColor")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>("rbBackColor")->isChecked());

    ClickPreset(5);
    EXPECT_EQ(Dlg->ChosenIndex(), 5);
    EXPECT_EQ(Dlg->Stops().PositionsText(), QStringLiteral("0.15/0.5/0.85"));
    EXPECT_EQ(Find<QLineEdit>("editName")->text(), QStringLiteral("Blue, Yellow, Blue"));
    EXPECT_EQ(Dlg->SelectedStop(), 0);
    // The label shows the selected stop's position as a percentage: 0.15 is shown as 15%.
    EXPECT_EQ(Find<QLabel>("lblPointPosition")->text(), QStringLiteral("Position:15%"));
    EXPECT_FALSE(Find<QRadioButton>("rbForeColor")->isChecked());
    // Gradient 5 has three stops, so deleting is allowed. With only two, as in gradient 2, the
    // button is disabled.
    EXPECT_TRUE(Find<QPushButton>("btnDeleteStop")->isEnabled());
    // The copy only: what the dialog was given is untouched until OK.
    EXPECT_EQ(Start.ChosenIndex(), 0);
}

TEST_F(GradientEditorTest, NewAddsTheCurrentGradientAndANameEditNamesIt) {
    ClickPreset(3);
    // New appends a copy of gradient 3, stops and name alike, and selects it.
    QTest::mouseClick(Find<QPushButton>("btnNew"), Qt::LeftButton);
    ASSERT_EQ(Dlg->Catalogue().Count(), 13);
    EXPECT_EQ(Dlg->ChosenIndex(), 12);
    EXPECT_EQ(Presets()->count(), 13);
    EXPECT_EQ(Presets()->currentRow(), 12);
    EXPECT_EQ(Dlg->Catalogue().Stops(12), Dlg->Catalogue().Stops(3));
    EXPECT_EQ(Dlg->Catalogue().Name(12, 2), QStringLiteral("Purple to Orange"));

    QLineEdit* name = Find<QLineEdit>("editName");
    name->selectAll();
    // Each keystroke renames the gradient at once, with no confirm step.
    QTest::keyClicks(name, QStringLiteral("Dusk, late"));
    EXPECT_EQ(Dlg->Catalogue().Name(12, 2), QStringLiteral("Dusk, late"));
    EXPECT_EQ(Cell(12, 12), QStringLiteral("Dusk, late"));
    // In the stored text the commas become U+001A, while Text and the tooltip show them back as
    // commas.
    EXPECT_EQ(Dlg->Catalogue().Table().Items(12)->Items(12)->RawText(), QStringLiteral("Dusk\x1A late"));
    EXPECT_EQ(Presets()->item(12)->toolTip(), QStringLiteral("Dusk, late"));
    EXPECT_EQ(Dlg->Catalogue().Name(3, 2), QStringLiteral("Purple to Orange"));
}

TEST_F(GradientEditorTest, DeletingTheLastGradientChoosesTheOneBefore) {
    ClickPreset(11);
    QAction* del = Dlg->findChild<QAction*>(QStringLiteral("muDelete"));
    ASSERT_NE(del, nullptr);
    del->trigger();
    EXPECT_EQ(Dlg->Catalogue().Count(), 11);
    EXPECT_EQ(Presets()->count(), 11);
    EXPECT_EQ(Dlg->ChosenIndex(), 10);
    EXPECT_EQ(Presets()->currentRow(), 10);
    // Rows before the deleted one are unchanged, so row 10 still matches Start's row 10.
    EXPECT_EQ(Dlg->Stops(), Start.Stops(10));
    EXPECT_EQ(Find<QLineEdit>("editName")->text(), QStringLiteral("Transparent Rainbow"));
    // The popup's "New" is the same as the button.
    Dlg->findChild<QAction*>(QStringLiteral("muNew"))->trigger();
    EXPECT_EQ(Dlg->Catalogue().Count(), 12);
    EXPECT_EQ(Dlg->ChosenIndex(), 11);
}

TEST_F(GradientEditorTest, PointerAddsDragsAndPicksOnTheBar) {
    ClickPreset(2); // black to white
    TGradientStopBar* bar = Bar();
    // A press on the strip between the markers adds a stop there.
    const QPoint at = Strip(0.3);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(Dlg->Stops().Count(), 3);
    EXPECT_EQ(Dlg->SelectedStop(), 1);
    // The expected text comes from the pixel through PositionAt, so it matches the dialog's
    // rounding rather than an exact 0.3.
    const QString pos = GradientPositionText(bar->PositionAt(at.x()));
    EXPECT_EQ(Dlg->Stops().Stop(1).Position, pos);
    EXPECT_EQ(Dlg->Stops().Stop(1).Opacity, 100);
    EXPECT_EQ(Cell(2, 3), QStringLiteral("0/%1/1").arg(pos));
    // Dragging it past nothing to 0.7.
    QTest::mouseMove(bar, Strip(0.7));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, Strip(0.7));
    EXPECT_EQ(Dlg->SelectedStop(), 1);
    EXPECT_EQ(Dlg->Stops().Stop(1).Position, GradientPositionText(bar->PositionAt(Strip(0.7).x())));
    // After the drag the stop lies within 0.01 of 0.7. It stays stop 1, since it passes no other
    // marker.
    EXPECT_NEAR(Dlg->Stops().Stop(1).Pos(), 0.7, 0.01);

    // A press on the bar gives the selected stop the colour shown there.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                      QPoint(bar->XOf(1.0) - 1, bar->BarRect().center().y()));
    EXPECT_EQ(Dlg->Stops().Stop(1).Kind, TStopColorKind::Fixed);
    EXPECT_GE(Dlg->Stops().Stop(1).Color & 0xFF, 0xF0);

    // A press on a marker selects it.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, Strip(0.0));
    EXPECT_EQ(Dlg->SelectedStop(), 0);
    EXPECT_EQ(Dlg->Stops().Count(), 3);
}

TEST_F(GradientEditorTest, DeleteDownToTwoStopsAndNoTwentyFirst) {
    ClickPreset(2);
    QPushButton* del = Find<QPushButton>("btnDeleteStop");
    EXPECT_FALSE(del->isEnabled());
    // Starting from two stops, MaxStops-2 more are added at i/21, for example 2/21≈0.095. The
    // count of 20 shows MaxStops is 20.
    for (int i = 2; i < TGradientStopList::MaxStops; ++i) ASSERT_GE(Dlg->AddStopAt(i / 21.0), 0) << i;
    EXPECT_EQ(Dlg->Stops().Count(), 20);
    // 0.975 lies past the last added stop at 19/21≈0.905, so a 21st stop would go there if the
    // limit allowed it.
    QTest::mousePress(Bar(), Qt::LeftButton, Qt::NoModifier, Strip(0.975));
    QTest::mouseRelease(Bar(), Qt::LeftButton, Qt::NoModifier, Strip(0.975));
    EXPECT_EQ(Dlg->Stops().Count(), 20);
    // A full list is refused with -1.
    EXPECT_EQ(Dlg->AddStopAt(0.5), -1);
    EXPECT_TRUE(del->isEnabled());
    while (del->isEnabled()) QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(Dlg->Stops().Count(), 2);
    EXPECT_EQ(Cell(2, 1).split(u'/').size(), 2);
}

TEST_F(GradientEditorTest, ColourWordsAndOpacityOfAStop) {
    ClickPreset(2);
    Dlg->SelectStop(1);
    QTest::mouseClick(Find<QRadioButton>("rbBackColor"), Qt::LeftButton);
    // Choosing Back stores the word BackColor for stop 1, while stop 0 keeps 0, its black.
    EXPECT_EQ(Cell(2, 1), QStringLiteral("0/BackColor"));
    QTest::mouseClick(Find<QRadioButton>("rbForeColor"), Qt::LeftButton);
    EXPECT_EQ(Cell(2, 1), QStringLiteral("0/ForeColor"));
    EXPECT_FALSE(Find<QRadioButton>("rbBackColor")->isChecked());
    // Leaving the word keeps the colour it stood for.
    QTest::mouseClick(Find<QRadioButton>("rbForeColor"), Qt::LeftButton);
    // The fore word is replaced by kFore's value, 0x0000FF, which is 255.
    EXPECT_EQ(Cell(2, 1), QStringLiteral("0/%1").arg(kFore));
    Find<QSlider>("sliderPointOpacity")->setValue(40);
    EXPECT_EQ(Cell(2, 2), QStringLiteral("100/40"));
    EXPECT_EQ(Find<QLabel>("lblPointOpacity")->text(), QStringLiteral("40%"));
    Dlg->SetStopFixedColor(0x00FF00);
    EXPECT_EQ(Cell(2, 1), QStringLiteral("0/65280"));
    // Choosing another gradient and coming back shows the edits.
    ClickPreset(0);
    ClickPreset(2);
    // The edits live in the dialog's catalogue, so leaving the gradient and coming back keeps
    // them.
    EXPECT_EQ(Dlg->Stops().OpacitiesText(), QStringLiteral("100/40"));
}

TEST_F(GradientEditorTest, AWellFormedCatalogueShowsNoNotice) {
    EXPECT_FALSE(Find<QLabel>("lblNotice")->isVisible());
}

TEST(GradientEditorNotice, WhatWasMendedInTheFileIsTold) {
    TTempHome home;
    const QString file = home.Path(QStringLiteral("Gradient.db"));
    {
        TDataTable t;
        t.SetIsAddVerifyCode(true);
        // One row with two colours, three opacities and positions out of order, 0.5 before 0.2, so
        // Load must mend it.
        t.AddItem(QStringLiteral(",255/65535,100/100/100,0.5/0.2"));
        t.SaveAs(file);
    }
    TGradientCatalogue c;
    c.Load(file);
    ASSERT_FALSE(c.Problems().isEmpty());
    TfrmGradientEditor dlg(c, kFore, kBack, 2);
    // isVisible is true only for a shown window, so the dialog is shown before the notice is
    // checked.
    dlg.show();
    auto* notice = dlg.findChild<QLabel*>(QStringLiteral("lblNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("Mended:")));
    EXPECT_TRUE(notice->text().contains(QStringLiteral("gradient 1"))) << notice->text().toStdString();
    // The dialog shows the mended stops.
    EXPECT_EQ(dlg.Stops().ColorsText(), QStringLiteral("65535/255"));
    EXPECT_EQ(dlg.Stops().PositionsText(), QStringLiteral("0.2/0.5"));
}

} // namespace
