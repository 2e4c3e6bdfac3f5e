// Picture files: decoding and encoding a 24-megapixel photo-like picture as
// PNG (our encoder; also on one thread and through Qt's writer for
// comparison) and JPEG (through Qt's codecs), and as a 32-bit BMP through our
// own codec (the form project files keep their layers in).
#include "gfx/BmpCodec.h"
#include "gfx/ImageFiles.h"
#include "gfx/PngWriter.h"

#include <QBuffer>
#include <QImageWriter>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace varnoti;

namespace {

constexpr int kW = 6000, kH = 4000; // 24 megapixels

// Smooth gradients with fine texture: compresses like a photograph rather
// than like a flat test card.
const TBitmap32& Picture() {
    static const TBitmap32 b = [] {
        TBitmap32 p(kW, kH);
        uint32_t seed = 12345;
        for (int y = 0; y < kH; ++y) {
            TColor32* row = p.ScanLine(y);
            for (int x = 0; x < kW; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int noise = int(seed >> 29); // 0..7
                row[x] = Color32(uint8_t((x * 255 / kW + noise) & 0xFF), uint8_t((y * 255 / kH + noise) & 0xFF),
                                 uint8_t(((x + y) / 40 + noise) & 0xFF));
            }
        }
        return p;
    }();
    return b;
}

void Pixels(benchmark::State& state) {
    state.counters["Mpx/s"] =
        benchmark::Counter(double(kW) * kH / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_EncodePng24MP(benchmark::State& state) {
    const bool alpha = state.range(0) != 0;
    int64_t size = 0;
    for (auto _ : state) size = EncodeImage(Picture(), ifPng, alpha ? 1 : 0).size();
    state.counters["MB"] = double(size) / 1e6;
    Pixels(state);
}

// Our encoder with a given number of threads (0: all cores).
void BM_EncodePngThreads24MP(benchmark::State& state) {
    TPngWriteOptions o;
    o.Threads = int(state.range(0));
    int64_t size = 0;
    for (auto _ : state) size = EncodePng(Picture(), o).size();
    state.counters["MB"] = double(size) / 1e6;
    Pixels(state);
}

// The platform's PNG writer at its default level, as the editor used before.
void BM_EncodePngQt24MP(benchmark::State& state) {
    int64_t size = 0;
    for (auto _ : state) {
        QByteArray out;
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        QImageWriter(&buf, "png").write(Picture().View().convertToFormat(QImage::Format_RGB888));
        size = out.size();
    }
    state.counters["MB"] = double(size) / 1e6;
    Pixels(state);
}

void BM_DecodePng24MP(benchmark::State& state) {
    const QByteArray data = EncodeImage(Picture(), ifPng, 0);
    for (auto _ : state) benchmark::DoNotOptimize(DecodeImageData(data).Bitmap.Bits());
    Pixels(state);
}

void BM_EncodeJpeg24MP(benchmark::State& state) {
    const int quality = int(state.range(0));
    int64_t size = 0;
    for (auto _ : state) size = EncodeImage(Picture(), ifJpg, quality).size();
    state.counters["MB"] = double(size) / 1e6;
    Pixels(state);
}

void BM_DecodeJpeg24MP(benchmark::State& state) {
    const QByteArray data = EncodeImage(Picture(), ifJpg, 90);
    for (auto _ : state) benchmark::DoNotOptimize(DecodeImageData(data).Bitmap.Bits());
    Pixels(state);
}

void BM_EncodeBmp32_24MP(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(EncodeBmp(Picture(), 32).constData());
    Pixels(state);
}

void BM_DecodeBmp32_24MP(benchmark::State& state) {
    const QByteArray data = EncodeBmp(Picture(), 32);
    for (auto _ : state) benchmark::DoNotOptimize(DecodeBmp(data).Bits());
    Pixels(state);
}

} // namespace

BENCHMARK(BM_EncodePng24MP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_EncodePngThreads24MP)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EncodePngQt24MP)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_DecodePng24MP)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EncodeJpeg24MP)->Arg(90)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeJpeg24MP)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EncodeBmp32_24MP)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DecodeBmp32_24MP)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // Qt finds its image plugins through the application
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
