#pragma once
// Redraw of what a pointer step changed: the union of the painted areas of
// the touched objects before and after the step is recomposed, and the
// control layer is repainted only around their old and new handles. Kinds
// whose box or overlay is not known while they are dragged fall back to a
// whole redraw.

#include <QRect>

#include <vector>

namespace varnoti {

class TImageDraw;
class TImgShape;

class TShapeRedraw {
public:
    // Records the areas of Shapes as they are now (before the change).
    TShapeRedraw(TImageDraw& Doc, std::vector<TImgShape*> Shapes);
    // Records the areas after the change and redraws their union.
    void Finish();

    // Areas gathered so far (picture pixels, view pixels); for tests.
    QRect PictureArea() const { return FPicture; }
    QRect ControlArea() const { return FControl; }
    bool Whole() const { return FWhole; }

private:
    void Gather();

    TImageDraw& FDoc;
    std::vector<TImgShape*> FShapes;
    std::vector<bool> FWasAdjusting; // per shape, before the step
    QRect FPicture;
    QRect FControl;
    bool FWhole = false;
};

} // namespace varnoti
