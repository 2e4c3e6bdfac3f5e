// Opening each menu of the editor window (offscreen platform, the default
// skin, a 1600 x 1200 picture with a few objects): what happens between the
// click and the first picture of the menu, that is its aboutToShow handlers,
// its layout and the first paint into a pixmap. A menu should open in well
// under 50 ms.
//
// Run from a Release build: bench_menus [--benchmark_filter=...]

#include "app/EditorCommands.h"
#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/Skins.h"
#include "app/ViewController.h"
#include "gfx/ImageFiles.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPixmap>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace varnoti;

namespace {

struct TScene {
    QTemporaryDir Home;
    std::unique_ptr<TfrmImageEditor> Window;
};

TScene* Scene = nullptr;

// The menus of the window's buttons and of its edit menu, by object name.
std::vector<QMenu*> TopMenus() {
    std::vector<QMenu*> out;
    for (QToolButton* b : Scene->Window->findChildren<QToolButton*>())
        if (QMenu* m = b->menu(); m && !m->objectName().isEmpty()) out.push_back(m);
    if (auto* e = Scene->Window->findChild<QMenu*>(QStringLiteral("pmEdit"))) out.push_back(e);
    return out;
}

// What opening shows: the handlers, the size the menu takes, the first
// paint. False when the menu took no size, so there was nothing to paint.
bool Open(QMenu& M) {
    emit M.aboutToShow();
    M.ensurePolished();
    M.adjustSize();
    QPixmap shot(M.sizeHint());
    const bool painted = !shot.isNull();
    if (painted) M.render(&shot);
    benchmark::DoNotOptimize(shot);
    emit M.aboutToHide();
    return painted;
}

void BM_OpenMenu(benchmark::State& State, QString Name) {
    QMenu* menu = nullptr;
    for (QMenu* m : TopMenus())
        if (m->objectName() == Name) menu = m;
    if (!menu) {
        State.SkipWithError("no such menu");
        return;
    }
    // A menu whose button is not shown for the current tool may take no
    // size: timing it would time nothing.
    if (!Open(*menu)) {
        State.SkipWithError("the menu takes no size here: nothing is painted");
        return;
    }
    for (auto _ : State) Open(*menu);
    State.SetLabel(QStringLiteral("%1 items").arg(menu->actions().size()).toStdString());
}

bool BuildScene() {
    Scene = new TScene;
    if (!Scene->Home.isValid()) return false;
    const QString home = Scene->Home.path();
    for (const char* sub : {"share", "config", "run"}) QDir().mkpath(home + u'/' + QLatin1String(sub));
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (home + QStringLiteral("/run")).toLocal8Bit());
    InitAppGlobals(QString::fromLatin1(kAppId), kEditionCode, TAppGlobalsOptions{home + QStringLiteral("/data"), 0});
    if (ConfigTable) ApplySkin(*ConfigTable, QString::fromLatin1(kDefaultSkin));
    TBitmap32 pic(1600, 1200, 0xFF8090A0u);
    const QString file = home + QStringLiteral("/pic.png");
    if (!WriteImageFile(pic, file, ifPng, 0)) return false;
    Scene->Window = std::make_unique<TfrmImageEditor>();
    Scene->Window->Commands()->Quiet = true;
    Scene->Window->resize(1400, 900);
    Scene->Window->show();
    QApplication::processEvents();
    if (!Scene->Window->Commands()->OpenFile(file)) return false;
    QApplication::processEvents();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!BuildScene()) return 1;
    for (QMenu* m : TopMenus()) {
        const QString name = m->objectName();
        const std::string title = ("BM_OpenMenu/" + name).toStdString();
        benchmark::RegisterBenchmark(title.c_str(), [name](benchmark::State& S) { BM_OpenMenu(S, name); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Scene->Window.reset();
    FreeAppGlobals();
    delete Scene;
    return 0;
}
