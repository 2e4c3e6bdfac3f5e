// The effect brushes of the document: preparation, cone dabs, throttle,
// eraser, the highlighter, the warp brushes, rollback and undo.

#include "DocTestSupport.h"

#include "document/AvailableMemory.h"
#include "document/EffectBrushes.h"
#include "document/UndoRedo.h"
#include "effects/BlendModes.h"
#include "effects/Filters.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Colours that change in both directions, with plenty of red.
TBitmap32 Picture(int W, int H) {
    // Red stays between 180 and 255, blue below 128 and alpha at 255, so every channel differs
    // from its neighbours; at (1, 0) the pixel is 0xFFBB0D03 (red 187, green 13, blue 3).
    TBitmap32 b(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            b.SetPixel(x, y, 0xFF000000u | (uint32_t(180 + (x * 7 + y * 3) % 76) << 16) |
                                 (uint32_t((x * 13 + y * 29) & 255) << 8) | uint32_t((x * 3 + y * 17) & 127));
    return b;
}

// Reads one 8-bit channel: shift 16 gives red, 8 green, 0 blue, so Channel(0xFF808080u, 16) is
// 128.
int Channel(TColor32 c, int shift) { return int((c >> shift) & 255); }

// A document over a picture, with undo and action tables as the window
// lends them.
struct TBrushDoc {
    // Members are built in declaration order, so View exists before Doc takes its address and B is
    // built last, over a finished Doc.
    explicit TBrushDoc(const TBitmap32& Pic) : Original(Pic), View(QSize(200, 150)), Doc(&View, Source(Pic)) {
        // Reports 8 GiB of free memory so that the brushes' memory checks never refuse work in the
        // tests; the destructor puts back an empty provider.
        SetAvailableMemoryProvider([] { return int64_t{8} << 30; });
        Doc.FSrcBmp = Pic;
        Doc.FSrcBmp.SetDrawMode(dmOpaque);
        Doc.FOriBmp = Pic;
        Doc.InitBitmap();
        Doc.FUndoDT = &Undo;
        Doc.FActionDT = &Actions;
        // Records the starting picture as the first undo state, which every later UndoCount and
        // Undo in these tests measures against.
        Doc.SaveUndoFirst();
        Doc.SetControlMode(cmEffectDraw);
    }
    ~TBrushDoc() { SetAvailableMemoryProvider({}); }
    static TImageDrawSource Source(const TBitmap32& Pic) {
        TImageDrawSource s;
        s.W = Pic.Width();
        s.H = Pic.Height();
        return s;
    }
    // One stroke as the window makes it: press, moves, release with an
    // undo state taken at the release.
    void Stroke(std::initializer_list<QPoint> Points, TShiftState Shift = ssLeft) {
        bool first = true;
        for (QPoint p : Points) {
            if (first) B.EffectDrawPrepare(Shift, p.x(), p.y());
            B.EffectDrawDo(true, Shift, p.x(), p.y());
            first = false;
        }
        B.EffectDrawEnd();
        // The state saved here is what the run-wide tests count; some brushes add nothing at this
        // point until EffectDrawOver.
        Doc.SaveUndo();
    }
    void Start(TEffectMode Mode, int Radius, int Value) {
        Doc.FEffectMode = Mode;
        B.FEffectDrawRadius = Radius;
        B.EffectDrawBegin(Value);
    }
    TBitmap32 Original;
    TNullImageView View;
    TImageDraw Doc;
    TDataTable Undo;
    TDataTable Actions;
    TEffectBrushes B{Doc};
};

// Peak is the strength a brush gives its dab centre; values above 255 show that some brushes
// overshoot full strength.
struct TPeakCase {
    TEffectMode Mode;
    bool Erase;
    int Radius;
    int Peak;
};

} // namespace

TEST(EffectBrushes, ConeCentreTakesThePeakOfEachBrush) {
    const TPeakCase cases[] = {
        {emMosaic, false, 10, 255},     {emBlurring, false, 10, 255},   {emSharpening, false, 10, 255},
        {emBokeh, false, 10, 60},       {emBokeh, true, 10, 255},       {emColoring, false, 10, 100},
        {emColoring, true, 10, 100},    {emColorize, false, 10, 100},   {emColorDodge, false, 10, 100},
        {emColorBurn, false, 10, 100},  {emSaturation, false, 10, 100}, {emSaturation, true, 10, 100},
        {emRedEye, false, 12, 510},     {emRedEye, false, 5, 1275},     {emMosaic, true, 10, 255},
    };
    for (const TPeakCase& c : cases) {
        TBrushDoc d(Picture(60, 50));
        // Colorize takes a colour as its value (green) and saturation a signed amount; every other
        // brush gets the plain strength 8.
        const int value = c.Mode == emColorize ? 0x00FF00 : c.Mode == emSaturation ? -80 : 8;
        d.Start(c.Mode, c.Radius, value);
        // Make the picture differ from where an eraser takes pixels.
        if (c.Erase) d.Stroke({{30, 25}});
        d.B.FEffectDrawErase = c.Erase;
        EXPECT_EQ(d.B.EffectDrawPeak(), c.Peak) << c.Mode;
        // Erasing blends toward FSrcBmp_T2 and painting toward FSrcBmp_T; the centre pixel of
        // either is read before the dab.
        const TBitmap32& from = c.Erase ? d.Doc.FSrcBmp_T2 : d.Doc.FSrcBmp_T;
        const TColor32 before = d.Doc.FSrcBmp.Pixel(30, 25), source = from.Pixel(30, 25);
        // One pixel beyond the radius, to check that the dab does not reach past its rim.
        const TColor32 outside = d.Doc.FSrcBmp.Pixel(30 + c.Radius + 1, 25);
        d.Stroke({{30, 25}});
        const TColor32 after = d.Doc.FSrcBmp.Pixel(30, 25);
        // Peaks above 255 clamp to full strength; with peak 100, before 200 and source 0, a red of
        // 200 - 200 * 100 / 255 = 122 is expected, give or take 2.
        const int a = std::min(c.Peak, 255);
        for (int s : {0, 8, 16}) {
            const int expect = Channel(before, s) + (Channel(source, s) - Channel(before, s)) * a / 255;
            EXPECT_NEAR(Channel(after, s), expect, 2) << "mode " << c.Mode << " erase " << c.Erase << " shift " << s;
        }
        // Only colour channels blend; alpha keeps its value.
        EXPECT_EQ(after >> 24, before >> 24);
        EXPECT_EQ(d.Doc.FSrcBmp.Pixel(30 + c.Radius + 1, 25), outside) << c.Mode;
        d.B.EffectDrawOver(false);
    }
}

TEST(EffectBrushes, ConeFallsOffTowardTheRim) {
    // A black picture under a pure white target makes each dab pixel's red channel equal the
    // strength the cone gives it there.
    TBrushDoc d(TBitmap32(60, 60, 0xFF000000u));
    d.Doc.FSrcBmp.FillRectS(QRect(0, 0, 60, 60), 0xFF000000u);
    d.Start(emColorDodge, 20, 100);
    d.Doc.FSrcBmp_T.Clear(0xFFFFFFFFu); // paint pure white, so the alpha shows as the grey level
    d.Stroke({{30, 30}});
    // Starting above 255 lets the first sample pass; samples every 4 pixels from the centre must
    // then fall strictly.
    int last = 256;
    for (int x = 30; x < 50; x += 4) {
        const int v = Channel(d.Doc.FSrcBmp.Pixel(x, 30), 16);
        EXPECT_LT(v, last) << x;
        last = v;
    }
    // 20 pixels out is the rim of the radius 20 dab, where nothing is painted.
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(50, 30), 0xFF000000u);
    EXPECT_NEAR(Channel(d.Doc.FSrcBmp.Pixel(30, 30), 16), 100, 1);
}

TEST(EffectBrushes, DabsAreThrottled) {
    struct Case {
        TEffectMode Mode;
        QPoint Move;
        bool Paints;
    };
    // Per the cases, mosaic paints again after a move of 2 along an axis but not after (1, 1), and
    // blurring needs 4, so even (3, 3) is too small.
    const Case cases[] = {
        {emMosaic, {1, 1}, false}, {emMosaic, {2, 0}, true},  {emMosaic, {0, -2}, true},
        {emBlurring, {3, 3}, false}, {emBlurring, {-3, 2}, false}, {emBlurring, {4, 0}, true},
        {emSaturation, {0, 4}, true},
    };
    for (const Case& c : cases) {
        TBrushDoc d(Picture(80, 60));
        d.Start(c.Mode, 10, c.Mode == emSaturation ? 100 : 6);
        d.B.EffectDrawDo(true, ssLeft, 40, 30);
        // Put the pixel where only the second dab's rim reaches back, so the
        // second dab shows.
        const QPoint probe = QPoint(40, 30) + c.Move * 2;
        d.Doc.FSrcBmp.SetPixel(probe.x(), probe.y(), 0xFF0000FFu);
        d.B.EffectDrawDo(true, ssLeft, 40 + c.Move.x(), 30 + c.Move.y());
        EXPECT_EQ(d.Doc.FSrcBmp.Pixel(probe.x(), probe.y()) != 0xFF0000FFu, c.Paints)
            << c.Mode << " " << c.Move.x() << "," << c.Move.y();
        d.B.EffectDrawEnd();
        d.B.EffectDrawOver(false);
    }
}

TEST(EffectBrushes, EraserBringsBackWhatTheBrushErasesTo) {
    struct Case {
        TEffectMode Mode;
        int Value;
        bool FullPeak; // the dab centre takes the original at once
    };
    // FullPeak marks brushes whose peak is 255, so one erase dab restores the original exactly at
    // its centre.
    const Case cases[] = {
        {emMosaic, 10, true},      {emBlurring, 10, true},    {emSharpening, 5, true}, {emColorize, 0x0000FF, false},
        {emColorDodge, 80, false}, {emColorBurn, 80, false}, {emSaturation, 90, false},
    };
    for (const Case& c : cases) {
        TBrushDoc d(Picture(80, 60));
        d.Start(c.Mode, 12, c.Value);
        d.Stroke({{40, 30}, {48, 30}});
        const TBitmap32 painted = d.Doc.FSrcBmp;
        ASSERT_FALSE(painted == d.Original) << c.Mode;
        d.B.FEffectDrawErase = true;
        d.Stroke({{40, 30}, {48, 30}});
        if (c.FullPeak) {
            EXPECT_EQ(d.Doc.FSrcBmp.Pixel(40, 30), d.Original.Pixel(40, 30)) << c.Mode;
        }
        // Every pixel moves toward the original, never away, and the
        // difference as a whole shrinks: by half with a full peak, by a
        // good part with the gentle peak of 100.
        int64_t before = 0, after = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x)
                for (int s : {0, 8, 16}) {
                    const int o = Channel(d.Original.Pixel(x, y), s);
                    const int p = std::abs(Channel(painted.Pixel(x, y), s) - o);
                    const int e = std::abs(Channel(d.Doc.FSrcBmp.Pixel(x, y), s) - o);
                    // A slack of 1 absorbs rounding, so no channel may move away from the
                    // original.
                    ASSERT_LE(e, p + 1) << c.Mode << " at " << x << "," << y;
                    before += p;
                    after += e;
                }
        // With a full peak the total difference must fall below half (after * 20 < before * 10);
        // otherwise below 10/12 of what it was.
        EXPECT_LT(after * (c.FullPeak ? 20 : 12), before * 10) << c.Mode;
        d.B.EffectDrawOver(false);
    }
}

TEST(EffectBrushes, LeavingBokehOrColouringWithoutPaintingRollsBack) {
    struct Case {
        TEffectMode Mode;
        int ReBegins;
    };
    // Bokeh and colouring change the whole picture in EffectDrawBegin; ReBegin redoes that with a
    // new value and each such call leaves one temporary undo state.
    for (const Case c : {Case{emBokeh, 0}, Case{emBokeh, 2}, Case{emColoring, 0}}) {
        TBrushDoc d(Picture(50, 40));
        const int undoCount = d.Doc.UndoCount(), undoIndex = d.Doc.UndoIndex();
        d.Start(c.Mode, 10, 6);
        for (int i = 0; i < c.ReBegins; ++i) d.B.EffectDrawReBegin(10 + i * 5, false);
        EXPECT_FALSE(d.Doc.FSrcBmp == d.Original);
        // Begin leaves one undo state for the prepared picture, plus one for each ReBegin.
        EXPECT_EQ(d.Doc.UndoCount(), undoCount + 1 + c.ReBegins);
        EXPECT_EQ(d.Doc.FUndoTempCount, c.ReBegins);
        // Moving the outline is no stroke.
        d.B.EffectDrawDo(false, 0, 20, 20);
        // Ending a run with no stroke restores the original and removes every state the run added,
        // undo index included.
        d.B.EffectDrawOver(false);
        EXPECT_TRUE(d.Doc.FSrcBmp == d.Original) << c.Mode;
        EXPECT_EQ(d.Doc.UndoCount(), undoCount);
        EXPECT_EQ(d.Doc.UndoIndex(), undoIndex);
        EXPECT_FALSE(d.B.FEffectDrawing);
        EXPECT_TRUE(d.Doc.FSrcBmp_T.Empty());
        // The undo list still works from there.
        d.Doc.Touch(QRect(0, 0, 2, 2));
        d.Doc.FSrcBmp.FillRectS(QRect(0, 0, 2, 2), 0xFF123456u);
        d.Doc.SaveUndo();
        d.Doc.Undo();
        EXPECT_TRUE(d.Doc.FSrcBmp == d.Original);
    }
}

TEST(EffectBrushes, BokehAndColouringKeepTheirStatesOnceAStrokeWasMade) {
    for (TEffectMode m : {emBokeh, emColoring}) {
        TBrushDoc d(Picture(50, 40));
        const int undoCount = d.Doc.UndoCount();
        d.Start(m, 8, 6);
        // Rebuilds the prepared picture by hand: a blur of 6 for bokeh, greyscale for colouring,
        // to match what Begin made.
        TBitmap32 whole = d.Original;
        if (m == emBokeh) ExpBlur(whole, 6);
        else Greyscale(whole);
        EXPECT_TRUE(d.Doc.FSrcBmp == whole) << m;
        d.Stroke({{25, 20}});
        d.B.EffectDrawOver(false);
        // One state for the prepared picture and one for the stroke, so two undos return to the
        // original.
        EXPECT_EQ(d.Doc.UndoCount(), undoCount + 2);
        // Away from the stroke the prepared picture stays; under it the
        // original came partly back.
        EXPECT_EQ(d.Doc.FSrcBmp.Pixel(2, 2), whole.Pixel(2, 2));
        EXPECT_NE(d.Doc.FSrcBmp.Pixel(25, 20), whole.Pixel(25, 20));
        d.Doc.Undo();
        EXPECT_TRUE(d.Doc.FSrcBmp == whole);
        d.Doc.Undo();
        EXPECT_TRUE(d.Doc.FSrcBmp == d.Original);
    }
}

TEST(EffectBrushes, RunLeavesOneNamedStatePerStrokeUntilNamesAreCleared) {
    TBrushDoc d(Picture(60, 40));
    const int undoCount = d.Doc.UndoCount();
    d.Start(emBlurring, 8, 5);
    d.Stroke({{10, 10}, {20, 10}, {30, 12}});
    const TBitmap32 afterOne = d.Doc.FSrcBmp;
    d.Stroke({{40, 30}, {44, 30}});
    const TBitmap32 afterTwo = d.Doc.FSrcBmp;
    d.B.EffectDrawOver(false);
    ASSERT_EQ(d.Doc.UndoCount(), undoCount + 2);
    for (int i = undoCount; i < d.Doc.UndoCount(); ++i)
        EXPECT_EQ(d.Undo.Items(i)->Items(UndoCell::Name)->RawText(), EffectDrawStateName);
    d.Doc.ClearUndoStateName(EffectDrawStateName);
    for (int i = 0; i < d.Doc.UndoCount(); ++i) EXPECT_TRUE(d.Undo.Items(i)->Items(UndoCell::Name)->RawText().isEmpty());
    d.Doc.Undo();
    EXPECT_TRUE(d.Doc.FSrcBmp == afterOne);
    d.Doc.Undo();
    EXPECT_TRUE(d.Doc.FSrcBmp == d.Original);
    d.Doc.Redo();
    d.Doc.Redo();
    EXPECT_TRUE(d.Doc.FSrcBmp == afterTwo);
}

TEST(EffectBrushes, HighlighterMultipliesAndTakesOneStatePerRun) {
    TBitmap32 pic(60, 40, 0xFFFFFFFFu);
    pic.FillRectS(QRect(30, 0, 30, 40), 0xFF808080u);
    TBrushDoc d(pic);
    const int undoCount = d.Doc.UndoCount();
    d.Doc.FEffectDrawColor = 0x00FFFF; // yellow as a TColor
    // Together with the yellow colour this gives the multiply highlight checked below.
    d.B.FEffectDrawStyle = 1;
    d.Start(emHighlighter, 4, 0);
    d.B.EffectDrawDo(false, 0, 5, 20);
    d.Stroke({{5, 20}, {25, 20}, {50, 20}});
    // Highlighter strokes add no undo state and leave the document unmodified while the run lasts;
    // only EffectDrawOver adds one state.
    EXPECT_FALSE(d.Doc.Modified());
    d.Stroke({{10, 5}, {10, 35}});
    EXPECT_EQ(d.Doc.UndoCount(), undoCount);
    // Multiply: yellow over white is yellow, over grey a darker yellow.
    auto multiplied = [](TColor32 Base) {
        BlendModeCombine(bmMultiply)(0xFFFFFF00u, Base, 255);
        return Base;
    };
    const TColor32 onWhite = multiplied(0xFFFFFFFFu), onGrey = multiplied(0xFF808080u);
    EXPECT_NEAR(Channel(onGrey, 16), 0x80, 2);
    EXPECT_LE(Channel(onGrey, 0), 2);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(15, 20), onWhite);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(45, 20), onGrey);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(10, 33), onWhite);
    // A second pass over the same place does not darken further.
    d.Stroke({{5, 20}, {50, 20}});
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(45, 20), onGrey);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(45, 10), 0xFF808080u);
    d.B.EffectDrawOver(false);
    EXPECT_EQ(d.Doc.UndoCount(), undoCount + 1);
    d.Doc.Undo();
    EXPECT_TRUE(d.Doc.FSrcBmp == pic);
}

TEST(EffectBrushes, WarpBrushesTakeOneStatePerRun) {
    for (TEffectMode m : {emWarping, emZooming, emTwirling}) {
        TBrushDoc d(Picture(80, 60));
        const int undoCount = d.Doc.UndoCount();
        d.Start(m, 15, 0);
        d.Stroke({{30, 30}, {40, 30}, {45, 35}});
        // Start gave a pressure of 0, so warp strokes move no pixel until ReBegin sets 100.
        EXPECT_TRUE(d.Doc.FSrcBmp == d.Original) << "pressure 0 changes nothing, mode " << m;
        d.B.EffectDrawReBegin(100, false);
        d.Stroke({{30, 30}, {40, 30}, {45, 35}});
        d.Stroke({{30, 30}, {40, 30}, {45, 35}}, ssRight);
        EXPECT_FALSE(d.Doc.FSrcBmp == d.Original) << m;
        // Warp strokes, left or right button, keep their changes in the run; only EffectDrawOver
        // saves one state and releases FImgWarping.
        EXPECT_EQ(d.Doc.UndoCount(), undoCount);
        const TBitmap32 warped = d.Doc.FSrcBmp;
        d.B.EffectDrawOver(false);
        EXPECT_EQ(d.Doc.UndoCount(), undoCount + 1);
        EXPECT_EQ(d.B.FImgWarping, nullptr);
        d.Doc.Undo();
        EXPECT_TRUE(d.Doc.FSrcBmp == d.Original);
        d.Doc.Redo();
        EXPECT_TRUE(d.Doc.FSrcBmp == warped);
    }
}

TEST(EffectBrushes, FlowerRipplesWithinTheWarpRun) {
    TBrushDoc d(Picture(80, 60));
    const int undoCount = d.Doc.UndoCount();
    d.Start(emTwirling, 15, 100);
    d.Stroke({{30, 30}});
    const TBitmap32 twirled = d.Doc.FSrcBmp;
    ASSERT_FALSE(twirled == d.Original);
    // Switches the live warp tool to the flower brush and back to twirl without ending the run.
    d.B.UseFlower(true);
    ASSERT_NE(d.B.FImgWarping, nullptr);
    EXPECT_EQ(d.B.FImgWarping->BrushTool, btFlower);
    d.Stroke({{55, 30}});
    // The flower stroke changed its own place and kept the twirl.
    EXPECT_NE(d.Doc.FSrcBmp.Pixel(58, 27), twirled.Pixel(58, 27));
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(30, 30), twirled.Pixel(30, 30));
    d.B.UseFlower(false);
    EXPECT_EQ(d.B.FImgWarping->BrushTool, btTwirl);
    // A drag with the flower over stripes.
    TBrushDoc s([] {
        TBitmap32 b(300, 200);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) b.SetPixel(x, y, ((x / 3 + y / 5) & 1) ? 0xFF2040C0u : 0xFFF0E020u);
        return b;
    }());
    s.Start(emTwirling, 30, 50);
    s.B.UseFlower(true);
    s.Stroke({{100, 100}, {105, 100}, {110, 100}});
    EXPECT_FALSE(s.Doc.FSrcBmp == s.Original);
    d.B.EffectDrawOver(false);
    EXPECT_EQ(d.Doc.UndoCount(), undoCount + 1);
    d.Doc.Undo();
    EXPECT_TRUE(d.Doc.FSrcBmp == d.Original);
}

TEST(EffectBrushes, StrokesLeavingThePictureAndOddSizesAreSafe) {
    struct Case {
        int W, H, Radius;
        QPoint From, To;
    };
    // A 1 x 1 picture, strokes that start or end off the picture, zero and negative radii, and a
    // radius far above the limit.
    const Case cases[] = {
        {1, 1, 10, {0, 0}, {0, 0}},       {1, 1, 10, {-50, -50}, {80, 80}}, {60, 40, 0, {30, 20}, {40, 20}},
        {60, 40, 10, {55, 20}, {300, 20}}, {60, 40, 5000, {30, 20}, {30, 20}}, {60, 40, -4, {30, 20}, {36, 20}},
    };
    const TEffectMode modes[] = {emMosaic, emBlurring, emSharpening, emBokeh, emColoring, emColorize, emHighlighter,
                                 emWarping, emZooming, emTwirling, emColorDodge, emColorBurn, emSaturation, emRedEye};
    for (const Case& c : cases)
        for (TEffectMode m : modes) {
            TBrushDoc d(Picture(c.W, c.H));
            d.Start(m, c.Radius, 50);
            const TBitmap32 prepared = d.Doc.FSrcBmp;
            d.Stroke({c.From, (c.From + c.To) / 2, c.To});
            // A radius of 0 or -4 paints nothing; comparing with the prepared picture also covers
            // bokeh and colouring, which change the whole picture at Begin.
            if (c.Radius <= 0) {
                EXPECT_TRUE(d.Doc.FSrcBmp == prepared) << m;
            }
            // The radius is limited.
            if (c.Radius == 5000) {
                // A radius of 5000 is cut to MaxEffectDrawRadius, so the dab rectangle is twice
                // that wide.
                EXPECT_EQ(d.Doc.FEffectDrawRect.width(), 2 * MaxEffectDrawRadius);
            }
            // The stroke runs from (55, 20) off the right edge: (58, 20) lies under the first dab,
            // while (40, 20) is 15 pixels from it, beyond radius 10.
            if (c.W == 60 && c.Radius == 10 && m == emBlurring) {
                EXPECT_NE(d.Doc.FSrcBmp.Pixel(58, 20), prepared.Pixel(58, 20));
                EXPECT_EQ(d.Doc.FSrcBmp.Pixel(40, 20), prepared.Pixel(40, 20));
            }
            d.B.EffectDrawOver(false);
            EXPECT_FALSE(d.B.FEffectDrawing);
        }
}
