/*
 * TEventLog installs callbacks on a row, a table or a table collection, and each callback turns
 * one report into a text line in Items. Take then hands back those lines and empties the log, so a
 * test can check one batch of reports at a time. The callbacks capture this, so a log must outlive
 * every object it watches. Cells, Rows and Ids flatten a row or a table into strings or row ids
 * for compact comparisons.
 */
#pragma once
// Records every change report of rows, tables and collections as short
// texts, so tests can compare whole sequences at once.

#include "tables/KrDataTable.h"

#include <QString>

#include <string>
#include <vector>

namespace varnoti::testing {

inline const char* ModeName(TDataTableChangeMode M) {
    // Names are matched by position, so they must follow the enum's order; any value outside 0 to
    // 22 gives "?".
    static const char* names[] = {"NoTrigger", "Load",       "Sort",          "Direct",      "PropChange",
                                  "CellAdd",   "CellEdit",   "CellDeleted",   "CellMove",    "RowInit",
                                  "RowClear",  "RowAdd",     "RowBatchAdd",   "RowDeleted",  "RowBatchDeleted",
                                  "RowMove",   "TableInit",  "TableClear",    "TableAdd",    "TableDeleted",
                                  "TableMove", "TablesInit", "TablesClear"};
    const int i = static_cast<int>(M);
    return i >= 0 && i < 23 ? names[i] : "?";
}

struct TEventLog {
    std::vector<std::string> Items;

    void Add(const QString& S) { Items.push_back(S.toStdString()); }

    // "row <id> <mode> cell=<index>"
    void WatchRow(TRow& R) {
        // Overwrites any handler already set on the row; a null cell is logged as cell=-1.
        R.OnDataChanged = [this](TRow* Sender, TDataTableChangeMode M, TCell* C) {
            Add(QStringLiteral("row %1 %2 cell=%3")
                    .arg(Sender->Id())
                    .arg(QString::fromLatin1(ModeName(M)))
                    .arg(C ? C->Index() : -1));
        };
    }

    // "table <mode> row=<id> cell=<index> <d1> <d2>"
    void WatchTable(TDataTable& T) {
        // A null row or cell is logged as -1; D1 and D2 are written as given.
        T.OnDataChanged = [this](TDataTable*, TDataTableChangeMode M, TRow* R, TCell* C, int D1, int D2) {
            Add(QStringLiteral("table %1 row=%2 cell=%3 %4 %5")
                    .arg(QString::fromLatin1(ModeName(M)))
                    .arg(R ? R->Id() : -1)
                    .arg(C ? C->Index() : -1)
                    .arg(D1)
                    .arg(D2));
        };
        T.OnRowDeleting = [this](bool IsDelete, TDataTable*, TRow* R, int Index) {
            Add(QStringLiteral("deleting row=%1 at %2 %3").arg(R->Id()).arg(Index).arg(IsDelete ? QStringLiteral("yes") : QStringLiteral("no")));
        };
        T.OnRowIndexChanged = [this](TDataTable*, int NewIndex) { Add(QStringLiteral("rowindex %1").arg(NewIndex)); };
    }

    // "tables <mode> count=<n> index=<i>"
    void WatchTables(TDataTables& T) {
        // The sending collection and the table are not logged, only the mode, the count and the
        // index.
        T.OnDataChanged = [this](TDataTables*, TDataTableChangeMode M, int TCount, TDataTable*, int Index) {
            Add(QStringLiteral("tables %1 count=%2 index=%3")
                    .arg(QString::fromLatin1(ModeName(M)))
                    .arg(TCount)
                    .arg(Index));
        };
        T.OnTableDeleting = [this](bool, TDataTables*, TDataTable*, int Index) {
            Add(QStringLiteral("deleting table at %1").arg(Index));
        };
    }

    // Swapping moves the lines out and leaves Items empty, so the next Take returns only reports
    // logged after this call.
    std::vector<std::string> Take() {
        std::vector<std::string> r;
        r.swap(Items);
        return r;
    }
};

// Cell texts of a row as a list, raw or converted.
inline QStringList Cells(const TRow* R, bool Raw = false) {
    QStringList r;
    for (int i = 0; i < R->ItemCount(); ++i) r.push_back(Raw ? R->Items(i)->RawText() : R->Items(i)->Text());
    return r;
}

// All rows of a table as "a,b|c,d" (raw texts), for compact comparisons.
inline QString Rows(const TDataTable& T) {
    QStringList rows;
    for (int i = 0; i < T.ItemCount(); ++i) rows.push_back(T.Items(i)->ToString(true));
    // An empty table gives an empty string.
    return rows.join(u'|');
}

inline std::vector<int> Ids(const TDataTable& T) {
    std::vector<int> r;
    for (int i = 0; i < T.ItemCount(); ++i) r.push_back(T.Items(i)->Id());
    return r;
}

} // namespace varnoti::testing
