// The list of the editor's tools. Every tool class is made here once; the
// tool buttons, panels, visibility rules and pointer routing read this list.
// A new tool adds its factory below (and nothing else outside its file).

#include "app/tools/Tool.h"

namespace varnoti {

std::unique_ptr<TTool> NewPickTool();
std::unique_ptr<TTool> NewObjectShapeTool();
std::unique_ptr<TTool> NewPencilStrokeTool();
std::unique_ptr<TTool> NewTextTool();
std::unique_ptr<TTool> NewPolygonTool();
std::unique_ptr<TTool> NewFreeShapeTool();
std::unique_ptr<TTool> NewCropTool();
std::unique_ptr<TTool> NewZoomTool();
std::unique_ptr<TTool> NewHandTool();
std::unique_ptr<TTool> NewRulerTool();
std::unique_ptr<TTool> NewPixelBrushTool();
std::unique_ptr<TTool> NewFillTool();
std::unique_ptr<TTool> NewGradientTool();
std::unique_ptr<TTool> NewSelectionTool();
std::unique_ptr<TTool> NewEffectBrushTool();

const std::vector<std::unique_ptr<TTool>>& RegisteredTools() {
    static const std::vector<std::unique_ptr<TTool>> tools = [] {
        std::vector<std::unique_ptr<TTool>> t;
        for (auto make : {NewPickTool, NewObjectShapeTool, NewPencilStrokeTool, NewTextTool, NewPolygonTool,
                          NewFreeShapeTool, NewCropTool, NewZoomTool, NewHandTool, NewRulerTool, NewPixelBrushTool,
                          NewFillTool, NewGradientTool, NewSelectionTool, NewEffectBrushTool})
            t.push_back(make());
        return t;
    }();
    return tools;
}

} // namespace varnoti
