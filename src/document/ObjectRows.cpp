// Row writer and reader of the object table.

#include "document/ObjectRows.h"

#include "base/Errors.h"

#include <algorithm>

namespace varnoti {

// Id and type go in first. The kind's cells come before the shared ones, so a cell written by both
// ends up holding the shared value.
void WriteShapeRow(const TImgShape& Shape, TRow& Row) {
    using namespace ObjCell;
    const int type = static_cast<int>(Shape.ShapeType());
    while (Row.ItemCount() < ObjectRowLength(type)) Row.AddItem(QString());
    SetRowInt(Row, Id, Shape.Id());
    SetRowInt(Row, ShapeType, type);

    // The kind's own cells first.
    if (const TShapeKind* kind = KindOf(Shape); kind && kind->WriteCells) kind->WriteCells(Shape, Row);

    SetRowInt(Row, StyleId, Shape.StyleId());
    SetRowBool(Row, Fixed, Shape.Fixed());
    SetRowBool(Row, Hided, Shape.Hided());
    SetRowInt(Row, Left, Shape.Left());
    SetRowInt(Row, Top, Shape.Top());
    SetRowInt(Row, Right, Shape.Right());
    SetRowInt(Row, Bottom, Shape.Bottom());
    SetRowReal(Row, CenterX, Shape.CenterPoint().x());
    SetRowReal(Row, CenterY, Shape.CenterPoint().y());
    Shape.WriteLookCells(Row);
}

void ReadShapeProps(const TRow& Row, TImgShape& Shape) {
    using namespace ObjCell;
    Shape.SetStyleId(RowInt(Row, StyleId));
    Shape.SetFixed(RowBool(Row, Fixed));
    Shape.SetHided(RowBool(Row, Hided));
    Shape.ReadLookCells(Row);
    // Cached look (gradient stops, effect images) follows the new values.
    Shape.SetChanged2(true);
}

std::unique_ptr<TImgShape> ReadShapeRow(TImageShapeHost* Host, const TRow& Row) {
    using namespace ObjCell;
    // A missing type cell reads as -1; an unknown type gives no object, and nullptr is returned.
    const int type = RowInt(Row, ShapeType, -1);
    std::unique_ptr<TImgShape> s = CreateShapeOfType(Host, type, RowInt(Row, Id));
    if (!s) return nullptr;
    // The loading flag is set for every property and geometry read and cleared only after the
    // kind's cells.
    s->SetLoading(true);
    ReadShapeProps(Row, *s);
    // Stored sides are clamped so that widths and heights stay integers.
    auto side = [&Row](int cell) { return std::clamp(RowInt(Row, cell), -MaxCoordinate, MaxCoordinate); };
    s->SetSRect(RectOfSides(side(Left), side(Top), side(Right), side(Bottom)));
    auto centre = [&Row](int cell) {
        return std::clamp(RowReal(Row, cell), -double(MaxCoordinate), double(MaxCoordinate));
    };
    s->SetCenterPoint(QPointF(centre(CenterX), centre(CenterY)));
    const TShapeKind* kind = KindOf(*s);
    // A kind without a cell reader keeps the box and centre just set.
    if (kind && kind->ReadCells && !kind->ReadCells(Row, *s)) {
        // Damaged points: the style's own starting points.
        s->InitPoints(false);
        s->CalcPoints(true);
    }
    s->SetLoading(false);
    s->SetCreating(false);
    return s;
}

// Rows without a live object are skipped.
void ShapesToRows(TDataTable& DT) {
    for (int i = 0; i < DT.ItemCount(); ++i) {
        TRow* row = DT.Items(i);
        if (const TImgShape* s = RowShape(*row)) WriteShapeRow(*s, *row);
    }
}

// Index -1 walks rows 0 to count-1, and an empty table does nothing. Index 3 rebuilds only row 3,
// once CheckListIndex has accepted it.
void RowsToShapes(TImageShapeHost* Host, TDataTable& DT, int Index) {
    const int first = Index < 0 ? 0 : Index;
    const int last = Index < 0 ? DT.ItemCount() - 1 : Index;
    if (Index >= 0) CheckListIndex(Index, DT.ItemCount());
    for (int i = first; i <= last; ++i) {
        TRow* row = DT.Items(i);
        // The new object is made before the old one goes.
        SetRowShape(*row, ReadShapeRow(Host, *row));
    }
}

} // namespace varnoti
