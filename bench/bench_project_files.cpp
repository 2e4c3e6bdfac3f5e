// Project files on a 24-megapixel JPEG with 20 objects: opening the picture
// with its project, writing the picture (PNG, JPEG), writing the project,
// and a whole Save (PNG picture + project). bench_project_files.sh times the
// closest outside tools on the same files and prints the ratios.

#include "document/ImageDraw.h"
#include "document/ProjectFile.h"
#include "document/SaveJob.h"
#include "gfx/ImageFiles.h"
#include "gfx/ImageFormat.h"
#include "objects/ImageEllipse.h"
#include "objects/ImageHLRect.h"
#include "objects/ImageRectangle.h"
#include "objects/ImageSmall.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

using namespace varnoti;

namespace {

QString BenchDir() {
    const char* d = std::getenv("VARNOTI_BENCH_DIR");
    return QString::fromLocal8Bit(d ? d : "/tmp/varnoti_bench_project");
}

template <class T>
std::unique_ptr<T> Settled(TImageDraw& d, int id, QRect box, TColor fill) {
    auto s = std::make_unique<T>(&d, id);
    s->SetShadowMode(-1);
    s->SetReflectMode(-1);
    s->SetGradientMode(-1);
    s->SetOpacity(255);
    s->SetFillColor(fill);
    s->SetIsFill(true);
    s->SetSRect(box);
    s->CalcCenterPoint();
    s->InitPoints(false);
    s->CalcPoints(true);
    s->SetCreating(false);
    return s;
}

// Opening as the editor should: the header is probed for the picture limit
// and the document decodes the picture itself only when no project file
// restores it.
std::unique_ptr<TImageDraw> OpenProbed(const QString& file) {
    const TImageHeader h = ProbeImageFile(file);
    CheckImageSize(h.Size.width(), h.Size.height());
    TImageDrawSource s;
    s.ImageFile = file;
    s.Bpp = -1;
    s.DecodeFile = true;
    auto d = std::make_unique<TImageDraw>(nullptr, s);
    d->InitBitmap();
    return d;
}

// Opening with the picture decoded first by the caller, as the window did.
std::unique_ptr<TImageDraw> Open(const QString& file, TDecodedImage& keep) {
    QByteArray bytes;
    keep = DecodeImageFile(file, bytes);
    TImageDrawSource s;
    s.ImageFile = file;
    s.B32 = &keep.Bitmap;
    s.Bpp = -1;
    auto d = std::make_unique<TImageDraw>(nullptr, s);
    d->InitBitmap();
    return d;
}

// doc.jpg (6000 x 4000) with doc.jpg.vtda holding 20 objects, and
// layer.bmp: the background's 32-bit BMP stream (the bytes the project
// compresses), made once.
void Prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    const QString dir = BenchDir();
    QDir().mkpath(dir);
    if (QFile::exists(dir + "/doc.jpg.vtda") && QFile::exists(dir + "/layer.bmp")) return;
    TBitmap32 pic(6000, 4000, 0);
    uint32_t seed = 1;
    for (int y = 0; y < 4000; ++y)
        for (int x = 0; x < 6000; ++x) {
            seed = seed * 1103515245u + 12345u;
            const uint32_t n = (seed >> 16) & 15;
            pic.ScanLine(y)[x] = 0xFF000000u | (((x / 24 + n) & 0xFF) << 16) | (((y / 16 + n) & 0xFF) << 8) | ((x + y) / 40 & 0xFF);
        }
    WriteImageFile(pic, dir + "/source.jpg", ifJpg, 90);
    TDecodedImage keep;
    auto d = Open(dir + "/source.jpg", keep);
    for (int i = 0; i < 20; ++i) {
        const QRect box(100 + i * 280, 200 + (i % 5) * 700, 250, 400);
        const TColor fill = TColor(0x203040 * (i + 1) & 0xFFFFFF);
        switch (i % 4) {
        case 0: d->AddShapeRow(Settled<TImgRectangle>(*d, i + 1, box, fill)); break;
        case 1: d->AddShapeRow(Settled<TImgEllipse>(*d, i + 1, box, fill)); break;
        case 2: d->AddShapeRow(Settled<TImgHLRect>(*d, i + 1, box, fill)); break;
        default: {
            auto p = Settled<TImgSmall>(*d, i + 1, box, fill);
            p->SetSrcBmp(TBitmap32(200, 300, 0xFF000000u | uint32_t(i * 9999)));
            d->AddShapeRow(std::move(p));
        }
        }
    }
    // Save writes the composed picture as it stands: compose it first, or
    // doc.jpg would be a blank page and every outside tool's run trivial.
    d->Draw();
    d->SaveAs(dir + "/doc.jpg");
    WriteFileAtomic(dir + "/layer.bmp", LayerToBmpStream(d->FSrcBmp));
}

void BM_OpenWithProject(benchmark::State& state) {
    Prepare();
    for (auto _ : state) {
        auto d = OpenProbed(BenchDir() + "/doc.jpg");
        benchmark::DoNotOptimize(d->ShapeRowCount());
    }
}

void BM_OpenDecodingFirst(benchmark::State& state) {
    Prepare();
    for (auto _ : state) {
        TDecodedImage keep;
        auto d = Open(BenchDir() + "/doc.jpg", keep);
        benchmark::DoNotOptimize(d->ShapeRowCount());
    }
}

void BM_WritePicture(benchmark::State& state, TImageFormat f, const char* name, int option) {
    Prepare();
    TDecodedImage keep;
    auto d = Open(BenchDir() + "/doc.jpg", keep);
    d->Draw();
    for (auto _ : state) {
        const TBitmap32 work = FlattenForWriting(*d->FBitmap, f, false, clWhite32);
        WriteImageFile(work, BenchDir() + "/out." + name, f, option);
    }
}

void BM_WriteProject(benchmark::State& state) {
    Prepare();
    TDecodedImage keep;
    auto d = Open(BenchDir() + "/doc.jpg", keep);
    for (auto _ : state) {
        ClearPackedLayers(); // every layer compressed, as at the first save
        WriteFileAtomic(BenchDir() + "/out.vtda", WriteProjectData(*d, false));
    }
}

void BM_SavePngAndProject(benchmark::State& state) {
    Prepare();
    TDecodedImage keep;
    auto d = Open(BenchDir() + "/doc.jpg", keep);
    d->FFileName = BenchDir() + "/saved.png";
    d->FFileType = ifPng;
    d->FProfile = d->FFileName + ".vtda";
    d->Draw();
    for (auto _ : state) {
        ClearPackedLayers(); // every layer compressed: a changed background, or no project read
        d->Save();
    }
}

// Saving with the background unchanged since the project was opened (or
// last saved): its compressed block is remembered and written as it was.
void BM_SaveAgainPngAndProject(benchmark::State& state) {
    Prepare();
    TDecodedImage keep;
    auto d = Open(BenchDir() + "/doc.jpg", keep);
    d->FFileName = BenchDir() + "/saved.png";
    d->FFileType = ifPng;
    d->FProfile = d->FFileName + ".vtda";
    d->Draw();
    for (auto _ : state) d->Save();
}

// The part of a save the window's thread does (the snapshot before, the
// document's cells after); encoding and writing run on a worker meanwhile.
void BM_SaveUiThreadPart(benchmark::State& state) {
    Prepare();
    TDecodedImage keep;
    auto d = Open(BenchDir() + "/doc.jpg", keep);
    d->FFileName = BenchDir() + "/saved.png";
    d->FFileType = ifPng;
    d->FProfile = d->FFileName + ".vtda";
    d->Draw();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TSaveJob> job;
        state.ResumeTiming();
        job = PrepareSaveJob(*d);
        state.PauseTiming();
        RunSaveJob(*job);
        state.ResumeTiming();
        FinishSaveJob(*d, *job);
    }
}

BENCHMARK(BM_OpenWithProject)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_OpenDecodingFirst)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(BM_WritePicture, png, ifPng, "png", 0)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(BM_WritePicture, jpeg, ifJpg, "jpg", 90)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_WriteProject)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_SavePngAndProject)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_SaveAgainPngAndProject)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_SaveUiThreadPart)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    // "--prepare": only make the files (doc.jpg and its project) and end.
    if (argc == 2 && std::string(argv[1]) == "--prepare") {
        Prepare();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
