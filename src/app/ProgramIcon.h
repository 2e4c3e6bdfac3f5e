#pragma once
// The program's icon: the installed theme's when there is one, else the
// drawing built into the program.

#include <QIcon>

namespace varnoti {

QIcon ProgramIcon();

} // namespace varnoti
