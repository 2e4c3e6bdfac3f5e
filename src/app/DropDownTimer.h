#pragma once
// The thumbnail drop-downs of the property row (gradients, brush shapes) go
// away as soon as the pointer is over neither the property panel nor the
// list: a timer looks where the pointer is while the list shows.

#include <QPoint>
#include <QTimer>

#include <functional>
#include <initializer_list>

class QWidget;

namespace varnoti {

// True when Global (screen point) is over one of the visible widgets.
bool PointerOverAny(QPoint Global, std::initializer_list<const QWidget*> Widgets);

// Number of thumbnail columns of a list ListWidth wide with a scroll bar of
// ScrollBarWidth, thumbnails Step apart: never fewer than one.
int ThumbnailColumns(int ListWidth, int ScrollBarWidth, int Step);

class TDropDownTimer : public QObject {
    Q_OBJECT
public:
    // Hide is run once the pointer is away from List and Panel.
    TDropDownTimer(QWidget* List, QWidget* Panel, std::function<void()> Hide);
    void Start() { FTimer.start(); }
    void Stop() { FTimer.stop(); }
    bool Active() const { return FTimer.isActive(); }
    // One look with the pointer at Global (the timer looks at the cursor).
    void Tick(QPoint Global);
    static constexpr int kIntervalMs = 200;

private:
    QWidget* FList;
    QWidget* FPanel;
    std::function<void()> FHide;
    QTimer FTimer;
};

} // namespace varnoti
