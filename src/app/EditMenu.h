#pragma once
// The window's edit pop-up menu ("pmEdit"): one menu that the clipboard,
// selection and guide commands each add their items to. It opens on a right
// click in the picture (the window's pointer routing).

class QMenu;
class QWidget;

namespace varnoti {

// The window's edit menu, made on first use.
QMenu* WindowEditMenu(QWidget& Window);

} // namespace varnoti
