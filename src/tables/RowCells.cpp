/*
 * Converts row cells to and from ints, booleans, reals and texts. Every reader goes through
 * RowCell, which turns an index outside the row into a null cell, so a missing cell, an empty text
 * and a failed parse all give the caller's fallback. Every writer formats its value and passes it
 * to SetRowText, which first pads the row with empty cells up to the index.
 */
#include "tables/RowCells.h"

#include "base/Errors.h"

#include <QLocale>

#include <cmath>

namespace varnoti {

QString BoolCellText(bool V) { return V ? QStringLiteral("-1") : QStringLiteral("0"); }

QString RealCellText(double V) {
    // A non-finite value is written as 0, so a stored real always parses back to a finite number.
    if (!std::isfinite(V)) return QStringLiteral("0");
    return QString::number(V, 'g', QLocale::FloatingPointShortest);
}

bool TryCellInt(const TCell* C, int& V) {
    if (!C || C->RawText().isEmpty()) return false;
    return TryCellTextToInt(C->RawText(), V);
}

int CellInt(const TCell* C, int Fallback) {
    int v = Fallback;
    // On failure Fallback is returned directly, whatever the parser may have left in v.
    return TryCellInt(C, v) ? v : Fallback;
}

bool CellBool(const TCell* C, bool Fallback) {
    if (!C || C->RawText().isEmpty()) return Fallback;
    bool v = Fallback;
    return TryCellTextToBool(C->RawText(), v) ? v : Fallback;
}

const TCell* RowCell(const TRow& Row, int Index) {
    if (Index < 0 || Index >= Row.ItemCount()) return nullptr;
    return Row.Items(Index);
}

bool TryRowInt(const TRow& Row, int Index, int& V) { return TryCellInt(RowCell(Row, Index), V); }
int RowInt(const TRow& Row, int Index, int Fallback) { return CellInt(RowCell(Row, Index), Fallback); }
bool RowBool(const TRow& Row, int Index, bool Fallback) { return CellBool(RowCell(Row, Index), Fallback); }

double RowReal(const TRow& Row, int Index, double Fallback) {
    const TCell* c = RowCell(Row, Index);
    if (!c) return Fallback;
    bool ok = false;
    // Spaces around the text are trimmed first. A text that does not parse, or parses to NaN or
    // infinity, gives Fallback.
    const double v = c->RawText().trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : Fallback;
}

QString RowText(const TRow& Row, int Index) {
    const TCell* c = RowCell(Row, Index);
    return c ? c->RawText() : QString();
}

void SetRowText(TRow& Row, int Index, const QString& S) {
    if (Index < 0) throw EListError(QStringLiteral("Cell index out of bounds (%1)").arg(Index));
    while (Row.ItemCount() <= Index) Row.AddItem(QString());
    Row.Items(Index)->SetText(S);
}

void SetRowInt(TRow& Row, int Index, int V) { SetRowText(Row, Index, QString::number(V)); }
void SetRowBool(TRow& Row, int Index, bool V) { SetRowText(Row, Index, BoolCellText(V)); }
void SetRowReal(TRow& Row, int Index, double V) { SetRowText(Row, Index, RealCellText(V)); }

} // namespace varnoti
