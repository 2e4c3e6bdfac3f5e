#pragma once
// Text of text objects laid out as glyph outlines. Horizontal text uses the
// painter's line layout; vertical text is our own column layout: columns
// run top to bottom and follow each other right to left, CJK characters
// stand upright one below the other, runs of other scripts (Latin, digits)
// are turned a quarter clockwise so that they read downwards, as in the
// usual vertical layout of Chinese and Japanese.

#include "gfx/Painter.h"

#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <vector>

namespace varnoti {

// Whether a character stands upright in a vertical column.
bool IsUprightInVertical(char32_t Ch);

// One placed piece of a vertical layout: an upright character or a turned
// run, with the cell it occupies (layout coordinates).
struct TVerticalItem {
    QString Text;
    QRectF Box;
    bool Turned = false;
    int Column = 0; // 0 = the first (rightmost) column
};

// The pieces of Text laid out vertically in Layout with the format's font
// and alignments: Alignment along each column (near = top), LineAlignment
// across the columns (near = the right edge).
std::vector<TVerticalItem> VerticalLayout(const QString& Text, const TTextFormat32& Format, const QRectF& Layout);

// The glyph outlines of Text laid out in Layout (horizontal or vertical as
// the format says), winding fill rule.
QPainterPath LayoutTextPath(const QString& Text, const TTextFormat32& Format, const QRectF& Layout);

} // namespace varnoti
