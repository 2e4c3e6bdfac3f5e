#pragma once
// The window's commands of the pixel selection: select all, invert,
// deselect, save and load a selection (items of the edit pop-up menu
// pmEdit), their keys (Ctrl+Shift+I invert, Ctrl+D deselect, Escape,
// Delete, and Enter or Delete while a polygon lasso is drawn), and the
// per-style settings of the selection tools ("Selection.db").

#include <QPoint>
#include <QString>
#include <Qt>

class QMenu;
class QWidget;

namespace varnoti {

class TfrmImageEditor;
class TImageDraw;

// Settings of one selection style: row = style of "Selection.db", cell 0
// antialiasing, cell 1 tolerance, cell 2 continuous. Missing or damaged
// cells give the defaults (antialiasing except for the rectangle, row and
// column; tolerance 32; continuous).
struct TSelectionStyleSettings {
    bool Antialiasing = true;
    int Tolerance = 32;
    bool Continuous = true;
};
TSelectionStyleSettings SelectionStyleSettings(int Style);
// The highest style with a row of its own.
inline constexpr int kMaxSelectionStyle = 10;
// Stores the settings of Style as its row (rows before it are added empty)
// and writes "Selection.db" of the data folder.
void StoreSelectionStyleSettings(int Style, const TSelectionStyleSettings& S);

// Adds the selection items to the window's pmEdit menu (created when the
// window has none yet) and keeps their showing and enabling rules.
void InstallSelectionCommands(TfrmImageEditor& W);
// The window's pmEdit menu, or null.
QMenu* EditMenuOf(QWidget& AnyChild);
// Opens pmEdit at a point of the view (right click on an object).
void PopupEditMenu(QWidget& View, const QPoint& ViewPos);

// The selection commands on a document; each redraws and leaves an undo step.
void SelectImageCommand(TImageDraw& D, bool bAll);
// Drops the selection, putting lifted pixels back first; false without one.
bool DeselectCommand(TImageDraw& D);
// Delete with a selection: lifted pixels are dropped with the selection,
// else the selected background pixels are cleared. False without a selection.
bool DeleteSelectionCommand(TImageDraw& D);

// The selection's keys while the view has the focus; true when handled.
bool SelectionCommandKey(TfrmImageEditor& W, int Key, Qt::KeyboardModifiers Mods);

} // namespace varnoti
