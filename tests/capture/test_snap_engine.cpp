// The capture engine on a fake screen: the modes taken at once and the
// picker's session driven by pointer and keys.

#include "FakeScreen.h"
#include "capture/ColorCodes.h"
#include "capture/KrImageSnap.h"
#include "capture/SnapSession.h"

#include <gtest/gtest.h>

using namespace varnoti;
using namespace varnoti::test;
using T = TScreenWindowType;

namespace {

// Checks the size exactly, then samples every fifth column of every seventh row against the fake
// screen at the rectangle's offset, so a result cut from the wrong place or at the wrong size
// fails.
void ExpectScreenPart(const TBitmap32& B, const QRect& R) {
    ASSERT_EQ(B.Width(), R.width());
    ASSERT_EQ(B.Height(), R.height());
    for (int y = 0; y < R.height(); y += 7)
        for (int x = 0; x < R.width(); x += 5)
            ASSERT_EQ(B.Pixel(x, y), FakePixel(R.x() + x, R.y() + y)) << x << "," << y;
}

// A picker session works on a frozen copy of the screen; a failed freeze is recorded, but the
// empty copy is still returned.
TFrozenScreen Freeze(TFakeScreen& S, bool Pointer = false) {
    TKrImageSnap snap(S);
    TFrozenScreen f;
    EXPECT_TRUE(snap.Freeze(Pointer, f));
    return f;
}

} // namespace

TEST(SnapEngine, FullScreenWithAndWithoutThePointer) {
    TFakeScreen s;
    TKrImageSnap snap(s);
    ASSERT_TRUE(snap.SnapFullScreen(false));
    ExpectScreenPart(snap.FBitmap, s.Screen);
    ASSERT_TRUE(snap.SnapFullScreen(true));
    // The 3 x 3 pointer image, with hot spot (1, 1), placed at (50, 40) covers 49..51 by 39..41,
    // so (48, 38) keeps the screen pixel.
    EXPECT_EQ(snap.FBitmap.Pixel(50, 40), 0xFF0000FFu);
    EXPECT_EQ(snap.FBitmap.Pixel(49, 39), 0xFF0000FFu);
    EXPECT_EQ(snap.FBitmap.Pixel(48, 38), FakePixel(48, 38));
}

TEST(SnapEngine, ActiveWindowTakesItsFrameAndReportsWhenThereIsNone) {
    TFakeScreen s;
    s.WindowList = {Win(7, QRect(20, 30, 100, 60)), Win(8, QRect(0, 0, 300, 200), T::Desktop)};
    TKrImageSnap snap(s);
    bool exists = false;
    s.Active = 7;
    ASSERT_TRUE(snap.SnapActiveWindow(false, exists));
    EXPECT_TRUE(exists);
    ExpectScreenPart(snap.FBitmap, QRect(20, 30, 100, 60));
    // Window 8 has the Desktop type, so it is not taken: the call fails, reports no window and
    // clears the earlier bitmap.
    s.Active = 8;
    EXPECT_FALSE(snap.SnapActiveWindow(false, exists));
    EXPECT_FALSE(exists);
    EXPECT_TRUE(snap.FBitmap.Empty()) << "no stale result";
}

TEST(SnapEngine, MenusAreTakenAsTheirUnionAndAbsentMenusReported) {
    TFakeScreen s;
    TKrImageSnap snap(s);
    bool exists = true;
    EXPECT_FALSE(snap.SnapMenu(false, exists));
    EXPECT_FALSE(exists);
    s.WindowList = {Win(1, QRect(100, 50, 80, 40), T::Menu, true), Win(2, QRect(20, 20, 90, 100), T::Menu, true)};
    ASSERT_TRUE(snap.SnapMenu(false, exists));
    EXPECT_TRUE(exists);
    // The union of (100, 50, 80, 40) and (20, 20, 90, 100) spans x 20..179 and y 20..119, which is
    // 160 x 100. Bitmap (150, 20) is screen (170, 40), inside neither menu; (100, 40) is screen
    // (120, 60), inside the first.
    EXPECT_EQ(snap.FBitmap.BoundsRect(), QRect(0, 0, 160, 100));
    EXPECT_EQ(snap.FBitmap.Pixel(150, 20), 0xFFFFFFFFu) << "outside both menus";
    EXPECT_EQ(snap.FBitmap.Pixel(100, 40), FakePixel(120, 60));
}

TEST(SnapEngine, RectangleTakesBothCornersWhenDraggedBackwards) {
    TFakeScreen s;
    TSnapSession session(smRect, Freeze(s));
    session.Start({80, 60});
    session.ButtonDown({80, 60});
    EXPECT_TRUE(session.FStarted);
    session.MouseMove({30, 20});
    // Dragging back from (80, 60) to (30, 20) still includes both corners: width 80 - 30 + 1 = 51,
    // height 41.
    EXPECT_EQ(session.FCurRect, QRect(30, 20, 51, 41));
    session.ButtonDown({30, 20});
    ASSERT_EQ(session.State(), TSnapSession::TState::Taken);
    ExpectScreenPart(session.Result(), QRect(30, 20, 51, 41));
}

TEST(SnapEngine, ArrowKeysMoveThePointerOnePixelAndEnterPresses) {
    TFakeScreen s;
    TSnapSession session(smRect, Freeze(s));
    std::vector<QPoint> moves;
    // Keys move the pointer through this callback, and the session learns the new place only from
    // the echoed MouseMove.
    session.MovePointer = [&](const QPoint& P) {
        moves.push_back(P);
        session.MouseMove(P); // as the system reports the move back
    };
    session.Start({10, 10});
    // Enter acts as a press at (10, 10) and starts the rectangle. Return later takes it, spanning
    // (10, 10) to the final (11, 9), which gives QRect(10, 9, 2, 2).
    EXPECT_TRUE(session.Key(Qt::Key_Enter));
    EXPECT_TRUE(session.Key(Qt::Key_Right));
    EXPECT_TRUE(session.Key(Qt::Key_Right));
    EXPECT_TRUE(session.Key(Qt::Key_Down));
    EXPECT_TRUE(session.Key(Qt::Key_Left));
    EXPECT_TRUE(session.Key(Qt::Key_Up));
    EXPECT_TRUE(session.Key(Qt::Key_Up));
    EXPECT_EQ(moves, (std::vector<QPoint>{{11, 10}, {12, 10}, {12, 11}, {11, 11}, {11, 10}, {11, 9}}));
    EXPECT_FALSE(session.Key(Qt::Key_A)) << "other keys pass on";
    EXPECT_TRUE(session.Key(Qt::Key_Return));
    ASSERT_EQ(session.State(), TSnapSession::TState::Taken);
    ExpectScreenPart(session.Result(), QRect(10, 9, 2, 2));
    EXPECT_FALSE(session.Key(Qt::Key_Escape)) << "a finished session takes no keys";
}

TEST(SnapEngine, ArrowKeysStopAtTheScreenEdge) {
    TFakeScreen s;
    TSnapSession session(smPickColor, Freeze(s));
    // (0, 199) is the bottom-left pixel of the 300 x 200 screen, so Left and Down leave the point
    // where it is.
    session.Start({0, 199});
    session.Key(Qt::Key_Left);
    session.Key(Qt::Key_Down);
    EXPECT_EQ(session.FCurPoint, QPoint(0, 199));
}

TEST(SnapEngine, EscapeRightButtonAndColourPressCancel) {
    TFakeScreen s;
    {
        // Three cancel paths: Escape after the rectangle starts, releasing the right button in
        // fixed-size mode, and a press in colour-pick mode; a cancelled session has an empty
        // result.
        TSnapSession a(smRect, Freeze(s));
        a.Start({5, 5});
        a.ButtonDown({5, 5});
        EXPECT_TRUE(a.Key(Qt::Key_Escape));
        EXPECT_EQ(a.State(), TSnapSession::TState::Cancelled);
        EXPECT_TRUE(a.Result().Empty());
    }
    {
        TSnapSession b(smFixRect, Freeze(s), 40, 30);
        b.Start({5, 5});
        b.RightButtonUp();
        EXPECT_EQ(b.State(), TSnapSession::TState::Cancelled);
    }
    {
        TSnapSession c(smPickColor, Freeze(s));
        c.Start({5, 5});
        c.ButtonDown({5, 5});
        EXPECT_EQ(c.State(), TSnapSession::TState::Cancelled);
    }
}

TEST(SnapEngine, FixedSizeFollowsThePointerAndIsClampedWhenTaken) {
    TFakeScreen s;
    TSnapSession session(smFixRect, Freeze(s), 40, 30);
    session.Start({0, 0});
    session.MouseMove({280, 190});
    // While it follows the pointer, the fixed rectangle keeps its full 40 x 30. Only the taken
    // result is clamped, to 300 - 280 = 20 by 200 - 190 = 10.
    EXPECT_EQ(session.FCurRect, QRect(280, 190, 40, 30));
    session.ButtonDown({280, 190});
    ASSERT_EQ(session.State(), TSnapSession::TState::Taken);
    ExpectScreenPart(session.Result(), QRect(280, 190, 20, 10));
}

TEST(SnapEngine, PolygonNeedsThreeDistinctPointsBeforeTheDoubleClick) {
    TFakeScreen s;
    {
        TSnapSession two(smPolygon, Freeze(s));
        two.Start({10, 10});
        two.ButtonDown({10, 10});
        two.ButtonDown({10, 10}); // the same point again is not added
        two.ButtonDown({60, 10});
        two.DoubleClick({60, 10});
        // Only two distinct points were added, so the double click cancels instead of taking.
        EXPECT_EQ(two.FPoints.size(), 2u);
        EXPECT_EQ(two.State(), TSnapSession::TState::Cancelled);
    }
    TSnapSession three(smPolygon, Freeze(s));
    three.Start({10, 10});
    three.ButtonDown({10, 10});
    three.ButtonDown({60, 10});
    three.ButtonDown({10, 60});
    three.DoubleClick({10, 60});
    ASSERT_EQ(three.State(), TSnapSession::TState::Taken);
    // The bounds of (10, 10), (60, 10) and (10, 60) are 50 x 50 with origin (10, 10). Bitmap (45,
    // 45) is screen (55, 55), past the hypotenuse, so its alpha is 0.
    EXPECT_EQ(three.Result().BoundsRect(), QRect(0, 0, 50, 50));
    EXPECT_EQ(three.Result().Pixel(2, 2), FakePixel(12, 12));
    EXPECT_EQ(three.Result().Pixel(45, 45) >> 24, 0u);
}

TEST(SnapEngine, WindowModeDeliversTheFramedWindowsPixels) {
    TFakeScreen s;
    s.WindowList = {Win(3, QRect(200, 150, 150, 100)), Win(4, QRect(10, 10, 120, 90))};
    TSnapSession session(smWindow, Freeze(s));
    session.Start({50, 50});
    // The pointer at (50, 50) lies only inside window 4 at (10, 10, 120, 90); window 3 starts at
    // (200, 150).
    EXPECT_EQ(session.FCurHandle, 4u);
    // Each Tick flips FDisplayWindow, so two ticks show the frame and then hide it.
    session.Tick();
    EXPECT_TRUE(session.FDisplayWindow);
    session.Tick();
    EXPECT_FALSE(session.FDisplayWindow) << "the frame blinks";
    session.ButtonDown({50, 50});
    EXPECT_EQ(session.State(), TSnapSession::TState::Running) << "the first press only starts";
    session.MouseMove({250, 180});
    // Moving to (250, 180) frames window 3 before the second press takes it.
    session.ButtonDown({250, 180});
    ASSERT_EQ(session.State(), TSnapSession::TState::Taken);
    EXPECT_EQ(session.FCurHandle, 3u);
    ExpectScreenPart(session.Result(), QRect(200, 150, 100, 50)); // clamped to the 300 x 200 screen
}

TEST(SnapEngine, OverlayShowsTheMagnifiedPixelsAndKeepsTheScreenElsewhere) {
    TFakeScreen s;
    TSnapSession session(smRect, Freeze(s));
    session.SetStrings({"Size", "Colour", "Position", "Start", "OK", "Points", "Arrows"});
    session.Start({40, 30});
    const QImage img = session.Render();
    const QRect panel = session.InfoRect();
    // The panel sits at the pointer plus (20, 13) and is 220 x 130.
    EXPECT_EQ(panel, QRect(60, 43, 220, 130));
    // A magnified pixel: 6 x 6 block of the screen pixel (pointer - 6 + i).
    const QPoint block(panel.left() + 10 + 2 * 6 + 3, panel.top() + 10 + 3 * 6 + 3);
    // Alpha is ORed in on the rendered side, so only the colour channels are compared.
    EXPECT_EQ(img.pixel(block) | 0xFF000000u, FakePixel(40 - 6 + 2, 30 - 6 + 3));
    // Far from the cross-hair and the panel the frozen screen is unchanged.
    EXPECT_EQ(img.pixel(10, 10) | 0xFF000000u, FakePixel(10, 10));
    // The cross-hair inverts the screen along the pointer's row.
    EXPECT_EQ(img.pixel(5, 30) & 0xFFFFFFu, ~FakePixel(5, 30) & 0xFFFFFFu);
}

TEST(SnapEngine, ColourCodesInAllFiveForms) {
    // ColorOfPixel moves blue to the high byte: 0xFF123456 gives TColor 0x563412, whose integer
    // value is 5649426.
    const TColor c = ColorOfPixel(0xFF123456u); // red 0x12, green 0x34, blue 0x56
    EXPECT_EQ(c, 0x563412);
    EXPECT_EQ(ColorPickerTexts(c),
              (QStringList{"18, 52, 86", "5649426", "#123456", "0x563412", "$00563412"}));
    // The panel shows four of the forms with labels and leaves out the 0x form.
    EXPECT_EQ(PickColorPanelTexts(c),
              (QStringList{"RGB  (18, 52, 86)", "INT  5649426", "Delphi  $00563412", "HTML  #123456"}));
    // Pure blue, 0xFF0000FF as a pixel, is 0xFF0000 as a TColor in the 0x form.
    EXPECT_EQ(ColorPickerTexts(ColorOfPixel(0xFF0000FFu))[3], "0xFF0000");
}
