// The frames and watermark dialogs under Qt's offscreen platform, driven
// through their controls, and the frame catalogue: defaults and remembered
// values, cancel and the Preview box, the texture option, pattern bands
// edited in place, the watermark settings and a missing catalogue file.

#include "app/FrameCommands.h"
#include "document/Frames.h"
#include "document/ImageDraw.h"
#include "document/Watermark.h"
#include "effects/MediaCatalog.h"
#include "effects/ui/FrameCatalogPanel.h"
#include "effects/ui/FrameDialogs.h"
#include "support/TestPaths.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include "PaintedDocument.h"
#include "WorkerGates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

// Builds the path of the program's media folder under the build directory. The fixture uses it by
// default, so the frame catalogue tabs can load real files; the missing-catalogue test passes a
// path that does not exist instead.
QString MediaDir() { return varnoti::test::InBinaryDir(QStringLiteral("src/app/Media")); }

struct TFramesFixture : test::TPaintedDocument {
    // Paints a W by H test picture whose red grows with x and green with y, each modulo 256. For
    // example, pixel (5, 3) is 0x1E1800. Because the pattern is deterministic, PadFramedAtOnce can
    // rebuild exactly the same picture in a second fixture.
    explicit TFramesFixture(const QString& Media = MediaDir(), int W = 40, int H = 30)
        : TPaintedDocument(
              W, H, [](int x, int y) { return uint32_t((x * 6 % 256) << 16 | (y * 8 % 256) << 8); }, true) {
        // The settings rows get 50 and 14 empty cells. Frame settings are read and written by cell
        // index (2 for the pad, 20 for the band), so each row needs enough cells before any dialog
        // runs.
        Row5.Init(QStringList(50));
        Row3.Init(QStringList(14));
        Commands = std::make_unique<TFrameCommands>(nullptr, Media);
        // These callbacks capture this, so the fixture must outlive every command run. Each dialog
        // therefore works on this fixture's document and settings rows.
        Commands->Document = [this] { return Doc.get(); };
        Commands->FrameSettings = [this] { return &Row5; };
        Commands->WatermarkSettings = [this] { return &Row3; };
        // Messages the commands show are collected here rather than displayed, so tests can count
        // them. The HugeMargins test and the watermark test each expect exactly one.
        Commands->ShowMessage = [this](const QString& T) { Messages << T; };
    }
    // Replaces the modal run with D, which sets controls and returns the dialog's result. If the
    // dialog has a different type, the test fails and Rejected is returned. D is copied into the
    // callback, so anything it captures by reference must outlive the RunFrameDialog call.
    template <class TDialog, class TDrive> void Drive(TDrive D) {
        Commands->ExecDialog = [D](QDialog& Dialog) {
            auto* d = dynamic_cast<TDialog*>(&Dialog);
            EXPECT_NE(d, nullptr);
            return d ? D(*d) : int(QDialog::Rejected);
        };
    }
    TRow Row5, Row3;
    std::unique_ptr<TFrameCommands> Commands;
    QStringList Messages;
};

// Returns the result after clicking OK. It is Accepted only if the dialog agreed to close; a
// refused OK, as in the texture test, leaves a different result.
int Ok(TfrmImageFrames& d) {
    d.btnOk->click();
    return d.result();
}

TEST(FrameDialogs, BandStartsFromItsDefaultsAndRemembersOnOk) {
    TFramesFixture f;
    f.Drive<TfrmImageFrames>([](TfrmImageFrames& d) {
        EXPECT_EQ(d.slider[0]->maximum(), 50);
        EXPECT_EQ(d.slider[0]->value(), 5);
        EXPECT_EQ(d.clColor[0]->Color(), 65535);
        EXPECT_EQ(d.slider[1]->value(), 50);
        EXPECT_FALSE(d.pnlParam[2]->isVisibleTo(&d));
        EXPECT_TRUE(d.pnlTexture->isVisibleTo(&d));
        EXPECT_EQ(d.lblValue[1]->text(), QStringLiteral("50%"));
        d.slider[0]->setValue(8);
        return Ok(d);
    });
    // Frame type 1 (band), mode 1, with the slider at 8.
    ASSERT_TRUE(f.Commands->RunFrameDialog(1, 1, nullptr, nullptr, QStringLiteral("Rounded")));
    // The band adds 8 pixels on each side: 40 + 2 × 8 = 56.
    EXPECT_EQ(f.Doc->FSrcBmp.Width(), 56);
    // The band remembers its values as dot-joined text in cell 20: width 8, colour 65535, amount
    // 50.
    EXPECT_EQ(RowText(f.Row5, 20), QStringLiteral("8.65535.50"));
    // One OK adds exactly one action record.
    EXPECT_EQ(f.Actions.ItemCount(), 1);
    // Shield and heart have no shape amount.
    f.Drive<TfrmImageFrames>([](TfrmImageFrames& d) {
        EXPECT_FALSE(d.pnlParam[1]->isVisibleTo(&d));
        EXPECT_EQ(d.slider[0]->value(), 5);
        d.btnCancel->click();
        return d.result();
    });
    // Mode 11 still starts from the default width 5 rather than the 8 just remembered for mode 1.
    // Cancel makes the run return false.
    EXPECT_FALSE(f.Commands->RunFrameDialog(1, 11, nullptr, nullptr, QString()));
}

TEST(FrameDialogs, PadStartsFromTheRememberedTextAndCancelPutsAllBack) {
    TFramesFixture f;
    // The pad's values are stored as dot-joined text in cell 2. The dialog must open with these
    // values, not its defaults.
    SetRowText(f.Row5, 2, QStringLiteral("3.255.4.65280.0"));
    const int undo = f.Doc->UndoCount();
    f.Drive<TfrmImageFrames>([](TfrmImageFrames& d) {
        EXPECT_EQ(d.slider[0]->value(), 3);
        EXPECT_EQ(d.clColor[0]->Color(), 255);
        EXPECT_EQ(d.slider[1]->value(), 4);
        EXPECT_EQ(d.clColor[1]->Color(), 65280);
        EXPECT_TRUE(d.pnlParam[2]->isVisibleTo(&d));
        EXPECT_FALSE(d.clColor[2]->isVisibleTo(&d));
        EXPECT_FALSE(d.pnlTexture->isVisibleTo(&d));
        d.Cycle().Recompute();
        // The preview border is the sum of the two widths: 40 + 2 × (3 + 4) = 54.
        EXPECT_EQ(d.Cycle().Document()->FSrcBmp.Width(), 54);
        d.btnCancel->click();
        return d.result();
    });
    EXPECT_FALSE(f.Commands->RunFrameDialog(0, 3, nullptr, nullptr, QString()));
    // Cancel undoes the preview completely: the pixels, the undo count and the remembered text all
    // stay as they were.
    EXPECT_EQ(f.Doc->FSrcBmp, f.Before);
    EXPECT_EQ(f.Doc->UndoCount(), undo);
    EXPECT_EQ(RowText(f.Row5, 2), QStringLiteral("3.255.4.65280.0"));
}

TEST(FrameDialogs, PreviewOffAndOnLeavesNoTraceAndOkStillApplies) {
    TFramesFixture f;
    f.Drive<TfrmImageFrames>([](TfrmImageFrames& d) {
        d.Cycle().Recompute();
        // The default pad border is 10 pixels on each side: 40 + 2 × 10 = 60.
        EXPECT_EQ(d.Cycle().Document()->FSrcBmp.Width(), 60);
        d.chkPreview->setChecked(false);
        // Turning Preview off puts the unframed 40-pixel picture back straight away.
        EXPECT_EQ(d.Cycle().Document()->FSrcBmp.Width(), 40);
        d.slider[0]->setValue(2);
        return Ok(d); // turns Preview on again
    });
    ASSERT_TRUE(f.Commands->RunFrameDialog(0, 1, nullptr, nullptr, QString()));
    // With the slider at 2, the result is 40 + 2 × 2 = 44. The original top-left pixel sits at (2,
    // 2), so the picture is inset by exactly the border.
    EXPECT_EQ(f.Doc->FSrcBmp.Width(), 44);
    EXPECT_EQ(f.Doc->FSrcBmp.Pixel(2, 2), f.Before.Pixel(0, 0));
}

// The dialog opens where it was last closed (shown and moved, then
// cancelled); a dialog never shown leaves the remembered place alone.
TEST(FrameDialogs, TheDialogOpensWhereItWasLastClosed) {
    TFramesFixture f;
    f.Drive<TfrmImageFrames>([](TfrmImageFrames& d) {
        d.show();
        // The dialog is moved while shown and then hidden before cancelling. The place is
        // remembered even though the dialog was cancelled.
        d.move(131, 67);
        d.hide();
        d.btnCancel->click();
        return d.result();
    });
    EXPECT_FALSE(f.Commands->RunFrameDialog(0, 1, nullptr, nullptr, QString()));
    const QPoint kept(131, 67);
    QPoint opened;
    f.Drive<TfrmImageFrames>([&opened](TfrmImageFrames& d) {
        opened = d.pos();
        // The next dialog uses a different frame type and mode but still opens at 131, 67. This
        // move happens while it was never shown, so the third run must still open at the first
        // place.
        d.move(300, 200); // moved but never shown: not remembered
        d.btnCancel->click();
        return d.result();
    });
    EXPECT_FALSE(f.Commands->RunFrameDialog(1, 1, nullptr, nullptr, QString()));
    EXPECT_EQ(opened, kept);
    f.Drive<TfrmImageFrames>([&opened](TfrmImageFrames& d) {
        opened = d.pos();
        d.btnCancel->click();
        return d.result();
    });
    EXPECT_FALSE(f.Commands->RunFrameDialog(0, 2, nullptr, nullptr, QString()));
    EXPECT_EQ(opened, kept);
}

TEST(FrameDialogs, TextureOptionWantsAFileAndNotesAMissingOne) {
    TFramesFixture f;
    f.Drive<TfrmImageFrames>([&f](TfrmImageFrames& d) {
        QStringList shown;
        d.ShowMessage = [&shown](const QString& T) { shown << T; };
        // With the texture option on and no file named, OK is refused with one message and the
        // dialog stays open.
        d.chkOption1->setChecked(true);
        d.btnOk->click();
        EXPECT_EQ(shown.size(), 1);
        EXPECT_NE(d.result(), int(QDialog::Accepted));
        d.editTexture->setText(QStringLiteral("/no/such/texture.png"));
        // setText does not emit editingFinished, so it is emitted by hand. That signal is what
        // checks the file and shows the missing note.
        emit d.editTexture->editingFinished();
        EXPECT_TRUE(d.lblTextureMissing->isVisibleTo(&d));
        EXPECT_EQ(d.lblTextureMissing->text(), QStringLiteral("Note: This texture file is missing."));
        (void)f;
        // A missing file is only noted; OK is still accepted.
        return Ok(d);
    });
    ASSERT_TRUE(f.Commands->RunFrameDialog(1, 2, nullptr, nullptr, QString()));
    EXPECT_TRUE(RowBool(f.Row5, FrameSettingCell::TextureOption));
    // The file path is stored escaped in the settings row, so it is unescaped before comparing.
    EXPECT_EQ(UnescapeTableText(RowText(f.Row5, FrameSettingCell::TextureFile)), QStringLiteral("/no/such/texture.png"));
    // The band stays plain.
    EXPECT_EQ(f.Doc->FSrcBmp.Width(), 50);
}

TEST(FrameDialogs, PatternControlsEditTheBandTableInPlace) {
    TFramesFixture f;
    TDataTable bands;
    for (int i = 0; i < 3; ++i) {
        // Three identical band rows, then given colours 255, 65280 and 0xFF0000 by shifting 255
        // left by 0, 8 and 16 bits.
        TRow* r = bands.AddItem(QStringLiteral("-1,-1,255,,,0,3,,,,2,2,2,2,,,,,,"));
        SetRowInt(*r, BandCell::Color, 255 << (8 * i));
    }
    f.Drive<TfrmImageFrames>([](TfrmImageFrames& d) {
        EXPECT_TRUE(d.chkStereo[0]->isVisibleTo(&d));
        EXPECT_FALSE(d.clColor[1]->isVisibleTo(&d));
        // The dialog's controls list the bands from the outside in. Control 0 shows row 2, and
        // control 2 shows row 0.
        EXPECT_EQ(d.clColor[0]->Color(), 255 << 16); // the outer band is row 2
        EXPECT_EQ(d.cbStereoWidth[0]->currentIndex(), 2);
        d.slider[0]->setValue(5);
        d.slider[1]->setValue(0);
        d.chkStereo[2]->setChecked(true);
        return Ok(d);
    });
    // The bands table is passed in and edited in place. The checks below read the new values
    // straight from its rows.
    ASSERT_TRUE(f.Commands->RunFrameDialog(2, 1, nullptr, &bands, QString()));
    // Because the mapping is reversed, slider 0 wrote row 2, slider 1 wrote row 1 and the shading
    // box wrote row 0.
    EXPECT_EQ(RowInt(*bands.Items(2), BandCell::Left), 5);
    EXPECT_EQ(RowInt(*bands.Items(1), BandCell::Bottom), 0);
    EXPECT_TRUE(RowBool(*bands.Items(0), BandCell::Shaded));
    // The two edited bands add 5 and 0 pixels per side, and the untouched one keeps its 2, so the
    // width is 40 + 2 × 7 = 54.
    EXPECT_EQ(f.Doc->FSrcBmp.Width(), 40 + 2 * (5 + 0 + 2));
}

TEST(FrameDialogs, HugeMarginsAreRefusedWithAMessage) {
    TFramesFixture f;
    f.Drive<TfrmImageFrames>([](TfrmImageFrames& d) {
        // The slider's maximum is raised first; otherwise setValue would clamp the value to 50.
        d.slider[0]->setMaximum(40000); // as if a remembered value were huge
        d.slider[0]->setValue(40000);
        d.Cycle().Recompute();
        EXPECT_TRUE(d.lblMessage->isVisibleTo(&d));
        return Ok(d);
    });
    // OK with an oversized margin fails the whole run. It shows one message through the commands,
    // and leaves the picture and the action list unchanged.
    EXPECT_FALSE(f.Commands->RunFrameDialog(0, 1, nullptr, nullptr, QString()));
    EXPECT_EQ(f.Messages.size(), 1);
    EXPECT_EQ(f.Doc->FSrcBmp, f.Before);
    EXPECT_EQ(f.Actions.ItemCount(), 0);
}

TEST(WatermarkDialog, OkRefusesAMissingFileAndStoresTheSettings) {
    TFramesFixture f;
    QTemporaryDir dir;
    const QString pic = dir.filePath(QStringLiteral("wm.png"));
    ASSERT_TRUE(TBitmap32(6, 4, 0xFF112233u).ToImage().save(pic));
    QStringList refused;
    f.Drive<TfrmImageWatermark>([&](TfrmImageWatermark& d) {
        // The dialog's own refusals go to this list, not to the fixture's Messages. That is why
        // Messages later holds only the message about the file that is no picture.
        d.ShowMessage = [&refused](const QString& T) { refused << T; };
        EXPECT_FALSE(d.chkText->isVisibleTo(&d));
        d.chkEnabled->setChecked(true);
        d.editFile->setText(dir.filePath(QStringLiteral("missing.png")));
        d.btnOk->click();
        EXPECT_EQ(refused.size(), 1);
        EXPECT_NE(d.result(), int(QDialog::Accepted));
        d.editFile->setText(pic);
        d.rbTiled->setChecked(true);
        d.sliderAngle->setValue(-30);
        d.sliderOpacity->setValue(255);
        EXPECT_EQ(d.lblOpacity->text(), QStringLiteral("100%"));
        d.btnOk->click();
        return d.result();
    });
    ASSERT_TRUE(f.Commands->Watermark());
    EXPECT_TRUE(RowBool(f.Row3, WatermarkCell::Enabled));
    // An angle of −30 is stored as 330, that is −30 + 360, while the slider itself keeps −30.
    EXPECT_EQ(RowInt(f.Row3, WatermarkCell::Angle), 330);
    // Choosing Tiled stores location type 1.
    EXPECT_EQ(RowInt(f.Row3, WatermarkCell::LocationType), 1);
    EXPECT_TRUE(f.Doc->FWMEnabled);
    // The tiled watermark bitmap spans the picture's 40-pixel width.
    EXPECT_EQ(f.Doc->FWMBmp.Width(), 40);
    // A file that is no picture is reported and leaves the watermark off.
    const QString text = dir.filePath(QStringLiteral("note.png"));
    {
        QFile t(text);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("not a picture");
    }
    f.Drive<TfrmImageWatermark>([&](TfrmImageWatermark& d) {
        EXPECT_EQ(d.sliderAngle->value(), -30);
        d.editFile->setText(text);
        d.btnOk->click();
        return d.result();
    });
    // The file exists but does not decode, so the run fails and the watermark is switched off
    // again.
    EXPECT_FALSE(f.Commands->Watermark());
    EXPECT_EQ(f.Messages.size(), 1);
    EXPECT_FALSE(f.Doc->FWMEnabled);
}

TEST(FrameCatalogue, TabsComeFromTheMediaFilesAndAMissingOneIsNoted) {
    TFramesFixture f;
    EXPECT_TRUE(f.Commands->LoadTab(0));
    // A second load of the same tab is still true; the tab is read only once.
    EXPECT_TRUE(f.Commands->LoadTab(0)); // read once
    int pads = 0;
    // Counts the catalogue rows whose cell 1 is 0; there are ten pads.
    for (int i = 0; i < f.Commands->Catalog().ItemCount(); ++i) pads += RowInt(*f.Commands->Catalog().Items(i), 1) == 0;
    EXPECT_EQ(pads, 10);
    TFrameCatalogPanel panel(nullptr, &f.Commands->Catalog(), false);
    panel.LoadTab = [&f](int Tab) { return f.Commands->LoadTab(Tab); };
    // ShowTab loads tab 1 through the LoadTab callback, lists its 16 frames with icons, and checks
    // only that tab's button.
    panel.ShowTab(1);
    EXPECT_EQ(panel.List()->count(), 16);
    EXPECT_FALSE(panel.List()->item(0)->icon().isNull());
    EXPECT_EQ(panel.TabButton(2)->text(), QStringLiteral("Pattern"));
    EXPECT_TRUE(panel.TabButton(1)->isChecked());
    EXPECT_FALSE(panel.TabButton(0)->isChecked());
    // A click opens the frames dialog for that row's frame.
    int opened = 0;
    f.Drive<TfrmImageFrames>([&opened](TfrmImageFrames& d) {
        ++opened;
        return Ok(d);
    });
    panel.OnChoose = [&f](int Row) { f.Commands->ChooseFrame(Row); };
    // The click is emitted directly, and it reaches ChooseFrame through OnChoose. The dialog opens
    // once and is accepted, so the picture grows.
    emit panel.List()->itemClicked(panel.List()->item(2));
    EXPECT_EQ(opened, 1);
    EXPECT_GT(f.Doc->FSrcBmp.Width(), 40);

    // With a media folder that does not exist, tab 3 lists nothing, and a note names the file it
    // could not read.
    TFramesFixture missing(QStringLiteral("/no/such/media"));
    TFrameCatalogPanel empty(nullptr, &missing.Commands->Catalog(), false);
    empty.LoadTab = [&missing](int Tab) { return missing.Commands->LoadTab(Tab); };
    empty.ShowTab(3);
    EXPECT_EQ(empty.List()->count(), 0);
    EXPECT_TRUE(empty.Note()->isVisibleTo(&empty));
    EXPECT_TRUE(empty.Note()->text().contains(QStringLiteral("frame3.dat")));
}

// ---------------------------------------------------------------- previews on the worker

using test::EventsUntil;
using test::TGatesScope;

// Just over the size that previews on the worker.
constexpr int kWorkerW = 1100, kWorkerH = 1000;
// 1100 × 1000 = 1,100,000 pixels must be over the cycle's limit. Otherwise previews would run at
// once, and these tests would not reach the worker at all.
static_assert(qint64(kWorkerW) * kWorkerH > TEffectPreviewCycle::WorkerPixelLimit);

// The pad frame of the dialog's current values made at once on a fresh copy
// of the fixture's picture, as the dialog did before previews moved to the
// worker.
TBitmap32 PadFramedAtOnce(const TfrmImageFrames& D, int Mode) {
    // A second fixture of the same size gives an untouched copy of the same deterministic picture.
    // The frame is then made on it directly with the dialog's current control values.
    TFramesFixture g(MediaDir(), kWorkerW, kWorkerH);
    TFrames frames(*g.Doc);
    frames.FFrameType = 0;
    frames.FFrameMode = Mode;
    frames.FrameBegin();
    EXPECT_TRUE(frames.FrameDo0(D.slider[0]->value(), D.clColor[0]->Color(), D.slider[1]->value(),
                                D.clColor[1]->Color(), D.slider[2]->value(), D.clColor[2]->Color(),
                                D.chkOption1->isChecked()));
    // The pixels are copied before FrameEnd(false) runs.
    TBitmap32 out = g.Doc->FSrcBmp;
    frames.FrameEnd(false);
    return out;
}

TEST(FramePreviewWorker, ASettingMadeDuringARunningPreviewShowsOnlyTheNewerResult) {
    TFramesFixture f(MediaDir(), kWorkerW, kWorkerH);
    const TGatesScope gates;
    bool checked = false;
    f.Drive<TfrmImageFrames>([&](TfrmImageFrames& d) {
        // The first setting starts a held worker run, and two newer settings arrive while it runs.
        // The last callback checks that the document still holds the original picture during the
        // run.
        EXPECT_TRUE(test::NewerSettingsWin(
            d.Cycle(), gates, [&] { d.slider[0]->setValue(6); },
            [&] {
                d.slider[0]->setValue(11); // newer, while the first runs
                d.slider[1]->setValue(3);  // and newer still
            },
            [&] { return f.Doc->FSrcBmp == f.Before; }));
        // Only the newest values show. The result equals a frame made at once with slider 0 at 11
        // and slider 1 at 3, so the width is 1100 + 2 × (11 + 3).
        EXPECT_EQ(f.Doc->FSrcBmp, PadFramedAtOnce(d, 3));
        EXPECT_EQ(f.Doc->FSrcBmp.Width(), kWorkerW + 2 * (11 + 3));
        checked = true;
        d.btnCancel->click();
        return d.result();
    });
    EXPECT_FALSE(f.Commands->RunFrameDialog(0, 3, nullptr, nullptr, QString()));
    EXPECT_TRUE(checked);
    EXPECT_EQ(f.Doc->FSrcBmp, f.Before);
}

TEST(FramePreviewWorker, CancelDuringARunningPreviewLeavesThePictureAndItsStateAlone) {
    TFramesFixture f(MediaDir(), kWorkerW, kWorkerH);
    // MarkSaved records the document's state, and ExpectAsSaved later checks against it.
    const int states = f.MarkSaved();
    const TGatesScope gates;
    bool running = false;
    f.Drive<TfrmImageFrames>([&](TfrmImageFrames& d) {
        // The preview is held on the worker while Cancel is clicked, so Cancel arrives mid-run.
        running = test::HeldPreviewRuns(d.Cycle(), gates, [&] { d.slider[0]->setValue(9); });
        d.btnCancel->click();
        return d.result();
    });
    EXPECT_FALSE(f.Commands->RunFrameDialog(0, 3, nullptr, nullptr, QString()));
    EXPECT_TRUE(running);
    f.ExpectAsSaved(states);
    // The worker let go after the run ended puts nothing anywhere.
    EXPECT_TRUE(test::HeldWorkersFinish(gates));
    f.ExpectAsSaved(states);
}

// OK keeps exactly the frame made at once, whether the worker's preview is
// in place or still running when OK comes, as one undo step with its action
// record.
TEST(FramePreviewWorker, OkKeepsTheSamePixelsAsMakingTheFrameAtOnce) {
    for (const bool waitForPreview : {true, false}) {
        SCOPED_TRACE(waitForPreview ? "preview in place" : "preview still running");
        TFramesFixture f(MediaDir(), kWorkerW, kWorkerH);
        const int states = f.Doc->UndoCount();
        const TGatesScope gates;
        TBitmap32 expected;
        f.Drive<TfrmImageFrames>([&](TfrmImageFrames& d) {
            // The worker is held before any setting changes, so the run started by those changes
            // is still Working when OK comes.
            if (!waitForPreview) d.Cycle().BeforeWork = gates.Hold();
            d.slider[0]->setValue(7);
            d.slider[1]->setValue(2);
            d.clColor[0]->SetColor(0x3366CC);
            d.slider[2]->setValue(4);
            // In the other case, events are pumped until the worker's preview has been placed in
            // the document.
            if (waitForPreview) EXPECT_TRUE(EventsUntil([&] { return d.Cycle().InPlace(); }));
            else EXPECT_TRUE(d.Cycle().Working());
            // The expected frame is made from the same control values before OK, in mode 3 as in
            // the run below.
            expected = PadFramedAtOnce(d, 3);
            return Ok(d);
        });
        ASSERT_TRUE(f.Commands->RunFrameDialog(0, 3, nullptr, nullptr, QString()));
        // Both paths keep the same pixels. There is one undo step and one action record, and
        // undoing it restores the original picture.
        EXPECT_EQ(f.Doc->FSrcBmp, expected);
        EXPECT_NE(f.Doc->FSrcBmp.Width(), kWorkerW);
        EXPECT_EQ(f.Doc->UndoCount(), states + 1);
        EXPECT_EQ(f.Actions.ItemCount(), 1);
        f.Doc->Undo();
        EXPECT_EQ(f.Doc->FSrcBmp, f.Before);
    }
}

} // namespace
