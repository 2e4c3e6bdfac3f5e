// What makes the first paint come early: the command-line picture decoded
// on a worker while the window is built, and a large picture shown scaled
// the quick way first and smoothed right after.

#include "AppTestEnv.h"

#include "app/DecodeAhead.h"
#include "app/ImageViewWidget.h"
#include "base/Errors.h"
#include "gfx/ImageFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace varnoti;

namespace {

class DecodeAheadTest : public ::testing::Test {
protected:
    void SetUp() override {
        TBitmap32 b(64, 48, 0xFF204060u);
        b.SetPixel(5, 7, 0xFFFF0000u);
        Picture = Home.Path("pic.png");
        ASSERT_TRUE(WriteImageFile(b, Picture, ifPng, 0));
        Other = Home.Path("other.png");
        ASSERT_TRUE(WriteImageFile(b, Other, ifPng, 0));
    }
    void TearDown() override { DropDecodeAhead(); }
    TTempHome Home;
    QString Picture, Other;
};

TEST_F(DecodeAheadTest, TheStartedPictureIsTakenOnceAndEqualsADirectDecode) {
    // Started with a relative name, taken with the absolute one.
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Home.Path()));
    StartDecodeAhead(QStringLiteral("pic.png"));
    QDir::setCurrent(cwd);
    EXPECT_FALSE(TakeDecodedAhead(Other).has_value());
    QByteArray bytes;
    std::optional<TDecodedImage> got = TakeDecodedAhead(Picture, &bytes);
    ASSERT_TRUE(got.has_value());
    // The bytes decoded come along for the document to keep.
    QFile file(Picture);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes, file.readAll());
    const TDecodedImage direct = DecodeImageFile(Picture);
    EXPECT_EQ(got->Bitmap, direct.Bitmap);
    EXPECT_EQ(got->Bitmap.Pixel(5, 7), 0xFFFF0000u);
    EXPECT_EQ(got->BitsPerPixel, direct.BitsPerPixel);
    EXPECT_EQ(got->Format, direct.Format);
    // Once only: a later open reads the file itself.
    EXPECT_FALSE(TakeDecodedAhead(Picture).has_value());
    EXPECT_FALSE(DecodingAhead(Picture));
}

TEST_F(DecodeAheadTest, NothingIsStartedForWhatIsNotAFile) {
    for (const QString& p : {QString(), Home.Path("missing.png"), Home.Path()}) {
        StartDecodeAhead(p);
        EXPECT_FALSE(TakeDecodedAhead(p).has_value()) << p.toStdString();
    }
}

TEST_F(DecodeAheadTest, ADamagedPictureThrowsWhereTheDirectDecodeWould) {
    const QString bad = Home.Path("bad.png");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG\r\n\x1a\n this is not a picture");
    f.close();
    bool directThrows = false;
    try {
        (void)DecodeImageFile(bad);
    } catch (const std::exception&) {
        directThrows = true;
    }
    ASSERT_TRUE(directThrows);
    StartDecodeAhead(bad);
    EXPECT_ANY_THROW((void)TakeDecodedAhead(bad));
}

TEST_F(DecodeAheadTest, AnUntakenPictureIsDroppedAndAnotherStartReplacesIt) {
    StartDecodeAhead(Picture);
    StartDecodeAhead(Other);
    EXPECT_FALSE(DecodingAhead(Picture)); // replaced
    EXPECT_FALSE(TakeDecodedAhead(Picture).has_value());
    EXPECT_TRUE(TakeDecodedAhead(Other).has_value());
    StartDecodeAhead(Picture);
    DropDecodeAhead();
    EXPECT_FALSE(TakeDecodedAhead(Picture).has_value());
}

// ---------------------------------------------------------------- quick scaling

// One-pixel black and white columns: a smooth reduction is grey, a quick
// one picks whole columns and is black or white.
void FillStripes(TBitmap32& B, int W, int H) {
    B.SetSize(W, H);
    for (int y = 0; y < H; ++y) {
        TColor32* row = B.ScanLine(y);
        for (int x = 0; x < W; ++x) row[x] = (x & 1) ? 0xFFFFFFFFu : 0xFF000000u;
    }
}

int Grey(QRgb C) { return qRed(C); }

struct ScaleCase {
    int W, H;
    bool QuickFirst;
};

class QuickScaling : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(QuickScaling, LargePicturesAreSmoothedRightAfterTheFirstPaint) {
    const ScaleCase c = GetParam();
    TImageViewWidget view;
    view.resize(400, 300);
    FillStripes(view.Bitmap(), c.W, c.H);
    view.BitmapChanged(QRect());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The first paint at a new scale builds the scaled picture.
    view.SetScale(0.125);
    view.repaint();
    EXPECT_EQ(view.CacheRough(), c.QuickFirst);
    // Smoothing follows once the event loop runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.CacheRough(); }, 30000));
    const QImage shot = view.grab().toImage();
    const QRect pic = view.ImageToViewRect(QRect(0, 0, c.W, c.H)).intersected(view.rect());
    ASSERT_FALSE(pic.isEmpty());
    const QPoint mid = pic.center();
    EXPECT_NEAR(Grey(shot.pixel(mid)), 128, 24);
    EXPECT_NEAR(Grey(shot.pixel(mid + QPoint(1, 0))), 128, 24);
}

INSTANTIATE_TEST_SUITE_P(Sizes, QuickScaling,
                         ::testing::Values(ScaleCase{800, 600, false}, ScaleCase{2400, 2000, true}),
                         [](const auto& I) { return I.param.QuickFirst ? std::string("Large") : std::string("Small"); });

} // namespace
