// Undo on large documents: 200 objects over a 12- or 24-megapixel background.
// SaveUndo after a property change (rows only), after a background change
// not announced by rectangles (one picture copy), after a 50x50 dab announced
// through the edit interface (its rectangle only) and after moving one object;
// undo and redo of such states; and the bytes each state holds.

#include "document/AvailableMemory.h"
#include "document/ImageDraw.h"
#include "document/ObjectRows.h"
#include "document/UndoRedo.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <memory>

using namespace varnoti;

namespace {

// 4000x3000 is 12 megapixels, the default document; 6000x4000 below is 24.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kObjects = 200;

// The document's FUndoDT points at Undo, which is declared before Doc and so outlives it; the
// destructor also resets Doc explicitly first.
struct TBigDoc {
    explicit TBigDoc(int W = kWidth, int H = kHeight) {
        // Reports 64 GiB (64 shifted left 30) as available, so every document size fits; the
        // destructor puts back an empty provider.
        SetAvailableMemoryProvider([] { return int64_t{64} << 30; });
        TImageDrawSource s;
        s.W = W;
        s.H = H;
        Doc = std::make_unique<TImageDraw>(nullptr, s);
        Doc->InitBitmap();
        // Attached before any object is added and before the first state is saved.
        Doc->FUndoDT = &Undo;
        const int kinds[] = {shRectangle, shEllipse, shHLRect, shSmall};
        for (int i = 0; i < kObjects; ++i) {
            auto o = CreateShapeOfType(Doc.get(), kinds[i % 4], i + 1);
            // Modulo W-200 keeps each top-left corner at least 200 pixels from the right and
            // bottom edges, which leaves room for the widest (129) and tallest (99) object; i=100
            // gives x=1700, y=1300, 50x60.
            o->SetSRect(QRect(i * 17 % (W - 200), i * 13 % (H - 200), 40 + i % 90, 30 + i % 70));
            o->CalcCenterPoint();
            o->SetCreating(false);
            Doc->AddShapeRow(std::move(o));
        }
        // State 0, with all objects placed; the trims below go back to it.
        Doc->SaveUndoFirst();
    }
    ~TBigDoc() {
        Doc.reset();
        SetAvailableMemoryProvider({});
    }
    TDataTable Undo;
    std::unique_ptr<TImageDraw> Doc;
};

// The argument storage is static because the application object is created once and never deleted;
// offscreen needs no display.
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
        // Cycles through all 200 objects, giving each a colour that differs from its last one.
        d.Doc->ShapeAt(v % kObjects)->SetColor(v);
        d.Doc->SetChanged(true);
        d.Doc->SaveUndo();
        ++v;
        // Paused, so the cost of cutting the table back to state 0 is left out of the timing.
        if (d.Doc->UndoCount() > 64) {
            state.PauseTiming();
            d.Doc->SetUndoIndex(0);
            d.Doc->FModified = true;
            d.Doc->SaveUndo(); // discards the branch above state 0
            state.ResumeTiming();
        }
    }
    // Size of the newest state, the last row of the undo table.
    state.counters["bytes_per_state"] = static_cast<double>(UndoStateBytes(*d.Undo.Items(d.Undo.ItemCount() - 1)));
}
BENCHMARK(BM_SaveUndoPropertyChange)->Unit(benchmark::kMillisecond);

void BM_SaveUndoBackgroundChange(benchmark::State& state) {
    EnsureApp();
    TBigDoc d;
    int v = 0;
    for (auto _ : state) {
        // Changes one pixel in row 0 and raises only FSrcBmpChanged, with no rectangle, so each
        // state takes the whole picture: 4000x3000 32-bit pixels are 48,000,000 bytes, hence the
        // limit of 8 states.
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
        // Index 1 is undone to 0, any other index is redone to 1, so each iteration moves one
        // step.
        if (d.Doc->UndoIndex() == 1) d.Doc->Undo();
        else d.Doc->Redo();
    }
    // Compares the first state with the one holding the moved objects.
    state.counters["state0_bytes"] = static_cast<double>(UndoStateBytes(*d.Undo.Items(0)));
    state.counters["state1_bytes"] = static_cast<double>(UndoStateBytes(*d.Undo.Items(1)));
}
BENCHMARK(BM_UndoStep)->Unit(benchmark::kMillisecond);

constexpr int kBigWidth = 6000;
constexpr int kBigHeight = 4000;

// A 50x50 dab painted at P, announced as the pixel tools do.
void Dab(TImageDraw& Doc, QPoint P, TColor32 C) {
    // QRect(P, 50x50).right() is P.x+49, so FillRect gets P.x+50 as its end, covering the same
    // 50x50 area that Touch announced.
    const QRect r(P, QSize(50, 50));
    // No SaveUndo follows: the dab benches read a new state after Dab alone, which comes from this
    // edit bracket.
    Doc.BeginEdit();
    Doc.Touch(r);
    Doc.FSrcBmp.FillRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1, C);
    Doc.EndEdit();
}

// Modulo size-50 keeps the whole dab on the picture; V=100 gives (3700, 2300).
QPoint DabPlace(int V) { return QPoint(V * 37 % (kBigWidth - 50), V * 23 % (kBigHeight - 50)); }

// Keeps the undo table short without timing it.
void TrimBranch(benchmark::State& state, TBigDoc& d, int Max) {
    // Below the limit nothing happens and the timing is not paused.
    if (d.Doc->UndoCount() <= Max) return;
    state.PauseTiming();
    d.Doc->SetUndoIndex(0);
    d.Doc->Godo(true);
    d.Doc->FModified = true;
    d.Doc->SaveUndo();
    state.ResumeTiming();
}

void BM_SaveUndoDab24MP(benchmark::State& state) {
    EnsureApp();
    TBigDoc d(kBigWidth, kBigHeight);
    int v = 0;
    for (auto _ : state) {
        Dab(*d.Doc, DabPlace(v), 0xFF000000u | static_cast<uint32_t>(v * 7919));
        ++v;
        // Announced dabs keep only their rectangle, so 64 states fit.
        TrimBranch(state, d, 64);
    }
    state.counters["bytes_per_state"] = static_cast<double>(UndoStateBytes(*d.Undo.Items(d.Undo.ItemCount() - 1)));
}
BENCHMARK(BM_SaveUndoDab24MP)->Unit(benchmark::kMillisecond);

// The same dab stored the way an unannounced change is: the whole picture.
void BM_SaveUndoDabWholeCopy24MP(benchmark::State& state) {
    EnsureApp();
    TBigDoc d(kBigWidth, kBigHeight);
    int v = 0;
    for (auto _ : state) {
        const QPoint p = DabPlace(v);
        // The same 50x50 area as Dab (end coordinates one past the last pixel), but with no Touch.
        d.Doc->FSrcBmp.FillRect(p.x(), p.y(), p.x() + 50, p.y() + 50, 0xFF000000u | static_cast<uint32_t>(v));
        d.Doc->FSrcBmpChanged = true;
        d.Doc->SetChanged(true);
        d.Doc->SaveUndo();
        ++v;
        // Whole copies of 6000x4000 32-bit pixels are 96,000,000 bytes each, so only 4 states are
        // kept.
        TrimBranch(state, d, 4);
    }
    state.counters["bytes_per_state"] = static_cast<double>(UndoStateBytes(*d.Undo.Items(d.Undo.ItemCount() - 1)));
}
BENCHMARK(BM_SaveUndoDabWholeCopy24MP)->Unit(benchmark::kMillisecond);

void BM_SaveUndoMoveOneOf200(benchmark::State& state) {
    EnsureApp();
    TBigDoc d;
    int v = 0;
    for (auto _ : state) {
        // Moves one object a pixel to the right, cycling through all 200.
        d.Doc->ShapeAt(v % kObjects)->OffsetShape(1, 0);
        d.Doc->SetChanged(true);
        d.Doc->SaveUndo();
        ++v;
        TrimBranch(state, d, 64);
    }
    state.counters["bytes_per_state"] = static_cast<double>(UndoStateBytes(*d.Undo.Items(d.Undo.ItemCount() - 1)));
}
BENCHMARK(BM_SaveUndoMoveOneOf200)->Unit(benchmark::kMillisecond);

// Undo and redo alternating over one dab state of a 24-megapixel picture.
void BM_UndoRedoDab24MP(benchmark::State& state) {
    EnsureApp();
    TBigDoc d(kBigWidth, kBigHeight);
    // The dab makes state 1 over state 0, which the loop toggles between.
    Dab(*d.Doc, QPoint(1000, 1000), 0xFFFF0000u);
    for (auto _ : state) {
        if (d.Doc->UndoIndex() == 1) d.Doc->Undo();
        else d.Doc->Redo();
    }
}
BENCHMARK(BM_UndoRedoDab24MP)->Unit(benchmark::kMillisecond);

// Undo and redo alternating over moving one of 200 objects.
void BM_UndoRedoMoveOneOf200(benchmark::State& state) {
    EnsureApp();
    TBigDoc d;
    // Object 57 moved by (5,5) becomes state 1.
    d.Doc->ShapeAt(57)->OffsetShape(5, 5);
    d.Doc->SetChanged(true);
    d.Doc->SaveUndo();
    for (auto _ : state) {
        if (d.Doc->UndoIndex() == 1) d.Doc->Undo();
        else d.Doc->Redo();
    }
    state.counters["state1_bytes"] = static_cast<double>(UndoStateBytes(*d.Undo.Items(1)));
}
BENCHMARK(BM_UndoRedoMoveOneOf200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
