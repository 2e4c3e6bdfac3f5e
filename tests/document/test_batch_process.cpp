// Batch processing without widgets: the margin table, listing order, the
// per-file pipeline (size, effects, frames through the hook, watermark,
// objects, canvas fill or alpha), bad input, parallel runs equal to serial
// ones, and stopping.

#include "UndoTestSupport.h"

#include "base/Errors.h"
#include "document/BatchProcess.h"
#include "document/Frames.h"
#include "document/UndoRedo.h"
#include "effects/Filters.h"
#include "effects/Parallel.h"
#include "gfx/ImageFiles.h"
#include "objects/ImageText.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// lastIndexOf gives -1 when there is no slash, so mid(0) returns the whole path; "/o/pic.jpg"
// gives "pic.jpg".
QByteArray BaseName(const QByteArray& Path) { return Path.mid(Path.lastIndexOf('/') + 1); }

// Builds a frame action the way a recorded row is laid out: 15 cells, the type in cell 1, "2" in
// cell 14 to mark a frame, and the given values from cell 2 on. Frame(2, {0, 40}) sets cell 2 to
// "0" and cell 3 to "40" and leaves the other cells empty.
TBatchAction Frame(int Type, std::vector<int> Cells) {
    TBatchAction a;
    a.Kind = ActionCell::KindFrame;
    a.Type = Type;
    a.Cells = QStringList(15, QString());
    a.Cells[1] = QString::number(Type);
    a.Cells[14] = QStringLiteral("2");
    for (size_t i = 0; i < Cells.size(); ++i) a.Cells[static_cast<int>(i) + 2] = QString::number(Cells[i]);
    return a;
}

// Like Frame, but "1" in cell 14 marks an effect, the mode goes in cell 2 and the extra values
// start at cell 3, so they never overwrite the mode.
TBatchAction Effect(int Type, TEffectMode Mode, std::vector<int> Cells = {}) {
    TBatchAction a;
    a.Kind = ActionCell::KindEffect;
    a.Type = Type;
    a.Cells = QStringList(15, QString());
    a.Cells[1] = QString::number(Type);
    a.Cells[2] = QString::number(static_cast<int>(Mode));
    a.Cells[14] = QStringLiteral("1");
    for (size_t i = 0; i < Cells.size(); ++i) a.Cells[static_cast<int>(i) + 3] = QString::number(Cells[i]);
    return a;
}

// Each case passes one frame row to BatchTargetSize for an 800x600 picture. Kind 2 with 40 in cell
// 3 loses 40 on each axis, giving 760x560. Style 0, an unknown style and a kind 4 row leave the
// size as it is.
TEST(BatchMargins, FrameRowsShrinkTheTargetByTheirMargins) {
    struct Case {
        const char* Name;
        TBatchAction Row;
        QSize Expected;
    };
    // Cells from 2: style, c3, c4, c5, c6, c7.
    const std::vector<Case> cases = {
        {"kind 2 of 40", Frame(2, {0, 40}), {760, 560}},
        {"kind 1 style 0", Frame(1, {0, 40, 0, 5, 0, 7}), {800, 600}},
        {"kind 1 style 1", Frame(1, {1, 40, 0, 5, 0, 7}), {760, 560}},
        {"kind 1 style 7", Frame(1, {7, 12}), {788, 588}},
        {"kind 1 style 8", Frame(1, {8, 3}), {797, 597}},
        {"kind 1 style 2", Frame(1, {2, 10, 0, 5, 0, 7}), {778, 578}},
        {"kind 1 style 5", Frame(1, {5, 10, 0, 5, 0, 7}), {790, 585}},
        {"kind 1 style 6", Frame(1, {6, 10, 0, 5, 0, 7}), {795, 583}},
        {"kind 1 style 3", Frame(1, {3, 10, 0, 5, 0, 7}), {785, 585}},
        {"kind 1 style 4", Frame(1, {4, 1, 0, 2}), {797, 597}},
        {"kind 1 style 9", Frame(1, {9, 4, 0, 6}), {790, 590}},
        {"kind 1 style 10", Frame(1, {10, 20, 0, 30}), {750, 550}},
        {"kind 1 unknown style", Frame(1, {11, 20, 0, 30}), {800, 600}},
        {"kind 4 (mask)", Frame(4, {9, 9, 9}), {800, 600}},
    };
    // The loop checks both calls for each case. SCOPED_TRACE puts the case name on any failure,
    // since all the cases share these two lines.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(BatchTargetSize(QSize(800, 600), {c.Row}, true), c.Expected);
        // With the last argument false no row shrinks anything: the size is returned unchanged for
        // every kind and style.
        EXPECT_EQ(BatchTargetSize(QSize(800, 600), {c.Row}, false), QSize(800, 600));
    }
}

// Band tables add up margins only over rows whose first cell is on. Effect rows take nothing from
// the size, while the frames that follow them still count, in order.
TEST(BatchMargins, BandTableCountsOnlyEnabledRowsAndEffectsCountNothing) {
    TBatchAction band = Frame(3, {});
    // Band rows have 14 cells. Cell 0 holds the on flag as BoolCellText writes it, and cells 10 to
    // 13 hold the values that the expectation below reads as margins.
    auto sub = [](bool on, int c10, int c11, int c12, int c13) {
        QStringList r(14, QString());
        r[0] = BoolCellText(on);
        r[10] = QString::number(c10);
        r[11] = QString::number(c11);
        r[12] = QString::number(c12);
        r[13] = QString::number(c13);
        return r;
    };
    // Worked numbers: the enabled rows give width 2+3+20+30 = 55 and height 1+4+10+40 = 55. The
    // middle row's 100s are ignored because its flag is off.
    band.TableRows = {sub(true, 1, 2, 3, 4), sub(false, 100, 100, 100, 100), sub(true, 10, 20, 30, 40)};
    // Width loses 2 + 3 + 20 + 30, height 1 + 4 + 10 + 40; the effect and
    // the second frame follow in order.
    EXPECT_EQ(BatchTargetSize(QSize(800, 600), {band, Effect(1, emInvert, {40}), Frame(2, {0, 5})}, true),
              QSize(800 - 55 - 5, 600 - 55 - 5));
}

// Builds an action table by hand with one frame row carrying a band table, one effect row and one
// row of an unknown kind.
TEST(BatchMargins, ActionTableRowsAreReadWithTheirBandTables) {
    TDataTable actions;
    auto row = std::make_unique<TRow>();
    // Cell 1 is 3 and cell 14 is 2: a frame action of type 3, which reads its margins from the
    // attached band table.
    row->Init(QStringLiteral(",3,,,,,,,,,,,,,2"));
    TDataTable band;
    auto sub = std::make_unique<TRow>();
    // The first cell "-1" counts as on here, because the margins 7, 8, 9 and 10 show up in the
    // size checked below.
    sub->Init(QStringLiteral("-1,,,,,,,,,,7,8,9,10"));
    // release() hands the raw pointer to AddItem, so the unique_ptr no longer deletes the row when
    // it goes out of scope.
    band.AddItem(sub.release(), false);
    // The row now points at band, a local table on the stack.
    row->SetData(&band);
    actions.AddItem(row.release(), false);
    auto other = std::make_unique<TRow>();
    other->Init(QStringLiteral(",1,6,,,,,,,,,,,,1"));
    actions.AddItem(other.release(), false);
    auto stray = std::make_unique<TRow>(); // neither effect nor frame
    // Cell 14 is 5, which marks neither an effect nor a frame, so BatchActionsOf leaves this row
    // out and only two actions are read.
    stray->Init(QStringLiteral(",1,6,,,,,,,,,,,,5"));
    actions.AddItem(stray.release(), false);

    const std::vector<TBatchAction> read = BatchActionsOf(actions);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].Kind, 2);
    EXPECT_EQ(read[0].Type, 3);
    ASSERT_EQ(read[0].TableRows.size(), 1u);
    // The action keeps a pointer back to the table row it came from.
    EXPECT_EQ(read[0].Row, actions.Items(0));
    EXPECT_EQ(read[1].Kind, 1);
    EXPECT_EQ(read[1].Int(2), 6);
    // Worked: width loses 8 + 9 and height loses 7 + 10, so both shrink by 17.
    EXPECT_EQ(BatchTargetSize(QSize(100, 100), read, true), QSize(100 - 17, 100 - 17));
    // band is declared after actions and is destroyed first, so the row's pointer to it is cleared
    // while band still exists.
    actions.Items(0)->SetData(nullptr);
}

// A folder of test pictures.
class BatchFolder : public ::testing::Test {
protected:
    // QTemporaryDir deletes the folder and its contents when the fixture is destroyed, so each
    // test starts from an empty tree.
    QTemporaryDir Tmp;
    // The paths are raw bytes from encodeName, so file names that are not valid UTF-8 can be
    // joined onto them unchanged.
    QByteArray In() const { return QFile::encodeName(Tmp.path()) + "/in"; }
    QByteArray Out(const char* Sub = "out") const { return QFile::encodeName(Tmp.path()) + "/" + Sub; }

    // An ASSERT failure in SetUp skips the test body, so no test runs without its in and out
    // folders.
    void SetUp() override {
        ASSERT_TRUE(Tmp.isValid());
        ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(In())));
        ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(Out())));
    }

    // A w x h picture: colour Base with a gradient so effects show.
    static TBitmap32 Picture(int W, int H, TColor32 Base) {
        // Each pixel is Base XORed with a gradient: x*5 goes into the second byte and y*3 into the
        // lowest. The top byte keeps Base's value at the sizes used here, so pictures stay opaque,
        // and effects such as inversion change every pixel differently.
        TBitmap32 b(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) b.SetPixel(x, y, Base ^ static_cast<TColor32>((x * 5) << 8 | (y * 3)));
        return b;
    }
    // The bytes go through WriteBatchFileAtomic, the same writer the batch uses, so the listing
    // only ever sees whole files.
    void Put(const QByteArray& Name, const TBitmap32& B, TImageFormat F, int Option = 0) {
        WriteBatchFileAtomic(In() + "/" + Name, EncodeImage(B, F, Option));
    }
    // Writes arbitrary bytes with no encoding step, for the broken inputs.
    void PutBytes(const QByteArray& Name, const QByteArray& Bytes) { WriteBatchFileAtomic(In() + "/" + Name, Bytes); }
    // Raw byte paths: names need not be UTF-8.
    static QByteArray Bytes(const QByteArray& Path) {
        // The path is opened as a plain char string with no QString conversion. A file that is
        // missing or cannot be read gives an empty array.
        std::ifstream f(Path.constData(), std::ios::binary);
        const std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
    }
    // Every entry of a folder but "." and "..", hidden ones too, as raw bytes.
    static std::vector<QByteArray> Entries(const QByteArray& Dir) {
        // Uses readdir directly so hidden entries and names that are not UTF-8 are all seen. A
        // folder that cannot be opened gives an empty list.
        std::vector<QByteArray> out;
        if (DIR* d = ::opendir(Dir.constData())) {
            while (const dirent* e = ::readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) out.emplace_back(e->d_name);
            ::closedir(d);
        }
        // Sorting makes the result independent of the order readdir returns entries in.
        std::sort(out.begin(), out.end());
        return out;
    }
    static TDecodedImage Read(const QByteArray& Path) { return DecodeImageData(Bytes(Path)); }

    // A PNG whose header states W x H and that holds no image data.
    static QByteArray PngHeaderOnly(uint32_t W, uint32_t H) {
        // Appends v as four big-endian bytes, the byte order PNG uses for lengths, sizes and CRCs.
        auto be = [](QByteArray& a, uint32_t v) {
            for (int s = 24; s >= 0; s -= 8) a.append(static_cast<char>((v >> s) & 0xFF));
        };
        QByteArray png("\x89PNG\r\n\x1a\n", 8);
        QByteArray ihdr("IHDR");
        be(ihdr, W);
        be(ihdr, H);
        // These bytes complete the 13-byte IHDR body after the two 4-byte sizes: bit depth, colour
        // type, compression, filter and interlace.
        ihdr.append("\x08\x06\x00\x00\x00", 5);
        // The chunk length counts only the 13 data bytes, not the type.
        be(png, 13);
        png += ihdr;
        // The CRC covers the 4-byte type plus the 13 data bytes, which makes 17.
        be(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(ihdr.constData()), 17)));
        // A little image data, far too little for the size.
        const QByteArray idat = QByteArray("IDAT") + qCompress(QByteArray(16, '\0')).mid(4);
        // The length excludes the 4-byte "IDAT" type that was put at the front of idat.
        be(png, static_cast<uint32_t>(idat.size() - 4));
        png += idat;
        be(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(idat.constData()), idat.size())));
        // The end chunk has no data, so its length is zero.
        be(png, 0);
        png += "IEND";
        be(png, 0xAE426082u);
        return png;
    }
};

// A document of the given size to take recipes from.
struct TRecipeDoc {
    // TUndoDoc supplies the document of the given size that recipes are taken from.
    TRecipeDoc(int W, int H) : U(W, H) {}
    TUndoDoc U;
    // Actions defaults to none and the watermark to off; tests fill recipe.Actions themselves when
    // they need actions.
    TBatchRecipe Recipe(const TDataTable* Actions = nullptr, bool Watermark = false) {
        return BatchRecipeOf(U.Doc, Actions, Watermark);
    }
};

// Every file is written as PNG whatever its extension, so the order and the filter below come from
// the names alone.
TEST_F(BatchFolder, ListingFollowsTheExtensionOrderAndSkipsHiddenEntriesAndFolders) {
    const TBitmap32 b = Picture(4, 4, 0xFF102030u);
    // Expected order: by extension group (jpg in any case, then jpeg, jpe, bmp, png, gif) and by
    // name within a group. The .txt file, the name without an extension, .tiff and the hidden file
    // are all left out.
    for (const char* n : {"g.gif", "f.png", "e.bmp", "d.jpe", "c.jpeg", "b.JPG", "a.jpg", "h.txt", "noext", ".hidden.jpg",
                          "a.tiff"})
        Put(n, b, ifPng);
    // A folder whose name ends in .jpg must still be skipped.
    ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(In() + "/folder.jpg")));
    const std::vector<TBatchItem> items = ListBatchFiles(In());
    QList<QByteArray> names;
    for (const TBatchItem& i : items) {
        names << i.Name;
        EXPECT_EQ(i.Path, In() + "/" + i.Name);
    }
    EXPECT_EQ(names, (QList<QByteArray>{"a.jpg", "b.JPG", "c.jpeg", "d.jpe", "e.bmp", "f.png", "g.gif"}));
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(ListBatchFiles(In() + "/missing").empty());
}

// Two sources with the same base name map to one output file, so the file processed last decides
// its content.
TEST_F(BatchFolder, SameBaseNameIsWrittenByTheLaterListedFile) {
    Put("pic.png", Picture(20, 10, 0xFF0000FFu), ifPng);
    Put("pic.jpg", Picture(20, 10, 0xFFFF0000u), ifJpg, 95);
    TRecipeDoc doc(20, 10);
    const TBatchRecipe recipe = doc.Recipe();
    // Runs serially and with two jobs, checking that parallel work does not change which file
    // wins.
    for (int jobs : {1, 2}) {
        SCOPED_TRACE(jobs);
        TBatchOptions o;
        o.Format = ifBmp;
        o.Jobs = jobs;
        o.OutDir = Out();
        TBatchProcessor p(recipe, o);
        const TBatchSummary s = p.Run(ListBatchFiles(In()));
        ASSERT_EQ(s.Results.size(), 2u);
        // The JPEG comes first because jpg sorts before png in the listing order.
        EXPECT_EQ(BaseName(s.Results[0].Source), "pic.jpg");
        // Both results name the same output file, pic.bmp.
        EXPECT_EQ(s.Results[0].Output, s.Results[1].Output);
        // The PNG (listed after the JPEG) is what stays: blue.
        EXPECT_EQ(Read(Out() + "/pic.bmp").Bitmap.Pixel(0, 0), 0xFF0000FFu);
    }
}

TEST_F(BatchFolder, PngKeepsAlphaWhileJpgAndBmpTakeTheCanvasColour) {
    // Fully transparent except the left half, which is opaque red.
    TBitmap32 b(8, 8, 0x00000000u);
    b.FillRect(0, 0, 4, 8, 0xFFFF0000u);
    Put("t.png", b, ifPng, 1);
    TRecipeDoc doc(8, 8);
    // The canvas colour is green, so formats without alpha show green where the picture is
    // transparent.
    doc.U.Doc.FCanvasColor = 0xFF00FF00u;
    const TBatchRecipe recipe = doc.Recipe();
    struct Case {
        TImageFormat Format;
        const char* Ext;
        TColor32 Left, Right;
        int Tolerance;
    };
    // JPEG gets a tolerance of 40 on each channel because the encoding is lossy. PNG and BMP must
    // match exactly.
    for (const Case& c : {Case{ifPng, ".png", 0xFFFF0000u, 0x00000000u, 0}, Case{ifBmp, ".bmp", 0xFFFF0000u, 0xFF00FF00u, 0},
                          Case{ifJpg, ".jpg", 0xFFFF0000u, 0xFF00FF00u, 40}}) {
        SCOPED_TRACE(c.Ext);
        TBatchOptions o;
        o.Format = c.Format;
        // Quality is set low; the tolerance in the JPEG case absorbs the loss it causes.
        o.Quality = 10;
        o.OutDir = Out();
        const TBatchSummary s = TBatchProcessor(recipe, o).Run(ListBatchFiles(In()));
        ASSERT_EQ(s.Succeeded, 1);
        const TDecodedImage out = Read(Out() + "/t" + c.Ext);
        ASSERT_EQ(out.Bitmap.Width(), 8);
        EXPECT_EQ(out.HasAlpha, c.Format == ifPng);
        // Compares each of the four bytes separately against the case's tolerance.
        auto near = [&](TColor32 a, TColor32 e) {
            for (int s = 0; s < 32; s += 8)
                if (std::abs(int((a >> s) & 0xFF) - int((e >> s) & 0xFF)) > c.Tolerance) return false;
            return true;
        };
        EXPECT_TRUE(near(out.Bitmap.Pixel(1, 4), c.Left)) << std::hex << out.Bitmap.Pixel(1, 4);
        EXPECT_TRUE(near(out.Bitmap.Pixel(6, 4), c.Right)) << std::hex << out.Bitmap.Pixel(6, 4);
    }
}

// A 30x20 picture fed into a 15x10 document must come out 15x10.
TEST_F(BatchFolder, PicturesAreStretchedToTheDocumentAndEffectsReplayed) {
    Put("a.bmp", Picture(30, 20, 0xFF204060u), ifBmp, 24);
    TRecipeDoc doc(15, 10);
    TBatchRecipe recipe = doc.Recipe();
    // The only action is the invert effect.
    recipe.Actions = {Effect(1, emInvert)};
    TBatchOptions o;
    o.Format = ifBmp;
    o.OutDir = Out();
    ASSERT_EQ(TBatchProcessor(recipe, o).Run(ListBatchFiles(In())).Succeeded, 1);
    const TBitmap32 inverted = Read(Out() + "/a.bmp").Bitmap;

    // The mask keeps every step except effects, giving the plain stretched result to compare
    // against.
    o.Apply = BatchApply::All & ~BatchApply::Effects;
    ASSERT_EQ(TBatchProcessor(recipe, o).Run(ListBatchFiles(In())).Succeeded, 1);
    const TBitmap32 plain = Read(Out() + "/a.bmp").Bitmap;
    ASSERT_EQ(plain.Width(), 15);
    ASSERT_EQ(plain.Height(), 10);
    TBitmap32 expected;
    // The expected picture is built with the same stretch routine, so the check is exact.
    StretchBitmap(Picture(30, 20, 0xFF204060u), expected, 15, 10);
    EXPECT_EQ(plain, expected);
    // Inversion flips every colour bit, while the alpha byte is forced to 0xFF on both sides of
    // the comparison.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 15; ++x) ASSERT_EQ(inverted.Pixel(x, y), 0xFF000000u | ~plain.Pixel(x, y)) << x << "," << y;
}

// Shows the order of the steps per file: frames through the ReplayFrame hook, then the watermark,
// then objects on top.
TEST_F(BatchFolder, FramesGoThroughTheHookInOrderThenWatermarkThenObjects) {
    Put("a.png", Picture(100, 80, 0xFF808080u), ifPng);
    TRecipeDoc doc(80, 60);
    // The one object is what ObjectCount reports below and what covers the top-left corner.
    TImgShape* obj = doc.U.Add(shSmall, QRect(0, 0, 10, 10));
    ASSERT_NE(obj, nullptr);
    obj->SetOpacity(255);
    TBatchRecipe recipe = doc.Recipe(nullptr, true);
    // Worked target: 80x60 minus 10 for the kind 2 frame and 6 for the style 1 frame gives 64x44.
    // The effect between them adds nothing.
    recipe.Actions = {Frame(2, {0, 10}), Effect(1, emInvert), Frame(1, {1, 6})};
    ASSERT_EQ(recipe.ObjectCount, 1);

    QStringList log;
    TBatchHooks hooks;
    // The hook receives the frame's TImageDraw bound to the picture it grows.
    hooks.ReplayFrame = [&log](TImageDraw& D, TBitmap32& P, const TBatchAction& F) {
        EXPECT_EQ(D.FCustomBmp, &P);
        log << QStringLiteral("frame %1 c3=%2 at %3x%4").arg(F.Type).arg(F.Int(3)).arg(P.Width()).arg(P.Height());
        // A fake frame: grow by the margin with a black band.
        const int m = F.Int(3);
        // The fake frame adds m to each side's total: 64x44 becomes 74x54 with m = 10, then 80x60
        // with m = 6, back to the document size.
        TBitmap32 g(P.Width() + m, P.Height() + m, 0xFF000000u);
        g.Draw(m / 2, m / 2, P);
        P = g;
    };
    // The watermark runs after both frames, on the full 80x60 picture, and with no custom bitmap
    // set on the draw.
    hooks.DrawWatermark = [&log](TImageDraw& D, TBitmap32& P) {
        EXPECT_EQ(D.FCustomBmp, nullptr);
        log << QStringLiteral("watermark at %1x%2").arg(P.Width()).arg(P.Height());
        // Marks the last pixel so the saved file proves the watermark ran before saving.
        P.SetPixel(79, 59, 0xFF123456u);
    };
    TBatchOptions o;
    o.Format = ifBmp;
    o.OutDir = Out();
    TBatchProcessor p(recipe, o, hooks);
    // The target size is known from the recipe before any file is read.
    EXPECT_EQ(p.TargetSize(), QSize(64, 44));
    const TBatchSummary s = p.Run(ListBatchFiles(In()));
    ASSERT_EQ(s.Succeeded, 1) << s.Results[0].Error.toStdString();
    EXPECT_EQ(log, (QStringList{"frame 2 c3=10 at 64x44", "frame 1 c3=6 at 74x54", "watermark at 80x60"}));
    const TBitmap32 out = Read(Out() + "/a.bmp").Bitmap;
    ASSERT_EQ(out.Width(), 80);
    EXPECT_EQ(out.Pixel(79, 59), 0xFF123456u);
    // The picture object covers the top-left corner (over the black band).
    EXPECT_NE(out.Pixel(1, 1), 0xFF000000u);

    // Without the objects, frames or watermark boxes nothing of them shows.
    log.clear();
    // Only size and effects stay on, so neither hook is called and the object is not drawn.
    o.Apply = BatchApply::Size | BatchApply::Effects;
    const TBatchSummary s2 = TBatchProcessor(recipe, o, hooks).Run(ListBatchFiles(In()));
    ASSERT_EQ(s2.Succeeded, 1);
    EXPECT_TRUE(log.isEmpty());
    const TBitmap32 bare = Read(Out() + "/a.bmp").Bitmap;
    EXPECT_EQ(bare.Width(), 80);
    // With no object and no black band, the corner pixel differs from the earlier run.
    EXPECT_NE(bare.Pixel(1, 1), out.Pixel(1, 1));
}

// With no hook given, the document's own watermark layer is blended over the picture.
TEST_F(BatchFolder, DefaultWatermarkBlendsTheDocumentsLayer) {
    Put("a.png", TBitmap32(10, 10, 0xFF000000u), ifPng);
    TRecipeDoc doc(10, 10);
    TBitmap32& layer = doc.U.Doc.WatermarkLayer();
    // The layer is transparent white except its left half, which is opaque white.
    layer.Clear(0x00FFFFFFu);
    layer.FillRect(0, 0, 5, 10, 0xFFFFFFFFu);
    for (bool on : {true, false}) {
        const TBatchRecipe recipe = doc.Recipe(nullptr, on);
        TBatchOptions o;
        o.Format = ifBmp;
        o.OutDir = Out();
        ASSERT_EQ(TBatchProcessor(recipe, o).Run(ListBatchFiles(In())).Succeeded, 1);
        const TBitmap32 out = Read(Out() + "/a.bmp").Bitmap;
        // Inside the white half the pixel is white only when the watermark is on. On the right it
        // stays black either way.
        EXPECT_EQ(out.Pixel(2, 2), on ? 0xFFFFFFFFu : 0xFF000000u);
        EXPECT_EQ(out.Pixel(8, 2), 0xFF000000u);
    }
}

// Four bad files are reported with messages while the three good ones, including odd names, are
// still written.
TEST_F(BatchFolder, BadInputIsReportedAndSkippedWhileTheRestIsProcessed) {
    const TBitmap32 good = Picture(12, 9, 0xFF336699u);
    Put("good one.jpg", good, ifJpg, 90);
    // A newline and a Latin-1 byte in file names test that names travel as raw bytes.
    Put(QByteArray("line\nbreak.png"), good, ifPng);
    Put(QByteArray("caf\xe9-latin1.bmp"), good, ifBmp, 24);
    PutBytes("text.png", "this is no picture at all");
    QByteArray jpeg = EncodeImage(good, ifJpg, 90);
    // The first 40 bytes of a valid JPEG: a file cut short.
    PutBytes("cut.jpg", jpeg.left(40));
    // The header promises 6000x6000 with almost no data; the error message must say "too large".
    PutBytes("huge.png", PngHeaderOnly(6000, 6000));
    // A dangling link is listed by its .gif name but fails when it is read.
    ASSERT_EQ(::symlink("/nonexistent/target.gif", (In() + "/dangling.gif").constData()), 0);

    TRecipeDoc doc(12, 9);
    const TBatchRecipe recipe = doc.Recipe();
    TBatchOptions o;
    o.Format = ifPng;
    o.OutDir = Out();
    std::vector<int> order;
    // The callback is called with each file's index, in listing order.
    const TBatchSummary s = TBatchProcessor(recipe, o).Run(ListBatchFiles(In()),
                                                           [&order](int i, const TBatchResult&) { order.push_back(i); });
    EXPECT_EQ(s.Total, 7);
    EXPECT_EQ(s.Succeeded, 3);
    EXPECT_EQ(s.Failed, 4);
    EXPECT_FALSE(s.Stopped);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    QMap<QByteArray, QString> errors;
    for (const TBatchResult& r : s.Results)
        if (!r.Ok) errors[BaseName(r.Source)] = r.Error;
    EXPECT_EQ(errors.keys(), (QList<QByteArray>{"cut.jpg", "dangling.gif", "huge.png", "text.png"}));
    EXPECT_TRUE(errors["huge.png"].contains(QStringLiteral("too large"))) << errors["huge.png"].toStdString();
    for (const QString& e : errors) EXPECT_FALSE(e.isEmpty());
    // The good files come out under their own names with the .png extension.
    for (const QByteArray& n : {QByteArray("good one.png"), QByteArray("line\nbreak.png"), QByteArray("caf\xe9-latin1.png")})
        EXPECT_EQ(Read(Out() + "/" + n).Bitmap.Width(), 12) << PrintableName(n).toStdString();
    // Nothing of the failed files and no temporary file is left.
    EXPECT_EQ(Entries(Out()).size(), 3u);
    // Names that are not UTF-8 cannot be removed through QDir.
    ::unlink((In() + "/caf\xe9-latin1.bmp").constData());
    ::unlink((Out() + "/caf\xe9-latin1.png").constData());
}

// When OutDir is a plain file every source fails with an output-folder error, and none succeeds.
TEST_F(BatchFolder, AnOutputFolderThatCannotBeWrittenFailsEveryFile) {
    Put("a.png", Picture(5, 5, 0xFF000000u), ifPng);
    Put("b.png", Picture(5, 5, 0xFF000000u), ifPng);
    // Creates the plain file that stands where the output folder is expected.
    WriteBatchFileAtomic(Out() + "/plain-file", "x");
    TRecipeDoc doc(5, 5);
    const TBatchRecipe recipe = doc.Recipe();
    TBatchOptions o;
    o.Format = ifPng;
    o.OutDir = Out() + "/plain-file"; // not a folder
    const TBatchSummary s = TBatchProcessor(recipe, o).Run(ListBatchFiles(In()));
    EXPECT_EQ(s.Failed, 2);
    EXPECT_EQ(s.Succeeded, 0);
    for (const TBatchResult& r : s.Results) {
        EXPECT_FALSE(r.Ok);
        EXPECT_TRUE(r.Error.contains(QStringLiteral("output folder"))) << r.Error.toStdString();
    }
}

// When the final rename fails the temporary file is removed and the error is thrown.
TEST_F(BatchFolder, AtomicWriteLeavesNothingBehindWhenTheRenameFails) {
    const QByteArray target = Out() + "/taken";
    // The target is a folder that is not empty, so renaming a file onto it fails.
    ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(target + "/inner")));
    EXPECT_THROW(WriteBatchFileAtomic(target, "data"), EFileError);
    // Only the folder is left: no temporary file remains after the throw.
    EXPECT_EQ(QDir(QString::fromUtf8(Out())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"taken"});
    // An existing file is replaced whole.
    WriteBatchFileAtomic(Out() + "/f", "first");
    // The shorter second content replaces the file whole; nothing of "first" is left after it.
    WriteBatchFileAtomic(Out() + "/f", "2");
    EXPECT_EQ(Bytes(Out() + "/f"), "2");
}

TEST_F(BatchFolder, TwoJobsWriteTheSameBytesAndReportInTheSameOrderAsOne) {
    // Seven PNGs of different widths and colours, p0 to p6.
    for (int i = 0; i < 7; ++i) Put(QByteArray("p") + QByteArray::number(i) + ".png", Picture(30 + i, 20, 0xFF000000u + i * 0x111111u), ifPng);
    // p3.jpg writes the same output as p3.png, so 8 successes give only 7 files.
    Put("p3.jpg", Picture(25, 25, 0xFF884422u), ifJpg, 80); // same output as p3.png
    // This GIF cannot be decoded and is the one failure.
    PutBytes("broken.gif", "GIF89a broken");
    TRecipeDoc doc(24, 16);
    doc.U.Add(shSmall, QRect(2, 2, 6, 6))->SetOpacity(255);
    TBatchRecipe recipe = doc.Recipe();
    recipe.Actions = {Effect(1, emInvert)};
    // Runs one batch into its own subfolder and records the source order the callback reports.
    auto run = [&](int jobs, const char* sub, std::vector<QByteArray>& order) {
        EXPECT_TRUE(QDir().mkpath(QString::fromUtf8(Out(sub))));
        TBatchOptions o;
        o.Format = ifJpg;
        o.Jobs = jobs;
        o.OutDir = Out(sub);
        return TBatchProcessor(recipe, o).Run(ListBatchFiles(In()),
                                              [&order](int, const TBatchResult& r) { order.push_back(r.Source); });
    };
    std::vector<QByteArray> order1, order2;
    const TBatchSummary s1 = run(1, "one", order1);
    const TBatchSummary s2 = run(2, "two", order2);
    EXPECT_EQ(s1.Succeeded, 8);
    EXPECT_EQ(s1.Failed, 1);
    EXPECT_EQ(s2.Succeeded, s1.Succeeded);
    EXPECT_EQ(s2.Failed, s1.Failed);
    // Two jobs report results in the same order as one job.
    EXPECT_EQ(order1, order2);
    const QStringList files = QDir(QString::fromUtf8(Out("one"))).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files.size(), 7);
    EXPECT_EQ(QDir(QString::fromUtf8(Out("two"))).entryList(QDir::Files | QDir::Hidden), files);
    for (const QString& f : files)
        EXPECT_EQ(Bytes(Out("one") + "/" + f.toUtf8()), Bytes(Out("two") + "/" + f.toUtf8())) << f.toStdString();
}

// Once stop is set, the file in progress is finished and no later file starts.
TEST_F(BatchFolder, StopFinishesTheFileUnderWayAndStartsNoMore) {
    for (const char* n : {"a.png", "b.png", "c.png", "d.png"}) Put(n, Picture(6, 6, 0xFF000000u), ifPng);
    TRecipeDoc doc(6, 6);
    const TBatchRecipe recipe = doc.Recipe(nullptr, true);
    std::atomic<bool> stop{false};
    TBatchHooks hooks;
    // Asked while the second file is being processed.
    int seen = 0;
    // The hook runs once per file, so the flag is set during the second file.
    hooks.DrawWatermark = [&](TImageDraw&, TBitmap32&) {
        if (++seen == 2) stop = true;
    };
    TBatchOptions o;
    o.Format = ifPng;
    o.OutDir = Out();
    // The stop flag is passed by pointer and read by the run.
    const TBatchSummary s = TBatchProcessor(recipe, o, hooks).Run(ListBatchFiles(In()), {}, &stop);
    EXPECT_TRUE(s.Stopped);
    ASSERT_EQ(s.Results.size(), 2u);
    EXPECT_EQ(s.Succeeded, 2);
    EXPECT_EQ(QDir(QString::fromUtf8(Out())).entryList(QDir::Files), (QStringList{"a.png", "b.png"}));

    // Stopped before the start: nothing at all.
    const TBatchSummary none = TBatchProcessor(recipe, o, hooks).Run(ListBatchFiles(In()), {}, &stop);
    EXPECT_TRUE(none.Results.empty());
    EXPECT_TRUE(none.Stopped);
}

// How many threads one row loop inside a job uses: one when the batch is
// to keep each job to its core (SerialLoops, or several jobs), else every
// core for a lone job.
TEST_F(BatchFolder, SerialLoopsKeepEachJobsRowLoopsOnItsOwnThread) {
    // Three files, each giving one watermark call, so three loops are measured.
    for (const char* n : {"a.png", "b.png", "c.png"}) Put(n, Picture(6, 6, 0xFF000000u), ifPng);
    TRecipeDoc doc(6, 6);
    const TBatchRecipe recipe = doc.Recipe(nullptr, true);
    const int cores = ParallelThreadCount();
    const struct {
        int Jobs;
        bool Serial;
        size_t ThreadsPerLoop;
    } cases[] = {{1, true, 1}, {2, true, 1}, {2, false, 1}, {1, false, static_cast<size_t>(std::min(cores, 64))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "jobs " << c.Jobs << " serial " << c.Serial);
        std::mutex m;
        std::vector<size_t> perLoop;
        std::set<std::thread::id> workers;
        TBatchHooks hooks;
        // Runs a row loop inside the job and counts the distinct threads that ran its chunks.
        hooks.DrawWatermark = [&](TImageDraw&, TBitmap32&) {
            std::set<std::thread::id> ids;
            std::mutex idsMutex;
            // Rows enough to be split when splitting is allowed.
            ParallelFor(256, int64_t(1) << 12, [&](int, int) {
                std::lock_guard l(idsMutex);
                ids.insert(std::this_thread::get_id());
            });
            std::lock_guard l(m);
            // Jobs may call the hook from several threads, so the shared vectors are guarded by m.
            perLoop.push_back(ids.size());
            workers.insert(std::this_thread::get_id());
        };
        TBatchOptions o;
        o.Format = ifPng;
        o.Jobs = c.Jobs;
        o.SerialLoops = c.Serial;
        o.OutDir = Out();
        const TBatchSummary s = TBatchProcessor(recipe, o, hooks).Run(ListBatchFiles(In()));
        EXPECT_EQ(s.Succeeded, 3);
        ASSERT_EQ(perLoop.size(), 3u);
        for (size_t n : perLoop) EXPECT_EQ(n, c.ThreadsPerLoop);
        // Each job runs on one thread, so no more threads than jobs ever call the hook.
        EXPECT_LE(workers.size(), static_cast<size_t>(c.Jobs));
    }
}

TEST(BatchNames, OutputPathAndPrintableNames) {
    // Only the text after the last dot is replaced: "a.b.JPG" becomes "a.b.png", and the trailing
    // slash of "/o/" is not doubled.
    EXPECT_EQ(BatchOutputPath("/o/", "a.b.JPG", ifPng), "/o/a.b.png");
    EXPECT_EQ(BatchOutputPath("/o", "x.gif", ifJpg), "/o/x.jpg");
    EXPECT_EQ(BatchOutputPath("/o", "x.gif", ifBmp), "/o/x.bmp");
    EXPECT_EQ(BatchOutputPath("/o", "x.bmp", ifGif), "/o/x.gif");
    struct Case {
        QByteArray In;
        QString Out;
    };
    // Valid UTF-8 is decoded. Control characters become escapes such as \n, \t or \x01, bytes that
    // are not UTF-8 (including a lone lead byte) become \xNN, and a backslash is doubled so
    // escapes stay unambiguous.
    for (const Case& c : {Case{"plain name.jpg", "plain name.jpg"}, Case{"a\nb", "a\\nb"}, Case{"tab\t", "tab\\t"},
                          Case{"caf\xe9", "caf\\xe9"}, Case{"caf\xc3\xa9", QStringLiteral("café")},
                          Case{"back\\slash", "back\\\\slash"}, Case{"\xc3", "\\xc3"}, Case{"\x01", "\\x01"}})
        EXPECT_EQ(PrintableName(c.In), c.Out) << c.In.toStdString();
}

TEST(BatchActionsText, EffectRowsAreReadAndBadLinesRefused) {
    const std::vector<TBatchAction> a =
        ParseBatchActions("# colour then invert\n,4,11,10,20,0,0,0,0,0,0,0,,,1\r\n\n,1,6,,,,,,,,,,,,1\n");
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].Type, 4);
    EXPECT_EQ(a[0].Int(2), 11);
    EXPECT_EQ(a[0].Int(4), 20);
    EXPECT_EQ(a[1].Int(2), 6);
    // Each line is refused for one bad cell: text where a number belongs, an unknown type, mode or
    // kind, or cells beyond the last.
    for (const char* bad : {",1,6,x,,,,,,,,,,,1", ",3,6,,,,,,,,,,,,2", ",4,6,,,,,,,,,,,,2", ",2,1,x,,,,,,,,,,,2",
                            ",1,1,4,255,0,0,0,0,0,name,,,,2", ",9,6,,,,,,,,,,,,1", ",1,27,,,,,,,,,,,,1",
                            ",1,6,,,,,,,,,,,,3", ",1,6,,,,,,,,,,,,1,,"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ParseBatchActions(QByteArray("\n") + bad), EReadError);
        // Called again so the message of the exception can be checked.
        try {
            ParseBatchActions(QByteArray("\n") + bad);
        } catch (const EReadError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("action line 2"))) << e.Message().toStdString();
        }
    }
}

// Pad and band frames given as text replay as the rows the frame dialog
// records: the same margins, the same pixels.
TEST(BatchActionsText, PadAndBandFrameRowsReplayOnThePicture) {
    // A pad frame with 4 in cell 3 and a band frame with 6. The band row has spaces around its
    // values and a pipe in its texture name.
    const std::vector<TBatchAction> a = ParseBatchActions(",1,1,4,16711680,0,0,0,0,0,,,,,2\n"
                                                          ",2,1,6, 65280 ,0, my|tex ,,,,,,,,2\n");
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].Kind, ActionCell::KindFrame);
    EXPECT_EQ(a[0].Type, 1);
    EXPECT_EQ(a[1].Type, 2);
    ASSERT_NE(a[0].Row, nullptr);
    ASSERT_NE(a[1].Row, nullptr);
    // The spaces around 65280 are read past.
    EXPECT_EQ(RowInt(*a[1].Row, 4), 65280);
    // The texture name is kept as the recorded row keeps it (escaped).
    EXPECT_EQ(UnescapeTableText(RowText(*a[1].Row, 6)), QStringLiteral("my|tex"));
    // Worked: 100 - 4 - 6 = 90 and 80 - 4 - 6 = 70.
    EXPECT_EQ(BatchTargetSize(QSize(100, 80), a, true), QSize(90, 70));

    // A copy shares the row: the actions outlive the text they came from.
    const std::vector<TBatchAction> copy = a;
    // Copies point at the same row object rather than a duplicate.
    EXPECT_EQ(copy[0].Row, a[0].Row);

    TRecipeDoc doc(20, 10);
    TBitmap32 t(10, 8, 0xFFFF0000u);
    // The pad of 4 goes on each side: 10x8 becomes 18x16.
    ASSERT_TRUE(ReplayFrameRecord(doc.U.Doc, *copy[0].Row, t));
    EXPECT_EQ(t.Width(), 18);
    EXPECT_EQ(t.Height(), 16);
    EXPECT_EQ(t.Pixel(0, 0), 0xFF0000FFu); // 16711680 is blue (0x00BBGGRR)
    // The middle keeps the original red.
    EXPECT_EQ(t.Pixel(9, 8), 0xFFFF0000u);
    // Kept so the dialog-recorded band below can be replayed on the same starting picture.
    TBitmap32 recorded = t;
    ASSERT_TRUE(ReplayFrameRecord(doc.U.Doc, *copy[1].Row, t));
    // The band of 6 on each side: 18x16 becomes 30x28.
    EXPECT_EQ(t.Width(), 30);
    EXPECT_EQ(t.Height(), 28);
    // The green band runs along the top; the middle is the pad's picture.
    int green = 0;
    for (int x = 0; x < t.Width(); ++x) green += t.Pixel(x, 3) == 0xFF00FF00u;
    EXPECT_GT(green, 10);
    EXPECT_EQ(t.Pixel(15, 14), 0xFFFF0000u);

    // The same band recorded by the frame dialog gives the same pixels.
    TRow row;
    // The same band as the dialog records it, without spaces and with no texture name.
    row.Init(QStringLiteral(",2,1,6,65280,0,,,,,,,,,2"));
    ASSERT_TRUE(ReplayFrameRecord(doc.U.Doc, row, recorded));
    EXPECT_EQ(recorded, t);
}

TEST(BatchRecipeFile, ProjectAndPictureRecipesLoadAndDamagedOnesAreRefused) {
    QTemporaryDir tmp;
    const QString pic = tmp.filePath(QStringLiteral("r.png"));
    // A plain picture gives a recipe of its size with no objects.
    ASSERT_TRUE(WriteImageFile(TBitmap32(30, 20, 0xFF00FF00u), pic, ifPng, 0));
    const TBatchRecipe plain = LoadBatchRecipe(pic);
    EXPECT_EQ(plain.Size, QSize(30, 20));
    EXPECT_FALSE(plain.Parked.isEmpty());
    EXPECT_EQ(plain.ObjectCount, 0);

    {
        // Builds and saves a document with one rectangle over the picture; saving leaves a .vtda
        // file next to it.
        TImageDrawSource s;
        s.ImageFile = pic;
        s.DecodeFile = true;
        TImageDraw d(nullptr, s);
        auto obj = CreateShapeOfType(&d, shRectangle, 1);
        obj->SetSRect(QRect(2, 2, 10, 8));
        obj->SetCreating(false);
        d.AddShapeRow(std::move(obj));
        d.InitBitmap();
        d.Draw();
        d.Save();
    }
    ASSERT_TRUE(QFileInfo::exists(pic + QStringLiteral(".vtda")));
    const TBatchRecipe project = LoadBatchRecipe(pic + QStringLiteral(".vtda"));
    EXPECT_EQ(project.ObjectCount, 1);
    // Loading the picture again gives the object count of the project saved beside it.
    EXPECT_EQ(LoadBatchRecipe(pic).ObjectCount, 1);

    QFile f(pic + QStringLiteral(".vtda"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Overwriting 64 bytes in the middle damages the project, and loading it must throw.
    f.seek(f.size() / 2);
    f.write(QByteArray(64, '\x55'));
    f.close();
    EXPECT_THROW(LoadBatchRecipe(pic + QStringLiteral(".vtda")), EVarnotiError);
    // A missing file throws EFileError; a file that is not a picture throws EVarnotiError.
    EXPECT_THROW(LoadBatchRecipe(tmp.filePath(QStringLiteral("missing.png"))), EFileError);
    QFile junk(tmp.filePath(QStringLiteral("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    EXPECT_THROW(LoadBatchRecipe(junk.fileName()), EVarnotiError);
}

} // namespace

// Text objects are drawn on each job's own thread (fonts, glyph caches and
// text paths): two jobs give the bytes one job gives.
TEST_F(BatchFolder, TwoJobsDrawTextObjectsAsOneDoes) {
    // Six pictures of slightly different sizes and colours.
    for (int i = 0; i < 6; ++i)
        Put(QByteArray("t") + QByteArray::number(i) + ".png", Picture(60 + i, 40, 0xFF203040u + i * 0x101010u), ifPng);
    TRecipeDoc doc(60, 40);
    for (int k = 0; k < 3; ++k) {
        // Add returns the base shape type; the cast reaches the text setters.
        auto* t = dynamic_cast<TImgText*>(doc.U.Add(shText, QRect(2 + k * 4, 2 + k * 10, 50, 14)));
        ASSERT_NE(t, nullptr);
        // Each object differs: non-Latin characters, a growing font size, a stroke on the second
        // and vertical text on the third.
        t->SetText(QStringLiteral("Text %1 文字").arg(k));
        t->SetFontSize(9 + k * 3);
        t->SetFontStroke(k == 1);
        t->SetDirectionVertical(k == 2);
    }
    const TBatchRecipe recipe = doc.Recipe();
    auto run = [&](int jobs, const char* sub) {
        EXPECT_TRUE(QDir().mkpath(QString::fromUtf8(Out(sub))));
        TBatchOptions o;
        o.Format = ifPng;
        o.Jobs = jobs;
        o.OutDir = Out(sub);
        o.Apply = BatchApply::All;
        return TBatchProcessor(recipe, o).Run(ListBatchFiles(In()));
    };
    // The same recipe runs with one job and then with two, into separate folders.
    const TBatchSummary one = run(1, "one");
    const TBatchSummary two = run(2, "two");
    EXPECT_EQ(one.Succeeded, 6);
    EXPECT_EQ(two.Succeeded, 6);
    // The text changed the pictures: something was drawn.
    const TBitmap32 drawn = Read(Out("one") + "/t0.png").Bitmap;
    int changed = 0;
    for (int y = 0; y < drawn.Height(); ++y)
        for (int x = 0; x < drawn.Width(); ++x) changed += drawn.Pixel(x, y) != 0xFF203040u;
    EXPECT_GT(changed, 20);
    // Every output must be byte for byte the same in both runs.
    for (int i = 0; i < 6; ++i) {
        const QByteArray f = QByteArray("/t") + QByteArray::number(i) + ".png";
        EXPECT_EQ(Bytes(Out("one") + f), Bytes(Out("two") + f)) << f.toStdString();
    }
}
