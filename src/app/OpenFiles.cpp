/*
 * Keeps the table of open pictures and the small rules of the strip: row payloads are made on
 * demand, untitled names and drop positions are worked out from the rows, and thumbnails are
 * fitted and checked against the open limit. Loading tidies the table, reads each row's parked
 * edits from the park folder into its entry, and tidies again when some edits are lost. Saving
 * writes those bytes back as park files, saves the table, and only then deletes the park files no
 * row names. Thumbnails are decoded on one worker thread that takes jobs from a locked queue and
 * posts each result back through a post box, which Stop closes before it joins the thread.
 */
#include "app/OpenFiles.h"

#include "app/Language.h"
#include "base/Errors.h"
#include "base/Numbers.h"
#include "document/ProjectFile.h"
#include "gfx/ImageFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <chrono>

namespace varnoti {

// Returns the payload already there, or stores a new empty entry in the row. Set takes ownership
// of the new entry, so the returned reference is read back through Get rather than taken from the
// moved pointer.
TOpenFileEntry& EntryOf(TRow& Row) {
    if (auto* e = Row.Payload().Get<TOpenFileEntry>()) return *e;
    Row.Payload().Set<TOpenFileEntry>(std::make_unique<TOpenFileEntry>());
    return *Row.Payload().Get<TOpenFileEntry>();
}

QString NextUntitledName(const TDataTable& DT, const QString& Base, bool Blank) {
    // Keys are unescaped before they are compared, so a name is matched as the user sees it. Rows
    // too short to hold the key cell are skipped.
    QSet<QString> taken;
    for (int i = 0; i < DT.ItemCount(); ++i) {
        const TRow* r = DT.Items(i);
        if (r->ItemCount() > OpenFileCell::Path) taken.insert(UnescapeTableText(r->Items(OpenFileCell::Path)->Text()));
    }
    // Example: Base "Pic" with Blank, and rows keyed "Pic 1" and "Pic 2", gives "Pic 3". Without
    // Blank the number follows Base directly, as in "Pic3".
    const QString sep = Blank ? QStringLiteral(" ") : QString();
    // At most one number per row is taken, so a free one is found by Count + 1.
    for (int n = 1;; ++n) {
        const QString name = Base + sep + QString::number(n);
        if (!taken.contains(name)) return name;
    }
}

int DropTargetIndex(int From, int Over, int Mode, int Count) {
    // Out-of-range positions, or a drop on the row itself, return From, so the caller's move
    // changes nothing. Example with Count 5 and From 1: before Over 3 (Mode 1) gives 2, after it
    // (Mode 2) gives 3. With From 3: after Over 1 gives 2, before it gives 1.
    if (Count <= 0 || From < 0 || From >= Count || Over < 0 || Over >= Count || From == Over) return From;
    int to = Over;
    if (Over > From) {
        // Moving right: the rows between shift left by one.
        to = Mode == 1 ? Over - 1 : Over;
    } else {
        // Moving left, the rows in between shift right, so only a drop after Over lands one place
        // further right.
        to = Mode == 2 ? Over + 1 : Over;
    }
    return std::clamp(to, 0, Count - 1);
}

QSize FitThumbnail(QSize Picture, QSize Box) {
    // Negative sides count as 0 and box sides below 1 count as 1, so the divisions below never
    // divide by zero. A picture that fits keeps its size and is never enlarged.
    const int pw = std::max(0, Picture.width()), ph = std::max(0, Picture.height());
    const int bw = std::max(1, Box.width()), bh = std::max(1, Box.height());
    if (pw <= bw && ph <= bh) return QSize(std::max(1, pw), std::max(1, ph));
    int w = 0, h = 0;
    // Box width / box height >= picture width / picture height, in integers.
    if (static_cast<int64_t>(bw) * ph >= static_cast<int64_t>(pw) * bh) {
        // Example: a 100×400 picture in an 80×60 box gives 80·400 = 32000 >= 100·60 = 6000, so the
        // height is 60 and the width 100·60/400 = 15.
        h = bh;
        w = static_cast<int>(Div64(static_cast<int64_t>(pw) * bh, std::max(1, ph)));
    } else {
        // Example: a 400×100 picture in an 80×60 box gives 80·100 = 8000 < 400·60 = 24000, so the
        // width is 80 and the height 100·80/400 = 20.
        w = bw;
        h = static_cast<int>(Div64(static_cast<int64_t>(ph) * bw, std::max(1, pw)));
    }
    return QSize(std::max(1, w), std::max(1, h));
}

std::vector<int> LiveDocumentsToRelease(const std::vector<int64_t>& PixelsOldestFirst) {
    // Kept from the newest back while both limits hold.
    std::vector<int> out;
    const int n = static_cast<int>(PixelsOldestFirst.size());
    int64_t pixels = 0;
    int kept = 0;
    // After one document is given up, an older one can still be kept if it fits. Example with
    // pixels {10M, 25M, 30M}: 30M is kept as the newest; 25M would make 55M > 40M, so index 1 is
    // released; 10M makes exactly 40M and is kept. The result is {1}.
    for (int i = n - 1; i >= 0; --i) {
        // Negative counts are taken as 0.
        const int64_t p = std::max<int64_t>(0, PixelsOldestFirst[static_cast<size_t>(i)]);
        if (i == n - 1 || (kept < MaxLiveDocuments && pixels + p <= MaxLivePixels)) {
            pixels += p;
            ++kept;
        } else {
            out.push_back(i);
        }
    }
    // The indexes were gathered newest first, so reversing them returns them in ascending order.
    std::reverse(out.begin(), out.end());
    return out;
}

TPictureSizeVerdict JudgePictureSize(QSize Size) {
    if (Size.width() <= 0 || Size.height() <= 0) return TPictureSizeVerdict::Empty;
    // The product is taken in 64 bits, so two large sides cannot overflow int. For example
    // 6000×5000 = 30,000,000 is still Ok, while 6000×5001 is TooLarge.
    if (static_cast<int64_t>(Size.width()) * Size.height() > MaxOpenPixels) return TPictureSizeVerdict::TooLarge;
    return TPictureSizeVerdict::Ok;
}

std::optional<QSize> HeaderPictureSize(const QString& FileName) {
    // The format is decided from the content, not the file suffix, and only the header is asked
    // for the size. Any invalid size, whatever error the reader reports, gives nothing.
    QImageReader reader(FileName);
    reader.setDecideFormatFromContent(true);
    const QSize s = reader.size();
    if (!s.isValid() && reader.error() != QImageReader::UnknownError) return std::nullopt;
    if (!s.isValid()) return std::nullopt;
    return s;
}

QString PictureSizeMessage(TPictureSizeVerdict Verdict, QSize Size) {
    switch (Verdict) {
    case TPictureSizeVerdict::Ok: return QString();
    case TPictureSizeVerdict::Empty: return LangText(1, 395);
    case TPictureSizeVerdict::TooLarge:
        // The TooLarge text ends with the width, the height and their product, the product taken
        // as qint64.
        return LangText(1, 385) + QStringLiteral("\n") + LangText(1, 384) + QStringLiteral(" %1 × %2 (%3)")
                                                                               .arg(Size.width())
                                                                               .arg(Size.height())
                                                                               .arg(static_cast<qint64>(Size.width()) *
                                                                                    Size.height());
    }
    return QString();
}

namespace {

bool CellInt(const TRow& R, int Cell, int& V) {
    // True only when the row has the cell and its raw text parses as an integer into V.
    return Cell < R.ItemCount() && TryCellTextToInt(R.Items(Cell)->RawText(), V);
}

bool CellFlag(const TRow& R, int Cell) {
    bool b = false;
    // A flag counts as set only when the cell exists, its text reads as a boolean, and that
    // boolean is true.
    return Cell < R.ItemCount() && TryCellTextToBool(R.Items(Cell)->RawText(), b) && b;
}

// A parked-file name is a plain name inside the park folder.
bool IsParkFileName(const QString& Name) {
    // Only letters, digits, '_' and '-', 1 to 64 of them, before ".park". A name therefore cannot
    // hold a path separator or a dot segment, and it always resolves inside the park folder.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,64}\\.park$"));
    return re.match(Name).hasMatch();
}

// Cells that hold numbers; anything else in them is cleared.
constexpr int kNumberCells[] = {OpenFileCell::Size,       OpenFileCell::Width,     OpenFileCell::Height,
                                OpenFileCell::ThumbWidth, OpenFileCell::ThumbHeight, OpenFileCell::CenterX,
                                OpenFileCell::CenterY,    OpenFileCell::SelectionStyle, OpenFileCell::UndoIndex,
                                OpenFileCell::Tool};
constexpr int kFlagCells[] = {OpenFileCell::Antialias, OpenFileCell::Modified, OpenFileCell::New,
                              OpenFileCell::Current, OpenFileCell::Hover};

// The parked edits of a row may be this large (the unedited picture, the
// background and the objects' pixels of the largest picture).
int64_t MaxParkedSize() { return 4 * MaxLayerStreamSize() + (64 << 20); }

} // namespace

// Rows to drop are only collected during the pass and removed afterwards, so the loop's indexes
// stay valid while it runs.
int TidyOpenFileTable(TDataTable& DT, const QString& ParkFolder) {
    QSet<QString> seen;
    std::vector<int> drop;
    for (int i = 0; i < DT.ItemCount(); ++i) {
        TRow& r = *DT.Items(i);
        while (r.ItemCount() < OpenFileCell::Count) r.AddItem(QString());
        while (r.ItemCount() > OpenFileCell::Count) r.RemoveItemByIndex(r.ItemCount() - 1);
        int v = 0;
        for (int c : kNumberCells)
            if (!r.Items(c)->RawText().isEmpty() && !CellInt(r, c, v)) r.Items(c)->SetText(QString());
        for (int c : kFlagCells) {
            bool b = false;
            if (!r.Items(c)->RawText().isEmpty() && !TryCellTextToBool(r.Items(c)->RawText(), b))
                r.Items(c)->SetText(QString());
        }
        bool okScale = false;
        // Scale is a real number and is checked apart from the integer cells. NaN fails !(scale >
        // 0), and zooms above 64 are cleared.
        const double scale = r.Items(OpenFileCell::Scale)->RawText().toDouble(&okScale);
        if (!okScale || !(scale > 0) || scale > 64) r.Items(OpenFileCell::Scale)->SetText(QString());
        // Hover only described the pointer of the previous run.
        r.Items(OpenFileCell::Hover)->SetText(QString());

        const QString key = UnescapeTableText(r.Items(OpenFileCell::Path)->Text());
        // The first row with a given key wins, and later duplicates are dropped. Keys longer than
        // 4096 characters are dropped as well.
        if (key.isEmpty() || key.size() > 4096 || seen.contains(key)) {
            drop.push_back(i);
            continue;
        }
        seen.insert(key);
        const QString park = r.Items(OpenFileCell::ParkFile)->RawText();
        // A row counts as parked only when its name is acceptable and a file of that name exists
        // in the park folder.
        const bool parked = IsParkFileName(park) && QFileInfo(QDir(ParkFolder).filePath(park)).isFile();
        if (!parked) {
            r.Items(OpenFileCell::ParkFile)->SetText(QString());
            // Nothing of the last session's view or edits is kept.
            r.Items(OpenFileCell::Modified)->SetText(QString());
            r.Items(OpenFileCell::Scale)->SetText(QString());
            r.Items(OpenFileCell::Antialias)->SetText(QString());
            // Without edits, an untitled row has nothing to show and a row whose file is gone
            // cannot be rebuilt, so both are dropped.
            if (CellFlag(r, OpenFileCell::New) || !QFileInfo(key).isFile()) drop.push_back(i);
        } else {
            // Parked edits are unsaved changes, whatever the cell said before.
            r.Items(OpenFileCell::Modified)->SetAsBool(true);
        }
    }
    // Removal runs from the highest index down, so the indexes still to remove keep pointing at
    // the right rows.
    for (auto it = drop.rbegin(); it != drop.rend(); ++it) DT.RemoveItemByIndex(*it);
    int current = -1;
    for (int i = 0; i < DT.ItemCount(); ++i)
        if (CellFlag(*DT.Items(i), OpenFileCell::Current)) {
            current = i;
            break;
        }
    // When no row is flagged, the first row becomes current. Every flag is then rewritten, so if
    // several rows were flagged, only the first keeps its flag.
    if (current < 0 && DT.ItemCount() > 0) current = 0;
    for (int i = 0; i < DT.ItemCount(); ++i) DT.Items(i)->Items(OpenFileCell::Current)->SetAsBool(i == current);
    return DT.ItemCount();
}

void LoadOpenFileTable(TDataTable& DT, const QString& DataFolder) {
    DT.SetIsAddVerifyCode(true);
    try {
        DT.Load(DataFolder + OpenFileTableName);
    } catch (const std::exception&) {
        // Any std::exception while loading gives an empty table. The file name is still set
        // afterwards, so a later save writes to the same place.
        DT.Clear();
    }
    DT.SetFileName(DataFolder + OpenFileTableName);
    const QString folder = DataFolder + ParkFolderName;
    TidyOpenFileTable(DT, folder);
    bool lost = false;
    for (int i = 0; i < DT.ItemCount(); ++i) {
        TRow& r = *DT.Items(i);
        const QString park = r.Items(OpenFileCell::ParkFile)->RawText();
        if (park.isEmpty()) continue;
        QFile f(QDir(folder).filePath(park));
        QByteArray bytes;
        // A park file that is missing, unreadable, empty or larger than MaxParkedSize reads as no
        // bytes.
        if (f.size() <= MaxParkedSize() && f.open(QIODevice::ReadOnly)) bytes = f.readAll();
        if (bytes.isEmpty()) {
            r.Items(OpenFileCell::ParkFile)->SetText(QString());
            lost = true;
            continue;
        }
        // The park file itself stays on disk; SaveOpenFileTable deletes it only once no row names
        // it.
        EntryOf(r).Parked = std::move(bytes);
    }
    // Rows whose edits could not be read are judged as rows without edits.
    if (lost) TidyOpenFileTable(DT, folder);
    // The cleanups made during loading are not counted as changes to the table.
    DT.SetDataChanged(false);
}

void SaveOpenFileTable(TDataTable& DT, const QString& DataFolder) {
    const QString folder = DataFolder + ParkFolderName;
    QSet<QString> used;
    // Names already held by rows are collected first, so that a newly made name never reuses one
    // of them.
    for (int i = 0; i < DT.ItemCount(); ++i) {
        const QString p = DT.Items(i)->Items(OpenFileCell::ParkFile)->RawText();
        if (IsParkFileName(p)) used.insert(p);
    }
    bool any = false;
    for (int i = 0; i < DT.ItemCount(); ++i) {
        TRow& r = *DT.Items(i);
        const TOpenFileEntry* e = r.Payload().Get<TOpenFileEntry>();
        // A row without parked bytes gives up its park name: the name leaves the used set and its
        // cell is cleared.
        if (!e || e->Parked.isEmpty()) {
            used.remove(r.Items(OpenFileCell::ParkFile)->RawText());
            r.Items(OpenFileCell::ParkFile)->SetText(QString());
            continue;
        }
        // The park folder is created only when some row has edits to write.
        if (!any) QDir().mkpath(folder);
        any = true;
        QString name = r.Items(OpenFileCell::ParkFile)->RawText();
        if (!IsParkFileName(name)) {
            // A row without an acceptable name gets the first free "editsN.park": if edits1.park
            // is taken, it gets edits2.park. The name is reserved at once, so the next row cannot
            // take it.
            for (int n = 1;; ++n) {
                name = QStringLiteral("edits%1.park").arg(n);
                if (!used.contains(name)) break;
            }
            used.insert(name);
        }
        // QSaveFile replaces the target only on commit, so a failed write leaves the previous park
        // file in place. Any failure throws before the table is saved.
        QSaveFile f(QDir(folder).filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(e->Parked) != e->Parked.size() || !f.commit())
            throw EFileError(QStringLiteral("Cannot save the file %1: %2").arg(f.fileName(), f.errorString()));
        r.Items(OpenFileCell::ParkFile)->SetText(name);
        // A row whose edits were written is marked modified, which matches what TidyOpenFileTable
        // sets on load.
        r.Items(OpenFileCell::Modified)->SetAsBool(true);
    }
    DT.SetIsAddVerifyCode(true);
    DT.SaveAs(DataFolder + OpenFileTableName);
    // Only after the table names the files it needs are the others removed.
    const QDir dir(folder);
    // Only files matching "*.park" are removed; any other file in the folder is left alone.
    for (const QString& f : dir.entryList({QStringLiteral("*.park")}, QDir::Files))
        if (!used.contains(f)) QFile::remove(dir.filePath(f));
}

// An invalid header size, or one that JudgePictureSize refuses, sets Error without decoding any
// pixels. Otherwise the reader decodes straight at the fitted size, and the image is drawn onto an
// opaque white ARGB32 canvas, so transparent parts show as white.
TThumbResult MakeFileThumb(const TThumbJob& Job) {
    TThumbResult r;
    r.FileName = Job.FileName;
    QImageReader reader(Job.FileName);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    r.PictureSize = size.isValid() ? size : QSize();
    // Only pictures the editor would open are decoded, judged by the header.
    if (!size.isValid() || JudgePictureSize(size) != TPictureSizeVerdict::Ok) {
        r.Error = true;
        return r;
    }
    const QSize fit = FitThumbnail(size, Job.Box);
    if (fit != size) reader.setScaledSize(fit);
    const QImage img = reader.read();
    if (img.isNull()) {
        r.Error = true;
        return r;
    }
    QImage out(fit, QImage::Format_ARGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint(0, 0), fit), img);
    p.end();
    r.Thumb = std::move(out);
    return r;
}

// The post box is made a child of Receiver and is held through a QPointer, which turns null if
// Receiver deletes the box first.
TMakeOpenFileThread::TMakeOpenFileThread(QObject* Receiver, std::function<void(const TThumbResult&)> OnResult)
    : FReceiver(Receiver), FOnResult(std::move(OnResult)), FResults(new TPostBox(Receiver)) {}

// The thread is joined before the box is deleted, so run() cannot post into a deleted box.
// Deleting a null pointer does nothing.
TMakeOpenFileThread::~TMakeOpenFileThread() {
    Stop();
    delete FResults.data();
}

// The job is queued under the lock and the worker is then woken. The thread is started at low
// priority on the first post, and never again once Stop has set FStopping.
void TMakeOpenFileThread::Post(const TThumbJob& Job) {
    {
        std::lock_guard<std::mutex> l(FLock);
        FJobs.push_back(Job);
    }
    FWake.notify_one();
    if (!isRunning() && !FStopping) start(QThread::LowPriority);
}

// The order matters. Closing the box first drops results already posted. FStopping and the cleared
// queue, both set under the lock, end the worker at its next check. The wake then lets wait() join
// it.
void TMakeOpenFileThread::Stop() {
    // Results already queued to the receiver are dropped from now on.
    if (FResults) FResults->Close();
    {
        std::lock_guard<std::mutex> l(FLock);
        FStopping = true;
        FJobs.clear();
    }
    requestInterruption();
    FWake.notify_all();
    wait();
    (void)FEnded.load(std::memory_order_acquire);
}

void TMakeOpenFileThread::run() {
    // The guard sets FEnded on every return from run().
    struct TEnd {
        std::atomic<bool>& Ended;
        ~TEnd() { Ended.store(true, std::memory_order_release); }
    } end{FEnded};
    for (;;) {
        TThumbJob job;
        {
            std::unique_lock<std::mutex> l(FLock);
            while (FJobs.empty() && !FStopping) FWake.wait_for(l, std::chrono::milliseconds(50));
            if (FStopping) return;
            job = FJobs.front();
            FJobs.pop_front();
        }
        TThumbResult r = MakeFileThumb(job);
        // A stop that arrives during decoding drops the result it would have posted.
        if (FStopping || isInterruptionRequested()) return;
        // The callback is copied into the posted closure together with the result, so it runs on
        // Receiver's thread from the box, not on the worker.
        auto done = FOnResult;
        FResults->Post([done, r = std::move(r)] {
            if (done) done(r);
        });
    }
}

} // namespace varnoti
