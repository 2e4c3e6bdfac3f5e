#pragma once
// A tool of the editor window: one class per tool or tool family, listed
// once in ToolRegistry.cpp. The tool buttons, the property panels, the
// cursor, the visibility rules and the pointer routing of TToolController
// all ask the tool of the current TShapeType; nothing else in the window
// keeps lists of tools.
//
// Adding a tool: write its class in a file of this folder with a factory
// function, and put that function into the list in ToolRegistry.cpp.

#include "objects/DocumentTypes.h"
#include "objects/ImageShape.h" // TCursor

#include <QString>

#include <memory>
#include <vector>

namespace varnoti {

class TToolController;
struct TViewMouse;

// A tool button: object name, panel and the tool it selects. Slot orders
// the buttons within their panel.
struct TToolButtonDef {
    const char* Name;
    const char* Panel;
    TShapeType Tool;
    int Style; // selection style for pnlSelection, else -1
    int Slot = 0;
};

// A magic tool button: object name, its tag and the effect brush it starts.
struct TMagicButtonDef {
    const char* Name;
    int Effect; // the button's tag
    TEffectMode Mode = emNone;
    int Slot = 0;
};

// Two tool buttons sharing one place, with their pop-up menu.
struct TToolPopupPair {
    const char* First;
    const char* Second;
    const char* Menu;
    const char* FirstItem;
    const char* SecondItem;
};

// What the property panels show for a tool.
struct TToolPanels {
    bool Width = false;       // pnlWidth1, pnlWidth2
    bool Opacity = false;     // opacity slider and label
    bool Gradient = false;    // sbGradient
    bool ShadowReflect = false;
    bool PenStyle = false;
    bool OutlineColor = false;
    bool FillColor = false;
    bool PropPencil = false;  // pnlPropPencil
    bool PropFill = false;    // pnlPropFill
    bool PropBrush = false;   // pnlPropBrush
    bool PropGradient = false;
    bool PropArrow = false;
};

// Panel sets written as flags: Panels(pWidth | pOpacity | ...).
enum TPanelFlag : unsigned {
    pWidth = 1u << 0,
    pOpacity = 1u << 1,
    pGradient = 1u << 2,
    pShadowReflect = 1u << 3,
    pPenStyle = 1u << 4,
    pOutline = 1u << 5,
    pFill = 1u << 6,
    pPropPencil = 1u << 7,
    pPropFill = 1u << 8,
    pPropBrush = 1u << 9,
    pPropGradient = 1u << 10,
    pPropArrow = 1u << 11,
};
TToolPanels Panels(unsigned Flags);

// How a tool's pointer strokes reach the undo list.
struct TToolUndo {
    bool SaveOnRelease = true; // a press and release leaves an undo step
    QString StateName;         // name of the undo states it writes ("" none)
};

class TTool {
public:
    virtual ~TTool() = default;

    // The TShapeType values this class serves (a family serves several).
    virtual std::vector<TShapeType> Types() const = 0;
    virtual std::vector<TToolButtonDef> Buttons() const { return {}; }
    virtual std::vector<TMagicButtonDef> MagicButtons() const { return {}; }
    virtual std::vector<TToolPopupPair> PopupPairs() const { return {}; }
    virtual TToolPanels PanelsFor(TShapeType Tool) const = 0;
    // Whether the tool has an implementation behind it yet.
    virtual bool Working(TShapeType Tool) const = 0;
    virtual TToolUndo Undo() const { return {}; }

    // The document mode for the tool (object editing unless overridden).
    virtual void Activate(TToolController& C, TShapeType Tool) const;
    // Cursor over the view while not pressed: by default what the document
    // has under the pointer, else IdleCursor.
    virtual TCursor Cursor(const TToolController& C) const;
    // Cursor where the document has nothing under the pointer.
    virtual TCursor IdleCursor(const TToolController&) const { return crDefault; }
    // A press on nothing starts a new object of the tool.
    virtual bool StartsObjects(TShapeType) const { return true; }
    // The status bar shows the colour under the pointer with this tool.
    virtual bool ShowsColorUnderPointer(TShapeType) const { return true; }
    // A text or callout drawn with this tool is typed into at once, and an
    // open text edit stays open while the tool is current.
    virtual bool TypesText() const { return false; }
    virtual bool KeepsTextEdit(TShapeType) const { return false; }
    // The tool traces the pointer's path (a freehand outline): every
    // position the pointer reports must reach it, none merged away.
    virtual bool TracesPointer(const TToolController&) const { return false; }

    // Pointer handlers, after the controller's common bookkeeping. The
    // defaults are the routing of object tools: hit test, select, move,
    // resize, create.
    virtual void MouseDown(TToolController& C, const TViewMouse& M) const;
    virtual void MouseMove(TToolController& C, const TViewMouse& M) const;
    virtual void MouseUp(TToolController& C, const TViewMouse& M) const;
    virtual void DblClick(TToolController&, const TViewMouse&) const {}
    // Enter: ends an object that is built press by press; false when
    // there was none.
    virtual bool FinishCreating(TToolController&) const { return false; }
};

// Tools that work on pixels or the view, not on objects: a press does no
// hit test and creates nothing.
class TPixelTool : public TTool {
public:
    void MouseDown(TToolController& C, const TViewMouse& M) const override;
};

// The registered tools, in the order of ToolRegistry.cpp.
const std::vector<std::unique_ptr<TTool>>& RegisteredTools();
// The tool class serving Tool; null for a value no tool serves.
const TTool* ToolOf(TShapeType Tool);
// ToolOf, or a tool that does nothing special (plain object routing).
const TTool& ToolOrDefault(TShapeType Tool);

} // namespace varnoti
