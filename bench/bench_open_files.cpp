// Switching between two open 12-megapixel pictures that both have unsaved
// edits. Goal: under 150 ms each way.
//   SwitchPictures       the current document parked as a stream, the other
//                        built from its parked stream on the same view, its
//                        undo tables back, composed (the way pictures were
//                        switched before they were kept alive; still the way
//                        a picture whose edits come from the last run opens)
//   SwitchLiveDocuments  as the strip switches now: the current document
//                        moves onto a view of its own with its composed
//                        picture, the other one moves back onto the view;
//                        Arg 1 adds one full composition for comparison
//                        (what each zoom change of the switch cost while the
//                        window recomposed the picture at every zoom).

#include "document/ImageDraw.h"
#include "document/ParkedDocument.h"
#include "document/ProjectFile.h"
#include "document/ShapeProperties.h"
#include "tables/KrDataTable.h"

#include <benchmark/benchmark.h>

#include <QBuffer>

#include <memory>

using namespace varnoti;

namespace {

TBitmap32 Picture(int W, int H, uint32_t Seed) {
    TBitmap32 pic(W, H);
    for (int y = 0; y < H; ++y) {
        TColor32* row = pic.ScanLine(y);
        for (int x = 0; x < W; ++x) row[x] = 0xFF000000u | ((((uint32_t(x) + Seed) * 2654435761u) >> 8) ^ uint32_t(y));
    }
    return pic;
}

struct TParked {
    QByteArray Stream;
    TDataTable Undo;
    TDataTable Actions;
};

std::unique_ptr<TImageDraw> Build(TNullImageView& View, TParked& P) {
    QBuffer b(&P.Stream);
    b.open(QIODevice::ReadOnly);
    TImageDrawSource s;
    s.P = &b;
    auto d = std::make_unique<TImageDraw>(&View, s);
    d->FUndoDT = &P.Undo;
    d->FActionDT = &P.Actions;
    d->InitBitmap();
    d->SetUndoIndex(P.Undo.ItemCount() - 1);
    d->Draw();
    return d;
}

void SwitchPictures(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    TNullImageView view;
    TParked parked[2];
    // Each picture opened, given an object and parked once.
    for (int i = 0; i < 2; ++i) {
        const TBitmap32 pic = Picture(w, h, static_cast<uint32_t>(i) * 977u);
        TImageDrawSource s;
        s.FromClipboard = true;
        s.B = &pic;
        TImageDraw d(&view, s);
        d.FUndoDT = &parked[i].Undo;
        d.FActionDT = &parked[i].Actions;
        d.InitBitmap();
        d.SaveUndoFirst();
        d.CreateShape(shRectangle);
        d.DrawShape(100, 100, 900, 700);
        d.CreateShapeOver(false);
        d.SaveUndo();
        parked[i].Stream = WriteProjectData(d, true);
    }
    std::unique_ptr<TImageDraw> current = Build(view, parked[0]);
    int shown = 0;
    for (auto _ : state) {
        parked[shown].Stream = WriteProjectData(*current, true);
        shown = 1 - shown;
        auto next = Build(view, parked[shown]);
        current = std::move(next);
        benchmark::DoNotOptimize(current->ShapeRowCount());
    }
    state.counters["parked_MB"] = static_cast<double>(parked[0].Stream.size()) / (1 << 20);
}

void SwitchLiveDocuments(benchmark::State& state) {
    const int w = 4000, h = 3000;
    const bool compose = state.range(0) != 0;
    TNullImageView view;
    // The default looks, so that the rectangle paints (a composition has
    // pixels to draw, not only the shared background).
    TDataTable props;
    BuildDefaultPropertyRows(props, QStringLiteral("Tahoma"), QStringLiteral("Text"));
    TDataTable undo[2], actions[2];
    std::unique_ptr<TImageDraw> docs[2];
    std::unique_ptr<TParkedDocument> waiting[2];
    // Each built on the view, composed, and parked with its picture.
    for (int i = 0; i < 2; ++i) {
        const TBitmap32 pic = Picture(w, h, static_cast<uint32_t>(i) * 977u);
        TImageDrawSource s;
        s.FromClipboard = true;
        s.B = &pic;
        docs[i] = std::make_unique<TImageDraw>(&view, s);
        docs[i]->FPropDT = &props;
        docs[i]->FUndoDT = &undo[i];
        docs[i]->FActionDT = &actions[i];
        docs[i]->InitBitmap();
        docs[i]->SaveUndoFirst();
        docs[i]->CreateShape(shRectangle);
        docs[i]->DrawShape(100, 100, 900, 700);
        docs[i]->CreateShapeOver(false);
        docs[i]->SaveUndo();
        docs[i]->Draw();
        waiting[i] = ParkDocument(std::move(docs[i]));
    }
    std::unique_ptr<TImageDraw> current = UnparkDocument(std::move(waiting[0]), view);
    std::unique_ptr<TParkedDocument> parked = std::move(waiting[1]);
    for (auto _ : state) {
        std::unique_ptr<TParkedDocument> left = ParkDocument(std::move(current));
        current = UnparkDocument(std::move(parked), view);
        parked = std::move(left);
        if (compose) current->Draw();
        benchmark::DoNotOptimize(current->ShapeRowCount());
    }
    if (view.Bitmap().Width() != w) state.SkipWithError("the shown picture did not come back");
    state.SetLabel(compose ? "with a full composition" : "moved only");
}

} // namespace

BENCHMARK(SwitchLiveDocuments)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SwitchPictures)->Args({4000, 3000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
