// Painting lines: a dashed Bezier arrow with chevron heads (the widened
// stroke united with its heads), a straight arrow as drawn on every drag
// step, and a long smoothed pencil stroke with the round and the
// calligraphic pens, each onto a full-HD picture.

#include "objects/ImageLine.h"
#include "objects/ImageLines.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace varnoti;

namespace {

void Look(TImgShape& S, int W) {
    S.SetShadowMode(-1);
    S.SetReflectMode(-1);
    S.SetGradientMode(-1);
    S.SetOpacity(255);
    S.SetColor(0x2040C0);
    S.SetOutWidth(W);
    S.SetCreating(false);
}

void BM_DashedBezierArrow(benchmark::State& State) {
    TBitmap32 target(1920, 1080, 0xFFFFFFFFu);
    TImgLine a(nullptr, 0, shArrow, &target);
    Look(a, 6);
    a.SetStyleId(5);
    a.SetArrowType(2);
    a.SetPenStyle(3);
    a.SetPoint(0, QPoint(100, 900));
    a.SetPoint(1, QPoint(300, 100));
    a.SetPoint(2, QPoint(1500, 1000));
    a.SetPoint(3, QPoint(1800, 200));
    a.CalcRect();
    for (auto _ : State) a.Draw();
}
BENCHMARK(BM_DashedBezierArrow)->Unit(benchmark::kMicrosecond);

void BM_StraightArrowDragStep(benchmark::State& State) {
    TBitmap32 target(1920, 1080, 0xFFFFFFFFu);
    TImgLine a(nullptr, 0, shArrow, &target);
    Look(a, 4);
    a.SetPoint(0, QPoint(200, 200));
    int step = 0;
    for (auto _ : State) {
        a.SetPoint(3, QPoint(900 + step % 300, 600 + step % 200));
        a.CalcPoints(true);
        a.Draw();
        ++step;
    }
}
BENCHMARK(BM_StraightArrowDragStep)->Unit(benchmark::kMicrosecond);

void BM_SmoothedPencilStroke(benchmark::State& State) {
    TBitmap32 target(1920, 1080, 0xFFFFFFFFu);
    TImgLines s(nullptr, 1, &target);
    Look(s, 8);
    s.SetStyleId(static_cast<int>(State.range(0)));
    s.SetDebounce(true);
    for (int i = 0; i < 2000; ++i)
        s.AddNewPoint(100 + i * 17 / 20, 540 + static_cast<int>(300 * std::sin(i / 60.0)));
    s.CalcRect();
    for (auto _ : State) s.Draw();
    State.SetLabel(State.range(0) >= 2 ? "calligraphic nib" : "round pen");
}
BENCHMARK(BM_SmoothedPencilStroke)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
