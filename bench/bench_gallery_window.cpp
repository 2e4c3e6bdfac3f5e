// The gallery window with many pictures, timed as a user meets it (offscreen
// platform). Modes, for bench_gallery_window.sh:
//   --make DIR N MODE     a gallery folder DIR whose first category holds N
//                         generated pictures. MODE "mixed": JPEG pictures of
//                         mixed sizes (every 100th of 24 megapixels, the
//                         others 0.3 to 3 megapixels); MODE "small": small
//                         PNG pictures whose thumbnails are then put into
//                         the shared thumbnail cache (XDG_CACHE_HOME).
//   --open DIR [--scroll] opens the gallery window on DIR and prints
//                           window-ms       until the window is built
//                           scrollable-ms   until the category is loaded
//                                           and the scroll range spans
//                                           every picture of it
//                           first-screen-ms until every cell on the screen
//                                           has its thumbnail (or failed)
//                           all-ms          until every thumbnail is made
//                           longest-stall-ms  the longest time the event
//                                           loop did not run, building the
//                                           window included
//                           pictures, screen cells
//                           longest-stall-waiting-ms  of that stall, the time
//                                           the thread waited for a
//                                           processor while runnable
//                           held-thumb-kb, held-thumbs  the thumbnails the
//                                           window holds at the end
//                           peak-rss-kb     the process's peak memory
//                           scrolled-ms     with --scroll: until the view,
//                                           from the first screen on, has
//                                           been scrolled a page a tick
//                                           (5 ms) to the end and back
//                         With VARNOTI_STALL_LOG set, every event that
//                         kept the loop busy 20 ms or more is listed on
//                         standard error: its receiver, type, wall time and
//                         the thread's processor time and its time waiting
//                         for a processor while runnable (a wall time far
//                         above the processor time is waiting, not work),
//                         and what the thread was seen doing every few
//                         milliseconds after the first 20 (its system call
//                         and the kernel function it slept in).
#include "app/Language.h"
#include "gallery/GalleryCells.h"
#include "gallery/GalleryStore.h"
#include "gallery/ThumbCache.h"
#include "gallery/ui/GalleryPictureView.h"
#include "gallery/ui/ImageGalleryForm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <QEvent>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

using namespace varnoti;

namespace {

const QStringList kNames{"Mine", "Shots", "Photos", "Clips", "Other"};

QImage MakePicture(QSize Size, int Seed) {
    QImage img(Size, QImage::Format_RGB32);
    for (int y = 0; y < Size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < Size.width(); ++x)
            line[x] = qRgb((x * 255 / Size.width() + Seed * 31) & 255, (y * 255 / Size.height() + Seed * 17) & 255,
                           ((x ^ y) + Seed * 7) & 255);
    }
    return img;
}

QSize MixedSize(int I) {
    if (I % 100 == 99) return QSize(6000, 4000);
    static const QSize sizes[] = {{640, 480}, {1024, 768}, {1600, 1200}, {2048, 1536}, {800, 600}, {1920, 1080}};
    return sizes[I % 6];
}

int Make(const QString& Dir, int N, bool Mixed) {
    const QString src = Dir + QStringLiteral(".src/");
    QDir().mkpath(src);
    // The pictures first (in parallel), then the gallery adds them.
    std::vector<QString> files(static_cast<size_t>(N));
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    const int workers = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    for (int w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            for (int i = next++; i < N; i = next++) {
                const QString f = src + QStringLiteral("p%1.%2").arg(i, 5, 10, QChar(u'0')).arg(Mixed ? "jpg" : "png");
                // Small pictures share a few contents: the files are what counts.
                const QImage img = Mixed ? MakePicture(MixedSize(i), i) : MakePicture(QSize(96, 72), i % 64);
                img.save(f, Mixed ? "JPEG" : "PNG", Mixed ? 85 : -1);
                files[static_cast<size_t>(i)] = f;
            }
        });
    for (auto& t : pool) t.join();
    TGalleryStore store(Dir.endsWith(u'/') ? Dir : Dir + u'/', kNames);
    if (!store.Open()) return 1;
    const int row = store.Tree().Ordered().front();
    // Adding a picture saves the catalogue: a large category is made of
    // copies of the first few hundred rows and files.
    const int added = Mixed ? N : std::min(N, 200);
    for (int i = 0; i < added; ++i)
        if (store.CreateImageData(files[static_cast<size_t>(i)], row) < 0) return 1;
    if (added < N) {
        TDataTable* t = store.ImageDT(row);
        int id = store.Catalog().Props(kCatPropCounter)->Value();
        for (int i = added; i < N; ++i) {
            const TRow& from = *t->Items(i % added);
            TRow* r = t->AddItem(QString());
            r->CopyFrom(from);
            ++id;
            const QString stored = QStringLiteral("%1.png").arg(id);
            if (!QFile::copy(store.StoredPath(from), store.FilesDir() + stored)) return 1;
            r->Items(kPicId)->SetValue(id);
            r->Items(kPicFile)->SetText(stored);
            r->Items(kPicName)->SetText(QStringLiteral("p%1").arg(i));
        }
        store.Catalog().Props(kCatPropCounter)->SetValue(id);
    }
    store.Catalog().Props(kCatPropShown)->SetValue(row);
    store.Save();
    QDir(src).removeRecursively();
    if (!Mixed) {
        // Thumbnails cached as the gallery would have made them.
        TDataTable* t = store.ImageDT(row);
        std::vector<QString> stored;
        for (int i = 0; i < t->ItemCount(); ++i) stored.push_back(store.StoredPath(*t->Items(i)));
        next = 0;
        pool.clear();
        for (int w = 0; w < workers; ++w)
            pool.emplace_back([&] {
                for (int i = next++; i < static_cast<int>(stored.size()); i = next++)
                    CachedThumbnail(stored[static_cast<size_t>(i)], 120, 90);
            });
        for (auto& t : pool) t.join();
    }
    return 0;
}

double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Nanoseconds this thread has waited for a processor while runnable.
long long RunDelayNs() {
    FILE* f = std::fopen("/proc/thread-self/schedstat", "r");
    if (!f) return 0;
    long long run = 0, wait = 0;
    if (std::fscanf(f, "%lld %lld", &run, &wait) != 2) wait = 0;
    std::fclose(f);
    return wait;
}

// What the thread Tid is doing, from outside it: its system call (number
// and first argument; "running" when in none) and the kernel function it
// sleeps in.
std::string ThreadState(pid_t Tid) {
    const auto first = [](const std::string& Path) {
        FILE* f = std::fopen(Path.c_str(), "r");
        if (!f) return std::string();
        char buf[256] = {};
        const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        std::string s(buf, n);
        if (const size_t nl = s.find('\n'); nl != std::string::npos) s.resize(nl);
        return s;
    };
    const std::string base = "/proc/self/task/" + std::to_string(Tid) + '/';
    std::string call = first(base + "syscall");
    // "NR ARG1 ARG2 ...": the number and the first argument are enough.
    if (const size_t sp = call.find(' '); sp != std::string::npos)
        if (const size_t sp2 = call.find(' ', sp + 1); sp2 != std::string::npos) call.resize(sp2);
    return "syscall " + call + ", in " + first(base + "wchan");
}

// Times the outermost event deliveries of the user-interface thread. A
// watcher thread looks at what the thread does while an event has run for
// 20 ms or more, a few times per event, so that a long event that used no
// processor says what it waited for (a system call such as a read, a lock,
// or a page brought in from the disk).
class TTimedApp : public QApplication {
public:
    TTimedApp(int& argc, char** argv)
        : QApplication(argc, argv), FLog(qEnvironmentVariableIsSet("VARNOTI_STALL_LOG")), FTid(gettid()) {
        FClock.start();
        if (FLog) FWatcher = std::thread([this] { Watch(); });
    }
    ~TTimedApp() override {
        FStop = true;
        if (FWatcher.joinable()) FWatcher.join();
    }
    bool notify(QObject* Receiver, QEvent* Event) override {
        if (!FLog || FDepth > 0) return QApplication::notify(Receiver, Event);
        ++FDepth;
        const qint64 t0 = FClock.nsecsElapsed();
        {
            std::lock_guard<std::mutex> g(FSeenLock);
            FSeen.clear();
        }
        FEventStart = t0 + 1;
        const double c0 = ThreadCpuMs();
        const long long w0 = RunDelayNs();
        const int type = Event->type();
        const QString who = QString::fromLatin1(Receiver->metaObject()->className()) + u':' + Receiver->objectName();
        bool r = false;
        try {
            r = QApplication::notify(Receiver, Event);
        } catch (...) {
            FEventStart = 0;
            --FDepth;
            throw;
        }
        FEventStart = 0;
        --FDepth;
        const double wall = (FClock.nsecsElapsed() - t0) / 1e6;
        if (wall >= 20) {
            std::string seen;
            {
                std::lock_guard<std::mutex> g(FSeenLock);
                seen = FSeen;
            }
            std::fprintf(stderr, "stall at %lld ms: %.1f ms wall, %.1f ms cpu, %.1f ms waiting for a processor, "
                         "event %d to %s%s%s\n",
                         static_cast<long long>(t0 / 1000000), wall, ThreadCpuMs() - c0, (RunDelayNs() - w0) / 1e6,
                         type, qPrintable(who), seen.empty() ? "" : "; seen: ", seen.c_str());
        }
        return r;
    }

private:
    void Watch() {
        while (!FStop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            const qint64 start = FEventStart;
            if (start == 0) continue;
            const qint64 ms = (FClock.nsecsElapsed() - (start - 1)) / 1000000;
            if (ms < 20) continue;
            const std::string state = ThreadState(FTid);
            std::lock_guard<std::mutex> g(FSeenLock);
            if (FEventStart != start || FSeen.size() > 600) continue;
            FSeen += (FSeen.empty() ? "" : " | ") + std::to_string(ms) + " ms: " + state;
        }
    }

    bool FLog;
    pid_t FTid;
    int FDepth = 0;
    QElapsedTimer FClock;
    std::atomic<qint64> FEventStart{0};
    std::atomic<bool> FStop{false};
    std::mutex FSeenLock;
    std::string FSeen;
    std::thread FWatcher;
};

int Open(int argc, char** argv, const QString& Dir, bool Scroll) {
    TTimedApp app(argc, argv);
    LoadLangTable();
    TRow row6;
    row6.Init(QStringLiteral(",,120,0,0,-1,180"));

    // The event loop's pulse: the longest gap between two ticks.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    // Of the longest gap: how long the thread waited for a processor.
    long long lastDelay = RunDelayNs(), longestDelay = 0;
    QTimer pulse;
    pulse.setInterval(2);
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const long long delay = RunDelayNs();
        if (now - last > longest) {
            longest = now - last;
            longestDelay = delay - lastDelay;
        }
        last = now;
        lastDelay = delay;
    });
    pulse.start();

    qint64 windowMs = -1, scrollableMs = -1, firstMs = -1, allMs = -1, scrolledMs = Scroll ? -1 : 0;
    std::unique_ptr<TfrmImageGallery> form;
    TGalleryPictureView* view = nullptr;
    int pictures = 0, screenCells = 0;
    // Only what the window has loaded is looked at: asking for the shown
    // table would read it at once on this thread.
    const auto screenDone = [&] {
        // Every cell on the screen has its thumbnail or failed.
        TDataTable* t = form->LoadedTable();
        if (!t) return false;
        const int n = std::min(t->ItemCount(), screenCells);
        int ready = 0;
        for (int i = 0; i < n; ++i)
            if (!t->Items(i)->Items(kPicThumbWidth)->RawText().isEmpty() || t->Items(i)->Items(kPicNoThumb)->AsBool())
                ++ready;
        return ready >= n;
    };
    // A gallery window opens in a running editor: Qt's one-time costs (fonts,
    // style, the platform) are paid before, by a window on an empty gallery.
    {
        QTemporaryDir empty;
        TfrmImageGallery warm(empty.filePath(QStringLiteral("g/")), &row6, kNames);
        warm.show();
        QCoreApplication::processEvents();
    }
    QTimer::singleShot(0, [&] {
        // Built as the editor builds it: on the user-interface thread, within
        // one event.
        last = clock.elapsed();
        form = std::make_unique<TfrmImageGallery>(Dir.endsWith(u'/') ? Dir : Dir + u'/', &row6, kNames);
        form->resize(900, 620);
        form->show();
        windowMs = clock.elapsed();
        if (windowMs - last > longest) {
            longest = windowMs - last;
            longestDelay = RunDelayNs() - lastDelay;
        }
        last = windowMs;
        lastDelay = RunDelayNs();
        view = form->findChild<TGalleryPictureView*>(QStringLiteral("pnlImage"));
    });
    QTimer watch;
    int doneRows = 0;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!form || !view) return;
        const qint64 now = clock.elapsed();
        TDataTable* loaded = form->LoadedTable();
        if (!loaded) return;
        pictures = loaded->ItemCount();
        const int cols = std::max(1, view->Columns());
        const int step = view->verticalScrollBar()->pageStep();
        screenCells = (view->viewport()->height() / std::max(1, step) + 1) * cols;
        const QScrollBar* sb = view->verticalScrollBar();
        const int rows = (pictures + cols - 1) / cols;
        if (scrollableMs < 0 && sb->maximum() + view->viewport()->height() >= (rows - 1) * step)
            scrollableMs = now;
        if (firstMs < 0 && screenDone()) firstMs = now;
        // Counting every thumbnail at once walks the category and would
        // stall the loop it measures: a row, once it has its thumbnail made
        // (or failed), keeps its cells, so the rows are looked at a few
        // hundred per tick, from where the last tick stopped.
        for (int budget = 500; allMs < 0 && budget > 0 && doneRows < pictures; --budget) {
            const TRow& r = *loaded->Items(doneRows);
            if (r.Items(kPicThumbWidth)->RawText().isEmpty() && !r.Items(kPicNoThumb)->AsBool()) break;
            ++doneRows;
        }
        if (allMs < 0 && doneRows >= pictures) allMs = now;
        // Scrolling: a page further every tick from the first screen on,
        // down to the end and back to the top once.
        if (Scroll && scrolledMs < 0 && firstMs >= 0 && scrollableMs >= 0) {
            QScrollBar* bar = view->verticalScrollBar();
            static int direction = 1;
            bar->setValue(bar->value() + direction * bar->pageStep());
            if (direction > 0 && bar->value() >= bar->maximum()) direction = -1;
            else if (direction < 0 && bar->value() <= bar->minimum()) scrolledMs = now;
        }
        if ((firstMs >= 0 && allMs >= 0 && scrollableMs >= 0 && scrolledMs >= 0) || now > 600000) app.quit();
    });
    watch.start();
    app.exec();
    std::printf("window-ms %lld\nscrollable-ms %lld\nfirst-screen-ms %lld\nall-ms %lld\nlongest-stall-ms %lld\n"
                "pictures %d\nscreen-cells %d\n",
                static_cast<long long>(windowMs), static_cast<long long>(scrollableMs),
                static_cast<long long>(firstMs), static_cast<long long>(allMs), static_cast<long long>(longest),
                pictures, screenCells);
    if (Scroll) std::printf("scrolled-ms %lld\n", static_cast<long long>(scrolledMs));
    // Memory once every thumbnail was made: what the window holds of them,
    // and the process's peak.
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    std::printf("longest-stall-waiting-ms %lld\n", longestDelay / 1000000);
    std::printf("held-thumb-kb %lld\nheld-thumbs %d\npeak-rss-kb %ld\n",
                static_cast<long long>(form->Thumbs().HeldBytes() / 1024), form->Thumbs().HeldCount(), use.ru_maxrss);
    form.reset();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--make") == 0)
        return Make(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::strcmp(argv[4], "mixed") == 0);
    if ((argc == 3 || (argc == 4 && std::strcmp(argv[3], "--scroll") == 0)) && std::strcmp(argv[1], "--open") == 0) {
        int qtArgc = 1;
        return Open(qtArgc, argv, QString::fromLocal8Bit(argv[2]), argc == 4);
    }
    std::fprintf(stderr, "usage: %s --make DIR N mixed|small | --open DIR [--scroll]\n", argv[0]);
    return 2;
}
