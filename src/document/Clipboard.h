#pragma once
// The application's two copy stores, which outlive switching documents:
// ShapeClipboard, the rows of the last copied objects (a picture object's row
// owning a copy of its pixels), and CopiedBitmap, the last copied pixels with
// their transparency. Copying objects frees CopiedBitmap; copying pixels
// clears ShapeClipboard, so the last copy is what is pasted.
// The document's clipboard operations work on the current document D.

#include "gfx/Bitmap32.h"
#include "tables/KrDataTable.h"

#include <QString>

#include <memory>

namespace varnoti {

class TImageDraw;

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

// Copying objects: ShapeClipboard takes a copy of the row (and a picture
// object's pixels) of every selected object in table order, CopiedBitmap
// is freed; the system clipboard gets the rows and pixels under the
// editor's own type and the objects' look as a picture.
void CopyShape(TImageDraw& D);
// CopyShape, then the selected objects are deleted.
void CutShape(TImageDraw& D);
// Pastes the copied objects with their group's top-left corner at (X, Y)
// (each object that would start beyond the picture's right or bottom edge
// starts 20 pixels inside it), or a picture object: from ABmp when given,
// else from the system clipboard when CopiedBitmap is absent or
// IsFromClipboard, else from CopiedBitmap; IsCenterXY centres the picture
// on (X, Y). Objects and pictures another program copied later than this
// one's last copy take precedence. Pasted objects get new ids and are
// selected unless fixed. False with the reason in D.FMsgString when nothing
// could be pasted (the document is then unchanged).
bool Paste(TImageDraw& D, int X, int Y, const TBitmap32* ABmp, bool IsFromClipboard, bool IsCenterXY);
bool PasteEnabled(const TImageDraw& D);
// Copied pixels (of a selection, or any source): kept with their
// transparency in CopiedBitmap, put on the system clipboard flattened on
// the canvas colour; ShapeClipboard is cleared.
void CopyPixels(TImageDraw& D, const TBitmap32& Src);
// CopiedBitmap := the composed picture; ShapeClipboard cleared.
void CopyImage(TImageDraw& D);
// The system clipboard := the canvas colour with the composed picture
// (bMerged) or the background alone blended onto it.
void CopyImageToClipboard(TImageDraw& D, bool bMerged);
// The system clipboard := the current picture object's turned pixels on white.
void CopySmallToClipboard(TImageDraw& D);
void CopyText(const QString& S);
// The current picture object takes B32's pixels and size (top-left kept).
void SmallReplaceBy(TImageDraw& D, const TBitmap32& B32);
// The current picture object's pixels flipped vertically (Mode not 0) or
// horizontally (Mode 0).
void FlipShape(TImageDraw& D, int Mode);

} // namespace varnoti
