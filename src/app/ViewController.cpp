#include "app/ViewController.h"

#include "app/ImageViewWidget.h"
#include "base/Numbers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace varnoti {

int ZoomStepDown(int Current) {
    int r = 1;
    for (int s : ZoomSteps)
        if (s < Current) r = s;
    return r;
}

int ZoomStepUp(int Current) {
    for (int s : ZoomSteps)
        if (s > Current) return s;
    return 1600;
}

int ZoomToTrackBar(int p) { return p <= 100 ? p : Round((p - 100) / 15.0) + 100; }
int TrackBarToZoom(int v) { return v <= 100 ? v : v * 15 - 1400; }

int FitZoom(QSize V, QSize P) {
    if (V.isEmpty() || P.isEmpty()) return 100;
    double s = static_cast<double>(V.width()) / V.height() >= static_cast<double>(P.width()) / P.height()
                   ? static_cast<double>(V.height()) / P.height()
                   : static_cast<double>(V.width()) / P.width();
    s = std::clamp(s, 0.01, 16.0);
    return Round(s * 100);
}

int ZoomToggle(int Current) { return Current == 100 ? 1600 : 100; }

TKeyCommand RouteKey(int Key, Qt::KeyboardModifiers Mods, bool Focus) {
    const bool ctrl = Mods & Qt::ControlModifier;
    const bool shift = Mods & Qt::ShiftModifier;
    if (Key == Qt::Key_Shift || Key == Qt::Key_Control || Key == Qt::Key_Alt) return TKeyCommand::Modifier;
    if (ctrl && Key == Qt::Key_S) return TKeyCommand::Save;
    if (Key == Qt::Key_F3) return TKeyCommand::ZoomToggle;
    if (Key == Qt::Key_F5) return TKeyCommand::PasteAsNew;
    if (!Focus) return TKeyCommand::None;
    if (ctrl) {
        switch (Key) {
        case Qt::Key_A: return TKeyCommand::SelectAll;
        case Qt::Key_B: return TKeyCommand::MergedCopy;
        case Qt::Key_C: return TKeyCommand::Copy;
        case Qt::Key_D: return TKeyCommand::Deselect;
        case Qt::Key_F: return TKeyCommand::FillSelection;
        case Qt::Key_M: return TKeyCommand::Flatten;
        case Qt::Key_V: return TKeyCommand::Paste;
        case Qt::Key_X: return TKeyCommand::Cut;
        case Qt::Key_Z: return shift ? TKeyCommand::Redo : TKeyCommand::Undo;
        default: return TKeyCommand::None;
        }
    }
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return TKeyCommand::ApplyCrop;
    case Qt::Key_Left: return TKeyCommand::MoveLeft;
    case Qt::Key_Up: return TKeyCommand::MoveUp;
    case Qt::Key_Right: return TKeyCommand::MoveRight;
    case Qt::Key_Down: return TKeyCommand::MoveDown;
    case Qt::Key_Delete: return TKeyCommand::Delete;
    default: return TKeyCommand::None;
    }
}

bool WheelZooms(int Setting, int ViewportHeight, int DisplayedHeight, int OverSizeScaled) {
    if (Setting == 1) return false;
    if (Setting == 2) return true;
    return ViewportHeight - 2 * OverSizeScaled >= DisplayedHeight;
}

TViewController::TViewController(TImageViewWidget* View, QObject* Parent) : QObject(Parent), FView(View) {}

void TViewController::SetZoom(int Percent) {
    FZoom = std::clamp(Percent, 1, 1600);
    FView->SetScale(FZoom / 100.0);
    if (OnZoomChanged) OnZoomChanged(FZoom);
}

void TViewController::FitToWindow() { SetZoom(FitZoom(FView->size(), FView->Bitmap().View().size())); }

void TViewController::Wheel(QWheelEvent* E, int Setting) {
    const int dy = E->angleDelta().y();
    if (dy == 0) {
        E->ignore();
        return;
    }
    const bool down = dy < 0;
    if (WheelZooms(Setting, FView->height(), FView->ScaledPictureSize().height(), 0)) {
        if (down) ZoomOut();
        else ZoomIn();
    } else {
        FView->ScrollBy(0, down ? 50 : -50);
    }
    E->accept();
}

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
