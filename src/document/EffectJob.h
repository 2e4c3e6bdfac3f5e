#pragma once
// A dialog effect's run in three steps, so that a preview can compute on a
// worker thread while the window stays live: what the run starts from is
// taken on the document's thread (a shared copy of the snapshot's pixels),
// the filter runs on any thread over the job's own pixels, and the result is
// put in place on the document's thread again, exactly as the run at once
// would have left it.

#include "effects/EffectTable.h"
#include "gfx/Bitmap32.h"

#include <QRect>

#include <array>
#include <functional>
#include <optional>
#include <random>

namespace varnoti {

class TImageDraw;

struct TEffectJob {
    // Where the result goes.
    enum class TTarget { PictureObject, SelectionBitmap, SelectionRect, Whole };

    const TEffectEntry* Entry = nullptr;
    TEffectValues Values;
    // The action record's kind and cells (whole-picture runs record them).
    int Kind = 0;
    std::array<double, 15> Cells{};
    TTarget Target = TTarget::Whole;
    int SmallId = -1;
    // SelectionRect: where Pixels came from in the snapshot.
    QRect Rect;
    // The snapshot's pixels before Compute, the result after.
    TBitmap32 Pixels;
    TBitmap32 Texture;
    // The filters' random numbers continue the document thread's sequence.
    std::mt19937 Generator;
    // Which request of the preview cycle this answers.
    quint64 Generation = 0;
    // A run of the document's own besides the effect table's (canvas
    // transforms, frames; Entry is null): Compute makes the result from
    // Pixels on any thread, Place puts it in on the document's thread and
    // tells whether there was still something to put it into.
    std::function<void(TEffectJob& Job)> Compute;
    std::function<bool(TImageDraw& D, const TEffectJob& Job)> Place;
};

// While one lives (on the document's thread), the document's effect
// routines (EffectDo, EffectDo2, EffectDoDirection, ImageAdjust, the
// four-corner transform, the frames) record the job they would run instead
// of running it; Take gives the last one.
// Batch replay on a lent bitmap always runs at once.
class TEffectJobCapture {
public:
    TEffectJobCapture();
    ~TEffectJobCapture();
    TEffectJobCapture(const TEffectJobCapture&) = delete;
    TEffectJobCapture& operator=(const TEffectJobCapture&) = delete;
    std::optional<TEffectJob> Take();

    // The capture in place on this thread, or null.
    static TEffectJobCapture* Current();
    void Record(TEffectJob Job) { FJob = std::move(Job); }

private:
    TEffectJobCapture* FOuter;
    std::optional<TEffectJob> FJob;
};

// The filter over Job.Pixels (any thread; touches no document).
void ComputeEffectJob(TEffectJob& Job);
// Puts a computed job's result into the document while its effect runs;
// false when there is nothing left to put it into (the effect ended, the
// picture object or the selection has gone, the picture changed size).
bool PlaceEffectJob(TImageDraw& D, const TEffectJob& Job);

} // namespace varnoti
