// The Media catalogue container: what each catalogue's rows carry, the frame
// files' trailer, the nested band container, and a reader that survives any
// damage a file can have (cut short, flipped bits, lying sizes, bombs).

#include "effects/MediaCatalog.h"
#include "support/TestPaths.h"

#include "gfx/BmpCodec.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>

#include <zlib.h>

#include <cstdlib>
#include <functional>
#include <random>

using namespace varnoti;

namespace {

// A small picture with structure, so that a picture from the wrong slice or
// a shifted decode cannot pass for the right one.
TBitmap32 Picture(int w, int h, int seed, bool alpha = false) {
    // Pixels are packed with alpha in the top byte, then red, green and blue. Red ramps from 0 to
    // 255 across the width and green down the height, so a picture shifted or cropped by even one
    // column no longer matches.
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // max(1, w - 1) keeps a one-pixel-wide picture from dividing by zero; for w = 40, x =
            // 39 gives 39*255/39 = 255 and x = 0 gives 0.
            const uint32_t r = uint32_t((x * 255) / std::max(1, w - 1));
            const uint32_t g = uint32_t((y * 255) / std::max(1, h - 1));
            // Blue is fixed by the seed, so pictures from different rows differ everywhere: seed 1
            // gives 53 and seed 10 gives 530 & 0xFF = 18.
            const uint32_t bl = uint32_t((seed * 53) & 0xFF);
            // With alpha the value ramps along the diagonal, from 0 at the top-left corner to 255
            // at the bottom-right; without it every pixel is opaque, as lossy slices need.
            const uint32_t a = alpha ? uint32_t(((x + y) * 255) / std::max(1, w + h - 2)) : 255u;
            b.SetPixel(x, y, (a << 24) | (r << 16) | (g << 8) | bl);
        }
    return b;
}

// Mean absolute channel difference; JPEG slices come back close, not equal.
double MeanDiff(const TBitmap32& a, const TBitmap32& b) {
    // A size mismatch returns a huge difference, so the caller's EXPECT_LT fails instead of
    // reading pixels out of range.
    if (a.Width() != b.Width() || a.Height() != b.Height()) return 1e9;
    double sum = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const uint32_t p = a.Pixel(x, y), q = b.Pixel(x, y);
            // Shifts 0, 8 and 16 cover blue, green and red; alpha is left out because lossy slices
            // do not keep it.
            for (int s = 0; s < 24; s += 8) sum += std::abs(int((p >> s) & 0xFF) - int((q >> s) & 0xFF));
        }
    // The sum is averaged over three channels per pixel; for a 40x30 picture a total of 7200 gives
    // 7200 / 3600 = 2.
    return sum / (3.0 * a.Width() * a.Height());
}

TRow* AddRow(TDataTable& t, const QString& text) { return t.AddItem(text); }

// 20 empty cells with the given ones set.
QString Cells(std::initializer_list<std::pair<int, const char*>> set) {
    // Indexes must lie in 0..19; the result always has 20 fields and 19 commas, so Cells({{0,
    // "0"}, {4, "Plain"}}) gives "0,,,,Plain" followed by 15 more commas.
    QStringList c;
    for (int i = 0; i < 20; ++i) c << QString();
    for (auto& [i, v] : set) c[i] = QString::fromUtf8(v);
    return c.join(u',');
}

void SetPictures(TRow& row, const TBitmap32& p1, const TBitmap32& p2 = TBitmap32()) {
    // The row's media data is changed in place; an empty second bitmap is how a row with only one
    // picture is built.
    TMediaRowData& d = MediaRowData(row);
    d.Picture = p1;
    d.Picture2 = p2;
}

QByteArray ReadFile(const QString& name) {
    QFile f(name);
    // EXPECT rather than ASSERT, because a fatal gtest assertion cannot return a value; if the
    // file will not open, readAll gives an empty array.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile f(name);
    // A fatal failure here only returns from this helper, and the calling test goes on running.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray Int32LE(qint32 v) {
    QByteArray b;
    // The least significant byte comes first, so 1000 (0x3E8) becomes E8 03 00 00, and -3 is
    // written through its unsigned form as FD FF FF FF.
    for (int i = 0; i < 4; ++i) b.append(char((quint32(v) >> (8 * i)) & 0xFF));
    return b;
}

QByteArray Container(const QByteArray& pictures, const QString& text) {
    const QByteArray t = text.toUtf8();
    // The layout is picture bytes, then the UTF-8 table text, then the text's length in bytes (not
    // characters) as a 4-byte little-endian integer. "#a,b,c#" therefore ends in 07 00 00 00, and
    // the reader finds the text by stepping back from the end.
    return pictures + t + Int32LE(qint32(t.size()));
}

// What remains after the prefix is a complete zlib stream, which zlib's uncompress reads directly.
QByteArray Deflate(const QByteArray& raw) { return qCompress(raw, 9).mid(4); } // drop Qt's length prefix

// Damaged picture data makes Qt's decoders complain; the tests expect that.
class TQuietDecoders {
public:
    // A do-nothing handler swallows decoder warnings while the object lives. The destructor puts
    // the earlier handler back, so the silence ends with the scope.
    TQuietDecoders() : FOld(qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {})) {}
    ~TQuietDecoders() { qInstallMessageHandler(FOld); }

private:
    QtMessageHandler FOld;
};

QString GeneratedMedia() { return varnoti::test::InBinaryDir(QStringLiteral("src/app/Media")); }

} // namespace

TEST(MediaCatalog, TableWithoutRowsReadsNoPictureBytes) {
    // Picture bytes in front of a table text that names no rows.
    const QByteArray file = Container(QByteArray(300, 'x'), QStringLiteral("#a,b,c#"));
    TDataTable t;
    // The stale row shows that reading replaces the table's rows rather than appending to them.
    t.AddItem(QStringLiteral("stale"));
    TMediaReadInfo info;
    ASSERT_TRUE(ReadMediaContainer(file, TMediaLayout::Effects, t, false, &info));
    EXPECT_EQ(t.ItemCount(), 0);
    // The text between the two '#' marks becomes the property row, so cell 1 is "b".
    EXPECT_EQ(t.Props(1)->Text(), QStringLiteral("b"));
    // None of the 300 picture bytes is touched when no row asks for a picture.
    EXPECT_EQ(info.PicturesRead + info.PicturesFailed, 0);
    EXPECT_FALSE(info.Desynchronised);
}

TEST(MediaCatalog, EffectRowWithoutFileNameTakesNoBytesDespiteSize) {
    TDataTable t;
    // This row claims 500 bytes in cell 15 but names no file in cell 14. If the reader consumed
    // those bytes, the scene row's picture would be decoded from the wrong offset.
    AddRow(t, Cells({{0, "0"}, {4, "Plain"}, {15, "500"}}));
    TRow* scene = AddRow(t, Cells({{0, "0"}, {4, "Scene"}, {14, "scene.jpg"}}));
    SetPictures(*scene, Picture(40, 30, 1));
    const QByteArray file = WriteMediaContainer(t, TMediaLayout::Effects);

    TDataTable back;
    ASSERT_TRUE(ReadMediaContainer(file, TMediaLayout::Effects, back));
    ASSERT_EQ(back.ItemCount(), 2);
    EXPECT_EQ(back.Items(0)->Items(15)->Text(), QStringLiteral("500"));
    EXPECT_EQ(MediaPicture(*back.Items(0)), nullptr);
    const TBitmap32* pic = MediaPicture(*back.Items(1));
    ASSERT_NE(pic, nullptr);
    // The Effects layout stores its first picture lossily, hence a tolerance rather than equality.
    EXPECT_LT(MeanDiff(*pic, Picture(40, 30, 1)), 6.0);
    // The row's second data slot points at the same bitmap that MediaPicture returns.
    EXPECT_EQ(back.Items(1)->Data2(), pic);
}

TEST(MediaCatalog, BrushWithoutThumbnailLeavesNextRowRightAfterItsShape) {
    TDataTable t;
    TRow* a = AddRow(t, Cells({{2, "A"}, {14, "a.bmp"}}));
    TRow* b = AddRow(t, Cells({{2, "B"}, {14, "b.bmp"}}));
    SetPictures(*a, Picture(16, 16, 2, true));
    SetPictures(*b, Picture(20, 12, 3, true), Picture(36, 36, 4, true));
    const QByteArray file = WriteMediaContainer(t, TMediaLayout::Brush);
    // Row a has no thumbnail, so its cell 16 (the second picture's size) is written as 0.
    EXPECT_EQ(t.Items(0)->Items(16)->Value(), 0);

    // The second row's shape starts right after the first row's cell-15
    // bytes: inflating exactly there gives the second BMP.
    const int first = t.Items(0)->Items(15)->Value();
    const int second = t.Items(1)->Items(15)->Value();
    // mid(position, length): row a's shape fills bytes 0..first-1, and since row a has no second
    // picture, row b's shape occupies the next `second` bytes.
    const QByteArray z = file.mid(first, second);
    // A 64 KiB buffer easily holds a 20x12 32-bit BMP (960 pixel bytes plus its headers);
    // uncompress writes the real size into got.
    QByteArray bmp(1 << 16, '\0');
    uLongf got = uLongf(bmp.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(bmp.data()), &got, reinterpret_cast<const Bytef*>(z.constData()),
                         uLong(z.size())),
              Z_OK);
    bmp.resize(qsizetype(got));
    // BMP slices are lossless and keep alpha, so the decoded picture must match exactly.
    EXPECT_TRUE(DecodeBmp(bmp) == Picture(20, 12, 3, true));

    TDataTable back;
    TMediaReadInfo info;
    ASSERT_TRUE(ReadMediaContainer(file, TMediaLayout::Brush, back, false, &info));
    // Three pictures are read: row a's shape, row b's shape and row b's thumbnail.
    EXPECT_EQ(info.PicturesRead, 3);
    ASSERT_NE(MediaPicture(*back.Items(0)), nullptr);
    EXPECT_TRUE(*MediaPicture(*back.Items(0)) == Picture(16, 16, 2, true));
    EXPECT_EQ(MediaPicture2(*back.Items(0)), nullptr);
    ASSERT_NE(MediaPicture(*back.Items(1)), nullptr);
    EXPECT_TRUE(*MediaPicture(*back.Items(1)) == Picture(20, 12, 3, true));
    ASSERT_NE(MediaPicture2(*back.Items(1)), nullptr);
    EXPECT_TRUE(*MediaPicture2(*back.Items(1)) == Picture(36, 36, 4, true)); // PNG keeps alpha
    // The third data slot holds the second picture.
    EXPECT_EQ(back.Items(1)->Data3(), MediaPicture2(*back.Items(1)));
}

// Every layout written and read back: cells, pictures in their slots.
struct TLayoutCase {
    const char* Name;
    TMediaLayout Layout;
    // Passed to both writer and reader; it decides where the reader looks for the text length.
    bool Trailer;
    bool Lossless1; // first picture stored without loss
    // Whether rows also get a second picture.
    bool HasSecond;
    // Whether that second picture is compared exactly or within a tolerance.
    bool Lossless2;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const TLayoutCase& c, std::ostream* os) { *os << c.Name; }

class MediaRoundTrip : public ::testing::TestWithParam<TLayoutCase> {};

TEST_P(MediaRoundTrip, RowsAndPicturesComeBack) {
    const TLayoutCase& c = GetParam();
    TDataTable t;
    // Non-ASCII text checks that the stored length counts UTF-8 bytes, not characters.
    t.Props(0)->SetText(QStringLiteral("基本.风格"));
    for (int i = 0; i < 3; ++i) {
        TRow* r = AddRow(t, Cells({{0, "0"}, {1, "1"}, {2, "名字"}, {4, "Name"}, {5, "7"}, {14, "p.x"}}));
        // Each row's pictures differ in size and seed, so pictures swapped between rows fail.
        // Lossy slices get opaque pictures because they drop alpha.
        SetPictures(*r, Picture(24 + i, 18, 10 + i, c.Lossless1), c.HasSecond ? Picture(8, 9 + i, 20 + i, c.Lossless2)
                                                                                : TBitmap32());
    }
    const QByteArray file = WriteMediaContainer(t, c.Layout, c.Trailer);
    TDataTable back;
    TMediaReadInfo info;
    ASSERT_TRUE(ReadMediaContainer(file, c.Layout, back, c.Trailer, &info));
    EXPECT_EQ(info.PicturesFailed, 0);
    // One picture per row, or two when the layout carries a second.
    EXPECT_EQ(info.PicturesRead, c.HasSecond ? 6 : 3);
    EXPECT_EQ(back.Props(0)->Text(), QStringLiteral("基本.风格"));
    ASSERT_EQ(back.ItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const TRow& r = *back.Items(i);
        EXPECT_EQ(r.Items(2)->Text(), QStringLiteral("名字"));
        const TBitmap32* p = MediaPicture(r);
        ASSERT_NE(p, nullptr) << i;
        // Lossless first pictures were made with alpha and must come back bit for bit.
        if (c.Lossless1)
            EXPECT_TRUE(*p == Picture(24 + i, 18, 10 + i, true));
        else
            EXPECT_LT(MeanDiff(*p, Picture(24 + i, 18, 10 + i)), 6.0);
        if (c.HasSecond) {
            const TBitmap32* q = MediaPicture2(r);
            ASSERT_NE(q, nullptr) << i;
            // The small second pictures (8 pixels wide) lose more to lossy coding, so they get a
            // looser bound of 8.
            if (c.Lossless2)
                EXPECT_TRUE(*q == Picture(8, 9 + i, 20 + i, true));
            else
                EXPECT_LT(MeanDiff(*q, Picture(8, 9 + i, 20 + i)), 8.0);
        }
    }
    // Read with the wrong trailer setting, the length is looked for in the
    // wrong place: no table.
    TDataTable wrong;
    // A wrong read must also leave no rows behind.
    EXPECT_FALSE(ReadMediaContainer(file, c.Layout, wrong, !c.Trailer));
    EXPECT_EQ(wrong.ItemCount(), 0);
}

// Only the frame layouts carry the trailer; Brush keeps both pictures lossless, while Effects and
// Pattern store their first picture lossily.
INSTANTIATE_TEST_SUITE_P(Layouts, MediaRoundTrip,
                         ::testing::Values(TLayoutCase{"Effects", TMediaLayout::Effects, false, false, true, false},
                                           TLayoutCase{"Pattern", TMediaLayout::Pattern, false, false, false, false},
                                           TLayoutCase{"Brush", TMediaLayout::Brush, false, true, true, true},
                                           TLayoutCase{"Preset", TMediaLayout::Preset, false, true, false, false},
                                           TLayoutCase{"FramePad", TMediaLayout::FramePad, true, true, true, false},
                                           TLayoutCase{"FrameEdge", TMediaLayout::FrameEdge, true, true, false, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(MediaCatalog, PatternFrameCarriesItsBandTableAndPreview) {
    auto bands = std::make_unique<TDataTable>();
    // Inner band solid, middle band a pattern, outer band a pattern.
    bands->AddItem(Cells({{0, "-1"}, {1, "-1"}, {2, "255"}, {10, "4"}, {11, "4"}, {12, "4"}, {13, "4"}}));
    SetPictures(*bands->AddItem(Cells({{0, "-1"}, {1, "0"}, {10, "8"}})), Picture(12, 12, 30, true));
    SetPictures(*bands->AddItem(Cells({{0, "-1"}, {1, "0"}, {3, "corner"}, {10, "10"}})), Picture(10, 14, 31, true));
    // The band table's property row carries the preview picture.
    MediaRowData(*bands->PropertyRow()).Picture = Picture(78, 71, 32);

    TDataTable t;
    TRow* row = AddRow(t, Cells({{1, "2"}, {4, "Rope"}, {5, "1"}, {14, "rope"}}));
    // The row takes ownership of its band table.
    MediaRowData(*row).Bands = std::move(bands);
    AddRow(t, Cells({{1, "2"}, {4, "Unnamed"}, {5, "2"}})); // no picture name: nothing packed
    // The band table and its pictures are packed inside the row's slice.
    const QByteArray file = WriteMediaContainer(t, TMediaLayout::FramePattern, true);

    TDataTable back;
    ASSERT_TRUE(ReadMediaContainer(file, TMediaLayout::FramePattern, back, true));
    ASSERT_EQ(back.ItemCount(), 2);
    TDataTable* b = MediaBands(*back.Items(0));
    ASSERT_NE(b, nullptr);
    // The fourth data slot points at the band table.
    EXPECT_EQ(back.Items(0)->Data4(), b);
    ASSERT_EQ(b->ItemCount(), 3);
    EXPECT_EQ(MediaPicture(*b->Items(0)), nullptr); // solid band
    ASSERT_NE(MediaPicture(*b->Items(1)), nullptr);
    EXPECT_TRUE(*MediaPicture(*b->Items(1)) == Picture(12, 12, 30, true));
    ASSERT_NE(MediaPicture(*b->Items(2)), nullptr);
    EXPECT_TRUE(*MediaPicture(*b->Items(2)) == Picture(10, 14, 31, true));
    EXPECT_EQ(b->Items(2)->Items(3)->Text(), QStringLiteral("corner"));
    // The row's picture is the band table's own preview.
    const TBitmap32* preview = MediaPicture(*back.Items(0));
    ASSERT_NE(preview, nullptr);
    // The preview is compared within a tolerance while the band pictures must match exactly, so
    // the two are stored differently.
    EXPECT_LT(MeanDiff(*preview, Picture(78, 71, 32)), 6.0);
    EXPECT_EQ(MediaBands(*back.Items(1)), nullptr);
}

TEST(MediaCatalog, FrameFileTrailerIsSkippedAndRowsAppendToTheCatalogue) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TDataTable t;
    // Two edge rows, modes 1 and 2, each with its own mask picture.
    for (int mode = 1; mode <= 2; ++mode) {
        TRow* r = AddRow(t, Cells({{1, "3"}, {4, "Edge"}, {5, mode == 1 ? "1" : "2"}, {14, "e.png"}}));
        SetPictures(*r, Picture(30, 20, mode, true));
    }
    const QByteArray file = WriteMediaContainer(t, TMediaLayout::FrameEdge, true);
    // This only checks that the file is at least as long as the trailer.
    ASSERT_EQ(file.right(kFrameTrailerSize).size(), kFrameTrailerSize);
    WriteFile(FrameCatalogFileName(dir.path(), 3), file);

    TDataTable catalogue;
    catalogue.Props(0)->SetText(QStringLiteral("tabs"));
    // The catalogue already has tab names and one row; loading must append to them rather than
    // replace them.
    catalogue.AddItem(QStringLiteral("0,0,pad"));
    ASSERT_TRUE(LoadFrameCatalog(catalogue, FrameCatalogFileName(dir.path(), 3)));
    // One existing row plus two loaded rows.
    ASSERT_EQ(catalogue.ItemCount(), 3);
    EXPECT_EQ(catalogue.Props(0)->Text(), QStringLiteral("tabs")); // the catalogue keeps its tab names
    // The third row is the mode-2 edge row.
    EXPECT_EQ(catalogue.Items(2)->Items(5)->Value(), 2);
    const TBitmap32* mask = MediaPicture(*catalogue.Items(2));
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(*mask == Picture(30, 20, 2, true));
    EXPECT_EQ(catalogue.Items(2)->Data2(), mask);
    // No tab-1 file exists in the folder, so the load fails and appends nothing.
    EXPECT_FALSE(LoadFrameCatalog(catalogue, FrameCatalogFileName(dir.path(), 1)));
    EXPECT_EQ(catalogue.ItemCount(), 3);
    // Under another name the tab must be given; read as tab 0 (pad layout)
    // the same bytes give no masks.
    const QString other = dir.filePath(QStringLiteral("edges.dat"));
    WriteFile(other, file);
    TDataTable named, guessed;
    // Naming tab 3 chooses the edge layout, so the masks are read.
    ASSERT_TRUE(LoadFrameCatalog(named, other, 3));
    ASSERT_EQ(named.ItemCount(), 2);
    EXPECT_NE(MediaPicture(*named.Items(0)), nullptr);
    // Without a tab the bytes are read in the pad layout; the rows still come back but without
    // masks.
    ASSERT_TRUE(LoadFrameCatalog(guessed, other));
    ASSERT_EQ(guessed.ItemCount(), 2);
    EXPECT_EQ(MediaPicture(*guessed.Items(0)), nullptr);
}

TEST(MediaCatalog, MissingFilesLeaveTablesAsTheyWere) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    using TLoad = bool (*)(TDataTable&, const QString&);
    // Each loader is given the folder, not a file, and builds its own file name inside it.
    for (TLoad load : {TLoad(LoadEffectCatalog), TLoad(LoadPatternCatalog), TLoad(LoadBrushCatalog),
                       TLoad(LoadShadowCatalog), TLoad(LoadReflectionCatalog)}) {
        TDataTable t;
        t.AddItem(QStringLiteral("keep"));
        // The folder is empty, so every loader fails and leaves the table alone.
        EXPECT_FALSE(load(t, dir.path()));
        ASSERT_EQ(t.ItemCount(), 1);
        EXPECT_EQ(t.Items(0)->Items(0)->Text(), QStringLiteral("keep"));
    }
    // A folder named like the file is no catalogue either.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Effects.dat")));
    TDataTable t;
    t.AddItem(QStringLiteral("x"));
    // Unlike a missing file, a folder under the file's name is expected to succeed with an empty
    // table.
    EXPECT_TRUE(LoadEffectCatalog(t, dir.path()));
    EXPECT_EQ(t.ItemCount(), 0);
}

// Stored lengths that lie, one case per way to lie.
TEST(MediaCatalog, LyingLengthsAndSizesAreRefusedWithoutAllocating) {
    // The row names a picture and claims the largest qint32 as its size in cell 15.
    const QString text = QStringLiteral("#p#0,0,a,,A,27,,,,,,,,,s.jpg,2147483647");
    struct TCase {
        const char* Name;
        QByteArray File;
        bool Table;
    } cases[] = {
        {"length past the start", QByteArray("#p#") + Int32LE(1000), false},
        {"negative length", QByteArray("#p#") + Int32LE(-3), false},
        {"zero length", QByteArray("xx") + Int32LE(0), false},
        {"shorter than a length", QByteArray("\x01\x02", 2), false},
        {"empty", QByteArray(), false},
        {"text not a table", Container(QByteArray(), QStringLiteral("hello")), false},
        {"size past the picture area", Container(QByteArray(64, 'z'), text), true},
        {"too many rows", Container(QByteArray(), QStringLiteral("#p#") + QString(kMaxMediaRows, u'|')), false},
        {"too many cells", Container(QByteArray(), QStringLiteral("#p#") + QString(kMaxMediaCells, u',')), false},
    };
    // Only the "size past the picture area" case keeps a table: its text is sound, and only the
    // picture slice is refused.
    for (const auto& c : cases) {
        TDataTable t;
        TMediaReadInfo info;
        EXPECT_EQ(ReadMediaContainer(c.File, TMediaLayout::Effects, t, false, &info), c.Table) << c.Name;
        // No case reads a picture, including the one whose table survives.
        EXPECT_EQ(info.PicturesRead, 0) << c.Name;
        if (c.Table) {
            // Refusing a lying size is reported as losing sync with the picture bytes.
            EXPECT_TRUE(info.Desynchronised) << c.Name;
            ASSERT_EQ(t.ItemCount(), 1) << c.Name;
            EXPECT_EQ(MediaPicture(*t.Items(0)), nullptr) << c.Name;
        } else {
            EXPECT_EQ(t.ItemCount(), 0) << c.Name;
        }
    }
}

TEST(MediaCatalog, HostilePicturesDecodeToNothingAndLaterRowsStillRead) {
    // A zlib bomb (far more than the cap once inflated), a BMP that claims a
    // huge picture, a JPEG that is no JPEG; then a good row.
    const QByteArray bomb = Deflate(QByteArray(int(kMaxMediaPictureBytes) + 1024, '\0'));
    // A 4x4 32-bit BMP; the header edits enlarge the width it claims, while its pixel data still
    // covers only 4x4.
    QByteArray hugeBmp = EncodeBmp(Picture(4, 4, 1), 32);
    hugeBmp[18] = char(0x00);
    hugeBmp[19] = char(0x00);
    hugeBmp[20] = char(0x01); // width 65536
    const QByteArray hugeZ = Deflate(hugeBmp);
    const QByteArray junkZ = Deflate(QByteArray("not a picture at all"));
    const QByteArray goodZ = Deflate(EncodeBmp(Picture(5, 6, 7, true), 32));
    // The four rows name a file in cell 14 and give each slice's true compressed size in cell 15,
    // in the same order as the bytes. Any failure therefore comes from decoding, not from a wrong
    // offset.
    const QString text = QStringLiteral("#p#a,,,,,,,,,,,,,,n,%1|b,,,,,,,,,,,,,,n,%2|c,,,,,,,,,,,,,,n,%3|d,,,,,,,,,,,,,,n,%4")
                             .arg(bomb.size())
                             .arg(hugeZ.size())
                             .arg(junkZ.size())
                             .arg(goodZ.size());
    const QByteArray file = Container(bomb + hugeZ + junkZ + goodZ, text);
    TDataTable t;
    TMediaReadInfo info;
    ASSERT_TRUE(ReadMediaContainer(file, TMediaLayout::Brush, t, false, &info));
    // The bomb, the enlarged BMP and the junk all fail; each failure must still advance past its
    // own bytes so the last row decodes.
    EXPECT_EQ(info.PicturesFailed, 3);
    EXPECT_EQ(info.PicturesRead, 1);
    ASSERT_EQ(t.ItemCount(), 4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(MediaPicture(*t.Items(i)), nullptr) << i;
    ASSERT_NE(MediaPicture(*t.Items(3)), nullptr);
    EXPECT_TRUE(*MediaPicture(*t.Items(3)) == Picture(5, 6, 7, true));
}

TEST(MediaCatalog, GeneratedCataloguesLoad) {
    const QString media = GeneratedMedia();
    struct TCase {
        const char* Name;
        bool (*Load)(TDataTable&, const QString&);
        int MinRows;
        int MinPictures;
    } cases[] = {
        {"effects", LoadEffectCatalog, 28, 6}, {"patterns", LoadPatternCatalog, 6, 6},
        {"brushes", LoadBrushCatalog, 2, 2},   {"shadows", LoadShadowCatalog, 6, 6},
        {"reflections", LoadReflectionCatalog, 6, 6},
    };
    for (const auto& c : cases) {
        TDataTable t;
        ASSERT_TRUE(c.Load(t, media)) << c.Name;
        EXPECT_GE(t.ItemCount(), c.MinRows) << c.Name;
        int pictures = 0;
        for (int i = 0; i < t.ItemCount(); ++i) pictures += MediaPicture(*t.Items(i)) != nullptr;
        EXPECT_GE(pictures, c.MinPictures) << c.Name;
    }
    // Every frame row carries its picture; pattern frames their bands.
    const int minRows[4] = {10, 16, 6, 4};
    for (int tab = 0; tab < 4; ++tab) {
        TDataTable t;
        ASSERT_TRUE(LoadFrameCatalog(t, FrameCatalogFileName(media, tab))) << tab;
        EXPECT_GE(t.ItemCount(), minRows[tab]) << tab;
        for (int i = 0; i < t.ItemCount(); ++i) {
            // Cell 1 of every row holds its tab number.
            EXPECT_EQ(t.Items(i)->Items(1)->Value(), tab);
            EXPECT_NE(MediaPicture(*t.Items(i)), nullptr) << tab << " row " << i;
            // Tab 2 uses the pattern-frame layout (see FrameLayout below), so its rows must carry
            // band tables.
            if (tab == 2) {
                ASSERT_NE(MediaBands(*t.Items(i)), nullptr) << i;
                EXPECT_GE(MediaBands(*t.Items(i))->ItemCount(), 3);
            }
        }
    }
}

// Every cut of a real file: a damaged file gives no table or sound rows,
// never a crash or a picture from the wrong bytes.
TEST(MediaCatalog, EveryCutOfAGeneratedFileIsSafe) {
    // The tab-2 file is a pattern-frame catalogue with a trailer.
    const QByteArray full = ReadFile(FrameCatalogFileName(GeneratedMedia(), 2));
    ASSERT_GT(full.size(), 100);
    TDataTable whole;
    ASSERT_TRUE(ReadMediaContainer(full, TMediaLayout::FramePattern, whole, true));
    TQuietDecoders quiet;
    int tables = 0;
    // Every prefix from 0 to size - 1 bytes is read, and each must return without a crash.
    for (qsizetype n = 0; n < full.size(); ++n) {
        TDataTable t;
        if (ReadMediaContainer(full.left(n), TMediaLayout::FramePattern, t, true)) ++tables;
    }
    // Cutting removes the length from the end, so almost no cut is a table.
    EXPECT_LT(tables, 8);
}

// A small pattern-frame file with every kind of slice (nested container,
// BMP band pictures, JPEG preview), cheap enough to damage thousands of times.
QByteArray SmallPatternFrameFile() {
    TDataTable t;
    for (int i = 0; i < 2; ++i) {
        auto bands = std::make_unique<TDataTable>();
        // Each row gets one band without a picture and one band with a BMP picture.
        bands->AddItem(Cells({{0, "-1"}, {1, "-1"}, {10, "2"}}));
        SetPictures(*bands->AddItem(Cells({{0, "-1"}, {1, "0"}, {10, "6"}})), Picture(6, 6, 40 + i, true));
        MediaRowData(*bands->PropertyRow()).Picture = Picture(12, 10, 50 + i);
        // The two rows differ in mode (cell 5) and in their picture seeds.
        TRow* row = t.AddItem(Cells({{1, "2"}, {5, i ? "2" : "1"}, {14, "f"}}));
        MediaRowData(*row).Bands = std::move(bands);
    }
    return WriteMediaContainer(t, TMediaLayout::FramePattern, true);
}

struct TFlipCase {
    const char* Name;
    // A function, so the file is built or read when the test runs rather than at static start-up.
    std::function<QByteArray()> File;
    TMediaLayout Layout;
    bool Trailer;
    int Rounds;
};

void PrintTo(const TFlipCase& c, std::ostream* os) { *os << c.Name; }

class MediaBitFlips : public ::testing::TestWithParam<TFlipCase> {};

TEST_P(MediaBitFlips, SeededFlipsNeverCrash) {
    const TFlipCase& c = GetParam();
    const QByteArray full = c.File();
    ASSERT_GT(full.size(), 100);
    TDataTable whole;
    ASSERT_TRUE(ReadMediaContainer(full, c.Layout, whole, c.Trailer));
    TQuietDecoders quiet;
    // A fixed seed gives the same flips on every run, so a failure can be reproduced.
    std::mt19937 rng(20261213);
    int tables = 0;
    for (int i = 0; i < c.Rounds; ++i) {
        QByteArray b = full;
        // Each round flips between 1 and 4 bits.
        const int flips = 1 + int(rng() % 4);
        for (int k = 0; k < flips; ++k) {
            // Half the flips land in the table text and length, where they do the most harm.
            const qsizetype tail = std::min<qsizetype>(b.size(), 300);
            // When the first draw is odd, the byte is chosen from the last tail bytes; for a
            // 1000-byte file that means indexes 700..999. Otherwise any byte can be chosen.
            const qsizetype at = (rng() & 1) ? b.size() - 1 - qsizetype(rng() % tail) : qsizetype(rng() % b.size());
            b[at] = char(b[at] ^ char(1u << (rng() % 8)));
        }
        TDataTable t;
        TMediaReadInfo info;
        if (ReadMediaContainer(b, c.Layout, t, c.Trailer, &info)) {
            ++tables;
            for (int r = 0; r < t.ItemCount(); ++r)
                if (const TBitmap32* p = MediaPicture(*t.Items(r))) {
                    // However the bytes are damaged, a decoded picture stays within the side
                    // limit.
                    EXPECT_LE(p->Width(), kMaxMediaPictureSide);
                    EXPECT_LE(p->Height(), kMaxMediaPictureSide);
                }
        } else {
            // A refused file must leave no partial rows.
            EXPECT_EQ(t.ItemCount(), 0);
        }
    }
    // Flips in the pictures leave the table readable: many damaged files
    // still give their rows.
    EXPECT_GT(tables, c.Rounds / 10);
}

INSTANTIATE_TEST_SUITE_P(
    Files, MediaBitFlips,
    ::testing::Values(TFlipCase{"GeneratedShadows",
                                [] { return ReadFile(QStringLiteral("%1/Shadow.dat").arg(GeneratedMedia())); },
                                TMediaLayout::Preset, false, 500},
                      TFlipCase{"PatternFrame", SmallPatternFrameFile, TMediaLayout::FramePattern, true, 2000}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(MediaCatalog, FrameFileNamesJoinTheFolderOnce) {
    // A trailing slash on the folder is not doubled.
    EXPECT_EQ(FrameCatalogFileName(QStringLiteral("/opt/v/Media/"), 2), QStringLiteral("/opt/v/Media/frame2.dat"));
    EXPECT_EQ(FrameCatalogFileName(QStringLiteral("/opt/v/Media"), 0), QStringLiteral("/opt/v/Media/frame0.dat"));
    // Tabs 0 and 1 share the pad layout.
    const TMediaLayout layouts[4] = {TMediaLayout::FramePad, TMediaLayout::FramePad, TMediaLayout::FramePattern,
                                     TMediaLayout::FrameEdge};
    for (int tab = 0; tab < 4; ++tab) EXPECT_EQ(FrameLayout(tab), layouts[tab]) << tab;
}
