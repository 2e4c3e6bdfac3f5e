#include "objects/PenNib.h"

#include <QPainterPathStroker>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace varnoti {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kNibSegments = 32;

double Cross(const QPointF& O, const QPointF& A, const QPointF& B) {
    return (A.x() - O.x()) * (B.y() - O.y()) - (A.y() - O.y()) * (B.x() - O.x());
}
} // namespace

QPolygonF NibOutline(const TNibMatrix& M, double Width) {
    QPolygonF out;
    const double r = Width / 2.0;
    out.reserve(kNibSegments);
    for (int i = 0; i < kNibSegments; ++i) {
        const double t = 2.0 * kPi * i / kNibSegments;
        const double x = r * std::cos(t), y = r * std::sin(t);
        out << QPointF(x * M.M11 + y * M.M21, x * M.M12 + y * M.M22);
    }
    // A matrix that mirrors turns the outline round; the hull puts it back.
    return ConvexHull(out);
}

QPolygonF ConvexHull(QPolygonF P) {
    std::sort(P.begin(), P.end(), [](const QPointF& a, const QPointF& b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    P.erase(std::unique(P.begin(), P.end()), P.end());
    if (P.size() < 3) return P;
    QPolygonF h(2 * P.size());
    qsizetype k = 0;
    for (qsizetype i = 0; i < P.size(); ++i) {
        while (k >= 2 && Cross(h[k - 2], h[k - 1], P[i]) <= 0) --k;
        h[k++] = P[i];
    }
    for (qsizetype i = P.size() - 2, t = k + 1; i >= 0; --i) {
        while (k >= t && Cross(h[k - 2], h[k - 1], P[i]) <= 0) --k;
        h[k++] = P[i];
    }
    h.resize(k - 1);
    return h;
}

QPainterPath NibStrokePath(const QPolygonF& Line, const TNibMatrix& M, double Width) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (Line.isEmpty()) return path;
    const QTransform t(M.M11, M.M12, M.M21, M.M22, 0, 0);
    bool invertible = false;
    const QTransform back = t.inverted(&invertible);
    if (invertible && std::abs(t.determinant()) > 1e-9) {
        // The nib is the pen disc mapped by the matrix, so the area it sweeps
        // is the round pen's stroke along the line mapped back, mapped by
        // the matrix: one outline, filled once.
        QPainterPath centre;
        centre.moveTo(back.map(Line.first()));
        for (qsizetype i = 1; i < Line.size(); ++i) centre.lineTo(back.map(Line[i]));
        QPainterPathStroker stroker;
        stroker.setWidth(Width);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        QPainterPath disc;
        if (Line.size() == 1) disc.addEllipse(centre.currentPosition(), Width / 2.0, Width / 2.0);
        path = t.map(Line.size() == 1 ? disc : stroker.createStroke(centre));
        path.setFillRule(Qt::WindingFill);
        return path;
    }
    // A flat matrix: the nib is a segment; sweep its hull along each piece.
    const QPolygonF nib = NibOutline(M, Width);
    if (nib.size() < 2) return path;
    for (qsizetype i = 0; i < Line.size(); ++i) {
        QPolygonF both = nib.translated(Line[i]);
        if (i > 0) both += nib.translated(Line[i - 1]);
        const QPolygonF hull = ConvexHull(both);
        if (hull.size() < 3) continue;
        path.addPolygon(hull);
        path.closeSubpath();
    }
    return path;
}

} // namespace varnoti
