// Dialog-effect timings: one colour-adjustment recompute of a 1,049,088-pixel
// picture (the largest that follows a dragged slider; it should stay under
// 16 ms, one frame), and each catalogue effect once over a large photo-like
// picture for the side-by-side script bench_effects.sh.
// VARNOTI_BENCH_SIZE=WxH sets the large picture (6000x4000 by default).
// "--write-picture FILE" saves it (PPM) and ends. "--contact-sheet IN OUT"
// writes OUT (PNG): IN with each built-in catalogue effect at its dialog's
// initial values, captioned, seven to a row, to look at by eye.

#include "document/EffectJob.h"
#include "document/ImageDraw.h"
#include "effects/BlendModes.h"
#include "effects/EffectCatalog.h"
#include "effects/EffectTable.h"
#include "effects/Filters.h"
#include "gfx/ImageFiles.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace varnoti;

namespace {

QSize BenchSize() {
    int w = 6000, h = 4000;
    if (const char* s = std::getenv("VARNOTI_BENCH_SIZE")) std::sscanf(s, "%dx%d", &w, &h);
    return QSize(std::max(w, 1), std::max(h, 1));
}

// Smooth gradients with some texture, like a photo.
TBitmap32 Photo(int W, int H) {
    TBitmap32 b(W, H);
    for (int y = 0; y < H; ++y) {
        TColor32* line = b.ScanLine(y);
        for (int x = 0; x < W; ++x) {
            const uint32_t r = static_cast<uint32_t>(x * 255 / std::max(W - 1, 1));
            const uint32_t g = static_cast<uint32_t>(y * 255 / std::max(H - 1, 1));
            const uint32_t bl = static_cast<uint32_t>((x ^ y) & 0xFF);
            line[x] = 0xFF000000u | r << 16 | g << 8 | bl;
        }
    }
    return b;
}

const TBitmap32& LargePhoto() {
    static const TBitmap32 p = [] {
        const QSize s = BenchSize();
        return Photo(s.width(), s.height());
    }();
    return p;
}

void BM_ColorAdjustRecompute(benchmark::State& state) {
    TImageDrawSource s;
    // 1536 x 683 = 1,049,088 pixels: the largest picture the dialog
    // recomputes while a slider is dragged.
    s.W = 1536;
    s.H = 683;
    TImageDraw doc(nullptr, s);
    doc.FSrcBmp = Photo(s.W, s.H);
    doc.FEffectMode = emColorAdjust;
    doc.EffectBegin();
    int i = 0;
    for (auto _ : state) {
        // Hue, saturation, brightness, contrast and balance all at work.
        doc.ImageAdjust(10 + (i & 7), 40, 5, 30, 25, 20, -10, 15, true);
        benchmark::DoNotOptimize(doc.FSrcBmp.Bits());
        ++i;
    }
    doc.EffectEnd(false);
    state.counters["pixels"] = static_cast<double>(s.W) * s.H;
}
BENCHMARK(BM_ColorAdjustRecompute)->Unit(benchmark::kMillisecond);

// A colour-adjustment preview of a 12-megapixel picture (4000 x 3000), the
// window's thread's share of it: computed there at once (the dialogs'
// previews of large pictures before they moved to a worker), and with the
// filter on a worker (taking the job, then putting the result in place; the
// worker's filter itself is timed by BM_ColorAdjustPreviewWorkerFilter).
struct TPreviewDoc {
    TImageDrawSource S;
    std::unique_ptr<TImageDraw> Doc;
    TPreviewDoc() {
        S.W = 4000;
        S.H = 3000;
        Doc = std::make_unique<TImageDraw>(nullptr, S);
        Doc->FSrcBmp = Photo(S.W, S.H);
        Doc->FEffectMode = emColorAdjust;
        Doc->EffectBegin();
    }
    ~TPreviewDoc() { Doc->EffectEnd(false); }
    void Adjust(int I) { Doc->ImageAdjust(10 + (I & 7), 40, 5, 30, 25, 20, -10, 15, true); }
    TEffectJob Take(int I) {
        TEffectJobCapture capture;
        Adjust(I);
        return *capture.Take();
    }
};

void BM_ColorAdjustPreview12MPAtOnce(benchmark::State& state) {
    TPreviewDoc p;
    int i = 0;
    for (auto _ : state) {
        p.Adjust(i++);
        benchmark::DoNotOptimize(p.Doc->FSrcBmp.Bits());
    }
}
BENCHMARK(BM_ColorAdjustPreview12MPAtOnce)->Unit(benchmark::kMillisecond);

void BM_ColorAdjustPreview12MPWindowThread(benchmark::State& state) {
    TPreviewDoc p;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TEffectJob done = p.Take(i);
        ComputeEffectJob(done);
        state.ResumeTiming();
        TEffectJob job = p.Take(i++);
        benchmark::DoNotOptimize(job.Pixels.Bits());
        PlaceEffectJob(*p.Doc, done);
        benchmark::DoNotOptimize(p.Doc->FSrcBmp.Bits());
    }
}
BENCHMARK(BM_ColorAdjustPreview12MPWindowThread)->Unit(benchmark::kMillisecond);

void BM_ColorAdjustPreviewWorkerFilter(benchmark::State& state) {
    TPreviewDoc p;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TEffectJob job = p.Take(i++);
        state.ResumeTiming();
        ComputeEffectJob(job);
        benchmark::DoNotOptimize(job.Pixels.Bits());
    }
}
BENCHMARK(BM_ColorAdjustPreviewWorkerFilter)->Unit(benchmark::kMillisecond);

// One effect with fixed values over the large picture, on a fresh copy.
void RunEffect(benchmark::State& state, const char* Name, TEffectValues Values) {
    const TEffectEntry* e = FindEffect(QString::fromLatin1(Name));
    if (!e) {
        state.SkipWithError("no such effect");
        return;
    }
    TBitmap32 b;
    for (auto _ : state) {
        state.PauseTiming();
        b = LargePhoto();
        state.ResumeTiming();
        ApplyEffect(*e, b, Values);
        benchmark::DoNotOptimize(b.Bits());
    }
}

void BM_Vignette(benchmark::State& s) { RunEffect(s, "Glow", {80, 70, 0}); }
void BM_OldPhoto(benchmark::State& s) { RunEffect(s, "OldPhoto", {60, 40}); }
void BM_Lomo(benchmark::State& s) { RunEffect(s, "Lomo", {80, 15, 50, 25}); }
void BM_Freeze(benchmark::State& s) { RunEffect(s, "Freeze", {70}); }
void BM_Elegant(benchmark::State& s) { RunEffect(s, "Elegant", {80, 80}); }
void BM_AddNoise(benchmark::State& s) { RunEffect(s, "AddNoise", {30, 0}); }
void BM_Blur(benchmark::State& s) { RunEffect(s, "Blur", {3}); }
void BM_Sharpen(benchmark::State& s) { RunEffect(s, "Sharpen", {1}); }
void BM_HueSaturation(benchmark::State& s) { RunEffect(s, "ColorAdjust", {0, 0, 0, 50, 36, 0, 0, 0, 1}); }
void BM_BrightnessContrast(benchmark::State& s) { RunEffect(s, "ColorAdjust", {20, 64, 0, 0, 0, 0, 0, 0, 1}); }
void BM_Soften(benchmark::State& s) { RunEffect(s, "Soften", {3}); }
// One colour-tone layer: a flat colour at alpha 128 laid over in overlay mode.
void BM_ToneLayer(benchmark::State& state) {
    TBitmap32 b;
    for (auto _ : state) {
        state.PauseTiming();
        b = LargePhoto();
        state.ResumeTiming();
        BlendColorLayer(b, 0x80C87830u, bmOverlay, 255);
        benchmark::DoNotOptimize(b.Bits());
    }
}
BENCHMARK(BM_Soften)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToneLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vignette)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OldPhoto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lomo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Freeze)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Elegant)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddNoise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sharpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HueSaturation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrightnessContrast)->Unit(benchmark::kMillisecond);

} // namespace

int ContactSheet(const QString& In, const QString& Out) {
    TDecodedImage img = DecodeImageFile(In);
    if (img.Bitmap.Empty()) return 1;
    TBitmap32 pic;
    const double k = std::min(1.0, 240.0 / std::max(img.Bitmap.Width(), img.Bitmap.Height()));
    StretchBitmap(img.Bitmap, pic, std::max(1, static_cast<int>(img.Bitmap.Width() * k)),
                  std::max(1, static_cast<int>(img.Bitmap.Height() * k)));
    TDataTable cat;
    LoadEffectCatalogue(cat, QString());
    const int cols = 7, cw = pic.Width() + 8, ch = pic.Height() + 24;
    const int rows = (cat.ItemCount() + cols - 1) / cols;
    QImage sheet(cols * cw, rows * ch, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (int i = 0; i < cat.ItemCount(); ++i) {
        const TRow& r = *cat.Items(i);
        const auto mode = static_cast<TEffectMode>(RowInt(r, CatCell::Mode));
        TBitmap32 t = pic;
        if (const TEffectEntry* e = FindEffect(mode)) {
            TEffectContext c;
            c.Texture = EffectRowTexture(r);
            ApplyEffect(*e, t, e->Defaults(), c);
        }
        const QImage q(reinterpret_cast<const uchar*>(t.Bits()), t.Width(), t.Height(), QImage::Format_ARGB32);
        const int x = (i % cols) * cw + 4, y = (i / cols) * ch + 4;
        p.drawImage(x, y, q);
        p.drawText(x, y + t.Height() + 14, RowText(r, CatCell::NameEn));
    }
    p.end();
    return sheet.save(Out, "PNG") ? 0 : 1;
}

int main(int argc, char** argv) {
    for (int i = 1; i + 2 < argc; ++i)
        if (std::strcmp(argv[i], "--contact-sheet") == 0) {
            // Captions need fonts, which need the GUI application.
            QGuiApplication app(argc, argv);
            return ContactSheet(QString::fromLocal8Bit(argv[i + 1]), QString::fromLocal8Bit(argv[i + 2]));
        }
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--write-picture") == 0) {
            const TBitmap32& p = LargePhoto();
            QImage img(reinterpret_cast<const uchar*>(p.Bits()), p.Width(), p.Height(), QImage::Format_ARGB32);
            return img.convertToFormat(QImage::Format_RGB888).save(QString::fromLocal8Bit(argv[i + 1]), "PPM") ? 0 : 1;
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
