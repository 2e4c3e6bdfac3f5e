// Raster tool steps on a 24-megapixel picture (6000 x 4000): one brush dab of
// size 50 at half opacity, one pencil segment of 40 pixels at half opacity,
// one clone-stamp dab of size 50. Each measured step is what one pointer
// move costs inside a stroke that is already under way: the dabs, the
// journal of touched pixels and the partial recomposition. The goal is
// under 2 ms for each.

#include "document/AvailableMemory.h"
#include "document/ImageDraw.h"
#include "document/RasterTools.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <memory>

using namespace varnoti;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

void EnsureApp() {
    static int argc = 1;
    static char name[] = "bench_raster_tools";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

struct TPaintDoc {
    TPaintDoc() {
        EnsureApp();
        SetAvailableMemoryProvider([] { return int64_t{64} << 30; });
        TImageDrawSource s;
        s.W = kWidth;
        s.H = kHeight;
        Doc = std::make_unique<TImageDraw>(nullptr, s);
        Doc->InitBitmap();
        Doc->FUndoDT = &Undo;
        Doc->SaveUndoFirst();
        // A picture with some detail for the clone stamp to copy.
        for (int y = 0; y < kHeight; y += 7) Doc->FSrcBmp.FillRectS(QRect(0, y, kWidth, 2), 0xFF336699u);
    }
    ~TPaintDoc() {
        Doc.reset();
        SetAvailableMemoryProvider({});
    }
    // A stroke under way with the tool, its first dab made at (X, Y).
    void Start(TProcessBitmapMode Mode, int Width, int Opacity, int X, int Y) {
        Doc->FProcessMode = Mode;
        Doc->FProcessWidth = Width;
        Doc->FLeftMouseDown = true;
        Doc->ProcessBitmapBegin(X, Y, Opacity, 0x0000FF, 0);
        Doc->ProcessBitmap(false, X, Y);
    }
    void End() {
        Doc->FLeftMouseDown = false;
        Doc->ProcessBitmapEnd();
    }
    TDataTable Undo;
    std::unique_ptr<TImageDraw> Doc;
};

// Pointer moves along a row, wrapping around; each move is one dab apart.
template <class Step>
void RunSteps(benchmark::State& State, TPaintDoc& D, int Y0, int Spacing, Step&& Move) {
    int x = 100, y = Y0;
    for (auto _ : State) {
        x += Spacing;
        if (x > kWidth - 200) {
            x = 100;
            y += 60;
            if (y > kHeight - 200) y = Y0;
            State.PauseTiming();
            D.End(); // a new stroke: the journal does not grow without end
            Move(x, y, true);
            State.ResumeTiming();
            continue;
        }
        Move(x, y, false);
    }
    D.End();
}

void BM_BrushDab50(benchmark::State& State) {
    TPaintDoc d;
    d.Start(pbmBrush, 50, 128, 100, 100);
    const int step = d.Doc->Raster().FProcessStep;
    RunSteps(State, d, 100, step, [&](int x, int y, bool restart) {
        if (restart) d.Start(pbmBrush, 50, 128, x, y);
        else d.Doc->ProcessBitmap(true, x, y);
    });
}
BENCHMARK(BM_BrushDab50)->Unit(benchmark::kMillisecond);

void BM_PencilSegment40(benchmark::State& State) {
    TPaintDoc d;
    d.Start(pbmPencil, 5, 128, 100, 100);
    RunSteps(State, d, 100, 40, [&](int x, int y, bool restart) {
        if (restart) d.Start(pbmPencil, 5, 128, x, y);
        else d.Doc->ProcessBitmap(true, x, y);
    });
}
BENCHMARK(BM_PencilSegment40)->Unit(benchmark::kMillisecond);

void BM_CloneDab50(benchmark::State& State) {
    TPaintDoc d;
    d.Doc->SetCloneSource(3000, 2000);
    d.Start(pbmStamp, 50, 255, 100, 100);
    const int step = d.Doc->Raster().FProcessStep;
    RunSteps(State, d, 100, step, [&](int x, int y, bool restart) {
        if (restart) d.Start(pbmStamp, 50, 255, x, y);
        else d.Doc->ProcessBitmap(true, x, y);
    });
}
BENCHMARK(BM_CloneDab50)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
