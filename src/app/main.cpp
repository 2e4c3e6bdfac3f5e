// Entry of the editor. Help and version are answered before any application
// object exists, so they work without a display.

#include "app/AppHotKeys.h"
#include "app/ApplyLanguage.h"
#include "app/CaptureCommand.h"
#include "app/CaptureController.h"
#include "app/CommandLine.h"
#include "app/DecodeAhead.h"
#include "app/EditorCommands.h"
#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/ImageViewWidget.h"
#include "app/Language.h"
#include "app/ProgramIcon.h"
#include "app/ScreenFit.h"
#include "app/Skins.h"
#include "app/StartUp.h"
#include "document/BatchCommand.h"
#include "document/RenderCommand.h"
#include "desktop/HotKeys.h"

#include <QAccessible>
#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <ctime>
#include <optional>

using namespace varnoti;

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    // Batch processing needs no window either; its arguments stay raw bytes
    // (file names need not be UTF-8).
    if (args.contains(QStringLiteral("--batch")) && !args.contains(QStringLiteral("--help"))) {
        // Nothing is shown: a display that is set but gone must not matter.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QList<QByteArray> raw;
        for (int i = 1; i < argc; ++i) raw << QByteArray(argv[i]);
        QGuiApplication batchApp(argc, argv);
        return RunBatchCommand(raw);
    }
    // Rendering a picture needs no window: offscreen when there is no display.
    if (args.contains(QStringLiteral("--render"))) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication renderApp(argc, argv);
        return RunRenderCommand(args);
    }
    // The helper that keeps a command-line capture on the clipboard.
    if (args.size() == 2 && args[0] == QStringLiteral("--hold-clipboard")) {
        QGuiApplication holdApp(argc, argv);
        return HoldClipboard(args[1]);
    }
    std::optional<TCaptureRequest> capture;
    if (args.contains(QStringLiteral("--capture"))) {
        capture = ParseCaptureCommand(args);
        if (!capture->Error.isEmpty()) return CaptureFail(2, capture->Error);
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            return CaptureFail(1, QStringLiteral("screen capture needs an X display (DISPLAY is not set)"));
        // A capture to a file without choosing needs no window system objects.
        if (!CaptureNeedsGui(*capture)) {
            QCoreApplication captureApp(argc, argv);
            TBitmap32 shot;
            if (const int rc = TakeCommandCapture(*capture, shot)) return rc;
            return WriteCaptureFile(shot, capture->Output);
        }
        args.removeAll(QStringLiteral("--capture")); // the rest is the editor's when --edit starts it
    }
    TCommandLine cl;
    if (capture) cl.DataDir = capture->DataDir;
    else cl = ParseCommandLine(args);
    if (cl.Help) {
        std::fputs(HelpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (cl.Version) {
        std::fputs(VersionText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!cl.Error.isEmpty()) {
        std::fprintf(stderr, "varnoti: %s\nTry 'varnoti --help'.\n", cl.Error.toLocal8Bit().constData());
        return 2;
    }

    // Without a display Qt would abort with its plugin message.
    if (!DisplayAvailable()) {
        std::fputs(NoDisplayText().toLocal8Bit().constData(), stderr);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("varnoti"));
    // Ties the windows to the installed desktop entry (Wayland) and shows
    // the program's icon where no theme provides it.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quorval.varnoti"));
    QApplication::setWindowIcon(ProgramIcon());
    cl.FileName = PictureOfProject(cl.FileName);
    TBitmap32 shot;
    if (capture) {
        if (const int rc = TakeCommandCapture(*capture, shot)) return rc;
        if (!capture->Output.isEmpty()) return WriteCaptureFile(shot, capture->Output);
        if (capture->Clipboard) return CaptureToClipboard(shot, QCoreApplication::applicationFilePath());
    }
    InitAppGlobals(QString::fromLatin1(kAppId), kEditionCode, TAppGlobalsOptions{cl.DataDir, 0});
    if (capture) {
        if (HandCaptureToRunningEditor(shot)) return 0;
    } else if (ActivatePreviousInstance(cl.FileName)) {
        return 0;
    }
    StartInstanceServer();
    if (qEnvironmentVariableIsSet("VARNOTI_QUIT_AFTER_FIRST_PAINT")) {
        // Opening starts here: the picture and its project are read from now.
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        std::printf("open-start-epoch-ms %.3f\n", ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6);
    }
    // Qt's accessibility bridge connects to the session bus when the first
    // text is set; without a bus address libdbus forks a launcher for it.
    // Done before the worker below starts: a child forked while another
    // thread holds the allocator's lock (sanitizer builds) waits forever,
    // and the window with it.
    (void)QAccessible::isActive();
    // The view is smaller than the screen: a first look decoded for the
    // screen's size is sharp in it.
    QSize room;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        room = screen->availableGeometry().size() * screen->devicePixelRatio();
    StartDecodeAhead(cl.FileName, room);

    PrepareConfiguration();
    THotKeySource hotKeySource;
    std::unique_ptr<IHotKeyRegistrar> registrar = CreateHotKeyRegistrar(&hotKeySource);
    SetHotKeyRegistrar(registrar.get());
    StartHotKeys();
    ApplySkin(*ConfigTable, ConfigTable->Props(2)->Text());

    TfrmImageEditor window;
    if (qEnvironmentVariableIsSet("VARNOTI_QUIT_AFTER_FIRST_PAINT")) window.Image()->SetQuitAfterFirstPaint(true);
    window.ListenTo(Instance.get());
    TCaptureController captureCtl(&window, CreateScreenGrabber());
    // Queued: the press arrives inside the native event handling, and a
    // capture runs event loops of its own.
    QObject::connect(&hotKeySource, &THotKeySource::HotKeyPressed, &captureCtl, &TCaptureController::HotKeyPressed,
                     Qt::QueuedConnection);
    captureCtl.ListenTo(Instance.get());
    // Not larger than the screen it opens on (a small or scaled screen):
    // fitted before it is shown, and again once its frame is known.
    FitWindowIntoScreen(&window);
    window.show();
    FitWindowIntoScreen(&window);
    window.FirstShow(cl.FileName);
    bool painted = false;
    if (qEnvironmentVariableIsSet("VARNOTI_QUIT_AFTER_FIRST_PAINT")) {
        // The picture's document is in place: its objects take input now.
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        std::printf("editable-epoch-ms %.3f\n", ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6);
        std::fflush(stdout);
        // The picture painted while it was opened: that paint's quit
        // request came before the main loop ran.
        painted = window.Image()->PicturePainted();
    }
    if (!shot.Empty()) window.Commands()->OpenPictureAsking(shot);
    const int rc = painted ? 0 : QApplication::exec();
    DropDecodeAhead();
    FinishSession();
    SetHotKeyRegistrar(nullptr);
    return rc;
}
