#include "document/PartialRedraw.h"

#include "document/DocumentComposer.h"
#include "document/ImageDraw.h"
#include "objects/ImageShape.h"
#include "objects/PaintClip.h"
#include "objects/ShapeKinds.h"

namespace varnoti {

namespace {
// Kinds whose box is settled from their points only when a drag ends, and
// those that dim or outline beyond their box (TRedrawRule).
bool NeedsWholeRedraw(const TImgShape& S, bool Busy) {
    const TShapeKind* kind = KindOf(S);
    if (!kind) return false;
    switch (kind->Redraw) {
    case TRedrawRule::Whole: return true;
    case TRedrawRule::WholeWhileBusy: return Busy;
    case TRedrawRule::Partial: return false;
    }
    return false;
}
} // namespace

void TImageDraw::DrawArea(const QRect& Dirty, const QRect& ControlArea) { FComposer->Draw(Dirty, &ControlArea); }

TShapeRedraw::TShapeRedraw(TImageDraw& Doc, std::vector<TImgShape*> Shapes) : FDoc(Doc), FShapes(std::move(Shapes)) {
    for (TImgShape* s : FShapes) FWasAdjusting.push_back(s->Adjusting() && !s->Creating());
    Gather();
    // What the control layer shows now may come from another view scale or
    // offset than the handles computed now: take both.
    for (TImgShape* s : FShapes) {
        s->CalcControlPoints();
        FControl |= s->ControlBounds();
    }
}

void TShapeRedraw::Gather() {
    for (TImgShape* s : FShapes) {
        if (NeedsWholeRedraw(*s, FDoc.FShapeCreating || s->Creating() || s->Adjusting())) FWhole = true;
        FPicture |= s->PaintedBounds();
        FControl |= s->ControlBounds();
    }
}

void TShapeRedraw::Finish() {
    for (TImgShape* s : FShapes) s->CalcControlPoints();
    // A drag step of an object that tells what it changed repaints only
    // that (its effect images were already put away when the drag began).
    if (FShapes.size() == 1 && FWasAdjusting.front() && FShapes.front()->Adjusting()) {
        if (const auto* f = dynamic_cast<const TStepAreaFacet*>(FShapes.front())) {
            if (const QRect step = f->StepArea(); !step.isEmpty()) {
                FPicture = step;
                FControl |= FShapes.front()->ControlBounds();
                const QRect picture = FPicture.intersected(QRect(0, 0, FDoc.Width(), FDoc.Height()));
                if (picture.isEmpty()) {
                    if (!FControl.isEmpty()) FDoc.FOwner->RepaintControlLayer(FControl);
                    return;
                }
                FDoc.DrawArea(picture, FControl);
                return;
            }
        }
    }
    Gather();
    if (FWhole || FShapes.empty()) {
        FDoc.Draw();
        return;
    }
    const QRect picture = FPicture.intersected(QRect(0, 0, FDoc.Width(), FDoc.Height()));
    if (picture.isEmpty()) {
        // Nothing of the picture changed; only the handles may have.
        if (!FControl.isEmpty()) FDoc.FOwner->RepaintControlLayer(FControl);
        return;
    }
    FDoc.DrawArea(picture, FControl);
}

} // namespace varnoti
