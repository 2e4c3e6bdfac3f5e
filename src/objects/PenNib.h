#pragma once
// A pen whose tip is the pen disc turned into an ellipse by a 2 x 2 matrix
// (a slanted calligraphic nib). The area such a nib sweeps along a line is
// the round pen's stroke along the line mapped through the inverse matrix,
// mapped back through the matrix; filled with the winding rule it paints
// each pixel once even where the stroke crosses itself.

#include <QPainterPath>
#include <QPolygonF>

namespace varnoti {

struct TNibMatrix {
    // Row-vector convention: (x, y) -> (x * M11 + y * M21, x * M12 + y * M22).
    double M11 = 1, M12 = 0, M21 = 0, M22 = 1;
};

// The nib outline for a pen of width Width (diameter of the untransformed
// disc), centred on the origin, counter-clockwise.
QPolygonF NibOutline(const TNibMatrix& M, double Width);

// The area the nib covers along the polyline (winding fill rule).
QPainterPath NibStrokePath(const QPolygonF& Line, const TNibMatrix& M, double Width);

// Convex hull of the points (counter-clockwise in y-down coordinates seen
// as a mathematical plane; the orientation is the same for every input).
QPolygonF ConvexHull(QPolygonF Points);

} // namespace varnoti
