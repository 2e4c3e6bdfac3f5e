// The edit menu of the editor window under Qt's offscreen platform: what it
// shows when opened with objects selected, with a selection and with a crop
// frame, its items in their fixed order, the object commands run from it
// (stacking order, alignment, look copied and pasted, same-type selection,
// picture object flipped and replaced), and the keys that reach the edit
// commands without swallowing the keys the window does not act on.

#include "EditorWindowTest.h"

#include "document/FakeClipboard.h"

#include "app/ClipboardCommands.h"
#include "app/EditMenu.h"
#include "app/ObjectCommands.h"
#include "app/ToolController.h"
#include "document/Clipboard.h"
#include "objects/ImageSelection.h"
#include "objects/ObjectCells.h"
#include "tables/RowCells.h"

#include "document/NamedSelections.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <set>
#include <string>

using namespace varnoti;
using namespace varnoti::test;

namespace {

constexpr TColor32 kGrey = 0xFF808080u;

// Counts the presses of keys other than Shift, Ctrl and Alt that reach the
// view itself (after the window's key routing let them through).
class TKeyCounter : public QObject {
public:
    int Presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* E) override {
        if (E->type() != QEvent::KeyPress) return false;
        const int k = static_cast<QKeyEvent*>(E)->key();
        if (k != Qt::Key_Control && k != Qt::Key_Shift && k != Qt::Key_Alt) ++Presses;
        return false;
    }
};

class EditMenuWindow : public TEditorWindowTest {
protected:
    // A 400 x 300 grey picture in a 1200 x 800 window.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenEditor(400, 300, kGrey, QSize(1200, 800), "pic.png", true)); }

    QMenu* Menu() { return W->findChild<QMenu*>(QStringLiteral("pmEdit")); }
    QAction* Item(const char* Name) { return Menu()->findChild<QAction*>(QString::fromLatin1(Name)); }
    TObjectCommands* Objects() { return W->findChild<TObjectCommands*>(); }
    void DrawRectangle(QPoint From, QPoint To) {
        QTest::mouseClick(Button("sbShape3"), Qt::LeftButton);
        Drag(At(From.x(), From.y()), At(To.x(), To.y()));
    }
    void DrawSelection(QPoint From, QPoint To) {
        QTest::mouseClick(Button("sbSelection0"), Qt::LeftButton);
        Drag(At(From.x(), From.y()), At(To.x(), To.y()));
    }
    void DrawCropFrame(QPoint From, QPoint To) {
        QTest::mouseClick(Button("sbToolCrop"), Qt::LeftButton);
        Drag(At(From.x(), From.y()), At(To.x(), To.y()));
    }
    void Key(Qt::Key K, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
        View()->setFocus();
        QTest::keyClick(View(), K, Mods);
        QApplication::processEvents();
    }
    // Opens the menu as a right click would, returns the names of the
    // visible top-level items in menu order, and leaves it open.
    std::vector<std::string> Open() {
        Menu()->popup(View()->mapToGlobal(At(300, 250)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Menu()->isVisible(); }, 30000));
        std::vector<std::string> shown;
        for (QAction* a : Menu()->actions())
            if (a->isVisible() && !a->isSeparator()) shown.push_back(a->objectName().toStdString());
        return shown;
    }
    // With VARNOTI_SCREENSHOT_DIR set, the open menu goes there as Name.png.
    void Shot(const char* Name) {
        const QString dir = qEnvironmentVariable("VARNOTI_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        Menu()->grab().save(QDir(dir).filePath(QString::fromLatin1(Name) + QStringLiteral(".png")));
    }
    // Closes the menu; the window is active again, as the window system
    // makes it after a pop-up (the offscreen platform keeps the hidden menu
    // as the active window).
    void Close() {
        Menu()->hide();
        QApplication::processEvents();
        QApplication::setActiveWindow(W.get());
        (void)QTest::qWaitForWindowActive(W.get());
    }
    // Runs an item as the user does: the menu opens (its rules set the
    // items), closes on the choice, and the item runs.
    void Choose(const char* Name) {
        Open();
        Close();
        Item(Name)->trigger();
        // After a dialog the item may have opened.
        QApplication::setActiveWindow(W.get());
        (void)QTest::qWaitForWindowActive(W.get());
    }
    int Rows() { return Doc()->DT()->ItemCount(); }
    int Cell(int Row, int C) {
        Doc()->ShapesToRows();
        return RowInt(*Doc()->DT()->Items(Row), C);
    }
    // A picture object of W x H pixels at (X, Y), selected and current.
    void PastePicture(int X, int Y, TBitmap32 B) {
        ASSERT_TRUE(varnoti::Paste(*Doc(), X, Y, &B, false, false));
        TImgShape* s = Doc()->ShapeAt(Doc()->ShapeRowCount() - 1);
        ASSERT_EQ(s->ShapeType(), shSmall);
        Doc()->SelectShape(selNone, -1);
        Doc()->ClickShape(selOne, s->Id());
        Doc()->Draw();
        ASSERT_EQ(Doc()->FCurrentShape, s);
    }

    // Runs Answer on the next modal dialog once it shows.
    void WhenModal(std::function<void(QDialog*)> Answer) {
        auto* t = new QTimer(W.get());
        QObject::connect(t, &QTimer::timeout, W.get(), [t, Answer] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            t->stop();
            t->deleteLater();
            Answer(d);
        });
        t->start(10);
    }

    TFakeClipboard Clip;
};

// Whether Shown follows the order of the menu's list.
bool InListedOrder(const std::vector<std::string>& Shown) {
    const std::span<const char* const> order = EditMenuOrder();
    size_t at = 0;
    for (const std::string& s : Shown) {
        while (at < order.size() && s != order[at]) ++at;
        if (at == order.size()) return false;
    }
    return true;
}

TEST_F(EditMenuWindow, OpenedWithObjectsSelectionOrCropFrameShowsTheirItemsInOrder) {
    // Objects selected.
    DrawRectangle(QPoint(20, 20), QPoint(80, 60));
    ASSERT_EQ(Doc()->ObjectSelectedCount(), 1);
    std::vector<std::string> shown = Open();
    Shot("edit_menu_objects");
    const std::vector<std::string> objects = {"muOrder", "muAlign", "muCut", "muCopy", "muPaste",
                                              "muPasteAsNew", "muDelete", "muCopyProperty", "muPasteProperty",
                                              "muFlatten", "muFlattenAll", "muSelectAllObjects", "muSelectSameType"};
    EXPECT_EQ(shown, objects);
    EXPECT_FALSE(Item("muPasteProperty")->isEnabled()); // nothing copied yet
    EXPECT_TRUE(Item("muDelete")->isEnabled());
    Close();

    // A selection.
    Doc()->SelectShape(selNone, -1);
    DrawSelection(QPoint(100, 100), QPoint(200, 180));
    ASSERT_TRUE(Doc()->SelectionExists());
    shown = Open();
    Shot("edit_menu_selection");
    const std::vector<std::string> selection = {"muCreateNewImage", "muCrop", "muCut", "muCopy", "muCopyMerged",
                                                "muPaste", "muPasteAsNew", "muDelete", "muSelectImageAll",
                                                "muSelectImageInvert", "muDeselect", "muLoadSelection",
                                                "muSaveSelection"};
    EXPECT_EQ(shown, selection);
    EXPECT_TRUE(Item("muSelectImageInvert")->isEnabled());
    EXPECT_FALSE(Item("muLoadSelection")->isEnabled());
    Close();
    Key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_FALSE(Doc()->SelectionExists());

    // A crop frame.
    DrawCropFrame(QPoint(30, 30), QPoint(230, 130));
    ASSERT_TRUE(Doc()->CropExists());
    shown = Open();
    Shot("edit_menu_crop");
    const std::vector<std::string> crop = {"muCrop", "muCropRestrainRatio", "muCropNoRestraint",
                                           "muCropOriginalRatio", "muLoadCropSize", "muSaveCropSize"};
    EXPECT_EQ(shown, crop);
    EXPECT_TRUE(Item("muCrop")->isEnabled());
    Close();
    EXPECT_TRUE(InListedOrder(objects));
    EXPECT_TRUE(InListedOrder(selection));
    EXPECT_TRUE(InListedOrder(crop));
}

TEST_F(EditMenuWindow, EveryItemIsNamedAndTheHiddenOnesStayHidden) {
    DrawRectangle(QPoint(20, 20), QPoint(80, 60));
    PastePicture(100, 100, TBitmap32(30, 20, 0xFF00FF00u));
    Open();
    // A picture object is current: its own commands show.
    EXPECT_TRUE(Item("muFlip")->isVisible());
    EXPECT_TRUE(Item("muReplaceBy")->isVisible());
    EXPECT_FALSE(Item("muCopyToClipboard")->isVisible());
    EXPECT_FALSE(Item("muConvertToBitmapObject")->isVisible());
    Close();
    for (QAction* a : Menu()->findChildren<QAction*>()) {
        if (a->isSeparator() || a == Menu()->menuAction()) continue;
        EXPECT_FALSE(a->objectName().isEmpty()) << a->text().toStdString();
    }
    const char* const named[] = {"muShapeFlipHorz", "muShapeFlipVert", "muBringToFront", "muBringForward",
                                 "muSendBackward", "muSendToBack", "muAlignLeft", "muAlignCenter",
                                 "muAlignRight", "muAlignTop", "muAlignMiddle", "muAlignBottom",
                                 "muPasteProp0", "muPasteProp8", "muCropRatio9", "muLockGuides"};
    for (const char* n : named) EXPECT_NE(Item(n), nullptr) << n;
    EXPECT_EQ(Item("muAlignBottom")->data().toInt(), 5);
    EXPECT_EQ(Item("muPasteProp8")->data().toInt(), 8);
    EXPECT_EQ(Item("muShapeFlipVert")->data().toInt(), 1);
}

TEST_F(EditMenuWindow, OrderAndAlignItemsMoveTheSelectedObjectsAsOneUndoStepEach) {
    DrawRectangle(QPoint(20, 20), QPoint(80, 60));
    DrawRectangle(QPoint(150, 100), QPoint(190, 200));
    TImgShape* first = Doc()->ShapeAt(0);
    TImgShape* second = Doc()->ShapeAt(1);
    // The first one selected alone goes to the front.
    Doc()->SelectShape(selNone, -1);
    Doc()->ClickShape(selOne, first->Id());
    int undo = Doc()->UndoIndex();
    Choose("muBringToFront");
    EXPECT_EQ(Doc()->ShapeAt(1), first);
    EXPECT_EQ(Doc()->ShapeAt(0), second);
    EXPECT_EQ(Doc()->UndoIndex(), undo + 1);
    Choose("muSendToBack");
    EXPECT_EQ(Doc()->ShapeAt(0), first);

    // Both selected, aligned on their left edges.
    Doc()->SelectShape(selAll, -1);
    undo = Doc()->UndoIndex();
    Choose("muAlignLeft");
    EXPECT_EQ(first->SRect().left(), second->SRect().left());
    EXPECT_EQ(Doc()->UndoIndex(), undo + 1);
    Choose("muAlignBottom");
    EXPECT_EQ(first->SRect().bottom(), second->SRect().bottom());
    W->Commands()->Undo();
    EXPECT_NE(Doc()->ShapeAt(0)->SRect().bottom(), Doc()->ShapeAt(1)->SRect().bottom());
}

TEST_F(EditMenuWindow, CopiedLookPastesOntoTheSelectedObjectAndTheControlsFollow) {
    DrawRectangle(QPoint(20, 20), QPoint(80, 60));
    DrawRectangle(QPoint(150, 100), QPoint(190, 200));
    TImgShape* first = Doc()->ShapeAt(0);
    TImgShape* second = Doc()->ShapeAt(1);
    Doc()->SelectShape(selNone, -1);
    Doc()->ClickShape(selOne, first->Id());
    Doc()->SetProperty(QStringLiteral("FillColor"), 0x123456, true);
    Doc()->SetProperty(QStringLiteral("Opacity"), 77, true);
    Choose("muCopyProperty");
    Doc()->SelectShape(selNone, -1);
    Doc()->ClickShape(selOne, second->Id());
    ASSERT_NE(Cell(1, ObjCell::FillColor), 0x123456);
    // The look controls show the object's look again after the paste.
    int refreshed = 0;
    auto shown = Doc()->OnShapeSelected;
    Doc()->OnShapeSelected = [&](TImageDraw* D) {
        ++refreshed;
        if (shown) shown(D);
    };
    Open();
    EXPECT_TRUE(Item("muPasteProperty")->isEnabled());
    Close();
    // Only the fill colour.
    const int undo = Doc()->UndoIndex();
    Choose("muPasteProp4");
    EXPECT_EQ(Cell(1, ObjCell::FillColor), 0x123456);
    EXPECT_NE(Cell(1, ObjCell::Opacity), 77);
    EXPECT_EQ(Doc()->UndoIndex(), undo + 1);
    EXPECT_EQ(refreshed, 1);
    // Everything.
    Choose("muPasteProp0");
    EXPECT_EQ(Cell(1, ObjCell::Opacity), 77);
    Doc()->OnShapeSelected = shown;
}

TEST_F(EditMenuWindow, SameTypeSelectsTheCurrentObjectsKindOnly) {
    DrawRectangle(QPoint(20, 20), QPoint(80, 60));
    DrawRectangle(QPoint(150, 100), QPoint(190, 200));
    PastePicture(250, 50, TBitmap32(30, 20, 0xFF00FF00u));
    ASSERT_EQ(Rows(), 3);
    Doc()->SelectShape(selNone, -1);
    Doc()->ClickShape(selOne, Doc()->ShapeAt(0)->Id());
    Choose("muSelectSameType");
    EXPECT_EQ(Doc()->ObjectSelectedCount(), 2);
    EXPECT_FALSE(Doc()->ShapeAt(2)->Selected());
    Doc()->SelectShape(selNone, -1);
    Choose("muSelectAllObjects");
    EXPECT_EQ(Doc()->ObjectSelectedCount(), 3);
}

TEST_F(EditMenuWindow, PictureObjectIsFlippedAndReplacedFromAFile) {
    TBitmap32 b(2, 1, 0xFFFF0000u);
    b.SetPixel(1, 0, 0xFF0000FFu);
    PastePicture(100, 100, b);
    const QRect at = Doc()->FCurrentShape->SRect();
    const int undo = Doc()->UndoIndex();
    Choose("muShapeFlipHorz");
    EXPECT_EQ(Doc()->UndoIndex(), undo + 1);
    Doc()->Draw();
    EXPECT_EQ(Doc()->ComposedBitmap().Pixel(at.x(), at.y()), 0xFF0000FFu);
    EXPECT_EQ(Doc()->ComposedBitmap().Pixel(at.x() + 1, at.y()), 0xFFFF0000u);

    // An unreadable file is reported and changes nothing.
    const QString bad = Home.Path(QStringLiteral("bad.png"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    QString askedIn = QStringLiteral("?");
    Objects()->AskPictureFile = [&](QWidget*, const QString& Folder) {
        askedIn = Folder;
        return bad;
    };
    W->Commands()->LastError.clear();
    const int before = Doc()->UndoIndex();
    Choose("muReplaceBy");
    EXPECT_FALSE(W->Commands()->LastError.isEmpty());
    EXPECT_EQ(Doc()->UndoIndex(), before);
    EXPECT_EQ(Doc()->FCurrentShape->SRect(), at);
    // The folder of the chosen file is where the next dialog starts.
    const QString good = Home.Path(QStringLiteral("good.png"));
    ASSERT_TRUE(WriteImageFile(TBitmap32(40, 30, 0xFF00FF00u), good, ifPng, 0));
    Objects()->AskPictureFile = [&](QWidget*, const QString& Folder) {
        askedIn = Folder;
        return good;
    };
    Choose("muReplaceBy");
    EXPECT_EQ(QDir(askedIn), QFileInfo(bad).absoluteDir());
    EXPECT_EQ(Doc()->FCurrentShape->SRect(), QRect(at.topLeft(), QSize(40, 30)));
    EXPECT_EQ(Doc()->UndoIndex(), before + 1);
}

TEST_F(EditMenuWindow, DeleteItemTakesObjectsLiftedPixelsOrSelectedPixels) {
    DrawRectangle(QPoint(20, 20), QPoint(80, 60));
    Choose("muDelete");
    EXPECT_EQ(Rows(), 0);
    // Selected background pixels take what stays behind (white canvas or
    // transparency), the pixels around keep their colour.
    DrawSelection(QPoint(100, 100), QPoint(150, 150));
    ASSERT_TRUE(Doc()->SelectionExists());
    Choose("muDelete");
    Doc()->Draw();
    EXPECT_NE(Doc()->BackgroundBitmap().Pixel(120, 120), kGrey);
    EXPECT_EQ(Doc()->BackgroundBitmap().Pixel(90, 120), kGrey);
}

TEST_F(EditMenuWindow, EditKeysReachTheirCommandsWithOrWithoutASelection) {
    // Ctrl+M flattens the selected objects into the picture.
    DrawRectangle(QPoint(20, 20), QPoint(80, 60));
    ASSERT_EQ(Rows(), 1);
    Key(Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(Rows(), 0);
    EXPECT_NE(Doc()->BackgroundBitmap().Pixel(20, 20), kGrey);

    // Ctrl+F fills the selection with the fill tool's colour.
    DrawSelection(QPoint(200, 100), QPoint(260, 160));
    ASSERT_TRUE(Doc()->SelectionExists());
    const TColor fill = static_cast<TColor>(RowInt(*Doc()->FPropDT->Items(shFill), ObjCell::FillColor));
    int undo = Doc()->UndoIndex();
    Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(Doc()->BackgroundBitmap().Pixel(230, 130), Color32(fill));
    EXPECT_EQ(Doc()->BackgroundBitmap().Pixel(300, 130), kGrey);
    EXPECT_EQ(Doc()->UndoIndex(), undo + 1);

    // Ctrl+C and Ctrl+X on the selection's pixels; Ctrl+B merged.
    Key(Qt::Key_C, Qt::ControlModifier);
    ASSERT_NE(CopiedBitmap(), nullptr);
    EXPECT_EQ(CopiedBitmap()->Width(), 60);
    ClearClipboardStores();
    Key(Qt::Key_B, Qt::ControlModifier);
    ASSERT_NE(CopiedBitmap(), nullptr);
    undo = Doc()->UndoIndex();
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_FALSE(Doc()->SelectionExists());
    EXPECT_EQ(Doc()->UndoIndex(), undo + 1);
    EXPECT_NE(Doc()->BackgroundBitmap().Pixel(230, 130), Color32(fill));

    // Ctrl+D drops a selection.
    DrawSelection(QPoint(10, 200), QPoint(50, 250));
    ASSERT_TRUE(Doc()->SelectionExists());
    Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_FALSE(Doc()->SelectionExists());

    // Enter crops to a crop frame.
    DrawCropFrame(QPoint(10, 10), QPoint(110, 60));
    ASSERT_TRUE(Doc()->CropExists());
    const QRect frame = Doc()->ShapeAt(Doc()->ShapeRowCount() - 1)->SRect();
    ASSERT_LT(frame.width(), 400);
    Key(Qt::Key_Return);
    EXPECT_FALSE(Doc()->CropExists());
    EXPECT_EQ(Doc()->Width(), frame.width());
}

TEST_F(EditMenuWindow, KeysTheWindowDoesNotActOnReachTheView) {
    TKeyCounter counter;
    View()->installEventFilter(&counter);
    // Nothing to copy, cut, flatten, fill, drop, delete or undo; no crop
    // frame: each key goes on to the view.
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
    } keys[] = {
        {Qt::Key_C, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier}, {Qt::Key_B, Qt::ControlModifier},
        {Qt::Key_M, Qt::ControlModifier}, {Qt::Key_F, Qt::ControlModifier}, {Qt::Key_D, Qt::ControlModifier},
        {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Delete, Qt::NoModifier}, {Qt::Key_Q, Qt::NoModifier},
        {Qt::Key_Left, Qt::NoModifier},
    };
    for (const auto& k : keys) {
        const int before = counter.Presses;
        Key(k.Key, k.Mods);
        EXPECT_EQ(counter.Presses, before + 1) << QKeySequence(k.Key | k.Mods).toString().toStdString();
    }
    // A key the window acts on goes no further: the selected object moves.
    DrawRectangle(QPoint(20, 20), QPoint(80, 60));
    const int before = counter.Presses;
    const QRect r = Doc()->ShapeAt(0)->SRect();
    Key(Qt::Key_Left);
    EXPECT_EQ(counter.Presses, before);
    EXPECT_LT(Doc()->ShapeAt(0)->SRect().left(), r.left());
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(counter.Presses, before);
    EXPECT_EQ(ShapeClipboard().ItemCount(), 1);
    View()->removeEventFilter(&counter);
}

TEST_F(EditMenuWindow, SelectionIsSavedUnderItsTrimmedNameAndLoadedWithTheSelectionTool) {
    DrawSelection(QPoint(40, 40), QPoint(90, 70));
    ASSERT_TRUE(Doc()->SelectionExists());
    bool blankKeptOpen = false;
    QString title;
    WhenModal([&](QDialog* D) {
        title = D->windowTitle();
        auto* cb = D->findChild<QComboBox*>(QStringLiteral("cbName"));
        auto* ok = D->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        cb->setCurrentText(QStringLiteral("   "));
        ok->click();
        blankKeptOpen = D->isVisible();
        cb->setCurrentText(QStringLiteral("  first  "));
        ok->click();
    });
    Choose("muSaveSelection");
    EXPECT_TRUE(blankKeptOpen);
    EXPECT_FALSE(title.isEmpty());
    ASSERT_NE(Doc()->SelectionDT(), nullptr);
    EXPECT_EQ(NamedSelectionNames(*Doc()->SelectionDT()), QStringList{QStringLiteral("first")});

    // Later, with an object selected and the rectangle tool chosen.
    Key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_FALSE(Doc()->SelectionExists());
    DrawRectangle(QPoint(200, 150), QPoint(260, 200));
    ASSERT_EQ(Doc()->ObjectSelectedCount(), 1);
    QString chosen;
    WhenModal([&](QDialog* D) {
        auto* cb = D->findChild<QComboBox*>(QStringLiteral("cbName"));
        chosen = cb->currentText();
        D->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    const int undo = Doc()->UndoIndex();
    Choose("muLoadSelection");
    EXPECT_EQ(chosen, QStringLiteral("first"));
    ASSERT_TRUE(Doc()->SelectionExists());
    EXPECT_EQ(Doc()->SelectionSize(), QSize(50, 30));
    // The rectangle is deselected (the selection itself is selected).
    EXPECT_EQ(Doc()->ShapeSelectedCount(), 0);
    EXPECT_FALSE(Doc()->ShapeAt(0)->Selected());
    EXPECT_EQ(W->Tools()->Tool(), shSelection);
    EXPECT_EQ(Doc()->UndoIndex(), undo + 1);
}

TEST_F(EditMenuWindow, ItemsShowTheKeysThatRunThem) {
    Open();
    Close();
    const struct {
        const char* Item;
        QKeyCombination Key;
    } keys[] = {
        {"muCut", Qt::CTRL | Qt::Key_X},        {"muCopyMerged", Qt::CTRL | Qt::Key_B},
        {"muPasteAsNew", QKeyCombination(Qt::Key_F5)}, {"muSelectAllObjects", Qt::CTRL | Qt::Key_A},
        {"muFlatten", Qt::CTRL | Qt::Key_M},    {"muDelete", QKeyCombination(Qt::Key_Delete)},
        {"muCrop", QKeyCombination(Qt::Key_Return)},
    };
    for (const auto& k : keys) {
        const QString text = Item(k.Item)->text();
        EXPECT_TRUE(text.endsWith(QLatin1Char('\t') + QKeySequence(k.Key).toString(QKeySequence::NativeText)))
            << text.toStdString();
        // Shown only: the window's key routing runs the command.
        EXPECT_TRUE(Item(k.Item)->shortcut().isEmpty()) << k.Item;
    }
    // Opened again, the key is not added twice.
    Open();
    Close();
    EXPECT_EQ(Item("muCut")->text().count(QLatin1Char('\t')), 1);
    // A key runs its command once, not once more through the item.
    DrawRectangle(QPoint(20, 20), QPoint(80, 60));
    DrawRectangle(QPoint(120, 20), QPoint(180, 60));
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    QTest::mouseMove(View(), At(200, 150));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Rows(), 4);
}

} // namespace
