// Entry of the editor. Help and version are answered before any application
// object exists, so they work without a display.

#include "app/AppHotKeys.h"
#include "app/ApplyLanguage.h"
#include "app/CommandLine.h"
#include "app/DecodeAhead.h"
#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/ImageViewWidget.h"
#include "app/Language.h"
#include "app/Skins.h"
#include "app/StartUp.h"
#include "document/RenderCommand.h"
#include "desktop/HotKeys.h"

#include <QApplication>

#include <cstdio>

using namespace varnoti;

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    // Rendering a picture needs no window: offscreen when there is no display.
    if (args.contains(QStringLiteral("--render"))) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication renderApp(argc, argv);
        return RunRenderCommand(args);
    }
    const TCommandLine cl = ParseCommandLine(args);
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
    InitAppGlobals(QString::fromLatin1(kAppId), kEditionCode, TAppGlobalsOptions{cl.DataDir, 0});
    if (ActivatePreviousInstance(cl.FileName)) return 0;
    StartInstanceServer();
    StartDecodeAhead(cl.FileName);

    PrepareConfiguration();
    THotKeySource hotKeySource;
    std::unique_ptr<IHotKeyRegistrar> registrar = CreateHotKeyRegistrar(&hotKeySource);
    SetHotKeyRegistrar(registrar.get());
    StartHotKeys();
    ApplySkin(*ConfigTable, ConfigTable->Props(2)->Text());

    TfrmImageEditor window;
    if (qEnvironmentVariableIsSet("VARNOTI_QUIT_AFTER_FIRST_PAINT")) window.Image()->SetQuitAfterFirstPaint(true);
    window.ListenTo(Instance.get());
    window.show();
    window.FirstShow(cl.FileName);
    const int rc = QApplication::exec();
    DropDecodeAhead();
    FinishSession();
    SetHotKeyRegistrar(nullptr);
    return rc;
}
