#pragma once
// Holding a dialog's preview workers: each worker waits at its gate (set as
// the cycle's BeforeWork) until the test lets it go, so a test can change
// settings, cancel or press OK while a preview is known to be running.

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
    ~TGatesScope() { G->ReleaseAll(); }
};

// Handles events until Done (bounded, so a fault fails instead of hanging).
inline bool EventsUntil(const std::function<bool()>& Done) {
    QElapsedTimer t;
    t.start();
    while (!Done() && t.elapsed() < 120000) QTest::qWait(5);
    return Done();
}

} // namespace varnoti::test
