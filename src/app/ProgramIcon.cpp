/*
 * Program icon from the theme, else the drawing built into the resources.
 */
#include "app/ProgramIcon.h"

static void InitIconResource() { Q_INIT_RESOURCE(app); }

namespace varnoti {

QIcon ProgramIcon() {
    InitIconResource();
    return QIcon::fromTheme(QStringLiteral("com.quorval.varnoti"), QIcon(QStringLiteral(":/icons/varnoti.svg")));
}

} // namespace varnoti
