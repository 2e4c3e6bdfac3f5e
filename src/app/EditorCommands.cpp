#include "app/EditorCommands.h"

#include "app/CanvasDialogs.h"
#include "document/SystemClipboard.h"

#include "app/ApplyLanguage.h"
#include "app/DecodeAhead.h"
#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/ImageViewWidget.h"
#include "app/ViewController.h"
#include "app/OpenFileStrip.h"
#include "app/OpenFiles.h"
#include "app/Language.h"
#include "app/LongWork.h"
#include "app/SaveAsRules.h"
#include "app/SaveOptionsForms.h"
#include "base/Errors.h"
#include "document/ImageDraw.h"
#include "document/ProjectFile.h"
#include "document/SaveJob.h"
#include "document/ShapeProperties.h"
#include "document/Watermark.h"
#include "gfx/ImageFiles.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <chrono>

namespace varnoti {

namespace {

// A file is being opened: its project is read while the window keeps
// painting (user input waits until the document is there).
bool gOpening = false;

// The zoom a picture of Size opens at: fitted when larger than the room.
void ZoomForOpening(QWidget* Window, QSize Size) {
    if (auto* w = dynamic_cast<TfrmImageEditor*>(Window)) {
        const QSize room = w->ViewCtl()->DeviceRoom();
        if (room.width() < Size.width() || room.height() < Size.height()) w->ViewCtl()->FitToWindow();
        else w->ViewCtl()->SetZoom(100);
    }
}

// The picture just decoded, shown before its document exists: as the
// document will show it, fitted when larger than the view.
void ShowPreview(TImageViewWidget* View, QWidget* Window, const TBitmap32& Picture, bool Transparent) {
    View->Bitmap().SharePixelsOf(Picture);
    View->SetCanvasLook(Transparent, clWhite32);
    View->BitmapChanged(QRect());
    ZoomForOpening(Window, QSize(Picture.Width(), Picture.Height()));
    View->update();
}

// A reduced copy shown in the picture's place while the picture is decoded
// (the formats it is made for have no transparency).
void ShowStandIn(TImageViewWidget* View, QWidget* Window, const TPreviewAhead& Look) {
    View->SetCanvasLook(false, clWhite32);
    View->ShowStandIn(Look.Bitmap, Look.Size);
    ZoomForOpening(Window, Look.Size);
    View->update();
}

} // namespace

namespace {

// The watermark row a new document is built with (settings row 3).
std::unique_ptr<TRow> DocumentWatermarkRow() {
    return ConfigTable && ConfigTable->ItemCount() > 3 ? WatermarkRowOf(*ConfigTable->Items(3)) : nullptr;
}
const QStringList& OpenExtensions() {
    static const QStringList ext = {QStringLiteral("jpg"), QStringLiteral("jpe"), QStringLiteral("jpeg"),
                                    QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("bmp"),
                                    QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("ico"),
                                    QStringLiteral("webp")};
    return ext;
}
// Row 1 cell 41: the folder of the last save.
constexpr int kCellSaveFolder = 41;
// "The file already exists. Do you want to replace it?"
constexpr int kTextReplaceFile = 152;
int RowInt(int Cell, int Fallback) {
    TCell* c = ConfigTable ? ConfigCell(1, Cell) : nullptr;
    if (!c || c->RawText().isEmpty()) return Fallback;
    return c->Value();
}
// Language of the texts a document draws: Chinese also for the traditional
// Chinese code page recorded at the first run.
int DocumentLanguageIndex() {
    int codePage = 0;
    if (ConfigTable && ConfigTable->PropCount() > 1) {
        bool ok = false;
        codePage = ConfigTable->Props(1)->RawText().toInt(&ok);
        if (!ok) codePage = 0;
    }
    return LanguageIndexOfCodePage(codePage, CurrentLanguage);
}
// The save dialog's filters, in the order SaveDialogFilter lists them.
QString SaveFilterOf(TImageFormat Format) {
    const QStringList filters = SaveDialogFilter().split(QStringLiteral(";;"));
    const int i = Format == ifJpg ? 0 : Format == ifPng ? 1 : Format == ifGif ? 2 : Format == ifBmp ? 3 : 1;
    return i < filters.size() ? filters[i] : QString();
}
} // namespace

bool IsOpenableImageFile(const QString& Path) {
    return OpenExtensions().contains(QFileInfo(Path).suffix().toLower());
}

TSaveProposal ProposeSaveAs(const QString& FileName) {
    const TImageFormat f = GetImageFormat(FileName);
    TSaveProposal p;
    p.Filter = SaveFilterOf(f);
    if (FileName.isEmpty() || IsWritableImageFormat(f)) {
        p.FileName = FileName;
    } else {
        // A type we cannot write: the same name as PNG, which keeps every
        // pixel and the transparency.
        const QFileInfo fi(FileName);
        p.FileName = fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".png"));
    }
    return p;
}

TEditorCommands::TEditorCommands(QWidget* Window, TImageViewWidget* View) : FWindow(Window), FView(View) {
    // New texts and callouts start in the interface's language and font.
    QString font = LangText(1, kTextDefaultFontName), text = LangText(1, kTextDefaultText);
    if (font.isEmpty()) font = QStringLiteral("Tahoma");
    if (text.isEmpty()) text = QStringLiteral("Text");
    LoadPropertyTable(FPropDT, DataDir + PropertyFileName, font, text);
}

void TEditorCommands::SavePresets() {
    if (DataDir.isEmpty()) return;
    try {
        FPropDT.SetIsAddVerifyCode(true);
        FPropDT.SaveAs(DataDir + PropertyFileName);
    } catch (const std::exception&) {
        // Nothing useful can be done about a full disk at exit.
    }
}

TEditorCommands::~TEditorCommands() {
    // The document removes its painter from the view; it goes first.
    FDoc.reset();
    FUndoDT.reset();
    FActionDT.reset();
}

void TEditorCommands::Error(const QString& Text) {
    LastError = Text;
    if (!Quiet) QMessageBox::warning(FWindow, ProductTitle, Text);
}

void TEditorCommands::Report(const QString& Text) { Error(Text); }

void TEditorCommands::Install(std::unique_ptr<TImageDraw> Doc) { InstallDocument(std::move(Doc)); }

TDocumentTables TEditorCommands::InstallDocument(std::unique_ptr<TImageDraw> Doc, TDocumentTables Tables, int UndoIndex) {
    return SetDocument(std::move(Doc), std::move(Tables), true, UndoIndex);
}

TDocumentTables TEditorCommands::ResumeDocument(std::unique_ptr<TImageDraw> Doc, TDocumentTables Tables) {
    return SetDocument(std::move(Doc), std::move(Tables), false, -1);
}

std::unique_ptr<TImageDraw> TEditorCommands::TakeDocument() { return std::move(FDoc); }

TDocumentTables TEditorCommands::SetDocument(std::unique_ptr<TImageDraw> Doc, TDocumentTables Tables, bool Fresh,
                                             int UndoIndex) {
    FDoc.reset();
    TDocumentTables previous{std::move(FUndoDT), std::move(FActionDT)};
    FUndoDT = Tables.UndoDT ? std::move(Tables.UndoDT) : std::make_unique<TDataTable>();
    FActionDT = Tables.ActionDT ? std::move(Tables.ActionDT) : std::make_unique<TDataTable>();
    FRestoredEdits = false;
    FDoc = std::move(Doc);
    FDoc->FPropDT = &FPropDT;
    FDoc->FUndoDT = FUndoDT.get();
    FDoc->FActionDT = FActionDT.get();
    if (Fresh) {
        FDoc->InitBitmap();
        // Composed once here; a document shown before keeps its picture.
        FDoc->Draw();
        if (FUndoDT->ItemCount() < 2) {
            FUndoDT->Clear();
            FDoc->SaveUndoFirst();
        } else {
            // The parked document is the state at its undo index.
            FDoc->SetUndoIndex(
                std::clamp(UndoIndex < 0 ? FUndoDT->ItemCount() - 1 : UndoIndex, 0, FUndoDT->ItemCount() - 1));
        }
    }
    FView->SetCanvasLook(FDoc->FCanvasTransparent, FDoc->FCanvasColor);
    FView->SetScroll(QPoint());
    FView->update();
    if (OnDocumentChanged) OnDocumentChanged(FDoc.get());
    return previous;
}

void TEditorCommands::NewImage(const TBitmap32* Pattern) {
    if (Strip) {
        Strip->NewImage(Pattern);
        return;
    }
    if (auto d = MakeBlankDocument(Pattern)) Install(std::move(d));
}

std::unique_ptr<TImageDraw> TEditorCommands::MakeBlankDocument(const TBitmap32* Pattern, QSize Size) {
    TImageDrawSource s;
    const std::unique_ptr<TRow> wm = DocumentWatermarkRow();
    s.WatermarkRow = wm.get();
    s.T = RowInt(3, 0) == 2;
    s.CanvasPattern = Pattern && !Pattern->Empty() ? Pattern : nullptr;
    s.W = std::clamp(Size.isEmpty() ? RowInt(0, 800) : Size.width(), 1, 30000);
    s.H = std::clamp(Size.isEmpty() ? RowInt(1, 600) : Size.height(), 1, 30000);
    if (static_cast<int64_t>(s.W) * s.H > 30000000) s.W = s.H = 1000;
    s.C = static_cast<TColor>(RowInt(2, static_cast<int>(clWhite)));
    s.LangIndex = DocumentLanguageIndex();
    try {
        return std::make_unique<TImageDraw>(FView, s);
    } catch (const std::exception& e) {
        Error(QString::fromUtf8(e.what()));
        return nullptr;
    }
}

void TEditorCommands::NewImageAsking() {
    TNewImageChoice c;
    if (AskNewImage) {
        if (!AskNewImage(c)) return;
    } else {
        const QMimeData* m = SystemClipboard().MimeData();
        QSize clip;
        if (MimeHasPicture(m)) {
            const TClipboardPicture p = ReadClipboardPicture(m);
            if (p.Ok()) clip = QSize(p.Bitmap.Width(), p.Bitmap.Height());
        }
        TfrmImageNew dlg(FWindow, clip);
        if (dlg.exec() != QDialog::Accepted) return;
        c.FromClipboard = dlg.chkFromClipboard->isChecked();
        c.Pattern = !c.FromClipboard && dlg.rbPattern->isChecked();
    }
    if (c.FromClipboard) {
        const TClipboardPicture p = ReadClipboardPicture(SystemClipboard().MimeData());
        if (!p.Ok()) {
            Report(p.Error);
            return;
        }
        OpenPictureAsking(p.Bitmap);
        return;
    }
    if (Strip || ConfirmDropChanges()) NewImage(c.Pattern ? NewImagePattern() : nullptr);
}

bool TEditorCommands::OpenFileAsking(const QString& FileName) {
    // In the strip the current picture stays open: nothing is dropped.
    if (!Strip && !ConfirmDropChanges()) return false;
    return OpenFile(FileName);
}

bool TEditorCommands::HasUnsavedChanges() const {
    // A document back at its first state holds nothing the user made.
    return FDoc && FDoc->Changed() && (FDoc->UndoIndex() > 0 || FRestoredEdits);
}

bool TEditorCommands::ConfirmDropChanges() {
    if (!HasUnsavedChanges()) return true;
    const QString name = FDoc->FFileName.isEmpty() ? LangText(1, 1) : QFileInfo(FDoc->FFileName).fileName();
    TSaveChangesAnswer a = TSaveChangesAnswer::Cancel;
    if (AskSaveChanges) {
        a = AskSaveChanges(name);
    } else {
        QMessageBox box(QMessageBox::Question, ProductTitle,
                        LangText(1, kTextSaveChanges) + QStringLiteral("\n\n") + name, QMessageBox::NoButton, FWindow);
        QPushButton* save = box.addButton(LangText(1, kTextSave), QMessageBox::AcceptRole);
        QPushButton* discard = box.addButton(LangText(1, kTextDiscard), QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(LangText(1, 48), QMessageBox::RejectRole);
        box.setDefaultButton(save);
        box.setEscapeButton(cancel);
        box.exec();
        a = box.clickedButton() == save      ? TSaveChangesAnswer::Save
            : box.clickedButton() == discard ? TSaveChangesAnswer::Discard
                                             : TSaveChangesAnswer::Cancel;
    }
    switch (a) {
    case TSaveChangesAnswer::Save: return Save();
    case TSaveChangesAnswer::Discard: return true;
    case TSaveChangesAnswer::Cancel: break;
    }
    return false;
}

bool TEditorCommands::OpenFile(const QString& FileName) {
    if (gOpening || LongWorkRunning()) {
        // Asked for (by another instance) while a file is being opened or
        // saved: once that one is done.
        QTimer::singleShot(50, FWindow, [this, FileName] { OpenFile(FileName); });
        return false;
    }
    if (Strip) return Strip->OpenImageFile(FileName);
    auto d = MakeFileDocument(FileName);
    if (!d) return false;
    Install(std::move(d));
    return true;
}

std::unique_ptr<TImageDraw> TEditorCommands::MakeFileDocument(const QString& FileName) {
    try {
        // Judged from the header: a picture too large is never decoded.
        if (const std::optional<QSize> header = HeaderPictureSize(FileName)) {
            const TPictureSizeVerdict v = JudgePictureSize(*header);
            if (v != TPictureSizeVerdict::Ok) {
                Error(PictureSizeMessage(v, *header) + QStringLiteral("\n") + FileName);
                return nullptr;
            }
        }
        // The project file is read on a worker while the picture is decoded
        // (or was read ahead with it at start-up).
        std::future<TProjectRead> project = TakeProjectAhead(FileName);
        if (!project.valid()) {
            MigrateOldProjectNames(FileName);
            const QString profile = FileName + QStringLiteral(".vtda");
            if (QFileInfo(profile).isFile()) project = StartProjectRead(profile);
        }
        // Whatever way this ends, the worker is not left reading (a worker
        // that is not done in time is left to end on its own).
        struct TJoin {
            std::future<TProjectRead>& F;
            ~TJoin() {
                if (F.valid()) F.wait_for(DecodeAheadPatience());
            }
        } join{project};
        // The window, when shown, keeps painting while the worker decodes
        // (user input waits in the queue; a request to open another file
        // waits for this one). Waits are bounded: a worker that does not
        // deliver in time leaves the work to the one waiting.
        const bool firstShown = !FDoc && FView && FView->isVisible();
        QByteArray bytes;
        TDecodedImage img;
        if (firstShown && DecodingAhead(FileName)) {
            // A large picture shows a first look decoded at a reduced size
            // while the whole of it is decoded.
            std::optional<TPreviewAhead> look;
            {
                const QScopedValueRollback<bool> decoding(gOpening, true);
                RunLongWork(FWindow, LangTextOr(1, kTextOpening, "Opening\u2026"),
                            [&] { look = TakePreviewAhead(FileName); });
            }
            if (look) ShowStandIn(FView, FWindow, *look);
        }
        {
            // Decoded (or waited for, when start-up reads it ahead) on a
            // worker while the window paints and shows that it is busy;
            // user input waits.
            const QScopedValueRollback<bool> decoding(gOpening, true);
            RunLongWork(FWindow, LangTextOr(1, kTextOpening, "Opening\u2026"), [&] {
                std::optional<TDecodedImage> ahead = TakeDecodedAhead(FileName, &bytes);
                img = ahead ? std::move(*ahead) : DecodeImageFile(FileName, bytes);
            });
        }
        const QSize size(img.Bitmap.Width(), img.Bitmap.Height());
        const TPictureSizeVerdict v = JudgePictureSize(size);
        if (v != TPictureSizeVerdict::Ok) {
            Error(PictureSizeMessage(v, size) + QStringLiteral("\n") + FileName);
            return nullptr;
        }
        // The document takes the project read on the worker (and nothing is
        // left handed over whatever happens).
        struct TDropHanded {
            ~TDropHanded() { DropHandedProject(); }
        } dropHanded;
        if (project.valid()) {
            // The picture file is the document flattened: the first picture
            // of a window is shown as soon as it is decoded, and the window
            // keeps painting while the project is finished. User input waits
            // in the queue, so no edit reaches the document before its
            // objects are there.
            std::optional<TProjectRead> read;
            if (project.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                const QScopedValueRollback<bool> reading(gOpening, true);
                if (firstShown) ShowPreview(FView, FWindow, img.Bitmap, img.HasAlpha);
                RunLongWork(FWindow, LangTextOr(1, kTextOpening, "Opening\u2026"),
                            [&] { read = WaitForProject(project, std::function<void()>()); });
            } else {
                read = WaitForProject(project, std::function<void()>());
            }
            // Not in time: the document reads the file itself.
            if (read) HandOverProject(FileName + QStringLiteral(".vtda"), std::move(*read));
        }
        TImageDrawSource s;
        const std::unique_ptr<TRow> wm = DocumentWatermarkRow();
        s.WatermarkRow = wm.get();
        s.ImageFile = FileName;
        // Handed over, not copied: the document keeps it as the first undo
        // state's background. Drawn opaque, as the document's background is.
        img.Bitmap.SetDrawMode(dmOpaque);
        img.Bitmap.SetMasterAlpha(255);
        s.SharedB32 = std::make_shared<const TBitmap32>(std::move(img.Bitmap));
        s.FileBytes = &bytes;
        s.Bpp = img.BitsPerPixel;
        // A picture with an alpha channel opens on a transparent canvas.
        s.T = img.HasAlpha;
        s.LangIndex = DocumentLanguageIndex();
        return std::make_unique<TImageDraw>(FView, s);
    } catch (const std::exception& e) {
        Error(QString::fromUtf8(e.what()));
        return nullptr;
    }
}

std::unique_ptr<TImageDraw> TEditorCommands::MakeParkedDocument(const QByteArray& Parked, const QString& FileName) {
    try {
        QByteArray bytes = Parked;
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        TImageDrawSource s;
        s.P = &stream;
        s.LangIndex = DocumentLanguageIndex();
        auto d = std::make_unique<TImageDraw>(FView, s);
        if (!FileName.isEmpty()) {
            d->FFileName = FileName;
            d->FFileType = GetImageFormat(FileName);
            d->FProfile = FileName + QStringLiteral(".vtda");
        }
        return d;
    } catch (const std::exception& e) {
        Error(QString::fromUtf8(e.what()));
        return nullptr;
    }
}

std::unique_ptr<TImageDraw> TEditorCommands::MakePictureDocument(const TBitmap32& B) {
    try {
        TImageDrawSource s;
        const std::unique_ptr<TRow> wm = DocumentWatermarkRow();
        s.WatermarkRow = wm.get();
        s.B = &B;
        s.FromClipboard = true;
        s.LangIndex = DocumentLanguageIndex();
        return std::make_unique<TImageDraw>(FView, s);
    } catch (const std::exception& e) {
        Error(QString::fromUtf8(e.what()));
        return nullptr;
    }
}

bool TEditorCommands::OpenPictureAsking(const TBitmap32& B) {
    if (B.Empty()) return false;
    if (Strip) return Strip->OpenPicture(B);
    if (!ConfirmDropChanges()) return false;
    auto d = MakePictureDocument(B);
    if (!d) return false;
    Install(std::move(d));
    return true;
}

void TEditorCommands::OpenDialog() {
    // Asked first, so that a cancelled question leaves no dialog behind.
    if (!Strip && !ConfirmDropChanges()) return;
    const QString f = QFileDialog::getOpenFileName(FWindow, QString(), QString(), OpenDialogFilter());
    if (!f.isEmpty()) OpenFile(f);
}

bool TEditorCommands::Save() {
    if (!FDoc) return false;
    // Without a name, or in a type that cannot be written (TIFF, WebP, ICO),
    // only a new name can save the picture.
    if (FDoc->FFileName.isEmpty() || !IsWritableImageFormat(FDoc->FFileType)) return SaveAsDialog();
    if (FSaving || LongWorkRunning()) return WriteDocument(QString()); // refused, before any dialog
    if (!AskSaveOptions(FWindow, *FDoc, FDoc->FFileType, false)) return false;
    return WriteDocument(QString());
}

bool TEditorCommands::SaveAs(const QString& FileName) {
    if (!FDoc) return false;
    if (!IsWritableImageFormat(GetImageFormat(FileName))) {
        Error(LangText(1, kTextWritableFormats) + QStringLiteral("\n") + FileName);
        return false;
    }
    // Two entries of the strip may not name one file.
    if (Strip && Strip->IsOpenElsewhere(FileName)) {
        Error(LangText(1, 174) + QStringLiteral(" \"") + FileName + QStringLiteral("\" ") + LangText(1, 175));
        return false;
    }
    return WriteDocument(FileName);
}

bool TEditorCommands::WriteDocument(const QString& FileName) {
    if (!FDoc) return false;
    if (FSaving || LongWorkRunning()) {
        // Asked for by a timer while a save (or other long work) runs: the
        // running one is not mixed with a second; the user's own keys and
        // clicks wait until it has ended and then save again.
        LastError = ZhEn("正在保存图像，请稍候。", "The picture is being saved; please wait.");
        return false;
    }
    TImageDraw* doc = FDoc.get();
    try {
        // What the files will hold, taken here; the slow part (encoding,
        // compressing, writing) runs on a worker while the window paints.
        const std::unique_ptr<TSaveJob> job = PrepareSaveJob(*doc, FileName);
        job->Writer = WriteFiles;
        {
            const QScopedValueRollback<bool> saving(FSaving, true);
            RunLongWork(FWindow, LangTextOr(1, kTextSaving, "Saving\u2026"), [&job] { RunSaveJob(*job); });
        }
        // Documents are not replaced while a save runs (opening waits).
        if (FDoc.get() != doc) return false;
        FinishSaveJob(*doc, *job);
        if (OnSaved) OnSaved(doc);
        return true;
    } catch (const std::exception& e) {
        Error(QString::fromUtf8(e.what()));
        return false;
    }
}

bool TEditorCommands::SaveAsDialog() {
    if (!FDoc) return false;
    if (FSaving || LongWorkRunning()) return WriteDocument(QString()); // refused, before any dialog
    TSaveProposal p = ProposeSaveAs(FDoc->FFileName);
    // The dialog starts in the folder of the last save (row 1 cell 41) when
    // it still exists.
    const QString lastDir = ConfigTable ? ConfigPath(1, kCellSaveFolder) : QString();
    if (!lastDir.isEmpty() && QFileInfo(lastDir).isDir()) {
        const QString base = QFileInfo(p.FileName).fileName();
        p.FileName = base.isEmpty() ? lastDir : QDir(lastDir).filePath(base);
    }
    QString filter = p.Filter;
    const QString f = AskSaveFileName ? AskSaveFileName(p, &filter)
                                      : QFileDialog::getSaveFileName(FWindow, QString(), p.FileName, SaveDialogFilter(),
                                                                     &filter, QFileDialog::DontConfirmOverwrite);
    if (f.isEmpty()) return false;
    if (ConfigTable) SetConfigPath(1, kCellSaveFolder, QFileInfo(f).absolutePath());
    const QString name = EnsureExtension(f, QStringLiteral("jpg,png,gif,bmp"), SaveFilterIndex(filter));
    // Two entries of the strip may not name one file.
    if (Strip && Strip->IsOpenElsewhere(name)) {
        Error(LangText(1, 174) + QStringLiteral(" \"") + name + QStringLiteral("\" ") + LangText(1, 175));
        return false;
    }
    if (QFileInfo::exists(name) && !AskYesNo(FWindow, LangText(1, kTextReplaceFile))) return false;
    if (!AskSaveOptions(FWindow, *FDoc, GetImageFormat(name), true)) return false;
    return SaveAs(name);
}

bool TEditorCommands::CanUndo() const { return FDoc && FDoc->UndoIndex() > 0; }
bool TEditorCommands::CanRedo() const { return FDoc && FDoc->UndoIndex() < FDoc->UndoCount() - 1; }

void TEditorCommands::Undo() {
    if (!CanUndo()) return;
    FDoc->Undo();
    FDoc->Draw();
}

void TEditorCommands::Redo() {
    if (!CanRedo()) return;
    FDoc->Redo();
    FDoc->Draw();
}

void TEditorCommands::Delete() {
    if (!FDoc || FDoc->ObjectSelectedCount() == 0) return;
    FDoc->DeleteShapes(nullptr);
    FDoc->Draw();
    FDoc->SaveUndo();
}

void TEditorCommands::SelectAll() {
    if (!FDoc) return;
    FDoc->SelectShape(selAll, -1);
    FDoc->Draw();
}

} // namespace varnoti
