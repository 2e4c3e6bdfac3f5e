// One live colour preview step on a selected object with a soft shadow over
// a 12-megapixel picture (4000 x 3000), as a colour drop-down shows it while
// the pointer moves over its items: the colour without drawing, then the
// outline switch with drawing. Goal: under 8 ms per step. Beside it the same
// step followed by a whole recomposition, as it was before.

#include "DragScene.h"
#include "document/ImageDraw.h"
#include "objects/ImageRectangle.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace varnoti;

namespace {

struct TPreviewScene {
    TPreviewScene() {
        Pic = bench::NoisePicture();
        Doc = bench::OpenScene(Pic, View);
        auto r = std::make_unique<TImgRectangle>(Doc.get(), 1);
        bench::SetShadowedLook(*r);
        r->SetSRect(QRect(1800, 1400, 300, 200));
        r->CalcCenterPoint();
        r->InitPoints(false);
        r->CalcPoints(true);
        r->SetCreating(false);
        Doc->AddShapeRow(std::move(r));
        Doc->Draw();
        Doc->ClickShape(selOne, 1);
        Doc->SetCurrentShapeId(1);
        Doc->Draw();
    }
    TBitmap32 Pic;
    TNullImageView View{QSize(1600, 1000)};
    std::unique_ptr<TImageDraw> Doc;
};

// The palette's items the pointer passes over.
TColor ColorAt(int64_t I) {
    static const TColor colors[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0x808080};
    return colors[I % 6];
}

void BM_ColorPreviewStep(benchmark::State& state) {
    TPreviewScene scene;
    int64_t i = 0;
    for (auto _ : state) {
        scene.Doc->SetProperty(QStringLiteral("Color"), ColorAt(i++), false);
        scene.Doc->SetProperty(QStringLiteral("IsOutline"), 1, true);
        benchmark::DoNotOptimize(scene.View.Bitmap().Bits());
    }
}

void BM_ColorPreviewStepWholeRecomposition(benchmark::State& state) {
    TPreviewScene scene;
    int64_t i = 0;
    for (auto _ : state) {
        scene.Doc->SetProperty(QStringLiteral("Color"), ColorAt(i++), false);
        scene.Doc->SetProperty(QStringLiteral("IsOutline"), 1, false);
        scene.Doc->Draw();
        benchmark::DoNotOptimize(scene.View.Bitmap().Bits());
    }
}

} // namespace

BENCHMARK(BM_ColorPreviewStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorPreviewStepWholeRecomposition)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
