// Canvas operations of the document on one large photo-like picture:
// resampling to 50 % and 150 %, rotation by 7 degrees, a quarter turn, a
// crop and a canvas extension, each as the editor runs it (picture replaced,
// display bitmap rebuilt and composed). VARNOTI_BENCH_SIZE=WxH changes the
// size (6000x4000, 24 megapixels, by default). "--write-picture FILE" saves
// the picture as PPM (for the side-by-side script) and ends. The CPU
// column is the whole process's (every band of every thread), for
// comparisons on a busy machine where the wall clock says little.

#include "document/CanvasOps.h"
#include "document/Frames.h"
#include "document/Watermark.h"
#include "document/ImageDraw.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>

using namespace varnoti;

namespace {

QSize BenchSize() {
    int w = 6000, h = 4000;
    if (const char* s = std::getenv("VARNOTI_BENCH_SIZE")) std::sscanf(s, "%dx%d", &w, &h);
    return QSize(std::max(w, 16), std::max(h, 16));
}

// Smooth gradients with some texture, so resampling has real work.
TBitmap32 Generate(QSize S) {
    TBitmap32 b(S.width(), S.height());
    for (int y = 0; y < S.height(); ++y) {
        TColor32* line = b.ScanLine(y);
        for (int x = 0; x < S.width(); ++x) {
            const uint32_t r = (x * 255u) / uint32_t(S.width());
            const uint32_t g = (y * 255u) / uint32_t(S.height());
            const uint32_t bl = ((x ^ y) * 7u) & 0xFFu;
            line[x] = 0xFF000000u | (r << 16) | (g << 8) | bl;
        }
    }
    return b;
}

const TBitmap32& Picture() {
    static const TBitmap32 p = Generate(BenchSize());
    return p;
}

struct TDoc {
    TNullImageView View{QSize(1200, 800)};
    std::unique_ptr<TImageDraw> Doc;
    TDoc() {
        TImageDrawSource s;
        s.B32 = &Picture();
        Doc = std::make_unique<TImageDraw>(&View, s);
        Doc->InitBitmap();
    }
    void Reset() {
        Doc->FSrcBmp = Picture();
        Doc->InitBitmap();
    }
};

void Run(benchmark::State& State, const std::function<void(TImageDraw&)>& Op,
         const std::function<void(TImageDraw&)>& Prepare = {}) {
    TDoc d;
    for (auto _ : State) {
        State.PauseTiming();
        d.Reset();
        if (Prepare) Prepare(*d.Doc);
        State.ResumeTiming();
        Op(*d.Doc);
        d.Doc->Draw();
        // Read-only access: the writable one would copy the picture the
        // display shares, which the editor never does here.
        benchmark::DoNotOptimize(std::as_const(d.Doc->FSrcBmp).Bits());
    }
    State.counters["out_w"] = d.Doc->FSrcBmp.Width();
    State.counters["out_h"] = d.Doc->FSrcBmp.Height();
}

void BM_Resize50(benchmark::State& S) {
    Run(S, [](TImageDraw& D) { ResizeImage(D, D.Width() / 2, D.Height() / 2); });
}
void BM_Resize150(benchmark::State& S) {
    Run(S, [](TImageDraw& D) { ResizeImage(D, D.Width() * 3 / 2, D.Height() * 3 / 2); });
}
void BM_Rotate7(benchmark::State& S) {
    Run(S, [](TImageDraw& D) { EffectDoRotate(D, 7); });
}
void BM_QuarterTurn(benchmark::State& S) {
    Run(S, [](TImageDraw& D) { Rotate(D, 1); });
}
// To a crop frame over the middle quarter of the picture's area.
void BM_Crop(benchmark::State& S) {
    Run(
        S,
        [](TImageDraw& D) {
            Crop(D);
            D.DeleteCropShape();
        },
        [](TImageDraw& D) {
            D.DeleteCropShape();
            auto crop = CreateShapeOfType(&D, shCrop, 1000);
            crop->SetSRect(QRect(D.Width() / 4, D.Height() / 4, D.Width() / 2, D.Height() / 2));
            crop->SetCreating(false);
            D.AddShapeRow(std::move(crop));
        });
}
void BM_ExtendCanvas(benchmark::State& S) {
    Run(S, [](TImageDraw& D) { ExtendCanvas(D, 100, 100, 100, 100); });
}
// A band frame of 20 pixels (rectangular opening): the picture framed, the
// objects moved, the display rebuilt.
void BM_BandFrame(benchmark::State& S) {
    Run(S, [](TImageDraw& D) {
        TFrames f(D);
        f.FFrameType = 1;
        f.FFrameMode = 1;
        f.FrameBegin();
        f.FrameDo1(20, 0x00FFFF, 0, QString());
        f.FrameEnd(true);
    });
}
// A tiled watermark (VARNOTI_BENCH_WATERMARK, else a 240 x 80 picture of
// our own) laid over the picture: the layer painted and composed.
void BM_TiledWatermark(benchmark::State& S) {
    static const QString file = [] {
        const QByteArray env = qgetenv("VARNOTI_BENCH_WATERMARK");
        if (!env.isEmpty() && QFile::exists(QString::fromLocal8Bit(env))) return QString::fromLocal8Bit(env);
        const QString f = QDir::tempPath() + QStringLiteral("/varnoti_bench_wm.png");
        QImage img(240, 80, QImage::Format_ARGB32);
        img.fill(QColor(32, 32, 140, 128));
        img.save(f);
        return f;
    }();
    Run(S, [](TImageDraw& D) {
        AddWatermark(D, file, 1, 0, 10, 10, 50, 50, 0, 255, false, 0);
        D.InitBitmap();
    });
}

BENCHMARK(BM_Resize50)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Resize150)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Rotate7)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_QuarterTurn)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Crop)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_ExtendCanvas)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_BandFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_TiledWatermark)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--write-picture") == 0) {
            const QImage img = Picture().ToImage().convertToFormat(QImage::Format_RGB888);
            return img.save(QString::fromLocal8Bit(argv[i + 1]), "PPM") ? 0 : 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
