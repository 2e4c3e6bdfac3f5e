// The batch-processing dialog: filling from the settings, the apply boxes'
// rules, Start's enabling, the same-folder question, a run on a worker with
// progress and the four-line summary, Stop, and the settings stored on close.

#include "app/BatchProcessForm.h"
#include "app/Global.h"
#include "app/Language.h"
#include "document/ImageDraw.h"
#include "gfx/ImageFiles.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace varnoti;

namespace {

// Polls Condition and pumps the Qt event loop for up to 20 ms per round, so signals queued by the
// batch worker reach the dialog between checks. It returns false after Ms milliseconds, and
// callers wrap it in ASSERT_TRUE so a run that never ends fails the test instead of hanging it.
template <class F>
bool WaitFor(F Condition, int Ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!Condition()) {
        if (t.elapsed() > Ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::yield();
    }
    return true;
}

// A white W x H document source. The fixture uses 20 x 16, and those sizes show up in the decoded
// output of the runs below.
TImageDrawSource Blank(int W, int H) {
    TImageDrawSource s;
    s.W = W;
    s.H = H;
    s.C = clWhite;
    return s;
}

// Fixture with a temporary folder, a settings table, an actions table, and a document drawn from
// the actions. The dialog reads and writes the settings table directly, so tests can check what it
// stored.
class BatchDialog : public ::testing::Test {
protected:
    QTemporaryDir Tmp;
    TDataTable Config;
    TDataTable Actions;
    std::unique_ptr<TImageDraw> Doc;

    void SetUp() override {
        ASSERT_TRUE(Tmp.isValid());
        // Eight rows of forty empty cells, enough for every BatchCell index in row 4 and the
        // watermark switch in row 3.
        for (int r = 0; r < 8; ++r) {
            auto row = std::make_unique<TRow>();
            for (int c = 0; c < 40; ++c) row->AddItem(QString());
            Config.AddItem(row.release(), false);
        }
        Doc = std::make_unique<TImageDraw>(nullptr, Blank(20, 16));
        Doc->FActionDT = &Actions;
        Doc->InitBitmap();
        ASSERT_TRUE(QDir().mkpath(Src()));
    }
    // Both folder paths end with a slash, in the form the dialog shows them in its path editors.
    QString Src() const { return Tmp.filePath(QStringLiteral("src")) + u'/'; }
    QString Dst() const { return Tmp.filePath(QStringLiteral("dst")) + u'/'; }
    void Cell(int Row, int C, const QString& T) { SetRowText(*Config.Items(Row), C, T); }
    QString Cell(int Row, int C) const { return RowText(*Config.Items(Row), C); }
    // Writes N opaque 30 x 24 PNGs named p0.png, p1.png and so on, each a different colour.
    void PutPictures(int N) {
        for (int i = 0; i < N; ++i)
            ASSERT_TRUE(WriteImageFile(TBitmap32(30, 24, 0xFF000000u + static_cast<TColor32>(i * 0x10203)),
                                       Src() + QStringLiteral("p%1.png").arg(i), ifPng, 0));
    }
    // Parses one comma-separated line into a row and appends it to the document's action table.
    void AddAction(const char* Cells) {
        auto row = std::make_unique<TRow>();
        row->Init(QString::fromLatin1(Cells));
        Actions.AddItem(row.release(), false);
    }
    // Opens the dialog with the summary sent to Summaries instead of a message box, and with a
    // folder chooser that returns an empty path, so nothing modal blocks the test.
    std::unique_ptr<TfrmBatchProcess> Open() {
        auto d = std::make_unique<TfrmBatchProcess>(nullptr, *Doc, Config);
        d->ShowSummary = [this](const QString& S) { Summaries << S; };
        d->ChooseFolder = [](bool) { return QString(); };
        return d;
    }
    QStringList Summaries;
};

TEST_F(BatchDialog, OpensFromTheSettingsAndEnablesOnlyBoxesWithSomethingToApply) {
    Cell(4, BatchCell::SourcePath, EscapeTableText(Src()));
    Cell(4, BatchCell::OutputPath, EscapeTableText(Dst()));
    // Format "2" selects BMP. The empty quality cell falls back to 9, and the quality box is
    // hidden because the format is not JPG.
    Cell(4, BatchCell::Format, QStringLiteral("2"));
    // The Apply cell holds the chosen BatchApply flags, OR-ed together and stored as a decimal
    // number.
    Cell(4, BatchCell::Apply, QString::number(BatchApply::Size | BatchApply::Effects | BatchApply::Watermark));
    // These two action rows are what the effects box counts as " (2)".
    AddAction(",1,6,,,,,,,,,,,,1");
    AddAction(",4,11,1,2,3,4,5,6,7,8,0,,,1");
    PutPictures(2);
    auto d = Open();
    EXPECT_EQ(d->editSourcePath->text(), Src());
    EXPECT_EQ(d->editOutputPath->text(), Dst());
    EXPECT_TRUE(d->rbFormatBMP->isChecked());
    EXPECT_EQ(d->cbQuality->currentText(), QStringLiteral("9")); // empty cell
    EXPECT_FALSE(d->cbQuality->isVisibleTo(d.get()));
    EXPECT_TRUE(d->lblTotalImages->text().endsWith(QStringLiteral(": 2")));
    EXPECT_EQ(d->FDT->ItemCount(), 2);
    // Row 0 of the file table names p0.png, and its column 5 starts at "0".
    EXPECT_EQ(RowText(*d->FDT->Items(0), 1), QStringLiteral("p0.png"));
    EXPECT_EQ(RowText(*d->FDT->Items(0), 5), QStringLiteral("0"));
    // Watermark off in row 3, no objects, two effects, no frames.
    struct Case {
        QCheckBox* Box;
        bool Enabled, Checked;
        const char* Count;
    };
    // Each box is enabled and checked only if the document has something for it; the objects,
    // effects and frames boxes end with a count in brackets.
    for (const Case& c : {Case{d->chkApplyImageSize, true, true, ""}, Case{d->chkApplyWatermark, false, false, ""},
                          Case{d->chkApplyObjects, false, false, " (0)"}, Case{d->chkApplyEffects, true, true, " (2)"},
                          Case{d->chkApplyFrames, false, false, " (0)"}}) {
        SCOPED_TRACE(c.Box->objectName().toStdString());
        EXPECT_EQ(c.Box->isEnabled(), c.Enabled);
        EXPECT_EQ(c.Box->isChecked(), c.Checked);
        EXPECT_TRUE(c.Box->text().endsWith(QString::fromLatin1(c.Count)));
    }
    EXPECT_TRUE(d->btnStartProcess->isEnabled());
    // Opening stored nothing.
    EXPECT_EQ(Cell(4, BatchCell::Apply), QString::number(BatchApply::Size | BatchApply::Effects | BatchApply::Watermark));

    // The image size box stays checked; the others store their bit.
    QTest::mouseClick(d->chkApplyImageSize, Qt::LeftButton);
    // Clicking the image-size box does not uncheck it.
    EXPECT_TRUE(d->chkApplyImageSize->isChecked());
    QTest::mouseClick(d->chkApplyEffects, Qt::LeftButton);
    EXPECT_FALSE(d->chkApplyEffects->isChecked());
    // Each click on Effects rewrites the Apply cell at once, removing the Effects bit and then
    // adding it back.
    EXPECT_EQ(Cell(4, BatchCell::Apply), QString::number(BatchApply::Size | BatchApply::Watermark));
    QTest::mouseClick(d->chkApplyEffects, Qt::LeftButton);
    EXPECT_EQ(Cell(4, BatchCell::Apply), QString::number(BatchApply::Size | BatchApply::Watermark | BatchApply::Effects));

    // The quality shows with JPG only; closing stores format and quality.
    d->rbFormatJPG->setChecked(true);
    EXPECT_TRUE(d->cbQuality->isVisibleTo(d.get()));
    d->cbQuality->setCurrentIndex(3);
    // Closing stores format "0" for JPG and quality "4" for list index 3.
    d->close();
    EXPECT_EQ(Cell(4, BatchCell::Format), QStringLiteral("0"));
    EXPECT_EQ(Cell(4, BatchCell::Quality), QStringLiteral("4"));
}

// Start is enabled only when both folders are set and the source folder holds at least one
// picture. The refresh button makes the dialog re-read the folder.
TEST_F(BatchDialog, StartNeedsBothFoldersAndPictures) {
    auto d = Open();
    EXPECT_FALSE(d->btnStartProcess->isEnabled());
    // The missing trailing slash is added in the editor, and the stored cell holds the escaped
    // form of the same path.
    d->SetSourcePath(Tmp.filePath(QStringLiteral("src"))); // the slash is added
    EXPECT_EQ(d->editSourcePath->text(), Src());
    EXPECT_EQ(UnescapeTableText(Cell(4, BatchCell::SourcePath)), Src());
    d->SetOutputPath(Dst());
    EXPECT_FALSE(d->btnStartProcess->isEnabled()); // no pictures yet
    PutPictures(1);
    QTest::mouseClick(d->sbRefresh, Qt::LeftButton);
    EXPECT_TRUE(d->btnStartProcess->isEnabled());
}

// When the source and output folders are the same, AskSameFolder is asked once per Start.
// Answering no starts no run, shows no summary, and leaves the files byte for byte as they were.
// Answering yes runs and overwrites the source.
TEST_F(BatchDialog, TheSameFolderIsAskedAboutAndNoChangesNothing) {
    PutPictures(2);
    const QByteArray before = [&] {
        QFile f(Src() + QStringLiteral("p0.png"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    auto d = Open();
    d->SetSourcePath(Src());
    d->SetOutputPath(Src());
    int asked = 0;
    d->AskSameFolder = [&asked] {
        ++asked;
        return false;
    };
    QTest::mouseClick(d->btnStartProcess, Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(d->Running());
    EXPECT_TRUE(Summaries.isEmpty());
    EXPECT_EQ(QDir(Src()).entryList(QDir::Files), (QStringList{"p0.png", "p1.png"}));
    QFile f(Src() + QStringLiteral("p0.png"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    d->AskSameFolder = [&asked] {
        ++asked;
        return true;
    };
    d->rbFormatPNG->setChecked(true);
    QTest::mouseClick(d->btnStartProcess, Qt::LeftButton);
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(WaitFor([&] { return !d->Running(); }));
    ASSERT_EQ(Summaries.size(), 1);
    // The rewritten p0.png is 20 pixels wide, the document's width, not the source's 30.
    EXPECT_EQ(DecodeImageFile(Src() + QStringLiteral("p0.png")).Bitmap.Width(), 20);
}

// Three good pictures plus an undecodable zz.jpg make four inputs, so the summary counts 4, 3 done
// and 1 failed. The progress bar ends at 4 of 4, and only the failure is listed, prefixed with its
// file name.
TEST_F(BatchDialog, ARunShowsProgressFailuresAndTheFourLineSummary) {
    PutPictures(3);
    QFile bad(Src() + QStringLiteral("zz.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a jpeg");
    bad.close();
    auto d = Open();
    d->SetSourcePath(Src());
    // The output folder does not exist yet; the run must create both nested levels.
    d->SetOutputPath(Dst() + QStringLiteral("made/here"));
    d->Jobs = 2;
    QTest::mouseClick(d->btnStartProcess, Qt::LeftButton);
    // While the run is going, only Stop is enabled, so the run cannot be started twice or the
    // dialog closed mid-run.
    EXPECT_TRUE(d->Running());
    EXPECT_FALSE(d->btnStartProcess->isEnabled());
    EXPECT_FALSE(d->btnCancel->isEnabled());
    EXPECT_TRUE(d->btnStopProcess->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return !d->Running(); }));
    ASSERT_EQ(Summaries.size(), 1);
    EXPECT_EQ(Summaries[0].split(u'\n'),
              (QStringList{"Batch processing has finished.", "Pictures: 4", "Done: 3", "Failed: 1"}));
    EXPECT_EQ(d->pbProgress->value(), 4);
    EXPECT_EQ(d->pbProgress->maximum(), 4);
    ASSERT_EQ(d->lbFailures->count(), 1);
    EXPECT_TRUE(d->lbFailures->item(0)->text().startsWith(QStringLiteral("zz.jpg: ")));
    EXPECT_TRUE(d->lblProcessingInfo->text().isEmpty());
    EXPECT_TRUE(d->btnStartProcess->isEnabled());
    EXPECT_TRUE(d->btnCancel->isEnabled());
    EXPECT_FALSE(d->btnStopProcess->isEnabled());
    const QDir out(Dst() + QStringLiteral("made/here"));
    EXPECT_EQ(out.entryList(QDir::Files), (QStringList{"p0.jpg", "p1.jpg", "p2.jpg"}));
    // Height 16 is the document's height, not the source's 24.
    EXPECT_EQ(DecodeImageFile(out.filePath(QStringLiteral("p1.jpg"))).Bitmap.Height(), 16);
}

// The watermark hook holds the first file on the worker until release is set. Stop is clicked
// during that file, and the run then ends with one result marked Stopped, no summary shown, and
// only p0.jpg written.
TEST_F(BatchDialog, StopFinishesTheCurrentFileAndShowsNoSummaryWhileTheWindowKeepsResponding) {
    PutPictures(4);
    Cell(3, 0, BoolCellText(true)); // the watermark is on: its hook runs for every file
    auto d = Open();
    d->SetSourcePath(Src());
    d->SetOutputPath(Dst());
    ASSERT_TRUE(d->chkApplyWatermark->isEnabled());
    ASSERT_TRUE(d->chkApplyWatermark->isChecked());
    // These are atomic because the worker thread writes them while the GUI thread reads them.
    std::atomic<int> entered{0};
    std::atomic<bool> release{false};
    // The hook spins until the test sets release, so the worker stays inside the first file while
    // the dialog handles the Stop click.
    d->Hooks.DrawWatermark = [&](TImageDraw&, TBitmap32&) {
        ++entered;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    QTest::mouseClick(d->btnStartProcess, Qt::LeftButton);
    // The first file is held on the worker; the dialog still handles clicks.
    ASSERT_TRUE(WaitFor([&] { return entered.load() == 1; }));
    QTest::mouseClick(d->btnStopProcess, Qt::LeftButton);
    // Stop disables itself at once, but the run counts as running until the current file is
    // finished.
    EXPECT_FALSE(d->btnStopProcess->isEnabled());
    EXPECT_TRUE(d->Running());
    release = true;
    ASSERT_TRUE(WaitFor([&] { return !d->Running(); }));
    EXPECT_EQ(entered.load(), 1);
    EXPECT_TRUE(Summaries.isEmpty());
    EXPECT_TRUE(d->FSummaryText.isEmpty());
    EXPECT_EQ(d->FLastSummary.Results.size(), 1u);
    EXPECT_TRUE(d->FLastSummary.Stopped);
    EXPECT_EQ(QDir(Dst()).entryList(QDir::Files), QStringList{"p0.jpg"});
    EXPECT_TRUE(d->btnStartProcess->isEnabled());
}

// The captions the language table has rows for come from it, in either
// language; in the Chinese interface no caption is left in English (the
// format names aside).
TEST_F(BatchDialog, CaptionsComeFromTheLanguageTableAndTheChineseDialogHasNoEnglish) {
    // The global language is changed for each pass and restored at the end.
    const int saved = CurrentLanguage;
    for (const int language : {kLangChinese, kLangEnglish}) {
        CurrentLanguage = language;
        SCOPED_TRACE(language);
        auto d = Open();
        const struct {
            QString Shown;
            int Section, Index;
            bool Colon;
        } rows[] = {{d->btnCancel->text(), 1, 169, false},         {d->lblOutputQuality->text(), 1, 282, true},
                    {d->chkApplyEffects->text(), 2, 31, false},    {d->chkApplyFrames->text(), 2, 33, false},
                    {d->chkApplyImageSize->text(), 1, 85, false},  {d->btnSelectSourcePath->text(), 0, 30, false},
                    {d->sbSelectOutputPath->text(), 0, 31, false}, {d->lblTotalImages->text(), 3, 52, false}};
        // "Start" is the batch section's own row: section 1's "Start" is the
        // options dialog's start-up page in Chinese.
        EXPECT_EQ(d->btnStartProcess->text(), language == kLangChinese ? QStringLiteral("开始") : QStringLiteral("Start"));
        EXPECT_EQ(d->btnStartProcess->text(), LangText(3, 70));
        if (language == kLangChinese) {
            EXPECT_NE(d->btnStartProcess->text(), LangText(1, 112));
        }
        for (const auto& r : rows) {
            const QString t = LangText(r.Section, r.Index, r.Colon);
            ASSERT_FALSE(t.isEmpty()) << r.Section << "/" << r.Index;
            EXPECT_TRUE(r.Shown.startsWith(t)) << r.Shown.toStdString() << " | " << t.toStdString();
        }
        QStringList english;
        const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        const auto check = [&](const QObject* O, QString Text) {
            // Format names are removed as whole words only, so letters inside other words still
            // count as English.
            Text.remove(QRegularExpression(QStringLiteral("\\b(JPG|PNG|BMP)\\b")));
            if (Text.contains(latin)) english << O->objectName() + QStringLiteral(": ") + Text;
        };
        check(d.get(), d->windowTitle());
        for (const QAbstractButton* b : d->findChildren<QAbstractButton*>()) check(b, b->text());
        for (const QLabel* l : d->findChildren<QLabel*>()) check(l, l->text());
        for (const QGroupBox* g : d->findChildren<QGroupBox*>()) check(g, g->title());
        if (language == kLangChinese) EXPECT_TRUE(english.isEmpty()) << english.join(u'\n').toStdString();
        else EXPECT_FALSE(english.isEmpty()); // the check sees English where it is
    }
    CurrentLanguage = saved;
}

} // namespace
