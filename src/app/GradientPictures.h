#pragma once
// Pictures of gradients for the gradient tool's panel and the gradient
// editor: strips, thumbnails and the shape buttons' icons.

#include "effects/GradientStops.h"

#include <QImage>
#include <QSize>

namespace varnoti {

// What lies under a translucent gradient in its picture.
enum class TGradientBackdrop { White, Chequer };

// The stops from left to right over the whole width of a Size picture.
QImage GradientStripImage(const TGradientColorStops& Stops, QSize Size, TGradientBackdrop Backdrop);
// A catalogue thumbnail: Side x Side, framed in black, with an inner frame
// black when Chosen and white otherwise, the gradient inside from 2 to
// Side - 2 both ways.
QImage GradientThumbnail(const TGradientColorStops& Stops, int Side, bool Chosen);
// Icon of a gradient shape (black to white from the centre or the left).
QImage GradientModeIcon(int Mode, int Side);

} // namespace varnoti
