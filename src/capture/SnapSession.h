#pragma once
// The choosing part of a capture: what the picker window does with the
// pointer, the buttons and the keys, and what it draws over the frozen
// screen. Free of widgets so that it runs on a fake screen; the window
// (TfrmSnapScreen) forwards its events here in desktop coordinates.

#include "capture/KrImageSnap.h"
#include "capture/SnapMode.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <array>
#include <functional>
#include <vector>

class QPainter;

namespace varnoti {

class TSnapSession {
public:
    enum class TState { Running, Taken, Cancelled };

    TSnapSession(TSnapMode Mode, TFrozenScreen Frozen, int SnapWidth = 0, int SnapHeight = 0);

    // Captions: size, colour, coordinates, press to start, press to finish,
    // click several points, arrow keys.
    void SetStrings(const std::array<QString, 7>& S);

    // Where the pointer is when the window appears.
    void Start(const QPoint& Pointer);
    void MouseMove(const QPoint& P);
    // A press of any button but the right one.
    void ButtonDown(const QPoint& P);
    void RightButtonUp();
    void DoubleClick(const QPoint& P);
    // Enter, Escape and the arrow keys (Qt key codes); true when handled.
    bool Key(int QtKey);
    // The blink timer of the window mode.
    void Tick();
    // Takes or starts at P; (-1, -1) stands for the current pointer.
    void DoMouseDownLeftButton(QPoint P);

    // Moves the system pointer (the arrow keys); the window's next pointer
    // event reports the new place. Unset: the session moves its own pointer.
    std::function<void(const QPoint&)> MovePointer;

    // The frozen screen with everything the mode draws over it.
    QImage Render() const;
    // What the mode draws over the frozen screen, on P over it.
    void Paint(QPainter& P) const;
    // The frozen screen's pixels as a picture that shares them (valid while
    // the session lives).
    QImage FrozenImage() const;
    // The pixels Paint draws on in the present state (in screen pixels): a
    // window repaints what this was and what it is after each change
    // instead of the whole screen.
    QRegion OverlayRegion() const;
    // Area the painting may have changed since the last call (for repaints).
    QRect InfoRect() const { return FInfoRect; }

    TState State() const { return FState; }
    const TBitmap32& Result() const { return FResult; }
    TSnapMode Mode() const { return FSnapMode; }
    const TFrozenScreen& Frozen() const { return FFrozen; }
    // Pixel of the frozen screen at P (opaque black off the screen).
    TColor32 PixelAt(const QPoint& P) const;

    // In the colour view a press takes the pixel under the pointer (a 1 x 1
    // result) instead of ending the view.
    bool FTakeColor = false;

    // The fields as the window shows them.
    bool FStarted = false;
    QPoint FCurPoint;
    QRect FCurRect;
    QPoint FStartPoint;
    std::vector<QPoint> FPoints;
    bool FDisplayWindow = false;
    uint32_t FCurHandle = 0;

private:
    void Take(const QRect& R);
    void TakePolygon();
    void UpdateWindowRect();
    void DrawInfoPanel(QPainter& P) const;
    QRect MonitorOfPointer() const;

    TSnapMode FSnapMode;
    TFrozenScreen FFrozen;
    int FSnapWidth;
    int FSnapHeight;
    std::array<QString, 7> FStrings;
    mutable QRect FInfoRect;
    TState FState = TState::Running;
    TBitmap32 FResult;
};

} // namespace varnoti
