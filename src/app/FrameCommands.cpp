// The window's frame and watermark commands.

#include "app/FrameCommands.h"
#include "app/LongWork.h"

#include "app/DialogPlaces.h"
#include "app/EffectCommands.h"
#include "app/Global.h"
#include "app/Language.h"
#include "app/WindowTexts.h"
#include "document/Frames.h"
#include "document/ImageDraw.h"
#include "document/Watermark.h"
#include "effects/MediaCatalog.h"
#include "effects/ui/FrameCatalogPanel.h"
#include "effects/ui/FrameDialogs.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>

#include <memory>

namespace varnoti {

namespace {

// Language 0 selects the Chinese texts and catalogue captions throughout this file.
bool Chinese() { return CurrentLanguage == 0; }


TRow* ConfigRow(int Index) {
    // Null when there is no configuration or it has fewer than Index+1 rows, so the settings hooks
    // below may yield null.
    return ConfigTable && ConfigTable->ItemCount() > Index ? ConfigTable->Items(Index) : nullptr;
}

} // namespace

TFrameCommands::TFrameCommands(QMainWindow* Window, const QString& MediaDir)
    : QObject(Window), FWindow(Window), FMediaDir(MediaDir) {
    setObjectName(QStringLiteral("FrameCommands"));
    // Default hooks; each one is a public member that can be replaced, for example so that
    // ExecDialog need not run a modal loop.
    ShowMessage = [this](const QString& T) { QMessageBox::information(FWindow, ProductTitle, T); };
    ExecDialog = [](QDialog& D) { return D.exec(); };
    FrameSettings = [] { return ConfigRow(5); };
    WatermarkSettings = [] { return ConfigRow(3); };
}

TFrameCommands::~TFrameCommands() {
    // FDock is a QPointer, so it is already null if the window destroyed the dock first.
    delete FDock;
    FDock = nullptr;
    FPanel = nullptr;
}

TDataTable& TFrameCommands::Catalog() {
    // Built on first use with ten properties; LoadTab adds the frame rows one tab at a time.
    if (!FCatalog) {
        FCatalog = std::make_unique<TDataTable>();
        FCatalog->SetPropCount(10);
        FCatalog->Props(0)->SetText(QString::fromUtf8("填充.描边.图案.边饰"));
        FCatalog->Props(2)->SetText(QStringLiteral(" Pad . Band.Pattern. Edge"));
        FCatalog->Props(9)->SetAsBool(true);
    }
    return *FCatalog;
}

bool TFrameCommands::LoadTab(int Tab) {
    if (Tab < 0 || Tab > 3) return false;
    int& state = FTabState[size_t(Tab)];
    // Each tab's file is read at most once: a failed read is cached as -1 and never retried.
    if (state == 0) state = LoadFrameCatalog(Catalog(), FrameCatalogFileName(FMediaDir, Tab), Tab) ? 1 : -1;
    return state == 1;
}

void TFrameCommands::EnsureDock() {
    if (FDock || !FWindow) return;
    FDock = new QDockWidget(ZhEn("边框", "Frames"), FWindow);
    FDock->setObjectName(QStringLiteral("dockFrames"));
    // The panel pulls its rows through LoadTab and reports clicks to ChooseFrame; the dock starts
    // hidden.
    FPanel = new TFrameCatalogPanel(FDock, &Catalog(), Chinese());
    FPanel->LoadTab = [this](int Tab) { return LoadTab(Tab); };
    FPanel->OnChoose = [this](int Row) { ChooseFrame(Row); };
    FDock->setWidget(FPanel);
    FWindow->addDockWidget(Qt::RightDockWidgetArea, FDock);
    FDock->hide();
}

void TFrameCommands::ToggleCatalogue() {
    EnsureDock();
    if (!FDock) return;
    FDock->setVisible(!FDock->isVisible());
    // Reopens at the tab stored in catalogue property 8, or tab 0 when it is unset.
    if (FDock->isVisible()) FPanel->ShowTab(CellInt(Catalog().Props(8), 0));
}

void TFrameCommands::AddMenuItems(QMenu* Menu) {
    if (!Menu) return;
    QAction* f = Menu->addAction(WindowCaptionOr("muFrames", "Frames..."));
    f->setObjectName(QStringLiteral("muFrames"));
    connect(f, &QAction::triggered, this, &TFrameCommands::ToggleCatalogue);
    QAction* w = Menu->addAction(WindowCaptionOr("muWatermark", "Watermark..."));
    w->setObjectName(QStringLiteral("muWatermark"));
    connect(w, &QAction::triggered, this, [this] { Watermark(); });
}

void TFrameCommands::Done() {
    if (TImageDraw* d = Document ? Document() : nullptr) d->Draw();
    if (Changed) Changed();
}

bool TFrameCommands::ChooseFrame(int Row) {
    TImageDraw* d = Document ? Document() : nullptr;
    if (!d || Row < 0 || Row >= Catalog().ItemCount()) return false;
    const TRow& r = *Catalog().Items(Row);
    // Column 1 is the catalogue tab and column 5 the mode. Tab 3 frames need their picture as a
    // mask and tab 2 frames need their band table; a missing one stops here with a message.
    const int tab = RowInt(r, 1);
    const int mode = RowInt(r, 5);
    const TBitmap32* mask = tab == 3 ? MediaPicture(r) : nullptr;
    TDataTable* bands = tab == 2 ? MediaBands(r) : nullptr;
    if ((tab == 3 && !mask) || (tab == 2 && !bands)) {
        if (ShowMessage) ShowMessage(ZhEn("这个边框的图片无法读取。", "This frame's picture could not be read."));
        return false;
    }
    return RunFrameDialog(tab, mode, mask, bands, RowText(r, Chinese() ? 2 : 4));
}

bool TFrameCommands::RunFrameDialog(int Type, int Mode, const TBitmap32* Mask, TDataTable* Bands,
                                    const QString& Title) {
    TImageDraw* d = Document ? Document() : nullptr;
    if (!d) return false;
    // Any crop shape is removed before the dialog opens, with its own undo step.
    if (d->DeleteCropShape()) d->SaveUndo();
    TFrames frames(*d);
    frames.FChinese = Chinese();
    frames.FFrameSmall = OnePictureSelected(*d);
    frames.FFrameType = Type;
    frames.FFrameMode = Mode;
    if (Mask) frames.FFrameMaskBmp = *Mask;
    TPreviewBusy previewBusy(FWindow, LangTextOr(3, 69, "Processing"));
    TfrmImageFrames dialog(FWindow, d, &frames, Title, FrameSettings ? FrameSettings() : nullptr, Bands);
    previewBusy.Bind(dialog.Cycle());
    // Where it was last closed in this run; the first time over the right
    // part of the picture.
    if (FDialogPosition) dialog.move(*FDialogPosition);
    else if (const auto first = FirstDialogPlace(FWindow, FramesDialogFromRight, EffectDialogBelow))
        dialog.move(*first);
    // FrameBegin is paired with exactly one FrameEnd: an exception from the dialog ends the frame
    // unapplied and is passed on.
    frames.FrameBegin();
    int result = QDialog::Rejected;
    try {
        result = ExecDialog ? ExecDialog(dialog) : dialog.exec();
    } catch (...) {
        frames.FrameEnd(false);
        throw;
    }
    previewBusy.Release(dialog.Cycle());
    // Only a dialog that was actually shown sets the position, so a replaced ExecDialog leaves the
    // position unchanged.
    if (dialog.WasShown()) FDialogPosition = dialog.pos();
    // A refusal counts only when the dialog was accepted. FrameEnd still receives true, the reason
    // is shown, and false is returned.
    const bool refused = !frames.LastRefusal().isEmpty() && result == QDialog::Accepted;
    const TBusyScope busy(FWindow, LangTextOr(3, 69, "Processing"),
                          static_cast<long long>(d->Width()) * d->Height() >= kBusyScopePixels);
    frames.FrameEnd(result == QDialog::Accepted);
    if (refused && ShowMessage) ShowMessage(frames.LastRefusal());
    Done();
    return result == QDialog::Accepted && !refused;
}

bool TFrameCommands::Watermark() {
    TImageDraw* d = Document ? Document() : nullptr;
    // The dialog runs even without a document and stores its settings in the row. Only an accepted
    // dialog with a document adds the watermark, whose settings are read back from that row.
    TRow* row = WatermarkSettings ? WatermarkSettings() : nullptr;
    TfrmImageWatermark dialog(FWindow, row, Chinese());
    if (ShowMessage) dialog.ShowMessage = ShowMessage;
    const int result = ExecDialog ? ExecDialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted || !d) return false;
    QString why;
    const bool ok = AddWatermark(*d, ReadWatermarkSettings(row), &why);
    if (!ok && ShowMessage) ShowMessage(why);
    // The bitmap is reinitialised and redrawn whether or not the watermark was added.
    d->InitBitmap();
    Done();
    return ok;
}

} // namespace varnoti
