// Row cells of texts and callouts.

#include "document/ObjectRows.h"

namespace varnoti {

// No live texts and callouts yet (TImgText are being written): their rows are
// kept as they are, without a live object.
std::unique_ptr<TImgShape> CreateTextShape(TImageShapeHost*, int, int) { return nullptr; }
void WriteTextCells(const TImgShape&, TRow&) {}
bool ReadTextCells(const TRow&, TImgShape&) { return false; }

} // namespace varnoti
