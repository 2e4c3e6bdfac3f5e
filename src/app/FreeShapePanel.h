#pragma once
// The node buttons of a selected pen-tool path (pnlPropFreeShape): node
// insertion mode, deleting, closing and breaking nodes, retracting tangents,
// smooth or corner nodes, and the three editing modes (box, nodes, skew).
// The panel shows when exactly one path is selected.
//
// It fits the room the property row keeps for the other tools: pictures
// only, in two lines of three. The four node buttons stand alone; the three
// node kinds (sbFreeShapeHideTangent, sbFreeShapeSetCommonTangent,
// sbFreeShapeSetSingleTangent) and the three editing modes
// (sbFreeShapeControlMode1, 2 and 4) are the items of two drop-down buttons
// (sbFreeShapeNodeKind, sbFreeShapeControlMode), the latter showing the
// current mode. The buttons carry their commands in their hints; the
// items show their captions.

#include <QObject>

#include <functional>

class QAction;
class QIcon;
class QMenu;
class QToolButton;
class QWidget;

namespace varnoti {

class TImageDraw;

class TFreeShapePanel : public QObject {
    Q_OBJECT
public:
    explicit TFreeShapePanel(QWidget* Parent);

    QWidget* Panel() const { return FPanel; }

    std::function<TImageDraw*()> Document;
    // After a button changed the document (the window refreshes its undo buttons).
    std::function<void()> OnChanged;

    // Shows the panel for one selected path and sets its buttons' states.
    void Refresh();

private:
    // Theme names the icon theme's picture; Sign is drawn without one.
    QToolButton* Button(const char* Name, const QString& Text, bool Checkable, const char* Theme,
                        const QString& Sign);
    // A drop-down button of Menu's items.
    QToolButton* DropDown(const char* Name, const QString& Text, QMenu* Menu);
    QAction* Item(QMenu* Menu, const char* Name, const QString& Text, const char* Theme, const QString& Sign);
    // Runs an edit; Changed tells whether to draw and leave an undo step.
    void Apply(const std::function<bool(TImageDraw&)>& Edit);

    QWidget* FPanel = nullptr;
    QToolButton* sbFreeShapeAddNode = nullptr;
    QToolButton* sbFreeShapeDeleteNode = nullptr;
    QToolButton* sbFreeShapeCloseShape = nullptr;
    QToolButton* sbFreeShapeBreakNode = nullptr;
    QToolButton* sbFreeShapeNodeKind = nullptr;
    QToolButton* sbFreeShapeControlMode = nullptr;
    QAction* sbFreeShapeHideTangent = nullptr;
    QAction* sbFreeShapeSetCommonTangent = nullptr;
    QAction* sbFreeShapeSetSingleTangent = nullptr;
    QAction* sbFreeShapeControlModes[3] = {};
    bool FPending = false;
};

} // namespace varnoti
