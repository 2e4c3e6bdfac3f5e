// One pointer-move step of dragging a rectangle with a shadow over a
// 12-megapixel picture (4000 x 3000): the step as the object list does it
// (only the old and new painted area recomposed) against the same step
// followed by a whole recomposition.

#include "DragScene.h"
#include "document/ImageDraw.h"
#include "objects/ImageRectangle.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace varnoti;

namespace {

constexpr int kW = 4000;
constexpr int kH = 3000;

struct TDragScene {
    TDragScene() {
        Pic = bench::NoisePicture(kW, kH);
        Doc = bench::OpenScene(Pic, View);
        auto r = std::make_unique<TImgRectangle>(Doc.get(), 1);
        bench::SetShadowedLook(*r);
        r->SetSRect(QRect(1800, 1400, 300, 200));
        r->CalcCenterPoint();
        r->InitPoints(false);
        r->CalcPoints(true);
        r->SetCreating(false);
        Shape = r.get();
        Doc->AddShapeRow(std::move(r));
        Doc->Draw();
        Doc->ClickShape(selOne, 1);
        Doc->SetCurrentShapeId(1);
        Doc->MovePrepare();
    }
    TBitmap32 Pic;
    TNullImageView View{QSize(1600, 1000)};
    std::unique_ptr<TImageDraw> Doc;
    TImgShape* Shape = nullptr;
};

// The pointer wanders back and forth by a few pixels, as a hand does.
int Offset(int64_t i) { return static_cast<int>(i % 16) - 8; }

void BM_DragStepWholeRecomposition(benchmark::State& state) {
    TDragScene scene;
    int64_t i = 0;
    for (auto _ : state) {
        const int d = Offset(i++);
        scene.Shape->MoveShape(0, 0, d, d / 2);
        scene.Shape->SetChanged2(true);
        scene.Doc->Draw();
        benchmark::DoNotOptimize(scene.View.Bitmap().Bits());
    }
}

void BM_DragStepPartial(benchmark::State& state) {
    TDragScene scene;
    int64_t i = 0;
    for (auto _ : state) {
        const int d = Offset(i++);
        scene.Doc->MoveShape(0, 0, d, d / 2);
        benchmark::DoNotOptimize(scene.View.Bitmap().Bits());
    }
}

} // namespace

BENCHMARK(BM_DragStepWholeRecomposition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragStepPartial)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
