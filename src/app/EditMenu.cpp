/*
 * Makes one edit menu per window and refreshes it each time it opens: actions are put in a fixed
 * order, then shown, enabled and checked by rules computed from a snapshot of the document's
 * state, then given key captions. Every step finds actions by object name, so a name the menu
 * lacks is skipped. The rules are a plain function of the state, so they can be worked out without
 * a menu.
 */
#include "app/EditMenu.h"

#include "document/CanvasOps.h"
#include "document/Clipboard.h"
#include "document/ImageDraw.h"
#include "document/SystemClipboard.h"
#include "objects/ImageShape.h"
#include "tables/KrDataTable.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

#include <cstring>
#include <iterator>

namespace varnoti {

QMenu* WindowEditMenu(QWidget& Window) {
    QWidget* w = Window.window();
    // Only a menu parented directly to the top-level window counts; the new one is parented there,
    // so later calls find it.
    if (auto* m = w->findChild<QMenu*>(QStringLiteral("pmEdit"), Qt::FindDirectChildrenOnly)) return m;
    auto* m = new QMenu(w);
    m->setObjectName(QStringLiteral("pmEdit"));
    return m;
}

namespace {

// muPasteAsNew and muDeselect are this window's own additions beside the
// paste and the selection items.
const char* const kOrder[] = {
    "muCreateNewImage", "muCrop",          "muReplaceBy",      "muFlip",
    "muOrder",          "muAlign",         "muCut",            "muCopy",
    "muCopyToClipboard", "muCopyMerged",   "muPaste",          "muPasteAsNew",
    "muDelete",         "muCopyProperty",  "muPasteProperty",  "muSelectImageAll",
    "muSelectImageInvert", "muDeselect",   "muFlatten",        "muFlattenAll",
    "muSelectAllObjects", "muSelectSameType", "muConvertToBitmapObject", "muCropRestrainRatio",
    "muCropNoRestraint", "muCropOriginalRatio", "muLoadCropSize", "muSaveCropSize",
    "muLoadSelection",  "muSaveSelection", "muGuides",
};

// Ratio item i (from 0) is checked when CropRatioIndex is i + 1, so index 1 checks muCropRatio1.
const char* const kRatioItems[] = {"muCropRatio1", "muCropRatio2", "muCropRatio3", "muCropRatio4", "muCropRatio5",
                                   "muCropRatio6", "muCropRatio7", "muCropRatio8", "muCropRatio9"};

} // namespace

std::vector<TEditMenuItemRule> EditMenuRules(const TEditMenuState& St) {
    const bool C = St.C, S = St.S, B = St.B;
    const int n = St.n;
    const bool objects = n > 0;
    // With a selection holding lifted pixels, pixels is false: muCreateNewImage hides and muCut is
    // enabled only by selected objects.
    const bool pixels = S && !B;
    const bool image = n == 0 && !C;
    const bool selectAllShown = !C && !S;
    const bool selectAllEnabled = St.EditableObjects;
    // Fields follow declaration order (Name, Visible, Enabled, Checkable, Checked); omitted ones
    // keep their defaults, so {"muDeselect", S} shows only with a selection and is always enabled.
    std::vector<TEditMenuItemRule> r = {
        {"muCreateNewImage", pixels},
        {"muCrop", C || pixels, St.CropEnabled},
        {"muReplaceBy", St.PictureObject},
        {"muFlip", St.PictureObject},
        {"muOrder", objects},
        {"muAlign", objects},
        {"muCut", !C, objects || pixels},
        {"muCopy", !C, S || objects},
        {"muCopyToClipboard", false},
        {"muCopyMerged", pixels},
        {"muPaste", !C, St.PasteEnabled},
        {"muPasteAsNew", !C, St.ClipboardPicture},
        {"muDelete", !C, S || objects},
        {"muCopyProperty", objects},
        {"muPasteProperty", objects, St.PastePropEnabled},
        {"muSelectImageAll", image, !B},
        {"muSelectImageInvert", image, pixels},
        {"muDeselect", S},
        {"muFlatten", objects},
        {"muFlattenAll", selectAllShown && selectAllEnabled},
        {"muSelectAllObjects", selectAllShown, selectAllEnabled},
        {"muSelectSameType", objects},
        // No command stands behind it.
        {"muConvertToBitmapObject", false},
        {"muCropRestrainRatio", C, true, true, St.CropRatioIndex > 0},
        {"muCropNoRestraint", C, true, true, St.CropRatioIndex == -1},
        {"muCropOriginalRatio", C, true, true, St.CropRatioIndex == 0},
        {"muLoadCropSize", C},
        {"muSaveCropSize", C},
        {"muLoadSelection", image, St.SavedSelections && !S},
        {"muSaveSelection", image, S},
        {"muGuides", n == 0 && !C && !S},
    };
    // The three crop-mode items work as one choice by CropRatioIndex: -1 checks muCropNoRestraint,
    // 0 muCropOriginalRatio, 1..9 muCropRestrainRatio together with the matching ratio item.
    for (int i = 0; i < int(std::size(kRatioItems)); ++i)
        r.push_back({kRatioItems[i], true, true, true, St.CropRatioIndex == i + 1});
    return r;
}

// Compares by content with strcmp; the first match wins.
const TEditMenuItemRule* FindRule(const std::vector<TEditMenuItemRule>& Rules, const char* Name) {
    for (const TEditMenuItemRule& r : Rules)
        if (std::strcmp(r.Name, Name) == 0) return &r;
    return nullptr;
}

std::span<const char* const> EditMenuOrder() { return {kOrder, std::size(kOrder)}; }

void OrderEditMenu(QMenu& Menu) {
    const QList<QAction*> now = Menu.actions();
    QList<QAction*> ordered;
    // Actions named in kOrder come first, in its order; the contains check keeps an action from
    // being taken twice.
    for (const char* name : kOrder)
        for (QAction* a : now)
            if (a->objectName() == QLatin1String(name) && !ordered.contains(a)) ordered.append(a);
    // Actions kOrder does not name follow in the order they stood.
    for (QAction* a : now)
        if (!ordered.contains(a)) ordered.append(a);
    // An unchanged order returns early, so most openings rebuild nothing.
    if (ordered == now) return;
    // Removing every action and adding the list back is how the new order is applied.
    for (QAction* a : now) Menu.removeAction(a);
    Menu.addActions(ordered);
}

void ApplyEditMenuRules(QMenu& Menu, const std::vector<TEditMenuItemRule>& Rules) {
    for (const TEditMenuItemRule& r : Rules) {
        // findChild searches recursively by default, so it reaches below Menu's direct children.
        auto* a = Menu.findChild<QAction*>(QLatin1String(r.Name));
        if (!a) continue;
        a->setVisible(r.Visible);
        a->setEnabled(r.Enabled);
        // Checkable is only ever turned on here; a rule that is not checkable leaves the action's
        // checkable state and check as they were.
        if (r.Checkable) {
            a->setCheckable(true);
            a->setChecked(r.Checked);
        }
    }
}

namespace {
struct TItemKey {
    const char* Name;
    QKeyCombination Key;
};
// Only written into captions by ShowEditMenuKeys; no action gets these as shortcuts.
const TItemKey kItemKeys[] = {
    {"muCrop", QKeyCombination(Qt::Key_Return)},
    {"muCut", Qt::CTRL | Qt::Key_X},
    {"muCopy", Qt::CTRL | Qt::Key_C},
    {"muCopyMerged", Qt::CTRL | Qt::Key_B},
    {"muPaste", Qt::CTRL | Qt::Key_V},
    {"muPasteAsNew", QKeyCombination(Qt::Key_F5)},
    {"muDelete", QKeyCombination(Qt::Key_Delete)},
    {"muSelectImageInvert", Qt::CTRL | Qt::SHIFT | Qt::Key_I},
    {"muDeselect", Qt::CTRL | Qt::Key_D},
    {"muFlatten", Qt::CTRL | Qt::Key_M},
    {"muSelectAllObjects", Qt::CTRL | Qt::Key_A},
};
} // namespace

void ShowEditMenuKeys(QMenu& Menu) {
    for (const TItemKey& k : kItemKeys) {
        auto* a = Menu.findChild<QAction*>(QLatin1String(k.Name));
        if (!a) continue;
        // The caption may have been set anew from the language table.
        QString caption = a->text();
        // Text after a tab is the key shown before, cut off so repeated calls never add a second
        // key: "Copy\tCtrl+C" becomes "Copy" and then gets its key again.
        const qsizetype tab = caption.indexOf(QLatin1Char('\t'));
        if (tab >= 0) caption.truncate(tab);
        const QString text = caption + QLatin1Char('\t') + QKeySequence(k.Key).toString(QKeySequence::NativeText);
        // Set only on a change, so a caption that already shows its key is left alone.
        if (a->text() != text) a->setText(text);
    }
}

void RefreshEditMenu(QMenu& Menu, const TImageDraw* D) {
    // The state is read afresh on each call, so the clipboard check reflects the moment the menu
    // opens.
    OrderEditMenu(Menu);
    ApplyEditMenuRules(Menu, EditMenuRules(EditMenuStateOf(D)));
    ShowEditMenuKeys(Menu);
}

TEditMenuState EditMenuStateOf(const TImageDraw* D) {
    TEditMenuState s;
    // Read before the null check: with no document only this flag is set and every other field
    // keeps its default, e.g. CropRatioIndex -1.
    s.ClipboardPicture = MimeHasPicture(SystemClipboard().MimeData());
    if (!D) return s;
    s.C = D->CropExists();
    s.S = D->SelectionExists();
    s.B = D->SelectionBitmapExists();
    // The selection and the crop frame are no objects here.
    s.n = D->ShapeSelectedCount();
    s.CropEnabled = CropEnabled(*D);
    s.PasteEnabled = PasteEnabled(*D);
    s.PastePropEnabled = D->PastePropEnabled();
    s.EditableObjects = D->ShapeEditableCount() > 0;
    // No selection table counts as no saved selections.
    s.SavedSelections = D->SelectionDT() && D->SelectionDT()->ItemCount() > 0;
    s.PictureObject = D->FCurrentShape && D->FCurrentShape->ShapeType() == shSmall;
    s.CropRatioIndex = D->FCropRateIndex;
    return s;
}

} // namespace varnoti
