#pragma once
// A round dial for an angle of 0..360 degrees: a line from the centre
// points along the angle (0 to the right, counter-clockwise as angles turn
// on screen). Pressing or dragging sets the angle toward the pointer.

#include <QWidget>

#include <functional>

namespace varnoti {

class TAngleDial : public QWidget {
    Q_OBJECT
public:
    explicit TAngleDial(QWidget* Parent = nullptr);

    int Angle() const { return FAngle; }
    // Sets the angle (held to 0..360) without telling OnChanged.
    void SetAngle(int Degrees);
    // The angle of a widget point seen from the dial's centre (0..359).
    int AngleAt(QPointF P) const;

    QSize sizeHint() const override { return QSize(56, 56); }

    // The user turned the dial.
    std::function<void(int Degrees)> OnChanged;

protected:
    void paintEvent(QPaintEvent* E) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;

private:
    void TurnTo(QPointF P);
    int FAngle = 0;
};

} // namespace varnoti
