/*
 * Brings a stored gradient table into shape in place. Surplus rows are cut from the end, then each
 * row's three cells are read through TGradientStopList::FromTexts. The mended texts are written
 * back only when FromTexts reported a problem, and every problem is prefixed with the row word and
 * number.
 */
#include "effects/GradientStopRows.h"

#include "effects/GradientStops.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

namespace varnoti {

void MendGradientRows(TDataTable& Table, const TGradientRowCells& Cells, int MaxRows, bool DropColourless,
                      QStringList& Problems) {
    if (Table.ItemCount() > MaxRows) {
        Problems << QStringLiteral("%1 %2s; the first %3 are kept").arg(Table.ItemCount()).arg(Cells.RowWord).arg(MaxRows);
        while (Table.ItemCount() > MaxRows) Table.RemoveItemByIndex(Table.ItemCount() - 1);
    }
    // Walks backwards so that removing row i leaves the indexes of the rows still to visit
    // unchanged.
    for (int i = Table.ItemCount() - 1; i >= 0; --i) {
        TRow& r = *Table.Items(i);
        if (DropColourless && RowText(r, Cells.Colors).trimmed().isEmpty()) {
            Problems << QStringLiteral("%1 %2 has no colours; it is left out").arg(Cells.RowWord).arg(i + 1);
            Table.RemoveItemByIndex(i);
            continue;
        }
        while (r.ItemCount() < Cells.RowCellCount) r.AddItem(QString());
        QStringList problems;
        const TGradientStopList s = TGradientStopList::FromTexts(
            r.Items(Cells.Colors)->Text(), r.Items(Cells.Opacities)->Text(), r.Items(Cells.Positions)->Text(), &problems);
        // A row that reads without problems keeps its texts exactly as written.
        if (problems.isEmpty()) continue;
        for (const QString& p : problems) Problems << QStringLiteral("%1 %2: %3").arg(Cells.RowWord).arg(i + 1).arg(p);
        r.Items(Cells.Colors)->SetText(s.ColorsText());
        r.Items(Cells.Opacities)->SetText(s.OpacitiesText());
        r.Items(Cells.Positions)->SetText(s.PositionsText());
    }
}

} // namespace varnoti
