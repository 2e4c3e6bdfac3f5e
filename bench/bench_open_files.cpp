// Switching between two open 12-megapixel pictures that both have unsaved
// edits, as the window does it: the current document is parked as a stream,
// the other one is built from its parked stream on the same view, gets its
// undo tables back and is composed. Goal: under 150 ms each way.

#include "document/ImageDraw.h"
#include "document/ProjectFile.h"
#include "tables/KrDataTable.h"

#include <benchmark/benchmark.h>

#include <QBuffer>

#include <memory>

using namespace varnoti;

namespace {

TBitmap32 Picture(int W, int H, uint32_t Seed) {
    TBitmap32 pic(W, H);
    for (int y = 0; y < H; ++y) {
        TColor32* row = pic.ScanLine(y);
        for (int x = 0; x < W; ++x) row[x] = 0xFF000000u | ((((uint32_t(x) + Seed) * 2654435761u) >> 8) ^ uint32_t(y));
    }
    return pic;
}

struct TParked {
    QByteArray Stream;
    TDataTable Undo;
    TDataTable Actions;
};

std::unique_ptr<TImageDraw> Build(TNullImageView& View, TParked& P) {
    QBuffer b(&P.Stream);
    b.open(QIODevice::ReadOnly);
    TImageDrawSource s;
    s.P = &b;
    auto d = std::make_unique<TImageDraw>(&View, s);
    d->FUndoDT = &P.Undo;
    d->FActionDT = &P.Actions;
    d->InitBitmap();
    d->SetUndoIndex(P.Undo.ItemCount() - 1);
    d->Draw();
    return d;
}

void SwitchPictures(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    TNullImageView view;
    TParked parked[2];
    // Each picture opened, given an object and parked once.
    for (int i = 0; i < 2; ++i) {
        const TBitmap32 pic = Picture(w, h, static_cast<uint32_t>(i) * 977u);
        TImageDrawSource s;
        s.FromClipboard = true;
        s.B = &pic;
        TImageDraw d(&view, s);
        d.FUndoDT = &parked[i].Undo;
        d.FActionDT = &parked[i].Actions;
        d.InitBitmap();
        d.SaveUndoFirst();
        d.CreateShape(shRectangle);
        d.DrawShape(100, 100, 900, 700);
        d.CreateShapeOver(false);
        d.SaveUndo();
        parked[i].Stream = WriteProjectData(d, true);
    }
    std::unique_ptr<TImageDraw> current = Build(view, parked[0]);
    int shown = 0;
    for (auto _ : state) {
        parked[shown].Stream = WriteProjectData(*current, true);
        shown = 1 - shown;
        auto next = Build(view, parked[shown]);
        current = std::move(next);
        benchmark::DoNotOptimize(current->ShapeRowCount());
    }
    state.counters["parked_MB"] = static_cast<double>(parked[0].Stream.size()) / (1 << 20);
}

} // namespace

BENCHMARK(SwitchPictures)->Args({4000, 3000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
