// Printing through a real print queue: a private CUPS scheduler started by
// the test (its own configuration folder and port) with one queue whose
// back end writes each job to a file. The print dialog sends a tall picture
// to that queue; the job that arrives is the PDF the queue was given, whose
// pages pdftoppm turns back into pictures. Skipped, with a message, where
// cupsd is not installed (bash scripts/setup.sh installs it).

#include "AppTestEnv.h"

#include "app/Global.h"
#include "app/ImagePrintForm.h"
#include "base/Numbers.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <QtPrintSupport/QPrinterInfo>

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace varnoti;

// Qt's print engine leaves the CUPS option list of a job it sent unfreed
// (allocated in libcups); not ours to fix, and not to fail the run.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { return "leak:libcups.so\n"; }

namespace {

constexpr char kQueue[] = "VarnotiTestQueue";

// The job as it comes, written to the file the device URI names (renamed
// into place once complete).
constexpr char kBackend[] = R"(#!/bin/sh
[ $# -eq 0 ] && { echo 'direct varnotifile "Unknown" "Job to a file"'; exit 0; }
out=${DEVICE_URI#varnotifile:}
if [ $# -ge 6 ]; then cat "$6" >"$out.part"; else cat >"$out.part"; fi && mv "$out.part" "$out"
)";

// A colour printer that takes PDF as it is (no filter between the job and
// the back end), A4 without unprintable edges.
constexpr char kPpd[] = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "VARNOTI.PPD"
*Manufacturer: "Varnoti"
*Product: "(Test)"
*ModelName: "Varnoti test queue"
*ShortNickName: "Varnoti test queue"
*NickName: "Varnoti test queue"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*cupsVersion: 2.4
*cupsFilter: "application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*OpenUI *ColorModel/Color Mode: PickOne
*OrderDependency: 10 AnySetup *ColorModel
*DefaultColorModel: RGB
*ColorModel RGB/Color: ""
*ColorModel Gray/Grayscale: ""
*CloseUI: *ColorModel
)PPD";

QString FindTool(const QString& Name) {
    return QStandardPaths::findExecutable(Name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                 QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
}

bool WriteFile(const QString& Path, const QByteArray& Data, QFile::Permissions Mode = {}) {
    QFile f(Path);
    if (!f.open(QIODevice::WriteOnly) || f.write(Data) != Data.size()) return false;
    f.close();
    return Mode == QFile::Permissions() || f.setPermissions(Mode);
}

// Runs Program with Args to its end; its output on failure.
bool RunTool(const QString& Program, const QStringList& Args, QString* Output = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(Program, Args);
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (Output) *Output = QString::fromLocal8Bit(p.readAll());
    return ok;
}

class PrintCups : public ::testing::Test {
protected:
    void SetUp() override {
        const QString cupsd = FindTool(QStringLiteral("cupsd"));
        FLpadmin = FindTool(QStringLiteral("lpadmin"));
        FLpstat = FindTool(QStringLiteral("lpstat"));
        const QString exec = QStringLiteral("/usr/lib/cups/daemon");
        if (cupsd.isEmpty() || FLpadmin.isEmpty() || FLpstat.isEmpty() ||
            !QFileInfo(exec + "/cups-exec").isExecutable())
            GTEST_SKIP()
                << "no CUPS scheduler here (packages cups-daemon and cups-client: bash scripts/setup.sh)";
        if (FindTool(QStringLiteral("pdftoppm")).isEmpty() || FindTool(QStringLiteral("pdfinfo")).isEmpty())
            GTEST_SKIP() << "pdftoppm and pdfinfo (poppler-utils) are missing";

        // The scheduler's folders. The back end may run as another user
        // (lp): the output folder is open to it.
        const QString dir = Home.Path("cups");
        for (const char* d :
             {"root", "spool", "cache", "state", "tmp", "log", "bin/backend", "bin/filter", "out"})
            ASSERT_TRUE(QDir().mkpath(dir + '/' + QLatin1String(d)));
        QFile::setPermissions(dir + "/out", QFile::Permissions(0x7777));
        ASSERT_TRUE(QFile::link(exec, dir + "/bin/daemon"));
        ASSERT_TRUE(WriteFile(dir + "/bin/backend/varnotifile", kBackend,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        FOut = dir + "/out/job.pdf";

        QTcpServer probe; // a free port for the scheduler
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        FServer = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        ASSERT_TRUE(
            WriteFile(dir + "/root/cupsd.conf",
                      QStringLiteral("Listen %1\nLogLevel info\nWebInterface No\nBrowsing No\n"
                                     "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                                     "</Location>\n<Location /admin>\n  Order allow,deny\n  Allow all\n"
                                     "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                     "  </Limit>\n</Policy>\n")
                          .arg(FServer)
                          .toUtf8()));
        const QStringList files = {"FileDevice Yes",
                                   "ServerRoot " + dir + "/root",
                                   "ServerBin " + dir + "/bin",
                                   "RequestRoot " + dir + "/spool",
                                   "CacheDir " + dir + "/cache",
                                   "StateDir " + dir + "/state",
                                   "TempDir " + dir + "/tmp",
                                   "ErrorLog " + dir + "/log/error_log",
                                   "AccessLog " + dir + "/log/access_log",
                                   "PageLog " + dir + "/log/page_log"};
        ASSERT_TRUE(WriteFile(dir + "/root/cups-files.conf", (files.join('\n') + '\n').toUtf8()));
        FLog = dir + "/log/error_log";

        FCupsd.setProcessChannelMode(QProcess::MergedChannels);
        FCupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), dir + "/root/cupsd.conf",
                             QStringLiteral("-s"), dir + "/root/cups-files.conf"});
        ASSERT_TRUE(FCupsd.waitForStarted(10000));
        ASSERT_TRUE(WaitFor([this] {
            QString out;
            return RunTool(FLpstat, {QStringLiteral("-h"), FServer, QStringLiteral("-r")}, &out) &&
                   out.contains(QLatin1String("is running"));
        })) << "the scheduler did not answer: "
            << Log().toStdString();
        ASSERT_TRUE(WriteFile(dir + "/root/varnoti.ppd", kPpd));
        QString out;
        ASSERT_TRUE(RunTool(FLpadmin,
                        {QStringLiteral("-h"), FServer, QStringLiteral("-p"), QLatin1String(kQueue),
                         QStringLiteral("-E"), QStringLiteral("-v"), "varnotifile:" + FOut,
                         QStringLiteral("-P"), dir + "/root/varnoti.ppd"},
                        &out))
            << out.toStdString();

        // The print system of this process asks the private scheduler.
        qputenv("CUPS_SERVER", FServer.toUtf8());
        using TSetServer = void (*)(const char*);
        if (auto set = reinterpret_cast<TSetServer>(dlsym(RTLD_DEFAULT, "cupsSetServer")))
            set(FServer.toUtf8().constData()); // the library was loaded before: tell it too

        InitAppGlobals(QString::fromLatin1(kAppId), kEditionCode, TAppGlobalsOptions{Home.Path("data"), 0});
        TfrmImagePrint::ForgetPrinterChoice();
        FGlobals = true;
    }
    void TearDown() override {
        if (FGlobals) {
            TfrmImagePrint::ForgetPrinterChoice();
            FreeAppGlobals();
        }
        if (FCupsd.state() != QProcess::NotRunning) {
            FCupsd.terminate();
            if (!FCupsd.waitForFinished(10000)) FCupsd.kill();
            FCupsd.waitForFinished(5000);
        }
    }
    template <class F> static bool WaitFor(F Condition, int Ms = 30000) {
        QElapsedTimer t;
        t.start();
        while (!Condition()) {
            if (t.elapsed() > Ms) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(50);
        }
        return true;
    }
    QString Log() const {
        QFile f(FLog);
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(3000)) : QString();
    }
    // The job's pages as pictures at Dpi.
    QList<QImage> Pages(int Dpi) {
        QProcess p;
        p.start(FindTool(QStringLiteral("pdftoppm")), {QStringLiteral("-r"), QString::number(Dpi),
                                                       QStringLiteral("-png"), FOut, Home.Path("page")});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QList<QImage> pages;
        for (const QString& f :
             QDir(Home.Path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name))
            pages << QImage(Home.Path(f)).convertToFormat(QImage::Format_RGB32);
        return pages;
    }

    TTempHome Home;
    QProcess FCupsd;
    QString FLpadmin, FLpstat, FServer, FOut, FLog;
    bool FGlobals = false;
};

// A picture whose top half is red and bottom half blue.
QImage TwoColours(int W, int H) {
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 0));
    for (int y = H / 2; y < H; ++y)
        for (int x = 0; x < W; ++x)
            img.setPixel(x, y, qRgb(0, 0, 255));
    return img;
}

// The box of the pixels that are not (nearly) white.
QRect InkBox(const QImage& Page) {
    QRect box;
    for (int y = 0; y < Page.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(Page.constScanLine(y));
        for (int x = 0; x < Page.width(); ++x)
            if (qRed(row[x]) < 230 || qGreen(row[x]) < 230 || qBlue(row[x]) < 230) box |= QRect(x, y, 1, 1);
    }
    return box;
}

// Set once a private scheduler has printed in this process.
bool gSchedulerRan = false;

} // namespace

// The leak checker's thread stopper crashes now and then at the exit of a
// process that has talked to the private print scheduler ("Tracer caught
// signal 11" while it reads the main thread, after the test passed). Such a
// process skips the exit leak check; every other test keeps it.
extern "C" int __lsan_is_turned_off() { return gSchedulerRan ? 1 : 0; }

TEST_F(PrintCups, ATallPictureGoesThroughTheQueueAsItsBandsOnTwoPages) {
    gSchedulerRan = true;
    ASSERT_TRUE(QPrinterInfo::availablePrinterNames().contains(QLatin1String(kQueue)))
        << QPrinterInfo::availablePrinterNames().join(", ").toStdString();
    ConfigCell(4, 1)->SetValue(psOriginal);
    TfrmImagePrint d(TwoColours(300, 1800), nullptr, 96);
    d.PagePauseMs = 0;
    QStringList messages;
    d.ShowMessage = [&](const QString& T) { messages << T; };
    auto* cb = d.findChild<QComboBox*>(QStringLiteral("cbPrinter"));
    ASSERT_NE(cb, nullptr);
    cb->setCurrentText(QLatin1String(kQueue));
    ASSERT_EQ(cb->currentText(), QLatin1String(kQueue));
    const TPrintGeometry& g = d.Geometry();
    ASSERT_EQ(g.PageCount, 2) << "300 x 1800 at 96 ppi is 3.1 x 18.8 inches: two pages";

    d.btnOkClick();
    EXPECT_EQ(d.LastResult(), TPrintResult::Printed);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    ASSERT_TRUE(WaitFor([this] { return QFileInfo::exists(FOut); }, 60000))
        << "no job arrived; the scheduler's log:\n"
        << Log().toStdString();

    QString info;
    ASSERT_TRUE(RunTool(FindTool(QStringLiteral("pdfinfo")), {FOut}, &info)) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b")))) << info.toStdString();

    const int dpi = 30;
    const QList<QImage> pages = Pages(dpi);
    ASSERT_EQ(pages.size(), 2);
    // Each page holds one band of the picture, 300 px at 96 ppi wide: the
    // first the red rows, the second the blue ones, on white paper.
    const int width = Round(300.0 / 96.0 * dpi);
    const struct { bool Red; } bands[] = {{true}, {false}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QRect ink = InkBox(pages[i]);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_NEAR(ink.width(), width, 2);
        EXPECT_GT(ink.height(), dpi * 3) << "a band several inches high";
        const QColor c = pages[i].pixelColor(ink.center());
        EXPECT_GT(bands[i].Red ? c.red() : c.blue(), 200);
        EXPECT_LT(bands[i].Red ? c.blue() : c.red(), 60);
        EXPECT_EQ(pages[i].pixelColor(QPoint(ink.left() - 3, ink.center().y())), QColor(Qt::white));
    }
}
