/*
 * Tests a queue that carries calls posted from worker threads over to the thread of an owner
 * QObject, where they run. Workers call Post, and the queued calls run when the owner thread
 * processes events or when RunPosted is called directly. Close, or deleting the box, discards
 * whatever is still queued. The tests check the order of each poster's calls, that captured data
 * arrives intact, that dropped calls release their captures, and how order holds when a call
 * closes the box or spins a nested event loop.
 */
#include "base/PostBox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <memory>
#include <thread>
#include <vector>

using namespace varnoti;

namespace {

// Runs the event loop until Done or a generous limit (a guard against a
// hang, not a timing check).
template <class F>
bool PumpUntil(F Done) {
    // Each round processes events for at most 20 ms. After 60 s in total it returns false, so the
    // caller's ASSERT fails instead of the test hanging.
    QElapsedTimer t;
    t.start();
    while (!Done()) {
        if (t.elapsed() > 60000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// One record per call, written on the thread that ran it: who posted it, its sequence number,
// whether it ran on the owner's thread and whether its payload matched.
struct TArrived {
    int Worker;
    int Seq;
    bool OnOwner;
    bool PayloadIntact;
};

} // namespace

TEST(PostBox, CallsFromWorkersRunOnTheOwnerThreadInOrderWithTheirData) {
    QObject owner;
    auto* box = new TPostBox(&owner);
    // The thread running the test is the owner's thread, so every posted call must see this same
    // thread.
    const QThread* ui = QThread::currentThread();
    constexpr int kWorkers = 3;
    constexpr int kCalls = 150;
    std::vector<TArrived> arrived;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < kCalls; ++i) {
                // Written here and only read by the call on the owner's thread.
                auto payload = std::make_shared<std::vector<int>>(64, w * 1000 + i);
                // The payload shared_ptr is captured by value, so the vector outlives the loop
                // iteration that made it. arrived is touched only by the posted calls on the
                // owner's thread, which is why it needs no lock.
                EXPECT_TRUE(box->Post([&, w, i, payload, ui] {
                    bool intact = payload->size() == 64;
                    for (int v : *payload) intact = intact && v == w * 1000 + i;
                    arrived.push_back({w, i, QThread::currentThread() == ui, intact});
                }));
            }
        });
    // Pumping starts while the workers may still be posting. 3 workers × 150 calls means 450
    // records are awaited before going on.
    ASSERT_TRUE(PumpUntil([&] { return arrived.size() == size_t(kWorkers * kCalls); }));
    // The threads are joined only after pumping; a std::thread destroyed while still joinable
    // would call std::terminate.
    for (std::thread& t : workers) t.join();
    // Calls from different workers may interleave freely. next[w] holds the sequence number
    // expected next from worker w, so each worker's calls must arrive as 0, 1, 2, … with no gaps.
    std::vector<int> next(kWorkers, 0);
    for (const TArrived& a : arrived) {
        EXPECT_TRUE(a.OnOwner);
        EXPECT_TRUE(a.PayloadIntact) << a.Worker << " " << a.Seq;
        // Each worker's calls keep their order.
        EXPECT_EQ(a.Seq, next[size_t(a.Worker)]++) << "worker " << a.Worker;
    }
    EXPECT_EQ(box->Pending(), 0);
}

TEST(PostBox, ClosingOrDestroyingDropsQueuedCallsWithoutRunningThem) {
    // The same scenario runs twice: once ending with Close and once with delete.
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "closed");
        QObject owner;
        auto* box = new TPostBox(&owner);
        int ran = 0;
        // token counts the copies of its capture: one here plus one in each of the 3 queued calls,
        // so use_count is 4 while they wait.
        auto token = std::make_shared<int>(0);
        // The posts come from another thread and are joined before any event processing, so all
        // three calls are still queued and none has run.
        std::thread([&] {
            for (int i = 0; i < 3; ++i) EXPECT_TRUE(box->Post([&ran, token] { ++ran; }));
        }).join();
        EXPECT_EQ(box->Pending(), 3);
        EXPECT_EQ(token.use_count(), 4);
        if (destroy) {
            delete box;
        } else {
            box->Close();
            // Once closed, Post refuses a new call and returns false, so Pending stays 0.
            EXPECT_FALSE(box->Post([&ran] { ++ran; }));
            EXPECT_EQ(box->Pending(), 0);
        }
        // The dropped calls' captures are gone with them.
        EXPECT_EQ(token.use_count(), 1);
        // Events are processed after dropping to show that no wake-up left in the event queue runs
        // a dropped call.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(ran, 0);
    }
}

// RunPosted runs calls in order, and the second call closes the box midway. The third must not
// run, not even on the later processEvents.
TEST(PostBox, ACallThatClosesTheBoxDropsTheRest) {
    QObject owner;
    auto* box = new TPostBox(&owner);
    std::vector<int> order;
    box->Post([&] { order.push_back(1); });
    box->Post([&] {
        order.push_back(2);
        box->Close();
    });
    box->Post([&] { order.push_back(3); });
    box->RunPosted();
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// Call 1 posts call 4 and then runs a nested event loop. That loop must run 2 and 3, queued
// earlier, before 4, giving 1, 2, 3, 4.
TEST(PostBox, ACallRunningAnEventLoopKeepsTheOrder) {
    QObject owner;
    auto* box = new TPostBox(&owner);
    std::vector<int> order;
    box->Post([&] {
        order.push_back(1);
        // Posted now, then a nested event loop delivers the box's wake-up:
        // the calls queued before this one's go first.
        box->Post([&] { order.push_back(4); });
        QCoreApplication::processEvents();
    });
    box->Post([&] { order.push_back(2); });
    box->Post([&] { order.push_back(3); });
    ASSERT_TRUE(PumpUntil([&] { return order.size() == 4; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}
