#pragma once
// Holding a dialog's preview workers: each worker waits at its gate (set as
// the cycle's BeforeWork) until the test lets it go, so a test can change
// settings, cancel or press OK while a preview is known to be running.

#include "effects/ui/EffectPreview.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace varnoti::test {

struct TWorkerGates {
    struct TGate {
        std::mutex M;
        std::condition_variable C;
        bool Open = false;
    };
    std::array<TGate, 4> Gates;
    std::atomic<int> Started{0};
    void Hold() {
        const int n = Started++;
        if (n >= static_cast<int>(Gates.size())) return;
        TGate& g = Gates[static_cast<size_t>(n)];
        std::unique_lock l(g.M);
        g.C.wait(l, [&g] { return g.Open; });
    }
    void Release(int N) {
        TGate& g = Gates[static_cast<size_t>(N)];
        {
            const std::lock_guard l(g.M);
            g.Open = true;
        }
        g.C.notify_all();
    }
    void ReleaseAll() {
        for (int i = 0; i < static_cast<int>(Gates.size()); ++i) Release(i);
    }
    // What a cycle's BeforeWork takes.
    static std::function<void()> HoldOn(const std::shared_ptr<TWorkerGates>& G) {
        return [G] { G->Hold(); };
    }
};

// Gates that let every worker go at the end of the scope whatever happens,
// so that no worker waits for ever.
struct TGatesScope {
    std::shared_ptr<TWorkerGates> G = std::make_shared<TWorkerGates>();
    TWorkerGates* operator->() const { return G.get(); }
    std::function<void()> Hold() const { return TWorkerGates::HoldOn(G); }
    // No worker holds these gates any more: each lets go of its copy when
    // its work is done (the cycle's own copy goes with its dialog).
    bool Unheld() const { return G.use_count() == 1; }
    ~TGatesScope() { G->ReleaseAll(); }
};

// Handles events until Done (bounded, so a fault fails instead of hanging).
inline bool EventsUntil(const std::function<bool()>& Done) {
    QElapsedTimer t;
    t.start();
    while (!Done() && t.elapsed() < 120000) QTest::qWait(5);
    return Done();
}

// Change (a control) starts a preview, which waits at its gate: true when
// it runs (the caller then cancels or presses OK).
[[nodiscard]] inline bool HeldPreviewRuns(TEffectPreviewCycle& C, const TGatesScope& Gates,
                                          const std::function<void()>& Change) {
    C.BeforeWork = Gates.Hold();
    Change();
    return EventsUntil([&] { return Gates->Started == 1; }) && C.Working();
}

// Lets the held workers go after their dialog has gone and handles events
// until every one is done, so that whatever they computed has had its
// chance to land. False when the wait ran out.
[[nodiscard]] inline bool HeldWorkersFinish(const TGatesScope& Gates) {
    Gates->ReleaseAll();
    const bool done = EventsUntil([&] { return Gates.Unheld(); });
    QCoreApplication::processEvents(); // what the last one posted
    return done;
}

// A newer setting wins over a running preview: First starts a preview that
// waits at its gate (nothing in place meanwhile), Newer changes the settings
// while it runs; the first result is dropped, and the one computed next,
// with the newest settings, is put in place. Untouched says the picture is
// still as before. False when a wait ran out (the rest is not checked).
[[nodiscard]] inline bool NewerSettingsWin(TEffectPreviewCycle& C, const TGatesScope& Gates,
                                           const std::function<void()>& First, const std::function<void()>& Newer,
                                           const std::function<bool()>& Untouched) {
    C.BeforeWork = Gates.Hold();
    First();
    if (!EventsUntil([&] { return Gates->Started == 1; })) return false;
    EXPECT_TRUE(C.Working());
    EXPECT_TRUE(Untouched()); // nothing in place while it runs
    Newer();
    Gates->Release(0);
    // The first result comes back and is dropped; only the newest values
    // are computed next.
    if (!EventsUntil([&] { return Gates->Started == 2; })) return false;
    EXPECT_TRUE(Untouched());
    EXPECT_FALSE(C.InPlace());
    Gates->Release(1);
    if (!EventsUntil([&] { return !C.Working(); })) return false;
    EXPECT_TRUE(C.InPlace());
    EXPECT_EQ(Gates->Started, 2);
    return true;
}

} // namespace varnoti::test
