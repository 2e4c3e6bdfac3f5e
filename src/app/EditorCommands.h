#pragma once
// The first file and edit commands of the editor window: new blank picture,
// open (dialog, drag and drop, second start), save and save as, undo, redo,
// delete and select all. They act on the window's current document.

#include "tables/KrDataTable.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QWidget;

namespace varnoti {

class TBitmap32;
class TImageDraw;
class TImageViewWidget;
class TOpenFileStrip;

// The undo and action tables of one document; they outlive it while the
// picture waits in the open-files strip.
struct TDocumentTables {
    std::unique_ptr<TDataTable> UndoDT;
    std::unique_ptr<TDataTable> ActionDT;
};

// Image files the editor opens (by extension).
bool IsOpenableImageFile(const QString& Path);
// What the save dialog proposes for the picture FileName: the filter of its
// type, and for a type that cannot be written, PNG and the name with ".png".
struct TSaveProposal {
    QString FileName;
    QString Filter;
};
TSaveProposal ProposeSaveAs(const QString& FileName);

// Texts of the commands in section 1 of the language table.
inline constexpr int kTextSaveChanges = 396;
inline constexpr int kTextSave = 397;
inline constexpr int kTextDiscard = 398;
inline constexpr int kTextFileMissing = 399;
inline constexpr int kTextWritableFormats = 400;
// Status-bar texts of long work.
inline constexpr int kTextSaving = 370;
inline constexpr int kTextOpening = 371;
// Default text and font name of new texts and callouts.
inline constexpr int kTextDefaultText = 160;
inline constexpr int kTextDefaultFontName = 161;

// What the new-picture dialog chose (its size, colour and background kind
// are stored in row 1 cells 0 to 4).
struct TNewImageChoice {
    bool FromClipboard = false;
    bool Pattern = false;
};

// The answer to "save the changes first?".
enum class TSaveChangesAnswer { Save, Discard, Cancel };

class TEditorCommands {
public:
    TEditorCommands(QWidget* Window, TImageViewWidget* View);
    ~TEditorCommands();

    TImageDraw* Document() const { return FDoc.get(); }
    // The window's open-files strip: with it, opening and new pictures keep
    // the current picture open in the strip instead of replacing it.
    TOpenFileStrip* Strip = nullptr;
    // Called after a document replaced the previous one.
    std::function<void(TImageDraw*)> OnDocumentChanged;
    // Called after the document was written under a (possibly new) name.
    std::function<void(TImageDraw*)> OnSaved;
    // Messages are shown in a box unless silenced (tests).
    bool Quiet = false;
    QString LastError;
    // The questions the commands ask; the window's dialogs unless replaced
    // (tests). AskSaveFileName gets the proposal and returns the chosen name
    // (empty: cancelled) and the chosen filter.
    std::function<QString(const TSaveProposal& Proposal, QString* Filter)> AskSaveFileName;
    std::function<TSaveChangesAnswer(const QString& FileName)> AskSaveChanges;
    // The new-picture dialog: false when cancelled.
    std::function<bool(TNewImageChoice& Choice)> AskNewImage;
    // Writes the files of a save (on the save's worker thread); the atomic
    // writer unless replaced (tests make the write slow or fail).
    std::function<void(const std::vector<std::pair<QString, QByteArray>>& Files)> WriteFiles;

    // A blank picture of row 1 cells 0 and 1 (size) and 2 (colour),
    // transparent when cell 3 is 2, tiled with Pattern when given.
    void NewImage(const TBitmap32* Pattern = nullptr);
    // Opens FileName as the current picture; false with LastError when it
    // cannot be read (the previous picture stays).
    bool OpenFile(const QString& FileName);
    // As OpenFile, after asking whether unsaved changes are saved first; false
    // when the question was cancelled or the file cannot be opened.
    bool OpenFileAsking(const QString& FileName);
    void OpenDialog();
    // Opens B (a pasted picture) as a new picture without a file, after the
    // question about unsaved changes; false when cancelled or B is empty.
    bool OpenPictureAsking(const TBitmap32& B);
    // The new-picture dialog, then a new picture after the same question.
    void NewImageAsking();
    // Writes the picture and its project; a picture without a name, or whose
    // type cannot be written, asks for a name. True when it was written.
    bool Save();
    bool SaveAs(const QString& FileName);
    bool SaveAsDialog();
    // True while a save runs (the files are written on a worker thread and
    // the window keeps painting); another save is refused meanwhile.
    bool Saving() const { return FSaving; }
    // The document has changes that are not in its file.
    bool HasUnsavedChanges() const;
    // Before the document is dropped: asks Save / Discard / Cancel when it
    // has unsaved changes. True when it may be dropped (saved, discarded or
    // unchanged); false on Cancel or when saving failed.
    bool ConfirmDropChanges();
    // A message to the user (a box unless Quiet; always kept in LastError).
    void Report(const QString& Text);
    void Undo();
    void Redo();
    void Delete();
    void SelectAll();

    bool CanUndo() const;
    bool CanRedo() const;

    // Writes the object property presets ("Property1.db": text panel, arrow
    // type and the other tool defaults) to the data folder.
    void SavePresets();
    TDataTable& PropertyPresets() { return FPropDT; }

    // Documents as the strip builds them; null, with the error reported,
    // when they cannot be made. A file is refused from its header when it is
    // too large or has no size, before any pixel is decoded.
    std::unique_ptr<TImageDraw> MakeFileDocument(const QString& FileName);
    // Size: as row 1 cells 0 and 1 when empty.
    std::unique_ptr<TImageDraw> MakeBlankDocument(const TBitmap32* Pattern, QSize Size = QSize());
    std::unique_ptr<TImageDraw> MakePictureDocument(const TBitmap32& B);
    // A parked document; FileName (empty for a picture never saved) becomes
    // its file again.
    std::unique_ptr<TImageDraw> MakeParkedDocument(const QByteArray& Parked, const QString& FileName);
    // Makes Doc the current document with Tables (new ones when none are
    // given; the first undo state is taken when they hold fewer than two,
    // else the undo index becomes UndoIndex). Returns the previous
    // document's tables.
    TDocumentTables InstallDocument(std::unique_ptr<TImageDraw> Doc, TDocumentTables Tables = {}, int UndoIndex = -1);
    // Makes Doc, a document that was shown before and kept alive (its
    // composed picture already moved onto the view), the current document
    // again with its own Tables; its undo position stays as it was.
    TDocumentTables ResumeDocument(std::unique_ptr<TImageDraw> Doc, TDocumentTables Tables);
    // Hands the current document out (to be kept while another picture is
    // shown); its tables stay until the next document is installed. Nothing
    // is current until then.
    std::unique_ptr<TImageDraw> TakeDocument();
    // The document was restored with edits its file lacks.
    void MarkRestoredEdits(bool Value) { FRestoredEdits = Value; }
    bool RestoredEdits() const { return FRestoredEdits; }

private:
    void Install(std::unique_ptr<TImageDraw> Doc);
    TDocumentTables SetDocument(std::unique_ptr<TImageDraw> Doc, TDocumentTables Tables, bool Fresh, int UndoIndex);
    void Error(const QString& Text);
    // Writes the current document (FileName empty: under its own name) on
    // a worker; the document is updated only after success.
    bool WriteDocument(const QString& FileName);

    QWidget* FWindow;
    TImageViewWidget* FView;
    // Tables the document borrows; they live as long as the window.
    TDataTable FPropDT;
    std::unique_ptr<TDataTable> FUndoDT;
    std::unique_ptr<TDataTable> FActionDT;
    std::unique_ptr<TImageDraw> FDoc;
    bool FRestoredEdits = false;
    bool FSaving = false;
};

} // namespace varnoti
