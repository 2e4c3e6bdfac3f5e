// Geometry of captures: rectangles, the magnifier panel's place, polygon
// masks, menus, panels cut off the active window, and the pointer.

#include "FakeScreen.h"
#include "capture/SnapGeometry.h"

#include <gtest/gtest.h>

using namespace varnoti;
using namespace varnoti::test;

// SpanRect includes both corners whichever way the drag goes: (10, 20) to (30, 25) gives 21 x 6,
// and a single point gives 1 x 1.
TEST(SnapGeometry, SpanRectIncludesBothCornersWhicheverWayDragged) {
    struct Case { QPoint a, b; QRect want; };
    const Case cases[] = {
        {{10, 20}, {30, 25}, QRect(10, 20, 21, 6)},
        {{30, 25}, {10, 20}, QRect(10, 20, 21, 6)},
        {{30, 20}, {10, 25}, QRect(10, 20, 21, 6)},
        {{5, 5}, {5, 5}, QRect(5, 5, 1, 1)},
    };
    for (const Case& c : cases) EXPECT_EQ(SpanRect(c.a, c.b), c.want) << c.a.x() << "," << c.a.y();
}

TEST(SnapGeometry, FixedRectNearTheBottomRightIsClampedToTheScreen) {
    const QRect screen(0, 0, 300, 200);
    // FixRectAt puts the top-left corner at the pointer; ClampRect then cuts (250, 180, 100, 50)
    // to the 300 x 200 screen, leaving 50 x 20.
    EXPECT_EQ(ClampRect(FixRectAt({250, 180}, 100, 50), screen), QRect(250, 180, 50, 20));
    EXPECT_EQ(ClampRect(FixRectAt({10, 10}, 100, 50), screen), QRect(10, 10, 100, 50));
}

TEST(SnapGeometry, InfoPanelFlipsAtTheMonitorsRightAndBottom) {
    const QRect mon(0, 0, 1000, 800);
    struct Case { TSnapMode mode; QPoint p; int h; QPoint want; };
    // In rectangle, polygon and colour-pick modes the panel goes 20 right of and 13 below the
    // pointer. It flips to 240 left or 143 above once 20 + 220 or 13 + 130 reaches the monitor
    // edge. Fixed-size mode puts it 8 below the h-high rectangle (100 + 50 + 8 = 158) and flips by
    // 228 and 138. Window mode uses the pointer itself.
    const Case cases[] = {
        {smRect, {100, 100}, 0, {120, 113}},
        {smRect, {760, 100}, 0, {760 - 240, 113}},       // 780 + 220 = 1000 reaches the edge
        {smRect, {759, 100}, 0, {779, 113}},             // 999 stays
        {smRect, {100, 657}, 0, {120, 657 - 143}},       // 670 + 130 = 800
        {smPolygon, {900, 700}, 0, {900 - 240, 700 - 143}},
        {smPickColor, {0, 0}, 0, {20, 13}},
        {smFixRect, {100, 100}, 50, {100, 158}},
        {smFixRect, {900, 700}, 50, {900 - 228, 700 - 138}},
        {smWindow, {100, 100}, 0, {100, 100}},
    };
    for (const Case& c : cases) {
        const QRect r = InfoPanelRect(c.mode, c.p, mon, c.h);
        EXPECT_EQ(r.topLeft(), c.want) << int(c.mode) << " at " << c.p.x() << "," << c.p.y();
        EXPECT_EQ(r.size(), QSize(kInfoPanelWidth, kInfoPanelHeight));
    }
}

TEST(SnapGeometry, InfoPanelFlipsAtTheEdgeOfAMonitorThatDoesNotStartAtZero) {
    // A second monitor left of the primary one: the flip follows its own edge.
    const std::vector<QRect> monitors{QRect(1280, 0, 1920, 1080), QRect(0, 100, 1280, 900)};
    const QPoint p(1200, 500);
    // MonitorAt picks the monitor holding the point, here the one from x 0 to 1279. Since 1200 +
    // 20 + 220 = 1440 passes its right edge at 1280, the panel flips to 960.
    const QRect mon = MonitorAt(monitors, p, QRect(0, 0, 3200, 1080));
    EXPECT_EQ(mon, monitors[1]);
    EXPECT_EQ(InfoPanelRect(smRect, p, mon, 0).left(), 1200 - 240);
    // (1300, 500) is found on the other monitor even with an empty fallback rectangle, and 1320 +
    // 220 stays inside that monitor, which ends at 3200, so there is no flip.
    EXPECT_EQ(InfoPanelRect(smRect, QPoint(1300, 500), MonitorAt(monitors, {1300, 500}, {}), 0).left(), 1320);
}

TEST(SnapGeometry, PolygonTakesOnlyPixelsInsideTheWindingMask) {
    TFakeScreen screen;
    TBitmap32 frozen;
    ASSERT_TRUE(screen.Grab(screen.Screen, frozen));
    // A triangle with its right angle at the top left.
    TBitmap32 out;
    // The triangle's bounds give a 40 x 40 bitmap. Output (35, 35) is screen (45, 45), past the
    // hypotenuse x + y = 60; (5, 30) is screen (15, 40), inside at 55.
    ASSERT_TRUE(CapturePolygon(frozen, {{10, 10}, {50, 10}, {10, 50}}, out));
    EXPECT_EQ(out.Width(), 40);
    EXPECT_EQ(out.Height(), 40);
    EXPECT_EQ(out.Pixel(1, 1), FakePixel(11, 11));
    EXPECT_EQ(out.Pixel(35, 35) >> 24, 0u) << "outside the triangle stays transparent";
    EXPECT_EQ(out.Pixel(5, 30), FakePixel(15, 40));
}

TEST(SnapGeometry, SelfCrossingPolygonFillsByWinding) {
    TBitmap32 frozen(100, 100, 0xFF112233u);
    // A pentagram: with the winding rule its centre is inside.
    const std::vector<QPoint> star{{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    TBitmap32 out;
    ASSERT_TRUE(CapturePolygon(frozen, star, out));
    // (48, 50) lies in the central pentagon, which the star's edges wind round twice. Even-odd
    // filling would leave it out; the winding rule keeps it.
    const QPoint centre = QPoint(50, 50) - QPoint(2, 0);
    EXPECT_EQ(out.Pixel(centre.x(), centre.y()), 0xFF112233u);
}

TEST(SnapGeometry, PolygonWithTwoPointsOrNoAreaCannotBeTaken) {
    TBitmap32 frozen(100, 100, 0xFF000000u);
    TBitmap32 out;
    // Fewer than three points, three collinear points, and a polygon wholly outside the 100 x 100
    // image all fail; a failure leaves the output empty.
    EXPECT_FALSE(CapturePolygon(frozen, {{10, 10}, {50, 50}}, out));
    EXPECT_TRUE(out.Empty());
    EXPECT_FALSE(CapturePolygon(frozen, {{10, 10}, {20, 10}, {30, 10}}, out)) << "all on one line";
    EXPECT_FALSE(CapturePolygon(frozen, {{200, 200}, {220, 200}, {200, 220}}, out)) << "off the screen";
}

TEST(SnapGeometry, MenuFilterKeepsViewablePopupsOfMenuWidth) {
    using T = TScreenWindowType;
    struct Case { TScreenWindow w; bool menu; };
    // A menu must be override-redirect, viewable, of Menu or Normal type, and wider than 60 but
    // narrower than 800. A tooltip fails even when it meets the rest.
    const Case cases[] = {
        {Win(1, QRect(0, 0, 150, 200), T::Menu, true), true},
        {Win(2, QRect(0, 0, 150, 200), T::Normal, true), true},       // untyped pop-up
        {Win(3, QRect(0, 0, 150, 200), T::Menu, false), false},       // managed window
        {Win(4, QRect(0, 0, 150, 200), T::Menu, true, false), false}, // not shown
        {Win(5, QRect(0, 0, 150, 200), T::Tooltip, true), false},
        {Win(6, QRect(0, 0, 60, 200), T::Menu, true), false},
        {Win(7, QRect(0, 0, 61, 200), T::Menu, true), true},
        {Win(8, QRect(0, 0, 800, 200), T::Menu, true), false},
        {Win(9, QRect(0, 0, 799, 200), T::Menu, true), true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsMenuWindow(c.w), c.menu) << c.w.Handle;
}

TEST(SnapGeometry, MenuChainStopsAtASubMenuThatDoesNotTouchItsParent) {
    using T = TScreenWindowType;
    const std::vector<TScreenWindow> wins{
        Win(10, QRect(0, 0, 300, 300), T::Normal),               // an ordinary window on top
        Win(11, QRect(100, 50, 100, 80), T::Menu, true),          // sub-menu
        Win(12, QRect(20, 20, 90, 120), T::Menu, true),           // its parent, overlapping
        Win(13, QRect(400, 400, 100, 100), T::Menu, true),        // a menu apart
        Win(14, QRect(390, 390, 100, 100), T::Menu, true),
    };
    // The ordinary window on top is skipped. The chain starts at menu 11, takes 12 because the two
    // overlap, and stops at 13, which touches neither, so 14 is never reached.
    const std::vector<TScreenWindow> chain = MenuChain(wins);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0].Handle, 11u);
    EXPECT_EQ(chain[1].Handle, 12u);
    // With no menu window at all, the chain is empty.
    EXPECT_TRUE(MenuChain({wins[0]}).empty());
}

TEST(SnapGeometry, ComposedMenusSitOnWhiteInTheirUnion) {
    using T = TScreenWindowType;
    const std::vector<TScreenWindow> chain{Win(1, QRect(30, 10, 20, 20), T::Menu, true),
                                           Win(2, QRect(10, 20, 25, 30), T::Menu, true)};
    // The union spans (10, 10) to (49, 49), which is 40 x 40. Output (0, 0) and (35, 35) map to
    // screen (10, 10) and (45, 45), outside both menus, so they are white.
    const QRect uni = chain[0].Rect.united(chain[1].Rect);
    TFakeScreen screen;
    TBitmap32 part;
    ASSERT_TRUE(screen.Grab(uni, part));
    const TBitmap32 out = ComposeMenus(chain, part, uni);
    ASSERT_EQ(out.BoundsRect(), QRect(0, 0, 40, 40));
    EXPECT_EQ(out.Pixel(0, 0), 0xFFFFFFFFu) << "outside both menus";
    EXPECT_EQ(out.Pixel(25, 5), FakePixel(35, 15));
    EXPECT_EQ(out.Pixel(5, 25), FakePixel(15, 35));
    EXPECT_EQ(out.Pixel(35, 35), 0xFFFFFFFFu);
}

TEST(SnapGeometry, PanelsAreCutOffTheActiveWindowOnEachEdge) {
    const QRect screen(0, 0, 1000, 800);
    const QRect win(100, 0, 500, 800);
    struct Case { const char* where; QRect panel; QRect want; };
    const Case cases[] = {
        {"top", QRect(0, 0, 1000, 30), QRect(100, 30, 500, 770)},
        {"left", QRect(0, 0, 150, 800), QRect(150, 0, 450, 800)},
        {"bottom", QRect(0, 760, 1000, 40), QRect(100, 0, 500, 760)},
        {"right", QRect(550, 0, 450, 800), QRect(100, 0, 450, 800)},
        {"apart", QRect(800, 0, 200, 800), win},
    };
    // Each panel trims the window edge it overlaps. A top panel 30 high moves the top to 30; a
    // left one 150 wide moves the left to 150. A bottom one from 760 cuts the height to 760, and a
    // right one from 550 cuts the width to 450.
    for (const Case& c : cases) EXPECT_EQ(CutOffPanel(win, c.panel, screen), c.want) << c.where;
    // A window below the top panel keeps its own top.
    EXPECT_EQ(CutOffPanel(QRect(100, 200, 100, 100), QRect(0, 0, 1000, 30), screen), QRect(100, 200, 100, 100));
}

TEST(SnapGeometry, ActiveWindowPartlyOffScreenIsClampedAndLosesTheBottomPanel) {
    using T = TScreenWindowType;
    const QRect screen(0, 0, 1000, 800);
    const std::vector<TScreenWindow> wins{Win(1, QRect(-50, 600, 400, 400)), Win(2, QRect(0, 770, 1000, 30), T::Dock),
                                          Win(3, QRect(0, 0, 1000, 800), T::Desktop)};
    // Window (-50, 600, 400, 400) is clamped to (0, 600, 350, 200), and the dock from y 770 then
    // cuts it to 170 high.
    EXPECT_EQ(ActiveWindowRect(wins, 1, screen, {screen}), QRect(0, 600, 350, 170));
    EXPECT_TRUE(ActiveWindowRect(wins, 3, screen, {screen}).isEmpty()) << "the desktop is not a window to take";
    EXPECT_TRUE(ActiveWindowRect(wins, 0, screen, {screen}).isEmpty());
    // Handle 0 and a handle absent from the list both give an empty rectangle.
    EXPECT_TRUE(ActiveWindowRect(wins, 99, screen, {screen}).isEmpty());
    // Nothing left once the panel is cut off.
    const std::vector<TScreenWindow> hidden{Win(1, QRect(10, 775, 100, 20)), wins[1]};
    // The window from y 775 to 794 lies wholly inside the dock band from 770, so nothing is left.
    EXPECT_TRUE(ActiveWindowRect(hidden, 1, screen, {screen}).isEmpty());
}

TEST(SnapGeometry, WindowAtFindsTheTopMostViewableWindow) {
    const std::vector<TScreenWindow> wins{Win(1, QRect(0, 0, 10, 10), TScreenWindowType::Normal, false, false),
                                          Win(2, QRect(0, 0, 50, 50)), Win(3, QRect(0, 0, 100, 100))};
    // The list runs from top to bottom. Window 1 comes first but is not viewable, so window 2 is
    // found at (5, 5). With the third argument 2 the answer becomes window 3, and a point outside
    // all windows gives null.
    ASSERT_NE(WindowAt(wins, {5, 5}), nullptr);
    EXPECT_EQ(WindowAt(wins, {5, 5})->Handle, 2u);
    EXPECT_EQ(WindowAt(wins, {5, 5}, 2)->Handle, 3u);
    EXPECT_EQ(WindowAt(wins, {70, 70})->Handle, 3u);
    EXPECT_EQ(WindowAt(wins, {170, 70}), nullptr);
}

TEST(SnapGeometry, PointerIsDrawnOnlyWhenInsideTheArea) {
    TCursorShape c;
    c.Image = TBitmap32(3, 3, 0xFF0000FFu);
    c.Image.SetPixel(0, 0, 0); // a transparent corner
    c.HotSpot = QPoint(1, 1);
    struct Case { QPoint pos; bool drawn; };
    // The area (10, 10, 20, 20) covers 10..29, and drawing depends on the pointer position lying
    // inside it. So (9, 9) is not drawn, even though the image with hot spot (1, 1) would reach
    // pixel (10, 10).
    const Case cases[] = {{{15, 15}, true}, {{10, 10}, true}, {{29, 29}, true}, {{30, 15}, false}, {{9, 9}, false}};
    for (const Case& k : cases) {
        TBitmap32 b(20, 20, 0xFF808080u);
        c.Position = k.pos;
        EXPECT_EQ(DrawCursor(b, QRect(10, 10, 20, 20), c), k.drawn) << k.pos.x() << "," << k.pos.y();
        if (!k.drawn) {
            EXPECT_EQ(b, TBitmap32(20, 20, 0xFF808080u));
            continue;
        }
        const QPoint at = k.pos - QPoint(10, 10);
        EXPECT_EQ(b.Pixel(at.x(), at.y()), 0xFF0000FFu);
        if (at.x() >= 1 && at.y() >= 1) {
            EXPECT_EQ(b.Pixel(at.x() - 1, at.y() - 1), 0xFF808080u) << "transparent";
        }
    }
}
