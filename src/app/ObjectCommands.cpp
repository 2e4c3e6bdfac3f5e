// The edit menu's object commands and the menu's showing rules.

#include "app/ObjectCommands.h"

#include "app/ApplyLanguage.h"
#include "app/ClipboardCommands.h"
#include "app/EditMenu.h"
#include "app/EditorCommands.h"
#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/ImageViewWidget.h"
#include "app/Language.h"
#include "app/WindowTexts.h"
#include "app/SelectionCommands.h"
#include "document/Clipboard.h"
#include "document/ImageDraw.h"
#include "document/SystemClipboard.h"
#include "gfx/ImageFiles.h"
#include "objects/ImageShape.h"
#include "objects/ObjectCells.h"
#include "tables/RowCells.h"
#include "tables/KrDataTable.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>

#include <iterator>

namespace varnoti {

namespace {

// An item's name and its English caption, used where the language table
// has no text for it.
struct TCaption {
    // Doubles as the object name of the action or submenu and as the key WindowCaptionOr looks up.
    const char* Name;
    const char* English;
};

QString CaptionOf(const TCaption& C) { return WindowCaptionOr(C.Name, C.English); }

// Tag is the item's index in its submenu (0 for top-level items) and is kept as the action's data.
QAction* AddItem(QMenu& M, const TCaption& C, int Tag = 0) {
    QAction* a = M.addAction(CaptionOf(C));
    a->setObjectName(QString::fromLatin1(C.Name));
    a->setData(Tag);
    return a;
}

// Both the submenu and its menu action carry the name, so a search by object name finds either.
QMenu* AddSubMenu(QMenu& M, const TCaption& C) {
    QMenu* s = M.addMenu(CaptionOf(C));
    s->setObjectName(QString::fromLatin1(C.Name));
    s->menuAction()->setObjectName(QString::fromLatin1(C.Name));
    return s;
}

// The array index is the tag passed on: 0 goes to ShapeFlip(0), 1 to ShapeFlip(1).
const TCaption kFlipItems[] = {
    {"muShapeFlipHorz", "Flip Horizontal"},
    {"muShapeFlipVert", "Flip Vertical"},
};
// Index order matches Order's switch: muSendBackward is index 2, so Order(2) calls SendBackward.
const TCaption kOrderItems[] = {
    {"muBringToFront", "Bring to Front"},
    {"muBringForward", "Bring Forward"},
    {"muSendBackward", "Send Backward"},
    {"muSendToBack", "Send to Back"},
};
// Index order matches AlignShape's tags 0..5, left through bottom.
const TCaption kAlignItems[] = {
    {"muAlignLeft", "Align Left"},     {"muAlignCenter", "Align Centre"},
    {"muAlignRight", "Align Right"},   {"muAlignTop", "Align Top"},
    {"muAlignMiddle", "Align Middle"}, {"muAlignBottom", "Align Bottom"},
};
// Index 0 pastes every property and 1..8 one each, as PasteProperty's Tag expects.
const TCaption kPastePropItems[] = {
    {"muPasteProp0", "All"},
    {"muPasteProp1", "Outline Colour"},
    {"muPasteProp2", "Outline Width"},
    {"muPasteProp3", "Outline Style"},
    {"muPasteProp4", "Fill Colour"},
    {"muPasteProp5", "Opacity"},
    {"muPasteProp6", "Shadow"},
    {"muPasteProp7", "Reflection"},
    {"muPasteProp8", "Gradient"},
};

// Row 1 cell 40: the folder of the last picture opened.
constexpr int kCellOpenFolder = 40;

// Empty when the configuration has no row 1, the cell is empty or the folder no longer exists.
QString OpenFolder() {
    if (!ConfigTable || ConfigTable->ItemCount() < 2) return QString();
    const QString f = ConfigCell(1, kCellOpenFolder)->Text();
    return !f.isEmpty() && QDir(f).exists() ? f : QString();
}

// Keeps the absolute folder of the chosen file, not the file name.
void StoreOpenFolder(const QString& FileName) {
    if (!ConfigTable || ConfigTable->ItemCount() < 2) return;
    ConfigCell(1, kCellOpenFolder)->SetText(QFileInfo(FileName).absolutePath());
}

} // namespace

// Order matters: the default file prompt is set, the edit menu fetched, its items built and
// refreshed once, and then refreshed again each time the menu opens.
TObjectCommands::TObjectCommands(TfrmImageEditor* Window) : QObject(Window), FWindow(Window) {
    setObjectName(QStringLiteral("ObjectCommands"));
    AskPictureFile = [](QWidget* Parent, const QString& Folder) {
        return QFileDialog::getOpenFileName(Parent, QString(), Folder, OpenDialogFilter());
    };
    pmEdit = WindowEditMenu(*Window);
    BuildItems();
    RefreshEditMenu(*pmEdit, Doc());
    connect(pmEdit, &QMenu::aboutToShow, this, &TObjectCommands::UpdateEditMenu);
    // The rotate menu works on the same document state.
    if (auto* b = Window->findChild<QToolButton*>(QStringLiteral("sbRotate")); b && b->menu())
        connect(b->menu(), &QMenu::aboutToShow, this, &TObjectCommands::UpdateEditMenu);
}

void TObjectCommands::BuildItems() {
    QMenu& m = *pmEdit;
    // Each command runs inside the image view's Guarded call; Fn is copied into the returned
    // handler.
    const auto run = [this](auto Fn) {
        return [this, Fn] { FWindow->Image()->Guarded([&] { Fn(); }); };
    };
    QAction* replace = AddItem(m, {"muReplaceBy", "Replace Picture..."});
    connect(replace, &QAction::triggered, this, run([this] {
        TImageDraw* d = Doc();
        // Only a current picture object (shSmall) opens the prompt; a cancelled prompt changes
        // neither the stored folder nor the object.
        if (!d || !d->FCurrentShape || d->FCurrentShape->ShapeType() != shSmall || !AskPictureFile) return;
        const QString f = AskPictureFile(FWindow, OpenFolder());
        if (f.isEmpty()) return;
        // The folder is stored before the file is read, so even an unreadable choice moves the
        // next prompt's start.
        StoreOpenFolder(f);
        ReplaceBy(f);
    }));
    QMenu* flip = AddSubMenu(m, {"muFlip", "Flip"});
    for (int i = 0; i < int(std::size(kFlipItems)); ++i)
        connect(AddItem(*flip, kFlipItems[i], i), &QAction::triggered, this, run([this, i] { ShapeFlip(i); }));
    QMenu* order = AddSubMenu(m, {"muOrder", "Order"});
    for (int i = 0; i < int(std::size(kOrderItems)); ++i)
        connect(AddItem(*order, kOrderItems[i], i), &QAction::triggered, this, run([this, i] { Order(i); }));
    QMenu* align = AddSubMenu(m, {"muAlign", "Align"});
    for (int i = 0; i < int(std::size(kAlignItems)); ++i)
        connect(AddItem(*align, kAlignItems[i], i), &QAction::triggered, this, run([this, i] { Align(i); }));
    QAction* toClipboard = AddItem(m, {"muCopyToClipboard", "Copy to Clipboard"});
    connect(toClipboard, &QAction::triggered, this, run([this] { CopyToClipboard(); }));
    connect(AddItem(m, {"muDelete", "Delete"}), &QAction::triggered, this, run([this] { Delete(); }));
    connect(AddItem(m, {"muCopyProperty", "Copy Properties"}), &QAction::triggered, this,
            run([this] { CopyProperty(); }));
    QMenu* pasteProp = AddSubMenu(m, {"muPasteProperty", "Paste Properties"});
    for (int i = 0; i < int(std::size(kPastePropItems)); ++i)
        connect(AddItem(*pasteProp, kPastePropItems[i], i), &QAction::triggered, this,
                run([this, i] { PasteProperty(i); }));
    connect(AddItem(m, {"muSelectAllObjects", "Select All Objects"}), &QAction::triggered, this,
            run([this] { SelectAllObjects(); }));
    connect(AddItem(m, {"muSelectSameType", "Select Objects of This Type"}), &QAction::triggered,
            this, run([this] { SelectSameType(); }));
    // Kept for its place in the menu; no command stands behind it, so the
    // rules keep it hidden.
    AddItem(m, {"muConvertToBitmapObject", "Convert to Picture Object"});
}

TImageDraw* TObjectCommands::Doc() const { return FWindow->Document(); }

// Redraw first, then the undo step, then the window's idle refresh.
void TObjectCommands::Done(TImageDraw& D) {
    D.Draw();
    D.SaveUndo();
    FWindow->RefreshIdle();
}

bool TObjectCommands::ReplaceBy(const QString& FileName) {
    TImageDraw* d = Doc();
    if (!d || !d->FCurrentShape || d->FCurrentShape->ShapeType() != shSmall) return false;
    TBitmap32 b;
    // A decoding error becomes an empty bitmap, so the size check below reports it like any
    // unreadable file.
    try {
        b = DecodeImageFile(FileName).Bitmap;
    } catch (const std::exception&) {
        b = TBitmap32();
    }
    // A picture too large to hold is as unreadable as a damaged one.
    if (b.Empty() || int64_t(b.Width()) * b.Height() > MaxClipboardPixels) {
        // With no text 156 in section 1, the built-in English message is reported instead.
        const QString t = LangText(1, 156);
        FWindow->Commands()->Report(t.isEmpty() ? QStringLiteral("The picture file cannot be read.") : t);
        return false;
    }
    SmallReplaceBy(*d, b);
    Done(*d);
    return true;
}

void TObjectCommands::ShapeFlip(int Tag) {
    TImageDraw* d = Doc();
    if (!d || !d->FCurrentShape || d->FCurrentShape->ShapeType() != shSmall) return;
    FlipShape(*d, Tag);
    Done(*d);
}

void TObjectCommands::Order(int Which) {
    TImageDraw* d = Doc();
    // Needs at least one selected shape; an unknown Which returns before Done and so leaves no
    // undo step.
    if (!d || d->ShapeSelectedCount() == 0) return;
    switch (Which) {
    case 0: d->BringToFront(); break;
    case 1: d->BringForward(); break;
    case 2: d->SendBackward(); break;
    case 3: d->SendToBack(); break;
    default: return;
    }
    Done(*d);
}

void TObjectCommands::Align(int Tag) {
    TImageDraw* d = Doc();
    // Tags outside 0..5 do nothing and leave no undo step.
    if (!d || d->ShapeSelectedCount() == 0 || Tag < 0 || Tag > 5) return;
    d->AlignShape(Tag);
    Done(*d);
}

void TObjectCommands::Delete() {
    TImageDraw* d = Doc();
    if (!d) return;
    // With no pixel selection, the selected objects are deleted, and nothing happens when none is
    // selected.
    if (!d->SelectionExists()) {
        if (d->ObjectSelectedCount() == 0) return;
        d->DeleteShapes(nullptr);
        Done(*d);
        return;
    }
    // Lifted pixels are dropped with their selection; background pixels
    // only when the selection lies on the picture.
    if (!d->SelectionBitmapExists()) {
        auto* clip = FWindow->findChild<TClipboardCommands*>();
        // The window's clipboard commands may refuse the delete through SelectionGuard; without
        // that module the delete goes ahead.
        if (clip && !clip->SelectionGuard()) return;
    }
    // Only the idle refresh follows; no Draw or SaveUndo is called here.
    DeleteSelectionCommand(*d);
    FWindow->RefreshIdle();
}

void TObjectCommands::CopyProperty() {
    TImageDraw* d = Doc();
    // Copying changes nothing in the document, so Done is not called.
    if (d && d->ShapeSelectedCount() > 0) d->CopyProperty();
}

void TObjectCommands::PasteProperty(int Tag) {
    TImageDraw* d = Doc();
    // Also refused when PastePropEnabled is false.
    if (!d || d->ShapeSelectedCount() == 0 || !d->PastePropEnabled()) return;
    d->PasteProperty(Tag);
    Done(*d);
    // The look controls show the one selected object's new look.
    if (d->ShapeSelectedCount() == 1 && d->OnShapeSelected) d->OnShapeSelected(d);
}

void TObjectCommands::SelectAllObjects() {
    TImageDraw* d = Doc();
    if (!d) return;
    // Only the selection changes: a redraw and the idle refresh, with no undo step.
    d->SelectShape(selAll, -1);
    d->Draw();
    FWindow->RefreshIdle();
}

void TObjectCommands::SelectSameType() {
    TImageDraw* d = Doc();
    if (!d || !d->FCurrentShape) return;
    // Selects by the current shape's Id.
    d->SelectShape(selSame, d->FCurrentShape->Id());
    d->Draw();
    FWindow->RefreshIdle();
}

void TObjectCommands::CopyToClipboard() {
    TImageDraw* d = Doc();
    if (d && d->FCurrentShape && d->FCurrentShape->ShapeType() == shSmall) CopySmallToClipboard(*d);
}

void TObjectCommands::UpdateEditMenu() { RefreshEditMenu(*pmEdit, Doc()); }

bool FillSelectionCommand(TImageDraw& D) {
    // Refused while a shape is being created or without a selection; the colour stays black when
    // the preset table has no fill row.
    if (!D.SelectionExists() || D.FShapeCreating) return false;
    TColor color = clBlack;
    if (D.FPropDT && shFill < D.FPropDT->ItemCount())
        color = static_cast<TColor>(RowInt(*D.FPropDT->Items(shFill), ObjCell::FillColor));
    // The fill is one edit, which keeps its own undo step.
    const QRect changed = D.Fill(0, 0, color);
    // Redraws only the changed rectangle; an empty one draws nothing, yet the result is still
    // true.
    if (!changed.isEmpty()) D.Draw(changed);
    return true;
}

// The window becomes the commands' QObject parent.
TObjectCommands* InstallObjectCommands(TfrmImageEditor& Window) { return new TObjectCommands(&Window); }

} // namespace varnoti
