// TDataTables: a collection of tables with a text form of its own.
#include "tables/KrDataTable.h"

#include "base/Errors.h"

#include <algorithm>

namespace varnoti {

// The collection's property row has no parent table; its ten empty cells mirror a table's.
TDataTables::TDataTables() : FPropertyRow(std::make_unique<TRow>(nullptr)) {
    FPropertyRow->FIsProp = true;
    FPropertyRow->FId = 0;
    FPropertyRow->SetRawTexts(QStringList(10, QString()));
}

TDataTables::~TDataTables() {
    // Tables that outlive the collection must not try to remove themselves from it in their
    // destructors.
    for (const auto& t : FItems) t->FParent = nullptr;
}

// False also clears each table's flags; true sends one cmDirect report.
void TDataTables::SetDataChanged(bool Value) {
    if (Value) {
        FDataChanged = true;
        DoChange(cmDirect, 0, nullptr, -1);
        return;
    }
    FDataChanged = false;
    FPropertyRow->FDataChanged = false;
    for (const auto& t : FItems) t->SetDataChanged(false);
}

TDataTable* TDataTables::Items(int Index) const {
    CheckListIndex(Index, ItemCount());
    return FItems[static_cast<size_t>(Index)].get();
}

int TDataTables::IndexOf(const TDataTable* ADataTable) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == ADataTable) return static_cast<int>(i);
    return -1;
}

void TDataTables::BeginUpdate() {
    ++FUpdateCount;
}

void TDataTables::EndUpdate(TDataTableChangeMode ChangeMode, int TCount, TDataTable* ADataTable, int Index) {
    if (FUpdateCount > 0) --FUpdateCount;
    // Only the outermost EndUpdate reports, and cmNoTrigger sends nothing.
    if (FUpdateCount == 0 && ChangeMode != cmNoTrigger) DoChange(ChangeMode, TCount, ADataTable, Index);
}

void TDataTables::DoChange(TDataTableChangeMode ChangeMode, int TCount, TDataTable* ADataTable, int Index) {
    if (FUpdateCount > 0) return;
    FDataChanged = true;
    // Tables report with index -1; their position is looked up here before the handler runs.
    if (Index == -1 && ADataTable) Index = IndexOf(ADataTable);
    if (OnDataChanged) OnDataChanged(this, ChangeMode, TCount, ADataTable, Index);
}

// Empty tables with FIOMode 2 are appended, and one report gives the count and the first new
// index.
void TDataTables::AddEmptyItem(int Count) {
    if (Count <= 0) return;
    const int first = ItemCount();
    for (int i = 0; i < Count; ++i) {
        auto t = std::make_unique<TDataTable>();
        t->FIOMode = 2;
        t->FParent = this;
        FItems.push_back(std::move(t));
    }
    DoChange(cmTableAdd, Count, FItems[static_cast<size_t>(first)].get(), first);
}

namespace {

// Settings are copied before the rows; the copy, properties included, starts unchanged.
std::unique_ptr<TDataTable> CopyTable(const TDataTable& Src) {
    auto t = std::make_unique<TDataTable>(Src.Key(), Src.ConvertSet());
    t->SetReserveLFSet(Src.ReserveLFSet());
    t->SetIOMode(Src.IOMode());
    t->SetKeyCustom(Src.KeyCustom());
    t->SetIsAddVerifyCode(Src.IsAddVerifyCode());
    t->CopyFrom(Src, true, 0);
    t->SetDataChanged(false);
    return t;
}

} // namespace

TDataTable* TDataTables::AddItem(TDataTable* ADataTable, bool IsCopy) {
    if (!ADataTable) return nullptr;
    // With IsCopy the collection owns a copy; otherwise it takes ownership of the given table,
    // moving it out of any other collection.
    InsertItem(ItemCount(), IsCopy ? CopyTable(*ADataTable).release() : ADataTable);
    return FItems.back().get();
}

void TDataTables::InsertItem(int Index, TDataTable* ADataTable) {
    CheckListIndex(Index, ItemCount() + 1);
    if (!ADataTable) return;
    std::unique_ptr<TDataTable> owned;
    // A table already in this collection is moved. Because the erase shifts later positions, i=0
    // with Index=3 gives Index 2.
    if (TDataTables* old = ADataTable->FParent) {
        // Taken over from its collection (or moved within this one).
        const int i = old->IndexOf(ADataTable);
        if (i >= 0) {
            owned = std::move(old->FItems[static_cast<size_t>(i)]);
            old->FItems.erase(old->FItems.begin() + i);
            if (old == this && i < Index) --Index;
        } else {
            // A table with a parent but not in its list is simply taken over.
            owned.reset(ADataTable);
        }
    } else {
        owned.reset(ADataTable);
    }
    owned->FParent = this;
    // Clamped, since the erase above may have shortened this list.
    Index = std::min(Index, ItemCount());
    FItems.insert(FItems.begin() + Index, std::move(owned));
    DoChange(cmTableAdd, 1, ADataTable, Index);
}

void TDataTables::MoveItem(int Index, int ToIndex) {
    CheckListIndex(Index, ItemCount());
    CheckListIndex(ToIndex, ItemCount());
    if (Index == ToIndex) return;
    std::unique_ptr<TDataTable> t = std::move(FItems[static_cast<size_t>(Index)]);
    FItems.erase(FItems.begin() + Index);
    TDataTable* moved = t.get();
    FItems.insert(FItems.begin() + ToIndex, std::move(t));
    DoChange(cmTableMove, 1, moved, ToIndex);
}

// A given Item overrides Index; the return is the index removed, or -1.
int TDataTables::RemoveItem(TDataTable* Item, int Index) {
    if (Item) Index = IndexOf(Item);
    if (Index < 0 || Index >= ItemCount()) return -1;
    RemoveItemByIndex(Index);
    return Index;
}

void TDataTables::RemoveItemByIndex(int Index) {
    CheckListIndex(Index, ItemCount());
    TDataTable* t = FItems[static_cast<size_t>(Index)].get();
    // The deletion handler may change the list, so the table is looked up again.
    if (OnTableDeleting) OnTableDeleting(true, this, t, Index);
    Index = IndexOf(t);
    if (Index < 0) return;
    // Unlinked before the erase, so the table's destructor does not search this list while it is
    // being erased.
    t->FParent = nullptr;
    FItems.erase(FItems.begin() + Index);
    DoChange(cmTableDeleted, 1, nullptr, Index);
}

void TDataTables::Clear() {
    if (FItems.empty()) return;
    // Unlinked first, for the same reason as in RemoveItemByIndex.
    for (const auto& t : FItems) t->FParent = nullptr;
    FItems.clear();
    DoChange(cmTablesClear, 0, nullptr, -1);
}

void TDataTables::CopyFrom(const TDataTables& ADataTables, int MaxCount) {
    if (&ADataTables == this) return;
    TTablesUpdate u(*this);
    u.Report(cmTablesInit);
    Clear();
    const int n = MaxCount > 0 ? std::min(MaxCount, ADataTables.ItemCount()) : ADataTables.ItemCount();
    // Each table is copied deeply, properties included.
    for (int i = 0; i < n; ++i) AddItem(ADataTables.FItems[static_cast<size_t>(i)].get(), true);
}

void TDataTables::Assign(const TDataTables& Source) {
    if (&Source == this) return;
    TTablesUpdate u(*this);
    u.Report(cmTablesInit);
    // Tag and property row are copied as well, all inside one cmTablesInit scope.
    CopyFrom(Source, 0);
    FPropertyRow->CopyFrom(*Source.FPropertyRow);
    FTag = Source.FTag;
}

// The form is "{props}" followed by the tables joined with '&'. Mode 1 adds line breaks.
QString TDataTables::ToString(int Mode) const {
    const bool lines = Mode == 1;
    QString r;
    r += u'{';
    r += FPropertyRow->ToString(true);
    r += u'}';
    if (lines) r += QStringLiteral("\r\n");
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (i > 0) r += lines ? QStringLiteral("\r\n&") : QStringLiteral("&");
        // Raw texts: converted ones could hold the separators of the text form.
        r += FItems[i]->ToString(true);
    }
    return r;
}

void TDataTables::Init(const QString& sInit) {
    TTablesUpdate u(*this);
    u.Report(cmTablesInit);
    Clear();
    if (sInit.isEmpty()) return;
    QString rest = sInit;
    if (sInit[0] == u'{') {
        const qsizetype p = sInit.indexOf(u'}', 1);
        if (p > 0) {
            FPropertyRow->SetRawTexts(sInit.mid(1, p - 1).split(u',', Qt::KeepEmptyParts));
            rest = sInit.mid(p + 1);
            if (rest.isEmpty()) return;
        }
    }
    // Each piece between '&'s is read by TDataTable::Init with FIOMode 0. Example: "{p}a|b&c"
    // gives properties [p] and two tables. Tables are added without reports of their own.
    for (const QString& piece : rest.split(u'&', Qt::KeepEmptyParts)) {
        auto t = std::make_unique<TDataTable>();
        t->FIOMode = 0;
        t->Init(piece);
        t->SetDataChanged(false);
        t->FParent = this;
        FItems.push_back(std::move(t));
    }
}

} // namespace varnoti
