// Copying a 12-megapixel picture: what the window waits for (keeping the
// pixels and putting the flattened picture on the clipboard) against what
// only a pasting program waits for (the PNG encoding, done when asked).
// The copy should cost a small factor of one plain copy of the pixels.

#include "document/Clipboard.h"
#include "document/ImageDraw.h"
#include "document/SystemClipboard.h"

#include <benchmark/benchmark.h>

#include <QMimeData>

#include <memory>

using namespace varnoti;

namespace {

// Holds what is put there, as the desktop clipboard does until asked.
class TBenchClipboard : public TSystemClipboard {
public:
    void SetMimeData(std::unique_ptr<QMimeData> Data) override { FData = std::move(Data); }
    const QMimeData* MimeData() const override { return FData.get(); }
    bool OwnsContent() const override { return true; }
    void Clear() override { FData.reset(); }

private:
    std::unique_ptr<QMimeData> FData;
};

TBitmap32 Picture(int W, int H) {
    TBitmap32 pic(W, H);
    for (int y = 0; y < H; ++y) {
        TColor32* row = pic.ScanLine(y);
        for (int x = 0; x < W; ++x) row[x] = (uint32_t(x * 7 + y) << 24) | ((uint32_t(x) * 2654435761u) >> 8);
    }
    return pic;
}

void BM_PlainCopy12MP(benchmark::State& state) {
    const TBitmap32 pic = Picture(4000, 3000);
    for (auto _ : state) {
        TBitmap32 copy = pic;
        benchmark::DoNotOptimize(copy.Bits());
    }
}

void BM_CopyPixels12MP(benchmark::State& state) {
    TBenchClipboard clip;
    SetSystemClipboard(&clip);
    const TBitmap32 pic = Picture(4000, 3000);
    TImageDrawSource s;
    s.W = 64;
    s.H = 64;
    TNullImageView view;
    TImageDraw doc(&view, s);
    for (auto _ : state) {
        CopyPixels(doc, pic);
        benchmark::DoNotOptimize(CopiedBitmap());
    }
    SetSystemClipboard(nullptr);
    ClearClipboardStores();
}

void BM_PngWhenAsked12MP(benchmark::State& state) {
    auto pic = std::make_shared<const TBitmap32>(Picture(4000, 3000));
    for (auto _ : state) {
        TEditorMimeData m(pic);
        benchmark::DoNotOptimize(m.data(QStringLiteral("image/png")).size());
    }
}

} // namespace

BENCHMARK(BM_PlainCopy12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyPixels12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngWhenAsked12MP)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
