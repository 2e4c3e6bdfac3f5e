// A document kept alive while another is shown: it leaves the shared view
// with its composed picture and its overlay painter, paints only on its own
// view while parked, and comes back exactly as it was left.

#include "document/ImageDraw.h"
#include "document/ParkedDocument.h"
#include "tables/KrDataTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace varnoti {
namespace {

constexpr TColor32 kWhite = 0xFFFFFFFFu;

struct TShownDocument {
    TDataTable Undo, Actions;
    std::unique_ptr<TImageDraw> Doc;
};

// A W x H picture of colour C with one rectangle object, composed on View.
void Make(TShownDocument& S, TImageView& View, int W, int H, TColor32 C) {
    const TBitmap32 pic(W, H, C);
    TImageDrawSource src;
    src.FromClipboard = true;
    src.B = &pic;
    S.Doc = std::make_unique<TImageDraw>(&View, src);
    S.Doc->FUndoDT = &S.Undo;
    S.Doc->FActionDT = &S.Actions;
    S.Doc->InitBitmap();
    S.Doc->SaveUndoFirst();
    S.Doc->CreateShape(shRectangle);
    S.Doc->DrawShape(2, 2, W - 2, H - 2);
    S.Doc->CreateShapeOver(false);
    S.Doc->SaveUndo();
    S.Doc->Draw();
}

TEST(ParkedDocument, LeavesTheViewWithItsPictureAndComesBackAsLeft) {
    TNullImageView view;
    TShownDocument a;
    Make(a, view, 30, 20, 0xFF0000FFu);
    ASSERT_EQ(view.Bitmap().Width(), 30);
    const TBitmap32 composedA = view.Bitmap();
    const int undoIndex = a.Doc->UndoIndex();
    const bool changed = a.Doc->Changed();
    TImageDraw* const addressA = a.Doc.get();

    std::unique_ptr<TParkedDocument> parked = ParkDocument(std::move(a.Doc));
    ASSERT_TRUE(parked);
    // The picture went along; the view's painter is no longer the document's.
    EXPECT_EQ(parked->View.Bitmap(), composedA);
    EXPECT_TRUE(view.Bitmap().Empty());
    EXPECT_FALSE(view.HasControlLayerPainter());
    EXPECT_TRUE(parked->View.HasControlLayerPainter());
    EXPECT_EQ(parked->Doc->Owner(), &parked->View);

    // Another document shown meanwhile: the parked one composes only onto its
    // own view.
    TShownDocument b;
    Make(b, view, 12, 8, kWhite);
    const TBitmap32 composedB = view.Bitmap();
    parked->Doc->Draw();
    EXPECT_EQ(view.Bitmap(), composedB);
    EXPECT_EQ(parked->View.Bitmap(), composedA);

    std::unique_ptr<TParkedDocument> parkedB = ParkDocument(std::move(b.Doc));
    std::unique_ptr<TImageDraw> back = UnparkDocument(std::move(parked), view);
    ASSERT_TRUE(back);
    EXPECT_EQ(back.get(), addressA) << "the same document, not a copy";
    EXPECT_EQ(back->Owner(), &view);
    EXPECT_EQ(view.Bitmap(), composedA);
    EXPECT_TRUE(view.HasControlLayerPainter());
    EXPECT_EQ(back->UndoIndex(), undoIndex);
    EXPECT_EQ(back->Changed(), changed);
    EXPECT_EQ(back->ShapeRowCount(), 1);
    // And it still works on the view: a new composition lands there.
    back->FSrcBmp.Clear(kWhite);
    back->Draw();
    EXPECT_EQ(view.Bitmap().Pixel(0, 0), kWhite);
    EXPECT_EQ(parkedB->View.Bitmap(), composedB);
}

// The document goes before the view it is parked on (a use after free under
// the address sanitizer otherwise).
TEST(ParkedDocument, AParkedDocumentGoesWithoutTouchingTheViewItLeft) {
    TNullImageView view;
    TShownDocument a, b;
    Make(a, view, 10, 10, kWhite);
    std::unique_ptr<TParkedDocument> parked = ParkDocument(std::move(a.Doc));
    Make(b, view, 16, 9, 0xFF00FF00u);
    const TBitmap32 shown = view.Bitmap();
    parked.reset();
    // The shown document keeps its painter and its picture.
    EXPECT_TRUE(view.HasControlLayerPainter());
    EXPECT_EQ(view.Bitmap(), shown);
}

} // namespace
} // namespace varnoti
