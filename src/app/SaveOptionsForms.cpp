/*
 * Builds the JPEG and BMP option dialogs and decides, before a save, whether they are shown at
 * all. In the JPEG dialog, each quality change restarts a single-shot timer. When it fires, one
 * size estimate runs on a worker thread and posts its byte count back. EstimateDone then either
 * shows it through SizeText or starts over if the level moved meanwhile. Both dialogs write their
 * answers into the first row of the document's file table only when OK is pressed. AskSaveOptions
 * calls whatever asker SetSaveOptionsAsker last stored in a function-local slot, and
 * AskSaveFormatOptions picks the dialog by format.
 */
#include "app/SaveOptionsForms.h"

#include "app/Global.h"
#include "app/Language.h"
#include "base/Numbers.h"
#include "document/ImageDraw.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>
#include <system_error>

namespace varnoti {

namespace {

// Pads the row with empty cells up to index Cell, so the returned cell always exists; a row of 3
// cells asked for cell 11 gets 9 new ones (indices 3 to 11).
TCell* HeaderCell(TRow& Header, int Cell) {
    while (Header.ItemCount() <= Cell) Header.AddItem(QString());
    return Header.Items(Cell);
}

// Whole units rounded half to even, or one decimal below 100.
QString Units(double Value, const char* Unit, bool Decimal) {
    // Above 100, or when Decimal is off, only whole units are shown, so 150.3 MB reads "150 MB".
    if (!Decimal || Value > 100) return QString::number(Round(Value)) + QLatin1String(Unit);
    // Rounding the tenths once and splitting them avoids a second rounding: 1.54 MB gives 15
    // tenths, shown as "1.5 MB".
    const int tenths = Round(Value * 10);
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10) + QLatin1String(Unit);
}

} // namespace

// Example: 13,500 bytes is 13.18 KB, shown as "13 KB" because kilobytes never get a decimal; 1023
// bytes stays "1023 Bytes".
QString SizeText(int64_t Bytes) {
    constexpr double kK = 1024.0;
    if (Bytes < 1024) return QString::number(Bytes) + QStringLiteral(" Bytes");
    if (Bytes < 1024 * 1024) return Units(Bytes / kK, " KB", false);
    if (Bytes < int64_t(1024) * 1024 * 1024) return Units(Bytes / (kK * kK), " MB", true);
    return Units(Bytes / (kK * kK * kK), " GB", true);
}

// ---------------------------------------------------------------- JPEG

TfrmJpgOption::TfrmJpgOption(TRow& Header, TEstimator Estimate, QWidget* Parent)
    : QDialog(Parent), FHeader(Header), FEstimate(std::move(Estimate)) {
    setObjectName(QStringLiteral("frmJpgOption"));
    setWindowTitle(LangTextOr(1, 280, "JPEG Options"));
    auto* v = new QVBoxLayout(this);
    auto* group = new QGroupBox(LangTextOr(1, 281, "Picture quality"), this);
    group->setObjectName(QStringLiteral("grpQuality"));
    auto* g = new QGridLayout(group);
    auto* lblQuality = new QLabel(LangTextOr(1, 282, "Quality", true), group);
    lblQuality->setObjectName(QStringLiteral("lblQuality"));
    cbQuality = new QComboBox(group);
    cbQuality->setObjectName(QStringLiteral("cbQuality"));
    // The levels are stored as the texts "1" to "10"; the estimator gets ten times the level as
    // its 0..100 quality.
    for (int i = 1; i <= 10; ++i) cbQuality->addItem(QString::number(i));
    auto* lblSizeCaption = new QLabel(LangTextOr(1, 283, "File size", true), group);
    lblSizeCaption->setObjectName(QStringLiteral("lblSizeCaption"));
    lblSize = new QLabel(group);
    lblSize->setObjectName(QStringLiteral("lblSize"));
    lblSize->setMinimumWidth(90);
    g->addWidget(lblQuality, 0, 0);
    g->addWidget(cbQuality, 0, 1);
    g->addWidget(lblSizeCaption, 1, 0);
    g->addWidget(lblSize, 1, 1);
    v->addWidget(group);
    chkSameOnNext = new QCheckBox(LangTextOr(1, 284, "Use the same settings next time"), this);
    chkSameOnNext->setObjectName(QStringLiteral("chkSameOnNext"));
    v->addWidget(chkSameOnNext);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSave = new QPushButton(LangTextOr(1, 47, "OK"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnCancel = new QPushButton(LangTextOr(1, 48, "Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    v->addLayout(buttons);

    // Single-shot with a delay, so a quick run of changes through the list starts only one
    // estimate.
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setSingleShot(true);
    Timer1.setInterval(kEstimateDelayMs);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    FEstimates = new TPostBox(this);

    // A stored level that is not in the list, such as an empty or damaged cell, selects level 9.
    // This is set before the change signal is connected, so it starts no estimate; showEvent
    // starts the first one.
    const QString stored = HeaderCell(FHeader, FileHeader::JpegQuality)->RawText();
    const int index = cbQuality->findText(stored);
    cbQuality->setCurrentIndex(index >= 0 ? index : cbQuality->findText(QStringLiteral("9")));
    // Every change restarts the delay: the estimate follows the last one.
    connect(cbQuality, &QComboBox::currentIndexChanged, this, [this] { Timer1.start(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmJpgOption::~TfrmJpgOption() {
    // The estimate reads the picture: it must be over before the picture can go.
    if (FEstimateThread.joinable()) FEstimateThread.join();
    // Closed only after the join, when the worker has already made its Post.
    FEstimates->Close();
}

void TfrmJpgOption::showEvent(QShowEvent* E) {
    QDialog::showEvent(E);
    Timer1.start();
}

// The label shows "..." at once, also when the run is only queued behind the running one.
void TfrmJpgOption::Timer1Timer() {
    lblSize->setText(QStringLiteral("..."));
    if (FEstimating) {
        FRerun = true; // the newest level runs when this one is done
        return;
    }
    // The previous estimate has handed its result over and is ending.
    if (FEstimateThread.joinable()) FEstimateThread.join();
    // The level is taken when the run starts; EstimateDone compares it with the list again to see
    // whether it is stale.
    FRunningLevel = cbQuality->currentText().toInt();
    FRerun = false;
    FEstimating = true;
    const int quality = FRunningLevel * 10;
    try {
        // The estimator is captured as a copy. Any exception it throws gives 0 bytes, so a result
        // is always posted and FEstimating is cleared.
        FEstimateThread = std::thread([this, estimate = FEstimate, quality] {
            qint64 bytes = 0;
            try {
                bytes = estimate ? estimate(quality) : 0;
            } catch (...) {
                bytes = 0;
            }
            FEstimates->Post([this, bytes] { EstimateDone(bytes); });
        });
    } catch (const std::system_error&) {
        FEstimating = false; // no thread to be had: no estimate
    }
}

// Runs through the post box after the worker's last step. If the level changed while it ran, the
// newest level starts at once without the delay. Example: level 5 runs, the user picks 7 and then
// 3; the timer for 3 finds level 5 still running and sets FRerun; this call then starts level 3.
void TfrmJpgOption::EstimateDone(qint64 Bytes) {
    FEstimating = false;
    if (FEstimateThread.joinable()) FEstimateThread.join();
    if (FRerun || FRunningLevel != cbQuality->currentText().toInt()) {
        Timer1Timer();
        return;
    }
    lblSize->setText(SizeText(Bytes));
    emit EstimateShown(FRunningLevel, Bytes);
}

// Only OK writes cells 11 and 10; Cancel leaves the header as it was.
void TfrmJpgOption::btnSaveClick() {
    HeaderCell(FHeader, kHeaderSameOptionsCell)->SetAsBool(chkSameOnNext->isChecked());
    HeaderCell(FHeader, FileHeader::JpegQuality)->SetText(cbQuality->currentText());
    accept();
}

// ---------------------------------------------------------------- BMP

TfrmBmpOption::TfrmBmpOption(TRow& Header, QWidget* Parent) : QDialog(Parent), FHeader(Header) {
    setObjectName(QStringLiteral("frmBmpOption"));
    setWindowTitle(LangTextOr(1, 287, "BMP Options"));
    auto* v = new QVBoxLayout(this);
    auto* group = new QGroupBox(LangTextOr(5, 29, "Colour depth"), this);
    group->setObjectName(QStringLiteral("grpBits"));
    auto* g = new QVBoxLayout(group);
    // Each radio's language section, index and fallback caption, in the order CheckedBits maps to
    // depths.
    const struct {
        const char* Name;
        int Section, Index;
        const char* Fallback;
    } radios[6] = {{"rb1bit", 5, 25, "1-bit"},   {"rb4bit", 5, 26, "4-bit"},   {"rb8bit", 5, 27, "8-bit"},
                   {"rb16bit", 5, 28, "16-bit"}, {"rb24bit", 1, 285, "24-bit"}, {"rb32bit", 1, 286, "32-bit"}};
    for (int i = 0; i < 6; ++i) {
        FRadios[i] = new QRadioButton(LangTextOr(radios[i].Section, radios[i].Index, radios[i].Fallback), group);
        FRadios[i]->setObjectName(QString::fromLatin1(radios[i].Name));
        g->addWidget(FRadios[i]);
    }
    // 24-bit is checked whatever depth the header already holds.
    FRadios[4]->setChecked(true);
    v->addWidget(group);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* btnSave = new QPushButton(LangTextOr(1, 47, "OK"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    auto* btnCancel = new QPushButton(LangTextOr(1, 48, "Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    v->addLayout(buttons);
    connect(btnSave, &QPushButton::clicked, this, [this] {
        // The depth is written only on OK.
        HeaderCell(FHeader, FileHeader::BmpBitsPerPixel)->SetValue(CheckedBits());
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TfrmBmpOption::CheckedBits() const {
    const int bits[5] = {1, 4, 8, 16, 24};
    for (int i = 0; i < 5; ++i)
        if (FRadios[i]->isChecked()) return bits[i];
    return 32;
}

// ---------------------------------------------------------------- asking

namespace {
// A damaged flag counts as not set.
bool Flag(const TCell* C) {
    // A missing cell counts as not set as well.
    try {
        return C && C->AsBool();
    } catch (const std::exception&) {
        return false;
    }
}
// Without a runner the dialog runs modally with exec.
int RunDialog(QDialog& Dialog, const TDialogRunner& Run) { return Run ? Run(Dialog) : Dialog.exec(); }
// The header is the first row of the file table; null when there is no table or it has no rows.
TRow* Header(TImageDraw& D) {
    TDataTable* t = D.FileDT();
    return t && t->ItemCount() > 0 ? t->Items(0) : nullptr;
}
bool ConfigFlag(int Cell) {
    // Row 1 must exist and be long enough, else the flag is off and nothing is read.
    if (!ConfigTable || ConfigTable->ItemCount() < 2 || ConfigTable->Items(1)->ItemCount() <= Cell) return false;
    return Flag(ConfigCell(1, Cell));
}
} // namespace

// A document without a header row saves without being asked. The configuration flag fixes level 9
// with no dialog, and the header's own "same options" flag keeps the stored level. Only then does
// the dialog open; its estimator reads the document through a const pointer. True only when OK was
// pressed.
bool AskJpegOptions(QWidget* Parent, TImageDraw& D, const TDialogRunner& Run) {
    TRow* header = Header(D);
    if (!header) return true;
    if (ConfigFlag(kConfigNoJpegOptionsCell)) {
        HeaderCell(*header, FileHeader::JpegQuality)->SetText(QStringLiteral("9"));
        return true;
    }
    if (Flag(HeaderCell(*header, kHeaderSameOptionsCell))) return true;
    const TImageDraw* doc = &D;
    TfrmJpgOption dlg(*header, [doc](int Quality) { return int64_t(doc->CalcJpgFileSize(Quality)); }, Parent);
    return RunDialog(dlg, Run) == QDialog::Accepted;
}

bool AskBmpOptions(QWidget* Parent, TImageDraw& D, bool Force, const TDialogRunner& Run) {
    TRow* header = Header(D);
    if (!header) return true;
    // Example: an 8-bit source saved without Force gets 8 written into the header and no dialog; a
    // new picture (depth below 1) always asks.
    if (Force || D.FSrcBmpBitsPixelPer < 1) {
        TfrmBmpOption dlg(*header, Parent);
        return RunDialog(dlg, Run) == QDialog::Accepted;
    }
    HeaderCell(*header, FileHeader::BmpBitsPerPixel)->SetValue(D.FSrcBmpBitsPixelPer);
    return true;
}

namespace {
// Empty until SetSaveOptionsAsker is called, and then AskSaveOptions lets every save go on.
TSaveOptionsAsker& AskerSlot() {
    static TSaveOptionsAsker asker;
    return asker;
}
} // namespace

void SetSaveOptionsAsker(TSaveOptionsAsker Asker) { AskerSlot() = std::move(Asker); }

bool AskSaveOptions(QWidget* Parent, TImageDraw& D, TImageFormat Format, bool Force) {
    const TSaveOptionsAsker& ask = AskerSlot();
    return !ask || ask(Parent, D, Format, Force);
}

bool AskSaveFormatOptions(QWidget* Parent, TImageDraw& D, TImageFormat Format, bool Force) {
    // Force matters only to BMP; the JPEG question has its own flags.
    if (Format == ifJpg) return AskJpegOptions(Parent, D);
    if (Format == ifBmp) return AskBmpOptions(Parent, D, Force);
    return true;
}

} // namespace varnoti
