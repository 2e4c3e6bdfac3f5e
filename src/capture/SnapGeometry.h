#pragma once
// The geometry of captures, free of any screen: the dragged and fixed
// rectangles, the magnifier panel's place, the polygon mask, which windows
// are open menus, the panels cut off an active window, and the pointer drawn
// into a capture.

#include "capture/SnapMode.h"
#include "desktop/ScreenGrabber.h"
#include "gfx/Bitmap32.h"

#include <QPoint>
#include <QRect>

#include <vector>

namespace varnoti {

// Size of the magnifier and coordinate panel.
inline constexpr int kInfoPanelWidth = 220;
inline constexpr int kInfoPanelHeight = 130;

// The rectangle spanned by two corner pixels, both included, whichever way
// it was dragged.
QRect SpanRect(const QPoint& A, const QPoint& B);
// The fixed-size rectangle whose top left follows the pointer.
QRect FixRectAt(const QPoint& P, int Width, int Height);
// The part of R on Screen (what the frame shows there).
QRect ClampRect(const QRect& R, const QRect& Screen);
// The monitor that holds P (the nearest when none does); Whole when the
// list is empty.
QRect MonitorAt(const std::vector<QRect>& Monitors, const QPoint& P, const QRect& Whole);
// Place of the magnifier panel for the pointer P on the monitor Screen; it
// flips to the other side of the pointer at the monitor's right and bottom.
QRect InfoPanelRect(TSnapMode Mode, const QPoint& P, const QRect& Screen, int SnapHeight);

// The pixels of Screen inside the polygon (winding rule), in a bitmap the
// size of the polygon's box clamped to Screen; pixels outside the polygon
// are transparent. False (Out empty) with fewer than three points or an
// empty box.
bool CapturePolygon(const TBitmap32& Screen, const std::vector<QPoint>& Points, TBitmap32& Out);

// Open menus: viewable pop-up windows (override-redirect) typed as menus or
// untyped, more than 60 and less than 800 pixels wide.
bool IsMenuWindow(const TScreenWindow& W);
// The menus to take: the first menu in stacking order and each next one
// while it overlaps the one before (a menu with its open sub-menus).
std::vector<TScreenWindow> MenuChain(const std::vector<TScreenWindow>& Windows);
// The menus of Chain on white, the first on top: ScreenPart is the screen
// copy of the union of their rectangles (at Union's place).
TBitmap32 ComposeMenus(const std::vector<TScreenWindow>& Chain, const TBitmap32& ScreenPart, const QRect& Union);

// R without the panel at the edge of the monitor Screen: a panel along the
// top raises R's top below it, along the left moves R's left past it, along
// the bottom lowers R's bottom above it, along the right moves R's right
// before it. A panel that does not overlap R changes nothing.
QRect CutOffPanel(const QRect& R, const QRect& Panel, const QRect& Screen);
// The rectangle to take for the active window Active: its frame clamped to
// the screen with every dock panel cut off; empty when there is no such
// window, it is the desktop, or nothing of it is left.
QRect ActiveWindowRect(const std::vector<TScreenWindow>& Windows, uint32_t Active, const QRect& Screen,
                       const std::vector<QRect>& Monitors);
// The top-most viewable window at P other than Exclude; null when none.
const TScreenWindow* WindowAt(const std::vector<TScreenWindow>& Windows, const QPoint& P, uint32_t Exclude = 0);

// Draws the pointer into B, which holds the screen area Area, when the
// pointer's position lies inside Area. True when it was drawn.
bool DrawCursor(TBitmap32& B, const QRect& Area, const TCursorShape& Cursor);

// Copy of R (inside Src's bounds) of Src.
TBitmap32 CopyRect(const TBitmap32& Src, const QRect& R);

} // namespace varnoti
