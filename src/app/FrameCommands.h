#pragma once
// The frame and watermark commands of the window: the frame catalogue beside
// the picture (the "Frames" button shows it), a click on a frame opening the
// frames dialog between FrameBegin and FrameEnd, and the frames and
// watermark items of the "More" menu.

#include <QDockWidget>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QMainWindow;
class QMenu;

namespace varnoti {

class TBitmap32;
class TDataTable;
class TFrameCatalogPanel;
class TImageDraw;
class TRow;

class TFrameCommands : public QObject {
    Q_OBJECT
public:
    // Window may be null (tests): no panel is docked then.
    TFrameCommands(QMainWindow* Window, const QString& MediaDir);
    ~TFrameCommands() override;

    std::function<TImageDraw*()> Document;
    std::function<void()> Changed;
    std::function<void(const QString& Text)> ShowMessage;
    std::function<int(QDialog& Dialog)> ExecDialog;
    // ConfigTable row 5 (frames) and row 3 (watermark); null remembers nothing.
    std::function<TRow*()> FrameSettings;
    std::function<TRow*()> WatermarkSettings;

    // The frame catalogue; a tab's rows are read from its file on first use.
    TDataTable& Catalog();
    // False when the tab's file is missing (the tab stays empty).
    bool LoadTab(int Tab);
    TFrameCatalogPanel* Panel() const { return FPanel; }
    QDockWidget* Dock() const { return FDock; }

    // A click on catalogue row Row; true when a frame was applied.
    bool ChooseFrame(int Row);
    // The frames dialog for a frame of Type and Mode (Mask: edge frames;
    // Bands: pattern frames), inside FrameBegin ... FrameEnd.
    bool RunFrameDialog(int Type, int Mode, const TBitmap32* Mask, TDataTable* Bands, const QString& Title);
    // muWatermark: the dialog, then the watermark of the stored settings.
    bool Watermark();
    void ToggleCatalogue();
    // Adds "Frames..." and "Watermark..." to Menu.
    void AddMenuItems(QMenu* Menu);

private:
    void EnsureDock();
    void Done();

    QMainWindow* FWindow;
    QString FMediaDir;
    std::unique_ptr<TDataTable> FCatalog;
    std::array<int, 4> FTabState{}; // 0 not read, 1 read, -1 missing
    QPointer<QDockWidget> FDock;
    TFrameCatalogPanel* FPanel = nullptr;
    // Where the frames dialog was last closed, for the rest of the run.
    std::optional<QPoint> FDialogPosition;
};

} // namespace varnoti
