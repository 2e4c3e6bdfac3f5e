/*
 * Ties colour buttons to a screen colour pick offered by whichever capture tool has stored a
 * picker in a function-local slot, and implements the small pick window. AddScreenColorPick gives
 * a button a menu action; the action calls OnStartPickColor, which passes the button's object name
 * and the Done callback to the picker. TfrmShowColor is given a frozen image of the screen. Begin
 * places it beside the pointer and grabs mouse and keyboard. PointerAt reads the pixel under the
 * pointer and moves the window along. Finish, reached from a mouse release or Enter or Escape,
 * releases the grabs, hides the window and emits Finished once.
 */
#include "app/ScreenColorPick.h"

#include "app/Language.h"
#include "capture/ColorCodes.h"

#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <memory>

namespace varnoti {

namespace {

// Empty until SetScreenColorPicker gives it a picker; ScreenColorPickAvailable tests exactly this.
TScreenColorPicker& Picker() {
    static TScreenColorPicker p;
    return p;
}

// paintEvent lays out within this size: the swatch at x 1 to 15, a divider at x 16, and the text
// from x 19.
constexpr int kWindowWidth = 101;
constexpr int kWindowHeight = 16;

} // namespace

// Exact, case-sensitive match; the cl and cb names of the outline and fill colours share sources 1
// and 2.
int PickColorSourceOf(const QString& Name) {
    static const struct {
        const char* Name;
        int Source;
    } sources[] = {{"clColor", 1},
                   {"cbColor", 1}, // the outline colour button of the property row
                   {"clFillColor", 2},
                   {"cbFillColor", 2},
                   {"clFontColor", 3},
                   {"cbDrawEffectBrushColor", 4},
                   {"clGradientForeColor", 5},
                   {"clGradientBackColor", 6},
                   {"cbNewColor", 7},
                   {"cbCanvasColor", 8},
                   {"clWMTransColor", 9},
                   {"clFontStrokeColor", 10},
                   {"clShadowColor", 11},
                   {"cbPointColor", 12},
                   {"clPointColor", 13},
                   {"clHatchForeColor", 14},
                   {"clHatchBackColor", 15},
                   {"muTrayColorPicker", 99}};
    for (const auto& s : sources)
        if (Name == QLatin1String(s.Name)) return s.Source;
    return 0;
}

// Example: pointer (1900, 500), window 101 x 16, screen 1920 x 1080 at the origin. 1900 + 20 + 101
// = 2021 passes the right edge, so x = 1900 - 101 - 20 = 1779, and y stays 500.
QPoint ShowColorPlace(const QPoint& Pointer, const QSize& Window, const QRect& Screen) {
    int x = Pointer.x() + 20;
    if (x + Window.width() > Screen.x() + Screen.width()) x = Pointer.x() - Window.width() - 20;
    int y = Pointer.y();
    if (y + Window.height() > Screen.y() + Screen.height()) y = Pointer.y() - Window.height();
    return QPoint(x, y);
}

void SetScreenColorPicker(TScreenColorPicker P) {
    Picker() = std::move(P);
}

bool ScreenColorPickAvailable() {
    return static_cast<bool>(Picker());
}

void OnStartPickColor(const QObject* Sender, TPickColorDone Done) {
    if (!Picker()) return;
    // A copy: the pick may replace the picker (the capture tool going).
    const TScreenColorPicker p = Picker();
    // A null Sender gives the picker an empty source name.
    p(Sender ? Sender->objectName() : QString(), std::move(Done));
}

QAction* AddScreenColorPick(QAbstractButton* Button, TPickColorDone Done) {
    // Parented to the button, so the action goes when the button does.
    auto* a = new QAction(LangTextOr(7, 19, "Screen Colour Picker"), Button);
    a->setObjectName(Button->objectName() + QStringLiteral("PickScreen"));
    a->setVisible(ScreenColorPickAvailable());
    QObject::connect(a, &QAction::triggered, Button, [Button, Done] { OnStartPickColor(Button, Done); });
    // A tool button keeps its own click. Its existing menu is reused, or one is made and opened
    // from the arrow of MenuButtonPopup.
    if (auto* tb = qobject_cast<QToolButton*>(Button)) {
        QMenu* m = tb->menu();
        if (!m) {
            m = new QMenu(tb);
            m->setObjectName(tb->objectName() + QStringLiteral("Menu"));
            tb->setMenu(m);
            tb->setPopupMode(QToolButton::MenuButtonPopup);
        }
        m->addAction(a);
        // Visibility is checked again on each opening, because a capture tool can come or go after
        // the action was made.
        QObject::connect(m, &QMenu::aboutToShow, a, [a] { a->setVisible(ScreenColorPickAvailable()); });
    } else {
        // Other buttons get a menu built on the stack for each right-click, which does not open at
        // all while no picker exists.
        Button->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(Button, &QWidget::customContextMenuRequested, a, [Button, a](const QPoint& P) {
            if (!ScreenColorPickAvailable()) return;
            a->setVisible(true);
            QMenu m(Button);
            m.addAction(a);
            m.exec(Button->mapToGlobal(P));
        });
    }
    return a;
}

// ---------------------------------------------------------------- window

TfrmShowColor::TfrmShowColor(TFrozenScreen Screen, int Source) : FScreen(std::move(Screen)), FSource(Source) {
    setObjectName(QStringLiteral("frmShowColor"));
    // A frameless, always-on-top tool window that does not take the focus when shown. Mouse
    // tracking delivers mouseMoveEvent with no button held.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                   Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kWindowWidth, kWindowHeight);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
}

// The low byte is red, then green, then blue: 0x0080FF reads "(255, 128, 0)".
QString TfrmShowColor::Text() const {
    return QStringLiteral("(%1, %2, %3)")
        .arg(FColor & 0xFF)
        .arg((FColor >> 8) & 0xFF)
        .arg((FColor >> 16) & 0xFF);
}

// Logical coordinates are scaled by the pixel ratio and truncated: (100.6, 50) at 1.5 gives (150,
// 75).
QPoint TfrmShowColor::DevicePoint(const QPointF& Global) const {
    const qreal dpr = devicePixelRatioF();
    return QPoint(int(Global.x() * dpr), int(Global.y() * dpr));
}

void TfrmShowColor::PointerAt(const QPoint& P) {
    const TBitmap32* pixels = FScreen.Pixels.get();
    // Frozen-image coordinates; a pointer outside the image keeps the last colour.
    const QPoint at = P - FScreen.Screen.topLeft();
    if (pixels && at.x() >= 0 && at.y() >= 0 && at.x() < pixels->Width() && at.y() < pixels->Height())
        FColor = ColorOfPixel(pixels->Pixel(at.x(), at.y()));
    // The window is placed in the desktop's own (device-independent) pixels.
    const qreal dpr = devicePixelRatioF();
    const QRect screen(QPoint(int(FScreen.Screen.x() / dpr), int(FScreen.Screen.y() / dpr)),
                       QSize(int(FScreen.Screen.width() / dpr), int(FScreen.Screen.height() / dpr)));
    move(ShowColorPlace(QPoint(int(P.x() / dpr), int(P.y() / dpr)), size(), screen));
    update();
}

void TfrmShowColor::Begin() {
    // Placed and coloured before it is shown, so it does not appear at a stale spot.
    PointerAt(DevicePoint(QCursor::pos()));
    show();
    raise();
    grabMouse();
    grabKeyboard();
    FGrabbed = true;
    // The server takes the grab only once the window is on the screen, and
    // not while another program holds the pointer: try again for a while.
    auto* retry = new QTimer(this);
    // Tried every 20 ms; the timer deletes itself once both grabs are held, the pick has ended, or
    // after 150 tries (about 3 seconds).
    retry->setInterval(20);
    auto tries = std::make_shared<int>(0);
    connect(retry, &QTimer::timeout, this, [this, retry, tries] {
        QWindow* w = windowHandle();
        const bool held =
            w && w->isExposed() && w->setMouseGrabEnabled(true) && w->setKeyboardGrabEnabled(true);
        if (held || FDone || ++*tries > 150) retry->deleteLater();
    });
    retry->start();
}

void TfrmShowColor::End() {
    // FGrabbed makes a second call do nothing.
    if (!FGrabbed) return;
    FGrabbed = false;
    releaseMouse();
    releaseKeyboard();
    if (QWindow* w = windowHandle()) {
        w->setMouseGrabEnabled(false);
        w->setKeyboardGrabEnabled(false);
    }
}

void TfrmShowColor::Finish(bool Taken) {
    // Only the first end emits Finished, for example when Escape is followed by a mouse release.
    if (FDone) return;
    FDone = true;
    End();
    hide();
    emit Finished(Taken, FColor);
}

void TfrmShowColor::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(255, 255, 225));
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.fillRect(QRect(1, 1, 15, 14), QColor(FColor & 0xFF, (FColor >> 8) & 0xFF, (FColor >> 16) & 0xFF));
    p.drawLine(16, 1, 16, 14);
    QFont f = font();
    f.setPixelSize(11);
    p.setFont(f);
    p.drawText(QRect(19, 0, width() - 20, height()), Qt::AlignVCenter | Qt::AlignLeft, Text());
}

void TfrmShowColor::mouseMoveEvent(QMouseEvent* E) {
    PointerAt(DevicePoint(E->globalPosition()));
}

void TfrmShowColor::mousePressEvent(QMouseEvent* E) {
    FPressed = true;
    PointerAt(DevicePoint(E->globalPosition()));
}

void TfrmShowColor::mouseReleaseEvent(QMouseEvent* E) {
    // The release of the click that started the pick (a menu item's) is not
    // the end: a press and its release are.
    if (!FPressed) return;
    PointerAt(DevicePoint(E->globalPosition()));
    // Any button other than the left one ends the pick without taking the colour.
    Finish(E->button() == Qt::LeftButton);
}

void TfrmShowColor::keyPressEvent(QKeyEvent* E) {
    QPoint step;
    switch (E->key()) {
    case Qt::Key_Escape:
        return Finish(false);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Finish(true);
    case Qt::Key_Left:
        step = QPoint(-1, 0);
        break;
    case Qt::Key_Right:
        step = QPoint(1, 0);
        break;
    case Qt::Key_Up:
        step = QPoint(0, -1);
        break;
    case Qt::Key_Down:
        step = QPoint(0, 1);
        break;
    default:
        return QWidget::keyPressEvent(E);
    }
    // The arrow keys move the pointer by one pixel.
    QCursor::setPos(QCursor::pos() + step);
    PointerAt(DevicePoint(QCursor::pos()));
}

} // namespace varnoti
