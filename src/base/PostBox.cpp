#include "base/PostBox.h"

#include <QMetaObject>

#include <utility>

namespace varnoti {

TPostBox::TPostBox(QObject* Owner) : QObject(Owner) {
    setObjectName(QStringLiteral("PostBox"));
}

TPostBox::~TPostBox() { Close(); }

bool TPostBox::Post(std::function<void()> Fn) {
    if (!Fn) return false;
    bool wake = false;
    {
        std::lock_guard<std::mutex> l(FLock);
        if (FClosed) return false;
        FCalls.push_back(std::move(Fn));
        wake = !FWakePosted;
        FWakePosted = true;
    }
    // Named, not a function object: the event is made and freed inside Qt
    // and carries no data of ours. One wake-up serves all calls queued
    // before it runs.
    if (wake) QMetaObject::invokeMethod(this, "Drain", Qt::QueuedConnection);
    return true;
}

void TPostBox::Close() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> l(FLock);
        FClosed = true;
        dropped.swap(FCalls);
    }
    // Destroyed here, outside the lock: a call's captures may post again.
}

void TPostBox::RunPosted() { Drain(); }

int TPostBox::Pending() const {
    std::lock_guard<std::mutex> l(FLock);
    return static_cast<int>(FCalls.size());
}

void TPostBox::Drain() {
    size_t count = 0;
    {
        std::lock_guard<std::mutex> l(FLock);
        FWakePosted = false;
        count = FCalls.size();
    }
    // One at a time from the shared queue: a call that runs an event loop
    // (a nested Drain) keeps the order, and a call that closes the box (its
    // owner stops) drops the rest. Calls posted meanwhile wait for their own
    // wake-up, so a busy worker cannot hold this loop.
    for (; count > 0; --count) {
        std::function<void()> fn;
        {
            std::lock_guard<std::mutex> l(FLock);
            if (FClosed || FCalls.empty()) return;
            fn = std::move(FCalls.front());
            FCalls.pop_front();
        }
        fn();
    }
}

} // namespace varnoti
