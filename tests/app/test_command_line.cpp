// The command line, and help, version, rendering and the refusal of the
// window answered without a display.

#include "app/CommandLine.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

// Each row gives an argument list and the fields ParseCommandLine must produce from it. A second
// plain argument is read as the caller's id, and "x" yields 0 without an error. "--" ends the
// options, so the "--help" after it is taken as a file name. A lone "-" is also a file name.
// "--data-dir" takes its value after "=" or from the next argument, and is an error when the value
// is missing.
TEST(CommandLine, Parsing) {
    const struct {
        QStringList Args;
        bool Help, Version;
        const char* DataDir;
        const char* File;
        int Caller;
        bool Error;
    } cases[] = {
        {{}, false, false, "", "", 0, false},
        {{"--help"}, true, false, "", "", 0, false},
        {{"-h"}, true, false, "", "", 0, false},
        {{"--version"}, false, true, "", "", 0, false},
        {{"a.png"}, false, false, "", "a.png", 0, false},
        {{"a.png", "2"}, false, false, "", "a.png", 2, false},
        {{"a.png", "x"}, false, false, "", "a.png", 0, false},
        {{"--data-dir=/tmp/d", "b.jpg"}, false, false, "/tmp/d", "b.jpg", 0, false},
        {{"--data-dir", "/tmp/e"}, false, false, "/tmp/e", "", 0, false},
        {{"--data-dir"}, false, false, "", "", 0, true},
        {{"--frobnicate"}, false, false, "", "", 0, true},
        {{"--", "--help"}, false, false, "", "--help", 0, false}, // a file named like an option
        {{"-"}, false, false, "", "-", 0, false},
    };
    // SCOPED_TRACE joins the arguments, so a failing row names its own input.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.join(u' ').toStdString());
        const TCommandLine r = ParseCommandLine(c.Args);
        EXPECT_EQ(r.Help, c.Help);
        EXPECT_EQ(r.Version, c.Version);
        EXPECT_EQ(r.DataDir, QLatin1String(c.DataDir));
        EXPECT_EQ(r.FileName, QLatin1String(c.File));
        EXPECT_EQ(r.CalledAppId, c.Caller);
        // Only whether Error is empty is compared, so the message text may change freely.
        EXPECT_EQ(!r.Error.isEmpty(), c.Error);
    }
}

// No display at all, and a platform that would need one: a QApplication
// could not even be created, so an answer proves there was none.
QProcessEnvironment NoDisplay() {
    // The child starts from this process's whole environment, so paths and library settings still
    // reach it, and only the display variables change.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Naming xcb makes Qt need an X server while DISPLAY is gone, so a child that tried to build
    // its QApplication could not answer at all.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // With leak detection off, a sanitizer build's leak report at exit cannot add to standard
    // error or change the exit code these tests compare.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return env;
}

// Runs the built program (VARNOTI_EXE) with no display. Help and version must print and exit 0,
// which shows both are answered before any window system is needed.
TEST(CommandLine, HelpAndVersionWithoutADisplay) {
    const struct {
        const char* Arg;
        const char* Expect;
    } cases[] = {{"--help", "Usage: varnoti"}, {"--version", "Varnoti "}};
    for (const auto& c : cases) {
        QProcess p;
        p.setProcessEnvironment(NoDisplay());
        p.start(QStringLiteral(VARNOTI_EXE), {QLatin1String(c.Arg)});
        // The 30-second limit turns a hang into a failure that names the argument.
        ASSERT_TRUE(p.waitForFinished(30000)) << c.Arg;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_TRUE(p.readAllStandardOutput().startsWith(c.Expect)) << c.Arg;
    }
    // The child's output is checked only by its start, while these functions are compared in full.
    // The version text ends in a newline.
    EXPECT_EQ(VersionText(), QStringLiteral("Varnoti 0.1.0\n"));
    EXPECT_TRUE(HelpText().contains(QStringLiteral("--data-dir")));
}

// An unknown option exits with code 2 and names the option on standard error, also without a
// display.
TEST(CommandLine, UnknownOptionFailsWithoutADisplay) {
    QProcess p;
    p.setProcessEnvironment(NoDisplay());
    p.start(QStringLiteral(VARNOTI_EXE), {QStringLiteral("--nonsense")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("--nonsense"));
}

// The rows expect an exact, case-sensitive platform name: "XCB" and "xcb;offscreen" count as no
// display. xcb needs DISPLAY even when a Wayland socket is set. wayland and wayland-egl need
// WAYLAND_DISPLAY. offscreen, minimal and vnc, with or without ":options", need neither variable.
TEST(CommandLine, DisplayAvailableByEnvironment) {
    const struct {
        const char* Display;
        const char* Wayland;
        const char* Platform;
        bool Available;
    } cases[] = {
        {"", "", "", false},
        {":0", "", "", true},
        {"", "wayland-0", "", true},
        {"", "", "xcb", false},
        {":0", "", "xcb", true},
        {"", "wayland-0", "xcb", false},
        {"", "", "wayland", false},
        {"", "wayland-0", "wayland-egl", true},
        {"", "", "offscreen", true},
        {"", "", "minimal", true},
        {"", "", "vnc:size=800x600", true},
        {"", "", "xcb;offscreen", false},
        {"", "", "XCB", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayAvailable(QString::fromLatin1(c.Display), QString::fromLatin1(c.Wayland),
                                   QString::fromLatin1(c.Platform)),
                  c.Available)
            << c.Display << " | " << c.Wayland << " | " << c.Platform;
}

// The window is refused both when xcb is named and when no platform is named. Both runs must print
// exactly NoDisplayText on one line, exit 2 and write nothing to standard output.
TEST(CommandLine, WindowWithoutADisplaySaysSoInOneLine) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    for (bool platformNamed : {false, true}) {
        QProcessEnvironment env = NoDisplay();
        if (!platformNamed) env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        QProcess p;
        p.setProcessEnvironment(env);
        // The data directory is an empty temporary one, so any settings written before the refusal
        // would show up as entries.
        p.start(QStringLiteral(VARNOTI_EXE), {QStringLiteral("--data-dir=") + data.path()});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 2);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(err, NoDisplayText()) << platformNamed;
        // Exactly one newline means a single line, and the checks below also require the message
        // to point to the --render and --batch ways of working without a window.
        EXPECT_EQ(err.count(u'\n'), 1);
        EXPECT_TRUE(err.contains(QLatin1String("display")));
        EXPECT_TRUE(err.contains(QLatin1String("--render")));
        EXPECT_TRUE(err.contains(QLatin1String("--batch")));
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
        // Nothing was set up: no settings were written.
        EXPECT_TRUE(QDir(data.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }
}

// A 6x4 picture in one opaque colour is rendered to a file by the child without a display. The
// output must keep the size and the colour of an inner pixel.
TEST(CommandLine, RenderStillWorksWithoutADisplay) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString src = dir.filePath(QStringLiteral("in.png"));
    QImage img(6, 4, QImage::Format_ARGB32);
    img.fill(QColor(10, 200, 30));
    ASSERT_TRUE(img.save(src, "PNG"));
    const QString out = dir.filePath(QStringLiteral("out.png"));
    QProcessEnvironment env = NoDisplay();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VARNOTI_EXE), {QStringLiteral("--render"), src, QStringLiteral("-o"), out});
    // Rendering gets twice the time of the plain answers.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QImage back(out);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(6, 4));
    EXPECT_EQ(back.pixelColor(2, 2), QColor(10, 200, 30));
}

} // namespace
