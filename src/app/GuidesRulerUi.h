#pragma once
// The window's side of guides and the ruler: the edit pop-up's guides menu
// (add a horizontal or vertical guide where the right press was, clear,
// lock), the ruler panel with its clear button, and the ruler's length and
// angle in the status bar.

#include "objects/DocumentTypes.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class QLabel;
class QMenu;
class QToolButton;
class QWidget;

namespace varnoti {

class TImageDraw;

// Status bar text of a ruler from P1 to P2: length in picture pixels and
// angle in degrees (counter-clockwise positive), one decimal each; empty
// without a ruler.
QString RulerStatusText(bool Enabled, int X1, int Y1, int X2, int Y2);

class TGuidesRulerUi : public QObject {
    Q_OBJECT
public:
    // Window owns the menus; the ruler panel goes into PropsBody's layout;
    // Status is the status bar label that shows the ruler.
    TGuidesRulerUi(QWidget* Window, QWidget* PropsBody, QLabel* Status);

    std::function<TImageDraw*()> Document;
    std::function<TShapeType()> Tool;
    // Picture point of the press that opened the pop-up.
    std::function<QPoint()> PressPoint;

    // A document was opened: its ruler reports here, its guides lock as
    // configured (row 1 cell 19).
    void DocumentChanged(TImageDraw* Doc);
    // The edit pop-up after a right click at Global (screen) when it has
    // something to offer; true when it was shown.
    bool Popup(QPoint Global);
    // Whether the guides menu is offered now: no object selected, no crop
    // frame and no selection.
    bool GuidesOffered() const;
    // Idle refresh: the ruler panel shows with a ruler or the ruler tool.
    void Refresh();

    QMenu* EditMenu() const { return pmEdit; }
    QMenu* GuidesMenu() const { return muGuides; }

private:
    void AddGuide(bool Horizontal);
    void Redraw();

    QMenu* pmEdit = nullptr;
    QMenu* muGuides = nullptr;
    QWidget* pnlPropRuler = nullptr;
    QToolButton* btnRulerClear = nullptr;
    QLabel* FStatus = nullptr;
};

} // namespace varnoti
