// Steps of pencil strokes that the window's pointer routing calls
// (LineShapeSteps.h), and the pencil option of the document. The row cells
// and drawing steps of lines and strokes are theirs (ImageLine.cpp,
// ImageLines.cpp).

#include "document/ImageDraw.h"
#include "document/LineShapeSteps.h"
#include "objects/ImageLines.h"

namespace varnoti {

void LineShapePressed(TImageDraw& Doc, int X, int Y) {
    if (auto* p = dynamic_cast<TImgLines*>(Doc.FCurrentShape); p && Doc.FShapeCreating) p->AddNewPoint(X, Y);
}

int LineShapeDiscard(const TImageDraw& Doc) {
    const auto* p = dynamic_cast<const TImgLines*>(Doc.FCurrentShape);
    if (!p || !Doc.FShapeCreating) return -1;
    return p->StyleId() >= 2 && p->PointsCount() < 2 ? 1 : 0;
}

void TImageDraw::SetPencilEditable(bool Value) {
    FPencilEditable = Value;
    for (int i = 0; i < FDT->ItemCount(); ++i)
        if (auto* p = dynamic_cast<TImgLines*>(ShapeAt(i))) p->SetFixed(!Value);
}

} // namespace varnoti
