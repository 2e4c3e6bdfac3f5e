/*
 * Shows and edits the fill tool's tolerance, which is kept in configuration row 1, cell 14.
 * ConfigFillTolerance reads the stored value and clamps it to 0..255. The constructor builds the
 * hidden label-and-spin-box panel, and Refresh copies the stored value into the box. FPending is
 * raised while Refresh writes the box, so the box's change handler does not write the same value
 * back into the configuration.
 */
#include "app/FillToolPanel.h"

#include "app/WindowTexts.h"
#include "app/Language.h"
#include "app/Global.h"
#include "tables/RowCells.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>

namespace varnoti {

namespace {
constexpr int kToleranceCell = 14;
constexpr int kDefaultTolerance = 0;
} // namespace

int ConfigFillTolerance() {
    const TCell* c = ConfigTable ? ConfigCell(1, kToleranceCell) : nullptr;
    int v = kDefaultTolerance;
    if (!c || !TryCellInt(c, v)) v = kDefaultTolerance;
    // A stored 300 comes back as 255 and a stored -5 as 0, which matches the spin box's range.
    return std::clamp(v, 0, 255);
}

TFillToolPanel::TFillToolPanel(QWidget* Parent) : QObject(Parent) {
    FPanel = new QWidget(Parent);
    FPanel->setObjectName(QStringLiteral("pnlPropFill"));
    auto* l = new QHBoxLayout(FPanel);
    l->setContentsMargins(0, 0, 0, 0);
    auto* lbl = new QLabel(LangText(kWindowTextSection, 97, true), FPanel); // "Tolerance"
    lbl->setObjectName(QStringLiteral("lblFillTolerance"));
    editFillTolerance = new QSpinBox(FPanel);
    editFillTolerance->setObjectName(QStringLiteral("editFillTolerance"));
    editFillTolerance->setRange(0, 255);
    lbl->setBuddy(editFillTolerance);
    l->addWidget(lbl);
    l->addWidget(editFillTolerance);
    connect(editFillTolerance, &QSpinBox::valueChanged, this, [this](int V) {
        if (FPending) return;
        if (TCell* c = ConfigTable ? ConfigCell(1, kToleranceCell) : nullptr) c->SetValue(V);
    });
    FPanel->setVisible(false);
    Refresh();
}

void TFillToolPanel::Refresh() {
    FPending = true;
    editFillTolerance->setValue(ConfigFillTolerance());
    FPending = false;
}

} // namespace varnoti
