// The pixel selection in a document: drawing and combining selections,
// lifting, moving and dropping pixels with undo, deleting, select all and
// invert, the magic wand, feathering, the copy source, saved selections.

#include "UndoTestSupport.h"

#include "document/NamedSelections.h"
#include "objects/ImageSelection.h"

#include <gtest/gtest.h>

namespace varnoti::test {
namespace {

// Colours are 32-bit with the alpha in the top byte, which the tests read with >> 24; kRed is
// opaque red, the colour of the 10 by 10 square that SetUp paints at (10, 10).
constexpr TColor32 kRed = 0xFFFF0000u;
constexpr TColor32 kWhite = 0xFFFFFFFFu;

// The same pixels (regions built different ways may band differently).
::testing::AssertionResult SamePixels(const TRegion& A, const TRegion& B) {
    // Two regions cover the same pixels exactly when their symmetric difference is empty, so equal
    // pixel sets pass even when their rectangle lists differ.
    if (A.Xored(B).IsEmpty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "regions differ: " << RegionString(A).toStdString() << " vs "
                                         << RegionString(B).toStdString();
}

// Every test starts from a 60 by 40 white picture with an opaque red square covering x and y
// 10..19, already recorded as an undo state.
class SelectionDoc : public ::testing::Test {
protected:
    // U owns the document and its view; D is only a reference into U, so it must be declared after
    // U to be bound to a constructed object.
    TUndoDoc U{60, 40};
    TImageDraw& D = U.Doc;

    void SetUp() override {
        // Antialiasing is turned off so selection edges and ellipse rasters land on whole pixels
        // and the exact counts below hold.
        D.FAntialiasing = false;
        U.PaintBackground(QRect(10, 10, 10, 10), kRed);
        // The painted square is saved as an undo state here, so Undo in a test stops at the red
        // square and never goes back to a blank picture.
        D.SaveUndo();
    }

    TImgSelection* Sel() const { return D.Selection(); }

    // Drags a selection of Style from A to B as the pointer does.
    void Drag(int Style, QPoint A, QPoint B, bool Shift = false, bool Alt = false) {
        D.FPressSht = Shift;
        D.FPressAlt = Alt;
        D.FSelectionExpanding = Shift;
        D.FLeftMouseDown = true;
        // An ASSERT inside a void helper only returns from the helper, so the calling test keeps
        // running after a failed CreateShape.
        ASSERT_TRUE(D.CreateShape(shSelection));
        D.FCurrentShape->SetStyleId(Style);
        D.DrawShape(A.x(), A.y(), B.x(), B.y());
        D.FLeftMouseDown = false;
        D.CreateShapeOver(false);
        // Clearing the modifiers here keeps a Shift or Alt drag from turning the next plain drag
        // into an add or a subtract.
        D.FPressSht = D.FPressAlt = D.FSelectionExpanding = false;
        D.SaveUndo();
    }

    // Presses inside the selection and drags it by (DX, DY).
    void Move(QPoint From, int DX, int DY, bool Alt = false) {
        D.FPressAlt = Alt;
        ASSERT_TRUE(D.LocateShape(From.x(), From.y(), From.x(), From.y()));
        D.ClickShape(selOne, D.FShapeId);
        D.MovePrepare();
        // The halfway step puts the move through an intermediate position as real pointer motion
        // does, rather than jumping straight to the end.
        D.MoveShape(From.x(), From.y(), From.x() + DX / 2, From.y() + DY / 2);
        D.MoveShape(From.x(), From.y(), From.x() + DX, From.y() + DY);
        D.MoveShapesOver(DX, DY);
        D.FPressAlt = false;
        D.SaveUndo();
    }

    // Src reads the source bitmap the edits change; Shown reads the view's composed picture, which
    // includes floating pixels and is only current after D.Draw().
    TColor32 Src(int X, int Y) const { return D.FSrcBmp.Pixel(X, Y); }
    TColor32 Shown(int X, int Y) { return U.F.View.Bitmap().Pixel(X, Y); }
};

TEST_F(SelectionDoc, RectangleDragBuildsTheRegion) {
    // The end point is exclusive: a drag from (5, 6) to (25, 16) selects x 5..24 and y 6..15, a 20
    // by 10 rectangle.
    Drag(selStyleRect, {5, 6}, {25, 16});
    ASSERT_TRUE(Sel());
    EXPECT_TRUE(SamePixels(Sel()->Region(), TRegion(QRect(5, 6, 20, 10))));
    EXPECT_TRUE(Sel()->Selected());
    EXPECT_EQ(Sel()->SRect(), QRect(5, 6, 20, 10));
    EXPECT_TRUE(D.SelectionExists());
}

TEST_F(SelectionDoc, AntsTickRepaintsOnlyTheAntsRectangle) {
    // The picture is drawn offset by (7, 9) in the view, so every repaint and layer coordinate
    // below is the picture coordinate plus this offset.
    U.F.View.SetPictureOffset(QPointF(7, 9));
    Drag(selStyleRect, {5, 6}, {25, 16});
    ASSERT_TRUE(Sel());
    const int repaints = U.F.View.LayerRepaints();
    const int phase = Sel()->AntIndex();
    Sel()->AntTick();
    // The marching ants cycle through 8 phases, and one tick advances the phase and repaints once.
    EXPECT_EQ(Sel()->AntIndex(), (phase + 1) % 8);
    EXPECT_EQ(U.F.View.LayerRepaints(), repaints + 1);
    // The repaint rectangle is the selection's pixels x 5..24 and y 6..15 moved by (7, 9): from
    // (12, 15) to (31, 24).
    EXPECT_EQ(U.F.View.LastRepaintArea(), QRect(QPoint(5 + 7, 6 + 9), QPoint(24 + 7, 15 + 9)));
    // The ants on the layer: the outline only, offset like the picture.
    const TBitmap32 layer = U.F.View.RenderControlLayer();
    // On row 10 the left edge x 5 and the right edge x 24 carry ant pixels, while the interior x
    // 15 and the outside x 4 stay fully transparent.
    EXPECT_NE(layer.Pixel(5 + 7, 10 + 9) >> 24, 0u);
    EXPECT_NE(layer.Pixel(24 + 7, 10 + 9) >> 24, 0u);
    EXPECT_EQ(layer.Pixel(15 + 7, 10 + 9), 0u);
    EXPECT_EQ(layer.Pixel(4 + 7, 10 + 9), 0u);
}

TEST_F(SelectionDoc, AClickWithoutExtentLeavesNoSelection) {
    // A drag with zero width selects no pixels, and no row is left in the document's table.
    Drag(selStyleRect, {5, 6}, {5, 16});
    EXPECT_FALSE(D.SelectionExists());
    EXPECT_EQ(D.DT()->ItemCount(), 0);
}

TEST_F(SelectionDoc, ShiftAddsAltSubtractsAndEmptyDifferenceIsRefused) {
    Drag(selStyleRect, {0, 0}, {10, 10});
    // With Shift the second 10 by 10 square joins the same selection object (still one row): 100 +
    // 100 = 200 pixels.
    Drag(selStyleRect, {20, 0}, {30, 10}, /*Shift*/ true);
    ASSERT_TRUE(Sel());
    EXPECT_EQ(D.DT()->ItemCount(), 1);
    EXPECT_EQ(Sel()->Region().Area(), 200);
    // Alt subtracts the 5 by 10 strip x 0..4 from the first square: 200 - 50 = 150.
    Drag(selStyleRect, {0, 0}, {5, 10}, false, /*Alt*/ true);
    EXPECT_EQ(Sel()->Region().Area(), 150);
    // Subtracting all of it changes nothing.
    Drag(selStyleRect, {0, 0}, {60, 40}, false, true);
    ASSERT_TRUE(Sel());
    EXPECT_EQ(D.DT()->ItemCount(), 1);
    EXPECT_EQ(Sel()->Region().Area(), 150);
}

TEST_F(SelectionDoc, EllipseDragUsesThePixelRaster) {
    // The 3 by 3 box from (30, 20) to (33, 23) rasters to 5 pixels: the corners such as (30, 20)
    // are out and the middle (31, 21) is in.
    Drag(selStyleEllipse, {30, 20}, {33, 23});
    ASSERT_TRUE(Sel());
    EXPECT_EQ(Sel()->Region().Area(), 5);
    EXPECT_TRUE(Sel()->Region().Contains(31, 21));
    EXPECT_FALSE(Sel()->Region().Contains(30, 20));
}

TEST_F(SelectionDoc, LiftMoveDropAndUndoStepByStep) {
    // The selection covers exactly the red square; moving it by (20, 5) takes it to (30, 15).
    Drag(selStyleRect, {10, 10}, {20, 20});
    const TBitmap32 before = D.FSrcBmp;
    Move({15, 15}, 20, 5);
    ASSERT_TRUE(Sel());
    ASSERT_TRUE(Sel()->SelBitmapExists());
    // Cut: the place it came from is transparent, the picture shows the
    // lifted pixels at the new place.
    EXPECT_EQ(Src(12, 12) >> 24, 0u);
    // The lifted pixels float above the source, so the source at the new place is still white
    // while the composed picture shows red there.
    EXPECT_EQ(Src(35, 20), kWhite);
    D.Draw();
    EXPECT_EQ(Shown(35, 20), kRed);
    EXPECT_TRUE(SamePixels(Sel()->Region(), TRegion(QRect(30, 15, 10, 10))));

    // Dropping with true writes the floating pixels into the source: x 30..39 and y 15..24 become
    // red, x 40 stays white, and the cut hole stays transparent.
    ASSERT_TRUE(D.DeleteSelectionCropShape(true));
    D.SaveUndo();
    EXPECT_FALSE(D.SelectionExists());
    EXPECT_EQ(Src(30, 15), kRed);
    EXPECT_EQ(Src(39, 24), kRed);
    EXPECT_EQ(Src(40, 24), kWhite);
    EXPECT_EQ(Src(12, 12) >> 24, 0u);

    // The first Undo returns to the floating state and the second to the selection before the
    // move, with the source bitmap equal to its copy from before; two Redo calls drop it again.
    D.Undo(); // floating again
    ASSERT_TRUE(Sel());
    ASSERT_TRUE(Sel()->SelBitmapExists());
    EXPECT_EQ(Src(35, 20), kWhite);
    EXPECT_TRUE(SamePixels(Sel()->Region(), TRegion(QRect(30, 15, 10, 10))));
    D.Draw();
    EXPECT_EQ(Shown(35, 20), kRed);
    D.Undo(); // the selection before the move
    ASSERT_TRUE(Sel());
    EXPECT_FALSE(Sel()->SelBitmapExists());
    EXPECT_EQ(D.FSrcBmp, before);
    D.Redo();
    D.Redo();
    EXPECT_FALSE(D.SelectionExists());
    EXPECT_EQ(Src(35, 20), kRed);
}

TEST_F(SelectionDoc, AltDragLeavesACopyAtEveryDropPoint) {
    Drag(selStyleRect, {10, 10}, {20, 20});
    // Alt lifts a copy, so the red square stays in the source; the copy floats at x 25..34.
    Move({15, 15}, 15, 0, /*Alt*/ true); // lifted as a copy
    EXPECT_EQ(Src(12, 12), kRed);
    // A second Alt move stamps the floating copy where it was, at (25, 10), before moving it on to
    // (25, 25).
    Move({30, 15}, 0, 15, /*Alt*/ true); // stamps a copy where it was
    EXPECT_EQ(Src(27, 12), kRed);
    // After the drop, the three places the pixels were at are red, and (12, 27) stays white
    // because the pixels never passed over it.
    ASSERT_TRUE(D.DeleteSelectionCropShape(true));
    EXPECT_EQ(Src(12, 12), kRed);
    EXPECT_EQ(Src(27, 12), kRed);
    EXPECT_EQ(Src(27, 27), kRed);
    EXPECT_EQ(Src(12, 27), kWhite);
}

// Deleting fills the selected pixels with transparent white as one undo step; (12, 12) is red
// outside the selection, and (25, 25) lies past the exclusive end.
TEST_F(SelectionDoc, DeleteClearsTheSelectedPixelsInOneUndoStep) {
    Drag(selStyleRect, {15, 15}, {25, 25});
    const int states = D.UndoCount();
    ASSERT_TRUE(D.DeleteSelection());
    EXPECT_EQ(D.UndoCount(), states + 1);
    EXPECT_EQ(Src(17, 17), 0x00FFFFFFu);
    EXPECT_EQ(Src(24, 24), 0x00FFFFFFu);
    EXPECT_EQ(Src(12, 12), kRed);
    EXPECT_EQ(Src(25, 25), kWhite);
    D.Undo();
    EXPECT_EQ(Src(17, 17), kRed);
}

TEST_F(SelectionDoc, FillWithASelectionFillsTheSelectedPixelsOnly) {
    // An ellipse selection: the seed point does not matter, the region does.
    Drag(selStyleEllipse, {30, 5}, {51, 26});
    ASSERT_TRUE(Sel());
    const TRegion region = Sel()->Region();
    const TBitmap32 before = D.FSrcBmp;
    const int states = D.UndoCount();
    // The fill colour is a TColor with red in the low byte, so 0xFF0000 is blue and appears in the
    // 32-bit picture as 0xFF0000FF; the seed (0, 0) lies outside the ellipse but the selection's
    // region is filled anyway.
    const QRect painted = D.Fill(0, 0, 0xFF0000); // TColor: blue
    EXPECT_EQ(painted, region.BoundingRect());
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(Src(x, y), region.Contains(x, y) ? 0xFF0000FFu : before.Pixel(x, y)) << x << "," << y;
    EXPECT_EQ(D.UndoCount(), states + 1);
    D.Undo();
    EXPECT_EQ(D.FSrcBmp, before);
}

TEST_F(SelectionDoc, SelectAllInvertAndInvertOfEverything) {
    // Select all gives the whole 60 by 40 region; inverting it leaves an empty region, and an
    // empty region leaves no selection at all.
    D.SelectImage(true);
    ASSERT_TRUE(Sel());
    EXPECT_TRUE(SamePixels(Sel()->Region(), TRegion(QRect(0, 0, 60, 40))));
    D.SelectImage(false); // the whole picture inverted: nothing left
    EXPECT_FALSE(D.SelectionExists());
    Drag(selStyleRect, {0, 0}, {30, 40});
    // Inverting the left half x 0..29 leaves the right half starting at x 30, 30 pixels wide.
    D.SelectImage(false);
    ASSERT_TRUE(Sel());
    EXPECT_TRUE(SamePixels(Sel()->Region(), TRegion(QRect(30, 0, 30, 40))));
}

TEST_F(SelectionDoc, MagicWandSelectsTheMatchingArea) {
    // A second red square at (40, 5) matches the seed colour but is not connected to the square at
    // (10, 10).
    U.PaintBackground(QRect(40, 5, 4, 4), kRed);
    D.SaveUndo();
    for (const bool continuous : {true, false}) {
        ASSERT_TRUE(D.CreateShape(shSelection));
        D.FCurrentShape->SetStyleId(selStyleWand);
        // Tolerance 0 from the seed (12, 12): the continuous pass takes only the connected square,
        // the other pass takes every red pixel, both squares.
        D.CalcSelectionWandPoints(12, 12, 0, continuous);
        D.CreateShapeOver(false);
        ASSERT_TRUE(Sel());
        const TRegion square(QRect(10, 10, 10, 10));
        EXPECT_TRUE(SamePixels(Sel()->Region(), continuous ? square : square.United(TRegion(QRect(40, 5, 4, 4)))));
        // The selection is removed before the next pass so each wand starts from no selection.
        ASSERT_TRUE(D.DeleteSelectionCropShape(false));
    }
    // Outside the picture nothing is picked.
    ASSERT_TRUE(D.CreateShape(shSelection));
    D.FCurrentShape->SetStyleId(selStyleWand);
    // The seed (-1, 5) is outside the picture, so the wand picks nothing and no selection is made.
    D.CalcSelectionWandPoints(-1, 5, 0, true);
    D.CreateShapeOver(false);
    EXPECT_FALSE(D.SelectionExists());
}

TEST_F(SelectionDoc, FeatheredSelectionSharesAlphaBetweenTheTwoBitmaps) {
    Drag(selStyleRect, {10, 10}, {20, 20});
    Sel()->SetFeatherAmount(2);
    QRect dest;
    ASSERT_TRUE(D.MakeBitmapOfSelection(dest));
    // A feather of 2 grows the 10 by 10 rectangle by 6 pixels on each side: 10 - 6 = 4 and 10 + 12
    // = 22.
    EXPECT_EQ(dest, QRect(4, 4, 22, 22));
    const TBitmap32& Z = Sel()->TempBmpZ();
    const TBitmap32& F = Sel()->TempBmpF();
    int partial = 0;
    for (int y = 0; y < Z.Height(); ++y)
        for (int x = 0; x < Z.Width(); ++x) {
            const int z = int(Z.Pixel(x, y) >> 24), f = int(F.Pixel(x, y) >> 24);
            // The alphas of the two bitmaps add up to 255 at every pixel, and more than 40 pixels
            // have a share in both.
            EXPECT_EQ(z + f, 255) << x << "," << y;
            if (z > 0 && f > 0) ++partial;
        }
    EXPECT_GT(partial, 40);
    // Deep inside fully selected, far outside fully kept.
    EXPECT_EQ(F.Pixel(11, 11) >> 24, 255u);
    EXPECT_EQ(Z.Pixel(0, 0) >> 24, 255u);
}

TEST_F(SelectionDoc, CopySourceOfBackgroundAndOfLiftedPixels) {
    // The 1 by 1 object at (0, 0) lies outside the selection, so it adds nothing to the copied
    // pixels.
    U.Add(shRectangle, QRect(0, 0, 1, 1)); // an object outside the selection
    Drag(selStyleRect, {15, 15}, {25, 25});
    TBitmap32 out;
    QRect from;
    ASSERT_TRUE(D.SelectionCopySource(false, out, from));
    // The source rectangle is one pixel wider on each side than the selection x 15..24; the copy
    // itself is 10 wide, starting at the red (15, 15) and ending at the white (24, 24).
    EXPECT_EQ(from, QRect(14, 14, 12, 12));
    ASSERT_EQ(out.Width(), 10);
    EXPECT_EQ(out.Pixel(0, 0), kRed);
    EXPECT_EQ(out.Pixel(9, 9), kWhite);
    // Cutting the background part clears it as one undo step.
    const int states = D.UndoCount();
    // The cut clears the background under the selection as a single undo step, and Undo restores
    // it before the move that follows.
    D.CutSelectionBackground(from);
    EXPECT_EQ(D.UndoCount(), states + 1);
    EXPECT_EQ(Src(16, 16) >> 24, 0u);
    D.Undo();
    Move({20, 20}, 10, 0);
    ASSERT_TRUE(D.SelectionCopySource(false, out, from));
    // Once the pixels are lifted they are copied from the floating bitmap, so no background
    // rectangle is given back.
    EXPECT_TRUE(from.isEmpty());
    EXPECT_EQ(out.Pixel(0, 0), kRed);
    // Without a selection there is nothing to copy.
    ASSERT_TRUE(D.DeleteSelectionCropShape(false));
    EXPECT_FALSE(D.SelectionCopySource(false, out, from));
}

TEST_F(SelectionDoc, SavedSelectionsRoundTripAndBadRowsAreRefused) {
    Drag(selStyleRect, {5, 5}, {15, 10});
    Sel()->SetFeatherAmount(3);
    D.SaveSelection(QStringLiteral("Part"));
    ASSERT_TRUE(D.DeleteSelectionCropShape(false));
    // Saved under "Part" and loaded as "part": the lookup ignores case, and the feather is stored
    // along with the region.
    ASSERT_TRUE(D.LoadSelection(QStringLiteral("part")));
    ASSERT_TRUE(Sel());
    EXPECT_TRUE(SamePixels(Sel()->Region(), TRegion(QRect(5, 5, 10, 5))));
    EXPECT_EQ(Sel()->FeatherAmount(), 3);
    EXPECT_FALSE(D.LoadSelection(QStringLiteral("none")));

    TDataTable& dt = *D.SelectionDT();
    // Appends a raw saved row of 8 cells: the name, the region as dot-separated numbers, a "0"
    // cell, and 999999 in cell 3.
    auto store = [&](const char* name, const QString& region) {
        dt.AddItem(QString());
        TRow& r = *dt.Items(dt.ItemCount() - 1);
        while (r.ItemCount() < 8) r.AddItem(QString());
        SetRowText(r, 0, QString::fromLatin1(name));
        SetRowText(r, 1, region);
        SetRowText(r, 2, QStringLiteral("0"));
        SetRowText(r, 3, QStringLiteral("999999"));
    };
    store("outside", QStringLiteral("-500.-500.-100.-100"));
    store("huge", QStringLiteral("-16000000.-16000000.16000000.16000000"));
    store("reversed", QStringLiteral("20.20.10.10"));
    store("garbage", QStringLiteral("1.2.three.4"));
    // The string holds only dots, so it splits into empty fields, one rectangle's worth more than
    // MaxRegionRects allows.
    store("many", QString(qsizetype(MaxRegionRects) * 4 + 3, u'.'));
    EXPECT_FALSE(D.LoadSelection(QStringLiteral("outside")));
    EXPECT_FALSE(D.LoadSelection(QStringLiteral("garbage")));
    EXPECT_FALSE(D.LoadSelection(QStringLiteral("many")));
    // A rectangle far larger than the picture is clipped to the 60 by 40 picture, and the stored
    // 999999 is capped at MaxFeatherAmount.
    ASSERT_TRUE(D.LoadSelection(QStringLiteral("huge")));
    EXPECT_TRUE(SamePixels(Sel()->Region(), TRegion(QRect(0, 0, 60, 40)))); // bounded by the picture
    EXPECT_EQ(Sel()->FeatherAmount(), MaxFeatherAmount);
    // Stored rectangles run from left-top to right-bottom; others are damage.
    EXPECT_FALSE(D.LoadSelection(QStringLiteral("reversed")));
    EXPECT_TRUE(SamePixels(Sel()->Region(), TRegion(QRect(0, 0, 60, 40))));
}

} // namespace
} // namespace varnoti::test
