#pragma once
// Zoom of the view, the mouse wheel, the status bar's zoom controls and the
// application-wide keyboard routing of the editor window.

#include <QObject>
#include <QPoint>
#include <QSize>

#include <array>
#include <functional>

class QKeyEvent;
class QWheelEvent;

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
};
// Ctrl+S, F3 and F5 act always; the others only while the view has focus.
TKeyCommand RouteKey(int Key, Qt::KeyboardModifiers Mods, bool ImageHasFocus);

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
    void FitToWindow();
    void ActualSize() { SetZoom(100); }
    void Toggle() { SetZoom(ZoomToggle(FZoom)); }
    void Wheel(QWheelEvent* E, int Setting);

    std::function<void(int Percent)> OnZoomChanged;

private:
    TImageViewWidget* FView;
    int FZoom = 100;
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
