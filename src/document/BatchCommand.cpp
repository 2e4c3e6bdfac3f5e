// The command-line form of batch processing.

#include "document/BatchCommand.h"

#include "base/Errors.h"
#include "document/BatchProcess.h"
#include "document/Watermark.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace varnoti {

namespace {

// A list of names longer than this is refused rather than read on.
constexpr qint64 kMaxListBytes = qint64(256) << 20;

// The command line as parsed, with paths kept as raw bytes so that names not in the locale's
// encoding survive. Quality is on the 1 to 10 scale. Jobs 0 stands for one job per hardware thread
// until ParseArgs replaces it.
struct TBatchArgs {
    QByteArray Recipe;
    QByteArray InDir;
    QByteArray FilesFrom;
    QByteArray OutDir;
    QByteArray Actions;
    TImageFormat Format = ifJpg;
    int Quality = 9;
    int Jobs = 1;
    int Apply = BatchApply::All;
    bool Null = false;
    bool SameFolder = false;
    // --watermark FILE and how it is laid out (the settings' defaults).
    TWatermarkSettings Watermark;
    // Set by --watermark-at or --watermark-opacity, so that ParseArgs can refuse them without
    // --watermark.
    bool WatermarkLayoutGiven = false;
};

// --watermark-at: a place of the picture or "tiled".
struct TWatermarkPlace {
    const char* Name;
    int LocationType;
    int Location;
};
// Each name accepted by --watermark-at, with the LocationType and Location it writes into the
// settings. Matching is exact against the lowercased value: "Top-Left" matches, "topleft" does
// not.
constexpr TWatermarkPlace kWatermarkPlaces[] = {
    {"tiled", 1, 0},       {"top-left", 0, 0},     {"top-right", 0, 1},
    {"bottom-left", 0, 2}, {"bottom-right", 0, 3}, {"centre", 0, 4},
};

// Thrown by ParseArgs and ParseInt; RunBatchCommand turns it into exit status 2 before any file is
// touched.
class TUsageError {
public:
    explicit TUsageError(QString M) : Message(std::move(M)) {}
    QString Message;
};

// Writes the UTF-8 bytes as they are, with no printf formatting, so a '%' in a file name reaches
// the stream unchanged.
void Print(std::FILE* F, const QString& S) {
    const QByteArray b = S.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), F);
}

// Both bounds are inclusive. Example: "--quality 11" or "--quality x" throws a usage error naming
// the option and the range 1 to 10.
int ParseInt(const QByteArray& Option, const QByteArray& Value, int Low, int High) {
    bool ok = false;
    const int v = Value.toInt(&ok);
    if (!ok || v < Low || v > High)
        throw TUsageError(QStringLiteral("%1 takes a number from %2 to %3, not \"%4\"")
                              .arg(QString::fromUtf8(Option))
                              .arg(Low)
                              .arg(High)
                              .arg(PrintableName(Value)));
    return v;
}

TBatchArgs ParseArgs(const QList<QByteArray>& Args) {
    TBatchArgs a;
    // --batch may appear anywhere, so it is looked for before the loop. The loop then reuses i,
    // and value() advances it past the value it consumes, so a value is never read as an option.
    qsizetype i = Args.indexOf(QByteArray("--batch"));
    if (i < 0) throw TUsageError(QStringLiteral("--batch is missing"));
    auto value = [&](const QByteArray& option) -> QByteArray {
        if (i + 1 >= Args.size()) throw TUsageError(QStringLiteral("%1 needs a value").arg(QString::fromUtf8(option)));
        return Args[++i];
    };
    bool recipeSeen = false;
    // Every argument must be an option or a value consumed by one; anything else throws. When an
    // option is repeated, the later value wins.
    for (i = 0; i < Args.size(); ++i) {
        const QByteArray& o = Args[i];
        if (o == "--batch") {
            a.Recipe = value(o);
            recipeSeen = true;
        } else if (o == "--in") {
            a.InDir = value(o);
        } else if (o == "--files-from") {
            a.FilesFrom = value(o);
        } else if (o == "--out") {
            a.OutDir = value(o);
        } else if (o == "--actions") {
            a.Actions = value(o);
        } else if (o == "--format") {
            const QByteArray f = value(o).toLower();
            if (f == "jpg" || f == "jpeg") a.Format = ifJpg;
            else if (f == "png") a.Format = ifPng;
            else if (f == "bmp") a.Format = ifBmp;
            else if (f == "gif") a.Format = ifGif;
            else throw TUsageError(QStringLiteral("--format is png, jpg, bmp or gif, not \"%1\"").arg(PrintableName(f)));
        } else if (o == "--quality") {
            a.Quality = ParseInt(o, value(o), 1, 10);
        } else if (o == "--jobs") {
            a.Jobs = ParseInt(o, value(o), 0, 64);
        } else if (o == "--apply") {
            // --apply starts from Size alone, which every run applies, so "size" and empty parts
            // add nothing. Example: "watermark, effects" gives Size|Watermark|Effects, while "all"
            // gives everything.
            a.Apply = BatchApply::Size;
            for (const QByteArray& part : value(o).split(',')) {
                const QByteArray p = part.trimmed().toLower();
                if (p == "size" || p.isEmpty()) continue;
                if (p == "watermark") a.Apply |= BatchApply::Watermark;
                else if (p == "objects") a.Apply |= BatchApply::Objects;
                else if (p == "effects") a.Apply |= BatchApply::Effects;
                else if (p == "frames") a.Apply |= BatchApply::Frames;
                else if (p == "all") a.Apply = BatchApply::All;
                else
                    throw TUsageError(QStringLiteral("--apply takes size, watermark, objects, effects, frames or all, "
                                                     "not \"%1\"")
                                          .arg(PrintableName(p)));
            }
        } else if (o == "--watermark") {
            a.Watermark.File = QFile::decodeName(value(o));
            if (a.Watermark.File.isEmpty()) throw TUsageError(QStringLiteral("--watermark needs a picture file"));
        } else if (o == "--watermark-at") {
            const QByteArray at = value(o).toLower();
            const auto it = std::find_if(std::begin(kWatermarkPlaces), std::end(kWatermarkPlaces),
                                         [&](const TWatermarkPlace& p) { return at == p.Name; });
            if (it == std::end(kWatermarkPlaces))
                throw TUsageError(QStringLiteral("--watermark-at is tiled, top-left, top-right, bottom-left, "
                                                 "bottom-right or centre, not \"%1\"")
                                      .arg(PrintableName(at)));
            a.Watermark.LocationType = it->LocationType;
            a.Watermark.Location = it->Location;
            a.WatermarkLayoutGiven = true;
        } else if (o == "--watermark-opacity") {
            a.Watermark.Opacity = ParseInt(o, value(o), 0, 255);
            a.WatermarkLayoutGiven = true;
        } else if (o == "--null" || o == "-0") {
            a.Null = true;
        } else if (o == "--same-folder") {
            a.SameFolder = true;
        } else {
            throw TUsageError(QStringLiteral("unexpected argument \"%1\"").arg(PrintableName(o)));
        }
    }
    // Also refuses an empty value, as in --batch "".
    if (!recipeSeen || a.Recipe.isEmpty()) throw TUsageError(QStringLiteral("--batch needs a recipe"));
    // Exactly one source is needed: both empty or both given are equally refused.
    if (a.InDir.isEmpty() == a.FilesFrom.isEmpty())
        throw TUsageError(QStringLiteral("give either --in DIR or --files-from FILE"));
    if (a.OutDir.isEmpty()) throw TUsageError(QStringLiteral("--out DIR is missing"));
    if (a.Null && a.FilesFrom.isEmpty()) throw TUsageError(QStringLiteral("--null goes with --files-from"));
    if (a.WatermarkLayoutGiven && a.Watermark.File.isEmpty())
        throw TUsageError(QStringLiteral("--watermark-at and --watermark-opacity go with --watermark"));
    // hardware_concurrency may report 0, hence the floor of one job.
    if (a.Jobs == 0) a.Jobs = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    return a;
}

// Reads 64 KiB chunks until a short read, then uses ferror to tell an error from end of file. The
// limit is checked after each append, so at most kMaxListBytes plus one chunk is ever held.
QByteArray ReadAllOf(std::FILE* F, const QByteArray& What) {
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, F);
        data.append(buffer, static_cast<qsizetype>(n));
        if (data.size() > kMaxListBytes)
            throw EReadError(QStringLiteral("%1 is longer than %2 bytes").arg(PrintableName(What)).arg(kMaxListBytes));
        if (n < sizeof buffer) {
            if (std::ferror(F)) throw EFileError(QStringLiteral("cannot read %1").arg(PrintableName(What)));
            break;
        }
    }
    return data;
}

// "-" reads Stdin. Otherwise the file is closed both when the read returns and when it throws.
QByteArray ReadNamedFile(const QByteArray& Path, std::FILE* Stdin) {
    if (Path == "-") return ReadAllOf(Stdin, "standard input");
    std::FILE* f = std::fopen(Path.constData(), "rb");
    if (!f)
        throw EFileError(QStringLiteral("cannot open %1: %2")
                             .arg(PrintableName(Path), QString::fromLocal8Bit(std::strerror(errno))));
    try {
        QByteArray d = ReadAllOf(f, Path);
        std::fclose(f);
        return d;
    } catch (...) {
        std::fclose(f);
        throw;
    }
}

// With Null the list is split on NUL bytes and taken as they are; otherwise it is split on
// newlines and a trailing CR is dropped. Empty entries are skipped. The name is the part after the
// last slash: "a/b/c.jpg" gives "c.jpg", and "c.jpg" (lastIndexOf -1, plus 1 gives 0) stays whole.
std::vector<TBatchItem> ItemsFromList(const QByteArray& List, bool Null) {
    std::vector<TBatchItem> items;
    for (QByteArray line : List.split(Null ? '\0' : '\n')) {
        if (!Null && line.endsWith('\r')) line.chop(1);
        if (line.isEmpty()) continue;
        items.push_back({line, line.mid(line.lastIndexOf('/') + 1)});
    }
    return items;
}

// mkdir -p on raw bytes.
bool MakePath(const QByteArray& Dir, QString& Error) {
    // The prefix grows one part at a time, and empty parts and "." are kept in it but not made.
    // Example: "/a//b" makes "/a", then "/a//b". EEXIST is accepted, so the final stat is what
    // proves the result is a folder and not a file of that name.
    QByteArray path;
    const QList<QByteArray> parts = Dir.split('/');
    for (qsizetype k = 0; k < parts.size(); ++k) {
        if (k > 0) path += '/';
        path += parts[k];
        if (parts[k].isEmpty() || parts[k] == ".") continue;
        if (::mkdir(path.constData(), 0777) != 0 && errno != EEXIST) {
            Error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
    }
    struct stat st {};
    if (::stat(Dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        Error = QStringLiteral("not a folder");
        return false;
    }
    return true;
}

// Compares device and inode, so two spellings of one folder ("x" and "./x", or a link to it)
// match. Gives false when either cannot be stat'ed, such as an output folder not made yet.
bool SameFolder(const QByteArray& A, const QByteArray& B) {
    struct stat a {}, b {};
    return ::stat(A.constData(), &a) == 0 && ::stat(B.constData(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

} // namespace

int RunBatchCommand(const QList<QByteArray>& Args, std::FILE* Out, std::FILE* Err, std::FILE* Stdin) {
    // Status 2 with a message mentioning an option adds the pointer to --help.
    auto fail = [Err](int Status, const QString& Message) {
        Print(Err, QStringLiteral("varnoti --batch: %1\n").arg(Message));
        if (Status == 2 && Message.contains(QStringLiteral("--")))
            Print(Err, QStringLiteral("Try 'varnoti --help'.\n"));
        return Status;
    };
    TBatchArgs a;
    try {
        a = ParseArgs(Args);
    } catch (const TUsageError& e) {
        return fail(2, e.Message);
    }

    // Everything that can be refused is checked before any file is touched.
    TBatchRecipe recipe;
    std::vector<TBatchItem> items;
    try {
        // The watermark settings are passed only when --watermark was given, so the recipe's own
        // watermark is used otherwise.
        recipe = LoadBatchRecipe(QFile::decodeName(a.Recipe), a.Watermark.File.isEmpty() ? nullptr : &a.Watermark);
        if (!a.Actions.isEmpty()) {
            // Actions given as text run after the recipe's own, in the order the file lists them.
            std::vector<TBatchAction> more = ParseBatchActions(ReadNamedFile(a.Actions, Stdin));
            recipe.Actions.insert(recipe.Actions.end(), more.begin(), more.end());
        }
        if (!a.InDir.isEmpty()) {
            struct stat st {};
            if (::stat(a.InDir.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
                return fail(2, QStringLiteral("the source folder %1 does not exist").arg(PrintableName(a.InDir)));
            // Checked before MakePath, so an output folder that does not exist yet never counts as
            // the source.
            if (!a.SameFolder && SameFolder(a.InDir, a.OutDir))
                return fail(2, QStringLiteral("--out is the source folder, whose pictures may be replaced; "
                                              "add --same-folder to allow that"));
            items = ListBatchFiles(a.InDir);
        } else {
            items = ItemsFromList(ReadNamedFile(a.FilesFrom, Stdin), a.Null);
        }
    } catch (const EVarnotiError& e) {
        // Errors of the recipe, the action text and the list all land here, prefixed with the
        // recipe's printable name.
        return fail(2, QStringLiteral("%1: %2").arg(PrintableName(a.Recipe), e.Message()));
    } catch (const std::exception& e) {
        return fail(2, QString::fromLocal8Bit(e.what()));
    }
    QString error;
    // The output folder is made only after every other check has passed, keeping the rule that a
    // refused command touches nothing.
    if (!MakePath(a.OutDir, error))
        return fail(2, QStringLiteral("cannot make the output folder %1: %2").arg(PrintableName(a.OutDir), error));

    TBatchOptions options;
    options.Format = a.Format;
    options.Quality = a.Quality;
    options.Apply = a.Apply;
    options.Jobs = a.Jobs;
    // SerialLoops keeps a single job's filters on its own thread too, so --jobs N bounds the cores
    // used.
    options.SerialLoops = true; // --jobs N: N cores in all
    options.OutDir = a.OutDir;
    TBatchProcessor processor(recipe, options);
    // Run calls this from the calling thread in list order, one line per file, flushed at once so
    // progress shows while it runs.
    const TBatchSummary s = processor.Run(items, [Out](int, const TBatchResult& r) {
        if (r.Ok)
            Print(Out, QStringLiteral("ok %1 -> %2\n").arg(PrintableName(r.Source), PrintableName(r.Output)));
        else Print(Out, QStringLiteral("FAILED %1: %2\n").arg(PrintableName(r.Source), r.Error));
        std::fflush(Out);
    });
    Print(Out, QStringLiteral("total %1, succeeded %2, failed %3\n").arg(s.Total).arg(s.Succeeded).arg(s.Failed));
    std::fflush(Out);
    // Any failure makes status 1 and lists each failed source again on Err.
    if (s.Failed > 0) {
        Print(Err, QStringLiteral("varnoti --batch: %1 of %2 files failed:\n").arg(s.Failed).arg(s.Total));
        for (const TBatchResult& r : s.Results)
            if (!r.Ok) Print(Err, QStringLiteral("  %1\n").arg(PrintableName(r.Source)));
        return 1;
    }
    return 0;
}

} // namespace varnoti
