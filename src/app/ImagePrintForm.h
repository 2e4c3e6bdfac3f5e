#pragma once
// TfrmImagePrint: the print dialog. Printer (a system queue or a PDF file),
// size (original, fitted, custom centimetres), orientation, nine positions,
// margins, copies, and a page preview; prints the picture it was given,
// cutting a tall picture into bands over several pages.

#include "app/PrintJob.h"
#include "app/PrintLayout.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QWidget;

namespace varnoti {

class TImageDraw;
class TPositionBox;

// Row 4 of the configuration: print settings.
inline constexpr int kPrintConfigRow = 4;
// The printer box's entry for printing into a PDF file.
QString PdfPrinterEntry();
// Margin text in the user's locale ("0.81", "0,81") and back; text that
// reads in neither the user's locale nor the C locale gives Fallback.
QString MarginText(double Cm, const QLocale& Locale);
double MarginFromText(const QString& Text, double Fallback, const QLocale& Locale);

class TfrmImagePrint : public QDialog {
    Q_OBJECT
public:
    // Picture: the composed picture, flattened (PrintPicture).
    explicit TfrmImagePrint(const QImage& Picture, QWidget* Parent = nullptr, double ScreenDPI = 0);
    ~TfrmImagePrint() override;

    // Printers offered: the system's queues, then printing into a PDF file.
    static QStringList PrinterNames();
    // The printer, orientation and copies chosen are kept for the rest of
    // the run; this forgets them (a new run, or a test).
    static void ForgetPrinterChoice();

    // The PDF file to print into; a file dialog unless replaced (tests).
    std::function<QString()> AskPdfFileName;
    // Messages are shown in a box unless replaced (tests).
    std::function<void(const QString&)> ShowMessage;
    // Pause between two pages, in which the stop button can be pressed.
    int PagePauseMs = 200;

    const TPrintGeometry& Geometry() const { return FGeometry; }
    int PageIndex() const { return FPageIndex; }
    QImage PreviewImage() const { return FPreview; }
    TPreviewSource& PreviewSource() { return *FSource; }
    QPrinter& Printer() { return *FPrinter; }
    TPrintResult LastResult() const { return FLastResult; }
    bool Printing() const { return FPrinting; }

    // btnOk: prints, or stops the job while it is being sent.
    void btnOkClick();
    // Recomputes the layout from the controls and redraws the preview.
    void DrawPrintPreview();

signals:
    void PageSent(int Page, int Count);
    void PreviewDrawn();

protected:
    void closeEvent(QCloseEvent* E) override;
    void done(int R) override;

private:
    void BuildControls();
    void LoadSettings();
    void ComputePageGeometry();
    TPrintSettings CurrentSettings() const;
    void EnableControls();
    void ColorBoxes();
    void ChoosePrinter(const QString& Name);
    void ApplyOrientationFromPrinter();
    void SizeRadioClick(int Tag);
    void FitRadioClick(int Tag);
    void CustomSizeChanged(int Tag);
    void PositionClick(int Tag);
    void OrientationClick();
    void PageStep(int Delta);
    void PrinterSetupClick();
    void ShowFailure(const QString& Text);

    QImage FBitmap;
    std::unique_ptr<TPreviewSource> FSource;
    std::unique_ptr<QPrinter> FPrinter;
    TPrinterMetrics FMetrics;
    TPrintGeometry FGeometry;
    QImage FPreview;
    double FScreenDPI = 96;
    double FOriginalRatio = 1;
    int FPageIndex = 0;
    int FPosition = 0;
    bool FLoaded = false;
    bool FPending = false;
    bool FPrinting = false;
    bool FStopRequested = false;
    TPrintResult FLastResult = TPrintResult::Failed;

    QComboBox* cbPrinter = nullptr;
    QPushButton* btnPrinterSetup = nullptr;
    QRadioButton* rdoSize[3] = {};
    QRadioButton* rdoFit[3] = {};
    QDoubleSpinBox* seCustomWidth = nullptr;
    QDoubleSpinBox* seCustomHeight = nullptr;
    QCheckBox* chkPreserveRatio = nullptr;
    QLabel* lblWidth = nullptr;
    QLabel* lblHeight = nullptr;
    QRadioButton* rdoPortrait = nullptr;
    QRadioButton* rdoLandscape = nullptr;
    TPositionBox* FBoxes[9] = {};
    QDoubleSpinBox* seMargin[4] = {}; // top, bottom, left, right
    QSpinBox* seCopies = nullptr;
    QLabel* Image = nullptr;
    QWidget* Panel1 = nullptr;
    QToolButton* sbPageLeft = nullptr;
    QToolButton* sbPageRight = nullptr;
    QLabel* lblPageInfo = nullptr;
    QLabel* lblMsg = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};

// The toolbar's print command: the document's composed picture (objects
// included) goes straight to the dialog; the clipboard is left alone.
void PrintDocument(QWidget* Parent, TImageDraw& D);

} // namespace varnoti
