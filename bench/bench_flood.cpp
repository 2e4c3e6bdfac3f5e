// Flood fill timings on one large drawing-like picture: a white ground with
// black rings, discs and strokes scattered over it, so that a fill from the
// corner (0, 0) reaches most of the picture and has to go around every
// shape.
// VARNOTI_BENCH_SIZE=WxH changes the size (6000x4000, 24 megapixels, by
// default). "--write-picture FILE" saves the picture (for the side-by-side
// script) and ends.

#include "effects/FloodFill.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

using namespace varnoti;

namespace {

constexpr TColor32 kGround = 0xFFFFFFFFu;
constexpr TColor32 kInk = 0xFF000000u;

void Disc(TBitmap32& b, int cx, int cy, int r, int inner) {
    for (int y = std::max(0, cy - r); y <= std::min(b.Height() - 1, cy + r); ++y) {
        TColor32* line = b.ScanLine(y);
        for (int x = std::max(0, cx - r); x <= std::min(b.Width() - 1, cx + r); ++x) {
            const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 <= r * r && d2 >= inner * inner) line[x] = kInk;
        }
    }
}

TBitmap32 Generate(int w, int h) {
    TBitmap32 b(w, h, kGround);
    std::mt19937 gen(2026);
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
    const int shapes = std::max(1, w * h / 40000);
    for (int i = 0; i < shapes; ++i) {
        // Kept off the top-left corner, where the fills start.
        const int cx = uni(80, w - 1), cy = uni(80, h - 1), r = uni(8, 60);
        switch (i % 3) {
        case 0: Disc(b, cx, cy, r, r - 3); break; // ring: its inside is another region
        case 1: Disc(b, cx, cy, r / 2, 0); break;  // disc
        default: {                                 // a slanted stroke, 2 pixels wide
            const int len = uni(40, 400), dy = uni(-len, len);
            for (int t = 0; t <= len; ++t) {
                const int x = cx + t, y = cy + dy * t / len;
                if (x >= 0 && x + 1 < w && y >= 0 && y < h) b.ScanLine(y)[x] = b.ScanLine(y)[x + 1] = kInk;
            }
        }
        }
    }
    // One white pixel walled in by black at (20, 20): a fill there reaches
    // that pixel alone (the peers' start-up cost is measured with it).
    for (int y = 19; y <= 21; ++y)
        for (int x = 19; x <= 21; ++x) b.ScanLine(y)[x] = x == 20 && y == 20 ? kGround : kInk;
    return b;
}

TBitmap32& Picture() {
    static TBitmap32 pic = [] {
        int w = 6000, h = 4000;
        if (const char* size = std::getenv("VARNOTI_BENCH_SIZE")) std::sscanf(size, "%dx%d", &w, &h);
        return Generate(std::max(w, 100), std::max(h, 100));
    }();
    return pic;
}

// The region from the top-left corner found and painted, as the fill tool
// does; each run paints the other colour, so every run does the same work.
void BM_FloodFill(benchmark::State& state) {
    TBitmap32& pic = Picture();
    const int tolerance = static_cast<int>(state.range(0));
    TColor32 color = 0xFFFF0000u;
    int64_t reached = 0;
    for (auto _ : state) {
        TFillMask m = FloodRegion(pic, 0, 0, tolerance);
        PaintMask(pic, m, color);
        reached = m.Count;
        color = color == 0xFFFF0000u ? kGround : 0xFFFF0000u;
        benchmark::DoNotOptimize(m.Bits.data());
    }
    // Back to the ground colour for the next benchmark.
    if (color == kGround) PaintMask(pic, FloodRegion(pic, 0, 0, 0), kGround);
    state.counters["reached_share"] = double(reached) / (double(pic.Width()) * pic.Height());
}
BENCHMARK(BM_FloodFill)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// Finding the region alone.
void BM_FloodRegion(benchmark::State& state) {
    const TBitmap32& pic = Picture();
    for (auto _ : state) {
        TFillMask m = FloodRegion(pic, 0, 0, 0);
        benchmark::DoNotOptimize(m.Bits.data());
    }
}
BENCHMARK(BM_FloodRegion)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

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
