// Guides and the ruler in the editor window: the ruler tool draws and drags
// the ruler and the status bar shows its length and angle; the edit pop-up
// adds guides where the right press was, they drag, lock and clear; both
// come back with the picture. Also: a large picture fitted at start stays
// wholly inside the view once the tool groups have settled.

#include "EditorWindowTest.h"

#include "app/EditorCommands.h"
#include "app/Global.h"
#include "app/GuidesRulerUi.h"
#include "app/ImageEditorForm.h"
#include "app/ImageViewWidget.h"
#include "app/ToolController.h"
#include "app/ViewController.h"
#include "document/ImageDraw.h"
#include "gfx/ImageFiles.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace varnoti;

namespace {

std::vector<int> Ints(const TRow& r) {
    std::vector<int> out;
    for (int i = 0; i < r.ItemCount(); ++i) out.push_back(r.Items(i)->Value());
    return out;
}

class GuidesWindowTest : public TEditorWindowTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenEditor(400, 300, 0xFF808080u)); }
    QLabel* RulerLabel() { return W->findChild<QLabel*>(QStringLiteral("lblRuler")); }
    QAction* Action(const char* Name) { return W->findChild<QAction*>(QString::fromLatin1(Name)); }
    QMenu* EditMenu() { return W->findChild<QMenu*>(QStringLiteral("pmEdit")); }
    // A right click at picture point P; the pop-up opens when it has items.
    void RightClick(QPoint P) {
        QTest::mouseMove(View(), At(P.x(), P.y()));
        QTest::mouseClick(View(), Qt::RightButton, Qt::NoModifier, At(P.x(), P.y()));
    }
    void CloseMenu() {
        if (EditMenu()->isVisible()) EditMenu()->close();
    }
    // Hover first, as a user's pointer does, then drag.
    void HoverDrag(QPoint From, QPoint To) {
        QTest::mouseMove(View(), At(From.x(), From.y()) + QPoint(0, 1));
        QTest::mouseMove(View(), At(From.x(), From.y()));
        Drag(At(From.x(), From.y()), At(To.x(), To.y()));
    }
};

TEST_F(GuidesWindowTest, RulerToolDrawsTheRulerAndTheStatusBarShowsItsMeasure) {
    W->ToolButtonClick(QStringLiteral("sbToolRuler"));
    ASSERT_EQ(W->Tools()->Tool(), shRuler);
    W->RefreshIdle();
    auto* panel = W->findChild<QWidget*>(QStringLiteral("pnlPropRuler"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible()); // the ruler tool shows its panel
    EXPECT_FALSE(Button("btnRulerClear")->isEnabled());
    const int undo = Doc()->UndoIndex();
    const int undoCount = Doc()->UndoCount();
    Doc()->FChanged = false;

    HoverDrag(QPoint(100, 100), QPoint(130, 60));
    ASSERT_TRUE(Doc()->FRulerEnabled);
    EXPECT_EQ(Doc()->FRulerP1, QPoint(100, 100));
    EXPECT_EQ(Doc()->FRulerP2, QPoint(130, 60));
    EXPECT_EQ(Doc()->ShapeRowCount(), 0);
    // 30 right and 40 up: 50 pixels at 53.1 degrees.
    EXPECT_EQ(RulerLabel()->text(), RulerStatusText(true, 100, 100, 130, 60));
    EXPECT_TRUE(RulerLabel()->text().contains(QLatin1String("50.0"))) << RulerLabel()->text().toStdString();
    EXPECT_TRUE(RulerLabel()->text().contains(QLatin1String("53.1"))) << RulerLabel()->text().toStdString();
    // Changed, but no undo step.
    EXPECT_TRUE(Doc()->Changed());
    EXPECT_EQ(Doc()->UndoIndex(), undo);
    EXPECT_EQ(Doc()->UndoCount(), undoCount);

    W->RefreshIdle();
    EXPECT_TRUE(Button("btnRulerClear")->isEnabled());
    Button("btnRulerClear")->click();
    EXPECT_FALSE(Doc()->FRulerEnabled);
    EXPECT_TRUE(RulerLabel()->text().isEmpty());
    // Another tool and no ruler: the panel goes.
    W->ToolButtonClick(QStringLiteral("sbShape3"));
    W->RefreshIdle();
    EXPECT_FALSE(panel->isVisible());
}

struct TRulerDragCase {
    const char* Name;
    const char* ToolButton;
    QPoint From;
    QPoint P1, P2; // after dragging by (10, 20)
};

class RulerDrag : public GuidesWindowTest, public ::testing::WithParamInterface<TRulerDragCase> {};

TEST_P(RulerDrag, ThePickedPartFollowsThePointer) {
    const TRulerDragCase c = GetParam();
    W->ToolButtonClick(QString::fromLatin1(c.ToolButton));
    Doc()->CreateRuler(100, 100, 200, 100);
    const int rows = Doc()->ShapeRowCount();
    const int undoCount = Doc()->UndoCount();
    HoverDrag(c.From, c.From + QPoint(10, 20));
    EXPECT_EQ(Doc()->FRulerP1, c.P1);
    EXPECT_EQ(Doc()->FRulerP2, c.P2);
    // The drag moved the ruler and nothing else.
    EXPECT_EQ(Doc()->ShapeRowCount(), rows);
    EXPECT_EQ(Doc()->UndoCount(), undoCount);
    EXPECT_EQ(RulerLabel()->text(), RulerStatusText(true, c.P1.x(), c.P1.y(), c.P2.x(), c.P2.y()));
}

INSTANTIATE_TEST_SUITE_P(
    Parts, RulerDrag,
    ::testing::Values(TRulerDragCase{"RulerToolStart", "sbToolRuler", {101, 100}, {110, 120}, {200, 100}},
                      TRulerDragCase{"RulerToolEnd", "sbToolRuler", {199, 101}, {100, 100}, {210, 120}},
                      TRulerDragCase{"RulerToolBody", "sbToolRuler", {150, 104}, {110, 120}, {210, 120}},
                      TRulerDragCase{"RectangleToolEnd", "sbShape3", {200, 100}, {100, 100}, {210, 120}},
                      TRulerDragCase{"RectangleToolBody", "sbShape3", {150, 96}, {110, 120}, {210, 120}}),
    [](const auto& I) { return std::string(I.param.Name); });

TEST_F(GuidesWindowTest, RulerToolAwayFromTheRulerDrawsANewOne) {
    W->ToolButtonClick(QStringLiteral("sbToolRuler"));
    Doc()->CreateRuler(100, 100, 200, 100);
    HoverDrag(QPoint(50, 200), QPoint(80, 200));
    EXPECT_EQ(Doc()->FRulerP1, QPoint(50, 200));
    EXPECT_EQ(Doc()->FRulerP2, QPoint(80, 200));
}

TEST_F(GuidesWindowTest, PopupAddsGuidesWhereTheRightPressWasAndTheyDragLockAndClear) {
    W->ToolButtonClick(QStringLiteral("sbShape3"));
    const int undoCount = Doc()->UndoCount();
    RightClick(QPoint(50, 60));
    ASSERT_TRUE(EditMenu()->isVisible());
    EXPECT_TRUE(Action("muGuides")->isVisible());
    Action("muHorzGuides")->trigger();
    CloseMenu();
    RightClick(QPoint(70, 80));
    Action("muVertGuides")->trigger();
    CloseMenu();
    EXPECT_EQ(Ints(*Doc()->FHorzGuidesRow), std::vector<int>{60});
    EXPECT_EQ(Ints(*Doc()->FVertGuidesRow), std::vector<int>{70});

    // Dragging the horizontal guide moves it; no rectangle, no undo step.
    HoverDrag(QPoint(150, 60), QPoint(150, 90));
    EXPECT_EQ(Ints(*Doc()->FHorzGuidesRow), std::vector<int>{90});
    HoverDrag(QPoint(70, 200), QPoint(20, 210));
    EXPECT_EQ(Ints(*Doc()->FVertGuidesRow), std::vector<int>{20});
    EXPECT_EQ(Doc()->ShapeRowCount(), 0);
    EXPECT_EQ(Doc()->UndoCount(), undoCount);

    // Locked, the guide is not picked: the same drag draws a rectangle.
    RightClick(QPoint(300, 250));
    Action("muLockGuides")->trigger();
    CloseMenu();
    EXPECT_TRUE(Doc()->FLockGuides);
    EXPECT_TRUE(ConfigCell(1, 19)->AsBool());
    HoverDrag(QPoint(150, 90), QPoint(190, 130));
    EXPECT_EQ(Ints(*Doc()->FHorzGuidesRow), std::vector<int>{90});
    EXPECT_EQ(Doc()->ShapeRowCount(), 1);
    // Opening the menu shows the lock as stored.
    Doc()->SelectShape(selNone, -1);
    RightClick(QPoint(300, 250));
    emit Action("muGuides")->menu()->aboutToShow();
    EXPECT_TRUE(Action("muLockGuides")->isChecked());
    Action("muClearGuides")->trigger();
    CloseMenu();
    EXPECT_EQ(Doc()->FHorzGuidesRow->ItemCount(), 0);
    EXPECT_EQ(Doc()->FVertGuidesRow->ItemCount(), 0);
}

TEST_F(GuidesWindowTest, NoGuidesMenuWhileObjectsAreSelected) {
    W->ToolButtonClick(QStringLiteral("sbShape3"));
    Drag(At(100, 100), At(200, 180));
    ASSERT_EQ(Doc()->ObjectSelectedCount(), 1);
    // On its outline (an unfilled rectangle is hit there): it stays selected.
    RightClick(QPoint(100, 140));
    ASSERT_EQ(Doc()->ObjectSelectedCount(), 1);
    // The edit menu opens for the object (cut, copy...), without the guides.
    EXPECT_TRUE(EditMenu()->isVisible());
    EXPECT_FALSE(Action("muGuides")->isVisible());
    EditMenu()->hide();
}

TEST_F(GuidesWindowTest, GuidesAndRulerComeBackWithThePicture) {
    Doc()->CreateGuides(0, 33, true);
    Doc()->CreateGuides(44, 0, false);
    Doc()->CreateRuler(10, 20, 40, 60);
    W->Commands()->Save();
    ASSERT_TRUE(QFileInfo::exists(Picture + QStringLiteral(".vtda")));
    W->Commands()->NewImage();
    ASSERT_FALSE(Doc()->FRulerEnabled);
    EXPECT_TRUE(RulerLabel()->text().isEmpty());
    ASSERT_TRUE(W->Commands()->OpenFile(Picture));
    EXPECT_EQ(Ints(*Doc()->FHorzGuidesRow), std::vector<int>{33});
    EXPECT_EQ(Ints(*Doc()->FVertGuidesRow), std::vector<int>{44});
    ASSERT_TRUE(Doc()->FRulerEnabled);
    // The status bar shows the reopened ruler at once.
    EXPECT_EQ(RulerLabel()->text(), RulerStatusText(true, 10, 20, 40, 60));
}

// ---- Fit to window at start.

class StartFitTest : public ::testing::TestWithParam<QSize> {
protected:
    void TearDown() override {
        W.reset();
        FreeAppGlobals();
    }
    TTempHome Home;
    std::unique_ptr<TfrmImageEditor> W;
};

TEST_P(StartFitTest, LargePictureIsWhollyInsideTheViewOnceTheWindowSettled) {
    InitAppGlobals(QString::fromLatin1(kAppId), kEditionCode, TAppGlobalsOptions{Home.Path("data"), 0});
    const QString pic = Home.Path("large.png");
    ASSERT_TRUE(WriteImageFile(TBitmap32(4000, 3000, 0xFF336699u), pic, ifPng, 0));
    W = std::make_unique<TfrmImageEditor>();
    W->Commands()->Quiet = true;
    W->resize(GetParam());
    // As at start: shown, and the picture opened before any event ran.
    W->show();
    ASSERT_TRUE(W->Commands()->OpenFile(pic));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    TImageDraw* d = W->Document();
    TImageViewWidget* v = W->Image();
    EXPECT_TRUE(W->ViewCtl()->Fitting());
    EXPECT_GE(d->ViewX(0), 0);
    EXPECT_GE(d->ViewY(0), 0);
    EXPECT_LE(d->ViewX(4000), v->width());
    EXPECT_LE(d->ViewY(3000), v->height());
    // The view ends above the status bar.
    const QPoint viewBottom = v->mapTo(W.get(), QPoint(0, d->ViewY(3000) - 1));
    EXPECT_LT(viewBottom.y(), W->statusBar()->geometry().top());
    // The fit uses the room: it is not far from filling it either way.
    const double sx = static_cast<double>(v->width()) / 4000, sy = static_cast<double>(v->height()) / 3000;
    EXPECT_GE(W->ViewCtl()->Zoom() + 2, static_cast<int>(std::min(sx, sy) * 100));

    // The user's zoom is kept when the room changes afterwards.
    W->ViewCtl()->SetZoom(50);
    EXPECT_FALSE(W->ViewCtl()->Fitting());
    W->resize(GetParam() + QSize(-60, -40));
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(W->ViewCtl()->Zoom(), 50);
    // Fitting again follows the room once more.
    W->ViewCtl()->FitToWindow();
    const int fitted = W->ViewCtl()->Zoom();
    W->resize(GetParam() + QSize(200, 200));
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_GT(W->ViewCtl()->Zoom(), fitted);
    EXPECT_LE(d->ViewY(3000), v->height());
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, StartFitTest,
                         ::testing::Values(QSize(1200, 800), QSize(900, 650), QSize(760, 560)),
                         [](const auto& I) {
                             return std::to_string(I.param.width()) + "x" + std::to_string(I.param.height());
                         });

} // namespace
