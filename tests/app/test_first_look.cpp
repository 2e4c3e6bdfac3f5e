// A large JPEG picture named at start-up: a reduced copy decoded first is
// shown in the picture's place while the whole picture is decoded, and goes
// once the picture is there.

#include "AppTestEnv.h"

#include "app/DecodeAhead.h"
#include "app/EditorCommands.h"
#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/ImageViewWidget.h"
#include "document/ImageDraw.h"
#include "gfx/ImageFiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <memory>

using namespace varnoti;

namespace {

// Four quadrants of plain colour.
constexpr QRgb kQuadrants[4] = {0xFFD02020u, 0xFF20B040u, 0xFF2040D0u, 0xFFE0C020u};

QString WriteQuadrantJpeg(const TTempHome& Home, const char* Name, QSize Size) {
    QImage img(Size, QImage::Format_RGB32);
    for (int y = 0; y < Size.height(); ++y)
        for (int x = 0; x < Size.width(); ++x)
            img.setPixel(x, y, kQuadrants[(y * 2 / Size.height()) * 2 + x * 2 / Size.width()]);
    const QString path = Home.Path(Name);
    EXPECT_TRUE(img.save(path, "jpeg", 95));
    return path;
}

bool Near(QRgb A, QRgb B, int Tolerance) {
    return std::abs(qRed(A) - qRed(B)) <= Tolerance && std::abs(qGreen(A) - qGreen(B)) <= Tolerance &&
           std::abs(qBlue(A) - qBlue(B)) <= Tolerance;
}

// Holds the worker before the whole picture until opened.
struct THold {
    std::promise<void> Open;
    std::shared_future<void> Opened = Open.get_future().share();
    bool Done = false;
    void Release() {
        if (!Done) Open.set_value();
        Done = true;
    }
};

class FirstLook : public ::testing::Test {
protected:
    void SetUp() override {
        InitAppGlobals(QString::fromLatin1(kAppId), kEditionCode, TAppGlobalsOptions{Home.Path("data"), 0});
        Hold = std::make_unique<THold>();
        SetDecodeAheadGate([opened = Hold->Opened](TAheadStep S) {
            if (S == TAheadStep::Picture) opened.wait();
        });
    }
    void TearDown() override {
        Hold->Release();
        DropDecodeAhead();
        SetDecodeAheadGate({});
        W.reset();
        FreeAppGlobals();
    }
    TTempHome Home;
    std::unique_ptr<THold> Hold;
    std::unique_ptr<TfrmImageEditor> W;
};

TEST_F(FirstLook, IsMadeOnlyForALargeJpegAndTheFileBeingRead) {
    const QString big = WriteQuadrantJpeg(Home, "big.jpg", QSize(1600, 1200));
    const QString small = WriteQuadrantJpeg(Home, "small.jpg", QSize(500, 400));
    const QString png = Home.Path("big.png");
    ASSERT_TRUE(WriteImageFile(TBitmap32(1600, 1200, 0xFF808080u), png, ifPng, 0));
    const struct {
        QString Path;
        QSize Room;
        bool Made;
    } cases[] = {
        {big, QSize(400, 300), true},
        {big, QSize(), false},            // no room given
        {big, QSize(1000, 1000), false},  // under half: no saving
        {small, QSize(400, 300), false},
        {png, QSize(400, 300), false},    // only JPEG has reduced decoding
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString() + " " + std::to_string(c.Room.width()));
        StartDecodeAhead(c.Path, c.Room);
        // Another file: none, and the one being read keeps its first look.
        EXPECT_FALSE(TakePreviewAhead(Home.Path("other.jpg")));
        const std::optional<TPreviewAhead> look = TakePreviewAhead(c.Path);
        ASSERT_EQ(look.has_value(), c.Made);
        // Taken once.
        EXPECT_FALSE(TakePreviewAhead(c.Path));
        if (look) {
            EXPECT_EQ(look->Size, QSize(1600, 1200));
            ASSERT_EQ(QSize(look->Bitmap.Width(), look->Bitmap.Height()), QSize(400, 300));
            for (int q = 0; q < 4; ++q)
                EXPECT_TRUE(Near(look->Bitmap.Pixel(100 + (q % 2) * 200, 75 + (q / 2) * 150), kQuadrants[q], 6)) << q;
        }
        // The whole picture still comes, after the first look.
        Hold->Release();
        const std::optional<TDecodedImage> whole = TakeDecodedAhead(c.Path);
        ASSERT_TRUE(whole);
        EXPECT_GE(whole->Bitmap.Width(), 500);
        DropDecodeAhead();
        Hold = std::make_unique<THold>();
        SetDecodeAheadGate([opened = Hold->Opened](TAheadStep S) {
            if (S == TAheadStep::Picture) opened.wait();
        });
    }
}

TEST_F(FirstLook, TheWindowShowsItFittedUntilThePictureIsThere) {
    const QString big = WriteQuadrantJpeg(Home, "big.jpg", QSize(1600, 1200));
    W = std::make_unique<TfrmImageEditor>();
    W->Commands()->Quiet = true;
    W->resize(1000, 700);
    W->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
    TImageViewWidget* view = W->Image();
    StartDecodeAhead(big, QSize(400, 300));
    // While the opening waits for the held worker, its event loop runs this:
    // once the first look is shown, it is looked at and the worker let go.
    bool seen = false;
    QSize shownSize;
    QImage shot;
    QRect pic;
    QElapsedTimer since;
    since.start();
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (view->ShowsStandIn() && !seen) {
            seen = true;
            shownSize = view->PictureSize();
            view->repaint();
            shot = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            shot.setDevicePixelRatio(1.0);
            pic = view->DevicePictureRect();
        }
        if (seen || since.elapsed() > 10000) Hold->Release();
    });
    poll.start();
    ASSERT_TRUE(W->Commands()->OpenFile(big));
    poll.stop();
    ASSERT_TRUE(seen) << "no first look was shown while the picture was decoded";
    // In the picture's place, at its size, fitted into the view.
    EXPECT_EQ(shownSize, QSize(1600, 1200));
    ASSERT_FALSE(pic.isEmpty());
    EXPECT_LE(pic.width(), view->width() * view->PixelRatio() + 1);
    EXPECT_NEAR(double(pic.width()) / pic.height(), 4.0 / 3.0, 0.02);
    for (int q = 0; q < 4; ++q) {
        const QPoint at = pic.topLeft() + QPoint(pic.width() * (1 + 2 * (q % 2)) / 4, pic.height() * (1 + 2 * (q / 2)) / 4);
        EXPECT_TRUE(Near(shot.pixel(at), kQuadrants[q], 8)) << q << " " << std::hex << shot.pixel(at);
    }
    // The picture itself replaced it.
    QApplication::processEvents();
    EXPECT_FALSE(view->ShowsStandIn());
    ASSERT_NE(W->Document(), nullptr);
    EXPECT_EQ(view->PictureSize(), QSize(1600, 1200));
    EXPECT_EQ(view->Bitmap().Width(), 1600);
}

} // namespace
