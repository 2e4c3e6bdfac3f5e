#pragma once
// A document kept alive while another picture is shown. Only one document
// is on the window's view at a time; the others wait on a view of their own
// that holds their composed picture, so switching back costs neither
// reading a stream nor composing the picture again. The document is moved,
// not copied: its objects, undo position and changed flags come back as
// they were left.

#include "document/ImageView.h"

#include <memory>

namespace varnoti {

class TImageDraw;

// Moves Doc from the view it is shown on to View: the two views exchange
// their composed pictures, the overlay painter follows the document, and
// View is told that its whole picture changed (the view left behind is not:
// another document is shown there next).
void MoveDocumentToView(TImageDraw& Doc, TImageView& View);

struct TParkedDocument {
    // Declared first, so that it outlives the document painting on it.
    TNullImageView View;
    std::unique_ptr<TImageDraw> Doc;
    ~TParkedDocument();
};

// Takes Doc off its view onto a view of its own (with its composed picture).
std::unique_ptr<TParkedDocument> ParkDocument(std::unique_ptr<TImageDraw> Doc);
// Puts a parked document back onto View; Parked is spent.
std::unique_ptr<TImageDraw> UnparkDocument(std::unique_ptr<TParkedDocument> Parked, TImageView& View);

} // namespace varnoti
