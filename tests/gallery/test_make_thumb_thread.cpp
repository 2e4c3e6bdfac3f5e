/*
 * Checks TMakeThumbThread from the test's main thread. Two workers share one owner object and one
 * set of callbacks. FGetThumbInfo hands out the next file with a rising tag, and FSetThumbInfo
 * records each result's size and failure flag. The test runs the event loop until every tag has
 * come back. Further tests check that Stop drops a request that was posted but never run, and call
 * the static MakeThumb directly for the plain, preview and stretched cases.
 */
#include "gallery/MakeThumbThread.h"

#include "GalleryTestFiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <map>
#include <set>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Runs the event loop until Done or a generous limit (a guard against a
// hang, not a timing check).
template <class F>
bool PumpUntil(F Done) {
    QElapsedTimer t;
    t.start();
    // Runs events in 20 ms slices with a 1 ms sleep between them, and gives up with false after 60
    // s.
    while (!Done()) {
        if (t.elapsed() > 60000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

} // namespace

TEST(MakeThumbThread, CallbacksRunOnTheOwnerThreadAndResultsArrive) {
    QTemporaryDir dir;
    // Points the XDG cache base at the temporary directory, so any cache written under it is
    // removed with the test.
    qputenv("XDG_CACHE_HOME", (dir.path() + QStringLiteral("/cache")).toUtf8());
    QStringList files;
    for (int i = 0; i < 6; ++i)
        files << WritePicture(dir.path() + QStringLiteral("/p%1.png").arg(i), 100 + 20 * i, 80, Qt::red);
    // The seventh entry (tag 6) is never written and must come back marked as failed.
    files << dir.path() + QStringLiteral("/missing.png");
    QObject owner;
    const QThread* ui = QThread::currentThread();
    int next = 0;
    // The callbacks touch this state without locks; that is sound only if both run on this thread,
    // which offThread checks.
    std::set<int> inFlight;
    std::map<int, QSize> got;
    std::map<int, bool> failed;
    bool offThread = false;
    std::vector<std::unique_ptr<TMakeThumbThread>> workers;
    for (int w = 0; w < 2; ++w) {
        auto t = std::make_unique<TMakeThumbThread>();
        t->SetContext(&owner);
        // OK is cleared first, so once next passes the list the worker is told there is nothing to
        // do. Tags follow request order: 0 … 6.
        t->FGetThumbInfo = [&](TThumbInfo& Info) {
            offThread |= QThread::currentThread() != ui;
            Info.OK = false;
            if (next >= files.size()) return;
            Info.ThumbType = 1;
            Info.ThumbSubType = kThumbSubTypeFile;
            Info.FileName = files[next];
            Info.ThumbWidth = 60;
            Info.ThumbHeight = 45;
            Info.Tag = next++;
            inFlight.insert(Info.Tag);
            Info.OK = true;
        };
        t->FSetThumbInfo = [&](int W, int H, std::unique_ptr<TBitmap32> D, const TThumbInfo& Info) {
            offThread |= QThread::currentThread() != ui;
            // Each tag must be delivered once and only after it was handed out; a duplicate or
            // unrequested result makes erase return 0. ASSERT_TRUE here leaves only the lambda.
            EXPECT_EQ(inFlight.erase(Info.Tag), 1u);
            ASSERT_TRUE(D);
            EXPECT_EQ(D->Width(), W);
            got[Info.Tag] = QSize(W, H);
            failed[Info.Tag] = Info.Failed;
        };
        t->Start();
        workers.push_back(std::move(t));
    }
    for (auto& w : workers) w->Wake();
    // Seven files give seven results, including the failed one.
    ASSERT_TRUE(PumpUntil([&] { return got.size() == size_t(files.size()); }));
    EXPECT_FALSE(offThread);
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(failed[i]) << i;
        EXPECT_LE(got[i].width(), 60);
        EXPECT_LE(got[i].height(), 45);
    }
    EXPECT_TRUE(failed[6]);
    // Nothing left: both workers go idle and stop asking.
    ASSERT_TRUE(PumpUntil([&] { return !workers[0]->FWork && !workers[1]->FWork; }));
    for (auto& w : workers) w->Stop();
}

TEST(MakeThumbThread, StoppingWithACallQueuedAbandonsIt) {
    QObject owner;
    int requests = 0;
    auto t = std::make_unique<TMakeThumbThread>();
    t->SetContext(&owner);
    t->FGetThumbInfo = [&](TThumbInfo& Info) {
        ++requests;
        Info.OK = false;
    };
    t->Start();
    // The worker posts its request to the owner's thread. Without processEvents before Stop, that
    // call stays queued, and after Stop it must not run.
    t->Wake();
    // The worker has posted its request; the event loop has not run it yet.
    QThread::msleep(100);
    t->Stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, 0);
    EXPECT_FALSE(t->isRunning());
}

// With ThumbType 0 the source is ThumbBmp. A preview that throws, even after painting the work
// bitmap white, must give back the source pixels unchanged, not the partly painted result.
TEST(MakeThumbThread, AFailingPreviewStillDeliversThePlainPicture) {
    TBitmap32 src(4, 3, 0xFF102030);
    TThumbInfo info;
    info.ThumbType = 0;
    info.ThumbBmp = &src;
    auto d = TMakeThumbThread::MakeThumb(info, [](TBitmap32& T, const TThumbInfo&) {
        T.Clear(0xFFFFFFFF);
        throw std::runtime_error("preview failed");
    });
    ASSERT_TRUE(d);
    EXPECT_EQ(*d, src);
    auto p = TMakeThumbThread::MakeThumb(info, [](TBitmap32& T, const TThumbInfo&) { T.Clear(0xFF000000); });
    EXPECT_EQ(p->Pixel(0, 0), 0xFF000000u);
    // Sub-type 3 stretches the row's own picture.
    TRow row;
    TBitmap32 own(10, 10, 0xFF00FF00);
    row.SetData2(&own);
    TThumbInfo s;
    s.ThumbType = 1;
    s.ThumbSubType = 3;
    s.ThumbRow = &row;
    s.ThumbWidth = 5;
    s.ThumbHeight = 4;
    // Sub-type 3 with no preview stretches the row's 10 x 10 picture to exactly 5 x 4. The source
    // is one solid colour, so any inner pixel keeps it.
    auto st = TMakeThumbThread::MakeThumb(s, {});
    EXPECT_EQ(st->Width(), 5);
    EXPECT_EQ(st->Height(), 4);
    EXPECT_EQ(st->Pixel(2, 2), 0xFF00FF00u);
}
