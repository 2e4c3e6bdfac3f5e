// The picker window forwards its keys and clicks to the session, ends its
// run when the session ends, and leaves nothing grabbed or shown.

#include "app/SnapScreenForm.h"
#include "capture/FakeScreen.h"
#include "capture/KrImageSnap.h"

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
