#pragma once
// Language rows of the tool panels' own captions and hints (the section
// after the window's texts; see data/lang/Lang.txt).

namespace varnoti {

inline constexpr int kPanelTextSection = 8;
enum TPanelText : int {
    ptPolygonShape = 0,  // "Shape"
    ptAddVertex = 1,     // "Add a vertex on an edge"
    ptDeleteVertex = 2,  // "Delete the selected vertex"
    ptBrushFlow = 3,     // "Flow"
    ptAddNode = 4,       // "Add nodes on the path"
    ptDeleteNode = 5,    // "Delete the selected nodes"
    ptNodeKind = 6,      // "Kind of the selected nodes"
    ptEditingMode = 7,   // "Editing mode"
    ptCloseShape = 8,    // "Close the path"
    ptBreakNode = 9,     // "Break the path at the selected node"
};

} // namespace varnoti
