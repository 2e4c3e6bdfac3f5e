#pragma once
// Tool state of the editor window and the routing of pointer events on the
// view to the document: which tool is current, what its property panels
// show, and how presses, moves and releases become the document's create,
// select, move and resize operations.

#include "app/tools/Tool.h"
#include "objects/DocumentTypes.h"

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <functional>

namespace varnoti {

class TImageDraw;
class TImageViewWidget;
struct TViewMouse;

// The tool buttons, magic buttons and pop-up pairs of all registered tools
// (ToolRegistry.cpp), buttons ordered by panel and slot.
const std::vector<TToolButtonDef>& ToolButtonDefs();
const std::vector<TMagicButtonDef>& MagicButtonDefs();
const std::vector<TToolPopupPair>& ToolPopupPairs();
// The button of that object name; null when there is none.
const TToolButtonDef* ToolButtonDef(const QString& Name);

// What the property panels show for a tool (nothing for a value no tool
// serves).
TToolPanels ToolPanelsFor(TShapeType Tool);
// Keep: every pointer move the window system reports is delivered, none
// merged into a later one (tools that trace the pointer's path); else the
// platform's default merging.
void KeepEveryPointerMove(bool Keep);
// Item index of the gradient menu for a gradient mode.
int GradientMenuIndex(int GradientMode);

// Cursor numbers of the document mapped to Qt cursors (custom numbers get
// a drawn shape; 100 "nothing" the tool's own).
Qt::CursorShape QtCursorShape(int Cursor);

// Where in the pointer and key handling a fault hook runs (tests).
enum class TPointerPhase { Press, Move, Release, DoubleClick, Wheel, Key };

class TToolController : public QObject {
    Q_OBJECT
public:
    TToolController(TImageViewWidget* View, QObject* Parent = nullptr);

    void SetDocument(TImageDraw* Doc) { FDoc = Doc; }
    TImageDraw* Document() const { return FDoc; }
    TImageViewWidget* View() const { return FView; }

    TShapeType Tool() const { return FShapeType; }
    TShapeType PreviousTool() const { return FShapeType_B; }
    // The class of the current tool.
    const TTool& CurrentTool() const { return ToolOrDefault(FShapeType); }
    int StyleId() const { return FShapeStyleId; }
    void SetStyleId(int Id) { FShapeStyleId = Id; }
    // The document mode for the tool; remembers the last real tool.
    void SelectTool(TShapeType Tool);
    // Whether the tool has an implementation behind it now.
    static bool ToolIsWorking(TShapeType Tool);

    // Pointer events of the view, routed to the current tool.
    void MouseDown(const TViewMouse& M);
    void MouseMove(const TViewMouse& M);
    void MouseUp(const TViewMouse& M);
    void DblClick(const TViewMouse& M);
    // Enter: the current tool ends the object it builds press by press.
    bool FinishCreating() { return FDoc && CurrentTool().FinishCreating(*this); }
    void MouseLeave();
    // Modifier key state (copied into the document).
    void SetModifierKey(Qt::Key Key, bool Down);
    void UpdateCursor();
    // The document's selection changed.
    void ShapeSelectionChanged();
    // After a fault inside a pointer or key handler: no press, drag or
    // object creation stays half done; the document shows its current undo
    // state again.
    void AbandonGesture();
    // Escape: the object being drawn is dropped (as a cancelled creation)
    // and a drag under way is undone; the rest of the press does nothing.
    // False when there was nothing to cancel.
    bool CancelGesture();

    QPoint PressPoint() const { return QPoint(FX, FY); }
    QPoint LastPoint() const { return QPoint(FX2, FY2); }
    // View coordinates of the latest pointer position; x -1 after it left.
    QPoint LastViewPoint() const { return QPoint(FX2A, FY2A); }
    bool Pressed() const { return FMouseDownLeft; }
    int LastCursor() const { return FLastCursor; }
    bool PressCtl() const { return FPressCtl; }
    bool PressAlt() const { return FPressAlt; }
    bool PressSht() const { return FPressSht; }

    // ---- Steps of the routing that the tools put together.
    // Records the press point and clears the per-press state; false while
    // an object is being created (the press is then ignored) unless the
    // tool adds to it press by press (WhileCreating).
    bool RecordPress(const TViewMouse& M, bool WhileCreating = false);
    // Hit test of the objects: select, prepare moving or take a handle;
    // on nothing start a new object of the current tool.
    void ObjectPress(const TViewMouse& M);
    // The press is on: with the left button FMouseDownLeft and, when
    // EdgeScroll, the edge scrolling timer; the document is busy.
    void PressOn(const TViewMouse& M, bool EdgeScroll);
    // A pressed move of an object tool: move, resize or draw.
    void ObjectDrag();
    // Release of an object tool: finish the object being drawn, the move or
    // the click.
    void ObjectRelease(const TViewMouse& M);
    // The press ends; SaveUndo leaves an undo step when there was a press.
    void EndPress(bool SaveUndo);
    // A left press on the ruler (or, with Guides, on a guide) takes hold of
    // it to drag it; true when it did. Alt keeps both out of reach.
    bool GuideOrRulerPress(const TViewMouse& M, bool Guides);
    // A pressed move drawing the ruler or dragging what the press holds;
    // false when the press holds neither.
    bool GuideOrRulerDrag();
    bool GuideOrRulerHeld() const;
    // The ruler tool's press: from here a drag draws a new ruler.
    void StartRuler();
    // The hand tool: scrolls by the pointer's travel while pressed.
    void HandMove(const TViewMouse& M);
    // The zoom tool's click (one per 300 ms).
    void ZoomClick(const TViewMouse& M);
    void SetViewCursor(TCursor Cursor);
    void Redraw();

    // Window side effects.
    std::function<void()> OnToolChanged;            // refresh buttons and panels
    std::function<void(const QString&)> OnPosition; // lblXY
    std::function<void(const QString&)> OnColor;    // lblARGB
    std::function<void(int Percent, QPoint Center)> OnZoomClick;
    std::function<bool()> ShowColorUnderPointer;
    // Test hook: runs at the end of press and move handling and at the
    // start of release, double-click, wheel and key handling; a test makes
    // it throw to check the window's fault boundary.
    std::function<void(TPointerPhase)> FaultHook;
    void RunFaultHook(TPointerPhase Phase) {
        if (FaultHook) FaultHook(Phase);
    }

private:
    void EdgeScrollTick();

    TImageViewWidget* FView;
    TImageDraw* FDoc = nullptr;
    QTimer FTimer1;         // edge scrolling while pressed
    QTimer FTimerZoomCount; // one zoom per 300 ms
    bool FMouseDownLeft = false;
    bool FPressCtl = false, FPressAlt = false, FPressSht = false;
    bool FShapeMoved = false;
    bool FHandleHeld = false;
    bool FGuideHeld = false;
    bool FRulerHeld = false;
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
