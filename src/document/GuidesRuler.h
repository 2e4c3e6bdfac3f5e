#pragma once
// Guides and the measuring ruler of a document: the stored forms of their
// property cells and the ruler's length and angle. The operations that
// change them are TImageDraw's (GuidesRuler.cpp).

#include <QPoint>
#include <QString>

#include <vector>

namespace varnoti {

class TRow;

// Stored positions beyond this distance from the picture's origin are not
// taken from a file (they could never be shown, and scaling them to the
// screen would leave the integer range).
constexpr int GuidePositionLimit = 1000000;
// A stored guide list keeps at most this many positions per direction.
constexpr int GuideCountLimit = 1000;

// Positions joined by '.' (property cells 18 and 19).
QString GuidesCellText(const TRow& Guides);
// The ruler cell (17): "-1" (enabled) and the two ends joined by '.', or
// empty without a ruler.
QString RulerCellText(bool Enabled, QPoint P1, QPoint P2);

// What a stored guide cell holds: the distinct positions in stored order;
// parts that are not integers or lie beyond GuidePositionLimit are skipped,
// and only the first GuideCountLimit positions are kept (Truncated tells).
std::vector<int> ParseGuidesCell(const QString& Text, bool* Truncated = nullptr);
// A stored ruler cell: true with the ends when its flag is true (any
// non-zero number: files carry "-1", some "1") and all five parts are
// integers within the limit.
bool ParseRulerCell(const QString& Text, QPoint& P1, QPoint& P2);

// Length in picture pixels and angle in degrees of the segment P1 -> P2;
// a positive angle turns counter-clockwise on screen (y grows downwards),
// in (-180, 180]. A zero-length segment has angle 0.
struct TRulerMeasure {
    double Length = 0;
    double Angle = 0;
};
TRulerMeasure MeasureRuler(QPoint P1, QPoint P2);

} // namespace varnoti
