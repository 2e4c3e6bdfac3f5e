#pragma once
// The first file and edit commands of the editor window: new blank picture,
// open (dialog, drag and drop, second start), save and save as, undo, redo,
// delete and select all. They act on the window's current document.

#include "tables/KrDataTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace varnoti {

class TImageDraw;
class TImageViewWidget;

// Image files the editor opens (by extension).
bool IsOpenableImageFile(const QString& Path);
// The file name a save dialog answer gets: the filter's extension is added
// when the name has none of the four written formats (jpg, png, gif, bmp).
QString SaveFileNameWithExtension(const QString& Name, const QString& SelectedFilter);

class TEditorCommands {
public:
    TEditorCommands(QWidget* Window, TImageViewWidget* View);
    ~TEditorCommands();

    TImageDraw* Document() const { return FDoc.get(); }
    // Called after a document replaced the previous one.
    std::function<void(TImageDraw*)> OnDocumentChanged;
    // Messages are shown in a box unless silenced (tests).
    bool Quiet = false;
    QString LastError;

    // A blank picture of row 1 cells 0 and 1 (size) and 2 (colour).
    void NewImage();
    // Opens FileName as the current picture; false with LastError when it
    // cannot be read (the previous picture stays).
    bool OpenFile(const QString& FileName);
    void OpenDialog();
    // Writes the picture and its project; a picture without a name asks for one.
    bool Save();
    bool SaveAs(const QString& FileName);
    void SaveAsDialog();
    void Undo();
    void Redo();
    void Delete();
    void SelectAll();

    bool CanUndo() const;
    bool CanRedo() const;

private:
    void Install(std::unique_ptr<TImageDraw> Doc);
    void Error(const QString& Text);

    QWidget* FWindow;
    TImageViewWidget* FView;
    // Tables the document borrows; they live as long as the window.
    TDataTable FPropDT;
    std::unique_ptr<TDataTable> FUndoDT;
    std::unique_ptr<TDataTable> FActionDT;
    std::unique_ptr<TImageDraw> FDoc;
};

} // namespace varnoti
