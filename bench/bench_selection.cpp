// The pixel selection on a 24-megapixel picture: building the region of a
// 2,000-vertex lasso, its outline segments, one marching-ants tick (the
// phase step and the control layer painted over the ants' rectangle: goal
// under 2 ms), and the magic wand, contiguous and over the whole picture.

#include "document/ImageDraw.h"
#include "objects/ImageSelection.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cmath>
#include <memory>

using namespace varnoti;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kVertices = 2000;

void EnsureApp() {
    static int argc = 1;
    static char name[] = "bench_selection";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

// A wobbly closed lasso around the picture's centre.
std::vector<QPoint> Lasso() {
    std::vector<QPoint> p;
    for (int i = 0; i < kVertices; ++i) {
        const double a = 2 * M_PI * i / kVertices;
        const double r = 1700 + 250 * std::sin(a * 13) + 80 * std::sin(a * 97);
        p.emplace_back(3000 + static_cast<int>(r * 1.3 * std::cos(a)), 2000 + static_cast<int>(r * std::sin(a)));
    }
    return p;
}

struct TBig {
    TBig() {
        EnsureApp();
        TImageDrawSource s;
        s.W = kWidth;
        s.H = kHeight;
        View.SetViewportSize(QSize(1600, 1000));
        Doc = std::make_unique<TImageDraw>(&View, s);
        Doc->InitBitmap();
        Doc->SetScale(0.25f);
    }
    TImgSelection* MakeLasso() {
        Doc->CreateShape(shSelection);
        auto* sel = dynamic_cast<TImgSelection*>(Doc->FCurrentShape);
        sel->SetStyleId(selStyleLasso);
        for (const QPoint& p : Lasso()) sel->AddNewPoint(p.x(), p.y());
        Doc->FAntialiasing = true;
        Doc->CreateShapeOver(false);
        return Doc->Selection();
    }
    TNullImageView View;
    std::unique_ptr<TImageDraw> Doc;
};

void BM_LassoRegionBuild(benchmark::State& state) {
    TBig b;
    b.Doc->CreateShape(shSelection);
    auto* sel = dynamic_cast<TImgSelection*>(b.Doc->FCurrentShape);
    sel->SetStyleId(selStyleLasso);
    for (const QPoint& p : Lasso()) sel->AddNewPoint(p.x(), p.y());
    for (auto _ : state) benchmark::DoNotOptimize(sel->CreateRegion(true));
    state.counters["rects"] = sel->Region().RectCount();
    state.counters["edge_points"] = sel->AliasPointsCount();
}
BENCHMARK(BM_LassoRegionBuild)->Unit(benchmark::kMillisecond);

void BM_LassoOutline(benchmark::State& state) {
    TBig b;
    TImgSelection* sel = b.MakeLasso();
    for (auto _ : state) sel->CalcRegionRects();
    state.counters["segments"] = static_cast<double>(sel->HorzLines().size() + sel->VertLines().size());
}
BENCHMARK(BM_LassoOutline)->Unit(benchmark::kMillisecond);

void BM_AntsTick(benchmark::State& state) {
    TBig b;
    TImgSelection* sel = b.MakeLasso();
    // What one tick costs the screen: the phase step, then the control
    // layer painted for the ants' rectangle (the view clears and blits only
    // that rectangle).
    TBitmap32 layer(1600, 1000, 0);
    for (auto _ : state) {
        sel->AntTick();
        b.Doc->PaintControlLayer(layer);
    }
    const QRect a = sel->AntsBounds();
    state.counters["ants_area_px"] = static_cast<double>(a.width()) * a.height();
}
BENCHMARK(BM_AntsTick)->Unit(benchmark::kMillisecond);

void BM_MagicWand(benchmark::State& state) {
    TBig b;
    // Blocks of two colours so the wand's area has many edges.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (((x / 40) + (y / 30)) % 3 == 0) b.Doc->FSrcBmp.SetPixel(x, y, 0xFF204080u);
    const bool continuous = state.range(0) != 0;
    for (auto _ : state) {
        b.Doc->CreateShape(shSelection);
        b.Doc->FCurrentShape->SetStyleId(selStyleWand);
        b.Doc->CalcSelectionWandPoints(5, 5, 10, continuous);
        b.Doc->CreateShapeOver(false);
        benchmark::DoNotOptimize(b.Doc->Selection());
        b.Doc->DeleteSelectionCropShape(false);
    }
}
BENCHMARK(BM_MagicWand)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
