/*
 * Takes screen captures through an IScreenGrabber back end and keeps the last one in FBitmap. Each
 * Snap method first empties FBitmap, then works out the area from the grabber's screen, windows
 * and monitors. It then goes through CaptureScreenRect, which clamps the area to the screen, grabs
 * it and draws the pointer in. Freeze instead copies the whole screen, with its monitor and window
 * lists, into a TFrozenScreen for the picker. A failed grab copies the grabber's LastError.
 */
#include "capture/KrImageSnap.h"

#include "capture/SnapGeometry.h"

namespace varnoti {

TKrImageSnap::TKrImageSnap(IScreenGrabber& Grabber) : FGrabber(Grabber) {}

void TKrImageSnap::SetStringArray(int Index, const QString& S) {
    // An index outside the seven captions is ignored.
    if (Index >= 0 && Index < int(FStrings.size())) FStrings[size_t(Index)] = S;
}

bool TKrImageSnap::CaptureScreenRect(TBitmap32& B, const QRect& R, bool IncludeCursor) {
    const QRect r = R.intersected(FGrabber.ScreenRect());
    if (r.isEmpty()) {
        LastError = QStringLiteral("the area is not on the screen");
        return false;
    }
    // The pointer is read before the pixels: it is where the user left it.
    TCursorShape cursor;
    // The cursor is asked for only when IncludeCursor is set; a failed read just leaves the
    // pointer out of the capture.
    const bool haveCursor = IncludeCursor && FGrabber.Cursor(cursor);
    if (!FGrabber.Grab(r, B)) {
        LastError = FGrabber.LastError;
        return false;
    }
    if (haveCursor) DrawCursor(B, r, cursor);
    return true;
}

bool TKrImageSnap::SnapFullScreen(bool IncludeCursor) {
    InitBitmap();
    return CaptureScreenRect(FBitmap, FGrabber.ScreenRect(), IncludeCursor);
}

bool TKrImageSnap::SnapActiveWindow(bool IncludeCursor, bool& WindowExists) {
    InitBitmap();
    const QRect r = ActiveWindowRect(FGrabber.Windows(), FGrabber.ActiveWindow(), FGrabber.ScreenRect(),
                                     FGrabber.Monitors());
    WindowExists = !r.isEmpty();
    if (!WindowExists) return false;
    return CaptureScreenRect(FBitmap, r, IncludeCursor);
}

bool TKrImageSnap::SnapMenu(bool IncludeCursor, bool& MenuExists) {
    InitBitmap();
    std::vector<TScreenWindow> chain = MenuChain(FGrabber.Windows());
    MenuExists = !chain.empty();
    // MenuExists stays true even when the menus lie off the screen and nothing is taken.
    if (!MenuExists) return false;
    QRect uni;
    for (const TScreenWindow& w : chain) uni = uni.united(w.Rect);
    uni = uni.intersected(FGrabber.ScreenRect());
    if (uni.isEmpty()) return false;
    TBitmap32 part;
    if (!CaptureScreenRect(part, uni, IncludeCursor)) return false;
    FBitmap = ComposeMenus(chain, part, uni);
    return true;
}

bool TKrImageSnap::Freeze(bool IncludeCursor, TFrozenScreen& Out) {
    Out.Screen = FGrabber.ScreenRect();
    Out.Monitors = FGrabber.Monitors();
    Out.Windows = FGrabber.Windows();
    auto pixels = std::make_shared<TBitmap32>();
    // Screen, Monitors and Windows are already filled when this fails; only Pixels is left as it
    // was.
    if (!CaptureScreenRect(*pixels, Out.Screen, IncludeCursor)) return false;
    Out.Pixels = std::move(pixels);
    return true;
}

} // namespace varnoti
