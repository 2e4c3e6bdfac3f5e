#pragma once
// The editor's screen capture: StartCapture runs a capture (hiding the
// window, the countdown, the picker for the modes that need one),
// DeliverCapture hands the result where row 7 cell 4 of Config says, the
// tray icon with its menu pmTray starts captures and sets their options,
// and the capture hot keys (rows 5 to 8 of Hotkey.db) arrive here.

#include "app/ScreenColorPick.h"
#include "capture/KrImageSnap.h"
#include "capture/SnapMode.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace varnoti {

class TfrmImageEditor;
class TfrmSnapScreen;
class TInstanceServer;
class TSnapSession;

// Capture settings of row 7 of Config.
enum : int {
    kCaptureCellFormat = 1,
    kCaptureCellPointer = 2,
    kCaptureCellOutput = 4,
    kCaptureCellNoSizeDialog = 9,
    kCaptureCellFixWidth = 10,
    kCaptureCellFixHeight = 11,
    kCaptureCellAutoClose = 19
};
int CaptureSetting(int Cell);
void SetCaptureSetting(int Cell, int Value);

// Mode a hot-key row starts (rows 5 to 8), or -1.
int SnapModeOfHotKeyRow(int Row);
// Caption of a tray capture item with the hot key of Row: "\t" + the keys
// when the row is enabled, else "    [unavailable]" appended.
QString TrayCaptureCaption(const QString& Caption, int Row);

class TCaptureController : public QObject {
    Q_OBJECT
public:
    // Window may be null (the command line); Grabber null: no capture.
    TCaptureController(TfrmImageEditor* Window, std::unique_ptr<IScreenGrabber> Grabber);
    ~TCaptureController() override;

    // Runs a capture and delivers it. False when nothing was delivered.
    bool StartCapture(TSnapMode Mode, int Width = 0, int Height = 0);
    void DeliverCapture(const TBitmap32& B);
    // Captures that later starts hand over (`--capture ... --edit`).
    void ListenTo(TInstanceServer* Server);
    // Opens the capture in FileName as a new picture and removes the file.
    void OpenCaptureFile(const QString& FileName);
    // A registered hot key was pressed.
    void HotKeyPressed(quint32 Id);
    // The fixed-size item: the size dialog unless switched off (Ctrl shows it).
    void CaptureFixedRegion(bool CtrlHeld);
    // The capture commands refuse to run while a dialog of the editor is open.
    bool ModalDialogOpen() const;
    void ShowMainWindow(bool Visible);
    // Picks a colour from the screen and opens the colour-picker dialog.
    void PickColorToDialog();
    // A colour button's pick from the screen (OnStartPickColor): the frozen
    // screen and the colour window until a button is released; Done gets
    // the colour (the tray's picker, source 99, opens the colour-picker
    // dialog instead).
    void StartPickColor(const QString& Source, TPickColorDone Done);
    // The colour window of the pick going on, or null.
    TfrmShowColor* ShowColorWindow() const { return FShowColor; }

    QMenu* TrayMenu() const { return pmTray; }
    // Sets checks, captions and shortcuts before the menu shows.
    void UpdateTrayMenu();
    bool HasTray() const { return FTray != nullptr; }
    TKrImageSnap* Snap() const { return FSnap.get(); }

    // What the user is told (a box unless replaced; tests record it).
    std::function<void(const QString&)> ShowMessage;
    // Runs the picker for Session; the window's unless replaced (tests).
    std::function<bool(TSnapSession&)> RunPicker;
    // Before a capture the editor's window is hidden and the capture waits
    // until the screen no longer shows it: the window and its frame off the
    // screen (and a compositor's next frames, CompositorFrameMs). When the
    // screen cannot be watched, or nothing comes, HideDelayMs bounds the
    // wait. CountdownSeconds: the countdown's seconds (0: none).
    int HideDelayMs = 330;
    int CompositorFrameMs = 34;
    int CountdownSeconds = 6;
    // How the last capture waited for the editor's window to go.
    enum class THideWait { None, Watched, TimedOut, Paused };
    THideWait LastHideWait = THideWait::None;
    // The last capture's result and whether it was delivered.
    bool LastDelivered = false;

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    void BuildTrayMenu();
    void TrayCaptureItem(TSnapMode Mode);
    void Countdown(const QString& Message);
    void Message(const QString& Text);
    bool Take(TSnapMode Mode, bool Pointer, int Width, int Height, bool& Empty);
    void HideForCapture();

    TfrmImageEditor* FWindow;
    std::unique_ptr<IScreenGrabber> FGrabber;
    std::unique_ptr<TKrImageSnap> FSnap;
    QSystemTrayIcon* FTray = nullptr;
    QMenu* pmTray = nullptr;
    bool FCapturing = false;
    bool FQuitting = false;
    bool FCaptureByHotkey = false;
    QPointer<TfrmShowColor> FShowColor;
    // The picker window, made once and kept hidden between captures.
    std::unique_ptr<TfrmSnapScreen> FPicker;
};

// The colour-picker dialog: the five forms of CV, each with a button that
// copies it as text (and closes the dialog when chkAutoClose is checked).
void ShowColorPickerDialog(QWidget* Parent, TColor CV);

} // namespace varnoti
