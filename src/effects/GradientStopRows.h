#pragma once
// Mending of stored gradient tables (the gradient tool's catalogue and the
// user's object gradient presets): both keep a gradient as three "/" lists
// in the cells of a row, and both read them from untrusted files.

#include <QString>
#include <QStringList>

namespace varnoti {

class TDataTable;

// Where a table keeps a gradient's three lists, and how its messages name a row.
struct TGradientRowCells {
    int Colors = 1;
    int Opacities = 2;
    int Positions = 3;
    int RowCellCount = 4;
    // "gradient" gives "gradient 3: …" and "1200 gradients; …".
    QString RowWord;
};

// Cuts the table to MaxRows rows, pads short rows to RowCellCount cells and
// writes back every row's lists as TGradientStopList::FromTexts mends them
// (at most MaxStops stops, positions held to 0..1 and in order, bad numbers
// replaced). With DropColourless, a row without colours is no gradient and
// goes. Each thing mended adds a line to Problems.
void MendGradientRows(TDataTable& Table, const TGradientRowCells& Cells, int MaxRows, bool DropColourless,
                      QStringList& Problems);

} // namespace varnoti
