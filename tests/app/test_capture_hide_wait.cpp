// Before a capture the editor hides its window and waits until the screen
// watcher says that the window and its frame are off the screen; it falls
// back to a pause when the screen cannot be watched, gives up after the
// pause's length, and does not wait at all for a minimised window.
#include "EditorWindowTest.h"
#include "app/CaptureController.h"
#include "capture/FakeScreen.h"
#include "desktop/WindowWatch.h"
#include "document/FakeClipboard.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// A screen whose editor window stays viewable for ShownPolls questions.
class TWatchedScreen : public TFakeScreen, public IWindowWatch {
public:
    TfrmImageEditor* Window = nullptr;
    TWindowShown Answer = TWindowShown::Gone; // after ShownPolls
    int ShownPolls = 0;
    bool Compositor = false;
    uint32_t Frame = 0x4711;

    int FrameCalls = 0;
    bool VisibleAtFrameCall = false;
    int Polls = 0;
    uint32_t PolledWindow = 0, PolledFrame = 0;
    int CompositorCalls = 0;
    int PollsAtGrab = -1;
    bool VisibleAtGrab = true;

    uint32_t FrameOf(uint32_t W) override {
        ++FrameCalls;
        VisibleAtFrameCall = Window && Window->isVisible();
        EXPECT_EQ(W, static_cast<uint32_t>(Window->winId()));
        return Frame;
    }
    TWindowShown WindowShown(uint32_t W, uint32_t F) override {
        PolledWindow = W;
        PolledFrame = F;
        return ++Polls <= ShownPolls ? TWindowShown::Shown : Answer;
    }
    bool CompositorRunning() override {
        ++CompositorCalls;
        return Compositor;
    }
    bool Grab(const QRect& R, TBitmap32& Out) override {
        if (PollsAtGrab < 0) {
            PollsAtGrab = Polls;
            VisibleAtGrab = Window->isVisible();
        }
        return TFakeScreen::Grab(R, Out);
    }
};

class CaptureHideWait : public TEditorWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenEditor(60, 40, 0xFF808080u, QSize(500, 400)));
        auto screen = std::make_unique<TWatchedScreen>();
        Screen = screen.get();
        Screen->Window = W.get();
        Ctl = new TCaptureController(W.get(), std::move(screen)); // the window owns it
        Ctl->ShowMessage = [](const QString&) {};
        Ctl->CountdownSeconds = 0;
        SetCaptureSetting(kCaptureCellOutput, 1); // the clipboard
    }
    TFakeClipboard Clip;
    TWatchedScreen* Screen = nullptr;
    TCaptureController* Ctl = nullptr;
};

} // namespace

TEST_F(CaptureHideWait, TheCaptureWaitsForTheWatcherAndNoLonger) {
    using THideWait = TCaptureController::THideWait;
    const struct {
        const char* Why;
        TWindowShown Answer;
        int ShownPolls;
        bool Compositor;
        int DelayMs;
        THideWait Wait;
        int MinPollsAtGrab;
        int CompositorCalls;
    } cases[] = {
        {"gone after three polls", TWindowShown::Gone, 3, false, 60000, THideWait::Watched, 4, 1},
        {"gone at once, a compositor running", TWindowShown::Gone, 0, true, 60000, THideWait::Watched, 1, 1},
        {"cannot be watched: the pause", TWindowShown::Unknown, 0, false, 1, THideWait::Paused, 1, 0},
        {"never gone: the pause's length", TWindowShown::Shown, 0, false, 30, THideWait::TimedOut, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        if (!W->isVisible()) W->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
        Screen->Answer = c.Answer;
        Screen->ShownPolls = c.ShownPolls;
        Screen->Compositor = c.Compositor;
        Screen->FrameCalls = Screen->Polls = Screen->CompositorCalls = 0;
        Screen->PollsAtGrab = -1;
        Ctl->HideDelayMs = c.DelayMs;
        Ctl->CompositorFrameMs = 1;

        ASSERT_TRUE(Ctl->StartCapture(smFullScreen));
        EXPECT_EQ(Ctl->LastHideWait, c.Wait);
        // The frame is asked for while the window is still shown.
        EXPECT_EQ(Screen->FrameCalls, 1);
        EXPECT_TRUE(Screen->VisibleAtFrameCall);
        EXPECT_EQ(Screen->PolledWindow, static_cast<uint32_t>(W->winId()));
        EXPECT_EQ(Screen->PolledFrame, Screen->Frame);
        // The screen is read with the window hidden, after the watcher
        // said it is gone (or gave up), and not polled afterwards.
        EXPECT_FALSE(Screen->VisibleAtGrab);
        EXPECT_GE(Screen->PollsAtGrab, c.MinPollsAtGrab);
        if (c.Wait == THideWait::Watched) {
            EXPECT_EQ(Screen->PollsAtGrab, c.ShownPolls + 1);
        }
        EXPECT_EQ(Screen->Polls, Screen->PollsAtGrab);
        EXPECT_EQ(Screen->CompositorCalls, c.CompositorCalls);
        EXPECT_TRUE(W->isVisible()) << "the editor comes back";
        EXPECT_EQ(ReadClipboardPicture(Clip.MimeData()).Bitmap.BoundsRect(), QRect(0, 0, 300, 200));
    }
}

TEST_F(CaptureHideWait, AMinimisedOrHiddenEditorIsNotWaitedFor) {
    for (const bool minimised : {true, false}) {
        SCOPED_TRACE(minimised ? "minimised" : "hidden");
        W->showNormal();
        if (minimised) W->showMinimized();
        else W->hide();
        QApplication::processEvents();
        Screen->FrameCalls = Screen->Polls = 0;
        Screen->PollsAtGrab = -1;
        Ctl->HideDelayMs = 60000; // a wait would hang the test
        ASSERT_TRUE(Ctl->StartCapture(smFullScreen));
        EXPECT_EQ(Ctl->LastHideWait, TCaptureController::THideWait::None);
        EXPECT_EQ(Screen->FrameCalls, 0);
        EXPECT_EQ(Screen->Polls, 0);
        EXPECT_EQ(Screen->PollsAtGrab, 0);
        EXPECT_EQ(W->isMinimized(), minimised) << "left as it was";
        EXPECT_EQ(W->isVisible(), minimised);
    }
}
