/*
 * Maps each TShapeType to the tool that serves it and gives tools their default pointer routing.
 * ToolTable is filled once, on first use, from RegisteredTools; ToolOf reads it, and ToolOrDefault
 * falls back to one shared tool with no panels. The default handlers pass presses, drags and
 * releases to the controller, with guides and the ruler ahead of objects.
 */
#include "app/tools/Tool.h"

#include "app/ToolController.h"
#include "document/ImageDraw.h"
#include "document/ShapeList.h"

#include <array>

namespace varnoti {

// Each flag bit sets only its own field: for example pWidth | pFill (0x41) makes Width and
// FillColor true and leaves every other field false.
TToolPanels Panels(unsigned f) {
    TToolPanels p;
    p.Width = f & pWidth;
    p.Opacity = f & pOpacity;
    p.Gradient = f & pGradient;
    p.ShadowReflect = f & pShadowReflect;
    p.PenStyle = f & pPenStyle;
    p.OutlineColor = f & pOutline;
    p.FillColor = f & pFill;
    p.PropPencil = f & pPropPencil;
    p.PropFill = f & pPropFill;
    p.PropBrush = f & pPropBrush;
    p.PropGradient = f & pPropGradient;
    p.PropArrow = f & pPropArrow;
    return p;
}

void TTool::Activate(TToolController& C, TShapeType) const { C.Document()->SetControlMode(cmObject); }

TCursor TTool::Cursor(const TToolController& C) const {
    TCursor c = crNoShape;
    // With Alt held, the document is not asked, so IdleCursor decides.
    if (!C.PressAlt()) {
        const QPoint a = C.LastViewPoint(), p = C.LastPoint();
        c = C.Document()->GetShapeCursor(a.x(), a.y(), p.x(), p.y());
    }
    return c == crNoShape ? IdleCursor(C) : c;
}

void TTool::MouseDown(TToolController& C, const TViewMouse& M) const {
    if (!C.RecordPress(M)) return;
    // A guide or the ruler under the pointer is dragged instead.
    if (C.Document()->GetControlMode() == cmObject && C.GuideOrRulerPress(M, true)) {
        C.PressOn(M, true);
        return;
    }
    if (C.Document()->GetControlMode() == cmObject) C.ObjectPress(M);
    C.PressOn(M, true);
}

void TTool::MouseMove(TToolController& C, const TViewMouse&) const {
    if (C.Pressed()) {
        if (!C.GuideOrRulerDrag()) C.ObjectDrag();
    } else {
        C.UpdateCursor();
    }
}

void TTool::MouseUp(TToolController& C, const TViewMouse& M) const {
    // Guides and the ruler take no undo step.
    if (C.GuideOrRulerHeld()) {
        C.EndPress(false);
        return;
    }
    C.ObjectRelease(M);
    C.EndPress(Undo().SaveOnRelease);
}

void TPixelTool::MouseDown(TToolController& C, const TViewMouse& M) const {
    // The press is recorded with no guide, ruler or object hit test.
    if (!C.RecordPress(M)) return;
    C.PressOn(M, true);
}

namespace {
// Values no registered tool serves get the plain object routing and show
// no panels.
class TUnservedTool : public TTool {
public:
    std::vector<TShapeType> Types() const override { return {}; }
    TToolPanels PanelsFor(TShapeType) const override { return {}; }
    bool Working(TShapeType) const override { return false; }
};

const std::array<const TTool*, ShapeTypeCount>& ToolTable() {
    static const std::array<const TTool*, ShapeTypeCount> table = [] {
        std::array<const TTool*, ShapeTypeCount> t{};
        // The first registered tool that names a type wins. Later duplicates and out-of-range
        // values are ignored, and unclaimed slots stay null.
        for (const auto& tool : RegisteredTools())
            for (TShapeType s : tool->Types())
                if (s >= 0 && s < ShapeTypeCount && !t[s]) t[s] = tool.get();
        return t;
    }();
    return table;
}
} // namespace

const TTool* ToolOf(TShapeType Tool) {
    if (Tool < 0 || Tool >= ShapeTypeCount) return nullptr;
    return ToolTable()[Tool];
}

const TTool& ToolOrDefault(TShapeType Tool) {
    static const TUnservedTool unserved;
    const TTool* t = ToolOf(Tool);
    return t ? *t : unserved;
}

} // namespace varnoti
