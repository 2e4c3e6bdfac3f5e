// `varnoti --batch`: wrong command lines, unusable recipes refused before
// anything is written, per-file lines and the summary, exit statuses, lists
// of names, and --jobs 1 against --jobs 2.

#include "document/BatchCommand.h"
#include "document/BatchProcess.h"
#include "gfx/ImageFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

using namespace varnoti;

namespace {

// Runs the command with captured output.
struct TRun {
    // RunBatchCommand's result. The tests expect 0 when every file succeeded, 1 when some file
    // failed, and 2 when the command line, recipe, actions or watermark is refused and nothing is
    // written.
    int Status = -1;
    QString Out;
    QString Err;
};

// Flushes the temporary file, rewinds it, reads it whole in 4096-byte chunks and closes it, so
// each FILE handed to ReadBack is closed here and must not be used afterwards. The text is decoded
// as UTF-8.
QString ReadBack(std::FILE* F) {
    std::fflush(F);
    std::rewind(F);
    QByteArray b;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, F)) > 0) b.append(buf, static_cast<qsizetype>(n));
    std::fclose(F);
    return QString::fromUtf8(b);
}

// Input goes into a third temporary file that is rewound before the call, so the command reads it
// from the start as standard input; only --files-from - reads it. The input file is closed right
// after the call, and the output and error files are closed by ReadBack.
TRun RunBatch(const QList<QByteArray>& Args, const QByteArray& Input = QByteArray()) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::FILE* in = std::tmpfile();
    std::fwrite(Input.constData(), 1, static_cast<size_t>(Input.size()), in);
    std::rewind(in);
    TRun r;
    // out and err are left positioned after what the command wrote; ReadBack rewinds them before
    // reading.
    r.Status = RunBatchCommand(Args, out, err, in);
    std::fclose(in);
    r.Out = ReadBack(out);
    r.Err = ReadBack(err);
    return r;
}

// Each test gets a fresh scratch folder holding a 16x12 recipe picture and three inputs under
// "in", so output folders from other tests never exist beforehand.
class BatchCommand : public ::testing::Test {
protected:
    QTemporaryDir Tmp;
    // Paths are converted to bytes in the file-system encoding, the way argv would carry them.
    QByteArray P(const char* Rel) const { return QFile::encodeName(Tmp.filePath(QString::fromUtf8(Rel))); }

    void SetUp() override {
        ASSERT_TRUE(Tmp.isValid());
        ASSERT_TRUE(QDir().mkpath(Tmp.filePath(QStringLiteral("in"))));
        // The recipe is a solid 16x12 picture; every result is expected to take this size,
        // whatever the input's size is.
        ASSERT_TRUE(WriteImageFile(TBitmap32(16, 12, 0xFF3060A0u), Tmp.filePath(QStringLiteral("recipe.png")), ifPng, 0));
        // A 32x24 gradient. The x*7 and y*9 channels stay within a byte (at most 217 and 207), so
        // pixels differ and inversions are easy to check.
        TBitmap32 b(32, 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x) b.SetPixel(x, y, 0xFF000000u | static_cast<TColor32>(x * 7 << 16 | y * 9 << 8));
        // Three inputs in three formats, one of them with a space in its name. The last argument
        // is 90 for the JPEG and 24 for the others.
        for (const char* n : {"in/a.jpg", "in/b c.png", "in/d.bmp"})
            ASSERT_TRUE(WriteImageFile(b, Tmp.filePath(QString::fromUtf8(n)), GetImageFormat(QString::fromUtf8(n)),
                                       QByteArray(n).endsWith(".jpg") ? 90 : 24));
    }
    // Writes a PNG signature followed by junk. The file adds a fourth input that fails to decode,
    // so one file fails while the other three succeed.
    void Damage() {
        QFile f(Tmp.filePath(QStringLiteral("in/broken.png")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG\r\n\x1a\n damaged");
    }
    // The recipe over the input folder as BMP, replaying the rows Actions
    // (written to a file of the scratch folder first).
    QList<QByteArray> WithActions(const char* Name, const QByteArray& Actions) const {
        QFile f(Tmp.filePath(QString::fromUtf8(Name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Actions);
        f.close();
        return {"--batch", P("recipe.png"), "--in", P("in"), "--format", "bmp", "--actions", P(Name)};
    }
    // A missing file reads as an empty array.
    QByteArray Bytes(const char* Rel) const {
        QFile f(Tmp.filePath(QString::fromUtf8(Rel)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// The cases cover, in order: no recipe, no --out, no --in, both --in and --files-from, an unknown
// format, two bad --jobs values, a --quality value of 11, an unknown --apply part, --null without
// a list, an unknown option, a stray argument, an option with no value, a missing input folder,
// and an output folder equal to the input folder.
TEST_F(BatchCommand, WrongCommandLinesAreRefusedWithStatus2AndNothingIsWritten) {
    const QByteArray r = P("recipe.png"), in = P("in"), out = P("out");
    const std::vector<QList<QByteArray>> cases = {
        {"--batch"},
        {"--batch", r, "--in", in},
        {"--batch", r, "--out", out},
        {"--batch", r, "--in", in, "--files-from", "-", "--out", out},
        {"--batch", r, "--in", in, "--out", out, "--format", "tiff"},
        {"--batch", r, "--in", in, "--out", out, "--jobs", "-1"},
        {"--batch", r, "--in", in, "--out", out, "--jobs", "many"},
        {"--batch", r, "--in", in, "--out", out, "--quality", "11"},
        {"--batch", r, "--in", in, "--out", out, "--apply", "size,colours"},
        {"--batch", r, "--in", in, "--out", out, "--null"},
        {"--batch", r, "--in", in, "--out", out, "--bogus"},
        {"--batch", r, "--in", in, "--out", out, "stray"},
        {"--batch", r, "--in", in, "--out", out, "--quality"},
        {"--batch", r, "--in", P("no-such-folder"), "--out", out},
        {"--batch", r, "--in", in, "--out", in},
    };
    for (const QList<QByteArray>& c : cases) {
        SCOPED_TRACE(c.join(' ').toStdString());
        const TRun run = RunBatch(c);
        EXPECT_EQ(run.Status, 2);
        EXPECT_TRUE(run.Err.startsWith(QStringLiteral("varnoti --batch: "))) << run.Err.toStdString();
        EXPECT_TRUE(run.Out.isEmpty());
        // Even refusals found late in parsing must leave no output folder behind.
        EXPECT_FALSE(QFileInfo::exists(Tmp.filePath(QStringLiteral("out"))));
    }
}

// The recipes refused are: a file that is not a picture, a missing file, the project file itself,
// and a good picture whose project file next to it is 300 bytes of junk.
TEST_F(BatchCommand, AnUnusableRecipeIsRefusedBeforeAnyFileIsTouched) {
    QFile junk(Tmp.filePath(QStringLiteral("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no picture");
    junk.close();
    QFile project(Tmp.filePath(QStringLiteral("recipe.png.vtda")));
    ASSERT_TRUE(project.open(QIODevice::WriteOnly));
    project.write(QByteArray(300, 'x'));
    project.close();
    QFile actions(Tmp.filePath(QStringLiteral("actions.txt")));
    ASSERT_TRUE(actions.open(QIODevice::WriteOnly));
    actions.write(",1,6,,,,,,,,,,,,1\n,1,6,oops,,,,,,,,,,,1\n");
    actions.close();
    for (const QList<QByteArray>& c : std::vector<QList<QByteArray>>{
             {"--batch", P("junk.png"), "--in", P("in"), "--out", P("out")},
             {"--batch", P("missing.png"), "--in", P("in"), "--out", P("out")},
             {"--batch", P("recipe.png.vtda"), "--in", P("in"), "--out", P("out")},
             {"--batch", P("recipe.png"), "--in", P("in"), "--out", P("out")},
         }) {
        SCOPED_TRACE(c.join(' ').toStdString());
        const TRun run = RunBatch(c);
        EXPECT_EQ(run.Status, 2);
        EXPECT_FALSE(run.Err.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(Tmp.filePath(QStringLiteral("out"))));
    }
    // With the junk project file gone, recipe.png is usable again, so the last refusal comes from
    // the actions file alone.
    ASSERT_TRUE(QFile::remove(Tmp.filePath(QStringLiteral("recipe.png.vtda"))));
    const TRun bad = RunBatch({"--batch", P("recipe.png"), "--actions", P("actions.txt"), "--in", P("in"), "--out", P("out")});
    EXPECT_EQ(bad.Status, 2);
    EXPECT_TRUE(bad.Err.contains(QStringLiteral("action line 2"))) << bad.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Tmp.filePath(QStringLiteral("out"))));
}

// The expected text fixes both the order of the per-file lines and their form. Each output keeps
// its base name and takes the --format extension, and the nested "out/deep" folder is created.
TEST_F(BatchCommand, EveryFileGetsALineAndTheSummaryAndStatusTellTheOutcome) {
    const TRun good = RunBatch({"--batch", P("recipe.png"), "--in", P("in"), "--out", P("out/deep"), "--format", "png"});
    EXPECT_EQ(good.Status, 0) << good.Err.toStdString();
    const QString o = Tmp.filePath(QStringLiteral("out/deep/"));
    const QString i = Tmp.filePath(QStringLiteral("in/"));
    EXPECT_EQ(good.Out, QStringLiteral("ok %1a.jpg -> %2a.png\nok %1d.bmp -> %2d.png\nok %1b c.png -> %2b c.png\n"
                                       "total 3, succeeded 3, failed 0\n")
                            .arg(i, o));
    const TDecodedImage a = DecodeImageFile(o + QStringLiteral("a.png"));
    EXPECT_EQ(a.Bitmap.Width(), 16); // the recipe's size
    EXPECT_EQ(a.Bitmap.Height(), 12);

    // Adding broken.png turns the run into 4 files with 1 failure. That gives status 1, a FAILED
    // line, the matching summary, and a message on the error stream naming the file.
    Damage();
    const TRun some = RunBatch({"--batch", P("recipe.png"), "--in", P("in"), "--out", P("out/deep"), "--format", "png"});
    EXPECT_EQ(some.Status, 1);
    EXPECT_TRUE(some.Out.contains(QStringLiteral("FAILED %1broken.png: ").arg(i))) << some.Out.toStdString();
    EXPECT_TRUE(some.Out.endsWith(QStringLiteral("total 4, succeeded 3, failed 1\n")));
    EXPECT_TRUE(some.Err.contains(QStringLiteral("1 of 4 files failed")));
    EXPECT_TRUE(some.Err.contains(QStringLiteral("broken.png")));
}

// Running with two jobs must print the same lines in the same order as one job once the folder
// names are swapped. Both runs must also produce byte-identical files. broken.png produces no
// output file.
TEST_F(BatchCommand, OneJobAndTwoJobsGiveTheSameLinesAndBytes) {
    Damage();
    const TRun one = RunBatch({"--batch", P("recipe.png"), "--in", P("in"), "--out", P("one"), "--jobs", "1"});
    const TRun two = RunBatch({"--batch", P("recipe.png"), "--in", P("in"), "--out", P("two"), "--jobs", "2"});
    EXPECT_EQ(one.Status, 1);
    EXPECT_EQ(two.Status, 1);
    QString twoAsOne = two.Out;
    twoAsOne.replace(Tmp.filePath(QStringLiteral("two")), Tmp.filePath(QStringLiteral("one")));
    EXPECT_EQ(one.Out, twoAsOne);
    const QStringList files = QDir(Tmp.filePath(QStringLiteral("one"))).entryList(QDir::Files);
    // With no --format, the results are expected as .jpg files.
    EXPECT_EQ(files, (QStringList{"a.jpg", "b c.jpg", "d.jpg"}));
    EXPECT_EQ(QDir(Tmp.filePath(QStringLiteral("two"))).entryList(QDir::Files), files);
    for (const QString& f : files)
        EXPECT_EQ(Bytes(("one/" + f).toUtf8().constData()), Bytes(("two/" + f).toUtf8().constData())) << f.toStdString();
}

// The list holds a blank line, a CRLF ending and a missing file. The blank line is skipped, so the
// total is 3. The CR is dropped, so "b c" keeps its name. The missing file gives one FAILED line.
TEST_F(BatchCommand, NamesComeFromAListOnStandardInputOrAFile) {
    const QByteArray list = P("in/d.bmp") + "\n\n" + P("in/b c.png") + "\r\n" + P("in/missing.gif") + "\n";
    const TRun r = RunBatch({"--batch", P("recipe.png"), "--files-from", "-", "--out", P("out"), "--format", "bmp"}, list);
    EXPECT_EQ(r.Status, 1);
    const QStringList lines = r.Out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("ok ")) && lines[0].endsWith(QStringLiteral("/d.bmp")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("ok ")) && lines[1].endsWith(QStringLiteral("/b c.bmp")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("FAILED ")));
    EXPECT_EQ(lines[3], QStringLiteral("total 3, succeeded 2, failed 1"));

    // The NUL-separated list is read with --null from a named file. Both names succeed, so the
    // status is 0.
    QFile f(Tmp.filePath(QStringLiteral("list0")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(P("in/a.jpg") + '\0' + P("in/b c.png") + '\0');
    f.close();
    const TRun n = RunBatch({"--batch", P("recipe.png"), "--files-from", P("list0"), "--null", "--out", P("out0")});
    EXPECT_EQ(n.Status, 0) << n.Out.toStdString();
    EXPECT_EQ(QDir(Tmp.filePath(QStringLiteral("out0"))).entryList(QDir::Files), (QStringList{"a.jpg", "b c.jpg"}));
}

// Each result with the replayed row must equal the result without it, with the colour bits
// inverted and alpha kept at 0xFF. For example, a plain 0xFF3060A0 would have to be 0xFFCF9F5F.
// "--apply size,objects" leaves the effect rows out.
TEST_F(BatchCommand, RecordedEffectRowsAreReplayedAndApplyCanLeaveThemOut) {
    const QList<QByteArray> base = WithActions("invert.txt", "# invert\n,1,6,,,,,,,,,,,,1\n");
    ASSERT_EQ(RunBatch(base + QList<QByteArray>{"--out", P("fx")}).Status, 0);
    ASSERT_EQ(RunBatch(base + QList<QByteArray>{"--out", P("plain"), "--apply", "size,objects"}).Status, 0);
    const TBitmap32 fx = DecodeImageFile(Tmp.filePath(QStringLiteral("fx/d.bmp"))).Bitmap;
    const TBitmap32 plain = DecodeImageFile(Tmp.filePath(QStringLiteral("plain/d.bmp"))).Bitmap;
    ASSERT_EQ(fx.Width(), plain.Width());
    for (int y = 0; y < fx.Height(); ++y)
        for (int x = 0; x < fx.Width(); ++x) ASSERT_EQ(fx.Pixel(x, y), 0xFF000000u | ~plain.Pixel(x, y));
}

// The frame rows are replayed after the effect row. "--apply size,effects" must leave the frame
// out, and one job and two jobs must write identical bytes.
TEST_F(BatchCommand, FrameRowsAreReplayedAndOneJobAndTwoJobsAgree) {
    const QList<QByteArray> base =
        WithActions("frame.txt", "# invert, then a yellow band of 2\n,1,6,,,,,,,,,,,,1\n,2,1,2,65535,0,,,,,,,,,2\n");
    const TRun one = RunBatch(base + QList<QByteArray>{"--out", P("one"), "--jobs", "1"});
    ASSERT_EQ(one.Status, 0) << one.Err.toStdString();
    ASSERT_EQ(RunBatch(base + QList<QByteArray>{"--out", P("two"), "--jobs", "2"}).Status, 0);
    ASSERT_EQ(RunBatch(base + QList<QByteArray>{"--out", P("noframe"), "--apply", "size,effects"}).Status, 0);
    for (const char* f : {"a.bmp", "b c.bmp", "d.bmp"}) {
        SCOPED_TRACE(f);
        const QByteArray name(f);
        EXPECT_EQ(Bytes(("one/" + name).constData()), Bytes(("two/" + name).constData()));
        const TBitmap32 framed = DecodeImageFile(Tmp.filePath(QStringLiteral("one/") + QString::fromUtf8(f))).Bitmap;
        const TBitmap32 plain = DecodeImageFile(Tmp.filePath(QStringLiteral("noframe/") + QString::fromUtf8(f))).Bitmap;
        // The recipe's size either way; the frame's band along the edges.
        ASSERT_EQ(framed.Width(), 16);
        ASSERT_EQ(framed.Height(), 12);
        ASSERT_EQ(plain.Width(), 16);
        // Yellow (65535 is 0x00BBGGRR) only where the band is: near the edges.
        auto yellow = [](TColor32 c) { return RedComponent(c) > 200 && GreenComponent(c) > 200 && BlueComponent(c) < 80; };
        int edge = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) {
                // These are the outer three columns or rows on each side of the 16x12 result (x
                // 0-2 and 13-15, y 0-2 and 9-11). Any yellow pixel must fall there.
                const bool nearEdge = x < 3 || y < 3 || x > 12 || y > 8;
                if (yellow(framed.Pixel(x, y))) {
                    EXPECT_TRUE(nearEdge) << x << "," << y;
                    ++edge;
                }
                EXPECT_FALSE(yellow(plain.Pixel(x, y))) << x << "," << y;
            }
        // More than 16 yellow pixels means the band covers more than one edge row of the 16-wide
        // result.
        EXPECT_GT(edge, 16);
    }
}

// The watermark is a 4x2 red picture. It is laid tiled at full opacity with two jobs, tiled at the
// default opacity, and given but left out by --apply size.
TEST_F(BatchCommand, AWatermarkGivenOnTheCommandLineIsLaidOverEveryResult) {
    ASSERT_TRUE(WriteImageFile(TBitmap32(4, 2, 0xFFFF0000u), Tmp.filePath(QStringLiteral("wm.png")), ifPng, 0));
    const QList<QByteArray> base = {"--batch", P("recipe.png"), "--in", P("in"), "--format", "bmp"};
    ASSERT_EQ(RunBatch(base + QList<QByteArray>{"--out", P("plain")}).Status, 0);
    const TRun full = RunBatch(base + QList<QByteArray>{"--out", P("full"), "--watermark", P("wm.png"), "--watermark-at",
                                                         "tiled", "--watermark-opacity", "255", "--jobs", "2"});
    ASSERT_EQ(full.Status, 0) << full.Err.toStdString();
    ASSERT_EQ(RunBatch(base + QList<QByteArray>{"--out", P("half"), "--watermark", P("wm.png"), "--watermark-at",
                                                "tiled"})
                  .Status,
              0);
    ASSERT_EQ(RunBatch(base + QList<QByteArray>{"--out", P("left"), "--watermark", P("wm.png"), "--apply", "size"})
                  .Status,
              0);
    for (const char* f : {"a.bmp", "b c.bmp", "d.bmp"}) {
        SCOPED_TRACE(f);
        auto read = [&](const char* Dir) {
            return DecodeImageFile(Tmp.filePath(QString::fromUtf8(Dir) + u'/' + QString::fromUtf8(f))).Bitmap;
        };
        const TBitmap32 plain = read("plain"), full = read("full"), half = read("half"), left = read("left");
        ASSERT_EQ(full.Width(), 16);
        ASSERT_EQ(full.Height(), 12);
        // One tile at the origin (the next would start 50 pixels on).
        EXPECT_EQ(full.Pixel(0, 0), 0xFFFF0000u);
        EXPECT_EQ(full.Pixel(3, 1), 0xFFFF0000u);
        EXPECT_EQ(full.Pixel(4, 1), plain.Pixel(4, 1));
        EXPECT_EQ(full.Pixel(8, 8), plain.Pixel(8, 8));
        // Opacity 127 by default: half-way between the picture and red.
        const int r = RedComponent(half.Pixel(0, 0)), r0 = RedComponent(plain.Pixel(0, 0));
        // With opacity 127, a plain red of 0 would give (0*128 + 255*127)/255 = 127. A tolerance
        // of 2 allows for rounding.
        EXPECT_NEAR(r, (r0 * 128 + 255 * 127) / 255, 2);
        EXPECT_EQ(left, plain); // --apply without watermark leaves it off
    }

    QFile text(Tmp.filePath(QStringLiteral("not-a-picture.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("text");
    text.close();
    // The refused cases are: a watermark that is not a picture, a missing one, a placement given
    // without a watermark, an unknown placement, and an opacity of 256.
    for (const QList<QByteArray>& extra : std::vector<QList<QByteArray>>{
             {"--watermark", P("not-a-picture.png")},
             {"--watermark", P("missing.png")},
             {"--watermark-at", "tiled"},
             {"--watermark", P("wm.png"), "--watermark-at", "middle"},
             {"--watermark", P("wm.png"), "--watermark-opacity", "256"},
         }) {
        SCOPED_TRACE(extra.join(' ').toStdString());
        const TRun bad = RunBatch(base + QList<QByteArray>{"--out", P("bad")} + extra);
        EXPECT_EQ(bad.Status, 2);
        EXPECT_FALSE(bad.Err.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(Tmp.filePath(QStringLiteral("bad"))));
    }
}

// "in/." names the input folder in another spelling. With --same-folder the run succeeds and
// replaces the inputs; without it, the earlier test refuses --out equal to --in with status 2.
TEST_F(BatchCommand, SameFolderNeedsToBeAskedFor) {
    const TRun r = RunBatch({"--batch", P("recipe.png"), "--in", P("in"), "--out", P("in/."), "--same-folder",
                        "--format", "png"});
    EXPECT_EQ(r.Status, 0) << r.Err.toStdString();
    // b c.png was replaced by its own result of the recipe's size.
    EXPECT_EQ(DecodeImageFile(Tmp.filePath(QStringLiteral("in/b c.png"))).Bitmap.Width(), 16);
}

} // namespace
