/*
 * Draws a round angle dial and turns pointer positions into whole degrees. Presses and left-button
 * drags go through TurnTo, which uses AngleAt and calls OnChanged only when the angle actually
 * changed; SetAngle stores without calling it. paintEvent draws the face, the ticks and the hand
 * purely from FAngle, so every change ends with update().
 */
#include "app/AngleDial.h"

#include "base/Numbers.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace varnoti {

TAngleDial::TAngleDial(QWidget* Parent) : QWidget(Parent) {
    setMinimumSize(40, 40);
    setCursor(Qt::PointingHandCursor);
}

void TAngleDial::SetAngle(int Degrees) {
    // 360 is kept as 360 here, while AngleAt only yields 0..359, so a dial set to 360 jumps to 0
    // when dragged to the same spot.
    Degrees = std::clamp(Degrees, 0, 360);
    if (Degrees == FAngle) return;
    FAngle = Degrees;
    update();
}

int TAngleDial::AngleAt(QPointF P) const {
    const QPointF c(width() / 2.0, height() / 2.0);
    // dy is flipped because screen y grows downward; a point straight above the centre gives dx 0,
    // dy > 0, atan2 = pi/2, so 90 degrees.
    const double dx = P.x() - c.x(), dy = c.y() - P.y();
    // The centre itself has no direction, so the current angle stands.
    if (std::abs(dx) < 1e-9 && std::abs(dy) < 1e-9) return FAngle;
    int a = Round(std::atan2(dy, dx) * 180.0 / std::numbers::pi);
    // atan2 gives -180..180 degrees: -90 becomes 270. A value that rounds up to 360, e.g. 359.6,
    // is brought to 0 by the modulo.
    if (a < 0) a += 360;
    return a % 360;
}

void TAngleDial::TurnTo(QPointF P) {
    const int a = AngleAt(P);
    if (a == FAngle) return;
    FAngle = a;
    update();
    if (OnChanged) OnChanged(a);
}

void TAngleDial::mousePressEvent(QMouseEvent* E) {
    if (E->button() == Qt::LeftButton) TurnTo(E->position());
}

void TAngleDial::mouseMoveEvent(QMouseEvent* E) {
    if (E->buttons() & Qt::LeftButton) TurnTo(E->position());
}

void TAngleDial::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Four pixels less than the shorter side, leaving room for the rim pen and antialiasing.
    const double side = std::min(width(), height()) - 4.0;
    const QPointF c(width() / 2.0, height() / 2.0);
    const double r = side / 2.0;
    const QPalette& pal = palette();
    // Face with a soft rim.
    QRadialGradient face(c - QPointF(r / 3, r / 3), r * 1.6);
    face.setColorAt(0, pal.color(QPalette::Base).lighter(104));
    face.setColorAt(1, pal.color(QPalette::Button).darker(112));
    p.setBrush(face);
    p.setPen(QPen(pal.color(QPalette::Mid), 1.2));
    p.drawEllipse(c, r, r);
    // Ticks every 45 degrees, longer on the axes.
    p.setPen(QPen(pal.color(QPalette::Dark), 1.0));
    for (int a = 0; a < 360; a += 45) {
        const double t = a * std::numbers::pi / 180.0;
        // Ticks on the axes (0, 90, 180, 270) start at 0.72 r and the diagonal ones at 0.82 r, so
        // the axis ticks are longer.
        const double inner = r * (a % 90 == 0 ? 0.72 : 0.82);
        // The sine is negated for the same reason as in AngleAt, so the drawn angle matches the
        // angle picked by the pointer.
        p.drawLine(c + QPointF(std::cos(t) * inner, -std::sin(t) * inner),
                   c + QPointF(std::cos(t) * (r - 2), -std::sin(t) * (r - 2)));
    }
    // The hand.
    const double t = FAngle * std::numbers::pi / 180.0;
    const QPointF tip = c + QPointF(std::cos(t) * (r - 4), -std::sin(t) * (r - 4));
    const QColor hand = pal.color(QPalette::Highlight);
    p.setPen(QPen(hand, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, tip);
    p.setPen(Qt::NoPen);
    p.setBrush(hand);
    p.drawEllipse(tip, 3.2, 3.2);
    p.setBrush(pal.color(QPalette::Dark));
    p.drawEllipse(c, 2.5, 2.5);
}

} // namespace varnoti
