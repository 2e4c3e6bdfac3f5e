// The effect dialogs under Qt's offscreen platform, driven through their
// controls: Default resets, OK with Preview off still applies, Cancel puts
// the picture back bit for bit, remembered values; the catalogue's rows,
// dialog dispatch, the question before large pictures and the thumbnails.

#include "app/EffectCommands.h"
#include "document/ImageDraw.h"
#include "effects/BlendModes.h"
#include "effects/EffectCatalog.h"
#include "effects/Filters.h"
#include "effects/ui/EffectCatalogPanel.h"
#include "effects/ui/EffectDialogs.h"
#include "tables/RowCells.h"

#include "PaintedDocument.h"
#include "WorkerGates.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <array>
#include <atomic>
#include <memory>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

// A document of varied colours with undo and action tables, and a settings
// row standing in for ConfigTable row 2.
struct TEffectsFixture : test::TPaintedDocument {
    // Every pixel gets a distinct mix: red is x*5 mod 256, green y*7 mod 256, blue x*y mod 256,
    // and the top byte stays 0. For example (3, 2) gives 0x000F0E06.
    explicit TEffectsFixture(int W = 48, int H = 32)
        : TPaintedDocument(W, H, [](int x, int y) {
              return static_cast<uint32_t>((x * 5 % 256) << 16 | (y * 7 % 256) << 8 | (x * y % 256));
          }) {
        // Fifty empty cells cover every settings index the tests read or preset (3, 25, 26, 29, 46
        // to 48).
        Settings.Init(QStringList(50));
        Commands = std::make_unique<TEffectCommands>(nullptr, QString());
        // Commands reaches the document and the settings only through these two callbacks, which
        // capture the fixture that also owns Commands.
        Commands->Document = [this] { return Doc.get(); };
        Commands->Settings = [this] { return &Settings; };
    }
    // Builds the expected picture by running an effect function directly on a copy of Before, so
    // tests must call Keep before the dialog changes the document.
    TBitmap32 With(const std::function<void(TBitmap32&)>& F) const {
        TBitmap32 b = Before;
        F(b);
        return b;
    }
    // Linear search of the catalogue for the first row whose mode cell equals M; -1 when no row
    // has it.
    int RowOfMode(TEffectMode M) const {
        for (int i = 0; i < Commands->Catalog().ItemCount(); ++i)
            if (RowInt(*Commands->Catalog().Items(i), CatCell::Mode) == M) return i;
        return -1;
    }
    TRow Settings;
    std::unique_ptr<TEffectCommands> Commands;
    void Keep() { Before = Doc->FSrcBmp; }
};

// Runs Mode's dialog; Drive works the controls and gives the result.
template <class TDialog, class TDrive>
bool RunDialog(TEffectsFixture& F, TEffectMode Mode, TDrive Drive) {
    // Replaces the modal exec: the dialog is cast to the expected type and Drive works it. A
    // dialog of another type records a failure and counts as rejected, so the test still ends.
    F.Commands->ExecDialog = [&Drive](QDialog& D) {
        auto* d = dynamic_cast<TDialog*>(&D);
        EXPECT_NE(d, nullptr);
        return d ? Drive(*d) : int(QDialog::Rejected);
    };
    return F.Commands->RunEffectDialog(Mode, QStringLiteral("Title"));
}

// Reads the dialog's result straight after the click, which relies on the button's accept or
// reject having already run.
int Click(QPushButton* B, QDialog& D) {
    B->click();
    return D.result();
}

TEST(EffectDialogs, OneValueStartsFromTheRememberedValueAndRemembersOnOk) {
    TEffectsFixture f;
    f.Keep();
    // Preset cell 3 so the dialog must start from the remembered 7 rather than its first-run
    // value.
    SetRowInt(f.Settings, 3, 7); // blur
    int started = -1;
    ASSERT_TRUE(RunDialog<TfrmImageMosaic>(f, emBlur, [&](TfrmImageMosaic& d) {
        started = d.sliderSize->value();
        EXPECT_EQ(d.sliderSize->minimum(), 1);
        EXPECT_EQ(d.sliderSize->maximum(), 80);
        EXPECT_FALSE(d.chkOption1->isVisibleTo(&d));
        d.sliderSize->setValue(5);
        EXPECT_TRUE(d.lblCaption->text().endsWith(QStringLiteral("     5")));
        return Click(d.btnOk, d);
    }));
    EXPECT_EQ(started, 7);
    // OK applies the value showing at that moment, 5, not the remembered 7.
    EXPECT_EQ(f.Doc->FSrcBmp, f.With([](TBitmap32& b) { ExpBlur(b, 5); }));
    EXPECT_EQ(RowInt(f.Settings, 3), 5);
    ASSERT_EQ(f.Actions.ItemCount(), 1);
    EXPECT_EQ(RowInt(*f.Actions.Items(0), 3), 5);
}

// Each mode gets a fresh 8x8 fixture whose settings cells are all empty, so the slider shows that
// mode's first-run value; every dialog is rejected, so nothing is applied.
TEST(EffectDialogs, FirstRunDefaultsWhenNothingIsRemembered) {
    struct TCase {
        TEffectMode Mode;
        int Value;
    };
    for (const TCase c : {TCase{emSoften, 3}, TCase{emSharpen, 1}, TCase{emBlur, 3}, TCase{emAddNoise, 30},
                          TCase{emDenoising, 10}, TCase{emYellowing, 80}, TCase{emFreeze, 70}, TCase{emAttemper, 0},
                          TCase{emStyleHeart, 60}, TCase{emStyleSnow, 100}}) {
        TEffectsFixture f(8, 8);
        int started = -1;
        RunDialog<TfrmImageMosaic>(f, c.Mode, [&](TfrmImageMosaic& d) {
            started = d.sliderSize->value();
            // The same dialog class shows chkOption1 only for add noise and imgAttemper only for
            // attemper.
            EXPECT_EQ(d.chkOption1->isVisibleTo(&d), c.Mode == emAddNoise);
            EXPECT_EQ(d.imgAttemper->isVisibleTo(&d), c.Mode == emAttemper);
            return int(QDialog::Rejected);
        });
        EXPECT_EQ(started, c.Value) << c.Mode;
    }
}

TEST(EffectDialogs, OkWithPreviewOffStillAppliesTheCurrentValue) {
    TEffectsFixture f;
    f.Keep();
    ASSERT_TRUE(RunDialog<TfrmImageMosaic>(f, emIncreaseLight, [&](TfrmImageMosaic& d) {
        d.sliderSize->setValue(70);
        d.chkPreview->setChecked(false);
        // Turning Preview off takes the shown preview off the picture at once.
        EXPECT_EQ(f.Doc->FSrcBmp, f.Before); // the preview is gone
        d.sliderSize->setValue(30);         // not shown while Preview is off
        EXPECT_EQ(f.Doc->FSrcBmp, f.Before);
        return Click(d.btnOk, d);
    }));
    // 30 % is alpha 76 (76.5 rounds to the even neighbour).
    EXPECT_EQ(f.Doc->FSrcBmp, f.With([](TBitmap32& b) { BlendColorLayer(b, SetAlpha(clWhite32, 76), bmSoftLight, 255); }));
}

// Covers all three dialog classes: each must leave no pixel, undo state or action record behind.
TEST(EffectDialogs, CancelPutsThePictureBackBitForBit) {
    TEffectsFixture f;
    f.Keep();
    const int states = f.Doc->UndoCount();
    EXPECT_FALSE(RunDialog<TfrmImageMosaic>(f, emColdBlue, [&](TfrmImageMosaic& d) {
        d.sliderSize->setValue(40);
        // The preview really changed the document while the dialog was open, so the later equality
        // proves Cancel restored it.
        EXPECT_NE(f.Doc->FSrcBmp, f.Before);
        return Click(d.btnCancel, d);
    }));
    EXPECT_EQ(f.Doc->FSrcBmp, f.Before);
    EXPECT_FALSE(RunDialog<TfrmImageEffects>(f, emElegant, [&](TfrmImageEffects& d) {
        d.sliderValue[0]->setValue(30);
        return Click(d.btnCancel, d);
    }));
    EXPECT_FALSE(RunDialog<TfrmImageDirection>(f, emBevel, [&](TfrmImageDirection& d) {
        d.sliderSize->setValue(12);
        return Click(d.btnCancel, d);
    }));
    EXPECT_EQ(f.Doc->FSrcBmp, f.Before);
    EXPECT_EQ(f.Doc->UndoCount(), states);
    EXPECT_EQ(f.Actions.ItemCount(), 0);
}

// The preview at 90 is removed when Preview is turned off. Turning it back on must show 20
// computed from the untouched picture, not stacked on the earlier preview.
TEST(EffectDialogs, UncheckingAndCheckingPreviewLeavesNoTraceOfTheFirstPreview) {
    TEffectsFixture f;
    f.Keep();
    ASSERT_TRUE(RunDialog<TfrmImageMosaic>(f, emReduceLight, [&](TfrmImageMosaic& d) {
        d.sliderSize->setValue(90);
        d.chkPreview->setChecked(false);
        d.sliderSize->setValue(20);
        d.chkPreview->setChecked(true);
        return Click(d.btnOk, d);
    }));
    // 20 % of 255 is exactly alpha 51, blended once over the original.
    EXPECT_EQ(f.Doc->FSrcBmp, f.With([](TBitmap32& b) { BlendColorLayer(b, SetAlpha(clBlack32, 51), bmSoftLight, 255); }));
}

TEST(EffectDialogs, MultiValueDefaultGoesBackToTheStartingValues) {
    TEffectsFixture f;
    f.Keep();
    ASSERT_TRUE(RunDialog<TfrmImageEffects>(f, emElegant, [&](TfrmImageEffects& d) {
        // Elegant has two sliders, both starting at 80; the third slot is null and there is no
        // colour box.
        EXPECT_EQ(d.sliderValue[0]->value(), 80);
        EXPECT_EQ(d.sliderValue[1]->value(), 80);
        EXPECT_EQ(d.sliderValue[2], nullptr);
        EXPECT_FALSE(d.cbColor->isVisibleTo(&d));
        d.sliderValue[0]->setValue(10);
        d.sliderValue[1]->setValue(20);
        // Default must bring both sliders back to their starting values.
        d.btnDefault->click();
        EXPECT_EQ(d.sliderValue[0]->value(), 80);
        EXPECT_EQ(d.sliderValue[1]->value(), 80);
        return Click(d.btnOk, d);
    }));
    // The expected pixels rebuild the effect by hand: a greyscale copy at alpha 204, which is 80 %
    // of 255, overlaid on a copy whose saturation is lowered by 20.
    EXPECT_EQ(f.Doc->FSrcBmp, f.With([](TBitmap32& b) {
        TBitmap32 grey = b;
        Greyscale(grey);
        grey.ResetAlpha(204);
        AdjustHueSaturation(b, 0, -20);
        BlendLayer(b, grey, bmOverlay, 255);
    }));
}

// Blend mode writes its slider, colour and mode into cells 46, 47 and 48 as each changes, so they
// are kept even though the dialog is cancelled and the picture is restored.
TEST(EffectDialogs, BlendModeRemembersItsControlsAsTheyChange) {
    TEffectsFixture f;
    f.Keep();
    EXPECT_FALSE(RunDialog<TfrmImageEffects>(f, emBlendMode, [&](TfrmImageEffects& d) {
        EXPECT_TRUE(d.cbBlendMode->isVisibleTo(&d));
        EXPECT_EQ(d.cbBlendMode->count(), BlendModeCount);
        d.sliderValue[0]->setValue(45);
        d.SetColor(0x0000FF);
        d.cbBlendMode->setCurrentIndex(bmMultiply);
        return Click(d.btnCancel, d);
    }));
    EXPECT_EQ(RowInt(f.Settings, 46), 45);
    EXPECT_EQ(RowInt(f.Settings, 47), 0x0000FF);
    EXPECT_EQ(RowInt(f.Settings, 48), bmMultiply);
    EXPECT_EQ(f.Doc->FSrcBmp, f.Before);
    // The next opening starts from them.
    RunDialog<TfrmImageEffects>(f, emBlendMode, [&](TfrmImageEffects& d) {
        EXPECT_EQ(d.sliderValue[0]->value(), 45);
        EXPECT_EQ(d.Color(), 0x0000FF);
        EXPECT_EQ(d.cbBlendMode->currentIndex(), bmMultiply);
        return int(QDialog::Rejected);
    });
}

TEST(EffectDialogs, EdgeDialogAppliesTheChosenEdgesAndRemembersThem) {
    TEffectsFixture f;
    f.Keep();
    ASSERT_TRUE(RunDialog<TfrmImageDirection>(f, emFade, [&](TfrmImageDirection& d) {
        EXPECT_EQ(d.sliderSize->value(), 120); // first-run width
        EXPECT_EQ(d.Edges(), 12);              // right and bottom
        EXPECT_FALSE(d.chkOption1->isVisibleTo(&d));
        // Turning bottom off and left on changes the mask from right and bottom to left and right,
        // the value later stored in cell 26.
        d.sbBottom->setChecked(false);
        d.sbLeft->setChecked(true);
        d.sliderSize->setValue(6);
        EXPECT_EQ(d.lblParamValue->text(), QStringLiteral("6"));
        return Click(d.btnOk, d);
    }));
    EXPECT_EQ(f.Doc->FSrcBmp, f.With([](TBitmap32& b) { FadeEdges(b, 6, edgeLeft | edgeRight); }));
    EXPECT_EQ(RowInt(f.Settings, 25), 6);
    EXPECT_EQ(RowInt(f.Settings, 26), edgeLeft | edgeRight);
    // Torn shows its option and keeps it.
    RunDialog<TfrmImageDirection>(f, emTorn, [&](TfrmImageDirection& d) {
        EXPECT_TRUE(d.chkOption1->isVisibleTo(&d));
        EXPECT_TRUE(d.chkOption1->isChecked());
        d.chkOption1->setChecked(false);
        return Click(d.btnOk, d);
    });
    // Torn's option is stored in cell 29; the test expects the unchecked box to be remembered
    // there as 0.
    EXPECT_EQ(RowInt(f.Settings, 29, -1), 0);
}

TEST(EffectDialogs, SliderDragRecomputesOnlyOnReleaseUnlessFast) {
    TEffectsFixture f;
    f.Keep();
    f.Doc->FEffectMode = emBlur;
    f.Doc->EffectBegin();
    // Built directly rather than through RunDialog, so the test opens and ends the effect itself
    // around the dialog's life.
    TfrmImageMosaic d(nullptr, f.Doc.get(), emBlur, QStringLiteral("Blur"), nullptr);
    TEffectPreviewCycle& c = d.Cycle();
    // While the slider is held down, a value change neither recomputes nor touches the picture;
    // recomputation comes only on release.
    d.sliderSize->setSliderDown(true);
    d.sliderSize->setValue(9);
    EXPECT_EQ(c.RecomputeCount(), 0);
    EXPECT_EQ(f.Doc->FSrcBmp, f.Before);
    d.sliderSize->setSliderDown(false); // release
    EXPECT_EQ(c.RecomputeCount(), 1);
    // Releasing at the same value still recomputes once.
    d.sliderSize->setSliderDown(true);
    d.sliderSize->setSliderDown(false);
    EXPECT_EQ(c.RecomputeCount(), 2);
    f.Doc->EffectEnd(false);
}

TEST(EffectDialogs, ColourAdjustmentFollowsTheSliderOnSmallPicturesAndDefaultResets) {
    TEffectsFixture f;
    f.Keep();
    f.Doc->FEffectMode = emColorAdjust;
    f.Doc->EffectBegin();
    {
        TfrmImageColorAdjust d(nullptr, f.Doc.get());
        // On a 48x32 picture, colour adjustment is in the fast set, so dragging recomputes at
        // once.
        EXPECT_TRUE(d.Cycle().FFastEffectsSet.contains(emColorAdjust));
        EXPECT_TRUE(d.chkPreserveLuminosity->isChecked());
        d.sliderContrast->setSliderDown(true);
        // Contrast -100 turns every pixel to opaque mid grey 0xFF7F7F7F; the loop samples every
        // fifth row and column of the 48x32 picture.
        d.sliderContrast->setValue(-100); // recomputed while dragging
        for (int y = 0; y < 32; y += 5)
            for (int x = 0; x < 48; x += 5) ASSERT_EQ(f.Doc->FSrcBmp.Pixel(x, y), 0xFF7F7F7Fu);
        d.sliderContrast->setSliderDown(false);
        auto* edit = d.findChild<QSpinBox*>(QStringLiteral("editHue"));
        ASSERT_NE(edit, nullptr);
        edit->setValue(40); // the number moves its slider
        EXPECT_EQ(d.sliderHue->value(), 40);
        d.chkPreserveLuminosity->setChecked(false);
        // Default zeroes all eight sliders, checks Preserve Luminosity again and recomputes, so
        // the picture goes back to Before.
        d.btnDefault->click();
        for (QSlider* s : {d.sliderHue, d.sliderSaturation, d.sliderLightness, d.sliderBrightness, d.sliderContrast,
                           d.sliderBalanceRed, d.sliderBalanceGreen, d.sliderBalanceBlue})
            EXPECT_EQ(s->value(), 0) << s->objectName().toStdString();
        EXPECT_TRUE(d.chkPreserveLuminosity->isChecked());
        EXPECT_EQ(f.Doc->FSrcBmp, f.Before);
    }
    f.Doc->EffectEnd(false);
}

TEST(EffectDialogs, ColourAdjustmentWaitsForTheReleaseOnLargePictures) {
    // At this size colour adjustment is left out of the fast set, so a drag waits for the release,
    // as in the blur test.
    TEffectsFixture f(1025, 1025); // 1,050,625 pixels
    f.Doc->FEffectMode = emColorAdjust;
    f.Doc->EffectBegin();
    {
        TfrmImageColorAdjust d(nullptr, f.Doc.get());
        EXPECT_FALSE(d.Cycle().FFastEffectsSet.contains(emColorAdjust));
        d.sliderBrightness->setSliderDown(true);
        d.sliderBrightness->setValue(30);
        EXPECT_EQ(d.Cycle().RecomputeCount(), 0);
        d.sliderBrightness->setSliderDown(false);
        EXPECT_EQ(d.Cycle().RecomputeCount(), 1);
    }
    f.Doc->EffectEnd(false);
}

// ---------------------------------------------------------------- previews on the worker

using test::EventsUntil;
using test::TGatesScope;

// Just over the size that previews on the worker.
constexpr int kWorkerW = 1100, kWorkerH = 1000;
// Stops these tests from compiling if the limit is raised to 1,100,000 or more, where their
// previews would stop running on the worker.
static_assert(qint64(kWorkerW) * kWorkerH > TEffectPreviewCycle::WorkerPixelLimit);

// The colour adjustment of the dialog's current values computed at once on
// a fresh copy of the fixture's picture, as the cycle did before previews
// moved to the worker.
TBitmap32 AdjustedAtOnce(const TfrmImageColorAdjust& D) {
    // A separate fixture of the same size has the same generated picture, and Apply runs
    // synchronously there, so the expected pixels do not depend on the worker or on its timing.
    TEffectsFixture g(kWorkerW, kWorkerH);
    g.Doc->FEffectMode = emColorAdjust;
    g.Doc->EffectBegin();
    D.Apply(*g.Doc);
    TBitmap32 out = g.Doc->FSrcBmp;
    g.Doc->EffectEnd(false);
    return out;
}

TEST(EffectPreviewWorker, SliderMoveDuringARunningPreviewShowsOnlyTheNewerResult) {
    TEffectsFixture f(kWorkerW, kWorkerH);
    f.Keep();
    const TGatesScope gates;
    f.Doc->FEffectMode = emColorAdjust;
    f.Doc->EffectBegin();
    {
        TfrmImageColorAdjust d(nullptr, f.Doc.get());
        // The first change starts a run; the second lambda makes newer changes while that run is
        // held; the last checks the picture still equals Before at that point. The final picture
        // must then be the synchronous result of the newest values, brightness -45 and hue 20.
        ASSERT_TRUE(test::NewerSettingsWin(
            d.Cycle(), gates, [&] { d.sliderBrightness->setValue(30); },
            [&] {
                d.sliderBrightness->setValue(-45); // newer, while the first runs
                d.sliderHue->setValue(20);         // and newer still
            },
            [&] { return f.Doc->FSrcBmp == f.Before; }));
        EXPECT_EQ(f.Doc->FSrcBmp, AdjustedAtOnce(d));
        EXPECT_NE(f.Doc->FSrcBmp, f.Before);
    }
    f.Doc->EffectEnd(false);
    // EffectEnd(false) takes the preview off and restores the original.
    EXPECT_EQ(f.Doc->FSrcBmp, f.Before);
}

TEST(EffectPreviewWorker, CancelDuringARunningPreviewLeavesThePictureAndItsStateAlone) {
    TEffectsFixture f(kWorkerW, kWorkerH);
    const int states = f.MarkSaved();
    const TGatesScope gates;
    bool running = false;
    EXPECT_FALSE(RunDialog<TfrmImageColorAdjust>(f, emColorAdjust, [&](TfrmImageColorAdjust& d) {
        // Cancel is pressed while the held preview is still running; the document must still match
        // what MarkSaved recorded.
        running = test::HeldPreviewRuns(d.Cycle(), gates, [&] { d.sliderContrast->setValue(60); });
        return Click(d.btnCancel, d);
    }));
    EXPECT_TRUE(running);
    f.ExpectAsSaved(states);
    // The worker let go after the run ended puts nothing anywhere.
    EXPECT_TRUE(test::HeldWorkersFinish(gates));
    f.ExpectAsSaved(states);
}

// A result that comes back after the effect has ended (Cancel while the
// worker ran) goes nowhere, even while the dialog still lives.
TEST(EffectPreviewWorker, AResultAfterTheEffectEndedIsDropped) {
    TEffectsFixture f(kWorkerW, kWorkerH);
    f.Keep();
    const TGatesScope gates;
    f.Doc->FEffectMode = emColorAdjust;
    f.Doc->EffectBegin();
    TfrmImageColorAdjust d(nullptr, f.Doc.get());
    // Holding the worker before it starts lets the test end the effect while the run is known to
    // be in progress.
    d.Cycle().BeforeWork = gates.Hold();
    d.sliderSaturation->setValue(-120);
    ASSERT_TRUE(EventsUntil([&] { return gates->Started == 1; }));
    f.Doc->EffectEnd(false);
    // Only after the effect has ended is the worker let go; waiting until the cycle stops working
    // makes sure its result has arrived and been dropped.
    gates->Release(0);
    ASSERT_TRUE(EventsUntil([&] { return !d.Cycle().Working(); }));
    EXPECT_EQ(f.Doc->FSrcBmp, f.Before);
}

// OK keeps exactly the pixels the dialog computed at once before, whether
// the worker's preview is in place or still running when OK comes, with one
// undo step and the action record.
TEST(EffectPreviewWorker, OkKeepsTheSamePixelsAsComputingAtOnce) {
    for (const bool waitForPreview : {true, false}) {
        SCOPED_TRACE(waitForPreview ? "preview in place" : "preview still running");
        TEffectsFixture f(kWorkerW, kWorkerH);
        f.Keep();
        const int states = f.Doc->UndoCount();
        const TGatesScope gates;
        TBitmap32 expected;
        ASSERT_TRUE(RunDialog<TfrmImageColorAdjust>(f, emColorAdjust, [&](TfrmImageColorAdjust& d) {
            // Only in the second round is the worker held, so OK comes while the preview is still
            // running.
            if (!waitForPreview) d.Cycle().BeforeWork = gates.Hold();
            d.sliderHue->setValue(-70);
            d.sliderContrast->setValue(35);
            d.sliderBalanceBlue->setValue(40);
            d.chkPreserveLuminosity->setChecked(false);
            if (waitForPreview) EXPECT_TRUE(EventsUntil([&] { return d.Cycle().InPlace(); }));
            else EXPECT_TRUE(d.Cycle().Working());
            // Computed from the same final values before OK, so both rounds must keep exactly
            // these pixels.
            expected = AdjustedAtOnce(d);
            return Click(d.btnOk, d);
        }));
        EXPECT_EQ(f.Doc->FSrcBmp, expected);
        EXPECT_NE(f.Doc->FSrcBmp, f.Before);
        EXPECT_EQ(f.Doc->UndoCount(), states + 1);
        EXPECT_EQ(f.Actions.ItemCount(), 1);
        // The single undo step restores the original picture.
        f.Doc->Undo();
        EXPECT_EQ(f.Doc->FSrcBmp, f.Before);
    }
}

// Takes the application down while a preview still runs and ends the
// process: 0 when the worker had finished by the time the application was
// gone, 1 when not, 2 when no preview ran.
[[noreturn]] void CloseTheApplicationDuringAPreview() {
    // Never freed: the process ends below, without its application.
    auto* f = new TEffectsFixture(kWorkerW, kWorkerH);
    // The worker's wait below blocks until closing becomes true, keeping the run alive until after
    // the dialog is gone.
    std::atomic<bool> closing{false};
    auto held = std::make_shared<int>(0);
    // held is moved into the callback, so only that callback and any copies the cycle makes own
    // it; heldByWorker expires once all of them are destroyed.
    const std::weak_ptr<int> heldByWorker = held;
    f->Doc->FEffectMode = emColorAdjust;
    f->Doc->EffectBegin();
    {
        TfrmImageColorAdjust d(nullptr, f->Doc.get());
        // The worker lets go of its copy only when its work is done.
        d.Cycle().BeforeWork = [held = std::move(held), &closing] { closing.wait(false); };
        d.sliderContrast->setValue(60);
        // Exit code 2 reports that no run started, which the test's expected code 0 rejects.
        if (!d.Cycle().Working()) _exit(2);
    }
    // The worker is released only after the dialog is destroyed and just before the application is
    // deleted, so that deletion has a run still in flight to wait for.
    closing = true;
    closing.notify_all();
    delete QCoreApplication::instance();
    _exit(heldByWorker.expired() ? 0 : 1);
}

// The application object going away while a preview still runs waits for
// the worker (which may be using Qt's thread pool, gone with the
// application). Run in a child process, which takes its application down.
TEST(EffectPreviewWorkerDeathTest, TheApplicationsTeardownWaitsForARunningPreview) {
    // The threadsafe style runs the death test in a freshly started copy of the test binary, which
    // is needed because worker threads already exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only exit code 0 passes: the worker's copy of held must already be gone when the
    // application's deletion returns.
    EXPECT_EXIT(CloseTheApplicationDuringAPreview(), ::testing::ExitedWithCode(0), "");
}

TEST(EffectDialogs, HueStripIsCentredOnRed) {
    TEffectsFixture f(4, 4);
    f.Doc->FEffectMode = emColorAdjust;
    f.Doc->EffectBegin();
    TfrmImageColorAdjust d(nullptr, f.Doc.get());
    // Saturation and lightness at 0 give the middle of their scales.
    const QImage strip = d.HueStrip(200, 4);
    // Column 100 of a 200-wide strip is its centre, where the hue is red.
    const QColor mid = strip.pixelColor(100, 1);
    EXPECT_NEAR(mid.red(), 191, 2);
    EXPECT_NEAR(mid.green(), 64, 2);
    EXPECT_NEAR(mid.blue(), 64, 4); // hue 254 of 255: a shade towards blue
    const QColor left = strip.pixelColor(0, 1); // half a turn away: cyan
    EXPECT_NEAR(left.red(), 64, 2);
    EXPECT_NEAR(left.green(), 190, 3);
    EXPECT_NEAR(left.blue(), 190, 3);
    d.sliderSaturation->setValue(-180); // no saturation: grey
    const QColor grey = d.HueStrip(200, 4).pixelColor(30, 1);
    EXPECT_NEAR(grey.red(), grey.green(), 1);
    EXPECT_NEAR(grey.green(), grey.blue(), 1);
    f.Doc->EffectEnd(false);
}

TEST(EffectDialogs, FeatherRadiusStaysWithinItsRange) {
    // The 500 passed in comes out as 200 and -4 as 0, so the amount is held within 0 to 200; 35
    // lies inside and survives OK unchanged.
    TfrmFeatherAmount d(nullptr, 500, false);
    EXPECT_EQ(d.Amount(), 200);
    d.editFeatherAmount->setValue(-4);
    EXPECT_EQ(d.Amount(), 0);
    d.editFeatherAmount->setValue(35);
    d.btnOk->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Amount(), 35);
}

TEST(EffectCatalogue, BuiltInRowsFillFourTabs) {
    TEffectsFixture f(4, 4);
    const TDataTable& cat = f.Commands->Catalog();
    ASSERT_EQ(cat.ItemCount(), BuiltInEffectRowCount);
    int perTab[EffectCategoryCount] = {};
    for (int i = 0; i < cat.ItemCount(); ++i) {
        const TRow& r = *cat.Items(i);
        ASSERT_EQ(r.ItemCount(), CatCell::Count);
        ++perTab[RowInt(r, CatCell::Category)];
        // Category 3 rows carry a texture name and a drawn texture; rows of every other tab have
        // neither.
        const bool scene = RowInt(r, CatCell::Category) == 3;
        EXPECT_EQ(RowText(r, CatCell::Texture).isEmpty(), !scene);
        // Scene rows without a catalogue file get a drawn texture.
        EXPECT_EQ(EffectRowTexture(r) != nullptr, scene) << i;
    }
    // 8 + 6 + 8 + 6 = 28 rows over the four tabs.
    EXPECT_EQ(perTab[0], 8);
    EXPECT_EQ(perTab[1], 6);
    EXPECT_EQ(perTab[2], 8);
    EXPECT_EQ(perTab[3], 6);
    EXPECT_EQ(cat.Props(CatProp::CategoriesEn)->Text(), QStringLiteral(" Basic.Stylized.Color.Scene"));
    EXPECT_TRUE(cat.Props(CatProp::ShowCaptions)->AsBool());
    EXPECT_EQ(cat.Items(2)->ToString(), QStringLiteral("0,0,单色,,Colorize,8,,,,,60,,,,,,"));
}

TEST(EffectCatalogue, ModesOpenTheirDialogs) {
    using K = TEffectDialogKind;
    const std::vector<std::pair<TEffectMode, K>> cases = {
        {emBlur, K::OneValue},        {emSharpen, K::OneValue},     {emAddNoise, K::OneValue},
        {emDenoising, K::OneValue},   {emGrayscale, K::Immediate},  {emInvert, K::Immediate},
        {emSoften, K::OneValue},      {emMonochrome, K::MultiValue}, {emIncreaseLight, K::OneValue},
        {emReduceLight, K::OneValue}, {emColorAdjust, K::ColorAdjust}, {emLomo, K::MultiValue},
        {emGlow, K::MultiValue},      {emOldPhoto, K::MultiValue},  {emFade, K::Edge},
        {emTorn, K::Edge},            {emBevel, K::Edge},           {emColdBlue, K::OneValue},
        {emWarmYellow, K::OneValue},  {emYellowing, K::OneValue},   {emElegant, K::MultiValue},
        {emFreeze, K::OneValue},      {emAttemper, K::OneValue},    {emBlendMode, K::MultiValue},
        {emStyleSunshine, K::OneValue}, {emStyleHeart, K::OneValue}, {emRotate, K::OneValue},
        {emSkew, K::OneValue},        {emTransform, K::None},       {emMosaic, K::None},
        {emRedEye, K::None},          {emNone, K::None},
    };
    // Transform, mosaic, red eye and none open no dialog; greyscale and invert are applied at
    // once.
    for (const auto& [mode, kind] : cases) EXPECT_EQ(EffectDialogOf(mode), kind) << mode;
}

TEST(EffectCatalogue, ChoosingARowRunsItsDialogAndGreyscaleAtOnce) {
    TEffectsFixture f;
    f.Keep();
    QString opened;
    // Every dialog is rejected, so choosing a row must leave the picture and the effect mode
    // untouched while still reporting which dialog opened with what title.
    f.Commands->ExecDialog = [&](QDialog& D) {
        opened = D.objectName() + QLatin1Char(':') + D.windowTitle();
        return int(QDialog::Rejected);
    };
    ASSERT_FALSE(f.Commands->ChooseEffect(f.RowOfMode(emLomo)));
    EXPECT_EQ(opened, QStringLiteral("frmImageEffects:LOMO"));
    f.Commands->ChooseEffect(f.RowOfMode(emTorn));
    EXPECT_EQ(opened, QStringLiteral("frmImageDirection:Torn"));
    f.Commands->ChooseEffect(f.RowOfMode(emStyleStar));
    EXPECT_EQ(opened, QStringLiteral("frmImageMosaic:Star"));
    EXPECT_EQ(f.Doc->FSrcBmp, f.Before);
    EXPECT_EQ(f.Doc->FEffectMode, emNone);

    opened.clear();
    // Greyscale applies without any dialog.
    ASSERT_TRUE(f.Commands->ApplyAtOnce(emGrayscale));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(f.Doc->FSrcBmp, f.With([](TBitmap32& b) { Greyscale(b); }));
}

TEST(EffectCatalogue, SlowEffectsAskBeforeWorkingOnMoreThanEightMegapixels) {
    // 4000 x 2001 = 8,004,000 pixels, just over eight million.
    TEffectsFixture f(4000, 2001); // 8,004,000 pixels
    std::vector<qint64> asked;
    bool answer = false;
    int dialogs = 0;
    // The question receives the pixel count; its answer decides whether the dialog opens.
    f.Commands->AskLargePicture = [&](qint64 P) {
        asked.push_back(P);
        return answer;
    };
    f.Commands->ExecDialog = [&](QDialog&) {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(f.Commands->ChooseEffect(f.RowOfMode(emBlur)));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], 8004000);
    // A "no" stops the effect before its dialog.
    EXPECT_EQ(dialogs, 0); // "no" stops
    answer = true;
    f.Commands->ChooseEffect(f.RowOfMode(emSoften));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(dialogs, 1);
    // Effects that are not slow never ask.
    f.Commands->ChooseEffect(f.RowOfMode(emIncreaseLight));
    f.Commands->ChooseEffect(f.RowOfMode(emLomo));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(dialogs, 3);
}

// ShowTab(1) straight after SetPicture makes the first round's thumbnails late; only the six of
// tab 1 may be counted, and the wait gives up after 30 seconds.
TEST(EffectCatalogue, ThumbnailsArriveFromTheWorkerAndLateOnesAreDropped) {
    TEffectsFixture f(40, 30);
    TEffectCatalogPanel panel(nullptr, &f.Commands->Catalog(), false);
    panel.SetPicture(f.Doc->FSrcBmp);
    panel.ShowTab(1); // the first round's results are now late
    EXPECT_EQ(panel.ShownRows().size(), 6u);
    QElapsedTimer t;
    t.start();
    while (panel.ThumbsDone() < 6 && t.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(panel.ThumbsDone(), 6);
    for (int i = 0; i < panel.List()->count(); ++i) EXPECT_FALSE(panel.List()->item(i)->icon().isNull()) << i;
    EXPECT_EQ(panel.List()->item(0)->text(), QStringLiteral("LOMO"));
    // The thumbnail width stored in the row equals the 40-pixel picture width.
    EXPECT_EQ(RowInt(*f.Commands->Catalog().Items(panel.ShownRows()[0]), CatCell::ThumbWidth), 40);
    // Wait a little longer: nothing of the first round may still count.
    for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(panel.ThumbsDone(), 6);
    EXPECT_EQ(f.Commands->Catalog().Props(CatProp::LastTab)->Value(), 1);

    int chosen = -1;
    panel.OnChoose = [&](int Row) { chosen = Row; };
    // OnChoose receives the catalogue row behind the clicked item, taken from ShownRows, not the
    // list index.
    emit panel.List()->itemClicked(panel.List()->item(2));
    EXPECT_EQ(chosen, panel.ShownRows()[2]);
}

TEST(EffectCatalogue, EveryPreviewRunsOnTinyAndTransparentPictures) {
    // A single opaque pixel, a fully transparent 3x2 and a half-transparent 9x7 picture, each run
    // through every mode value from emNone to emRedEye with a 5x5 grey texture; the only check is
    // that no preview changes the size.
    for (const TBitmap32& pic : {TBitmap32(1, 1, 0xFF336699u), TBitmap32(3, 2, 0x00000000u), TBitmap32(9, 7, 0x80FF8040u)})
        for (int m = emNone; m <= emRedEye; ++m) {
            TBitmap32 t = pic;
            const TBitmap32 tex(5, 5, 0xFF808080u);
            ApplyEffectPreview(t, static_cast<TEffectMode>(m), 50, &tex);
            ASSERT_EQ(t.Width(), pic.Width()) << m;
            ASSERT_EQ(t.Height(), pic.Height()) << m;
        }
}

} // namespace
