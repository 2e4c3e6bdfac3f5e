// One frame of the capture picker while the pointer moves over a 4K screen
// (3840 x 2160, offscreen platform): the move event, the repaint it asks for
// and its paint into the window's backing store, which is what must fit in
// a display frame (16.7 ms at 60 Hz; the goal is 8 ms of work). The
// pointer walks a diagonal path in steps of a few pixels.
// Modes: colour (the colour pick: the magnifier panel alone), crosshair
// (the rectangle before its first corner: two lines across the screen and
// the panel), rectangle (its frame and the panel), fixed (the fixed-size
// frame and the panel), polygon (its lines and the panel).
//   BM_PickerFrame/<mode>       the window as it is
//   BM_PickerFrameWhole/<mode>  for comparison, a frame made the simple way:
//                               the whole screen with the overlay rendered
//                               into a new picture and painted whole
// The counter "paints" is the paint events per frame (1 when every frame
// was painted).
// Not timed: handing the backing store to the display server (a copy of
// what was painted, so the whole-screen way pays it for the whole screen).
#include "app/SnapScreenForm.h"
#include "capture/SnapSession.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

using namespace varnoti;

namespace {

constexpr int kW = 3840, kH = 2160;

TFrozenScreen Frozen4K() {
    auto px = std::make_shared<TBitmap32>(kW, kH, 0xFF000000u);
    QImage v = px->View();
    for (int y = 0; y < kH; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(v.scanLine(y));
        for (int x = 0; x < kW; ++x)
            line[x] = 0xFF000000u | (uint32_t((x * 3) & 255) << 16) | (uint32_t((y * 5) & 255) << 8) | uint32_t((x ^ y) & 255);
    }
    TFrozenScreen f;
    f.Pixels = std::move(px);
    f.Screen = QRect(0, 0, kW, kH);
    f.Monitors = {f.Screen};
    return f;
}

// The picker window, counting its paints; Whole: painted the simple way.
class TCountedPicker : public TfrmSnapScreen {
public:
    TCountedPicker(TSnapSession& Session, bool Whole) : TfrmSnapScreen(Session), FSession(Session), FWhole(Whole) {}
    int Paints = 0;

protected:
    void paintEvent(QPaintEvent* E) override {
        ++Paints;
        if (!FWhole) return TfrmSnapScreen::paintEvent(E);
        QPainter p(this);
        p.drawImage(QPoint(0, 0), FSession.Render());
    }
    void mouseMoveEvent(QMouseEvent* E) override {
        TfrmSnapScreen::mouseMoveEvent(E);
        if (FWhole) update();
    }

private:
    TSnapSession& FSession;
    bool FWhole;
};

void BM_Frame(benchmark::State& S, TSnapMode Mode, bool Started, bool Whole) {
    TSnapSession session(Mode, Frozen4K(), 400, 300);
    session.SetStrings({QStringLiteral("Size"), QStringLiteral("Colour"), QStringLiteral("Position"),
                        QStringLiteral("Press to start"), QStringLiteral("Press to finish"),
                        QStringLiteral("Click several points"), QStringLiteral("Arrow keys move by one pixel")});
    TCountedPicker form(session, Whole);
    form.setGeometry(0, 0, kW, kH);
    session.Start(QPoint(200, 200));
    // The rectangle's first corner, the polygon's first point.
    if (Started) session.ButtonDown(QPoint(200, 200));
    form.show();
    QApplication::processEvents();
    int step = 0;
    form.Paints = 0;
    for (auto _ : S) {
        ++step;
        const QPointF p(300 + (step * 7) % (kW - 600), 300 + (step * 4) % (kH - 600));
        QMouseEvent e(QEvent::MouseMove, p, p, p, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &e);
        QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QApplication::processEvents();
    }
    S.counters["paints"] = benchmark::Counter(form.Paints, benchmark::Counter::kAvgIterations);
    form.hide();
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const struct {
        const char* name;
        TSnapMode mode;
        bool started;
    } modes[] = {{"colour", smPickColor, false},
                 {"crosshair", smRect, false},
                 {"rectangle", smRect, true},
                 {"fixed", smFixRect, false},
                 {"polygon", smPolygon, true}};
    for (const bool whole : {false, true})
        for (const auto& m : modes) {
            const std::string title = std::string(whole ? "BM_PickerFrameWhole/" : "BM_PickerFrame/") + m.name;
            benchmark::RegisterBenchmark(title.c_str(), [m, whole](benchmark::State& S) { BM_Frame(S, m.mode, m.started, whole); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
