// The status bar's pixel readout follows the settings dialog at once: its
// separator shows and its label has a hint only while the setting is on.

#include "EditorWindowTest.h"

#include "app/Language.h"
#include "app/WindowTexts.h"
#include "tables/KrDataTable.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

using namespace varnoti;

namespace {

class PixelReadout : public TEditorWindowTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenEditor(40, 30, 0xFF0A141Eu)); }

    // Opens the settings dialog from the main menu, sets its "colour under
    // the pointer" box to On and leaves it with OK.
    void ChooseInDialog(bool On) {
        auto* item = W->findChild<QAction*>(QStringLiteral("muSettings"));
        ASSERT_NE(item, nullptr);
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dlg) return;
            auto* box = dlg->findChild<QCheckBox*>(QStringLiteral("chkShowColorValueInStatusBar"));
            QPushButton* ok = nullptr;
            for (QPushButton* b : dlg->findChildren<QPushButton*>())
                if (b->text() == LangTextOr(1, 47, "OK")) ok = b;
            if (box && ok) {
                seen = true;
                box->setChecked(On);
                ok->click();
            } else {
                dlg->reject();
            }
        });
        item->trigger();
        ASSERT_TRUE(seen);
        ASSERT_EQ(ConfigCell(1, 47)->AsBool(), On);
    }
    QFrame* Bevel() { return W->findChild<QFrame*>(QStringLiteral("bevelARGB")); }
    QLabel* Readout() { return W->findChild<QLabel*>(QStringLiteral("lblARGB")); }
};

TEST_F(PixelReadout, SeparatorAndHintFollowTheDialogBothWays) {
    ASSERT_NE(Bevel(), nullptr);
    ASSERT_NE(Readout(), nullptr);
    const QString hint = WindowHint(QStringLiteral("lblARGB"));
    ASSERT_FALSE(hint.isEmpty());
    const bool start = ConfigCell(1, 47)->AsBool();
    // Whatever the first state, the window shows it.
    EXPECT_EQ(Bevel()->isVisibleTo(W.get()), start);
    EXPECT_EQ(Readout()->toolTip(), start ? hint : QString());
    for (const bool on : {!start, start, true, false}) {
        ASSERT_NO_FATAL_FAILURE(ChooseInDialog(on));
        EXPECT_EQ(Bevel()->isVisibleTo(W.get()), on) << on;
        EXPECT_EQ(Readout()->toolTip(), on ? hint : QString()) << on;
    }
}

TEST_F(PixelReadout, TurningItOffEmptiesTheShownColour) {
    ASSERT_NO_FATAL_FAILURE(ChooseInDialog(true));
    Readout()->setText(QStringLiteral("255, 10, 20, 30"));
    ASSERT_NO_FATAL_FAILURE(ChooseInDialog(false));
    EXPECT_TRUE(Readout()->text().isEmpty());
}

} // namespace
