// Full composition of large documents against a plain copy of the same
// number of pixels: Draw should stay within a small factor of memcpy.

#include "document/ImageDraw.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace varnoti;

namespace {

// Items count pixels and bytes count four per pixel, so the Draw and memcpy rows compare directly:
// 10 iterations at 3840 x 2160 report 82,944,000 items and 331,776,000 bytes.
void SetCounters(benchmark::State& state, int64_t pixels) {
    state.SetItemsProcessed(state.iterations() * pixels);
    state.SetBytesProcessed(state.iterations() * pixels * 4);
}

void BM_DrawTransparentCanvas(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    TImageDrawSource s;
    s.W = w;
    s.H = h;
    // A transparent canvas with no picture, so Draw composes only the document's own background.
    s.T = true;
    TNullImageView view;
    TImageDraw doc(&view, s);
    // Set up once outside the loop, so each iteration times Draw alone.
    doc.InitBitmap();
    for (auto _ : state) {
        doc.Draw();
        benchmark::DoNotOptimize(view.Bitmap().Bits());
        benchmark::ClobberMemory();
    }
    SetCounters(state, int64_t(w) * h);
}

void BM_DrawPicture(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    TBitmap32 pic(w, h);
    for (int y = 0; y < h; ++y) {
        TColor32* row = pic.ScanLine(y);
        // Every pixel is opaque (alpha 0xFF) and the colour varies with x and y.
        for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | (((uint32_t(x) * 2654435761u) >> 8) ^ uint32_t(y));
    }
    TImageDrawSource s;
    s.FromClipboard = true;
    // The document points at pic; pic is declared before doc, so it is destroyed after it.
    s.B = &pic;
    TNullImageView view;
    TImageDraw doc(&view, s);
    doc.InitBitmap();
    for (auto _ : state) {
        doc.Draw();
        benchmark::DoNotOptimize(view.Bitmap().Bits());
        benchmark::ClobberMemory();
    }
    SetCounters(state, int64_t(w) * h);
}

void BM_MemcpyPixels(benchmark::State& state) {
    const size_t n = size_t(state.range(0)) * size_t(state.range(1));
    // Both buffers are allocated before the loop, so only the copy is timed.
    std::vector<uint32_t> src(n, 0x80FFFFFFu);
    std::vector<uint32_t> dst(n, 0);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), n * sizeof(uint32_t));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    SetCounters(state, int64_t(n));
}

} // namespace

BENCHMARK(BM_DrawTransparentCanvas)->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();
// Each Draw row is followed by a memcpy row of the same pixel count as its baseline.
BENCHMARK(BM_MemcpyPixels)->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawPicture)->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyPixels)->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
