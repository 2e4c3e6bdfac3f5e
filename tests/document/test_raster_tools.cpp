// Pencil, eraser, brush and clone stamp strokes on the background: what a
// stroke paints, the Shift axis lock, the spacing of brush dabs, the clone
// offset, and that a stroke is one undo step keeping only what it covered.

#include "UndoTestSupport.h"

#include "document/RasterTools.h"
#include "document/UndoRedo.h"
#include "gfx/Blend.h"

#include <gtest/gtest.h>

#include <vector>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Strokes are given kRed, and the pixels they paint are compared against kRed32.
constexpr TColor kRed = 0x0000FF;        // TColor: blue-green-red
constexpr TColor32 kRed32 = 0xFFFF0000u; // as a pixel
// TPaintDoc's picture starts opaque white, so untouched pixels compare equal to kWhite and
// TBitmap32(W, H, kWhite) stands for the unpainted picture.
constexpr TColor32 kWhite = 0xFFFFFFFFu;

// A pixel of its own for every position, opaque.
TColor32 PatternPixel(int x, int y) {
    // Alpha is always 0xFF, and each channel term is masked to 8 bits so it stays in its own byte.
    // For example, (1, 2) gives red 10, green 11 and blue 2, that is 0xFF0A0B02.
    return 0xFF000000u | (static_cast<uint32_t>(x * 7 + 3) & 0xFFu) << 16 | (static_cast<uint32_t>(y * 5 + 1) & 0xFFu) << 8 |
           (static_cast<uint32_t>(x * y) & 0xFFu);
}

// A stroke's settings, with defaults of an opaque 1-pixel red pencil. Points must hold at least
// one point: the first is the press and the rest are moves.
struct TStroke {
    TProcessBitmapMode Mode = pbmPencil;
    int Width = 1;
    int Opacity = 255;
    TColor Color = kRed;
    int Style = -1;
    bool Shift = false;
    std::vector<QPoint> Points;
};

class TPaintDoc : public TUndoDoc {
public:
    explicit TPaintDoc(int W = 60, int H = 40) : TUndoDoc(W, H) {}

    // Fills the picture with PatternPixel and saves an undo state, so a stroke's undo step returns
    // to this pattern rather than to the white start.
    void Pattern() {
        for (int y = 0; y < Doc.FSrcBmp.Height(); ++y)
            for (int x = 0; x < Doc.FSrcBmp.Width(); ++x) Doc.FSrcBmp.SetPixel(x, y, PatternPixel(x, y));
        Doc.FSrcBmpChanged = true;
        Doc.SetChanged(true);
        Doc.SaveUndo();
    }

    // One stroke the way the window runs it: begin and press, moves with
    // the button held, release.
    void Run(const TStroke& S) {
        // Mode, width and Shift are put on the document before ProcessBitmapBegin, and
        // FLeftMouseDown is true for the press and the moves, as during a real drag.
        Doc.FProcessMode = S.Mode;
        Doc.FProcessWidth = S.Width;
        Doc.FPressSht = S.Shift;
        Doc.FLeftMouseDown = true;
        // front() needs a non-empty Points.
        const QPoint p0 = S.Points.front();
        Doc.ProcessBitmapBegin(p0.x(), p0.y(), S.Opacity, S.Color, S.Style);
        Doc.ProcessBitmap(false, p0.x(), p0.y());
        for (size_t i = 1; i < S.Points.size(); ++i) Doc.ProcessBitmap(true, S.Points[i].x(), S.Points[i].y());
        Doc.FLeftMouseDown = false;
        Doc.ProcessBitmapEnd();
        // Shift is cleared after the stroke, so the next Run has Shift only if its TStroke asks
        // for it.
        Doc.FPressSht = false;
    }

    // Positions whose pixel differs from Before.
    std::vector<QPoint> ChangedFrom(const TBitmap32& Before) const {
        std::vector<QPoint> out;
        for (int y = 0; y < Before.Height(); ++y)
            for (int x = 0; x < Before.Width(); ++x)
                if (Doc.FSrcBmp.Pixel(x, y) != Before.Pixel(x, y)) out.emplace_back(x, y);
        return out;
    }

    // Needs at least one undo item: this is the state pushed by the most recent step.
    const TUndoState& LastState() const { return *UndoStateOf(*Undo.Items(Doc.UndoCount() - 1)); }
};

// A brush catalogue of one row (index 0) with the spacing cells given.
std::unique_ptr<TDataTable> BrushCatalogue(bool Fixed, int Spacing, int Add, const TBitmap32* Shape = nullptr) {
    auto dt = std::make_unique<TDataTable>();
    // Fills a one-row catalogue: the first cell is 0, and the fixed flag (-1 or 0), the spacing
    // and the added step go in the ninth, tenth and eleventh cells. All other cells are empty.
    TRow* r = dt->AddItem(QStringLiteral("0,,,,,,,,%1,%2,%3,,,,,,").arg(Fixed ? "-1" : "0").arg(Spacing).arg(Add));
    // The shape is copied into the row's payload, so the caller's bitmap need not outlive the
    // catalogue.
    if (Shape) r->Payload().Set<TBitmap32>(std::make_unique<TBitmap32>(*Shape));
    return dt;
}

// ---------------------------------------------------------------- pencil

// A stroke at partial opacity that crosses itself has one strength
// everywhere: the single-pass colour over the picture at stroke start.
struct TOverlapCase {
    TProcessBitmapMode Mode;
    int Opacity;
};

class RasterOverlap : public ::testing::TestWithParam<TOverlapCase> {};

TEST_P(RasterOverlap, StrokeCrossingItselfKeepsOneStrength) {
    const TOverlapCase c = GetParam();
    TPaintDoc d;
    auto cat = BrushCatalogue(true, 1, 0);
    // FBrushDT is a plain pointer, so cat must stay alive until the strokes are done.
    d.Doc.FBrushDT = cat.get();
    // Right along y 10, down, left, and up across the first run at x 15.
    d.Run({c.Mode, 3, c.Opacity, kRed, 0, false, {{5, 10}, {30, 10}, {30, 20}, {15, 20}, {15, 3}}});
    const TColor32 once = d.Doc.FSrcBmp.Pixel(6, 11); // painted once
    EXPECT_NE(once, kWhite);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(16, 11), once); // where the stroke crosses itself
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(31, 11), once); // a corner covered by two runs
    // A single blend of red over the white start at the stroke's opacity. A second pass over the
    // same pixel would move it further toward red, which the two checks above rule out.
    EXPECT_EQ(once, BlendRegAlpha(kRed32, kWhite, static_cast<uint32_t>(c.Opacity)));

    // A second stroke starts from the picture as it is: it does build up.
    d.Run({c.Mode, 3, c.Opacity, kRed, 0, false, {{5, 10}, {8, 10}}});
    EXPECT_NE(d.Doc.FSrcBmp.Pixel(6, 11), once);
}

// Pencil and brush, each at two opacities.
INSTANTIATE_TEST_SUITE_P(Cases, RasterOverlap,
                         ::testing::Values(TOverlapCase{pbmPencil, 128}, TOverlapCase{pbmPencil, 30},
                                           TOverlapCase{pbmBrush, 128}, TOverlapCase{pbmBrush, 200}));

TEST(RasterTools, OpaquePencilAndEraserFillTheirSquares) {
    TPaintDoc d;
    // For the pencil, a width-4 dab at (10, 10) fills x 10 to 13 and y 10 to 13, with the press
    // point as its top-left.
    d.Run({pbmPencil, 4, 255, kRed, -1, false, {{10, 10}}});
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(d.Doc.FSrcBmp.Pixel(x, y), x >= 10 && x < 14 && y >= 10 && y < 14 ? kRed32 : kWhite);
    // The eraser sets the alpha byte to zero and leaves the colour bits white. The dab at (13, 12)
    // reaches (14, 13), while (11, 12) and (15, 12) lie outside both dabs.
    d.Run({pbmEraser, 2, 255, kRed, -1, false, {{12, 12}, {13, 12}}});
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(12, 12), 0x00FFFFFFu);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(14, 13), 0x00FFFFFFu);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(11, 12), kRed32);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(15, 12), kWhite);
}

// A 10-by-4 move puts 11 one-pixel dabs down, one per x. For example, x 8 gives 0.4 * 6 = 2.4,
// which rounds to y 4.
TEST(RasterTools, LineWalkPutsOneDabPerStepOfTheLongerAxis) {
    TPaintDoc d;
    d.Run({pbmPencil, 1, 255, kRed, -1, false, {{2, 2}, {12, 6}}});
    // y = Round(0.4 * (x - 2)) + 2 with halves to even.
    const std::vector<QPoint> want{{2, 2}, {3, 2}, {4, 3}, {5, 3}, {6, 4}, {7, 4}, {8, 4}, {9, 5}, {10, 5}, {11, 6}, {12, 6}};
    const std::vector<QPoint> got = d.ChangedFrom(TBitmap32(60, 40, kWhite));
    std::vector<QPoint> sorted = want;
    // Sorted into ChangedFrom's row order: y first, then x.
    std::sort(sorted.begin(), sorted.end(), [](QPoint a, QPoint b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    EXPECT_EQ(got, sorted);
}

// ---------------------------------------------------------------- Shift

struct TLockCase {
    int Dx, Dy;
    // Lock 0 means only the press pixel may change.
    int Lock; // 0 nothing drawn beyond the press, 1 horizontal, 2 vertical
};

class RasterShiftLock : public ::testing::TestWithParam<TLockCase> {};

TEST_P(RasterShiftLock, DragLocksToAnAxisByItsAngle) {
    const TLockCase c = GetParam();
    // 240 by 240 leaves room for drags of about 100 pixels from the centre.
    TPaintDoc d(240, 240);
    d.Doc.ForgetStroke();
    const QPoint down(120, 120);
    // Past the point first, then a wobble: the lock holds.
    d.Run({pbmPencil, 1, 255, kRed, -1, true, {down, down + QPoint(c.Dx, c.Dy), down + QPoint(c.Dx + 3, c.Dy - 2)}});
    const std::vector<QPoint> painted = d.ChangedFrom(TBitmap32(240, 240, kWhite));
    if (c.Lock == 0) {
        EXPECT_EQ(painted, std::vector<QPoint>{down});
        return;
    }
    // The run's length is the farthest the two moves reach along the locked axis. For example,
    // (100, -97) locks horizontally with max(100, 103) = 103, so 104 pixels on row 120.
    const int along = c.Lock == 1 ? std::max(std::abs(c.Dx), std::abs(c.Dx + 3)) : std::max(std::abs(c.Dy), std::abs(c.Dy - 2));
    EXPECT_EQ(static_cast<int>(painted.size()), along + 1);
    for (const QPoint& p : painted) {
        if (c.Lock == 1) ASSERT_EQ(p.y(), down.y()) << p.x();
        else ASSERT_EQ(p.x(), down.x()) << p.y();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RasterShiftLock,
    ::testing::Values(TLockCase{100, -97, 1},  // 44 degrees
                      TLockCase{97, -100, 2},  // 46 degrees
                      TLockCase{-100, 97, 1},  // 224 degrees
                      TLockCase{-97, 100, 2},  // 226 degrees
                      TLockCase{100, 97, 1},   // 316 degrees
                      TLockCase{-97, -100, 2}, // 134 degrees
                      TLockCase{4, -3, 1},     // 5 pixels away: locks
                      TLockCase{3, -4, 2}));

TEST(RasterTools, ShiftDragInsideTheDeadZoneDrawsNothing) {
    TPaintDoc d(40, 40);
    d.Doc.ForgetStroke();
    // Each move stays under 5 pixels from the press, for example (23, 23) at about 4.24 and (16,
    // 18) at about 4.47, so only the press pixel is painted.
    d.Run({pbmPencil, 1, 255, kRed, -1, true, {{20, 20}, {23, 23}, {16, 18}, {24, 21}}});
    EXPECT_EQ(d.ChangedFrom(TBitmap32(40, 40, kWhite)), std::vector<QPoint>{QPoint(20, 20)});
}

TEST(RasterTools, ShiftPressJoinsThePreviousStrokeWithAStraightLine) {
    for (bool shift : {false, true}) {
        TPaintDoc d;
        d.Run({pbmPencil, 1, 255, kRed, -1, false, {{10, 10}, {20, 10}}});
        d.Run({pbmPencil, 1, 255, kRed, -1, shift, {{40, 30}}});
        // With Shift, the press at (40, 30) draws a straight line from the previous stroke's end
        // at (20, 10), and (30, 20) lies on it. Without Shift, only the press pixel is painted.
        EXPECT_EQ(d.Doc.FSrcBmp.Pixel(30, 20), shift ? kRed32 : kWhite);
        EXPECT_EQ(d.Doc.FSrcBmp.Pixel(40, 30), kRed32);
    }
}

// ---------------------------------------------------------------- brush

struct TSpacingCase {
    bool Fixed;
    int Spacing, Add, Width;
    // Step is the dab spacing BrushDabStep must give for Width.
    int Step;
};

class RasterBrushSpacing : public ::testing::TestWithParam<TSpacingCase> {};

TEST_P(RasterBrushSpacing, DabsAlongALineAreAStepApart) {
    const TSpacingCase c = GetParam();
    const TBrushRow row = BrushCatalogueRow(BrushCatalogue(c.Fixed, c.Spacing, c.Add).get(), 0);
    // The cases fit this rule: fixed rows step by Spacing, but at least 1. Other rows step by
    // Width / Spacing + Add, with a divisor below 1 counted as 1. For example, 35 / 4 + 1 = 9 and
    // 35 / 1 + 2 = 37.
    EXPECT_EQ(BrushDabStep(row, c.Width), c.Step);

    // The dabs of a 1-pixel brush with that row's spacing show where each
    // dab went.
    TPaintDoc d(130, 10);
    // A fixed catalogue with the expected step and a 1-pixel brush makes each dab mark exactly one
    // pixel at its own position.
    auto cat = BrushCatalogue(true, c.Step, 0);
    d.Doc.FBrushDT = cat.get();
    // The bend at x 40 is not a multiple of every step (with step 9, dabs fall at 36 and 45). The
    // want list therefore checks that spacing carries across the joint instead of restarting at
    // 40.
    d.Run({pbmBrush, 1, 255, kRed, 0, false, {{0, 5}, {40, 5}, {120, 5}}});
    std::vector<QPoint> want;
    for (int x = 0; x <= 120; x += c.Step) want.emplace_back(x, 5);
    EXPECT_EQ(d.ChangedFrom(TBitmap32(130, 10, kWhite)), want);
    // The dab count equals the number of changed pixels, so no extra dab landed on an already
    // painted pixel.
    EXPECT_EQ(d.Doc.Raster().FDabCount, static_cast<int>(want.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, RasterBrushSpacing,
                         ::testing::Values(TSpacingCase{false, 4, 1, 35, 9}, TSpacingCase{true, 12, 0, 35, 12},
                                           TSpacingCase{false, 10, 0, 35, 3},
                                           TSpacingCase{false, 0, 0, 35, 35},  // divisor 0 counts as 1
                                           TSpacingCase{false, -3, 2, 35, 37}, // so does a negative one
                                           TSpacingCase{true, 0, 0, 35, 1}, TSpacingCase{true, -8, 0, 35, 1}));

TEST(RasterTools, BrushWithoutCatalogueIsASquareDabAQuarterOfItsWidthPlusOneApart) {
    TBrushRow row = BrushCatalogueRow(nullptr, 3);
    EXPECT_EQ(row.Shape, nullptr);
    // Without a catalogue the step is the same as in the first spacing case: 35 / 4 + 1 = 9.
    EXPECT_EQ(BrushDabStep(row, 35), 9);
    TPaintDoc d;
    d.Run({pbmBrush, 6, 255, kRed, 0, false, {{10, 10}}});
    // A 6-wide square dab from (10, 10) covers x and y 10 to 15: 36 pixels, with (15, 15) as its
    // last corner.
    EXPECT_EQ(d.ChangedFrom(TBitmap32(60, 40, kWhite)).size(), 36u);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(15, 15), kRed32);
}

TEST(RasterTools, BrushShapeGivesTheDabItsAlphaAndFlowLimitsEachDab) {
    // Black in the middle 2 x 2 of a white 4 x 4 picture: paints there only.
    TBitmap32 shape(4, 4, kWhite);
    shape.FillRectS(QRect(1, 1, 2, 2), 0xFF000000u);
    auto cat = BrushCatalogue(false, 4, 1, &shape);
    for (int flow : {100, 50}) {
        TPaintDoc d;
        d.Doc.FBrushDT = cat.get();
        d.Doc.FProcessBrushFlow = flow;
        d.Run({pbmBrush, 4, 255, kRed, 0, false, {{10, 10}}});
        // The dab's corners map to white shape pixels and stay unpainted. (11, 11) maps to the
        // black middle.
        EXPECT_EQ(d.Doc.FSrcBmp.Pixel(10, 10), kWhite) << flow;
        EXPECT_EQ(d.Doc.FSrcBmp.Pixel(13, 13), kWhite) << flow;
        const TColor32 mid = d.Doc.FSrcBmp.Pixel(11, 11);
        // White and red both have red 255 and alpha 255, so those bytes do not move. Only green
        // and blue carry the flow: at 50 the green byte lands near 127.
        EXPECT_EQ(mid >> 24, 255u);
        EXPECT_EQ((mid >> 16) & 0xFFu, 255u);
        if (flow == 100) EXPECT_EQ(mid, kRed32);
        else EXPECT_NEAR(static_cast<int>((mid >> 8) & 0xFFu), 127, 1); // halfway from white to red
    }
}

TEST(RasterTools, SoftBrushStyleAddsAMarginAroundTheDab) {
    TPaintDoc d;
    d.Run({pbmBrush, 10, 255, kRed, 1, false, {{20, 15}}});
    // Style 1 adds a margin of 3 on each side, so the width-10 dab becomes 10 + 2 * 3 = 16 square.
    // Its top-left is (20 - 3, 15 - 3) = (17, 12).
    EXPECT_EQ(d.Doc.Raster().FProcessBrushOffset, 3);
    // The margin paints too (a square dab without a catalogue): 16 x 16.
    EXPECT_EQ(d.ChangedFrom(TBitmap32(60, 40, kWhite)).size(), 256u);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(17, 12), kRed32);
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(16, 12), kWhite);
}

// ---------------------------------------------------------------- stamp

TEST(RasterTools, CloneStampCopiesFromTheSourceMovedByTheStrokesTravel) {
    TPaintDoc d(80, 50);
    d.Pattern();
    // Kept before the stroke, so every check compares against the unpainted pattern.
    const TBitmap32 source = d.Doc.FSrcBmp;
    auto cat = BrushCatalogue(true, 1, 0);
    d.Doc.FBrushDT = cat.get();
    d.Doc.SetCloneSource(10, 10);
    // Width 5: the dab's top-left is the pointer less 2; the stroke starts
    // at (40, 20), so (x, y) copies source (x - 30 - 2, y - 10 - 2).
    d.Run({pbmStamp, 5, 255, kRed, 0, false, {{40, 20}, {46, 20}}});
    EXPECT_EQ(d.Doc.FProcessStampStartX, 40);
    EXPECT_EQ(d.Doc.FProcessStampStartY, 20);
    const std::vector<QPoint> painted = d.ChangedFrom(source);
    EXPECT_FALSE(painted.empty());
    // The two dabs from x 40 to 46 sweep an 11-by-5 block. Each pixel in it must equal the source
    // shifted back by (32, 12), and nothing outside it may change.
    for (int y = 20; y < 25; ++y)
        for (int x = 40; x < 51; ++x) ASSERT_EQ(d.Doc.FSrcBmp.Pixel(x, y), source.Pixel(x - 32, y - 12)) << x << "," << y;
    for (const QPoint& p : painted) ASSERT_TRUE(QRect(40, 20, 11, 5).contains(p)) << p.x() << "," << p.y();

    // The next stroke keeps the offset (the start stays)...
    d.Run({pbmStamp, 5, 255, kRed, 0, false, {{60, 40}}});
    // (62, 42) - (32, 12) = (30, 30): the offset from the first stroke's start still holds.
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(62, 42), source.Pixel(30, 30));
    // ...until a new source is taken.
    d.Doc.SetCloneSource(5, 5);
    EXPECT_EQ(d.Doc.FProcessStampStartX, NoPosition);
    d.Run({pbmStamp, 5, 255, kRed, 0, false, {{60, 10}}});
    // The start is forgotten, so the press at (60, 10) sets a new offset. The press pixel copies
    // the source less 2, that is (3, 3).
    EXPECT_EQ(d.Doc.FSrcBmp.Pixel(60, 10), source.Pixel(3, 3));
}

TEST(RasterTools, CloneSourceOffThePictureCopiesNothing) {
    TPaintDoc d;
    d.Pattern();
    const TBitmap32 before = d.Doc.FSrcBmp;
    // The source lies far off the picture, so each dab reads outside it and the picture must stay
    // as it was.
    d.Doc.SetCloneSource(-500, 900);
    d.Run({pbmStamp, 8, 255, kRed, 0, false, {{10, 10}, {30, 20}}});
    EXPECT_EQ(d.Doc.FSrcBmp, before);
}

TEST(RasterTools, StampWithoutSourcePaintsNothingAndLeavesNoUndoStep) {
    TPaintDoc d;
    const int states = d.Doc.UndoCount();
    d.Run({pbmStamp, 8, 255, kRed, 0, false, {{10, 10}, {30, 20}}});
    EXPECT_EQ(d.Doc.FSrcBmp, TBitmap32(60, 40, kWhite));
    // A stroke that changes no pixel must push no undo state.
    EXPECT_EQ(d.Doc.UndoCount(), states);
}

// ---------------------------------------------------------------- undo

struct TUndoCase {
    TProcessBitmapMode Mode;
    int Opacity;
};

class RasterUndo : public ::testing::TestWithParam<TUndoCase> {};

TEST_P(RasterUndo, StrokeIsOneStepKeepingOnlyItsRectangle) {
    const TUndoCase c = GetParam();
    TPaintDoc d;
    d.Pattern();
    auto cat = BrushCatalogue(true, 1, 0);
    d.Doc.FBrushDT = cat.get();
    // Sets a clone source so the stamp case has something to copy.
    d.Doc.SetCloneSource(5, 5);
    const TBitmap32 before = d.Doc.FSrcBmp;
    const int states = d.Doc.UndoCount();
    // Dabs of width 4 from x 10 to 30 on row 12 cover x 10 to 33 and y 12 to 15: QRect(10, 12, 24,
    // 4).
    d.Run({c.Mode, 4, c.Opacity, kRed, 0, false, {{10, 12}, {20, 12}, {30, 12}}});
    const TBitmap32 after = d.Doc.FSrcBmp;
    ASSERT_NE(after, before);

    ASSERT_EQ(d.Doc.UndoCount(), states + 1);
    const TUndoState& st = d.LastState();
    // The step keeps no copy of the whole picture, only patches.
    EXPECT_FALSE(st.SrcBmp);
    QRegion stored;
    int64_t area = 0;
    for (const TPixelPatch& p : st.Patches) {
        stored += p.R;
        area += int64_t{p.R.width()} * p.R.height();
    }
    EXPECT_EQ(stored, QRegion(QRect(10, 12, 24, 4)));
    // The total area equals the region's area, so no two patches overlap.
    EXPECT_EQ(area, 24 * 4); // no pixel kept twice

    // Undo, redo and undo again must round-trip exactly.
    d.Doc.Undo();
    EXPECT_EQ(d.Doc.FSrcBmp, before);
    d.Doc.Redo();
    EXPECT_EQ(d.Doc.FSrcBmp, after);
    d.Doc.Undo();
    EXPECT_EQ(d.Doc.FSrcBmp, before);
}

INSTANTIATE_TEST_SUITE_P(Cases, RasterUndo,
                         ::testing::Values(TUndoCase{pbmPencil, 255}, TUndoCase{pbmPencil, 90}, TUndoCase{pbmEraser, 255},
                                           TUndoCase{pbmBrush, 128}, TUndoCase{pbmStamp, 255}));

TEST(RasterTools, StrokeOutsideThePictureLeavesNoUndoStep) {
    TPaintDoc d;
    const int states = d.Doc.UndoCount();
    // With width 5, every dab lies above y 0, so nothing lands on the picture.
    d.Run({pbmPencil, 5, 255, kRed, -1, false, {{-50, -50}, {-10, -30}, {100, -20}}});
    EXPECT_EQ(d.Doc.FSrcBmp, TBitmap32(60, 40, kWhite));
    EXPECT_EQ(d.Doc.UndoCount(), states);
}

// ---------------------------------------------------------------- bad input

struct TBadCase {
    const char* Name;
    int W, H;
    TProcessBitmapMode Mode;
    int Width;
    std::vector<QPoint> Points;
};

class RasterBadInput : public ::testing::TestWithParam<TBadCase> {};

// Strokes at the edges of what is possible stay inside the picture, and
// undo takes them back exactly.
TEST_P(RasterBadInput, StaysInsideThePictureAndUndoes) {
    const TBadCase c = GetParam();
    TPaintDoc d(c.W, c.H);
    d.Pattern();
    // The divisor 0 makes the brush step width / 1.
    auto cat = BrushCatalogue(false, 0, 0); // divisor 0
    d.Doc.FBrushDT = cat.get();
    d.Doc.SetCloneSource(0, 0);
    const TBitmap32 before = d.Doc.FSrcBmp;
    const int states = d.Doc.UndoCount();
    // A stroke may land nowhere and push no undo state. When it does push one, every patch must
    // lie inside the picture and undo must restore it.
    d.Run({c.Mode, c.Width, 200, kRed, 0, false, c.Points});
    // Widths of 0 and 1 << 30 must be clamped into 1 to kMaxProcessWidth.
    EXPECT_GE(d.Doc.FProcessWidth, 1);
    EXPECT_LE(d.Doc.FProcessWidth, kMaxProcessWidth);
    if (d.Doc.UndoCount() > states) {
        for (const TPixelPatch& p : d.LastState().Patches) EXPECT_TRUE(d.Doc.FSrcBmp.BoundsRect().contains(p.R));
        d.Doc.Undo();
    }
    EXPECT_EQ(d.Doc.FSrcBmp, before) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RasterBadInput,
    ::testing::Values(TBadCase{"one pixel pencil", 1, 1, pbmPencil, 3, {{0, 0}, {5, 5}, {-3, 0}}},
                      TBadCase{"one pixel brush", 1, 1, pbmBrush, 9, {{-4, -4}, {2, 2}}},
                      TBadCase{"one pixel stamp", 1, 1, pbmStamp, 9, {{-4, -4}, {2, 2}}},
                      TBadCase{"one pixel eraser", 1, 1, pbmEraser, 1, {{0, 0}}},
                      TBadCase{"width 0", 30, 20, pbmPencil, 0, {{5, 5}, {25, 15}}},
                      TBadCase{"width beyond range", 30, 20, pbmBrush, 1 << 30, {{5, 5}, {6, 6}}},
                      TBadCase{"leaves the picture", 30, 20, pbmBrush, 6, {{10, 10}, {-400, 900}, {2000000000, -2000000000}}},
                      TBadCase{"far points", 30, 20, pbmPencil, 2, {{-2147483647, 5}, {10, 5}, {2147483647, 2147483647}}}),
    [](const ::testing::TestParamInfo<TBadCase>& i) {
        // Test names may hold only letters, digits and underscores, so the spaces are replaced.
        std::string n = i.param.Name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

// ---------------------------------------------------------------- layers

TEST(RasterTools, TileLayerKeepsTheSourceAsItWasAtFirstUse) {
    TBitmap32 src(150, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 150; ++x) src.SetPixel(x, y, PatternPixel(x, y));
    TTileLayer l;
    // With a source, tiles are made only when first read.
    l.Reset(150, 100, &src);
    EXPECT_EQ(l.TileCount(), 0);
    // Tiles meet at 64 (the read below treats (64, 64) as a tile's corner), so x 60 to 69 and y 60
    // to 69 each cross an edge: four tiles.
    const QRect r(60, 60, 10, 10); // across four tiles
    TBitmap32 a;
    l.Read(r, a);
    EXPECT_EQ(l.TileCount(), 4);
    // The source is overwritten after the tiles were made, so reads from those tiles must still
    // return the old pattern.
    src.FillRectS(QRect(0, 0, 150, 100), kWhite);
    TBitmap32 b;
    l.Read(QRect(64, 64, 64, 36), b); // a tile made above
    EXPECT_EQ(b.Pixel(0, 0), PatternPixel(64, 64));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(a.Pixel(x, y), PatternPixel(60 + x, 60 + y));
    // Written pixels read back; a layer without source starts transparent.
    TTileLayer t;
    // Without a source, unwritten pixels read back as 0.
    t.Reset(150, 100, nullptr);
    TBitmap32 w(70, 3, kRed32);
    // Writes x 50 to 119 and y 1 to 3 across a tile edge. The read starts at (49, 0), so back (0,
    // 1) is just left of the write, (70, 3) is its last pixel, and (71, 3) and (5, 4) are just
    // outside it.
    t.Write(QRect(50, 1, 70, 3), w);
    TBitmap32 back;
    t.Read(QRect(49, 0, 72, 5), back);
    EXPECT_EQ(back.Pixel(0, 1), 0u);
    EXPECT_EQ(back.Pixel(1, 1), kRed32);
    EXPECT_EQ(back.Pixel(70, 3), kRed32);
    EXPECT_EQ(back.Pixel(71, 3), 0u);
    EXPECT_EQ(back.Pixel(5, 4), 0u);
}

TEST(RasterTools, DabOnALargePictureMakesOnlyTheTilesItCovers) {
    TPaintDoc d(1000, 800);
    d.Doc.FProcessMode = pbmBrush;
    d.Doc.FProcessWidth = 50;
    d.Doc.FLeftMouseDown = true;
    d.Doc.ProcessBitmapBegin(500, 400, 128, kRed, 0);
    d.Doc.ProcessBitmap(false, 500, 400);
    EXPECT_LE(d.Doc.Raster().FSrcBmp_T.TileCount(), 4);
    EXPECT_LE(d.Doc.Raster().FSrcBmp_T2.TileCount(), 4);
    // A 50-wide dab at (500, 400) covers QRect(500, 400, 50, 50), which touches at most four tiles
    // of the large picture in each layer.
    EXPECT_EQ(d.Doc.Raster().FStepRect, QRect(500, 400, 50, 50));
    d.Doc.FLeftMouseDown = false;
    d.Doc.ProcessBitmapEnd();
    // Ending the stroke empties both tile layers.
    EXPECT_TRUE(d.Doc.Raster().FSrcBmp_T.Empty());
    EXPECT_TRUE(d.Doc.Raster().FSrcBmp_T2.Empty());
}

} // namespace
