#pragma once
// TfrmBatchProcess: the batch-processing dialog of the "More" menu. It
// applies the current document's size, watermark, objects, effects and
// frames to every picture of a source folder and writes the results to an
// output folder. The work runs on a worker thread; progress comes back to
// the dialog through queued calls, so the window stays responsive.

#include "base/PostBox.h"
#include "document/BatchProcess.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace varnoti {

class TDataTable;
class TImageDraw;
class TfrmImageEditor;

// Settings of the dialog: row 4 of the configuration table.
namespace BatchCell {
constexpr int Row = 4;
constexpr int SourcePath = 19;
constexpr int OutputPath = 20;
constexpr int Format = 21; // 0 JPG, 1 PNG, 2 BMP
constexpr int Quality = 22;
constexpr int Apply = 30;
constexpr int WatermarkRow = 3; // cell 0: the watermark is on
} // namespace BatchCell

class TfrmBatchProcess : public QDialog {
    Q_OBJECT
public:
    // Config is the configuration table (rows 3 and 4 are read, row 4 written).
    TfrmBatchProcess(QWidget* Parent, TImageDraw& Doc, TDataTable& Config);
    ~TfrmBatchProcess() override;

    void RefreshIdle();
    void FillList();
    void SetSourcePath(const QString& Path);
    void SetOutputPath(const QString& Path);
    void btnStartProcessClick();
    void btnStopProcessClick();
    bool Running() const { return FRunning; }

    // Seams for tests and for the window: the same-folder question, the
    // folder chooser (Source true: the source folder; empty: cancelled) and
    // the summary message. Defaults use message boxes and the folder dialog.
    std::function<bool()> AskSameFolder;
    std::function<QString(bool Source)> ChooseFolder;
    std::function<void(const QString& Text)> ShowSummary;
    // Called on the dialog's thread when a run ends (after the summary).
    std::function<void()> OnFinished;
    // Called whenever what the dialog shows changes (the window keeps its
    // widget map for scripts up to date with it).
    std::function<void()> Changed;
    TBatchHooks Hooks = DefaultBatchHooks();
    int Jobs = 1;

    // The last summary shown (four lines), empty before.
    QString FSummaryText;
    TBatchSummary FLastSummary;

    bool FPending = false;
    bool FStoped = false;
    std::unique_ptr<TDataTable> FDT; // BatchFileList

    QLineEdit* editSourcePath = nullptr;
    QLineEdit* editOutputPath = nullptr;
    QPushButton* btnSelectSourcePath = nullptr;
    QToolButton* sbSelectOutputPath = nullptr;
    QLabel* lblTotalImages = nullptr;
    QToolButton* sbRefresh = nullptr;
    QRadioButton* rbFormatJPG = nullptr;
    QRadioButton* rbFormatPNG = nullptr;
    QRadioButton* rbFormatBMP = nullptr;
    QComboBox* cbQuality = nullptr;
    QLabel* lblOutputQuality = nullptr;
    QCheckBox* chkRename = nullptr;
    QCheckBox* chkApplyImageSize = nullptr;
    QCheckBox* chkApplyWatermark = nullptr;
    QCheckBox* chkApplyObjects = nullptr;
    QCheckBox* chkApplyEffects = nullptr;
    QCheckBox* chkApplyFrames = nullptr;
    QLabel* lblApplyMemo = nullptr;
    QLabel* lblProcessingInfo = nullptr;
    QLabel* lblCurrentFile = nullptr;
    QLabel* lblTimeLeft = nullptr;
    QProgressBar* pbProgress = nullptr;
    QListWidget* lbFailures = nullptr;
    QPushButton* btnStartProcess = nullptr;
    QPushButton* btnStopProcess = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void closeEvent(QCloseEvent* E) override;
    void showEvent(QShowEvent* E) override;
    void moveEvent(QMoveEvent* E) override;
    void resizeEvent(QResizeEvent* E) override;
    void reject() override;

private:
    void ApplyBoxClick(QCheckBox* Box);
    void StoreSettings();
    void Finished(const TBatchSummary& Summary);
    void ResultArrived(int Index, const TBatchResult& Result);
    QString RowText(int Cell) const;
    void SetRowText(int Cell, const QString& Text);

    TImageDraw& FDoc;
    TDataTable& FConfig;
    std::vector<TBatchItem> FItems;
    bool FRunning = false;
    int FDone = 0;
    QElapsedTimer FClock;
    std::atomic<bool> FStopFlag{false};
    // The worker's results come to this dialog's thread through this box.
    TPostBox* FResults = nullptr;
    std::unique_ptr<TBatchRecipe> FRecipe;
    std::thread FWorker;
};

// Adds "Batch processing..." (muBatchProcess) to the window's "More" menu.
void InstallBatchProcessCommand(TfrmImageEditor& W);

} // namespace varnoti
