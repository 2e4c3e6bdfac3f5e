// The print dialog's page preview of a 12-megapixel picture. Opening the
// dialog reduces the picture once; every later setting change (a margin, the
// size mode, a page) scales only from that copy, so it should cost a small
// fraction of scaling the whole picture again, which is what
// BM_PreviewScalingTheWholePicture shows.

#include "app/PrintJob.h"
#include "app/PrintLayout.h"

#include <benchmark/benchmark.h>

#include <QImage>

using namespace varnoti;

namespace {

constexpr TPrinterMetrics kA4{600, 4960, 7016, 0, 0};

QImage Picture() {
    static const QImage pic = [] {
        QImage img(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) row[x] = 0xFF000000u | ((uint32_t(x) * 2654435761u + uint32_t(y) * 40503u) >> 8);
        }
        return img;
    }();
    return pic;
}

// Margins that differ at every iteration, so no preview comes from the cache.
TPrintSettings Changed(int64_t I, TPrintSizeMode Mode) {
    TPrintSettings s;
    s.SizeMode = Mode;
    s.MarginLeft = 0.5 + double(I % 97) * 0.01;
    return s;
}

void BM_PreviewOpen(benchmark::State& State) {
    const QImage pic = Picture();
    for (auto _ : State) {
        TPreviewSource src(pic);
        benchmark::DoNotOptimize(RenderPrintPreview(ComputePrintLayout(kA4, TPrintSettings{}, pic.size()), 0, src));
    }
}
BENCHMARK(BM_PreviewOpen)->Unit(benchmark::kMillisecond);

void BM_PreviewAfterSettingChange(benchmark::State& State) {
    const QImage pic = Picture();
    TPreviewSource src(pic);
    const auto mode = TPrintSizeMode(State.range(0));
    int64_t i = 0;
    for (auto _ : State) {
        const TPrintGeometry g = ComputePrintLayout(kA4, Changed(i++, mode), pic.size());
        benchmark::DoNotOptimize(RenderPrintPreview(g, 0, src));
    }
    State.SetLabel(mode == psAutoFit ? "fit to page" : "original size");
}
BENCHMARK(BM_PreviewAfterSettingChange)->Arg(psAutoFit)->Arg(psOriginal)->Unit(benchmark::kMillisecond);

// What a preview without the reduced copy would pay at every change.
void BM_PreviewScalingTheWholePicture(benchmark::State& State) {
    const QImage pic = Picture();
    int64_t i = 0;
    for (auto _ : State) {
        const TPrintGeometry g = ComputePrintLayout(kA4, Changed(i++, psAutoFit), pic.size());
        const TPictureDraw d = g.PreviewPage(0);
        benchmark::DoNotOptimize(pic.scaled(d.Target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
}
BENCHMARK(BM_PreviewScalingTheWholePicture)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
