#pragma once
// TMakeThumbThread: a worker that asks its owner for the next thumbnail to
// make, builds it off the user-interface thread and hands it back. Both
// callbacks run on the thread of the owner's context object (the
// user-interface thread), never concurrently with it: the worker posts each
// call there and waits for it. A worker that is stopped while a call is
// still queued abandons it; the call then runs as a no-op.

#include "base/PostBox.h"
#include "gfx/Bitmap32.h"
#include "tables/KrDataTable.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace varnoti {

// What the request callback fills in (what one thumbnail is to be) and what
// the worker adds while making it.
struct TThumbInfo {
    // Request.
    int ThumbType = 0;    // <= 0 effect preview; > 0 a picture
    int ThumbSubType = 0; // 0..2 the row's picture, 3 stretched, else a file
    QString FileName;
    const TBitmap32* ThumbBmp = nullptr; // the picture an effect preview starts from
    const TBitmap32* MaskBmp = nullptr;
    TRow* ThumbRow = nullptr;
    int ThumbWidth = 0;
    int ThumbHeight = 0;
    bool OK = false;
    // The owner's own marks, handed back with the result (which row, which
    // generation of requests), so that a late result can be recognised.
    int Tag = 0;
    int Generation = 0;
    // Result of a file thumbnail.
    int ImageWidth = 0;
    int ImageHeight = 0;
    bool Failed = false;
    QString Error;
};

// Sub-type of file thumbnails (the open-files strip and the gallery).
inline constexpr int kThumbSubTypeFile = 99;

using TGetThumbInfoEvent = std::function<void(TThumbInfo& Info)>;
// D: the new thumbnail, owned by the receiver from then on.
using TSetThumbInfoEvent = std::function<void(int ThumbWidth, int ThumbHeight, std::unique_ptr<TBitmap32> D,
                                              const TThumbInfo& Info)>;
// The effect preview of a ThumbType <= 0 request, applied to T.
using TThumbPreviewEvent = std::function<void(TBitmap32& T, const TThumbInfo& Info)>;

class TMakeThumbThread : public QThread {
public:
    // Created idle: set the callbacks (and the context they run on), then Start.
    TMakeThumbThread();
    ~TMakeThumbThread() override;

    bool FResult = false;
    std::atomic<bool> FWork{false};
    TGetThumbInfoEvent FGetThumbInfo;
    TSetThumbInfoEvent FSetThumbInfo;
    TThumbPreviewEvent FPreview;

    // Context: the object whose thread runs the callbacks (made there).
    void SetContext(QObject* Context);
    void Start();
    // Sets FWork and wakes the worker at once.
    void Wake();
    // Ends the worker and waits for it. Callbacks queued but not yet run are
    // abandoned.
    void Stop();

    // Builds the thumbnail a request describes (runs on the worker; public
    // for tests and for callers that need one thumbnail at once).
    static std::unique_ptr<TBitmap32> MakeThumb(TThumbInfo& Info, const TThumbPreviewEvent& Preview);

protected:
    void run() override;

private:
    struct TCall;
    // Runs Fn on the context's thread and waits; false when stopped first.
    bool CallOnOwner(const std::function<void()>& Fn);

    QPointer<QObject> FContext;
    // The calls to the context's thread go through this box (a child of the
    // context), so that what the worker hands over is guarded by a lock of
    // ours.
    QPointer<TPostBox> FBox;
    std::atomic<bool> FStop{false};
    // Set as run() ends and read once Stop() has waited for it: the end of
    // the thread as ThreadSanitizer can see it (QThread::wait is not
    // instrumented).
    std::atomic<bool> FRunEnded{false};
    std::shared_ptr<struct TWaker> FWaker;
};

} // namespace varnoti
