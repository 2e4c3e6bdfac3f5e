#include "app/ScreenFit.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace varnoti {

QRect FitClientRect(QRect Placed, QMargins Frame, QRect Available) {
    const int fl = std::max(0, Frame.left()), ft = std::max(0, Frame.top());
    const int fr = std::max(0, Frame.right()), fb = std::max(0, Frame.bottom());
    const int w = std::clamp(Placed.width(), 1, std::max(1, Available.width() - fl - fr));
    const int h = std::clamp(Placed.height(), 1, std::max(1, Available.height() - ft - fb));
    // The end first, then the start: when nothing fits the top-left wins
    // (the title bar stays reachable).
    int x = std::min(Placed.x(), Available.x() + Available.width() - fr - w);
    int y = std::min(Placed.y(), Available.y() + Available.height() - fb - h);
    x = std::max(x, Available.x() + fl);
    y = std::max(y, Available.y() + ft);
    return QRect(x, y, w, h);
}

void FitWindowIntoScreen(QWidget* W) {
    if (!W) return;
    const QScreen* s = W->screen();
    if (!s) return;
    const QRect avail = s->availableGeometry();
    // Until the window manager has framed the window its frame is not
    // known: a title bar and thin borders are allowed for.
    const QRect g = W->geometry(), f = W->frameGeometry();
    QMargins frame(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    if (frame.isNull() && !W->isWindow()) frame = QMargins();
    else if (frame.isNull() && !(W->windowFlags() & Qt::FramelessWindowHint)) {
        const int border = 4;
        const int title = W->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, W);
        frame = QMargins(border, title + border, border, border);
    }
    const QSize room(std::max(1, avail.width() - frame.left() - frame.right()),
                     std::max(1, avail.height() - frame.top() - frame.bottom()));
    const QSize minimum = W->minimumSize();
    if (minimum.width() > room.width() || minimum.height() > room.height())
        W->setMinimumSize(std::min(minimum.width(), room.width()), std::min(minimum.height(), room.height()));
    const QRect fitted = FitClientRect(g, frame, avail);
    if (fitted.size() != W->size()) W->resize(fitted.size());
    // An unplaced hidden window is placed by the window system.
    if (fitted.topLeft() != g.topLeft() && (W->isVisible() || W->testAttribute(Qt::WA_Moved)))
        W->move(W->pos() + (fitted.topLeft() - g.topLeft()));
}

} // namespace varnoti
