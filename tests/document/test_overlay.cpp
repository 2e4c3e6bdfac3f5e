// The control-layer overlay: canvas handles, object handles, guides, the
// canvas size label, brush outlines, gradient and ruler marks.

#include "DocTestSupport.h"

#include "base/Numbers.h"

#include <gtest/gtest.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

constexpr TColor32 kClear = 0x00000000u;

struct TOverlay {
    TOverlay(int W, int H, float Scale, QPointF Offset, QSize Viewport = QSize(200, 150))
        : F(BlankSource(W, H), Viewport), Layer(Viewport.width(), Viewport.height(), kClear) {
        F.View.SetPictureOffset(Offset);
        F.Doc.SetScale(Scale);
    }
    void Paint() {
        Layer.Clear(kClear);
        F.Doc.PaintControlLayer(Layer);
    }
    bool Painted(int x, int y) const { return AlphaComponent(Layer.Pixel(x, y)) != 0; }
    // The white 6 x 6 canvas glyph with its top-left at (x, y).
    void ExpectCanvasGlyphAt(int x, int y) const {
        EXPECT_EQ(Layer.Pixel(x, y), clBlack32) << x << "," << y;
        EXPECT_EQ(Layer.Pixel(x + 5, y + 5), clBlack32) << x << "," << y;
        EXPECT_EQ(Layer.Pixel(x + 2, y + 2), clWhite32) << x << "," << y;
    }
    TDocFixture F;
    TBitmap32 Layer;
};

TEST(Overlay, CanvasHandlesAroundTheScaledPicture) {
    TOverlay o(100, 50, 1.0f, QPointF(10, 20));
    o.Paint();
    const auto& r = o.F.Doc.FCanvasCtrRect;
    // 1 top-left, 2 top-right, 3 bottom-right, 4 bottom-left, corners just outside.
    EXPECT_EQ(r[0], QRect(4, 14, 6, 6));
    EXPECT_EQ(r[1], QRect(110, 14, 6, 6));
    EXPECT_EQ(r[2], QRect(110, 70, 6, 6));
    EXPECT_EQ(r[3], QRect(4, 70, 6, 6));
    // 5 top, 6 bottom, 7 left, 8 right at the side midpoints.
    EXPECT_EQ(r[4], QRect(57, 14, 6, 6));
    EXPECT_EQ(r[5], QRect(57, 70, 6, 6));
    EXPECT_EQ(r[6], QRect(4, 42, 6, 6));
    EXPECT_EQ(r[7], QRect(110, 42, 6, 6));
    for (const QRect& h : r) o.ExpectCanvasGlyphAt(h.x(), h.y());
    // Nothing inside the picture area but what other layers paint.
    EXPECT_FALSE(o.Painted(60, 45));
}

TEST(Overlay, TheDocumentPaintsTheViewsControlLayerWhileItLives) {
    TNullImageView view(QSize(60, 40));
    view.SetPictureOffset(QPointF(10, 10));
    {
        TImageDraw doc(&view, BlankSource(30, 20));
        doc.InitBitmap();
        ASSERT_TRUE(view.HasControlLayerPainter());
        const TBitmap32 layer = view.RenderControlLayer();
        EXPECT_EQ(layer.Pixel(4, 4), clBlack32); // top-left canvas handle
        EXPECT_EQ(layer.Pixel(6, 6), clWhite32);
    }
    EXPECT_FALSE(view.HasControlLayerPainter());
    EXPECT_EQ(view.RenderControlLayer().Pixel(4, 4), 0u);
}

TEST(Overlay, AReplacedDocumentLeavesItsSuccessorsPainter) {
    // The window builds the new document before the old one goes.
    TNullImageView view(QSize(60, 40));
    view.SetPictureOffset(QPointF(10, 10));
    auto first = std::make_unique<TImageDraw>(&view, BlankSource(30, 20));
    first->InitBitmap();
    TImageDraw second(&view, BlankSource(30, 20));
    second.InitBitmap();
    first.reset();
    ASSERT_TRUE(view.HasControlLayerPainter());
    EXPECT_EQ(view.RenderControlLayer().Pixel(4, 4), clBlack32); // the second one's canvas handle
}

TEST(Overlay, ScaleAndOffsetsPlaceTheHandles) {
    TOverlay o(30, 40, 2.5f, QPointF(5.4, 7.6));
    o.Paint();
    // Offsets round to (5, 8); the picture is 75 x 100 on screen.
    const auto& r = o.F.Doc.FCanvasCtrRect;
    EXPECT_EQ(r[0].topLeft(), QPoint(-1, 2));
    EXPECT_EQ(r[2].topLeft(), QPoint(80, 108));
    EXPECT_EQ(r[4].topLeft(), QPoint(5 + Div(75 - 6, 2), 2));
    EXPECT_EQ(r[6].topLeft(), QPoint(-1, 8 + Div(100 - 6, 2)));
    o.ExpectCanvasGlyphAt(80, 108);
}

struct ThresholdCase {
    int w, h;
    float scale;
    bool horz, vert;
};

class CanvasSideHandles : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(CanvasSideHandles, ShowOnlyAboveTwentyScreenPixels) {
    const ThresholdCase c = GetParam();
    TOverlay o(c.w, c.h, c.scale, QPointF(30, 30));
    o.Paint();
    const auto& r = o.F.Doc.FCanvasCtrRect;
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(r[i].isEmpty()) << i;
    EXPECT_EQ(!r[4].isEmpty(), c.horz);
    EXPECT_EQ(!r[5].isEmpty(), c.horz);
    EXPECT_EQ(!r[6].isEmpty(), c.vert);
    EXPECT_EQ(!r[7].isEmpty(), c.vert);
    // A hidden top handle leaves its place unpainted.
    const int mx = 30 + Div(o.F.Doc.ScaleWidth() - 6, 2);
    if (!c.horz) {
        for (int x = std::max(mx, 30); x < mx + 6 && x < 30 + o.F.Doc.ScaleWidth(); ++x) EXPECT_FALSE(o.Painted(x, 26));
    } else {
        o.ExpectCanvasGlyphAt(mx, 24);
    }
}

INSTANTIATE_TEST_SUITE_P(All, CanvasSideHandles,
                         ::testing::Values(ThresholdCase{20, 20, 1.0f, false, false},
                                           ThresholdCase{21, 20, 1.0f, true, false},
                                           ThresholdCase{20, 21, 1.0f, false, true},
                                           ThresholdCase{10, 11, 2.0f, false, true},   // 20 x 22 on screen
                                           ThresholdCase{40, 40, 0.5f, false, false},  // 20 x 20
                                           ThresholdCase{42, 40, 0.5f, true, false},   // 21 x 20
                                           ThresholdCase{1, 1, 1.0f, false, false}));

TEST(Overlay, ObjectHandlesFollowScaleAndOffsetAndHideWhileCreating) {
    TOverlay o(100, 100, 1.5f, QPointF(20, 10));
    TImageDraw& d = o.F.Doc;
    auto s = std::make_unique<TTestShape>(&d, 1, shRectangle, QRect(10, 20, 30, 30), 0xFF000000u);
    TTestShape* shape = s.get();
    d.AddShapeRow(std::move(s));
    o.Paint();
    // Handle 1 at view (20 + 15, 10 + 30) = (35, 40); the 7 x 7 yellow glyph centred there.
    EXPECT_EQ(shape->CtrRect()[1], QRect(32, 37, 7, 7));
    EXPECT_EQ(o.Layer.Pixel(35, 40), 0xFFFFFF00u);
    EXPECT_EQ(o.Layer.Pixel(32, 37), clBlack32);

    // A new rectangle being dragged out shows no handles...
    d.FShapeCreating = true;
    d.FCurrentShape = shape;
    o.Paint();
    EXPECT_FALSE(o.Painted(35, 40));
    // ...but a growing crop frame does.
    shape->SetShapeType(shCrop);
    o.Paint();
    EXPECT_EQ(o.Layer.Pixel(35, 40), 0xFFFFFF00u);
    // Hidden objects never show handles; other modes show no object handles.
    d.FShapeCreating = false;
    shape->SetHided(true);
    o.Paint();
    EXPECT_FALSE(o.Painted(35, 40));
    shape->SetHided(false);
    d.SetControlMode(cmProcess);
    d.FProcessX = 90;
    d.FProcessY = 90;
    o.Paint();
    EXPECT_FALSE(o.Painted(35, 40));
}

TEST(Overlay, GuidesAreFullLinesInTheGuideColour) {
    TOverlay o(50, 50, 2.0f, QPointF(3, 4), QSize(120, 110));
    TImageDraw& d = o.F.Doc;
    d.FHorzGuidesRow->AddItem(10); // y = 4 + 20
    d.FHorzGuidesRow->AddItem(500); // far below: not drawn, no harm
    d.FVertGuidesRow->AddItem(7);  // x = 3 + 14
    d.FVertGuidesRow->AddItem(-50);
    o.Paint();
    for (int x = 0; x < 120; ++x) EXPECT_EQ(o.Layer.Pixel(x, 24), 0xFF4A84FFu) << x;
    for (int y = 0; y < 110; ++y) EXPECT_EQ(o.Layer.Pixel(17, y), 0xFF4A84FFu) << y;
    EXPECT_FALSE(o.Painted(60, 23));
    EXPECT_FALSE(o.Painted(18, 60));
}

TEST(Overlay, CanvasDragShowsFocusRectangleAndSizeLabel) {
    TOverlay o(100, 50, 1.0f, QPointF(20, 20), QSize(200, 151));
    TImageDraw& d = o.F.Doc;
    d.FCanvasCtrIndex = 3;
    d.FCanvasCtrDx = 10;
    d.FCanvasCtrDy = -6;
    d.FCanvasDx = 10;
    d.FCanvasDy = -6;
    // Without the left button nothing of the drag shows.
    o.Paint();
    EXPECT_FALSE(o.Painted(Div(200, 2), Div(151 - 15, 2) + 7));
    d.FLeftMouseDown = true;
    o.Paint();
    // Focus rectangle: picture (20,20)-(120,70) with the bottom-right moved to (130, 64).
    EXPECT_TRUE(o.Painted(129, 40));
    EXPECT_TRUE(o.Painted(60, 63));
    EXPECT_TRUE(o.Painted(20, 40));

    TBitmap32 measure(1, 1);
    TFont32 font;
    font.Name = QStringLiteral("Tahoma");
    font.Size = 9;
    measure.SetFont(font);
    const QString text = QStringLiteral("110 \u00D7 44");
    const int tw = measure.TextWidth(text);
    ASSERT_GT(tw, 0);
    const int x0 = Div(200 - tw, 2) - 3;
    const int y0 = Div(151 - 15, 2);
    const TColor32 yellow = 0xFFFFFF80u;
    EXPECT_EQ(o.Layer.Pixel(x0, y0), yellow);
    EXPECT_EQ(o.Layer.Pixel(x0 + tw + 5, y0 + 14), yellow);
    EXPECT_NE(o.Layer.Pixel(x0 - 1, y0 + 7), yellow);
    EXPECT_NE(o.Layer.Pixel(x0 + tw + 6, y0 + 7), yellow);
    EXPECT_NE(o.Layer.Pixel(x0 + 3, y0 + 15), yellow);
    // Some text pixels are dark.
    int dark = 0;
    for (int y = y0; y < y0 + 15; ++y)
        for (int x = x0 + 3; x < x0 + 3 + tw; ++x) dark += RedComponent(o.Layer.Pixel(x, y)) < 128;
    EXPECT_GT(dark, 10);
}

TEST(Overlay, CanvasDragSizePerHandleAndAtLeastOne) {
    struct Case {
        int index, dx, dy, w, h;
    } cases[] = {
        {1, 10, 5, 90, 45}, {2, 10, 5, 110, 45}, {3, 10, 5, 110, 55}, {4, 10, 5, 90, 55},
        {5, 10, 5, 100, 45}, {6, 10, 5, 100, 55}, {7, 10, 5, 90, 50}, {8, 10, 5, 110, 50},
        {8, -500, 0, 1, 50}, {6, 0, -500, 100, 1},
    };
    TOverlay o(100, 50, 1.0f, QPointF(0, 0));
    TImageDraw& d = o.F.Doc;
    d.FLeftMouseDown = true;
    for (const Case& c : cases) {
        d.FCanvasCtrIndex = c.index;
        d.FCanvasDx = c.dx;
        d.FCanvasDy = c.dy;
        EXPECT_EQ(d.CanvasDragSize(), QSize(c.w, c.h)) << "handle " << c.index;
    }
}

TEST(Overlay, BrushOutlineOfOnePixelWithSideMarksBelowScaleThree) {
    for (float scale : {1.0f, 3.0f}) {
        TOverlay o(50, 50, scale, QPointF(0, 0));
        TImageDraw& d = o.F.Doc;
        d.SetControlMode(cmProcess);
        d.FProcessWidth = 0; // rounds to less than one: a one-pixel brush
        d.FProcessX = 10;
        d.FProcessY = 10;
        o.Paint();
        const int c = Round(10 * static_cast<double>(scale));
        EXPECT_TRUE(o.Painted(c, c));
        EXPECT_EQ(o.Painted(c - 6, c), scale < 3.0f);
        EXPECT_EQ(o.Painted(c + 6, c), scale < 3.0f);
        EXPECT_EQ(o.Painted(c, c - 6), scale < 3.0f);
        EXPECT_EQ(o.Painted(c, c + 6), scale < 3.0f);
    }
}

TEST(Overlay, BrushOutlineShapes) {
    TOverlay o(100, 100, 2.0f, QPointF(0, 0));
    TImageDraw& d = o.F.Doc;
    d.SetControlMode(cmProcess);
    d.FProcessWidth = 10; // 20 screen pixels
    d.FProcessX = 30;     // screen (60, 60)
    d.FProcessY = 30;
    // Pencil: a square from the pointer.
    d.FProcessMode = pbmPencil;
    o.Paint();
    EXPECT_EQ(o.Layer.Pixel(60, 60), clBlack32);
    EXPECT_EQ(o.Layer.Pixel(79, 79), clBlack32);
    EXPECT_FALSE(o.Painted(70, 70));
    EXPECT_FALSE(o.Painted(50, 50));
    // Brush: a circle centred on the pointer, empty inside.
    d.FProcessMode = pbmBrush;
    o.Paint();
    EXPECT_TRUE(o.Painted(60, 50));
    EXPECT_TRUE(o.Painted(70, 60));
    EXPECT_FALSE(o.Painted(60, 60));
    EXPECT_FALSE(o.Painted(51, 51) && o.Painted(52, 52) && o.Painted(53, 53) && o.Painted(54, 54));
    // Stamp with a clone source: a cross there.
    d.FProcessMode = pbmStamp;
    d.FProcessStampStartX = 10;
    d.FProcessStampStartY = 10;
    o.Paint();
    EXPECT_EQ(o.Layer.Pixel(20, 20), clBlack32);
    EXPECT_EQ(o.Layer.Pixel(27, 20), clBlack32);
    EXPECT_FALSE(o.Painted(30, 20));
    // Alt held: the 19-pixel picking circle with a cross instead of the brush size.
    d.FPressAlt = true;
    o.Paint();
    EXPECT_EQ(o.Layer.Pixel(60, 60), clBlack32);
    EXPECT_EQ(o.Layer.Pixel(69, 60), clBlack32);
    EXPECT_FALSE(o.Painted(60, 49));
}

TEST(Overlay, EffectRectangleColours) {
    struct Case {
        TEffectMode mode;
        TColor32 expect;
    } cases[] = {{emBokeh, 0xFFFFFFFFu}, {emHighlighter, 0xFF00FF00u}, {emBlur, 0xFFFF0000u}};
    for (const Case& c : cases) {
        TOverlay o(100, 100, 1.0f, QPointF(0, 0));
        TImageDraw& d = o.F.Doc;
        d.SetControlMode(cmEffectDraw);
        d.FEffectMode = c.mode;
        d.FEffectDrawColor = clLime;
        d.FEffectDrawRect = QRect(10, 10, 40, 30);
        o.Paint();
        // The middle of the top edge carries the pen colour; the anti-aliased
        // pen may straddle two pixel rows, whose coverage adds up to the pen.
        const TColor32 a = o.Layer.Pixel(30, 10);
        const TColor32 b = o.Layer.Pixel(30, 9);
        EXPECT_EQ(a & 0x00FFFFFFu, c.expect & 0x00FFFFFFu) << std::hex << a;
        EXPECT_GE(AlphaComponent(a) + (b == 0 ? 0 : AlphaComponent(b)), 250) << std::hex << a << " " << b;
        if (b != 0) {
            EXPECT_EQ(b & 0x00FFFFFFu, c.expect & 0x00FFFFFFu) << std::hex << b;
        }
        EXPECT_FALSE(o.Painted(30, 25));
    }
}

TEST(Overlay, GradientAndRulerMarks) {
    TOverlay o(100, 100, 2.0f, QPointF(0, 0));
    TImageDraw& d = o.F.Doc;
    d.FGradientStartX = 10; // screen (20, 20)
    d.FGradientStartY = 10;
    d.FMovedX = 40;         // screen (80, 20)
    d.FMovedY = 10;
    o.Paint();
    EXPECT_EQ(o.Layer.Pixel(20, 14), clBlack32); // cross arm, 13 pixels
    EXPECT_FALSE(o.Painted(20, 12));
    EXPECT_EQ(o.Layer.Pixel(60, 20), clBlack32); // line to the pointer

    d.FGradientStartX = NoPosition;
    d.FRulerEnabled = true;
    d.FRulerP1 = QPoint(10, 30); // half-pixel shift above scale 1: screen (21, 61)
    d.FRulerP2 = QPoint(10, 30);
    o.Paint();
    EXPECT_FALSE(o.Painted(60, 20));
    EXPECT_EQ(o.Layer.Pixel(21, 56), clBlack32); // 11-pixel cross
    EXPECT_FALSE(o.Painted(21, 54));
    d.FRulerP2 = QPoint(40, 30); // screen (81, 61)
    o.Paint();
    EXPECT_EQ(o.Layer.Pixel(81, 58), clBlack32); // 7-pixel cross at the end
    EXPECT_EQ(o.Layer.Pixel(50, 61), clBlack32); // the line between
}

} // namespace
