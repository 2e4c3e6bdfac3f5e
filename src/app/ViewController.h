#pragma once
// Zoom of the view, the mouse wheel, the status bar's zoom controls and the
// application-wide keyboard routing of the editor window.

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

#include <array>
#include <functional>

class QKeyEvent;
class QWheelEvent;
class QWidget;

namespace varnoti {

class TImageViewWidget;

inline constexpr std::array<int, 9> ZoomSteps = {1, 5, 10, 25, 50, 100, 400, 800, 1600};
inline constexpr std::array<int, 9> ZoomMenuSteps = {10, 25, 50, 75, 100, 200, 400, 800, 1600};

// The last step below Current (1 when none) and the first above (1600).
int ZoomStepDown(int Current);
int ZoomStepUp(int Current);
// Track bar position of a zoom and back.
int ZoomToTrackBar(int Percent);
int TrackBarToZoom(int Value);
// Per cent that fits the picture into the viewport (clamped 1 ... 1600).
int FitZoom(QSize Viewport, QSize Picture);
// F3: 1600 at exactly 100 %, else 100 %.
int ZoomToggle(int Current);

// What a key press asks of the window.
enum class TKeyCommand {
    None,
    Modifier,     // Shift, Ctrl, Alt
    ApplyCrop,    // Enter
    MoveLeft, MoveUp, MoveRight, MoveDown,
    Delete,
    SelectAll,    // Ctrl+A
    MergedCopy,   // Ctrl+B
    Copy,         // Ctrl+C
    Deselect,     // Ctrl+D
    FillSelection,// Ctrl+F
    Flatten,      // Ctrl+M
    Save,         // Ctrl+S
    Paste,        // Ctrl+V
    Cut,          // Ctrl+X
    Undo,         // Ctrl+Z
    Redo,         // Ctrl+Shift+Z
    ZoomToggle,   // F3
    PasteAsNew,   // F5
    // Keys a desktop user expects beside those above.
    Open,         // Ctrl+O
    New,          // Ctrl+N
    ZoomIn,       // Ctrl+plus (also Ctrl+=, the plus key without Shift)
    ZoomOut,      // Ctrl+minus
    FitToWindow,  // Ctrl+0
    ActualSize,   // Ctrl+1
    Cancel,       // Escape: drops the object or drag under way
};
// Ctrl+S, F3, F5, Ctrl+O, Ctrl+N and the zoom keys act always; Ctrl+A
// whenever no text field has the focus; the others only while the view has
// the focus.
TKeyCommand RouteKey(int Key, Qt::KeyboardModifiers Mods, bool ImageHasFocus, bool TextFieldHasFocus = false);
// Whether W takes typed text (line and text edits, spin boxes, editable
// combo boxes): Ctrl+A there selects its text.
bool IsTextField(const QWidget* W);
// The key sequence of a control's command as the user reads it (tool tips
// and menus), empty when it has none.
QString ShortcutText(const QString& ControlName);
// Hint with its key in brackets: "Open (Ctrl+O)".
QString HintWithShortcut(const QString& Hint, const QString& ControlName);

// Wheel over the view by configuration row 1 cell 35 (0 automatic,
// 1 scroll, 2 zoom). True = zoom, false = scroll.
bool WheelZooms(int Setting, int ViewportHeight, int DisplayedHeight, int OverSizeScaled);

class TViewController : public QObject {
    Q_OBJECT
public:
    explicit TViewController(TImageViewWidget* View, QObject* Parent = nullptr);

    int Zoom() const { return FZoom; }
    // Sets the view scale; OnZoomChanged updates the status bar.
    void SetZoom(int Percent);
    void ZoomIn() { SetZoom(ZoomStepUp(FZoom)); }
    void ZoomOut() { SetZoom(ZoomStepDown(FZoom)); }
    // Fits the picture into the view's room; the zoom then stays "fitted"
    // (refitted by RoomChanged) until the user chooses another zoom.
    void FitToWindow();
    bool Fitting() const { return FFitting; }
    // The room of the view changed (the tool groups wrapped, the window was
    // resized): a fitted zoom is computed anew.
    void RoomChanged();
    // The view moved to a screen of another device pixel ratio: the zoom is
    // applied anew (a fitted one refitted).
    void PixelRatioChanged();
    // The view's room in device pixels: what a fitted zoom fills.
    QSize DeviceRoom() const;
    void ActualSize() { SetZoom(100); }
    void Toggle() { SetZoom(ZoomToggle(FZoom)); }
    // Zooms to Percent keeping the picture point under view point P in place.
    void ZoomAt(int Percent, QPoint P);
    // The wheel over the view: with Ctrl it zooms around the pointer, else
    // by the setting (row 1 cell 35); sideways wheels and Shift scroll
    // sideways.
    void Wheel(QWheelEvent* E, int Setting);

    std::function<void(int Percent)> OnZoomChanged;

private:
    // Size of the picture shown (read without touching its pixels).
    QSize PictureSize() const;
    void ApplyZoom(int Percent);

    TImageViewWidget* FView;
    int FZoom = 100;
    bool FFitting = false;
    bool FRefitting = false;
};

// Installed on the application: keys go to Handler before the focused
// control; a handled key press is not seen by anyone else.
class TKeyHook : public QObject {
    Q_OBJECT
public:
    std::function<bool(QKeyEvent* E, bool Down)> Handler;

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;
};

} // namespace varnoti
