#pragma once
// The gallery window: the category tree on the left, the thumbnails of the
// category shown on the right, the size slider and the information line.
// Thumbnails are made by several TMakeThumbThread workers from the shared
// thumbnail cache; a result that arrives after the category or the size
// changed is discarded.

#include "base/PostBox.h"
#include "gallery/CategoryTree.h"
#include "gallery/ClipArtImport.h"
#include "gallery/GalleryLayout.h"
#include "gallery/GalleryStore.h"
#include "gallery/ThumbKeeper.h"

#include <QImage>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

class QLabel;
class QSlider;
class QLineEdit;
class QMenu;

namespace varnoti {

class TMakeThumbThread;
class TfrmImageGallery;
struct TThumbInfo;

// Mime type of pictures dragged out of the picture area (their ids).
inline constexpr char kGalleryPicturesMime[] = "application/x-varnoti-gallery-pictures";

class TGalleryTreeView : public QTreeWidget {
public:
    explicit TGalleryTreeView(TfrmImageGallery* Form);
    QTreeWidgetItem* ItemOfRow(int Row) const;
    // The place a drop at Pos would take (for tests and painting).
    bool DropTarget(QPoint Pos, int& Row, TDropPlace& Place) const;

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void startDrag(Qt::DropActions Actions) override;

private:
    friend class TfrmImageGallery;
    bool Accepts(const QMimeData* M, QPoint Pos, int& Row, TDropPlace& Place) const;
    TfrmImageGallery* FForm;
    QTimer FExpandTimer;
    QTreeWidgetItem* FHoverItem = nullptr;
    QRect FDropMark;
    bool FDropInto = false;
    int FDraggedRow = -1;
};

class TGalleryPictureView;

class TfrmImageGallery : public QWidget {
    Q_OBJECT
public:
    // GalleryRow: row 6 of the configuration table (read and written).
    TfrmImageGallery(const QString& Folder, TRow* GalleryRow, const QStringList& DefaultNames,
                     QWidget* Parent = nullptr);
    ~TfrmImageGallery() override;

    TGalleryStore& Store() { return *FStore; }
    int CurrentCategory() const { return FCategory; }
    // The picture table of the category shown; one still being read is
    // read at once.
    TDataTable* ShownTable();
    // The same, but null while the table is being read (painting and the
    // thumbnail workers do not wait for it).
    TDataTable* LoadedTable();
    // Shows category Row.
    void LoadData(int Row);
    // Adds picture files to the category shown (or Row); reports what failed.
    int AddFiles(const QStringList& Files, int Row = -1);
    void Save();
    void SetThumbWidth(int Width);
    int ThumbWidth() const { return FLayout.ThumbWidth; }
    // Thumbnails made or failed for the category shown, of how many.
    int ThumbsReady() const;
    // Drops the thumbnails of pictures opened in the editor (they may have
    // been edited and saved) and reads them again.
    void RefreshEdited();
    // The thumbnails held in memory (bounded; see TThumbKeeper).
    TThumbKeeper& Thumbs() { return FThumbs; }
    // Screens of rows above and below the screen whose thumbnails stay held.
    void SetKeepMargin(int Screens);
    // Pins the rows on and near the screen; called as the view scrolls.
    void UpdateKeepWindow();
    void ShowInfo(const QString& Text);
    QString InfoText() const;
    void RebuildTree();
    void RefreshNodeText(int Row);
    // Moves the selected pictures of the shown category to Row.
    int MovePicturesTo(int Row);
    // A capture stored in the category shown last, at the top (see
    // SaveCaptureToGallery); the stored file's path.
    QString AddCapture(const TBitmap32& Bitmap, int FormatCell, const QDateTime& When, QString* Error);
    bool MoveCategory(int Dragged, int Target, TDropPlace Place);
    void SortNow();

    // Picture commands on the current picture / the selection.
    void EditCurrent();
    void InsertSelected();
    void DeleteSelected();
    void RenameCurrent();
    void CopyPicture();
    void CopyPath();
    void CopyFiles();
    void OpenContainingFolder();
    void SelectAll(int Mode); // 0 all, 1 invert, 2 none

    // The shipped clip art (a folder with "IEStamp.db"); by default the
    // "Cliparts" folder of the program's media. A new gallery imports it.
    void SetClipArtFolder(const QString& Folder) { FClipArtDir = Folder; }
    const QString& ClipArtFolder() const { return FClipArtDir; }
    // Queues the import of every listed clip-art folder as a new category
    // under the first category, one folder per step, 300 ms apart. Returns
    // how many folders were queued.
    int ImportClipArt();
    bool ImportingClipArt() const { return !FClipArtQueue.empty(); }

    // Set by the editor window.
    std::function<void(const QString& File)> OnEdit;
    std::function<void(const QStringList& Files)> OnInsert;

    // Scripts driving the window from outside: where its controls, category
    // nodes and pictures are (written beside the editor's own map).
    void WriteWidgetMap();

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    friend class TGalleryPictureView;
    friend class TGalleryTreeView;
    void BuildUi();
    void StartWorkers();
    void StopWorkers();
    void WakeWorkers();
    void NewGeneration();
    void GetThumbInfo(TThumbInfo& Info);
    void ThumbReady(int W, int H, std::unique_ptr<TBitmap32> D, const TThumbInfo& Info);
    void ShowNotices();
    QString NodeText(int Row);
    QMenu* PictureMenu();
    QMenu* SelectionMenu();
    void UpdatePath();
    int Setting(int Cell, int Default) const;
    void SetSetting(int Cell, int Value);

    void ImportClipArtStep();
    QString FClipArtDir;
    std::vector<TClipArtFolder> FClipArtQueue;
    QTimer FClipArtTimer;
    int FClipArtAdded = 0;
    QStringList FClipArtNotices;

    std::unique_ptr<TGalleryStore> FStore;
    TRow* FGalleryRow;
    int FCategory = -1;
    int FCurrent = -1; // row index of the current picture in the shown table
    TGalleryLayout FLayout;
    TThumbKeeper FThumbs; // by picture id
    // Rows FKeepFirst..FKeepLast of the shown table: on or near the screen.
    int FKeepFirst = 0;
    int FKeepLast = -1;
    int FKeepMargin = 2;
    bool InKeepWindow(int Index) const { return Index >= FKeepFirst && Index <= FKeepLast; }
    std::set<int> FFailed;
    // Asked of a worker, not answered yet: picture id -> its row then.
    std::map<int, int> FInFlight;
    int FGeneration = 0;
    // Where the search for the next picture without a thumbnail goes on:
    // from the first cell on the screen FScanFirst, FScanDone cells were
    // looked at (of a table of FScanCount rows). Each request then costs
    // little instead of a walk over every row already done.
    // A category not loaded yet is read off the window's thread; it shows
    // (empty) until then. FLoadingRow: the category being read.
    int FLoadingRow = -1;
    // Each read runs on a thread of its own (an older one that is no longer
    // wanted runs out and is dropped) and hands its table back through
    // FTableReads, by value.
    std::vector<std::thread> FTableReaders;
    TPostBox* FTableReads = nullptr;
    void TableRead(std::thread::id Reader, std::shared_ptr<TPictureTableRead> Read);
    int FScanFirst = -1;
    int FScanDone = 0;
    int FScanCount = -1;
    std::vector<std::unique_ptr<TMakeThumbThread>> FWorkers;

    TGalleryTreeView* tvType = nullptr;
    TGalleryPictureView* pnlImage = nullptr;
    QSlider* sliderImageSize = nullptr;
    QLabel* lblPath = nullptr;
    QLabel* lblInfo = nullptr;
    QLineEdit* editRename = nullptr;
    QMenu* pmImage = nullptr;
    QMenu* pmGroup = nullptr;
    QTimer FMapTimer;
    QString FWidgetMap;
    bool FFilling = false;
};

// The gallery window of the editor (made the first time), after the gallery
// folder is known. Null when there is none yet.
TfrmImageGallery* GalleryWindow();
void SetGalleryWindow(TfrmImageGallery* Window);

} // namespace varnoti
