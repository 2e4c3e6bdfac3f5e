// The edit menu's showing, enabling and checking rules as one function of
// the document's state: a table over crop frame, selection, lifted pixels
// and selected objects (with the other inputs varied where they matter),
// and the fixed order of the menu's items.

#include "app/EditMenu.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace varnoti;

namespace {

using TNames = std::set<std::string>;

// Every top-level item the rules decide on.
const TNames kAll = {
    "muCreateNewImage", "muCrop", "muReplaceBy", "muFlip", "muOrder", "muAlign", "muCut", "muCopy",
    "muCopyToClipboard", "muCopyMerged", "muPaste", "muPasteAsNew", "muDelete", "muCopyProperty",
    "muPasteProperty", "muSelectImageAll", "muSelectImageInvert", "muDeselect", "muFlatten", "muFlattenAll",
    "muSelectAllObjects", "muSelectSameType", "muConvertToBitmapObject", "muCropRestrainRatio",
    "muCropNoRestraint", "muCropOriginalRatio", "muLoadCropSize", "muSaveCropSize", "muLoadSelection",
    "muSaveSelection", "muGuides",
};

// Sets the four arguments into the fields the table varies and switches every other input on, so
// each case only has to turn off the one input it studies. CropRatioIndex -1 is the base: every
// case built from it without another index expects muCropNoRestraint as the only checked item.
TEditMenuState State(bool C, bool S, bool B, int n) {
    TEditMenuState s;
    s.C = C;
    s.S = S;
    s.B = B;
    s.n = n;
    s.CropEnabled = true;
    s.PasteEnabled = true;
    s.PastePropEnabled = true;
    s.EditableObjects = true;
    s.SavedSelections = true;
    s.ClipboardPicture = true;
    s.CropRatioIndex = -1;
    return s;
}

// One row of the table. Visible and Disabled are compared only over the names in kAll, while
// Checked is compared over every checkable rule, which is how a nested ratio item such as
// muCropRatio3 can appear in it. An empty Disabled set means every visible item is enabled.
struct TCase {
    const char* What;
    TEditMenuState In;
    TNames Visible;
    TNames Disabled; // among the visible ones
    TNames Checked;  // among the checkable ones
};

TEST(EditMenuRules, TableOverCropSelectionLiftedPixelsAndSelectedObjects) {
    // Each variant starts from State and switches some inputs off. Against the "nothing" row,
    // noEditable disables muSelectAllObjects, muPaste and muPasteAsNew and hides muFlattenAll.
    TEditMenuState noEditable = State(false, false, false, 0);
    noEditable.EditableObjects = false;
    noEditable.PasteEnabled = false;
    noEditable.ClipboardPicture = false;
    // With PictureObject set, muReplaceBy and muFlip become visible; without PastePropEnabled,
    // muPasteProperty still shows but is disabled.
    TEditMenuState picture = State(false, false, false, 1);
    picture.PictureObject = true;
    picture.PastePropEnabled = false;
    // cropOff leaves muCrop visible but disabled, and index 0 moves the check to
    // muCropOriginalRatio.
    TEditMenuState cropOff = State(true, false, false, 0);
    cropOff.CropEnabled = false;
    cropOff.CropRatioIndex = 0;
    // Index 3 checks both the submenu item muCropRestrainRatio and the nested muCropRatio3.
    TEditMenuState cropRatio = State(true, false, false, 0);
    cropRatio.CropRatioIndex = 3;
    // Without saved selections, muLoadSelection stays visible but disabled.
    TEditMenuState noSaved = State(false, false, false, 0);
    noSaved.SavedSelections = false;

    const TCase cases[] = {
        {"nothing", State(false, false, false, 0),
         {"muCut", "muCopy", "muPaste", "muPasteAsNew", "muDelete", "muSelectImageAll", "muSelectImageInvert",
          "muFlattenAll", "muSelectAllObjects", "muLoadSelection", "muSaveSelection", "muGuides"},
         {"muCut", "muCopy", "muDelete", "muSelectImageInvert", "muSaveSelection"},
         {"muCropNoRestraint"}},
        {"no objects to select, nothing to paste", noEditable,
         {"muCut", "muCopy", "muPaste", "muPasteAsNew", "muDelete", "muSelectImageAll", "muSelectImageInvert",
          "muSelectAllObjects", "muLoadSelection", "muSaveSelection", "muGuides"},
         {"muCut", "muCopy", "muDelete", "muSelectImageInvert", "muSaveSelection", "muSelectAllObjects", "muPaste",
          "muPasteAsNew"},
         {"muCropNoRestraint"}},
        {"no saved selections", noSaved,
         {"muCut", "muCopy", "muPaste", "muPasteAsNew", "muDelete", "muSelectImageAll", "muSelectImageInvert",
          "muFlattenAll", "muSelectAllObjects", "muLoadSelection", "muSaveSelection", "muGuides"},
         {"muCut", "muCopy", "muDelete", "muSelectImageInvert", "muSaveSelection", "muLoadSelection"},
         {"muCropNoRestraint"}},
        {"two objects", State(false, false, false, 2),
         {"muOrder", "muAlign", "muCut", "muCopy", "muPaste", "muPasteAsNew", "muDelete", "muCopyProperty",
          "muPasteProperty", "muFlatten", "muFlattenAll", "muSelectAllObjects", "muSelectSameType"},
         {},
         {"muCropNoRestraint"}},
        {"one picture object, no copied look", picture,
         {"muReplaceBy", "muFlip", "muOrder", "muAlign", "muCut", "muCopy", "muPaste", "muPasteAsNew", "muDelete",
          "muCopyProperty", "muPasteProperty", "muFlatten", "muFlattenAll", "muSelectAllObjects",
          "muSelectSameType"},
         {"muPasteProperty"},
         {"muCropNoRestraint"}},
        {"selection", State(false, true, false, 0),
         {"muCreateNewImage", "muCrop", "muCut", "muCopy", "muCopyMerged", "muPaste", "muPasteAsNew", "muDelete",
          "muSelectImageAll", "muSelectImageInvert", "muDeselect", "muLoadSelection", "muSaveSelection"},
         {"muLoadSelection"},
         {"muCropNoRestraint"}},
        {"selection with lifted pixels", State(false, true, true, 0),
         {"muCut", "muCopy", "muPaste", "muPasteAsNew", "muDelete", "muSelectImageAll", "muSelectImageInvert",
          "muDeselect", "muLoadSelection", "muSaveSelection"},
         {"muCut", "muSelectImageAll", "muSelectImageInvert", "muLoadSelection"},
         {"muCropNoRestraint"}},
        {"selection and objects", State(false, true, false, 1),
         {"muCreateNewImage", "muCrop", "muOrder", "muAlign", "muCut", "muCopy", "muCopyMerged", "muPaste",
          "muPasteAsNew", "muDelete", "muCopyProperty", "muPasteProperty", "muDeselect", "muFlatten",
          "muSelectSameType"},
         {},
         {"muCropNoRestraint"}},
        {"lifted pixels and objects", State(false, true, true, 1),
         {"muOrder", "muAlign", "muCut", "muCopy", "muPaste", "muPasteAsNew", "muDelete", "muCopyProperty",
          "muPasteProperty", "muDeselect", "muFlatten", "muSelectSameType"},
         {},
         {"muCropNoRestraint"}},
        {"crop frame", State(true, false, false, 0),
         {"muCrop", "muCropRestrainRatio", "muCropNoRestraint", "muCropOriginalRatio", "muLoadCropSize",
          "muSaveCropSize"},
         {},
         {"muCropNoRestraint"}},
        {"crop frame off the picture, its own ratio", cropOff,
         {"muCrop", "muCropRestrainRatio", "muCropNoRestraint", "muCropOriginalRatio", "muLoadCropSize",
          "muSaveCropSize"},
         {"muCrop"},
         {"muCropOriginalRatio"}},
        {"crop frame with ratio 3", cropRatio,
         {"muCrop", "muCropRestrainRatio", "muCropNoRestraint", "muCropOriginalRatio", "muLoadCropSize",
          "muSaveCropSize"},
         {},
         {"muCropRestrainRatio", "muCropRatio3"}},
        {"crop frame and objects", State(true, false, false, 1),
         {"muCrop", "muOrder", "muAlign", "muCopyProperty", "muPasteProperty", "muFlatten", "muSelectSameType",
          "muCropRestrainRatio", "muCropNoRestraint", "muCropOriginalRatio", "muLoadCropSize", "muSaveCropSize"},
         {},
         {"muCropNoRestraint"}},
    };
    // The rule list is rebuilt from each case's state alone, so no case depends on an earlier one;
    // SCOPED_TRACE tags every failing expectation with the case's What.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const std::vector<TEditMenuItemRule> rules = EditMenuRules(c.In);
        TNames visible, disabled, checked;
        for (const TEditMenuItemRule& r : rules) {
            // Rules whose names are not in kAll, such as the nested ratio items, are left out of
            // visible and disabled. A hidden item never counts as disabled, whatever its Enabled
            // says.
            if (kAll.count(r.Name) && r.Visible) visible.insert(r.Name);
            if (kAll.count(r.Name) && r.Visible && !r.Enabled) disabled.insert(r.Name);
            // A Checked flag counts only on a checkable rule.
            if (r.Checkable && r.Checked) checked.insert(r.Name);
        }
        EXPECT_EQ(visible, c.Visible);
        EXPECT_EQ(disabled, c.Disabled);
        EXPECT_EQ(checked, c.Checked);
        // Every item of the menu has a rule.
        for (const std::string& n : kAll) EXPECT_NE(FindRule(rules, n.c_str()), nullptr) << n;
    }
}

TEST(EditMenuRules, ModulesAddingInAnyOrderGiveTheFixedOrder) {
    QMenu m;
    // Added back to front, with an item the order does not name in between.
    const std::span<const char* const> order = EditMenuOrder();
    // At least 30 names are needed so that rbegin() + 3 below stays inside the order and the muCut
    // position checked further down can exist.
    ASSERT_GE(order.size(), 30u);
    // Adding from the last name to the first puts the listed items into the menu in reverse order
    // before OrderEditMenu runs.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        m.addAction(QString::fromLatin1(*it))->setObjectName(QString::fromLatin1(*it));
        // After the fourth name from the end, an action named muExtra, which the order does not
        // list, is inserted among them.
        if (it == order.rbegin() + 3) m.addAction(QStringLiteral("extra"))->setObjectName(QStringLiteral("muExtra"));
    }
    OrderEditMenu(m);
    const QList<QAction*> got = m.actions();
    // Reordering keeps every action: the listed ones plus muExtra.
    ASSERT_EQ(got.size(), qsizetype(order.size() + 1));
    // The listed names must come first, in exactly the order's sequence, and the unlisted action
    // must be moved after all of them.
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(got[qsizetype(i)]->objectName(), QLatin1String(order[i]));
    EXPECT_EQ(got.back()->objectName(), QStringLiteral("muExtra"));
    // The first and some of the listed order.
    EXPECT_STREQ(order[0], "muCreateNewImage");
    // find_if gives the distance from the start, or order.size() when muCut is missing; 6 means
    // exactly six names come before muCut.
    EXPECT_EQ(std::find_if(order.begin(), order.end(), [](const char* s) { return std::string(s) == "muCut"; }) -
                  order.begin(),
              6);
    EXPECT_STREQ(order[order.size() - 1], "muGuides");
}

TEST(EditMenuRules, ApplyingSetsVisibleEnabledAndCheckedOfNestedItems) {
    QMenu m;
    // A real menu with muPaste at top level and a submenu whose menu action carries
    // muCropRestrainRatio and holds muCropRatio5, so applying has to reach an item inside a
    // submenu.
    QAction* paste = m.addAction(QStringLiteral("paste"));
    paste->setObjectName(QStringLiteral("muPaste"));
    QMenu* ratio = m.addMenu(QStringLiteral("ratio"));
    ratio->menuAction()->setObjectName(QStringLiteral("muCropRestrainRatio"));
    QAction* r5 = ratio->addAction(QStringLiteral("5:7"));
    r5->setObjectName(QStringLiteral("muCropRatio5"));
    // With the first flag set and ratio 5, as in the crop-frame row, muPaste is hidden, and both
    // the ratio submenu's action and its nested muCropRatio5 come out checked.
    TEditMenuState s = State(true, false, false, 0);
    s.CropRatioIndex = 5;
    ApplyEditMenuRules(m, EditMenuRules(s));
    EXPECT_FALSE(paste->isVisible());
    EXPECT_TRUE(ratio->menuAction()->isVisible());
    EXPECT_TRUE(ratio->menuAction()->isChecked());
    EXPECT_TRUE(r5->isChecked());
    // The second application on the same menu must overwrite the first: paste becomes visible but
    // disabled, the ratio submenu hides, and muCropRatio5 loses its check because the rules now
    // check ratio 2, which has no action here.
    s.C = false;
    s.PasteEnabled = false;
    s.CropRatioIndex = 2;
    ApplyEditMenuRules(m, EditMenuRules(s));
    EXPECT_TRUE(paste->isVisible());
    EXPECT_FALSE(paste->isEnabled());
    EXPECT_FALSE(ratio->menuAction()->isVisible());
    EXPECT_FALSE(r5->isChecked());
}

} // namespace
