#pragma once
// The property panel of the brush and the clone stamp, pnlPropBrush: the
// diameter (editBrushDiameter), the flow (editBrushFlow, 0..100 %), the
// brush shape list (sbBrushList) and the chosen shape's picture (imgBrush).
// The diameter and flow live in the tool's default row (cells 18 and 40),
// the chosen shape in the configuration, row 1 cell 22.

#include "app/PropertyControls.h"
#include "objects/DocumentTypes.h"

#include <QObject>

#include <functional>
#include <vector>

class QAction;
class QLabel;
class QSpinBox;
class QToolButton;
class QWidget;

namespace varnoti {

class TDataTable;
class TDropDownTimer;
class TImageDraw;

// The brush catalogue the brush and the clone stamp take their shapes and
// spacing from (null until one is loaded). The window's catalogue loader
// hands it over; it must outlive its use.
const TDataTable* BrushCatalogue();
void SetBrushCatalogue(const TDataTable* Catalogue);
// The chosen brush shape: configuration row 1 cell 22, within the
// catalogue's rows (0 without a catalogue or a number there).
int BrushIndex();

class TBrushToolPanel : public QObject {
    Q_OBJECT
public:
    // Builds the panel (hidden) as a child of Parent.
    explicit TBrushToolPanel(QWidget* Parent);

    QWidget* Panel() const { return FPanel; }
    // The boxes show the current tool's values.
    void Refresh();
    // The pointer-away timer of the brush list.
    TDropDownTimer* BrushListTimer() const { return FListTimer; }

    std::function<TImageDraw*()> Document;
    std::function<TShapeType()> Tool;
    // The window's fields (FShapeOutWidth); may be unset.
    std::function<TToolValues*()> Values;

private:
    void DiameterChanged(int V);
    void FlowChanged(int V);
    void FillBrushList();
    void ChooseBrush(int Index);
    void ShowBrush();

    QWidget* FPanel = nullptr;
    QSpinBox* editBrushDiameter = nullptr;
    QSpinBox* editBrushFlow = nullptr;
    QToolButton* sbBrushList = nullptr;
    QLabel* imgBrush = nullptr;
    // The list's items, built for FListCatalogue; FListChosen is marked.
    std::vector<QAction*> FBrushItems;
    const TDataTable* FListCatalogue = nullptr;
    int FListChosen = -1;
    TDropDownTimer* FListTimer = nullptr;
    bool FPending = false;
};

} // namespace varnoti
