/*
 * Lays out items left to right in lines that wrap at the available width, with FHSpacing between
 * items and FVSpacing between lines. setGeometry and heightForWidth both use DoLayout, which
 * places the items only when applying. The height reported for a width is therefore the height
 * used when the items are placed. Items that report empty are skipped everywhere and take no
 * spacing. The layout owns its items and deletes them when it is destroyed.
 */
#include "app/FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace varnoti {

TFlowLayout::TFlowLayout(QWidget* Parent, int HSpacing, int VSpacing)
    : QLayout(Parent), FHSpacing(HSpacing), FVSpacing(VSpacing) {}

TFlowLayout::~TFlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void TFlowLayout::addItem(QLayoutItem* Item) { FItems.append(Item); }

QLayoutItem* TFlowLayout::itemAt(int Index) const {
    return Index >= 0 && Index < FItems.size() ? FItems.at(Index) : nullptr;
}

QLayoutItem* TFlowLayout::takeAt(int Index) {
    return Index >= 0 && Index < FItems.size() ? FItems.takeAt(Index) : nullptr;
}

int TFlowLayout::heightForWidth(int Width) const { return DoLayout(QRect(0, 0, Width, 0), false); }

QSize TFlowLayout::sizeHint() const {
    // Everything on one line.
    int w = 0, h = 0, n = 0;
    for (const QLayoutItem* item : FItems) {
        if (item->isEmpty()) continue;
        const QSize s = item->sizeHint();
        w += s.width() + (n++ > 0 ? FHSpacing : 0);
        h = std::max(h, s.height());
    }
    const QMargins m = contentsMargins();
    return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
}

QSize TFlowLayout::minimumSize() const {
    // The widest single item: narrower than that cannot be laid out.
    QSize s;
    for (const QLayoutItem* item : FItems)
        if (!item->isEmpty()) s = s.expandedTo(item->minimumSize().expandedTo(item->sizeHint()));
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void TFlowLayout::setGeometry(const QRect& Rect) {
    QLayout::setGeometry(Rect);
    DoLayout(Rect, true);
}

int TFlowLayout::DoLayout(const QRect& Rect, bool Apply) const {
    const QMargins m = contentsMargins();
    const QRect area = Rect.marginsRemoved(m);
    int x = area.x(), y = area.y(), lineHeight = 0;
    bool lineEmpty = true;
    for (QLayoutItem* item : FItems) {
        if (item->isEmpty()) continue;
        const QSize s = item->sizeHint();
        // An item wraps only when its line already holds one, so an item wider than the area gets
        // a line to itself. Example: with area width 100 and spacing 4, an item 60 wide ends at x
        // 64, and a second item 50 wide would end at 114, so it starts the next line.
        if (!lineEmpty && x + s.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + FVSpacing;
            lineHeight = 0;
        }
        if (Apply) item->setGeometry(QRect(QPoint(x, y), s));
        x += s.width() + FHSpacing;
        lineHeight = std::max(lineHeight, s.height());
        lineEmpty = false;
    }
    return y + lineHeight - Rect.y() + m.bottom();
}

} // namespace varnoti
