#pragma once
// The window's edit pop-up menu ("pmEdit"): one menu that the clipboard,
// selection, canvas, object and guide commands each add their items to. It
// opens on a right click in the picture (the window's pointer routing).
//
// Which items show, are enabled and checked is one pure function of the
// document's state (EditMenuRules); the menu applies it each time it opens.
// The items stand in one fixed order (EditMenuOrder) whatever order the
// modules added them in.

#include <QString>

#include <span>
#include <vector>

class QMenu;
class QWidget;

namespace varnoti {

class TImageDraw;

// The window's edit menu, made on first use.
QMenu* WindowEditMenu(QWidget& Window);

// What the rules look at.
struct TEditMenuState {
    bool C = false;                // a crop frame exists
    bool S = false;                // a selection exists
    bool B = false;                // the selection holds lifted pixels
    int n = 0;                     // selected objects
    bool CropEnabled = false;      // the frame (or selection) can be cut out
    bool PasteEnabled = false;     // something to paste
    bool PastePropEnabled = false; // copied properties to paste
    bool EditableObjects = false;  // at least one object can be selected
    bool SavedSelections = false;  // the document keeps named selections
    bool PictureObject = false;    // the current object is a picture object
    int CropRatioIndex = -1;       // -1 free, 0 the frame's own, 1..9 a ratio
    bool ClipboardPicture = false; // the system clipboard holds a picture
};

struct TEditMenuItemRule {
    const char* Name;
    bool Visible = true;
    bool Enabled = true;
    bool Checkable = false;
    bool Checked = false;
};

// Every item the rules set, in menu order (sub-menu items after their
// sub-menu): visible, enabled and checked for State.
std::vector<TEditMenuItemRule> EditMenuRules(const TEditMenuState& State);
// The rule of one item; null when the rules do not name it.
const TEditMenuItemRule* FindRule(const std::vector<TEditMenuItemRule>& Rules, const char* Name);

// The top-level items of the menu in their order.
std::span<const char* const> EditMenuOrder();
// Puts the menu's named top-level items into EditMenuOrder (items it does
// not name keep their order, after those it names).
void OrderEditMenu(QMenu& Menu);
// Sets every named item of Menu (sub-menus included) by Rules.
void ApplyEditMenuRules(QMenu& Menu, const std::vector<TEditMenuItemRule>& Rules);

// The state of document D (null: no picture) as the rules read it.
TEditMenuState EditMenuStateOf(const TImageDraw* D);

// The keys that run the items' commands, shown beside the captions. The
// items carry no shortcuts of their own: the window's key routing is the
// one place that acts on a key, so a key never runs its command twice.
void ShowEditMenuKeys(QMenu& Menu);
// Order, rules for D and keys: what the menu does each time it opens.
void RefreshEditMenu(QMenu& Menu, const TImageDraw* D);

} // namespace varnoti
