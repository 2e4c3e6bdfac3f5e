// Text form throughput of a 500-row x 100-cell table: reading (Init) and
// writing (ToString), in bytes of UTF-16 text per second.
#include "tables/KrDataTable.h"

#include <benchmark/benchmark.h>

using namespace varnoti;

namespace {

constexpr int RowCount = 500;
constexpr int CellCount = 100;

// Cells of mixed width, like object rows: small integers, colours, names.
QString MakeTableText() {
    TDataTable t;
    t.SetIOMode(0);
    for (int r = 0; r < RowCount; ++r) {
        TRow* row = t.AddItem(QString());
        // Clear drops whatever AddItem(QString()) put in the row, so the row holds only the 100
        // cells added below.
        row->Clear();
        for (int c = 0; c < CellCount; ++c) {
            // Columns 2, 12, 22… hold names (row 3 gives "Object name 3"); columns 5, 15… hold
            // large numbers (r=2, c=5 gives 16777215-10=16777205); the rest are small (c=1, r=9
            // gives 3+2=5).
            if (c % 10 == 2)
                row->AddItem(QStringLiteral("Object name %1").arg(r));
            else if (c % 10 == 5)
                row->AddItem(16777215 - r * c);
            else
                row->AddItem(c * 3 + r % 7);
        }
    }
    return t.ToString(true);
}

void BM_TableTextInit(benchmark::State& state) {
    const QString text = MakeTableText();
    TDataTable t;
    for (auto _ : state) {
        t.Init(text);
        benchmark::DoNotOptimize(t.ItemCount());
    }
    // A QString holds two bytes per code unit, so the rate is measured against the source text;
    // the two writing benches use the same length.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_TableTextInit)->Unit(benchmark::kMillisecond);

void BM_TableTextToString(benchmark::State& state) {
    const QString text = MakeTableText();
    TDataTable t;
    t.SetIOMode(0);
    t.Init(text);
    for (auto _ : state) {
        QString s = t.ToString(true);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_TableTextToString)->Unit(benchmark::kMillisecond);

void BM_TableTextToStringConverted(benchmark::State& state) {
    const QString text = MakeTableText();
    // Every column is marked and handed to the constructor; with ToString(false) this times the
    // converted output, still rated against the length of the unconverted text.
    TColumnSet all;
    all.set();
    TDataTable t(QString(), all);
    t.SetIOMode(0);
    t.Init(text);
    for (auto _ : state) {
        QString s = t.ToString(false);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_TableTextToStringConverted)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
