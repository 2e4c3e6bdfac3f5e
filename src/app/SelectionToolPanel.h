#pragma once
// The selection tools' property panel pnlPropSelection0: the antialiasing
// box chkSelectionAntialiasing, the magic wand's tolerance
// (lblSelectionTolerance, editSelectionTolerance) and continuous box
// chkSelectionContinuous, and the feather button btnSelectionFeather.
//
// The boxes and the tolerance are settings of the current selection style,
// kept in "Selection.db" (row = style: cell 0 antialiasing, 1 tolerance,
// 2 continuous) and read by the selection tool for every new selection.
// The feather amount belongs to the current selection itself.

#include <QObject>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QSpinBox;
class QToolButton;
class QWidget;

namespace varnoti {

class TImageDraw;

class TSelectionToolPanel : public QObject {
    Q_OBJECT
public:
    // Builds the panel (hidden) as a child of Parent.
    explicit TSelectionToolPanel(QWidget* Parent);

    QWidget* Panel() const { return FPanel; }

    std::function<TImageDraw*()> Document;
    // The current tool is a selection tool; its style.
    std::function<bool()> SelectionTool;
    std::function<int()> Style;
    // Asks for a feather radius (0..200) starting at Initial; nothing when
    // cancelled. The default is the feather dialog.
    std::function<std::optional<int>(int Initial)> AskFeather;
    // The feather amount of the selection changed (after its undo step).
    std::function<void()> Changed;

    // Shows the panel for the styles that have settings (0 to 5, 9, 10),
    // the tolerance part for the magic wand only, and the current style's
    // values; the feather button follows the selection.
    void Refresh();
    // The feather button's command.
    void FeatherClicked();

private:
    void Store();

    QWidget* FPanel = nullptr;
    QCheckBox* chkSelectionAntialiasing = nullptr;
    QLabel* lblSelectionTolerance = nullptr;
    QSpinBox* editSelectionTolerance = nullptr;
    QCheckBox* chkSelectionContinuous = nullptr;
    QToolButton* btnSelectionFeather = nullptr;
    bool FPending = false;
};

// The feather dialog (frmFeatherAmount, editFeatherAmount 0..200); nothing
// when cancelled.
std::optional<int> AskFeatherAmount(QWidget* Parent, int Initial);

} // namespace varnoti
