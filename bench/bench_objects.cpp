// Composing a full-HD document with 50 rotated rectangles and ellipses that
// have gradient fills and drop shadows: once with cold caches (every shadow
// and gradient rebuilt) and then redrawn with warm caches, which must fit
// well inside a 60 Hz frame.

#include "document/ImageDraw.h"
#include "objects/ImageEllipse.h"
#include "objects/ImageRectangle.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace varnoti;

namespace {

// Each instance holds the same 50 shapes: a fixed seed drives a small linear congruential
// generator, so every run places the shapes alike, alternating rectangles (even i) and ellipses
// (odd i) with ids 1 to 50.
struct TBenchDoc {
    TNullImageView View{QSize(1920, 1080)};
    std::unique_ptr<TImageDraw> Doc;
    std::vector<TImgShape*> Shapes;

    TBenchDoc() {
        TImageDrawSource s;
        s.W = 1920;
        s.H = 1080;
        s.C = clWhite;
        Doc = std::make_unique<TImageDraw>(&View, s);
        Doc->InitBitmap();
        uint32_t seed = 12345;
        auto next = [&seed](int n) {
            seed = seed * 1664525u + 1013904223u;
            // The upper bits are used and reduced modulo n, giving 0 to n-1; next(160) yields
            // 0..159, so a width lies in 120..279.
            return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
        };
        for (int i = 0; i < 50; ++i) {
            std::unique_ptr<TImgShape> shape;
            if (i % 2 == 0) {
                auto r = std::make_unique<TImgRectangle>(Doc.get(), i + 1);
                r->SetStyleId(i % RectangleStyleCount);
                shape = std::move(r);
            } else {
                auto e = std::make_unique<TImgEllipse>(Doc.get(), i + 1);
                e->SetStyleId(i % EllipseStyleCount);
                shape = std::move(e);
            }
            TImgShape& o = *shape;
            const int w = 120 + next(160), h = 80 + next(120);
            // The left edge is drawn from 0 to 1920 - w - 1, so for w = 200 it is at most 1719 and
            // the shape never crosses the right edge; the top works the same against 1080.
            o.SetSRect(QRect(next(1920 - w), next(1080 - h), w, h));
            o.CalcCenterPoint();
            o.SetAngle(static_cast<float>(5 + next(80)));
            o.InitPoints(false);
            o.CalcPoints(true);
            o.SetOpacity(255);
            o.SetIsFill(true);
            o.SetIsOutline(true);
            o.SetOutWidth(3);
            o.SetColor(0x00303030);
            o.SetGradientMode(0);
            o.SetGradientFillMode(i % 3); // linear, path, radial
            o.SetGradientLinearAngle(next(360));
            o.SetGradientColor(QStringLiteral("255/65535/16711680"));
            o.SetGradientOpacity(QStringLiteral("100/90/100"));
            o.SetGradientPosition(QStringLiteral("0/0.5/1"));
            o.SetShadowMode(0);
            o.SetShadowAngle(45);
            o.SetShadowDistance(8);
            o.SetShadowBlurSize(4);
            o.SetShadowColor(0x00404040);
            o.SetShadowOpacity(160);
            o.SetReflectMode(-1);
            o.SetCreating(false);
            // The raw pointer must be taken before the move, which leaves shape empty.
            Shapes.push_back(shape.get());
            Doc->AddShapeRow(std::move(shape));
        }
    }
    // Every shape is marked changed, so the following Draw rebuilds their cached shadows and
    // gradients instead of reusing them.
    void Touch() {
        for (TImgShape* s : Shapes) s->SetChanged2(true);
    }
};

void BM_ComposeObjectsColdCaches(benchmark::State& state) {
    TBenchDoc d;
    for (auto _ : state) {
        d.Touch();
        d.Doc->Draw();
        // Passing the bitmap's pixels to DoNotOptimize keeps the composition from being dropped as
        // an unused result.
        benchmark::DoNotOptimize(d.View.Bitmap().Bits());
    }
}

void BM_ComposeObjectsWarmCaches(benchmark::State& state) {
    TBenchDoc d;
    d.Doc->Draw(); // builds every cached image once
    for (auto _ : state) {
        // No Touch here, so each Draw can reuse the images built before the loop.
        d.Doc->Draw();
        benchmark::DoNotOptimize(d.View.Bitmap().Bits());
    }
}

} // namespace

// Milliseconds, so the results compare directly with the 16.7 ms of a 60 Hz frame.
BENCHMARK(BM_ComposeObjectsColdCaches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeObjectsWarmCaches)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
