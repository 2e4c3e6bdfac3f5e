// One pointer-move step of dragging a vertex of a polygon with a shadow on
// a 12-megapixel picture (4000 x 3000): the step as the object list does it
// (DrawShape: only the old and new painted area recomposed) against the
// same vertex change followed by a whole recomposition. A free polygon and
// a five-pointed star (whose drag regenerates every vertex) are measured.

#include "DragScene.h"
#include "document/ImageDraw.h"
#include "objects/ImagePolygon.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace varnoti;

namespace {

constexpr int kW = 4000;
constexpr int kH = 3000;

struct TPolygonScene {
    explicit TPolygonScene(int Style) {
        Pic = bench::NoisePicture(kW, kH);
        Doc = bench::OpenScene(Pic, View);
        auto p = std::make_unique<TImgPolygon>(Doc.get(), 1);
        bench::SetShadowedLook(*p);
        p->SetStyleId(Style);
        if (Style == 0) {
            p->SetPointList({{1800, 1400}, {2100, 1420}, {2050, 1600}, {1900, 1650}, {1820, 1550}});
            p->CalcRect();
            p->CalcCenterPoint();
        } else {
            p->SetSRect(QRect(1800, 1400, 300, 300));
            p->CalcCenterPoint();
            p->CalcPoints(true);
            p->CalcRect();
        }
        p->SetCreating(false);
        Shape = p.get();
        Doc->AddShapeRow(std::move(p));
        Doc->Draw();
        Doc->ClickShape(selOne, 1);
        Doc->SetCurrentShapeId(1);
        Doc->Draw();
        // Grab vertex 2 as a press on its handle does.
        Shape->CalcControlPoints();
        const QPoint v = Shape->ViewPoint(Shape->Point(2));
        Doc->LocateShape(v.x(), v.y(), Shape->Point(2).x(), Shape->Point(2).y());
        Grab = Shape->Point(2);
        Shape->Click();
    }
    TBitmap32 Pic;
    TNullImageView View{QSize(1600, 1000)};
    std::unique_ptr<TImageDraw> Doc;
    TImgPolygon* Shape = nullptr;
    QPoint Grab;
};

// The pointer wanders back and forth by a few pixels, as a hand does.
int Offset(int64_t i) { return static_cast<int>(i % 16) - 8; }

void DragStep(benchmark::State& state, bool Partial) {
    TPolygonScene scene(static_cast<int>(state.range(0)));
    if (scene.Shape->CurrentCtrIndex() != 2) {
        state.SkipWithError("the vertex handle was not hit");
        return;
    }
    const QPoint g = scene.Grab;
    int64_t i = 0;
    for (auto _ : state) {
        const int d = Offset(i++);
        if (Partial) {
            scene.Doc->DrawShape(g.x(), g.y(), g.x() + d, g.y() + d / 2);
        } else {
            scene.Shape->AdjustShape(g.x(), g.y(), g.x() + d, g.y() + d / 2);
            scene.Shape->CalcCenterPoint();
            scene.Shape->CalcPoints(false);
            scene.Shape->SetChanged2(true);
            scene.Shape->SetAdjusting(true);
            scene.Doc->Draw();
        }
        benchmark::DoNotOptimize(scene.View.Bitmap().Bits());
    }
}

void BM_PolygonVertexDragWholeRecomposition(benchmark::State& state) { DragStep(state, false); }
void BM_PolygonVertexDragPartial(benchmark::State& state) { DragStep(state, true); }

} // namespace

// Argument: the polygon's style (0 free polygon, 4 five-pointed star).
BENCHMARK(BM_PolygonVertexDragWholeRecomposition)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonVertexDragPartial)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
