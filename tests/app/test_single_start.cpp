// One editor per user: the start-up's use of Share6.db and the instance
// server, in this process and between real program processes.

#include "AppTestEnv.h"

#include "app/Global.h"
#include "app/StartUp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <future>

using namespace varnoti;

namespace {

// Each test runs under a temporary home holding a one-byte picture file. TearDown stops any
// instance server and frees the globals, so no server or share entry carries over to the next
// test.
class SingleStart : public ::testing::Test {
protected:
    void SetUp() override {
        FPicture = FHome.Path(QStringLiteral("pic.png"));
        QFile f(FPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    void TearDown() override {
        StopInstanceServer();
        FreeAppGlobals();
    }
    TTempHome FHome;
    QString FPicture;
};

TEST_F(SingleStart, ServerNameIsSharedAndASecondStartHandsOver) {
    InitAppGlobals(QStringLiteral("VarnotiStd"), 5, {QString(), 1252});
    // With no server started and no entry in the share file, there is nobody to hand the file to.
    EXPECT_FALSE(ActivatePreviousInstance(FPicture)); // nobody runs yet
    ASSERT_TRUE(StartInstanceServer());
    // Slot 1 of the "VarnotiStd" row holds the running server's name, and that name lies under
    // run/ in the home.
    const QString name = GetShareValue(QStringLiteral("VarnotiStd"), 1);
    EXPECT_EQ(name, Instance->ServerName());
    EXPECT_TRUE(name.startsWith(FHome.Path(QStringLiteral("run/"))));

    QSignalSpy open(Instance.get(), &TInstanceServer::OpenFileRequested);
    QSignalSpy activate(Instance.get(), &TInstanceServer::ActivateRequested);
    // A reachable server makes the call return true. A file that exists arrives as one
    // OpenFileRequested with its path, and it does not also count as an activation.
    EXPECT_TRUE(OnThreadWhileServing([&] { return ActivatePreviousInstance(FPicture); }));
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open.at(0).at(0).toString(), FPicture);
    // No file, or one that does not exist: the editor only comes to the front.
    EXPECT_TRUE(OnThreadWhileServing([&] { return ActivatePreviousInstance(QString()); }));
    EXPECT_TRUE(OnThreadWhileServing([&] { return ActivatePreviousInstance(FHome.Path(QStringLiteral("gone.png"))); }));
    EXPECT_EQ(activate.count(), 2);
    // Only the empty and the missing file raised ActivateRequested, two in all. The open count is
    // still the one from the real file.
    EXPECT_EQ(open.count(), 1);

    StopInstanceServer();
    // Stopping the server clears its entry, so a later start does not find a dead name.
    EXPECT_EQ(GetShareValue(QStringLiteral("VarnotiStd"), 1), QString());
}

TEST_F(SingleStart, StaleAndForeignEntriesStartNormally) {
    InitAppGlobals(QStringLiteral("VarnotiStd"), 5, {QString(), 1252});
    // A name in our folder that nobody serves (the editor crashed).
    SetShareValue(QStringLiteral("VarnotiStd"), 1, InstanceSocketFolder() + QStringLiteral("/varnoti-1-dead.sock"));
    EXPECT_FALSE(ActivatePreviousInstance(FPicture));
    // A name anywhere else is never contacted.
    SetShareValue(QStringLiteral("VarnotiStd"), 1, QStringLiteral("/tmp/somewhere/else.sock"));
    EXPECT_FALSE(ActivatePreviousInstance(FPicture));
    // A value that is no path at all is refused as well.
    SetShareValue(QStringLiteral("VarnotiStd"), 1, QStringLiteral("12345"));
    EXPECT_FALSE(ActivatePreviousInstance(FPicture));
    // The new editor overwrites the entry.
    ASSERT_TRUE(StartInstanceServer());
    // Starting the server replaces whatever stale or foreign value the slot held.
    EXPECT_EQ(GetShareValue(QStringLiteral("VarnotiStd"), 1), Instance->ServerName());
}

// Real processes: the second start ends at once, a stale entry does not
// stop a new start.
TEST_F(SingleStart, TwoProgramProcesses) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the child programs start with no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Leak detection is off, so a leak report at exit cannot make the second process's exit code
    // nonzero.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    const QString data = FHome.Path(QStringLiteral("data"));
    const QStringList common{QStringLiteral("--data-dir=") + data};
    const QString share = FHome.Path(QStringLiteral("share/Quorval/Share6.db"));
    // This process reads the share file in the temporary home, the same file the child programs
    // write their server names to.
    ShareFileName = share;
    // The helper polls every 50 ms for up to 30 s until the slot holds a name other than Not. On
    // timeout it returns whatever it last read, possibly empty or equal to Not.
    const auto waitForName = [&](const QString& Not) {
        QElapsedTimer t;
        t.start();
        QString name;
        while (t.elapsed() < 30000) {
            name = GetShareValue(QStringLiteral("VarnotiStd"), 1);
            if (!name.isEmpty() && name != Not) break;
            QThread::msleep(50);
        }
        return name;
    };

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(VARNOTI_EXE), common);
    ASSERT_TRUE(first.waitForStarted(30000));
    const QString name1 = waitForName(QString());
    ASSERT_FALSE(name1.isEmpty());

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(VARNOTI_EXE), common + QStringList{FPicture});
    // The second start hands the picture to the first one and must exit by itself with code 0. The
    // first keeps running, and the share entry still names it.
    ASSERT_TRUE(second.waitForFinished(30000)) << "the second start kept running";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(GetShareValue(QStringLiteral("VarnotiStd"), 1), name1);

    // The first one dies without cleaning up: its entry is stale.
    first.kill();
    first.waitForFinished(10000);
    // Killing the first process leaves its entry behind, which makes it stale.
    EXPECT_EQ(GetShareValue(QStringLiteral("VarnotiStd"), 1), name1);
    QProcess third;
    third.setProcessEnvironment(env);
    third.start(QStringLiteral(VARNOTI_EXE), common + QStringList{FPicture});
    ASSERT_TRUE(third.waitForStarted(30000));
    // The third start has to look past the stale name1 and publish a server name of its own.
    const QString name3 = waitForName(name1);
    EXPECT_NE(name3, name1);
    EXPECT_FALSE(name3.isEmpty());
    EXPECT_EQ(third.state(), QProcess::Running);
    third.terminate();
    // The third process is asked to stop, and killed only if it has not ended within 10 s.
    if (!third.waitForFinished(10000)) {
        third.kill();
        third.waitForFinished(5000);
    }
}

} // namespace

namespace {

// Cell 30 is the recent-picture flag and 31 its path. Cell 32 is the default-picture flag and 33
// its path. The three files are created empty, and one name has a comma and a space so that the
// table escaping is exercised.
class StartPicture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FConfig.Init(10, 50);
        FConfig.SetPropCount(100);
        for (const char* n : {"given.png", "default, one.png", "recent.png"}) {
            QFile f(FDir.filePath(QLatin1String(n)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    void Set(int Cell, const QString& Text) { FConfig.Items(1)->Items(Cell)->SetText(Text); }
    QString P(const char* Name) const { return FDir.filePath(QLatin1String(Name)); }
    QTemporaryDir FDir;
    TDataTable FConfig;
};

// The order of choice is: an existing command-line file, then the default picture if its flag is
// "-1", then the recent picture if its flag is "-1", then a blank picture. A missing given file
// falls to the next choice, and so does a folder.
TEST_F(StartPicture, OrderOfChoices) {
    Set(31, EscapeTableText(P("recent.png")));
    Set(33, EscapeTableText(P("default, one.png")));
    const struct {
        QString File;
        const char* Default; // cell 32
        const char* Recent;  // cell 30
        bool Strip;
        TStartPictureKind Kind;
        QString Path;
    } cases[] = {
        {P("given.png"), "-1", "-1", true, TStartPictureKind::CommandLineFile, P("given.png")},
        {P("missing.png"), "-1", "-1", true, TStartPictureKind::DefaultPicture, P("default, one.png")},
        {QString(), "0", "-1", true, TStartPictureKind::RecentPicture, P("recent.png")},
        {QString(), "", "", true, TStartPictureKind::BlankPicture, QString()},
        {FDir.path(), "0", "0", false, TStartPictureKind::BlankPicture, QString()}, // a folder is no picture
    };
    for (const auto& c : cases) {
        Set(32, QLatin1String(c.Default));
        Set(30, QLatin1String(c.Recent));
        const TStartPicture r = ChooseStartPicture(c.File, FConfig, c.Strip);
        // Kinds are compared as int so a failure prints plain numbers.
        EXPECT_EQ(int(r.Kind), int(c.Kind)) << c.File.toStdString();
        EXPECT_EQ(r.Path, c.Path);
    }
}

TEST_F(StartPicture, MissingFilesFallThrough) {
    Set(32, QStringLiteral("-1"));
    Set(33, EscapeTableText(P("gone-default.png")));
    Set(30, QStringLiteral("-1"));
    Set(31, EscapeTableText(P("gone-recent.png")));
    // Both flags are on but both files are gone. With Strip the start asks to open a file; without
    // it the start is blank.
    EXPECT_EQ(int(ChooseStartPicture(QString(), FConfig, true).Kind), int(TStartPictureKind::FirstOpenFile));
    EXPECT_EQ(int(ChooseStartPicture(QString(), FConfig, false).Kind), int(TStartPictureKind::BlankPicture));
    Set(30, QStringLiteral("yes?")); // damaged flag: off
    // A flag that is not "-1" counts as off. With the recent flag damaged, a missing default alone
    // gives a blank start, not a request to open a file.
    EXPECT_EQ(int(ChooseStartPicture(QString(), FConfig, true).Kind), int(TStartPictureKind::BlankPicture));
}

TEST_F(SingleStart, GalleryFolderFromTheSharedRow) {
    InitAppGlobals(QStringLiteral("VarnotiStd"), 5, {QString(), 1252});
    EXPECT_EQ(GalleryFolder(), QString());
    // Slot 14 is returned as stored, comma and trailing slash included. An unset slot gives an
    // empty folder.
    SetShareValue(QStringLiteral("VarnotiStd"), 14, QStringLiteral("/home/u/Gallery, 2024/"));
    EXPECT_EQ(GalleryFolder(), QStringLiteral("/home/u/Gallery, 2024/"));
}

} // namespace
