// Row cells of arrows, lines and polylines, and their steps in the object
// list (LineShapeSteps.h).

#include "document/ImageDraw.h"
#include "document/LineShapeSteps.h"
#include "document/ObjectRows.h"
#include "objects/ImageLine.h"
#include "objects/ImageLines.h"

#include <algorithm>
#include <cstdlib>

namespace varnoti {

namespace {
// A stored point cell: false when missing or not an integer.
bool CellInt(const TRow& Row, int Index, int& V) {
    if (Index >= Row.ItemCount()) return false;
    const QString s = Row.Items(Index)->RawText().trimmed();
    bool ok = false;
    const int v = s.toInt(&ok);
    if (!ok) return false;
    V = std::clamp(v, -MaxCoordinate, MaxCoordinate);
    return true;
}

bool PencilEditableOf(const TImgShape& Shape) {
    const auto* doc = dynamic_cast<const TImageDraw*>(Shape.Parent());
    return !doc || doc->FPencilEditable;
}
} // namespace

std::unique_ptr<TImgShape> CreateLineShape(TImageShapeHost* Host, int ShapeType, int Id) {
    switch (ShapeType) {
    case shArrow: return std::make_unique<TImgLine>(Host, Id, shArrow);
    case shLine: return std::make_unique<TImgLine>(Host, Id, shLine);
    case shLines: return std::make_unique<TImgLines>(Host, Id);
    default: return nullptr;
    }
}

void WriteLineCells(const TImgShape& Shape, TRow& Row) {
    using namespace ObjCell;
    if (const auto* l = dynamic_cast<const TImgLine*>(&Shape)) {
        const int cells[4][2] = {{LineP1X, LineP1Y}, {LineP2X, LineP2Y}, {LineP3X, LineP3Y}, {LineP4X, LineP4Y}};
        for (int i = 0; i < 4; ++i) {
            SetRowInt(Row, cells[i][0], l->Point(i).x());
            SetRowInt(Row, cells[i][1], l->Point(i).y());
        }
        SetRowInt(Row, LineArrowType, l->ArrowType());
    } else if (const auto* p = dynamic_cast<const TImgLines*>(&Shape)) {
        SetRowText(Row, LinesPoints, p->GetPoints());
        SetRowBool(Row, LinesDebounce, p->Debounce());
        SetRowText(Row, LinesPointRatios, p->GetPointsRatio());
    }
}

bool ReadLineCells(const TRow& Row, TImgShape& Shape) {
    using namespace ObjCell;
    if (auto* l = dynamic_cast<TImgLine*>(&Shape)) {
        l->SetArrowType(RowInt(Row, LineArrowType));
        const int cells[4][2] = {{LineP1X, LineP1Y}, {LineP2X, LineP2Y}, {LineP3X, LineP3Y}, {LineP4X, LineP4Y}};
        QPoint pts[4];
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i) {
            int x = 0, y = 0;
            ok = CellInt(Row, cells[i][0], x) && CellInt(Row, cells[i][1], y);
            pts[i] = QPoint(x, y);
        }
        if (!ok) {
            // Damaged points: a line across the stored box.
            l->SetPoint(0, QPoint(l->Left(), l->Top()));
            l->SetPoint(3, QPoint(l->Right(), l->Bottom()));
            return false;
        }
        for (int i = 0; i < 4; ++i) l->SetPoint(i, pts[i]);
        l->CalcRect();
        return true;
    }
    if (auto* p = dynamic_cast<TImgLines*>(&Shape)) {
        p->SetDebounce(RowBool(Row, LinesDebounce));
        if (!PencilEditableOf(Shape)) p->SetFixed(true);
        if (!p->SetPoints(RowText(Row, LinesPoints))) {
            // No usable points: one point in the middle of the stored box.
            p->ClearPoints();
            p->AddNewPoint(p->Left() + p->Width() / 2, p->Top() + p->Height() / 2);
            p->CalcPointsRatio();
            return true;
        }
        p->SetPointsRatio(RowText(Row, LinesPointRatios));
        return true;
    }
    return false;
}

void LineShapeCreated(const TImageDraw& Doc, const TRow& Row, TImgShape& Shape) {
    if (auto* l = dynamic_cast<TImgLine*>(&Shape)) {
        l->SetArrowType(RowInt(Row, ObjCell::LineArrowType));
    } else if (auto* p = dynamic_cast<TImgLines*>(&Shape)) {
        if (!Doc.FPencilEditable) p->SetFixed(true);
        p->SetDebounce(Doc.FPencilDebounce);
        p->ClearPoints();
    }
}

bool LineShapeDrawn(const TImageDraw& Doc, TImgShape& Shape, int X1, int Y1, int X2, int Y2) {
    if (auto* l = dynamic_cast<TImgLine*>(&Shape)) {
        l->SetPoint(0, QPoint(X1, Y1));
        QPoint end(X2, Y2);
        if (Doc.FPressSht) {
            const bool vertical = std::abs(Y2 - Y1) >= std::abs(X2 - X1);
            end = vertical ? QPoint(X1, Y2) : QPoint(X2, Y1);
        }
        l->SetPoint(3, end);
        return true;
    }
    if (auto* p = dynamic_cast<TImgLines*>(&Shape)) {
        p->AddNewPoint(X2, Y2);
        return true;
    }
    return false;
}

void LineShapePressed(TImageDraw& Doc, int X, int Y) {
    if (auto* p = dynamic_cast<TImgLines*>(Doc.FCurrentShape); p && Doc.FShapeCreating) p->AddNewPoint(X, Y);
}

int LineShapeDiscard(const TImageDraw& Doc) {
    const auto* p = dynamic_cast<const TImgLines*>(Doc.FCurrentShape);
    if (!p || !Doc.FShapeCreating) return -1;
    return p->StyleId() >= 2 && p->PointsCount() < 2 ? 1 : 0;
}

void LineShapeFinished(const TImageDraw& Doc, TImgShape& Shape) {
    auto* p = dynamic_cast<TImgLines*>(&Shape);
    if (!p) return;
    p->SetDebounce(Doc.FPencilDebounce);
    if (Doc.FPencilDebounce) p->VerifyPoints();
}

bool LineShapeSetKey(TImgShape& Shape, const QString& AName, int V) {
    auto* l = dynamic_cast<TImgLine*>(&Shape);
    if (!l || AName != u"ArrowType") return false;
    l->SetArrowType(V);
    return true;
}

void TImageDraw::SetPencilEditable(bool Value) {
    FPencilEditable = Value;
    for (int i = 0; i < FDT->ItemCount(); ++i)
        if (TImgShape* s = ShapeAt(i); s && s->ShapeType() == shLines) s->SetFixed(!Value);
}

} // namespace varnoti
