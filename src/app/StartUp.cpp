#include "app/StartUp.h"

#include "app/AppHotKeys.h"
#include "app/ConfigDefaults.h"
#include "app/Global.h"
#include "app/Skins.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>

#include <exception>

namespace varnoti {

std::unique_ptr<TInstanceServer> Instance;

bool ActivatePreviousInstance(const QString& FileName) {
    const QString name = ShareRow && ShareRow->ItemCount() > 1 ? ShareRow->Items(1)->Text() : QString();
    // Only a socket in our own private folder can be our editor; the cell
    // is in a file the user can edit, so never connect anywhere else.
    if (name.isEmpty() || !name.startsWith(InstanceSocketFolder() + u'/')) return false;
    TInstanceRequest req;
    // An existing file is handed over to be opened; a name that is no file
    // only to be reported by the running editor.
    if (!FileName.isEmpty()) {
        req.FilePath = QFileInfo(FileName).absoluteFilePath();
        req.Missing = !IsAcceptablePath(req.FilePath);
    }
    return HandOffToRunningInstance(name, req) == TInstanceHandOff::Delivered;
}

bool StartInstanceServer() {
    Instance = std::make_unique<TInstanceServer>();
    if (!Instance->Listen(NewInstanceServerName())) {
        Instance.reset();
        return false;
    }
    SetShareValue(AppId, 1, Instance->ServerName());
    return true;
}

void StopInstanceServer() {
    if (!Instance) return;
    // Leave no entry that a later start would have to find stale.
    if (GetShareValue(AppId, 1) == Instance->ServerName()) SetShareValue(AppId, 1, QString());
    Instance.reset();
}

void BringToFront(QWidget* MainWindow) {
    if (!MainWindow) return;
    MainWindow->show();
    MainWindow->setWindowState((MainWindow->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    MainWindow->raise();
    MainWindow->activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != MainWindow) {
        modal->raise();
        modal->activateWindow();
    }
}

namespace {

bool FlagCell(const TDataTable& Config, int Row, int Cell) {
    try {
        return Config.Items(Row)->Items(Cell)->AsBool();
    } catch (const std::exception&) {
        return false; // a damaged flag is off
    }
}

QString PathCell(const TDataTable& Config, int Row, int Cell) {
    if (Row >= Config.ItemCount() || Cell >= Config.Items(Row)->ItemCount()) return QString();
    return UnescapeTableText(Config.Items(Row)->Items(Cell)->Text());
}

} // namespace

TStartPicture ChooseStartPicture(const QString& CommandLineFile, const TDataTable& Config, bool HasOpenFileEntry) {
    const auto isFile = [](const QString& P) { return !P.isEmpty() && QFileInfo(P).isFile(); };
    if (isFile(CommandLineFile))
        return {TStartPictureKind::CommandLineFile, QFileInfo(CommandLineFile).absoluteFilePath()};
    if (FlagCell(Config, 1, 32) && isFile(PathCell(Config, 1, 33)))
        return {TStartPictureKind::DefaultPicture, PathCell(Config, 1, 33)};
    if (FlagCell(Config, 1, 30)) {
        if (isFile(PathCell(Config, 1, 31))) return {TStartPictureKind::RecentPicture, PathCell(Config, 1, 31)};
        if (HasOpenFileEntry) return {TStartPictureKind::FirstOpenFile, QString()};
    }
    return {TStartPictureKind::BlankPicture, QString()};
}

QString GalleryFolder() {
    if (!ShareRow || ShareRow->ItemCount() <= 14) return QString();
    return UnescapeTableText(ShareRow->Items(14)->Text());
}

void PrepareConfiguration() {
    InitSkins(*ConfigTable);
    UpgradeConfig(*ConfigTable, TUpgradeEnvironment{MediaDir, UserDir, EditionCode});
    CheckSkinFile(*ConfigTable);
}

void StartHotKeys() {
    if (EditionCode == 4 || EditionCode == 5) InitHotKeys(DataDir + QStringLiteral("Hotkey.db"));
}

void FinishSession() {
    if (EditionCode == 4 || EditionCode == 5) FreeHotKeys();
    if (ConfigTable) {
        try {
            ConfigTable->Save(true);
        } catch (const std::exception&) {
            // Nothing useful can be done about a full disk at exit.
        }
    }
    StopInstanceServer();
}

} // namespace varnoti
