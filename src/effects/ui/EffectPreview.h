#pragma once
// The preview cycle every effect dialog shares: a one-shot first preview,
// recomputing on slider release (or while dragging for the effects in
// FFastEffectsSet), at once on any other control, the Preview check box
// ending and restarting the effect, and OK making sure the last values are
// applied. The dialog supplies the routine that calls the document with its
// current values.
//
// Previews of large targets are computed on a worker thread from a shared
// copy of the snapshot while the window stays live; the result comes back
// queued and is put in place only when no newer setting was asked for
// meanwhile (each request has a generation number; a stale result is
// dropped). One worker runs at a time: a setting that arrives while it runs
// waits, and only the newest waiting one is computed next. OK always ends
// with the current values' result in place, computed at once (through
// AcceptRunner) when the worker's is not there yet.

#include "document/EffectJob.h"
#include "document/PixelWork.h"
#include "objects/DocumentTypes.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QSlider;

namespace varnoti {

class TImageDraw;
class TPostBox;

class TEffectPreviewCycle : public QObject {
    Q_OBJECT
public:
    // Targets of more pixels than this preview on the worker.
    static constexpr qint64 WorkerPixelLimit = 1049088;

    TEffectPreviewCycle(QObject* Parent, TImageDraw* Doc, TEffectMode Mode);
    ~TEffectPreviewCycle() override;

    // Calls the document's effect routine with the dialog's values.
    std::function<void(TImageDraw& Doc)> Routine;
    // Elapsed time of a recompute, "%0.2n ms" style (the window shows it
    // when timing is on); empty: not shown.
    std::function<void(const QString& Text)> OnTiming;
    // A dialog of another frame than EffectBegin ... EffectEnd (frames) sets
    // these: Restart(false) when Preview is unchecked, Restart(true) when it
    // is checked again; Running tells whether previews may be computed.
    std::function<void(bool On)> Restart;
    std::function<bool()> Running;
    // Pixels of the target when not the document's effect target (frames).
    std::function<qint64()> TargetPixels;
    // After a worker's result was put in place (the dialog shows what the
    // run reported).
    std::function<void()> OnPlaced;
    // Runs the filter of OK's last computation when the worker's result is
    // not in place (the window blocks input and shows its busy indicator).
    TPixelWorkRunner AcceptRunner;
    // Called with true when a worker preview starts and false when none
    // runs any more (the window's busy indicator).
    std::function<void(bool Busy)> OnBusy;
    // Runs on the worker before each filter (tests hold the worker there).
    std::function<void()> BeforeWork;
    // True while controls are being filled from code: changes do nothing.
    bool FPending = false;
    QSet<TEffectMode> FFastEffectsSet;

    // Ties the Preview box: unchecking ends the effect (the picture returns
    // to the snapshot), checking starts it again and recomputes.
    void BindPreview(QCheckBox* Box);
    // Ties a slider: while dragging it recomputes only for a fast effect,
    // on release always; a change without dragging (keys, wheel) recomputes.
    // Changed runs first on every value change (labels).
    void BindSlider(QSlider* Slider, std::function<void()> Changed = {});

    // The first preview, from a one-shot timer once the dialog shows.
    void Start();
    // Any other control changed: recompute at once unless FPending.
    void Changed();
    // OK: Preview on (which recomputes when it was off).
    void Accept();
    // Calls Routine and redraws; nothing while Preview is off or pending.
    void Recompute();

    TEffectMode Mode() const { return FMode; }
    TImageDraw* Document() const { return FDoc; }
    int RecomputeCount() const { return FRecomputeCount; }
    bool PreviewOn() const;
    // A worker preview runs or waits.
    bool Working() const { return FWorking || FNext.has_value(); }
    // The document shows the result of the newest values asked for.
    bool InPlace() const { return FInPlace; }

private:
    struct TShared;
    bool UseWorker() const;
    bool IsRunning() const;
    void Launch(TEffectJob Job);
    void JobDone(TEffectJob Job, bool Failed);

    TImageDraw* FDoc;
    TEffectMode FMode;
    QCheckBox* FPreview = nullptr;
    QTimer FFirst;
    int FRecomputeCount = 0;
    // What the worker needs to reach this cycle (gone with it).
    std::shared_ptr<TShared> FShared;
    // Carries the workers' results to this thread (a child of the cycle).
    TPostBox* FResults;
    quint64 FGeneration = 0;
    bool FWorking = false;
    bool FInPlace = true;
    bool FFinal = false;
    std::optional<TEffectJob> FNext;
};

} // namespace varnoti
