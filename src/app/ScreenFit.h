#pragma once
// Keeping a window inside the screen it opens on: on a small screen, or one
// whose scale factor leaves few logical pixels, the window's wanted size and
// even its minimum size can be larger than the room there is.

#include <QMargins>
#include <QRect>

class QWidget;

namespace varnoti {

// The client rectangle of a window placed at Placed (client coordinates)
// with the window frame's margins Frame, on a screen whose free area is
// Available: the size is clamped so that client and frame fit, the position
// kept when they fit there, else moved inside.
QRect FitClientRect(QRect Placed, QMargins Frame, QRect Available);

// Fits W (its frame included: the known one, else a title bar and borders
// allowed for) into the
// available geometry of its screen, lowering its minimum size when that is
// larger than the room.
void FitWindowIntoScreen(QWidget* W);

} // namespace varnoti
