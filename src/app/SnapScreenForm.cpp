#include "app/SnapScreenForm.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace varnoti {

namespace {
// The keyboard and pointer of the window, given back whatever ends the run.
class TGrabGuard {
public:
    explicit TGrabGuard(std::function<void()> Release) : FRelease(std::move(Release)) {}
    ~TGrabGuard() { FRelease(); }
    TGrabGuard(const TGrabGuard&) = delete;
    TGrabGuard& operator=(const TGrabGuard&) = delete;

private:
    std::function<void()> FRelease;
};
} // namespace

TfrmSnapScreen::TfrmSnapScreen() {
    setObjectName(QStringLiteral("frmSnapScreen"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint | Qt::Tool);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    Timer1.setInterval(333);
    connect(&Timer1, &QTimer::timeout, this, [this] {
        if (!FSession) return;
        FSession->Tick();
        Changed();
    });
    QScreen* s = QGuiApplication::primaryScreen();
    setGeometry(s ? s->virtualGeometry() : QRect(0, 0, 640, 480));
}

TfrmSnapScreen::TfrmSnapScreen(TSnapSession& Session) : TfrmSnapScreen() { Attach(Session); }

void TfrmSnapScreen::Attach(TSnapSession& Session) {
    FSession = &Session;
    FFrozen = Session.FrozenImage();
    FPainted = QRegion();
    update();
    setCursor(Session.Mode() == smPolygon || Session.Mode() == smFixRect ? Qt::CrossCursor : Qt::ArrowCursor);
    Session.MovePointer = [this](const QPoint& P) {
        if (!FSession) return;
        const qreal dpr = devicePixelRatioF();
        QCursor::setPos(screen(), QPoint(int(P.x() / dpr), int(P.y() / dpr)));
        FSession->MouseMove(P); // the move event follows; the session already knows
        Changed();
    };
}

TfrmSnapScreen::~TfrmSnapScreen() { ReleaseGrab(); }

QPoint TfrmSnapScreen::DevicePoint(const QPointF& Global) const {
    const qreal dpr = devicePixelRatioF();
    return QPoint(int(Global.x() * dpr), int(Global.y() * dpr));
}

bool TfrmSnapScreen::TryGrab() {
    QWindow* w = windowHandle();
    if (!w || !w->isExposed()) return false;
    if (!FKeyboardGrabbed) FKeyboardGrabbed = w->setKeyboardGrabEnabled(true);
    if (!FMouseGrabbed) FMouseGrabbed = w->setMouseGrabEnabled(true);
    FGrabbed = FKeyboardGrabbed && FMouseGrabbed;
    return FGrabbed;
}

void TfrmSnapScreen::ReleaseGrab() {
    if (QWindow* w = windowHandle()) {
        if (FKeyboardGrabbed) w->setKeyboardGrabEnabled(false);
        if (FMouseGrabbed) w->setMouseGrabEnabled(false);
    }
    FKeyboardGrabbed = FMouseGrabbed = FGrabbed = false;
}

bool TfrmSnapScreen::Run(TSnapSession& Session) {
    Attach(Session);
    return Run();
}

bool TfrmSnapScreen::Run() {
    if (!FSession) return false;
    TSnapSession& session = *FSession;
    QScreen* s = QGuiApplication::primaryScreen();
    const QRect desktop = s ? s->virtualGeometry() : QRect(0, 0, 640, 480);
    if (geometry() != desktop) setGeometry(desktop);
    const QPoint start = DevicePoint(QCursor::pos());
    session.Start(start);
    if (session.Mode() == smWindow) Timer1.start();
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    FLoop = &loop;
    TGrabGuard guard([this, &session] {
        Timer1.stop();
        ReleaseGrab();
        FLoop = nullptr;
        hide();
        // The session is the caller's: nothing of it is kept.
        session.MovePointer = nullptr;
        FSession = nullptr;
        FFrozen = QImage();
    });
    // The server refuses a grab until the window is on the screen; a
    // pointer held by another program may also keep it a little while.
    QTimer grabber;
    grabber.setInterval(20);
    int tries = 0;
    connect(&grabber, &QTimer::timeout, this, [&] {
        if (TryGrab() || ++tries > 150) grabber.stop();
    });
    // The first try at once: the window of a prepared picker is mapped
    // quickly.
    QTimer::singleShot(0, &grabber, [&] {
        if (TryGrab()) grabber.stop();
    });
    grabber.start();
    if (session.State() == TSnapSession::TState::Running) loop.exec();
    return session.State() == TSnapSession::TState::Taken;
}

void TfrmSnapScreen::Changed() {
    if (!FSession || FSession->State() != TSnapSession::TState::Running) {
        if (FLoop) FLoop->quit();
        return;
    }
    // Only what the overlay covered and covers now is painted again: a
    // whole screen each move would miss the display's frames on large
    // screens.
    const QRegion now = FSession->OverlayRegion();
    UpdateDevice(FPainted + now);
    FPainted = now;
}

void TfrmSnapScreen::UpdateDevice(const QRegion& Device) {
    const qreal dpr = devicePixelRatioF();
    if (dpr == 1.0) return update(Device);
    QRegion logical;
    for (const QRect& r : Device) {
        const QRectF f(r.x() / dpr, r.y() / dpr, r.width() / dpr, r.height() / dpr);
        logical += f.toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    update(logical);
}

void TfrmSnapScreen::paintEvent(QPaintEvent* E) {
    QPainter p(this);
    if (!FSession || FFrozen.isNull()) return p.fillRect(rect(), Qt::black);
    const qreal dpr = devicePixelRatioF();
    // The frozen screen under the parts to paint, then the overlay over it
    // in screen pixels.
    const QRect shown(QPoint(0, 0), QSizeF(FFrozen.width() / dpr, FFrozen.height() / dpr).toSize());
    for (const QRect& r : E->region()) {
        if (!shown.contains(r)) p.fillRect(r, Qt::black);
        const QRect in = r.intersected(shown);
        if (in.isEmpty()) continue;
        p.drawImage(QRectF(in), FFrozen, QRectF(in.x() * dpr, in.y() * dpr, in.width() * dpr, in.height() * dpr));
    }
    p.setClipRect(shown, Qt::IntersectClip);
    p.scale(1 / dpr, 1 / dpr);
    FSession->Paint(p);
    // Also what a paint without a change before it drew (the first one).
    FPainted += FSession->OverlayRegion();
}

void TfrmSnapScreen::mouseMoveEvent(QMouseEvent* E) {
    if (!FSession) return;
    FSession->MouseMove(DevicePoint(E->globalPosition()));
    Changed();
}

void TfrmSnapScreen::mousePressEvent(QMouseEvent* E) {
    if (!FSession) return;
    if (E->button() != Qt::RightButton) FSession->ButtonDown(DevicePoint(E->globalPosition()));
    Changed();
}

void TfrmSnapScreen::mouseReleaseEvent(QMouseEvent* E) {
    if (!FSession) return;
    if (E->button() == Qt::RightButton) FSession->RightButtonUp();
    Changed();
}

void TfrmSnapScreen::mouseDoubleClickEvent(QMouseEvent* E) {
    if (!FSession) return;
    // A double click stands for its second press in every other mode.
    if (E->button() == Qt::LeftButton && FSession->Mode() == smPolygon)
        FSession->DoubleClick(DevicePoint(E->globalPosition()));
    else if (E->button() != Qt::RightButton)
        FSession->ButtonDown(DevicePoint(E->globalPosition()));
    Changed();
}

void TfrmSnapScreen::keyPressEvent(QKeyEvent* E) {
    if (!FSession || !FSession->Key(E->key())) {
        QWidget::keyPressEvent(E);
        return;
    }
    Changed();
}

} // namespace varnoti
