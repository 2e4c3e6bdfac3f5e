#pragma once
// The preview cycle every effect dialog shares: a one-shot first preview,
// recomputing on slider release (or while dragging for the effects in
// FFastEffectsSet), at once on any other control, the Preview check box
// ending and restarting the effect, and OK making sure the last values are
// applied. The dialog supplies the routine that calls the document with its
// current values.

#include "objects/DocumentTypes.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>

class QCheckBox;
class QSlider;

namespace varnoti {

class TImageDraw;

class TEffectPreviewCycle : public QObject {
    Q_OBJECT
public:
    TEffectPreviewCycle(QObject* Parent, TImageDraw* Doc, TEffectMode Mode);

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

private:
    TImageDraw* FDoc;
    TEffectMode FMode;
    QCheckBox* FPreview = nullptr;
    QTimer FFirst;
    int FRecomputeCount = 0;
};

} // namespace varnoti
