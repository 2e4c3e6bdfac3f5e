#pragma once
// The open-files strip under the picture: one thumbnail per open picture.
// Only one document is shown at a time; switching leaves the current one in
// its row (its view, undo index and tool in the cells, the document itself
// kept alive while the limits of OpenFiles.h allow, else its stream when it
// has changes) and brings the other back alive or builds it from its parked
// stream or its file. The rows survive a restart with their unsaved edits.

#include "app/OpenFiles.h"
#include "objects/DocumentTypes.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QMenu;
class QScrollBar;
class QToolButton;

namespace varnoti {

class TBitmap32;
class TEditorCommands;
class TImageDraw;
class TImageViewWidget;
class TToolController;
class TViewController;

// The hover picture of an entry (borderless, above the strip).
class TfrmOpenFile : public QWidget {
    Q_OBJECT
public:
    explicit TfrmOpenFile(QWidget* Parent);
    void SetEntry(const QImage& Picture, const QString& Name, const QString& Info);

protected:
    void paintEvent(QPaintEvent* E) override;

private:
    QImage FPicture;
    QString FName;
    QString FInfo;
};

class TOpenFileStrip : public QWidget {
    Q_OBJECT
public:
    TOpenFileStrip(QWidget* Parent, TEditorCommands* Commands, TImageViewWidget* View, TViewController* ViewCtl,
                   TToolController* Tools);
    ~TOpenFileStrip() override;

    // Rows of the last session ("OpenFile.db"), thumbnails asked for.
    void Load();
    TDataTable& Table() { return FOpenFileDT; }
    int Count() const { return FOpenFileDT.ItemCount(); }
    int CurrentIndex() const;
    int IndexOf(const QString& Key) const;
    QString KeyOf(int Index) const;

    // Opens File (an entry already in the strip is switched to); false with
    // the reason reported when it cannot be opened: the current picture stays.
    bool OpenImageFile(const QString& File);
    // A new untitled picture (blank, or B).
    void NewImage(const TBitmap32* Pattern);
    bool OpenPicture(const TBitmap32& B);
    // Makes entry Index the current picture.
    bool OpenEntry(int Index);
    // Next (Step 1) or previous (-1) entry, wrapping.
    void NextPicture(int Step);
    // Writes the current document's state into its row, its edits as a
    // stream (the form kept for the next run).
    void ParkCurrentImage();
    // Closes entry Index; Delete also removes its file and project file
    // after asking. Not done with only one entry left. False when stopped.
    bool CloseStripEntry(int Index, bool Delete);
    // Moves entry From to To (the current entry stays current).
    void MoveEntry(int From, int To);
    // Whether File is open in an entry other than the current one.
    bool IsOpenElsewhere(const QString& File) const;
    // After a save: the row takes the (new) file and loses its parked edits.
    void DocumentSaved(TImageDraw* Doc);
    // The current picture's changes were discarded by the user: not kept.
    void DiscardCurrentEdits() { FDiscardCurrent = true; }
    // End of the run: the current picture parked, the rows and their unsaved
    // edits written. Done once.
    void SaveOnExit();
    // Ctrl+Tab, Ctrl+Shift+Tab and Ctrl+W; true when consumed.
    bool HandleKey(int Key, Qt::KeyboardModifiers Mods);
    // Joins the thumbnail worker (before the tables it serves go).
    void StopThumbnails();

    // The delete question; a Yes/No box unless replaced (tests).
    std::function<bool(const QString& Question)> AskDelete;
    // After the entries or the current picture changed.
    std::function<void()> OnChanged;
    QTimer TimerOpenFileOpen;  // shows the hover picture
    QTimer TimerOpenFileClose; // hides it
    TfrmOpenFile* Preview() const { return FPreview; }
    // Entry box of row Index in strip coordinates.
    QRect EntryRect(int Index) const;
    int EntryAt(QPoint P) const;

protected:
    void paintEvent(QPaintEvent* E) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void leaveEvent(QEvent* E) override;
    void resizeEvent(QResizeEvent* E) override;
    void wheelEvent(QWheelEvent* E) override;

private:
    TRow* CurrentRow() const;
    TRow& RegisterOpenFile(const QString& Key, bool IsNew, QSize Size);
    void SetCurrent(int Index);
    // Installs Doc for the current row (its tables and undo index), parking
    // tables of the previous document into Previous.
    // Resumed: Doc is the row's live document, already back on the view.
    void InstallForRow(std::unique_ptr<TImageDraw> Doc, TRow& Row, TRow* Previous, bool Restore,
                       bool Resumed = false);
    // The row's document built from its parked stream, its file or blank;
    // null (reported) when it cannot be made.
    std::unique_ptr<TImageDraw> BuildForRow(TRow& Row);
    // The current document's state written into its row and the document
    // kept alive there (its edits stay in it); then only the documents the
    // limits allow stay alive.
    void LeaveCurrentImage();
    void ParkRowCells(TRow& Row, TImageDraw& Doc, bool Changed);
    void ReleaseLiveDocuments();
    void AskThumbnails();
    void ThumbnailMade(const TThumbResult& R);
    void SetThumbFromDocument(TRow& Row, TImageDraw& Doc);
    void HoverEntry(int Index);
    void ShowPreview();
    void UpdateScroll();
    int Columns() const;
    void Changed();

    TEditorCommands* FCommands;
    TImageViewWidget* FView;
    TViewController* FViewCtl;
    TToolController* FTools;
    TDataTable FOpenFileDT;
    std::unique_ptr<TMakeOpenFileThread> FMakeOpenFileThread;
    QString FMakeOpenFileName;
    TfrmOpenFile* FPreview = nullptr;
    QScrollBar* FScroll = nullptr;
    QToolButton* sbOpenFileExpand = nullptr;
    QMenu* pmOpenFile = nullptr;
    QTimer TimerDragOpenFile;
    int FHoverIndex = -1;
    int FPreviewIndex = -1;
    int FDragStartIndex = -1;
    int FDragOverIndex = -1;
    int FDragOverMode = 0;
    bool FDragAccept = false;
    QPoint FPressPos;
    bool FExpanded = false;
    bool FDiscardCurrent = false;
    bool FSaved = false;
    quint64 FLeaveCount = 0;
};

} // namespace varnoti
