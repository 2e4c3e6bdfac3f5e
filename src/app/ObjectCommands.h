#pragma once
// The edit menu's object commands: replace a picture object's pixels from a
// file, flip a picture object, stacking order, alignment, delete, copy and
// paste of an object's look, select all objects or those of the current
// object's type. Each redraws and leaves one undo step where it changes the
// document. This module also opens the edit menu with its one set of
// showing and enabling rules (EditMenuRules) and its fixed order.

#include <QObject>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

namespace varnoti {

class TfrmImageEditor;
class TImageDraw;

class TObjectCommands : public QObject {
    Q_OBJECT
public:
    explicit TObjectCommands(TfrmImageEditor* Window);

    // A picture file for the current picture object (false: unreadable, the
    // user was told with text 156 of section 1; or no picture object).
    bool ReplaceBy(const QString& FileName);
    // The current picture object flipped: 0 mirrored, 1 upside down.
    void ShapeFlip(int Tag);
    // Stacking order: 0 to front, 1 forward, 2 backward, 3 to back.
    void Order(int Which);
    // Alignment of the selected objects (0 left ... 5 bottom).
    void Align(int Tag);
    // Without a selection the selected objects go; lifted pixels go with
    // their selection; else the selected background pixels are cleared.
    void Delete();
    void CopyProperty();
    // Tag 0 every property, 1..8 one of them.
    void PasteProperty(int Tag);
    void SelectAllObjects();
    void SelectSameType();
    void CopyToClipboard();

    // Sets the edit menu's items for the document's state, in their order.
    void UpdateEditMenu();

    // Asks for a picture file starting in Folder; empty when cancelled.
    // Replaceable for tests.
    std::function<QString(QWidget* Parent, const QString& Folder)> AskPictureFile;

private:
    TImageDraw* Doc() const;
    // Draw, undo step, the window's idle refresh.
    void Done(TImageDraw& D);
    void BuildItems();

    TfrmImageEditor* FWindow;
    QMenu* pmEdit = nullptr;
};

// Ctrl+F: the selected pixels take the fill tool's colour (cell FillColor
// of the fill tool's default row), one undo step; false without a finished
// selection.
bool FillSelectionCommand(TImageDraw& D);

// Gives Window its object commands on the edit menu; call after the other
// modules have added their items.
TObjectCommands* InstallObjectCommands(TfrmImageEditor& Window);

} // namespace varnoti
