#include "document/ParkedDocument.h"

#include "document/ImageDraw.h"

#include <utility>

namespace varnoti {

void MoveDocumentToView(TImageDraw& Doc, TImageView& View) {
    TImageView* from = Doc.FOwner;
    if (from == &View) return;
    // Only the document's own painter leaves the old view.
    from->SetControlLayerPainter(TControlLayerPainter(), &Doc);
    std::swap(from->Bitmap(), View.Bitmap());
    Doc.FOwner = &View;
    Doc.FBitmap = &View.Bitmap();
    TImageDraw* d = &Doc;
    View.SetControlLayerPainter([d](TBitmap32& Layer) { d->PaintControlLayer(Layer); }, d);
    // The view left behind is not told: the next document shown there sizes
    // and composes its picture anyway.
    View.BitmapChanged(View.Bitmap().BoundsRect());
    View.RepaintControlLayer();
}

TParkedDocument::~TParkedDocument() { Doc.reset(); }

std::unique_ptr<TParkedDocument> ParkDocument(std::unique_ptr<TImageDraw> Doc) {
    if (!Doc) return nullptr;
    auto p = std::make_unique<TParkedDocument>();
    MoveDocumentToView(*Doc, p->View);
    p->Doc = std::move(Doc);
    return p;
}

std::unique_ptr<TImageDraw> UnparkDocument(std::unique_ptr<TParkedDocument> Parked, TImageView& View) {
    if (!Parked || !Parked->Doc) return nullptr;
    std::unique_ptr<TImageDraw> d = std::move(Parked->Doc);
    MoveDocumentToView(*d, View);
    return d;
}

} // namespace varnoti
