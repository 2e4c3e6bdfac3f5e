#pragma once
// `varnoti --capture full|rect|window|active|menu [--delay S] [--pointer]
//  [-o FILE | --clipboard | --edit]`: a capture from the command line.
// Exit status 0 when the capture went where asked, 1 when it could not be
// taken or delivered (also when the user cancelled), 2 for a wrong command
// line; every failure is one line on standard error.

#include "gfx/Bitmap32.h"

#include <QString>
#include <QStringList>

namespace varnoti {

struct TCaptureRequest {
    int Mode = -1;        // TSnapMode
    int DelayMs = 0;      // --delay, in seconds on the command line
    bool Pointer = false; // --pointer
    QString Output;       // -o FILE
    bool Clipboard = false;
    bool Edit = false;
    QString DataDir;      // --data-dir, the editor's own option
    QString Error;        // the command line is wrong
};

// Longest delay accepted (one hour).
inline constexpr int kMaxCaptureDelayMs = 3600 * 1000;

TCaptureRequest ParseCaptureCommand(const QStringList& Args);
// The modes that the user chooses on the picker window.
bool CaptureIsInteractive(const TCaptureRequest& R);
// Whether the command needs a GUI application (the picker, the clipboard).
bool CaptureNeedsGui(const TCaptureRequest& R);

// Prints "varnoti --capture: MESSAGE" and returns Status.
int CaptureFail(int Status, const QString& Message);

// Takes the capture (after the delay) into Shot. 0 or an exit status with
// its message printed. An application object must exist, a GUI one for
// the interactive modes.
int TakeCommandCapture(const TCaptureRequest& R, TBitmap32& Shot);
// Writes Shot to FileName atomically, in the format of its extension.
int WriteCaptureFile(const TBitmap32& Shot, const QString& FileName);
// Puts Shot on the clipboard and keeps it there after this process ends
// (a helper process serves it until another program takes the clipboard).
int CaptureToClipboard(const TBitmap32& Shot, const QString& Program);
// The helper's side: serves the PNG in FileName (which it removes once the
// clipboard is set) until the clipboard changes. Needs a GUI application.
int HoldClipboard(const QString& FileName);
// Hands Shot to an editor that already runs; false when none answers.
bool HandCaptureToRunningEditor(const TBitmap32& Shot);

} // namespace varnoti
