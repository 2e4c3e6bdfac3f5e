#include "objects/PenNib.h"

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
    const QPolygonF nib = NibOutline(M, Width);
    if (nib.size() < 3) return path; // a flat matrix has no area
    if (Line.size() == 1) {
        path.addPolygon(nib.translated(Line.first()));
        path.closeSubpath();
        return path;
    }
    for (qsizetype i = 1; i < Line.size(); ++i) {
        QPolygonF both = nib.translated(Line[i - 1]);
        both += nib.translated(Line[i]);
        path.addPolygon(ConvexHull(both));
        path.closeSubpath();
    }
    return path;
}

} // namespace varnoti
