#pragma once
// Where the floating effect dialogs open the first time in a run: over the
// right part of the picture, measured from the window's picture area
// ("pnlImage") so they keep their place whatever the window's size. Later
// openings use the place the dialog was last closed at.

#include <QPoint>

#include <optional>

class QWidget;

namespace varnoti {

// Distances of the first places: left of the picture area's right edge, and
// below its top.
constexpr int TransformDialogFromRight = 200;
constexpr int FramesDialogFromRight = 413;
constexpr int EffectDialogBelow = 55;

// In global coordinates: the right edge of Window's picture area (the left
// edge of "pnlRight" when that panel shows) minus FromRight, and the area's
// top plus Below. None when Window has no picture area.
std::optional<QPoint> FirstDialogPlace(const QWidget* Window, int FromRight, int Below);

} // namespace varnoti
