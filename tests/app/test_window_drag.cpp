// Dragging in the editor window under Qt's offscreen platform: the view
// scrolls while the pressed pointer is beyond its edges, the paired tool
// buttons offer their pop-up after a long press, and a drag step repaints
// only around the object.

#include "EditorWindowTest.h"

#include "app/EditorCommands.h"
#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/ImageViewWidget.h"
#include "app/ToolController.h"
#include "app/ViewController.h"
#include "document/ImageDraw.h"
#include "gfx/ImageFiles.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace varnoti;

namespace {

class DragTest : public TEditorWindowTest {
protected:
    void SetUp() override {
        // Larger than the view at 100 %, so that it scrolls both ways.
        ASSERT_NO_FATAL_FAILURE(OpenEditor(1600, 1200, 0xFF8090A0u, QSize(1000, 700), "big.png"));
        View()->SetScroll(QPoint(300, 300));
        QApplication::processEvents();
        ASSERT_EQ(View()->Scroll(), QPoint(300, 300));
    }
    // Presses at view point From and drags to To. The edge timer reads the
    // real pointer, which is put at To beforehand: moving it later makes the
    // platform report a move of its own from a stale place.
    void PressAndDrag(QPoint From, QPoint To) {
        QCursor::setPos(View()->mapToGlobal(To));
        QApplication::processEvents();
        QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, From);
        QTest::mouseMove(View(), To);
    }
};

// ---------------------------------------------------------------- edge scrolling

struct EdgeCase {
    const char* Name;
    QPoint (*Where)(QSize View); // pointer position while pressed
    QPoint Direction;            // expected scrolling direction, (0, 0) none
};

class EdgeScroll : public DragTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(EdgeScroll, ScrollsTwentyPixelsPerTickTowardsThePointer) {
    const EdgeCase c = GetParam();
    QTest::mouseClick(Button("sbShape3"), Qt::LeftButton);
    ASSERT_EQ(W->Tools()->Tool(), shRectangle);
    const QPoint start(200, 200);
    const QPoint where = c.Where(View()->size());
    PressAndDrag(start, where);
    const QPoint before = View()->Scroll();
    const auto along = [&](QPoint Moved) { return Moved.x() * c.Direction.x() + Moved.y() * c.Direction.y(); };
    if (c.Direction.isNull())
        QTest::qWait(450); // four ticks' time: nothing may move
    else // at least two ticks, however slowly the machine runs them
        EXPECT_TRUE(QTest::qWaitFor([&] { return along(View()->Scroll() - before) >= 40; }, 30000));
    const QPoint moved = View()->Scroll() - before;
    if (c.Direction.isNull()) {
        EXPECT_EQ(moved, QPoint(0, 0));
    } else {
        // One direction per tick, 20 pixels each, at least two ticks.
        EXPECT_GE(along(moved), 40);
        EXPECT_EQ(along(moved) % 20, 0);
        EXPECT_EQ(c.Direction.x() == 0 ? moved.x() : moved.y(), 0);
    }
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, where);
    // The object being drawn followed the pointer over the scrolled picture:
    // its far corner is the picture point now under the pointer.
    TImgShape* s = Doc()->FCurrentShape;
    ASSERT_NE(s, nullptr);
    const QPoint far = View()->ViewToImage(where);
    const QPoint near = View()->ViewToImage(start) - moved;
    EXPECT_EQ(s->SRect(), QRect(QPoint(std::min(near.x(), far.x()), std::min(near.y(), far.y())),
                                QPoint(std::max(near.x(), far.x()), std::max(near.y(), far.y()))))
        << c.Name;
    // Released: no more scrolling.
    const QPoint after = View()->Scroll();
    QTest::qWait(250);
    EXPECT_EQ(View()->Scroll(), after);
}

INSTANTIATE_TEST_SUITE_P(
    Pointer, EdgeScroll,
    ::testing::Values(
        EdgeCase{"Above", [](QSize) { return QPoint(300, -15); }, QPoint(0, -1)},
        EdgeCase{"Below", [](QSize v) { return QPoint(300, v.height() + 15); }, QPoint(0, 1)},
        EdgeCase{"LeftOf", [](QSize) { return QPoint(-15, 300); }, QPoint(-1, 0)},
        EdgeCase{"RightOf", [](QSize v) { return QPoint(v.width() + 15, 300); }, QPoint(1, 0)},
        // The last 18 pixels on the right and bottom count as outside.
        EdgeCase{"InRightMargin", [](QSize v) { return QPoint(v.width() - 10, 300); }, QPoint(1, 0)},
        EdgeCase{"InBottomMargin", [](QSize v) { return QPoint(300, v.height() - 10); }, QPoint(0, 1)},
        // Above and to the right at once: up wins.
        EdgeCase{"AboveRight", [](QSize v) { return QPoint(v.width() + 15, -15); }, QPoint(0, -1)},
        EdgeCase{"Inside", [](QSize v) { return QPoint(v.width() - 30, v.height() - 30); }, QPoint(0, 0)}),
    [](const auto& I) { return std::string(I.param.Name); });

TEST_F(DragTest, TheHandToolDoesNotEdgeScroll) {
    QTest::mouseClick(Button("sbToolHand"), Qt::LeftButton);
    ASSERT_EQ(W->Tools()->Tool(), shHand);
    const QPoint start(200, View()->height() - 100);
    // The hand drags the picture by the pointer's travel, nothing more.
    const QPoint out(200, View()->height() + 40);
    PressAndDrag(start, out);
    const QPoint afterDrag = View()->Scroll();
    EXPECT_EQ(afterDrag, QPoint(300, 300) - (out - start));
    QTest::qWait(350);
    EXPECT_EQ(View()->Scroll(), afterDrag);
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, out);
}

// ---------------------------------------------------------------- paired tool pop-ups

struct PairCase {
    const char* First;
    const char* Second;
    const char* Menu;
    TShapeType SecondTool;
};

class PairPopup : public DragTest, public ::testing::WithParamInterface<PairCase> {};

// Runs Handle on the first pop-up menu that opens within Wait ms. The poll
// belongs to Owner, so it ends with the test's window even when no menu
// came and the wait is not over.
void OnPopup(QObject* Owner, std::function<void(QMenu*)> Handle, bool* Seen, int Wait) {
    auto* poll = new QTimer(Owner);
    poll->setInterval(10);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, [poll, Handle, Seen, clock, Wait] {
        if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget()); m && m->isVisible()) {
            *Seen = true;
            poll->stop();
            poll->deleteLater();
            Handle(m);
        } else if (clock->elapsed() > Wait) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start();
}

TEST_P(PairPopup, LongPressOffersBothToolsAndSwapsTheButton) {
    const PairCase c = GetParam();
    QToolButton* first = Button(c.First);
    QToolButton* second = Button(c.Second);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->isVisible());
    ASSERT_FALSE(second->isVisible());

    bool seen = false;
    QString menuName;
    std::vector<bool> checks;
    OnPopup(
        W.get(),
        [&](QMenu* m) {
            menuName = m->objectName();
            for (QAction* a : m->actions()) checks.push_back(a->isChecked());
            // The second item, chosen with the keyboard.
            QTest::keyClick(m, Qt::Key_Down);
            QTest::keyClick(m, Qt::Key_Down);
            QTest::keyClick(m, Qt::Key_Return);
        },
        &seen, 30000);
    QTest::mousePress(first, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen; }, 30000));
    QTest::qWait(20);
    EXPECT_EQ(menuName, QString::fromLatin1(c.Menu));
    // The item of the button shown is checked.
    EXPECT_EQ(checks, (std::vector<bool>{true, false}));
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    if (c.SecondTool != shNone) {
        EXPECT_EQ(W->Tools()->Tool(), c.SecondTool);
        EXPECT_TRUE(second->isChecked());
    }
    first->setDown(false);
}

INSTANTIATE_TEST_SUITE_P(Buttons, PairPopup,
                         ::testing::Values(PairCase{"sbToolHand", "sbToolRuler", "pmToolHand", shRuler},
                                           PairCase{"sbToolPencil", "sbToolBrush", "pmToolPencil", shBrush}),
                         [](const auto& I) { return std::string(I.param.First); });

TEST_F(DragTest, AShortPressOpensNoPopup) {
    // A press of 150 ms, well under the 400 ms that opens the menu. A press
    // the loaded machine held for 400 ms or more proves nothing and is
    // tried again.
    bool counted = false;
    bool seen[10] = {}; // each attempt's poll keeps its own flag until it ends
    for (int attempt = 0; attempt < 10 && !counted; ++attempt) {
        OnPopup(W.get(), [](QMenu* m) { m->close(); }, &seen[attempt], 1000);
        QElapsedTimer held;
        held.start();
        QTest::mousePress(Button("sbToolHand"), Qt::LeftButton);
        QTest::qWait(150);
        QTest::mouseRelease(Button("sbToolHand"), Qt::LeftButton);
        counted = held.elapsed() < 400;
        QTest::qWait(500);
        if (counted) {
            EXPECT_FALSE(seen[attempt]);
        }
    }
    EXPECT_TRUE(counted) << "no press was shorter than 400 ms";
    EXPECT_EQ(W->Tools()->Tool(), shHand);
}

// ---------------------------------------------------------------- repainting

TEST_F(DragTest, ADragStepRepaintsOnlyAroundTheObject) {
    QTest::mouseClick(Button("sbShape3"), Qt::LeftButton);
    const QPoint a(100, 100), b(220, 180);
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseMove(View(), (a + b) / 2);
    QTest::mouseMove(View(), b);
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, b);
    QApplication::processEvents();
    ASSERT_EQ(Doc()->ObjectSelectedCount(), 1);

    // Grab its outline (a new rectangle has no fill) and move it a little.
    const QPoint grab(100, 140);
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, grab);
    QApplication::processEvents();
    (void)View()->TakeUpdateArea();
    QTest::mouseMove(View(), grab + QPoint(6, 4));
    const QRect area = View()->TakeUpdateArea();
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, grab + QPoint(6, 4));
    ASSERT_FALSE(area.isEmpty());
    // Around the object, old place and new, with its handles; far from the
    // whole view.
    EXPECT_TRUE(area.contains(QRect(a + QPoint(6, 4), b + QPoint(6, 4))));
    EXPECT_TRUE(area.contains(QRect(a, b)));
    EXPECT_LT(int64_t(area.width()) * area.height(), int64_t(View()->width()) * View()->height() / 4);
}

} // namespace
