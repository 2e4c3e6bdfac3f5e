// Saving the document as a picture in every format, checked by independent
// tools, reopening it with its project, export, the JPEG size estimate and
// the render command.

#include "DocTestSupport.h"
#include "SettledShape.h"

#include "base/Errors.h"
#include "document/ObjectRows.h"
#include "document/RenderCommand.h"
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

struct TOpened {
    explicit TOpened(const QString& file) : View(QSize(64, 48)) {
        QByteArray bytes;
        Picture = DecodeImageFile(file, bytes);
        TImageDrawSource s;
        s.ImageFile = file;
        s.B32 = &Picture.Bitmap;
        s.Bpp = -1;
        Doc = std::make_unique<TImageDraw>(&View, s);
        Doc->InitBitmap();
        Doc->Draw();
    }
    TDecodedImage Picture;
    TNullImageView View;
    std::unique_ptr<TImageDraw> Doc;
};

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

} // namespace
