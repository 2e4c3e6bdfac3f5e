#pragma once
// TfrmSnapScreen: the full-screen window on which the user chooses what to
// capture. It shows the frozen screen, holds the keyboard and the pointer
// for as long as it is open, and forwards its input to a TSnapSession.

#include "capture/SnapSession.h"

#include <QTimer>
#include <QWidget>

class QEventLoop;

namespace varnoti {

class TfrmSnapScreen : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSnapScreen(TSnapSession& Session);
    // A window prepared ahead (its native window made, hidden), so that a
    // capture shows it at once; each Run(Session) lends it a session.
    TfrmSnapScreen();
    ~TfrmSnapScreen() override;

    // Shows the window over the whole desktop, takes the keyboard and the
    // pointer and returns once the session is taken or cancelled. Every grab
    // is released before it returns.
    bool Run();
    bool Run(TSnapSession& Session);
    // Whether this window holds the keyboard and the pointer.
    bool Grabbed() const { return FGrabbed; }

    QTimer Timer1;

protected:
    void paintEvent(QPaintEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void mouseDoubleClickEvent(QMouseEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;

private:
    QPoint DevicePoint(const QPointF& Global) const;
    bool TryGrab();
    void ReleaseGrab();
    void Changed();
    void Attach(TSnapSession& Session);
    // Schedules a repaint of a region given in screen pixels.
    void UpdateDevice(const QRegion& Device);

    TSnapSession* FSession = nullptr;
    bool FGrabbed = false;
    bool FKeyboardGrabbed = false;
    bool FMouseGrabbed = false;
    QEventLoop* FLoop = nullptr;
    // The session's frozen screen, sharing its pixels.
    QImage FFrozen;
    // Where the overlay was last painted, in screen pixels.
    QRegion FPainted;
};

} // namespace varnoti
