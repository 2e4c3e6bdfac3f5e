#pragma once
// The general container of the program: ordered rows of text cells plus one
// property row per table, a plain text form and named collections of tables.
// Nothing here is thread-safe; a table belongs to the thread that uses it.

#include <QString>
#include <QStringList>

#include <bitset>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

class QIODevice;

namespace varnoti {

class TCell;
class TRow;
class TDataTable;
class TDataTables;

enum TDataTableChangeMode {
    cmNoTrigger = 0,
    cmLoad = 1,
    cmSort = 2,
    cmDirect = 3,
    cmPropChange = 4,
    cmCellAdd = 5,
    cmCellEdit = 6,
    cmCellDeleted = 7,
    cmCellMove = 8,
    cmRowInit = 9,
    cmRowClear = 10,
    cmRowAdd = 11,
    cmRowBatchAdd = 12,
    cmRowDeleted = 13,
    cmRowBatchDeleted = 14,
    cmRowMove = 15,
    cmTableInit = 16,
    cmTableClear = 17,
    cmTableAdd = 18,
    cmTableDeleted = 19,
    cmTableMove = 20,
    cmTablesInit = 21,
    cmTablesClear = 22,
};

enum TSortMode { smText = 0, smValueInc = 1, smValueDec = 2, smCustom = 3 };

// Columns whose texts are converted (0..103; later columns never are).
constexpr int MaxConvertColumn = 104;
using TColumnSet = std::bitset<MaxConvertColumn>;
// Sets of small numbers 0..255 (column numbers, values, row indexes).
using TByteSet = std::bitset<256>;

using TRowDataChangeEvent = std::function<void(TRow* Sender, TDataTableChangeMode ChangeMode, TCell* ACell)>;
using TDataTableDataChangeEvent = std::function<void(TDataTable* Sender, TDataTableChangeMode ChangeMode,
                                                     TRow* ARow, TCell* ACell, int Data1, int Data2)>;
using TRowDeletingEvent = std::function<void(bool IsDelete, TDataTable* Sender, TRow* ARow, int Index)>;
using TRowIndexChangeEvent = std::function<void(TDataTable* Sender, int NewIndex)>;
using TDataTablesDataChangeEvent = std::function<void(TDataTables* Sender, TDataTableChangeMode ChangeMode,
                                                      int TCount, TDataTable* ADataTable, int Index)>;
using TTableDeletingEvent = std::function<void(bool IsDelete, TDataTables* Sender, TDataTable* ADataTable, int Index)>;
// Row comparison for smCustom: negative, 0 or positive.
using TRowCompareEvent = std::function<int(TRow* A, TRow* B)>;

// Free text stored in a configuration cell (a path, a name) may not hold the
// separators of the text form: ',' becomes U+001A and '|' U+001B, and back.
QString EscapeTableText(const QString& S);
QString UnescapeTableText(const QString& S);

// Decimal text to integer as cells hold them; raises EConvertError.
int CellTextToInt(const QString& S);
// Boolean text ("0" false, other integers true, "True"/"False"); raises EConvertError.
bool CellTextToBool(const QString& S);
// The same rules without raising: false (V untouched) for a text they reject.
bool TryCellTextToInt(const QString& S, int& V);
bool TryCellTextToBool(const QString& S, bool& V);

// What a row owns besides its cells: one object of one type, destroyed with
// the slot. Copies of a row never take it along (rows copy cells only), so
// no two rows share or both own it.
class TRowPayload {
public:
    TRowPayload() = default;
    TRowPayload(const TRowPayload&) = delete;
    TRowPayload& operator=(const TRowPayload&) = delete;

    // The object when it was stored as exactly a T, else null.
    template <class T>
    T* Get() const {
        return FType && *FType == typeid(T) ? static_cast<T*>(FObject.get()) : nullptr;
    }
    // T is named by the caller (Set<TBase>(...)), so an object is always
    // stored as the type it is read back as.
    template <class T>
    void Set(std::type_identity_t<std::unique_ptr<T>> Object) {
        Reset();
        if (!Object) return;
        FObject = TOwned(Object.release(), [](void* p) { delete static_cast<T*>(p); });
        FType = &typeid(T);
    }
    // Hands the object over (null when the slot holds no T); the slot is empty after.
    template <class T>
    std::unique_ptr<T> Take() {
        T* p = Get<T>();
        if (!p) return nullptr;
        (void)FObject.release();
        FObject = TOwned(nullptr, &NoDelete);
        FType = nullptr;
        return std::unique_ptr<T>(p);
    }
    void Reset() {
        // The slot is empty before the old object's destructor runs, so that
        // destructor never finds itself still stored here.
        TOwned old = std::move(FObject);
        FObject = TOwned(nullptr, &NoDelete);
        FType = nullptr;
    }
    bool Empty() const { return !FObject; }

private:
    using TOwned = std::unique_ptr<void, void (*)(void*)>;
    static void NoDelete(void*) {}
    TOwned FObject{nullptr, &NoDelete};
    const std::type_info* FType = nullptr;
};

// One text. Text goes through the table's column conversion; RawText is the
// stored form that the text form writes.
class TCell {
public:
    explicit TCell(TRow* AParent, const QString& ARawText = QString());

    TRow* Parent() const { return FParent; }
    // Position of the cell in its row, -1 without a row.
    int Index() const;

    QString Text() const;
    void SetText(const QString& Value);
    const QString& RawText() const { return FText; }

    int Value() const;
    void SetValue(int AValue);
    bool AsBool() const;
    void SetAsBool(bool AValue);

private:
    friend class TRow;
    friend class TDataTable;
    // Writes the stored text without conversion, reporting a change.
    void WriteRaw(const QString& S);
    bool IsConverted() const;

    TRow* FParent;
    QString FText;
};

class TRow {
public:
    explicit TRow(TDataTable* AOwner = nullptr);
    ~TRow();
    TRow(const TRow&) = delete;
    TRow& operator=(const TRow&) = delete;

    TDataTable* Parent() const { return FParent; }
    TDataTable* RefParent() const { return FRefParent; }
    int ItemCount() const { return static_cast<int>(FItems.size()); }
    int Id() const { return FId; }
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }
    bool IsProp() const { return FIsProp; }
    bool IsIndex() const { return FIsIndex; }
    void* Data() const { return FData; }
    void SetData(void* Value) { FData = Value; }
    void* Data2() const { return FData2; }
    void SetData2(void* Value) { FData2 = Value; }
    void* Data3() const { return FData3; }
    void SetData3(void* Value) { FData3 = Value; }
    void* Data4() const { return FData4; }
    void SetData4(void* Value) { FData4 = Value; }
    void* Data5() const { return FData5; }
    void SetData5(void* Value) { FData5 = Value; }
    const std::shared_ptr<void>& IData() const { return FIData; }
    void SetIData(std::shared_ptr<void> Value) { FIData = std::move(Value); }
    // The object this row owns (an object table's live object); see TRowPayload.
    const TRowPayload& Payload() const { return FPayload; }
    TRowPayload& Payload() { return FPayload; }
    bool DataChanged() const { return FDataChanged; }
    // True reports cmDirect; false only clears the flag.
    void SetDataChanged(bool Value);
    int UpdateCount() const { return FUpdateCount; }

    // Cell access; an index outside the row raises EListError.
    TCell* Items(int Index) const;
    TCell* operator[](int Index) const { return Items(Index); }

    int GetIndex() const;

    void Init(const QString& sInit, QChar sSplitChar = u',');
    void Init(const QStringList& Texts);
    void Init(const std::vector<int>& Values);
    TCell* AddItem(const QString& Value);
    TCell* AddItem(const char* Value) { return AddItem(QString::fromUtf8(Value)); }
    TCell* AddItemByText(const QString& Value) { return AddItem(Value); }
    TCell* AddItem(int Value);
    TCell* InsertItem(int Index, int Value);
    TCell* InsertItem(int Index, const QString& Value);
    void MoveItem(int SrcIndex, int DestIndex);
    void RemoveItemByIndex(int Index);
    int RemoveItemByValue(int Value);
    int RemoveItemByText(const QString& Value);
    int IndexOf(int Value) const;
    int IndexOfText(const QString& Value) const;
    void RemoveRepeated();
    void Clear();
    void CopyFrom(const TRow& ARow);
    void AppendFrom(const TRow& ARow);
    void Sort(TSortMode Mode);
    // Cells StartIndex up to, not including, Count (-1: through the last).
    QString ToString(bool IsSave = true, QChar sSplitChar = u',', int Count = -1, int StartIndex = 0) const;

    void BeginUpdate();
    void EndUpdate(TDataTableChangeMode ChangeMode, TCell* ACell = nullptr);

    TRowDataChangeEvent OnDataChanged;

private:
    friend class TCell;
    friend class TDataTable;
    friend class TDataTables;

    TDataTable* NotifyTable() const { return FRefParent ? FRefParent : FParent; }
    void DoBeforeChange();
    void DoChange(TDataTableChangeMode ChangeMode, TCell* ACell);
    // Replaces the cells by raw texts without any report.
    void SetRawTexts(const QStringList& Texts);
    void ClearCells();

    TDataTable* FParent;
    TDataTable* FRefParent = nullptr;
    std::vector<std::unique_ptr<TCell>> FItems;
    int FId = -1;
    int FTag = 0;
    bool FIsProp = false;
    bool FIsIndex = false;
    void* FData = nullptr;
    void* FData2 = nullptr;
    void* FData3 = nullptr;
    void* FData4 = nullptr;
    void* FData5 = nullptr;
    std::shared_ptr<void> FIData;
    int FUpdateCount = 0;
    bool FDataChanged = false;
    TRowPayload FPayload;
};

class TDataTable {
public:
    explicit TDataTable(const QString& AKey = QString(), const TColumnSet& AConvertSet = TColumnSet());
    // Destroys the property row and the rows this table owns. Rows it only
    // references (RefItem) are detached, never destroyed.
    ~TDataTable();
    TDataTable(const TDataTable&) = delete;
    TDataTable& operator=(const TDataTable&) = delete;

    TDataTables* Parent() const { return FParent; }
    int ItemCount() const { return static_cast<int>(FItems.size()); }
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& Value) { FFileName = Value; }
    QString Name() const;
    void SetName(const QString& Value);
    int Value() const;
    void SetValue(int AValue);
    void* Data() const { return FData; }
    void SetData(void* Value) { FData = Value; }
    void* Data2() const { return FData2; }
    void SetData2(void* Value) { FData2 = Value; }
    void* Data3() const { return FData3; }
    void SetData3(void* Value) { FData3 = Value; }
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }
    int PropCount() const { return FPropertyRow->ItemCount(); }
    TRow* PropertyRow() const { return FPropertyRow.get(); }
    int RowIndex() const;
    void SetRowIndex(int Value);
    int ColIndex() const { return FColIndex; }
    void SetColIndex(int Value);
    int IOMode() const { return FIOMode; }
    void SetIOMode(int Value) { FIOMode = Value; }
    const QString& Key() const { return FKey; }
    void SetKey(const QString& Value) { FKey = Value; }
    const QString& KeyCustom() const { return FKeyCustom; }
    void SetKeyCustom(const QString& Value) { FKeyCustom = Value; }
    bool IsAddVerifyCode() const { return FIsAddVerifyCode; }
    void SetIsAddVerifyCode(bool Value) { FIsAddVerifyCode = Value; }
    const TColumnSet& ConvertSet() const { return FConvertSet; }
    void SetConvertSet(const TColumnSet& Value) { FConvertSet = Value; }
    const TColumnSet& ReserveLFSet() const { return FReserveLFSet; }
    void SetReserveLFSet(const TColumnSet& Value) { FReserveLFSet = Value; }
    int InitIndex() const { return FInitIndex; }
    int NextRowId() const { return FNextRowId; }
    bool DataChanged() const { return FDataChanged; }
    // True reports cmDirect; false clears the flag here, on the property row
    // and on every row, and reports nothing.
    void SetDataChanged(bool Value);
    bool InBatch() const { return FInBatch; }
    bool PreventEvent() const { return FPreventEvent; }
    void SetPreventEvent(bool Value) { FPreventEvent = Value; }
    int UpdateCount() const { return FUpdateCount; }
    // Journal and backups of the open batch (nullptr outside a batch).
    TDataTable* BatchDT() const { return FBatchDT.get(); }
    TDataTable* BatchRowDT() const { return FBatchRowDT.get(); }

    // Row access; an index outside the table raises EListError.
    TRow* Items(int Index) const;
    TRow* operator[](int Index) const { return Items(Index); }
    // Property-row cell access; raises EListError outside the property row.
    TCell* Props(int Index) const { return FPropertyRow->Items(Index); }
    int IndexOf(const TRow* ARow) const;

    // IsCopy false takes ARow over (out of any table that owned it); a
    // property row is always copied.
    TRow* AddItem(TRow* ARow, bool IsCopy);
    TRow* AddItem(const QString& sRow);
    // Lists ARow without owning it (a view); ignored for rows this table owns.
    void RefItem(TRow* ARow);
    TRow* InsertItem(int Index, TRow* ARow, bool IsCopy);
    void MoveItem(int Index, int ToIndex);
    // Out of range: ignored. A row only referenced is detached, not destroyed.
    void RemoveItemByIndex(int Index);
    int RemoveItemByValue(int Value);
    int RemoveItemByText(int ColIndex, const QString& Text);
    // Searches: a row too short for the column does not match.
    int IndexOfId(int Id) const;
    int IndexOfValue(int ColIndex, int Value) const;
    int IndexOfText(int ColIndex, const QString& Text) const;
    int IndexOfText(int ColIndex1, const QString& Text1, int ColIndex2, const QString& Text2) const;
    bool RowIsExist(const TRow& Row, const QString& IndexStr) const;
    TRow* GetRow(int ColIndex, int Value) const;
    TRow* GetRow(int ColIndex1, int Value1, int ColIndex2, int Value2) const;
    int GetRowCount(int ColIndex, int Value) const;
    int GetRowCount(int ColIndex1, int Value1, int ColIndex2, int Value2) const;
    int SumBy(int ColIndex, int MinRowIndex = 0, int MaxRowIndex = -1) const;
    std::unique_ptr<TRow> MakeRow(int ColIndex) const;
    std::unique_ptr<TRow> MakeIndexRow(int ColIndex, int Value) const;
    QStringList MakeStrings(int ColIndex) const;
    QStringList MakeStrings(int ColIndex, int VIndex, int V) const;
    std::unique_ptr<TDataTable> MakeDT(int ColIndex, int Value, int& SrcIndexColIndex) const;
    std::unique_ptr<TDataTable> MakeDT(int ColIndex, int Value, int ColIndex2, int Value2,
                                       int& SrcIndexColIndex) const;
    std::unique_ptr<TDataTable> MakeDT(const TByteSet& Columns, int FirstRow = 0, int LastRow = -1) const;
    void PickDT(const TDataTable& DT, int ToColIndex);
    TByteSet GetColValueSet(int ColIndex, int Value, int ResultColIndex) const;
    TByteSet GetRowSet(int ColIndex, const TByteSet& Values) const;
    bool SameOf(const TDataTable& DT, const TByteSet& Columns, int Mode) const;
    void InitData(const QStringList& Texts);
    void InitData(const QStringList& Texts, int RowIndex);
    void SetPropCount(int Count);
    void AddPropCount(int Count);
    void CopyFrom(const TDataTable& ADataTable, bool IncludeProp = true, int MaxCount = 0);
    void AppendFrom(const TDataTable& ADataTable, int MaxCount = 0);
    void AddEmptyItem(int Count);
    void RemoveRepeated();
    void Clear();
    // Drops every row from the list without destroying it; rows this table
    // owned become free-standing and belong to whoever holds them.
    void Empty();
    void Sort(TSortMode Mode, const TRowCompareEvent& CompareByCustom = TRowCompareEvent());

    QString ToString(bool IsSave = true) const;
    void Init(const QString& sInit);
    void Init(int RowCount, int ColCount);

    void BeginUpdate();
    void EndUpdate(TDataTableChangeMode ChangeMode, TRow* ARow = nullptr, TCell* ACell = nullptr, int Data1 = -1,
                   int Data2 = -1);

    void BatchStart();
    void BatchCommit();
    void BatchRollback();

    // File form (TableFile.cpp).
    void Load(const QString& sFileName, int AutoCreateRowCount = 0, int AutoCreateCellCount = 0);
    void LoadFromStream(QIODevice& Stream);
    void Save(bool IsAs = false);
    void SaveAs(const QString& sFileName);
    void SaveToStream(const QString& S, QIODevice& Stream);
    void AppendFromFile(const QString& sFileName, int MaxCount = 0);

    TDataTableDataChangeEvent OnDataChanged;
    TRowDeletingEvent OnRowDeleting;
    TRowIndexChangeEvent OnRowIndexChanged;

private:
    friend class TCell;
    friend class TRow;
    friend class TDataTables;

    void DoChange(TDataTableChangeMode ChangeMode, TRow* ARow, TCell* ACell, int Data1, int Data2);
    void DoRowBeforeChange(TRow* ARow);
    void Journal(int Kind, int A, int B);
    // Takes a row into the list at Index (owned unless it is a reference).
    TRow* TakeRow(int Index, TRow* ARow, bool IsCopy);
    // Removes the row at Index from the list; destroys it when owned.
    void DropRow(int Index, bool Report);
    // Takes a row out of the list without destroying it (owner of a moved row).
    void DetachRow(TRow* ARow);
    void ReleaseRows();
    bool Owns(const TRow* ARow) const { return ARow->FParent == this && ARow->FRefParent != this; }
    void RowRemoved(int Index, bool WasCurrent);
    template <class Pred>
    int FindRow(Pred P) const;

    TDataTables* FParent = nullptr;
    int FValue = 0;
    QString FName;
    void* FData = nullptr;
    void* FData2 = nullptr;
    void* FData3 = nullptr;
    std::vector<TRow*> FItems; // owned rows are destroyed by ReleaseRows/DropRow
    QString FFileName;
    int FNextRowId = 1;
    int FTag = 0;
    std::unique_ptr<TRow> FPropertyRow;
    int FUpdateCount = 0;
    bool FDataChanged = false;
    mutable bool FRowIndexChanged = false;
    mutable int FRowIndex = -1;
    int FColIndex = -1;
    int FIOMode = 2;
    QString FKey;
    QString FKeyCustom;
    bool FIsAddVerifyCode = false;
    TColumnSet FConvertSet;
    TColumnSet FReserveLFSet;
    int FInitIndex = 0;
    std::unique_ptr<TDataTable> FBatchDT;
    std::unique_ptr<TDataTable> FBatchRowDT;
    bool FInBatch = false;
    bool FPreventEvent = false;
};

class TDataTables {
public:
    TDataTables();
    ~TDataTables();
    TDataTables(const TDataTables&) = delete;
    TDataTables& operator=(const TDataTables&) = delete;

    int ItemCount() const { return static_cast<int>(FItems.size()); }
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& Value) { FFileName = Value; }
    bool IsEncrypt() const { return FIsEncrypt; }
    void SetIsEncrypt(bool Value) { FIsEncrypt = Value; }
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }
    TRow* PropertyRow() const { return FPropertyRow.get(); }
    bool DataChanged() const { return FDataChanged; }
    void SetDataChanged(bool Value);
    int UpdateCount() const { return FUpdateCount; }

    TDataTable* Items(int Index) const;
    TDataTable* operator[](int Index) const { return Items(Index); }
    int IndexOf(const TDataTable* ADataTable) const;

    void AddEmptyItem(int Count);
    TDataTable* AddItem(TDataTable* ADataTable, bool IsCopy);
    void InsertItem(int Index, TDataTable* ADataTable);
    void MoveItem(int Index, int ToIndex);
    // Removes Item (found by identity when Index is -1); result its index or -1.
    int RemoveItem(TDataTable* Item, int Index = -1);
    void RemoveItemByIndex(int Index);
    void Clear();
    void CopyFrom(const TDataTables& ADataTables, int MaxCount = 0);
    void Assign(const TDataTables& Source);
    // Mode 1 puts CR LF after the property part and after every table.
    QString ToString(int Mode = 0) const;
    void Init(const QString& sInit);

    void BeginUpdate();
    void EndUpdate(TDataTableChangeMode ChangeMode, int TCount = 0, TDataTable* ADataTable = nullptr, int Index = -1);

    // File form (TableFile.cpp).
    void Load(const QString& sFileName, int Mode = 0);
    void LoadFromStream(QIODevice& Stream, int Mode = 0);
    void Save(const QString& sFileName = QString(), int Mode = 0);
    void SaveToStream(QIODevice& Stream, int Mode = 0);

    TDataTablesDataChangeEvent OnDataChanged;
    TTableDeletingEvent OnTableDeleting;

private:
    friend class TDataTable;
    void DoChange(TDataTableChangeMode ChangeMode, int TCount, TDataTable* ADataTable, int Index);

    std::vector<std::unique_ptr<TDataTable>> FItems;
    QString FFileName;
    bool FIsEncrypt = false;
    int FTag = 0;
    std::unique_ptr<TRow> FPropertyRow;
    bool FDataChanged = false;
    int FUpdateCount = 0;
};

// Holds BeginUpdate for a scope; EndUpdate runs also when an exception leaves
// the scope. The report mode starts as cmNoTrigger (nothing reported) and is
// set once the operation has changed something.
class TTableUpdate {
public:
    explicit TTableUpdate(TDataTable& ATable) : FTable(ATable) { FTable.BeginUpdate(); }
    ~TTableUpdate() noexcept(false) {
        if (std::uncaught_exceptions() > FExceptions) {
            // Unwinding: lower the level and report what changed, but never
            // let a handler's exception end the program.
            try {
                FTable.EndUpdate(FMode, FRow, FCell, FData1, FData2);
            } catch (...) {
            }
        } else {
            FTable.EndUpdate(FMode, FRow, FCell, FData1, FData2);
        }
    }
    TTableUpdate(const TTableUpdate&) = delete;
    TTableUpdate& operator=(const TTableUpdate&) = delete;
    void Report(TDataTableChangeMode Mode, TRow* ARow = nullptr, TCell* ACell = nullptr, int Data1 = -1,
                int Data2 = -1) {
        FMode = Mode;
        FRow = ARow;
        FCell = ACell;
        FData1 = Data1;
        FData2 = Data2;
    }

private:
    TDataTable& FTable;
    int FExceptions = std::uncaught_exceptions();
    TDataTableChangeMode FMode = cmNoTrigger;
    TRow* FRow = nullptr;
    TCell* FCell = nullptr;
    int FData1 = -1;
    int FData2 = -1;
};

class TRowUpdate {
public:
    explicit TRowUpdate(TRow& ARow) : FRow(ARow) { FRow.BeginUpdate(); }
    ~TRowUpdate() noexcept(false) {
        if (std::uncaught_exceptions() > FExceptions) {
            try {
                FRow.EndUpdate(FMode, FCell);
            } catch (...) {
            }
        } else {
            FRow.EndUpdate(FMode, FCell);
        }
    }
    TRowUpdate(const TRowUpdate&) = delete;
    TRowUpdate& operator=(const TRowUpdate&) = delete;
    void Report(TDataTableChangeMode Mode, TCell* ACell = nullptr) {
        FMode = Mode;
        FCell = ACell;
    }

private:
    TRow& FRow;
    int FExceptions = std::uncaught_exceptions();
    TDataTableChangeMode FMode = cmNoTrigger;
    TCell* FCell = nullptr;
};

class TTablesUpdate {
public:
    explicit TTablesUpdate(TDataTables& ATables) : FTables(ATables) { FTables.BeginUpdate(); }
    ~TTablesUpdate() noexcept(false) {
        if (std::uncaught_exceptions() > FExceptions) {
            try {
                FTables.EndUpdate(FMode);
            } catch (...) {
            }
        } else {
            FTables.EndUpdate(FMode);
        }
    }
    TTablesUpdate(const TTablesUpdate&) = delete;
    TTablesUpdate& operator=(const TTablesUpdate&) = delete;
    void Report(TDataTableChangeMode Mode) { FMode = Mode; }

private:
    TDataTables& FTables;
    int FExceptions = std::uncaught_exceptions();
    TDataTableChangeMode FMode = cmNoTrigger;
};

} // namespace varnoti
