// Saving a large picture with its project file from the window: the files
// are written on a worker while the window's event loop keeps running, the
// status bar shows the busy indicator for a slow save, a second save during
// the first is refused without mixing, closing waits, and a failing save
// leaves the old files and the document as they were.

#include "EditorWindowTest.h"

#include "app/CanvasCommands.h"
#include "app/EffectCommands.h"
#include "app/Language.h"
#include "app/LongWork.h"
#include "base/Errors.h"
#include "document/SaveJob.h"
#include "gfx/AtomicFiles.h"
#include "objects/ImageRectangle.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace varnoti;

namespace {

std::unique_ptr<TImgRectangle> Box(TImageDraw& d, int id, QRect r, TColor Fill) {
    auto s = std::make_unique<TImgRectangle>(&d, id);
    s->SetShadowMode(-1);
    s->SetReflectMode(-1);
    s->SetGradientMode(-1);
    s->SetOpacity(255);
    s->SetFillColor(Fill);
    s->SetIsFill(true);
    s->SetSRect(r);
    s->CalcCenterPoint();
    s->InitPoints(false);
    s->CalcPoints(true);
    s->SetCreating(false);
    return s;
}

QByteArray FileBytes(const QString& Name) {
    QFile f(Name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A writer that holds the save on its worker until the test lets it go.
struct TGate {
    std::atomic<bool> Entered{false};
    std::atomic<bool> Open{false};
    std::atomic<int> Calls{0};
    void Wait() {
        Entered = true;
        ++Calls;
        while (!Open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

class WindowLongSave : public TEditorWindowTest {
protected:
    // 12 megapixels with one rectangle object, changed since opened.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenEditor(4000, 3000, 0xFF336699u));
        Doc()->AddShapeRow(Box(*Doc(), 1, QRect(100, 200, 300, 150), 0x00FF00));
        Doc()->Draw();
        Doc()->SetChanged(true);
        Doc()->SaveUndo();
        ASSERT_TRUE(W->Commands()->HasUnsavedChanges());
    }

    // Runs Fn on the UI thread (from a timer) once the indicator is shown;
    // a safety release after a long time keeps a broken build from hanging.
    void WhenIndicatorShows(const std::function<void()>& Fn, TGate& Gate) {
        auto* poll = new QTimer(W.get());
        poll->setInterval(5);
        auto* elapsed = new int(0);
        QObject::connect(poll, &QTimer::timeout, W.get(), [this, poll, elapsed, Fn, &Gate] {
            ++*elapsed;
            if (LongWorkIndicatorVisible(W.get())) {
                poll->stop();
                Fn();
            } else if (*elapsed > 12000) { // about a minute: give up
                poll->stop();
                Gate.Open = true;
            }
        });
        QObject::connect(poll, &QObject::destroyed, [elapsed] { delete elapsed; });
        poll->start();
    }
};

// The whole flow of a slow save: the UI thread's timers keep firing, the
// indicator (text, bar, busy cursor) shows until the save ends, a second
// save asked for meanwhile is refused and writes nothing, and afterwards
// the picture and the project on disk are complete and the document is
// marked saved.
TEST_F(WindowLongSave, ASlowSaveKeepsTheWindowAliveAndWritesCompleteFiles) {
    TGate gate;
    W->Commands()->WriteFiles = [&gate](const std::vector<std::pair<QString, QByteArray>>& Files) {
        gate.Wait();
        WriteFilesTogether(Files);
    };
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start();

    bool secondSave = true, secondSaveAs = true, savingSeen = false, cursorSeen = false, panelInBar = false;
    QString barText;
    int barMax = -1;
    int ticksAtIndicator = -1;
    const QString other = Home.Path("other.png");
    WhenIndicatorShows(
        [&] {
            ticksAtIndicator = ticks;
            savingSeen = W->Commands()->Saving();
            cursorSeen = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
            if (auto* l = W->statusBar()->findChild<QLabel*>(QString::fromLatin1(kLongWorkTextName))) barText = l->text();
            if (auto* b = W->statusBar()->findChild<QProgressBar*>(QString::fromLatin1(kLongWorkBarName)))
                barMax = b->maximum();
            // Inside the status bar, painted with the rest of it.
            if (QWidget* panel = W->statusBar()->findChild<QWidget*>(QString::fromLatin1(kLongWorkPanelName)))
                panelInBar = panel->width() > 0 && W->statusBar()->rect().contains(panel->geometry());
            const QImage shot = W->statusBar()->grab().toImage();
            const QString out = qEnvironmentVariable("VARNOTI_SCREENSHOT_DIR");
            if (!out.isEmpty()) {
                shot.save(out + QStringLiteral("/status_saving.png"));
                W->grab().toImage().save(out + QStringLiteral("/window_saving.png"));
            }
            secondSave = W->Commands()->Save();
            secondSaveAs = W->Commands()->SaveAs(other);
            gate.Open = true;
        },
        gate);

    const int before = ticks;
    ASSERT_TRUE(W->Commands()->Save()) << W->Commands()->LastError.toStdString();
    ticker.stop();

    EXPECT_GE(ticksAtIndicator, 0) << "the indicator never showed";
    // The event loop ran while the writer was held: the ticker fired.
    EXPECT_GT(ticksAtIndicator, before);
    EXPECT_TRUE(savingSeen);
    EXPECT_TRUE(cursorSeen);
    EXPECT_TRUE(panelInBar);
    // The language table's text of the interface's language.
    EXPECT_FALSE(barText.isEmpty());
    EXPECT_EQ(barText, LangText(1, kTextSaving));
    EXPECT_EQ(barMax, 0); // no progress reported: a bar without an end
    EXPECT_FALSE(secondSave);
    EXPECT_FALSE(secondSaveAs);
    EXPECT_EQ(gate.Calls.load(), 1);
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_FALSE(QFile::exists(other + ".vtda"));

    // Everything of the save is gone from the window again.
    EXPECT_FALSE(LongWorkIndicatorVisible(W.get()));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(W->Commands()->Saving());
    EXPECT_FALSE(Doc()->Changed());
    EXPECT_FALSE(W->Commands()->HasUnsavedChanges());

    // The picture is the composed document, the project has the object.
    const TBitmap32 written = DecodeImageFile(Picture).Bitmap;
    ASSERT_EQ(written.Width(), 4000);
    ASSERT_EQ(written.Height(), 3000);
    EXPECT_EQ(written.Pixel(150, 250), 0xFF00FF00u);
    EXPECT_EQ(written.Pixel(50, 50), 0xFF336699u);
    EXPECT_TRUE(written == *Doc()->FBitmap);
    TImageDrawSource s;
    s.ImageFile = Picture;
    TImageDraw reread(nullptr, s);
    ASSERT_EQ(reread.ShapeRowCount(), 1);
    EXPECT_EQ(reread.ShapeAt(0)->SRect(), Doc()->ShapeAt(0)->SRect());
    EXPECT_EQ(reread.FSrcBmp.Pixel(150, 250), 0xFF336699u); // the object stays an object
    // No temporary files are left beside the targets.
    const QStringList left = QDir(Home.Path()).entryList(QStringList{QStringLiteral("pic.png*")}, QDir::Files);
    EXPECT_EQ(left, (QStringList{QStringLiteral("pic.png"), QStringLiteral("pic.png.vtda")}));
}

// The files hold the document as it was when the save began, whatever the
// document does while they are written.
TEST_F(WindowLongSave, TheSaveWritesTheDocumentAsItWasWhenItBegan) {
    const QRect box = Doc()->ShapeAt(0)->SRect();
    std::unique_ptr<TSaveJob> job = PrepareSaveJob(*Doc());
    // Edits after the snapshot: the background, the object and the view.
    Doc()->FSrcBmp.FillRect(0, 0, 50, 50, 0xFFFF0000u);
    Doc()->ShapeAt(0)->SetSRect(QRect(1000, 1000, 20, 20));
    Doc()->ShapesToRows();
    Doc()->Draw();
    ASSERT_EQ(Doc()->FBitmap->Pixel(10, 10), 0xFFFF0000u);
    RunSaveJob(*job);
    const TBitmap32 written = DecodeImageFile(Picture).Bitmap;
    EXPECT_EQ(written.Pixel(10, 10), 0xFF336699u);
    EXPECT_EQ(written.Pixel(150, 250), 0xFF00FF00u);
    EXPECT_EQ(written.Pixel(1005, 1005), 0xFF336699u);
    TImageDrawSource s;
    s.ImageFile = Picture;
    TImageDraw reread(nullptr, s);
    ASSERT_EQ(reread.ShapeRowCount(), 1);
    EXPECT_EQ(reread.ShapeAt(0)->SRect(), box);
    EXPECT_EQ(reread.FSrcBmp.Pixel(10, 10), 0xFF336699u);
    // Until FinishSaveJob the document is still changed.
    EXPECT_TRUE(Doc()->Changed());
    FinishSaveJob(*Doc(), *job);
    EXPECT_FALSE(Doc()->Changed());
}

// Closing the window while a save runs waits for the save: the window stays
// until the files are complete, then closes.
TEST_F(WindowLongSave, ClosingDuringASaveWaitsForIt) {
    TGate gate;
    W->Commands()->WriteFiles = [&gate](const std::vector<std::pair<QString, QByteArray>>& Files) {
        gate.Wait();
        WriteFilesTogether(Files);
    };
    bool visibleAfterClose = false;
    WhenIndicatorShows(
        [&] {
            W->close();
            visibleAfterClose = W->isVisible();
            gate.Open = true;
        },
        gate);
    ASSERT_TRUE(W->Commands()->Save());
    EXPECT_TRUE(visibleAfterClose);
    // The close asked for comes once the save has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !W->isVisible(); }, 30000));
    TImageDrawSource s;
    s.ImageFile = Picture;
    TImageDraw reread(nullptr, s);
    EXPECT_EQ(reread.ShapeRowCount(), 1);
}

// A save that cannot be written reports why, as a direct write would, and
// leaves the files on disk, the document's name and its changed flag as
// they were: into a folder nobody may write to, over a project path taken by
// a folder, and a writer that fails after part of the bytes.
TEST_F(WindowLongSave, AFailingSaveReportsItAndKeepsTheOldFiles) {
    ASSERT_TRUE(W->Commands()->Save());
    Doc()->FSrcBmp.FillRect(0, 0, 10, 10, 0xFFFF0000u);
    Doc()->Draw();
    Doc()->SetChanged(true);
    const QByteArray oldPicture = FileBytes(Picture), oldProject = FileBytes(Picture + ".vtda");
    ASSERT_FALSE(oldPicture.isEmpty());
    ASSERT_FALSE(oldProject.isEmpty());
    const QString title = W->windowTitle();

    struct TCase {
        const char* Name;
        std::function<bool()> Save;
        std::function<void()> Undo;
        QString Expected;
    };
    const QString unwritable = QStringLiteral("/proc/varnoti-save.png");
    const std::vector<TCase> cases = {
        {"unwritable folder", [&] { return W->Commands()->SaveAs(unwritable); }, [] {},
         QStringLiteral("Cannot write \"%1\"").arg(unwritable)},
        {"project path is a folder",
         [&] {
             EXPECT_TRUE(QFile::remove(Picture + ".vtda"));
             EXPECT_TRUE(QDir().mkdir(Picture + ".vtda"));
             return W->Commands()->Save();
         },
         [&] {
             QDir().rmdir(Picture + ".vtda");
             QFile f(Picture + ".vtda");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(oldProject);
         },
         QStringLiteral("Cannot write \"%1.vtda\": it is not a regular file").arg(Picture)},
        {"writer fails",
         [&] {
             W->Commands()->WriteFiles = [](const std::vector<std::pair<QString, QByteArray>>& Files) {
                 throw EFileError(QStringLiteral("Cannot write \"%1\": No space left on device").arg(Files[0].first));
             };
             return W->Commands()->Save();
         },
         [&] { W->Commands()->WriteFiles = nullptr; },
         QStringLiteral("Cannot write \"%1\": No space left on device").arg(Picture)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        W->Commands()->LastError.clear();
        EXPECT_FALSE(c.Save());
        EXPECT_TRUE(W->Commands()->LastError.startsWith(c.Expected)) << W->Commands()->LastError.toStdString();
        c.Undo();
        EXPECT_EQ(FileBytes(Picture), oldPicture);
        EXPECT_EQ(FileBytes(Picture + ".vtda"), oldProject);
        EXPECT_EQ(Doc()->FFileName, Picture);
        EXPECT_TRUE(Doc()->Changed());
        EXPECT_EQ(W->windowTitle(), title);
        EXPECT_FALSE(LongWorkIndicatorVisible(W.get()));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_FALSE(QFile::exists(unwritable));
    // And a save that works afterwards writes the change.
    ASSERT_TRUE(W->Commands()->Save());
    EXPECT_EQ(DecodeImageFile(Picture).Bitmap.Pixel(5, 5), 0xFFFF0000u);
}

// Long work on the UI thread's behalf: a report of progress turns the bar
// into one with an end; an exception of the work is raised to the caller;
// a long work asked for inside another runs at once, in order.
TEST_F(WindowLongSave, LongWorkReportsProgressAndRaisesTheWorksError) {
    std::atomic<bool> open{false};
    int value = -1, maximum = -1;
    auto* poll = new QTimer(W.get());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, W.get(), [&, poll] {
        auto* b = W->statusBar()->findChild<QProgressBar*>(QString::fromLatin1(kLongWorkBarName));
        if (LongWorkIndicatorVisible(W.get()) && b && b->maximum() == 100) {
            value = b->value();
            maximum = b->maximum();
            poll->stop();
            open = true;
        }
    });
    poll->start();
    std::vector<int> order;
    RunLongWork(W.get(), QStringLiteral("Working"), [&](TLongWorkProgress& P) {
        P.Set(40);
        for (int i = 0; i < 60000 && !open; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        order.push_back(1);
    });
    EXPECT_EQ(maximum, 100);
    EXPECT_EQ(value, 40);
    EXPECT_FALSE(LongWorkIndicatorVisible(W.get()));

    EXPECT_THROW(RunLongWork(W.get(), QStringLiteral("Working"), [] { throw EFileError(QStringLiteral("boom")); }),
                 EFileError);
    EXPECT_FALSE(LongWorkRunning());

    RunLongWork(W.get(), QStringLiteral("Outer"), [&] {
        order.push_back(2);
    });
    bool innerRanInline = false;
    QTimer::singleShot(0, W.get(), [&] {
        RunLongWork(W.get(), QStringLiteral("Inner"), [&] { order.push_back(3); });
        innerRanInline = true;
    });
    std::atomic<bool> release{false};
    QTimer::singleShot(20, W.get(), [&] { release = true; });
    RunLongWork(W.get(), QStringLiteral("Outer"), [&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        order.push_back(4);
    });
    EXPECT_TRUE(innerRanInline);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    bool called = false;
    WhenLongWorkDone(W.get(), [&] { called = true; });
    EXPECT_TRUE(called);
}

} // namespace

namespace {

// Operations whose pixel work runs on a worker give what they gave on the
// window's thread, as one undo step.
class WindowWorkerOperations : public TEditorWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenEditor(64, 48, 0xFF000000u));
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                Doc()->FSrcBmp.SetPixel(x, y, 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | uint32_t(x ^ y));
        Doc()->FSrcBmpChanged = true;
        Doc()->InitBitmap();
        Doc()->Draw();
        Doc()->SetChanged(true);
        Doc()->SaveUndo();
        Original = Doc()->FSrcBmp;
        Original.MakeUnique();
    }
    TBitmap32 Original;
};

TEST_F(WindowWorkerOperations, AOneClickEffectGivesItsResultAsOneUndoStep) {
    auto* effects = W->findChild<TEffectCommands*>();
    ASSERT_NE(effects, nullptr);
    ASSERT_TRUE(effects->ApplyAtOnce(emInvert));
    EXPECT_FALSE(LongWorkRunning());
    for (const QPoint p : {QPoint(0, 0), QPoint(63, 47), QPoint(17, 30)}) {
        const TColor32 o = Original.Pixel(p.x(), p.y());
        EXPECT_EQ(Doc()->FSrcBmp.Pixel(p.x(), p.y()), (o & 0xFF000000u) | (~o & 0x00FFFFFFu));
    }
    // Shown: the composed picture follows.
    EXPECT_EQ(Doc()->FBitmap->Pixel(17, 30), Doc()->FSrcBmp.Pixel(17, 30));
    W->Commands()->Undo();
    EXPECT_TRUE(Doc()->FSrcBmp == Original);
}

TEST_F(WindowWorkerOperations, QuarterTurnsAndResizingGiveTheirPicturesAsOneUndoStepEach) {
    RotateCommand(*Doc(), 1);
    EXPECT_EQ(Doc()->FSrcBmp.Width(), 48);
    EXPECT_EQ(Doc()->FSrcBmp.Height(), 64);
    EXPECT_FALSE(Doc()->FSrcBmp == Original);
    const TColor32 corner = Doc()->FSrcBmp.Pixel(0, 0);
    // Turned right: the bottom-left corner comes to the top left.
    EXPECT_EQ(corner, Original.Pixel(0, 47));
    for (int i = 0; i < 3; ++i) RotateCommand(*Doc(), 1);
    EXPECT_TRUE(Doc()->FSrcBmp == Original);
    ASSERT_TRUE(ApplyImageSize(*Doc(), 32, 24));
    EXPECT_EQ(Doc()->FSrcBmp.Width(), 32);
    EXPECT_EQ(Doc()->FBitmap->Width(), 32);
    W->Commands()->Undo();
    EXPECT_TRUE(Doc()->FSrcBmp == Original);
    W->Commands()->Undo();
    EXPECT_EQ(Doc()->FSrcBmp.Width(), 48);
}

} // namespace
