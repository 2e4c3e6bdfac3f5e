#pragma once
// The stored form of a vector object: its row in the object table. The row
// writer puts a live object's values into its row; the row reader builds the
// live object back from the row. Project files, undo states, the object
// clipboard and the default-property table all hold these rows, so the cell
// numbers (ObjectCells.h) are a file format and must never move. What
// differs by kind comes from the kind descriptors (ShapeKinds.h); the look
// cells from the look property table (ShapeLook.h).

#include "objects/DocumentTypes.h"
#include "objects/ImageShape.h"
#include "objects/ImageShapeHost.h"
#include "objects/ObjectCells.h"
#include "objects/ShapeKinds.h"
#include "objects/ShapeLook.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include <QString>

#include <memory>

namespace varnoti {

// Row writer for one object: the kind's own cells, then the shared ones.
// The row grows to the kind's length when shorter.
void WriteShapeRow(const TImgShape& Shape, TRow& Row);
// The shared property cells of Row into an existing object (no geometry):
// 24, 3, 4 and the look cells (for long rows with the details).
void ReadShapeProps(const TRow& Row, TImgShape& Shape);
// Row reader for one row: a new live object of the kind in cell 1 with the
// id of cell 0, its properties, box, centre and the kind's own cells.
std::unique_ptr<TImgShape> ReadShapeRow(TImageShapeHost* Host, const TRow& Row);

// The whole object table: every live object into its row, and back (Index -1
// all rows, else only that row). The reader replaces a row's live object.
void ShapesToRows(TDataTable& DT);
void RowsToShapes(TImageShapeHost* Host, TDataTable& DT, int Index = -1);

} // namespace varnoti
