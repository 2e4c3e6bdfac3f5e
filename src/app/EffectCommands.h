#pragma once
// The effect commands of the window: the catalogue panel beside the picture
// (the "Effects" button shows it), a click on a thumbnail opening the
// effect's dialog between EffectBegin and EffectEnd, and the colour
// adjustment, greyscale and invert commands.

#include "objects/DocumentTypes.h"

#include <QObject>
#include <QDockWidget>
#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QMainWindow;
class QMenu;

namespace varnoti {

class TDataTable;
class TEffectCatalogPanel;
class TImageDraw;
class TRow;

class TEffectCommands : public QObject {
    Q_OBJECT
public:
    // Window may be null (tests): no panel is docked then.
    TEffectCommands(QMainWindow* Window, const QString& MediaDir);
    ~TEffectCommands() override;

    std::function<TImageDraw*()> Document;
    // After an effect was applied or cancelled (buttons, status).
    std::function<void()> Changed;
    // Yes/no before a slow effect works on Pixels pixels; the default asks
    // the user.
    std::function<bool(qint64 Pixels)> AskLargePicture;
    // A refusal (unusable selection); the default shows a message box.
    std::function<void(const QString& Text)> ShowMessage;
    // Runs a dialog modally; gives its result. Tests replace it to drive
    // the dialog without an event loop of its own.
    std::function<int(QDialog& Dialog)> ExecDialog;
    // The settings row the dialogs remember values in (ConfigTable row 2);
    // null remembers nothing.
    std::function<TRow*()> Settings;

    // The effect catalogue, read from the media folder on first use.
    TDataTable& Catalog();
    TEffectCatalogPanel* Panel() const { return FPanel; }
    QDockWidget* Dock() const { return FDock; }

    // A click on catalogue row Row; false when nothing ran.
    bool ChooseEffect(int Row);
    // The dialog of Mode titled Title, inside EffectBegin ... EffectEnd;
    // true when applied.
    bool RunEffectDialog(TEffectMode Mode, const QString& Title);
    // muColorAdjust, muGrayscale, muInvert.
    bool ColorAdjust();
    bool ApplyAtOnce(TEffectMode Mode);
    // muImageTransform: the four-corner transform dialog on the picture.
    bool Transform();
    // Shows or hides the panel; shown, it makes its thumbnails.
    void ToggleCatalogue();
    void RefreshThumbnails();
    // Adds the colour-adjustment, greyscale and invert items to Menu.
    void AddMenuItems(QMenu* Menu);

private:
    bool SelectionUsable(TImageDraw& D);
    void FinishPendingEdit(TImageDraw& D);
    void Done();

    // The dock with the catalogue panel, made the first time it is shown.
    void EnsureDock();

    QMainWindow* FWindow;
    QString FMediaDir;
    std::unique_ptr<TDataTable> FCatalog;
    QPointer<QDockWidget> FDock;
    // Where each kind of dialog was last closed, for the rest of the run
    // (the one-value and edge dialogs share one place).
    QHash<int, QPoint> FDialogPositions;
    TEffectCatalogPanel* FPanel = nullptr;
};

// The one selected object is a picture object.
bool OnePictureSelected(TImageDraw& D);

} // namespace varnoti
