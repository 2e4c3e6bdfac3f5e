#pragma once
// Helpers shared by the image file tests: the shared test pictures, scratch
// folders and the independent checking tools.

#include "gfx/Bitmap32.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace varnoti::testing {

inline QString TestDataDir(const QString& sub = QString()) {
    const QString base = varnoti::test::TestDataDir();
    return sub.isEmpty() ? base : base + QLatin1Char('/') + sub;
}

// Skips the calling test when a folder of the shared test pictures is missing.
#define VARNOTI_REQUIRE_TESTDATA(sub)                                                                          \
    do {                                                                                                       \
        if (!QDir(::varnoti::testing::TestDataDir(sub)).exists())                                             \
            GTEST_SKIP() << "Shared test pictures not found at "                                              \
                         << ::varnoti::testing::TestDataDir(sub).toStdString()                                \
                         << " (a checkout without ../shared/testdata; set VARNOTI_TESTDATA_DIR)";              \
    } while (0)

// Sorted file names of a folder matching a pattern.
inline QStringList FilesIn(const QString& dir, const QString& pattern) {
    return QDir(dir).entryList({pattern}, QDir::Files, QDir::Name);
}

struct TToolResult {
    bool Found = false;
    int ExitCode = -1;
    QString Output; // stdout and stderr together
};

// Runs an installed tool; Found is false when it is not on the PATH.
inline TToolResult RunTool(const QString& program, const QStringList& args) {
    TToolResult r;
    if (QStandardPaths::findExecutable(program).isEmpty()) return r;
    r.Found = true;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        r.Output = QStringLiteral("timed out");
        return r;
    }
    r.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Output = QString::fromLocal8Bit(p.readAll());
    return r;
}

#define VARNOTI_REQUIRE_TOOL(result, name)                                                                     \
    do {                                                                                                       \
        if (!(result).Found) GTEST_SKIP() << name << " is not installed; the independent check is skipped";   \
    } while (0)

// Largest channel difference over all pixels (RGB only when rgbOnly); -1 for
// different sizes.
inline int MaxDiff(const TBitmap32& a, const TBitmap32& b, bool rgbOnly = false) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
    int m = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const TColor32 p = a.Pixel(x, y), q = b.Pixel(x, y);
            for (int s = 0; s < (rgbOnly ? 24 : 32); s += 8) {
                const int d = int((p >> s) & 0xFF) - int((q >> s) & 0xFF);
                m = std::max(m, d < 0 ? -d : d);
            }
        }
    return m;
}

// A colourful test picture: gradients in red and green, blue in blocks,
// alpha from the given function of (x, y).
template <typename AlphaFn>
TBitmap32 Gradient(int w, int h, AlphaFn alpha) {
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, Color32(uint8_t(x * 255 / std::max(1, w - 1)), uint8_t(y * 255 / std::max(1, h - 1)),
                                     uint8_t(((x / 4 + y / 4) % 4) * 85), uint8_t(alpha(x, y))));
    return b;
}
inline TBitmap32 Gradient(int w, int h) {
    return Gradient(w, h, [](int, int) { return 255; });
}

} // namespace varnoti::testing
