// One pointer-move step of dragging a rectangle with a shadow over a
// 12-megapixel picture (4000 x 3000): the step as the object list does it
// (only the old and new painted area recomposed) against the same step
// followed by a whole recomposition.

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
        Pic.SetSize(kW, kH);
        for (int y = 0; y < kH; ++y) {
            TColor32* row = Pic.ScanLine(y);
            for (int x = 0; x < kW; ++x) row[x] = 0xFF000000u | (((uint32_t(x) * 2654435761u) >> 8) ^ uint32_t(y));
        }
        TImageDrawSource s;
        s.FromClipboard = true;
        s.B = &Pic;
        Doc = std::make_unique<TImageDraw>(&View, s);
        Doc->InitBitmap();
        auto r = std::make_unique<TImgRectangle>(Doc.get(), 1);
        r->SetShadowMode(0);
        r->SetShadowAngle(45);
        r->SetShadowDistance(10);
        r->SetShadowBlurSize(4);
        r->SetShadowColor(0x00202020);
        r->SetShadowOpacity(160);
        r->SetReflectMode(-1);
        r->SetGradientMode(-1);
        r->SetOpacity(255);
        r->SetFillColor(0x000000FF);
        r->SetColor(0x00000000);
        r->SetOutWidth(3);
        r->SetIsOutline(true);
        r->SetIsFill(true);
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
