#pragma once
// TPostBox: hands calls from worker threads to the thread of its owner (the
// user-interface thread, as a rule), like a queued
// QMetaObject::invokeMethod with a function object.
//
// The difference is who guards the hand-over. A function object given to
// Qt's queue is built on the worker and run on the owner after Qt's own
// event-queue lock, which the thread checker cannot see (Qt is not built
// with it), so every value travelling that way looks like a race. Here the
// calls travel through a queue guarded by our own mutex; Qt's event only
// wakes the owner and carries nothing. Whatever a worker wrote before Post
// is visible to the call, and the checker sees why.
//
// Calls still queued when the box is destroyed are dropped (destroyed on the
// owner's thread without running). A box never outlives its owner object
// (it is the owner's child); workers that post to it must be stopped before
// the owner goes.

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace varnoti {

class TPostBox : public QObject {
    Q_OBJECT
public:
    // Lives on Owner's thread, as Owner's child.
    explicit TPostBox(QObject* Owner);
    ~TPostBox() override;

    // Any thread: Fn runs later on the box's thread, in the order posted.
    // False (and Fn dropped) once the box is closed.
    bool Post(std::function<void()> Fn);
    // Box's thread: drops the queued calls and refuses new ones.
    void Close();
    // Box's thread: runs the calls queued so far now (an owner that waits
    // for its worker while the event loop does not run).
    void RunPosted();
    // Calls queued and not yet run (any thread).
    int Pending() const;

private:
    Q_INVOKABLE void Drain();

    mutable std::mutex FLock;
    std::deque<std::function<void()>> FCalls;
    bool FWakePosted = false;
    bool FClosed = false;
};

} // namespace varnoti
