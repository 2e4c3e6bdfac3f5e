#pragma once
// Reading and writing single cells of rows that come from files, the
// clipboard or undo states. One rule for every reader: a missing cell, an
// empty text or a text that is no number reads as the fallback; integers and
// booleans follow CellTextToInt / CellTextToBool, reals are C-locale texts.

#include "tables/KrDataTable.h"

#include <QString>

namespace varnoti {

// Cell texts as rows hold them: booleans "-1" / "0"; reals in their shortest
// C-locale form (a value that is not finite is written as 0).
QString BoolCellText(bool V);
QString RealCellText(double V);

// A cell that may be missing (null).
bool TryCellInt(const TCell* C, int& V);
int CellInt(const TCell* C, int Fallback = 0);
bool CellBool(const TCell* C, bool Fallback = false);

// Cell Index of Row; an index outside the row is a missing cell.
const TCell* RowCell(const TRow& Row, int Index);
bool TryRowInt(const TRow& Row, int Index, int& V);
int RowInt(const TRow& Row, int Index, int Fallback = 0);
bool RowBool(const TRow& Row, int Index, bool Fallback = false);
double RowReal(const TRow& Row, int Index, double Fallback = 0.0);
QString RowText(const TRow& Row, int Index);

// Writes a cell, growing the row with empty cells when it is too short.
void SetRowText(TRow& Row, int Index, const QString& S);
void SetRowInt(TRow& Row, int Index, int V);
void SetRowBool(TRow& Row, int Index, bool V);
void SetRowReal(TRow& Row, int Index, double V);

} // namespace varnoti
