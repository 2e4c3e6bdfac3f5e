/*
 * Holds the cells and rows of a data table and the text conversions they use. A TCell keeps its
 * raw stored text; in columns set in the owning table's FConvertSet, commas and pipes are stored
 * as 0x1A and 0x1B and turned back on reading. A TRow owns its cells through unique_ptr and sends
 * every edit through DoBeforeChange and DoChange, which notify its OnDataChanged handler and the
 * table. Mutators wrap their work in a TRowUpdate and report one change mode through it, while
 * BeginUpdate/EndUpdate nesting holds notices back until the outermost level ends. ParseInt reads
 * integer and boolean cell texts in decimal or $/0x hexadecimal form.
 */
#include "tables/KrDataTable.h"

#include "base/Errors.h"

#include <algorithm>

namespace varnoti {

namespace {

// Replaces two characters; the text is copied only when one of them occurs.
QString SwapChars(const QString& S, char16_t A1, char16_t B1, char16_t A2, char16_t B2) {
    const char16_t* p = reinterpret_cast<const char16_t*>(S.constData());
    const qsizetype n = S.size();
    qsizetype i = 0;
    while (i < n && p[i] != A1 && p[i] != A2) ++i;
    // With no match, S itself is returned without a copy; otherwise the copy is rewritten from the
    // first match on, each character mapped once, so "a,b|c" becomes a, 0x1A, b, 0x1B, c.
    if (i == n) return S;
    QString r = S;
    char16_t* q = reinterpret_cast<char16_t*>(r.data());
    for (; i < n; ++i) {
        if (q[i] == A1)
            q[i] = B1;
        else if (q[i] == A2)
            q[i] = B2;
    }
    return r;
}

} // namespace

QString EscapeTableText(const QString& S) {
    // An escaped text holds no comma or pipe, and unescaping restores it exactly only if the
    // original held no 0x1A or 0x1B, because those would come back as a comma or a pipe.
    return SwapChars(S, u',', 0x1A, u'|', 0x1B);
}

QString UnescapeTableText(const QString& S) {
    return SwapChars(S, 0x1A, u',', 0x1B, u'|');
}

namespace {

bool ParseInt(const QString& S, int& Result) {
    qsizetype i = 0;
    const qsizetype n = S.size();
    while (i < n && S[i].isSpace()) ++i; // leading blanks are accepted, trailing ones are not
    bool neg = false;
    if (i < n && (S[i] == u'-' || S[i] == u'+')) {
        neg = S[i] == u'-';
        ++i;
    }
    int base = 10;
    // '$1F' and '0x1F' both select base 16; the sign must come before the prefix, so '-$1' parses
    // and '$-1' does not.
    if (i < n && S[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && S[i] == u'0' && (S[i + 1] == u'x' || S[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // A text with no digits, such as '', '-' or '0x', fails.
    if (i >= n) return false;
    uint64_t v = 0;
    for (; i < n; ++i) {
        const char16_t c = S[i].unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return false;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        // Checked after every digit, so v stays below 2^36 and the next multiply cannot overflow.
        if (v > 0xFFFFFFFFull) return false;
    }
    if (base == 16) {
        // Hexadecimal texts cover the full 32 bits ($FFFFFFFF is -1).
        uint32_t u = static_cast<uint32_t>(v);
        // Negation wraps modulo 2^32: '-$1' gives 0xFFFFFFFF, which is -1, the same as
        // '$FFFFFFFF'.
        if (neg) u = 0u - u;
        Result = static_cast<int>(u);
        return true;
    }
    if (neg) {
        // The decimal range is -2147483648..2147483647, so '-2147483648' passes and '2147483648'
        // fails.
        if (v > 2147483648ull) return false;
        Result = static_cast<int>(-static_cast<int64_t>(v));
    } else {
        if (v > 2147483647ull) return false;
        Result = static_cast<int>(v);
    }
    return true;
}

} // namespace

int CellTextToInt(const QString& S) {
    int r = 0;
    if (!ParseInt(S, r)) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(S));
    return r;
}

bool CellTextToBool(const QString& S) {
    bool r = false;
    if (!TryCellTextToBool(S, r)) throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(S));
    return r;
}

bool TryCellTextToInt(const QString& S, int& V) { return ParseInt(S, V); }

bool TryCellTextToBool(const QString& S, bool& V) {
    int r = 0;
    // Any integer form counts, nonzero meaning true: '-1', '2' and '$10' are true and '0' is
    // false. Otherwise only 'True' or 'False' in any letter case is accepted, with no surrounding
    // blanks.
    if (ParseInt(S, r)) {
        V = r != 0;
        return true;
    }
    if (S.compare(u"True", Qt::CaseInsensitive) == 0) {
        V = true;
        return true;
    }
    if (S.compare(u"False", Qt::CaseInsensitive) == 0) {
        V = false;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- TCell

TCell::TCell(TRow* AParent, const QString& ARawText) : FParent(AParent), FText(ARawText) {}

// Searches the parent's cells one by one, so each call costs time in proportion to the row length;
// the result is -1 when detached or not found.
int TCell::Index() const {
    if (!FParent) return -1;
    const auto& items = FParent->FItems;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == this) return static_cast<int>(i);
    return -1;
}

bool TCell::IsConverted() const {
    if (!FParent || !FParent->FParent) return false;
    const TDataTable* t = FParent->FParent;
    // An empty set answers at once, without the Index search.
    if (t->FConvertSet.none()) return false;
    const int c = Index();
    return c >= 0 && c < MaxConvertColumn && t->FConvertSet.test(static_cast<size_t>(c));
}

QString TCell::Text() const {
    return IsConverted() ? UnescapeTableText(FText) : FText;
}

void TCell::SetText(const QString& Value) {
    // Compared with the raw stored text, before any escaping.
    if (Value == FText) return;
    // Empty values and cells in unconverted columns are stored exactly as given, control
    // characters included.
    if (!Value.isEmpty() && IsConverted()) {
        const TDataTable* t = FParent->FParent;
        const int col = Index();
        const bool keepLF = t->FReserveLFSet.test(static_cast<size_t>(col)) || (t->FIOMode & 1) != 0;
        QString s;
        s.reserve(Value.size());
        // With keepLF false, 'a,b<TAB>c' is stored as a, 0x1A, b, space, c, and anything after a
        // NUL is dropped.
        for (QChar ch : Value) {
            const char16_t u = ch.unicode();
            if (u == 0) break; // the text ends at the first NUL
            if (u == 9 || u == 10 || u == 13)
                s += keepLF ? ch : QChar(u' ');
            else if (u < 32)
                s += QChar(u' ');
            else if (u == u',')
                s += QChar(0x1A);
            else if (u == u'|')
                s += QChar(0x1B);
            else
                s += ch;
        }
        // The escaped form can equal the stored text even when Value did not, so this check avoids
        // a needless change notice.
        if (s == FText) return;
        WriteRaw(s);
        return;
    }
    WriteRaw(Value);
}

void TCell::WriteRaw(const QString& S) {
    // The before-notice goes out while the old text is still stored; the change notice follows
    // with cmCellEdit and this cell.
    if (FParent) FParent->DoBeforeChange();
    FText = S;
    if (FParent) FParent->DoChange(cmCellEdit, this);
}

int TCell::Value() const {
    // Empty text reads as 0; any other text that ParseInt rejects throws EConvertError.
    if (FText.isEmpty()) return 0;
    return CellTextToInt(FText);
}

void TCell::SetValue(int AValue) {
    const QString s = QString::number(AValue);
    if (s != FText) WriteRaw(s);
}

bool TCell::AsBool() const {
    if (FText.isEmpty()) return false;
    return CellTextToBool(FText);
}

void TCell::SetAsBool(bool AValue) {
    // True is stored as -1, and TryCellTextToBool reads any nonzero integer back as true.
    const QString s = AValue ? QStringLiteral("-1") : QStringLiteral("0");
    if (s != FText) WriteRaw(s);
}

// ---------------------------------------------------------------- TRow

TRow::TRow(TDataTable* AOwner) : FParent(AOwner) {}

TRow::~TRow() {
    // A row destroyed while a list still holds it leaves that list, so no
    // table keeps a dangling pointer (the owner clears FParent first when it
    // destroys its own rows).
    if (FRefParent && FRefParent != FParent) FRefParent->DetachRow(this);
    if (FParent && !FIsProp) FParent->DetachRow(this);
}

void TRow::SetDataChanged(bool Value) {
    if (Value) {
        FDataChanged = true;
        // Setting true also notifies with cmDirect unless an update is open; clearing only resets
        // the flag and sends nothing.
        DoChange(cmDirect, nullptr);
    } else {
        FDataChanged = false;
    }
}

TCell* TRow::Items(int Index) const {
    CheckListIndex(Index, ItemCount());
    return FItems[static_cast<size_t>(Index)].get();
}

int TRow::GetIndex() const {
    // A row held in a list reports its place in that list before its place in its owner.
    if (FRefParent) return FRefParent->IndexOf(this);
    if (FParent) return FParent->IndexOf(this);
    return -1;
}

void TRow::DoBeforeChange() {
    // Both notices are silent while an update is open, so FDataChanged and the listeners wait for
    // the outermost EndUpdate.
    if (FUpdateCount != 0) return;
    if (TDataTable* t = NotifyTable()) t->DoRowBeforeChange(this);
}

void TRow::DoChange(TDataTableChangeMode ChangeMode, TCell* ACell) {
    if (FUpdateCount > 0) return;
    FDataChanged = true;
    if (OnDataChanged) OnDataChanged(this, ChangeMode, ACell);
    if (TDataTable* t = NotifyTable()) t->DoChange(ChangeMode, this, ACell, -1, -1);
}

void TRow::BeginUpdate() {
    // The before-notice is sent before the count rises, so only the outermost BeginUpdate sends
    // it.
    DoBeforeChange();
    ++FUpdateCount;
}

void TRow::EndUpdate(TDataTableChangeMode ChangeMode, TCell* ACell) {
    // The guard keeps an unmatched EndUpdate from driving the count negative, and cmNoTrigger
    // closes the level without any change notice.
    if (FUpdateCount > 0) --FUpdateCount;
    if (FUpdateCount == 0 && ChangeMode != cmNoTrigger) DoChange(ChangeMode, ACell);
}

void TRow::SetRawTexts(const QStringList& Texts) {
    std::vector<std::unique_ptr<TCell>> cells;
    cells.reserve(static_cast<size_t>(Texts.size()));
    // Texts are stored raw, with no escaping and no per-cell notices; the new vector is swapped in
    // and the old cells are destroyed along with cells.
    for (const QString& s : Texts) cells.push_back(std::make_unique<TCell>(this, s));
    FItems.swap(cells);
}

void TRow::ClearCells() {
    FItems.clear();
}

void TRow::Init(const QString& sInit, QChar sSplitChar) {
    // Split before touching the row: nothing below can fail halfway.
    QStringList parts = sInit.split(sSplitChar, Qt::KeepEmptyParts);
    // KeepEmptyParts preserves column positions: 'a,,b' split at ',' gives three cells, and an
    // empty sInit gives one empty cell.
    TRowUpdate u(*this);
    u.Report(cmRowInit);
    SetRawTexts(parts);
}

void TRow::Init(const QStringList& Texts) {
    TRowUpdate u(*this);
    u.Report(cmRowInit);
    ClearCells();
    // Unlike the split overload, these texts go through SetText, so converted columns are escaped.
    for (const QString& s : Texts) AddItem(s);
}

void TRow::Init(const std::vector<int>& Values) {
    TRowUpdate u(*this);
    u.Report(cmRowInit);
    ClearCells();
    FItems.reserve(Values.size());
    for (int v : Values) FItems.push_back(std::make_unique<TCell>(this, QString::number(v)));
}

TCell* TRow::AddItem(const QString& Value) {
    return InsertItem(ItemCount(), Value);
}

TCell* TRow::AddItem(int Value) {
    return InsertItem(ItemCount(), Value);
}

TCell* TRow::InsertItem(int Index, const QString& Value) {
    CheckListIndex(Index, ItemCount() + 1);
    TRowUpdate u(*this);
    // The cell is inserted empty and only then given its text, because SetText finds its column
    // through Index, which needs the cell to be in FItems already.
    auto it = FItems.insert(FItems.begin() + Index, std::make_unique<TCell>(this));
    TCell* cell = it->get();
    u.Report(cmCellAdd, cell);
    cell->SetText(Value);
    return cell;
}

TCell* TRow::InsertItem(int Index, int Value) {
    CheckListIndex(Index, ItemCount() + 1);
    TRowUpdate u(*this);
    auto it = FItems.insert(FItems.begin() + Index, std::make_unique<TCell>(this, QString::number(Value)));
    u.Report(cmCellAdd, it->get());
    return it->get();
}

void TRow::MoveItem(int SrcIndex, int DestIndex) {
    CheckListIndex(SrcIndex, ItemCount());
    CheckListIndex(DestIndex, ItemCount());
    if (SrcIndex == DestIndex) return;
    TRowUpdate u(*this);
    // Erasing and then inserting at DestIndex in the shortened list leaves the cell at DestIndex:
    // moving 0 to 2 in A,B,C gives B,C,A.
    std::unique_ptr<TCell> c = std::move(FItems[static_cast<size_t>(SrcIndex)]);
    FItems.erase(FItems.begin() + SrcIndex);
    TCell* moved = c.get();
    FItems.insert(FItems.begin() + DestIndex, std::move(c));
    u.Report(cmCellMove, moved);
}

void TRow::RemoveItemByIndex(int Index) {
    CheckListIndex(Index, ItemCount());
    TRowUpdate u(*this);
    FItems.erase(FItems.begin() + Index);
    u.Report(cmCellDeleted);
}

int TRow::RemoveItemByValue(int Value) {
    // IndexOf reads each cell's Value, so a non-integer cell before the match throws EConvertError
    // and nothing is removed.
    const int i = IndexOf(Value);
    if (i >= 0) RemoveItemByIndex(i);
    return i;
}

int TRow::RemoveItemByText(const QString& Value) {
    const int i = IndexOfText(Value);
    if (i >= 0) RemoveItemByIndex(i);
    return i;
}

int TRow::IndexOf(int Value) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->Value() == Value) return static_cast<int>(i);
    return -1;
}

int TRow::IndexOfText(const QString& Value) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->Text().compare(Value, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

void TRow::RemoveRepeated() {
    if (FItems.size() < 2) return;
    std::vector<QString> texts;
    texts.reserve(FItems.size());
    for (const auto& c : FItems) texts.push_back(c->Text());
    std::vector<bool> drop(FItems.size(), false);
    bool any = false;
    // Walking down from the last cell, a cell is dropped when an earlier cell has exactly the same
    // text (case-sensitive), so the first copy stays: a,b,a,a becomes a,b. The loop stops at 1, so
    // the size_t counter never wraps.
    for (size_t i = FItems.size() - 1; i >= 1; --i) {
        for (size_t j = 0; j < i; ++j) {
            if (texts[j] == texts[i]) {
                drop[i] = true;
                any = true;
                break;
            }
        }
    }
    if (!any) return;
    TRowUpdate u(*this);
    std::vector<std::unique_ptr<TCell>> kept;
    kept.reserve(FItems.size());
    for (size_t i = 0; i < FItems.size(); ++i)
        if (!drop[i]) kept.push_back(std::move(FItems[i]));
    FItems.swap(kept);
    u.Report(cmCellDeleted);
}

void TRow::Clear() {
    // An empty row returns here, so clearing it sends no notice.
    if (FItems.empty()) return;
    TRowUpdate u(*this);
    ClearCells();
    u.Report(cmRowClear);
}

void TRow::CopyFrom(const TRow& ARow) {
    QStringList texts;
    texts.reserve(ARow.ItemCount());
    // Raw stored texts are copied, so escape characters carry over at the same column positions;
    // an empty source still leaves one empty cell.
    for (const auto& c : ARow.FItems) texts.push_back(c->FText);
    if (texts.isEmpty()) texts.push_back(QString());
    TRowUpdate u(*this);
    u.Report(cmRowInit);
    SetRawTexts(texts);
}

void TRow::AppendFrom(const TRow& ARow) {
    QStringList texts;
    texts.reserve(ARow.ItemCount());
    // Unescaped texts are collected before any cell is added, so appending a row to itself copies
    // each cell once, and AddItem re-escapes them for this row's columns.
    for (const auto& c : ARow.FItems) texts.push_back(c->Text());
    TRowUpdate u(*this);
    u.Report(cmRowInit);
    for (const QString& s : texts) AddItem(s);
}

void TRow::Sort(TSortMode Mode) {
    if (FItems.empty()) return;
    const size_t n = FItems.size();
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    // Keys are read first, so a text that is no integer fails before anything moves.
    if (Mode == smText) {
        std::vector<QString> keys;
        keys.reserve(n);
        for (const auto& c : FItems) keys.push_back(c->Text());
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return keys[a].compare(keys[b], Qt::CaseInsensitive) < 0;
        });
    } else if (Mode == smValueInc || Mode == smValueDec) {
        std::vector<int> keys;
        keys.reserve(n);
        for (const auto& c : FItems) keys.push_back(c->Value());
        const bool inc = Mode == smValueInc;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return inc ? keys[a] < keys[b] : keys[a] > keys[b]; });
    }
    // The keys are read and sorted before the update opens. Modes other than the three handled
    // keep the original order but still report cmSort.
    TRowUpdate u(*this);
    std::vector<std::unique_ptr<TCell>> sorted;
    sorted.reserve(n);
    for (size_t i : order) sorted.push_back(std::move(FItems[i]));
    FItems.swap(sorted);
    u.Report(cmSort);
}

QString TRow::ToString(bool IsSave, QChar sSplitChar, int Count, int StartIndex) const {
    const int n = ItemCount();
    // Count works as the end index, not a number of cells: StartIndex 2 with Count 3 gives cell 2
    // only. A negative or too large Count runs to the last cell.
    const int last = (Count < 0 || Count > n) ? n : Count;
    const int first = StartIndex < 0 ? 0 : StartIndex;
    if (first >= last) return QString();
    if (IsSave) {
        // The reserved length is last - first - 1 separators plus every raw text.
        qsizetype len = last - first - 1;
        for (int i = first; i < last; ++i) len += FItems[static_cast<size_t>(i)]->FText.size();
        QString r;
        r.reserve(len);
        for (int i = first; i < last; ++i) {
            if (i > first) r += sSplitChar;
            r += FItems[static_cast<size_t>(i)]->FText;
        }
        return r;
    }
    // The column is known here, so converted cells need no search for it.
    const TColumnSet* conv = FParent && FParent->FConvertSet.any() ? &FParent->FConvertSet : nullptr;
    QString r;
    for (int i = first; i < last; ++i) {
        if (i > first) r += sSplitChar;
        const QString& raw = FItems[static_cast<size_t>(i)]->FText;
        // Columns at or beyond MaxConvertColumn are never unescaped, and a row without a table
        // returns its raw texts.
        if (conv && i < MaxConvertColumn && conv->test(static_cast<size_t>(i)))
            r += UnescapeTableText(raw);
        else
            r += raw;
    }
    return r;
}

} // namespace varnoti
