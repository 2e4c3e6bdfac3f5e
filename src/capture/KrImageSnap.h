#pragma once
// TKrImageSnap: takes captures from a screen back end. The modes that need
// no choosing (full screen, active window, menus) are taken here at once;
// the others freeze the screen (Freeze) for the picker window, which hands
// its result back into FBitmap.

#include "capture/SnapMode.h"
#include "desktop/ScreenGrabber.h"
#include "gfx/Bitmap32.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace varnoti {

// The screen as it was when a capture began: its pixels (the pointer drawn
// in when asked), monitors and windows.
struct TFrozenScreen {
    std::shared_ptr<const TBitmap32> Pixels;
    QRect Screen;
    std::vector<QRect> Monitors;
    std::vector<TScreenWindow> Windows;
};

class TKrImageSnap {
public:
    explicit TKrImageSnap(IScreenGrabber& Grabber);

    TBitmap32 FBitmap; // the last result
    // Captions of the picker: size, colour, coordinates, press to start,
    // press to finish, click several points, arrow keys.
    std::array<QString, 7> FStrings;
    QString LastError;

    void InitBitmap() { FBitmap.SetSize(0, 0); }
    void SetStringArray(int Index, const QString& S);

    // Copies R of the screen (clamped to it) into B, with the pointer when
    // IncludeCursor and it lies inside R. False when nothing can be read.
    bool CaptureScreenRect(TBitmap32& B, const QRect& R, bool IncludeCursor);
    bool SnapFullScreen(bool IncludeCursor);
    // False when there is no active window (or nothing of it on screen):
    // WindowExists tells which.
    bool SnapActiveWindow(bool IncludeCursor, bool& WindowExists);
    // False when no menu could be taken; MenuExists tells whether any menu
    // window was found.
    bool SnapMenu(bool IncludeCursor, bool& MenuExists);
    // The screen for the picker. False when it cannot be read.
    bool Freeze(bool IncludeCursor, TFrozenScreen& Out);

    IScreenGrabber& Grabber() { return FGrabber; }

private:
    IScreenGrabber& FGrabber;
};

} // namespace varnoti
