#pragma once
// The gallery's files: the folder G holds "Catalog.dat" (the category
// table), one picture table "<n>.dat" per category row n, and "Files/" with
// the pictures themselves, each named by its picture id and format. Category
// rows are never removed, so row n always belongs to "<n>.dat".
//
// Everything read from the folder is untrusted. A damaged "Catalog.dat" is
// kept aside and the default categories are made; picture rows that are
// damaged, name a stored file with a path, or repeat an id are left out;
// rows whose file is missing or not a picture stay, without a thumbnail.
// Each of these is reported in Notices().

#include "gallery/CategoryTree.h"
#include "gfx/Bitmap32.h"
#include "gfx/ImageFormat.h"
#include "tables/KrDataTable.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

class QMimeData;

namespace varnoti {

// A category's picture table as read from its file ("<Row>.dat" in Folder)
// with whether each row's stored file can be read. Reading touches nothing
// of a store, so it may run on another thread; the store takes the result
// with AdoptPictureTable. The reading also does the rows' clean-up: cells
// padded, the per-session cells emptied, formats and times filled in, and
// rows without a usable id or with a stored name that is a path (or the id
// of an earlier row) left out, the file first set aside as
// "<Row>.dat.before-repair". What remains for the store is checking the ids
// against its other categories, so that taking a large table is quick.
struct TPictureTableRead {
    int Row = -1;
    QString Path;
    std::unique_ptr<TDataTable> Table;
    bool Failed = false;  // the file could not be read
    bool Damaged = false; // a file is there but gives no table: shown empty
    std::vector<bool> Readable; // per remaining row
    std::vector<int> Ids;       // per remaining row
    int Dropped = 0;            // rows left out
    bool KeptAside = false;     // the file was set aside before the repair
};
// Now: the time given to rows of a file that has none (the current time
// when invalid).
TPictureTableRead ReadPictureTable(const QString& Folder, int Row, const QDateTime& Now = QDateTime());

class TGalleryStore {
public:
    // Names of the five default categories (language texts).
    explicit TGalleryStore(const QString& Folder, const QStringList& DefaultNames = {});
    ~TGalleryStore();

    // Creates the folders when missing, loads "Catalog.dat" or makes it, and
    // builds the tree. False when the folder cannot be made or written.
    bool Open();
    // The folder was new ("Files/" had to be made).
    bool IsFirstRun() const { return FFirstRun; }

    const QString& Folder() const { return FFolder; }
    QString FilesDir() const { return FFolder + QStringLiteral("Files/"); }
    TDataTable& Catalog() { return FCatalog; }
    TCategoryTree& Tree() { return FTree; }
    // What was skipped or repaired while reading; cleared by TakeNotices.
    const QStringList& Notices() const { return FNotices; }
    QStringList TakeNotices();

    // The picture table of category Row, loaded once (null for a row
    // without a category).
    TDataTable* ImageDT(int Row);
    bool IsLoaded(int Row) const { return FImages.count(Row) > 0; }
    // Takes a table read with ReadPictureTable (checked, repaired and
    // indexed as ImageDT does); a category loaded meanwhile keeps its table.
    TDataTable* AdoptPictureTable(TPictureTableRead Read);
    // Category of a loaded picture id, -1 when unknown.
    int CategoryOfId(int Id) const;

    // Adds the picture file FileName to category Row at Position (-1: at the
    // end). Returns its id, or -1 with Error set when the file gives no
    // picture (the size is checked from the header before decoding).
    int CreateImageData(const QString& FileName, int Row, int Position = -1, QString* Error = nullptr);
    // Stores a bitmap (a capture) in category Row in Format (BMP 24-bit, PNG
    // without alpha, JPEG quality 90 or GIF) under the display name Name, at
    // the top. Returns the id, -1 on failure.
    int AddBitmap(const TBitmap32& Bitmap, TImageFormat Format, const QString& Name, int Row,
                  const QDateTime& When, QString* StoredPath = nullptr);

    // Full path of a picture row's stored file (empty for a row whose name
    // is not a plain stored name).
    QString StoredPath(const TRow& Picture) const;
    // Removes the rows (indexes into the category's table) and deletes their
    // files and project files.
    void DeleteImages(int Row, std::vector<int> Indexes);
    // Moves the selected pictures (cell 9) of category From to category To;
    // the files stay. Returns how many moved.
    int MoveSelectedImages(int From, int To);
    // Renames a picture (display name, cell 0).
    void RenameImage(int Row, int Index, const QString& Name);
    // Deletes the category (and those below it) with their pictures.
    void DeleteCategory(int Row);
    // Empties the category's picture table.
    void ClearCategory(int Row);
    // New category beside or below NodeRow; returns its row.
    int CreateCategory(int NodeRow, bool AsChild, const QString& Name);
    bool RenameCategory(int Row, const QString& Name);
    bool MoveCategory(int Dragged, int Target, TDropPlace Place);

    void SortImages(int Row, int Key, bool Ascending);
    // Writes "Catalog.dat" and every loaded picture table that changed.
    // Raises EFileError.
    void Save();
    // The next free picture id (raises the counter; "Catalog.dat" saved).
    int NextPictureId();

    // Number of pictures of a category as its node shows it (loads the table).
    int PictureCount(int Row);

private:
    void LoadCatalog();
    void AdoptIds(int Row, TPictureTableRead& Read);
    TRow* AppendPictureRow(TDataTable& T, int Position);
    void SaveTable(TDataTable& T);

    QString FFolder;
    QStringList FDefaultNames;
    TDataTable FCatalog;
    TCategoryTree FTree;
    std::map<int, std::unique_ptr<TDataTable>> FImages;
    std::map<int, int> FIndex; // picture id -> category row
    QStringList FNotices;
    bool FFirstRun = false;
};

// A stored name as the gallery writes it: digits, '.', bmp/png/jpg/gif.
bool IsPlainStoredName(const QString& Name);

// The clipboard forms of a list of files: text/uri-list, the file managers'
// "x-special/gnome-copied-files" (copy) and the paths as plain text.
std::unique_ptr<QMimeData> MakeFileListMimeData(const QStringList& Paths);

// Stores a capture in the gallery folder as the capture outputs do: only
// when "Catalog.dat" exists; the category shown last (or the first one);
// FormatCell is the capture setting (0 JPG, 1 PNG, 2 GIF, 3 BMP). Returns the
// stored file's path, empty when nothing was stored (Error says why).
QString SaveCaptureToGallery(const QString& Folder, const TBitmap32& Bitmap, int FormatCell,
                             const QDateTime& When, QString* Error = nullptr);

} // namespace varnoti
