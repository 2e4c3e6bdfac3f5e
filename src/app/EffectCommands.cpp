// The window's effect commands and the catalogue panel beside the picture.

#include "app/EffectCommands.h"
#include "app/Language.h"
#include "app/WindowTexts.h"

#include "app/DialogPlaces.h"
#include "app/Global.h"
#include "app/LongWork.h"
#include "document/PixelWork.h"
#include "document/ImageDraw.h"
#include "effects/EffectCatalog.h"
#include "effects/ui/EffectCatalogPanel.h"
#include "effects/ui/EffectDialogs.h"
#include "effects/ui/TransformDialog.h"
#include "objects/ImageSelection.h"
#include "tables/RowCells.h"

#include <QAction>
#include <QDockWidget>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>

namespace varnoti {

namespace {

// True when CurrentLanguage is 0; it picks the Chinese catalogue names and the panel's language.
bool Chinese() { return CurrentLanguage == 0; }

// Width times height is computed in long long so a large picture cannot overflow int; at or above
// kBusyScopePixels the busy scopes show their indicator.
bool LargePicture(const TImageDraw& D) { return static_cast<long long>(D.Width()) * D.Height() >= kBusyScopePixels; }


} // namespace

TEffectCommands::TEffectCommands(QMainWindow* Window, const QString& MediaDir)
    : QObject(Window), FWindow(Window), FMediaDir(MediaDir) {
    setObjectName(QStringLiteral("EffectCommands"));
    // Default hooks; tests and callers may replace any of them after construction.
    AskLargePicture = [this](qint64 Pixels) {
        return QMessageBox::question(FWindow, ProductTitle,
                                     ZhEn("图片有 %1 像素，处理可能需要较长时间。继续吗？",
                                          "The picture has %1 pixels; the effect may take a while. Continue?")
                                         .arg(QLocale().toString(Pixels))) == QMessageBox::Yes;
    };
    ShowMessage = [this](const QString& T) { QMessageBox::information(FWindow, ProductTitle, T); };
    ExecDialog = [](QDialog& D) { return D.exec(); };
    // Gives row 2 only when the table exists and has at least three rows; otherwise null, and the
    // dialogs remember no values.
    Settings = []() -> TRow* {
        return ConfigTable && ConfigTable->ItemCount() > 2 ? ConfigTable->Items(2) : nullptr;
    };
}

TDataTable& TEffectCommands::Catalog() {
    // The catalogue is loaded once, on the first call; later calls return the same table.
    if (!FCatalog) {
        FCatalog = std::make_unique<TDataTable>();
        LoadEffectCatalogue(*FCatalog, FMediaDir);
    }
    return *FCatalog;
}

void TEffectCommands::EnsureDock() {
    // Without a window no dock is ever made, so callers must check FDock afterwards. The dock
    // starts hidden and shows only through ToggleCatalogue.
    if (FDock || !FWindow) return;
    FDock = new QDockWidget(ZhEn("特效", "Effects"), FWindow);
    FDock->setObjectName(QStringLiteral("dockEffects"));
    FPanel = new TEffectCatalogPanel(FDock, &Catalog(), Chinese());
    FDock->setWidget(FPanel);
    FWindow->addDockWidget(Qt::RightDockWidgetArea, FDock);
    FDock->hide();
    FPanel->OnChoose = [this](int Row) { ChooseEffect(Row); };
}

TEffectCommands::~TEffectCommands() {
    // The panel's thread stops before the table it was given goes.
    delete FDock;
    FDock = nullptr;
    FPanel = nullptr;
}

void TEffectCommands::ToggleCatalogue() {
    EnsureDock();
    // EnsureDock makes nothing when there is no window.
    if (!FDock) return;
    FDock->setVisible(!FDock->isVisible());
    if (FDock->isVisible()) RefreshThumbnails();
}

void TEffectCommands::RefreshThumbnails() {
    TImageDraw* d = Document ? Document() : nullptr;
    // Thumbnails are made only while the dock is visible and a document exists, from its source
    // bitmap.
    if (FPanel && FDock && FDock->isVisible() && d) FPanel->SetPicture(d->FSrcBmp);
}

void TEffectCommands::AddMenuItems(QMenu* Menu) {
    if (!Menu) return;
    // Each action gets its caption from the window texts, with English as the fallback, and keeps
    // the menu name as its object name.
    auto item = [&](const char* Name, const char* English, std::function<void()> Fn) {
        QAction* a = Menu->addAction(WindowCaptionOr(Name, English));
        a->setObjectName(QString::fromLatin1(Name));
        connect(a, &QAction::triggered, this, std::move(Fn));
    };
    item("muColorAdjust", "Color Adjustment...", [this] { ColorAdjust(); });
    item("muGrayscale", "Grayscale", [this] { ApplyAtOnce(emGrayscale); });
    item("muInvert", "Invert", [this] { ApplyAtOnce(emInvert); });
}

void TEffectCommands::FinishPendingEdit(TImageDraw& D) {
    // A pending crop shape is removed first; only when one was removed is an undo step saved.
    if (D.DeleteCropShape()) D.SaveUndo();
}

bool TEffectCommands::SelectionUsable(TImageDraw& D) {
    // With no selection the whole picture is worked on. A selection counts only if its region
    // rectangle overlaps the picture's bounds; otherwise the user is told and nothing runs.
    if (!D.SelectionExists()) return true;
    const TImgSelection* sel = D.Selection();
    if (sel && sel->RegionRect().intersects(D.FSrcBmp.BoundsRect())) return true;
    if (ShowMessage) ShowMessage(ZhEn("选区不在图片内，无法处理。", "The selection lies outside the picture."));
    return false;
}

void TEffectCommands::Done() {
    // Redraws, refreshes the thumbnails, then lets the window update its buttons and status.
    if (TImageDraw* d = Document ? Document() : nullptr) d->Draw();
    RefreshThumbnails();
    if (Changed) Changed();
}

bool TEffectCommands::ApplyAtOnce(TEffectMode Mode) {
    TImageDraw* d = Document ? Document() : nullptr;
    if (!d) return false;
    FinishPendingEdit(*d);
    // With exactly one picture object selected, the effect works on that object and the selection
    // check is skipped.
    d->FEffectSmall = OnePictureSelected(*d);
    if (!d->FEffectSmall && !SelectionUsable(*d)) return false;
    // The mode must be set before EffectBegin and is reset to emNone after EffectEnd, so no effect
    // stays marked as running.
    d->FEffectMode = Mode;
    d->EffectBegin();
    {
        // The filter runs on a worker while the window paints, with the
        // filter random numbers the UI thread would have drawn.
        const TPixelWorkScope onWorker(LongWorkRunner(FWindow, LangTextOr(3, 69, "Processing")));
        // The busy scope ends before EffectEnd, so only the filter runs on the worker.
        d->EffectDo(0, false);
    }
    // Keeping the result (its undo step) and composing stay on the UI thread.
    const TBusyScope busy(FWindow, LangTextOr(3, 69, "Processing"), LargePicture(*d));
    d->EffectEnd(true);
    d->FEffectMode = emNone;
    Done();
    return true;
}

bool TEffectCommands::ColorAdjust() {
    TImageDraw* d = Document ? Document() : nullptr;
    if (!d) return false;
    FinishPendingEdit(*d);
    d->FEffectSmall = OnePictureSelected(*d);
    if (!d->FEffectSmall && !SelectionUsable(*d)) return false;
    // The colour-adjustment dialog gets an empty title.
    return RunEffectDialog(emColorAdjust, QString());
}

bool TEffectCommands::Transform() {
    TImageDraw* d = Document ? Document() : nullptr;
    if (!d) return false;
    FinishPendingEdit(*d);
    // The transform works on the whole picture, never on a picture object.
    d->FEffectSmall = false;
    return RunEffectDialog(emTransform, LangTextOr(kWindowTextSection, 276, "Transform"));
}

bool TEffectCommands::ChooseEffect(int Row) {
    TImageDraw* d = Document ? Document() : nullptr;
    // Out-of-range rows, on either side, are refused before the catalogue row is read.
    if (!d || Row < 0 || Row >= Catalog().ItemCount()) return false;
    const TRow& r = *Catalog().Items(Row);
    const auto mode = static_cast<TEffectMode>(RowInt(r, CatCell::Mode));
    // A mode with no dialog kind does nothing and touches no pending edit.
    if (EffectDialogOf(mode) == TEffectDialogKind::None) return false;
    FinishPendingEdit(*d);
    d->FEffectSmall = OnePictureSelected(*d);
    // Only modes from emBlur to emRotate require a usable selection.
    if (mode >= emBlur && mode <= emRotate && !d->FEffectSmall && !SelectionUsable(*d)) return false;
    if (EffectDialogOf(mode) == TEffectDialogKind::Immediate) return ApplyAtOnce(mode);
    if (!d->FEffectSmall && EffectAsksForLargePictures(mode)) {
        // The count is the selection's rectangle clipped to the picture, else the whole picture: a
        // 4000 by 3000 picture gives 12,000,000. The user is asked only above LargeEffectPixels
        // and only when the hook is set; a No returns false.
        qint64 pixels = static_cast<qint64>(d->FSrcBmp.Width()) * d->FSrcBmp.Height();
        if (d->SelectionExists())
            if (const TImgSelection* sel = d->Selection()) {
                const QRect s = sel->RegionRect() & d->FSrcBmp.BoundsRect();
                pixels = static_cast<qint64>(s.width()) * s.height();
            }
        if (pixels > LargeEffectPixels && AskLargePicture && !AskLargePicture(pixels)) return false;
    }
    const TBitmap32* texture = EffectRowTexture(r);
    // The row's texture, or an empty bitmap, serves as the effect's mask only while its dialog
    // runs; it is cleared afterwards whatever the result.
    d->FEffectMaskBmp = texture ? *texture : TBitmap32();
    const bool applied = RunEffectDialog(mode, RowText(r, Chinese() ? CatCell::NameZh : CatCell::NameEn));
    d->FEffectMaskBmp = TBitmap32();
    return applied;
}

bool TEffectCommands::RunEffectDialog(TEffectMode Mode, const QString& Title) {
    TImageDraw* d = Document ? Document() : nullptr;
    if (!d) return false;
    TRow* settings = Settings ? Settings() : nullptr;
    QWidget* parent = FWindow;
    TPreviewBusy previewBusy(FWindow, LangTextOr(3, 69, "Processing"));
    std::unique_ptr<QDialog> dialog;
    // One remembered place per kind of dialog; the one-value and edge
    // dialogs share theirs.
    int place = static_cast<int>(EffectDialogOf(Mode));
    // Edge dialogs store and restore their position under the one-value key.
    if (EffectDialogOf(Mode) == TEffectDialogKind::Edge) place = static_cast<int>(TEffectDialogKind::OneValue);
    if (Mode == emTransform) {
        dialog = std::make_unique<TfrmImageTransform>(parent, d, Title, settings);
        // The transform dialog remembers its place under its own key, -1.
        place = -1;
    } else switch (EffectDialogOf(Mode)) {
    case TEffectDialogKind::MultiValue:
        dialog = std::make_unique<TfrmImageEffects>(parent, d, Mode, Title, settings);
        break;
    case TEffectDialogKind::Edge:
        dialog = std::make_unique<TfrmImageDirection>(parent, d, Mode, Title, settings);
        break;
    case TEffectDialogKind::ColorAdjust:
        // No dialog yet: the colour-adjustment dialog is made after EffectBegin.
        break;
    case TEffectDialogKind::OneValue:
        dialog = std::make_unique<TfrmImageMosaic>(parent, d, Mode, Title, settings);
        break;
    default:
        // An unknown kind returns before the mode is set or EffectBegin runs, so there is nothing
        // to end.
        return false;
    }
    d->FEffectMode = Mode;
    // Previews of the canvas modes replace the background, which marks the
    // document changed; a cancelled dialog leaves it as it was, flags too.
    const bool changedBefore = d->FChanged, modifiedBefore = d->FModified;
    d->EffectBegin();
    // The colour-adjustment dialog decides on live dragging from the
    // snapshot's size, so it is made after EffectBegin.
    if (!dialog) dialog = std::make_unique<TfrmImageColorAdjust>(parent, d);
    if (auto* b = dynamic_cast<TEffectDialogBase*>(dialog.get())) previewBusy.Bind(b->Cycle());
    if (FDialogPositions.contains(place)) dialog->move(FDialogPositions.value(place));
    else if (Mode == emTransform)
        if (const auto first = FirstDialogPlace(FWindow, TransformDialogFromRight, EffectDialogBelow))
            dialog->move(*first);
    int result = QDialog::Rejected;
    try {
        result = ExecDialog ? ExecDialog(*dialog) : dialog->exec();
    } catch (...) {
        // An exception from the dialog still ends the effect unapplied and clears the mode before
        // it propagates.
        d->EffectEnd(false);
        d->FEffectMode = emNone;
        throw;
    }
    if (auto* b = dynamic_cast<TEffectDialogBase*>(dialog.get())) {
        previewBusy.Release(b->Cycle());
        // A place is stored only when the dialog was really shown, so dialogs driven by tests
        // leave the remembered places alone.
        if (b->WasShown()) FDialogPositions.insert(place, dialog->pos());
    }
    const TBusyScope busy(FWindow, LangTextOr(3, 69, "Processing"), LargePicture(*d));
    // Accepted keeps the result; any other result discards the preview.
    d->EffectEnd(result == QDialog::Accepted);
    d->FEffectMode = emNone;
    if (result != QDialog::Accepted) {
        d->FChanged = changedBefore;
        d->FModified = modifiedBefore;
    }
    Done();
    return result == QDialog::Accepted;
}

bool OnePictureSelected(TImageDraw& D) {
    // Exactly one object must be selected; the first selected shape found decides, and no selected
    // shape gives false.
    if (D.ObjectSelectedCount() != 1) return false;
    for (int i = 0; i < D.ShapeRowCount(); ++i)
        if (TImgShape* s = D.ShapeAt(i); s && s->Selected()) return s->ShapeType() == shSmall;
    return false;
}

} // namespace varnoti
