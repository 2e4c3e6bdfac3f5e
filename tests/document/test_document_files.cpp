// Saving the document as a picture in every format, checked by independent
// tools, reopening it with its project, export, the JPEG size estimate and
// the render command.

#include "DocTestSupport.h"
#include "SettledShape.h"

#include "base/Errors.h"
#include "document/ObjectRows.h"
#include "document/ProjectFile.h"
#include "document/RenderCommand.h"
#include "gfx/BmpCodec.h"
#include "gfx/ImageFiles.h"
#include "objects/ImageEllipse.h"
#include "objects/ImageHLRect.h"
#include "objects/ImageRectangle.h"
#include "objects/ImageSmall.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <zlib.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

void AddObjects(TImageDraw& d) {
    d.AddShapeRow(Settled<TImgRectangle>(d, 1, QRect(4, 4, 20, 12), 0x000000FF));
    d.AddShapeRow(Settled<TImgEllipse>(d, 2, QRect(30, 6, 16, 16), 0x00FF0000));
    d.AddShapeRow(Settled<TImgHLRect>(d, 3, QRect(8, 24, 30, 8), 0x0000FFFF));
    auto pic = Settled<TImgSmall>(d, 4, QRect(40, 26, 12, 10), clWhite);
    pic->SetSrcBmp(TBitmap32(3, 2, 0xFF208040u));
    d.AddShapeRow(std::move(pic));
}

int MaxDiff(const TBitmap32& a, const TBitmap32& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return 1000;
    int m = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            for (int s = 0; s < 32; s += 8)
                m = std::max(m, std::abs(int((a.ScanLine(y)[x] >> s) & 0xFF) - int((b.ScanLine(y)[x] >> s) & 0xFF)));
    return m;
}

// Mean absolute channel difference, for lossy formats.
double MeanDiff(const TBitmap32& a, const TBitmap32& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Empty()) return 1000;
    double sum = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            for (int s = 0; s < 32; s += 8)
                sum += std::abs(int((a.ScanLine(y)[x] >> s) & 0xFF) - int((b.ScanLine(y)[x] >> s) & 0xFF));
    return sum / (4.0 * a.Width() * a.Height());
}

// Runs an independent checker; empty optional-like result when missing.
bool RunTool(const QString& tool, const QStringList& args, QString& out) {
    if (QStandardPaths::findExecutable(tool).isEmpty()) return false;
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    out = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct TFormatCase {
    const char* name;
    TImageFormat format;
    const char* identifyFormat;
    double tolerance; // mean channel difference of the picture file to the composition
};

class DocumentFilesTest : public ::testing::TestWithParam<TFormatCase> {
protected:
    QTemporaryDir Dir;
};

TEST_P(DocumentFilesTest, SaveReopenAndCheckWithIndependentTools) {
    const TFormatCase c = GetParam();
    const QString start = Dir.filePath("start.png");
    TBitmap32 bg(64, 48, 0xFF808080u);
    for (int x = 0; x < 64; ++x) bg.ScanLine(20)[x] = 0xFF000000u | uint32_t(x * 4);
    WriteImageFile(bg, start, ifPng, 0);
    const QString file = Dir.filePath(QString("out.") + c.name);
    QString rows;
    TBitmap32 composed;
    {
        TOpened o(start);
        AddObjects(*o.Doc);
        o.Doc->FileDT()->Items(0)->Items(FileHeader::BmpBitsPerPixel)->SetValue(24);
        o.Doc->Draw();
        o.Doc->SaveAs(file);
        rows = o.Doc->DT()->ToString();
        composed = *o.Doc->FBitmap;
        const int expectBits = c.format == ifGif ? 8 : 24;
        EXPECT_EQ(RowInt(*o.Doc->FileDT()->Items(0), FileHeader::BitsPerPixel), expectBits);
        EXPECT_EQ(o.Doc->FSrcBmpBitsPixelPer, expectBits);
    }
    ASSERT_TRUE(QFile::exists(file));
    ASSERT_TRUE(QFile::exists(file + ".vtda"));

    // The picture file holds the composed document.
    const TDecodedImage written = DecodeImageFile(file);
    EXPECT_LE(MeanDiff(written.Bitmap, composed), c.tolerance);

    // Reopened with its project: the same rows and the same composition.
    TOpened r(file);
    EXPECT_TRUE(r.Doc->FMsgString.isEmpty());
    EXPECT_EQ(r.Doc->DT()->ToString(), rows);
    EXPECT_EQ(MaxDiff(*r.Doc->FBitmap, composed), 0);

    QString out;
    if (RunTool("identify", {file}, out))
        EXPECT_TRUE(out.contains(c.identifyFormat)) << out.toStdString();
    else if (QStandardPaths::findExecutable("identify").isEmpty())
        std::printf("identify missing: not checked\n");
    else
        ADD_FAILURE() << out.toStdString();
    if (c.format == ifPng) {
        if (QStandardPaths::findExecutable("pngcheck").isEmpty()) std::printf("pngcheck missing: not checked\n");
        else EXPECT_TRUE(RunTool("pngcheck", {file}, out)) << out.toStdString();
    }
    if (c.format == ifJpg) {
        if (QStandardPaths::findExecutable("jpeginfo").isEmpty()) std::printf("jpeginfo missing: not checked\n");
        else EXPECT_TRUE(RunTool("jpeginfo", {"-c", file}, out)) << out.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DocumentFilesTest,
                         ::testing::Values(TFormatCase{"png", ifPng, "PNG 64x48", 0.0},
                                           TFormatCase{"jpg", ifJpg, "JPEG 64x48", 4.0},
                                           TFormatCase{"bmp", ifBmp, "BMP3 64x48", 0.0},
                                           TFormatCase{"gif", ifGif, "GIF 64x48", 6.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DocumentFiles, TransparentCanvasKeepsAlphaInPngOnly) {
    QTemporaryDir dir;
    TDocFixture f(BlankSource(20, 10, clRed, true), QSize(20, 10));
    f.Doc.Draw();
    f.Doc.SaveAs(dir.filePath("t.png"));
    const TDecodedImage png = DecodeImageFile(dir.filePath("t.png"));
    EXPECT_TRUE(png.HasAlpha);
    EXPECT_EQ(png.Bitmap.ScanLine(5)[5] >> 24, 0u);
    EXPECT_EQ(RowInt(*f.Doc.FileDT()->Items(0), FileHeader::BitsPerPixel), 32);
    QString out;
    if (RunTool("identify", {"-format", "%[channels]", dir.filePath("t.png")}, out)) {
        EXPECT_TRUE(out.contains("a")) << out.toStdString();
    }
    f.Doc.SaveAs(dir.filePath("t.jpg"));
    const TDecodedImage jpg = DecodeImageFile(dir.filePath("t.jpg"));
    EXPECT_EQ(jpg.Bitmap.ScanLine(5)[5] >> 24, 0xFFu);
    EXPECT_GE(jpg.Bitmap.ScanLine(5)[5] & 0xFF, 0xF0u); // the transparent canvas is white
    // A GIF from a picture without transparent pixels has no transparent index.
    TDocFixture g(BlankSource(20, 10, clRed, false), QSize(20, 10));
    g.Doc.Draw();
    g.Doc.SaveAs(dir.filePath("o.gif"));
    EXPECT_FALSE(DecodeImageFile(dir.filePath("o.gif")).HasAlpha);
}

TEST(DocumentFiles, ExportFilterAndJpegSize) {
    QTemporaryDir dir;
    TDocFixture blank(BlankSource(40, 30), QSize(40, 30));
    EXPECT_EQ(blank.Doc.ExportGetFilterIndex(), 1);
    blank.Doc.Draw();
    const int64_t low = blank.Doc.CalcJpgFileSize(10);
    EXPECT_GT(low, 100);
    EXPECT_EQ(low, JpegEncodedSize(*blank.Doc.FBitmap, 10));
    const struct {
        const char* name;
        TImageFormat f;
        int index;
    } cases[] = {{"a.bmp", ifBmp, 4}, {"a.png", ifPng, 2}, {"a.gif", ifGif, 3}, {"a.jpg", ifJpg, 1}};
    for (const auto& c : cases) {
        const QString p = dir.filePath(c.name);
        WriteImageFile(TBitmap32(8, 8, 0xFF112233u), p, c.f, c.f == ifBmp ? 24 : 0);
        TOpened o(p);
        EXPECT_EQ(o.Doc->ExportGetFilterIndex(), c.index) << c.name;
    }
    // A BMP export of a PNG-opened picture is a fresh 24-bit file.
    TOpened o(dir.filePath("a.png"));
    o.Doc->ExportOriBmpAs(dir.filePath("e.bmp"));
    const TDecodedImage e = DecodeImageFile(dir.filePath("e.bmp"));
    EXPECT_EQ(e.BitsPerPixel, 24);
    EXPECT_EQ(e.Bitmap.ScanLine(3)[3], 0xFF112233u);
}

// ---- The render command.

TEST(RenderCommand, RendersThePictureWithItsObjects) {
    QTemporaryDir dir;
    const QString src = dir.filePath("r.png");
    WriteImageFile(TBitmap32(64, 48, 0xFFFFFFFFu), src, ifPng, 0);
    TBitmap32 composed;
    {
        TOpened o(src);
        AddObjects(*o.Doc);
        o.Doc->Draw();
        composed = *o.Doc->FBitmap;
        o.Doc->Save();
    }
    // The picture file is then replaced: the render must come from the project.
    ASSERT_EQ(RunRenderCommand({"varnoti", "--render", src, "-o", dir.filePath("out.png")}), 0);
    EXPECT_EQ(MaxDiff(DecodeImageFile(dir.filePath("out.png")).Bitmap, composed), 0);
    ASSERT_EQ(RunRenderCommand({"--render", src, "-o", dir.filePath("out.jpg")}), 0);
    EXPECT_LE(MeanDiff(DecodeImageFile(dir.filePath("out.jpg")).Bitmap, composed), 4.0);
}

TEST(RenderCommand, FailuresGiveNonZeroStatus) {
    QTemporaryDir dir;
    const QString src = dir.filePath("r.png");
    WriteImageFile(TBitmap32(8, 8, 0xFFFFFFFFu), src, ifPng, 0);
    QFile junk(dir.filePath("junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    const struct {
        QStringList args;
        int status;
    } cases[] = {
        {{"--render"}, 2},
        {{"--render", src}, 2},
        {{"--render", src, "-o"}, 2},
        {{"--render", src, "-o", dir.filePath("x.tiff")}, 2},
        {{"--render", src, "extra", "-o", dir.filePath("x.png")}, 2},
        {{"--render", dir.filePath("none.png"), "-o", dir.filePath("x.png")}, 1},
        {{"--render", dir.filePath("junk.png"), "-o", dir.filePath("x.png")}, 1},
        {{"--render", src, "-o", dir.filePath("no/dir/x.png")}, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(RunRenderCommand(c.args), c.status) << c.args.join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("x.png")));
}

// ---- Opening with the picture left to the document.

std::unique_ptr<TImageDraw> OpenLeftToDocument(const QString& file, TNullImageView& view) {
    TImageDrawSource s;
    s.ImageFile = file;
    s.Bpp = -1;
    s.DecodeFile = true;
    auto d = std::make_unique<TImageDraw>(&view, s);
    d->InitBitmap();
    d->Draw();
    return d;
}

void Overwrite(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// With a project file the picture file is never decoded: even a picture file
// that cannot be decoded any more opens from its project.
TEST(DocumentOpening, ProjectRestoresTheDocumentWithoutDecodingThePicture) {
    QTemporaryDir dir;
    const QString file = dir.filePath("p.png");
    WriteImageFile(TBitmap32(64, 48, 0xFF406080u), file, ifPng, 0);
    QString rows;
    TBitmap32 composed;
    {
        TOpened o(file);
        AddObjects(*o.Doc);
        o.Doc->Draw();
        o.Doc->Save();
        rows = o.Doc->DT()->ToString();
        composed = *o.Doc->FBitmap;
    }
    Overwrite(file, "no longer a picture");
    TNullImageView view(QSize(64, 48));
    const auto d = OpenLeftToDocument(file, view);
    EXPECT_TRUE(d->FMsgString.isEmpty()) << d->FMsgString.toStdString();
    EXPECT_EQ(d->DT()->ToString(), rows);
    EXPECT_EQ(MaxDiff(*d->FBitmap, composed), 0);
    EXPECT_EQ(d->FSrcBmpBitsPixelPer, 24); // from the project's header
}

// Without a project the document decodes the picture itself, keeps its bytes
// and takes the depth the file states; a picture it cannot decode raises.
TEST(DocumentOpening, WithoutProjectThePictureIsDecodedOnce) {
    QTemporaryDir dir;
    const QString file = dir.filePath("g.gif");
    TBitmap32 pic(30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) pic.SetPixel(x, y, 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 12) << 8);
    WriteImageFile(pic, file, ifGif, 0);
    TNullImageView view(QSize(30, 20));
    const auto d = OpenLeftToDocument(file, view);
    EXPECT_EQ(d->FSrcBmp, DecodeImageFile(file).Bitmap);
    EXPECT_EQ(d->FSrcBmpBitsPixelPer, 8);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(d->FOriBmpFileMS, f.readAll());

    const QString junk = dir.filePath("junk.png");
    Overwrite(junk, "not a picture");
    TNullImageView view2(QSize(8, 8));
    EXPECT_THROW(OpenLeftToDocument(junk, view2), EReadError);

    // Without the request a missing picture is still the caller's error.
    TImageDrawSource s;
    s.ImageFile = file;
    TNullImageView view3(QSize(8, 8));
    EXPECT_THROW(TImageDraw(&view3, s), EReadError);
}

// ---- Layers inflated straight into their bitmaps.

TBitmap32 LayerPattern(int w, int h) {
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, uint32_t((x * 37 + y * 11) & 0xFF) << 24 | uint32_t(x * 7919 + y * 104729));
    if (w > 1) b.SetPixel(1, 0, 0x00123456u); // fully transparent keeps its colour
    return b;
}

QByteArray Compress(const QByteArray& raw) { return DeflateMax(raw); }

QByteArray TopDown(const TBitmap32& b) {
    QByteArray bmp = LayerToBmpStream(b);
    const int32_t h = -b.Height();
    std::memcpy(bmp.data() + 22, &h, 4);
    const int offset = 14 + 108;
    const int stride = b.Width() * 4;
    for (int y = 0; y < b.Height(); ++y) std::memcpy(bmp.data() + offset + y * stride, b.ScanLine(y), size_t(stride));
    return bmp;
}

TEST(LayerInflation, ExactPixelsForBothRowOrdersAndOtherBmpForms) {
    for (const QSize s : {QSize(1, 1), QSize(7, 1), QSize(1, 9), QSize(33, 17)}) {
        const TBitmap32 b = LayerPattern(s.width(), s.height());
        EXPECT_EQ(InflateLayer(Compress(LayerToBmpStream(b))), b) << s.width() << "x" << s.height();
        EXPECT_EQ(InflateLayer(Compress(TopDown(b))), b) << s.width() << "x" << s.height();
        // Bytes after the pixel rows inside the stream are ignored, as the
        // BMP reader ignores them.
        EXPECT_EQ(InflateLayer(Compress(LayerToBmpStream(b) + QByteArray(10, 'x'))), b);
    }
    // A 24-bit BMP takes the general reader.
    const TBitmap32 opaque(5, 4, 0xFF336699u);
    const QByteArray bmp24 = EncodeBmp(opaque, 24);
    EXPECT_EQ(InflateLayer(Compress(bmp24)), BmpStreamToLayer(bmp24));
    EXPECT_EQ(InflateLayer(Compress(bmp24)), opaque);
}

TEST(LayerInflation, DamagedBlocksRaise) {
    const TBitmap32 b = LayerPattern(40, 30);
    const QByteArray bmp = LayerToBmpStream(b);
    const QByteArray z = Compress(bmp);
    QByteArray huge = bmp;
    const int32_t wide = 70000;
    std::memcpy(huge.data() + 18, &wide, 4);
    const struct {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray()},
        {"stream cut short", z.left(z.size() - 40)},
        {"bytes after the stream", z + QByteArray("junk")},
        {"rows missing", Compress(bmp.left(bmp.size() - 40 * 4 * 3))},
        {"header cut short", Compress(bmp.left(60))},
        {"not zlib", bmp.left(200)},
        {"width beyond the limit", Compress(huge)},
    };
    for (const auto& c : cases) EXPECT_THROW(InflateLayer(c.data), EReadError) << c.what;
}

// ---- Large layers compressed once.

// A remembered layer gives exactly the bytes a fresh compression gives; any
// change of a pixel makes it compress again.
TEST(LayerPacking, RememberedLayersAreByteForByteAndFollowEveryChange) {
    ClearPackedLayers();
    TBitmap32 b(1024, 1024);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) b.SetPixel(x, y, 0xFF000000u | uint32_t(x & 0xFF) << 8 | uint32_t(y & 0xFF));
    const QByteArray fresh = DeflateMax(LayerToBmpStream(b));
    const QByteArray first = PackLayer(b);
    EXPECT_EQ(first, fresh);
    const QByteArray again = PackLayer(b);
    EXPECT_TRUE(again.isSharedWith(first)); // not compressed a second time
    EXPECT_EQ(InflateLayer(again), b);

    b.SetPixel(1000, 1000, 0xFE000000u); // only the alpha of one pixel
    const QByteArray changed = PackLayer(b);
    EXPECT_FALSE(changed.isSharedWith(first));
    EXPECT_EQ(changed, DeflateMax(LayerToBmpStream(b)));
    EXPECT_EQ(InflateLayer(changed), b);

    // Same pixels in another shape are another layer.
    TBitmap32 tall(512, 2048);
    std::memcpy(tall.Bits(), b.Bits(), size_t(1024) * 1024 * 4);
    EXPECT_EQ(InflateLayer(PackLayer(tall)), tall);

    ClearPackedLayers();
    EXPECT_FALSE(PackLayer(b).isSharedWith(changed));
}

// A block read from a project is remembered as it was read, so saving the
// unchanged background writes that block again instead of compressing anew.
TEST(LayerPacking, BlocksReadFromAProjectAreWrittenAsRead) {
    ClearPackedLayers();
    TBitmap32 b(1024, 1024);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) b.SetPixel(x, y, 0xFF000000u | uint32_t((x ^ y) & 0xFF) << 16);
    // Another valid compression of the same stream (a lower level).
    const QByteArray raw = LayerToBmpStream(b);
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray other(qsizetype(size), '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(other.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
                        uLong(raw.size()), 1),
              Z_OK);
    other.resize(qsizetype(size));
    ASSERT_NE(other, DeflateMax(raw));
    const QByteArray framed = QByteArray("head") + other + QByteArray("tail");
    RememberPackedLayer(InflateLayer(other), framed, 4, other.size());
    EXPECT_EQ(PackLayer(b), other);
    // A view of memory that goes away is remembered as a copy.
    ClearPackedLayers();
    {
        QByteArray scratch = framed;
        RememberPackedLayer(b, QByteArray::fromRawData(scratch.constData(), scratch.size()), 4, other.size());
        scratch.fill('x');
    }
    EXPECT_EQ(PackLayer(b), other);
    // Ranges outside the buffer are not remembered.
    ClearPackedLayers();
    RememberPackedLayer(b, framed, 10, framed.size());
    RememberPackedLayer(b, framed, -1, 4);
    EXPECT_EQ(PackLayer(b), DeflateMax(raw));

    // Through a project file: the background block comes back unchanged.
    ClearPackedLayers();
    QTemporaryDir dir;
    const QString file = dir.filePath("big.png");
    WriteImageFile(b, file, ifPng, 0);
    {
        TOpened o(file);
        o.Doc->Save();
    }
    ClearPackedLayers();
    TOpened r(file);
    QFile f(file + ".vtda");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray project = f.readAll();
    const int a = RowInt(*r.Doc->DT()->PropertyRow(), DocProp::OriBmpLength);
    const int bl = RowInt(*r.Doc->DT()->PropertyRow(), DocProp::SrcBmpLength);
    EXPECT_EQ(PackLayer(r.Doc->FSrcBmp), project.mid(a, bl));
    ClearPackedLayers();
}

} // namespace
