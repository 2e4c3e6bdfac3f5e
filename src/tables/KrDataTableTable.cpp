// TDataTable: rows, searches, derived tables, the text form and batches.
#include "tables/KrDataTable.h"

#include "base/Errors.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace varnoti {

namespace {

// A cell of a row, or nullptr when the row is too short. Searches treat a
// missing cell as "no match" so that rows of different lengths can share a table.
TCell* CellOrNull(const TRow* R, int ColIndex) {
    // Valid positions are 0 to ItemCount()-1; a negative index also gives nullptr.
    if (ColIndex < 0 || ColIndex >= R->ItemCount()) return nullptr;
    return R->Items(ColIndex);
}

// True only when the cell exists and its Value equals; for example, a two-cell row searched in
// column 5 never matches.
bool ValueIs(const TRow* R, int ColIndex, int Value) {
    const TCell* c = CellOrNull(R, ColIndex);
    return c && c->Value() == Value;
}

// Compares the cell's Text, not its raw text, ignoring case, so "Abc" matches "aBC".
bool TextIs(const TRow* R, int ColIndex, const QString& Text) {
    const TCell* c = CellOrNull(R, ColIndex);
    return c && c->Text().compare(Text, Qt::CaseInsensitive) == 0;
}

// Collects each cell's stored raw text in order; copies made from it do not pass through Text.
QStringList RawTexts(const TRow& R) {
    QStringList texts;
    texts.reserve(R.ItemCount());
    for (int i = 0; i < R.ItemCount(); ++i) texts.push_back(R.Items(i)->RawText());
    return texts;
}

} // namespace

// The property row belongs to this table and has id 0. Its ten empty cells give room for Name in
// cell 0 and Value in cell 1.
TDataTable::TDataTable(const QString& AKey, const TColumnSet& AConvertSet)
    : FPropertyRow(std::make_unique<TRow>(this)), FKey(AKey), FConvertSet(AConvertSet) {
    FPropertyRow->FIsProp = true;
    FPropertyRow->FId = 0;
    FPropertyRow->SetRawTexts(QStringList(10, QString()));
}

TDataTable::~TDataTable() {
    // A table destroyed while its collection still holds it leaves the collection.
    if (FParent) {
        auto& list = FParent->FItems;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() == this) {
                // The entry is released before it is erased, so the collection's unique_ptr does
                // not delete a table that is already being destroyed.
                it->release();
                list.erase(it);
                break;
            }
        }
    }
    FInBatch = false;
    FBatchDT.reset();
    FBatchRowDT.reset();
    // Batch journals are dropped without any rollback; the rows are then unlinked or deleted.
    ReleaseRows();
}

// The list is swapped out first, so the table already looks empty while rows are deleted. Rows
// only referenced through RefItem are unlinked; only rows whose parent is this table are deleted.
void TDataTable::ReleaseRows() {
    std::vector<TRow*> rows;
    rows.swap(FItems);
    for (TRow* r : rows) {
        if (r->FRefParent == this) r->FRefParent = nullptr;
        if (r->FParent == this) {
            r->FParent = nullptr;
            delete r;
        }
    }
}

QString TDataTable::Name() const {
    return Props(0)->Text();
}

void TDataTable::SetName(const QString& Value) {
    Props(0)->SetText(Value);
}

int TDataTable::Value() const {
    return Props(1)->Value();
}

void TDataTable::SetValue(int AValue) {
    Props(1)->SetValue(AValue);
}

TRow* TDataTable::Items(int Index) const {
    CheckListIndex(Index, ItemCount());
    return FItems[static_cast<size_t>(Index)];
}

int TDataTable::IndexOf(const TRow* ARow) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i] == ARow) return static_cast<int>(i);
    return -1;
}

// True marks the table and sends a cmDirect report, unless an update is open. False clears the
// flag on the table, the property row and each row, with no report.
void TDataTable::SetDataChanged(bool Value) {
    if (Value) {
        FDataChanged = true;
        DoChange(cmDirect, nullptr, nullptr, -1, -1);
        return;
    }
    FDataChanged = false;
    FPropertyRow->FDataChanged = false;
    for (TRow* r : FItems) r->FDataChanged = false;
}

// ---------------------------------------------------------------- reports

void TDataTable::BeginUpdate() {
    // Nested calls count up; each must be paired with an EndUpdate.
    ++FUpdateCount;
}

void TDataTable::EndUpdate(TDataTableChangeMode ChangeMode, TRow* ARow, TCell* ACell, int Data1, int Data2) {
    // The counter never drops below zero, and only the outermost EndUpdate reports. Example:
    // Begin, Begin, End(cmRowAdd) leaves the count at 1 and sends nothing; a following End(cmSort)
    // reaches 0 and sends cmSort. cmNoTrigger closes without a report.
    if (FUpdateCount > 0) --FUpdateCount;
    if (FUpdateCount == 0 && ChangeMode != cmNoTrigger) DoChange(ChangeMode, ARow, ACell, Data1, Data2);
}

void TDataTable::DoChange(TDataTableChangeMode ChangeMode, TRow* ARow, TCell* ACell, int Data1, int Data2) {
    // While an update is open even FDataChanged stays as it was; the closing EndUpdate sets it.
    if (FUpdateCount > 0) return;
    FDataChanged = true;
    // Reports about the property row always reach handlers as cmPropChange.
    if (ARow && ARow == FPropertyRow.get()) ChangeMode = cmPropChange;
    // FPreventEvent silences only this table's own handler; the collection is still told, with
    // index -1, which it resolves itself.
    if (OnDataChanged && !FPreventEvent) OnDataChanged(this, ChangeMode, ARow, ACell, Data1, Data2);
    if (FParent) FParent->DoChange(ChangeMode, 1, this, -1);
}

void TDataTable::DoRowBeforeChange(TRow* ARow) {
    // The property row is not part of a batch: a rollback restores rows only.
    if (!FInBatch || !FBatchRowDT || ARow->FIsProp) return;
    // Only the first backup of a row in a batch is kept, so the backup holds the row as it was
    // before the batch.
    if (FBatchRowDT->IndexOfId(ARow->FId) >= 0) return;
    auto copy = std::make_unique<TRow>(FBatchRowDT.get());
    QStringList texts = RawTexts(*ARow);
    if (texts.isEmpty()) texts.push_back(QString());
    copy->SetRawTexts(texts);
    copy->FId = ARow->FId;
    FBatchRowDT->FItems.push_back(copy.release());
}

// Each journal entry is a row in FBatchDT: kind, A, and B for kinds other than 0. Kind 0 is an
// insert at A, kind 1 a delete at A of the row with id B, and kind 3 a move from A to B. Nothing
// is journaled outside a batch.
void TDataTable::Journal(int Kind, int A, int B) {
    if (!FInBatch || !FBatchDT) return;
    auto r = std::make_unique<TRow>(FBatchDT.get());
    QStringList texts{QString::number(Kind), QString::number(A)};
    if (Kind != 0) texts.push_back(QString::number(B));
    r->SetRawTexts(texts);
    r->FId = FBatchDT->FNextRowId++;
    FBatchDT->FItems.push_back(r.release());
}

// ---------------------------------------------------------------- list

TRow* TDataTable::TakeRow(int Index, TRow* ARow, bool IsCopy) {
    // TakeRow puts ARow, or a copy of it, into the list at Index, gives it the next row id and
    // journals the insertion; it sends no report, so AddItem, InsertItem and the bulk methods
    // report for it. `owned` holds a fresh copy until the list holds it, so the copy is freed if
    // the insert throws.
    std::unique_ptr<TRow> owned;
    TRow* row;
    // A copy gets its own cells from the raw texts and belongs to this table; the source row stays
    // where it was, unchanged.
    if (ARow->FIsProp) IsCopy = true; // a property row stays with its table
    if (IsCopy) {
        owned = std::make_unique<TRow>(this);
        QStringList texts = RawTexts(*ARow);
        // A row with no cells is copied as one empty cell.
        if (texts.isEmpty()) texts.push_back(QString());
        owned->SetRawTexts(texts);
        row = owned.get();
    } else {
        row = ARow;
        // A row taken over leaves the list it was in, so no two tables own it.
        if (row->FParent && !row->FIsProp) row->FParent->DetachRow(row);
        if (row->FRefParent == this) {
            DetachRow(row);
            row->FRefParent = nullptr;
        }
        // Index is clamped because the detach above may have shortened this list. Example: with 3
        // rows, taking over this table's own row at Index 3 leaves 2 rows after DetachRow, so
        // Index becomes 2.
        if (Index > ItemCount()) Index = ItemCount();
        row->FParent = this;
        row->FIsProp = false;
        row->FIsIndex = false; // the current row of another table is not current here
    }
    FItems.insert(FItems.begin() + Index, row);
    // The list now holds the row, so the unique_ptr must give it up. The id is new even for a row
    // taken over, so batch backups keyed by its old id no longer match it.
    owned.release();
    row->FId = FNextRowId++;
    Journal(0, Index, 0);
    return row;
}

// Removes the row from the list only; it is neither deleted nor are its parent fields changed. The
// current-row cache is marked stale because later rows shifted.
void TDataTable::DetachRow(TRow* ARow) {
    const int i = IndexOf(ARow);
    if (i < 0) return;
    FItems.erase(FItems.begin() + i);
    FRowIndexChanged = true;
}

TRow* TDataTable::AddItem(TRow* ARow, bool IsCopy) {
    // A null row adds nothing and returns nullptr.
    if (!ARow) return nullptr;
    TRow* row = TakeRow(ItemCount(), ARow, IsCopy);
    DoChange(cmRowAdd, row, nullptr, -1, -1);
    return row;
}

TRow* TDataTable::AddItem(const QString& sRow) {
    auto r = std::make_unique<TRow>(nullptr);
    // Cells are cut at every comma, keeping empty ones: "a,,b" gives three cells with an empty
    // middle one. No escape exists, so a cell can never contain a comma.
    r->SetRawTexts(sRow.split(u',', Qt::KeepEmptyParts));
    TRow* row = TakeRow(ItemCount(), r.release(), false);
    DoChange(cmRowAdd, row, nullptr, -1, -1);
    return row;
}

// Lists a row without owning it: the row's FParent is unchanged, so ReleaseRows and DropRow only
// unlink it. It gets no id, no journal entry and no report.
void TDataTable::RefItem(TRow* ARow) {
    // A row this table already owns is listed once only.
    if (!ARow || ARow->FParent == this) return;
    FItems.push_back(ARow);
    ARow->FRefParent = this;
}

TRow* TDataTable::InsertItem(int Index, TRow* ARow, bool IsCopy) {
    // Index may equal ItemCount(), which appends.
    CheckListIndex(Index, ItemCount() + 1);
    if (!ARow) return nullptr;
    TRow* row = TakeRow(Index, ARow, IsCopy);
    FRowIndexChanged = true;
    DoChange(cmRowAdd, row, nullptr, -1, -1);
    return row;
}

// Both indices must name existing rows. The row is erased and then inserted into the shortened
// list, so it ends at ToIndex. Example: A,B,C with Move(0,2) gives B,C,A.
void TDataTable::MoveItem(int Index, int ToIndex) {
    CheckListIndex(Index, ItemCount());
    CheckListIndex(ToIndex, ItemCount());
    if (Index == ToIndex) return;
    TRow* row = FItems[static_cast<size_t>(Index)];
    FItems.erase(FItems.begin() + Index);
    FItems.insert(FItems.begin() + ToIndex, row);
    FRowIndexChanged = true;
    Journal(3, Index, ToIndex);
    DoChange(cmRowMove, row, nullptr, Index, ToIndex);
}

void TDataTable::DropRow(int Index, bool Report) {
    // No bounds check is done here; callers pass a valid index.
    TRow* row = FItems[static_cast<size_t>(Index)];
    const bool wasCurrent = RowIndex() == Index;
    if (OnRowDeleting) OnRowDeleting(true, this, row, Index);
    // The handler may have changed the list; find the row again.
    Index = IndexOf(row);
    if (Index < 0) return;
    // The row is backed up before it goes, so a rollback can restore its texts. Its id is read
    // before the row may be deleted.
    DoRowBeforeChange(row);
    const int id = row->FId;
    FItems.erase(FItems.begin() + Index);
    if (row->FRefParent == this) row->FRefParent = nullptr;
    if (row->FParent == this) {
        row->FParent = nullptr;
        delete row;
    }
    Journal(1, Index, id);
    // Passing Report as false lets bulk removals send one report of their own.
    RowRemoved(Index, wasCurrent);
    if (Report) DoChange(cmRowDeleted, nullptr, nullptr, Index, id);
}

// If the current row was removed, the current index becomes -1 and the handler is told. Otherwise
// the cache is only marked stale, since later rows moved up.
void TDataTable::RowRemoved(int /*Index*/, bool WasCurrent) {
    if (WasCurrent) {
        FRowIndex = -1;
        FRowIndexChanged = false;
        if (OnRowIndexChanged) OnRowIndexChanged(this, -1);
    } else {
        FRowIndexChanged = true;
    }
}

void TDataTable::RemoveItemByIndex(int Index) {
    // An out-of-range index is ignored here, unlike in Items.
    if (Index < 0 || Index >= ItemCount()) return;
    DropRow(Index, true);
}

int TDataTable::RemoveItemByValue(int Value) {
    // Searches column 0 only; returns the index removed, or -1.
    const int i = IndexOfValue(0, Value);
    if (i >= 0) RemoveItemByIndex(i);
    return i;
}

int TDataTable::RemoveItemByText(int ColIndex, const QString& Text) {
    const int i = IndexOfText(ColIndex, Text);
    if (i >= 0) RemoveItemByIndex(i);
    return i;
}

// ---------------------------------------------------------------- searches

template <class Pred>
int TDataTable::FindRow(Pred P) const {
    // Gives the first match in list order, or -1.
    for (size_t i = 0; i < FItems.size(); ++i)
        if (P(FItems[i])) return static_cast<int>(i);
    return -1;
}

int TDataTable::IndexOfId(int Id) const {
    return FindRow([&](const TRow* r) { return r->FId == Id; });
}

int TDataTable::IndexOfValue(int ColIndex, int Value) const {
    return FindRow([&](const TRow* r) { return ValueIs(r, ColIndex, Value); });
}

int TDataTable::IndexOfText(int ColIndex, const QString& Text) const {
    return FindRow([&](const TRow* r) { return TextIs(r, ColIndex, Text); });
}

int TDataTable::IndexOfText(int ColIndex1, const QString& Text1, int ColIndex2, const QString& Text2) const {
    return FindRow([&](const TRow* r) { return TextIs(r, ColIndex1, Text1) && TextIs(r, ColIndex2, Text2); });
}

// IndexStr lists column numbers such as "0,2"; an empty one means every column of the first row.
// Rows of another length never match, and a listed column outside the row fails the match.
// Example: with "0,2", row [a,x,B] matches stored [A,y,b], since cells compare as Text, ignoring
// case.
bool TDataTable::RowIsExist(const TRow& Row, const QString& IndexStr) const {
    if (FItems.empty()) return false;
    std::vector<int> cols;
    if (IndexStr.isEmpty()) {
        for (int i = 0; i < FItems[0]->ItemCount(); ++i) cols.push_back(i);
    } else {
        for (const QString& s : IndexStr.split(u',', Qt::KeepEmptyParts)) cols.push_back(CellTextToInt(s));
    }
    const int n = Row.ItemCount();
    return FindRow([&](const TRow* r) {
               if (r->ItemCount() != n) return false;
               for (int c : cols) {
                   if (c < 0 || c >= n) return false;
                   if (r->Items(c)->Text().compare(Row.Items(c)->Text(), Qt::CaseInsensitive) != 0) return false;
               }
               return true;
           }) >= 0;
}

TRow* TDataTable::GetRow(int ColIndex, int Value) const {
    const int i = IndexOfValue(ColIndex, Value);
    return i >= 0 ? FItems[static_cast<size_t>(i)] : nullptr;
}

TRow* TDataTable::GetRow(int ColIndex1, int Value1, int ColIndex2, int Value2) const {
    const int i =
        FindRow([&](const TRow* r) { return ValueIs(r, ColIndex1, Value1) && ValueIs(r, ColIndex2, Value2); });
    return i >= 0 ? FItems[static_cast<size_t>(i)] : nullptr;
}

int TDataTable::GetRowCount(int ColIndex, int Value) const {
    // Rows too short for the column are not counted.
    int n = 0;
    for (const TRow* r : FItems)
        if (ValueIs(r, ColIndex, Value)) ++n;
    return n;
}

int TDataTable::GetRowCount(int ColIndex1, int Value1, int ColIndex2, int Value2) const {
    int n = 0;
    for (const TRow* r : FItems)
        if (ValueIs(r, ColIndex1, Value1) && ValueIs(r, ColIndex2, Value2)) ++n;
    return n;
}

int TDataTable::SumBy(int ColIndex, int MinRowIndex, int MaxRowIndex) const {
    const int n = ItemCount();
    // A MaxRowIndex of -1, or out of range, means the last row. Example: values 5,7,9 with
    // SumBy(c,1,-1) sum rows 1 to 2 and give 16. On an empty table MaxRowIndex becomes -1 and the
    // result is 0.
    if (MaxRowIndex < -1 || MaxRowIndex >= n) MaxRowIndex = n - 1;
    if (MinRowIndex < 0) MinRowIndex = 0;
    if (MaxRowIndex < MinRowIndex) return 0;
    // Summed wide and clamped: a column of large values must not overflow.
    int64_t sum = 0;
    for (int i = MinRowIndex; i <= MaxRowIndex; ++i)
        if (const TCell* c = CellOrNull(FItems[static_cast<size_t>(i)], ColIndex)) sum += c->Value();
    // Example: a sum of INT_MAX plus 1 returns INT_MAX.
    sum = std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return static_cast<int>(sum);
}

// ---------------------------------------------------------------- derived rows and tables

std::unique_ptr<TRow> TDataTable::MakeRow(int ColIndex) const {
    // Turns a column into one row, with one cell per table row. Short rows give empty cells, so
    // cell i still belongs to row i.
    QStringList texts;
    texts.reserve(ItemCount());
    for (const TRow* r : FItems) {
        const TCell* c = CellOrNull(r, ColIndex);
        texts.push_back(c ? c->RawText() : QString());
    }
    auto row = std::make_unique<TRow>(nullptr);
    row->SetRawTexts(texts);
    return row;
}

// Cells hold the indices of matching rows as text. Example: column values 4,7,4 searched for 4
// give the cells "0" and "2".
std::unique_ptr<TRow> TDataTable::MakeIndexRow(int ColIndex, int Value) const {
    QStringList texts;
    for (size_t i = 0; i < FItems.size(); ++i)
        if (ValueIs(FItems[i], ColIndex, Value)) texts.push_back(QString::number(i));
    auto row = std::make_unique<TRow>(nullptr);
    row->SetRawTexts(texts);
    return row;
}

QStringList TDataTable::MakeStrings(int ColIndex) const {
    QStringList r;
    r.reserve(ItemCount());
    for (const TRow* row : FItems) {
        const TCell* c = CellOrNull(row, ColIndex);
        // Unlike MakeRow this reads Text, not the raw text.
        r.push_back(c ? c->Text() : QString());
    }
    return r;
}

QStringList TDataTable::MakeStrings(int ColIndex, int VIndex, int V) const {
    QStringList r;
    for (const TRow* row : FItems) {
        if (!ValueIs(row, VIndex, V)) continue;
        const TCell* c = CellOrNull(row, ColIndex);
        r.push_back(c ? c->Text() : QString());
    }
    return r;
}

namespace {

// Copies the matching rows into a new table with the same convert set. One extra cell, holding the
// source row index, goes after the width of the source's first row. Example: first row of 3 cells,
// and a 2-cell match at index 5, gives [c0,c1,"","5"] and SrcIndexColIndex 3. If nothing matches,
// SrcIndexColIndex stays -1.
template <class Pred>
std::unique_ptr<TDataTable> MakeMatching(const TDataTable& Src, const TColumnSet& ConvertSet, Pred P,
                                         int& SrcIndexColIndex) {
    auto dt = std::make_unique<TDataTable>(QString(), ConvertSet);
    SrcIndexColIndex = -1;
    const int indexCol = Src.ItemCount() > 0 ? Src.Items(0)->ItemCount() : 0;
    for (int i = 0; i < Src.ItemCount(); ++i) {
        const TRow* r = Src.Items(i);
        if (!P(r)) continue;
        QStringList texts = RawTexts(*r);
        // Shorter rows are padded so the source index sits in the same column.
        while (texts.size() < indexCol) texts.push_back(QString());
        texts.push_back(QString::number(i));
        auto copy = std::make_unique<TRow>(nullptr);
        copy->Init(texts); // a free row stores the texts as they are
        dt->AddItem(copy.release(), false);
        SrcIndexColIndex = indexCol;
    }
    // The new table starts unchanged, despite the AddItem reports made while it was filled.
    dt->SetDataChanged(false);
    return dt;
}

} // namespace

std::unique_ptr<TDataTable> TDataTable::MakeDT(int ColIndex, int Value, int& SrcIndexColIndex) const {
    return MakeMatching(
        *this, FConvertSet, [&](const TRow* r) { return ValueIs(r, ColIndex, Value); }, SrcIndexColIndex);
}

std::unique_ptr<TDataTable> TDataTable::MakeDT(int ColIndex, int Value, int ColIndex2, int Value2,
                                               int& SrcIndexColIndex) const {
    return MakeMatching(
        *this, FConvertSet,
        [&](const TRow* r) { return ValueIs(r, ColIndex, Value) && ValueIs(r, ColIndex2, Value2); },
        SrcIndexColIndex);
}

// A negative or too large LastRow means the last row; if FirstRow passes LastRow, nothing is
// copied. Selected columns, in rising order, become consecutive cells: Columns {1,3} on [a,b,c,d]
// gives [b,d]. Rows go in through TakeRow, so no row reports are sent.
std::unique_ptr<TDataTable> TDataTable::MakeDT(const TByteSet& Columns, int FirstRow, int LastRow) const {
    auto dt = std::make_unique<TDataTable>(QString(), FConvertSet);
    const int n = ItemCount();
    if (LastRow < 0 || LastRow >= n) LastRow = n - 1;
    if (FirstRow < 0) FirstRow = 0;
    for (int i = FirstRow; i <= LastRow; ++i) {
        const TRow* r = FItems[static_cast<size_t>(i)];
        auto copy = std::make_unique<TRow>(nullptr);
        QStringList texts;
        for (size_t c = 0; c < Columns.size(); ++c) {
            if (!Columns.test(c)) continue;
            // A column the row lacks stays an empty cell, keeping columns aligned.
            const TCell* cell = CellOrNull(r, static_cast<int>(c));
            texts.push_back(cell ? cell->RawText() : QString());
        }
        copy->SetRawTexts(texts);
        dt->TakeRow(dt->ItemCount(), copy.release(), false);
    }
    return dt;
}

// Copies column 0 of DT into column ToColIndex, row by row. Both tables must have the same nonzero
// row count, and the column must exist in the first row. Rows lacking either cell are skipped.
// Writing FText directly sends no report, makes no batch backup and does not set FDataChanged.
void TDataTable::PickDT(const TDataTable& DT, int ToColIndex) {
    const int n = ItemCount();
    if (n == 0 || DT.ItemCount() != n) return;
    if (ToColIndex < 0 || ToColIndex >= FItems[0]->ItemCount()) return;
    for (int i = 0; i < n; ++i) {
        TCell* dst = CellOrNull(FItems[static_cast<size_t>(i)], ToColIndex);
        const TCell* src = CellOrNull(DT.FItems[static_cast<size_t>(i)], 0);
        if (dst && src) dst->FText = src->FText; // silent on purpose: a bulk fill, not an edit
    }
}

// Collects the ResultColIndex values of matching rows as bits. Values outside 0 to 255 are
// skipped.
TByteSet TDataTable::GetColValueSet(int ColIndex, int Value, int ResultColIndex) const {
    TByteSet r;
    for (const TRow* row : FItems) {
        if (!ValueIs(row, ColIndex, Value)) continue;
        const TCell* c = CellOrNull(row, ResultColIndex);
        if (!c) continue;
        const int v = c->Value();
        if (v >= 0 && v <= 255) r.set(static_cast<size_t>(v));
    }
    return r;
}

TByteSet TDataTable::GetRowSet(int ColIndex, const TByteSet& Values) const {
    TByteSet r;
    // Only the first 256 rows can be marked, one bit per row index.
    const int n = std::min(ItemCount(), 256);
    for (int i = 0; i < n; ++i) {
        const TCell* c = CellOrNull(FItems[static_cast<size_t>(i)], ColIndex);
        if (!c) continue;
        const int v = c->Value();
        if (v >= 0 && v <= 255 && Values.test(static_cast<size_t>(v))) r.set(static_cast<size_t>(i));
    }
    return r;
}

// Mode 0 compares Value and mode 1 compares Text; any other mode gives false. Two empty tables are
// the same. An empty Columns means every column of the first row, and rows are compared pairwise
// by length first.
bool TDataTable::SameOf(const TDataTable& DT, const TByteSet& Columns, int Mode) const {
    const int n = ItemCount();
    if (DT.ItemCount() != n) return false;
    if (n == 0) return true;
    if (Mode != 0 && Mode != 1) return false;
    std::vector<int> cols;
    if (Columns.none()) {
        for (int c = 0; c < FItems[0]->ItemCount(); ++c) cols.push_back(c);
    } else {
        for (size_t c = 0; c < Columns.size(); ++c)
            if (Columns.test(c)) cols.push_back(static_cast<int>(c));
    }
    for (int i = 0; i < n; ++i) {
        const TRow* a = FItems[static_cast<size_t>(i)];
        const TRow* b = DT.FItems[static_cast<size_t>(i)];
        if (a->ItemCount() != b->ItemCount()) return false;
        for (int c : cols) {
            if (c >= a->ItemCount()) continue; // neither row has the column
            if (Mode == 0) {
                if (a->Items(c)->Value() != b->Items(c)->Value()) return false;
            } else if (a->Items(c)->Text() != b->Items(c)->Text()) {
                return false;
            }
        }
    }
    return true;
}

// Fills rows in turn: FInitIndex moves on after each call and goes back to 0 on Clear or Empty.
// FInitIndex must name an existing row.
void TDataTable::InitData(const QStringList& Texts) {
    CheckListIndex(FInitIndex, ItemCount());
    InitData(Texts, FInitIndex);
    ++FInitIndex;
}

// Writes through SetText, so these are edits like any other. Surplus texts are ignored, surplus
// cells keep their text, and a bad RowIndex does nothing.
void TDataTable::InitData(const QStringList& Texts, int RowIndex) {
    if (RowIndex < 0 || RowIndex >= ItemCount()) return;
    TRow* r = FItems[static_cast<size_t>(RowIndex)];
    const int n = std::min<int>(static_cast<int>(Texts.size()), r->ItemCount());
    for (int i = 0; i < n; ++i) r->Items(i)->SetText(Texts[i]);
}

// Replaces every property cell with Count empty ones; a negative Count gives none. This runs
// inside a TRowUpdate scope whose report is cmRowInit.
void TDataTable::SetPropCount(int Count) {
    TRowUpdate u(*FPropertyRow);
    u.Report(cmRowInit);
    FPropertyRow->SetRawTexts(QStringList(std::max(Count, 0), QString()));
}

// Keeps the existing cells and appends empty ones; a Count of zero or less adds nothing.
void TDataTable::AddPropCount(int Count) {
    for (int i = 0; i < Count; ++i) FPropertyRow->AddItem(QString());
}

// ---------------------------------------------------------------- bulk operations

void TDataTable::CopyFrom(const TDataTable& ADataTable, bool IncludeProp, int MaxCount) {
    if (&ADataTable == this) return; // copying a table onto itself changes nothing
    TTableUpdate u(*this);
    // Clear and each copied row run inside this scope, whose report is cmTableInit.
    u.Report(cmTableInit);
    Clear();
    if (IncludeProp) FPropertyRow->CopyFrom(*ADataTable.FPropertyRow);
    // A MaxCount of zero or less copies every row; a MaxCount of 2 from 5 rows copies the first 2.
    const int n = MaxCount > 0 ? std::min(MaxCount, ADataTable.ItemCount()) : ADataTable.ItemCount();
    // Each row is copied with its own cells and a new id; the source is left unchanged.
    for (int i = 0; i < n; ++i) TakeRow(ItemCount(), ADataTable.FItems[static_cast<size_t>(i)], true);
}

void TDataTable::AppendFrom(const TDataTable& ADataTable, int MaxCount) {
    // Counted first, so appending a table to itself copies each row once.
    const int n = MaxCount > 0 ? std::min(MaxCount, ADataTable.ItemCount()) : ADataTable.ItemCount();
    if (n <= 0) return;
    TTableUpdate u(*this);
    u.Report(cmRowBatchAdd);
    for (int i = 0; i < n; ++i) TakeRow(ItemCount(), ADataTable.FItems[static_cast<size_t>(i)], true);
}

void TDataTable::AddEmptyItem(int Count) {
    if (Count <= 0) return;
    TTableUpdate u(*this);
    u.Report(cmRowBatchAdd);
    // Appends Count new rows owned by this table, under one cmRowBatchAdd scope.
    for (int i = 0; i < Count; ++i) TakeRow(ItemCount(), new TRow(nullptr), false);
}

// Keeps the first row for each column-0 value and drops later ones; rows without a cell 0 stay.
// Example: values 3,5,3,5,7 keep rows 0, 1 and 4.
void TDataTable::RemoveRepeated() {
    const int n = ItemCount();
    if (n < 2) return;
    // Values are read before anything is removed: a bad text fails cleanly.
    QHash<int, int> first;
    std::vector<bool> dup(static_cast<size_t>(n), false);
    bool any = false;
    for (int i = 0; i < n; ++i) {
        const TCell* c = CellOrNull(FItems[static_cast<size_t>(i)], 0);
        if (!c) continue;
        const int v = c->Value();
        if (first.contains(v)) {
            dup[static_cast<size_t>(i)] = true;
            any = true;
        } else {
            first.insert(v, i);
        }
    }
    if (!any) return;
    TTableUpdate u(*this);
    u.Report(cmRowBatchDeleted);
    // The loop runs backwards so lower indices stay valid; row 0 is never a duplicate. The
    // ItemCount check covers a deletion handler that shortens the list.
    for (int i = n - 1; i >= 1; --i)
        if (dup[static_cast<size_t>(i)] && i < ItemCount()) DropRow(i, false);
}

void TDataTable::Clear() {
    // Read before the rows go, since RowIndex reads the rows' flags.
    const bool hadCurrent = RowIndex() >= 0;
    FInitIndex = 0;
    if (FItems.empty()) {
        if (!FInBatch) FNextRowId = 1;
        return;
    }
    if (FInBatch) {
        // Journaled as deletions, last first, so a rollback restores every row.
        for (int i = ItemCount() - 1; i >= 0; --i) {
            TRow* r = FItems[static_cast<size_t>(i)];
            DoRowBeforeChange(r);
            Journal(1, i, r->FId);
        }
    } else {
        // Ids restart only outside a batch: the batch backups are found by id.
        FNextRowId = 1;
    }
    // Owned rows are deleted and referenced ones unlinked.
    ReleaseRows();
    FRowIndex = -1;
    FRowIndexChanged = false;
    // The handler is told only if there was a current row.
    if (hadCurrent && OnRowIndexChanged) OnRowIndexChanged(this, -1);
    DoChange(cmTableClear, nullptr, nullptr, -1, -1);
}

// Unlike Clear, this sends no report and makes no journal entry or backup, even in a batch.
void TDataTable::Empty() {
    for (TRow* r : FItems) {
        if (r->FRefParent == this) r->FRefParent = nullptr;
        // Rows this table owned become free-standing; whoever holds them frees them.
        if (r->FParent == this) r->FParent = nullptr;
    }
    FItems.clear();
    FNextRowId = 1;
    FRowIndex = -1;
    FRowIndexChanged = false;
    FInitIndex = 0;
}

// Value modes sort by column 0's Value, so every row needs at least one cell. Keys are read once,
// up front. The sort is stable: values 3,1,3 rising give 1, then the first 3, then the second. Any
// other mode, or a custom mode without a comparator, keeps the order but still sends cmSort.
void TDataTable::Sort(TSortMode Mode, const TRowCompareEvent& CompareByCustom) {
    if (FItems.empty()) return;
    if (Mode == smValueInc || Mode == smValueDec) {
        const size_t n = FItems.size();
        std::vector<int> keys(n);
        for (size_t i = 0; i < n; ++i) keys[i] = FItems[i]->Items(0)->Value();
        std::vector<size_t> order(n);
        for (size_t i = 0; i < n; ++i) order[i] = i;
        const bool inc = Mode == smValueInc;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return inc ? keys[a] < keys[b] : keys[a] > keys[b]; });
        std::vector<TRow*> sorted(n);
        for (size_t i = 0; i < n; ++i) sorted[i] = FItems[order[i]];
        FItems.swap(sorted);
    } else if (Mode == smCustom && CompareByCustom) {
        // Bottom-up merge sort: std::merge stays inside both runs even when a
        // caller's comparison is inconsistent, where an insertion step would not.
        std::vector<TRow*> a = FItems;
        std::vector<TRow*> b(a.size());
        const auto less = [&](TRow* x, TRow* y) { return CompareByCustom(x, y) < 0; };
        // Run width doubles on each pass, and a and b swap, so a holds the latest merge. Example
        // with 5 rows: width 1 merges pairs and leaves row 4 alone, width 2 merges 0–3 with row 4
        // trailing, and width 4 merges 0–4. std::merge takes equal rows from the first run, so
        // ties keep their order.
        for (size_t width = 1; width < a.size(); width *= 2) {
            for (size_t lo = 0; lo < a.size(); lo += 2 * width) {
                const size_t mid = std::min(lo + width, a.size());
                const size_t hi = std::min(lo + 2 * width, a.size());
                std::merge(a.begin() + static_cast<std::ptrdiff_t>(lo), a.begin() + static_cast<std::ptrdiff_t>(mid),
                           a.begin() + static_cast<std::ptrdiff_t>(mid), a.begin() + static_cast<std::ptrdiff_t>(hi),
                           b.begin() + static_cast<std::ptrdiff_t>(lo), less);
            }
            a.swap(b);
        }
        FItems.swap(a);
    }
    FRowIndexChanged = true;
    DoChange(cmSort, nullptr, nullptr, -1, -1);
}

// ---------------------------------------------------------------- current row and column

int TDataTable::RowIndex() const {
    // The current row is the first row flagged FIsIndex; the cached index is recomputed only after
    // something marked it stale.
    if (FRowIndexChanged) {
        FRowIndex = FindRow([](const TRow* r) { return r->FIsIndex; });
        FRowIndexChanged = false;
    }
    return FRowIndex;
}

void TDataTable::SetRowIndex(int Value) {
    const int n = ItemCount();
    // Any out-of-range value means no current row (-1); the handler runs only when the index
    // really changes.
    const int nv = (Value >= 0 && Value < n) ? Value : -1;
    const int cur = RowIndex();
    if (nv == cur) return;
    if (cur >= 0 && cur < n) FItems[static_cast<size_t>(cur)]->FIsIndex = false;
    if (nv >= 0) FItems[static_cast<size_t>(nv)]->FIsIndex = true;
    FRowIndex = nv;
    FRowIndexChanged = false;
    if (OnRowIndexChanged) OnRowIndexChanged(this, nv);
}

void TDataTable::SetColIndex(int Value) {
    // Valid columns are judged by the first row; anything else, or an empty table, gives -1.
    if (FItems.empty() || Value < 0 || Value >= FItems[0]->ItemCount())
        FColIndex = -1;
    else
        FColIndex = Value;
}

// ---------------------------------------------------------------- text form

QString TDataTable::ToString(bool IsSave) const {
    // Bit 0 of FIOMode adds line breaks. The form is "#props#" followed by rows joined with '|'.
    // Example with bit 0 set and two rows: "#p#\r\nr1\r\n|r2".
    const bool lines = (FIOMode & 1) != 0;
    QString r;
    r += u'#';
    r += FPropertyRow->ToString(IsSave);
    r += u'#';
    if (lines) r += QStringLiteral("\r\n");
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (i > 0) r += lines ? QStringLiteral("\r\n|") : QStringLiteral("|");
        r += FItems[i]->ToString(IsSave);
    }
    return r;
}

void TDataTable::Init(const QString& sInit) {
    TTableUpdate u(*this);
    u.Report(cmTableInit);
    Clear();
    // An empty text yields one row with a single empty cell, not an empty table.
    if (sInit.isEmpty()) {
        TakeRow(0, new TRow(nullptr), false)->SetRawTexts(QStringList(QString()));
        return;
    }
    QStringView rest(sInit);
    // Properties come between a leading '#' and the next '#'. Without a closing '#', the whole
    // text, the leading '#' included, is read as rows.
    if (sInit[0] == u'#') {
        const qsizetype p = sInit.indexOf(u'#', 1);
        if (p > 0) {
            FPropertyRow->SetRawTexts(sInit.mid(1, p - 1).split(u',', Qt::KeepEmptyParts));
            rest = QStringView(sInit).mid(p + 1);
            // Text ending right after the properties gives no rows at all.
            if (rest.isEmpty()) return;
        }
    }
    // One pass over the text: cells are cut at ',' and rows at '|'.
    const qsizetype n = rest.size();
    auto row = std::make_unique<TRow>(nullptr);
    qsizetype start = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        // A virtual '|' after the end closes the last row. Example: "1,2|3" gives rows [1,2] and
        // [3]; "1,2|" ends with a row holding one empty cell.
        const char16_t c = i < n ? rest[i].unicode() : u'|';
        if (c != u',' && c != u'|') continue;
        // Cells are built directly from the cut text, not through SetRawTexts.
        row->FItems.push_back(std::make_unique<TCell>(row.get(), rest.mid(start, i - start).toString()));
        start = i + 1;
        if (c == u'|') {
            TakeRow(ItemCount(), row.release(), false);
            row = std::make_unique<TRow>(nullptr);
        }
    }
}

void TDataTable::Init(int RowCount, int ColCount) {
    // If either count is zero or less, nothing happens, not even a clear.
    if (RowCount <= 0 || ColCount <= 0) return;
    TTableUpdate u(*this);
    u.Report(cmTableInit);
    Clear();
    for (int i = 0; i < RowCount; ++i)
        TakeRow(ItemCount(), new TRow(nullptr), false)->SetRawTexts(QStringList(ColCount, QString()));
}

// ---------------------------------------------------------------- batches

void TDataTable::BatchStart() {
    // A second BatchStart keeps the existing journal and backups, so entries keep piling up until
    // a commit or rollback.
    if (!FBatchDT) {
        FBatchDT = std::make_unique<TDataTable>();
        FBatchDT->FIOMode = 0;
    }
    if (!FBatchRowDT) {
        FBatchRowDT = std::make_unique<TDataTable>();
        FBatchRowDT->FIOMode = 0;
    }
    FInBatch = true;
}

// Changes stay; only the means of undoing them is dropped.
void TDataTable::BatchCommit() {
    FInBatch = false;
    FBatchDT.reset();
    FBatchRowDT.reset();
}

void TDataTable::BatchRollback() {
    FInBatch = false;
    // Taken out first: nothing done below may be journaled or backed up again.
    std::unique_ptr<TDataTable> journal = std::move(FBatchDT);
    std::unique_ptr<TDataTable> backups = std::move(FBatchRowDT);
    if (!journal || !backups) return;
    // Entries are undone from last to first. Kind 0 removes the inserted row, kind 1 re-inserts a
    // backup copy at A, clamped to the list, and kind 3 moves the row back from B to A. These
    // calls send ordinary reports, since no update scope is open.
    for (int j = journal->ItemCount() - 1; j >= 0; --j) {
        const TRow* e = journal->FItems[static_cast<size_t>(j)];
        if (e->ItemCount() < 2) continue;
        const int kind = e->Items(0)->Value();
        const int a = e->Items(1)->Value();
        const int b = e->ItemCount() > 2 ? e->Items(2)->Value() : -1;
        if (kind == 0) {
            RemoveItemByIndex(a);
        } else if (kind == 1) {
            const int bi = backups->IndexOfId(b);
            if (bi < 0) continue;
            const int at = std::clamp(a, 0, ItemCount());
            InsertItem(at, backups->FItems[static_cast<size_t>(bi)], true);
            TRow* used = backups->FItems[static_cast<size_t>(bi)];
            // The used backup is removed, so the restore loop below cannot apply it to another
            // row.
            backups->FItems.erase(backups->FItems.begin() + bi);
            used->FParent = nullptr;
            delete used;
        } else if (kind == 3) {
            if (a >= 0 && a < ItemCount() && b >= 0 && b < ItemCount()) MoveItem(b, a);
        }
    }
    // Once the rows are back in place, each row still found by its id gets its pre-batch texts
    // again. Re-inserted rows got new ids and are not matched.
    for (int k = backups->ItemCount() - 1; k >= 0; --k) {
        const TRow* bk = backups->FItems[static_cast<size_t>(k)];
        const int i = IndexOfId(bk->FId);
        if (i >= 0) FItems[static_cast<size_t>(i)]->CopyFrom(*bk);
    }
}

} // namespace varnoti
