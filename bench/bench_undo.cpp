// Undo on a large document: 200 objects over a 12-megapixel background.
// SaveUndo after a property change (rows only), SaveUndo after a background
// change (one picture copy), one Undo step, and the bytes each state holds.

#include "document/AvailableMemory.h"
#include "document/ImageDraw.h"
#include "document/ObjectRows.h"
#include "document/UndoRedo.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <memory>

using namespace varnoti;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kObjects = 200;

struct TBigDoc {
    TBigDoc() {
        SetAvailableMemoryProvider([] { return int64_t{64} << 30; });
        TImageDrawSource s;
        s.W = kWidth;
        s.H = kHeight;
        Doc = std::make_unique<TImageDraw>(nullptr, s);
        Doc->InitBitmap();
        Doc->FUndoDT = &Undo;
        const int kinds[] = {shRectangle, shEllipse, shHLRect, shSmall};
        for (int i = 0; i < kObjects; ++i) {
            auto o = CreateShapeOfType(Doc.get(), kinds[i % 4], i + 1);
            o->SetSRect(QRect(i * 17 % 3800, i * 13 % 2800, 40 + i % 90, 30 + i % 70));
            o->CalcCenterPoint();
            o->SetCreating(false);
            Doc->AddShapeRow(std::move(o));
        }
        Doc->SaveUndoFirst();
    }
    ~TBigDoc() {
        Doc.reset();
        SetAvailableMemoryProvider({});
    }
    TDataTable Undo;
    std::unique_ptr<TImageDraw> Doc;
};

void EnsureApp() {
    static int argc = 1;
    static char name[] = "bench_undo";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

void BM_SaveUndoPropertyChange(benchmark::State& state) {
    EnsureApp();
    TBigDoc d;
    int v = 0;
    for (auto _ : state) {
        d.Doc->ShapeAt(v % kObjects)->SetColor(v);
        d.Doc->SetChanged(true);
        d.Doc->SaveUndo();
        ++v;
        if (d.Doc->UndoCount() > 64) {
            state.PauseTiming();
            d.Doc->SetUndoIndex(0);
            d.Doc->FModified = true;
            d.Doc->SaveUndo(); // discards the branch above state 0
            state.ResumeTiming();
        }
    }
    state.counters["bytes_per_state"] = static_cast<double>(UndoStateBytes(*d.Undo.Items(d.Undo.ItemCount() - 1)));
}
BENCHMARK(BM_SaveUndoPropertyChange)->Unit(benchmark::kMillisecond);

void BM_SaveUndoBackgroundChange(benchmark::State& state) {
    EnsureApp();
    TBigDoc d;
    int v = 0;
    for (auto _ : state) {
        d.Doc->FSrcBmp.SetPixel(v % kWidth, 0, 0xFF000000u | static_cast<uint32_t>(v));
        d.Doc->FSrcBmpChanged = true;
        d.Doc->SetChanged(true);
        d.Doc->SaveUndo();
        ++v;
        if (d.Doc->UndoCount() > 8) {
            state.PauseTiming();
            d.Doc->SetUndoIndex(0);
            d.Doc->FModified = true;
            d.Doc->SaveUndo();
            state.ResumeTiming();
        }
    }
    state.counters["bytes_per_state"] = static_cast<double>(UndoStateBytes(*d.Undo.Items(d.Undo.ItemCount() - 1)));
}
BENCHMARK(BM_SaveUndoBackgroundChange)->Unit(benchmark::kMillisecond);

void BM_UndoStep(benchmark::State& state) {
    EnsureApp();
    TBigDoc d;
    // State 1: objects moved; undo and redo alternate between 0 and 1.
    for (int i = 0; i < kObjects; i += 3) d.Doc->ShapeAt(i)->OffsetShape(5, 5);
    d.Doc->SetChanged(true);
    d.Doc->SaveUndo();
    for (auto _ : state) {
        if (d.Doc->UndoIndex() == 1) d.Doc->Undo();
        else d.Doc->Redo();
    }
    state.counters["state0_bytes"] = static_cast<double>(UndoStateBytes(*d.Undo.Items(0)));
    state.counters["state1_bytes"] = static_cast<double>(UndoStateBytes(*d.Undo.Items(1)));
}
BENCHMARK(BM_UndoStep)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
