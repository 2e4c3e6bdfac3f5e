/*
 * Finds the picture area by object name and measures it in global coordinates, so the place
 * follows the window on screen.
 */
#include "app/DialogPlaces.h"

#include <QWidget>

namespace varnoti {

std::optional<QPoint> FirstDialogPlace(const QWidget* Window, int FromRight, int Below) {
    if (!Window) return std::nullopt;
    const auto* image = Window->findChild<QWidget*>(QStringLiteral("pnlImage"));
    if (!image) return std::nullopt;
    const QPoint topLeft = image->mapToGlobal(QPoint(0, 0));
    int right = topLeft.x() + image->width();
    if (const auto* panel = Window->findChild<QWidget*>(QStringLiteral("pnlRight"));
        panel && panel->isVisible())
        right = panel->mapToGlobal(QPoint(0, 0)).x();
    // With the area's left at 100, 800 wide, no right panel and FromRight 200: x is 700.
    return QPoint(right - FromRight, topLeft.y() + Below);
}

} // namespace varnoti
