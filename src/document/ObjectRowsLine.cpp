// Row cells of arrows, lines and polylines.

#include "document/ObjectRows.h"

namespace varnoti {

// No live arrows, lines and polylines yet (TImgLine and TImgLines are being written): their rows are
// kept as they are, without a live object.
std::unique_ptr<TImgShape> CreateLineShape(TImageShapeHost*, int, int) { return nullptr; }
void WriteLineCells(const TImgShape&, TRow&) {}
bool ReadLineCells(const TRow&, TImgShape&) { return false; }

} // namespace varnoti
