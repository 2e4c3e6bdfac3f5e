#pragma once
// Selections saved under a name in the document's selection list (kept in
// the project file): one row per name, 8 cells — 0 the name, 1 the region as
// rectangles (left.top.right.bottom of each, right and bottom exclusive, all
// joined by '.'), 2 anti-aliasing ("-1" or "0"), 3 feather amount, 4 to 7
// empty. Names are matched ignoring case. The selection object hands its
// region over and gets it back through SaveNamedSelection and
// LoadNamedSelection.

#include "tables/KrDataTable.h"

#include <QRect>
#include <QString>

#include <vector>

namespace varnoti {

// The feather radius the feather dialog offers at most; stored values are
// clamped into 0..this on reading.
constexpr int MaxFeatherAmount = 200;

struct TNamedSelection {
    QString Name;
    std::vector<QRect> Rects; // the region as non-empty rectangles
    bool Antialiasing = true;
    int FeatherAmount = 0;
};

// Stores Selection under its name: a row whose name matches ignoring case
// gets new cells 1 to 3 (and keeps its name as first written); otherwise a
// new row of 8 cells is appended. The name is stored with ',' and '|'
// escaped and control characters as spaces, so it cannot break the table's
// text form. Returns the row's index.
int SaveNamedSelection(TDataTable& SelectionDT, const TNamedSelection& Selection);

// Reads the row named Name (ignoring case) into Out. False, leaving Out
// alone, when no row has the name or its region holds no rectangle (a
// damaged or empty region gives nothing to select).
bool LoadNamedSelection(const TDataTable& SelectionDT, const QString& Name, TNamedSelection& Out);

// The stored names in list order, as the user typed them.
QStringList NamedSelectionNames(const TDataTable& SelectionDT);

// The row pieces the functions above are made of.
// An existing row with the name (ignoring case) gets new cells 1 to 3.
void StoreSelectionRow(TDataTable& SelectionDT, const QString& Name, const std::vector<QRect>& Rects,
                       bool Antialiasing, int FeatherAmount);
// The row named Name (ignoring case), or -1.
int FindSelectionRow(const TDataTable& SelectionDT, const QString& Name);
// Rectangles of a stored region text: whole groups of four integers within
// the coordinate limit; a text with anything else gives no rectangles, and
// empty rectangles are left out.
std::vector<QRect> ParseSelectionRects(const QString& Text);
QString SelectionRectsText(const std::vector<QRect>& Rects);

} // namespace varnoti
