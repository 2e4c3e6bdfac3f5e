// Cut, copy, paste and paste as new picture: edit menu items, keys and
// where pastes land.

#include "app/ClipboardCommands.h"

#include "app/EditMenu.h"

#include "app/EditorCommands.h"
#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/ImageViewWidget.h"
#include "app/Language.h"
#include "app/WindowTexts.h"
#include "app/ToolController.h"
#include "app/ViewController.h"
#include "base/Numbers.h"
#include "document/Clipboard.h"
#include "document/ImageDraw.h"
#include "document/SystemClipboard.h"
#include "gfx/ImageFiles.h"
#include "objects/ImageSelection.h"

#include <QAction>
#include <QFileDialog>
#include <QToolButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

namespace varnoti {

namespace {

// An item's name and its English caption, used where the language table
// has no text for it.
struct TItemText {
    const char* Name;
    const char* English;
};
// Each entry is paired by index with the action pointer at the same place in the constructor's
// items array, so the two lists must keep the same order and length.
const TItemText kItems[] = {
    {"muCut", "Cut"},
    {"muCopy", "Copy"},
    {"muPaste", "Paste"},
    {"muPasteAsNew", "Paste as New Picture"},
    {"muCopyMerged", "Copy Merged"},
    {"muCreateNewImage", "New Picture from Selection"},
};

// Takes the window's caption for the item's Name and falls back to the English text when the
// language table has none.
QString Caption(const TItemText& T) { return WindowCaptionOr(T.Name, T.English); }

} // namespace

// The Window is the QObject parent, so it owns this object. The constructor adds the six edit-menu
// actions, connects each one so it runs inside the view's Guarded call, sets the default selection
// hooks and then builds the toolbar drop-down menus.
TClipboardCommands::TClipboardCommands(TfrmImageEditor* Window) : QObject(Window), FWindow(Window) {
    setObjectName(QStringLiteral("ClipboardCommands"));
    pmEdit = WindowEditMenu(*Window);
    // The selection gives the pixels a copy takes and clears what a cut takes.
    SelectionCopySource = [](TImageDraw& D, bool bMerged, TBitmap32& Out, QRect& From) {
        return D.SelectionCopySource(bMerged, Out, From);
    };
    CutSelectionBackground = [](TImageDraw& D, const QRect& From) { D.CutSelectionBackground(From); };
    // Index i pairs kItems[i] with items[i]: for example, entry 3 ("muPasteAsNew") is stored in
    // muPasteAsNew.
    QAction** items[] = {&muCut, &muCopy, &muPaste, &muPasteAsNew, &muCopyMerged, &muCreateNewImage};
    for (size_t i = 0; i < std::size(kItems); ++i) {
        QAction* a = pmEdit->addAction(Caption(kItems[i]));
        a->setObjectName(QString::fromLatin1(kItems[i].Name));
        // The keys are shown beside the captions by the edit menu
        // (ShowEditMenuKeys) and routed by the event filter, as every key of
        // the window is.
        *items[i] = a;
    }
    // Turns a bool member command into a slot that runs it inside Guarded. The menu ignores the
    // bool result, which matters only to the key path in eventFilter.
    auto run = [this](bool (TClipboardCommands::*F)()) {
        return [this, F] { FWindow->Image()->Guarded([&] { (this->*F)(); }); };
    };
    connect(muCut, &QAction::triggered, this, run(&TClipboardCommands::Cut));
    connect(muCopy, &QAction::triggered, this, run(&TClipboardCommands::Copy));
    // The menu's Paste uses FMenuPoint, the picture point that PopupAt stored from the right
    // click, and marks it as known so the paste lands there when it is inside the picture.
    connect(muPaste, &QAction::triggered, this, [this] {
        FWindow->Image()->Guarded([&] { PasteAt(FMenuPoint, true); });
    });
    connect(muPasteAsNew, &QAction::triggered, this, [this] {
        FWindow->Image()->Guarded([&] { PasteAsNew(); });
    });
    connect(muCopyMerged, &QAction::triggered, this, run(&TClipboardCommands::CopyMerged));
    connect(muCreateNewImage, &QAction::triggered, this, [this] {
        FWindow->Image()->Guarded([&] { CreateNewImage(); });
    });
    // The menu's order and its showing rules are kept by the edit menu
    // itself (EditMenu.h), whatever order the items were added in.
    BuildToolbarMenus();
}

// If either toolbar button is missing, nothing is built and pmCopy, pmPaste and the paste-menu
// actions stay unset.
void TClipboardCommands::BuildToolbarMenus() {
    auto* sbCopy = FWindow->findChild<QToolButton*>(QStringLiteral("sbCopy"));
    auto* sbPaste = FWindow->findChild<QToolButton*>(QStringLiteral("sbPaste"));
    if (!sbCopy || !sbPaste) return;
    // Makes one drop-down action with its caption, object name and a slot that runs Fn inside
    // Guarded.
    auto item = [&](QMenu* M, const char* Name, const char* English, auto Fn) {
        QAction* a = M->addAction(WindowCaptionOr(Name, English));
        a->setObjectName(QString::fromLatin1(Name));
        connect(a, &QAction::triggered, this, [this, Fn] { FWindow->Image()->Guarded([&] { Fn(); }); });
        return a;
    };
    pmCopy = new QMenu(sbCopy);
    pmCopy->setObjectName(QStringLiteral("pmCopy"));
    item(pmCopy, "muCopyImage", "Copy Picture", [this] { CopyImageCommand(); });
    item(pmCopy, "muCopyImageToClipboard", "Copy Picture to Clipboard",
         [this] { CopyImageToClipboardCommand(true); });
    item(pmCopy, "muCopyImageToClipboardNO", "Copy Picture to Clipboard without Objects",
         [this] { CopyImageToClipboardCommand(false); });
    pmPaste = new QMenu(sbPaste);
    pmPaste->setObjectName(QStringLiteral("pmPaste"));
    muPasteImage = item(pmPaste, "muPasteImage", "Paste Picture", [this] { PasteImage(); });
    muPasteImageFromClipboard = item(pmPaste, "muPasteImageFromClipboard",
                                     "Paste Picture from Clipboard", [this] { PasteImageFromClipboard(); });
    item(pmPaste, "muPasteImageFromFile", "Paste Picture from File...", [this] {
        const QString f = QFileDialog::getOpenFileName(FWindow, QString(), QString(), QStringLiteral("*.png *.jpg *.jpeg *.bmp *.gif"));
        if (!f.isEmpty()) PasteImageFromFile(f);
    });
    // The enabled states are worked out each time just before the menu shows, so they follow the
    // current document and clipboard.
    connect(pmPaste, &QMenu::aboutToShow, this, [this] {
        muPasteImage->setEnabled(CopiedBitmap() != nullptr && Doc());
        muPasteImageFromClipboard->setEnabled(Doc() && MimeHasPicture(SystemClipboard().MimeData()));
    });
    // InstantPopup makes a press on the button open its menu at once instead of running an action.
    for (auto [b, m] : {std::pair{sbCopy, pmCopy}, std::pair{sbPaste, pmPaste}}) {
        b->setMenu(m);
        b->setPopupMode(QToolButton::InstantPopup);
        b->setEnabled(true);
    }
}

void TClipboardCommands::CopyImageCommand() {
    if (TImageDraw* d = Doc()) CopyImage(*d);
}

// The pending selection or crop is committed, the picture is redrawn and an undo step is saved
// before the copy is taken.
void TClipboardCommands::CopyImageToClipboardCommand(bool bMerged) {
    TImageDraw* d = Doc();
    if (!d) return;
    CommitPendingEdit();
    d->Draw();
    d->SaveUndo();
    CopyImageToClipboard(*d, bMerged);
    FWindow->RefreshIdle();
}

// Pastes ABmp, or the clipboard when IsFromClipboard is set, at the view's centre. On failure the
// picture is redrawn and the document's FMsgString is reported, with no undo step. On success an
// undo step is saved after the redraw.
void TClipboardCommands::PasteCentred(const TBitmap32* ABmp, bool IsFromClipboard) {
    TImageDraw* d = Doc();
    if (!d) return;
    CommitPendingEdit();
    const QPoint c = ViewCentre();
    if (!varnoti::Paste(*d, c.x(), c.y(), ABmp, IsFromClipboard, true)) {
        Done();
        Report(d->FMsgString);
        return;
    }
    Done();
    d->SaveUndo();
}

void TClipboardCommands::PasteImage() {
    if (const TBitmap32* b = CopiedBitmap()) PasteCentred(b, false);
}

void TClipboardCommands::PasteImageFromClipboard() { PasteCentred(nullptr, true); }

// A decode exception is handled like an empty result, so both cases give the same message.
void TClipboardCommands::PasteImageFromFile(const QString& FileName) {
    TBitmap32 b;
    try {
        b = DecodeImageFile(FileName).Bitmap;
    } catch (const std::exception&) {
        b = TBitmap32();
    }
    // The product is taken in int64_t so that large sizes cannot overflow int: 50000 × 50000 is
    // 2.5e9, which is above INT_MAX but is still compared correctly with MaxClipboardPixels.
    if (b.Empty() || int64_t(b.Width()) * b.Height() > MaxClipboardPixels) {
        const QString t = LangText(1, 156);
        Report(t.isEmpty() ? QStringLiteral("The picture file cannot be read.") : t);
        return;
    }
    PasteCentred(&b, false);
}

TImageDraw* TClipboardCommands::Doc() const { return FWindow->Document(); }

// Empty text is dropped, so a failed paste with no FMsgString shows nothing.
void TClipboardCommands::Report(const QString& Text) {
    if (!Text.isEmpty()) FWindow->Commands()->Report(Text);
}

void TClipboardCommands::Done() {
    if (TImageDraw* d = Doc()) d->Draw();
    FWindow->RefreshIdle();
}

// Ends a crop or selection when one exists; otherwise it clears the shape selection. Paste
// commands call this first so the paste starts from a committed state.
void TClipboardCommands::CommitPendingEdit() {
    TImageDraw* d = Doc();
    if (!d) return;
    if (d->CropExists() || d->SelectionExists()) d->DeleteSelectionCropShape(true);
    else d->SelectShape(selNone, -1);
}

// ---------------------------------------------------------------- selection pixels

QRect TClipboardCommands::CopySelection(bool bMerged) {
    // Returns the rectangle the pixels were taken from. The rectangle is empty when there is no
    // document, no hook, or the hook fails, and CutSelection relies on that empty rectangle to
    // skip clearing anything.
    TImageDraw* d = Doc();
    TBitmap32 src;
    QRect from;
    if (!d || !SelectionCopySource || !SelectionCopySource(*d, bMerged, src, from)) return QRect();
    CopyPixels(*d, src);
    return from;
}

void TClipboardCommands::CutSelection() {
    TImageDraw* d = Doc();
    const QRect from = CopySelection(false);
    if (d && !from.isEmpty() && CutSelectionBackground) CutSelectionBackground(*d, from);
}

// ---------------------------------------------------------------- commands

bool TClipboardCommands::Cut() {
    // Returns whether the command handled the request. A false result lets eventFilter pass the
    // key on to the window and the focused control.
    TImageDraw* d = Doc();
    if (!d) return false;
    if (d->SelectionExists()) {
        // Lifted pixels are not cut (the item is disabled for them).
        if (d->SelectionBitmapExists()) return false;
        // A refusal by the guard still returns true, so the key is consumed even though nothing
        // was cut.
        if (!SelectionGuard()) return true;
        // The cleared pixels and the selection's end make one undo step.
        d->BeginEdit();
        CutSelection();
        d->DeleteSelectionCropShape(false);
        d->EndEdit();
        Done();
        return true;
    }
    // With no selection, the selected objects are cut instead. If nothing at all is selected, the
    // command does not act.
    if (d->ObjectSelectedCount() == 0) return false;
    CutShape(*d);
    Done();
    d->SaveUndo();
    return true;
}

bool TClipboardCommands::Copy() {
    TImageDraw* d = Doc();
    if (!d) return false;
    if (d->SelectionExists()) {
        // Like Cut, this returns true for an existing selection even when the guard refuses, which
        // consumes the key.
        if (SelectionGuard()) CopySelection(false);
        return true;
    }
    if (d->ObjectSelectedCount() == 0) return false;
    CopyShape(*d);
    return true;
}

// Returns false only when there is no document or the selection lies wholly outside the picture
// (with a message). A document that reports no selection object passes.
bool TClipboardCommands::SelectionGuard() {
    TImageDraw* d = Doc();
    if (!d) return false;
    const TImgSelection* sel = d->Selection();
    if (!sel) return true;
    // A selection wholly off the picture has nothing to work on.
    if (!sel->RegionRect().intersects(QRect(0, 0, d->Width(), d->Height()))) {
        // An empty language text falls back to the English message; the same pattern is used at
        // the file-read error.
        const QString t = LangText(1, 125);
        Report(t.isEmpty() ? QStringLiteral("The selection lies outside the picture.") : t);
        return false;
    }
    return true;
}

// Works only with a selection. The merged copy takes the picture as shown rather than one layer's
// pixels.
bool TClipboardCommands::CopyMerged() {
    TImageDraw* d = Doc();
    if (!d || !d->SelectionExists()) return false;
    if (SelectionGuard()) CopySelection(true);
    FWindow->RefreshIdle();
    return true;
}

// Copies the merged selection to the clipboard, then opens it from there through PasteAsNew. If
// the clipboard does not hold a picture after the copy, nothing is opened.
bool TClipboardCommands::CreateNewImage() {
    TImageDraw* d = Doc();
    if (!d || !d->SelectionExists() || d->SelectionBitmapExists() || !SelectionGuard()) return false;
    CopySelection(true);
    if (!MimeHasPicture(SystemClipboard().MimeData())) return false;
    return PasteAsNew();
}

bool TClipboardCommands::Paste() {
    const TToolController* t = FWindow->Tools();
    // The pointer's place counts while it is over the view.
    const bool over = t->LastViewPoint().x() >= 0;
    return PasteAt(t->LastPoint(), over);
}

// The inside test is strict at 0, so on an 800×600 picture the point (0, 10) falls back to the
// centre, while (400, 300) pastes at that point with the final flag false. A failed paste still
// returns true because it has been reported.
bool TClipboardCommands::PasteAt(QPoint ImagePoint, bool Known) {
    TImageDraw* d = Doc();
    if (!d || !varnoti::PasteEnabled(*d)) return false;
    CommitPendingEdit();
    const bool inside =
        Known && ImagePoint.x() > 0 && ImagePoint.y() > 0 && ImagePoint.x() < d->Width() && ImagePoint.y() < d->Height();
    bool ok;
    if (inside) ok = varnoti::Paste(*d, ImagePoint.x(), ImagePoint.y(), nullptr, false, false);
    else {
        const QPoint c = ViewCentre();
        ok = varnoti::Paste(*d, c.x(), c.y(), nullptr, false, true);
    }
    if (!ok) {
        Done();
        Report(d->FMsgString);
        return true;
    }
    Done();
    d->SaveUndo();
    return true;
}

// Returns false when the clipboard holds no picture or the picture cannot be read (the error is
// reported); otherwise it returns whether OpenPictureAsking opened it.
bool TClipboardCommands::PasteAsNew() {
    const QMimeData* m = SystemClipboard().MimeData();
    if (!MimeHasPicture(m)) return false;
    TClipboardPicture p = ReadClipboardPicture(m);
    if (!p.Ok()) {
        Report(p.Error);
        return false;
    }
    const bool opened = FWindow->Commands()->OpenPictureAsking(p.Bitmap);
    FWindow->RefreshIdle();
    return opened;
}

// Maps the viewport's centre to picture coordinates as (half the size − offset) / scale. For
// example, a 1000×600 viewport with offset (100, 50) at scale 2 gives (200, 125). A scale of 0 or
// less is treated as 1.
QPoint TClipboardCommands::ViewCentre() const {
    TImageDraw* d = Doc();
    if (!d) return QPoint();
    const QSize v = FWindow->Image()->ViewportSize();
    const double s = d->FScale > 0 ? d->FScale : 1.0;
    return QPoint(Round((v.width() / 2.0 - d->OffsetHorz()) / s), Round((v.height() / 2.0 - d->OffsetVert()) / s));
}

// ---------------------------------------------------------------- menu

void TClipboardCommands::UpdateItems() { RefreshEditMenu(*pmEdit, Doc()); }

// The stored point feeds muPaste, and UpdateItems refreshes the menu's states before it pops up at
// the global position of the click.
void TClipboardCommands::PopupAt(QPoint ViewPos) {
    // A right click that ends an object being drawn opens no menu.
    if (!Doc() || Doc()->FShapeCreating) return;
    FMenuPoint = FWindow->Image()->ViewToImage(ViewPos);
    UpdateItems();
    pmEdit->popup(FWindow->Image()->mapToGlobal(ViewPos));
}

bool TClipboardCommands::eventFilter(QObject* Watched, QEvent* E) {
    const QEvent::Type type = E->type();
    // Installed on the application, this filter sees every object's events, so everything except
    // key presses, context menus and button releases is let through at once.
    if (type != QEvent::KeyPress && type != QEvent::ContextMenu && type != QEvent::MouseButtonRelease) return false;
    // Null while the window is being destroyed (its base part remains).
    auto* window = qobject_cast<TfrmImageEditor*>(parent());
    if (!window) return false;
    TImageViewWidget* view = window->Image();
    if (!view) return false;
    // Context-menu events aimed at the view are swallowed here.
    if (Watched == view && type == QEvent::ContextMenu) return true;
    // Button releases and non-widget targets pass through after the window checks.
    if (type != QEvent::KeyPress || !Watched->isWidgetType()) return false;
    QWidget* focus = QApplication::focusWidget();
    // One key press is offered to several objects while it travels to the focus widget; acting
    // only at the focus widget makes each command run once.
    if (focus && Watched != focus) return false;
    // Keys are ignored while another window of the application is active. They are still handled
    // when no window is active.
    if (!window->isActiveWindow() && QApplication::activeWindow() != nullptr) return false;
    auto* k = static_cast<QKeyEvent*>(E);
    const TKeyCommand c = RouteKey(k->key(), k->modifiers(), view->hasFocus(), IsTextField(focus));
    // A key the commands do not act on goes on to the window and the
    // focused control.
    bool acted = false;
    switch (c) {
    case TKeyCommand::Cut: view->Guarded([&] { acted = Cut(); }); break;
    case TKeyCommand::Copy: view->Guarded([&] { acted = Copy(); }); break;
    case TKeyCommand::MergedCopy: view->Guarded([&] { acted = CopyMerged(); }); break;
    case TKeyCommand::Paste: view->Guarded([&] { acted = Paste(); }); break;
    case TKeyCommand::PasteAsNew: view->Guarded([&] { acted = PasteAsNew(); }); break;
    default: break;
    }
    // Returning true consumes the key; a command that did not act leaves it for the normal
    // delivery.
    return acted;
}

// The window owns the returned object through the QObject parent.
TClipboardCommands* InstallClipboardCommands(TfrmImageEditor* Window) {
    auto* c = new TClipboardCommands(Window);
    // On the application: keys before any control, and the view's events.
    qApp->installEventFilter(c);
    return c;
}

} // namespace varnoti
