// The picker window forwards its keys and clicks to the session, ends its
// run when the session ends, and leaves nothing grabbed or shown.

#include "app/SnapScreenForm.h"
#include "capture/FakeScreen.h"
#include "capture/KrImageSnap.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

TFrozenScreen FrozenFake() {
    TFakeScreen s;
    TKrImageSnap snap(s);
    TFrozenScreen f;
    EXPECT_TRUE(snap.Freeze(false, f));
    return f;
}

} // namespace

TEST(SnapScreenForm, EscapeEndsTheRunWithNothingTakenOrHeld) {
    TSnapSession session(smRect, FrozenFake());
    TfrmSnapScreen form(session);
    QTimer::singleShot(0, &form, [&form] { QTest::keyClick(&form, Qt::Key_Escape); });
    EXPECT_FALSE(form.Run());
    EXPECT_EQ(session.State(), TSnapSession::TState::Cancelled);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Grabbed());
}

TEST(SnapScreenForm, ArrowKeysAndEnterTakeThePixelUnderThePointer) {
    TSnapSession session(smRect, FrozenFake());
    TfrmSnapScreen form(session);
    QTimer::singleShot(0, &form, [&form] {
        // Wherever the pointer starts, the arrow keys keep it on the screen.
        QTest::keyClick(&form, Qt::Key_Right);
        QTest::keyClick(&form, Qt::Key_Down);
        QTest::keyClick(&form, Qt::Key_Enter);
        QTest::keyClick(&form, Qt::Key_Return);
    });
    ASSERT_TRUE(form.Run());
    const QPoint p = session.FCurPoint;
    ASSERT_EQ(session.Result().BoundsRect(), QRect(0, 0, 1, 1));
    EXPECT_EQ(session.Result().Pixel(0, 0), FakePixel(p.x(), p.y()));
    EXPECT_FALSE(form.isVisible());
}

namespace {

// What the window shows, read from its backing store without painting it
// again (the offscreen screen's grab).
QImage Shown(QWidget& W) {
    return W.screen()->grabWindow(W.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The window shows the frozen screen with the overlay of the session's
// present state: what a whole new picture of it would show, pixel for pixel,
// after every move and press (a repaint of less than the overlay's old and
// new places would leave a trail).
void ExpectShowsSession(QWidget& W, const TSnapSession& Session, const char* Step) {
    QCoreApplication::processEvents();
    const QImage shown = Shown(W);
    const QImage want = Session.Render();
    ASSERT_GE(shown.width(), want.width()) << Step;
    ASSERT_GE(shown.height(), want.height()) << Step;
    int differ = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if ((shown.pixel(x, y) & 0xFFFFFF) != (want.pixel(x, y) & 0xFFFFFF)) {
                if (!differ) first = QPoint(x, y);
                ++differ;
            }
    EXPECT_EQ(differ, 0) << Step << ": first at (" << first.x() << ", " << first.y() << ")";
    // Beside the frozen screen the window is black.
    if (shown.width() > want.width()) EXPECT_EQ(shown.pixel(want.width(), 0) & 0xFFFFFF, 0u) << Step;
}

} // namespace

TEST(SnapScreenForm, RepaintsAfterEachMoveShowWhatAWholePictureShows) {
    for (const TSnapMode mode : {smRect, smPolygon, smFixRect, smPickColor}) {
        SCOPED_TRACE(int(mode));
        TSnapSession session(mode, FrozenFake(), 40, 30);
        session.SetStrings({QStringLiteral("Size"), QStringLiteral("Colour"), QStringLiteral("At"),
                            QStringLiteral("Press"), QStringLiteral("Release"), QStringLiteral("Points"),
                            QStringLiteral("Arrows")});
        TfrmSnapScreen form(session);
        session.Start(QPoint(20, 20));
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        ExpectShowsSession(form, session, "shown");
        // Across the screen and into the corners, where the panel flips;
        // a press half way (the rectangle's first corner, a polygon point).
        const QPoint path[] = {{30, 40}, {250, 150}, {290, 190}, {100, 50}, {200, 120}, {60, 20}, {5, 180}, {299, 0}};
        int step = 0;
        for (const QPoint& p : path) {
            QTest::mouseMove(&form, p);
            if (step == 3 && mode != smPickColor && mode != smFixRect) QTest::mouseClick(&form, Qt::LeftButton, {}, p);
            ASSERT_EQ(session.State(), TSnapSession::TState::Running);
            ASSERT_EQ(session.FCurPoint, p) << "step " << step;
            ExpectShowsSession(form, session, qPrintable(QStringLiteral("step %1").arg(step)));
            ++step;
        }
        // A change that does not move the pointer (the arrow keys move it
        // through the session).
        QTest::keyClick(&form, Qt::Key_Left);
        ExpectShowsSession(form, session, "arrow key");
        form.hide();
    }
}
