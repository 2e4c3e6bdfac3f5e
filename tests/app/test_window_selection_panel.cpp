// The selection tools' property panel (per-style settings kept in
// "Selection.db", the feather button), the freehand lasso's pointer path
// (every move kept, the release point included), and the merged copy and
// new picture from a selection in the editor window.

#include "EditorWindowTest.h"

#include "document/FakeClipboard.h"

#include "app/ClipboardCommands.h"
#include "app/SelectionCommands.h"
#include "app/SelectionToolPanel.h"
#include "app/ToolController.h"
#include "document/Clipboard.h"
#include "objects/ImageSelection.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QMenu>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// The picture is filled with kGrey when the editor opens, so any pixel that differs from it was
// painted or drawn by a test; kRed marks the wand's target squares.
constexpr TColor32 kGrey = 0xFF808080u;
constexpr TColor32 kRed = 0xFFFF0000u;

// Fixture for the selection tests: each test starts on a fresh 200 x 150 picture in a 1200 x 800
// window, and the helpers look up the panel, buttons and selection by object name or type.
class SelectionPanelWindow : public TEditorWindowTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenEditor(200, 150, kGrey, QSize(1200, 800))); }

    // Searches all children of the window by object name and gives nullptr when none matches, so
    // each test checks the result before using it.
    template <class T> T* Find(const char* Name) { return W->findChild<T*>(QString::fromLatin1(Name)); }
    QWidget* Panel() { return Find<QWidget>("pnlPropSelection0"); }
    TSelectionToolPanel* PanelObject() { return W->findChild<TSelectionToolPanel*>(); }
    TImgSelection* Sel() { return Doc()->Selection(); }
    // A real mouse click on the tool button, so the choice runs through the same click handler a
    // user would trigger.
    void Choose(const char* Button) { QTest::mouseClick(this->Button(Button), Qt::LeftButton); }
    // Focus goes to the view before the key so shortcuts take the same path as typing over the
    // picture; processEvents lets any queued work from the key finish before the test checks the
    // result.
    void Key(int K, Qt::KeyboardModifiers M = Qt::NoModifier) {
        View()->setFocus();
        QTest::keyClick(View(), static_cast<Qt::Key>(K), M);
        QApplication::processEvents();
    }
    // "Selection.db" as another start of the program reads it.
    std::unique_ptr<TDataTable> StoredTable() {
        auto t = std::make_unique<TDataTable>();
        t->SetIsAddVerifyCode(true);
        t->Load(DataDir + QStringLiteral("Selection.db"));
        return t;
    }
};

// One row per style button: whether the panel shows, whether the antialiasing box is enabled and
// checked, and whether the tolerance and continuous controls show.
struct TPanelCase {
    const char* Button;
    bool Shown;
    bool Antialiasing; // the box can be changed
    bool Tolerance;    // the wand's controls are shown
};

class SelectionPanelStyles : public SelectionPanelWindow, public ::testing::WithParamInterface<TPanelCase> {};

// The same case drives both the enabled state and the default checked state of the antialiasing
// box, so a style that cannot smooth must also start unchecked.
TEST_P(SelectionPanelStyles, PanelFollowsTheStyle) {
    const TPanelCase& c = GetParam();
    Choose(c.Button);
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(Panel()->isVisible(), c.Shown);
    // A hidden panel's controls are not looked at, so the other fields of such a case are not
    // checked.
    if (!c.Shown) return;
    EXPECT_EQ(Find<QCheckBox>("chkSelectionAntialiasing")->isEnabled(), c.Antialiasing);
    EXPECT_EQ(Find<QSpinBox>("editSelectionTolerance")->isVisible(), c.Tolerance);
    EXPECT_EQ(Find<QCheckBox>("chkSelectionContinuous")->isVisible(), c.Tolerance);
    // Straight edges are never smoothed; the others are by default.
    EXPECT_EQ(Find<QCheckBox>("chkSelectionAntialiasing")->isChecked(), c.Antialiasing);
}

// The test name is taken from the button name, so each button may appear only once here.
// sbSelection7 and sbShape3 hide the panel; only sbSelection5 shows the wand's tolerance and
// continuous controls.
INSTANTIATE_TEST_SUITE_P(
    Styles, SelectionPanelStyles,
    ::testing::Values(TPanelCase{"sbSelection0", true, false, false}, TPanelCase{"sbSelection1", true, true, false},
                      TPanelCase{"sbSelection2_2", true, true, false}, TPanelCase{"sbSelection3_2", true, true, false},
                      TPanelCase{"sbSelection4", true, true, false}, TPanelCase{"sbSelection5", true, true, true},
                      TPanelCase{"sbSelection7", false, false, false}, TPanelCase{"sbSelection9", true, false, false},
                      TPanelCase{"sbSelection10", true, false, false}, TPanelCase{"sbShape3", false, false, false}),
    [](const auto& I) { return std::string(I.param.Button); });

// The squares cover (10..29, 10..29) and (100..119, 60..79). The click at (15, 15) lands in the
// first; (110, 70) lies in the second and (50, 50) on grey between them, so only a colour match
// across the whole picture can take both without the grey.
TEST_F(SelectionPanelWindow, WandSettingsAreWrittenToTheStyleRowAndUsed) {
    // Two red squares apart: a wand click without "continuous" takes both.
    for (QRect r : {QRect(10, 10, 20, 20), QRect(100, 60, 20, 20)})
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) Doc()->FSrcBmp.SetPixel(x, y, kRed);
    Choose("sbSelection5");
    Find<QSpinBox>("editSelectionTolerance")->setValue(7);
    Find<QCheckBox>("chkSelectionContinuous")->setChecked(false);

    // The row at index selStyleWand holds the wand's settings: column 0 antialiasing (-1 on, 0
    // off), column 1 tolerance, column 2 continuous (0 off).
    const std::unique_ptr<TDataTable> stored = StoredTable();
    const TDataTable& t = *stored;
    // Checked first so that Items(selStyleWand) never reads past the table's end.
    ASSERT_GT(t.ItemCount(), selStyleWand);
    const TRow& row = *t.Items(selStyleWand);
    EXPECT_EQ(RowInt(row, 1), 7);
    EXPECT_EQ(RowInt(row, 2), 0);
    EXPECT_EQ(RowInt(row, 0), -1) << "antialiasing stays on";
    // SelectionStyleSettings must report the same values as the stored row.
    EXPECT_EQ(SelectionStyleSettings(selStyleWand).Tolerance, 7);
    EXPECT_FALSE(SelectionStyleSettings(selStyleWand).Continuous);

    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, At(15, 15));
    QApplication::processEvents();
    ASSERT_TRUE(Sel());
    EXPECT_TRUE(Sel()->Region().Contains(110, 70)) << "the other square is taken too";
    EXPECT_FALSE(Sel()->Region().Contains(50, 50));

    // The panel shows the stored values again after another style.
    Choose("sbSelection0");
    Choose("sbSelection5");
    EXPECT_EQ(Find<QSpinBox>("editSelectionTolerance")->value(), 7);
    EXPECT_FALSE(Find<QCheckBox>("chkSelectionContinuous")->isChecked());
}

// sbSelection3_2 is the lasso style; turning off its smoothing must change only its own row and
// setting, while the ellipse style stays smoothed.
TEST_F(SelectionPanelWindow, AntialiasingIsKeptPerStyle) {
    Choose("sbSelection3_2");
    Find<QCheckBox>("chkSelectionAntialiasing")->setChecked(false);
    EXPECT_FALSE(SelectionStyleSettings(selStyleLasso).Antialiasing);
    EXPECT_TRUE(SelectionStyleSettings(selStyleEllipse).Antialiasing) << "another style keeps its own";
    const std::unique_ptr<TDataTable> stored = StoredTable();
    const TDataTable& t = *stored;
    ASSERT_GT(t.ItemCount(), selStyleLasso);
    EXPECT_EQ(RowInt(*t.Items(selStyleLasso), 0), 0);
    // A new lasso selection is made without smoothing.
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, At(10, 10));
    QTest::mouseMove(View(), At(90, 10));
    QTest::mouseMove(View(), At(10, 70));
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, At(10, 10));
    ASSERT_TRUE(Sel());
    EXPECT_FALSE(Doc()->FAntialiasing);
    EXPECT_EQ(Sel()->AliasPointsCount(), 0);
}

// The button text ends with the current feather amount. The AskFeather hook is called with the
// amount to offer and returns either a new amount or nothing.
TEST_F(SelectionPanelWindow, FeatherButtonSetsTheSelectionsFeatherAsOneUndoStep) {
    Choose("sbSelection0");
    auto* feather = Find<QToolButton>("btnSelectionFeather");
    ASSERT_NE(feather, nullptr);
    EXPECT_FALSE(feather->isEnabled()) << "no selection yet";
    Drag(At(20, 20), At(80, 60));
    ASSERT_TRUE(Sel());
    EXPECT_TRUE(feather->isEnabled());
    EXPECT_TRUE(feather->text().endsWith(QStringLiteral(" 0"))) << feather->text().toStdString();

    // offered starts at -1, so the check below also shows that the hook was called at all.
    int offered = -1;
    PanelObject()->AskFeather = [&](int Initial) -> std::optional<int> {
        offered = Initial;
        return 6;
    };
    const int undo = Doc()->UndoIndex();
    QTest::mouseClick(feather, Qt::LeftButton);
    // With a feather of 0 the hook is offered 10; afterwards it is offered the current amount, 6.
    EXPECT_EQ(offered, 10) << "a hard edge is offered 10";
    EXPECT_EQ(Sel()->FeatherAmount(), 6);
    // The feather change adds exactly one step to the undo index.
    EXPECT_EQ(Doc()->UndoIndex(), undo + 1);
    EXPECT_TRUE(feather->text().endsWith(QStringLiteral(" 6"))) << feather->text().toStdString();

    // Cancelled, or the same value: nothing changes.
    PanelObject()->AskFeather = [&](int Initial) -> std::optional<int> {
        offered = Initial;
        return std::nullopt;
    };
    // A cancelled answer and an answer equal to the current amount both leave the undo index at
    // undo + 1: no step is recorded for either.
    QTest::mouseClick(feather, Qt::LeftButton);
    EXPECT_EQ(offered, 6);
    EXPECT_EQ(Doc()->UndoIndex(), undo + 1);
    PanelObject()->AskFeather = [](int) -> std::optional<int> { return 6; };
    QTest::mouseClick(feather, Qt::LeftButton);
    EXPECT_EQ(Doc()->UndoIndex(), undo + 1);

    // Ctrl+Z undoes the feather step and keeps the selection, with its amount back at 0.
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(Sel());
    EXPECT_EQ(Sel()->FeatherAmount(), 0);
}

// sbSelection7 dragged inside an existing selection lifts the pixels into a selection bitmap;
// while that bitmap exists the feather button stays disabled even after going back to
// sbSelection0.
TEST_F(SelectionPanelWindow, FeatherButtonIsOffWhilePixelsAreLifted) {
    Choose("sbSelection0");
    Drag(At(20, 20), At(80, 60));
    Choose("sbSelection7");
    Drag(At(50, 40), At(90, 70));
    ASSERT_TRUE(Sel() && Sel()->SelBitmapExists());
    Choose("sbSelection0");
    EXPECT_FALSE(Find<QToolButton>("btnSelectionFeather")->isEnabled());
}

// ---------------------------------------------------------------- lasso path

class LassoPointerPath : public SelectionPanelWindow {};

// merging is the application's starting value. Each tracing style (lasso, sbSelection4) must turn
// off Qt's merging of high-frequency events so every move reaches the tool; any other choice must
// restore the starting value. The lasso appears twice to show it turns merging off again after the
// other tools restored it.
TEST_F(LassoPointerPath, TracingToolsReceiveEveryPointerMove) {
    const bool merging = QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents);
    struct {
        const char* Button;
        bool Traces;
    } const cases[] = {{"sbSelection3_2", true}, {"sbSelection0", false}, {"sbSelection4", true},
                       {"sbShape3", false},       {"sbSelection3_2", true}, {"sbSelection5", false}};
    for (const auto& c : cases) {
        Choose(c.Button);
        EXPECT_EQ(QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents), merging && !c.Traces)
            << c.Button;
    }
}

// The triangle is (10,10), (90,10), (10,70). (20,20) lies inside it. At x = 80 the long edge is at
// y = 10 + (90 - 80) * 60 / 80 = 17.5, so (80, 60) lies far below it and outside.
TEST_F(LassoPointerPath, ReleasePointClosesTheOutline) {
    // One reported move: the press, that move and the release make the
    // triangle; a lasso of press and move alone would be no area.
    Choose("sbSelection3_2");
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, At(10, 10));
    QTest::mouseMove(View(), At(90, 10));
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, At(10, 70));
    QApplication::processEvents();
    ASSERT_TRUE(Sel());
    // Three points: the press, the single move and the release.
    EXPECT_EQ(Sel()->PointsCount(), 3);
    EXPECT_TRUE(Sel()->Region().Contains(20, 20));
    EXPECT_FALSE(Sel()->Region().Contains(80, 60));
}

// A click gives one point and a press and release apart gives two; neither encloses an area, so no
// selection is made.
TEST_F(LassoPointerPath, ClickWithoutMoveMakesNoSelection) {
    Choose("sbSelection3_2");
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, At(40, 40));
    QApplication::processEvents();
    EXPECT_FALSE(Doc()->SelectionExists());
    // Press and release apart, with no move between: two points, a line.
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, At(40, 40));
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, At(60, 60));
    QApplication::processEvents();
    EXPECT_FALSE(Doc()->SelectionExists());
}

// ---------------------------------------------------------------- merged copy

class MergedCopyWindow : public SelectionPanelWindow {
protected:
    // Both helpers search by type or name and give nullptr when nothing matches.
    TClipboardCommands* Cmd() { return W->findChild<TClipboardCommands*>(); }
    QAction* Item(const char* Name) { return Cmd()->EditMenu()->findChild<QAction*>(QString::fromLatin1(Name)); }
    // A rectangle object over the picture, then a rectangle selection
    // (10, 10)-(100, 80) that covers part of it.
    void ObjectUnderSelection() {
        Choose("sbShape3");
        Drag(At(20, 20), At(60, 50));
        ASSERT_EQ(Doc()->ShapeRowCount(), 1);
        Choose("sbSelection0");
        Drag(At(10, 10), At(100, 80));
        ASSERT_TRUE(Sel());
        ASSERT_EQ(Sel()->RegionRect(), QRect(10, 10, 90, 70));
        Doc()->Draw();
    }
    // Its MimeData() is read after copying to see what the copy commands placed on the clipboard.
    TFakeClipboard Clip;
};

// The composed bitmap is taken before any copy so it shows the object drawn over the pixels.
// Ctrl+C gives the picture's own pixels, Ctrl+B the composed ones.
TEST_F(MergedCopyWindow, CtrlBCopiesTheObjectsWithThePixels) {
    ASSERT_NO_FATAL_FAILURE(ObjectUnderSelection());
    const TBitmap32 composed = View()->Bitmap();
    Key(Qt::Key_C, Qt::ControlModifier);
    ASSERT_NE(CopiedBitmap(), nullptr);
    const TBitmap32 plain = *CopiedBitmap();
    Key(Qt::Key_B, Qt::ControlModifier);
    ASSERT_NE(CopiedBitmap(), nullptr);
    const TBitmap32 merged = *CopiedBitmap();
    ASSERT_EQ(plain.Width(), 90);
    ASSERT_EQ(merged.Width(), 90);
    ASSERT_EQ(merged.Height(), 70);
    int differs = 0;
    // Copy pixel (x, y) comes from picture pixel (x + 10, y + 10), since the selection starts at
    // (10, 10). The loop stops at the first failure so one wrong offset does not report 6300
    // failures.
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x) {
            EXPECT_EQ(plain.Pixel(x, y), kGrey) << "the plain copy is the background alone at " << x << "," << y;
            EXPECT_EQ(merged.Pixel(x, y), composed.Pixel(x + 10, y + 10)) << "merged copy at " << x << "," << y;
            differs += merged.Pixel(x, y) != kGrey;
            if (HasFailure()) return;
        }
    EXPECT_GT(differs, 0) << "the rectangle shows in the merged copy";
    // The system clipboard holds the merged copy too.
    ASSERT_TRUE(MimeHasPicture(Clip.MimeData()));
    // The document is unchanged: a copy is no edit.
    EXPECT_EQ(Doc()->ShapeRowCount(), 2);
}

// The two items are hidden with no selection, shown for a plain selection, and hidden again once
// pixels are lifted into a selection bitmap.
TEST_F(MergedCopyWindow, EditMenuShowsTheSelectionItemsByTheRules) {
    Cmd()->UpdateItems();
    ASSERT_NE(Item("muCopyMerged"), nullptr);
    ASSERT_NE(Item("muCreateNewImage"), nullptr);
    EXPECT_FALSE(Item("muCopyMerged")->isVisible());
    EXPECT_FALSE(Item("muCreateNewImage")->isVisible());
    ASSERT_NO_FATAL_FAILURE(ObjectUnderSelection());
    Cmd()->UpdateItems();
    EXPECT_TRUE(Item("muCopyMerged")->isVisible());
    EXPECT_TRUE(Item("muCreateNewImage")->isVisible());
    // The new picture comes first in the menu.
    EXPECT_EQ(Cmd()->EditMenu()->actions().value(0), Item("muCreateNewImage"));
    Choose("sbSelection7");
    Drag(At(50, 40), At(90, 70));
    ASSERT_TRUE(Sel()->SelBitmapExists());
    Cmd()->UpdateItems();
    EXPECT_FALSE(Item("muCopyMerged")->isVisible());
    EXPECT_FALSE(Item("muCreateNewImage")->isVisible());
}

TEST_F(MergedCopyWindow, NewPictureFromTheSelectionHasItsMergedPixels) {
    ASSERT_NO_FATAL_FAILURE(ObjectUnderSelection());
    const TBitmap32 composed = View()->Bitmap();
    // The hook answers Discard, so switching to the new picture goes ahead whatever is asked.
    W->Commands()->AskSaveChanges = [](const QString&) { return TSaveChangesAnswer::Discard; };
    TImageDraw* before = Doc();
    Item("muCreateNewImage")->trigger();
    ASSERT_NE(Doc(), before);
    ASSERT_EQ(Doc()->Width(), 90);
    ASSERT_EQ(Doc()->Height(), 70);
    // Each sample point of the 90 x 70 picture is compared with composed pixel (x + 10, y + 10);
    // (10,10) to (30,10) fall on the rectangle object's area, (60,50) and (0,0) on other parts of
    // the selection.
    for (QPoint p : {QPoint(10, 10), QPoint(10, 25), QPoint(30, 10), QPoint(60, 50), QPoint(0, 0)})
        EXPECT_EQ(Doc()->FSrcBmp.Pixel(p.x(), p.y()), composed.Pixel(p.x() + 10, p.y() + 10)) << p.x() << "," << p.y();
    EXPECT_EQ(Doc()->ShapeRowCount(), 0) << "the objects are pixels of the new picture";
}

TEST_F(MergedCopyWindow, NewPictureKeepsThePreviousOneWithItsSelection) {
    ASSERT_NO_FATAL_FAILURE(ObjectUnderSelection());
    // The hook counts calls and would cancel; asked staying 0 shows the new picture is made
    // without asking about unsaved changes, and CreateNewImage still reports success.
    int asked = 0;
    W->Commands()->AskSaveChanges = [&](const QString&) {
        ++asked;
        return TSaveChangesAnswer::Cancel;
    };
    TImageDraw* before = Doc();
    EXPECT_TRUE(Cmd()->CreateNewImage());
    EXPECT_NE(Doc(), before);
    EXPECT_EQ(asked, 0);
    // The previous picture waits in the open-files strip, selection and all.
    ASSERT_TRUE(W->Commands()->OpenFile(Picture));
    EXPECT_TRUE(Doc()->SelectionExists());
}

} // namespace
