// The shared preview cycle of the effect dialogs.

#include "effects/ui/EffectPreview.h"

#include "document/ImageDraw.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLocale>
#include <QSlider>

namespace varnoti {

TEffectPreviewCycle::TEffectPreviewCycle(QObject* Parent, TImageDraw* Doc, TEffectMode Mode)
    : QObject(Parent), FDoc(Doc), FMode(Mode) {
    FFirst.setSingleShot(true);
    FFirst.setInterval(0);
    connect(&FFirst, &QTimer::timeout, this, [this] { Recompute(); });
}

bool TEffectPreviewCycle::PreviewOn() const { return !FPreview || FPreview->isChecked(); }

void TEffectPreviewCycle::BindPreview(QCheckBox* Box) {
    FPreview = Box;
    connect(Box, &QCheckBox::toggled, this, [this](bool On) {
        if (FPending || !FDoc) return;
        if (Restart) {
            Restart(On);
            if (On) Recompute();
            return;
        }
        if (!On) {
            FDoc->EffectEnd(false);
            return;
        }
        FDoc->EffectBegin();
        Recompute();
    });
}

void TEffectPreviewCycle::BindSlider(QSlider* Slider, std::function<void()> Changed) {
    connect(Slider, &QSlider::valueChanged, this, [this, Slider, Changed] {
        if (Changed) Changed();
        if (FPending) return;
        if (!Slider->isSliderDown() || FFastEffectsSet.contains(FMode)) Recompute();
    });
    connect(Slider, &QSlider::sliderReleased, this, [this] {
        if (!FPending) Recompute();
    });
}

void TEffectPreviewCycle::Start() { FFirst.start(); }

void TEffectPreviewCycle::Changed() {
    if (!FPending) Recompute();
}

void TEffectPreviewCycle::Accept() {
    FFirst.stop();
    if (FPreview && !FPreview->isChecked()) FPreview->setChecked(true); // recomputes
    else if (FRecomputeCount == 0) Recompute();
}

void TEffectPreviewCycle::Recompute() {
    FFirst.stop();
    if (FPending || !FDoc || !Routine || !PreviewOn() || !(Running ? Running() : FDoc->EffectRunning())) return;
    const bool busy = !FFastEffectsSet.contains(FMode);
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    QElapsedTimer t;
    t.start();
    try {
        Routine(*FDoc);
        FDoc->Draw();
    } catch (...) {
        if (busy) QApplication::restoreOverrideCursor();
        throw;
    }
    if (busy) QApplication::restoreOverrideCursor();
    ++FRecomputeCount;
    if (OnTiming) OnTiming(QLocale().toString(t.nsecsElapsed() / 1e6, 'f', 2) + QStringLiteral(" ms"));
}

} // namespace varnoti
