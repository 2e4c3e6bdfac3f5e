// Batch processing: listing, the margin table, the per-file pipeline and the
// worker pool that keeps outputs and report order equal to a serial run.

#include "document/BatchProcess.h"
#include "document/Frames.h"
#include "document/Watermark.h"

#include "base/Errors.h"
#include "document/ImageDraw.h"
#include "document/UndoRedo.h"
#include "effects/Filters.h"
#include "effects/SerialLoops.h"
#include "gfx/ImageFiles.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include <QBuffer>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnoti {

namespace {

// Effect record kinds (cell 1 of an effect row).
constexpr int kEffectDo = 1;
// Effect record kinds, matched by ReplayEffect's switch and checked by ParseBatchActions.
constexpr int kEffectDo2 = 2;
constexpr int kEffectDirection = 3;
constexpr int kEffectAdjust = 4;
// Cells in an action line; shorter text lines are padded to this count with empty cells.
constexpr int kActionCells = 15;
// The texture picture's name in a band frame's row.
constexpr int kBandTextureCell = 6;
// A picture file larger than this is not read into memory at all.
constexpr qint64 kMaxSourceFileBytes = qint64(1) << 30;
// Limits on action text: the number of actions kept, and the length of one trimmed line.
constexpr int kMaxActionLines = 10000;
constexpr int kMaxActionLineLength = 4096;
// Upper bound for TBatchOptions::Jobs, applied in the constructor.
constexpr int kMaxJobs = 64;

// Missing, empty or unreadable cells count as 0 / false, as everywhere rows are read.
int CellIntOr0(const QString& S) {
    // An unparsable cell gives 0, never an error.
    int v = 0;
    return TryCellTextToInt(S, v) ? v : 0;
}

bool CellBoolOrFalse(const QString& S) {
    bool v = false;
    return TryCellTextToBool(S, v) && v;
}

// The style modes form one range of TEffectMode, inclusive at both ends; only these take a texture
// mask.
bool IsTextureMode(int m) { return m >= emStyleSunshine && m <= emStyleHeart; }

QString ErrnoText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// Examples: ("", "a") gives "a", ("d/", "a") gives "d/a", ("d", "a") gives "d/a".
QByteArray JoinPath(const QByteArray& Dir, const QByteArray& Name) {
    if (Dir.isEmpty()) return Name;
    return Dir.endsWith('/') ? Dir + Name : Dir + '/' + Name;
}

// The type and size checks use fstat on the descriptor that is read, so they describe the file
// actually opened. Non-regular files (FIFOs, devices) are refused before any read could block. The
// buffer is sized from st_size and the loop retries on EINTR; a file that grows while being read
// is cut at its first size.
QByteArray ReadWholeFile(const QByteArray& Path) {
    const int fd = ::open(Path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw EFileError(QStringLiteral("cannot open: %1").arg(ErrnoText(errno)));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        throw EFileError(QStringLiteral("cannot read: %1").arg(ErrnoText(e)));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EFileError(QStringLiteral("not a regular file"));
    }
    if (st.st_size > kMaxSourceFileBytes) {
        ::close(fd);
        throw EFileError(QStringLiteral("file too large (%1 bytes)").arg(st.st_size));
    }
    QByteArray data;
    data.resize(static_cast<qsizetype>(st.st_size));
    qsizetype got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, static_cast<size_t>(data.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            throw EFileError(QStringLiteral("cannot read: %1").arg(ErrnoText(e)));
        }
        if (n == 0) break; // shrank while reading
        got += n;
    }
    ::close(fd);
    // Trims the buffer when the file shrank, so no zero bytes reach the decoder.
    data.resize(got);
    return data;
}

// The picture on the opaque canvas colour (what JPEG, BMP and pictures
// without transparency are written as).
TBitmap32 OnCanvas(const TBitmap32& Picture, TColor32 Canvas) {
    // work starts filled with the canvas colour at full alpha, and each row is blended over it, so
    // transparent pixels end up as canvas.
    TBitmap32 work(Picture.Width(), Picture.Height(), SetAlpha(Canvas, 255));
    for (int y = 0; y < Picture.Height(); ++y)
        TBitmap32::CombineRow(Picture.ScanLine(y), work.ScanLine(y), Picture.Width(), dmBlend, cmMerge, 255, 0,
                              nullptr);
    return work;
}

void ReplayEffect(TImageDraw& D, const TBatchAction& A) {
    // The mode comes from cell 2. The mask is cleared both before and after, so no texture from an
    // earlier action carries into this one; only a kEffectDo of a style mode with a Picture sets
    // one.
    D.FEffectMode = static_cast<TEffectMode>(A.Int(2));
    D.FEffectMaskBmp = TBitmap32();
    if (A.Type == kEffectDo && IsTextureMode(A.Int(2)) && A.Picture)
        D.FEffectMaskBmp = *static_cast<const TBitmap32*>(A.Picture.get());
    D.EffectBegin();
    switch (A.Type) {
    case kEffectDo: D.EffectDo(A.Int(3), A.Bool(4)); break;
    case kEffectDo2:
        D.EffectDo2(A.Int(3), A.Int(4), A.Int(5), A.Int(6), static_cast<TColor>(A.Int(7)), 0, A.Bool(8));
        break;
    case kEffectDirection: D.EffectDoDirection(A.Int(3), A.Int(4), A.Bool(5)); break;
    case kEffectAdjust:
        D.ImageAdjust(A.Int(3), A.Int(4), A.Int(5), A.Int(6), A.Int(7), A.Int(8), A.Int(9), A.Int(10), A.Bool(11));
        break;
    default: break;
    }
    D.EffectEnd(false);
    D.FEffectMaskBmp = TBitmap32();
}

// Puts the worker document back when a file fails half way.
struct TCustomBmpGuard {
    // FCustomBmp points at ProcessOne's local picture. Without this reset, a throw would leave the
    // document pointing at a destroyed bitmap when the worker's next file starts.
    TImageDraw& D;
    ~TCustomBmpGuard() {
        D.FCustomBmp = nullptr;
        D.FEffectMaskBmp = TBitmap32();
    }
};

mode_t CurrentUmask() {
    // The umask can be read only by setting it, so this sets 022 briefly and puts the old mask
    // back. It is process-wide, so it is read once; the constructor reads it before any worker can
    // create files.
    static const mode_t mask = [] {
        const mode_t m = ::umask(022);
        ::umask(m);
        return m;
    }();
    return mask;
}

} // namespace

// A cell outside the row gives 0 / false, as an empty one does.
int TBatchAction::Int(int Cell) const { return Cell >= 0 && Cell < Cells.size() ? CellIntOr0(Cells[Cell]) : 0; }

bool TBatchAction::Bool(int Cell) const { return Cell >= 0 && Cell < Cells.size() && CellBoolOrFalse(Cells[Cell]); }

int TBatchRecipe::EffectCount() const {
    return static_cast<int>(std::count_if(Actions.begin(), Actions.end(),
                                          [](const TBatchAction& a) { return a.Kind == ActionCell::KindEffect; }));
}

int TBatchRecipe::FrameCount() const {
    return static_cast<int>(std::count_if(Actions.begin(), Actions.end(),
                                          [](const TBatchAction& a) { return a.Kind == ActionCell::KindFrame; }));
}

// Keeps only effect and frame rows, with the raw text of every cell, the row's picture data and a
// pointer to the row; the pointer is not owned, so the table must outlive the actions. Frame type
// 3 also copies its sub-table's rows, which BatchTargetSize reads.
std::vector<TBatchAction> BatchActionsOf(const TDataTable& Actions) {
    std::vector<TBatchAction> out;
    for (int i = 0; i < Actions.ItemCount(); ++i) {
        const TRow& row = *Actions.Items(i);
        TBatchAction a;
        a.Kind = RowInt(row, ActionCell::Kind);
        a.Type = RowInt(row, ActionCell::Type);
        if (a.Kind != ActionCell::KindEffect && a.Kind != ActionCell::KindFrame) continue;
        for (int c = 0; c < row.ItemCount(); ++c) a.Cells << row.Items(c)->RawText();
        a.Picture = row.IData();
        a.Row = &row;
        if (a.Kind == ActionCell::KindFrame && a.Type == 3 && row.Data()) {
            const auto* t = static_cast<const TDataTable*>(row.Data());
            for (int r = 0; r < t->ItemCount(); ++r) {
                const TRow& sub = *t->Items(r);
                QStringList cells;
                for (int c = 0; c < sub.ItemCount(); ++c) cells << sub.Items(c)->RawText();
                a.TableRows.push_back(cells);
            }
        }
        out.push_back(std::move(a));
    }
    return out;
}

// The size a picture is stretched to before the frames are replayed: the recipe size minus each
// frame's margins. Example: 800x600 with a type 2 frame whose cell 3 is 20 gives 780x580. In a
// type 3 frame, each sub-row whose cell 0 is true takes cells 11 and 12 off the width and cells 10
// and 13 off the height. The result may be zero or negative; ProcessOne refuses it.
QSize BatchTargetSize(QSize Size, const std::vector<TBatchAction>& Actions, bool FramesApplied) {
    if (!FramesApplied) return Size;
    int w = Size.width();
    int h = Size.height();
    for (const TBatchAction& a : Actions) {
        if (a.Kind != ActionCell::KindFrame) continue;
        const int c3 = a.Int(3), c5 = a.Int(5), c7 = a.Int(7);
        switch (a.Type) {
        case 1:
            switch (a.Int(2)) {
            case 1:
            case 7:
            case 8: w -= c3; h -= c3; break;
            case 2: w -= c3 + c5 + c7; h -= c3 + c5 + c7; break;
            case 5: w -= c3; h -= c3 + c5; break;
            case 6: w -= c5; h -= c3 + c7; break;
            case 3:
            case 4:
            case 9:
            case 10: w -= c3 + c5; h -= c3 + c5; break;
            default: break;
            }
            break;
        case 2: w -= c3; h -= c3; break;
        case 3:
            for (const QStringList& sub : a.TableRows) {
                auto cell = [&sub](int c) { return c < sub.size() ? CellIntOr0(sub[c]) : 0; };
                if (sub.isEmpty() || !CellBoolOrFalse(sub[0])) continue;
                w -= cell(11) + cell(12);
                h -= cell(10) + cell(13);
            }
            break;
        default: break;
        }
    }
    return QSize(w, h);
}

// The document is saved to bytes (Parked) so that each worker can open its own copy. MakeUnique
// keeps the recipe's watermark from sharing pixels with the live document.
TBatchRecipe BatchRecipeOf(TImageDraw& Doc, const TDataTable* Actions, bool WatermarkOn) {
    TBatchRecipe r;
    std::unique_ptr<QIODevice> stream;
    Doc.SaveToStream(stream);
    stream->seek(0);
    r.Parked = stream->readAll();
    r.Size = QSize(Doc.FSrcBmp.Width(), Doc.FSrcBmp.Height());
    r.CanvasColor = Doc.FCanvasColor;
    r.CanvasTransparent = Doc.FCanvasTransparent;
    r.WatermarkOn = WatermarkOn;
    r.Watermark = Doc.FWMBmp;
    r.Watermark.MakeUnique(); // no pixels shared with the live document
    r.ObjectCount = Doc.VectorObjectCount() + Doc.BitmapObjectCount();
    if (Actions) r.Actions = BatchActionsOf(*Actions);
    return r;
}

// A project "name.vtda" goes with the picture "name", so "a.jpg.vtda" needs "a.jpg". Both files
// are checked before the document is opened.
TBatchRecipe LoadBatchRecipe(const QString& FileName, const TWatermarkSettings* Watermark) {
    QString picture = FileName;
    const bool project = FileName.endsWith(QStringLiteral(".vtda"), Qt::CaseInsensitive);
    if (project) {
        picture.chop(5);
        if (!QFileInfo(FileName).isFile())
            throw EFileError(QStringLiteral("the project file \"%1\" does not exist").arg(FileName));
        if (!QFileInfo(picture).isFile())
            throw EFileError(QStringLiteral("the picture \"%1\" of the project file does not exist").arg(picture));
    } else if (!QFileInfo(picture).isFile()) {
        throw EFileError(QStringLiteral("\"%1\" does not exist").arg(picture));
    }
    TImageDrawSource source;
    source.ImageFile = picture;
    source.DecodeFile = true;
    source.Bpp = -1;
    TImageDraw doc(nullptr, source);
    // A project that cannot be read would silently drop the objects.
    if (!doc.FMsgString.isEmpty()) throw EReadError(doc.FMsgString);
    if (doc.FSrcBmp.Empty()) throw EReadError(QStringLiteral("\"%1\" holds no picture").arg(picture));
    if (Watermark) {
        TWatermarkSettings s = *Watermark;
        s.Enabled = true;
        QString why;
        if (!AddWatermark(doc, s, &why))
            throw EReadError(QStringLiteral("the watermark \"%1\" cannot be used: %2").arg(s.File, why));
    }
    doc.InitBitmap();
    return BatchRecipeOf(doc, nullptr, doc.FWMEnabled);
}

// Line numbers count every line, including blank and '#' lines, so an error points at the right
// line of the file. Cells are split on commas and padded to kActionCells. Cell 0 is kept as given;
// cells 1 onwards are trimmed.
std::vector<TBatchAction> ParseBatchActions(const QByteArray& Text) {
    std::vector<TBatchAction> out;
    const QList<QByteArray> lines = Text.split('\n');
    int lineNo = 0;
    for (QByteArray line : lines) {
        ++lineNo;
        if (line.endsWith('\r')) line.chop(1);
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#')) continue;
        auto bad = [lineNo](const QString& why) {
            return EReadError(QStringLiteral("action line %1: %2").arg(lineNo).arg(why));
        };
        // Checked before the append, so at most kMaxActionLines actions are kept.
        if (static_cast<int>(out.size()) >= kMaxActionLines) throw bad(QStringLiteral("too many actions"));
        if (trimmed.size() > kMaxActionLineLength) throw bad(QStringLiteral("line too long"));
        QStringList cells = QString::fromUtf8(trimmed).split(u',');
        if (cells.size() > kActionCells) throw bad(QStringLiteral("more than %1 cells").arg(kActionCells));
        while (cells.size() < kActionCells) cells << QString();
        TBatchAction a;
        a.Cells = cells;
        a.Kind = CellIntOr0(cells[ActionCell::Kind].trimmed());
        a.Type = CellIntOr0(cells[ActionCell::Type].trimmed());
        // A band frame's cell 6 names its texture picture; every other cell is a number.
        const bool band = a.Kind == ActionCell::KindFrame && a.Type == FrameAction::Band;
        for (int c = 1; c < kActionCells; ++c) {
            int v = 0;
            if (band && c == kBandTextureCell) {
                // The texture name is escaped as table text instead of being checked as a number.
                a.Cells[c] = EscapeTableText(cells[c].trimmed());
                continue;
            }
            // An empty cell is allowed and reads as 0 later; a non-empty one must parse.
            if (!cells[c].isEmpty() && !TryCellTextToInt(cells[c].trimmed(), v))
                throw bad(QStringLiteral("cell %1 (\"%2\") is not a number").arg(c).arg(cells[c]));
            a.Cells[c] = cells[c].trimmed();
        }
        if (a.Kind == ActionCell::KindFrame) {
            // Pad and band frames are all numbers (and a texture name);
            // pattern and edge frames carry tables and masks of their own.
            if (a.Type != FrameAction::Pad && a.Type != FrameAction::Band)
                throw bad(QStringLiteral("only pad and band frames (cell 1 = 1 or 2) can be given as text"));
            // A row of its own lets text frames go through the same ReplayFrameRecord as project
            // rows. OwnRow keeps it alive wherever the action is copied, so Row stays valid.
            auto row = std::make_shared<TRow>();
            row->Init(a.Cells);
            a.Row = row.get();
            a.OwnRow = std::move(row);
            out.push_back(std::move(a));
            continue;
        }
        if (a.Kind != ActionCell::KindEffect)
            throw bad(QStringLiteral("only effect rows (cell 14 = 1) and frame rows (cell 14 = 2) can be given as text"));
        if (a.Type < kEffectDo || a.Type > kEffectAdjust)
            throw bad(QStringLiteral("effect kind (cell 1) must be 1 to 4"));
        if (a.Type == kEffectDo && IsTextureMode(a.Int(2)))
            throw bad(QStringLiteral("the style effects need their texture and cannot be given as text"));
        out.push_back(std::move(a));
    }
    return out;
}

// The hooks used when the caller gives none: frames replay their row, and the watermark is laid
// out or blended.
TBatchHooks DefaultBatchHooks() {
    TBatchHooks h;
    h.ReplayFrame = [](TImageDraw& Doc, TBitmap32& Picture, const TBatchAction& Frame) {
        if (Frame.Row) ReplayFrameRecord(Doc, *Frame.Row, Picture);
    };
    h.DrawWatermark = [](TImageDraw& Doc, TBitmap32& Picture) {
        // The document's watermark laid out for this picture; a document
        // that only holds a finished layer has it blended as it is.
        if (Doc.FWMEnabled && Doc.FWMShape) {
            DrawWatermarkTo(Doc, Picture);
            return;
        }
        // Nothing to draw: no shaped watermark and no finished layer.
        if (Doc.FWMBmp.Empty()) return;
        TBitmap32& layer = Doc.FWMBmp;
        layer.SetDrawMode(dmBlend);
        Picture.Draw(0, 0, layer);
    };
    return h;
}

// Names starting with '.' are skipped. stat follows links; when it fails or finds a folder, lstat
// decides, so a dangling link is still listed and fails later when read.
std::vector<TBatchItem> ListBatchFiles(const QByteArray& Dir) {
    static const char* const kExtensions[] = {"jpg", "jpeg", "jpe", "bmp", "png", "gif"};
    std::vector<QByteArray> names;
    if (DIR* d = ::opendir(Dir.isEmpty() ? "." : Dir.constData())) {
        while (const dirent* e = ::readdir(d)) {
            const QByteArray name(e->d_name);
            if (name.isEmpty() || name.startsWith('.')) continue; // ".", ".." and hidden entries
            struct stat st {};
            if (::stat(JoinPath(Dir, name).constData(), &st) != 0 || S_ISDIR(st.st_mode)) {
                // A dangling link still counts (it fails when read); folders never.
                if (::lstat(JoinPath(Dir, name).constData(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
            }
            names.push_back(name);
        }
        ::closedir(d);
    }
    // Names are sorted as bytes and then grouped by extension in kExtensions order, comparing
    // extensions lowercased. Example: b.png, a.jpg, c.JPG give a.jpg, c.JPG, b.png.
    std::sort(names.begin(), names.end());
    std::vector<TBatchItem> out;
    for (const char* ext : kExtensions) {
        for (const QByteArray& name : names) {
            const qsizetype dot = name.lastIndexOf('.');
            // Skips names with no dot, and names whose only dot comes first.
            if (dot <= 0) continue;
            if (name.mid(dot + 1).toLower() != QByteArray(ext)) continue;
            out.push_back({JoinPath(Dir, name), name});
        }
    }
    return out;
}

// Only the last extension is replaced, and only when the dot is not first: "x.tar.png" gives
// "x.tar.jpg". JPEG and any format not listed get ".jpg".
QByteArray BatchOutputPath(const QByteArray& OutDir, const QByteArray& Name, TImageFormat Format) {
    QByteArray base = Name;
    const qsizetype dot = base.lastIndexOf('.');
    if (dot > 0) base.truncate(dot);
    const char* ext = ".jpg";
    switch (Format) {
    case ifPng: ext = ".png"; break;
    case ifBmp: ext = ".bmp"; break;
    case ifGif: ext = ".gif"; break;
    default: break;
    }
    return JoinPath(OutDir, base + ext);
}

// ASCII control bytes become \n, \t or \xNN, and a backslash is doubled so the escapes cannot be
// confused with a name's own text. Example: the byte 0xFF gives "\xff".
QString PrintableName(const QByteArray& Name) {
    QString out;
    const auto* p = reinterpret_cast<const unsigned char*>(Name.constData());
    const qsizetype n = Name.size();
    qsizetype i = 0;
    auto hex = [&out](unsigned char c) { out += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0')); };
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            if (c == '\n') out += QStringLiteral("\\n");
            else if (c == '\t') out += QStringLiteral("\\t");
            else if (c == '\\') out += QStringLiteral("\\\\");
            else if (c < 0x20 || c == 0x7F) hex(c);
            else out += QChar(c);
            ++i;
            continue;
        }
        // A well-formed UTF-8 sequence passes as it is.
        int len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) ok = (p[i + k] & 0xC0) == 0x80;
        if (ok) {
            const QString s = QString::fromUtf8(Name.constData() + i, len);
            ok = !s.contains(QChar::ReplacementCharacter);
            if (ok) {
                out += s;
                i += len;
                continue;
            }
        }
        hex(c);
        ++i;
    }
    return out;
}

// The temporary file sits in the target's folder, so rename stays on one filesystem and replaces
// the output in one step: a reader sees the old file or the new one, never half of it. Each
// failure removes the temporary file.
void WriteBatchFileAtomic(const QByteArray& Path, const QByteArray& Bytes) {
    const qsizetype slash = Path.lastIndexOf('/');
    // Examples: "out.jpg" gives ".", "/out.jpg" gives "/", "d/out.jpg" gives "d".
    const QByteArray dir = slash < 0 ? QByteArray(".") : (slash == 0 ? QByteArray("/") : Path.left(slash));
    QByteArray temp = JoinPath(dir, ".varnoti-batch-XXXXXX");
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) throw EFileError(QStringLiteral("cannot write in the output folder: %1").arg(ErrnoText(errno)));
    auto fail = [&](int e, const QString& what) {
        ::close(fd);
        ::unlink(temp.constData());
        return EFileError(QStringLiteral("%1: %2").arg(what, ErrnoText(e)));
    };
    qsizetype done = 0;
    while (done < Bytes.size()) {
        const ssize_t n = ::write(fd, Bytes.constData() + done, static_cast<size_t>(Bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes is reported as ENOSPC, since errno is not set then.
        if (n <= 0) throw fail(n < 0 ? errno : ENOSPC, QStringLiteral("cannot write"));
        done += n;
    }
    // mkstemp creates the file 0600; this gives it the mode an ordinary create would have, 0666
    // less the umask.
    if (::fchmod(fd, 0666 & ~CurrentUmask()) != 0) throw fail(errno, QStringLiteral("cannot set permissions"));
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(temp.constData());
        throw EFileError(QStringLiteral("cannot write: %1").arg(ErrnoText(e)));
    }
    if (::rename(temp.constData(), Path.constData()) != 0) {
        const int e = errno;
        ::unlink(temp.constData());
        throw EFileError(QStringLiteral("cannot replace the output: %1").arg(ErrnoText(e)));
    }
}

TBatchProcessor::TBatchProcessor(const TBatchRecipe& Recipe, TBatchOptions Options, TBatchHooks Hooks)
    : FRecipe(Recipe), FOptions(std::move(Options)), FHooks(std::move(Hooks)) {
    // Frames are replayed only when asked for, when a hook exists and when the recipe has any;
    // otherwise the target stays the recipe size.
    FFrames = (FOptions.Apply & BatchApply::Frames) && FHooks.ReplayFrame && FRecipe.FrameCount() > 0;
    FTarget = BatchTargetSize(FRecipe.Size, FRecipe.Actions, FFrames);
    FOptions.Quality = std::clamp(FOptions.Quality, 1, 10);
    FOptions.Jobs = std::clamp(FOptions.Jobs, 1, kMaxJobs);
    (void)CurrentUmask(); // read once here, before any worker runs
}

// Each call builds a fresh document from the parked bytes. The watermark is copied and made
// unique, so no two workers share its pixels.
std::unique_ptr<TImageDraw> TBatchProcessor::OpenDocument() const {
    QBuffer buffer;
    buffer.setData(FRecipe.Parked);
    buffer.open(QIODevice::ReadOnly);
    TImageDrawSource source;
    source.P = &buffer;
    auto doc = std::make_unique<TImageDraw>(nullptr, source);
    doc->FWMBmp = FRecipe.Watermark;
    doc->FWMBmp.MakeUnique();
    return doc;
}

// The header is probed so an oversized picture is refused before decoding, and the size is checked
// again after decoding in case the header gave none. The file's bytes are dropped right after
// decoding. Every failure ends up in r.Error; nothing is thrown to the caller.
TBatchResult TBatchProcessor::ProcessOne(TImageDraw& Doc, const TBatchItem& Item) const {
    TBatchResult r;
    r.Source = Item.Path;
    try {
        QByteArray bytes = ReadWholeFile(Item.Path);
        const TImageHeader header = ProbeImageData(bytes);
        if (header.Size.isValid() && qint64(header.Size.width()) * header.Size.height() > BatchMaxPixels)
            throw EReadError(QStringLiteral("picture too large (%1 x %2, more than %3 pixels)")
                                 .arg(header.Size.width())
                                 .arg(header.Size.height())
                                 .arg(BatchMaxPixels));
        TDecodedImage decoded = DecodeImageData(bytes);
        bytes = QByteArray();
        TBitmap32& pic = decoded.Bitmap;
        if (pic.Empty()) throw EReadError(QStringLiteral("the picture has no pixels"));
        if (qint64(pic.Width()) * pic.Height() > BatchMaxPixels)
            throw EReadError(QStringLiteral("picture too large (more than %1 pixels)").arg(BatchMaxPixels));
        if (FTarget.width() <= 0 || FTarget.height() <= 0)
            throw EReadError(QStringLiteral("the frames leave no room for the picture"));
        // The picture is stretched to the target, the frames are replayed around it, and then it
        // is stretched to the recipe size if the frames did not end there exactly.
        if (pic.Width() != FTarget.width() || pic.Height() != FTarget.height())
            StretchBitmap(pic, pic, FTarget.width(), FTarget.height());

        {
            TCustomBmpGuard guard{Doc};
            Doc.FCustomBmp = &pic;
            for (const TBatchAction& a : FRecipe.Actions) {
                if (a.Kind == ActionCell::KindEffect && (FOptions.Apply & BatchApply::Effects)) ReplayEffect(Doc, a);
                else if (a.Kind == ActionCell::KindFrame && FFrames) FHooks.ReplayFrame(Doc, pic, a);
            }
        }
        if (pic.Width() != FRecipe.Size.width() || pic.Height() != FRecipe.Size.height())
            StretchBitmap(pic, pic, FRecipe.Size.width(), FRecipe.Size.height());
        // The watermark and the objects are drawn at the final size, so they sit where they sit in
        // the recipe.
        if ((FOptions.Apply & BatchApply::Watermark) && FRecipe.WatermarkOn && FHooks.DrawWatermark)
            FHooks.DrawWatermark(Doc, pic);
        if (FOptions.Apply & BatchApply::Objects) Doc.DrawTo(pic, 0);

        // Alpha is kept only for PNG and GIF, and only when the canvas is transparent or the
        // source had alpha; otherwise the picture is flattened on the canvas colour. The option is
        // 24 for BMP, 1 or 0 for PNG, and quality times ten for JPEG (9 gives 90).
        const bool alphaFormat = FOptions.Format == ifPng || FOptions.Format == ifGif;
        const bool keepAlpha = alphaFormat && (FRecipe.CanvasTransparent || decoded.HasAlpha);
        int option = 0;
        switch (FOptions.Format) {
        case ifBmp: option = 24; break;
        case ifPng: option = keepAlpha ? 1 : 0; break;
        case ifJpg: option = FOptions.Quality * 10; break;
        default: break;
        }
        const QByteArray encoded =
            EncodeImage(keepAlpha ? pic : OnCanvas(pic, FRecipe.CanvasColor), FOptions.Format, option);
        if (encoded.isEmpty()) throw EFileError(QStringLiteral("the picture could not be encoded"));
        r.Output = BatchOutputPath(FOptions.OutDir, Item.Name, FOptions.Format);
        WriteBatchFileAtomic(r.Output, encoded);
        r.Ok = true;
    } catch (const EVarnotiError& e) {
        r.Error = e.Message();
    } catch (const std::bad_alloc&) {
        r.Error = QStringLiteral("out of memory");
    } catch (const std::exception& e) {
        r.Error = QString::fromLocal8Bit(e.what());
    }
    return r;
}

TBatchSummary TBatchProcessor::Run(const std::vector<TBatchItem>& Items,
                                   const std::function<void(int Index, const TBatchResult&)>& OnResult,
                                   const std::atomic<bool>* Stop) {
    TBatchSummary summary;
    summary.Total = static_cast<int>(Items.size());
    if (Items.empty()) return summary;

    // Files writing the same output form one group, done in list order by
    // one worker: the later one replaces the earlier as in a serial run.
    std::vector<std::vector<int>> groups;
    {
        // Example: "a.png" and "a.jpg" written as JPEG both give "OUT/a.jpg" and form one group,
        // [0, 1].
        std::map<QByteArray, size_t> byOutput;
        for (int i = 0; i < static_cast<int>(Items.size()); ++i) {
            const QByteArray out = BatchOutputPath(FOptions.OutDir, Items[static_cast<size_t>(i)].Name, FOptions.Format);
            auto [it, fresh] = byOutput.emplace(out, groups.size());
            if (fresh) groups.emplace_back();
            groups[it->second].push_back(i);
        }
    }
    // There are never more jobs than groups, so no worker gets a document without work.
    const int jobs = std::min(FOptions.Jobs, static_cast<int>(groups.size()));

    // Documents are opened here, one after the other; each worker then
    // uses only its own.
    std::vector<std::unique_ptr<TImageDraw>> docs;
    QString openError;
    try {
        // If one document fails to open, those opened so far are used; a worker left without one
        // reports openError for each of its files.
        for (int j = 0; j < jobs; ++j) docs.push_back(OpenDocument());
    } catch (const EVarnotiError& e) {
        openError = e.Message();
    } catch (const std::exception& e) {
        openError = QString::fromLocal8Bit(e.what());
    }

    std::vector<std::optional<TBatchResult>> results(Items.size());
    std::mutex mutex;
    std::condition_variable changed;
    // The atomic counter hands each group to exactly one worker.
    std::atomic<size_t> nextGroup{0};
    int running = 0;
    auto stopped = [Stop] { return Stop && Stop->load(); };

    auto work = [&](TImageDraw* doc) {
        // With several jobs the cores are taken: each job's filters run on
        // its own thread; so do a single job's when asked to keep to one core.
        std::optional<TSerialLoops> serial;
        if (jobs > 1 || FOptions.SerialLoops) serial.emplace();
        for (;;) {
            if (stopped()) break;
            const size_t g = nextGroup.fetch_add(1);
            if (g >= groups.size()) break;
            for (int index : groups[g]) {
                // The stop flag is checked before each file, so a group may end half done.
                if (stopped()) break;
                TBatchResult r;
                if (doc) {
                    r = ProcessOne(*doc, Items[static_cast<size_t>(index)]);
                } else {
                    r.Source = Items[static_cast<size_t>(index)].Path;
                    r.Error = QStringLiteral("the recipe could not be opened: %1").arg(openError);
                }
                // results is shared with the delivering loop below and is touched only under the
                // mutex; the notify wakes that loop.
                std::lock_guard lock(mutex);
                results[static_cast<size_t>(index)] = std::move(r);
                changed.notify_all();
            }
        }
        std::lock_guard lock(mutex);
        --running;
        changed.notify_all();
    };

    std::vector<std::thread> threads;
    running = jobs;
    for (int j = 0; j < jobs; ++j)
        threads.emplace_back(work, static_cast<size_t>(j) < docs.size() ? docs[static_cast<size_t>(j)].get() : nullptr);

    auto deliver = [&](size_t i, const TBatchResult& r) {
        if (r.Ok) ++summary.Succeeded;
        else ++summary.Failed;
        summary.Results.push_back(r);
        if (OnResult) OnResult(static_cast<int>(i), r);
    };
    // next is the first result not yet delivered. The loop waits until that result exists or every
    // worker has ended, then delivers the consecutive finished results in list order. The lock is
    // dropped during each callback so workers are not held up.
    size_t next = 0;
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return running == 0 || (next < results.size() && results[next]); });
            while (next < results.size() && results[next]) {
                const TBatchResult r = *results[next];
                lock.unlock();
                deliver(next, r);
                lock.lock();
                ++next;
            }
            if (running == 0) break;
        }
    }
    for (std::thread& t : threads) t.join();
    // After a stop, files done beyond the first one left undone.
    for (size_t i = next; i < results.size(); ++i)
        if (results[i]) deliver(i, *results[i]);
    // Stopped is set when fewer results were delivered than there were files.
    summary.Stopped = summary.Succeeded + summary.Failed < summary.Total;
    // The documents are released only after every worker has joined.
    docs.clear();
    return summary;
}

} // namespace varnoti
