#pragma once
// The questions asked when a picture is saved as JPEG (quality, with an
// estimate of the file size) or BMP (colour depth). The answers go into the
// document's file header row: cell 10 quality level "1".."10", cell 11
// "always save with these options", cell 12 BMP bits per pixel.

#include "base/PostBox.h"
#include "gfx/ImageFormat.h"
#include "tables/KrDataTable.h"

#include <QDialog>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <thread>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace varnoti {

class TImageDraw;

inline constexpr int kHeaderSameOptionsCell = 11;
// Row 1 of the configuration: never ask for JPEG options (quality 9).
inline constexpr int kConfigNoJpegOptionsCell = 48;

// "512 Bytes", "13 KB", "1.5 MB", "120 MB", "2.3 GB".
QString SizeText(int64_t Bytes);

class TfrmJpgOption : public QDialog {
    Q_OBJECT
public:
    // Size in bytes of the picture at a JPEG quality of 0..100. Runs on a
    // worker thread while the dialog is open, so it must only read.
    using TEstimator = std::function<int64_t(int Quality)>;
    TfrmJpgOption(TRow& Header, TEstimator Estimate, QWidget* Parent = nullptr);
    ~TfrmJpgOption() override;

    QComboBox* Quality() const { return cbQuality; }
    QLabel* SizeLabel() const { return lblSize; }
    QTimer& Timer() { return Timer1; }
    // Delay from the last change of the quality to the estimate.
    static constexpr int kEstimateDelayMs = 200;

signals:
    // An estimate for Level (1..10) is on show.
    void EstimateShown(int Level, qint64 Bytes);

protected:
    void showEvent(QShowEvent* E) override;

private:
    void Timer1Timer();
    void EstimateDone(qint64 Bytes);
    void btnSaveClick();

    TRow& FHeader;
    TEstimator FEstimate;
    QTimer Timer1;
    // One estimate at a time runs on its own thread and hands its result
    // back through the box.
    std::thread FEstimateThread;
    TPostBox* FEstimates = nullptr;
    bool FEstimating = false;
    int FRunningLevel = 0;
    bool FRerun = false;
    QComboBox* cbQuality = nullptr;
    QLabel* lblSize = nullptr;
    QCheckBox* chkSameOnNext = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
};

class TfrmBmpOption : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBmpOption(TRow& Header, QWidget* Parent = nullptr);
    // The depth of the checked radio (32 when none of the others).
    int CheckedBits() const;

private:
    TRow& FHeader;
    QRadioButton* FRadios[6] = {};
};

// Runs Dialog modally; replaced in tests.
using TDialogRunner = std::function<int(QDialog& Dialog)>;

// The question asked before the picture is written in Format (Force: a new
// name was chosen); false stops the save. Without one nothing is asked
// (tools, tests); the editor window installs AskSaveFormatOptions.
using TSaveOptionsAsker = std::function<bool(QWidget* Parent, TImageDraw& D, TImageFormat Format, bool Force)>;
void SetSaveOptionsAsker(TSaveOptionsAsker Asker);
// Asks through the installed asker; true when there is none.
bool AskSaveOptions(QWidget* Parent, TImageDraw& D, TImageFormat Format, bool Force);
// JPEG: AskJpegOptions; BMP: AskBmpOptions; other formats ask nothing.
bool AskSaveFormatOptions(QWidget* Parent, TImageDraw& D, TImageFormat Format, bool Force);

// Before saving as JPEG: false when the user cancelled.
bool AskJpegOptions(QWidget* Parent, TImageDraw& D, const TDialogRunner& Run = {});
// Before saving as BMP: asks when Force is set or the picture has no known
// depth, else keeps the picture's own depth. False when cancelled.
bool AskBmpOptions(QWidget* Parent, TImageDraw& D, bool Force, const TDialogRunner& Run = {});

} // namespace varnoti
