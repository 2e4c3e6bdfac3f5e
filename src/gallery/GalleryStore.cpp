/*
 * Keeps the gallery on disk: the category table, one picture table per category row loaded on
 * first use into FImages, and the picture files under Files/. FIndex maps every picture id of a
 * loaded table to its category row; it is filled as tables are adopted and kept up to date by each
 * add, move and delete. Open must run first, since it loads the catalogue and builds FTree, which
 * every category lookup uses. A picture table can be read on any thread with ReadPictureTable and
 * handed to AdoptPictureTable, or read inline by ImageDT. Each change saves the tables it touched
 * at once, and whatever was skipped or repaired gathers in FNotices.
 */
#include "gallery/GalleryStore.h"

#include "base/Errors.h"
#include "gallery/GalleryCells.h"
#include "gallery/GalleryLayout.h"
#include "gallery/ThumbCache.h"
#include "gfx/ImageFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <set>

namespace varnoti {

namespace {

// NextPictureId looks for a file under each of these extensions, so an id whose file exists in any
// of the four formats is skipped.
const char* const kStoredExtensions[] = {"bmp", "png", "jpg", "gif"};

QString WithSlash(const QString& P) {
    return P.endsWith(u'/') ? P : P + u'/';
}

// Gives Default when the row has no such cell or its text does not parse as an integer.
int IntCell(const TRow& R, int C, int Default = 0) {
    int v = Default;
    if (C < R.ItemCount() && TryCellTextToInt(R.Items(C)->RawText(), v)) return v;
    return Default;
}

// True only when the cell exists, parses as a boolean and is true; a missing or unreadable cell
// reads as false.
bool BoolCell(const TRow& R, int C) {
    bool v = false;
    return C < R.ItemCount() && TryCellTextToBool(R.Items(C)->RawText(), v) && v;
}

// Appends empty cells so that later Items(c) calls up to Count - 1 stay in range on short rows
// read from disk.
void Pad(TRow& R, int Count) {
    while (R.ItemCount() < Count) R.AddItem(QString());
}

// The category name and its copy are the two columns put in the convert set; picture tables put
// only the display name there.
void PrepareCatalogTable(TDataTable& T) {
    T.SetIsAddVerifyCode(true);
    TColumnSet c;
    c.set(kCatName);
    c.set(kCatNameCopy);
    T.SetConvertSet(c);
}

void PrepareImageTable(TDataTable& T) {
    T.SetIsAddVerifyCode(true);
    TColumnSet c;
    c.set(kPicName);
    T.SetConvertSet(c);
}

// Sets a file aside under a name that is free, so that nothing read is lost.
QString KeepAside(const QString& Path, const QString& Suffix) {
    QString target = Path + Suffix;
    // An existing "3.dat.damaged" makes the copy go to "3.dat.damaged2", then "3.dat.damaged3", so
    // earlier copies are never overwritten.
    for (int i = 2; QFileInfo::exists(target); ++i) target = Path + Suffix + QString::number(i);
    // An empty result means the copy failed; callers then leave the "kept as" part out of their
    // notice.
    return QFile::copy(Path, target) ? target : QString();
}

TImageFormat StoredFormatOf(const QByteArray& QtFormat) {
    const QByteArray f = QtFormat.toLower();
    if (f == "bmp") return ifBmp;
    if (f == "png") return ifPng;
    // Both spellings map to JPEG; any other format gives ifUnknown, which CreateImageData stores
    // as PNG.
    if (f == "jpeg" || f == "jpg") return ifJpg;
    if (f == "gif") return ifGif;
    return ifUnknown;
}

void RemoveStoredFile(const QString& Path) {
    // StoredPath returns empty for rows whose name is not plain, so those rows delete no file.
    if (Path.isEmpty()) return;
    const QFileInfo fi(Path);
    // A link is removed itself, never what it points to; a real folder stays.
    if (fi.isSymLink() || fi.isFile()) QFile::remove(Path);
}

} // namespace

bool IsPlainStoredName(const QString& Name) {
    // One to ten digits, a dot and one of the four stored extensions.
    const qsizetype dot = Name.size() - 4;
    // The extension is always the last three characters, so "12.png" has its dot at 2; the 1-to-10
    // bound allows 1 to 10 digits, and such a name can hold no path separator.
    if (dot < 1 || dot > 10 || Name[dot] != u'.') return false;
    for (qsizetype i = 0; i < dot; ++i)
        if (Name[i] < u'0' || Name[i] > u'9') return false;
    const QStringView ext = QStringView(Name).mid(dot + 1);
    // The check is case-sensitive: "12.PNG" is not a plain stored name.
    return ext == u"bmp" || ext == u"png" || ext == u"jpg" || ext == u"gif";
}

TGalleryStore::TGalleryStore(const QString& Folder, const QStringList& DefaultNames)
    : FFolder(WithSlash(QDir::cleanPath(QFileInfo(Folder).absoluteFilePath()))), FDefaultNames(DefaultNames) {
    PrepareCatalogTable(FCatalog);
}

TGalleryStore::~TGalleryStore() = default;

QStringList TGalleryStore::TakeNotices() {
    QStringList n;
    // The swap hands over the gathered notices and leaves FNotices empty for the next round.
    n.swap(FNotices);
    return n;
}

bool TGalleryStore::Open() {
    if (!QDir().mkpath(FFolder)) {
        FNotices << QStringLiteral("The gallery folder %1 cannot be made.").arg(FFolder);
        return false;
    }
    if (!QFileInfo(FilesDir()).isDir()) {
        if (!QDir().mkpath(FilesDir())) {
            FNotices << QStringLiteral("The folder %1 cannot be made.").arg(FilesDir());
            return false;
        }
        // Only a missing Files/ folder marks a first run; a missing "Catalog.dat" alone does not.
        FFirstRun = true;
    }
    // A damaged or missing catalogue never makes Open fail; LoadCatalog repairs it and reports
    // through the notices.
    LoadCatalog();
    return true;
}

void TGalleryStore::LoadCatalog() {
    const QString path = FFolder + QStringLiteral("Catalog.dat");
    bool damaged = false;
    try {
        FCatalog.Load(path);
    } catch (const std::exception&) {
        damaged = true;
    }
    // A missing or empty file is not called damaged: it just gets the default categories, with no
    // notice.
    const bool present = QFileInfo(path).isFile() && QFileInfo(path).size() > 0;
    // A file that loads but yields no rows counts as damaged, just like one that raised an error
    // while loading.
    if (present && (damaged || FCatalog.ItemCount() == 0)) {
        const QString kept = KeepAside(path, QStringLiteral(".damaged"));
        FNotices << QStringLiteral("The category file was damaged and the default categories were made%1.")
                        .arg(kept.isEmpty() ? QString() : QStringLiteral(" (the damaged file is kept as %1)").arg(kept));
        damaged = true;
    }
    if (FCatalog.ItemCount() == 0 || damaged) {
        FCatalog.SetFileName(path);
        InitDefaultCatalog(FCatalog, FDefaultNames);
        FCatalog.SetDataChanged(true);
    }
    // At least 7 property cells, so Props(kCatPropShown) and Props(kCatPropCounter) always exist.
    if (FCatalog.PropCount() < 7) FCatalog.SetPropCount(7);
    for (int i = 0; i < FCatalog.ItemCount(); ++i) Pad(*FCatalog.Items(i), kCatDefaultCells);
    int counter = IntCell(*FCatalog.PropertyRow(), kCatPropCounter, -1);
    // A missing or negative counter starts at 0, so the first picture id handed out is 1.
    if (counter < 0) FCatalog.Props(kCatPropCounter)->SetValue(0);
    FTree.Build(FCatalog, &FNotices);
    // Build may drop rows it cannot place; when none are left, the defaults replace everything,
    // and the second Build reports nothing further.
    if (FTree.NodeCount() == 0) {
        // Rows that make no category at all: start over, keeping the file.
        const QString kept = KeepAside(path, QStringLiteral(".damaged"));
        FNotices << QStringLiteral("The category file held no usable category; the default categories were made%1.")
                        .arg(kept.isEmpty() ? QString() : QStringLiteral(" (the old file is kept as %1)").arg(kept));
        InitDefaultCatalog(FCatalog, FDefaultNames);
        if (FCatalog.PropCount() < 7) FCatalog.SetPropCount(7);
        FCatalog.SetDataChanged(true);
        FTree.Build(FCatalog);
    }
    // Defaults written at once so that "Catalog.dat" exists for the capture outputs.
    if (FCatalog.DataChanged()) SaveTable(FCatalog);
}

void TGalleryStore::SaveTable(TDataTable& T) {
    T.Save(false);
}

// Reads "<Row>.dat" into a new table without touching any store, then repairs the rows; the result
// keeps Ids and Readable parallel to the rows that remain.
TPictureTableRead ReadPictureTable(const QString& Folder, int Row, const QDateTime& Now) {
    TPictureTableRead r;
    r.Row = Row;
    r.Table = std::make_unique<TDataTable>();
    PrepareImageTable(*r.Table);
    r.Path = WithSlash(Folder) + QString::number(Row) + QStringLiteral(".dat");
    try {
        r.Table->Load(r.Path);
    } catch (const std::exception&) {
        r.Failed = true;
    }
    const QFileInfo fi(r.Path);
    // A table this code has saved has at least 7 properties, so a non-empty file that gives
    // neither rows nor properties counts as damaged.
    r.Damaged = fi.isFile() && fi.size() > 0 && (r.Failed || (r.Table->ItemCount() == 0 && r.Table->PropCount() < 7));
    TDataTable& T = *r.Table;
    if (r.Damaged) T.Clear();
    if (T.PropCount() < 7) T.SetPropCount(7);
    // Without the flag every row gets Now as its creation and modification time; the flag is then
    // set, so the next read keeps those times.
    const bool timesSet = BoolCell(*T.PropertyRow(), kPicPropTimesSet);
    const QString now = timesSet ? QString() : DateTimeToCellText(Now.isValid() ? Now : QDateTime::currentDateTime());
    const QString files = WithSlash(Folder) + QStringLiteral("Files/");
    std::vector<int> drop;
    std::set<int> seen;
    r.Ids.reserve(static_cast<size_t>(T.ItemCount()));
    r.Readable.reserve(static_cast<size_t>(T.ItemCount()));
    for (int i = 0; i < T.ItemCount(); ++i) {
        TRow& row = *T.Items(i);
        Pad(row, kPictureCells);
        const int id = IntCell(row, kPicId, -1);
        const QString stored = row.Items(kPicFile)->RawText();
        // Rows with no positive id or a stored name that is not plain are dropped; with a repeated
        // id the first row keeps it and later ones are dropped.
        if (id <= 0 || !IsPlainStoredName(stored) || !seen.insert(id).second) {
            drop.push_back(i);
            continue;
        }
        // Selection, hot and edit marks and the thumbnail facts are dropped on each read, so
        // nothing of an earlier session leaks in.
        for (const int c : {kPicSelected, kPicHot, kPicEdited, kPicThumbWidth, kPicThumbHeight, kPicNoThumb})
            row.Items(c)->SetText(QString());
        const int fmt = IntCell(row, kPicFormat, -1);
        // A format outside ifBmp..ifGif is taken again from the stored name's extension.
        if (fmt < ifBmp || fmt > ifGif) row.Items(kPicFormat)->SetValue(GetImageFormat(stored));
        if (!timesSet) {
            row.Items(kPicCreated)->SetText(now);
            row.Items(kPicModified)->SetText(now);
        }
        // Whether the row's file can be read: a look at the disk per row,
        // done here so that a large category costs this thread, not the
        // window's.
        const QFileInfo f(files + stored);
        r.Ids.push_back(id);
        r.Readable.push_back(f.isFile() && f.isReadable());
    }
    if (!timesSet) T.Props(kPicPropTimesSet)->SetValue(-1);
    r.Dropped = static_cast<int>(drop.size());
    if (r.Dropped > 0) {
        r.KeptAside = true;
        // The file on disk is still the unrepaired one here; it is copied before a later save
        // overwrites it with the repaired table.
        KeepAside(r.Path, QStringLiteral(".before-repair"));
    }
    // Removing from the back keeps the earlier indexes in drop pointing at the same rows.
    for (auto it = drop.rbegin(); it != drop.rend(); ++it) T.RemoveItemByIndex(*it);
    return r;
}

// A cached table is returned as it is; for a row with no category node, nothing is read.
TDataTable* TGalleryStore::ImageDT(int Row) {
    auto it = FImages.find(Row);
    if (it != FImages.end()) return it->second.get();
    if (!FTree.HasNode(Row)) return nullptr;
    return AdoptPictureTable(ReadPictureTable(FFolder, Row));
}

// When the row was loaded meanwhile, the read result is dropped with its table, and the loaded
// table stays.
TDataTable* TGalleryStore::AdoptPictureTable(TPictureTableRead Read) {
    const int Row = Read.Row;
    auto it = FImages.find(Row);
    // Loaded meanwhile (or never a category): what was read is not needed.
    if (it != FImages.end()) return it->second.get();
    if (!FTree.HasNode(Row) || !Read.Table) return nullptr;
    // A damaged file is shown as an empty category: its copy is set aside and the per-row facts
    // are cleared to match the empty table.
    if (Read.Damaged) {
        const QString kept = KeepAside(Read.Path, QStringLiteral(".damaged"));
        FNotices << QStringLiteral("The picture list of \"%1\" was damaged and is shown empty%2.")
                        .arg(FTree.Node(Row)->Name,
                             kept.isEmpty() ? QString() : QStringLiteral(" (kept as %1)").arg(kept));
        Read.Table->Clear();
        Read.Readable.clear();
        Read.Ids.clear();
    }
    // Setting the file name here is what makes later saves write back to "<Row>.dat".
    Read.Table->SetFileName(Read.Path);
    AdoptIds(Row, Read);
    TDataTable* raw = Read.Table.get();
    FImages[Row] = std::move(Read.Table);
    return raw;
}

void TGalleryStore::AdoptIds(int Row, TPictureTableRead& Read) {
    TDataTable& T = *Read.Table;
    // A table that did not come through the reading's clean-up (only ever a
    // programming slip) is taken as it is, without the per-row facts.
    if (Read.Ids.size() != static_cast<size_t>(T.ItemCount()) || Read.Readable.size() != Read.Ids.size()) {
        Read.Ids.clear();
        for (int i = 0; i < T.ItemCount(); ++i) Read.Ids.push_back(IntCell(*T.Items(i), kPicId, -1));
        Read.Readable.assign(Read.Ids.size(), true);
    }
    // An id another category holds already: the row is left out here.
    std::vector<int> drop;
    int unusable = 0;
    for (size_t i = 0; i < Read.Ids.size(); ++i) {
        // The first category that registers an id keeps it; the same id in a later category drops
        // that row from the table.
        if (!FIndex.try_emplace(Read.Ids[i], Row).second) {
            drop.push_back(static_cast<int>(i));
            continue;
        }
        if (!Read.Readable[i]) ++unusable;
    }
    // The file is set aside at most once per read: ReadPictureTable may already have done it.
    if (!drop.empty() && !Read.KeptAside) KeepAside(T.FileName(), QStringLiteral(".before-repair"));
    for (auto it = drop.rbegin(); it != drop.rend(); ++it) T.RemoveItemByIndex(*it);
    // Rows dropped while reading and rows dropped here are reported together in one notice.
    const int dropped = Read.Dropped + static_cast<int>(drop.size());
    const QString name = FTree.HasNode(Row) ? FTree.Node(Row)->Name : QString::number(Row);
    if (dropped > 0)
        FNotices << QStringLiteral("%1 damaged picture entries of \"%2\" were left out.").arg(dropped).arg(name);
    if (unusable > 0)
        FNotices << QStringLiteral("%1 pictures of \"%2\" have no readable file.").arg(unusable).arg(name);
}

int TGalleryStore::CategoryOfId(int Id) const {
    auto it = FIndex.find(Id);
    return it == FIndex.end() ? -1 : it->second;
}

// The counter plus one is raised past any id in FIndex or with a file in Files/: with counter 41
// and "42.png" present, 43 is handed out. FIndex covers only loaded tables. The catalogue is saved
// at once, so a restart does not hand out the same id again.
int TGalleryStore::NextPictureId() {
    int c = std::max(IntCell(*FCatalog.PropertyRow(), kCatPropCounter, 0), 0) + 1;
    // A counter that went back (a restored or remade catalogue) never hands
    // out the id of a file that is still there.
    const auto taken = [&](int Id) {
        if (FIndex.count(Id)) return true;
        for (const char* e : kStoredExtensions)
            if (QFileInfo::exists(FilesDir() + QString::number(Id) + u'.' + QLatin1String(e))) return true;
        return false;
    };
    while (taken(c)) ++c;
    FCatalog.Props(kCatPropCounter)->SetValue(c);
    SaveTable(FCatalog);
    return c;
}

TRow* TGalleryStore::AppendPictureRow(TDataTable& T, int Position) {
    auto row = std::make_unique<TRow>();
    QStringList cells;
    for (int i = 0; i < kPictureCells; ++i) cells << QString();
    row->Init(cells);
    // A negative or too large Position appends the row; any other value inserts it before the row
    // at that index.
    if (Position < 0 || Position >= T.ItemCount()) return T.AddItem(row.release(), false);
    return T.InsertItem(Position, row.release(), false);
}

// Steps run in order: find the table, check the header size, decode, pick a format, take an id,
// write the file, then add and save the row. The id is taken before writing, so a failed write
// still uses one up.
int TGalleryStore::CreateImageData(const QString& FileName, int Row, int Position, QString* Error) {
    const auto fail = [&](const QString& Why) {
        if (Error) *Error = Why;
        return -1;
    };
    TDataTable* t = ImageDT(Row);
    if (!t) return fail(QStringLiteral("no such category"));
    TDecodedImage img;
    QByteArray bytes;
    try {
        const TImageHeader h = ProbeImageFile(FileName);
        // The product is formed in 64 bits so that huge header sizes cannot overflow before the
        // limit check.
        if (h.Size.isValid() && int64_t(h.Size.width()) * h.Size.height() > MaxThumbSourcePixels)
            return fail(QStringLiteral("the picture is too large (%1 x %2)").arg(h.Size.width()).arg(h.Size.height()));
        img = DecodeImageFile(FileName, bytes);
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    if (img.Bitmap.Empty()) return fail(QStringLiteral("the file holds no picture"));
    TImageFormat fmt = StoredFormatOf(img.Format);
    const bool convert = fmt == ifUnknown;
    if (convert) fmt = ifPng;
    const int id = NextPictureId();
    const QString name = QString::number(id) + ImageFormatExtension(fmt);
    const QString dest = FilesDir() + name;
    try {
        // Only unknown formats are encoded again, as PNG; known formats are stored byte for byte
        // as read from the file.
        if (convert) WriteImageFile(img.Bitmap, dest, ifPng, 1);
        else WriteFileAtomic(dest, bytes);
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    TRow* r = AppendPictureRow(*t, Position);
    const QString now = DateTimeToCellText(QDateTime::currentDateTime());
    r->Items(kPicName)->SetText(QFileInfo(FileName).completeBaseName());
    r->Items(kPicFormat)->SetValue(fmt);
    r->Items(kPicCreated)->SetText(now);
    r->Items(kPicModified)->SetText(now);
    r->Items(kPicFile)->SetText(name);
    r->Items(kPicWidth)->SetValue(img.Bitmap.Width());
    r->Items(kPicHeight)->SetValue(img.Bitmap.Height());
    r->Items(kPicId)->SetValue(id);
    r->Items(kPicFileSize)->SetText(QString::number(QFileInfo(dest).size()));
    FIndex[id] = Row;
    SaveTable(*t);
    return id;
}

int TGalleryStore::AddBitmap(const TBitmap32& Bitmap, TImageFormat Format, const QString& Name, int Row,
                             const QDateTime& When, QString* StoredPath) {
    TDataTable* t = ImageDT(Row);
    if (!t || Bitmap.Empty() || !IsWritableImageFormat(Format)) return -1;
    const int id = NextPictureId();
    const QString name = QString::number(id) + ImageFormatExtension(Format);
    const QString dest = FilesDir() + name;
    // The writer option is 24 for BMP, 90 for JPEG and 0 for PNG and GIF.
    const int option = Format == ifBmp ? 24 : (Format == ifJpg ? 90 : 0);
    try {
        WriteImageFile(Bitmap, dest, Format, option);
    } catch (const std::exception& e) {
        FNotices << QString::fromUtf8(e.what());
        return -1;
    }
    // Captures go at the top of the category, while files added by CreateImageData default to the
    // end.
    TRow* r = AppendPictureRow(*t, 0);
    const QString time = DateTimeToCellText(When);
    r->Items(kPicName)->SetText(Name);
    r->Items(kPicFormat)->SetValue(Format);
    r->Items(kPicCreated)->SetText(time);
    r->Items(kPicModified)->SetText(time);
    r->Items(kPicFile)->SetText(name);
    r->Items(kPicWidth)->SetValue(Bitmap.Width());
    r->Items(kPicHeight)->SetValue(Bitmap.Height());
    r->Items(kPicId)->SetValue(id);
    r->Items(kPicFileSize)->SetText(QString::number(QFileInfo(dest).size()));
    FIndex[id] = Row;
    SaveTable(*t);
    if (StoredPath) *StoredPath = dest;
    return id;
}

QString TGalleryStore::StoredPath(const TRow& Picture) const {
    // Empty for a short row or a name that is not plain, so no path is ever built from a stored
    // name holding a path.
    if (Picture.ItemCount() <= kPicFile) return QString();
    const QString name = Picture.Items(kPicFile)->RawText();
    return IsPlainStoredName(name) ? FilesDir() + name : QString();
}

void TGalleryStore::DeleteImages(int Row, std::vector<int> Indexes) {
    TDataTable* t = ImageDT(Row);
    if (!t) return;
    // Descending, duplicate-free indexes let each removal leave the pending ones in place;
    // out-of-range indexes are skipped below.
    std::sort(Indexes.begin(), Indexes.end(), std::greater<int>());
    Indexes.erase(std::unique(Indexes.begin(), Indexes.end()), Indexes.end());
    QStringList files;
    for (const int i : Indexes) {
        if (i < 0 || i >= t->ItemCount()) continue;
        const TRow& r = *t->Items(i);
        files << StoredPath(r);
        FIndex.erase(IntCell(r, kPicId, -1));
        t->RemoveItemByIndex(i);
    }
    // The list first: a crash between the two leaves unused files, never
    // rows without files.
    SaveTable(*t);
    for (const QString& f : files) {
        RemoveStoredFile(f);
        // Each picture's ".vtda" file beside it is removed too, and only when the row named a
        // plain stored file.
        if (!f.isEmpty()) RemoveStoredFile(f + QStringLiteral(".vtda"));
    }
}

int TGalleryStore::MoveSelectedImages(int From, int To) {
    if (From == To) return 0;
    TDataTable* src = ImageDT(From);
    TDataTable* dst = ImageDT(To);
    if (!src || !dst) return 0;
    std::vector<int> moved;
    // Going backwards and inserting each row at 0 keeps the selected pictures in their original
    // order at the top of the target, and fills moved in descending order for the removals below.
    for (int i = src->ItemCount() - 1; i >= 0; --i) {
        TRow& r = *src->Items(i);
        if (!BoolCell(r, kPicSelected)) continue;
        TRow* copy = dst->InsertItem(0, &r, true);
        copy->Items(kPicSelected)->SetText(QString());
        copy->Items(kPicHot)->SetText(QString());
        // The index follows each picture to its new category before either table is saved.
        FIndex[IntCell(r, kPicId, -1)] = To;
        moved.push_back(i);
    }
    if (moved.empty()) return 0;
    // The target is flagged as needing a sort, because the moved rows were put at its top
    // regardless of its order.
    dst->Props(kPicPropNeedsSort)->SetValue(-1);
    // The target first: an interruption leaves a picture listed twice, never lost.
    SaveTable(*dst);
    for (const int i : moved) src->RemoveItemByIndex(i);
    SaveTable(*src);
    return static_cast<int>(moved.size());
}

void TGalleryStore::RenameImage(int Row, int Index, const QString& Name) {
    TDataTable* t = ImageDT(Row);
    // An index outside the table is ignored, with nothing saved.
    if (!t || Index < 0 || Index >= t->ItemCount()) return;
    t->Items(Index)->Items(kPicName)->SetText(Name);
    SaveTable(*t);
}

void TGalleryStore::DeleteCategory(int Row) {
    if (!FTree.HasNode(Row)) return;
    std::vector<int> rows{Row};
    // rows grows while it is walked, so it ends up holding the category and every category below
    // it, level by level.
    for (size_t i = 0; i < rows.size(); ++i)
        for (const int c : FTree.Node(rows[i])->Children) rows.push_back(c);
    for (const int r : rows) {
        if (TDataTable* t = ImageDT(r)) {
            std::vector<int> all(static_cast<size_t>(t->ItemCount()));
            for (int i = 0; i < t->ItemCount(); ++i) all[static_cast<size_t>(i)] = i;
            DeleteImages(r, all);
        }
        FImages.erase(r);
        // The category's rows and its "<r>.dat" go, but the catalogue row itself is only marked by
        // varnoti::DeleteCategory, so row numbers stay stable.
        QFile::remove(FFolder + QString::number(r) + QStringLiteral(".dat"));
    }
    varnoti::DeleteCategory(FCatalog, FTree, Row);
    SaveTable(FCatalog);
}

void TGalleryStore::ClearCategory(int Row) {
    TDataTable* t = ImageDT(Row);
    if (!t) return;
    std::vector<int> all(static_cast<size_t>(t->ItemCount()));
    for (int i = 0; i < t->ItemCount(); ++i) all[static_cast<size_t>(i)] = i;
    DeleteImages(Row, all);
    Pad(*FCatalog.Items(Row), kCatCount + 1);
    // The shown count is reset to 0 in memory; the catalogue is saved later, by whatever next
    // saves it.
    FCatalog.Items(Row)->Items(kCatCount)->SetValue(0);
}

int TGalleryStore::CreateCategory(int NodeRow, bool AsChild, const QString& Name) {
    const int r = varnoti::CreateCategory(FCatalog, FTree, NodeRow, AsChild, Name, 0, 0);
    SaveTable(FCatalog);
    return r;
}

bool TGalleryStore::RenameCategory(int Row, const QString& Name) {
    if (!FTree.HasNode(Row) || !IsValidCategoryName(Name)) return false;
    TRow& r = *FCatalog.Items(Row);
    r.Items(kCatName)->SetText(Name);
    // The copy cell is kept equal to the name when the row has it, and the tree is rebuilt so its
    // node shows the new name.
    if (r.ItemCount() > kCatNameCopy) r.Items(kCatNameCopy)->SetText(Name);
    FTree.Build(FCatalog);
    SaveTable(FCatalog);
    return true;
}

bool TGalleryStore::MoveCategory(int Dragged, int Target, TDropPlace Place) {
    if (!varnoti::MoveCategory(FCatalog, FTree, Dragged, Target, Place)) return false;
    SaveTable(FCatalog);
    return true;
}

void TGalleryStore::SortImages(int Row, int Key, bool Ascending) {
    TDataTable* t = ImageDT(Row);
    if (!t) return;
    SortGalleryTable(*t, Key, Ascending);
    // The needs-sort flag is cleared, and the table is marked changed so the save writes the new
    // order.
    t->Props(kPicPropNeedsSort)->SetValue(0);
    t->SetDataChanged(true);
    SaveTable(*t);
}

void TGalleryStore::Save() {
    SaveTable(FCatalog);
    for (auto& [row, t] : FImages) SaveTable(*t);
}

int TGalleryStore::PictureCount(int Row) {
    TDataTable* t = ImageDT(Row);
    if (!t) return 0;
    TRow& r = *FCatalog.Items(Row);
    Pad(r, kCatCount + 1);
    // The count cell is written only when it differs from the row count, so an unchanged count
    // does not change the catalogue.
    if (IntCell(r, kCatCount, -1) != t->ItemCount()) r.Items(kCatCount)->SetValue(t->ItemCount());
    return t->ItemCount();
}

std::unique_ptr<QMimeData> MakeFileListMimeData(const QStringList& Paths) {
    auto m = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    QByteArray gnome("copy");
    for (const QString& p : Paths) {
        const QUrl u = QUrl::fromLocalFile(p);
        urls << u;
        gnome += '\n';
        // The GNOME form is "copy" followed by one encoded file URL per line.
        gnome += u.toEncoded();
    }
    m->setUrls(urls);
    m->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    m->setText(Paths.join(u'\n'));
    return m;
}

QString SaveCaptureToGallery(const QString& Folder, const TBitmap32& Bitmap, int FormatCell, const QDateTime& When,
                             QString* Error) {
    const auto fail = [&](const QString& Why) {
        if (Error) *Error = Why;
        return QString();
    };
    // Nothing is stored unless the gallery already has "Catalog.dat"; this function never creates
    // a gallery.
    if (Folder.isEmpty() || !QFileInfo(QDir(Folder).filePath(QStringLiteral("Catalog.dat"))).isFile())
        return fail(QStringLiteral("The gallery has no category file yet."));
    // A separate store is opened for each capture, so only the catalogue and the target category's
    // table are read.
    TGalleryStore store(Folder);
    if (!store.Open()) return fail(store.Notices().join(u'\n'));
    int row = IntCell(*store.Catalog().PropertyRow(), kCatPropShown, -1);
    if (!store.Tree().HasNode(row)) {
        const std::vector<int> all = store.Tree().Ordered();
        if (all.empty()) return fail(QStringLiteral("The gallery has no category."));
        row = all.front();
    }
    static const TImageFormat formats[] = {ifJpg, ifPng, ifGif, ifBmp};
    // The setting is clamped, so -1 stores JPEG and 7 stores BMP.
    const TImageFormat fmt = formats[std::clamp(FormatCell, 0, 3)];
    QString path;
    try {
        // The capture time, with dots between the hour, minute and second, becomes the picture's
        // display name.
        if (store.AddBitmap(Bitmap, fmt, When.toString(QStringLiteral("yyyy-MM-dd hh.mm.ss")), row, When, &path) < 0)
            return fail(store.Notices().join(u'\n'));
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    return path;
}

} // namespace varnoti
