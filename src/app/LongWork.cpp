#include "app/LongWork.h"

#include "effects/Parallel.h"
#include "effects/ui/EffectPreview.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace varnoti {

namespace {

// Long works running (nested ones run inline, so at most one worker).
int gRunning = 0;

struct TWaiting {
    QPointer<QObject> Context;
    std::function<void()> Fn;
};
std::vector<TWaiting>& Waiting() {
    static std::vector<TWaiting> w;
    return w;
}

void CallWaiting() {
    std::vector<TWaiting> all;
    all.swap(Waiting());
    // Posted, not called: the caller of RunLongWork finishes its own step
    // (the document updated after a save) before anything waiting runs.
    for (TWaiting& w : all)
        if (w.Context) QTimer::singleShot(0, w.Context.data(), std::move(w.Fn));
}

// The editor window work is done for when the caller has none at hand: the
// active one, else the first shown.
QWidget* DefaultWindow() {
    if (QWidget* a = QApplication::activeWindow(); a && qobject_cast<QMainWindow*>(a->window())) return a->window();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QMainWindow*>(w)) return w;
    return nullptr;
}

QStatusBar* StatusBarOf(QWidget* Window) {
    if (!Window) return nullptr;
    auto* main = qobject_cast<QMainWindow*>(Window->window());
    if (!main) return nullptr;
    // Never made here: a window without a status bar shows no indicator.
    return main->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
}

QWidget* IndicatorOf(QWidget* Window, bool Make) {
    QStatusBar* bar = StatusBarOf(Window);
    if (!bar) return nullptr;
    if (auto* p = bar->findChild<QWidget*>(QString::fromLatin1(kLongWorkPanelName))) return p;
    if (!Make) return nullptr;
    auto* panel = new QWidget(bar);
    panel->setObjectName(QString::fromLatin1(kLongWorkPanelName));
    auto* h = new QHBoxLayout(panel);
    // Clear of the window's right edge.
    h->setContentsMargins(4, 0, 10, 0);
    h->setSpacing(6);
    auto* text = new QLabel(panel);
    text->setObjectName(QString::fromLatin1(kLongWorkTextName));
    h->addWidget(text);
    auto* progress = new QProgressBar(panel);
    progress->setObjectName(QString::fromLatin1(kLongWorkBarName));
    progress->setTextVisible(false);
    progress->setFixedWidth(140);
    progress->setMaximumHeight(std::max(12, text->sizeHint().height() - 2));
    h->addWidget(progress);
    bar->addPermanentWidget(panel);
    panel->hide();
    return panel;
}

void ShowIndicator(QWidget* Window, const QString& Text, int Percent) {
    QWidget* panel = IndicatorOf(Window, true);
    if (!panel) return;
    panel->findChild<QLabel*>(QString::fromLatin1(kLongWorkTextName))->setText(Text);
    auto* bar = panel->findChild<QProgressBar*>(QString::fromLatin1(kLongWorkBarName));
    if (Percent < 0) {
        bar->setRange(0, 0); // runs without an end
    } else {
        bar->setRange(0, 100);
        bar->setValue(std::clamp(Percent, 0, 100));
    }
    if (panel->isHidden()) {
        panel->show();
        // Placed now, not at the next layout pass: a busy UI thread may not
        // get to that before the work ends.
        if (QLayout* l = panel->parentWidget()->layout()) l->activate();
    }
}

void HideIndicator(QWidget* Window) {
    if (QWidget* panel = IndicatorOf(Window, false)) panel->hide();
}

} // namespace

void TPreviewBusy::Bind(TEffectPreviewCycle& Cycle) {
    Cycle.AcceptRunner = LongWorkRunner(FWindow, FText);
    Cycle.OnBusy = [this](bool Busy) {
        if (!Busy) FBusy.reset();
        else if (!FBusy) FBusy = std::make_unique<TBusyScope>(FWindow, FText);
    };
}

void TPreviewBusy::Release(TEffectPreviewCycle& Cycle) {
    Cycle.OnBusy = nullptr;
    FBusy.reset();
}

TPixelWorkRunner LongWorkRunner(QWidget* Window, const QString& Text) {
    QPointer<QWidget> window(Window);
    const bool anyWindow = Window == nullptr;
    return [window, anyWindow, Text](const std::function<void()>& Work) {
        // Filters draw their random numbers from the calling thread's
        // generator: the worker continues the UI thread's sequence, and the
        // UI thread continues where the worker left it.
        std::mt19937 generator = FilterGenerator();
        RunLongWork(anyWindow ? nullptr : window.data(), Text, [&] {
            FilterGenerator() = generator;
            Work();
            generator = FilterGenerator();
        });
        FilterGenerator() = generator;
    };
}

void TLongWorkProgress::Set(int Percent) { FPercent.store(std::clamp(Percent, 0, 100), std::memory_order_relaxed); }

bool LongWorkRunning() { return gRunning > 0; }

void WhenLongWorkDone(QObject* Context, std::function<void()> Fn) {
    if (!Context || !Fn) return;
    if (gRunning == 0) {
        Fn();
        return;
    }
    Waiting().push_back({Context, std::move(Fn)});
}

void RunLongWork(QWidget* Window, const QString& Text, const std::function<void()>& Work) {
    RunLongWork(Window, Text, [&Work](TLongWorkProgress&) { Work(); });
}

void RunLongWork(QWidget* Window, const QString& Text, const std::function<void(TLongWorkProgress&)>& Work) {
    TLongWorkProgress progress;
    // Nested (a timer of the outer wait) or off the UI thread: here, so the
    // outer work cannot finish in between.
    if (gRunning > 0 || !qApp || QThread::currentThread() != qApp->thread()) {
        Work(progress);
        return;
    }
    struct TCount {
        TCount() { ++gRunning; }
        ~TCount() {
            if (--gRunning == 0) CallWaiting();
        }
    } count;

    QPointer<QWidget> window(Window ? Window : DefaultWindow());
    // A busy scope around this work keeps its indicator when this ends.
    const bool shownBefore = window && LongWorkIndicatorVisible(window);
    QEventLoop loop;
    std::exception_ptr error;
    std::thread worker;
    try {
        worker = std::thread([&] {
            try {
                Work(progress);
            } catch (...) {
                error = std::current_exception();
            }
            // Queued: delivered by loop.exec below even when the work ends
            // before it starts.
            QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        Work(progress); // no thread to be had: here
        return;
    }

    bool shown = false;
    QTimer show;
    show.setSingleShot(true);
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&show, &QTimer::timeout, [&] {
        shown = true;
        if (window) ShowIndicator(window, Text, progress.Percent());
        QApplication::setOverrideCursor(Qt::BusyCursor);
        tick.start();
    });
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (window) ShowIndicator(window, Text, progress.Percent());
    });
    show.start(kLongWorkIndicatorDelayMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    show.stop();
    tick.stop();
    if (shown) {
        if (window && !shownBefore) HideIndicator(window);
        QApplication::restoreOverrideCursor();
    }
    if (error) std::rethrow_exception(error);
}

TBusyScope::TBusyScope(QWidget* Window, const QString& Text, bool Show) : FWindow(Window), FShown(Show) {
    if (!FShown) return;
    if (!FWindow) FWindow = DefaultWindow();
    ShowIndicator(FWindow, Text, -1);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The UI thread is busy until the scope ends: painted now.
    if (QStatusBar* bar = StatusBarOf(FWindow)) bar->repaint();
}

TBusyScope::~TBusyScope() {
    if (!FShown) return;
    HideIndicator(FWindow);
    QApplication::restoreOverrideCursor();
}

bool LongWorkIndicatorVisible(QWidget* Window) {
    QWidget* panel = IndicatorOf(Window, false);
    return panel && panel->isVisible();
}

} // namespace varnoti
