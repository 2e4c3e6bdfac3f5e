// The JPEG and BMP questions before saving: the size text, the delayed size
// estimate, what the answers write into the file header, and when the
// questions are asked at all.

#include "AppTestEnv.h"

#include "app/EditorCommands.h"
#include "app/Global.h"
#include "app/ImageViewWidget.h"
#include "app/SaveOptionsForms.h"
#include "document/ImageDraw.h"
#include "gfx/ImageFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

using namespace varnoti;

namespace {

// A file header row of 20 empty cells.
struct THeader : TRow {
    // Twenty empty cells make the indices the dialogs use exist: 10 holds the JPEG level, 11 the
    // "same next time" mark ("-1" when checked) and 12 the BMP bit depth.
    THeader() {
        for (int i = 0; i < 20; ++i) AddItem(QString());
    }
};

// Counts the estimates asked for, from whatever thread.
struct TEstimates {
    // The estimator may run off the main thread, so every read and write of Qualities goes through
    // this mutex.
    std::mutex Lock;
    std::vector<int> Qualities;
    // Records each quality asked for and answers Q * 1000 bytes. The dialog asks for ten times its
    // level, so level 9 becomes quality 90 and shows SizeText(90000).
    TfrmJpgOption::TEstimator Estimator() {
        return [this](int Q) -> int64_t {
            std::lock_guard<std::mutex> g(Lock);
            Qualities.push_back(Q);
            return int64_t(Q) * 1000;
        };
    }
    // Returns a copy taken under the lock, so the test can compare it while a late estimate might
    // still append.
    std::vector<int> Asked() {
        std::lock_guard<std::mutex> g(Lock);
        return Qualities;
    }
};

// Each test gets app globals in a temporary home and a 24 x 16 document with its bitmap
// initialised. TearDown drops the document before freeing the globals, so the document never
// outlives them.
class SaveOptions : public ::testing::Test {
protected:
    void SetUp() override {
        InitAppGlobals(QString::fromLatin1(kAppId), kEditionCode, TAppGlobalsOptions{Home.Path("data"), 0});
        TImageDrawSource s;
        s.W = 24;
        s.H = 16;
        Doc = std::make_unique<TImageDraw>(nullptr, s);
        Doc->InitBitmap();
    }
    void TearDown() override {
        Doc.reset();
        FreeAppGlobals();
    }
    // Reads a cell of the document's file header row, the same row that AskJpegOptions and
    // AskBmpOptions write into.
    QString HeaderText(int Cell) const { return Doc->FileDT()->Items(0)->Items(Cell)->RawText(); }
    void SetHeader(int Cell, const QString& T) { Doc->FileDT()->Items(0)->Items(Cell)->SetText(T); }

    TTempHome Home;
    std::unique_ptr<TImageDraw> Doc;
};

} // namespace

// Plain bytes are used up to 1023 and whole KB up to 1024 KB. Small MB and GB values get one
// decimal, while 150 MB has none. Halves round to even: 1536 bytes is 1.5 KB and shows as 2 KB,
// and 2560 bytes is 2.5 KB and also shows as 2 KB.
TEST(SizeText, UnitsAndRounding) {
    const struct {
        int64_t Bytes;
        const char* Text;
    } cases[] = {{0, "0 Bytes"},
                 {1023, "1023 Bytes"},
                 {1024, "1 KB"},
                 {1536, "2 KB"},                       // 1.5 to the even 2
                 {2560, "2 KB"},                       // 2.5 to the even 2
                 {1024 * 1024 - 1, "1024 KB"},
                 {1024 * 1024, "1.0 MB"},
                 {1310720, "1.2 MB"},                  // 1.25 to the even 1.2
                 {1363149, "1.3 MB"},
                 {int64_t(150) * 1024 * 1024, "150 MB"},
                 {int64_t(1024) * 1024 * 1024, "1.0 GB"},
                 {int64_t(5) * 1024 * 1024 * 1024 / 2, "2.5 GB"}};
    for (const auto& c : cases) EXPECT_EQ(SizeText(c.Bytes), QString::fromLatin1(c.Text)) << c.Bytes;
}

// An empty level cell selects 9. A valid stored level such as "5" is kept, while "0" and "x" fall
// back to 9. The list offers ten levels.
TEST_F(SaveOptions, JpegDialogPreselectsTheStoredLevelOrNine) {
    THeader header;
    TEstimates e;
    {
        TfrmJpgOption d(header, e.Estimator());
        EXPECT_EQ(d.Quality()->currentText(), QStringLiteral("9"));
        EXPECT_EQ(d.Quality()->count(), 10);
    }
    for (const char* bad : {"5", "0", "x"}) {
        header.Items(10)->SetText(QString::fromLatin1(bad));
        TfrmJpgOption d(header, e.Estimator());
        EXPECT_EQ(d.Quality()->currentText(), QString::fromLatin1(bad) == QLatin1String("5") ? "5" : "9") << bad;
    }
}

// Cancel leaves both cells empty even with the box checked. Save writes the level "6" to cell 10
// and "-1" to cell 11.
TEST_F(SaveOptions, JpegOkStoresLevelAndSameNextTimeCancelStoresNothing) {
    THeader header;
    TEstimates e;
    {
        TfrmJpgOption d(header, e.Estimator());
        d.Quality()->setCurrentText(QStringLiteral("6"));
        d.findChild<QCheckBox*>(QStringLiteral("chkSameOnNext"))->setChecked(true);
        d.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    EXPECT_TRUE(header.Items(10)->RawText().isEmpty());
    EXPECT_TRUE(header.Items(11)->RawText().isEmpty());
    {
        TfrmJpgOption d(header, e.Estimator());
        d.Quality()->setCurrentText(QStringLiteral("6"));
        d.findChild<QCheckBox*>(QStringLiteral("chkSameOnNext"))->setChecked(true);
        d.findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(header.Items(10)->RawText(), QStringLiteral("6"));
    EXPECT_EQ(header.Items(11)->RawText(), QStringLiteral("-1"));
}

// The timer is single-shot at 200 ms. Showing the dialog starts the first estimate, for level 9.
// Each change restarts the timer, so of levels 2, 3 and 4 only 4 is estimated, and the estimator
// sees just 90 and 40. The 30 s waits are only an upper bound.
TEST_F(SaveOptions, EstimateFollowsTheLastChangeAfterTheDelay) {
    THeader header;
    TEstimates e;
    TfrmJpgOption d(header, e.Estimator());
    EXPECT_TRUE(d.Timer().isSingleShot());
    EXPECT_EQ(d.Timer().interval(), 200);
    QSignalSpy shown(&d, &TfrmJpgOption::EstimateShown);
    d.show();
    ASSERT_TRUE(shown.wait(30000));
    EXPECT_EQ(shown.takeFirst().at(0).toInt(), 9);
    EXPECT_EQ(d.SizeLabel()->text(), SizeText(90000));

    // Three quick changes: one estimate, for the last level.
    d.Quality()->setCurrentText(QStringLiteral("2"));
    d.Quality()->setCurrentText(QStringLiteral("3"));
    d.Quality()->setCurrentText(QStringLiteral("4"));
    EXPECT_TRUE(d.Timer().isActive());
    ASSERT_TRUE(shown.wait(30000));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).at(0).toInt(), 4);
    EXPECT_EQ(shown.at(0).at(1).toLongLong(), 40000);
    EXPECT_EQ(d.SizeLabel()->text(), SizeText(40000));
    EXPECT_EQ(e.Asked(), (std::vector<int>{90, 40}));
}

// With the document's own JPEG size function the first shown size equals CalcJpgFileSize(90), the
// quality for the preselected level 9.
TEST_F(SaveOptions, RealEstimateOfTheDocumentGrowsWithQuality) {
    Doc->Draw();
    ASSERT_GT(Doc->CalcJpgFileSize(100), Doc->CalcJpgFileSize(10));
    TEstimates e;
    TfrmJpgOption d(*Doc->FileDT()->Items(0), [this](int Q) { return int64_t(Doc->CalcJpgFileSize(Q)); });
    QSignalSpy shown(&d, &TfrmJpgOption::EstimateShown);
    d.show();
    ASSERT_TRUE(shown.wait(30000));
    EXPECT_EQ(shown.at(0).at(1).toLongLong(), Doc->CalcJpgFileSize(90));
}

// Cell 12 is preset to 8, yet the dialog still opens at 24 bits. Clicking Save then stores
// whichever depth was checked.
TEST_F(SaveOptions, BmpDialogOpensAt24BitsAndStoresTheCheckedDepth) {
    const struct {
        const char* Radio;
        int Bits;
    } cases[] = {{"rb1bit", 1}, {"rb4bit", 4}, {"rb8bit", 8}, {"rb16bit", 16}, {"rb24bit", 24}, {"rb32bit", 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Radio);
        THeader header;
        header.Items(12)->SetValue(8);
        TfrmBmpOption d(header);
        EXPECT_TRUE(d.findChild<QRadioButton*>(QStringLiteral("rb24bit"))->isChecked());
        d.findChild<QRadioButton*>(QString::fromLatin1(c.Radio))->setChecked(true);
        d.findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
        EXPECT_EQ(header.Items(12)->RawText(), QString::number(c.Bits));
    }
}

// When the config cell switches the question off, no dialog appears, the call succeeds and the
// level cell is reset from "3" to "9".
TEST_F(SaveOptions, JpegQuestionIsSkippedWhenSwitchedOffOrAnsweredForGood) {
    int asked = 0;
    const TDialogRunner runner = [&](QDialog&) {
        ++asked;
        return int(QDialog::Rejected);
    };
    ConfigCell(1, kConfigNoJpegOptionsCell)->SetAsBool(true);
    SetHeader(10, QStringLiteral("3"));
    EXPECT_TRUE(AskJpegOptions(nullptr, *Doc, runner));
    EXPECT_EQ(HeaderText(10), QStringLiteral("9"));
    EXPECT_EQ(asked, 0);

    ConfigCell(1, kConfigNoJpegOptionsCell)->SetAsBool(false);
    // A "-1" in cell 11 also skips the question.
    SetHeader(11, QStringLiteral("-1"));
    EXPECT_TRUE(AskJpegOptions(nullptr, *Doc, runner));
    EXPECT_EQ(asked, 0);

    // With "0" the dialog runs, and a rejection makes the call return false.
    SetHeader(11, QStringLiteral("0"));
    EXPECT_FALSE(AskJpegOptions(nullptr, *Doc, runner));
    EXPECT_EQ(asked, 1);
    // A runner that picks 7 and saves makes the call succeed and stores "7".
    EXPECT_TRUE(AskJpegOptions(nullptr, *Doc, [&](QDialog& D) {
        auto& j = dynamic_cast<TfrmJpgOption&>(D);
        j.Quality()->setCurrentText(QStringLiteral("7"));
        j.findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
        return j.result();
    }));
    EXPECT_EQ(HeaderText(10), QStringLiteral("7"));
}

// A known source depth of 8 is stored without asking unless the question is forced. Forcing shows
// the dialog, whose default 24 is then stored.
TEST_F(SaveOptions, BmpQuestionOnlyWhenForcedOrTheDepthIsUnknown) {
    int asked = 0;
    const TDialogRunner accept = [&](QDialog& D) {
        ++asked;
        dynamic_cast<TfrmBmpOption&>(D).findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
        return D.result();
    };
    Doc->FSrcBmpBitsPixelPer = 8;
    EXPECT_TRUE(AskBmpOptions(nullptr, *Doc, false, accept));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(HeaderText(12), QStringLiteral("8"));
    EXPECT_TRUE(AskBmpOptions(nullptr, *Doc, true, accept));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(HeaderText(12), QStringLiteral("24"));
    // Depth 0 counts as unknown, so the dialog appears even when not forced, and a rejection
    // returns false.
    Doc->FSrcBmpBitsPixelPer = 0;
    EXPECT_FALSE(AskBmpOptions(nullptr, *Doc, false, [&](QDialog&) {
        ++asked;
        return int(QDialog::Rejected);
    }));
    EXPECT_EQ(asked, 2);
}

TEST_F(SaveOptions, SavingAsksBeforeWritingAndACancelWritesNothing) {
    TImageViewWidget view;
    TEditorCommands commands(nullptr, &view);
    commands.Quiet = true;
    const QString jpg = Home.Path("a.jpg"), bmp = Home.Path("b.bmp"), png = Home.Path("c.png");
    ASSERT_TRUE(WriteImageFile(TBitmap32(8, 8, 0xFF336699u), jpg, ifJpg, 90));
    ASSERT_TRUE(commands.OpenFile(jpg));
    const QDateTime before = QFileInfo(jpg).lastModified();
    std::vector<std::pair<TImageFormat, bool>> asked;
    bool answer = false;
    // The hook records each format and force flag and returns the current answer instead of
    // showing a dialog.
    SetSaveOptionsAsker([&](QWidget*, TImageDraw& D, TImageFormat F, bool Force) {
        EXPECT_EQ(&D, commands.Document());
        asked.emplace_back(F, Force);
        return answer;
    });
    // Saving the opened JPEG asks unforced. The false answer aborts before anything is written: no
    // ".vtda" file appears and the JPEG keeps its modification time.
    EXPECT_FALSE(commands.Save());
    EXPECT_FALSE(QFileInfo::exists(jpg + QStringLiteral(".vtda")));
    EXPECT_EQ(QFileInfo(jpg).lastModified(), before);

    // Save as: the format of the chosen name, forced.
    for (const QString& target : {bmp, png}) {
        // For Save As the proposed name is replaced by the target, so the question is asked with
        // that file's format and forced.
        commands.AskSaveFileName = [&](const TSaveProposal&, QString*) { return target; };
        answer = true;
        EXPECT_TRUE(commands.SaveAsDialog());
        EXPECT_TRUE(QFileInfo::exists(target));
    }
    // Clears the hook before the locals it captures by reference go out of scope.
    SetSaveOptionsAsker({});
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0], std::make_pair(ifJpg, false));
    EXPECT_EQ(asked[1], std::make_pair(ifBmp, true));
    EXPECT_EQ(asked[2], std::make_pair(ifPng, true));
}
