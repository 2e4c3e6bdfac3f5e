#pragma once
// What the capture engine needs of the desktop: a copy of any part of the
// screen, the pointer with its image, and the top-level windows. The X11
// back end reads them through xcb; tests use a fake screen. Another back end
// (a desktop portal) implements the same interface.
//
// All coordinates are device pixels of the whole desktop, whose top left is
// (0, 0); monitors may sit anywhere inside it.

#include "gfx/Bitmap32.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace varnoti {

enum class TScreenWindowType { Normal, Dock, Desktop, Menu, Tooltip, Notification, Other };

struct TScreenWindow {
    uint32_t Handle = 0;   // the top-level window (the frame of a managed window)
    QRect Rect;            // its place on the desktop, frame included
    bool Viewable = false; // mapped and all its ancestors mapped
    bool OverrideRedirect = false;
    TScreenWindowType Type = TScreenWindowType::Normal;
};

struct TCursorShape {
    TBitmap32 Image;  // non-premultiplied ARGB
    QPoint Position;  // the pointer's position
    QPoint HotSpot;   // inside Image
};

class IScreenGrabber {
public:
    virtual ~IScreenGrabber() = default;
    // The whole desktop.
    virtual QRect ScreenRect() const = 0;
    // The monitors, the primary one first; the whole desktop when unknown.
    virtual std::vector<QRect> Monitors() const = 0;
    // Copies R (inside ScreenRect) into Out as opaque pixels. False, with a
    // reason in LastError, when the screen cannot be read.
    virtual bool Grab(const QRect& R, TBitmap32& Out) = 0;
    // The pointer's image; false when it cannot be read.
    virtual bool Cursor(TCursorShape& Out) = 0;
    virtual QPoint PointerPos() = 0;
    virtual void MovePointer(const QPoint& P) = 0;
    // Top-level windows, the top of the stacking order first.
    virtual std::vector<TScreenWindow> Windows() = 0;
    // The top-level window that has the focus (as Windows names it); 0 when
    // none or the desktop itself.
    virtual uint32_t ActiveWindow() = 0;
    QString LastError;
};

// The back end of the running desktop: X11 when DISPLAY names a server that
// answers; null otherwise (LastError set).
std::unique_ptr<IScreenGrabber> CreateScreenGrabber(QString* Error = nullptr);
// X11 through its own xcb connection to DisplayName (null: $DISPLAY).
std::unique_ptr<IScreenGrabber> CreateX11ScreenGrabber(const char* DisplayName, QString* Error);

} // namespace varnoti
