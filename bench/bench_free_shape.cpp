// One pointer-move step of dragging a node of a 500-node closed pen-tool
// path with a shadow on a 12-megapixel picture (4000 x 3000): the step as
// the object list does it (the old and new painted area recomposed) against
// the same step followed by a whole recomposition. Also the cost of
// reading such a path back from its stored form.

#include "DragScene.h"
#include "document/ImageDraw.h"
#include "objects/ImageFreeShape.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace varnoti;

namespace {

constexpr int kW = 4000;
constexpr int kH = 3000;
constexpr int kNodes = 500;
constexpr int kGrabbed = 120;

std::vector<TBezierSegment> Wobbly(int Nodes) {
    std::vector<QPoint> pts;
    for (int i = 0; i < Nodes; ++i) {
        const double a = 2 * 3.14159265358979 * i / Nodes;
        const double r = 600 + 40 * std::sin(9 * a);
        pts.emplace_back(2000 + int(r * std::cos(a)), 1500 + int(r * std::sin(a)));
    }
    std::vector<TBezierSegment> rows;
    for (int i = 0; i < Nodes; ++i) {
        TBezierSegment s;
        s.P0 = pts[size_t(i)];
        s.P1 = pts[size_t((i + 1) % Nodes)];
        const QPoint d = (s.P1 - s.P0) / 3;
        s.C1 = s.P0 + d + QPoint(d.y() / 2, -d.x() / 2);
        s.C2 = s.P1 - d + QPoint(d.y() / 2, -d.x() / 2);
        rows.push_back(s);
    }
    return rows;
}

struct TPathScene {
    TPathScene() {
        Pic = bench::NoisePicture(kW, kH);
        Doc = bench::OpenScene(Pic, View);
        auto p = std::make_unique<TImgFreeShape>(Doc.get(), 1);
        bench::SetShadowedLook(*p);
        p->SetBeDT(Wobbly(kNodes), true);
        p->SetCreating(false);
        p->CalcRect();
        p->CalcCenterPoint();
        p->CalcPointsRatio();
        Shape = p.get();
        Doc->AddShapeRow(std::move(p));
        Doc->Draw();
        Doc->ClickShape(selOne, 1);
        Doc->SetCurrentShapeId(1);
        // The node is grabbed as a press on its handle does.
        Shape->SetCurrentCtrIndex(2 * kGrabbed);
        Shape->Click();
        Node = Shape->BeDT()[kGrabbed].P0;
    }
    TBitmap32 Pic;
    TNullImageView View{QSize(1600, 1000)};
    std::unique_ptr<TImageDraw> Doc;
    TImgFreeShape* Shape = nullptr;
    QPoint Node;
};

// The pointer wanders back and forth by a few pixels, as a hand does.
int Offset(int64_t i) { return static_cast<int>(i % 16) - 8; }

void BM_FreeShapeNodeDragPartial(benchmark::State& state) {
    TPathScene scene;
    int64_t i = 0;
    for (auto _ : state) {
        const int d = Offset(i++);
        scene.Doc->DrawShape(scene.Node.x(), scene.Node.y(), scene.Node.x() + d, scene.Node.y() + d / 2);
        benchmark::DoNotOptimize(scene.View.Bitmap().Bits());
    }
}

void BM_FreeShapeNodeDragWholeRecomposition(benchmark::State& state) {
    TPathScene scene;
    int64_t i = 0;
    for (auto _ : state) {
        const int d = Offset(i++);
        scene.Shape->AdjustShape(scene.Node.x(), scene.Node.y(), scene.Node.x() + d, scene.Node.y() + d / 2);
        scene.Shape->SetAdjusting(true);
        scene.Doc->Draw();
        benchmark::DoNotOptimize(scene.View.Bitmap().Bits());
    }
}

void BM_FreeShapeReadStoredForm(benchmark::State& state) {
    TImgFreeShape p(nullptr, 1);
    p.SetBeDT(Wobbly(kNodes), true);
    const QString text = p.GetPoints();
    for (auto _ : state) {
        TImgFreeShape q(nullptr, 2);
        benchmark::DoNotOptimize(q.SetPoints(text));
        q.CalcRect();
    }
}

} // namespace

BENCHMARK(BM_FreeShapeNodeDragPartial)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeShapeNodeDragWholeRecomposition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeShapeReadStoredForm)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
