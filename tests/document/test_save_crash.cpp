// Saving survives being killed at any moment and a full disk. A helper
// process (helpers/save_helper.cpp) saves the states 1, 2, ... of a picture
// with its project file and a table file; it is killed with SIGKILL at each
// of its file-system steps in turn, or has its writes fail with ENOSPC from
// a chosen step on. Afterwards every file must be a complete earlier or
// later version, and what opens must be a state that was saved.
#include "DocTestSupport.h"
#include "SaveStates.h"

#include "base/Errors.h"
#include "document/ProjectFile.h"
#include "gfx/ImageFiles.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace varnoti::test {
namespace {

constexpr int kSaves = 2;

QString HelperPath() { return InBinaryDir(QStringLiteral("tests/document/varnoti_save_helper")); }

QByteArray FileBytes(const QString& Path) {
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct TRun {
    QProcess::ExitStatus Status = QProcess::NormalExit;
    int ExitCode = -1;
    int LastSaved = 0;               // highest k of "saved k"
    std::map<int, long> StepsAfter;  // k -> steps after save k
    QString Error;                   // the message of "error k ..."
    std::vector<long> WriteSteps;    // steps that are writes (traced runs)
};

struct TJob {
    QString Folder;
    QStringList Env; // NAME=value
};

TRun ReadRun(QProcess& P) {
    TRun r;
    r.Status = P.exitStatus();
    r.ExitCode = P.exitCode();
    for (const QByteArray& line : P.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        if (w.size() >= 3 && w[0] == "saved") {
            r.LastSaved = w[1].toInt();
            r.StepsAfter[r.LastSaved] = w[2].toLong();
        } else if (w.size() >= 3 && w[0] == "step" && w[2] == "write") {
            r.WriteSteps.push_back(w[1].toLong());
        } else if (w.size() >= 3 && w[0] == "error") {
            r.Error = QString::fromLocal8Bit(line.mid(w[0].size() + w[1].size() + 2));
        }
    }
    return r;
}

// Runs the helper once per job, a few at a time (most of a run is the
// start of a process), each saving kSaves states into its job's folder.
std::vector<TRun> RunHelpers(const std::vector<TJob>& Jobs) {
    constexpr size_t kAtOnce = 4;
    std::vector<TRun> runs(Jobs.size());
    for (size_t first = 0; first < Jobs.size(); first += kAtOnce) {
        std::vector<std::unique_ptr<QProcess>> batch;
        for (size_t i = first; i < std::min(Jobs.size(), first + kAtOnce); ++i) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            // A killed child has no chance to report leaks; the others have none.
            env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
            for (const QString& kv : Jobs[i].Env) env.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
            p->setProcessEnvironment(env);
            p->start(HelperPath(), {Jobs[i].Folder, QString::number(kSaves)});
            batch.push_back(std::move(p));
        }
        for (size_t j = 0; j < batch.size(); ++j) {
            QProcess& p = *batch[j];
            if (!p.waitForStarted(30000) || !p.waitForFinished(120000)) {
                ADD_FAILURE() << "the helper did not run: " << p.errorString().toStdString();
                p.kill();
                p.waitForFinished();
                continue;
            }
            runs[first + j] = ReadRun(p);
        }
    }
    return runs;
}

TRun RunHelper(const QString& Folder, const QStringList& Env) { return RunHelpers({{Folder, Env}}).front(); }

// The files of every state, from one run that is not disturbed.
class SaveCrash : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Snapshots = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(Snapshots->isValid());
        Clean = RunHelper(Snapshots->path(), {QStringLiteral("VARNOTI_SNAPSHOTS=1")});
    }
    static void TearDownTestSuite() { Snapshots.reset(); }

    void SetUp() override {
        ASSERT_TRUE(QFileInfo(HelperPath()).isExecutable()) << HelperPath().toStdString();
        ASSERT_EQ(Clean.Status, QProcess::NormalExit);
        ASSERT_EQ(Clean.LastSaved, kSaves) << "the undisturbed run must save every state";
        ASSERT_TRUE(Clean.Error.isEmpty()) << Clean.Error.toStdString();
    }

    static QString Snap(int K, const QString& Name) { return QStringLiteral("%1/snap%2/%3").arg(Snapshots->path()).arg(K).arg(Name); }

    // The state (1..kSaves) a picture file is, by its bytes (PNG encoding is
    // repeatable); 0 when it is none of them.
    static int PictureState(const QString& Path) {
        const QByteArray b = FileBytes(Path);
        for (int k = 1; k <= kSaves; ++k)
            if (b == FileBytes(Snap(k, SavedPictureName()))) return k;
        return 0;
    }

    // The rows and background of a project file; empty when it does not read.
    static QString ProjectContent(const QString& Path) {
        TNullImageView view(QSize(kSaveStateWidth, kSaveStateHeight));
        TImageDraw d(&view, BlankSource(kSaveStateWidth, kSaveStateHeight));
        try {
            ReadProjectData(d, FileBytes(Path), false);
        } catch (const EReadError&) {
            return QString();
        }
        QString rows = d.DT()->ToString(true);
        const TBitmap32& bg = d.FSrcBmp;
        uint32_t sum = 0;
        for (int y = 0; y < bg.Height(); ++y)
            for (int x = 0; x < bg.Width(); ++x) sum = sum * 31u + bg.ScanLine(y)[x];
        return rows + QStringLiteral("|bg %1x%2 %3").arg(bg.Width()).arg(bg.Height()).arg(sum);
    }
    // The state a project file holds (its encipherment differs from save
    // to save, its content does not); 0 when none.
    static int ProjectState(const QString& Path) {
        const QString content = ProjectContent(Path);
        if (content.isEmpty()) return 0;
        for (int k = 1; k <= kSaves; ++k)
            if (content == ProjectContent(Snap(k, SavedProjectName()))) return k;
        return 0;
    }
    static int TableState(const QString& Path) {
        TDataTable t;
        t.SetIsAddVerifyCode(true);
        t.Load(Path);
        for (int k = 1; k <= kSaves; ++k) {
            TDataTable s;
            SetStateTable(s, k);
            if (t.ItemCount() == 1 && t.ToString(true) == s.ToString(true)) return k;
        }
        return 0;
    }
    // What the editor opens from the folder: the state whose composed
    // picture it shows, with that state's objects when the project file is
    // there (without it, the flattened picture alone); 0 when none.
    static int OpenedState(const QString& Folder) {
        TOpened opened(Folder + "/" + SavedPictureName(), QSize(kSaveStateWidth, kSaveStateHeight));
        if (!opened.Doc->FMsgString.isEmpty()) return 0;
        const bool withProject = QFile::exists(Folder + "/" + SavedProjectName());
        for (int k = 1; k <= kSaves; ++k) {
            TOpened expected(Snap(k, SavedPictureName()), QSize(kSaveStateWidth, kSaveStateHeight));
            if (opened.Doc->ShapeRowCount() == (withProject ? k : 0) && expected.Doc->ShapeRowCount() == k &&
                *opened.Doc->FBitmap == *expected.Doc->FBitmap)
                return k;
        }
        return 0;
    }

    static std::unique_ptr<QTemporaryDir> Snapshots;
    static TRun Clean;
};

std::unique_ptr<QTemporaryDir> SaveCrash::Snapshots;
TRun SaveCrash::Clean;

// Each file either does not exist yet (nothing was saved before) or is
// state Saved or Saved + 1, complete.
void ExpectEarlierOrLater(const char* What, bool Exists, int State, int Saved, long Step) {
    if (!Exists) {
        EXPECT_EQ(Saved, 0) << What << " is missing after save " << Saved << " (killed at step " << Step << ")";
        return;
    }
    EXPECT_TRUE(State == Saved || State == Saved + 1)
        << What << " is state " << State << " (0 = damaged) after save " << Saved << ", killed at step " << Step;
}

TEST_F(SaveCrash, KilledAtEveryStepLeavesCompleteFilesOfASavedState) {
    const long total = Clean.StepsAfter[kSaves];
    ASSERT_GT(total, 6) << "each save writes and renames three files";
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    std::vector<TJob> jobs;
    for (long step = 1; step <= total; ++step) {
        dirs.push_back(std::make_unique<QTemporaryDir>());
        ASSERT_TRUE(dirs.back()->isValid());
        jobs.push_back({dirs.back()->path(), {QStringLiteral("VARNOTI_KILL_AT_STEP=%1").arg(step)}});
    }
    const std::vector<TRun> runs = RunHelpers(jobs);
    for (long step = 1; step <= total; ++step) {
        const TRun& r = runs[static_cast<size_t>(step - 1)];
        const QDir dir(jobs[static_cast<size_t>(step - 1)].Folder);
        ASSERT_EQ(r.Status, QProcess::CrashExit) << "step " << step << " must be reached";
        const QString pic = dir.filePath(SavedPictureName());
        const QString pro = dir.filePath(SavedProjectName());
        const QString tab = dir.filePath(SavedTableName());
        ExpectEarlierOrLater("the picture", QFile::exists(pic), PictureState(pic), r.LastSaved, step);
        ExpectEarlierOrLater("the project file", QFile::exists(pro), ProjectState(pro), r.LastSaved, step);
        ExpectEarlierOrLater("the table file", QFile::exists(tab), TableState(tab), r.LastSaved, step);
        if (QFile::exists(pic)) {
            const int opened = OpenedState(dir.path());
            EXPECT_TRUE(opened >= 1 && (opened == r.LastSaved || opened == r.LastSaved + 1))
                << "opening after a kill at step " << step << " shows state " << opened;
        }
    }
}

TEST_F(SaveCrash, FullDiskKeepsTheOldFilesAndSaysWhy) {
    const long first = Clean.StepsAfter[1];
    // The disk fills up at each write of the second save in turn.
    std::vector<long> steps;
    for (const long s : Clean.WriteSteps)
        if (s > first) steps.push_back(s);
    ASSERT_GE(steps.size(), 3u) << "the picture, the project file and the table file are written";
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    std::vector<TJob> jobs;
    for (const long step : steps) {
        dirs.push_back(std::make_unique<QTemporaryDir>());
        ASSERT_TRUE(dirs.back()->isValid());
        jobs.push_back({dirs.back()->path(), {QStringLiteral("VARNOTI_ENOSPC_FROM_STEP=%1").arg(step)}});
    }
    const std::vector<TRun> runs = RunHelpers(jobs);
    for (size_t i = 0; i < jobs.size(); ++i) {
        const long step = steps[i];
        const TRun& r = runs[i];
        const QDir dir(jobs[i].Folder);
        ASSERT_EQ(r.Status, QProcess::NormalExit) << "step " << step;
        EXPECT_EQ(r.LastSaved, 1) << "step " << step;
        const QString pic = dir.filePath(SavedPictureName());
        const QString pro = dir.filePath(SavedProjectName());
        const QString tab = dir.filePath(SavedTableName());
        if (PictureState(pic) == 1) {
            // The picture and its project file are replaced together or not at all.
            EXPECT_EQ(ProjectState(pro), 1) << "step " << step;
            EXPECT_EQ(TableState(tab), 1) << "step " << step;
            EXPECT_EQ(OpenedState(dir.path()), 1) << "step " << step;
        } else {
            // Only the table file could not be written: the document is state 2.
            EXPECT_EQ(PictureState(pic), 2) << "step " << step;
            EXPECT_EQ(ProjectState(pro), 2) << "step " << step;
            EXPECT_EQ(TableState(tab), 1) << "step " << step;
        }
        EXPECT_TRUE(r.Error.contains(QStringLiteral("No space left on device"))) << r.Error.toStdString();
        EXPECT_TRUE(r.Error.contains(dir.path())) << "the message names the file: " << r.Error.toStdString();
        // No temporary file is left behind.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        EXPECT_EQ(left, QStringList({SavedPictureName(), SavedProjectName(), SavedTableName()})) << "step " << step;
    }
}

} // namespace
} // namespace varnoti::test
