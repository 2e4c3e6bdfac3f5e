#include "app/EditMenu.h"

#include <QMenu>
#include <QWidget>

namespace varnoti {

QMenu* WindowEditMenu(QWidget& Window) {
    QWidget* w = Window.window();
    if (auto* m = w->findChild<QMenu*>(QStringLiteral("pmEdit"), Qt::FindDirectChildrenOnly)) return m;
    auto* m = new QMenu(w);
    m->setObjectName(QStringLiteral("pmEdit"));
    return m;
}

} // namespace varnoti
