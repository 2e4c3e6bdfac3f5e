#pragma once
// Tool state of the editor window and the routing of pointer events on the
// view to the document: which tool is current, what its property panels
// show, and how presses, moves and releases become the document's create,
// select, move and resize operations.

#include "objects/DocumentTypes.h"

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <functional>

namespace varnoti {

class TImageDraw;
class TImageViewWidget;
struct TViewMouse;

// Buttons of the tool panels: object name, panel and the value it selects.
struct TToolButtonDef {
    const char* Name;
    const char* Panel;
    TShapeType Tool;
    int Style; // selection style for pnlSelection, else -1
};
const std::vector<TToolButtonDef>& ToolButtonDefs();

// Magic tools: button name and effect tag.
struct TMagicButtonDef {
    const char* Name;
    int Effect;
};
const std::vector<TMagicButtonDef>& MagicButtonDefs();

// The pairs of tool buttons sharing one place, with their pop-up menu.
struct TToolPopupPair {
    const char* First;
    const char* Second;
    const char* Menu;
    const char* FirstItem;
    const char* SecondItem;
};
const std::vector<TToolPopupPair>& ToolPopupPairs();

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
TToolPanels ToolPanelsFor(TShapeType Tool);
// Item index of the gradient menu for a gradient mode.
int GradientMenuIndex(int GradientMode);

// Cursor numbers of the document mapped to Qt cursors (custom numbers get
// a drawn shape; 100 "nothing" the tool's own).
Qt::CursorShape QtCursorShape(int Cursor);

class TToolController : public QObject {
    Q_OBJECT
public:
    TToolController(TImageViewWidget* View, QObject* Parent = nullptr);

    void SetDocument(TImageDraw* Doc) { FDoc = Doc; }
    TImageDraw* Document() const { return FDoc; }

    TShapeType Tool() const { return FShapeType; }
    TShapeType PreviousTool() const { return FShapeType_B; }
    int StyleId() const { return FShapeStyleId; }
    void SetStyleId(int Id) { FShapeStyleId = Id; }
    // The document mode for the tool; remembers the last real tool.
    void SelectTool(TShapeType Tool);
    // Whether the tool has an implementation behind it now.
    static bool ToolIsWorking(TShapeType Tool);

    void MouseDown(const TViewMouse& M);
    void MouseMove(const TViewMouse& M);
    void MouseUp(const TViewMouse& M);
    void DblClick(const TViewMouse& M);
    void MouseLeave();
    // Modifier key state (copied into the document).
    void SetModifierKey(Qt::Key Key, bool Down);
    void UpdateCursor();
    // The document's selection changed.
    void ShapeSelectionChanged();

    QPoint PressPoint() const { return QPoint(FX, FY); }
    QPoint LastPoint() const { return QPoint(FX2, FY2); }
    bool Pressed() const { return FMouseDownLeft; }
    int LastCursor() const { return FLastCursor; }

    // Window side effects.
    std::function<void()> OnToolChanged;            // refresh buttons and panels
    std::function<void(const QString&)> OnPosition; // lblXY
    std::function<void(const QString&)> OnColor;    // lblARGB
    std::function<void(int Percent, QPoint Center)> OnZoomClick;
    std::function<bool()> ShowColorUnderPointer;

private:
    void EdgeScrollTick();
    void Redraw();

    TImageViewWidget* FView;
    TImageDraw* FDoc = nullptr;
    QTimer FTimer1;         // edge scrolling while pressed
    QTimer FTimerZoomCount; // one zoom per 300 ms
    bool FMouseDownLeft = false;
    bool FPressCtl = false, FPressAlt = false, FPressSht = false;
    bool FShapeMoved = false;
    bool FHandleHeld = false;
    int FX = 0, FY = 0, FXA = 0, FYA = 0, FX2 = 0, FY2 = 0, FX2A = -1, FY2A = -1;
    TShapeType FShapeType = shRectangle;
    TShapeType FShapeType_B = shRectangle;
    int FShapeStyleId = 0;
    bool FMouseDownLeftAndMoved = false;
    bool FDblClick = false;
    bool FCancelCreatingShape = false;
    QPoint FHandLast;
    int FLastCursor = 0;
};

} // namespace varnoti
