// The magic tools: effect brushes painted over the picture. They select an
// effect instead of a TShapeType, so they serve no tool value: the buttons
// and the pointer events of a brush run are TEffectBrushController's
// (EffectBrushPanel.cpp).

#include "app/tools/Tool.h"

#include "document/UndoRedo.h"

namespace varnoti {

namespace {
class TEffectBrushTool : public TTool {
public:
    std::vector<TShapeType> Types() const override { return {}; }
    std::vector<TMagicButtonDef> MagicButtons() const override {
        return {
            {"sbToolMosaic", 0, emMosaic, 1},          {"sbToolBlurring", 9, emBlurring, 2},
            {"sbToolSharpening", 12, emSharpening, 3}, {"sbToolBokeh", 3, emBokeh, 4},
            {"sbToolColoring", 2, emColoring, 5},      {"sbToolColorize", 1, emColorize, 6},
            {"sbToolHighlighter", 4, emHighlighter, 7}, {"sbToolWarping", 6, emWarping, 8},
            {"sbToolZooming", 5, emZooming, 9},        {"sbToolTwirling", 7, emTwirling, 10},
            {"sbToolColorDodge", 10, emColorDodge, 11}, {"sbToolColorBurn", 11, emColorBurn, 12},
            {"sbToolSaturation", 13, emSaturation, 13}, {"sbToolRedEye", 8, emRedEye, 14},
        };
    }
    std::vector<TToolPopupPair> PopupPairs() const override {
        return {{"sbToolBlurring", "sbToolSharpening", "pmToolBlurring", "muToolBlur", "muToolSharpen"},
                {"sbToolColorDodge", "sbToolColorBurn", "pmToolColorDodge", "muToolColorDodge", "muToolColorBurn"}};
    }
    TToolPanels PanelsFor(TShapeType) const override { return Panels(0); }
    bool Working(TShapeType) const override { return false; }
    // The document names the undo states of effect painting; they lose the
    // name when the brush is put away.
    TToolUndo Undo() const override { return {true, EffectDrawStateName}; }
};
} // namespace

std::unique_ptr<TTool> NewEffectBrushTool() { return std::make_unique<TEffectBrushTool>(); }

} // namespace varnoti
