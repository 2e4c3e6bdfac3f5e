// The edit journal: touched background rectangles and their pixels, and the
// edit interface of the document built on it.

#include "document/EditJournal.h"

#include "document/ImageDraw.h"
#include "objects/ObjectCells.h"

#include <cstring>

namespace varnoti {

// R must already lie inside B, because nothing here clips it. Touch clips before calling, and
// TakePatches reuses those clipped rectangles.
TBitmap32 CopyPixels(const TBitmap32& B, const QRect& R) {
    TBitmap32 p(R.width(), R.height());
    const size_t rowBytes = static_cast<size_t>(R.width()) * sizeof(TColor32);
    for (int y = 0; y < R.height(); ++y) std::memcpy(p.ScanLine(y), B.ScanLine(R.top() + y) + R.left(), rowBytes);
    return p;
}

bool PastePixels(TBitmap32& B, const QRect& R, const TBitmap32& P) {
    if (!B.BoundsRect().contains(R) || P.Width() != R.width() || P.Height() != R.height()) return false;
    const size_t rowBytes = static_cast<size_t>(R.width()) * sizeof(TColor32);
    for (int y = 0; y < R.height(); ++y) std::memcpy(B.ScanLine(R.top() + y) + R.left(), P.ScanLine(y), rowBytes);
    return true;
}

// Four bytes per pixel for each bitmap. For example, a 10×10 patch with both bitmaps filled holds
// 400 + 400 = 800 bytes.
int64_t PatchBytes(const TPixelPatch& P) {
    auto bytes = [](const TBitmap32& b) { return int64_t{b.Width()} * b.Height() * 4; };
    return bytes(P.Before) + bytes(P.After);
}

void TEditJournal::Touch(const TBitmap32& B, const QRect& R) {
    const QRect r = R.normalized() & B.BoundsRect();
    if (r.isEmpty()) return;
    // Only the part not covered earlier in this edit is copied. Touching (0,0,10×10) and then
    // (5,0,10×10) records just the strip x 10..14, so each Before holds the pixels as they were
    // before the edit's first change there.
    const QRegion fresh = QRegion(r).subtracted(Covered);
    for (const QRect& part : fresh) Pending.push_back({part, CopyPixels(B, part), TBitmap32()});
    Covered += r;
}

void TEditJournal::Revert(TBitmap32& B) {
    // Patches never overlap, because Touch subtracts Covered, so every pixel gets back its copy
    // from before the edit.
    for (auto it = Pending.rbegin(); it != Pending.rend(); ++it) PastePixels(B, it->R, it->Before);
    ClearPending();
}

std::vector<TPixelPatch> TEditJournal::TakePatches(const TBitmap32& B) {
    std::vector<TPixelPatch> out = std::move(Pending);
    // After is read from B now, so B must be the bitmap that was touched. The journal is then
    // empty for the next edit.
    for (TPixelPatch& p : out) p.After = CopyPixels(B, p.R);
    ClearPending();
    return out;
}

void TEditJournal::ClearPending() {
    Pending.clear();
    Covered = QRegion();
}

// ---------------------------------------------------------------- façade

void TImageDraw::BeginEdit(const QString& Name) {
    // Only the outermost BeginEdit names the state. Names passed to nested calls are ignored.
    if (FEdit->Depth++ == 0) FEdit->Name = Name;
}

void TImageDraw::Touch(const QRect& R) {
    // A change announced outside an edit still belongs to the next state.
    FEdit->Touch(FSrcBmp, R);
    FModified = true;
}

void TImageDraw::TouchObject(int Id) {
    const int r = FDT->IndexOfValue(ObjCell::Id, Id);
    if (r >= 0)
        if (TImgShape* s = ShapeAt(r)) s->SetDataChanged(true);
    FModified = true;
}

void TImageDraw::EndEdit() {
    if (FEdit->Depth == 0) return;
    // An EndEdit without a matching BeginEdit is ignored. Only the outermost one stores an undo
    // state, and the name is cleared after SaveUndo has used it.
    if (--FEdit->Depth > 0) return;
    SetChanged(true);
    SaveUndo();
    FEdit->Name.clear();
}

void TImageDraw::CancelEdit() {
    // Any nesting is dropped at once. The pixels are reverted, and the objects are reloaded only
    // when FUndoIndex points at an existing state.
    FEdit->Depth = 0;
    FEdit->Name.clear();
    FEdit->Revert(FSrcBmp);
    // The objects as the shown state holds them.
    if (FUndoDT && FUndoIndex >= 0 && FUndoIndex < FUndoDT->ItemCount()) Godo(true);
    FModified = false;
}

bool TImageDraw::Editing() const { return FEdit->Depth > 0; }

} // namespace varnoti
