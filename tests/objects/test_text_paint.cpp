// Painted texts and callouts: balloon fill, text colour inside glyphs,
// opacity of framed and plain text, hollow and gradient text, Chinese
// glyphs from the fallback font, vertical columns; and the sheet of every
// frame and balloon style written to the build folder for a look.

#include "ObjTestSupport.h"
#include "support/TestPaths.h"

#include "objects/ImageText.h"
#include "objects/TextLayout.h"
#include "support/QtTestEnvironment.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

[[maybe_unused]] ::testing::Environment* const gQtEnv =
    ::testing::AddGlobalTestEnvironment(new TQtAppEnvironment<QGuiApplication>("text_paint"));

const QString kChinese = QStringLiteral("中文字");

std::unique_ptr<TImgText> MakeText(TTestHost& host, TShapeType type, int style, QRect box, const QString& text) {
    auto t = std::make_unique<TImgText>(&host, 1, nullptr, type);
    PlainLook(*t, 0x00FFFF, 0x800000, 2, type == shCallout, type == shCallout);
    t->SetStyleId(style);
    t->SetSRect(box);
    t->CalcCenterPoint();
    t->InitPoints(false);
    t->SetCreating(false);
    t->SetFontName(QStringLiteral("DejaVu Sans"));
    t->SetFontSize(28);
    t->SetFontColor(0x0000FF); // red
    t->SetText(text);
    return t;
}

int CountPixels(const TBitmap32& b, const std::function<bool(TColor32)>& pred, QRect area = QRect()) {
    if (area.isNull()) area = QRect(0, 0, b.Width(), b.Height());
    int n = 0;
    for (int y = std::max(0, area.top()); y <= std::min(b.Height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(b.Width() - 1, area.right()); ++x)
            if (pred(b.ScanLine(y)[x])) ++n;
    return n;
}

// Ink mask of a text painted alone (opaque black on white).
std::vector<bool> InkMask(const QString& text, const QString& family) {
    TTestHost host(120, 60);
    TImgText t(&host, 1);
    PlainLook(t, clWhite, clBlack, 0, false, false);
    t.SetSRect(QRect(0, 0, 120, 60));
    t.CalcCenterPoint();
    t.SetOpacity(255);
    t.SetFontName(family);
    t.SetFontSize(40);
    t.SetFontColor(clBlack);
    t.SetText(text);
    t.SetCreating(false);
    t.Draw(&host.FBitmap);
    std::vector<bool> m;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) m.push_back(RedComponent(host.FBitmap.ScanLine(y)[x]) < 128);
    return m;
}

} // namespace

TEST(TextPaint, CalloutFillTextAndBackgroundByPixels) {
    TTestHost host(400, 300);
    auto t = MakeText(host, shCallout, 1, QRect(60, 40, 260, 150), QStringLiteral("HH"));
    t->SetFontSize(60);
    t->Draw(&host.FBitmap);
    const TBitmap32& b = host.FBitmap;
    // Balloon fill (yellow, TColor 0x00FFFF) near the box corner inside.
    EXPECT_EQ(b.Pixel(80, 70), 0xFFFFFF00u);
    EXPECT_EQ(b.Pixel(300, 170), 0xFFFFFF00u);
    // Inside the pointer, below the box.
    const auto& P = t->Points();
    const QPoint tri((P[0].x() + P[1].x() + P[2].x()) / 3, (P[0].y() + P[1].y() + P[2].y()) / 3);
    ASSERT_GT(tri.y(), 190);
    EXPECT_EQ(b.Pixel(tri.x(), tri.y()), 0xFFFFFF00u);
    // Background outside, beside the pointer and beyond the corner arc.
    EXPECT_EQ(b.Pixel(100, 220), clWhite32);
    EXPECT_EQ(b.Pixel(61, 41), clWhite32);
    EXPECT_EQ(b.Pixel(10, 10), clWhite32);
    // The text: pure red inside the glyph stems, centred in the box.
    const int red = CountPixels(b, [](TColor32 c) { return c == 0xFFFF0000u; }, QRect(60, 40, 260, 150));
    EXPECT_GT(red, 300);
    EXPECT_EQ(CountPixels(b, [](TColor32 c) { return c == 0xFFFF0000u; }, QRect(60, 40, 60, 150)), 0);
    // The outline (navy) is on the edge.
    EXPECT_EQ(b.Pixel(190, 40), 0xFF000080u);
}

TEST(TextPaint, FramedTextIsOpaquePlainTextFollowsOpacity) {
    for (bool framed : {true, false}) {
        TBitmap32 target(200, 80, 0);
        TTestHost host(200, 80);
        auto t = MakeText(host, shText, 0, QRect(0, 0, 200, 80), QStringLiteral("HHHH"));
        t->SetIsFill(framed);
        t->SetFillColor(clWhite);
        t->SetOpacity(100);
        t->SetFontSize(50);
        t->Draw(&target);
        int maxAlpha = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 200; ++x)
                if (RedComponent(target.ScanLine(y)[x]) == 255 && GreenComponent(target.ScanLine(y)[x]) == 0)
                    maxAlpha = std::max<int>(maxAlpha, AlphaComponent(target.ScanLine(y)[x]));
        if (framed) EXPECT_EQ(maxAlpha, 255);
        else EXPECT_EQ(maxAlpha, 100);
    }
}

TEST(TextPaint, HollowTextWithWidthZeroHasAOnePixelStrokeAndNoFill) {
    TTestHost host(300, 100);
    auto t = MakeText(host, shText, 0, QRect(0, 0, 300, 100), QStringLiteral("HHH"));
    t->SetIsFill(false);
    t->SetIsOutline(false);
    t->SetOpacity(255);
    t->SetFontSize(80);
    t->SetFontStrokeEmpty(true);
    t->SetFontStrokeWidth(0);
    t->SetFontStrokeColor(0x00FF00); // green
    t->Draw(&host.FBitmap);
    const auto green = [](TColor32 c) { return GreenComponent(c) > 200 && RedComponent(c) < 100; };
    const auto red = [](TColor32 c) { return RedComponent(c) > 200 && GreenComponent(c) < 100; };
    EXPECT_GT(CountPixels(host.FBitmap, green), 100);
    EXPECT_EQ(CountPixels(host.FBitmap, red), 0);
    // Filled stroke text: the fill shows inside the outline.
    t->SetFontStrokeEmpty(false);
    t->SetFontStroke(true);
    t->SetFontStrokeWidth(1);
    host.FBitmap.Clear(clWhite32);
    t->SetChanged2(true);
    t->Draw(&host.FBitmap);
    EXPECT_GT(CountPixels(host.FBitmap, red), 100);
}

TEST(TextPaint, GradientFillModesOneThreeFourLeaveGlyphsEmpty) {
    struct TCase { int Mode; bool Filled; };
    const TCase cases[] = {{0, true}, {1, false}, {2, true}, {3, false}, {4, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Mode);
        TTestHost host(300, 100);
        auto t = MakeText(host, shText, 0, QRect(0, 0, 300, 100), QStringLiteral("HHH"));
        t->SetIsFill(false);
        t->SetIsOutline(false);
        t->SetOpacity(255);
        t->SetFontSize(80);
        t->SetTextGradientMode(0);
        t->SetTextGradientFillMode(c.Mode);
        t->SetTextGradientColor(QStringLiteral("16711680/16711680")); // blue to blue
        t->SetTextGradientOpacity(QStringLiteral("100/100"));
        t->SetTextGradientPosition(QStringLiteral("0/1"));
        t->SetFontStroke(false);
        t->Draw(&host.FBitmap);
        const int blue = CountPixels(host.FBitmap, [](TColor32 x) { return x == 0xFF0000FFu; });
        const int red = CountPixels(host.FBitmap, [](TColor32 x) { return RedComponent(x) > 200 && BlueComponent(x) < 100; });
        EXPECT_EQ(red, 0); // the gradient replaces the plain colour
        if (c.Filled) EXPECT_GT(blue, 300);
        else EXPECT_EQ(blue, 0);
    }
}

TEST(TextPaint, ChineseGlyphsAreDrawnNotBoxes) {
    // A Windows face name falls back to an installed font with the glyphs.
    const std::vector<bool> han = InkMask(QStringLiteral("中文"), QStringLiteral("微软雅黑"));
    const std::vector<bool> tofu = InkMask(QString(QChar(0x0378)) + QChar(0x0378), QStringLiteral("微软雅黑"));
    int ink = 0, differ = 0;
    for (size_t i = 0; i < han.size(); ++i) {
        ink += han[i];
        differ += han[i] != tofu[i];
    }
    EXPECT_GT(ink, 150);
    EXPECT_GT(differ, ink / 3);
    // The two characters are not the same shape either.
    const std::vector<bool> a = InkMask(QStringLiteral("中"), QStringLiteral("Tahoma"));
    const std::vector<bool> b = InkMask(QStringLiteral("文"), QStringLiteral("Tahoma"));
    int d = 0;
    for (size_t i = 0; i < a.size(); ++i) d += a[i] != b[i];
    EXPECT_GT(d, 100);
}

TEST(TextLayoutVertical, CjkUprightColumnsRightToLeftLatinTurned) {
    TTestHost host;
    TTextFormat32 f;
    f.Family = QStringLiteral("DejaVu Sans");
    f.Size = 20;
    f.Vertical = true;
    const QRectF area(0, 0, 200, 100);
    const auto items = VerticalLayout(QStringLiteral("中文字体\nAB中"), f, area);
    ASSERT_GE(items.size(), 6u);
    // Column 0 holds the first paragraph, at the right edge, top down.
    EXPECT_EQ(items[0].Text, QStringLiteral("中"));
    EXPECT_FALSE(items[0].Turned);
    EXPECT_EQ(items[0].Column, 0);
    EXPECT_NEAR(items[0].Box.right(), 200, 0.01);
    EXPECT_NEAR(items[0].Box.top(), 0, 0.01);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(items[i].Column, 0);
        EXPECT_NEAR(items[i].Box.top(), items[i - 1].Box.bottom(), 0.01);
        EXPECT_NEAR(items[i].Box.left(), items[0].Box.left(), 0.01);
    }
    // The second paragraph is the next column to the left: "AB" turned,
    // then an upright character below it.
    EXPECT_EQ(items[4].Text, QStringLiteral("AB"));
    EXPECT_TRUE(items[4].Turned);
    EXPECT_EQ(items[4].Column, 1);
    EXPECT_NEAR(items[4].Box.right(), items[0].Box.left(), 0.01);
    EXPECT_FALSE(items[5].Turned);
    EXPECT_NEAR(items[5].Box.top(), items[4].Box.bottom(), 0.01);
    // Glyphs of the turned run are laid sideways: taller than wide.
    const QPainterPath latin = LayoutTextPath(QStringLiteral("ABCDEFG"), f, area);
    ASSERT_FALSE(latin.isEmpty());
    EXPECT_GT(latin.boundingRect().height(), 2 * latin.boundingRect().width());
    const QPainterPath hz = LayoutTextPath(QStringLiteral("ABCDEFG"), TTextFormat32{f.Family, 20}, area);
    EXPECT_GT(hz.boundingRect().width(), 2 * hz.boundingRect().height());
    // A long column wraps into the next one to the left.
    TTextFormat32 small = f;
    const auto wrapped = VerticalLayout(QString(12, QChar(0x4E2D)), small, QRectF(0, 0, 200, 100));
    int cols = 0;
    for (const auto& it : wrapped) {
        cols = std::max(cols, it.Column + 1);
        EXPECT_LE(it.Box.bottom(), 100.01);
    }
    EXPECT_GE(cols, 2);
    // Centred along and across: the block sits in the middle.
    f.Alignment = saCenter;
    f.LineAlignment = saCenter;
    const auto centred = VerticalLayout(QStringLiteral("中文"), f, area);
    ASSERT_EQ(centred.size(), 2u);
    EXPECT_NEAR(centred[0].Box.center().x(), 100, 0.01);
    EXPECT_NEAR((centred[0].Box.top() + centred[1].Box.bottom()) / 2, 50, 0.01);
    EXPECT_TRUE(IsUprightInVertical(U'中'));
    EXPECT_TRUE(IsUprightInVertical(U'あ'));
    EXPECT_TRUE(IsUprightInVertical(U'。'));
    EXPECT_FALSE(IsUprightInVertical(U'A'));
    EXPECT_FALSE(IsUprightInVertical(U'7'));
}

TEST(TextPaint, VerticalTextObjectPaintsColumns) {
    TTestHost host(200, 200);
    auto t = MakeText(host, shText, 0, QRect(0, 0, 200, 200), QStringLiteral("中文字"));
    t->SetIsFill(false);
    t->SetIsOutline(false);
    t->SetOpacity(255);
    t->SetFontName(QStringLiteral("Tahoma"));
    t->SetDirectionVertical(true);
    t->SetAlignment(0);
    t->SetLayout(0);
    t->Draw(&host.FBitmap);
    const auto red = [](TColor32 c) { return RedComponent(c) > 200 && GreenComponent(c) < 100; };
    // One column at the right edge, three characters high.
    EXPECT_GT(CountPixels(host.FBitmap, red, QRect(160, 0, 40, 100)), 100);
    EXPECT_EQ(CountPixels(host.FBitmap, red, QRect(0, 0, 150, 200)), 0);
}

TEST(TextPaint, PaintedBoundsHoldEveryPaintedPixel) {
    for (TShapeType type : {shText, shCallout}) {
        const int styles = type == shText ? TextFrameStyleCount : CalloutStyleCount;
        for (int style = 0; style < styles; ++style) {
            for (float angle : {0.0f, 30.0f}) {
                SCOPED_TRACE(testing::Message() << int(type) << " style " << style << " angle " << angle);
                TTestHost host(400, 300);
                TBitmap32 target(400, 300, 0);
                // A text much longer than the box spills out of it.
                auto t = MakeText(host, type, style, QRect(120, 90, 150, 90),
                                  QStringLiteral("WWWWWWWWWWWWWWWW\nWWWWWWWWWWWWWWWW\nW\nW\nW\nW"));
                t->SetIsFill(true);
                t->SetIsOutline(true);
                t->SetOutWidth(6);
                t->SetAngle(angle);
                t->Select();
                t->CalcControlPoints();
                t->Draw(&target);
                QRect ink;
                for (int y = 0; y < target.Height(); ++y)
                    for (int x = 0; x < target.Width(); ++x)
                        if (AlphaComponent(target.Pixel(x, y)) != 0) ink |= QRect(x, y, 1, 1);
                ASSERT_FALSE(ink.isEmpty());
                EXPECT_TRUE(t->PaintedBounds().contains(ink));
                // The text reaches beyond the box itself.
                EXPECT_FALSE(t->RotateRect().adjusted(-6, -6, 6, 6).contains(ink));
                // Handles of the style points lie inside the control bounds.
                t->DrawControlPoint(&host.FBitmap);
                for (const QRect& r : t->StyleCtrRects()) {
                    if (!r.isEmpty()) {
                        EXPECT_TRUE(t->ControlBounds().contains(r));
                    }
                }
            }
        }
    }
}

// Not a check of numbers: a picture of every style for a person to look at.
TEST(TextSheet, EveryFrameAndBalloonStyleRenders) {
    const int cellW = 240, cellH = 170;
    const int cols = 6, rows = 7;
    TTestHost host(cols * cellW, rows * cellH);
    int drawn = 0;
    auto cell = [&](int i) { return QRect((i % cols) * cellW + 40, (i / cols) * cellH + 30, 150, 90); };
    int i = 0;
    for (bool vertical : {false, true}) {
        for (int s = 0; s < TextFrameStyleCount; ++s, ++i) {
            auto t = MakeText(host, shText, s, cell(i), vertical ? QStringLiteral("中文 Ab") : QStringLiteral("Ab 中文"));
            t->SetIsFill(true);
            t->SetIsOutline(true);
            t->SetFontSize(22);
            t->SetFontName(QStringLiteral("Tahoma"));
            t->SetDirectionVertical(vertical);
            t->Draw(&host.FBitmap);
            ++drawn;
        }
    }
    for (bool vertical : {false, true}) {
        for (int s = 0; s < CalloutStyleCount; ++s, ++i) {
            auto t = MakeText(host, shCallout, s, cell(i),
                              vertical ? QStringLiteral("中文 Hi") : QStringLiteral("Hello 你好"));
            t->SetFontSize(20);
            t->SetFontName(QStringLiteral("Tahoma"));
            t->SetDirectionVertical(vertical);
            t->Draw(&host.FBitmap);
            ++drawn;
        }
    }
    // Text looks: stroke, hollow, linear and radial gradient, underline
    // and italic, turned by 30 degrees.
    for (int k = 0; k < 6; ++k, ++i) {
        auto t = MakeText(host, shText, 0, cell(i), QStringLiteral("Look 文字"));
        t->SetIsFill(false);
        t->SetIsOutline(false);
        t->SetOpacity(255);
        t->SetFontSize(30);
        t->SetFontBold(true);
        t->SetFontName(QStringLiteral("Tahoma"));
        t->SetFontStrokeColor(0x800000);
        t->SetFontStrokeWidth(2);
        switch (k) {
        case 0: t->SetFontStroke(true); break;
        case 1: t->SetFontStrokeEmpty(true); break;
        case 2:
        case 3:
            t->SetTextGradientMode(0);
            t->SetTextGradientFillMode(k == 2 ? 0 : 2);
            t->SetTextGradientColor(QStringLiteral("255/65280/16711680"));
            t->SetTextGradientOpacity(QStringLiteral("100/100/100"));
            t->SetTextGradientPosition(QStringLiteral("0/0.5/1"));
            break;
        case 4:
            t->SetFontUnderline(true);
            t->SetFontItalic(true);
            break;
        default: t->SetAngle(30); break;
        }
        t->Draw(&host.FBitmap);
        ++drawn;
    }
    EXPECT_EQ(drawn, 42);
    const QString dir = varnoti::test::BinaryDir();
    QDir().mkpath(dir);
    EXPECT_TRUE(host.FBitmap.View().save(dir + QStringLiteral("/text_sheet.png")));
}

// ---- style points dragged away: where the text and the pointer go

namespace {

const QString kLongText = QStringLiteral("The quick brown fox jumps over the lazy dog");

// Grabs style point k by its handle and drops it at Drop (image pixels),
// as the document does: hit, click, adjust.
void DropStylePoint(TImgText& t, int k, QPoint Drop) {
    t.Select();
    t.CalcControlPoints();
    t.DrawControlPoint(nullptr);
    const QRect r = t.StyleCtrRects().at(static_cast<size_t>(k));
    ASSERT_TRUE(t.PtInControl(r.center().x(), r.center().y()));
    t.Click();
    const QPoint a = t.StylePointsA().at(static_cast<size_t>(k));
    t.AdjustShape(a.x(), a.y(), Drop.x(), Drop.y());
    t.CalcPoints(false);
    t.CalcControlPoints();
}

std::unique_ptr<TImgText> Balloon(TTestHost& host, int style, QRect box) {
    auto t = MakeText(host, shCallout, style, box, kLongText);
    t->SetFontSize(20);
    return t;
}

} // namespace

TEST(CalloutTextPlace, FoldDroppedAnywhereKeepsTheTextInsideAndWrapped) {
    const QRect box(100, 60, 200, 120);
    struct TCase {
        const char* Name;
        QPoint Drop;
    } cases[] = {
        {"below-left", {20, 260}},  {"below", {200, 260}},   {"above-left", {20, 10}},
        {"left", {20, 120}},        {"inside", {150, 90}},   {"far right below", {380, 260}},
    };
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(16);
    const QFontMetricsF fm(f);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestHost host;
        auto t = Balloon(host, 0, box);
        t->SetFontSize(16);
        ASSERT_NO_FATAL_FAILURE(DropStylePoint(*t, 0, c.Drop));
        // The fold point stays on or in the note.
        EXPECT_TRUE(QRect(box).adjusted(0, 0, 1, 1).contains(t->Points()[0]));
        const QRectF g = t->GlyphPath().boundingRect();
        ASSERT_FALSE(g.isEmpty());
        // Inside the note, and wrapped at its width over several lines.
        EXPECT_TRUE(QRectF(box).adjusted(-1, -1, 1, 1).contains(g)) << g.x() << "," << g.y() << " " << g.width()
                                                                    << "x" << g.height();
        EXPECT_GT(g.height(), 1.5 * fm.lineSpacing());
        EXPECT_LE(g.width(), box.width() + 1);
    }
}

TEST(CalloutTextPlace, ZeroHeightLayoutStillWrapsAtItsWidth) {
    TTextFormat32 f{QStringLiteral("DejaVu Sans"), 20};
    f.Alignment = saCenter;
    const QRectF flat = LayoutTextPath(kLongText, f, QRectF(100, 50, 200, 0)).boundingRect();
    const QRectF tall = LayoutTextPath(kLongText, f, QRectF(100, 50, 200, 300)).boundingRect();
    // The same lines, centred across the same width.
    EXPECT_NEAR(flat.left(), tall.left(), 0.5);
    EXPECT_NEAR(flat.width(), tall.width(), 0.5);
    EXPECT_NEAR(flat.height(), tall.height(), 0.5);
    EXPECT_GE(flat.left(), 100);
    EXPECT_LE(flat.right(), 300);
}

TEST(CalloutTextPlace, PointerTipDroppedOutsidePointsThereInsideHidesIt) {
    const QRect box(100, 60, 200, 120);
    struct TCase {
        int Style;
        QPoint Drop;
        bool Pointer;
    } cases[] = {
        {1, {40, 250}, true},  {1, {380, 150}, true}, {1, {200, -20}, true}, {1, {30, 100}, true},
        {1, {200, 120}, false}, {9, {40, 250}, true}, {9, {390, 40}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Style << " " << c.Drop.x() << "," << c.Drop.y());
        TTestHost host;
        auto t = Balloon(host, c.Style, box);
        ASSERT_NO_FATAL_FAILURE(DropStylePoint(*t, 1, c.Drop));
        EXPECT_EQ(t->Points()[1], c.Drop);
        EXPECT_EQ(t->PointsZone() != 0, c.Pointer);
        if (c.Pointer) {
            // The balloon reaches out to the tip: a point just short of it,
            // on the way to the middle of the pointer's base, is inside.
            const QPointF base = (QPointF(t->Points()[0]) + QPointF(t->Points()[2])) / 2;
            const QPointF nearTip = QPointF(c.Drop) + (base - QPointF(c.Drop)) * 0.1;
            EXPECT_TRUE(t->FramePath().contains(nearTip));
            EXPECT_FALSE(QRectF(box).contains(nearTip));
        } else {
            EXPECT_TRUE(QRectF(box).adjusted(-1, -1, 1, 1).contains(t->FramePath().boundingRect()));
        }
        // The text stays in the box whatever the pointer does.
        EXPECT_TRUE(QRectF(box).adjusted(-1, -1, 1, 1).contains(t->GlyphPath().boundingRect()));
    }
}

// Not a check of numbers: balloons before and after their style point is
// dragged, for a person to look at.
TEST(TextSheet, DraggedStylePointsRender) {
    const int cellW = 300, cellH = 260;
    struct TCase {
        int Style;
        int Point;
        QPoint Drop; // relative to the box's top-left; (0, 0) = not dragged
    } cases[] = {
        {0, 0, {0, 0}},   {0, 0, {-60, 160}}, {0, 0, {100, 160}}, {1, 1, {0, 0}},   {1, 1, {-60, 170}},
        {1, 1, {240, 20}}, {1, 1, {90, 40}},  {9, 1, {-50, 160}}, {9, 1, {230, -40}}, {8, 0, {-40, 150}},
    };
    const int cols = 5;
    const int n = static_cast<int>(std::size(cases));
    TTestHost host(cols * cellW, (n + cols - 1) / cols * cellH);
    for (int i = 0; i < n; ++i) {
        const TCase& c = cases[i];
        const QRect box((i % cols) * cellW + 60, (i / cols) * cellH + 40, 180, 110);
        auto t = Balloon(host, c.Style, box);
        if (c.Drop != QPoint()) {
            ASSERT_NO_FATAL_FAILURE(DropStylePoint(*t, c.Point, box.topLeft() + c.Drop));
        }
        t->Draw(&host.FBitmap);
    }
    const QString dir = varnoti::test::BinaryDir();
    QDir().mkpath(dir);
    EXPECT_TRUE(host.FBitmap.View().save(dir + QStringLiteral("/callout_drag_sheet.png")));
}
