#pragma once
// The drop-down of a colour button: "no colour" (when offered), a palette of
// swatches, a row with the colour dialog's custom colours, "More colours…"
// (the colour dialog, never the desktop's own) and the screen colour pick.
//
// Items are numbered as the previews see them: 0 is "no colour", the palette
// swatches follow from 1, then the custom colours. While the drop-down is open
// the owner hears each item the pointer moves onto (Hovered) and each colour
// shown in the colour dialog while one is being chosen (DialogPreview); a
// choice comes as Chosen; Closed comes once the drop-down and any dialog it
// opened are gone (after Chosen when a colour was chosen).
//
// The colour dialog's custom colours are kept in row 1 cell 11 of the
// configuration (numbers joined by "."), its place in row 1 cells 9 and 10.

#include "base/Colors.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QColorDialog;
class QMenu;
class QToolButton;

namespace varnoti {

class TColorDropDown : public QObject {
    Q_OBJECT
public:
    // Builds the drop-down on Button (named after the button).
    TColorDropDown(QToolButton* Button, bool WithNone);

    QMenu* Menu() const { return FMenu; }
    QAction* NoneAction() const { return FNone; }
    QToolButton* Button() const { return FButton; }

    // The colour the dialog starts with.
    std::function<TColor()> Current;
    std::function<void()> Opened;
    std::function<void(TColor C, int Index)> Hovered;
    std::function<void(TColor C)> DialogPreview;
    std::function<void(TColor C, bool Marker)> Chosen;
    std::function<void()> Closed;

    // Opens the colour dialog as "More colours…" does.
    void MoreColors();

    // The palette (TColor), in the order of the swatches (items 1..).
    static const std::vector<TColor>& PaletteColors();
    // The number of custom colour swatches after the palette.
    static constexpr int kCustomShown = 8;
    // Custom colours from the configuration into the colour dialog, and back
    // (a cell holding anything but numbers loads what it can).
    static void LoadCustomColors();
    static void StoreCustomColors();
    static void PlaceDialog(QColorDialog& Dlg);
    static void KeepDialogPlace(const QColorDialog& Dlg);

private:
    void ShowCustomSwatches();
    void MenuClosed();

    QToolButton* FButton = nullptr;
    QMenu* FMenu = nullptr;
    QAction* FNone = nullptr;
    std::vector<QToolButton*> FCustom;
    bool FInDialog = false;
    bool FOpen = false;
};

} // namespace varnoti
