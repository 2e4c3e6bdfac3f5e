/*
 * Turns zoom percentages into the view's scale and scroll, maps key presses to window commands,
 * and names the keys of controls for their hints. The free functions are pure conversions over
 * ZoomSteps and the key table. TViewController keeps the current zoom and a "fitted" flag. Every
 * zoom change goes through ApplyZoom, which sets the view's scale and calls OnZoomChanged. SetZoom
 * clears the flag; while it stays set, RoomChanged and PixelRatioChanged compute the fit again.
 * TKeyHook filters the application's key events down to the focused widget's copy and hands it to
 * Handler.
 */
#include "app/ViewController.h"

#include "app/ImageViewWidget.h"
#include "base/Numbers.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace varnoti {

// Scans the ascending steps and keeps the last one smaller than Current: 75 gives 50, 100 gives
// 50, and 1 gives 1 because no step is below it.
int ZoomStepDown(int Current) {
    int r = 1;
    for (int s : ZoomSteps)
        if (s < Current) r = s;
    return r;
}

// First step strictly above Current: 150 gives 400; 1600 or more falls through to 1600.
int ZoomStepUp(int Current) {
    for (int s : ZoomSteps)
        if (s > Current) return s;
    return 1600;
}

// Linear up to 100, then one track unit per 15 per cent: 400 gives Round(300 / 15) + 100 = 120,
// and 120 maps back to 120 * 15 - 1400 = 400. Above 100 only multiples of 15 past 100 survive the
// round trip: 110 gives 101, which maps back to 115.
int ZoomToTrackBar(int p) { return p <= 100 ? p : Round((p - 100) / 15.0) + 100; }
int TrackBarToZoom(int v) { return v <= 100 ? v : v * 15 - 1400; }

// Picks the side that limits the fit by comparing aspect ratios. For a viewport of 800x600 and a
// picture of 1600x900, 1.33 < 1.78, so width limits: s = 800 / 1600 = 0.5, giving 50 %, with
// 800x450 shown. An empty size on either side gives 100.
int FitZoom(QSize V, QSize P) {
    if (V.isEmpty() || P.isEmpty()) return 100;
    double s = static_cast<double>(V.width()) / V.height() >= static_cast<double>(P.width()) / P.height()
                   ? static_cast<double>(V.height()) / P.height()
                   : static_cast<double>(V.width()) / P.width();
    // Keeps the scale between 1 % and 1600 %, matching ApplyZoom's range.
    s = std::clamp(s, 0.01, 16.0);
    // Rounded to the nearest per cent, but never so far up that the picture
    // no longer fits (at 17 % a 3000-pixel height is 510 pixels, not 500).
    int z = Round(s * 100);
    const auto shown = [](int Side, int Z) { return Round(static_cast<double>(Side) * Z / 100.0); };
    while (z > 1 && (shown(P.width(), z) > V.width() || shown(P.height(), z) > V.height())) --z;
    return z;
}

int ZoomToggle(int Current) { return Current == 100 ? 1600 : 100; }

// The order of the checks sets the priorities. Modifier keys come first, then the commands that
// act whatever has the focus, then Ctrl+A, and last the commands that need the view's focus. Only
// Ctrl is tested, so Ctrl+Shift+S returns Save and Ctrl+F3 returns ZoomToggle.
TKeyCommand RouteKey(int Key, Qt::KeyboardModifiers Mods, bool Focus, bool TextField) {
    const bool ctrl = Mods & Qt::ControlModifier;
    const bool shift = Mods & Qt::ShiftModifier;
    if (Key == Qt::Key_Shift || Key == Qt::Key_Control || Key == Qt::Key_Alt) return TKeyCommand::Modifier;
    if (ctrl && Key == Qt::Key_S) return TKeyCommand::Save;
    if (Key == Qt::Key_F3) return TKeyCommand::ZoomToggle;
    if (Key == Qt::Key_F5) return TKeyCommand::PasteAsNew;
    // Window commands: whatever has the focus.
    if (ctrl) {
        switch (Key) {
        case Qt::Key_O: return TKeyCommand::Open;
        case Qt::Key_N: return TKeyCommand::New;
        case Qt::Key_Plus:
        case Qt::Key_Equal: return TKeyCommand::ZoomIn;
        case Qt::Key_Minus: return TKeyCommand::ZoomOut;
        case Qt::Key_0: return TKeyCommand::FitToWindow;
        case Qt::Key_1: return TKeyCommand::ActualSize;
        default: break;
        }
    }
    // Select all objects while the window is active, unless a text field
    // would select its own text.
    if (ctrl && Key == Qt::Key_A && (Focus || !TextField)) return TKeyCommand::SelectAll;
    // Without the view's focus, every remaining key is left to the focused control.
    if (!Focus) return TKeyCommand::None;
    if (ctrl) {
        switch (Key) {
        case Qt::Key_B: return TKeyCommand::MergedCopy;
        case Qt::Key_C: return TKeyCommand::Copy;
        case Qt::Key_D: return TKeyCommand::Deselect;
        case Qt::Key_F: return TKeyCommand::FillSelection;
        case Qt::Key_M: return TKeyCommand::Flatten;
        case Qt::Key_V: return TKeyCommand::Paste;
        case Qt::Key_X: return TKeyCommand::Cut;
        case Qt::Key_Y: return TKeyCommand::Redo;
        // Shift turns Ctrl+Z into redo, the same command as Ctrl+Y.
        case Qt::Key_Z: return shift ? TKeyCommand::Redo : TKeyCommand::Undo;
        default: return TKeyCommand::None;
        }
    }
    // Keys without Ctrl. Shift and Alt are not tested here, so Shift+Left still returns MoveLeft.
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return TKeyCommand::ApplyCrop;
    case Qt::Key_Left: return TKeyCommand::MoveLeft;
    case Qt::Key_Up: return TKeyCommand::MoveUp;
    case Qt::Key_Right: return TKeyCommand::MoveRight;
    case Qt::Key_Down: return TKeyCommand::MoveDown;
    case Qt::Key_Delete: return TKeyCommand::Delete;
    case Qt::Key_Escape: return TKeyCommand::Cancel;
    default: return TKeyCommand::None;
    }
}

// Null gives false. A combo box counts only when editable, because only then does it take typed
// text.
bool IsTextField(const QWidget* W) {
    if (!W) return false;
    if (qobject_cast<const QLineEdit*>(W) || qobject_cast<const QTextEdit*>(W) ||
        qobject_cast<const QPlainTextEdit*>(W) || qobject_cast<const QAbstractSpinBox*>(W))
        return true;
    const auto* c = qobject_cast<const QComboBox*>(W);
    return c && c->isEditable();
}

namespace {
struct TControlKey {
    const char* Control;
    QKeyCombination Key;
};
// The controls whose command has a key (RouteKey above).
const TControlKey kControlKeys[] = {
    {"sbNew", Qt::CTRL | Qt::Key_N},          {"sbOpen", Qt::CTRL | Qt::Key_O},
    {"sbSave", Qt::CTRL | Qt::Key_S},         {"sbUndo", Qt::CTRL | Qt::Key_Z},
    {"sbRedo", Qt::CTRL | Qt::Key_Y},         {"sbZoomInc", Qt::CTRL | Qt::Key_Plus},
    {"sbZoomDec", Qt::CTRL | Qt::Key_Minus},  {"sbFittoWindow", Qt::CTRL | Qt::Key_0},
    {"sbActualSize", Qt::CTRL | Qt::Key_1},   {"sbSaveMenu", Qt::CTRL | Qt::SHIFT | Qt::Key_S},
};
} // namespace

// Linear lookup by object name. The key is formatted in the platform's native notation, and names
// missing from the table give an empty string.
QString ShortcutText(const QString& ControlName) {
    for (const TControlKey& k : kControlKeys)
        if (ControlName == QLatin1String(k.Control)) return QKeySequence(k.Key).toString(QKeySequence::NativeText);
    return QString();
}

// For a hint "Open" and control "sbOpen" this returns "Open (Ctrl+O)" in the native notation.
// Without a key the hint is returned unchanged; with an empty hint, only the key.
QString HintWithShortcut(const QString& Hint, const QString& ControlName) {
    const QString key = ShortcutText(ControlName);
    if (key.isEmpty()) return Hint;
    if (Hint.isEmpty()) return key;
    const QString named = QStringLiteral(" (") + key + QLatin1Char(')');
    // Language texts that name the key already keep it once.
    if (Hint.endsWith(named)) return Hint;
    return Hint + named;
}

// Any setting other than 1 or 2 acts as automatic. It zooms only when the displayed height plus
// twice the margin fits the viewport, that is, when there is nothing to scroll vertically. With a
// viewport of 600, picture height 500 and margin 0 the wheel zooms; with height 700 it scrolls.
bool WheelZooms(int Setting, int ViewportHeight, int DisplayedHeight, int OverSizeScaled) {
    if (Setting == 1) return false;
    if (Setting == 2) return true;
    return ViewportHeight - 2 * OverSizeScaled >= DisplayedHeight;
}

TViewController::TViewController(TImageViewWidget* View, QObject* Parent) : QObject(Parent), FView(View) {}

// Only a zoom the user chooses ends fitting; ApplyZoom itself leaves FFitting alone, so the
// fitting paths can call it too.
void TViewController::SetZoom(int Percent) {
    FFitting = false;
    ApplyZoom(Percent);
}

void TViewController::ApplyZoom(int Percent) {
    // Out-of-range requests are clamped rather than rejected, so ZoomIn at 1600 stays at 1600.
    FZoom = std::clamp(Percent, 1, 1600);
    // The zoom counts device pixels: 100 % shows one picture pixel on one
    // device pixel, so the view's scale (in its own coordinates) divides
    // by the screen's pixel ratio.
    FView->SetScale(FZoom / 100.0 / FView->PixelRatio());
    if (OnZoomChanged) OnZoomChanged(FZoom);
}

QSize TViewController::PictureSize() const { return FView->PictureSize(); }

// Uses the parent's contents rectangle when there is a parent, else the view's own size, and
// truncates to whole device pixels: at ratio 1.5, 801 logical pixels give 1201.
QSize TViewController::DeviceRoom() const {
    // The room of the view with its scroll bars: a fitted picture needs none.
    const QWidget* room = FView->parentWidget();
    const QSize s = room ? room->contentsRect().size() : FView->size();
    const double r = FView->PixelRatio();
    return QSize(Trunc(s.width() * r), Trunc(s.height() * r));
}

void TViewController::FitToWindow() {
    ApplyZoom(FitZoom(DeviceRoom(), PictureSize()));
    FFitting = true;
}

// Reapplying the same per cent keeps its meaning in device pixels on the new screen.
void TViewController::PixelRatioChanged() {
    if (FFitting) FitToWindow();
    else ApplyZoom(FZoom);
}

// FRefitting blocks a nested call made while ApplyZoom is running. An unchanged fit returns at
// once, without notifying.
void TViewController::RoomChanged() {
    // The fit looks at the room, not at the view, so scroll bars coming and
    // going with the new zoom do not ask again.
    if (!FFitting || FRefitting) return;
    const int z = FitZoom(DeviceRoom(), PictureSize());
    if (z == FZoom) return;
    FRefitting = true;
    ApplyZoom(z);
    FRefitting = false;
}

// Converts P to picture coordinates using the old scale and offset, then scrolls so that point is
// scaled back under P. With old scale 1, offset 0 and P (100,50), the picture point is (100,50);
// at the new scale 2 the scroll becomes (100,50).
void TViewController::ZoomAt(int Percent, QPoint P) {
    const double old = FView->Scale();
    const QPointF o = FView->PictureOffset();
    const QPointF pic((P.x() - o.x()) / old, (P.y() - o.y()) / old);
    SetZoom(Percent);
    const double s = FView->Scale();
    FView->SetScroll(QPoint(Round(pic.x() * s) - P.x(), Round(pic.y() * s) - P.y()));
}

// Uses the angle delta's sign only: each event zooms one step or scrolls 50 pixels, whatever its
// size. Events with no delta are ignored so they can travel on to other receivers.
void TViewController::Wheel(QWheelEvent* E, int Setting) {
    int dx = E->angleDelta().x(), dy = E->angleDelta().y();
    // Shift turns the wheel sideways.
    if ((E->modifiers() & Qt::ShiftModifier) && dx == 0) std::swap(dx, dy);
    if (dx == 0 && dy == 0) {
        E->ignore();
        return;
    }
    if (E->modifiers() & Qt::ControlModifier) {
        const int d = dy != 0 ? dy : dx;
        // With Ctrl either axis zooms, around the pointer.
        ZoomAt(d < 0 ? ZoomStepDown(FZoom) : ZoomStepUp(FZoom), E->position().toPoint());
    } else if (dy != 0) {
        const bool down = dy < 0;
        // A wheel turned toward the user (negative dy) scrolls down or zooms out; no margin is
        // passed, so automatic mode compares the view's height with the scaled picture only.
        if (WheelZooms(Setting, FView->height(), FView->ScaledPictureSize().height(), 0)) {
            if (down) ZoomOut();
            else ZoomIn();
        } else {
            FView->ScrollBy(0, down ? 50 : -50);
        }
    } else {
        // Horizontal deltas, native or from Shift, always scroll sideways.
        FView->ScrollBy(dx < 0 ? 50 : -50, 0);
    }
    E->accept();
}

// Only key presses and releases on widgets reach Handler. An event is consumed only when Handler
// returns true; everything else goes to the base filter.
bool TKeyHook::eventFilter(QObject* Watched, QEvent* E) {
    if (Handler && (E->type() == QEvent::KeyPress || E->type() == QEvent::KeyRelease) && Watched->isWidgetType()) {
        // Key events reach the filter once per widget on their way up; only
        // the first (the focused widget's) counts.
        QWidget* focus = QApplication::focusWidget();
        if (focus && Watched != focus) return QObject::eventFilter(Watched, E);
        auto* k = static_cast<QKeyEvent*>(E);
        if (Handler(k, E->type() == QEvent::KeyPress)) return true;
    }
    return QObject::eventFilter(Watched, E);
}

} // namespace varnoti
