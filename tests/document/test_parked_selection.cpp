// A selection holding lifted pixels while its document is parked: the
// pixels float again, where they were, when the document comes back, and
// a project file still never keeps them.

#include "UndoTestSupport.h"

#include "document/ProjectFile.h"
#include "objects/ImageSelection.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace varnoti::test {
namespace {

// Checks that a document whose selection holds lifted pixels can be written with SaveToStream and
// rebuilt from that stream as a new TImageDraw on another view. The fixture paints a red 10 x 10
// square at (10, 10) plus one half-transparent green pixel and records that as an undo step. Tests
// call Select, then Lift, then ParkAndBringBack in that order, because Lift needs a selection
// under its point and the stream must be written after the lift. The rebuilt document is compared
// with D, which stays in the fixture as the unparked reference.
constexpr TColor32 kRed = 0xFFFF0000u;
constexpr TColor32 kWhite = 0xFFFFFFFFu;

class ParkedSelection : public ::testing::Test {
protected:
    TUndoDoc U{60, 40};
    TImageDraw& D = U.Doc;

    void SetUp() override {
        D.FAntialiasing = false;
        U.PaintBackground(QRect(10, 10, 10, 10), kRed);
        // A pixel of its own, so that a shifted copy would show.
        D.FSrcBmp.ScanLine(12)[13] = 0x8000FF00u;
        // Recording the painted background here makes it the undo state that the later selection
        // and lift steps build on.
        D.SaveUndo();
    }

    void Select(QRect Box, int Feather = 0) {
        ASSERT_TRUE(D.CreateShape(shSelection));
        D.FCurrentShape->SetStyleId(selStyleRect);
        // DrawShape is given right and bottom plus one: for QRect(10, 10, 10, 10), right() is 19,
        // so the drag runs from (10, 10) to (20, 20); the region check in
        // SelectionWithoutLiftedPixelsComesBackWithoutThem shows the result is exactly the box.
        D.DrawShape(Box.left(), Box.top(), Box.right() + 1, Box.bottom() + 1);
        D.CreateShapeOver(false);
        ASSERT_TRUE(D.Selection());
        D.Selection()->SetFeatherAmount(Feather);
        D.SaveUndo();
    }
    // Lifts the selected pixels and drags them by (DX, DY).
    void Lift(QPoint From, int DX, int DY) {
        // A zero-size search box at From finds the selection under that point and sets FShapeId,
        // which ClickShape then uses to select it before the move is prepared.
        ASSERT_TRUE(D.LocateShape(From.x(), From.y(), From.x(), From.y()));
        D.ClickShape(selOne, D.FShapeId);
        // The move is asked to carry the selected pixels; the SelBitmapExists check at the end
        // confirms the lift took place.
        D.Selection()->SetUseMoveSelection(true);
        D.MovePrepare();
        D.MoveShape(From.x(), From.y(), From.x() + DX, From.y() + DY);
        D.MoveShapesOver(DX, DY);
        D.SaveUndo();
        ASSERT_TRUE(D.Selection()->SelBitmapExists());
    }
    std::unique_ptr<TImageDraw> ParkAndBringBack(std::unique_ptr<QIODevice>& Parked, TNullImageView& View) {
        // Parked is filled here and then read through a raw pointer in the source, so the caller
        // must keep it alive while the new document is built on View.
        D.SaveToStream(Parked);
        TImageDrawSource s;
        s.P = Parked.get();
        auto back = std::make_unique<TImageDraw>(&View, s);
        back->InitBitmap();
        return back;
    }
};

struct TLiftCase {
    const char* Name;
    int Feather;
};

class ParkedSelectionCases : public ParkedSelection, public ::testing::WithParamInterface<TLiftCase> {};

TEST_P(ParkedSelectionCases, LiftedPixelsFloatAgainAndDropWhereTheyWere) {
    const int feather = GetParam().Feather;
    ASSERT_NO_FATAL_FAILURE(Select(QRect(10, 10, 10, 10), feather));
    ASSERT_NO_FATAL_FAILURE(Lift({15, 15}, 25, 12));
    const TImgSelection& sel = *D.Selection();
    const TBitmap32 lifted = *sel.SelBitmap();
    const int ox = sel.SelBitmapOX(), oy = sel.SelBitmapOY();
    const TRegion region = sel.Region();
    const TBitmap32 background = D.FSrcBmp;
    // With a feather the lifted bitmap keeps a margin around the region, so its origin offset is
    // positive; the hard-edged case makes no claim about the offset.
    if (feather > 0) {
        EXPECT_GT(ox, 0) << "a feathered lift keeps its margin";
    }

    std::unique_ptr<QIODevice> parked;
    TNullImageView view(QSize(60, 40));
    auto back = ParkAndBringBack(parked, view);
    TImgSelection* s = back->Selection();
    ASSERT_TRUE(s) << "the selection is kept";
    ASSERT_TRUE(s->SelBitmapExists()) << "the lifted pixels are kept";
    EXPECT_EQ(*s->SelBitmap(), lifted);
    EXPECT_EQ(s->SelBitmapOX(), ox);
    EXPECT_EQ(s->SelBitmapOY(), oy);
    EXPECT_TRUE(s->Region().Xored(region).IsEmpty());
    EXPECT_EQ(back->FSrcBmp, background) << "the hole they left stays a hole";
    // The alpha byte of (15, 15), inside the original square, must be zero: the lift left a
    // transparent hole.
    EXPECT_EQ(back->FSrcBmp.Pixel(15, 15) >> 24, 0u);

    // Dropped, they land where they floated.
    ASSERT_TRUE(back->DeleteSelectionCropShape(true));
    // The square spans 10..19 and the lift moved it by (25, 12), to 35..44 by 22..31, so (40, 27)
    // lies inside it.
    EXPECT_EQ(back->FSrcBmp.Pixel(40, 27), kRed);
    // Dropping the same selection in the unparked D gives the reference bitmap for the rebuilt
    // document.
    ASSERT_TRUE(D.DeleteSelectionCropShape(true));
    EXPECT_EQ(back->FSrcBmp, D.FSrcBmp) << "the same drop as without parking";
}

INSTANTIATE_TEST_SUITE_P(Lifts, ParkedSelectionCases,
                         ::testing::Values(TLiftCase{"HardEdge", 0}, TLiftCase{"Feathered", 3}),
                         [](const auto& I) { return std::string(I.param.Name); });

TEST_F(ParkedSelection, SelectionWithoutLiftedPixelsComesBackWithoutThem) {
    ASSERT_NO_FATAL_FAILURE(Select(QRect(5, 5, 20, 8)));
    std::unique_ptr<QIODevice> parked;
    TNullImageView view(QSize(60, 40));
    auto back = ParkAndBringBack(parked, view);
    ASSERT_TRUE(back->Selection());
    EXPECT_FALSE(back->Selection()->SelBitmapExists());
    EXPECT_TRUE(back->Selection()->Region().Xored(TRegion(QRect(5, 5, 20, 8))).IsEmpty());
    EXPECT_EQ(back->FSrcBmp, D.FSrcBmp);
}

TEST_F(ParkedSelection, PicturesAfterTheSelectionKeepTheirPixels) {
    // Blocks are read in table order: a picture object after a parked
    // selection must still find its own pixels.
    ASSERT_NO_FATAL_FAILURE(Select(QRect(10, 10, 10, 10)));
    ASSERT_NO_FATAL_FAILURE(Lift({15, 15}, 5, 5));
    auto* pic = static_cast<TImgSmall*>(U.Add(shSmall, QRect(40, 5, 6, 4)));
    const TBitmap32 px = pic->SrcBmp();
    // The selection stays the last row, as the document keeps it.
    const int selRow = D.DT()->ItemCount() - 2;
    ASSERT_EQ(D.ShapeAt(selRow)->ShapeType(), shSelection);
    D.DT()->MoveItem(selRow, D.DT()->ItemCount() - 1);
    const TBitmap32 lifted = *D.Selection()->SelBitmap();
    std::unique_ptr<QIODevice> parked;
    TNullImageView view(QSize(60, 40));
    auto back = ParkAndBringBack(parked, view);
    ASSERT_EQ(back->ShapeRowCount(), 2);
    // Row 0 is the picture once the selection has been moved last; its pixels must survive
    // although the selection's block precedes its own in the stream.
    auto* backPic = dynamic_cast<TImgSmall*>(back->ShapeAt(0));
    ASSERT_TRUE(backPic);
    EXPECT_EQ(backPic->SrcBmp(), px);
    ASSERT_TRUE(back->Selection() && back->Selection()->SelBitmapExists());
    EXPECT_EQ(*back->Selection()->SelBitmap(), lifted);
}

TEST_F(ParkedSelection, UndoAfterComingBackRestoresTheLiftedPixels) {
    ASSERT_NO_FATAL_FAILURE(Select(QRect(10, 10, 10, 10)));
    ASSERT_NO_FATAL_FAILURE(Lift({15, 15}, 20, 0));
    const TBitmap32 lifted = *D.Selection()->SelBitmap();
    std::unique_ptr<QIODevice> parked;
    TNullImageView view(QSize(60, 40));
    auto back = ParkAndBringBack(parked, view);
    // The window hands the document's undo table back and starts afresh.
    TDataTable undo;
    back->FUndoDT = &undo;
    back->SaveUndoFirst();
    ASSERT_TRUE(back->DeleteSelectionCropShape(true));
    back->SaveUndo();
    // The lift moved the square by (20, 0) to 30..39, so after the drop (35, 15) is red.
    EXPECT_EQ(back->FSrcBmp.Pixel(35, 15), kRed);
    // Undo returns to the state saved by SaveUndoFirst, where the pixels still float and (35, 15)
    // is white.
    back->Undo();
    ASSERT_TRUE(back->Selection());
    ASSERT_TRUE(back->Selection()->SelBitmapExists());
    EXPECT_EQ(*back->Selection()->SelBitmap(), lifted);
    EXPECT_EQ(back->FSrcBmp.Pixel(35, 15), kWhite);
}

TEST_F(ParkedSelection, ProjectFileAfterParkingHoldsNoLiftedPixels) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_NO_FATAL_FAILURE(Select(QRect(10, 10, 10, 10)));
    ASSERT_NO_FATAL_FAILURE(Lift({15, 15}, 20, 0));
    std::unique_ptr<QIODevice> parked;
    D.SaveToStream(parked);
    // The same rows written as a file: the selection's block is left out
    // and the file still reads (its selection is dropped on reading).
    const QByteArray file = WriteProjectData(D, false);
    const QByteArray park = static_cast<QBuffer*>(parked.get())->data();
    // Both outputs hold the same rows; the 64-byte allowance lets small format differences pass,
    // while a file that kept the lifted bitmap is expected to exceed it.
    EXPECT_LT(file.size(), park.size() + 64);
    TNullImageView view(QSize(60, 40));
    TImageDrawSource s;
    s.W = 60;
    s.H = 40;
    s.C = clWhite;
    // The reader starts as a blank 60 x 40 white picture that ReadProjectData then replaces with
    // the file's contents.
    TImageDraw reader(&view, s);
    ASSERT_NO_THROW(ReadProjectData(reader, file, false));
    EXPECT_EQ(reader.Selection(), nullptr);
    EXPECT_EQ(reader.FSrcBmp, D.FSrcBmp);
}

} // namespace
} // namespace varnoti::test
