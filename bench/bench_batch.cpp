// One batch file in-process, whole and step by step, on one thread and on
// two at once (each thread with its own document, its loops kept on it, as
// `varnoti --batch --jobs 2` runs): a 4000x3000 JPEG read, stretched to
// 50 %, colour-adjusted, framed with a band of 20 pixels, watermarked
// (240 x 80, translucent, tiled) and written as JPEG quality 90. Compare
// items_per_second of /threads:1 and /threads:2 to see which step does not
// scale (the script bench_batch.sh times the whole program).

#include "document/BatchProcess.h"
#include "document/ImageDraw.h"
#include "document/Watermark.h"
#include "effects/Filters.h"
#include "effects/SerialLoops.h"
#include "gfx/ImageFiles.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <memory>
#include <random>

using namespace varnoti;

namespace {

constexpr int kRecipeW = 2000, kRecipeH = 1500;
// The colour adjustment and the band frame of the script's chain.
constexpr char kActions[] = ",4,11,20,10,0,30,0,0,0,0,0,,,1\n,2,1,20,65535,0,,,,,,,,,2\n";

// A noisy gradient, like the script's generated photos.
TBitmap32 Photo(int W, int H) {
    TBitmap32 b(W, H);
    std::mt19937 rng(7);
    for (int y = 0; y < H; ++y) {
        TColor32* line = b.ScanLine(y);
        for (int x = 0; x < W; ++x) {
            const int t = (x + y) * 255 / (W + H);
            const int n = static_cast<int>(rng() % 61) - 30;
            auto c = [&](int a, int z) { return static_cast<uint32_t>(std::clamp(a + (z - a) * t / 255 + n, 0, 255)); };
            line[x] = 0xFF000000u | c(0x20, 0xe0) << 16 | c(0x30, 0xb0) << 8 | c(0x60, 0x70);
        }
    }
    return b;
}

QString WatermarkFile() {
    const QString f = QDir::tempPath() + QStringLiteral("/varnoti_bench_batch_wm.png");
    QImage img(240, 80, QImage::Format_ARGB32);
    img.fill(QColor(32, 32, 140, 128));
    img.save(f);
    return f;
}

// The recipe document: white, the watermark tiled over it (as
// `--watermark-at tiled --watermark-opacity 255`).
std::unique_ptr<TImageDraw> RecipeDocument(const QString& Watermark) {
    TImageDrawSource s;
    s.W = kRecipeW;
    s.H = kRecipeH;
    s.C = clWhite;
    auto doc = std::make_unique<TImageDraw>(nullptr, s);
    if (!AddWatermark(*doc, Watermark, 1, 0, 10, 10, 50, 50, 0, 255, false, 0)) return nullptr;
    doc->InitBitmap();
    return doc;
}

struct TShared {
    QByteArray Jpeg;
    TBatchRecipe Recipe;
    TShared() {
        Jpeg = EncodeImage(Photo(4000, 3000), ifJpg, 92);
        auto doc = RecipeDocument(WatermarkFile());
        Recipe = BatchRecipeOf(*doc, nullptr, true);
        Recipe.Actions = ParseBatchActions(kActions);
    }
};

const TShared& Shared() {
    static const TShared s;
    return s;
}

// Each benchmark thread: a document of its own and its loops on itself.
struct TWorker {
    TSerialLoops Serial;
    TBatchOptions Options;
    std::unique_ptr<TBatchProcessor> Processor;
    std::unique_ptr<TImageDraw> Doc;
    TWorker() {
        Options.OutDir = QDir::tempPath().toLocal8Bit() + "/varnoti_bench_batch_out";
        QDir().mkpath(QString::fromLocal8Bit(Options.OutDir));
        Processor = std::make_unique<TBatchProcessor>(Shared().Recipe, Options);
        Doc = Processor->OpenDocument();
    }
};

void Count(benchmark::State& State) { State.SetItemsProcessed(State.iterations()); }

void BM_File(benchmark::State& State) {
    (void)Shared();
    TWorker w;
    const QByteArray in = QDir::tempPath().toLocal8Bit() + "/varnoti_bench_batch_in" +
                          QByteArray::number(State.thread_index()) + ".jpg";
    {
        QFile f(QString::fromLocal8Bit(in));
        if (!f.open(QIODevice::WriteOnly) || f.write(Shared().Jpeg) != Shared().Jpeg.size()) {
            State.SkipWithError("cannot write the input");
            return;
        }
    }
    const TBatchItem item{in, "out" + QByteArray::number(State.thread_index()) + ".jpg"};
    for (auto _ : State) {
        const TBatchResult r = w.Processor->ProcessOne(*w.Doc, item);
        if (!r.Ok) State.SkipWithError(r.Error.toStdString().c_str());
    }
    Count(State);
}

void BM_Decode(benchmark::State& State) {
    const TShared& s = Shared();
    TSerialLoops serial;
    for (auto _ : State) benchmark::DoNotOptimize(DecodeImageData(s.Jpeg).Bitmap.Width());
    Count(State);
}

void BM_Stretch50(benchmark::State& State) {
    static const TBitmap32 src = Photo(4000, 3000);
    TSerialLoops serial;
    for (auto _ : State) {
        TBitmap32 out;
        StretchBitmap(src, out, 1980, 1480);
        benchmark::DoNotOptimize(out.Width());
    }
    Count(State);
}

void BM_EncodeJpeg(benchmark::State& State) {
    static const TBitmap32 pic = Photo(kRecipeW, kRecipeH);
    TSerialLoops serial;
    for (auto _ : State) benchmark::DoNotOptimize(EncodeImage(pic, ifJpg, 90).size());
    Count(State);
}

#define THREADS_1_2 ->Unit(benchmark::kMillisecond)->UseRealTime()->Threads(1)->Threads(2)
BENCHMARK(BM_File) THREADS_1_2;
BENCHMARK(BM_Decode) THREADS_1_2;
BENCHMARK(BM_Stretch50) THREADS_1_2;
BENCHMARK(BM_EncodeJpeg) THREADS_1_2;

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
