#pragma once
// The fill tool's property panel pnlPropFill: lblFillTolerance and the
// tolerance box editFillTolerance (0..255). The tolerance lives in the
// configuration, row 1 cell 14; the fill tool reads it for every click.

#include <QObject>

class QSpinBox;
class QWidget;

namespace varnoti {

class TFillToolPanel : public QObject {
    Q_OBJECT
public:
    // Builds the panel (hidden) as a child of Parent.
    explicit TFillToolPanel(QWidget* Parent);

    QWidget* Panel() const { return FPanel; }
    // The box shows the configuration's tolerance.
    void Refresh();

private:
    QWidget* FPanel = nullptr;
    QSpinBox* editFillTolerance = nullptr;
    bool FPending = false;
};

// The fill tolerance of the configuration, 0..255 (0 when unset or not a
// number).
int ConfigFillTolerance();

} // namespace varnoti
