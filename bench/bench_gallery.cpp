// Gallery thumbnails: the scaled read of one picture and a cache hit as
// Google benchmarks, and two timed modes for bench_gallery.sh:
//   --write-pictures DIR N   N generated JPEG pictures (VARNOTI_BENCH_SIZE)
//   --thumbs DIR SIZE        thumbnails of every picture of DIR at SIZE
//                            pixels a side, into the shared cache, on as many
//                            threads as the gallery uses; prints the ms
//   --first-screen DIR N     time until the first N thumbnails of DIR are
//                            delivered by the gallery's workers; prints the ms
#include "gallery/MakeThumbThread.h"
#include "gallery/ThumbCache.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

using namespace varnoti;

namespace {

// Reads VARNOTI_BENCH_SIZE as "WxH": for "800x600" the 'x' is at 3, giving 800 by 600. With no
// variable, no 'x', or an 'x' in first place, the size is 2400 by 1600.
QSize BenchSize() {
    const QByteArray s = qgetenv("VARNOTI_BENCH_SIZE");
    const int x = s.indexOf('x');
    if (x > 0) return QSize(s.left(x).toInt(), s.mid(x + 1).toInt());
    return QSize(2400, 1600);
}

// Red rises across the width, green down the height and blue follows x XOR y. The seed shifts all
// three so each picture differs: with seed 1, red at x = 0 is 31.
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

// Full paths of the .jpg files directly in Dir, sorted by name.
QStringList Pictures(const QString& Dir) {
    QStringList out;
    for (const QString& n : QDir(Dir).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        out << QDir(Dir).filePath(n);
    return out;
}

// The thread count is held between 2 and 4: 8 cores give 4, a single core gives 2.
int Workers() {
    return std::clamp(QThread::idealThreadCount(), 2, 4);
}

// Files are named p0000.jpg, p0001.jpg and so on, so name order matches index order up to 9999.
// The first failed save stops the run with 1.
int WritePictures(const QString& Dir, int N) {
    QDir().mkpath(Dir);
    for (int i = 0; i < N; ++i)
        if (!MakePicture(BenchSize(), i).save(QDir(Dir).filePath(QStringLiteral("p%1.jpg").arg(i, 4, 10, QChar(u'0'))), "JPEG", 90))
            return 1;
    return 0;
}

// Each thread takes the next unclaimed index from the shared counter, so each file is handled
// exactly once. The time covers every thread to the last join. A null thumbnail counts as a
// failure and makes the exit code 1.
int Thumbs(const QString& Dir, int Size) {
    const QStringList files = Pictures(Dir);
    std::atomic<int> next{0};
    std::atomic<int> failed{0};
    QElapsedTimer t;
    t.start();
    std::vector<std::thread> pool;
    for (int w = 0; w < Workers(); ++w)
        pool.emplace_back([&] {
            for (int i = next++; i < files.size(); i = next++)
                if (CachedThumbnail(files[i], Size, Size).Image.isNull()) ++failed;
        });
    for (auto& th : pool) th.join();
    std::printf("%lld\n", static_cast<long long>(t.elapsed()));
    return failed == 0 ? 0 : 1;
}

// Workers run under a QCoreApplication event loop, with owner as their context. The ms are printed
// when the N-th thumbnail is delivered.
int FirstScreen(int argc, char** argv, const QString& Dir, int N) {
    QCoreApplication app(argc, argv);
    const QStringList files = Pictures(Dir);
    QObject owner;
    int next = 0;
    int done = 0;
    const int want = std::min<int>(N, files.size());
    QElapsedTimer t;
    t.start();
    std::vector<std::unique_ptr<TMakeThumbThread>> workers;
    for (int w = 0; w < Workers(); ++w) {
        auto m = std::make_unique<TMakeThumbThread>();
        m->SetContext(&owner);
        m->FGetThumbInfo = [&](TThumbInfo& Info) {
            // OK turns false once every file has been handed out.
            Info.OK = next < files.size();
            if (!Info.OK) return;
            Info.ThumbType = 1;
            Info.ThumbSubType = kThumbSubTypeFile;
            Info.FileName = files[next++];
            Info.ThumbWidth = 120;
            Info.ThumbHeight = 90;
        };
        m->FSetThumbInfo = [&](int, int, std::unique_ptr<TBitmap32>, const TThumbInfo&) {
            if (++done == want) {
                std::printf("%lld\n", static_cast<long long>(t.elapsed()));
                app.quit();
            }
        };
        m->Start();
        m->Wake();
        workers.push_back(std::move(m));
    }
    // With no pictures or N of 0, done could never reach want, so the loop is skipped and nothing
    // is printed.
    if (want > 0) app.exec();
    for (auto& w : workers) w->Stop();
    return 0;
}

// The JPEG is written once, untimed; each iteration times only the scaled read with 256.
void BM_ScaledRead(benchmark::State& State) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.jpg"));
    MakePicture(BenchSize(), 1).save(file, "JPEG", 90);
    for (auto _ : State) {
        QSize s;
        QString err;
        benchmark::DoNotOptimize(ReadScaledImage(file, 256, &s, &err));
    }
}
BENCHMARK(BM_ScaledRead)->Unit(benchmark::kMillisecond);

void BM_CacheHit(benchmark::State& State) {
    QTemporaryDir dir;
    // The cache is pointed into the temporary directory, so the run starts empty and leaves no
    // files behind.
    qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toUtf8());
    const QString file = dir.filePath(QStringLiteral("p.jpg"));
    MakePicture(BenchSize(), 2).save(file, "JPEG", 90);
    // This first call makes the thumbnail, so every timed call is a cache hit.
    CachedThumbnail(file, 120, 90);
    for (auto _ : State) benchmark::DoNotOptimize(CachedThumbnail(file, 120, 90));
}
BENCHMARK(BM_CacheHit)->Unit(benchmark::kMicrosecond);

} // namespace

// A mode needs exactly three arguments after the program name; any other command line runs the
// Google benchmarks. std::atoi turns a non-numeric count into 0.
int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--write-pictures") == 0) return WritePictures(argv[2], std::atoi(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "--thumbs") == 0) return Thumbs(argv[2], std::atoi(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "--first-screen") == 0)
        return FirstScreen(argc, argv, argv[2], std::atoi(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
