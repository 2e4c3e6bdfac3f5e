// Drawing layer speed: a blended 4K draw with master alpha against a plain
// memory copy of the same pixel count, plus the merge path and stretching.
#include "gfx/Bitmap32.h"
#include "gfx/Transforms.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace varnoti;

namespace {

// Each 4K buffer holds 3840 * 2160 = 8,294,400 pixels, or 33,177,600 bytes at four bytes per
// pixel, far more than a CPU cache holds.
constexpr int kW = 3840, kH = 2160;

TBitmap32 MakeSource() {
    TBitmap32 s(kW, kH);
    for (int y = 0; y < kH; ++y) {
        TColor32* row = s.ScanLine(y);
        for (int x = 0; x < kW; ++x)
            row[x] = (uint32_t((x * 7 + y) & 0xFF) << 24) | (uint32_t(x & 0xFF) << 16) | (uint32_t(y & 0xFF) << 8) |
                     uint32_t((x ^ y) & 0xFF);
    }
    return s;
}

void SetBytes(benchmark::State& state) {
    // Bytes per iteration are the source pixel count times four, the same figure every benchmark
    // here reports, so rates compare directly with BM_Memcpy4K.
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * int64_t(sizeof(TColor32)));
}

void BM_DrawBlendMasterAlpha4K(benchmark::State& state) {
    TBitmap32 src = MakeSource();
    src.SetDrawMode(dmBlend);
    src.SetCombineMode(cmBlend);
    src.SetMasterAlpha(160);
    TBitmap32 dst(kW, kH, 0xFF336699u);
    for (auto _ : state) {
        dst.Draw(0, 0, src);
        // Without these two calls the compiler could drop draws whose result is never read.
        benchmark::DoNotOptimize(dst.Bits());
        benchmark::ClobberMemory();
    }
    SetBytes(state);
}
BENCHMARK(BM_DrawBlendMasterAlpha4K)->Unit(benchmark::kMillisecond);

void BM_DrawMergeMasterAlpha4K(benchmark::State& state) {
    TBitmap32 src = MakeSource();
    src.SetDrawMode(dmBlend);
    src.SetCombineMode(cmMerge);
    src.SetMasterAlpha(160);
    // The top byte is 0x80 rather than 0xFF, so the merge works over a translucent destination.
    TBitmap32 dst(kW, kH, 0x80336699u);
    for (auto _ : state) {
        dst.Draw(0, 0, src);
        benchmark::DoNotOptimize(dst.Bits());
        benchmark::ClobberMemory();
    }
    SetBytes(state);
}
BENCHMARK(BM_DrawMergeMasterAlpha4K)->Unit(benchmark::kMillisecond);

void BM_Memcpy4K(benchmark::State& state) {
    // Both vectors are written before timing starts, so no page is first touched inside the loop.
    std::vector<TColor32> a(size_t(kW) * kH, 0x12345678u), b(size_t(kW) * kH);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * sizeof(TColor32));
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state);
}
BENCHMARK(BM_Memcpy4K)->Unit(benchmark::kMillisecond);

void BM_StretchLinearHalf4K(benchmark::State& state) {
    const TBitmap32 src = MakeSource();
    for (auto _ : state) {
        // The result is built anew each iteration, so its allocation is timed too.
        TBitmap32 r = Resampled(src, kW / 2, kH / 2, rkLinear);
        benchmark::DoNotOptimize(r.Bits());
    }
    SetBytes(state);
}
BENCHMARK(BM_StretchLinearHalf4K)->Unit(benchmark::kMillisecond);

void BM_RotateAffine1080p(benchmark::State& state) {
    TBitmap32 src(1920, 1080, 0xFF808080u);
    src.SetResampler(rkLinear);
    TAffineTransformation t;
    t.Rotate(960, 540, 30);
    TBitmap32 dst(1920, 1080);
    for (auto _ : state) {
        Transform(dst, src, t);
        benchmark::DoNotOptimize(dst.Bits());
    }
    // Counted by the 1080p picture, not by the 4K size used above.
    state.SetBytesProcessed(int64_t(state.iterations()) * 1920 * 1080 * 4);
}
BENCHMARK(BM_RotateAffine1080p)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
