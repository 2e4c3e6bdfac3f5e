// Load and Save of a configuration-style table file: 500 rows of 100 cells,
// check bytes and the stream envelope (CAST-128 under SHA-1).

#include "tables/KrDataTable.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace varnoti;

namespace {

// Each row is handed to AddItem as one line of 100 comma-joined cells, e.g. row 2 starts
// "r2c0,r2c1,r2c2".
void Fill(TDataTable& t) {
    for (int r = 0; r < 500; ++r) {
        QStringList cells;
        for (int c = 0; c < 100; ++c) cells << QStringLiteral("r%1c%2").arg(r).arg(c);
        t.AddItem(cells.join(u','));
    }
}

void BM_TableFileSave(benchmark::State& state) {
    QTemporaryDir dir;
    TDataTable t;
    t.SetIsAddVerifyCode(true);
    Fill(t);
    t.SetFileName(dir.filePath(QStringLiteral("bench.db")));
    // Every iteration writes the same file again; the byte rate is taken from the UTF-8 text form,
    // not from the file with its check bytes and envelope.
    for (auto _ : state) t.Save(true);
    state.SetBytesProcessed(state.iterations() * t.ToString(true).toUtf8().size());
}
BENCHMARK(BM_TableFileSave)->Unit(benchmark::kMillisecond);

void BM_TableFileLoad(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    {
        TDataTable t;
        t.SetIsAddVerifyCode(true);
        Fill(t);
        t.SaveAs(path);
    }
    TDataTable t;
    t.SetIsAddVerifyCode(true);
    qint64 bytes = 0;
    for (auto _ : state) {
        t.Load(path);
        benchmark::DoNotOptimize(t.ItemCount());
        // Counted in UTF-16 code units of the loaded text, where the save bench counts UTF-8
        // bytes.
        bytes = t.ToString(true).size();
    }
    // Checked once after timing: a load that ends with any count other than 500 rows marks the run
    // as failed.
    if (t.ItemCount() != 500) state.SkipWithError("the table did not load back");
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_TableFileLoad)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
