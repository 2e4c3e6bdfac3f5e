#pragma once
// TfrmImageEditor: the editor's main window. Builds the tool panels, the
// view and the status bar (every control named as users' scripts and the
// tests find it) and routes to the controllers: tools and pointer routing
// (TToolController), zoom and keys (TViewController), file and edit
// commands (TEditorCommands).

#include "objects/DocumentTypes.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>

class QLabel;
class QSlider;
class QToolButton;
class QMenu;

namespace varnoti {

class TEditorCommands;
class TGuidesRulerUi;
class TInstanceServer;
class TImageDraw;
class TImageViewWidget;
class TKeyHook;
class TOpenFileStrip;
class TPropertyPanels;
class TTextEditing;
class TToolController;
class TViewController;

class TfrmImageEditor : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmImageEditor(QWidget* Parent = nullptr);
    ~TfrmImageEditor() override;

    // The first picture: the command-line file, else by configuration.
    void FirstShow(const QString& CommandLineFile);
    // A file handed over by a second start.
    void OpenFileRequested(const QString& Path);
    // A second start named a file that does not exist.
    void MissingFileRequested(const QString& Path);
    // Serves the requests of later starts (main passes the instance server).
    void ListenTo(TInstanceServer* Server);

    TImageViewWidget* Image() const { return FImage; }
    TToolController* Tools() const { return FTools.get(); }
    TViewController* ViewCtl() const { return FViewCtl.get(); }
    TEditorCommands* Commands() const { return FCommands.get(); }
    TTextEditing* TextEditing() const { return FTextEditing.get(); }
    TOpenFileStrip* Strip() const { return FStrip; }
    TImageDraw* Document() const;

    // Tool button clicks (by object name) and the resulting panels.
    void ToolButtonClick(const QString& Name);
    void RefreshToolButtons();
    void ShowToolProperties();
    // Key handling of the application-wide hook; true when consumed.
    bool HandleKey(int Key, Qt::KeyboardModifiers Mods, bool Down);
    // Runs the idle refresh at once (buttons enabled by the document).
    void RefreshIdle();
    // An exception ended a pointer or key handler: the gesture is abandoned
    // and the status bar says what failed (for this long).
    void HandlerFault(const QString& Message);
    static constexpr int kFaultMessageMs = 10000;

protected:
    void closeEvent(QCloseEvent* E) override;
    void dragEnterEvent(QDragEnterEvent* E) override;
    void dropEvent(QDropEvent* E) override;

private:
    QWidget* BuildTop();
    QWidget* BuildStatusBar();
    QToolButton* AddButton(QWidget* Panel, const char* Name, const QString& ThemeIcon, const QString& Text,
                           bool Checkable);
    void DocumentChanged(TImageDraw* Doc);
    void ShowFileName(TImageDraw* Doc);
    void ReportMissingFile(const QString& Path);
    // Keeps the property row and the picture in place whatever the tool
    // shows, and gives the window a size that leaves the picture room.
    void FixLayoutSizes();
    void ZoomChanged(int Percent);
    void ShowObjectInfo();
    void ChoosePairItem(const QString& Visible, const QString& Hidden);
    void SaveSettings();
    void WriteWidgetMap();

    TImageViewWidget* FImage = nullptr;
    std::unique_ptr<TToolController> FTools;
    std::unique_ptr<TViewController> FViewCtl;
    std::unique_ptr<TEditorCommands> FCommands;
    std::unique_ptr<TKeyHook> FKeyHook;
    std::unique_ptr<TTextEditing> FTextEditing;
    TPropertyPanels* FProps = nullptr;
    TOpenFileStrip* FStrip = nullptr;
    QTimer FTimerToolPopupMenu;
    QTimer FIdle;
    QToolButton* FPopupButton = nullptr;
    QLabel* lblXY = nullptr;
    QLabel* lblObject = nullptr;
    QLabel* lblImageSize = nullptr;
    QLabel* lblImageBits = nullptr;
    QLabel* lblARGB = nullptr;
    QLabel* lblAngle = nullptr;
    QLabel* lblMsg1 = nullptr;
    QLabel* lblRuler = nullptr;
    TGuidesRulerUi* FGuidesUi = nullptr;
    bool FRightPressFree = false; // a right press that may open the pop-up
    QToolButton* sbZoom = nullptr;
    QSlider* trbZoom = nullptr;
    bool FPending = false;
    bool FSettingsSaved = false;
    QString FWidgetMap;
};

} // namespace varnoti
