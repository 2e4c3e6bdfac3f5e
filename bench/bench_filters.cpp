// Filter timings on one large picture. The picture is made (or read) once,
// outside the timed region; each iteration restores it untimed and times the
// filter alone. VARNOTI_BENCH_IMAGE names a picture file to use instead of the
// generated one; VARNOTI_BENCH_SIZE=WxH changes the generated size.

#include "effects/BlendModes.h"
#include "effects/ColorBalance.h"
#include "effects/Filters.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

using namespace varnoti;

namespace {

// A photograph-like picture: smooth colour fields with fine noise, opaque.
TBitmap32 Generate(int w, int h) {
    TBitmap32 b(w, h);
    std::mt19937 gen(12345);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < h; ++y) {
        TColor32* p = b.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) / w, fy = double(y) / h;
            const int r = int(128 + 100 * std::sin(fx * 9 + fy * 3)) + noise(gen);
            const int g = int(128 + 100 * std::sin(fy * 7 - fx * 2)) + noise(gen);
            const int bl = int(128 + 100 * std::cos((fx + fy) * 5)) + noise(gen);
            p[x] = Color32(uint8_t(std::clamp(r, 0, 255)), uint8_t(std::clamp(g, 0, 255)), uint8_t(std::clamp(bl, 0, 255)));
        }
    }
    return b;
}

const TBitmap32& Picture() {
    static const TBitmap32 pic = [] {
        if (const char* file = std::getenv("VARNOTI_BENCH_IMAGE")) {
            QImage img(QString::fromLocal8Bit(file));
            if (!img.isNull()) return TBitmap32::FromImage(img);
            std::fprintf(stderr, "cannot read %s, generating\n", file);
        }
        int w = 6000, h = 4000;
        if (const char* size = std::getenv("VARNOTI_BENCH_SIZE")) std::sscanf(size, "%dx%d", &w, &h);
        return Generate(w, h);
    }();
    return pic;
}

// CPU time of the whole process (every thread), in milliseconds.
double ProcessCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Besides wall time, the counter cpu_ms gives the CPU time of all threads per
// call: on a shared machine it varies far less than the wall time.
template <class Fn> void Run(benchmark::State& state, Fn fn) {
    const TBitmap32& src = Picture();
    TBitmap32 work = src;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(src.Bits(), src.Bits() + int64_t(src.Width()) * src.Height(), work.Bits());
        state.ResumeTiming();
        const double t0 = ProcessCpuMs();
        fn(work);
        cpu += ProcessCpuMs() - t0;
        benchmark::DoNotOptimize(work.Bits());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(src.Width()) * src.Height());
    state.counters["cpu_ms"] = benchmark::Counter(cpu / std::max<double>(1, double(state.iterations())));
}

void BM_ExpBlur(benchmark::State& s) { Run(s, [&](TBitmap32& b) { ExpBlur(b, int(s.range(0))); }); }
void BM_Soften(benchmark::State& s) { Run(s, [&](TBitmap32& b) { Soften(b, int(s.range(0))); }); }
void BM_Denoise(benchmark::State& s) { Run(s, [&](TBitmap32& b) { Denoise(b, int(s.range(0)), 20); }); }
void BM_Sharpen(benchmark::State& s) { Run(s, [](TBitmap32& b) { Sharpen(b, 0); }); }
void BM_HueSaturation(benchmark::State& s) { Run(s, [](TBitmap32& b) { AdjustHueSaturation(b, 72, 30); }); }
void BM_Saturation(benchmark::State& s) { Run(s, [](TBitmap32& b) { AdjustSaturation(b, 30); }); }
void BM_Lightness(benchmark::State& s) { Run(s, [](TBitmap32& b) { AdjustLightness(b, 20); }); }
void BM_Contrast(benchmark::State& s) { Run(s, [](TBitmap32& b) { AdjustContrast(b, 40); }); }
void BM_Brightness(benchmark::State& s) { Run(s, [](TBitmap32& b) { AdjustBrightness(b, 20); }); }
void BM_ColorBalance(benchmark::State& s) {
    TColorBalance cb;
    cb.SetCyanRed(30);
    cb.SetYellowBlue(-20);
    cb.SetPreserveLuminosity(s.range(0) != 0);
    Run(s, [&](TBitmap32& b) { cb.Execute(b); });
}
void BM_BlendColorLayer(benchmark::State& s) {
    Run(s, [&](TBitmap32& b) { BlendColorLayer(b, 0x80E08040u, int(s.range(0)), 255); });
}
void BM_BlendLayer(benchmark::State& s) {
    static const TBitmap32 layer = [] {
        TBitmap32 l = Picture();
        Invert(l);
        return l;
    }();
    Run(s, [&](TBitmap32& b) { BlendLayer(b, layer, int(s.range(0)), 200); });
}

} // namespace

BENCHMARK(BM_ExpBlur)->Arg(3)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Soften)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Denoise)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sharpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueSaturation)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Saturation)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Lightness)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Contrast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Brightness)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColorBalance)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlendColorLayer)->Arg(bmMultiply)->Arg(bmHue)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlendLayer)->Arg(bmNormal)->Arg(bmScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// "--write-picture FILE" saves the generated picture (for the side-by-side
// script, so the other tools work on the very same pixels) and ends.
int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--write-picture") {
        const TBitmap32& pic = Picture();
        return pic.View().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
