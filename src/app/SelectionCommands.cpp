/*
 * Provides the edit menu's selection commands and keys for the image editor, and keeps per-style
 * selection settings in a table file. The settings come from a function-local store that is loaded
 * from the data folder on first use, and StoreSelectionStyleSettings writes back into the same
 * table and file. The menu commands ask the window for its current document when triggered.
 * Commands that change the picture end in Redraw, which draws and then records an undo step.
 * SelectionCommandKey first serves a point-by-point lasso being drawn, then the selection
 * shortcuts.
 */
#include "app/SelectionCommands.h"

#include "app/EditMenu.h"

#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/ImageViewWidget.h"
#include "app/Language.h"
#include "app/ToolController.h"
#include "document/ImageDraw.h"
#include "document/NamedSelections.h"
#include "objects/ImageSelection.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include <QAction>
#include <QKeySequence>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace varnoti {

namespace {

// "Selection.db" of the data folder, read on first use (and again when
// the data folder changes); written with check bytes like every table file.
struct TSelectionStyleStore {
    // The path the table was loaded from; empty when there is no data folder, and then nothing is
    // saved.
    QString FileName;
    std::unique_ptr<TDataTable> Table;
};

// Reloads whenever the computed name differs from the stored one, such as after DataDir changes.
// An empty DataDir gives an empty table that is never read from disk.
TSelectionStyleStore& SelectionStyleStore() {
    static TSelectionStyleStore store;
    const QString name = DataDir.isEmpty() ? QString() : DataDir + QStringLiteral("Selection.db");
    if (!store.Table || store.FileName != name) {
        store.FileName = name;
        store.Table = std::make_unique<TDataTable>();
        store.Table->SetIsAddVerifyCode(true);
        if (!name.isEmpty()) {
            try {
                store.Table->Load(name);
            } catch (...) {
                // A damaged file gives the defaults.
                store.Table = std::make_unique<TDataTable>();
                store.Table->SetIsAddVerifyCode(true);
            }
        }
    }
    return store;
}

const TDataTable& SelectionStyleTable() { return *SelectionStyleStore().Table; }

// An empty language text falls back to the built-in English.
QString Text(int Section, int Index, const char* Fallback) {
    const QString t = LangText(Section, Index);
    return t.isEmpty() ? QString::fromUtf8(Fallback) : t;
}

// Drawn first, so the undo step records the picture as it now is.
void Redraw(TImageDraw& D) {
    D.Draw();
    D.SaveUndo();
}

// Asks for a name among the saved ones; empty when cancelled.
QString AskSelectionName(QWidget* Parent, bool Saving, const QStringList& Names) {
    QDialog dlg(Parent);
    dlg.setObjectName(Saving ? QStringLiteral("frmSaveSelection") : QStringLiteral("frmLoadSelection"));
    dlg.setWindowTitle(Saving ? Text(1, 273, "Save Selection") : Text(1, 272, "Load Selection"));
    auto* v = new QVBoxLayout(&dlg);
    auto* cb = new QComboBox(&dlg);
    cb->setObjectName(QStringLiteral("cbName"));
    // Saving takes a new name typed into an empty box; loading offers only the saved names,
    // starting from the first.
    cb->setEditable(Saving);
    cb->addItems(Names);
    if (Saving) cb->setCurrentText(QString());
    else cb->setCurrentIndex(0);
    v->addWidget(cb);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    v->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    // OK runs through this check instead of accept, so a blank name keeps the dialog open.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
        // A name of blanks only is no name: the box gets the focus again.
        if (cb->currentText().trimmed().isEmpty()) {
            cb->setFocus();
            return;
        }
        dlg.accept();
    });
    cb->setFocus();
    if (dlg.exec() != QDialog::Accepted) return QString();
    return cb->currentText().trimmed();
}

QAction* AddItem(QMenu& Menu, const char* Name, const QString& Caption) {
    QAction* a = Menu.addAction(Caption);
    a->setObjectName(QString::fromLatin1(Name));
    return a;
}

} // namespace

// The defaults turn antialiasing off for the rectangle, row and column styles and on for the rest.
// A stored 0 can turn it off, but a stored value never turns it on for those three styles.
// Tolerance is clamped, so 300 becomes 255. Cells that do not parse keep their defaults, and a
// style beyond the table gets only the defaults.
TSelectionStyleSettings SelectionStyleSettings(int Style) {
    TSelectionStyleSettings s;
    s.Antialiasing = !(Style == selStyleRect || Style == selStyleRow || Style == selStyleColumn);
    const TDataTable& t = SelectionStyleTable();
    if (Style < 0 || Style >= t.ItemCount()) return s;
    const TRow& r = *t.Items(Style);
    int v = 0;
    if (r.ItemCount() > 0 && TryCellInt(r.Items(0), v) && s.Antialiasing) s.Antialiasing = v != 0;
    if (r.ItemCount() > 1 && TryCellInt(r.Items(1), v)) s.Tolerance = std::clamp(v, 0, 255);
    if (r.ItemCount() > 2 && TryCellInt(r.Items(2), v)) s.Continuous = v != 0;
    return s;
}

void StoreSelectionStyleSettings(int Style, const TSelectionStyleSettings& S) {
    // Styles outside 0..kMaxSelectionStyle are ignored. Missing rows up to Style are added so that
    // row Style exists.
    if (Style < 0 || Style > kMaxSelectionStyle) return;
    TSelectionStyleStore& store = SelectionStyleStore();
    TDataTable& t = *store.Table;
    while (t.ItemCount() <= Style) t.AddItem(QStringLiteral(",,"));
    TRow& r = *t.Items(Style);
    while (r.ItemCount() < 3) r.AddItem(QString());
    // Flags are written as "-1" or "0", which SelectionStyleSettings reads as any non-zero value.
    SetRowText(r, 0, S.Antialiasing ? QStringLiteral("-1") : QStringLiteral("0"));
    SetRowInt(r, 1, std::clamp(S.Tolerance, 0, 255));
    SetRowText(r, 2, S.Continuous ? QStringLiteral("-1") : QStringLiteral("0"));
    if (store.FileName.isEmpty()) return;
    try {
        t.SaveAs(store.FileName);
    } catch (const std::exception&) {
        // A read-only data folder keeps the settings for this session.
    }
}

void SelectImageCommand(TImageDraw& D, bool bAll) {
    D.SelectImage(bAll);
    Redraw(D);
}

// False without a selection, so the key is left to others.
bool DeselectCommand(TImageDraw& D) {
    if (!D.SelectionExists()) return false;
    D.DeleteSelectionCropShape(true);
    Redraw(D);
    return true;
}

bool DeleteSelectionCommand(TImageDraw& D) {
    TImgSelection* sel = D.Selection();
    if (!sel) return false;
    if (sel->SelBitmapExists()) {
        // The lifted pixels go with the selection.
        D.DeleteSelectionCropShape(false);
        Redraw(D);
        return true;
    }
    D.DeleteSelection();
    Redraw(D);
    return true;
}

// Found by its object name among the children of the button's top-level window; null when the
// window has no such menu.
QMenu* EditMenuOf(QWidget& AnyChild) {
    QWidget* w = AnyChild.window();
    return w ? w->findChild<QMenu*>(QStringLiteral("pmEdit")) : nullptr;
}

void PopupEditMenu(QWidget& View, const QPoint& ViewPos) {
    if (QMenu* m = EditMenuOf(View)) m->popup(View.mapToGlobal(ViewPos));
}

void InstallSelectionCommands(TfrmImageEditor& W) {
    QMenu* menu = WindowEditMenu(W);
    TfrmImageEditor* win = &W;
    // Resolved at each trigger, so the commands follow whichever document the window shows.
    auto doc = [win] { return win->Document(); };
    QAction* all = AddItem(*menu, "muSelectImageAll", Text(1, 274, "Select All (Pixels)"));
    QAction* inv = AddItem(*menu, "muSelectImageInvert", Text(1, 275, "Invert Selection"));
    QAction* none = AddItem(*menu, "muDeselect", Text(1, 276, "Deselect"));
    QAction* load = AddItem(*menu, "muLoadSelection", Text(1, 272, "Load Selection..."));
    QAction* save = AddItem(*menu, "muSaveSelection", Text(1, 273, "Save Selection..."));

    QObject::connect(all, &QAction::triggered, &W, [win, doc] {
        if (TImageDraw* d = doc()) SelectImageCommand(*d, true);
        win->RefreshIdle();
    });
    QObject::connect(inv, &QAction::triggered, &W, [win, doc] {
        if (TImageDraw* d = doc()) SelectImageCommand(*d, false);
        win->RefreshIdle();
    });
    QObject::connect(none, &QAction::triggered, &W, [win, doc] {
        if (TImageDraw* d = doc()) DeselectCommand(*d);
        win->RefreshIdle();
    });
    QObject::connect(save, &QAction::triggered, &W, [win, doc] {
        TImageDraw* d = doc();
        // Saving needs a selection and a selection table to store it in.
        if (!d || !d->SelectionExists() || !d->SelectionDT()) return;
        const QString name = AskSelectionName(win, true, NamedSelectionNames(*d->SelectionDT()));
        if (!name.isEmpty()) d->SaveSelection(name);
    });
    QObject::connect(load, &QAction::triggered, &W, [win, doc] {
        TImageDraw* d = doc();
        // Loading is offered only when at least one selection has been saved.
        if (!d || !d->SelectionDT() || d->SelectionDT()->ItemCount() == 0) return;
        const QString name = AskSelectionName(win, false, NamedSelectionNames(*d->SelectionDT()));
        if (name.isEmpty()) return;
        // A selection or crop frame ends flattened, else the objects are
        // deselected; the loaded selection makes the one undo step.
        if (d->CropExists() || d->SelectionExists()) d->DeleteSelectionCropShape(true);
        else d->SelectShape(selNone, -1);
        if (!d->LoadSelection(name)) {
            QMessageBox::information(win, ProductTitle,
                                     Text(1, 277, "The saved selection cannot be used with this picture."));
            d->Draw();
            return;
        }
        Redraw(*d);
        // After a load, the selection tool is chosen so the loaded selection can be worked on.
        win->ToolButtonClick(QStringLiteral("sbSelection0"));
        win->RefreshIdle();
    });
    // The showing and enabling rules are the edit menu's (EditMenuRules).
}

// True when the key was used. While a selection shape is being created, every other key is left
// unused.
bool SelectionCommandKey(TfrmImageEditor& W, int Key, Qt::KeyboardModifiers Mods) {
    TImageDraw* d = W.Document();
    if (!d) return false;
    const bool ctrl = Mods & Qt::ControlModifier, shift = Mods & Qt::ShiftModifier;
    // A polygon or node lasso being drawn: Enter closes it, Delete takes
    // back its last point.
    if (d->FShapeCreating && d->FCurrentShape && d->FCurrentShape->ShapeType() == shSelection) {
        auto* s = dynamic_cast<TImgSelection*>(d->FCurrentShape);
        const bool pointByPoint = s && (s->StyleId() == selStylePolyLasso || s->StyleId() == selStyleNodeLasso);
        if (pointByPoint && (Key == Qt::Key_Return || Key == Qt::Key_Enter)) {
            // Ends the lasso, with the argument true when fewer than 3 points were set.
            d->CreateShapeOver(s->PointsCount() < 3);
            d->FSelectionExpanding = false;
            Redraw(*d);
            return true;
        }
        if (pointByPoint && (Key == Qt::Key_Delete || Key == Qt::Key_Backspace)) {
            s->DeleteLastPoint();
            d->Draw();
            return true;
        }
        return false;
    }
    if (ctrl && shift && Key == Qt::Key_I) {
        if (!d->SelectionBitmapExists()) SelectImageCommand(*d, false);
        return true;
    }
    if (ctrl && !shift && Key == Qt::Key_D) return DeselectCommand(*d);
    // Escape deselects only while no tool button is held down.
    if (!ctrl && Key == Qt::Key_Escape && !W.Tools()->Pressed()) return DeselectCommand(*d);
    if (!ctrl && Key == Qt::Key_Delete) return DeleteSelectionCommand(*d);
    return false;
}

} // namespace varnoti
