// The gradient tool's work on the document: the whole picture, only the
// selected pixels, or only the lifted ones take the gradient, as one undo
// step; a drag of no length, a shape that is none or no stops change
// nothing.

#include "UndoTestSupport.h"

#include "effects/GradientPaint.h"
#include "objects/ImageSelection.h"

#include <gtest/gtest.h>

namespace varnoti::test {
namespace {

// Runs TImageDraw::GradientDo on a 60 x 40 undo document that holds a 10 x 10 blue square at (40,
// 5). Each pixel is checked against Expected, which builds a lookup table once from the same three
// stops and indexes it with GradientLutIndex. Drag stores the start and end points that the tool's
// press and move would. GradientDo then paints and returns the painted rect, which is empty when
// nothing was done. The tests cover the whole picture, a rectangular selection and a lifted
// selection bitmap, and they check for one undo step per paint and for the inputs that are
// rejected.
constexpr TColor32 kWhite = 0xFFFFFFFFu;
constexpr TColor32 kRed = 0xFFFF0000u;
constexpr TColor32 kBlue = 0xFF0000FFu;

// The stops are red at 0, green at 0.5 and blue at 1.
const std::vector<TColor32> kColors = {kRed, 0xFF00FF00u, kBlue};
const std::vector<float> kPositions = {0.0f, 0.5f, 1.0f};

TColor32 Expected(QPoint P, QPoint S, QPoint E, int Mode) {
    // The static lambda builds the table once for all calls.
    static const TGradientLut lut = [] {
        TGradientLut l;
        l.Build(kColors, kPositions);
        return l;
    }();
    return lut.At(GradientLutIndex(P, S, E, Mode));
}

class GradientFillDoc : public ::testing::Test {
protected:
    TUndoDoc U{60, 40};
    TImageDraw& D = U.Doc;

    void SetUp() override {
        // Antialiasing is off so the painted pixels equal Expected exactly.
        D.FAntialiasing = false;
        U.PaintBackground(QRect(40, 5, 10, 10), kBlue);
        // This baseline undo state holds the square before any gradient.
        D.SaveUndo();
    }
    void Drag(QPoint S, QPoint E) {
        D.FGradientStartX = S.x();
        D.FGradientStartY = S.y();
        D.FMovedX = E.x();
        D.FMovedY = E.y();
    }
    void SelectRect(QPoint A, QPoint B) { ASSERT_TRUE(U.SelectRect(A, B)); }
    TColor32 Src(int X, int Y) const { return D.FSrcBmp.Pixel(X, Y); }
};

TEST_F(GradientFillDoc, WholePictureTakesTheGradientAsOneUndoStep) {
    const TBitmap32 before = D.FSrcBmp;
    const int states = D.UndoCount();
    // The gradient runs along y 20 from x 10 to x 50. x 30 gives (30 - 10) / (50 - 10) = 0.5, the
    // green stop, while x at or below 10 stays red and x at or above 50 stays blue.
    Drag({10, 20}, {50, 20});
    const QRect painted = D.GradientDo(GradientLinear, kColors, kPositions);
    EXPECT_EQ(painted, QRect(0, 0, 60, 40));
    EXPECT_EQ(Src(0, 0), kRed);
    EXPECT_EQ(Src(10, 39), kRed);
    EXPECT_EQ(Src(30, 5), 0xFF00FF00u);
    EXPECT_EQ(Src(50, 0), kBlue);
    EXPECT_EQ(Src(59, 39), kBlue);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(Src(x, y), Expected({x, y}, {10, 20}, {50, 20}, GradientLinear)) << x << "," << y;
    EXPECT_EQ(D.UndoCount(), states + 1);
    EXPECT_TRUE(D.Changed());
    const TBitmap32 after = D.FSrcBmp;
    D.Undo();
    EXPECT_EQ(D.FSrcBmp, before);
    D.Redo();
    EXPECT_EQ(D.FSrcBmp, after);
}

TEST_F(GradientFillDoc, ASelectionTakesItOnlyInsideItsRegion) {
    // The selection is 20 x 10, so 200 pixels, which the loop below counts.
    SelectRect({5, 5}, {25, 15});
    const TRegion region = D.Selection()->Region();
    const TBitmap32 before = D.FSrcBmp;
    const int states = D.UndoCount();
    Drag({0, 0}, {30, 30});
    const QRect painted = D.GradientDo(GradientRadial, kColors, kPositions);
    // The painted rect is the region's bounding rect, and pixels outside the region must keep
    // their old values.
    EXPECT_EQ(painted, region.BoundingRect());
    int inside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            if (region.Contains(x, y)) {
                ++inside;
                ASSERT_EQ(Src(x, y), Expected({x, y}, {0, 0}, {30, 30}, GradientRadial)) << x << "," << y;
            } else {
                ASSERT_EQ(Src(x, y), before.Pixel(x, y)) << x << "," << y;
            }
        }
    EXPECT_EQ(inside, 200);
    EXPECT_EQ(D.UndoCount(), states + 1);
    D.Undo();
    EXPECT_EQ(D.FSrcBmp, before);
    // Undo restores the pixels but keeps the selection.
    EXPECT_TRUE(D.SelectionExists());
}

TEST_F(GradientFillDoc, LiftedPixelsTakeItAndTheBackgroundStays) {
    // Lift the blue square and move it by (-30, +20): it lies at (10, 25).
    SelectRect({40, 5}, {50, 15});
    // The pointer at the square's centre locates the selection so it can be clicked and moved.
    ASSERT_TRUE(D.LocateShape(45, 10, 45, 10));
    D.ClickShape(selOne, D.FShapeId);
    D.MovePrepare();
    D.MoveShape(45, 10, 30, 20);
    D.MoveShape(45, 10, 15, 30);
    // MoveShapesOver commits the whole offset: (40, 5) + (-30, 20) = (10, 25).
    D.MoveShapesOver(-30, 20);
    D.SaveUndo();
    TImgSelection* sel = D.Selection();
    ASSERT_TRUE(sel);
    ASSERT_TRUE(sel->SelBitmapExists());
    const QRect box = sel->PaintedBounds();
    const TBitmap32 background = D.FSrcBmp;
    const TBitmap32 lifted = *sel->SelBitmap();
    const int states = D.UndoCount();

    // The reflected gradient runs from the lifted square's corner (10, 25) to (20, 25).
    Drag({10, 25}, {20, 25});
    const QRect painted = D.GradientDo(GradientReflected, kColors, kPositions);
    EXPECT_EQ(painted, box);
    // The background is untouched: only the lifted bitmap takes the gradient.
    EXPECT_EQ(D.FSrcBmp, background);
    const TBitmap32& now = *sel->SelBitmap();
    ASSERT_EQ(now.Width(), lifted.Width());
    for (int y = 0; y < now.Height(); ++y)
        for (int x = 0; x < now.Width(); ++x) {
            const QPoint p = box.topLeft() + QPoint(x, y);
            // Fully transparent lifted pixels (alpha 0) keep their value. The others take the
            // gradient at their picture position, box.topLeft() + (x, y).
            const TColor32 want = (lifted.Pixel(x, y) >> 24) == 0 ? lifted.Pixel(x, y)
                                                                  : Expected(p, {10, 25}, {20, 25}, GradientReflected);
            ASSERT_EQ(now.Pixel(x, y), want) << x << "," << y;
        }
    EXPECT_EQ(D.UndoCount(), states + 1);
    // The composed view shows the painted lifted pixel at offset (5, 5) in its box.
    D.Draw();
    EXPECT_EQ(U.F.View.Bitmap().Pixel(box.left() + 5, box.top() + 5),
              Expected(box.topLeft() + QPoint(5, 5), {10, 25}, {20, 25}, GradientReflected));
    D.Undo();
    ASSERT_TRUE(D.Selection());
    ASSERT_TRUE(D.Selection()->SelBitmapExists());
    EXPECT_EQ(*D.Selection()->SelBitmap(), lifted);
}

TEST_F(GradientFillDoc, NoLengthNoShapeNoStopsOrNoStartChangeNothing) {
    const TBitmap32 before = D.FSrcBmp;
    const int states = D.UndoCount();
    // A drag of zero length paints nothing.
    Drag({10, 10}, {10, 10});
    EXPECT_TRUE(D.GradientDo(GradientLinear, kColors, kPositions).isEmpty());
    Drag({10, 10}, {30, 10});
    // Mode values 2 and 9 give an empty rect here.
    EXPECT_TRUE(D.GradientDo(2, kColors, kPositions).isEmpty());
    EXPECT_TRUE(D.GradientDo(9, kColors, kPositions).isEmpty());
    EXPECT_TRUE(D.GradientDo(GradientLinear, {}, {}).isEmpty());
    EXPECT_TRUE(D.GradientDo(GradientLinear, kColors, {}).isEmpty());
    // A start at NoPosition means no drag was started.
    D.FGradientStartX = NoPosition;
    EXPECT_TRUE(D.GradientDo(GradientLinear, kColors, kPositions).isEmpty());
    // None of the calls above changed the picture or added an undo state.
    EXPECT_EQ(D.FSrcBmp, before);
    EXPECT_EQ(D.UndoCount(), states);
}

TEST_F(GradientFillDoc, StopListsOfDifferentLengthsUseTheStopsBothGive) {
    Drag({0, 0}, {59, 0});
    // Three colours with two positions paint with the first two pairs, red at 0 and blue at 1, so
    // the drag end x 59 is blue.
    EXPECT_FALSE(D.GradientDo(GradientLinear, {kRed, kBlue, 0xFF00FF00u}, {0.0f, 1.0f}).isEmpty());
    EXPECT_EQ(Src(0, 0), kRed);
    EXPECT_EQ(Src(59, 0), kBlue);
}

TEST(GradientFillTiny, OnePixelPicture) {
    TUndoDoc u(1, 1);
    TImageDraw& d = u.Doc;
    for (int mode : {GradientLinear, GradientRadial, GradientReflected, GradientDiamond}) {
        // The only pixel sits at the drag start (0, 0), so each mode gives it index 0, which is
        // red. The painted rect covers the whole 1 x 1 picture.
        d.FGradientStartX = 0;
        d.FGradientStartY = 0;
        d.FMovedX = 3;
        d.FMovedY = -2;
        EXPECT_EQ(d.GradientDo(mode, kColors, kPositions), QRect(0, 0, 1, 1)) << mode;
        EXPECT_EQ(d.FSrcBmp.Pixel(0, 0), kRed) << mode;
    }
}

} // namespace
} // namespace varnoti::test
