// The view at the screen's pixel ratio: 100 % shows one picture pixel on one
// device pixel, a fitted picture fills the room in device pixels, and the
// window fits the screen it opens on. CTest runs these at scale factor 1
// (with the other tests) and again at 1.5 and 2 on a 1920 x 1080 screen.

#include "EditorWindowTest.h"

#include "app/ScreenFit.h"

#include <QPixmap>

#include <algorithm>
#include <vector>
#include <QScreen>

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

constexpr int kSide = 80; // the pattern picture's side


// The ratio this process runs at: QT_SCALE_FACTOR, 1 without it.
double ExpectedRatio() {
    bool ok = false;
    const double r = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok && r > 0 ? r : 1.0;
}

// A picture whose every pixel differs from its neighbours.
TColor32 PatternPixel(int X, int Y) {
    return 0xFF000000u | (static_cast<uint32_t>(X * 2) << 16) | (static_cast<uint32_t>(Y * 2) << 8) |
           static_cast<uint32_t>(((X + Y) & 1) ? 40 : 200);
}

class HighDpiWindow : public TEditorWindowTest {
protected:
    void OpenPattern(QSize Window) {
        InitAppGlobals(QString::fromLatin1(kAppId), kEditionCode, TAppGlobalsOptions{Home.Path("data"), 0});
        // Small enough that 300 % fits the view under the strip and the panels.
        TBitmap32 b(kSide, kSide, 0);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) b.SetPixel(x, y, PatternPixel(x, y));
        Picture = Home.Path(QStringLiteral("pattern.png"));
        ASSERT_TRUE(WriteImageFile(b, Picture, ifPng, 0));
        W = std::make_unique<TfrmImageEditor>();
        W->Commands()->Quiet = true;
        W->resize(Window);
        W->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
        ASSERT_TRUE(W->Commands()->OpenFile(Picture));
        QApplication::processEvents();
    }
    QImage Shot() { return View()->grab().toImage().convertToFormat(QImage::Format_ARGB32); }
};

TEST_F(HighDpiWindow, EachZoomCoversItsShareOfDevicePixels) {
    ASSERT_NO_FATAL_FAILURE(OpenPattern(QSize(700, 520)));
    const double ratio = ExpectedRatio();
    ASSERT_DOUBLE_EQ(View()->PixelRatio(), ratio);
    // Zoom, device pixels per picture pixel.
    const struct {
        int Zoom;
        int Block;
    } cases[] = {{100, 1}, {200, 2}, {300, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Zoom);
        W->ViewCtl()->SetZoom(c.Zoom);
        QApplication::processEvents();
        EXPECT_EQ(W->ViewCtl()->Zoom(), c.Zoom);
        const QRect pic = View()->DevicePictureRect();
        ASSERT_EQ(pic.size(), QSize(kSide * c.Block, kSide * c.Block));
        const QImage shot = Shot();
        EXPECT_DOUBLE_EQ(shot.devicePixelRatio(), ratio);
        ASSERT_TRUE(QRect(QPoint(0, 0), shot.size()).contains(pic));
        // Every device pixel of the picture shows the picture pixel under it.
        int wrong = 0;
        QString first;
        for (int dy = 0; dy < pic.height(); ++dy)
            for (int dx = 0; dx < pic.width(); ++dx) {
                const QRgb want = PatternPixel(dx / c.Block, dy / c.Block);
                const QRgb got = shot.pixel(pic.x() + dx, pic.y() + dy);
                if (got != want && wrong++ == 0)
                    first = QStringLiteral("at %1,%2: %3 instead of %4")
                                .arg(dx)
                                .arg(dy)
                                .arg(got, 8, 16, QLatin1Char('0'))
                                .arg(want, 8, 16, QLatin1Char('0'));
            }
        EXPECT_EQ(wrong, 0) << first.toStdString();
        // The document measures in the view's own coordinates: the picture
        // spans its device size over the ratio there.
        EXPECT_NEAR(Doc()->ViewX(100) - Doc()->ViewX(0), 100 * c.Block / ratio, 1.0);
        // A view point over device pixel (dx, dy) of the picture hits the
        // picture pixel drawn there (within the one picture pixel a view
        // pixel may span when it covers several device pixels).
        const int tol = ratio == 1.0 ? 0 : 1;
        for (const QPoint d : {QPoint(0, 0), QPoint(60 * c.Block, 36 * c.Block), QPoint(99 * c.Block, 99 * c.Block)}) {
            const QPoint v(static_cast<int>((pic.x() + d.x()) / ratio + 0.01),
                           static_cast<int>((pic.y() + d.y()) / ratio + 0.01));
            const QPoint hit = View()->ViewToImage(v);
            EXPECT_LE(std::abs(hit.x() - d.x() / c.Block), tol) << d.x();
            EXPECT_LE(std::abs(hit.y() - d.y() / c.Block), tol) << d.y();
        }
    }
}

TEST_F(HighDpiWindow, AFittedPictureFillsTheRoomInDevicePixels) {
    ASSERT_NO_FATAL_FAILURE(OpenPattern(QSize(700, 520)));
    const double ratio = ExpectedRatio();
    W->ViewCtl()->FitToWindow();
    QApplication::processEvents();
    const QSize room = W->ViewCtl()->DeviceRoom();
    EXPECT_EQ(W->ViewCtl()->Zoom(), FitZoom(room, QSize(kSide, kSide)));
    const QRect pic = View()->DevicePictureRect();
    const QRect view(QPoint(0, 0), QSize(qRound(View()->width() * ratio), qRound(View()->height() * ratio)));
    EXPECT_TRUE(view.contains(pic)) << pic.x() << "," << pic.y() << " " << pic.width() << "x" << pic.height();
    // Filled in one direction within a zoom step.
    EXPECT_GE(std::max(pic.width() * 100 / std::max(1, room.width()), pic.height() * 100 / std::max(1, room.height())),
              98);
}

TEST_F(HighDpiWindow, TheWindowFitsTheScreenItOpensOn) {
    InitAppGlobals(QString::fromLatin1(kAppId), kEditionCode, TAppGlobalsOptions{Home.Path("data"), 0});
    W = std::make_unique<TfrmImageEditor>();
    W->Commands()->Quiet = true;
    const QRect avail = W->screen()->availableGeometry();
    // As the program starts: fitted, shown, fitted again with the frame.
    FitWindowIntoScreen(W.get());
    W->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
    FitWindowIntoScreen(W.get());
    QApplication::processEvents();
    EXPECT_LE(W->frameGeometry().width(), avail.width());
    EXPECT_LE(W->frameGeometry().height(), avail.height());
    EXPECT_LE(W->minimumWidth(), avail.width());
    EXPECT_LE(W->minimumHeight(), avail.height());
    EXPECT_TRUE(avail.contains(W->frameGeometry())) << W->frameGeometry().x() << "," << W->frameGeometry().y();
    // The view keeps room to show a picture.
    EXPECT_GE(View()->height(), 100);
    EXPECT_GE(View()->width(), 100);
}

// Along a line of device pixels from a handle's inside outwards: how many
// pixels keep the handle's fill, then how many the outline colour, then what
// comes next.
struct TEdgeProfile {
    int Fill = 0;
    int Outline = 0;
    QRgb After = 0;
};

TEdgeProfile ProfileOf(const QImage& Shot, QPoint From, QPoint Step, QRgb Fill, QRgb Outline) {
    TEdgeProfile e;
    QPoint p = From;
    auto inside = [&](QPoint q) { return QRect(QPoint(0, 0), Shot.size()).contains(q); };
    while (inside(p) && Shot.pixel(p) == Fill) {
        ++e.Fill;
        p += Step;
    }
    while (inside(p) && Shot.pixel(p) == Outline) {
        ++e.Outline;
        p += Step;
    }
    e.After = inside(p) ? Shot.pixel(p) : 0;
    return e;
}

TEST_F(HighDpiWindow, CanvasHandlesAreCrispInDevicePixels) {
    ASSERT_NO_FATAL_FAILURE(OpenPattern(QSize(700, 520)));
    const double ratio = ExpectedRatio();
    const QImage shot = Shot();
    if (const QString out = qEnvironmentVariable("VARNOTI_SCREENSHOT_DIR"); !out.isEmpty()) {
        // The picture's bottom-right corner with its handle, eight times enlarged.
        const QRect r = Doc()->FCanvasCtrRect[2];
        const QRect crop(QPoint(static_cast<int>((r.x() - 20) * ratio), static_cast<int>((r.y() - 20) * ratio)),
                         QSize(static_cast<int>(32 * ratio), static_cast<int>(32 * ratio)));
        QImage c = shot.copy(crop);
        c.setDevicePixelRatio(1.0);
        c.scaled(c.size() * 8, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .save(out + QStringLiteral("/handle_at_%1.png").arg(ratio));
    }
    constexpr QRgb kFill = 0xFFFFFFFFu; // the white square handle
    constexpr QRgb kOutline = 0xFF000000u;
    // Corner handles: their outer sides face only the view's background.
    const struct {
        int Index;
        QPoint Away[2];
    } handles[] = {{0, {QPoint(-1, 0), QPoint(0, -1)}}, {2, {QPoint(1, 0), QPoint(0, 1)}}};
    for (const auto& h : handles) {
        SCOPED_TRACE(h.Index);
        const QRect r = Doc()->FCanvasCtrRect[static_cast<size_t>(h.Index)];
        ASSERT_FALSE(r.isEmpty());
        const QPoint centre(static_cast<int>((r.x() + r.width() / 2.0) * ratio),
                            static_cast<int>((r.y() + r.height() / 2.0) * ratio));
        ASSERT_EQ(shot.pixel(centre), kFill);
        for (const QPoint away : h.Away) {
            SCOPED_TRACE(away.x() != 0 ? "across" : "down");
            // The fill ends in exactly one device pixel of outline, with no
            // half-tone between them and nothing of the outline beyond.
            const TEdgeProfile e = ProfileOf(shot, centre, away, kFill, kOutline);
            EXPECT_EQ(e.Outline, 1) << "fill " << e.Fill;
            EXPECT_NE(e.After, kOutline);
            // The handle spans its view size in device pixels (within one):
            // fill both ways from the centre plus the two outline pixels.
            const TEdgeProfile back = ProfileOf(shot, centre, -away, kFill, kOutline);
            EXPECT_GE(back.Outline, 1);
            const int side = e.Fill + back.Fill - 1 + 2;
            EXPECT_LE(std::abs(side - r.width() * ratio), 1.0) << side;
        }
    }
}

// The device pixels met walking from From in Step, Count of them.
std::vector<QRgb> Walk(const QImage& Shot, QPoint From, QPoint Step, int Count) {
    std::vector<QRgb> out;
    for (QPoint p = From; static_cast<int>(out.size()) < Count; p += Step) {
        if (!QRect(QPoint(0, 0), Shot.size()).contains(p)) break;
        out.push_back(Shot.pixel(p));
    }
    return out;
}

// A thin mark crossed once: the pixels that are not the picture's, in order.
std::vector<QRgb> MarkPixels(const std::vector<QRgb>& Line, QRgb Ground) {
    std::vector<QRgb> m;
    for (const QRgb c : Line)
        if (c != Ground) m.push_back(c);
    return m;
}

class HighDpiMarks : public HighDpiWindow {
protected:
    static constexpr QRgb kGround = 0xFF808080u;
    // Device pixels walked across a mark (at 100 % a picture pixel is one
    // device pixel): every walk below starts 20 picture pixels inside.
    static constexpr int kReach = 20;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenEditor(120, 100, kGround, QSize(900, 640)));
        Ratio = ExpectedRatio();
        ASSERT_DOUBLE_EQ(View()->PixelRatio(), Ratio);
    }
    // The device pixel where picture point (X, Y) starts.
    QPoint Device(int X, int Y) const {
        const QRect pic = W->Image()->DevicePictureRect();
        return pic.topLeft() + QPoint(static_cast<int>(X * DeviceScale()), static_cast<int>(Y * DeviceScale()));
    }
    double DeviceScale() const { return W->Image()->DeviceScale(); }
    QImage Shot() {
        QApplication::processEvents();
        QImage s = View()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        if (const QString out = qEnvironmentVariable("VARNOTI_SCREENSHOT_DIR"); !out.isEmpty()) {
            // The picture with a margin, four times enlarged.
            QImage c = s;
            c.setDevicePixelRatio(1.0);
            QImage a = c.copy(QRect(Device(0, 0) - QPoint(10, 10), Device(120, 100) + QPoint(10, 10)));
            a.scaled(a.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                .save(out + QStringLiteral("/marks_%1_%2.png").arg(Name).arg(Ratio));
        }
        return s;
    }
    // Across a mark with no light rim: exactly one device pixel, in one of
    // the mark's own colours.
    void ExpectOnePixel(const QImage& Shot, QPoint From, QPoint Step, std::initializer_list<QRgb> Colours) {
        const std::vector<QRgb> m = MarkPixels(Walk(Shot, From, Step, kReach), kGround);
        ASSERT_EQ(m.size(), 1u) << Name.toStdString();
        EXPECT_NE(std::find(Colours.begin(), Colours.end(), m[0]), Colours.end())
            << Name.toStdString() << " " << std::hex << m[0];
    }
    // Across a black outline on a light rim: one black device pixel, and no
    // colour but black and the rim's one colour (no half-tone).
    void ExpectOutlineOnRim(const QImage& Shot, QPoint From, QPoint Step, int Reach = kReach) {
        const std::vector<QRgb> m = MarkPixels(Walk(Shot, From, Step, Reach), kGround);
        ASSERT_FALSE(m.empty()) << Name.toStdString();
        int black = 0;
        std::vector<QRgb> others;
        for (const QRgb c : m) {
            if (c == 0xFF000000u) ++black;
            else if (std::find(others.begin(), others.end(), c) == others.end()) others.push_back(c);
        }
        EXPECT_EQ(black, 1) << Name.toStdString();
        EXPECT_LE(others.size(), 1u) << Name.toStdString() << " " << std::hex << others.back();
        for (const QRgb c : others) EXPECT_GT(qGray(c), qGray(kGround)) << Name.toStdString(); // light, not a grey of black
    }
    double Ratio = 1;
    QString Name;
};

TEST_F(HighDpiMarks, GuidesAndTheRulerAreOneDevicePixel) {
    Name = QStringLiteral("guides");
    Doc()->CreateGuides(0, 40, true);
    Doc()->CreateGuides(70, 0, false);
    View()->update();
    QImage shot = Shot();
    ExpectOnePixel(shot, Device(20, 30), QPoint(0, 1), {GuideColor32});
    ExpectOnePixel(shot, Device(60, 20), QPoint(1, 0), {GuideColor32});
    Doc()->ClearGuides();

    Name = QStringLiteral("ruler");
    Doc()->CreateRuler(10, 60, 100, 60);
    View()->update();
    shot = Shot();
    ExpectOutlineOnRim(shot, Device(50, 54), QPoint(0, 1));
}

TEST_F(HighDpiMarks, TheBrushOutlineIsOneDevicePixel) {
    Name = QStringLiteral("brush");
    Button("sbToolBrush")->click();
    Doc()->FProcessWidth = 31;
    QTest::mouseMove(View(), At(60, 50));
    QTest::mouseMove(View(), At(61, 50));
    View()->update();
    const QImage shot = Shot();
    // From the centre outwards, left and down: through the ring once. The
    // ring lies half the width from the centre at whatever zoom the window
    // shows the picture; the walk goes a few pixels beyond it.
    const int reach = static_cast<int>((31 / 2 + 4) * DeviceScale()) + 4;
    ExpectOutlineOnRim(shot, Device(61, 50), QPoint(-1, 0), reach);
    ExpectOutlineOnRim(shot, Device(61, 50), QPoint(0, 1), reach);
}

TEST_F(HighDpiMarks, TheSelectionOutlineIsOneDevicePixel) {
    Name = QStringLiteral("selection");
    Button("sbSelection0")->click();
    Drag(At(30, 20), At(90, 80));
    ASSERT_TRUE(Doc()->Selection());
    View()->update();
    const QImage shot = Shot();
    // Across the top and left sides of the ants, from inside.
    ExpectOnePixel(shot, Device(50, 30), QPoint(0, -1), {0xFF000000u, 0xFFFFFFFFu});
    ExpectOnePixel(shot, Device(40, 50), QPoint(-1, 0), {0xFF000000u, 0xFFFFFFFFu});
}

TEST_F(HighDpiMarks, CropHandlesHaveAOneDevicePixelOutline) {
    Name = QStringLiteral("crop");
    Button("sbToolCrop")->click();
    Drag(At(30, 20), At(90, 80));
    ASSERT_TRUE(Doc()->CropExists());
    View()->update();
    const QImage shot = Shot();
    // The bottom-right corner handle (6 x 6 view pixels just outside the
    // frame's corner): its outer sides face the picture only.
    const QRect frame = Doc()->ShapeAt(Doc()->ShapeRowCount() - 1)->SRect();
    const QPoint corner(Doc()->ViewX(frame.left() + frame.width()), Doc()->ViewY(frame.top() + frame.height()));
    const QPoint centre(static_cast<int>((corner.x() + 3) * Ratio), static_cast<int>((corner.y() + 3) * Ratio));
    const QRgb fill = shot.pixel(centre);
    ASSERT_TRUE(fill == 0xFFFFFFFFu || fill == 0xFF000000u) << std::hex << fill;
    // Where the window is too small for 100 %, the picture shows smaller and
    // its edge can lie within the walk: the walk stops inside the picture.
    const QRect pic = W->Image()->DevicePictureRect();
    for (const QPoint away : {QPoint(1, 0), QPoint(0, 1)}) {
        const int room = away.x() != 0 ? pic.right() - centre.x() : pic.bottom() - centre.y();
        const std::vector<QRgb> line = Walk(shot, centre, away, std::min(static_cast<int>(12 * Ratio), room));
        // The handle, then (for a white one) one black device pixel, then
        // the picture: nothing in between.
        size_t i = 0;
        int inside = 0, outline = 0;
        while (i < line.size() && line[i] == fill) ++i, ++inside;
        if (fill == 0xFFFFFFFFu)
            while (i < line.size() && line[i] == 0xFF000000u) ++i, ++outline;
        ASSERT_LT(i, line.size());
        // Outside the frame the picture shows dimmed, the same all along.
        EXPECT_EQ(line[i], line.back()) << std::hex << line[i];
        if (fill == 0xFFFFFFFFu) {
            EXPECT_EQ(outline, 1);
        }
        // Half the handle's view size from its centre, in device pixels.
        EXPECT_LE(std::abs(inside + outline - 3 * Ratio), 1.5);
    }
}

TEST(HighDpiScreenFit, ClientRectStaysInsideTheFreeArea) {
    const QRect avail(0, 30, 960, 510); // a 1920 x 1080 screen at factor 2 below a panel
    const QMargins frame(4, 28, 4, 4);
    const struct {
        QRect Placed;
        QRect Want;
    } cases[] = {
        {{100, 100, 400, 300}, {100, 100, 400, 300}},  // fits: kept
        {{0, 0, 1200, 800}, {4, 58, 952, 478}},         // too large: the free area less the frame
        {{700, 400, 400, 300}, {556, 236, 400, 300}},   // sticking out: moved in
        {{-50, -50, 200, 100}, {4, 58, 200, 100}},      // off the top-left: moved in
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitClientRect(c.Placed, frame, avail), c.Want)
            << c.Placed.x() << "," << c.Placed.y() << " " << c.Placed.width() << "x" << c.Placed.height();
    // Without a known frame the client alone fits.
    EXPECT_EQ(FitClientRect(QRect(0, 0, 1200, 800), QMargins(), QRect(0, 0, 800, 600)), QRect(0, 0, 800, 600));
}

} // namespace
