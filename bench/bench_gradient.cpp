// Gradient fill timings on one large picture, in each of the four shapes,
// with opaque stops (the colours are copied) and with translucent ones
// (blended over the picture), and the whole tool step on a document (with
// its undo state).
// VARNOTI_BENCH_SIZE=WxH changes the size (6000x4000, 24 megapixels, by
// default).
//
//   BM_GradientFill/<shape>/0   red to blue from the top edge to the bottom
//                               (linear, reflected) or from the centre to
//                               half the longer side (radial, diamond)
//   BM_GradientFill/<shape>/1   the same with stops at half opacity
//   BM_GradientDocument/<shape> TImageDraw::GradientDo: the fill and the
//                               undo state that keeps the picture's pixels
//                               before and after (three runs: each state
//                               holds two copies of the picture)

#include "document/AvailableMemory.h"
#include "document/ImageDraw.h"
#include "effects/GradientPaint.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace varnoti;

namespace {

QSize BenchSize() {
    int w = 6000, h = 4000;
    if (const char* size = std::getenv("VARNOTI_BENCH_SIZE")) std::sscanf(size, "%dx%d", &w, &h);
    return QSize(std::max(w, 16), std::max(h, 16));
}

// Start and end of the gradient of a shape, as the side-by-side script
// draws it with the peers.
void Ends(int Shape, QSize S, QPoint& A, QPoint& B) {
    if (Shape == GradientLinear || Shape == GradientReflected) {
        A = QPoint(0, 0);
        B = QPoint(0, S.height() - 1);
    } else {
        A = QPoint(S.width() / 2, S.height() / 2);
        B = QPoint(S.width() / 2 + std::max(S.width(), S.height()) / 2, S.height() / 2);
    }
}

void BM_GradientFill(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    const bool translucent = state.range(1) != 0;
    const QSize size = BenchSize();
    static TBitmap32 pic;
    if (pic.Width() != size.width() || pic.Height() != size.height()) pic = TBitmap32(size.width(), size.height());
    pic.Clear(0xFFFFFFFFu);
    const uint32_t a = translucent ? 0x80000000u : 0xFF000000u;
    TGradientLut lut;
    lut.Build({a | 0xFF0000u, a | 0x0000FFu}, {0.0f, 1.0f});
    QPoint s, e;
    Ends(shape, size, s, e);
    for (auto _ : state) {
        PaintGradient(pic, pic.BoundsRect(), s, e, shape, lut);
        benchmark::DoNotOptimize(pic.Bits());
    }
    state.counters["Mpix/s"] = benchmark::Counter(double(size.width()) * size.height() * 1e-6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GradientFill)
    ->ArgsProduct({{GradientLinear, GradientRadial, GradientReflected, GradientDiamond}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void EnsureApp() {
    static int argc = 1;
    static char name[] = "bench_gradient";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

void BM_GradientDocument(benchmark::State& state) {
    EnsureApp();
    SetAvailableMemoryProvider([] { return int64_t{64} << 30; });
    const int shape = static_cast<int>(state.range(0));
    const QSize size = BenchSize();
    TImageDrawSource src;
    src.W = size.width();
    src.H = size.height();
    src.C = clWhite;
    TImageDraw d(nullptr, src);
    d.InitBitmap();
    TDataTable undo, actions;
    d.FUndoDT = &undo;
    d.FActionDT = &actions;
    d.SaveUndoFirst();
    QPoint s, e;
    Ends(shape, size, s, e);
    d.FGradientStartX = s.x();
    d.FGradientStartY = s.y();
    d.FMovedX = e.x();
    d.FMovedY = e.y();
    const std::vector<TColor32> colors = {0xFFFF0000u, 0xFF0000FFu};
    const std::vector<float> positions = {0.0f, 1.0f};
    for (auto _ : state) benchmark::DoNotOptimize(d.GradientDo(shape, colors, positions));
}
BENCHMARK(BM_GradientDocument)
    ->Arg(GradientLinear)
    ->Arg(GradientRadial)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
