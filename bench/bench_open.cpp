// Opening a decoded 12-megapixel picture as a document, as the window does:
// construction, InitBitmap, the first undo state and the first composition.
// The picture handed over shared serves as the first undo state's
// background; handed over by pointer it is copied once more.

#include "document/ImageDraw.h"
#include "tables/KrDataTable.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace varnoti;

namespace {

TBitmap32 Picture(int W, int H) {
    TBitmap32 pic(W, H);
    for (int y = 0; y < H; ++y) {
        TColor32* row = pic.ScanLine(y);
        for (int x = 0; x < W; ++x) row[x] = 0xFF000000u | (((uint32_t(x) * 2654435761u) >> 8) ^ uint32_t(y));
    }
    return pic;
}

void Open(benchmark::State& state, bool Shared) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    QTemporaryDir dir;
    // Only its name matters: the decoded pixels and the bytes come along.
    const QString file = dir.filePath(QStringLiteral("pic.png"));
    QFile f(file);
    if (!dir.isValid() || !f.open(QIODevice::WriteOnly) || f.write("png") != 3) {
        state.SkipWithError("cannot write the picture file");
        return;
    }
    f.close();
    const QByteArray bytes("png");
    const TBitmap32 decoded = Picture(w, h);
    for (auto _ : state) {
        state.PauseTiming();
        TImageDrawSource s;
        s.ImageFile = file;
        s.FileBytes = &bytes;
        s.Bpp = 24;
        if (Shared) s.SharedB32 = std::make_shared<const TBitmap32>(decoded);
        else s.B32 = &decoded;
        TNullImageView view;
        TDataTable undo, actions;
        state.ResumeTiming();
        {
            TImageDraw doc(&view, s);
            doc.FUndoDT = &undo;
            doc.FActionDT = &actions;
            doc.InitBitmap();
            doc.SaveUndoFirst();
            doc.Draw();
            benchmark::DoNotOptimize(view.Bitmap().Bits());
            benchmark::ClobberMemory();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}

void BM_OpenSharedPicture(benchmark::State& state) { Open(state, true); }
void BM_OpenCopiedPicture(benchmark::State& state) { Open(state, false); }

} // namespace

BENCHMARK(BM_OpenSharedPicture)->Args({4000, 3000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCopiedPicture)->Args({4000, 3000})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
