// Effect brushes on a 24-megapixel picture: one dab of the blur brush and one
// step of the warp brush, brush size 100, in a document without a screen.
// Goal: under 2 ms each (the whole-picture preparation at the start of a run
// is not part of a step and is timed on its own).
// VARNOTI_BENCH_SIZE=WxH changes the size (6000x4000 by default).

#include "document/EffectBrushes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace varnoti;

namespace {

QSize BenchSize() {
    int w = 6000, h = 4000;
    if (const char* s = std::getenv("VARNOTI_BENCH_SIZE")) std::sscanf(s, "%dx%d", &w, &h);
    return QSize(std::max(w, 200), std::max(h, 200));
}

TBitmap32 Scene(QSize S) {
    TBitmap32 b(S.width(), S.height());
    for (int y = 0; y < S.height(); ++y) {
        TColor32* line = b.ScanLine(y);
        for (int x = 0; x < S.width(); ++x)
            line[x] = 0xFF000000u | (uint32_t((x ^ y) & 255) << 16) | (uint32_t((x / 7 + y) & 255) << 8) | uint32_t(x & 255);
    }
    return b;
}

struct TBench {
    TBench() : Picture(Scene(BenchSize())), View(QSize(1200, 800)) {
        TImageDrawSource s;
        s.W = Picture.Width();
        s.H = Picture.Height();
        Doc = std::make_unique<TImageDraw>(&View, s);
        Doc->FSrcBmp = Picture;
        Doc->FSrcBmp.SetDrawMode(dmOpaque);
        Doc->InitBitmap();
        Doc->Draw();
        Doc->SetControlMode(cmEffectDraw);
        Brushes = std::make_unique<TEffectBrushes>(*Doc);
        Brushes->FEffectDrawRadius = 50;
    }
    TBitmap32 Picture;
    TNullImageView View;
    std::unique_ptr<TImageDraw> Doc;
    std::unique_ptr<TEffectBrushes> Brushes;
};

TBench& Shared() {
    static TBench b;
    return b;
}

// A path that keeps each dab clear of the throttle and inside the picture.
QPoint PathPoint(int64_t i, QSize S) {
    const int cols = (S.width() - 200) / 6;
    return QPoint(100 + static_cast<int>(i % cols) * 6, 100 + static_cast<int>((i / cols) * 6 % (S.height() - 200)));
}

// One dab per iteration along the path, in a run of Mode at Strength.
void Stroke(benchmark::State& state, TEffectMode Mode, int Strength) {
    TBench& b = Shared();
    b.Doc->FEffectMode = Mode;
    b.Brushes->EffectDrawBegin(Strength);
    const QSize s(b.Picture.Width(), b.Picture.Height());
    if (Mode == emWarping) b.Brushes->EffectDrawPrepare(ssLeft, 100, 100);
    int64_t i = 0;
    for (auto _ : state) {
        const QPoint p = PathPoint(i++, s);
        b.Brushes->EffectDrawDo(true, ssLeft, p.x(), p.y());
    }
    b.Brushes->EffectDrawEnd();
    b.Brushes->EffectDrawOver(true);
}

void BM_BlurBrushDab(benchmark::State& state) { Stroke(state, emBlurring, 20); }
BENCHMARK(BM_BlurBrushDab)->Unit(benchmark::kMillisecond);

void BM_WarpBrushStep(benchmark::State& state) { Stroke(state, emWarping, 60); }
BENCHMARK(BM_WarpBrushStep)->Unit(benchmark::kMillisecond);

void BM_BlurBrushPrepare(benchmark::State& state) {
    TBench& b = Shared();
    b.Doc->FEffectMode = emBlurring;
    for (auto _ : state) {
        b.Brushes->EffectDrawBegin(20);
        b.Brushes->EffectDrawOver(true);
    }
}
BENCHMARK(BM_BlurBrushPrepare)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
