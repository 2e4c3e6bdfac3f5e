#pragma once
// The open pictures of the editor ("OpenFile.db" in the data folder): one
// row per picture with its file (or untitled name), sizes, the view and tool
// it was left with, and what the row owns in memory (thumbnail, hover
// picture, parked document, undo and action tables). Also the small rules
// of the strip (untitled names, drop positions, thumbnail fit, the picture
// size limit) and the background thumbnail worker.

#include "base/PostBox.h"
#include "document/ParkedDocument.h"
#include "tables/KrDataTable.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace varnoti {

namespace OpenFileCell {
constexpr int Path = 1;       // file path, or the untitled name; the row's key
constexpr int Type = 2;       // type text shown in the hover picture, or "-"
constexpr int Size = 3;       // file size in bytes, -1 without a readable file
constexpr int Antialias = 4;
constexpr int ParkFile = 5;   // file in the data folder holding unsaved edits
constexpr int Width = 6;
constexpr int Height = 7;
constexpr int ThumbWidth = 8;
constexpr int ThumbHeight = 9;
constexpr int CenterX = 10;   // picture point at the view's centre when parked
constexpr int CenterY = 11;
constexpr int Scale = 12;     // zoom when parked; empty = never parked
constexpr int SelectionStyle = 13;
constexpr int UndoIndex = 14;
constexpr int Modified = 15;
constexpr int New = 16;       // never saved to a file
constexpr int Current = 17;
constexpr int Hover = 18;
constexpr int Tool = 19;
constexpr int Count = 20;
} // namespace OpenFileCell

inline const QString OpenFileTableName = QStringLiteral("OpenFile.db");
// Folder of the data folder that keeps the unsaved edits of open pictures
// across a restart.
inline const QString ParkFolderName = QStringLiteral("OpenFile");

// What a row owns besides its cells.
struct TOpenFileEntry {
    QImage Thumb;             // at most the thumbnail box
    QImage Preview;           // the hover picture, made once
    QByteArray Parked;        // the parked document; empty when unchanged
    std::unique_ptr<TDataTable> UndoDT;
    std::unique_ptr<TDataTable> ActionDT;
    // The document itself while it is kept alive (see MaxLiveDocuments);
    // after the tables, so that it goes before them.
    std::unique_ptr<TParkedDocument> Live;
    bool LiveRestoredEdits = false; // it came from edits of a former run
    quint64 LeftAt = 0;             // when it was left, to keep the latest
    bool ThumbAsked = false;  // handed to the worker, answer pending
};
// The row's entry, made on first use.
TOpenFileEntry& EntryOf(TRow& Row);

// ---- Rules of the strip.

// The lowest number n from 1 whose name Base + n is no row's key (cell 1).
// English names have a blank between Base and n.
QString NextUntitledName(const TDataTable& DT, const QString& Base, bool Blank);

// Where a row dragged from From lands when dropped on the entry Over, before
// it (Mode 1, pointer in its left half) or after it (Mode 2).
int DropTargetIndex(int From, int Over, int Mode, int Count);

// Thumbnail size of a Picture in a Box: the picture's own size when it fits,
// else fitted keeping its proportions, each side at least 1.
QSize FitThumbnail(QSize Picture, QSize Box);

// Pictures above this many pixels, or with a side of 0, are not opened.
inline constexpr int64_t MaxOpenPixels = 30000000;
enum class TPictureSizeVerdict { Ok, TooLarge, Empty };
TPictureSizeVerdict JudgePictureSize(QSize Size);
// The size a picture file's header states, read without decoding pixels;
// nothing when the header cannot be read.
std::optional<QSize> HeaderPictureSize(const QString& FileName);
// The message for a refused picture (empty for Ok).
QString PictureSizeMessage(TPictureSizeVerdict Verdict, QSize Size);

// Pictures left for another one stay alive, so that switching back costs no
// rebuild, while they are among the MaxLiveDocuments left last and hold
// MaxLivePixels together (the one left last always stays). Older ones are
// parked as streams when they have edits, else reopened from their files.
inline constexpr int MaxLiveDocuments = 3;
inline constexpr int64_t MaxLivePixels = 40000000;
// Which live documents (their pixel counts, in the order they were left,
// oldest first) are given up so that the others stay within the limits.
// Returns the indexes to give up; the last one is always kept.
std::vector<int> LiveDocumentsToRelease(const std::vector<int64_t>& PixelsOldestFirst);

// Entry geometry of the strip.
struct TStripGeometry {
    static constexpr int ThumbWidth = 80, ThumbHeight = 60;
    static constexpr int BoxWidth = 86, BoxHeight = 66;
    static constexpr int Pitch = 92, RowPitch = 70;
    static int Columns(int StripWidth, int ScrollBarWidth) {
        const int c = (StripWidth - ScrollBarWidth + 3) / Pitch;
        return c < 1 ? 1 : c;
    }
    static QPoint EntryPos(int Index, int Columns, int Scroll) {
        return QPoint(Index % Columns * Pitch + 6, Index / Columns * RowPitch - Scroll + 4);
    }
    // The close glyph's area in an entry box.
    static bool InCloseGlyph(QPoint P) {
        return P.x() >= BoxWidth - 13 && P.x() <= BoxWidth - 2 && P.y() >= 2 && P.y() <= 12;
    }
};

// ---- The table.

// Makes every row Count cells and drops what cannot be trusted: rows without
// a key, repeated keys, rows whose file is gone (unless they keep unsaved
// edits), parked-file names that leave the park folder. Clears the view and
// modified cells of rows without edits and leaves exactly one current row
// (none when the table is empty). Returns the rows kept.
int TidyOpenFileTable(TDataTable& DT, const QString& ParkFolder);

// Loads "OpenFile.db" (check code on); a missing or damaged file gives an
// empty table; the rows are then tidied and the parked edits read back.
void LoadOpenFileTable(TDataTable& DT, const QString& DataFolder);
// Writes the parked edits of every row into the park folder, removes the
// files no row needs and saves the table atomically. Throws EFileError.
void SaveOpenFileTable(TDataTable& DT, const QString& DataFolder);

// ---- Thumbnails off the user-interface thread.

struct TThumbJob {
    QString FileName;
    QSize Box;
};
struct TThumbResult {
    QString FileName;
    QImage Thumb;        // opaque white under transparent parts
    QSize PictureSize;
    bool Error = false;  // unreadable, or a picture without size
};
// Decodes FileName scaled into Box (the reader scales while decoding) on
// white. Only QImage: safe on any thread.
TThumbResult MakeFileThumb(const TThumbJob& Job);

// One worker thread. Jobs are queued from the owner's thread; each result is
// handed back queued to Receiver's thread, and dropped there once the worker
// was asked to stop (interruption check on both sides). The destructor stops
// and joins the thread before anything it used is freed.
class TMakeOpenFileThread : public QThread {
    Q_OBJECT
public:
    TMakeOpenFileThread(QObject* Receiver, std::function<void(const TThumbResult&)> OnResult);
    ~TMakeOpenFileThread() override;
    void Post(const TThumbJob& Job);
    void Stop();

protected:
    void run() override;

private:
    QObject* FReceiver;
    std::function<void(const TThumbResult&)> FOnResult;
    // Standard locks: their waits are seen by the thread checker, which a
    // wait inside the Qt library (unlocking there) is not.
    std::mutex FLock;
    std::condition_variable FWake;
    std::deque<TThumbJob> FJobs;
    std::atomic<bool> FStopping{false};
    // Set as run() ends, read after wait(): the thread's end as the owner sees it.
    std::atomic<bool> FEnded{false};
    // Results go to Receiver's thread through this box (Receiver's child);
    // Stop closes it, which drops the ones still queued.
    QPointer<TPostBox> FResults;
};

} // namespace varnoti
