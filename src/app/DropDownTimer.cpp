/*
 * A timer owned by the list polls the cursor every 200 ms; each tick stops it once the list is
 * hidden, and runs Hide once when the pointer is over neither list nor panel.
 */
#include "app/DropDownTimer.h"

#include <QCursor>
#include <QWidget>

#include <algorithm>

namespace varnoti {

bool PointerOverAny(QPoint Global, std::initializer_list<const QWidget*> Widgets) {
    for (const QWidget* w : Widgets)
        if (w && w->isVisible() && QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(Global)) return true;
    return false;
}

int ThumbnailColumns(int ListWidth, int ScrollBarWidth, int Step) {
    if (Step <= 0) return 1;
    // For example (300 - 17 - 5) / 64 gives 4; a list too narrow still gets 1.
    return std::max(1, (ListWidth - ScrollBarWidth - 5) / Step);
}

TDropDownTimer::TDropDownTimer(QWidget* List, QWidget* Panel, std::function<void()> Hide)
    : QObject(List), FList(List), FPanel(Panel), FHide(std::move(Hide)) {
    FTimer.setInterval(kIntervalMs);
    connect(&FTimer, &QTimer::timeout, this, [this] { Tick(QCursor::pos()); });
}

void TDropDownTimer::Tick(QPoint Global) {
    if (!FList->isVisible()) {
        FTimer.stop();
        return;
    }
    if (PointerOverAny(Global, {FList, FPanel})) return;
    FTimer.stop();
    if (FHide) FHide();
}

} // namespace varnoti
