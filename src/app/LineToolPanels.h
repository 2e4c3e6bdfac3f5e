#pragma once
// The property panels of the line tools: pnlPropArrow (sbArrow0..sbArrow2:
// triangle, notched and chevron heads) for the arrow tool, and
// pnlPropPencil (chkPencilEditable, chkPencilDebounce) for the pencil
// stroke tool. An arrow type goes into the arrow's preset row, onto the
// selected arrows and leaves an undo step; the pencil options live in the
// configuration (row 1 cells 12 and 20) and in the document.

#include "app/PropertyControls.h"
#include "objects/DocumentTypes.h"

#include <QObject>

#include <functional>

class QCheckBox;
class QToolButton;
class QWidget;

namespace varnoti {

class TImageDraw;

class TLineToolPanels : public QObject {
    Q_OBJECT
public:
    // Builds both panels (hidden) as children of Parent.
    explicit TLineToolPanels(QWidget* Parent);

    QWidget* ArrowPanel() const { return FArrowPanel; }
    QWidget* PencilPanel() const { return FPencilPanel; }

    std::function<TImageDraw*()> Document;
    std::function<TShapeType()> Tool;
    // The window's fields (FShapeArrowType); may be unset.
    std::function<TToolValues*()> Values;

    // A new document takes the pencil options of the configuration.
    void DocumentChanged(TImageDraw* Doc);
    // The controls show the current tool's arrow type and the options.
    void Refresh();

    int ArrowType() const { return FShapeArrowType; }

private:
    void ArrowClicked(int Type);
    void EditableToggled(bool On);
    void DebounceToggled(bool On);

    QWidget* FArrowPanel = nullptr;
    QWidget* FPencilPanel = nullptr;
    QToolButton* FArrow[3] = {};
    QCheckBox* chkPencilEditable = nullptr;
    QCheckBox* chkPencilDebounce = nullptr;
    int FShapeArrowType = 0;
    bool FPending = false;
};

// The pencil options of the configuration (true when unset).
bool ConfigPencilEditable();
bool ConfigPencilDebounce();

} // namespace varnoti
