/*
 * Shows the open pictures as a strip of thumbnails, with one row of FOpenFileDT per picture, keyed
 * by its absolute path. Switching pictures follows one path: the current document is left and its
 * view state written to its row, kept alive or turned into a stream. The target is then taken
 * back, rebuilt from its stream or read from its file, and installed through FCommands. Thumbnails
 * come back from a worker thread through ThumbnailMade, while hover previews are made on demand
 * behind open and close timers. On exit every entry is written back to the table in DataDir.
 */
#include "app/OpenFileStrip.h"

#include "app/EditorCommands.h"
#include "app/Global.h"
#include "app/ImageViewWidget.h"
#include "app/Language.h"
#include "app/ToolController.h"
#include "app/ViewController.h"
#include "base/Numbers.h"
#include "document/ImageDraw.h"
#include "document/ProjectFile.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

namespace varnoti {

namespace {

// Height of the strip when it is not expanded; UpdateScroll sets it whenever FExpanded is false.
constexpr int kCollapsedHeight = 72;
// The hover window is 270 high and its picture area 224, which leaves 46 pixels below for the two
// 20-pixel text lines that TfrmOpenFile::paintEvent draws at 226 and 246.
constexpr QSize kPreviewSize(350, 270);
constexpr QSize kPreviewPicture(348, 224);

// Gives Fallback when the row has no such cell or its text does not read as an integer, so short
// or half-filled rows from an older table still load.
int RowInt(const TRow& R, int Cell, int Fallback) {
    int v = 0;
    return Cell < R.ItemCount() && TryCellTextToInt(R.Items(Cell)->RawText(), v) ? v : Fallback;
}
// True only when the cell exists, its text reads as a boolean, and that boolean is true; a missing
// or unreadable cell counts as false.
bool RowFlag(const TRow& R, int Cell) {
    bool b = false;
    return Cell < R.ItemCount() && TryCellTextToBool(R.Items(Cell)->RawText(), b) && b;
}
// The unescaped path cell, which identifies an entry everywhere in the strip; a row too short to
// have one gives an empty key.
QString RowKey(const TRow& R) {
    return R.ItemCount() > OpenFileCell::Path ? UnescapeTableText(R.Items(OpenFileCell::Path)->Text()) : QString();
}
// Keys are compared as exact strings, so every path is made absolute before lookup; an empty name
// is returned unchanged.
QString AbsoluteFile(const QString& File) { return File.isEmpty() ? File : QFileInfo(File).absoluteFilePath(); }

// A picture scaled to fit Box (never enlarged).
QImage FitImage(const QImage& Img, QSize Box) {
    if (Img.isNull()) return Img;
    const QSize fit = FitThumbnail(Img.size(), Box);
    // An image that already fits is returned as is, so no scaled copy is made.
    return fit == Img.size() ? Img : Img.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A document's composed picture scaled into Box on white. The composed
// bitmap is sampled down first so that a large picture costs little.
QImage DocumentThumb(TImageDraw& Doc, QSize Box) {
    // Returns a null image for an empty document, which callers treat as no thumbnail.
    const TBitmap32& b = Doc.ComposedBitmap();
    if (b.Empty()) return QImage();
    // View needs a non-const bitmap, but it is only read here.
    const QImage view = const_cast<TBitmap32&>(b).View();
    const QSize fit = FitThumbnail(view.size(), Box);
    QImage out(fit, QImage::Format_ARGB32);
    // The white fill is the background that transparent parts of the picture show on.
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Worked case: for a fit of 100×75, the bitmap is first sampled quickly to 200×150 and then
    // painted smoothly down to 100×75.
    p.drawImage(QRect(QPoint(0, 0), fit), view.scaled(fit * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    return out;
}

} // namespace

// ---- Hover picture.

TfrmOpenFile::TfrmOpenFile(QWidget* Parent) : QWidget(Parent, Qt::ToolTip | Qt::FramelessWindowHint) {
    // The tool-tip window type gives a frameless popup; WA_ShowWithoutActivating keeps focus and
    // pointer events with the strip while it is shown.
    setObjectName(QStringLiteral("frmOpenFile"));
    setFixedSize(kPreviewSize);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void TfrmOpenFile::SetEntry(const QImage& Picture, const QString& Name, const QString& Info) {
    FPicture = Picture;
    FName = Name;
    FInfo = Info;
    // Only schedules a repaint; paintEvent reads the three stored values.
    update();
}

void TfrmOpenFile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(250, 250, 250));
    p.setPen(QColor(120, 130, 150));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!FPicture.isNull()) {
        // Centres the picture in the picture area, offset by the 1-pixel border; a 300×224 picture
        // lands at (25, 1).
        const QPoint at(1 + (kPreviewPicture.width() - FPicture.width()) / 2,
                        1 + (kPreviewPicture.height() - FPicture.height()) / 2);
        p.drawImage(at, FPicture);
    }
    p.setPen(QColor(30, 30, 30));
    // The name is elided in the middle so that both the folder start and the file name stay
    // visible within the window width less 6-pixel margins.
    p.drawText(QRect(6, kPreviewPicture.height() + 2, width() - 12, 20), Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(FName, Qt::ElideMiddle, width() - 12));
    p.setPen(QColor(90, 90, 90));
    p.drawText(QRect(6, kPreviewPicture.height() + 22, width() - 12, 20), Qt::AlignLeft | Qt::AlignVCenter, FInfo);
}

// ---- The strip.

TOpenFileStrip::TOpenFileStrip(QWidget* Parent, TEditorCommands* Commands, TImageViewWidget* View,
                               TViewController* ViewCtl, TToolController* Tools)
    : QWidget(Parent), FCommands(Commands), FView(View), FViewCtl(ViewCtl), FTools(Tools) {
    setObjectName(QStringLiteral("pnlOpenFile"));
    // Mouse tracking makes mouseMoveEvent run without a pressed button, which hover and the close
    // glyph depend on.
    setMouseTracking(true);
    setFixedHeight(kCollapsedHeight);
    FScroll = new QScrollBar(Qt::Vertical, this);
    FScroll->setObjectName(QStringLiteral("sbOpenFileScroll"));
    // One wheel notch, arrow click or page moves exactly one row of entries.
    FScroll->setSingleStep(TStripGeometry::RowPitch);
    FScroll->setPageStep(TStripGeometry::RowPitch);
    connect(FScroll, &QScrollBar::valueChanged, this, [this] { update(); });
    sbOpenFileExpand = new QToolButton(this);
    sbOpenFileExpand->setObjectName(QStringLiteral("sbOpenFileExpand"));
    sbOpenFileExpand->setArrowType(Qt::DownArrow);
    sbOpenFileExpand->setAutoRaise(true);
    sbOpenFileExpand->hide();
    // Toggling only flips the flag; UpdateScroll recomputes the height, range and arrow from it.
    connect(sbOpenFileExpand, &QToolButton::clicked, this, [this] {
        FExpanded = !FExpanded;
        UpdateScroll();
    });
    pmOpenFile = new QMenu(this);
    pmOpenFile->setObjectName(QStringLiteral("pmOpenFile"));
    FPreview = new TfrmOpenFile(this);
    // The preview opens only after the pointer has rested on an entry for 800 ms.
    TimerOpenFileOpen.setSingleShot(true);
    TimerOpenFileOpen.setInterval(800);
    connect(&TimerOpenFileOpen, &QTimer::timeout, this, [this] { ShowPreview(); });
    TimerOpenFileClose.setSingleShot(true);
    TimerOpenFileClose.setInterval(500);
    // The 500 ms close delay lets the pointer move from the strip onto the preview; the preview
    // stays while an entry is hovered again or the cursor is over it.
    connect(&TimerOpenFileClose, &QTimer::timeout, this, [this] {
        if (FHoverIndex >= 0 || FPreview->geometry().contains(QCursor::pos())) return;
        FPreview->hide();
        FPreviewIndex = -1;
    });
    // A repeating timer, unlike the two above: while a drag is under way it scrolls one row every
    // 200 ms when the cursor is above or below the strip.
    TimerDragOpenFile.setInterval(200);
    connect(&TimerDragOpenFile, &QTimer::timeout, this, [this] {
        if (FDragStartIndex < 0) return;
        const QPoint p = mapFromGlobal(QCursor::pos());
        if (p.y() < 0) FScroll->setValue(FScroll->value() - FScroll->singleStep());
        else if (p.y() > height()) FScroll->setValue(FScroll->value() + FScroll->singleStep());
    });
    // The worker hands each finished thumbnail to ThumbnailMade, which matches it to a row by file
    // name.
    FMakeOpenFileThread = std::make_unique<TMakeOpenFileThread>(this, [this](const TThumbResult& R) { ThumbnailMade(R); });
    // Registers the strip with the commands object; the destructor clears this link only while it
    // still points here.
    FCommands->Strip = this;
}

TOpenFileStrip::~TOpenFileStrip() {
    // The thumbnail worker is stopped first, because its callback calls back into this strip.
    StopThumbnails();
    if (FCommands && FCommands->Strip == this) FCommands->Strip = nullptr;
}

void TOpenFileStrip::StopThumbnails() {
    if (FMakeOpenFileThread) FMakeOpenFileThread->Stop();
}

void TOpenFileStrip::Load() {
    // Without a data folder there is no table to read, and the strip starts empty.
    if (DataDir.isEmpty()) return;
    LoadOpenFileTable(FOpenFileDT, DataDir);
    // No picture is shown yet: the first one is chosen by the start.
    for (int i = 0; i < Count(); ++i) FOpenFileDT.Items(i)->Items(OpenFileCell::Current)->SetAsBool(false);
    // Thumbnails for the loaded rows are requested at once; the scroll range then follows the new
    // count.
    AskThumbnails();
    UpdateScroll();
    update();
}

// Linear scan for the first row flagged Current; SetCurrent keeps at most one flag set. Returns -1
// when none is set, as right after Load.
int TOpenFileStrip::CurrentIndex() const {
    for (int i = 0; i < Count(); ++i)
        if (RowFlag(*FOpenFileDT.Items(i), OpenFileCell::Current)) return i;
    return -1;
}

TRow* TOpenFileStrip::CurrentRow() const {
    const int i = CurrentIndex();
    return i >= 0 ? FOpenFileDT.Items(i) : nullptr;
}

// Linear search by exact key, so callers pass paths through AbsoluteFile first; returns -1 when
// absent.
int TOpenFileStrip::IndexOf(const QString& Key) const {
    for (int i = 0; i < Count(); ++i)
        if (RowKey(*FOpenFileDT.Items(i)) == Key) return i;
    return -1;
}

QString TOpenFileStrip::KeyOf(int Index) const {
    return Index >= 0 && Index < Count() ? RowKey(*FOpenFileDT.Items(Index)) : QString();
}

// Clears the flag on every other row; an index out of range clears all of them and leaves the
// table's row index where it was.
void TOpenFileStrip::SetCurrent(int Index) {
    for (int i = 0; i < Count(); ++i) FOpenFileDT.Items(i)->Items(OpenFileCell::Current)->SetAsBool(i == Index);
    if (Index >= 0 && Index < Count()) FOpenFileDT.SetRowIndex(Index);
}

// An existing key is only made current. A new row gets every cell, starts with the tool in use,
// and is inserted at index 0, so the latest picture comes first.
TRow& TOpenFileStrip::RegisterOpenFile(const QString& Key, bool IsNew, QSize Size) {
    // Only pictures with a file are recorded in the config cell; untitled ones have no path worth
    // remembering.
    if (!IsNew && ConfigTable) {
        if (TCell* c = ConfigCell(1, 31)) c->SetText(EscapeTableText(Key));
    }
    int i = IndexOf(Key);
    if (i < 0) {
        auto row = std::make_unique<TRow>();
        for (int c = 0; c < OpenFileCell::Count; ++c) row->AddItem(QString());
        row->Items(OpenFileCell::Path)->SetText(EscapeTableText(Key));
        const QFileInfo fi(Key);
        // New pictures get "-" as type and "-1" as size; ShowPreview shows "-" for a negative
        // size.
        row->Items(OpenFileCell::Type)->SetText(IsNew ? QStringLiteral("-") : fi.suffix().toUpper());
        row->Items(OpenFileCell::Size)->SetText(IsNew ? QStringLiteral("-1") : QString::number(fi.size()));
        row->Items(OpenFileCell::Width)->SetValue(Size.width());
        row->Items(OpenFileCell::Height)->SetValue(Size.height());
        row->Items(OpenFileCell::New)->SetAsBool(IsNew);
        // The tool in use stays the tool of the picture just opened.
        row->Items(OpenFileCell::Tool)->SetValue(static_cast<int>(FTools ? FTools->Tool() : shArrow));
        row->Items(OpenFileCell::SelectionStyle)->SetValue(FTools ? FTools->StyleId() : 0);
        // The table takes ownership of the released row.
        FOpenFileDT.InsertItem(0, row.release(), false);
        i = 0;
    }
    SetCurrent(i);
    return *FOpenFileDT.Items(i);
}

// Used at exit. A changed document goes into the row as a project stream, and an unchanged one
// leaves no stream, so next time it is read from its file.
void TOpenFileStrip::ParkCurrentImage() {
    TImageDraw* d = FCommands->Document();
    TRow* r = CurrentRow();
    if (!d || !r) return;
    TOpenFileEntry& e = EntryOf(*r);
    // FDiscardCurrent makes edits count as unchanged, so they are neither streamed nor flagged as
    // Modified.
    const bool changed = d->Changed() && !FDiscardCurrent;
    if (changed) e.Parked = WriteProjectData(*d, true);
    else e.Parked.clear();
    ParkRowCells(*r, *d, changed);
}

// Writes the view and editing state of Doc into Row so that InstallForRow can restore it; a
// thumbnail is remade only for a changed document.
void TOpenFileStrip::ParkRowCells(TRow& Row, TImageDraw& Doc, bool Changed) {
    if (Changed) SetThumbFromDocument(Row, Doc);
    TRow* r = &Row;
    TImageDraw* d = &Doc;
    // The stored centre is the image point under the middle of the view, which InstallForRow
    // passes to CenterOn.
    const QPoint centre = FView->ViewToImage(QPoint(FView->width() / 2, FView->height() / 2));
    // Zoom is kept as a factor: 150 is stored as "1.5", and InstallForRow multiplies it back by
    // 100.
    r->Items(OpenFileCell::Scale)->SetText(QString::number(FViewCtl->Zoom() / 100.0, 'g', 6));
    r->Items(OpenFileCell::CenterX)->SetValue(centre.x());
    r->Items(OpenFileCell::CenterY)->SetValue(centre.y());
    r->Items(OpenFileCell::Antialias)->SetAsBool(d->FAntialiasing);
    r->Items(OpenFileCell::UndoIndex)->SetValue(d->UndoIndex());
    r->Items(OpenFileCell::Modified)->SetAsBool(Changed);
    r->Items(OpenFileCell::Width)->SetValue(d->Width());
    r->Items(OpenFileCell::Height)->SetValue(d->Height());
    if (FTools) {
        r->Items(OpenFileCell::Tool)->SetValue(static_cast<int>(FTools->Tool()));
        r->Items(OpenFileCell::SelectionStyle)->SetValue(FTools->StyleId());
    }
}

// Unlike ParkCurrentImage, the document object itself is taken from the commands and kept in the
// entry, so returning to it needs no rereading or replay.
void TOpenFileStrip::LeaveCurrentImage() {
    TRow* r = CurrentRow();
    if (!r || !FCommands->Document()) return;
    TOpenFileEntry& e = EntryOf(*r);
    TImageDraw& d = *FCommands->Document();
    const bool changed = d.Changed() && !FDiscardCurrent;
    ParkRowCells(*r, d, changed);
    // Any stream is dropped because the live document now holds the state; ReleaseLiveDocuments
    // writes a new stream only if it drops that document.
    e.Parked.clear();
    // Discarded edits are not kept: the picture comes back from its file.
    if (FDiscardCurrent) return;
    e.LiveRestoredEdits = FCommands->RestoredEdits();
    // The increasing counter orders live documents by when they were left; the oldest is first in
    // ReleaseLiveDocuments.
    e.LeftAt = ++FLeaveCount;
    e.Live = ParkDocument(FCommands->TakeDocument());
    ReleaseLiveDocuments();
}

// Collects every live document, ordered oldest-left first, and lets LiveDocumentsToRelease choose
// by pixel count which ones to drop; the indices it returns point into that ordered list.
void TOpenFileStrip::ReleaseLiveDocuments() {
    std::vector<TRow*> rows;
    for (int i = 0; i < Count(); ++i) {
        TRow* r = FOpenFileDT.Items(i);
        if (const TOpenFileEntry* e = r->Payload().Get<TOpenFileEntry>(); e && e->Live) rows.push_back(r);
    }
    std::sort(rows.begin(), rows.end(), [](TRow* A, TRow* B) { return EntryOf(*A).LeftAt < EntryOf(*B).LeftAt; });
    std::vector<int64_t> pixels;
    for (TRow* r : rows) {
        const TImageDraw& d = *EntryOf(*r).Live->Doc;
        // Pixel counts are 64-bit because width times height can overflow int, as 50000×50000 =
        // 2.5e9 does.
        pixels.push_back(static_cast<int64_t>(d.Width()) * d.Height());
    }
    for (int i : LiveDocumentsToRelease(pixels)) {
        TRow& r = *rows[static_cast<size_t>(i)];
        TOpenFileEntry& e = EntryOf(r);
        // Its edits stay as a stream; without edits it is read from its
        // file again when it is shown.
        if (RowFlag(r, OpenFileCell::Modified)) e.Parked = WriteProjectData(*e.Live->Doc, true);
        e.Live.reset();
    }
}

// Installs Doc as the shown document for Row. The row's saved undo and action tables go in with
// it, and the tables handed back for the previous document are stored on Previous. Restore applies
// the saved zoom, centre and tool. Resumed means Doc was a live document, so its undo position is
// kept rather than set from the row.
void TOpenFileStrip::InstallForRow(std::unique_ptr<TImageDraw> Doc, TRow& Row, TRow* Previous, bool Restore,
                                   bool Resumed) {
    TOpenFileEntry& e = EntryOf(Row);
    TDocumentTables tables{std::move(e.UndoDT), std::move(e.ActionDT)};
    const int undoIndex = RowInt(Row, OpenFileCell::UndoIndex, -1);
    // Read before the stream is cleared below: a rebuilt document counts as restored edits exactly
    // when it came from a stream.
    const bool restoredEdits = Resumed ? e.LiveRestoredEdits : !e.Parked.isEmpty();
    // The shown document is the row's state from now on.
    e.Parked.clear();
    FDiscardCurrent = false;
    TDocumentTables previous = Resumed ? FCommands->ResumeDocument(std::move(Doc), std::move(tables))
                                       : FCommands->InstallDocument(std::move(Doc), std::move(tables), undoIndex);
    // When Previous is Row itself, or null as after a close, the returned tables have no row to go
    // to.
    if (Previous && Previous != &Row) {
        TOpenFileEntry& pe = EntryOf(*Previous);
        pe.UndoDT = std::move(previous.UndoDT);
        pe.ActionDT = std::move(previous.ActionDT);
    }
    TImageDraw* d = FCommands->Document();
    FCommands->MarkRestoredEdits(restoredEdits);
    // An empty Antialias cell, as on a newly registered row, leaves the document's own setting.
    if (d && !Row.Items(OpenFileCell::Antialias)->RawText().isEmpty())
        d->FAntialiasing = RowFlag(Row, OpenFileCell::Antialias);
    if (Restore && d) {
        bool ok = false;
        const double scale = Row.Items(OpenFileCell::Scale)->RawText().toDouble(&ok);
        if (ok && scale > 0) {
            // The saved factor is turned back into a percentage and clamped: "1.5" gives 150, and
            // "40" gives 4000, clamped to 1600.
            FViewCtl->SetZoom(std::clamp(Round(scale * 100), 1, 1600));
            FView->CenterOn(QPoint(RowInt(Row, OpenFileCell::CenterX, d->Width() / 2),
                                   RowInt(Row, OpenFileCell::CenterY, d->Height() / 2)));
        }
        const int tool = RowInt(Row, OpenFileCell::Tool, shArrow);
        // Only a tool inside the shape range is selected; a corrupt or missing cell keeps the
        // current tool.
        if (FTools && tool > shNone && tool < ShapeTypeCount) {
            FTools->SetStyleId(RowInt(Row, OpenFileCell::SelectionStyle, FTools->StyleId()));
            FTools->SelectTool(static_cast<TShapeType>(tool));
        }
    }
    if (d) {
        Row.Items(OpenFileCell::Width)->SetValue(d->Width());
        Row.Items(OpenFileCell::Height)->SetValue(d->Height());
        // New pictures have no file for the worker (AskThumbnails skips them), so their first
        // thumbnail comes from the document.
        if (EntryOf(Row).Thumb.isNull() && RowFlag(Row, OpenFileCell::New)) SetThumbFromDocument(Row, *d);
    }
    setWindowFilePath(RowKey(Row));
    // Changed scrolls the current entry into view and calls OnChanged.
    Changed();
}

bool TOpenFileStrip::OpenImageFile(const QString& File) {
    const QString key = AbsoluteFile(File);
    const int cur = CurrentIndex();
    // Opening the picture already shown succeeds without doing anything, and a picture already in
    // the strip is switched to rather than added twice.
    if (cur >= 0 && FCommands->Document() && KeyOf(cur) == key) return true;
    const int i = IndexOf(key);
    if (i >= 0) return OpenEntry(i);
    // The picture is judged and read before the current one is parked.
    auto doc = FCommands->MakeFileDocument(key);
    // A file that cannot be read returns false while the current picture stays installed and
    // untouched.
    if (!doc) return false;
    // The previous row is taken before LeaveCurrentImage and RegisterOpenFile change which row is
    // current.
    TRow* previous = CurrentRow();
    LeaveCurrentImage();
    TRow& row = RegisterOpenFile(key, false, QSize(doc->Width(), doc->Height()));
    InstallForRow(std::move(doc), row, previous, false);
    // Requests a thumbnail for the new row; until one arrives, its name is painted instead.
    AskThumbnails();
    return true;
}

// NewImage and OpenPicture follow the same order as OpenImageFile: build the document, leave the
// current one, register an untitled row, install.
void TOpenFileStrip::NewImage(const TBitmap32* Pattern) {
    auto doc = FCommands->MakeBlankDocument(Pattern);
    if (!doc) return;
    TRow* previous = CurrentRow();
    LeaveCurrentImage();
    const QString base = LangText(1, 1).isEmpty() ? QStringLiteral("Untitled") : LangText(1, 1);
    // NextUntitledName picks a name not yet used in the table, so each untitled picture gets a
    // distinct key.
    TRow& row = RegisterOpenFile(NextUntitledName(FOpenFileDT, base, CurrentLanguage != 0), true,
                                 QSize(doc->Width(), doc->Height()));
    InstallForRow(std::move(doc), row, previous, false);
}

bool TOpenFileStrip::OpenPicture(const TBitmap32& B) {
    auto doc = FCommands->MakePictureDocument(B);
    if (!doc) return false;
    TRow* previous = CurrentRow();
    LeaveCurrentImage();
    const QString base = LangText(1, 1).isEmpty() ? QStringLiteral("Untitled") : LangText(1, 1);
    TRow& row = RegisterOpenFile(NextUntitledName(FOpenFileDT, base, CurrentLanguage != 0), true,
                                 QSize(doc->Width(), doc->Height()));
    InstallForRow(std::move(doc), row, previous, false);
    return true;
}

// Builds a document for a row that is not live. A parked stream comes first, then a blank picture
// of the saved size for new rows, then the file. Returns null when none of these can be made.
std::unique_ptr<TImageDraw> TOpenFileStrip::BuildForRow(TRow& Row) {
    TOpenFileEntry& e = EntryOf(Row);
    const bool isNew = RowFlag(Row, OpenFileCell::New);
    std::unique_ptr<TImageDraw> doc;
    if (!e.Parked.isEmpty()) {
        // Untitled pictures pass no file name, because their stream cannot refer to a file.
        doc = FCommands->MakeParkedDocument(e.Parked, isNew ? QString() : RowKey(Row));
        // Edits that cannot be read back: the file as it is, when there is one.
        if (!doc) {
            e.Parked.clear();
            Row.Items(OpenFileCell::Modified)->SetAsBool(false);
        }
    }
    if (!doc && isNew)
        doc = FCommands->MakeBlankDocument(nullptr, QSize(RowInt(Row, OpenFileCell::Width, 0), RowInt(Row, OpenFileCell::Height, 0)));
    else if (!doc)
        doc = FCommands->MakeFileDocument(RowKey(Row));
    return doc;
}

// Switches to entry Index and returns false when it cannot be shown; in that case the current
// picture stays as it was.
bool TOpenFileStrip::OpenEntry(int Index) {
    if (Index < 0 || Index >= Count()) return false;
    const int cur = CurrentIndex();
    if (Index == cur && FCommands->Document()) return true;
    TRow& row = *FOpenFileDT.Items(Index);
    TOpenFileEntry& e = EntryOf(row);
    // A document kept alive comes back as it was; any other is built before
    // the current one is left, so that a picture that cannot be read leaves
    // the current one shown.
    std::unique_ptr<TParkedDocument> live = std::move(e.Live);
    std::unique_ptr<TImageDraw> doc;
    if (!live) {
        doc = BuildForRow(row);
        if (!doc) return false;
    }
    TRow* previous = cur >= 0 ? FOpenFileDT.Items(cur) : nullptr;
    // The document being left keeps its state in its row first: what is
    // parked is exactly what was shown.
    if (previous) LeaveCurrentImage();
    // The current flag moves only after LeaveCurrentImage, which finds the row to park through
    // CurrentRow.
    SetCurrent(Index);
    if (live) InstallForRow(UnparkDocument(std::move(live), *FView), row, previous, true, true);
    else InstallForRow(std::move(doc), row, previous, true);
    return true;
}

// Steps cyclically through the entries; with 5 entries, current 0 and Step -1, the index is ((-1 %
// 5) + 5) % 5 = 4. No current entry counts as index 0.
void TOpenFileStrip::NextPicture(int Step) {
    if (Count() < 2) return;
    const int cur = std::max(0, CurrentIndex());
    OpenEntry(((cur + Step) % Count() + Count()) % Count());
}

// Closes entry Index, deleting its file when Delete is set. The last remaining entry is never
// closed. Returns false when the user refuses or the entry cannot be opened to ask about its
// changes.
bool TOpenFileStrip::CloseStripEntry(int Index, bool Delete) {
    if (Index < 0 || Index >= Count() || Count() < 2) return false;
    QString key = KeyOf(Index);
    if (Delete) {
        const QString q = LangText(1, 387) + QStringLiteral(" \"") + key + QStringLiteral("\" ") + LangText(1, 388);
        const bool yes = AskDelete ? AskDelete(q)
                                   : QMessageBox::question(window(), ProductTitle, q, QMessageBox::Yes | QMessageBox::No,
                                                           QMessageBox::No) == QMessageBox::Yes;
        if (!yes) return false;
    } else {
        // The Modified flag covers parked edits, while HasUnsavedChanges covers edits on the shown
        // picture that are not yet parked.
        const bool modified = RowFlag(*FOpenFileDT.Items(Index), OpenFileCell::Modified) ||
                              (Index == CurrentIndex() && FCommands->HasUnsavedChanges());
        if (modified) {
            // A changed entry is shown before the user is asked, so the question concerns the
            // picture in view. Index and key are then read again from the current row.
            if (!OpenEntry(Index)) return false;
            if (!FCommands->ConfirmDropChanges()) return false;
            Index = CurrentIndex();
            key = KeyOf(Index);
        }
    }
    const bool wasCurrent = Index == CurrentIndex();
    const bool isNew = RowFlag(*FOpenFileDT.Items(Index), OpenFileCell::New);
    // Hover and preview indices would point at other entries once the rows shift.
    if (FHoverIndex == Index) FHoverIndex = -1;
    FPreview->hide();
    FPreviewIndex = -1;
    // The stored undo and action data are freed through TImageDraw before the row goes, together
    // with any live document.
    if (TOpenFileEntry* e = FOpenFileDT.Items(Index)->Payload().Get<TOpenFileEntry>()) {
        e->Live.reset();
        if (e->UndoDT)
            for (int i = 0; i < e->UndoDT->ItemCount(); ++i) TImageDraw::ClearUndo(e->UndoDT->Items(i));
        if (e->ActionDT)
            for (int i = 0; i < e->ActionDT->ItemCount(); ++i) TImageDraw::ClearActionData(e->ActionDT->Items(i));
    }
    FOpenFileDT.RemoveItemByIndex(Index);
    if (wasCurrent) {
        // The entry now at the same place (the last when it was last).
        const int next = std::min(Index, Count() - 1);
        TRow& row = *FOpenFileDT.Items(next);
        TOpenFileEntry& e = EntryOf(row);
        SetCurrent(next);
        if (e.Live) {
            InstallForRow(UnparkDocument(std::move(e.Live), *FView), row, nullptr, true, true);
        } else {
            std::unique_ptr<TImageDraw> doc = BuildForRow(row);
            // A row that cannot be shown any more gives way to a blank picture.
            if (!doc) doc = FCommands->MakeBlankDocument(nullptr);
            if (doc) InstallForRow(std::move(doc), row, nullptr, true);
        }
    }
    if (Delete && !isNew) {
        // Failures are not reported: the entry is gone either way.
        QFile::remove(key);
        QFile::remove(key + QStringLiteral(".vtda"));
    }
    UpdateScroll();
    Changed();
    return true;
}

// Reorders entries while keeping the same picture current: its key is read before the move and
// found again after it.
void TOpenFileStrip::MoveEntry(int From, int To) {
    if (From < 0 || From >= Count() || To < 0 || To >= Count() || From == To) return;
    const QString current = KeyOf(CurrentIndex());
    FOpenFileDT.MoveItem(From, To);
    const int i = IndexOf(current);
    if (i >= 0) FOpenFileDT.SetRowIndex(i);
    Changed();
}

// True when File is open in the strip but is not the shown picture.
bool TOpenFileStrip::IsOpenElsewhere(const QString& File) const {
    const int i = IndexOf(AbsoluteFile(File));
    return i >= 0 && i != CurrentIndex();
}

// Called after the current document is saved. The row takes the saved name, which also covers
// saving an untitled picture or saving under a new name, and loses its New and Modified state and
// its stream.
void TOpenFileStrip::DocumentSaved(TImageDraw* Doc) {
    TRow* r = CurrentRow();
    if (!Doc || !r) return;
    const QString key = AbsoluteFile(Doc->FFileName);
    if (!key.isEmpty()) {
        r->Items(OpenFileCell::Path)->SetText(EscapeTableText(key));
        r->Items(OpenFileCell::New)->SetAsBool(false);
        r->Items(OpenFileCell::Type)->SetText(QFileInfo(key).suffix().toUpper());
        r->Items(OpenFileCell::Size)->SetText(QString::number(QFileInfo(key).size()));
        // The config cell follows the saved name, as RegisterOpenFile does on open.
        if (TCell* c = ConfigTable ? ConfigCell(1, 31) : nullptr) c->SetText(EscapeTableText(key));
    }
    TOpenFileEntry& e = EntryOf(*r);
    e.Parked.clear();
    e.Preview = QImage();
    r->Items(OpenFileCell::Modified)->SetAsBool(false);
    SetThumbFromDocument(*r, *Doc);
    FCommands->MarkRestoredEdits(false);
    Changed();
}

// FSaved makes this run once, however many exit paths call it. The worker is stopped first so no
// thumbnail result changes rows while they are written.
void TOpenFileStrip::SaveOnExit() {
    if (FSaved || DataDir.isEmpty()) return;
    FSaved = true;
    StopThumbnails();
    ParkCurrentImage();
    // Documents kept alive hand their edits over as streams for the next run.
    for (int i = 0; i < Count(); ++i) {
        TRow& r = *FOpenFileDT.Items(i);
        TOpenFileEntry* e = r.Payload().Get<TOpenFileEntry>();
        if (!e || !e->Live) continue;
        // Unmodified live documents are dropped without a stream and are read from their files
        // next run.
        if (RowFlag(r, OpenFileCell::Modified)) e->Parked = WriteProjectData(*e->Live->Doc, true);
        e->Live.reset();
    }
    try {
        SaveOpenFileTable(FOpenFileDT, DataDir);
    } catch (const std::exception&) {
        // Nothing useful can be done about a full disk at exit.
    }
}

bool TOpenFileStrip::HandleKey(int Key, Qt::KeyboardModifiers Mods) {
    // Only Ctrl, Shift and Alt are compared, so other modifiers such as the keypad flag do not
    // block the shortcuts.
    const Qt::KeyboardModifiers m = Mods & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (Key == Qt::Key_Tab && m == Qt::ControlModifier) {
        NextPicture(1);
        return true;
    }
    // Ctrl+Shift+Tab arrives as Backtab or as Tab depending on the platform, so both are accepted.
    if ((Key == Qt::Key_Backtab || Key == Qt::Key_Tab) && m == (Qt::ControlModifier | Qt::ShiftModifier)) {
        NextPicture(-1);
        return true;
    }
    if (Key == Qt::Key_W && m == Qt::ControlModifier) {
        // The key counts as handled even when the close is refused or only one picture is open.
        CloseStripEntry(CurrentIndex(), false);
        return true;
    }
    return false;
}

// ---- Thumbnails.

void TOpenFileStrip::AskThumbnails() {
    for (int i = 0; i < Count(); ++i) {
        TRow& r = *FOpenFileDT.Items(i);
        TOpenFileEntry& e = EntryOf(r);
        if (!e.Thumb.isNull() || e.ThumbAsked || RowFlag(r, OpenFileCell::New)) continue;
        e.ThumbAsked = true;
        FMakeOpenFileName = RowKey(r);
        FMakeOpenFileThread->Post({FMakeOpenFileName, QSize(TStripGeometry::ThumbWidth, TStripGeometry::ThumbHeight)});
    }
}

// Matches the result to a row by file name; a row closed since the request is ignored.
void TOpenFileStrip::ThumbnailMade(const TThumbResult& R) {
    const int i = IndexOf(R.FileName);
    if (i < 0) return;
    TRow& r = *FOpenFileDT.Items(i);
    TOpenFileEntry& e = EntryOf(r);
    e.ThumbAsked = false;
    // A read error marks the size as unknown, so the preview shows "-" for it.
    if (R.Error) r.Items(OpenFileCell::Size)->SetText(QStringLiteral("-1"));
    // Edits parked since the request show on their own thumbnail.
    if (e.Thumb.isNull() || !RowFlag(r, OpenFileCell::Modified)) {
        e.Thumb = R.Thumb;
        r.Items(OpenFileCell::ThumbWidth)->SetValue(R.Thumb.width());
        r.Items(OpenFileCell::ThumbHeight)->SetValue(R.Thumb.height());
    }
    // The picture size from the file fills in the row only when no width is known yet.
    if (R.PictureSize.isValid() && RowInt(r, OpenFileCell::Width, 0) <= 0) {
        r.Items(OpenFileCell::Width)->SetValue(R.PictureSize.width());
        r.Items(OpenFileCell::Height)->SetValue(R.PictureSize.height());
    }
    // Only that entry's box is repainted.
    update(EntryRect(i));
}

// Makes both the strip thumbnail and the larger hover picture from the live document, and records
// the thumbnail size in the row.
void TOpenFileStrip::SetThumbFromDocument(TRow& Row, TImageDraw& Doc) {
    TOpenFileEntry& e = EntryOf(Row);
    e.Thumb = DocumentThumb(Doc, QSize(TStripGeometry::ThumbWidth, TStripGeometry::ThumbHeight));
    e.Preview = DocumentThumb(Doc, kPreviewPicture);
    Row.Items(OpenFileCell::ThumbWidth)->SetValue(e.Thumb.width());
    Row.Items(OpenFileCell::ThumbHeight)->SetValue(e.Thumb.height());
}

// ---- Painting and the pointer.

int TOpenFileStrip::Columns() const {
    // Column count depends on whether the scroll bar takes room at the right edge.
    return TStripGeometry::Columns(width(), FScroll->isVisible() ? FScroll->width() : 0);
}

QRect TOpenFileStrip::EntryRect(int Index) const {
    // Box positions are shifted by the scroll value, so boxes scrolled out of sight get
    // coordinates outside the widget.
    const QPoint p = TStripGeometry::EntryPos(Index, Columns(), FScroll->value());
    return QRect(p, QSize(TStripGeometry::BoxWidth, TStripGeometry::BoxHeight));
}

// Linear hit test; gaps between boxes give -1.
int TOpenFileStrip::EntryAt(QPoint P) const {
    for (int i = 0; i < Count(); ++i)
        if (EntryRect(i).contains(P)) return i;
    return -1;
}

void TOpenFileStrip::UpdateScroll() {
    const int cols = Columns();
    // Rows are rounded up; 7 entries in 3 columns take 3 rows.
    const int rows = (Count() + cols - 1) / cols;
    // Expanded shows between one and three rows; collapsed always uses the fixed height.
    const int shownRows = FExpanded ? std::min(3, std::max(1, rows)) : 1;
    setFixedHeight(FExpanded ? shownRows * TStripGeometry::RowPitch : kCollapsedHeight);
    const int total = rows * TStripGeometry::RowPitch;
    // The scroll range is the content height beyond the visible height, and the bar shows only
    // when such a range exists.
    FScroll->setRange(0, std::max(0, total - height()));
    FScroll->setVisible(total > height());
    FScroll->setGeometry(width() - FScroll->sizeHint().width(), 0, FScroll->sizeHint().width(), height());
    // The expand button is shown whenever there is more to reveal or the strip is already
    // expanded, so it can always be collapsed again.
    sbOpenFileExpand->setVisible(FScroll->isVisible() || FExpanded);
    sbOpenFileExpand->setArrowType(FExpanded ? Qt::UpArrow : Qt::DownArrow);
    sbOpenFileExpand->setGeometry(width() - FScroll->sizeHint().width() - 18, height() - 18, 16, 16);
}

void TOpenFileStrip::Changed() {
    UpdateScroll();
    // The current entry in sight.
    const int cur = CurrentIndex();
    if (cur >= 0) {
        // Scrolls to the current entry's row only when that row is partly or wholly out of view;
        // with 4 columns, index 9 sits in row 2 at 2 × RowPitch.
        const int rowTop = cur / Columns() * TStripGeometry::RowPitch;
        if (rowTop < FScroll->value() || rowTop + TStripGeometry::RowPitch > FScroll->value() + height())
            FScroll->setValue(rowTop);
    }
    update();
    if (OnChanged) OnChanged();
}

void TOpenFileStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(214, 219, 228));
    const int cur = CurrentIndex();
    for (int i = 0; i < Count(); ++i) {
        const QRect box = EntryRect(i);
        // Boxes outside the widget are skipped, which also drops rows scrolled out of sight.
        if (!box.intersects(rect())) continue;
        TRow& r = *FOpenFileDT.Items(i);
        // The current highlight takes precedence over the hover highlight on the same box.
        if (i == cur) {
            p.fillRect(box, QColor(168, 196, 238));
            p.setPen(QColor(40, 90, 170));
            p.drawRect(box.adjusted(0, 0, -1, -1));
        } else if (i == FHoverIndex) {
            p.fillRect(box, QColor(200, 215, 240));
            p.setPen(QColor(120, 150, 200));
            p.drawRect(box.adjusted(0, 0, -1, -1));
        }
        const TOpenFileEntry* e = r.Payload().Get<TOpenFileEntry>();
        if (e && !e->Thumb.isNull()) {
            const QImage& t = e->Thumb;
            p.drawImage(box.left() + (box.width() - t.width()) / 2, box.top() + (box.height() - t.height()) / 2, t);
        } else {
            // Not made yet (or a picture without a file): its name.
            p.setPen(QColor(80, 80, 80));
            p.drawText(box.adjusted(3, 3, -3, -3), Qt::AlignCenter | Qt::TextWordWrap,
                       QFileInfo(RowKey(r)).fileName());
        }
        // The close glyph appears only on the hovered entry, and not when it is the only one,
        // matching the checks in mousePressEvent.
        if (i == FHoverIndex && Count() > 1) {
            const QRect g(box.right() - 12, box.top() + 2, 11, 11);
            p.fillRect(g, QColor(200, 60, 50));
            p.setPen(QPen(Qt::white, 2));
            p.drawLine(g.topLeft() + QPoint(3, 3), g.bottomRight() - QPoint(3, 3));
            p.drawLine(QPoint(g.right() - 3, g.top() + 3), QPoint(g.left() + 3, g.bottom() - 3));
        }
        // The mark covers both parked edits and unsaved edits on the picture now shown.
        if (RowFlag(r, OpenFileCell::Modified) || (i == cur && FCommands->HasUnsavedChanges())) {
            // The edit mark: a small pen centred 6 pixels above the bottom.
            const QPoint c(box.center().x(), box.bottom() - 6);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(40, 40, 40), 1));
            p.setBrush(QColor(255, 170, 0));
            p.drawEllipse(c, 5, 5);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setBrush(Qt::NoBrush);
        }
    }
    if (FDragAccept && FDragOverIndex >= 0) {
        const QRect box = EntryRect(FDragOverIndex);
        // Mode 1 draws the drop marker at the left edge of the box under the pointer and mode 2 at
        // its right edge.
        const int x = FDragOverMode == 1 ? box.left() - 4 : box.right() + 3;
        p.fillRect(QRect(x - 1, box.top(), 3, box.height()), Qt::cyan);
    }
}

// Moves the Hover flag to the new row. A preview already open follows the pointer at once;
// otherwise it waits for the open timer. Leaving all entries starts the close delay.
void TOpenFileStrip::HoverEntry(int Index) {
    if (Index == FHoverIndex) return;
    if (FHoverIndex >= 0 && FHoverIndex < Count()) FOpenFileDT.Items(FHoverIndex)->Items(OpenFileCell::Hover)->SetAsBool(false);
    FHoverIndex = Index;
    if (Index >= 0) {
        FOpenFileDT.Items(Index)->Items(OpenFileCell::Hover)->SetAsBool(true);
        TimerOpenFileClose.stop();
        if (FPreview->isVisible()) ShowPreview();
        else TimerOpenFileOpen.start();
    } else {
        TimerOpenFileOpen.stop();
        TimerOpenFileClose.start();
    }
    // The tooltip is cleared here; mouseMoveEvent sets it again for the close glyph.
    setToolTip(QString());
    update();
}

// Fills and places the preview for the hovered entry. The large picture is made once and cached in
// the entry.
void TOpenFileStrip::ShowPreview() {
    const int i = FHoverIndex;
    if (i < 0 || i >= Count()) return;
    TRow& r = *FOpenFileDT.Items(i);
    TOpenFileEntry& e = EntryOf(r);
    if (e.Preview.isNull()) {
        // The shown picture comes from the live document, a file-backed row is read on the spot on
        // this thread, and otherwise the small thumbnail is used; FitImage never enlarges it.
        if (i == CurrentIndex() && FCommands->Document())
            e.Preview = DocumentThumb(*FCommands->Document(), kPreviewPicture);
        else if (!RowFlag(r, OpenFileCell::New))
            e.Preview = MakeFileThumb({RowKey(r), kPreviewPicture}).Thumb;
        if (e.Preview.isNull() && !e.Thumb.isNull()) e.Preview = FitImage(e.Thumb, kPreviewPicture);
    }
    const auto part = [](const QString& S) { return S.isEmpty() ? QStringLiteral("-") : S; };
    const int w = RowInt(r, OpenFileCell::Width, 0), h = RowInt(r, OpenFileCell::Height, 0);
    const qint64 size = RowInt(r, OpenFileCell::Size, -1);
    const QString blanks = QStringLiteral("    ");
    // Info reads type, size in pixels and file size, separated by four blanks, with "-" for any
    // part that is unknown.
    const QString info = part(r.Items(OpenFileCell::Type)->Text()) + blanks +
                         (w > 0 && h > 0 ? QStringLiteral("%1×%2").arg(w).arg(h) : QStringLiteral("-")) + blanks +
                         (size >= 0 ? QLocale::system().formattedDataSize(size) : QStringLiteral("-"));
    FPreview->SetEntry(e.Preview, RowKey(r), info);
    // Above the strip, centred on the entry, not left of the screen.
    const QRect box = EntryRect(i);
    const QPoint top = mapToGlobal(QPoint(box.center().x(), 0));
    int x = top.x() - FPreview->width() / 2;
    // Only the left screen edge is enforced; the window is placed 18 pixels above the strip's top.
    if (QScreen* s = screen()) x = std::max(x, s->geometry().left());
    FPreview->move(x, top.y() - 18 - FPreview->height());
    FPreview->show();
    FPreviewIndex = i;
}

void TOpenFileStrip::mousePressEvent(QMouseEvent* E) {
    const QPoint pos = E->position().toPoint();
    const int i = EntryAt(pos);
    if (i < 0) return;
    TImageDraw* d = FCommands->Document();
    if (E->button() == Qt::LeftButton) {
        // Entries cannot be switched while the shape being created is still unfinished.
        if (d && d->FShapeCreating) return;
        if (TStripGeometry::InCloseGlyph(pos - EntryRect(i).topLeft())) {
            if (Count() > 1) CloseStripEntry(i, false);
            return;
        }
        // The table row index follows the click even when the entry is already current.
        FOpenFileDT.SetRowIndex(i);
        if (i != CurrentIndex()) {
            // The wait cursor covers reading or rebuilding the picture, which can take a while for
            // large files.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            OpenEntry(i);
            QApplication::restoreOverrideCursor();
        }
        // The start index is kept only when the row's key is found in the table.
        FDragStartIndex = IndexOf(KeyOf(i)) >= 0 ? i : -1;
        FPressPos = pos;
        // The drag timer runs until release, scrolling when the pointer leaves the strip
        // vertically.
        TimerDragOpenFile.start();
    } else if (E->button() == Qt::RightButton) {
        // The menu is rebuilt on each right click, so its texts and enabled states match the
        // current count.
        pmOpenFile->clear();
        QAction* close = pmOpenFile->addAction(LangText(1, 169).isEmpty() ? QStringLiteral("Close") : LangText(1, 169));
        close->setObjectName(QStringLiteral("muOpenFileClose"));
        QAction* del = pmOpenFile->addAction(QStringLiteral("Delete"));
        del->setObjectName(QStringLiteral("muOpenFileDelete"));
        close->setEnabled(Count() > 1);
        del->setEnabled(Count() > 1);
        // exec blocks until the menu closes; a null result, from clicking away, does nothing.
        QAction* got = pmOpenFile->exec(E->globalPosition().toPoint());
        if (got == close) CloseStripEntry(i, false);
        else if (got == del) CloseStripEntry(i, true);
    }
}

void TOpenFileStrip::mouseMoveEvent(QMouseEvent* E) {
    const QPoint pos = E->position().toPoint();
    const int i = EntryAt(pos);
    HoverEntry(i);
    if (i >= 0 && Count() > 1 && TStripGeometry::InCloseGlyph(pos - EntryRect(i).topLeft()))
        setToolTip(LangText(1, 169));
    else
        setToolTip(QString());
    // A drag begins only once the pointer has moved the system drag distance from the press.
    if (FDragStartIndex >= 0 && (E->buttons() & Qt::LeftButton) &&
        (pos - FPressPos).manhattanLength() >= QApplication::startDragDistance()) {
        FDragAccept = i >= 0;
        FDragOverIndex = i;
        // The left half of the box under the pointer gives mode 1 and the right half mode 2.
        if (i >= 0) FDragOverMode = pos.x() - EntryRect(i).left() < TStripGeometry::BoxWidth / 2 ? 1 : 2;
        update();
    }
}

void TOpenFileStrip::mouseReleaseEvent(QMouseEvent*) {
    TimerDragOpenFile.stop();
    if (FDragStartIndex >= 0 && FDragAccept && FDragOverIndex >= 0) {
        // DropTargetIndex turns the box and side under the pointer into the index that MoveEntry
        // expects.
        const int to = DropTargetIndex(FDragStartIndex, FDragOverIndex, FDragOverMode, Count());
        MoveEntry(FDragStartIndex, to);
    }
    // Drag state is reset on every release, including a plain click.
    FDragStartIndex = FDragOverIndex = -1;
    FDragAccept = false;
    update();
}

// Leaving the strip starts the preview's close delay.
void TOpenFileStrip::leaveEvent(QEvent*) { HoverEntry(-1); }

void TOpenFileStrip::resizeEvent(QResizeEvent*) { UpdateScroll(); }

void TOpenFileStrip::wheelEvent(QWheelEvent* E) {
    if (!FScroll->isVisible()) return;
    // Each wheel event scrolls one row in its direction whatever its size, and none when there is
    // nothing to scroll.
    FScroll->setValue(FScroll->value() + (E->angleDelta().y() < 0 ? 1 : -1) * FScroll->singleStep());
    E->accept();
}

} // namespace varnoti
