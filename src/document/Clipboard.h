#pragma once
// The application's two copy stores, which outlive switching documents:
// ShapeClipboard, the rows of the last copied objects (a picture object's row
// owning a copy of its pixels), and CopiedBitmap, the last copied pixels with
// their transparency. Copying objects frees CopiedBitmap; copying pixels
// clears ShapeClipboard, so the last copy is what is pasted.
// The document's operations on them are TImageDraw's clipboard block.

#include "gfx/Bitmap32.h"
#include "tables/KrDataTable.h"

#include <memory>

namespace varnoti {

struct TClipboardStores {
    TDataTable ShapeClipboard;
    std::unique_ptr<TBitmap32> CopiedBitmap;
};

TClipboardStores& ClipboardStores();
inline TDataTable& ShapeClipboard() { return ClipboardStores().ShapeClipboard; }
inline TBitmap32* CopiedBitmap() { return ClipboardStores().CopiedBitmap.get(); }
// Empties both stores (tests; a new start).
void ClearClipboardStores();

// The pixels a row of ShapeClipboard owns (null for rows without).
const TBitmap32* ClipboardRowPixels(const TRow& Row);

} // namespace varnoti
