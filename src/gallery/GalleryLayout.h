#pragma once
// Geometry of the gallery's picture area, the rubber-band rule and the
// sort order of picture rows. Free of widgets so the rules are testable.

#include "tables/KrDataTable.h"

#include <QDateTime>
#include <QRect>
#include <QString>

namespace varnoti {

struct TGalleryLayout {
    int ThumbWidth = 120;
    int ThumbHeight = 90;

    static TGalleryLayout ForWidth(int Width);
    int CellWidth() const { return ThumbWidth + 15; }
    int CellHeight() const { return ThumbHeight + 31; }
    int StepX() const { return ThumbWidth + 27; }
    int StepY() const { return ThumbHeight + 43; }
    int Columns(int PanelWidth) const;
    // Cell i in content coordinates (scroll position 0).
    QRect CellRect(int Index, int Columns) const;
    // Height of the content holding Count cells.
    int ContentHeight(int Count, int Columns) const;
    // Index of the cell at content point P, -1 between cells.
    int CellAt(QPoint P, int Columns, int Count) const;
};

// A slider value brought into 60..200.
int ClampThumbWidth(int Width);

// The rubber band selects a picture exactly when its overlap with the cell
// (without the caption band) is wider than a quarter of the cell's width or
// taller than a quarter of its height.
bool RubberBandSelects(const QRect& Band, const QRect& Cell);

// Sort keys: 0 creation time, 1 modification time, 2 format, 3 pixel area,
// 4 file size. Descending unless Ascending; equal keys by picture id,
// ascending in both directions, so the order is the same every time.
enum TGallerySortKey { gsCreated = 0, gsModified = 1, gsFormat = 2, gsArea = 3, gsFileSize = 4 };
int CompareGalleryRows(const TRow& A, const TRow& B, int Key, bool Ascending);
void SortGalleryTable(TDataTable& Table, int Key, bool Ascending);

// Date-time cells hold days since 1899-12-30 as decimal text (C locale).
QString DateTimeToCellText(const QDateTime& When);
// NaN for a text that is not a number.
double CellTextToDateTime(const QString& Text);

} // namespace varnoti
