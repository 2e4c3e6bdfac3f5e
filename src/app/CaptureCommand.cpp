// The capture command of the command line.

#include "app/CaptureCommand.h"

#include "app/Global.h"
#include "app/Language.h"
#include "app/SnapScreenForm.h"
#include "base/Errors.h"
#include "capture/KrImageSnap.h"
#include "capture/SnapSession.h"
#include "desktop/SingleInstance.h"
#include "document/SystemClipboard.h"
#include "gfx/ImageFiles.h"
#include "gfx/ImageFormat.h"
#include "gfx/PngWriter.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace varnoti {

namespace {

// Compression level for the PNG files that WriteCaptureFile writes for -o; WriteHandOverFile uses
// level 1 instead.
constexpr int kCapturePngLevel = 2;

// Pairs each mode word accepted after --capture with its TSnapMode; the fixed-size and polygon
// modes have no word, so the command line cannot ask for them.
struct TModeName {
    const char* Name;
    TSnapMode Mode;
};
// ParseCaptureCommand compares the word after --capture with each entry; when none matches, Mode
// stays -1 and an error is recorded.
constexpr TModeName kModes[] = {{"full", smFullScreen}, {"rect", smRect},  {"window", smWindow},
                                {"active", smActiveWindow}, {"menu", smMenu}};

// Blocks for Ms milliseconds. With a GUI application it runs a local event loop, so windows keep
// repainting and events are handled during the delay; otherwise it just sleeps the thread. Zero or
// a negative value returns at once.
void Wait(int Ms) {
    if (Ms <= 0) return;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QEventLoop loop;
        QTimer::singleShot(Ms, &loop, &QEventLoop::quit);
        loop.exec();
    } else {
        QThread::msleep(static_cast<unsigned long>(Ms));
    }
}

// A private file for handing a capture to another process of this user.
QString WriteHandOverFile(const TBitmap32& Shot) {
    // QTemporaryFile replaces the XXXXXX with a unique part. OpenCaptureFile removes a received
    // file only when it has the "varnoti-capture-" prefix and sits directly in the temp folder.
    QTemporaryFile f(QDir::tempPath() + QStringLiteral("/varnoti-capture-XXXXXX.png"));
    // Auto-removal is off so the file outlives this object and the receiving process can read it;
    // from then on the sender or the receiver must delete it.
    f.setAutoRemove(false);
    if (!f.open()) return QString();
    TPngWriteOptions o;
    o.Level = 1; // read back at once and removed
    const QByteArray png = EncodePng(Shot, o);
    // A short write or a failed flush removes the partial file and returns an empty path, which
    // every caller treats as failure.
    if (f.write(png) != png.size() || !f.flush()) {
        f.remove();
        return QString();
    }
    return QFileInfo(f.fileName()).absoluteFilePath();
}

} // namespace

int CaptureFail(int Status, const QString& Message) {
    std::fprintf(stderr, "varnoti --capture: %s\n", Message.toLocal8Bit().constData());
    return Status;
}

TCaptureRequest ParseCaptureCommand(const QStringList& Args) {
    TCaptureRequest r;
    // Keeps only the first error, so a later general message such as the usage line never hides
    // the more specific problem found first.
    const auto fail = [&r](const QString& E) {
        if (r.Error.isEmpty()) r.Error = E;
    };
    // --capture may stand anywhere. The argument right after it is the mode, and every other
    // argument must be a known option or it becomes "unexpected argument".
    qsizetype at = Args.indexOf(QStringLiteral("--capture"));
    if (at < 0) {
        fail(QStringLiteral("--capture is missing"));
        return r;
    }
    int outputs = 0;
    for (qsizetype i = 0; i < Args.size(); ++i) {
        if (i == at) continue;
        const QString& a = Args[i];
        if (i == at + 1) {
            for (const TModeName& m : kModes)
                if (a == QLatin1String(m.Name)) r.Mode = m.Mode;
            if (r.Mode < 0) fail(QStringLiteral("unknown mode \"%1\": use full, rect, window, active or menu").arg(a));
            continue;
        }
        if (a == QLatin1String("--delay")) {
            if (i + 1 >= Args.size()) {
                fail(QStringLiteral("--delay needs a number of seconds"));
                break;
            }
            bool ok = false;
            const double s = Args[++i].toDouble(&ok);
            // Refuses non-numbers, negatives, NaN (for NaN, s >= 0 is false) and anything above
            // kMaxCaptureDelayMs. The bad value is still consumed and parsing goes on, so later
            // arguments are checked too.
            if (!ok || !(s >= 0) || s * 1000 > kMaxCaptureDelayMs) {
                fail(QStringLiteral("--delay needs seconds from 0 to 3600, not \"%1\"").arg(Args[i]));
                continue;
            }
            // Rounds to the nearest millisecond: "--delay 1.5" gives 1500 ms, "--delay 0.0004"
            // gives 0.4 + 0.5, truncated to 0.
            r.DelayMs = int(s * 1000 + 0.5);
        } else if (a == QLatin1String("--pointer")) {
            r.Pointer = true;
        } else if (a == QLatin1String("-o")) {
            // A missing or empty file name ends the scan, because the next argument cannot safely
            // be taken as an option.
            if (i + 1 >= Args.size() || Args[i + 1].isEmpty()) {
                fail(QStringLiteral("-o needs an output file"));
                break;
            }
            r.Output = Args[++i];
            // outputs counts -o, --clipboard and --edit so the checks after the loop can demand
            // exactly one; "-o a.png -o b.png" counts 2 and is refused.
            ++outputs;
        } else if (a == QLatin1String("--clipboard")) {
            r.Clipboard = true;
            ++outputs;
        } else if (a == QLatin1String("--edit")) {
            r.Edit = true;
            ++outputs;
        } else if (a.startsWith(QLatin1String("--data-dir="))) {
            // mid(11) skips the 11 characters of "--data-dir=". The option never counts as an
            // output, and a bare --data-dir given last is ignored.
            r.DataDir = a.mid(11);
        } else if (a == QLatin1String("--data-dir")) {
            if (i + 1 < Args.size()) r.DataDir = Args[++i];
        } else {
            fail(QStringLiteral("unexpected argument \"%1\"").arg(a));
        }
    }
    if (r.Mode < 0) fail(QStringLiteral("usage: varnoti --capture full|rect|window|active|menu [--delay S] "
                                        "[--pointer] [-o FILE | --clipboard | --edit]"));
    if (outputs == 0) fail(QStringLiteral("say where the capture goes: -o FILE, --clipboard or --edit"));
    if (outputs > 1) fail(QStringLiteral("choose one of -o FILE, --clipboard and --edit"));
    // Only -o is checked here, by its extension; WriteCaptureFile looks at the format again when
    // writing.
    if (!r.Output.isEmpty() && !IsWritableImageFormat(GetImageFormat(r.Output)))
        fail(QStringLiteral("cannot write \"%1\": use .bmp, .png, .jpg or .gif").arg(r.Output));
    return r;
}

// Rect and window are the modes where the user picks on the frozen screen; TakeCommandCapture
// handles them in its default branch.
bool CaptureIsInteractive(const TCaptureRequest& R) { return R.Mode == smRect || R.Mode == smWindow; }

// The clipboard route needs a GUI because HoldClipboard serves the clipboard through
// QGuiApplication.
bool CaptureNeedsGui(const TCaptureRequest& R) { return CaptureIsInteractive(R) || R.Clipboard || R.Edit; }

// The grabber is made before the delay, so a desktop without capture support fails at once instead
// of after the wait.
int TakeCommandCapture(const TCaptureRequest& R, TBitmap32& Shot) {
    QString error;
    std::unique_ptr<IScreenGrabber> grabber = CreateScreenGrabber(&error);
    if (!grabber) return CaptureFail(1, error);
    Wait(R.DelayMs);
    TKrImageSnap snap(*grabber);
    bool ok = false;
    switch (R.Mode) {
    case smFullScreen: ok = snap.SnapFullScreen(R.Pointer); break;
    case smActiveWindow: {
        bool exists = false;
        ok = snap.SnapActiveWindow(R.Pointer, exists);
        // A missing window gets its own message, checked before ok is looked at.
        if (!exists) return CaptureFail(1, QStringLiteral("there is no active window to capture"));
        break;
    }
    case smMenu: {
        bool exists = false;
        ok = snap.SnapMenu(R.Pointer, exists);
        if (!exists) return CaptureFail(1, QStringLiteral("no open menu was found to capture"));
        break;
    }
    // Reached by rect and window, the only other modes the parser produces. The screen is frozen
    // first, and the picker then works on that frozen image.
    default: {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return CaptureFail(1, QStringLiteral("choosing an area needs the display"));
        TFrozenScreen frozen;
        if (!snap.Freeze(R.Pointer, frozen)) return CaptureFail(1, snap.LastError);
        TSnapSession session(TSnapMode(R.Mode), std::move(frozen));
        // Settings are not loaded in this path, so the language comes from the system code page.
        // The seven picker texts are entries 41 to 47 of section 7, the same ones the controller
        // gives its snapper.
        CurrentLanguage = LanguageOfCodePage(SystemAnsiCodePage()); // no settings read here
        std::array<QString, 7> texts;
        for (int i = 0; i < 7; ++i) texts[size_t(i)] = LangText(7, 41 + i);
        session.SetStrings(texts);
        TfrmSnapScreen form(session);
        if (!form.Run()) return CaptureFail(1, QStringLiteral("cancelled"));
        snap.FBitmap = session.Result();
        ok = !snap.FBitmap.Empty();
        break;
    }
    }
    if (!ok) return CaptureFail(1, snap.LastError.isEmpty() ? QStringLiteral("nothing was captured") : snap.LastError);
    Shot = std::move(snap.FBitmap);
    return 0;
}

// PNG goes through EncodePng and WriteFileAtomic, whose errors arrive as exceptions and give
// status 1. The other formats go through WriteImageFile, whose false result gives status 2 with
// the same message the parser uses for a bad extension.
int WriteCaptureFile(const TBitmap32& Shot, const QString& FileName) {
    const TImageFormat format = GetImageFormat(FileName);
    try {
        if (format == ifPng) {
            // Opaque screen pixels: RGB. Screens are mostly flat areas, where
            // a light level loses little size and saves most of the time.
            TPngWriteOptions o;
            o.Level = kCapturePngLevel;
            WriteFileAtomic(FileName, EncodePng(Shot, o));
        } else {
            // Passes 90 for JPG, 24 for BMP and 0 for any other format.
            const int option = format == ifJpg ? 90 : format == ifBmp ? 24 : 0;
            if (!WriteImageFile(Shot, FileName, format, option))
                return CaptureFail(2, QStringLiteral("cannot write \"%1\": use .bmp, .png, .jpg or .gif").arg(FileName));
        }
    } catch (const EVarnotiError& e) {
        return CaptureFail(1, e.Message());
    } catch (const std::exception& e) {
        return CaptureFail(1, QString::fromLocal8Bit(e.what()));
    }
    return 0;
}

// Writes the hand-over file and starts Program detached with --hold-clipboard and the file. It
// then polls every 10 ms, for up to 20 s, until the helper deletes the file, which is its signal
// that the clipboard is set. If the file is still there, it is removed here and the call fails.
int CaptureToClipboard(const TBitmap32& Shot, const QString& Program) {
    const QString file = WriteHandOverFile(Shot);
    if (file.isEmpty()) return CaptureFail(1, QStringLiteral("cannot write the capture for the clipboard"));
    qint64 pid = 0;
    if (!QProcess::startDetached(Program, {QStringLiteral("--hold-clipboard"), file}, QString(), &pid)) {
        QFile::remove(file);
        return CaptureFail(1, QStringLiteral("cannot start the process that keeps the clipboard"));
    }
    // The helper removes the file once the clipboard holds the picture.
    QDeadlineTimer deadline(20000);
    while (QFileInfo::exists(file) && !deadline.hasExpired()) QThread::msleep(10);
    if (QFileInfo::exists(file)) {
        QFile::remove(file);
        return CaptureFail(1, QStringLiteral("the clipboard could not be set"));
    }
    return 0;
}

int HoldClipboard(const QString& FileName) {
    QFile f(FileName);
    // Files over 1 GiB (1 << 30 bytes) are refused. On this path, and when the open fails, the
    // file is left in place, so the capture process times out and removes it.
    if (!f.open(QIODevice::ReadOnly) || f.size() > (int64_t(1) << 30)) return 1;
    const TClipboardPicture pic = DecodeClipboardImage(f.readAll());
    f.close();
    if (!pic.Ok()) {
        QFile::remove(FileName);
        return 1;
    }
    QClipboard* cb = QGuiApplication::clipboard();
    SystemClipboard().SetMimeData(std::make_unique<TEditorMimeData>(std::make_shared<const TBitmap32>(pic.Bitmap)));
    // Removing the file is what ends CaptureToClipboard's wait. It happens only after SetMimeData
    // has returned.
    QFile::remove(FileName);
    // Served until another program takes the clipboard.
    QObject::connect(cb, &QClipboard::dataChanged, qApp, [cb] {
        // dataChanged can also fire for this process's own data; ownsClipboard keeps the helper
        // running until another program has replaced it.
        if (!cb->ownsClipboard()) QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

bool HandCaptureToRunningEditor(const TBitmap32& Shot) {
    // Item 1 of ShareRow must hold the running editor's instance socket name. A name outside
    // InstanceSocketFolder is ignored, so the picture is only sent to this user's instance folder.
    const QString name = ShareRow && ShareRow->ItemCount() > 1 ? ShareRow->Items(1)->Text() : QString();
    if (name.isEmpty() || !name.startsWith(InstanceSocketFolder() + u'/')) return false;
    const QString file = WriteHandOverFile(Shot);
    if (file.isEmpty()) return false;
    TInstanceRequest req;
    req.FilePath = file;
    req.Capture = true;
    // Any result other than Delivered removes the hand-over file, since no receiver will delete
    // it.
    if (HandOffToRunningInstance(name, req) == TInstanceHandOff::Delivered) return true;
    QFile::remove(file);
    return false;
}

} // namespace varnoti
