// A colour button's pick from the screen: the button hands over to the
// capture tool, which freezes the (stand-in) screen and shows the colour
// window beside the pointer; a press and release of the left button puts the
// colour under the pointer into the button, the right button or Escape
// leaves it as it was.

#include "app/CanvasDialogs.h"
#include "app/CaptureController.h"
#include "app/Global.h"
#include "app/PropertyPanels.h"
#include "app/ScreenColorPick.h"
#include "capture/FakeScreen.h"
#include "document/FakeClipboard.h"
#include "tables/KrDataTable.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// The colour of the stand-in screen's pixel (X, Y) as a TColor.
TColor ScreenColor(int X, int Y) {
    // FakePixel packs the three colour bytes with the first one highest. This line swaps the
    // lowest and the third byte and keeps the middle one, so 0x00AABBCC becomes 0x00CCBBAA, the
    // TColor that the pick hands to the button.
    const TColor32 p = FakePixel(X, Y);
    return static_cast<TColor>(((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16));
}

// Each test gets its own config table and its own capture controller. The controller owns a fake
// screen, so grabs and pixel colours are known in advance.
class ScreenColorPick : public ::testing::Test {
protected:
    void SetUp() override {
        ConfigTable = std::make_unique<TDataTable>();
        InitConfigTable(*ConfigTable, 1252, QStringLiteral("test"));
        auto screen = std::make_unique<TFakeScreen>();
        // A raw pointer is kept before ownership moves into the controller. It stays valid only
        // while FCtl lives, which lets tests change or count the screen's grabs.
        FScreen = screen.get();
        FCtl = std::make_unique<TCaptureController>(nullptr, std::move(screen));
        // Messages are collected here instead of being shown, so a test can count the reports, as
        // the unreadable-screen test does.
        FCtl->ShowMessage = [this](const QString& M) { FMessages << M; };
    }
    void TearDown() override {
        // The controller, and with it the fake screen, goes before the config table, in the
        // reverse order of SetUp.
        FCtl.reset();
        ConfigTable.reset();
    }
    // Sends a mouse event with the pointer at Global (the colour window
    // moves with the pointer: only the global place counts).
    static void Mouse(QWidget* W, QEvent::Type T, QPoint Global, Qt::MouseButton B = Qt::NoButton) {
        // Only a press carries its button in the held set. A release or a move carries none, as Qt
        // reports after a button goes up.
        const Qt::MouseButtons held = T == QEvent::MouseButtonPress ? Qt::MouseButtons(B) : Qt::NoButton;
        // The local position is derived from the global one, so the window always sees a
        // consistent pair wherever it has moved to.
        QMouseEvent e(T, QPointF(W->mapFromGlobal(Global)), QPointF(Global), B, held, Qt::NoModifier);
        QApplication::sendEvent(W, &e);
    }
    static void Click(QWidget* W, QPoint Global, Qt::MouseButton B) {
        Mouse(W, QEvent::MouseButtonPress, Global, B);
        Mouse(W, QEvent::MouseButtonRelease, Global, B);
    }
    static QAction* PickItem(QToolButton* B) {
        // The item is found by the button's object name plus "PickScreen". It counts only if it is
        // also one of the button's menu actions; otherwise the result is null and the test stops
        // at its ASSERT.
        QAction* a = B->findChild<QAction*>(B->objectName() + QStringLiteral("PickScreen"));
        return a && B->menu() && B->menu()->actions().contains(a) ? a : nullptr;
    }

    TFakeClipboard FClip;
    TFakeScreen* FScreen = nullptr;
    std::unique_ptr<TCaptureController> FCtl;
    QStringList FMessages;
};

// The source number depends only on the exact object name. The cl and cb forms of the same colour
// share a number, the match is case-sensitive ("clcolor" gives 0), and empty or unrelated names
// give 0.
TEST(ScreenColorPickSources, ByTheNameOfTheButtonThatAsks) {
    const struct {
        const char* Name;
        int Source;
    } cases[] = {{"clColor", 1},
                 {"cbColor", 1},
                 {"clFillColor", 2},
                 {"cbFillColor", 2},
                 {"clFontColor", 3},
                 {"cbDrawEffectBrushColor", 4},
                 {"clGradientForeColor", 5},
                 {"clGradientBackColor", 6},
                 {"cbNewColor", 7},
                 {"cbCanvasColor", 8},
                 {"clWMTransColor", 9},
                 {"clFontStrokeColor", 10},
                 {"clShadowColor", 11},
                 {"cbPointColor", 12},
                 {"clPointColor", 13},
                 {"clHatchForeColor", 14},
                 {"clHatchBackColor", 15},
                 {"muTrayColorPicker", 99},
                 {"clcolor", 0},
                 {"", 0},
                 {"btnOk", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PickColorSourceOf(QString::fromLatin1(c.Name)), c.Source) << c.Name;
}

// The window is 101 by 16 and starts 20 to the right of the pointer, at the pointer's height. If
// it would pass the right edge it sits 121 to the left: 180+20+101=301>300, so x=180-121=59. If it
// would pass the bottom it rises by its height: 185+16=201>200, so y=169. The last case checks the
// edge at 100+300=400: 350+121>400, so x=229.
TEST(ScreenColorPickPlace, BesideThePointerAndFlippedAtTheRightAndBottomEdges) {
    const QSize w(101, 16);
    const struct {
        QRect Screen;
        QPoint Pointer, Place;
    } cases[] = {
        {{0, 0, 300, 200}, {10, 10}, {30, 10}},        // room on both sides
        {{0, 0, 300, 200}, {179, 10}, {199, 10}},      // ends exactly at the right edge
        {{0, 0, 300, 200}, {180, 10}, {59, 10}},       // one past: to the left
        {{0, 0, 300, 200}, {10, 184}, {10 + 20, 184}}, // ends exactly at the bottom
        {{0, 0, 300, 200}, {10, 185}, {30, 169}},      // one past: its height higher
        {{0, 0, 300, 200}, {290, 195}, {169, 179}},    // the corner: both
        {{100, 50, 300, 200}, {350, 100}, {229, 100}}, // a screen not at 0, 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShowColorPlace(c.Pointer, w, c.Screen), c.Place) << c.Pointer.x() << "," << c.Pointer.y();
}

TEST_F(ScreenColorPick, ADialogsColourButtonTakesTheColourUnderThePointerOnTheLeftButton) {
    TColorChoiceButton b(QStringLiteral("cbNewColor"), nullptr);
    std::vector<TColor> changed;
    QObject::connect(&b, &TColorChoiceButton::ColorChanged, [&](TColor C) { changed.push_back(C); });
    QAction* item = PickItem(b.Button());
    ASSERT_NE(item, nullptr);
    // The pick lives behind the menu arrow, so a plain click on the button keeps opening the
    // colour dialog.
    EXPECT_EQ(b.Button()->popupMode(), QToolButton::MenuButtonPopup)
        << "a click still opens the colour dialog";
    // Popping the menu up is what decides whether the item shows. The menu is hidden again before
    // triggering so that it does not stay open.
    b.Button()->menu()->popup(QPoint(0, 0));
    EXPECT_TRUE(item->isVisible());
    b.Button()->menu()->hide();
    item->trigger();

    TfrmShowColor* w = FCtl->ShowColorWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    // cbNewColor maps to source 7, as in the name table above.
    EXPECT_EQ(w->Source(), 7);
    EXPECT_EQ(FScreen->Grabs, 1) << "the screen is frozen once";

    Mouse(w, QEvent::MouseMove, {50, 40});
    // The fake pixel's third channel is the first two XORed: 50 ^ 40 = 26, so the window reads
    // "(50, 40, 26)".
    EXPECT_EQ(w->Text(), QStringLiteral("(50, 40, 26)"));
    EXPECT_EQ(w->Color(), ScreenColor(50, 40));
    // 20 to the right of the pointer at x=50 gives 70. The y stays at the pointer's 40.
    EXPECT_EQ(w->pos(), QPoint(70, 40));
    Mouse(w, QEvent::MouseMove, {290, 195});
    // Near the corner both flips apply: 290-20-101=169 and 195-16=179.
    EXPECT_EQ(w->pos(), QPoint(290 - 121, 195 - 16)) << "flipped at the right and bottom edges";

    // The release of the click that chose the item does not end the pick.
    Mouse(w, QEvent::MouseButtonRelease, {60, 30}, Qt::LeftButton);
    EXPECT_EQ(FCtl->ShowColorWindow(), w);
    EXPECT_TRUE(changed.empty());

    // A full press and release ends the pick. The window is gone, the button takes the colour
    // under the pointer, and ColorChanged fires exactly once.
    Click(w, {120, 70}, Qt::LeftButton);
    EXPECT_EQ(FCtl->ShowColorWindow(), nullptr);
    EXPECT_EQ(b.Color(), ScreenColor(120, 70));
    EXPECT_EQ(changed, std::vector<TColor>{ScreenColor(120, 70)});
    EXPECT_TRUE(FMessages.isEmpty());
}

// The same button is picked from twice, so a cancelled pick must leave it ready for the next one.
TEST_F(ScreenColorPick, TheRightButtonAndEscapeLeaveTheColourAsItWas) {
    TColorChoiceButton b(QStringLiteral("cbCanvasColor"), nullptr);
    b.SetColor(0x123456);
    for (const bool key : {false, true}) {
        SCOPED_TRACE(key ? "Escape" : "right button");
        // There is no null check here, since the previous test already proves the item exists for
        // a dialog's colour button.
        PickItem(b.Button())->trigger();
        TfrmShowColor* w = FCtl->ShowColorWindow();
        ASSERT_NE(w, nullptr);
        Mouse(w, QEvent::MouseMove, {80, 90});
        EXPECT_EQ(w->Color(), ScreenColor(80, 90));
        if (key) {
            QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        } else {
            Click(w, {80, 90}, Qt::RightButton);
        }
        EXPECT_EQ(FCtl->ShowColorWindow(), nullptr);
        // Neither cancel touches the colour set before the pick.
        EXPECT_EQ(b.Color(), TColor(0x123456));
    }
}

// The outline button maps to source 1 and the fill button to source 2. A pick also switches the
// panel's marker to the row it came from.
TEST_F(ScreenColorPick, ThePropertyRowsColourButtonsSetTheColourAndItsMarker) {
    QWidget parent;
    TPropertyPanels panels(&parent);
    const struct {
        QToolButton* Button;
        bool Fill;
        QPoint At;
    } cases[] = {{panels.OutlineColorButton(), false, {33, 44}}, {panels.FillColorButton(), true, {201, 7}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Fill ? "fill" : "outline");
        QAction* item = PickItem(c.Button);
        ASSERT_NE(item, nullptr);
        item->trigger();
        TfrmShowColor* w = FCtl->ShowColorWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Source(), c.Fill ? 2 : 1);
        Click(w, c.At, Qt::LeftButton);
        EXPECT_EQ(c.Fill ? panels.FillColor() : panels.Color(), ScreenColor(c.At.x(), c.At.y()));
        EXPECT_TRUE(c.Fill ? panels.IsFill() : panels.IsOutline());
    }
}

TEST_F(ScreenColorPick, TheTraysPickerOpensTheColourPickerDialogWithTheColour) {
    QString shown;
    // The pick opens a modal dialog, and Click only returns after it closes. This zero-delay timer
    // runs inside that dialog's event loop: it reads the colour field and rejects the dialog.
    QTimer::singleShot(0, [&] {
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            if (auto* e = dlg->findChild<QLineEdit*>(QStringLiteral("editColor3"))) shown = e->text();
            dlg->reject();
        }
    });
    // The tray's picker starts the pick by name alone, with no button, and gets source 99.
    FCtl->StartPickColor(QStringLiteral("muTrayColorPicker"), {});
    TfrmShowColor* w = FCtl->ShowColorWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Source(), 99);
    Click(w, {18, 52}, Qt::LeftButton); // red 18, green 52, blue 18 ^ 52 = 38
    // 18, 52 and 38 in hex are 12, 34 and 26.
    EXPECT_EQ(shown, QStringLiteral("#123426"));
}

TEST_F(ScreenColorPick, WithoutACaptureToolTheItemIsHiddenAndDoesNothing) {
    TColorChoiceButton b(QStringLiteral("cbNewColor"), nullptr);
    QAction* item = PickItem(b.Button());
    ASSERT_NE(item, nullptr);
    // Dropping the controller leaves no capture tool. Availability is checked again at popup,
    // which is why the item, found earlier, now hides.
    FCtl.reset();
    EXPECT_FALSE(ScreenColorPickAvailable());
    b.Button()->menu()->popup(QPoint(0, 0));
    EXPECT_FALSE(item->isVisible());
    b.Button()->menu()->hide();
    item->trigger();
    // Triggering the hidden item anyway changes nothing: the colour stays white.
    EXPECT_EQ(b.Color(), clWhite);
}

TEST_F(ScreenColorPick, AScreenThatCannotBeReadIsReportedAndNoWindowShows) {
    // An empty screen rectangle makes every grab fail. The pick reports this once through
    // ShowMessage and opens no window.
    FScreen->Screen = QRect(); // every grab fails
    TColorChoiceButton b(QStringLiteral("cbNewColor"), nullptr);
    PickItem(b.Button())->trigger();
    EXPECT_EQ(FCtl->ShowColorWindow(), nullptr);
    EXPECT_EQ(FMessages.size(), 1);
}

} // namespace
