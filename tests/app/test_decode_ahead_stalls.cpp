// Opening at start-up while the worker reading ahead is late, stuck or
// failing: the window's thread never waits on it without end. Each opening
// runs under a watchdog that, should the opening wait on the worker after
// all, frees the worker (and fails the test) instead of hanging the run.

#include "AppTestEnv.h"

#include "app/DecodeAhead.h"
#include "app/EditorCommands.h"
#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/ImageViewWidget.h"
#include "document/ImageDraw.h"
#include "gfx/ImageFiles.h"
#include "objects/ImageRectangle.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

using namespace varnoti;
using namespace std::chrono_literals;

namespace {

// Runs Rescue on its own thread when not disarmed within Limit.
class TWatchdog {
public:
    TWatchdog(std::chrono::milliseconds Limit, std::function<void()> Rescue)
        : FThread([this, Limit, Rescue = std::move(Rescue)] {
              std::unique_lock<std::mutex> l(FLock);
              if (FWake.wait_for(l, Limit, [this] { return FDisarmed; })) return;
              FFired = true;
              l.unlock();
              Rescue();
          }) {}
    ~TWatchdog() { Disarm(); }
    // True when it had to step in.
    bool Disarm() {
        {
            std::lock_guard<std::mutex> l(FLock);
            FDisarmed = true;
        }
        FWake.notify_all();
        if (FThread.joinable()) FThread.join();
        return FFired;
    }

private:
    std::mutex FLock;
    std::condition_variable FWake;
    bool FDisarmed = false;
    bool FFired = false;
    std::thread FThread;
};

// A gate that holds the worker at one step until opened.
class TGate {
public:
    explicit TGate(TAheadStep At) : FAt(At), FOpened(FOpen.get_future().share()) {}
    std::function<void(TAheadStep)> Hold() {
        return [at = FAt, opened = FOpened](TAheadStep S) {
            if (S == at) opened.wait();
        };
    }
    void Open() {
        std::call_once(FOnce, [this] { FOpen.set_value(); });
    }

private:
    TAheadStep FAt;
    std::promise<void> FOpen;
    std::shared_future<void> FOpened;
    std::once_flag FOnce;
};

std::unique_ptr<TImgRectangle> Box(TImageDraw& d, int id, QRect r) {
    auto s = std::make_unique<TImgRectangle>(&d, id);
    s->SetShadowMode(-1);
    s->SetReflectMode(-1);
    s->SetGradientMode(-1);
    s->SetOpacity(255);
    s->SetFillColor(0x0000FF);
    s->SetIsFill(true);
    s->SetSRect(r);
    s->CalcCenterPoint();
    s->InitPoints(false);
    s->CalcPoints(true);
    s->SetCreating(false);
    return s;
}

constexpr auto kWatchdog = 20s;

class DecodeAheadStalls : public ::testing::Test {
protected:
    void SetUp() override {
        Patience = DecodeAheadPatience();
        InitAppGlobals(QString::fromLatin1(kAppId), kEditionCode, TAppGlobalsOptions{Home.Path("data"), 0});
        Picture = Home.Path("pic.png");
        ASSERT_TRUE(WriteImageFile(TBitmap32(120, 90, 0xFF406080u), Picture, ifPng, 0));
        {
            // Saved with two objects: the file is the flattened document.
            QByteArray bytes;
            TDecodedImage img = DecodeImageFile(Picture, bytes);
            TImageDrawSource s;
            s.ImageFile = Picture;
            s.B32 = &img.Bitmap;
            TImageDraw d(nullptr, s);
            d.InitBitmap();
            d.AddShapeRow(Box(d, 1, QRect(10, 10, 30, 20)));
            d.AddShapeRow(Box(d, 2, QRect(60, 40, 20, 30)));
            d.Draw();
            d.Save();
        }
        W = std::make_unique<TfrmImageEditor>();
        W->Commands()->Quiet = true;
        W->resize(1000, 700);
        W->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
    }
    void TearDown() override {
        // The worker let go has the usual patience to end.
        SetDecodeAheadPatience(Patience);
        if (Gate) Gate->Open();
        DropDecodeAhead();
        SetDecodeAheadGate({});
        W.reset();
        FreeAppGlobals();
    }
    // Opens Picture in the window as the start does, under the watchdog;
    // false when the watchdog had to free the worker.
    bool OpenUnderWatchdog(bool& Opened) {
        TWatchdog dog(kWatchdog, [this] {
            if (Gate) Gate->Open();
            DropDecodeAhead(); // a promise never kept is broken here
        });
        Opened = W->Commands()->OpenFile(Picture);
        return !dog.Disarm();
    }
    TTempHome Home;
    QString Picture;
    std::chrono::milliseconds Patience{};
    std::unique_ptr<TGate> Gate;
    std::unique_ptr<TfrmImageEditor> W;
};

// A worker stuck before the picture or before the project: the picture
// opens with its objects, read by the window's thread once the worker is
// late, while the window keeps painting.
class DecodeAheadStuck : public DecodeAheadStalls, public ::testing::WithParamInterface<TAheadStep> {};

TEST_P(DecodeAheadStuck, TheWindowsThreadOpensThePictureItself) {
    Gate = std::make_unique<TGate>(GetParam());
    SetDecodeAheadGate(Gate->Hold());
    SetDecodeAheadPatience(300ms);
    StartDecodeAhead(Picture);
    bool opened = false;
    ASSERT_TRUE(OpenUnderWatchdog(opened)) << "the opening waited on the stuck worker";
    ASSERT_TRUE(opened);
    TImageDraw* d = W->Document();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->FFileName, Picture);
    // The objects and the background come from the project.
    EXPECT_EQ(d->ShapeRowCount(), 2);
    EXPECT_EQ(d->FSrcBmp.Pixel(15, 15), 0xFF406080u);
    EXPECT_EQ(W->findChild<QMessageBox*>(QStringLiteral("mbDocumentMessage")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Steps, DecodeAheadStuck, ::testing::Values(TAheadStep::Picture, TAheadStep::Project),
                         [](const ::testing::TestParamInfo<TAheadStep>& I) {
                             return std::string(I.param == TAheadStep::Picture ? "BeforeThePicture" : "BeforeTheProject");
                         });

// The project step fails with an exception no reader expects: the picture
// opens alone with the reason, as for a damaged project, instead of the
// opening waiting for a result that never comes.
TEST_F(DecodeAheadStalls, AWorkerFailingUnexpectedlyOpensThePictureWithTheReason) {
    SetDecodeAheadGate([](TAheadStep S) {
        if (S == TAheadStep::Project) throw std::runtime_error("worker gave up");
    });
    StartDecodeAhead(Picture);
    bool opened = false;
    ASSERT_TRUE(OpenUnderWatchdog(opened)) << "the opening waited for a promise the worker never kept";
    ASSERT_TRUE(opened);
    TImageDraw* d = W->Document();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ShapeRowCount(), 0);
    const auto* box = W->findChild<QMessageBox*>(QStringLiteral("mbDocumentMessage"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QStringLiteral("worker gave up"))) << box->text().toStdString();
}

// The wait itself: it runs the caller's work between short waits until the
// worker delivers, and gives up after the patience when it does not.
TEST_F(DecodeAheadStalls, TheWaitRunsTheCallersWorkAndEndsAfterThePatience) {
    SetDecodeAheadPatience(10s);
    Gate = std::make_unique<TGate>(TAheadStep::Picture);
    SetDecodeAheadGate(Gate->Hold());
    StartDecodeAhead(Picture);
    int calls = 0;
    // Opened from the waiting thread after a few rounds: the picture comes.
    std::optional<TDecodedImage> got;
    {
        TWatchdog dog(kWatchdog, [this] { Gate->Open(); });
        got = TakeDecodedAhead(Picture, nullptr, [&] {
            if (++calls == 5) Gate->Open();
        });
        EXPECT_FALSE(dog.Disarm());
    }
    ASSERT_TRUE(got.has_value());
    EXPECT_GE(calls, 5);
    EXPECT_EQ(got->Bitmap.Pixel(0, 0), DecodeImageFile(Picture).Bitmap.Pixel(0, 0));
    DropDecodeAhead();

    // Never opened: nothing after the patience, the work having run meanwhile.
    Gate = std::make_unique<TGate>(TAheadStep::Picture);
    SetDecodeAheadGate(Gate->Hold());
    SetDecodeAheadPatience(200ms);
    StartDecodeAhead(Picture);
    calls = 0;
    const auto start = std::chrono::steady_clock::now();
    {
        TWatchdog dog(kWatchdog, [this] { Gate->Open(); });
        got = TakeDecodedAhead(Picture, nullptr, [&] { ++calls; });
        EXPECT_FALSE(dog.Disarm());
    }
    EXPECT_FALSE(got.has_value());
    EXPECT_GT(calls, 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    // Taken (and given up) once: a later opening reads the file itself.
    Gate->Open();
    EXPECT_FALSE(TakeDecodedAhead(Picture).has_value());
}

} // namespace
