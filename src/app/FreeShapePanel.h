#pragma once
// The node buttons of a selected pen-tool path (pnlPropFreeShape): node
// insertion mode, deleting, closing and breaking nodes, retracting tangents,
// smooth or corner nodes, and the three editing modes (box, nodes, skew).
// The panel shows when exactly one path is selected.

#include <QObject>

#include <functional>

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
    QToolButton* Button(const char* Name, const QString& Text, bool Checkable);
    // Runs an edit; Changed tells whether to draw and leave an undo step.
    void Apply(const std::function<bool(TImageDraw&)>& Edit);

    QWidget* FPanel = nullptr;
    QToolButton* sbFreeShapeAddNode = nullptr;
    QToolButton* sbFreeShapeDeleteNode = nullptr;
    QToolButton* sbFreeShapeCloseShape = nullptr;
    QToolButton* sbFreeShapeBreakNode = nullptr;
    QToolButton* sbFreeShapeHideTangent = nullptr;
    QToolButton* sbFreeShapeSetCommonTangent = nullptr;
    QToolButton* sbFreeShapeSetSingleTangent = nullptr;
    QToolButton* sbFreeShapeControlMode[3] = {};
    bool FPending = false;
};

} // namespace varnoti
