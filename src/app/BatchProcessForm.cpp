/*
 * A modal dialog that applies the current picture's size and, as chosen, its watermark, objects,
 * effects and frames to every picture in a folder. Its settings live in one row of the config
 * table: the constructor fills the controls from it, path choices and Apply clicks write back at
 * once, and format and quality are stored on close. Start copies the document into FRecipe and the
 * file list, then runs a TBatchProcessor on FWorker; each result and the end are posted through
 * FResults to ResultArrived and Finished on the dialog's thread. Changed is called after each
 * visible change.
 */
#include "app/BatchProcessForm.h"

#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/Language.h"
#include "base/Numbers.h"
#include "document/ImageDraw.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace varnoti {

namespace {

// The language table section that holds this dialog's own texts.
constexpr int kSection = 3;

// The fallback is used when the language table has no text at that place.
QString Text(int Section, int Index, const char* Fallback) {
    const QString t = LangText(Section, Index);
    return t.isEmpty() ? QString::fromUtf8(Fallback) : t;
}

// Captions the language table has no row for: Chinese or English by the
// interface's language.
QString Caption(const char* Zh, const char* En) { return ZhEn(Zh, En); }

// Reports when a watched window is shown, moved or resized.
class TGeometryWatch : public QObject {
public:
    explicit TGeometryWatch(std::function<void()> F) : FChanged(std::move(F)) {}
    // The callback is deferred to the next turn of the event loop, so it sees the geometry after
    // Qt has handled the event; the event itself is passed on, not consumed.
    bool eventFilter(QObject* O, QEvent* E) override {
        if (E->type() == QEvent::Show || E->type() == QEvent::Move || E->type() == QEvent::Resize)
            QTimer::singleShot(0, this, FChanged);
        return QObject::eventFilter(O, E);
    }

private:
    std::function<void()> FChanged;
};

// "/a/b" becomes "/a/b/"; an empty path stays empty, so the emptiness checks in RefreshIdle still
// hold.
QString WithSlash(QString Path) {
    if (!Path.isEmpty() && !Path.endsWith(u'/')) Path += u'/';
    return Path;
}

// Whole seconds only: 3725000 ms gives "1:02:05" and 65000 ms gives "1:05".
QString TimeText(qint64 Ms) {
    const qint64 s = Ms / 1000;
    return s >= 3600 ? QStringLiteral("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'))
                     : QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

TfrmBatchProcess::TfrmBatchProcess(QWidget* Parent, TImageDraw& Doc, TDataTable& Config)
    : QDialog(Parent), FDoc(Doc), FConfig(Config) {
    setObjectName(QStringLiteral("frmBatchProcess"));
    // Parented to the dialog; the destructor closes it only after the worker has ended.
    FResults = new TPostBox(this);
    setWindowTitle(Caption("批处理", "Batch processing"));
    setModal(true);
    setMinimumWidth(560);
    FDT = std::make_unique<TDataTable>();

    auto* v = new QVBoxLayout(this);
    // Folders.
    auto* gbFolders = new QGroupBox(Caption("文件夹", "Folders"), this);
    gbFolders->setObjectName(QStringLiteral("gbFolders"));
    auto* g = new QGridLayout(gbFolders);
    editSourcePath = new QLineEdit(gbFolders);
    editSourcePath->setObjectName(QStringLiteral("editSourcePath"));
    editSourcePath->setReadOnly(true);
    editSourcePath->setMinimumWidth(360);
    btnSelectSourcePath =
        new QPushButton(LangTextOr(0, 30, "Choose the source folder") + QStringLiteral("..."), gbFolders);
    btnSelectSourcePath->setObjectName(QStringLiteral("btnSelectSourcePath"));
    lblTotalImages = new QLabel(gbFolders);
    lblTotalImages->setObjectName(QStringLiteral("lblTotalImages"));
    sbRefresh = new QToolButton(gbFolders);
    sbRefresh->setObjectName(QStringLiteral("sbRefresh"));
    sbRefresh->setText(Caption("刷新", "Refresh"));
    editOutputPath = new QLineEdit(gbFolders);
    editOutputPath->setObjectName(QStringLiteral("editOutputPath"));
    editOutputPath->setReadOnly(true);
    sbSelectOutputPath = new QToolButton(gbFolders);
    sbSelectOutputPath->setObjectName(QStringLiteral("sbSelectOutputPath"));
    sbSelectOutputPath->setText(LangTextOr(0, 31, "Choose the output folder") + QStringLiteral("..."));
    g->addWidget(editSourcePath, 0, 0);
    g->addWidget(btnSelectSourcePath, 0, 1);
    g->addWidget(lblTotalImages, 1, 0);
    g->addWidget(sbRefresh, 1, 1);
    g->addWidget(editOutputPath, 2, 0);
    g->addWidget(sbSelectOutputPath, 2, 1);
    v->addWidget(gbFolders);

    // Format.
    auto* gbFormat = new QGroupBox(Caption("输出格式", "Output format"), this);
    gbFormat->setObjectName(QStringLiteral("gbFormat"));
    auto* f = new QHBoxLayout(gbFormat);
    rbFormatJPG = new QRadioButton(QStringLiteral("JPG"), gbFormat);
    rbFormatJPG->setObjectName(QStringLiteral("rbFormatJPG"));
    rbFormatPNG = new QRadioButton(QStringLiteral("PNG"), gbFormat);
    rbFormatPNG->setObjectName(QStringLiteral("rbFormatPNG"));
    rbFormatBMP = new QRadioButton(QStringLiteral("BMP"), gbFormat);
    rbFormatBMP->setObjectName(QStringLiteral("rbFormatBMP"));
    lblOutputQuality = new QLabel(LangTextOr(1, 282, "Quality", true), gbFormat);
    lblOutputQuality->setObjectName(QStringLiteral("lblOutputQuality"));
    cbQuality = new QComboBox(gbFormat);
    cbQuality->setObjectName(QStringLiteral("cbQuality"));
    // Items "1".."10" sit at indexes 0..9, so quality 9 is index 8, the fallback used below.
    for (int q = 1; q <= 10; ++q) cbQuality->addItem(QString::number(q));
    chkRename = new QCheckBox(gbFormat);
    chkRename->setObjectName(QStringLiteral("chkRename"));
    // Created for its object name but hidden and never placed in a layout.
    chkRename->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{rbFormatJPG, rbFormatPNG, rbFormatBMP, lblOutputQuality, cbQuality})
        f->addWidget(w);
    f->addStretch(1);
    v->addWidget(gbFormat);

    // What to apply.
    auto* gbApply = new QGroupBox(Caption("应用", "Apply"), this);
    gbApply->setObjectName(QStringLiteral("gbApply"));
    auto* a = new QVBoxLayout(gbApply);
    // Each Apply box carries its BatchApply bit in the "tag" property; the constructor reads
    // stored bits through it and ApplyBoxClick and Start combine it back into the bits.
    auto box = [&](const char* name, const QString& caption, int tag) {
        auto* c = new QCheckBox(caption, gbApply);
        c->setObjectName(QString::fromLatin1(name));
        c->setProperty("tag", tag);
        a->addWidget(c);
        connect(c, &QCheckBox::clicked, this, [this, c] { ApplyBoxClick(c); });
        return c;
    };
    const QString count = QStringLiteral(" (%1)");
    // Without an action table there are no effects or frames, and those boxes start disabled.
    std::vector<TBatchAction> actions = FDoc.FActionDT ? BatchActionsOf(*FDoc.FActionDT) : std::vector<TBatchAction>();
    int effects = 0, frames = 0;
    // Actions of kind 1 count as effects; every other kind counts as a frame.
    for (const TBatchAction& act : actions) (act.Kind == 1 ? effects : frames)++;
    const int objects = FDoc.VectorObjectCount() + FDoc.BitmapObjectCount();
    chkApplyImageSize = box("chkApplyImageSize", LangTextOr(1, 85, "Image Size") + Caption("（必选）", " (required)"),
                            BatchApply::Size);
    chkApplyWatermark = box("chkApplyWatermark", Caption("水印", "Watermark"), BatchApply::Watermark);
    chkApplyObjects = box("chkApplyObjects", Caption("对象", "Objects") + count.arg(objects), BatchApply::Objects);
    chkApplyEffects = box("chkApplyEffects", LangTextOr(2, 31, "Effects") + count.arg(effects), BatchApply::Effects);
    chkApplyFrames = box("chkApplyFrames", LangTextOr(2, 33, "Frames") + count.arg(frames), BatchApply::Frames);
    lblApplyMemo = new QLabel(
        Caption("每张图像都将调整为当前图像的大小。", "Every picture takes the current picture's size."), gbApply);
    lblApplyMemo->setObjectName(QStringLiteral("lblApplyMemo"));
    lblApplyMemo->setWordWrap(true);
    a->addWidget(lblApplyMemo);
    v->addWidget(gbApply);

    // Progress.
    lblProcessingInfo = new QLabel(this);
    lblProcessingInfo->setObjectName(QStringLiteral("lblProcessingInfo"));
    lblCurrentFile = new QLabel(this);
    lblCurrentFile->setObjectName(QStringLiteral("lblCurrentFile"));
    lblTimeLeft = new QLabel(this);
    lblTimeLeft->setObjectName(QStringLiteral("lblTimeLeft"));
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 1);
    pbProgress->setValue(0);
    lbFailures = new QListWidget(this);
    lbFailures->setObjectName(QStringLiteral("lbFailures"));
    lbFailures->setMaximumHeight(80);
    lbFailures->hide();
    v->addWidget(lblProcessingInfo);
    v->addWidget(pbProgress);
    v->addWidget(lblCurrentFile);
    v->addWidget(lblTimeLeft);
    v->addWidget(lbFailures);

    auto* buttons = new QHBoxLayout();
    btnStartProcess = new QPushButton(Text(kSection, 70, "Start"), this);
    btnStartProcess->setObjectName(QStringLiteral("btnStartProcess"));
    btnStopProcess = new QPushButton(Caption("停止", "Stop"), this);
    btnStopProcess->setObjectName(QStringLiteral("btnStopProcess"));
    btnStopProcess->setEnabled(false);
    btnCancel = new QPushButton(LangTextOr(1, 169, "Close"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btnStartProcess);
    buttons->addWidget(btnStopProcess);
    buttons->addWidget(btnCancel);
    v->addLayout(buttons);

    // Fill from the settings without storing anything.
    FPending = true;
    editSourcePath->setText(UnescapeTableText(RowText(BatchCell::SourcePath)));
    editOutputPath->setText(UnescapeTableText(RowText(BatchCell::OutputPath)));
    bool ok = false;
    const int format = RowText(BatchCell::Format).toInt(&ok);
    (format == 1 ? rbFormatPNG : format == 2 ? rbFormatBMP : rbFormatJPG)->setChecked(true);
    const QString bitsText = RowText(BatchCell::Apply);
    // An empty Apply cell means every part; a cell that is not a number gives 0 and so none of the
    // optional parts.
    const int bits = bitsText.isEmpty() ? BatchApply::All : bitsText.toInt();
    const TRow* wmRow = FConfig.ItemCount() > BatchCell::WatermarkRow ? FConfig.Items(BatchCell::WatermarkRow) : nullptr;
    // The watermark can only be applied when the config's watermark row exists and its first cell
    // is on.
    const bool watermarkOn = wmRow && RowBool(*wmRow, 0);
    chkApplyImageSize->setChecked(true);
    const struct {
        QCheckBox* Box;
        bool Enabled;
    } boxes[] = {{chkApplyWatermark, watermarkOn}, {chkApplyObjects, objects > 0}, {chkApplyEffects, effects > 0},
                 {chkApplyFrames, frames > 0}};
    for (const auto& b : boxes) {
        b.Box->setEnabled(b.Enabled);
        // A box is ticked only when it is enabled and its bit is set, e.g. effects present but
        // their bit cleared leaves Effects enabled and unticked.
        b.Box->setChecked(b.Enabled && (bits & b.Box->property("tag").toInt()));
    }
    const QString quality = RowText(BatchCell::Quality);
    const int qi = cbQuality->findText(quality.isEmpty() ? QStringLiteral("9") : quality);
    // A stored quality that is not in the list also falls back to index 8, i.e. "9".
    cbQuality->setCurrentIndex(qi >= 0 ? qi : 8);
    FPending = false;

    connect(btnSelectSourcePath, &QPushButton::clicked, this, [this] {
        // ChooseFolder can be replaced; an empty answer, as on cancel, changes nothing.
        const QString p = ChooseFolder ? ChooseFolder(true) : QString();
        if (!p.isEmpty()) SetSourcePath(p);
    });
    connect(sbSelectOutputPath, &QToolButton::clicked, this, [this] {
        const QString p = ChooseFolder ? ChooseFolder(false) : QString();
        if (!p.isEmpty()) SetOutputPath(p);
    });
    connect(sbRefresh, &QToolButton::clicked, this, [this] { FillList(); });
    for (QRadioButton* r : {rbFormatJPG, rbFormatPNG, rbFormatBMP})
        connect(r, &QRadioButton::toggled, this, [this] { RefreshIdle(); });
    connect(btnStartProcess, &QPushButton::clicked, this, &TfrmBatchProcess::btnStartProcessClick);
    connect(btnStopProcess, &QPushButton::clicked, this, &TfrmBatchProcess::btnStopProcessClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { close(); });

    AskSameFolder = [this] {
        return QMessageBox::question(this, ProductTitle, LangText(kSection, 80), QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    ChooseFolder = [this](bool Source) {
        QFileDialog fd(this, Text(0, Source ? 30 : 31, Source ? "Choose the source folder" : "Choose the output folder"),
                       Source ? editSourcePath->text() : editOutputPath->text());
        fd.setObjectName(QStringLiteral("dlgChooseFolder"));
        fd.setFileMode(QFileDialog::Directory);
        fd.setOption(QFileDialog::ShowDirsOnly);
        // The watch lives on the stack for the dialog's exec; as the context of its queued calls,
        // any call still pending when it is destroyed is dropped.
        TGeometryWatch watch([this] {
            if (Changed) Changed();
        });
        fd.installEventFilter(&watch);
        return fd.exec() == QDialog::Accepted ? fd.selectedFiles().value(0) : QString();
    };
    // ShowSummary can be replaced; this default shows the text without blocking.
    ShowSummary = [this](const QString& S) {
        // Window-modal and not waited for: the dialog's buttons are already
        // back to idle behind it.
        auto* box = new QMessageBox(QMessageBox::Information, ProductTitle, S, QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("msgBatchSummary"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        connect(box, &QDialog::finished, this, [this] {
            if (Changed) Changed();
        });
        box->open();
        // Also reported once the box has been shown and placed.
        QTimer::singleShot(0, this, [this] {
            if (Changed) Changed();
        });
    };

    // Runs after the callbacks are set, so the first RefreshIdle can already tell Changed.
    FillList();
}

TfrmBatchProcess::~TfrmBatchProcess() {
    // The stop flag is raised before joining so the processor can end early; FResults is closed
    // only once the worker is gone.
    FStopFlag = true;
    if (FWorker.joinable()) FWorker.join();
    FResults->Close();
}

QString TfrmBatchProcess::RowText(int Cell) const {
    // Without the settings row every cell reads empty, and callers fall back to their defaults.
    if (FConfig.ItemCount() <= BatchCell::Row) return {};
    return varnoti::RowText(*FConfig.Items(BatchCell::Row), Cell);
}

void TfrmBatchProcess::SetRowText(int Cell, const QString& Text) {
    while (FConfig.ItemCount() <= BatchCell::Row) FConfig.AddItem(new TRow(), false);
    varnoti::SetRowText(*FConfig.Items(BatchCell::Row), Cell, Text);
}

void TfrmBatchProcess::SetSourcePath(const QString& Path) {
    editSourcePath->setText(WithSlash(Path));
    // The shown path keeps its trailing slash; the stored cell holds its escaped form.
    SetRowText(BatchCell::SourcePath, EscapeTableText(editSourcePath->text()));
    FillList();
}

void TfrmBatchProcess::SetOutputPath(const QString& Path) {
    editOutputPath->setText(WithSlash(Path));
    SetRowText(BatchCell::OutputPath, EscapeTableText(editOutputPath->text()));
    RefreshIdle();
}

void TfrmBatchProcess::FillList() {
    FDT->Clear();
    FItems.clear();
    const QString dir = editSourcePath->text();
    // The folder name is encoded to the local 8-bit form for the listing; a missing or non-folder
    // path leaves the list empty. Each list row holds the escaped decoded name between an empty
    // first cell and four "0" cells.
    if (!dir.isEmpty() && QFileInfo(dir).isDir()) FItems = ListBatchFiles(QFile::encodeName(dir));
    for (const TBatchItem& item : FItems) {
        auto row = std::make_unique<TRow>();
        row->Init(QStringList{QString(), EscapeTableText(QFile::decodeName(item.Name)), QStringLiteral("0"),
                              QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
        FDT->AddItem(row.release(), false);
    }
    lblTotalImages->setText(Text(kSection, 52, "Pictures found") + QStringLiteral(": ") + QString::number(FDT->ItemCount()));
    RefreshIdle();
}

void TfrmBatchProcess::RefreshIdle() {
    const bool jpg = rbFormatJPG->isChecked();
    cbQuality->setVisible(jpg);
    lblOutputQuality->setVisible(jpg);
    // Start is enabled only when idle, with both folders chosen and at least one picture found.
    btnStartProcess->setEnabled(!FRunning && !editSourcePath->text().isEmpty() && !editOutputPath->text().isEmpty() &&
                                FDT->ItemCount() > 0);
    // Called after every list, path and format change, so the editor sees each new idle state.
    if (Changed) Changed();
}

void TfrmBatchProcess::showEvent(QShowEvent* E) {
    QDialog::showEvent(E);
    // Once laid out and placed.
    QTimer::singleShot(0, this, [this] {
        if (Changed) Changed();
    });
}

void TfrmBatchProcess::moveEvent(QMoveEvent* E) {
    QDialog::moveEvent(E);
    if (Changed) Changed();
}

void TfrmBatchProcess::resizeEvent(QResizeEvent* E) {
    QDialog::resizeEvent(E);
    if (Changed) Changed();
}

void TfrmBatchProcess::ApplyBoxClick(QCheckBox* Box) {
    if (FPending) return;
    if (Box == chkApplyImageSize) {
        // The size box cannot be unticked: a click puts it back and stores nothing.
        Box->setChecked(true);
        return;
    }
    const int tag = Box->property("tag").toInt();
    const QString text = RowText(BatchCell::Apply);
    // The same default as the constructor: with an empty cell, unticking Effects stores All
    // without the Effects bit.
    int bits = text.isEmpty() ? BatchApply::All : text.toInt();
    bits = Box->isChecked() ? (bits | tag) : (bits & ~tag);
    SetRowText(BatchCell::Apply, QString::number(bits));
}

void TfrmBatchProcess::btnStartProcessClick() {
    if (FRunning) return;
    // The folder is scanned again so the batch uses its current contents.
    FillList();
    if (FItems.empty()) return;
    const QString source = editSourcePath->text();
    const QString output = editOutputPath->text();
    if (output.isEmpty()) return;
    // Canonical paths catch links and relative forms of one folder; the cleaned text catches paths
    // that canonicalFilePath cannot resolve, such as an output folder not yet made.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(output).canonicalFilePath() ||
        QDir::cleanPath(source) == QDir::cleanPath(output)) {
        // Without AskSameFolder writing into the source folder is refused.
        if (!AskSameFolder || !AskSameFolder()) return;
    }
    if (!QDir().mkpath(output)) {
        QMessageBox::warning(
            this, ProductTitle,
            Caption("无法创建输出文件夹“%1”。", "The output folder \"%1\" cannot be made.").arg(output));
        return;
    }

    // Size is always applied; a disabled box never adds its bit.
    int apply = BatchApply::Size;
    for (QCheckBox* c : {chkApplyWatermark, chkApplyObjects, chkApplyEffects, chkApplyFrames})
        if (c->isEnabled() && c->isChecked()) apply |= c->property("tag").toInt();
    TBatchOptions options;
    options.Format = rbFormatPNG->isChecked() ? ifPng : rbFormatBMP->isChecked() ? ifBmp : ifJpg;
    options.Quality = cbQuality->currentText().toInt();
    options.Apply = apply;
    options.Jobs = Jobs;
    options.OutDir = QFile::encodeName(output);
    // The document is read here, on its own thread; the worker sees only the copy.
    FRecipe = std::make_unique<TBatchRecipe>(BatchRecipeOf(FDoc, FDoc.FActionDT, chkApplyWatermark->isEnabled()));

    FRunning = true;
    FStoped = false;
    // FStoped and FStopFlag are cleared so a stop from an earlier run does not end this one.
    FStopFlag = false;
    FDone = 0;
    FSummaryText.clear();
    lbFailures->clear();
    lbFailures->hide();
    const int total = static_cast<int>(FItems.size());
    lblProcessingInfo->setText(Text(kSection, 69, "Processing") + QStringLiteral("      0 / ") + QString::number(total));
    lblCurrentFile->setText(PrintableName(FItems.front().Name));
    lblTimeLeft->clear();
    pbProgress->setRange(0, total);
    pbProgress->setValue(0);
    btnStopProcess->setEnabled(true);
    btnStartProcess->setEnabled(false);
    btnCancel->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FClock.start();

    // The worker gets its own copy, so a FillList on the dialog's thread cannot change the list it
    // walks.
    std::vector<TBatchItem> items = FItems;
    // Capturing this holds because the destructor and Finished join the worker before the dialog
    // goes away.
    FWorker = std::thread([this, items = std::move(items), options, hooks = Hooks] {
        TBatchProcessor processor(*FRecipe, options, hooks);
        const TBatchSummary s = processor.Run(
            items,
            [this](int Index, const TBatchResult& R) {
                // Runs on the worker thread; the result is copied into the posted call and handled
                // on the dialog's thread.
                FResults->Post([this, Index, R] { ResultArrived(Index, R); });
            },
            &FStopFlag);
        // Posted after Run returns, so Finished arrives after every result.
        FResults->Post([this, s] { Finished(s); });
    });
}

void TfrmBatchProcess::ResultArrived(int Index, const TBatchResult& Result) {
    // FDone counts arrivals and drives the bar, while the label shows the position of the file
    // just reported.
    ++FDone;
    const int total = static_cast<int>(FItems.size());
    pbProgress->setValue(FDone);
    lblProcessingInfo->setText(Text(kSection, 69, "Processing") + QStringLiteral("      ") + QString::number(Index + 1) +
                               QStringLiteral(" / ") + QString::number(total));
    if (Changed) Changed();
    if (Index + 1 < total) lblCurrentFile->setText(PrintableName(FItems[static_cast<size_t>(Index) + 1].Name));
    const qint64 elapsed = FClock.elapsed();
    // Time left is elapsed times remaining over done: 10 s after 2 of 6 pictures gives 20 s, shown
    // "0:20". Nothing is shown after the last one.
    if (FDone > 0 && FDone < total)
        lblTimeLeft->setText(QStringLiteral("%1 %2").arg(Caption("剩余时间：", "Time left:"),
                                                         TimeText(elapsed * (total - FDone) / FDone)));
    if (!Result.Ok) {
        lbFailures->show();
        // Only the part after the last slash is listed, followed by the error text.
        lbFailures->addItem(QStringLiteral("%1: %2").arg(PrintableName(Result.Source.mid(Result.Source.lastIndexOf('/') + 1)),
                                                         Result.Error));
    }
}

void TfrmBatchProcess::Finished(const TBatchSummary& Summary) {
    // Finished is the worker's last post, so this join returns once the thread ends.
    if (FWorker.joinable()) FWorker.join();
    FRecipe.reset();
    FRunning = false;
    FLastSummary = Summary;
    btnStopProcess->setEnabled(false);
    btnCancel->setEnabled(true);
    QApplication::restoreOverrideCursor();
    lblCurrentFile->clear();
    lblTimeLeft->clear();
    RefreshIdle();
    // A batch the user stopped ends without a summary.
    if (!FStoped) {
        lblProcessingInfo->clear();
        // Done is Total minus Failed.
        FSummaryText = Text(kSection, 81, "Batch processing has finished.") + u'\n' + Text(kSection, 82, "Pictures") +
                       QStringLiteral(": ") + QString::number(Summary.Total) + u'\n' + Text(kSection, 83, "Done") +
                       QStringLiteral(": ") + QString::number(Summary.Total - Summary.Failed) + u'\n' +
                       Text(kSection, 84, "Failed") + QStringLiteral(": ") + QString::number(Summary.Failed);
        if (ShowSummary) ShowSummary(FSummaryText);
    }
    if (OnFinished) OnFinished();
}

void TfrmBatchProcess::btnStopProcessClick() {
    if (!FRunning) return;
    // FStoped remembers the user's stop for Finished; FStopFlag is what the worker polls.
    FStoped = true;
    FStopFlag = true;
    btnStopProcess->setEnabled(false);
}

void TfrmBatchProcess::StoreSettings() {
    // The same numbers the constructor reads: 0 JPG, 1 PNG, 2 BMP.
    SetRowText(BatchCell::Format, QString::number(rbFormatPNG->isChecked() ? 1 : rbFormatBMP->isChecked() ? 2 : 0));
    SetRowText(BatchCell::Quality, cbQuality->currentText());
}

void TfrmBatchProcess::closeEvent(QCloseEvent* E) {
    // Closing is refused while a batch runs, so the worker is only ever joined when idle.
    if (FRunning) {
        E->ignore();
        return;
    }
    StoreSettings();
    QDialog::closeEvent(E);
}

void TfrmBatchProcess::reject() {
    if (FRunning) return; // Escape does not leave a running batch
    StoreSettings();
    QDialog::reject();
}

void InstallBatchProcessCommand(TfrmImageEditor& W) {
    // Without the "sbMore" button no command is added.
    auto* more = W.findChild<QToolButton*>(QStringLiteral("sbMore"));
    if (!more) return;
    QMenu* m = more->menu();
    // A menu is made when the button has none, and the button opens it on press.
    if (!m) {
        m = new QMenu(more);
        m->setObjectName(QStringLiteral("pmMore"));
        more->setMenu(m);
        more->setPopupMode(QToolButton::InstantPopup);
    }
    more->setEnabled(true);
    QAction* a = m->addAction(Caption("批处理...", "Batch processing..."));
    a->setObjectName(QStringLiteral("muBatchProcess"));
    TfrmImageEditor* win = &W;
    QObject::connect(a, &QAction::triggered, win, [win] {
        TImageDraw* d = win->Document();
        // Needs an open document and the global config table; otherwise the command does nothing.
        if (!d || !ConfigTable) return;
        // The dialog lives on the stack for exec, and its Changed refreshes the editor window on
        // each change.
        TfrmBatchProcess dlg(win, *d, *ConfigTable);
        dlg.Changed = [win] { win->RefreshIdle(); };
        dlg.exec();
        win->RefreshIdle();
    });
}

} // namespace varnoti
