// Undo states: taking, applying, trimming and freeing them.

#include "document/UndoRedo.h"

#include "document/AvailableMemory.h"
#include "document/ImageDraw.h"
#include "document/ObjectRows.h"
#include "objects/ImageSelection.h"
#include "objects/ImageSmall.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace varnoti {

namespace {

// Casts the row's IData to a bitmap without checking its type, so it is only used on state rows
// whose IData holds pixels; a null IData gives null.
std::shared_ptr<TBitmap32> PixelsOf(const TRow& Row) { return std::static_pointer_cast<TBitmap32>(Row.IData()); }

// Counts two bytes per character of each cell's raw text.
int64_t CellBytes(const TRow& Row) {
    int64_t n = 0;
    for (int i = 0; i < Row.ItemCount(); ++i) n += Row.Items(i)->RawText().size() * 2;
    return n;
}

// Four bytes per pixel, widened to 64 bits before multiplying: 50000 x 50000 x 4 is 10^10, far
// past the int range.
int64_t BitmapBytes(const TBitmap32& B) { return int64_t{B.Width()} * B.Height() * 4; }

// The bytes of a row held by a state: its texts and pixels, a row shared by
// several states by its share.
int64_t SharedRowBytes(const std::shared_ptr<TRow>& R) {
    if (!R) return 0;
    int64_t n = CellBytes(*R);
    if (auto px = PixelsOf(*R)) n += BitmapBytes(*px);
    // Dividing by the pointer's use count spreads a shared row over the states holding it: a
    // 1200-byte row held by 3 states counts 400 in each. Integer division drops the remainder
    // (1000 over 3 counts 333 each). The max guards against a zero count.
    return n / std::max<long>(1, R.use_count());
}

// Kinds whose rows carry pixels beyond their cells: picture objects, and
// selections holding lifted pixels.
bool CarriesPixels(int Type) { return Type == shSmall || Type == shSelection; }

// Pixels of a live object that changed since the last state, or null.
const TBitmap32* ChangedPixels(TImgShape* S) {
    // A null shape (a row without a live object) has no pixels to store.
    if (!S) return nullptr;
    if (S->ShapeType() == shSmall && S->DataChanged()) return &static_cast<const TImgSmall*>(S)->SrcBmp();
    if (auto* sel = dynamic_cast<TImgSelection*>(S); sel && sel->BitmapChanged()) return sel->SelBitmap();
    return nullptr;
}

bool SameTexts(const TRow& A, const TRow& B) {
    if (A.ItemCount() != B.ItemCount()) return false;
    // Rows with different cell counts never match, before any text is compared.
    for (int i = A.ItemCount() - 1; i >= 0; --i)
        if (A.Items(i)->RawText() != B.Items(i)->RawText()) return false;
    return true;
}

// A fresh row that no state shares, so changing it touches no stored state.
std::shared_ptr<TRow> CopyRow(const TRow& Source) {
    auto r = std::make_shared<TRow>();
    r->CopyFrom(Source);
    return r;
}

// An id that cannot be read comes back as -1, so all such rows share one key in the lookup of
// TakeSnapshot.
int RowIdOf(const TRow& R) { return RowInt(R, ObjCell::Id, -1); }

} // namespace

// Linear scan for the first match. Rows too short for ColIndex are skipped, and an unreadable cell
// reads as INT_MIN, so it only matches when Value is INT_MIN.
int TUndoRows::IndexOfValue(int ColIndex, int Value) const {
    for (int i = 0; i < ItemCount(); ++i) {
        const TRow& r = *FRows[static_cast<size_t>(i)];
        if (ColIndex < r.ItemCount() && RowInt(r, ColIndex, std::numeric_limits<int>::min()) == Value) return i;
    }
    return -1;
}

void TUndoRows::CopyTo(TDataTable& DT) const {
    // Rows that already hold the same texts stay: most of a state equals the
    // one shown, and copying every cell of every row was most of an undo.
    if (FProps && !SameTexts(*DT.PropertyRow(), *FProps)) DT.PropertyRow()->CopyFrom(*FProps);
    // Surplus trailing rows go first, so DT never holds more than n rows when the loop below fills
    // or overwrites them.
    const int n = ItemCount();
    while (DT.ItemCount() > n) DT.RemoveItemByIndex(DT.ItemCount() - 1);
    for (int i = 0; i < n; ++i) {
        const TRow& src = *FRows[static_cast<size_t>(i)];
        if (i >= DT.ItemCount()) DT.AddItem(const_cast<TRow*>(&src), true);
        else if (!SameTexts(*DT.Items(i), src)) DT.Items(i)->CopyFrom(src);
    }
}

// Valid only for undo rows made by SaveUndo, whose IData holds a TUndoState; a row cleared by
// ClearUndo gives null.
TUndoState* UndoStateOf(const TRow& UndoRow) { return static_cast<TUndoState*>(UndoRow.IData().get()); }

std::shared_ptr<const TBitmap32> UndoRowPixels(const TRow& StateRow) { return PixelsOf(StateRow); }

// Sums the undo row's own cells, the whole background if stored, every patch, and each object
// row's share. A cleared row counts 0.
int64_t UndoStateBytes(const TRow& UndoRow) {
    const TUndoState* st = UndoStateOf(UndoRow);
    if (!st) return 0;
    int64_t n = CellBytes(UndoRow);
    if (st->SrcBmp) n += BitmapBytes(*st->SrcBmp);
    for (const TPixelPatch& p : st->Patches) n += PatchBytes(p);
    if (st->DT) {
        n += SharedRowBytes(st->DT->FProps);
        for (const auto& r : st->DT->FRows) n += SharedRowBytes(r);
    }
    return n;
}

int64_t UndoTableBytes(const TDataTable& UndoDT) {
    int64_t n = 0;
    for (int i = 0; i < UndoDT.ItemCount(); ++i) n += UndoStateBytes(*UndoDT.Items(i));
    return n;
}

// Forces a state even when nothing changed: the whole background is stored, and index -1 makes
// SaveUndo drop every existing state (its loop removes all i > -1), so the new state becomes state
// 0 with no previous one.
void TUndoRedo::SaveUndoFirst() {
    FDraw.FModified = true;
    FDraw.FSrcBmpChanged = true;
    FDraw.FUndoIndex = -1;
    SaveUndo();
}

std::unique_ptr<TUndoRows> TUndoRedo::TakeSnapshot(const TUndoState* Previous) {
    TDataTable& dt = *FDraw.FDT;
    // Live shapes are written into their rows first, so the snapshot sees their current values.
    ShapesToRows(dt);
    auto snap = std::make_unique<TUndoRows>();
    // The property row is always copied fresh, never shared, because tool type and selection are
    // written into it below.
    snap->FProps = CopyRow(*dt.PropertyRow());

    // The previous state's rows by id; most rows keep their place.
    const TUndoRows* prev = Previous ? Previous->DT.get() : nullptr;
    // For duplicate ids the last row wins, since insert replaces the earlier entry.
    QHash<int, int> prevById;
    if (prev)
        for (int i = 0; i < prev->ItemCount(); ++i) prevById.insert(RowIdOf(*prev->Items(i)), i);

    snap->FRows.reserve(static_cast<size_t>(dt.ItemCount()));
    for (int i = 0; i < dt.ItemCount(); ++i) {
        const TRow& live = *dt.Items(i);
        TImgShape* s = FDraw.ShapeAt(i);
        // A picture whose pixels changed keeps them in a row of its own.
        const TBitmap32* changed = ChangedPixels(s);
        const bool newPixels = changed != nullptr;
        // A selection that dropped its pixels holds none from now on.
        if (auto* sel = dynamic_cast<TImgSelection*>(s); sel && !changed) sel->SetBitmapChanged(false);
        std::shared_ptr<TRow> row;
        if (prev && !newPixels) {
            const int id = RowIdOf(live);
            // Tries the same position first, then the id lookup. If an object was inserted at the
            // front, the row at 3 with id 7 sat at 2 before: the position check fails and the hash
            // gives 2.
            int j = i < prev->ItemCount() && RowIdOf(*prev->Items(i)) == id ? i : prevById.value(id, -1);
            if (j >= 0) {
                const auto& old = prev->SharedItem(j);
                // Shared only without pixels, so each stored picture belongs
                // to exactly one state.
                if (!old->IData() && SameTexts(*old, live)) row = old;
            }
        }
        if (!row) row = CopyRow(live);
        if (newPixels) {
            // The changed pixels are copied into this row, and the change flag is cleared so the
            // next snapshot shares the row's texts instead of storing the pixels again; Godo finds
            // them by searching back through earlier states.
            row->SetIData(std::make_shared<TBitmap32>(*changed));
            if (auto* sel = dynamic_cast<TImgSelection*>(s)) sel->SetBitmapChanged(false);
            else s->SetDataChanged(false);
        }
        snap->FRows.push_back(std::move(row));
    }

    TRow& props = *snap->FProps;
    SetRowInt(props, UndoCell::ToolType, FDraw.FToolType);
    QStringList ids;
    for (int i = 0; i < FDraw.FSelectedIds->ItemCount(); ++i) ids << FDraw.FSelectedIds->Items(i)->RawText();
    // Ids are joined with dots, for example "3.7"; Godo reads them back.
    SetRowText(props, UndoCell::SelectedIds, ids.join(u'.'));
    return snap;
}

void TUndoRedo::SaveUndo() {
    // Does nothing unless something changed and an undo table exists.
    if (!FDraw.FModified || !FDraw.FUndoDT) return;
    TDataTable& undo = *FDraw.FUndoDT;
    TEditJournal& journal = *FDraw.FEdit;
    const bool hasPrevious = FDraw.FUndoIndex >= 0 && FDraw.FUndoIndex < undo.ItemCount();
    const TUndoState* previous = hasPrevious ? UndoStateOf(*undo.Items(FDraw.FUndoIndex)) : nullptr;

    auto state = std::make_shared<TUndoState>();
    // The snapshot is taken while the previous state still exists, since unchanged rows are shared
    // with it.
    state->DT = TakeSnapshot(previous);
    // Rectangles describe the change only when the background held the
    // previous state's pixels before it.
    const bool patchesValid = previous && journal.ShownIndex == FDraw.FUndoIndex;
    // Pending rectangles that do not build on the previous state's pixels force a whole copy.
    // Example: after RestoreBackground fails, ShownIndex is -1, patchesValid is false, and the
    // whole background is stored.
    if (!FDraw.FSrcBmpChanged && !journal.Pending.empty() && !patchesValid) FDraw.FSrcBmpChanged = true;
    if (FDraw.FSrcBmpChanged) {
        // The rectangles are discarded because the state keeps the whole background instead.
        journal.ClearPending();
        // The picture as opened serves as long as the background still holds
        // exactly its pixels (comparing costs far less than a fresh copy).
        std::shared_ptr<const TBitmap32> opened = std::move(FDraw.FOpenedPicture);
        if (opened && opened->DrawMode() == FDraw.FSrcBmp.DrawMode() &&
            opened->MasterAlpha() == FDraw.FSrcBmp.MasterAlpha() && *opened == FDraw.FSrcBmp)
            state->SrcBmp = std::move(opened);
        else state->SrcBmp = std::make_shared<const TBitmap32>(FDraw.FSrcBmp);
        FDraw.FSrcBmpChanged = false;
    } else {
        // With no pending rectangles this gives an empty list, and the state then matches its
        // predecessor's background.
        state->Patches = journal.TakePatches(FDraw.FSrcBmp);
    }
    // DropOldestState below may free the state this points at.
    previous = nullptr;
    // A new change discards the redo branch.
    for (int i = undo.ItemCount() - 1; i > FDraw.FUndoIndex && i >= 0; --i) {
        ClearUndo(*undo.Items(i));
        undo.RemoveItemByIndex(i);
    }
    if (FDraw.FUndoIndex >= undo.ItemCount()) FDraw.FUndoIndex = undo.ItemCount() - 1;
    if (undo.ItemCount() > MinUndoStatesKept) {
        const int64_t avail = AvailableMemory();
        // A negative memory reading leaves the table untouched; at most one state is dropped per
        // save.
        if (avail >= 0 && avail < UndoMemoryLimit) {
            DropOldestState();
            // Every row moved down by one when the oldest was removed.
            --FDraw.FUndoIndex;
        }
    }
    auto row = std::make_unique<TRow>();
    // Five empty cells, so cell Name exists before it is set.
    for (int i = 0; i < UndoCell::Count; ++i) row->AddItem(QString());
    if (!journal.Name.isEmpty()) row->Items(UndoCell::Name)->SetText(journal.Name);
    else if (FDraw.FControlMode == cmEffectDraw) row->Items(UndoCell::Name)->SetText(EffectDrawStateName);
    // Data is a raw pointer into the state that IData owns, so both are cleared together in
    // ClearUndo.
    row->SetData(state->DT.get());
    row->SetIData(state);
    undo.AddItem(row.release(), false);
    ++FDraw.FUndoIndex;
    // The background now is exactly what this state describes, so later rectangles can build on
    // it.
    journal.ShownIndex = FDraw.FUndoIndex;
    FDraw.FModified = false;
    FDraw.FSaveUndoDone = true;
}

void TUndoRedo::DropOldestState() {
    TDataTable& undo = *FDraw.FUndoDT;
    if (undo.ItemCount() == 0) return;
    TUndoState* oldest = UndoStateOf(*undo.Items(0));
    TUndoState* next = undo.ItemCount() > 1 ? UndoStateOf(*undo.Items(1)) : nullptr;
    if (oldest && next) {
        // The next state becomes the oldest: it must hold its whole
        // background. The dropped one's is reused when nothing else holds it.
        if (!next->SrcBmp && oldest->SrcBmp) {
            std::shared_ptr<const TBitmap32> base = std::move(oldest->SrcBmp);
            std::shared_ptr<TBitmap32> whole;
            if (base.use_count() == 1) whole = std::const_pointer_cast<TBitmap32>(base);
            else whole = std::make_shared<TBitmap32>(*base);
            base.reset();
            for (const TPixelPatch& p : next->Patches) PastePixels(*whole, p.R, p.After);
            next->SrcBmp = std::move(whole);
            // Nothing lies below the oldest state: its rectangles are not needed.
            next->Patches.clear();
        }
        if (oldest->DT && next->DT) {
            for (auto& r : next->DT->FRows) {
                // Only picture and selection rows without pixels of their own rely on the oldest
                // state; Godo would find nothing once it is gone.
                if (r->IData() || !CarriesPixels(RowInt(*r, ObjCell::ShapeType))) continue;
                const int j = oldest->DT->IndexOfValue(ObjCell::Id, RowInt(*r, ObjCell::Id, -1));
                if (j < 0 || !oldest->DT->Items(j)->IData()) continue;
                // The row may be shared with later states: it gets a copy of
                // its own that holds the pixels.
                auto own = CopyRow(*r);
                // The new row shares the pixel bitmap of the dropped state's row.
                own->SetIData(oldest->DT->Items(j)->IData());
                r = std::move(own);
            }
        }
    }
    ClearUndo(*undo.Items(0));
    undo.RemoveItemByIndex(0);
    TEditJournal& journal = *FDraw.FEdit;
    // Indices shift down; a shown index of 0 becomes -1, so the background is no longer tied to
    // any state.
    if (journal.ShownIndex >= 0) --journal.ShownIndex;
}

void TUndoRedo::Undo() {
    // State 0 cannot be undone; an index outside the table does nothing.
    if (!FDraw.FUndoDT || FDraw.FUndoIndex <= 0 || FDraw.FUndoIndex >= FDraw.FUndoDT->ItemCount()) return;
    --FDraw.FUndoIndex;
    Godo(false);
}

void TUndoRedo::Redo() {
    // Needs a state after the current one.
    if (!FDraw.FUndoDT || FDraw.FUndoIndex < 0 || FDraw.FUndoIndex + 1 >= FDraw.FUndoDT->ItemCount()) return;
    ++FDraw.FUndoIndex;
    Godo(false);
}

// Going back, each state's Before pixels are pasted from From down to To+1, its rectangles in
// reverse so overlaps end with the earliest pixels; going forward, After pixels are pasted in
// order. Example: From 5, To 3 undoes states 5 then 4. It fails at a whole or missing state or a
// failed paste, possibly part way; RestoreBackground then rebuilds.
bool TUndoRedo::StepBackground(int From, int To) {
    TDataTable& undo = *FDraw.FUndoDT;
    TBitmap32& bg = FDraw.FSrcBmp;
    if (To < From) {
        for (int k = From; k > To; --k) {
            const TUndoState* st = UndoStateOf(*undo.Items(k));
            if (!st || st->SrcBmp) return false;
            for (auto it = st->Patches.rbegin(); it != st->Patches.rend(); ++it)
                if (!PastePixels(bg, it->R, it->Before)) return false;
        }
    } else {
        for (int k = From + 1; k <= To; ++k) {
            const TUndoState* st = UndoStateOf(*undo.Items(k));
            if (!st || st->SrcBmp) return false;
            for (const TPixelPatch& p : st->Patches)
                if (!PastePixels(bg, p.R, p.After)) return false;
        }
    }
    return true;
}

// Searches down from Index for the nearest whole background, copies it over FSrcBmp, then pastes
// the After pixels of each later state up to Index in order. Cleared states are skipped.
bool TUndoRedo::RebuildBackground(int Index) {
    TDataTable& undo = *FDraw.FUndoDT;
    int base = Index;
    while (base >= 0) {
        const TUndoState* st = UndoStateOf(*undo.Items(base));
        if (st && st->SrcBmp) break;
        --base;
    }
    // No stored background left: the background stays as it is.
    if (base < 0) return false;
    FDraw.FSrcBmp = *UndoStateOf(*undo.Items(base))->SrcBmp;
    for (int k = base + 1; k <= Index; ++k) {
        const TUndoState* st = UndoStateOf(*undo.Items(k));
        if (!st) continue;
        for (const TPixelPatch& p : st->Patches) PastePixels(FDraw.FSrcBmp, p.R, p.After);
    }
    return true;
}

void TUndoRedo::RestoreBackground(int Index) {
    TEditJournal& journal = *FDraw.FEdit;
    // Touched but not yet stored: back to what the shown state holds.
    journal.Revert(FDraw.FSrcBmp);
    const int count = FDraw.FUndoDT->ItemCount();
    // A background marked changed cannot be trusted to match any state.
    int shown = FDraw.FSrcBmpChanged ? -1 : journal.ShownIndex;
    if (shown >= count) shown = -1;
    bool done = false;
    if (shown >= 0) {
        // Crossing a state stored whole is cheaper from that state.
        bool wholeOnTheWay = false;
        // Example: shown 2, Index 5, state 4 stored whole: stepping is skipped and the rebuild
        // starts at 4, pasting only state 5's rectangles. When shown equals Index the loop is
        // empty and stepping succeeds without work.
        for (int k = std::min(shown, Index) + 1; k <= std::max(shown, Index); ++k) {
            const TUndoState* st = UndoStateOf(*FDraw.FUndoDT->Items(k));
            if (!st || st->SrcBmp) wholeOnTheWay = true;
        }
        done = !wholeOnTheWay && StepBackground(shown, Index);
    }
    if (!done) done = RebuildBackground(Index);
    // Index -1 makes the next SaveUndo store the whole background.
    journal.ShownIndex = done ? Index : -1;
    FDraw.FSrcBmpChanged = false;
}

// Order matters: shapes are detached, the background restored, rows copied and made into shapes,
// then pixels, selection and actions restored. NotSetChanged keeps the document from being marked
// changed.
void TUndoRedo::Godo(bool NotSetChanged) {
    if (!FDraw.FUndoDT) return;
    TDataTable& undo = *FDraw.FUndoDT;
    const int index = FDraw.FUndoIndex;
    if (index < 0 || index >= undo.ItemCount()) return;
    const TUndoState* target = UndoStateOf(*undo.Items(index));
    if (!target || !target->DT) return;

    if (FDraw.OnGodoStart) FDraw.OnGodoStart(&FDraw, RowText(*undo.Items(index), UndoCell::Name));
    FDraw.FUndoRedoing = true;

    TDataTable& dt = *FDraw.FDT;
    for (int i = 0; i < dt.ItemCount(); ++i) {
        TRow* r = dt.Items(i);
        // Rows are detached from their shapes before CopyTo overwrites them; RowsToShapes makes
        // new ones.
        SetRowShape(*r, nullptr);
    }
    FDraw.FSelectedIds->Clear();
    FDraw.FShapeId = -1;
    FDraw.FCurrentShape = nullptr;
    FDraw.FObjectType = shNone;

    RestoreBackground(index);

    target->DT->CopyTo(dt);
    RowsToShapes(&FDraw, dt);

    for (int i = 0; i < dt.ItemCount(); ++i) {
        TImgShape* s = FDraw.ShapeAt(i);
        if (!s || s->ShapeType() != shSmall) continue;
        // Searches from the target state down to state 0 for the nearest row with this id that
        // holds pixels; later states are never read. If none is found, the shape keeps what
        // RowsToShapes gave it.
        for (int k = index; k >= 0; --k) {
            const TUndoState* st = UndoStateOf(*undo.Items(k));
            if (!st || !st->DT) continue;
            const int j = st->DT->IndexOfValue(ObjCell::Id, s->Id());
            if (j < 0) continue;
            if (auto px = PixelsOf(*st->DT->Items(j))) {
                static_cast<TImgSmall*>(s)->SetSrcBmp(*px);
                break;
            }
        }
        // The pixels live in the states kept below this one.
        s->SetDataChanged(false);
    }
    // Lifted pixels of a selection, from the nearest state that holds them.
    for (int i = 0; i < dt.ItemCount(); ++i) {
        auto* sel = dynamic_cast<TImgSelection*>(FDraw.ShapeAt(i));
        if (!sel) continue;
        // Only a selection whose row marks lifted pixels gets a bitmap, placed at the offsets
        // stored in its row.
        if (RowInt(*dt.Items(i), SelCell::Lifted) != 0) {
            for (int k = index; k >= 0; --k) {
                const TUndoState* st = UndoStateOf(*undo.Items(k));
                if (!st || !st->DT) continue;
                const int j = st->DT->IndexOfValue(ObjCell::Id, sel->Id());
                if (j < 0) continue;
                if (auto px = PixelsOf(*st->DT->Items(j))) {
                    sel->SetSelBitmap(std::make_unique<TBitmap32>(*px), RowInt(*dt.Items(i), SelCell::SelBitmapOX),
                                      RowInt(*dt.Items(i), SelCell::SelBitmapOY));
                    break;
                }
            }
        }
        // Flags cleared so the next snapshot does not store these pixels again.
        sel->SetBitmapChanged(false);
        sel->SetDataChanged(false);
    }

    const TRow& props = *dt.PropertyRow();
    const QString selected = RowText(props, UndoCell::SelectedIds);
    // The selection comes back only when the tool type matches the current tool. From "3.7",
    // objects 3 and 7 are selected; parts that are not numbers or name no object are skipped.
    if (!selected.isEmpty() && RowInt(props, UndoCell::ToolType, -1) == FDraw.FToolType) {
        for (const QString& part : selected.split(u'.')) {
            bool ok = false;
            const int id = part.toInt(&ok);
            if (!ok) continue;
            const int r = dt.IndexOfValue(ObjCell::Id, id);
            if (r < 0) continue;
            if (TImgShape* s = FDraw.ShapeAt(r)) s->Select();
        }
    }

    if (TDataTable* actions = FDraw.FActionDT) {
        // Actions recorded after the target state are freed and removed, from the end so removal
        // does not shift rows still to be visited.
        for (int i = actions->ItemCount() - 1; i >= 0; --i) {
            TRow& a = *actions->Items(i);
            if (RowInt(a, ActionCell::UndoIndex) <= index) continue;
            ClearActionData(a);
            actions->RemoveItemByIndex(i);
        }
    }

    FDraw.InitBitmap();
    if (!NotSetChanged) FDraw.SetChanged(true);
    // The shown content equals the stored state, so there is nothing unsaved.
    FDraw.FModified = false;
    FDraw.FUndoRedoing = false;
    // Every object was made anew, so the selection is reported in any case.
    FDraw.FSelectedIds->SetDataChanged(true);
    FDraw.ShapeSelectStateChanged(true);
}

void TUndoRedo::ClearUndoStateName(const QString& S) {
    if (!FDraw.FUndoDT) return;
    for (int i = 0; i < FDraw.FUndoDT->ItemCount(); ++i) {
        TRow& r = *FDraw.FUndoDT->Items(i);
        // Rows lacking a Name cell are skipped; every row with this name is blanked.
        if (r.ItemCount() > UndoCell::Name && r.Items(UndoCell::Name)->RawText() == S)
            r.Items(UndoCell::Name)->SetText(QString());
    }
}

void TUndoRedo::ClearUndo(TRow& UndoRow) {
    // The row stays in the table; Data is cleared with IData because it points into the state.
    UndoRow.SetData(nullptr);
    UndoRow.SetIData(nullptr);
}

void TUndoRedo::ClearActionData(TRow& ARow) {
    if (RowInt(ARow, ActionCell::Kind) == ActionCell::KindFrame && RowInt(ARow, ActionCell::Type) == 3 &&
        ARow.Data()) {
        auto* t = static_cast<TDataTable*>(ARow.Data());
        for (int i = 0; i < t->ItemCount(); ++i) {
            TRow& r = *t->Items(i);
            if (RowBool(r, 0) && !RowBool(r, 1)) {
                r.SetData(nullptr);
                r.SetIData(nullptr);
            }
        }
    }
    // The inner table lives in this row's IData, so its rows were cleared first, before this frees
    // it.
    ARow.SetData(nullptr);
    ARow.SetIData(nullptr);
}

} // namespace varnoti

// ---------------------------------------------------------------- façade

namespace varnoti {

// Each call builds a temporary TUndoRedo, which holds only a reference to this drawing, so nothing
// carries over between calls.
void TImageDraw::SaveUndoFirst() { TUndoRedo(*this).SaveUndoFirst(); }
void TImageDraw::SaveUndo() { TUndoRedo(*this).SaveUndo(); }
void TImageDraw::Undo() { TUndoRedo(*this).Undo(); }
void TImageDraw::Redo() { TUndoRedo(*this).Redo(); }
void TImageDraw::Godo(bool NotSetChanged) { TUndoRedo(*this).Godo(NotSetChanged); }
void TImageDraw::ClearUndoStateName(const QString& S) { TUndoRedo(*this).ClearUndoStateName(S); }

void TImageDraw::ClearUndo(TRow* UndoRow) {
    // A null row is ignored.
    if (UndoRow) TUndoRedo::ClearUndo(*UndoRow);
}

void TImageDraw::ClearActionData(TRow* ARow) {
    // A null row is ignored.
    if (ARow) TUndoRedo::ClearActionData(*ARow);
}

} // namespace varnoti
