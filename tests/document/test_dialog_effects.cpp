// The dialog-effect frame: previews recompute from the snapshot, the result
// is limited to the selection, apply keeps one undo step of the changed
// rectangle and an action record, cancel puts the picture back bit for bit.

#include "UndoTestSupport.h"

#include "document/UndoRedo.h"
#include "effects/Filters.h"
#include "objects/ImageSelection.h"
#include "tables/RowCells.h"

#include <gtest/gtest.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// A 40 x 30 picture of varied opaque colours.
class EffectDoc : public ::testing::Test {
protected:
    // D is bound to U.Doc. Members are initialised in declaration order, so U must stay declared
    // above D.
    TUndoDoc U{40, 30};
    TImageDraw& D = U.Doc;

    // Red is x*6 (up to 234), green y*8 (up to 232) and blue (x+y)*3 (up to 204), all below 256,
    // so no channel spills into its neighbour. The saved undo state makes this picture the
    // starting point of every test.
    void SetUp() override {
        D.FAntialiasing = false;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                D.FSrcBmp.SetPixel(x, y, 0xFF000000u | static_cast<uint32_t>((x * 6) << 16 | (y * 8) << 8 | ((x + y) * 3)));
        D.FSrcBmpChanged = true;
        D.SetChanged(true);
        D.SaveUndo();
    }

    void SelectRect(QPoint A, QPoint B) { ASSERT_TRUE(U.SelectRect(A, B)); }

    // The newest entry of the undo list, read through UndoStateOf.
    const TUndoState& LastState() const { return *UndoStateOf(*U.Undo.Items(U.Undo.ItemCount() - 1)); }
};

// Flips the three colour channels and keeps alpha: 0xFF102030 becomes 0xFFEFDFCF.
TColor32 Inverted(TColor32 c) { return (c & 0xFF000000u) | (~c & 0x00FFFFFFu); }

TEST_F(EffectDoc, PreviewsStartAgainFromTheSnapshot) {
    const TBitmap32 before = D.FSrcBmp;
    D.FEffectMode = emInvert;
    D.EffectBegin();
    D.EffectDo(0, false);
    D.EffectDo(0, false); // a second preview must not invert back
    for (int y = 0; y < 30; y += 7)
        for (int x = 0; x < 40; x += 5) ASSERT_EQ(D.FSrcBmp.Pixel(x, y), Inverted(before.Pixel(x, y)));

    D.FEffectMode = emBlur;
    // Cancelling ends the invert run before the blur run begins.
    D.EffectEnd(false);
    D.FEffectMode = emBlur;
    D.EffectBegin();
    D.EffectDo(3, false);
    TBitmap32 once = before;
    // Blurring an untouched copy once must equal the result of two previews, so each EffectDo
    // starts from the snapshot taken by EffectBegin.
    ExpBlur(once, 3);
    D.EffectDo(3, false);
    EXPECT_EQ(D.FSrcBmp, once);
    D.EffectEnd(false);
}

TEST_F(EffectDoc, CancelRestoresThePictureBitForBitAndRecordsNothing) {
    const TBitmap32 before = D.FSrcBmp;
    const int states = D.UndoCount();
    for (TEffectMode m : {emBlur, emAddNoise, emSoften, emColdBlue, emAttemper}) {
        D.FEffectMode = m;
        D.EffectBegin();
        D.EffectDo(60, true);
        // Each mode must visibly change the picture at 60; otherwise the restore check after
        // cancel would prove nothing.
        ASSERT_NE(D.FSrcBmp, before) << m;
        D.EffectEnd(false);
        ASSERT_EQ(D.FSrcBmp, before) << m;
    }
    EXPECT_EQ(D.UndoCount(), states);
    EXPECT_EQ(U.Actions.ItemCount(), 0);
    EXPECT_EQ(D.FActionRow, nullptr);
    EXPECT_FALSE(D.EffectRunning());
}

TEST_F(EffectDoc, ApplyKeepsOneUndoStepOfTheChangedRectangleOnly) {
    const TBitmap32 before = D.FSrcBmp;
    const int states = D.UndoCount();
    D.FEffectMode = emFade;
    D.EffectBegin();
    D.EffectDoDirection(5, edgeLeft, false);
    D.EffectEnd(true);
    ASSERT_EQ(D.UndoCount(), states + 1);
    const TUndoState& st = LastState();
    // There is no whole-picture copy, only a single patch of the first 5 columns over all 30 rows,
    // the area the fade from the left edge touched.
    EXPECT_FALSE(st.SrcBmp);
    ASSERT_EQ(st.Patches.size(), 1u);
    EXPECT_EQ(st.Patches[0].R, QRect(0, 0, 5, 30));
    const TBitmap32 after = D.FSrcBmp;
    // Column 0 loses opacity while column 5, just past the patch, keeps its pixel.
    EXPECT_LT(AlphaComponent(after.Pixel(0, 10)), 255u);
    EXPECT_EQ(after.Pixel(5, 10), before.Pixel(5, 10));

    D.Undo();
    EXPECT_EQ(D.FSrcBmp, before);
    D.Redo();
    EXPECT_EQ(D.FSrcBmp, after);
}

TEST_F(EffectDoc, TheSelectionLimitsTheEffectToItsRegion) {
    SelectRect({10, 5}, {20, 15});
    const TBitmap32 before = D.FSrcBmp;
    const QRect region = D.Selection()->RegionRect();
    ASSERT_FALSE(region.isEmpty());
    D.FEffectMode = emInvert;
    D.EffectBegin();
    // EffectBegin sees the selection and switches to working inside its region.
    EXPECT_TRUE(D.FEffectSelection);
    D.EffectDo(0, false);
    D.EffectEnd(true);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool in = D.Selection()->Region().Contains(x, y);
            ASSERT_EQ(D.FSrcBmp.Pixel(x, y), in ? Inverted(before.Pixel(x, y)) : before.Pixel(x, y)) << x << "," << y;
        }
    ASSERT_EQ(LastState().Patches.size(), 1u);
    // The saved patch lies inside the region's bounding rectangle.
    EXPECT_TRUE(region.contains(LastState().Patches[0].R));
    // Effects inside a selection are not replayed by batch processing.
    EXPECT_EQ(U.Actions.ItemCount(), 0);
}

TEST_F(EffectDoc, LiftedPixelsAreTheTargetAndCancelPutsThemBack) {
    SelectRect({4, 4}, {12, 12});
    // With the pixels lifted into the selection's bitmap, EffectBegin targets that bitmap.
    // Greyscale makes R, G and B equal there while the background stays as it was.
    ASSERT_TRUE(D.Selection()->LiftPixels(true));
    const TBitmap32 lifted = *D.Selection()->SelBitmap();
    const TBitmap32 background = D.FSrcBmp;
    D.FEffectMode = emGrayscale;
    D.EffectBegin();
    EXPECT_TRUE(D.FEffectSelectionBitmap);
    D.EffectDo(0, false);
    const TBitmap32& grey = *D.Selection()->SelBitmap();
    const TColor32 p = grey.Pixel(2, 2);
    EXPECT_EQ(RedComponent(p), GreenComponent(p));
    EXPECT_EQ(GreenComponent(p), BlueComponent(p));
    EXPECT_EQ(D.FSrcBmp, background);
    D.EffectEnd(false);
    EXPECT_EQ(*D.Selection()->SelBitmap(), lifted);
}

TEST_F(EffectDoc, ASelectedPictureObjectAloneChanges) {
    // The object is added, made the only selection and saved to undo before the effect, so Undo
    // later returns to that object with its original picture.
    TImgShape* small = U.Add(shSmall, QRect(2, 2, 6, 4));
    U.SelectOnly(small);
    D.SaveUndo();
    const TBitmap32 picture = static_cast<TImgSmall*>(small)->SrcBmp();
    const TBitmap32 background = D.FSrcBmp;
    // FEffectSmall points the effect at the selected object's picture instead of the background.
    D.FEffectSmall = true;
    D.FEffectMode = emInvert;
    D.EffectBegin();
    D.EffectDo(0, false);
    EXPECT_EQ(static_cast<TImgSmall*>(small)->SrcBmp().Pixel(0, 0), Inverted(picture.Pixel(0, 0)));
    EXPECT_EQ(D.FSrcBmp, background);
    D.EffectEnd(false);
    EXPECT_EQ(static_cast<TImgSmall*>(small)->SrcBmp(), picture);

    D.EffectBegin();
    D.EffectDo(0, false);
    D.EffectEnd(true);
    EXPECT_EQ(static_cast<TImgSmall*>(small)->SrcBmp().Pixel(1, 1), Inverted(picture.Pixel(1, 1)));
    D.Undo();
    EXPECT_EQ(static_cast<TImgSmall*>(D.ShapeAt(0))->SrcBmp(), picture);
}

// A caller that saves an undo state of its preview (a canvas change) asks
// for cancel by undoing it.
TEST_F(EffectDoc, CancelByUndoingWhenAsked) {
    const TBitmap32 before = D.FSrcBmp;
    const int states = D.UndoCount();
    // With FEffectUndoOnCancel set, cancel undoes the state the caller saved during the preview.
    // UndoIndex then ends at states - 1, the newest state present before the effect began.
    D.FEffectUndoOnCancel = true;
    D.FEffectMode = emInvert;
    D.EffectBegin();
    D.EffectDo(0, false);
    D.FSrcBmpChanged = true;
    D.SetChanged(true);
    D.SaveUndo();
    ASSERT_EQ(D.UndoCount(), states + 1);
    D.EffectEnd(false);
    EXPECT_EQ(D.FSrcBmp, before);
    EXPECT_EQ(D.UndoIndex(), states - 1);
}

TEST_F(EffectDoc, WithoutARunningEffectTheCallsDoNothing) {
    const TBitmap32 before = D.FSrcBmp;
    D.FEffectMode = emInvert;
    // No EffectBegin came first, so each call must leave the picture and the action list alone.
    D.EffectDo(0, false);
    D.ImageAdjust(50, 0, 0, 0, 0, 0, 0, 0, true);
    D.EffectEnd(true);
    EXPECT_EQ(D.FSrcBmp, before);
    EXPECT_EQ(U.Actions.ItemCount(), 0);
}

TEST_F(EffectDoc, ARoutineOfAnotherKindLeavesThePictureAlone) {
    const TBitmap32 before = D.FSrcBmp;
    D.FEffectMode = emLomo; // a multi-value effect
    D.EffectBegin();
    D.EffectDo(50, false);
    // emLomo takes its values through EffectDo2, so single-value and direction calls change
    // nothing and apply records nothing.
    D.EffectDoDirection(5, 15, false);
    EXPECT_EQ(D.FSrcBmp, before);
    D.EffectEnd(true);
    EXPECT_EQ(U.Actions.ItemCount(), 0);
}

// The action record of each routine: cell 0 the undo index the step takes,
// cell 1 the kind, cell 2 the mode, then the routine's values; cell 14 is 1.
struct ActionCase {
    TEffectMode Mode;
    // Run drives one routine and Kind is the expected cell 1. The cases give kind 1 for EffectDo,
    // 2 for EffectDo2, 3 for EffectDoDirection and 4 for ImageAdjust, with the trailing bool
    // argument stored as -1 when true and 0 when false.
    std::function<void(TImageDraw&)> Run;
    int Kind;
    std::vector<QString> Cells; // from cell 3 on
};

TEST_F(EffectDoc, EachRoutineLeavesItsActionRecord) {
    const std::vector<ActionCase> cases = {
        {emBlur, [](TImageDraw& d) { d.EffectDo(4, false); }, 1, {"4", "0"}},
        {emAddNoise, [](TImageDraw& d) { d.EffectDo(20, true); }, 1, {"20", "-1"}},
        {emLomo, [](TImageDraw& d) { d.EffectDo2(80, 15, 50, 25, 0x123456, 0, false); }, 2,
         {"80", "15", "50", "25", QString::number(0x123456), "0"}},
        {emBlendMode, [](TImageDraw& d) { d.EffectDo2(40, 0, 0, 0, 0x00FF00, 3, true); }, 2,
         {"40", "0", "0", "0", QString::number(0x00FF00), "-1"}},
        {emTorn, [](TImageDraw& d) { d.EffectDoDirection(9, 12, true); }, 3, {"9", "12", "-1"}},
        {emColorAdjust, [](TImageDraw& d) { d.ImageAdjust(10, -20, 30, -40, 50, -60, 70, -80, false); }, 4,
         {"10", "-20", "30", "-40", "50", "-60", "70", "-80", "0"}},
        {emColorAdjust, [](TImageDraw& d) { d.ImageAdjust(0, 0, 0, 0, 0, 0, 0, 0, true); }, 4,
         {"0", "0", "0", "0", "0", "0", "0", "0", "-1"}},
    };
    for (const ActionCase& c : cases) {
        const int before = U.Actions.ItemCount();
        const int undoIndex = D.UndoIndex();
        D.FEffectMode = c.Mode;
        D.EffectBegin();
        ASSERT_NE(D.FActionRow, nullptr);
        // Right after EffectBegin the row has fifteen cells, all empty except cell 14.
        EXPECT_EQ(D.FActionRow->ToString(), QStringLiteral(",,,,,,,,,,,,,,1"));
        c.Run(D);
        D.EffectEnd(true);
        ASSERT_EQ(U.Actions.ItemCount(), before + 1) << c.Mode;
        const TRow& a = *U.Actions.Items(before);
        // Cell 0 must equal the undo index the applied step lands on, which UndoIndex confirms
        // afterwards.
        EXPECT_EQ(RowInt(a, 0), undoIndex + 1) << c.Mode;
        EXPECT_EQ(D.UndoIndex(), undoIndex + 1) << c.Mode;
        EXPECT_EQ(RowInt(a, 1), c.Kind) << c.Mode;
        EXPECT_EQ(RowInt(a, 2), static_cast<int>(c.Mode));
        for (size_t i = 0; i < c.Cells.size(); ++i)
            EXPECT_EQ(RowText(a, 3 + static_cast<int>(i)), c.Cells[i]) << c.Mode << " cell " << 3 + i;
        EXPECT_EQ(RowInt(a, 14), 1);
    }
}

TEST_F(EffectDoc, TextureEffectsKeepACopyOfTheirTexture) {
    D.FEffectMaskBmp = TBitmap32(4, 4, 0xFF808080u);
    D.FEffectMode = emStyleSunny;
    D.EffectBegin();
    D.EffectDo(100, false);
    D.EffectDo(50, false);
    D.EffectEnd(true);
    ASSERT_EQ(U.Actions.ItemCount(), 1);
    // IData holds a separate bitmap, equal to FEffectMaskBmp but at another address; the two
    // previews still leave a single action.
    auto* kept = static_cast<const TBitmap32*>(U.Actions.Items(0)->IData().get());
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, &D.FEffectMaskBmp);
    EXPECT_EQ(*kept, D.FEffectMaskBmp);
}

TEST_F(EffectDoc, ColourAdjustmentAtZeroChangesNothingButIsRecorded) {
    const TBitmap32 before = D.FSrcBmp;
    D.FEffectMode = emColorAdjust;
    D.EffectBegin();
    // An all-zero adjustment leaves the pixels alone, yet applying it still records a kind-4
    // action, unlike cancel.
    D.ImageAdjust(0, 0, 0, 0, 0, 0, 0, 0, true);
    D.EffectEnd(true);
    EXPECT_EQ(D.FSrcBmp, before);
    ASSERT_EQ(U.Actions.ItemCount(), 1);
    EXPECT_EQ(RowInt(*U.Actions.Items(0), 1), 4);
}

TEST_F(EffectDoc, FullNegativeContrastMakesEveryChannelTheMiddle) {
    D.FEffectMode = emColorAdjust;
    D.EffectBegin();
    D.ImageAdjust(0, -255, 0, 0, 0, 0, 0, 0, true);
    for (int y = 0; y < 30; y += 3)
        for (int x = 0; x < 40; x += 3) ASSERT_EQ(D.FSrcBmp.Pixel(x, y), 0xFF7F7F7Fu) << x << "," << y;
    D.EffectEnd(false);
}

TEST_F(EffectDoc, ABatchBitmapIsWorkedOnAlone) {
    const TBitmap32 before = D.FSrcBmp;
    TBitmap32 custom(5, 5, 0xFF102030u);
    // FCustomBmp sends the effect to the caller's bitmap. It is reset to null right after, so the
    // fixture's document does not keep the address of this local.
    D.FCustomBmp = &custom;
    D.FEffectMode = emInvert;
    D.EffectBegin();
    D.EffectDo(0, false);
    D.EffectEnd(true);
    D.FCustomBmp = nullptr;
    EXPECT_EQ(custom.Pixel(2, 2), 0xFFEFDFCFu);
    EXPECT_EQ(D.FSrcBmp, before);
}

TEST_F(EffectDoc, RestoreBringsBackThePictureAsOpened) {
    // FOriBmp holds the picture as opened. ImageRestore brings it back and is itself undoable,
    // since Undo returns the inverted picture.
    const TBitmap32 opened = D.FOriBmp;
    ASSERT_FALSE(opened.Empty());
    D.FEffectMode = emInvert;
    D.EffectBegin();
    D.EffectDo(0, false);
    D.EffectEnd(true);
    ASSERT_NE(D.FSrcBmp, opened);
    const TBitmap32 inverted = D.FSrcBmp;
    D.ImageRestore();
    EXPECT_EQ(D.FSrcBmp, opened);
    D.Undo();
    EXPECT_EQ(D.FSrcBmp, inverted);
}

TEST_F(EffectDoc, AssignInRegionCopiesOnlyPixelsInsideTheRegion) {
    SelectRect({5, 5}, {9, 9});
    const TBitmap32 before = D.FSrcBmp;
    TBitmap32 src(10, 10, 0xFF00FF00u);
    // The 10 by 10 source placed at (3,3) covers x and y 3..12; only pixels both there and inside
    // the region turn green.
    D.SrcInRegionAssignToDest(src, D.FSrcBmp, QPoint(3, 3));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool in = D.Selection()->Region().Contains(x, y) && x >= 3 && y >= 3 && x < 13 && y < 13;
            ASSERT_EQ(D.FSrcBmp.Pixel(x, y), in ? 0xFF00FF00u : before.Pixel(x, y)) << x << "," << y;
        }
}

} // namespace
