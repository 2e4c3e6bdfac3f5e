/*
 * Keeps named selections as rows of the selection table. Saving finds a row by name, ignoring
 * case, or appends one, then pads it to eight cells and overwrites cells 1 to 3. The region is
 * stored as dot-joined integers, four per rectangle, with right and bottom exclusive. Loading
 * parses them back and clamps the feather amount.
 */
#include "document/NamedSelections.h"

#include "document/ObjectRows.h"

#include <algorithm>

namespace varnoti {

namespace {

// Saving pads a row to this many cells; padding never shortens a longer row.
constexpr int kSelectionCells = 8;

// The name as a cell holds it: separators of the text form escaped, line
// breaks and other control characters as spaces, cut at a NUL.
QString NameCellText(const QString& Name) {
    // Stops at the first NUL, so "ab\0cd" keeps only "ab"; every code below 32 becomes a space, so
    // "a\nb" becomes "a b".
    QString s;
    s.reserve(Name.size());
    for (QChar ch : Name) {
        if (ch.unicode() == 0) break;
        s += ch.unicode() < 32 ? QChar(u' ') : ch;
    }
    return EscapeTableText(s);
}

// Cell 0 is unescaped, so names come back as they were typed, less any control characters.
QString StoredName(const TRow& Row) { return UnescapeTableText(RowText(Row, 0)); }

} // namespace

QString SelectionRectsText(const std::vector<QRect>& Rects) {
    QStringList parts;
    for (const QRect& r : Rects)
        parts << QString::number(r.left()) << QString::number(r.top()) << QString::number(r.left() + r.width())
              << QString::number(r.top() + r.height());
    return parts.join(u'.');
}

std::vector<QRect> ParseSelectionRects(const QString& Text) {
    std::vector<QRect> out;
    if (Text.isEmpty()) return out;
    const QStringList parts = Text.split(u'.');
    // A partial group such as "1.2.3" yields no rectangles at all.
    if (parts.size() % 4 != 0) return out;
    std::vector<int> v;
    v.reserve(size_t(parts.size()));
    for (const QString& p : parts) {
        bool ok = false;
        const int x = p.toInt(&ok);
        // Any bad number ends the parse before a single rectangle is built, so the result is
        // empty.
        if (!ok || x < -MaxCoordinate || x > MaxCoordinate) return out;
        v.push_back(x);
    }
    for (size_t i = 0; i + 3 < v.size(); i += 4)
        if (v[i + 2] > v[i] && v[i + 3] > v[i + 1])
            out.emplace_back(QPoint(v[i], v[i + 1]), QPoint(v[i + 2] - 1, v[i + 3] - 1));
    return out;
}

int FindSelectionRow(const TDataTable& SelectionDT, const QString& Name) {
    // The name is put through the same cleaning as a stored cell, so "a\nb" finds a row stored as
    // "a b". The first match in list order wins.
    const QString wanted = UnescapeTableText(NameCellText(Name));
    for (int i = 0; i < SelectionDT.ItemCount(); ++i)
        if (StoredName(*SelectionDT.Items(i)).compare(wanted, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void StoreSelectionRow(TDataTable& SelectionDT, const QString& Name, const std::vector<QRect>& Rects,
                       bool Antialiasing, int FeatherAmount) {
    TNamedSelection s;
    s.Name = Name;
    s.Rects = Rects;
    s.Antialiasing = Antialiasing;
    s.FeatherAmount = FeatherAmount;
    SaveNamedSelection(SelectionDT, s);
}

int SaveNamedSelection(TDataTable& SelectionDT, const TNamedSelection& Selection) {
    int i = FindSelectionRow(SelectionDT, Selection.Name);
    if (i < 0) {
        // The new row starts empty; its name is written once, and a later save under a
        // differently-cased name keeps it.
        SelectionDT.AddItem(QString());
        i = SelectionDT.ItemCount() - 1;
        SetRowText(*SelectionDT.Items(i), 0, NameCellText(Selection.Name));
    }
    TRow& row = *SelectionDT.Items(i);
    // Rows read from a file may be short: the stored form has all 8 cells.
    while (row.ItemCount() < kSelectionCells) row.AddItem(QString());
    SetRowText(row, 1, SelectionRectsText(Selection.Rects));
    SetRowText(row, 2, BoolCellText(Selection.Antialiasing));
    SetRowInt(row, 3, Selection.FeatherAmount);
    return i;
}

bool LoadNamedSelection(const TDataTable& SelectionDT, const QString& Name, TNamedSelection& Out) {
    const int i = FindSelectionRow(SelectionDT, Name);
    if (i < 0) return false;
    const TRow& row = *SelectionDT.Items(i);
    std::vector<QRect> rects = ParseSelectionRects(RowText(row, 1));
    // Out is only written after the region parsed to at least one rectangle.
    if (rects.empty()) return false;
    Out.Name = StoredName(row);
    Out.Rects = std::move(rects);
    Out.Antialiasing = RowBool(row, 2);
    // A value of 500 read from a file becomes 200, and -5 becomes 0.
    Out.FeatherAmount = std::clamp(RowInt(row, 3), 0, MaxFeatherAmount);
    return true;
}

QStringList NamedSelectionNames(const TDataTable& SelectionDT) {
    QStringList names;
    for (int i = 0; i < SelectionDT.ItemCount(); ++i) names << StoredName(*SelectionDT.Items(i));
    return names;
}

} // namespace varnoti
