#include "gallery/MakeThumbThread.h"

#include "gallery/ThumbCache.h"
#include "effects/Filters.h"

#include <QCoreApplication>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace varnoti {

struct TWaker {
    std::mutex M;
    std::condition_variable C;
};

// One posted call: the worker waits until the owner ran it or until the
// worker is stopped; Abandoned makes a late run do nothing.
struct TMakeThumbThread::TCall {
    std::mutex M;
    std::condition_variable C;
    bool Started = false;
    bool Done = false;
    bool Abandoned = false;
};

TMakeThumbThread::TMakeThumbThread() : FWaker(std::make_shared<TWaker>()) {}

TMakeThumbThread::~TMakeThumbThread() {
    Stop();
    delete FBox.data();
}

void TMakeThumbThread::SetContext(QObject* Context) {
    if (FContext == Context && (FBox || !Context)) return;
    delete FBox.data();
    FContext = Context;
    FBox = Context ? new TPostBox(Context) : nullptr;
}

void TMakeThumbThread::Start() {
    FStop = false;
    FRunEnded = false;
    start(QThread::LowPriority);
}

void TMakeThumbThread::Wake() {
    FWork = true;
    std::lock_guard<std::mutex> l(FWaker->M);
    FWaker->C.notify_all();
}

void TMakeThumbThread::Stop() {
    FStop = true;
    {
        std::lock_guard<std::mutex> l(FWaker->M);
        FWaker->C.notify_all();
    }
    if (isRunning()) wait();
    (void)FRunEnded.load(std::memory_order_acquire);
}

bool TMakeThumbThread::CallOnOwner(const std::function<void()>& Fn) {
    QObject* ctx = FContext.data();
    if (!ctx || ctx->thread() == QThread::currentThread()) {
        Fn();
        return true;
    }
    TPostBox* box = FBox.data();
    if (!box) return false;
    auto call = std::make_shared<TCall>();
    const bool posted = box->Post(
        [call, Fn] {
            {
                std::lock_guard<std::mutex> l(call->M);
                if (call->Abandoned) return;
                call->Started = true;
            }
            Fn();
            std::lock_guard<std::mutex> l(call->M);
            call->Done = true;
            call->C.notify_all();
        });
    if (!posted) return false;
    std::unique_lock<std::mutex> l(call->M);
    while (!call->Done) {
        // Once the owner has started the call, it is waited for: it uses
        // this thread's data.
        if (FStop && !call->Started) {
            call->Abandoned = true;
            return false;
        }
        call->C.wait_for(l, std::chrono::milliseconds(20));
    }
    return true;
}

void TMakeThumbThread::run() {
#if defined(__linux__)
    // QThread's priorities do nothing under the default Linux scheduler: the
    // worker takes a nice value instead, so that the user-interface thread
    // it hands its results to is run first whenever it has something to do.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
    while (!FStop) {
        if (!FWork) {
            std::unique_lock<std::mutex> l(FWaker->M);
            FWaker->C.wait_for(l, std::chrono::milliseconds(50), [this] { return FWork || FStop; });
            continue;
        }
        TThumbInfo info;
        info.OK = FWork;
        if (!CallOnOwner([&] {
                if (FGetThumbInfo) FGetThumbInfo(info);
                else info.OK = false;
                if (!info.OK) FWork = false;
            }))
            break;
        if (!info.OK) continue;
        std::unique_ptr<TBitmap32> t = MakeThumb(info, FPreview);
        if (FStop) break;
        const int w = t ? t->Width() : 0;
        const int h = t ? t->Height() : 0;
        // The bitmap is handed over only when the call runs; an abandoned
        // call frees it with the lambda.
        auto holder = std::make_shared<std::unique_ptr<TBitmap32>>(std::move(t));
        if (!CallOnOwner([&, holder] {
                if (FSetThumbInfo) FSetThumbInfo(w, h, std::move(*holder), info);
            }))
            break;
    }
    FRunEnded.store(true, std::memory_order_release);
}

std::unique_ptr<TBitmap32> TMakeThumbThread::MakeThumb(TThumbInfo& Info, const TThumbPreviewEvent& Preview) {
    auto t = std::make_unique<TBitmap32>();
    if (Info.ThumbType <= 0) {
        if (Info.ThumbBmp) *t = *Info.ThumbBmp;
        if (Preview) {
            try {
                Preview(*t, Info);
            } catch (...) {
                // A failing preview still delivers the plain picture.
                if (Info.ThumbBmp) *t = *Info.ThumbBmp;
            }
        }
        return t;
    }
    const TBitmap32* own = Info.ThumbRow ? static_cast<const TBitmap32*>(Info.ThumbRow->Data2()) : nullptr;
    if (Info.ThumbSubType >= 0 && Info.ThumbSubType <= 2) {
        if (own) *t = *own;
        return t;
    }
    if (Info.ThumbSubType == 3) {
        if (own && !own->Empty() && Info.ThumbWidth > 0 && Info.ThumbHeight > 0)
            StretchBitmap(*own, *t, Info.ThumbWidth, Info.ThumbHeight);
        return t;
    }
    TThumbResult r = CachedThumbnail(Info.FileName, std::max(Info.ThumbWidth, 1), std::max(Info.ThumbHeight, 1));
    if (r.Image.isNull()) {
        Info.Failed = true;
        Info.Error = r.Error;
        return t;
    }
    Info.ImageWidth = r.ImageSize.width();
    Info.ImageHeight = r.ImageSize.height();
    *t = TBitmap32::FromImage(r.Image);
    return t;
}

} // namespace varnoti
