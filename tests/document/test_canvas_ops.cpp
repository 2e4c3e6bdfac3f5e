// Canvas operations of the document: sizes, margins, crop, turns, flips,
// free rotation, skew, the four-corner transform, flattening; refused input
// leaves the picture as it was; each operation is one undo step.

#include "UndoTestSupport.h"

#include "document/CanvasOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// A picture whose every pixel differs: pixel (x, y) = Code(x, y).
TColor32 Code(int x, int y) { return 0xFF000000u | static_cast<TColor32>(x * 257 + y * 65537 + 11); }

// Writes Code(x, y) into every pixel, then sets the changed flag and calls InitBitmap. Each test
// calls it right after making the document, before adding shapes or saving undo, so any output
// pixel can be traced back to its source position by comparing it with Code.
void PaintCodes(TImageDraw& D) {
    for (int y = 0; y < D.FSrcBmp.Height(); ++y)
        for (int x = 0; x < D.FSrcBmp.Width(); ++x) D.FSrcBmp.SetPixel(x, y, Code(x, y));
    D.FSrcBmpChanged = true;
    D.InitBitmap();
}

// ExtendedCanvas clamps the four margins so that neither side drops below one pixel. In the first
// row, 100 + 10 + 10 gives 120 wide and 100 - 5 + 0 gives 95 high, with the old picture placed at
// (10, -5). In the second row, a left margin of -10 on a 5-wide picture is clamped to -4, leaving
// 1 column.
TEST(CanvasArithmetic, ExtensionClampsAndSizes) {
    const struct {
        // The picture size, then the left, right, top and bottom margins; negative margins cut.
        int W, H, L, R, T, B;
        // The expected offset of the old picture on the new canvas, then the expected new size.
        int EL, ET, EW, EH;
    } cases[] = {
        {100, 100, 10, 10, -5, 0, 10, -5, 120, 95},
        {5, 5, -10, 0, 0, 0, -4, 0, 1, 5},     // left margin clamped to 1 - width
        {5, 5, 0, -10, 0, 0, 0, 0, 1, 5},      // right: size never below 1
        {5, 7, 0, 0, -20, -20, 0, -6, 5, 1},   // top clamped, height 1
        {10, 10, 3, -1, 0, 2, 3, 0, 12, 12},
    };
    for (const auto& c : cases) {
        const TCanvasExtension e = ExtendedCanvas(c.W, c.H, c.L, c.R, c.T, c.B);
        EXPECT_EQ(e.Left, c.EL) << c.L;
        EXPECT_EQ(e.Top, c.ET) << c.T;
        EXPECT_EQ(e.Size, QSize(c.EW, c.EH)) << c.W << "x" << c.H << " " << c.L << "," << c.R << "," << c.T << "," << c.B;
    }
}

// The offset is (new - old) / 2 with C++ integer division. So 99 gives -1 / 2 = 0 rather than -1,
// 98 gives -1, and 131 gives 31 / 2 = 15.
TEST(CanvasArithmetic, CentredOffsetTruncatesTowardZero) {
    const struct {
        int NewW, Dx;
    } cases[] = {{101, 0}, {102, 1}, {98, -1}, {99, 0}, {100, 0}, {90, -5}, {131, 15}};
    for (const auto& c : cases) EXPECT_EQ(CentredOffset(100, 100, c.NewW, 100), QPoint(c.Dx, 0)) << c.NewW;
}

// Each side must lie in 1..65535 and the area must not exceed 10000 * 10000. That is why 65535x1
// passes while 10000x10001 fails on area alone.
TEST(CanvasArithmetic, SizeLimits) {
    EXPECT_TRUE(CanvasSizeAllowed(1, 1));
    EXPECT_TRUE(CanvasSizeAllowed(65535, 1));
    EXPECT_TRUE(CanvasSizeAllowed(10000, 10000));
    EXPECT_FALSE(CanvasSizeAllowed(0, 5));
    EXPECT_FALSE(CanvasSizeAllowed(5, -1));
    EXPECT_FALSE(CanvasSizeAllowed(65536, 1));
    EXPECT_FALSE(CanvasSizeAllowed(10000, 10001));
}

// The first argument is the kept area and the second the area before the crop. The report holds
// only when the area before is above 2,560,000 and less than half of it is kept: 1,299,999 of
// 2,600,000 qualifies, but exactly 1,300,000 does not.
TEST(CanvasArithmetic, CropReportNeedsALargePictureHalved) {
    EXPECT_TRUE(CropRemovedMuch(1000 * 1000, 4000 * 4000));
    EXPECT_FALSE(CropRemovedMuch(10 * 10, 1000 * 1000));
    EXPECT_FALSE(CropRemovedMuch(1280000, 2560000)); // not above 2,560,000
    EXPECT_FALSE(CropRemovedMuch(1300000, 2600000)); // exactly half stays
    EXPECT_TRUE(CropRemovedMuch(1299999, 2600000));
}

// The corners go round the quad in order (0,0), (10,0), (10,10), (0,10). Swapping the last two
// crosses the edges. Collinear points enclose no area, a corner pulled inward makes the quad
// concave, and one NaN coordinate is enough to refuse the set.
TEST(CanvasArithmetic, FoldedCornersAreRecognised) {
    const double sx[4] = {0, 10, 10, 0}, sy[4] = {0, 0, 10, 10};
    EXPECT_TRUE(CornersUnfolded(sx, sy));
    const double bowX[4] = {0, 10, 0, 10}, bowY[4] = {0, 0, 10, 10}; // crossed
    EXPECT_FALSE(CornersUnfolded(bowX, bowY));
    const double flatX[4] = {0, 5, 10, 15}, flatY[4] = {0, 0, 0, 0}; // no area
    EXPECT_FALSE(CornersUnfolded(flatX, flatY));
    const double dentX[4] = {0, 10, 3, 0}, dentY[4] = {0, 0, 3, 10}; // concave
    EXPECT_FALSE(CornersUnfolded(dentX, dentY));
    const double nanX[4] = {0, std::nan(""), 10, 0};
    EXPECT_FALSE(CornersUnfolded(nanX, sy));
}

TEST(CanvasOps, ExtendCanvasPlacesThePictureAndFillsTheMargins) {
    TUndoDoc d(100, 100);
    PaintCodes(d.Doc);
    // The TColor value 0x0000FF comes out as opaque 0xFFFF0000 in the bitmap, as the corner checks
    // below show.
    d.Doc.FDT->Props(DocProp::CanvasColor)->SetValue(0x0000FF); // red TColor
    d.Doc.InitBitmap();
    ASSERT_TRUE(ExtendCanvas(d.Doc, 10, 10, -5, 0));
    ASSERT_EQ(d.Doc.FSrcBmp.Width(), 120);
    ASSERT_EQ(d.Doc.FSrcBmp.Height(), 95);
    EXPECT_EQ(d.Doc.Width(), 120);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(119, 94), 0xFFFF0000u);
    // A left margin of 10 shifts columns right by 10, and a top margin of -5 drops the first five
    // rows. So canvas (10, 0) holds source (0, 5), and (109, 94) holds the last source pixel (99,
    // 99).
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(10, 0), Code(0, 5));
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(109, 94), Code(99, 99));
    // All-zero margins change nothing, and the call reports false.
    EXPECT_FALSE(ExtendCanvas(d.Doc, 0, 0, 0, 0));
}

TEST(CanvasOps, TransparentCanvasMarginsAreTransparentWhite) {
    TUndoDoc d(4, 4);
    // With the transparent property set, the margins get alpha 0 over white. The blank picture
    // itself stays opaque white, starting at x = 2.
    d.Doc.FDT->Props(DocProp::CanvasTransparent)->SetValue(-1);
    d.Doc.InitBitmap();
    ASSERT_TRUE(ExtendCanvas(d.Doc, 2, 0, 0, 0));
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(2, 0), 0xFFFFFFFFu);
}

// The sizes cover a smaller canvas, a larger one and an odd difference. Each pixel must be the
// source pixel at its position minus CentredOffset, or opaque white where that position falls
// outside the 8x6 source.
TEST(CanvasOps, ResizeCanvasCutsOrCentres) {
    for (const QSize s : {QSize(4, 3), QSize(12, 9), QSize(9, 7)}) {
        TUndoDoc d(8, 6);
        PaintCodes(d.Doc);
        ASSERT_TRUE(ResizeCanvas(d.Doc, s.width(), s.height())) << s.width();
        ASSERT_EQ(d.Doc.FSrcBmp.BoundsRect().size(), s);
        const QPoint o = CentredOffset(8, 6, s.width(), s.height());
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x) {
                const int sx = x - o.x(), sy = y - o.y();
                const TColor32 want = sx >= 0 && sy >= 0 && sx < 8 && sy < 6 ? Code(sx, sy) : 0xFFFFFFFFu;
                ASSERT_EQ(d.Doc.FSrcBmp.Pixel(x, y), want) << s.width() << " at " << x << "," << y;
            }
        // Asking again for the current size is refused as a no-op.
        EXPECT_FALSE(ResizeCanvas(d.Doc, s.width(), s.height()));
    }
}

// Reduction, enlargement, odd sizes, a single row and 1x1 are all covered. Every output pixel must
// keep the exact flat colour, so neither the edges nor the rounding may drift.
TEST(CanvasOps, ResizeOfAFlatColourStaysThatColour) {
    const QSize sizes[] = {{50, 30}, {150, 90}, {7, 3}, {333, 1}, {1, 1}, {100, 61}};
    for (const QSize s : sizes) {
        TUndoDoc d(100, 60);
        d.Doc.FSrcBmp.Clear(0xFF3A7BC4u);
        ASSERT_TRUE(ResizeImage(d.Doc, s.width(), s.height())) << s.width();
        ASSERT_EQ(d.Doc.FSrcBmp.BoundsRect().size(), s);
        for (int i = 0; i < s.width() * s.height(); ++i)
            ASSERT_EQ(d.Doc.FSrcBmp.Bits()[i], 0xFF3A7BC4u) << s.width() << "x" << s.height() << " pixel " << i;
    }
}

// Resizing the picture to double its size leaves the shape rectangle in its old coordinates rather
// than scaling it.
TEST(CanvasOps, ResizeKeepsObjectCoordinates) {
    TUndoDoc d(40, 30);
    TImgShape* s = d.Add(shRectangle, QRect(5, 6, 10, 8));
    ASSERT_TRUE(ResizeImage(d.Doc, 80, 60));
    EXPECT_EQ(s->SRect(), QRect(5, 6, 10, 8));
    EXPECT_FALSE(ResizeImage(d.Doc, 80, 60)); // same size: nothing to do
}

// The sizes include zero, negative values, one side above 65535, an area just over the limit, and
// the int extremes. Both resize calls must refuse all of them, leaving the bitmap and the document
// width as they were.
TEST(CanvasOps, RefusedSizesLeaveThePictureUnchanged) {
    const QSize bad[] = {{0, 5}, {5, 0}, {-3, 5}, {65536, 1}, {1, 70000}, {10000, 10001},
                         {std::numeric_limits<int>::max(), 2}, {std::numeric_limits<int>::min(), 2}};
    for (const QSize s : bad) {
        TUndoDoc d(6, 4);
        PaintCodes(d.Doc);
        const TBitmap32 before = d.Doc.FSrcBmp;
        EXPECT_FALSE(ResizeImage(d.Doc, s.width(), s.height())) << s.width() << "x" << s.height();
        EXPECT_FALSE(ResizeCanvas(d.Doc, s.width(), s.height())) << s.width() << "x" << s.height();
        EXPECT_EQ(d.Doc.FSrcBmp, before);
        EXPECT_EQ(d.Doc.Width(), 6);
    }
    TUndoDoc d(6, 4);
    const TBitmap32 before = d.Doc.FSrcBmp;
    // The margins below push a side past 65535; the pair of int maxima would also overflow an int
    // sum. All must be refused without touching the pixels.
    EXPECT_FALSE(ExtendCanvas(d.Doc, 70000, 0, 0, 0));
    EXPECT_FALSE(ExtendCanvas(d.Doc, std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 0, 0));
    EXPECT_FALSE(ExtendCanvas(d.Doc, 0, 0, 0, 40000 * 3));
    EXPECT_EQ(d.Doc.FSrcBmp, before);
}

// Each case names an operation, its output size and a map from output pixel to source pixel. Mode
// 0 turns left and mode 1 turns right. Modes 2 and 7 both give the half turn, and flip modes 0 and
// 1 mirror horizontally and vertically.
TEST(CanvasOps, QuarterTurnsAndFlipsArePixelExact) {
    constexpr int W = 5, H = 3;
    const struct {
        const char* Name;
        std::function<void(TImageDraw&)> Op;
        int OutW, OutH;
        // Source pixel of output pixel (x, y).
        std::function<QPoint(int, int)> From;
    } cases[] = {
        {"left", [](TImageDraw& D) { Rotate(D, 0); }, H, W, [](int x, int y) { return QPoint(W - 1 - y, x); }},
        {"right", [](TImageDraw& D) { Rotate(D, 1); }, H, W, [](int x, int y) { return QPoint(y, H - 1 - x); }},
        {"half", [](TImageDraw& D) { Rotate(D, 2); }, W, H, [](int x, int y) { return QPoint(W - 1 - x, H - 1 - y); }},
        {"half other", [](TImageDraw& D) { Rotate(D, 7); }, W, H,
         [](int x, int y) { return QPoint(W - 1 - x, H - 1 - y); }},
        {"mirror", [](TImageDraw& D) { Flip(D, 0); }, W, H, [](int x, int y) { return QPoint(W - 1 - x, y); }},
        {"upside down", [](TImageDraw& D) { Flip(D, 1); }, W, H, [](int x, int y) { return QPoint(x, H - 1 - y); }},
    };
    for (const auto& c : cases) {
        TUndoDoc d(W, H);
        PaintCodes(d.Doc);
        TImgShape* s = d.Add(shRectangle, QRect(1, 1, 2, 1));
        int done = 0;
        // Every report from the operation must carry pmTransform and a false flag.
        d.Doc.OnProcessingDone = [&](TImageDraw*, TProcessingMode m, bool b) {
            EXPECT_EQ(m, pmTransform);
            EXPECT_FALSE(b);
            ++done;
        };
        c.Op(d.Doc);
        ASSERT_EQ(d.Doc.FSrcBmp.Width(), c.OutW) << c.Name;
        ASSERT_EQ(d.Doc.FSrcBmp.Height(), c.OutH) << c.Name;
        EXPECT_EQ(d.Doc.Width(), c.OutW) << c.Name;
        for (int y = 0; y < c.OutH; ++y)
            for (int x = 0; x < c.OutW; ++x) {
                const QPoint p = c.From(x, y);
                ASSERT_EQ(d.Doc.FSrcBmp.Pixel(x, y), Code(p.x(), p.y())) << c.Name << " at " << x << "," << y;
            }
        // Turns and flips move pixels only; the shape keeps its rectangle.
        EXPECT_EQ(s->SRect(), QRect(1, 1, 2, 1)) << c.Name;
        EXPECT_TRUE(d.Doc.Changed());
    }
}

// The frame starts at (4, 5) and is 10x6, so output (x, y) must be Code(x + 4, y + 5). The object
// at (8, 9) shifts by the frame origin to (4, 4).
TEST(CanvasOps, CropToTheFrameMovesObjectsAndReports) {
    TUndoDoc d(20, 16);
    PaintCodes(d.Doc);
    TImgShape* obj = d.Add(shRectangle, QRect(8, 9, 3, 3));
    d.Add(shCrop, QRect(4, 5, 10, 6));
    ASSERT_TRUE(d.Doc.CropExists());
    ASSERT_TRUE(CropEnabled(d.Doc));
    std::vector<std::pair<TProcessingMode, bool>> reports;
    d.Doc.OnProcessingDone = [&](TImageDraw*, TProcessingMode m, bool b) { reports.emplace_back(m, b); };
    ASSERT_TRUE(Crop(d.Doc));
    ASSERT_EQ(d.Doc.FSrcBmp.BoundsRect(), QRect(0, 0, 10, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(d.Doc.FSrcBmp.Pixel(x, y), Code(x + 4, y + 5));
    EXPECT_EQ(obj->SRect(), QRect(4, 4, 3, 3));
    // Exactly one pmCrop report is made. Its flag is false, because a 20x16 picture is far below
    // the area at which CropRemovedMuch can hold.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, pmCrop);
    EXPECT_FALSE(reports[0].second); // a small picture
}

TEST(CanvasOps, CropFrameOutsideThePictureIsRefused) {
    TUndoDoc d(20, 16);
    const TBitmap32 before = d.Doc.FSrcBmp;
    // With neither a crop frame nor a selection, cropping is disabled and Crop is refused.
    EXPECT_FALSE(CropEnabled(d.Doc)); // no frame, no selection
    EXPECT_FALSE(Crop(d.Doc));
    // A frame lying wholly outside the 20x16 picture leaves nothing to keep, so cropping stays
    // disabled.
    d.Add(shCrop, QRect(30, 30, 5, 5));
    EXPECT_FALSE(CropEnabled(d.Doc));
    EXPECT_FALSE(Crop(d.Doc));
    EXPECT_EQ(d.Doc.FSrcBmp, before);
}

TEST(CanvasOps, CropPartlyOutsideIsCutToThePicture) {
    TUndoDoc d(20, 16);
    PaintCodes(d.Doc);
    // The frame is intersected with the picture: x from -5..5 becomes 0..5, and y from 10..30
    // becomes 10..16. That gives 5x6, starting at source (0, 10).
    d.Add(shCrop, QRect(-5, 10, 10, 20));
    ASSERT_TRUE(Crop(d.Doc));
    EXPECT_EQ(d.Doc.FSrcBmp.BoundsRect(), QRect(0, 0, 5, 6));
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(0, 0), Code(0, 10));
}

TEST(CanvasOps, RotateByAnAngle) {
    {
        TUndoDoc d(9, 5);
        PaintCodes(d.Doc);
        const TBitmap32 before = d.Doc.FSrcBmp;
        // A zero angle and a whole number of turns both leave the pixels byte-identical.
        ASSERT_TRUE(EffectDoRotate(d.Doc, 0));
        EXPECT_EQ(d.Doc.FSrcBmp, before);
        ASSERT_TRUE(EffectDoRotate(d.Doc, 360 * 1000)); // whole turns
        EXPECT_EQ(d.Doc.FSrcBmp, before);
    }
    {
        TUndoDoc d(9, 5);
        PaintCodes(d.Doc);
        TBitmap32 left = d.Doc.FSrcBmp;
        left.Rotate270();
        // A positive angle matches TBitmap32::Rotate270.
        ASSERT_TRUE(EffectDoRotate(d.Doc, 90)); // counter-clockwise on screen
        EXPECT_EQ(d.Doc.FSrcBmp, left);
    }
    {
        // 45 degrees: the bounds rounded outward, corners transparent.
        TUndoDoc d(20, 20);
        ASSERT_TRUE(EffectDoRotate(d.Doc, 45));
        // Half diagonal 14.14 around the centre 10: from -5 to 25 outward.
        const int side = static_cast<int>(std::ceil(10 + 10 * std::sqrt(2.0)) - std::floor(10 - 10 * std::sqrt(2.0)));
        EXPECT_EQ(d.Doc.FSrcBmp.Width(), side);
        EXPECT_EQ(d.Doc.FSrcBmp.Height(), side);
        EXPECT_EQ(d.Doc.FSrcBmp.Pixel(0, 0) >> 24, 0u);
        EXPECT_EQ(d.Doc.FSrcBmp.Pixel(side / 2, side / 2), 0xFFFFFFFFu);
    }
}

TEST(CanvasOps, RotateRefusesAnglesWithoutAValue) {
    // Angles with no finite value are refused, and the pixels stay as they were.
    for (float a : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
        TUndoDoc d(6, 4);
        PaintCodes(d.Doc);
        const TBitmap32 before = d.Doc.FSrcBmp;
        EXPECT_FALSE(EffectDoRotate(d.Doc, a));
        EXPECT_EQ(d.Doc.FSrcBmp, before);
    }
    TUndoDoc d(6, 4);
    // Any turn of a 6x4 picture fits within its 7.2-pixel diagonal about the centre. Those bounds
    // round outward to at most 8.
    ASSERT_TRUE(EffectDoRotate(d.Doc, 3.0e38f)); // huge but finite: some turn, bounded size
    EXPECT_LE(d.Doc.FSrcBmp.Width(), 8);
    EXPECT_LE(d.Doc.FSrcBmp.Height(), 8);
}

TEST(CanvasOps, RotateStartsFromTheDialogSnapshot) {
    TUndoDoc d(9, 5);
    PaintCodes(d.Doc);
    // The second rotation shows that EffectDoRotate starts from FSrcBmp_T each time. A zero angle
    // therefore returns the snapshot instead of keeping the 30-degree result.
    d.Doc.FSrcBmp_T = d.Doc.FSrcBmp;
    ASSERT_TRUE(EffectDoRotate(d.Doc, 30));
    ASSERT_TRUE(EffectDoRotate(d.Doc, 0)); // again from the snapshot, not from the turned picture
    EXPECT_EQ(d.Doc.FSrcBmp, d.Doc.FSrcBmp_T);
}

// The skew is in percent of the other side: 100 % on a height of 20 adds 20 columns, and 50 % adds
// 10. Vertical 50 % on a width of 30 adds 15 rows, and negative shears widen by the same amount.
TEST(CanvasOps, SkewWidensByTheHeight) {
    const struct {
        int SkewX, SkewY, W, H;
    } cases[] = {{100, 0, 30 + 20, 20}, {-100, 0, 50, 20}, {0, 0, 30, 20}, {50, 0, 40, 20}, {0, 50, 30, 35}, {0, -50, 30, 35}};
    for (const auto& c : cases) {
        TUndoDoc d(30, 20);
        ASSERT_TRUE(EffectDoSkew(d.Doc, c.SkewX, c.SkewY));
        EXPECT_EQ(d.Doc.FSrcBmp.Width(), c.W) << c.SkewX << "," << c.SkewY;
        EXPECT_EQ(d.Doc.FSrcBmp.Height(), c.H) << c.SkewX << "," << c.SkewY;
    }
    // Leftward and upward shears keep the picture in view: its middle stays opaque.
    TUndoDoc d(30, 20);
    ASSERT_TRUE(EffectDoSkew(d.Doc, 0, -50));
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(15, 17) >> 24, 0xFFu);
    TUndoDoc huge(30, 20);
    // A skew whose width would overflow is refused, and the width stays 30.
    EXPECT_FALSE(EffectDoSkew(huge.Doc, std::numeric_limits<int>::max(), 0));
    EXPECT_EQ(huge.Doc.FSrcBmp.Width(), 30);
}

// The corners are fractions of the picture, going top-left, top-right, bottom-right, bottom-left.
// They are followed by horizontal and vertical scale in percent; the unit square at 100 %
// reproduces the source.
TEST(CanvasOps, TransformWithCornersInPlaceChangesNothing) {
    TUndoDoc d(12, 7);
    PaintCodes(d.Doc);
    const TBitmap32 before = d.Doc.FSrcBmp;
    ASSERT_TRUE(EffectDoTransform(d.Doc, 0, 0, 1, 0, 1, 1, 0, 1, 100, 100));
    EXPECT_EQ(d.Doc.FSrcBmp, before);
}

TEST(CanvasOps, TransformKeepsTheMarginAndScales) {
    {
        TUndoDoc d(100, 50);
        // Left corners at x = 10 and 20: 90 wide shape plus the 10-pixel margin.
        ASSERT_TRUE(EffectDoTransform(d.Doc, 0.1f, 0, 1, 0, 1, 1, 0.2f, 1, 100, 100));
        EXPECT_EQ(d.Doc.FSrcBmp.Width(), 100);
        EXPECT_EQ(d.Doc.FSrcBmp.Height(), 50);
        // Column 2 lies left of both left corners, so it is transparent margin. The middle of the
        // shape is opaque white.
        EXPECT_EQ(d.Doc.FSrcBmp.Pixel(2, 25) >> 24, 0u);
        EXPECT_EQ(d.Doc.FSrcBmp.Pixel(50, 25), 0xFFFFFFFFu);
    }
    {
        TUndoDoc d(100, 50);
        // Scales of 50 % and 200 % turn 100x50 into 50x100.
        ASSERT_TRUE(EffectDoTransform(d.Doc, 0, 0, 1, 0, 1, 1, 0, 1, 50, 200));
        EXPECT_EQ(d.Doc.FSrcBmp.Width(), 50);
        EXPECT_EQ(d.Doc.FSrcBmp.Height(), 100);
    }
}

// The cases are crossed corners, all corners on one point, a zero scale, a negative scale, a width
// far beyond the limit, and a NaN corner. Each must be refused with the pixels unchanged.
TEST(CanvasOps, TransformRefusesFoldedOrUnboundedCorners) {
    const struct {
        float C[8];
        int Sx, Sy;
    } cases[] = {
        {{0, 0, 1, 0, 0, 1, 1, 1}, 100, 100},              // crossed
        {{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, 100, 100}, // one point
        {{0, 0, 1, 0, 1, 1, 0, 1}, 0, 100},                 // no scale
        {{0, 0, 1, 0, 1, 1, 0, 1}, 100, -5},
        {{0, 0, 1e9f, 0, 1e9f, 1, 0, 1}, 100, 100},         // far too large
        {{0, 0, std::numeric_limits<float>::quiet_NaN(), 0, 1, 1, 0, 1}, 100, 100},
    };
    for (const auto& c : cases) {
        TUndoDoc d(10, 8);
        PaintCodes(d.Doc);
        const TBitmap32 before = d.Doc.FSrcBmp;
        EXPECT_FALSE(EffectDoTransform(d.Doc, c.C[0], c.C[1], c.C[2], c.C[3], c.C[4], c.C[5], c.C[6], c.C[7], c.Sx, c.Sy));
        EXPECT_EQ(d.Doc.FSrcBmp, before);
    }
}

TEST(CanvasOps, FlattenPaintsObjectsIntoThePictureAndDeletesThem) {
    TUndoDoc d(20, 20);
    TImgShape* a = d.Add(shHLRect, QRect(2, 2, 4, 4));
    // These shapes multiply, so black over the white picture changes the pixels they cover.
    a->SetFillColor(0x000000); // black multiplies white to black
    a->SetOpacity(255);
    TImgShape* b = d.Add(shHLRect, QRect(10, 10, 4, 4));
    b->SetFillColor(0x000000);
    b->SetOpacity(255);
    d.SelectOnly(a);
    d.Doc.AddSelectedId(a->Id());
    // With false, only the selected shape a is painted in and deleted; b stays as an object, and
    // its area stays white. With true, the remaining shape is flattened as well.
    Flatten(d.Doc, false);
    EXPECT_EQ(d.Doc.ShapeCount(), 1);
    EXPECT_NE(d.Doc.FSrcBmp.Pixel(3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(11, 11), 0xFFFFFFFFu);
    Flatten(d.Doc, true);
    EXPECT_EQ(d.Doc.ShapeCount(), 0);
    EXPECT_NE(d.Doc.FSrcBmp.Pixel(11, 11), 0xFFFFFFFFu);
}

// Each operation followed by an undo state: undo shows the state before,
// redo the state after.
TEST(CanvasOps, EachOperationIsOneUndoStep) {
    // Each case runs one canvas operation. Ops that move the picture origin then shift the shapes
    // by that origin: the canvas case by CentredOffset(24, 14, 30, 10) = (3, -2), the margins case
    // by (10, -5). The crop case also removes the frame it used.
    const struct {
        const char* Name;
        std::function<void(TUndoDoc&)> Op;
    } cases[] = {
        {"resize", [](TUndoDoc& d) { ResizeImage(d.Doc, 17, 9); }},
        {"canvas", [](TUndoDoc& d) {
             ResizeCanvas(d.Doc, 30, 10);
             d.Doc.ResetShapeLocation(3, -2);
         }},
        {"margins", [](TUndoDoc& d) {
             ExtendCanvas(d.Doc, 10, 10, -5, 0);
             d.Doc.ResetShapeLocation(10, -5);
         }},
        {"crop", [](TUndoDoc& d) {
             d.Add(shCrop, QRect(2, 2, 8, 5));
             Crop(d.Doc);
             d.Doc.DeleteCropShape();
         }},
        {"turn", [](TUndoDoc& d) { Rotate(d.Doc, 1); }},
        {"flip", [](TUndoDoc& d) { Flip(d.Doc, 1); }},
        {"angle", [](TUndoDoc& d) { EffectDoRotate(d.Doc, 17); }},
        {"skew", [](TUndoDoc& d) { EffectDoSkew(d.Doc, 40, 0); }},
        {"corners", [](TUndoDoc& d) { EffectDoTransform(d.Doc, 0.1f, 0, 0.9f, 0.1f, 1, 1, 0, 0.8f, 120, 90); }},
        {"flatten", [](TUndoDoc& d) { Flatten(d.Doc, true); }},
    };
    for (const auto& c : cases) {
        TUndoDoc d(24, 14);
        PaintCodes(d.Doc);
        d.Add(shRectangle, QRect(3, 4, 6, 5));
        // Saving first makes the starting state its own undo entry. The count taken after it lets
        // the check below demand exactly one more entry per operation.
        d.Doc.SaveUndo();
        const TShown before = d.Shown();
        const int states = d.Doc.UndoCount();
        c.Op(d);
        d.Doc.SaveUndo();
        EXPECT_EQ(d.Doc.UndoCount(), states + 1) << c.Name;
        const TShown after = d.Shown();
        ASSERT_FALSE(after == before) << c.Name;
        // Undo must bring back both the shown state and the document width, and redo must restore
        // the changed state. This covers ops that change the picture size.
        d.Doc.Undo();
        EXPECT_EQ(d.Shown(), before) << c.Name;
        EXPECT_EQ(d.Doc.Width(), before.Background.Width()) << c.Name;
        d.Doc.Redo();
        EXPECT_EQ(d.Shown(), after) << c.Name;
        EXPECT_EQ(d.Doc.Width(), after.Background.Width()) << c.Name;
    }
}

} // namespace
