#pragma once
// Work that may take a while on a large picture (saving, effects, opening).
// RunLongWork runs it on a worker thread while the UI thread keeps its event
// loop: the window repaints and timers fire, while pointer and key input
// waits in the queue until the work has ended (so no edit reaches the
// document meanwhile). When the work has not ended after a short delay, the
// window's status bar shows a busy indicator with a short text (a progress
// bar when the work reports how far it is) and the busy cursor is set; both
// go when the work ends.

#include "document/PixelWork.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

class QObject;
class QWidget;

namespace varnoti {

class TEffectPreviewCycle;

// How long work may run before the indicator shows.
inline constexpr int kLongWorkIndicatorDelayMs = 300;

// Object names of the indicator's widgets in the status bar.
inline constexpr const char* kLongWorkPanelName = "pnlBusy";
inline constexpr const char* kLongWorkTextName = "lblBusy";
inline constexpr const char* kLongWorkBarName = "pbBusy";

// What the work reports of its progress (any thread): a percentage 0..100;
// until the first report the indicator runs without one.
class TLongWorkProgress {
public:
    void Set(int Percent);
    int Percent() const { return FPercent.load(std::memory_order_relaxed); }

private:
    std::atomic<int> FPercent{-1};
};

// Runs Work on a worker thread and returns once it has ended; an exception
// it raised is raised again here. Window (may be null) is the window whose
// status bar shows the indicator with Text (null: the active editor
// window). Called while another long work
// runs (from a timer of the outer one's event loop), Work runs here on the
// calling thread instead: the outer work finishes first, so nothing of the
// two mixes.
void RunLongWork(QWidget* Window, const QString& Text, const std::function<void(TLongWorkProgress&)>& Work);
void RunLongWork(QWidget* Window, const QString& Text, const std::function<void()>& Work);

// A runner for the document's pixel work (TPixelWorkScope): the work runs
// as RunLongWork with Text; Window null: the active editor window.
TPixelWorkRunner LongWorkRunner(QWidget* Window, const QString& Text);

// True while a long work runs. Commands that would replace or change the
// document are refused or deferred meanwhile.
bool LongWorkRunning();
// Calls Fn (on the UI thread) once no long work runs: at once when none
// does, else after the running one has ended. Nothing when Context is gone.
void WhenLongWorkDone(QObject* Context, std::function<void()> Fn);

// Work that must stay on the UI thread and cannot report steps: for a large
// picture (Show) the indicator and the busy cursor are shown (and painted)
// before it starts, and removed when the scope ends. Window null: the active
// editor window.
class TBusyScope {
public:
    TBusyScope(QWidget* Window, const QString& Text, bool Show = true);
    ~TBusyScope();
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    QWidget* FWindow;
    bool FShown;
};

// The window's part in a dialog's preview cycle while the dialog runs: OK
// computes what is not in place yet through the long-work runner (input
// blocked), and the indicator with Text shows while a preview computes on
// the worker. Made before the dialog, so that it outlives the dialog's
// cycle; Release once the dialog is done (a preview still on the worker is
// dropped with the dialog).
class TPreviewBusy {
public:
    TPreviewBusy(QWidget* Window, QString Text) : FWindow(Window), FText(std::move(Text)) {}
    TPreviewBusy(const TPreviewBusy&) = delete;
    TPreviewBusy& operator=(const TPreviewBusy&) = delete;
    void Bind(TEffectPreviewCycle& Cycle);
    void Release(TEffectPreviewCycle& Cycle);

private:
    QWidget* FWindow;
    QString FText;
    std::unique_ptr<TBusyScope> FBusy;
};

// Pictures from this many pixels on show the indicator for work on the UI
// thread (about what takes a few hundred milliseconds on a slow machine).
inline constexpr long long kBusyScopePixels = 4000000;

// The status-bar indicator of Window (tests and the window's own use).
// Visible: shown at the moment.
bool LongWorkIndicatorVisible(QWidget* Window);

} // namespace varnoti
