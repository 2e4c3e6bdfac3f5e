// A picture whose decoder reports transparency opens on a transparent
// canvas: saving keeps the transparency where the format can hold it and
// flattens it onto white where it cannot. The render command does the same.

#include "DocTestSupport.h"

#include "document/RenderCommand.h"
#include "gfx/ImageFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

// 8 x 8: the left half fully transparent, the right half opaque blue.
QString WriteHalfTransparentPng(const QTemporaryDir& Dir, const char* Name = "alpha.png") {
    TBitmap32 b(8, 8, 0x00000000u);
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x) b.ScanLine(y)[x] = 0xFF0000FFu;
    const QString f = Dir.filePath(QString::fromLatin1(Name));
    EXPECT_TRUE(WriteImageFile(b, f, ifPng, 1));
    return f;
}

struct TSaveCase {
    const char* Ext;
    bool KeepsAlpha;
};

} // namespace

// The document decodes the picture itself (no project file): the decoder's
// transparency decides the canvas.
TEST(OpenedTransparency, DecodedAlphaMakesTheCanvasTransparentAndSavesByFormat) {
    QTemporaryDir dir;
    const QString src = WriteHalfTransparentPng(dir);
    ASSERT_TRUE(DecodeImageFile(src).HasAlpha);
    TNullImageView view;
    TImageDrawSource s;
    s.ImageFile = src;
    s.Bpp = -1;
    s.DecodeFile = true;
    TImageDraw d(&view, s);
    d.InitBitmap();
    d.Draw();
    EXPECT_TRUE(d.FCanvasTransparent);
    EXPECT_EQ(d.FBitmap->ScanLine(2)[1] >> 24, 0u) << "the composed picture keeps the transparent half";

    const TSaveCase cases[] = {{"png", true}, {"gif", true}, {"jpg", false}, {"bmp", false}};
    for (const TSaveCase& c : cases) {
        SCOPED_TRACE(c.Ext);
        const QString out = dir.filePath(QStringLiteral("out.") + QLatin1String(c.Ext));
        d.SaveAs(out);
        const TBitmap32 got = DecodeImageFile(out).Bitmap;
        ASSERT_EQ(got.Width(), 8);
        const TColor32 left = got.ScanLine(3)[1], right = got.ScanLine(3)[6];
        if (c.KeepsAlpha) {
            EXPECT_LT(left >> 24, 32u);
        } else {
            // Flattened onto white, not black.
            EXPECT_EQ(left >> 24, 255u);
            EXPECT_GE(left & 0xFF, 240u);
            EXPECT_GE((left >> 8) & 0xFF, 240u);
            EXPECT_GE((left >> 16) & 0xFF, 240u);
        }
        EXPECT_EQ(right >> 24, 255u);
        EXPECT_GE(right & 0xFF, 200u);
        EXPECT_LE((right >> 16) & 0xFF, 40u);
    }
}

// The caller decoded the picture and passes its transparency as T.
TEST(OpenedTransparency, TheCallersFlagDecidesForAGivenPicture) {
    QTemporaryDir dir;
    const QString src = WriteHalfTransparentPng(dir);
    for (const bool t : {false, true}) {
        SCOPED_TRACE(t);
        TDecodedImage img = DecodeImageFile(src);
        TNullImageView view;
        TImageDrawSource s;
        s.ImageFile = src;
        s.B32 = &img.Bitmap;
        s.T = t;
        TImageDraw d(&view, s);
        d.InitBitmap();
        EXPECT_EQ(d.FCanvasTransparent, t);
    }
}

TEST(OpenedTransparency, RenderKeepsTheTransparencyOfThePicture) {
    QTemporaryDir dir;
    const QString src = WriteHalfTransparentPng(dir);
    ASSERT_EQ(RunRenderCommand({"--render", src, "-o", dir.filePath("out.png")}), 0);
    const TBitmap32 png = DecodeImageFile(dir.filePath("out.png")).Bitmap;
    EXPECT_EQ(png.ScanLine(0)[0] >> 24, 0u);
    EXPECT_EQ(png.ScanLine(0)[7], 0xFF0000FFu);
    ASSERT_EQ(RunRenderCommand({"--render", src, "-o", dir.filePath("out.bmp")}), 0);
    const TBitmap32 bmp = DecodeImageFile(dir.filePath("out.bmp")).Bitmap;
    EXPECT_EQ(bmp.ScanLine(0)[0], 0xFFFFFFFFu);
}
