// Painted lines and arrows: shaft, heads and dots by pixels away from the
// edges, dash gaps, aliased plain lines, the fills a line takes and the one
// it does not, translucent figures painted once. Also renders a sheet of
// every style, arrow type and dash style (VARNOTI_LINE_SHEET names the file).

#include "LineTestSupport.h"

#include "objects/ImageLine.h"
#include "objects/ImageLines.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace varnoti;
using namespace varnoti::test;

namespace {

constexpr TColor32 kRed32 = 0xFFFF0000u;

bool AllWhite(const TBitmap32& B) {
    for (int y = 0; y < B.Height(); ++y)
        for (int x = 0; x < B.Width(); ++x)
            if (B.Pixel(x, y) != clWhite32) return false;
    return true;
}

} // namespace

TEST(LinePaint, ArrowShaftAndHeadByPixels) {
    for (int type = 0; type < ArrowTypeCount; ++type) {
        TTestHost h(200, 100);
        auto a = MakeLine(h, shArrow, 0, {20, 50}, {180, 50}, 4);
        a->SetArrowType(type);
        a->Draw();
        const TBitmap32& b = h.FBitmap;
        // Inside the shaft and inside the head: the colour.
        EXPECT_EQ(b.Pixel(100, 50), kRed32) << type;
        EXPECT_EQ(b.Pixel(21, 50), kRed32) << type;
        EXPECT_EQ(b.Pixel(174, 50), kRed32) << type;
        EXPECT_EQ(b.Pixel(165, 55), kRed32) << type; // beside the shaft, within the head
        EXPECT_EQ(b.Pixel(165, 45), kRed32) << type;
        // Well outside: the background.
        EXPECT_EQ(b.Pixel(100, 55), clWhite32) << type;
        EXPECT_EQ(b.Pixel(100, 44), clWhite32) << type;
        EXPECT_EQ(b.Pixel(186, 50), clWhite32) << type;
        EXPECT_EQ(b.Pixel(150, 62), clWhite32) << type;
        EXPECT_EQ(b.Pixel(14, 50), clWhite32) << type;
    }
}

TEST(LinePaint, NotchAndChevronLeaveTheBackOpen) {
    // w 4: heads 24 long; the notch goes back to 12 from the tip; the
    // chevron's inner edge meets the shaft 8 from the tip.
    TTestHost h(200, 100);
    auto n = MakeLine(h, shArrow, 0, {20, 30}, {180, 30}, 4);
    n->SetArrowType(1);
    n->Draw();
    EXPECT_EQ(h.FBitmap.Pixel(162, 34), clWhite32); // in the notch, off the shaft
    EXPECT_EQ(h.FBitmap.Pixel(170, 33), kRed32);
    auto c = MakeLine(h, shArrow, 0, {20, 70}, {180, 70}, 4);
    c->SetArrowType(2);
    c->Draw();
    EXPECT_EQ(h.FBitmap.Pixel(162, 74), clWhite32); // inside the chevron's opening
    EXPECT_EQ(h.FBitmap.Pixel(176, 70), kRed32);
}

TEST(LinePaint, DotsAtTheEnds) {
    TTestHost h(200, 60);
    auto l = MakeLine(h, shLine, 2, {30, 30}, {170, 30}, 4); // dots of 12
    l->Draw();
    EXPECT_EQ(h.FBitmap.Pixel(30, 34), kRed32); // in the dot, beside the line
    EXPECT_EQ(h.FBitmap.Pixel(26, 30), kRed32);
    EXPECT_EQ(h.FBitmap.Pixel(170, 34), kRed32);
    EXPECT_EQ(h.FBitmap.Pixel(100, 34), clWhite32);
    EXPECT_EQ(h.FBitmap.Pixel(30, 40), clWhite32);
    TTestHost h2(200, 60);
    auto plain = MakeLine(h2, shLine, 0, {30, 30}, {170, 30}, 4);
    plain->Draw();
    EXPECT_EQ(h2.FBitmap.Pixel(30, 34), clWhite32);
}

TEST(LinePaint, PlainAxisLinesAreAliased) {
    TTestHost h(100, 40);
    auto l = MakeLine(h, shLine, 0, {10, 20}, {90, 20}, 1);
    l->Draw();
    int partial = 0, full = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) {
            const TColor32 c = h.FBitmap.Pixel(x, y);
            if (c == kRed32) ++full;
            else if (c != clWhite32) ++partial;
        }
    EXPECT_EQ(partial, 0);
    EXPECT_GE(full, 80);
    EXPECT_FALSE(l->PaintSmooth());
    auto d = MakeLine(h, shLine, 0, {10, 20}, {90, 30}, 1);
    EXPECT_TRUE(d->PaintSmooth());
    auto a = MakeLine(h, shArrow, 0, {10, 20}, {90, 20}, 1);
    EXPECT_TRUE(a->PaintSmooth()); // its head needs smoothing
    auto c = MakeLine(h, shLine, 9, {10, 20}, {90, 30}, 1);
    EXPECT_FALSE(c->PaintSmooth());
}

TEST(LinePaint, DashesLeaveGaps) {
    int covered[5] = {};
    for (int dash = 0; dash <= 4; ++dash) {
        TTestHost h(220, 20);
        auto l = MakeLine(h, shLine, 0, {10, 10}, {210, 10}, 3);
        l->SetPenStyle(dash);
        l->Draw();
        for (int x = 10; x < 210; ++x)
            if (h.FBitmap.Pixel(x, 10) == kRed32) ++covered[dash];
    }
    EXPECT_GE(covered[0], 199);
    for (int dash = 1; dash <= 4; ++dash) {
        EXPECT_LT(covered[dash], 180) << dash;
        EXPECT_GT(covered[dash], 60) << dash;
    }
    EXPECT_LT(covered[2], covered[1]); // dots cover less than dashes
}

TEST(LinePaint, TranslucentArrowIsPaintedOnce) {
    TTestHost h(200, 100);
    auto a = MakeLine(h, shArrow, 2, {20, 50}, {180, 50}, 6);
    a->SetOpacity(128);
    a->Draw();
    // Shaft and head overlap near the tips; both parts keep one strength.
    const TColor32 shaft = h.FBitmap.Pixel(100, 50);
    EXPECT_NE(shaft, clWhite32);
    EXPECT_EQ(h.FBitmap.Pixel(160, 50), shaft);
    EXPECT_EQ(h.FBitmap.Pixel(40, 50), shaft);
}

TEST(LinePaint, PathRadialAndEdgingFillsAreInvisible) {
    for (int mode : {1, 2, 3}) {
        TTestHost h(120, 60);
        auto a = MakeLine(h, shArrow, 2, {10, 30}, {110, 30}, 4);
        a->SetGradientMode(0);
        a->SetGradientFillMode(mode);
        a->SetGradientColor(QStringLiteral("255/65280"));
        a->SetGradientOpacity(QStringLiteral("100/100"));
        a->SetGradientPosition(QStringLiteral("0/1"));
        a->Draw();
        EXPECT_TRUE(AllWhite(h.FBitmap)) << mode;
    }
}

TEST(LinePaint, LinearGradientAndHatchColourTheStroke) {
    TTestHost h(220, 60);
    auto l = MakeLine(h, shLine, 0, {10, 30}, {210, 30}, 8);
    l->SetGradientMode(0);
    l->SetGradientFillMode(0);
    l->SetGradientLinearAngle(0);
    l->SetGradientColor(QStringLiteral("255/16711680")); // red to blue
    l->SetGradientOpacity(QStringLiteral("100/100"));
    l->SetGradientPosition(QStringLiteral("0/1"));
    l->Draw();
    const TColor32 left = h.FBitmap.Pixel(15, 30), right = h.FBitmap.Pixel(205, 30);
    EXPECT_GT((left >> 16) & 0xFF, 200u);
    EXPECT_GT(right & 0xFF, 200u);
    EXPECT_EQ(h.FBitmap.Pixel(100, 40), clWhite32);
    // While its end is dragged the stroke is plain.
    TTestHost h2(220, 60);
    l->SetAdjusting(true);
    l->Draw(&h2.FBitmap);
    EXPECT_EQ(h2.FBitmap.Pixel(205, 30), kRed32);
    // Hatch: both hatch colours appear inside the stroke only.
    TTestHost h3(220, 60);
    l->SetAdjusting(false);
    l->SetGradientFillMode(4);
    l->SetGradientHatchMode(3);
    l->SetGradientHatchForeColor(clBlue);
    l->SetGradientHatchBackColor(0x00FF00);
    l->Draw(&h3.FBitmap);
    int blue = 0, green = 0;
    for (int x = 10; x < 210; ++x)
        for (int y = 27; y <= 33; ++y) {
            const TColor32 c = h3.FBitmap.Pixel(x, y);
            if (c == 0xFF0000FFu) ++blue;
            if (c == 0xFF00FF00u) ++green;
        }
    EXPECT_GT(blue, 50);
    EXPECT_GT(green, 50);
    EXPECT_EQ(h3.FBitmap.Pixel(100, 45), clWhite32);
}

TEST(LinePaint, EveryStyleAndTypeDrawsWithinItsReach) {
    // Each figure stays within its box grown by the head reach.
    for (TShapeType kind : {shArrow, shLine}) {
        const int styles = kind == shArrow ? 15 : 12;
        for (int style = 0; style < styles; ++style)
            for (int type = 0; type < ArrowTypeCount; ++type) {
                TTestHost h(200, 200);
                auto l = MakeLine(h, kind, style, {50, 60}, {150, 140}, 3);
                l->SetArrowType(type);
                l->Draw();
                const QRect reach = l->SRect().adjusted(-l->EffectExtraLength(), -l->EffectExtraLength(),
                                                        l->EffectExtraLength(), l->EffectExtraLength());
                int painted = 0;
                for (int y = 0; y < 200; ++y)
                    for (int x = 0; x < 200; ++x)
                        if (h.FBitmap.Pixel(x, y) != clWhite32) {
                            ++painted;
                            ASSERT_TRUE(reach.contains(x, y)) << kind << "/" << style << "/" << type << " at " << x
                                                              << "," << y;
                        }
                EXPECT_GT(painted, 150) << kind << "/" << style;
            }
    }
}

TEST(LineSheet, EveryStyleArrowTypeAndDash) {
    // Rows: arrow styles 0-14 then line styles 0-11; columns: three arrow
    // types times five dash styles.
    constexpr int kCell = 64, kCols = 15, kRows = 27;
    TTestHost h(kCols * kCell, kRows * kCell);
    int row = 0;
    for (TShapeType kind : {shArrow, shLine}) {
        const int styles = kind == shArrow ? 15 : 12;
        for (int style = 0; style < styles; ++style, ++row)
            for (int col = 0; col < kCols; ++col) {
                const int type = col / 5, dash = col % 5;
                const int x0 = col * kCell, y0 = row * kCell;
                auto l = MakeLine(h, kind, style, {x0 + 10, y0 + 14}, {x0 + 54, y0 + 50}, 3);
                l->SetArrowType(type);
                l->SetPenStyle(dash);
                l->SetColor(kind == shArrow ? 0x0000C0 : 0x804000);
                if (style >= 3 && style <= 5) {
                    l->SetPoint(1, QPoint(x0 + 10, y0 + 54));
                    l->SetPoint(2, QPoint(x0 + 54, y0 + 10));
                }
                l->CalcRect();
                l->Draw();
                int painted = 0;
                for (int y = y0; y < y0 + kCell; ++y)
                    for (int x = x0; x < x0 + kCell; ++x)
                        if (h.FBitmap.Pixel(x, y) != clWhite32) ++painted;
                EXPECT_GT(painted, 40) << kind << "/" << style << "/" << col;
            }
    }
    for (int r = 1; r < kRows; ++r) h.FBitmap.HorzLineS(0, r * kCell, kCols * kCell - 1, 0xFFE0E0E0u);
    for (int c = 1; c < kCols; ++c) h.FBitmap.VertLineS(c * kCell, 0, kRows * kCell - 1, 0xFFE0E0E0u);
    if (const char* path = std::getenv("VARNOTI_LINE_SHEET")) {
        EXPECT_TRUE(h.FBitmap.ToImage().save(QString::fromLocal8Bit(path)));
    }
}

TEST(LineSheet, PencilPensStraightAndSmoothed) {
    // Rows: pens 0-3; columns: straight, smoothed, a single point.
    constexpr int kW = 160, kH = 90;
    TTestHost h(3 * kW, 4 * kH);
    for (int pen = 0; pen < 4; ++pen)
        for (int col = 0; col < 3; ++col) {
            auto s = std::make_unique<TImgLines>(&h, 1);
            PlainLook(*s, clWhite, 0x206020, 7);
            s->SetStyleId(pen);
            const int x0 = col * kW, y0 = pen * kH;
            if (col == 2) {
                s->AddNewPoint(x0 + 80, y0 + 45);
            } else {
                const QPoint pts[] = {{15, 60}, {40, 20}, {70, 70}, {100, 25}, {130, 65}, {145, 30}};
                for (const QPoint& p : pts) s->AddNewPoint(x0 + p.x(), y0 + p.y());
            }
            s->SetDebounce(col == 1);
            s->SetCreating(false);
            s->CalcRect();
            s->Draw();
            int painted = 0;
            for (int y = y0; y < y0 + kH; ++y)
                for (int x = x0; x < x0 + kW; ++x)
                    if (h.FBitmap.Pixel(x, y) != clWhite32) ++painted;
            if (col == 2 && pen >= 2) EXPECT_EQ(painted, 0) << pen;
            else EXPECT_GT(painted, col == 2 ? 20 : 400) << pen << "/" << col;
        }
    if (const char* path = std::getenv("VARNOTI_LINE_SHEET")) {
        EXPECT_TRUE(h.FBitmap.ToImage().save(QString::fromLocal8Bit(path).replace(QStringLiteral(".png"),
                                                                                  QStringLiteral("_pencil.png"))));
    }
}

TEST(LinePaint, ShadowHoldsTheWholeHead) {
    // A wide arrow's head reaches 3 widths beside its box: its shadow image
    // must hold it whole.
    TTestHost h(300, 200);
    auto a = MakeLine(h, shArrow, 0, {40, 100}, {240, 100}, 10);
    a->SetArrowType(1);
    a->SetShadowMode(0);
    a->SetShadowOpacity(255);
    a->SetShadowColor(0);
    a->SetShadowDistance(0);
    a->SetShadowBlurSize(0);
    a->SetShadowZoomValue(0);
    a->SetChanged2(true);
    a->BuildShadow();
    ASSERT_NE(a->ShadowBmp(), nullptr);
    const TBitmap32& s = *a->ShadowBmp();
    const QPoint o = a->ShadowOrigin();
    // Notched head of 60 by 60, back corners at (180, 70) and (180, 130): a
    // point inside each barb near its corner, and one by the tip.
    for (const QPoint p : {QPoint(190, 78), QPoint(190, 122), QPoint(236, 100)}) {
        const int x = p.x() - o.x(), y = p.y() - o.y();
        ASSERT_TRUE(x >= 0 && y >= 0 && x < s.Width() && y < s.Height()) << p.x() << "," << p.y();
        EXPECT_GT(AlphaComponent(s.Pixel(x, y)), 128) << p.x() << "," << p.y();
    }
}

TEST(LinePaint, AnAngleDoesNotTurnLinesOrStrokes) {
    // Lines and strokes have no rotation handle; a stored angle (a damaged
    // row, or the angle key applied to a mixed selection) paints nothing else.
    TTestHost a(200, 100), b(200, 100);
    auto l = MakeLine(a, shArrow, 2, {20, 50}, {180, 50}, 4);
    l->Draw();
    l->SetAngle(30);
    l->Draw(&b.FBitmap);
    EXPECT_EQ(a.FBitmap, b.FBitmap);
    TTestHost c(200, 100), d(200, 100);
    TImgLines s(&c, 2);
    PlainLook(s, clWhite, clRed, 5);
    for (const QPoint p : {QPoint(20, 20), QPoint(100, 80), QPoint(180, 30)}) s.AddNewPoint(p.x(), p.y());
    s.SetCreating(false);
    s.CalcRect();
    s.CalcCenterPoint();
    s.Draw();
    s.SetAngle(45);
    s.Draw(&d.FBitmap);
    EXPECT_EQ(c.FBitmap, d.FBitmap);
}
