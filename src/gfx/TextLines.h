#pragma once
// Where a horizontal text path breaks its lines: the lines TextPath draws
// for a string laid out at a width, trailing spaces dropped. Edit fields
// that show the same text use it to break alike.

#include "gfx/Painter.h"

#include <QString>

#include <vector>

namespace varnoti {

// One entry per drawn line, paragraphs included (an empty paragraph gives
// an empty line). A width of 0 or less breaks at the paragraphs only.
std::vector<QString> TextPathLines(const QString& text, const TTextFormat32& format, double width);

} // namespace varnoti
