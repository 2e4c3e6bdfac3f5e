// Undo states: taking, applying, trimming and freeing them.

#include "document/UndoRedo.h"

#include "document/AvailableMemory.h"
#include "document/ImageDraw.h"
#include "document/ObjectRows.h"
#include "objects/ImageSmall.h"

namespace varnoti {

namespace {

std::shared_ptr<TBitmap32> PixelsOf(const TRow& Row) { return std::static_pointer_cast<TBitmap32>(Row.IData()); }

int64_t CellBytes(const TRow& Row) {
    int64_t n = 0;
    for (int i = 0; i < Row.ItemCount(); ++i) n += Row.Items(i)->RawText().size() * 2;
    return n;
}

int64_t BitmapBytes(const TBitmap32& B) { return int64_t{B.Width()} * B.Height() * 4; }

} // namespace

TUndoState* UndoStateOf(const TRow& UndoRow) { return static_cast<TUndoState*>(UndoRow.IData().get()); }

std::shared_ptr<const TBitmap32> UndoRowPixels(const TRow& StateRow) { return PixelsOf(StateRow); }

int64_t UndoStateBytes(const TRow& UndoRow) {
    const TUndoState* st = UndoStateOf(UndoRow);
    if (!st) return 0;
    int64_t n = CellBytes(UndoRow);
    if (st->SrcBmp) n += BitmapBytes(*st->SrcBmp);
    if (st->DT) {
        n += CellBytes(*st->DT->PropertyRow());
        for (int i = 0; i < st->DT->ItemCount(); ++i) {
            const TRow& r = *st->DT->Items(i);
            n += CellBytes(r);
            if (auto px = PixelsOf(r)) n += BitmapBytes(*px);
        }
    }
    return n;
}

void TUndoRedo::SaveUndoFirst() {
    FDraw.FModified = true;
    FDraw.FSrcBmpChanged = true;
    FDraw.FUndoIndex = -1;
    SaveUndo();
}

std::unique_ptr<TDataTable> TUndoRedo::TakeSnapshot() {
    TDataTable& dt = *FDraw.FDT;
    ShapesToRows(dt);
    auto snap = std::make_unique<TDataTable>();
    snap->CopyFrom(dt, true);
    for (int i = 0; i < dt.ItemCount(); ++i) {
        TImgShape* s = FDraw.ShapeAt(i);
        if (!s || s->ShapeType() != shSmall || !s->DataChanged()) continue;
        const auto* small = static_cast<const TImgSmall*>(s);
        snap->Items(i)->SetIData(std::make_shared<TBitmap32>(small->SrcBmp()));
        s->SetDataChanged(false);
    }
    TRow& props = *snap->PropertyRow();
    SetRowInt(props, UndoCell::ToolType, FDraw.FToolType);
    QStringList ids;
    for (int i = 0; i < FDraw.FSelectedIds->ItemCount(); ++i) ids << FDraw.FSelectedIds->Items(i)->RawText();
    SetRowText(props, UndoCell::SelectedIds, ids.join(u'.'));
    return snap;
}

void TUndoRedo::SaveUndo() {
    if (!FDraw.FModified || !FDraw.FUndoDT) return;
    TDataTable& undo = *FDraw.FUndoDT;
    auto state = std::make_shared<TUndoState>();
    state->DT = TakeSnapshot();
    if (FDraw.FSrcBmpChanged) {
        // The picture as opened serves as long as the background still holds
        // exactly its pixels (comparing costs far less than a fresh copy).
        std::shared_ptr<const TBitmap32> opened = std::move(FDraw.FOpenedPicture);
        if (opened && opened->DrawMode() == FDraw.FSrcBmp.DrawMode() &&
            opened->MasterAlpha() == FDraw.FSrcBmp.MasterAlpha() && *opened == FDraw.FSrcBmp)
            state->SrcBmp = std::move(opened);
        else state->SrcBmp = std::make_shared<const TBitmap32>(FDraw.FSrcBmp);
        FDraw.FSrcBmpChanged = false;
    }
    // A new change discards the redo branch.
    for (int i = undo.ItemCount() - 1; i > FDraw.FUndoIndex && i >= 0; --i) {
        ClearUndo(*undo.Items(i));
        undo.RemoveItemByIndex(i);
    }
    if (FDraw.FUndoIndex >= undo.ItemCount()) FDraw.FUndoIndex = undo.ItemCount() - 1;
    if (undo.ItemCount() > MinUndoStatesKept) {
        const int64_t avail = AvailableMemory();
        if (avail >= 0 && avail < UndoMemoryLimit) {
            DropOldestState();
            --FDraw.FUndoIndex;
        }
    }
    auto row = std::make_unique<TRow>();
    for (int i = 0; i < UndoCell::Count; ++i) row->AddItem(QString());
    if (FDraw.FControlMode == cmEffectDraw) row->Items(UndoCell::Name)->SetText(EffectDrawStateName);
    row->SetData(state->DT.get());
    row->SetIData(state);
    undo.AddItem(row.release(), false);
    ++FDraw.FUndoIndex;
    FDraw.FModified = false;
    FDraw.FSaveUndoDone = true;
}

void TUndoRedo::DropOldestState() {
    TDataTable& undo = *FDraw.FUndoDT;
    if (undo.ItemCount() == 0) return;
    TUndoState* oldest = UndoStateOf(*undo.Items(0));
    TUndoState* next = undo.ItemCount() > 1 ? UndoStateOf(*undo.Items(1)) : nullptr;
    if (oldest && next) {
        if (!next->SrcBmp) next->SrcBmp = oldest->SrcBmp;
        if (oldest->DT && next->DT) {
            for (int i = 0; i < next->DT->ItemCount(); ++i) {
                TRow& r = *next->DT->Items(i);
                if (r.IData() || RowInt(r, ObjCell::ShapeType) != shSmall) continue;
                const int j = oldest->DT->IndexOfValue(ObjCell::Id, RowInt(r, ObjCell::Id, -1));
                if (j >= 0 && oldest->DT->Items(j)->IData()) r.SetIData(oldest->DT->Items(j)->IData());
            }
        }
    }
    ClearUndo(*undo.Items(0));
    undo.RemoveItemByIndex(0);
}

void TUndoRedo::Undo() {
    if (!FDraw.FUndoDT || FDraw.FUndoIndex <= 0 || FDraw.FUndoIndex >= FDraw.FUndoDT->ItemCount()) return;
    --FDraw.FUndoIndex;
    Godo(false);
}

void TUndoRedo::Redo() {
    if (!FDraw.FUndoDT || FDraw.FUndoIndex < 0 || FDraw.FUndoIndex + 1 >= FDraw.FUndoDT->ItemCount()) return;
    ++FDraw.FUndoIndex;
    Godo(false);
}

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
        SetRowShape(*r, nullptr);
    }
    FDraw.FSelectedIds->Clear();
    FDraw.FShapeId = -1;
    FDraw.FCurrentShape = nullptr;
    FDraw.FObjectType = shNone;

    // The background of the nearest state that holds one; none leaves it.
    for (int k = index; k >= 0; --k) {
        const TUndoState* st = UndoStateOf(*undo.Items(k));
        if (st && st->SrcBmp) {
            FDraw.FSrcBmp = *st->SrcBmp;
            break;
        }
    }
    FDraw.FSrcBmpChanged = false;

    dt.CopyFrom(*target->DT, true);
    RowsToShapes(&FDraw, dt);

    for (int i = 0; i < dt.ItemCount(); ++i) {
        TImgShape* s = FDraw.ShapeAt(i);
        if (!s || s->ShapeType() != shSmall) continue;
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

    const TRow& props = *dt.PropertyRow();
    const QString selected = RowText(props, UndoCell::SelectedIds);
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
        for (int i = actions->ItemCount() - 1; i >= 0; --i) {
            TRow& a = *actions->Items(i);
            if (RowInt(a, ActionCell::UndoIndex) <= index) continue;
            ClearActionData(a);
            actions->RemoveItemByIndex(i);
        }
    }

    FDraw.InitBitmap();
    if (!NotSetChanged) FDraw.SetChanged(true);
    FDraw.FModified = false;
    FDraw.FUndoRedoing = false;
    if (FDraw.OnShapeSelected) FDraw.OnShapeSelected(&FDraw);
}

void TUndoRedo::ClearUndoStateName(const QString& S) {
    if (!FDraw.FUndoDT) return;
    for (int i = 0; i < FDraw.FUndoDT->ItemCount(); ++i) {
        TRow& r = *FDraw.FUndoDT->Items(i);
        if (r.ItemCount() > UndoCell::Name && r.Items(UndoCell::Name)->RawText() == S)
            r.Items(UndoCell::Name)->SetText(QString());
    }
}

void TUndoRedo::ClearUndo(TRow& UndoRow) {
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
    ARow.SetData(nullptr);
    ARow.SetIData(nullptr);
}

} // namespace varnoti

// ---------------------------------------------------------------- façade

namespace varnoti {

void TImageDraw::SaveUndoFirst() { TUndoRedo(*this).SaveUndoFirst(); }
void TImageDraw::SaveUndo() { TUndoRedo(*this).SaveUndo(); }
void TImageDraw::Undo() { TUndoRedo(*this).Undo(); }
void TImageDraw::Redo() { TUndoRedo(*this).Redo(); }
void TImageDraw::Godo(bool NotSetChanged) { TUndoRedo(*this).Godo(NotSetChanged); }
void TImageDraw::ClearUndoStateName(const QString& S) { TUndoRedo(*this).ClearUndoStateName(S); }

void TImageDraw::ClearUndo(TRow* UndoRow) {
    if (UndoRow) TUndoRedo::ClearUndo(*UndoRow);
}

void TImageDraw::ClearActionData(TRow* ARow) {
    if (ARow) TUndoRedo::ClearActionData(*ARow);
}

} // namespace varnoti
