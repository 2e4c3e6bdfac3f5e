/*
 * Turns the thumbnail width into a grid of cells with a 12-pixel margin, maps content points back
 * to cells, decides rubber-band hits, orders picture rows by a sort key with the id breaking ties,
 * and converts date-times to and from day-count cell text.
 */
#include "gallery/GalleryLayout.h"

#include "base/Numbers.h"
#include "gallery/GalleryCells.h"

#include <QDate>


#include <algorithm>
#include <cmath>
#include <limits>

namespace varnoti {

// The width is clamped first and the height is three quarters of it: 120 gives 90, and a slider
// value of 300 gives 200 and 150.
TGalleryLayout TGalleryLayout::ForWidth(int Width) {
    TGalleryLayout l;
    l.ThumbWidth = ClampThumbWidth(Width);
    l.ThumbHeight = Div(l.ThumbWidth * 3, 4);
    return l;
}

int TGalleryLayout::Columns(int PanelWidth) const {
    // At width 120 the step is 147, so a 600-pixel panel holds (600 - 12) / 147 = 4 columns; a
    // narrower panel still gets one.
    return std::max(1, Div(PanelWidth - 12, StepX()));
}

QRect TGalleryLayout::CellRect(int Index, int Cols) const {
    const int c = std::max(Cols, 1);
    return QRect(Mod(Index, c) * StepX() + 12, Div(Index, c) * StepY() + 12, CellWidth(), CellHeight());
}

int TGalleryLayout::ContentHeight(int Count, int Cols) const {
    if (Count <= 0) return 0;
    // Rows round up: 5 cells in 4 columns make 2 rows, so 2 * 133 + 12 = 278 pixels at the default
    // size.
    const int rows = Div(Count + std::max(Cols, 1) - 1, std::max(Cols, 1));
    return rows * StepY() + 12;
}

int TGalleryLayout::CellAt(QPoint P, int Cols, int Count) const {
    if (P.x() < 12 || P.y() < 12) return -1;
    const int col = Div(P.x() - 12, StepX());
    const int row = Div(P.y() - 12, StepY());
    if (col >= std::max(Cols, 1)) return -1;
    const int i = row * std::max(Cols, 1) + col;
    if (i >= Count) return -1;
    // The step is 12 pixels wider and taller than the cell, so a point in that gap finds a row and
    // column but fails this test.
    return CellRect(i, Cols).contains(P) ? i : -1;
}

int ClampThumbWidth(int Width) {
    return std::clamp(Width, kMinThumbWidth, kMaxThumbWidth);
}

bool RubberBandSelects(const QRect& Band, const QRect& Cell) {
    // Only the picture part can be hit, yet the quarter is taken of the whole cell, so a 135-wide
    // cell needs an overlap at least 34 pixels wide.
    const QRect picture(Cell.left(), Cell.top(), Cell.width(), Cell.height() - kCaptionBand);
    const QRect overlap = Band.normalized().intersected(picture);
    if (overlap.isEmpty()) return false;
    return overlap.width() * 4 > Cell.width() || overlap.height() * 4 > Cell.height();
}

namespace {

double NumberCell(const TRow& R, int Col) {
    if (Col >= R.ItemCount()) return 0;
    bool ok = false;
    const double v = R.Items(Col)->RawText().toDouble(&ok);
    // A missing cell, a text that is not a number or an infinite value counts as 0, so comparisons
    // never meet NaN.
    return ok && std::isfinite(v) ? v : 0;
}

int IdOf(const TRow& R) {
    int v = 0;
    return kPicId < R.ItemCount() && TryCellTextToInt(R.Items(kPicId)->RawText(), v) ? v : 0;
}

double KeyOf(const TRow& R, int Key) {
    switch (Key) {
    case gsCreated: return NumberCell(R, kPicCreated);
    case gsModified: return NumberCell(R, kPicModified);
    case gsFormat: return NumberCell(R, kPicFormat);
    case gsArea: return NumberCell(R, kPicWidth) * NumberCell(R, kPicHeight);
    case gsFileSize: return NumberCell(R, kPicFileSize);
    default: return 0;
    }
}

} // namespace

int CompareGalleryRows(const TRow& A, const TRow& B, int Key, bool Ascending) {
    const double a = KeyOf(A, Key);
    const double b = KeyOf(B, Key);
    // When descending, a < b yields 1 and larger keys come first; an unknown key gives 0 for every
    // row, so only the ids decide.
    if (a != b) return (a < b) == Ascending ? -1 : 1;
    const int ia = IdOf(A);
    const int ib = IdOf(B);
    return ia < ib ? -1 : (ia > ib ? 1 : 0);
}

void SortGalleryTable(TDataTable& Table, int Key, bool Ascending) {
    Table.Sort(smCustom, [Key, Ascending](TRow* A, TRow* B) { return CompareGalleryRows(*A, *B, Key, Ascending); });
}

QString DateTimeToCellText(const QDateTime& When) {
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    // Local wall-clock time, as the time is shown to the user.
    const QDateTime local(When.date(), When.time(), Qt::UTC);
    // The local wall-clock fields are read as UTC so no offset enters: 1900-01-01 12:00 gives 2.5
    // days, written as 2.50000000.
    const double days = static_cast<double>(epoch.msecsTo(local)) / 86400000.0;
    return QString::number(days, 'f', 8);
}

double CellTextToDateTime(const QString& Text) {
    bool ok = false;
    const double v = Text.toDouble(&ok);
    return ok && std::isfinite(v) ? v : std::numeric_limits<double>::quiet_NaN();
}

} // namespace varnoti
