// The editor's capture commands: the tray menu, the capture hot keys, the
// refusal while a dialog is open, delivery, the colour-picker dialog and the
// command line's capture options.

#include "app/AppHotKeys.h"
#include "app/CaptureCommand.h"
#include "app/CaptureController.h"
#include "app/Global.h"
#include "app/Language.h"
#include "capture/FakeScreen.h"
#include "capture/SnapSession.h"
#include "document/FakeClipboard.h"
#include "gallery/GalleryCells.h"
#include "gallery/GalleryStore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Fixture for the capture controller without an editor window. Each test gets fresh config and
// hot-key tables, a fake screen owned by the controller, and a picker that plays a short drag and
// records the mode it was asked for.
class CaptureCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ConfigTable = std::make_unique<TDataTable>();
        // Each test starts from the default capture settings, so a test that changes one setting
        // does not leak it into the next.
        InitConfigTable(*ConfigTable, 1252, QStringLiteral("test"));
        HotKeyTable = std::make_unique<TDataTable>();
        // Every hot-key row starts as four zero cells (enabled, modifiers, key, id, in the order
        // SetHotKeyRow writes them), so no row is active until a test sets it.
        for (int i = 0; i < kHotKeyRowCount; ++i) HotKeyTable->AddItem(QStringLiteral("0,0,0,0"));
        auto screen = std::make_unique<TFakeScreen>();
        // The raw pointer is kept before ownership moves into the controller; it stays valid while
        // FCtl lives.
        FScreen = screen.get();
        FCtl = std::make_unique<TCaptureController>(nullptr, std::move(screen));
        // Messages are collected instead of shown, so tests can compare their text and order.
        FCtl->ShowMessage = [this](const QString& M) { FMessages << M; };
        // The picker stands in for the user: a start and two presses take the rectangle between
        // (10,10) and (19,14), corners included, which gives the 10 x 5 capture checked in the
        // hot-key test. It reports success only if the session reached Taken.
        FCtl->RunPicker = [this](TSnapSession& S) {
            FPickerModes.push_back(S.Mode());
            S.Start({10, 10});
            S.ButtonDown({10, 10});
            S.ButtonDown({19, 14});
            return S.State() == TSnapSession::TState::Taken;
        };
        // With no hide delay and no countdown, a capture finishes inside the call that starts it.
        FCtl->HideDelayMs = 0;
        FCtl->CountdownSeconds = 0;
    }
    // The controller is released first, then the tables, in the reverse order of SetUp.
    void TearDown() override {
        FCtl.reset();
        HotKeyTable.reset();
        ConfigTable.reset();
    }
    // Row is the hot-key row index; cells 0 to 3 hold enabled, modifiers, key and the id that
    // HotKeyPressed is later given.
    void SetHotKeyRow(int Row, bool Enabled, int Mods, int Key, int Id) {
        TRow* r = HotKeyTable->Items(Row);
        r->Items(0)->SetAsBool(Enabled);
        r->Items(1)->SetValue(Mods);
        r->Items(2)->SetValue(Key);
        r->Items(3)->SetValue(Id);
    }
    // Returns an empty bitmap when the clipboard holds no readable picture, so a test can compare
    // bounds or call Empty() without checking first.
    TBitmap32 ClipboardPicture() const {
        const TClipboardPicture p = ReadClipboardPicture(FClip.MimeData());
        return p.Ok() ? p.Bitmap : TBitmap32();
    }
    // findChild searches recursively, so items inside submenus such as the output menu are found
    // too; the result is null for an unknown name.
    QAction* Item(const char* Name) const {
        return FCtl->TrayMenu()->findChild<QAction*>(QString::fromLatin1(Name));
    }

    TFakeClipboard FClip;
    TFakeScreen* FScreen = nullptr;
    std::unique_ptr<TCaptureController> FCtl;
    QStringList FMessages;
    std::vector<TSnapMode> FPickerModes;
};

} // namespace

// Submenu entries are named by their menu's object name and unnamed separators are skipped, so the
// list holds only named top-level entries in menu order.
TEST_F(CaptureCommands, TrayMenuHasItsItemsInOrderWithoutScrollingAndGalleryItems) {
    QStringList names;
    QStringList hidden;
    for (QAction* a : FCtl->TrayMenu()->actions()) {
        const QString n = a->menu() ? a->menu()->objectName() : a->objectName();
        if (n.isEmpty()) continue; // separators
        names << n;
        if (!a->isVisible()) hidden << n;
    }
    EXPECT_EQ(names, (QStringList{"muTrayColorPicker", "muTrayCaptureDefaultFormat", "muTrayCaptureOutput",
                                  "muTrayCaptureCursor", "muTrayCaptureWindow", "muTrayCaptureScrollWindow",
                                  "muTrayCaptureFullScreen", "muTrayCaptureMenu", "muTrayCaptureActiveWindow",
                                  "muTrayCaptureFixedRegion", "muTrayCapturePolygonRegion", "muTrayCaptureRegion",
                                  "muTrayShowMainWindow", "muTrayClose"}));
    // Of all these entries, only the scrolling-window capture is hidden.
    EXPECT_EQ(hidden, (QStringList{"muTrayCaptureScrollWindow"}));
    // Without a gallery folder holding its category file, the gallery outputs
    // are shown but cannot be chosen.
    auto* outputs = FCtl->TrayMenu()->findChild<QMenu*>(QStringLiteral("muTrayCaptureOutput"));
    ASSERT_NE(outputs, nullptr);
    // Emitting aboutToShow makes the output submenu refresh its items as if it were opened, which
    // is when the gallery item's state is decided.
    emit outputs->aboutToShow();
    EXPECT_TRUE(Item("muTrayCaptureToGallery")->isVisible());
    EXPECT_FALSE(Item("muTrayCaptureToGallery")->isEnabled()) << "no gallery yet";
    EXPECT_TRUE(Item("muTrayCaptureToClipboard")->isVisible());
}

// Rows 5, 7 and 8 belong to region, active window and full screen, as the captions below show. An
// enabled row adds a tab and its shortcut, so Ctrl|Shift with 'S' reads "Ctrl+Shift+S". The
// disabled row 7 adds the bracketed "unavailable" text after four spaces instead.
TEST_F(CaptureCommands, TrayCaptionsShowTheHotKeyOrThatItIsUnavailable) {
    SetHotKeyRow(5, true, hkCtrl | hkShift, 'S', 101);
    SetHotKeyRow(7, false, hkCtrl | hkShift, 'A', 0);
    SetHotKeyRow(8, true, hkAlt, '9', 103);
    // -1 is the stored true, so the pointer item shows as checked.
    SetCaptureSetting(kCaptureCellPointer, -1);
    FCtl->UpdateTrayMenu();
    EXPECT_EQ(Item("muTrayCaptureRegion")->text(), LangText(7, 1) + QStringLiteral("\tCtrl+Shift+S"));
    EXPECT_EQ(Item("muTrayCaptureActiveWindow")->text(),
              LangText(7, 5) + QStringLiteral("    [") + LangText(0, 105) + QStringLiteral("]"));
    EXPECT_EQ(Item("muTrayCaptureFullScreen")->text(), LangText(7, 7) + QStringLiteral("\tAlt+9"));
    EXPECT_TRUE(Item("muTrayCaptureCursor")->isChecked());
    EXPECT_EQ(Item("muTrayShowMainWindow")->text(), LangText(0, 196)) << "no window shown: the show caption";
}

// Each radio item writes its tag into the setting cell: the clipboard output 1, insert-into 4, the
// third format 3.
TEST_F(CaptureCommands, TrayRadioItemsStoreTheirTag) {
    Item("muTrayCaptureToClipboard")->trigger();
    EXPECT_EQ(CaptureSetting(kCaptureCellOutput), 1);
    Item("muTrayCaptureInsertInto")->trigger();
    EXPECT_EQ(CaptureSetting(kCaptureCellOutput), 4);
    Item("muTrayCaptureFormat3")->trigger();
    EXPECT_EQ(CaptureSetting(kCaptureCellFormat), 3);
    Item("muTrayCaptureCursor")->trigger();
    EXPECT_NE(CaptureSetting(kCaptureCellPointer), 0);
}

// Row 2 (id 202) starts no capture mode and 999 matches no row, so neither press grabs the screen
// or touches the clipboard.
TEST_F(CaptureCommands, HotKeysStartTheirModesAndOtherRowsNothing) {
    SetHotKeyRow(5, true, hkCtrl | hkShift, 'S', 205);
    SetHotKeyRow(8, true, hkCtrl | hkShift, 'F', 208);
    SetHotKeyRow(2, true, hkCtrl, 'Q', 202);
    FCtl->HotKeyPressed(202);
    FCtl->HotKeyPressed(999);
    EXPECT_EQ(FScreen->Grabs, 0);
    EXPECT_EQ(FClip.MimeData(), nullptr);

    // Row 8 is full screen. With no editor window the controller delivers to the clipboard, and
    // the whole 300 x 200 fake screen arrives with its pixels unchanged.
    FCtl->HotKeyPressed(208);
    EXPECT_TRUE(FCtl->LastDelivered);
    const TBitmap32 full = ClipboardPicture();
    EXPECT_EQ(full.BoundsRect(), QRect(0, 0, 300, 200)) << "without a window the capture goes to the clipboard";
    EXPECT_EQ(full.Pixel(7, 9), FakePixel(7, 9));

    // Row 5 runs the picker once in rectangle mode. The 10 x 5 result starts at (10,10), so its
    // pixel (9,4) is the screen's pixel (19,14).
    FCtl->HotKeyPressed(205);
    ASSERT_EQ(FPickerModes, std::vector<TSnapMode>{smRect});
    const TBitmap32 rect = ClipboardPicture();
    EXPECT_EQ(rect.BoundsRect(), QRect(0, 0, 10, 5));
    EXPECT_EQ(rect.Pixel(9, 4), FakePixel(19, 14));
}

// While a modal dialog is open, the hot key, the full-screen item and the region item are each
// refused with the same message, three in all. No grab happens and no picker runs.
TEST_F(CaptureCommands, NoCaptureWhileADialogOfTheEditorIsOpen) {
    SetHotKeyRow(6, true, hkCtrl | hkShift, 'M', 206);
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(FCtl->ModalDialogOpen());
    FCtl->HotKeyPressed(206);
    Item("muTrayCaptureFullScreen")->trigger();
    Item("muTrayCaptureRegion")->trigger();
    EXPECT_EQ(FScreen->Grabs, 0);
    EXPECT_TRUE(FPickerModes.empty());
    EXPECT_EQ(FMessages, QStringList(3, LangText(7, 31)));
    dialog.hide();
    EXPECT_FALSE(FCtl->ModalDialogOpen());
}

// The active-window capture is only offered by hot key: from the tray it shows a hint and grabs
// nothing, even with an active window present.
TEST_F(CaptureCommands, ActiveWindowFromTheTrayOnlyTellsToUseTheHotKey) {
    FScreen->WindowList = {Win(4, QRect(10, 10, 50, 50))};
    FScreen->Active = 4;
    Item("muTrayCaptureActiveWindow")->trigger();
    EXPECT_EQ(FMessages, QStringList{LangText(7, 29)});
    EXPECT_EQ(FScreen->Grabs, 0);
}

// The fake screen has no open menu and no active window, so both starts fail, with one message
// each in call order.
TEST_F(CaptureCommands, MissingMenuAndActiveWindowAreReported) {
    EXPECT_FALSE(FCtl->StartCapture(smMenu));
    EXPECT_FALSE(FCtl->StartCapture(smActiveWindow));
    EXPECT_EQ(FMessages, (QStringList{LangText(7, 27), LangText(7, 28)}));
}

// -1 turns the size dialog off, so the stored 40 x 25 is used. The picker takes its single press
// at (290,10) on a 300-wide screen: the width is cut to 300 - 290 = 10, and the height of 25 fits
// below y = 10.
TEST_F(CaptureCommands, FixedRegionWithoutTheDialogUsesTheStoredSize) {
    SetCaptureSetting(kCaptureCellNoSizeDialog, -1);
    SetCaptureSetting(kCaptureCellFixWidth, 40);
    SetCaptureSetting(kCaptureCellFixHeight, 25);
    FCtl->RunPicker = [](TSnapSession& S) {
        S.Start({290, 10});
        S.ButtonDown({290, 10});
        return S.State() == TSnapSession::TState::Taken;
    };
    FCtl->CaptureFixedRegion(false);
    EXPECT_EQ(ClipboardPicture().BoundsRect(), QRect(0, 0, 10, 25)) << "clamped at the right edge";
}

TEST_F(CaptureCommands, ColourPickerDialogCopiesEachFormAndClosesWhenAsked) {
    SetCaptureSetting(kCaptureCellAutoClose, 0);
    QStringList copied;
    bool closedAfterFirst = false;
    // The dialog runs modally, so this queued call runs inside its event loop and drives it from
    // there.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // With auto-close off, each of the five copy buttons copies and leaves the dialog open.
        for (int i = 1; i <= 5; ++i) {
            dlg->findChild<QPushButton*>(QStringLiteral("btnCopyColor%1").arg(i))->click();
            copied << FClip.MimeData()->text();
        }
        // Ticking the box turns auto-close on, so the next copy should close the dialog; reject
        // only runs if it did not, so the modal call still returns.
        dlg->findChild<QCheckBox*>(QStringLiteral("chkAutoClose"))->click();
        dlg->findChild<QPushButton*>(QStringLiteral("btnCopyColor3"))->click();
        closedAfterFirst = !dlg->isVisible();
        if (!closedAfterFirst) dlg->reject();
    });
    ShowColorPickerDialog(nullptr, 0x563412);
    // The colour 0x563412 reads with red in the low byte: red 0x12 = 18, green 0x34 = 52, blue
    // 0x56 = 86. It appears as the decimal 5649426, as #123456 in red-green-blue order, and in two
    // hexadecimal spellings of the raw value.
    EXPECT_EQ(copied, (QStringList{"18, 52, 86", "5649426", "#123456", "0x563412", "$00563412"}));
    EXPECT_TRUE(closedAfterFirst);
    EXPECT_NE(CaptureSetting(kCaptureCellAutoClose), 0) << "the box is stored when clicked";
}

// 1.5 seconds becomes 1500 ms. A full-screen capture written to a file needs no window, while a
// menu capture does even when it goes to the clipboard.
TEST(CaptureCommandLine, ParsesModesDelayAndOneOutput) {
    const TCaptureRequest a = ParseCaptureCommand({"--capture", "full", "--delay", "1.5", "--pointer", "-o", "x.png"});
    EXPECT_TRUE(a.Error.isEmpty()) << a.Error.toStdString();
    EXPECT_EQ(a.Mode, smFullScreen);
    EXPECT_EQ(a.DelayMs, 1500);
    EXPECT_TRUE(a.Pointer);
    EXPECT_EQ(a.Output, "x.png");
    EXPECT_FALSE(CaptureNeedsGui(a));
    const TCaptureRequest b = ParseCaptureCommand({"--capture", "rect", "--edit"});
    EXPECT_TRUE(b.Error.isEmpty());
    EXPECT_TRUE(CaptureIsInteractive(b));
    EXPECT_TRUE(CaptureNeedsGui(ParseCaptureCommand({"--capture", "menu", "--clipboard"})));
    // The editor's settings folder is taken in both spellings.
    EXPECT_EQ(ParseCaptureCommand({"--capture", "rect", "--edit", "--data-dir", "/d1"}).DataDir, "/d1");
    EXPECT_EQ(ParseCaptureCommand({"--data-dir=/d2", "--capture", "rect", "--edit"}).DataDir, "/d2");
    struct Case { QStringList args; const char* why; };
    const Case bad[] = {
        {{"--capture"}, "no mode"},
        {{"--capture", "screen", "-o", "x.png"}, "unknown mode"},
        {{"--capture", "full"}, "no output"},
        {{"--capture", "full", "-o", "x.png", "--clipboard"}, "two outputs"},
        {{"--capture", "full", "-o", "x.tiff"}, "format not written"},
        {{"--capture", "full", "--delay", "-1", "-o", "x.png"}, "negative delay"},
        {{"--capture", "full", "--delay", "nan", "-o", "x.png"}, "not a number"},
        {{"--capture", "full", "--delay", "99999", "-o", "x.png"}, "too long"},
        {{"--capture", "full", "-o"}, "-o without a file"},
        {{"--capture", "full", "--bogus", "-o", "x.png"}, "unknown option"},
    };
    // Each bad argument list must leave a non-empty Error; the why text names the case in the
    // failure output.
    for (const Case& c : bad) EXPECT_FALSE(ParseCaptureCommand(c.args).Error.isEmpty()) << c.why;
}

TEST_F(CaptureCommands, GalleryOutputStoresTheCaptureInTheCategoryShownLast) {
    QTemporaryDir dir;
    const QString g = dir.path() + QStringLiteral("/gallery");
    {
        TGalleryStore s(g);
        ASSERT_TRUE(s.Open());
    }
    // The shared row is swapped out and put back at the end, so later tests see the original.
    std::unique_ptr<TRow> saved = std::move(ShareRow);
    ShareRow = std::make_unique<TRow>();
    // Fourteen commas give fifteen empty cells, and cell 14 is given the escaped gallery path.
    ShareRow->Init(QString(14, u','));
    ShareRow->Items(14)->SetText(EscapeTableText(g));
    auto* outputs = FCtl->TrayMenu()->findChild<QMenu*>(QStringLiteral("muTrayCaptureOutput"));
    emit outputs->aboutToShow();
    EXPECT_TRUE(Item("muTrayCaptureToGallery")->isEnabled());
    Item("muTrayCaptureToGallery")->trigger();
    Item("muTrayCaptureFormat1")->trigger(); // PNG
    // A 20 x 10 picture delivered with the gallery output and the PNG format chosen should become
    // one PNG row of width 20 in category table 1, with its file on disk, no message and an
    // untouched clipboard.
    FCtl->DeliverCapture(TBitmap32(20, 10, 0xFF123456));
    TGalleryStore s(g);
    ASSERT_TRUE(s.Open());
    TDataTable* t = s.ImageDT(1);
    ASSERT_EQ(t->ItemCount(), 1);
    EXPECT_EQ(t->Items(0)->Items(kPicFormat)->Value(), ifPng);
    EXPECT_EQ(t->Items(0)->Items(kPicWidth)->Value(), 20);
    EXPECT_TRUE(QFileInfo(s.StoredPath(*t->Items(0))).isFile());
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(u'\n').toStdString();
    EXPECT_TRUE(ClipboardPicture().Empty()) << "the gallery output leaves the clipboard alone";
    ShareRow = std::move(saved);
}
