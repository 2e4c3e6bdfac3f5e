// Entry of the editor. Help and version are answered before any application
// object exists, so they work without a display.

#include "app/AppHotKeys.h"
#include "app/ApplyLanguage.h"
#include "app/CommandLine.h"
#include "app/Global.h"
#include "app/Language.h"
#include "app/Skins.h"
#include "app/StartUp.h"
#include "desktop/HotKeys.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include <cstdio>

using namespace varnoti;

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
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

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("varnoti"));
    InitAppGlobals(QString::fromLatin1(kAppId), kEditionCode, TAppGlobalsOptions{cl.DataDir, 0});
    if (ActivatePreviousInstance(cl.FileName)) return 0;
    StartInstanceServer();

    PrepareConfiguration();
    THotKeySource hotKeySource;
    std::unique_ptr<IHotKeyRegistrar> registrar = CreateHotKeyRegistrar(&hotKeySource);
    SetHotKeyRegistrar(registrar.get());
    StartHotKeys();
    ApplySkin(*ConfigTable, ConfigTable->Props(2)->Text());

    // Stand-in until the editor window is built: shows that start-up worked
    // and answers the second-start requests.
    QMainWindow window;
    window.setObjectName(QStringLiteral("frmImageEditor"));
    window.setWindowTitle(ProductTitle);
    auto* label = new QLabel(cl.FileName.isEmpty() ? ProductTitle : cl.FileName, &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.statusBar()->setObjectName(QStringLiteral("pnlState"));
    window.resize(900, 600);
    QApplication::setFont(LanguageFont(CurrentLanguage));
    ApplyWindowTexts(&window);
    const auto toFront = [&window] { BringToFront(&window); };
    if (Instance) {
        QObject::connect(Instance.get(), &TInstanceServer::ActivateRequested, &window, toFront);
        QObject::connect(Instance.get(), &TInstanceServer::OpenFileRequested, &window,
                         [&, label](const QString& path) {
                             label->setText(path);
                             toFront();
                         });
    }
    window.show();
    const int rc = QApplication::exec();
    FinishSession();
    SetHotKeyRegistrar(nullptr);
    return rc;
}
