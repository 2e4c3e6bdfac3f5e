// The shared preview cycle of the effect dialogs.

#include "effects/ui/EffectPreview.h"

#include "base/PostBox.h"
#include "document/ImageDraw.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLocale>
#include <QPointer>
#include <QSlider>

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace varnoti {

namespace {
// Preview workers run detached (closing a dialog never waits for one), but
// they read the effect tables and media, which live until the program's
// end, and Qt's image routines they call hand parts of their work to the
// thread pool the application object takes down with it: both the
// application's teardown and the program's exit wait for the workers still
// running.
struct TRunningPreviews {
    std::mutex Lock;
    std::condition_variable Done;
    int Count = 0;
};

TRunningPreviews& RunningPreviews() {
    static auto* running = new TRunningPreviews; // never destroyed: used at exit
    return *running;
}

void WaitForRunningPreviews() {
    TRunningPreviews& r = RunningPreviews();
    std::unique_lock lock(r.Lock);
    r.Done.wait(lock, [&r] { return r.Count == 0; });
}

// Counts a worker from its start to its end.
class TPreviewRun {
public:
    TPreviewRun() {
        TRunningPreviews& r = RunningPreviews();
        const std::lock_guard lock(r.Lock);
        ++r.Count;
    }
    TPreviewRun(const TPreviewRun&) = delete;
    TPreviewRun& operator=(const TPreviewRun&) = delete;
    ~TPreviewRun() {
        TRunningPreviews& r = RunningPreviews();
        const std::lock_guard lock(r.Lock);
        if (--r.Count == 0) r.Done.notify_all();
    }
};

// Runs its function when the scope ends.
struct TAtEnd {
    std::function<void()> F;
    ~TAtEnd() { F(); }
};
} // namespace

// The worker reaches the cycle only through this, under its lock; the
// cycle's end clears it, so a result that comes later goes nowhere.
struct TEffectPreviewCycle::TShared {
    std::mutex Lock;
    TEffectPreviewCycle* Cycle = nullptr;
};

TEffectPreviewCycle::TEffectPreviewCycle(QObject* Parent, TImageDraw* Doc, TEffectMode Mode)
    : QObject(Parent), FDoc(Doc), FMode(Mode), FShared(std::make_shared<TShared>()), FResults(new TPostBox(this)) {
    FShared->Cycle = this;
    FFirst.setSingleShot(true);
    FFirst.setInterval(0);
    connect(&FFirst, &QTimer::timeout, this, [this] { Recompute(); });
}

TEffectPreviewCycle::~TEffectPreviewCycle() {
    // Results posted before this are dropped with the post box, which goes
    // after this (as a child); none is posted after.
    const std::lock_guard lock(FShared->Lock);
    FShared->Cycle = nullptr;
}

bool TEffectPreviewCycle::PreviewOn() const { return !FPreview || FPreview->isChecked(); }

void TEffectPreviewCycle::BindPreview(QCheckBox* Box) {
    FPreview = Box;
    connect(Box, &QCheckBox::toggled, this, [this](bool On) {
        if (FPending || !FDoc) return;
        if (Restart) {
            // A preview still on the worker belongs to the run that ends.
            ++FGeneration;
            FNext.reset();
            FInPlace = true;
            Restart(On);
            if (On) Recompute();
            return;
        }
        if (!On) {
            // A preview still on the worker belongs to the effect that ends.
            ++FGeneration;
            FNext.reset();
            FInPlace = true;
            FDoc->EffectEnd(false);
            return;
        }
        FDoc->EffectBegin();
        Recompute();
    });
}

void TEffectPreviewCycle::BindSlider(QSlider* Slider, std::function<void()> Changed) {
    connect(Slider, &QSlider::valueChanged, this, [this, Slider, Changed] {
        if (Changed) Changed();
        if (FPending) return;
        if (!Slider->isSliderDown() || FFastEffectsSet.contains(FMode)) Recompute();
    });
    connect(Slider, &QSlider::sliderReleased, this, [this] {
        if (!FPending) Recompute();
    });
}

void TEffectPreviewCycle::Start() { FFirst.start(); }

void TEffectPreviewCycle::Changed() {
    if (!FPending) Recompute();
}

void TEffectPreviewCycle::Accept() {
    FFirst.stop();
    // The last values at once, so that the result kept is theirs.
    std::optional<TPixelWorkScope> runner;
    if (AcceptRunner) runner.emplace(AcceptRunner);
    FFinal = true;
    struct TReset {
        bool& F;
        ~TReset() { F = false; }
    } reset{FFinal};
    if (FPreview && !FPreview->isChecked()) FPreview->setChecked(true); // recomputes
    else if (FRecomputeCount == 0 || !FInPlace) Recompute();
}

bool TEffectPreviewCycle::UseWorker() const {
    // Batch replay on a lent bitmap computes here.
    if (FFinal || FDoc->FCustomBmp) return false;
    return (TargetPixels ? TargetPixels() : FDoc->EffectTargetPixels()) > WorkerPixelLimit;
}

bool TEffectPreviewCycle::IsRunning() const { return Running ? Running() : FDoc->EffectRunning(); }

void TEffectPreviewCycle::Recompute() {
    FFirst.stop();
    if (FPending || !FDoc || !Routine || !PreviewOn() || !IsRunning()) return;
    // Whatever is on the worker now answers an older request.
    const quint64 generation = ++FGeneration;
    FNext.reset();
    if (UseWorker()) {
        std::optional<TEffectJob> job;
        {
            TEffectJobCapture capture;
            Routine(*FDoc);
            job = capture.Take();
        }
        ++FRecomputeCount;
        if (job) {
            job->Generation = generation;
            FInPlace = false;
            if (FWorking) FNext = std::move(*job);
            else Launch(std::move(*job));
            return;
        }
        // The routine ran nothing that can move to a worker: it has run here.
        FInPlace = true;
        FDoc->Draw();
        return;
    }
    const bool busy = !FFastEffectsSet.contains(FMode);
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    QElapsedTimer t;
    t.start();
    try {
        Routine(*FDoc);
        FDoc->Draw();
    } catch (...) {
        if (busy) QApplication::restoreOverrideCursor();
        throw;
    }
    if (busy) QApplication::restoreOverrideCursor();
    ++FRecomputeCount;
    FInPlace = true;
    if (OnTiming) OnTiming(QLocale().toString(t.nsecsElapsed() / 1e6, 'f', 2) + QStringLiteral(" ms"));
}

void TEffectPreviewCycle::Launch(TEffectJob Job) {
    const bool wasWorking = FWorking;
    FWorking = true;
    if (!wasWorking && OnBusy) OnBusy(true);
    // Registered after the effect tables exist, so it runs before they go.
    static const bool waitAtExit = (std::atexit(WaitForRunningPreviews), true);
    (void)waitAtExit;
    // The application object calls its post routines first thing in its
    // destructor (once per application object).
    static QPointer<QCoreApplication> waitingApp;
    if (QCoreApplication* app = QCoreApplication::instance(); app && waitingApp != app) {
        qAddPostRoutine(WaitForRunningPreviews);
        waitingApp = app;
    }
    auto run = std::make_unique<TPreviewRun>();
    std::thread([run = std::move(run), shared = FShared, before = BeforeWork, job = std::move(Job)]() mutable {
        // What the worker holds goes before it counts itself done.
        const TAtEnd end{[&] {
            job = TEffectJob{};
            shared.reset();
            before = nullptr;
            run.reset();
        }};
        QElapsedTimer t;
        t.start();
        bool failed = false;
        try {
            if (before) before();
            ComputeEffectJob(job);
        } catch (...) {
            failed = true;
        }
        const qint64 ns = t.nsecsElapsed();
        const std::lock_guard lock(shared->Lock);
        TEffectPreviewCycle* cycle = shared->Cycle;
        if (!cycle) return;
        auto done = std::make_shared<TEffectJob>(std::move(job));
        cycle->FResults->Post([cycle, done, failed, ns] {
            cycle->JobDone(std::move(*done), failed);
            if (!failed && cycle->FInPlace && cycle->OnTiming)
                cycle->OnTiming(QLocale().toString(ns / 1e6, 'f', 2) + QStringLiteral(" ms"));
        });
    }).detach();
}

void TEffectPreviewCycle::JobDone(TEffectJob Job, bool Failed) {
    FWorking = false;
    const bool current = Job.Generation == FGeneration;
    if (current && !Failed && FDoc && PreviewOn() && IsRunning() && PlaceEffectJob(*FDoc, Job)) {
        FInPlace = true;
        FDoc->Draw();
        if (OnPlaced) OnPlaced();
    } else if (current) {
        // Nothing to show for the newest values (the filter failed or the
        // target has gone): OK computes them again.
        FInPlace = false;
    }
    if (FNext) {
        TEffectJob next = std::move(*FNext);
        FNext.reset();
        Launch(std::move(next));
        return;
    }
    if (OnBusy) OnBusy(false);
}

} // namespace varnoti
