// A contact sheet of every effect brush stroked over the sample picture,
// written to effect_brushes_contact_sheet.png in the build folder for a look
// by eye (VARNOTI_SAMPLE_PICTURE names another picture). The checks catch a
// brush that paints nothing or paints away from its stroke.

#include "DocTestSupport.h"
#include "support/TestPaths.h"

#include "document/EffectBrushes.h"
#include "gfx/ImageFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>

#include <cmath>

using namespace varnoti;

namespace {

constexpr int kW = 240, kH = 180;

// The program's sample picture when the build made it, else a small
// landscape-like picture of our own.
TBitmap32 SamplePicture() {
    QString path = qEnvironmentVariable("VARNOTI_SAMPLE_PICTURE");
    if (path.isEmpty()) path = varnoti::test::InBinaryDir(QStringLiteral("src/app/Media/Sample.jpg"));
    QImage img;
    if (QFile::exists(path)) img.load(path);
    if (img.isNull()) {
        img = QImage(kW, kH, QImage::Format_ARGB32);
        QPainter p(&img);
        QLinearGradient sky(0, 0, 0, kH);
        sky.setColorAt(0, QColor(250, 190, 120));
        sky.setColorAt(1, QColor(90, 120, 200));
        p.fillRect(img.rect(), sky);
        p.setBrush(QColor(40, 110, 50));
        p.drawEllipse(QPoint(60, 200), 160, 90);
        p.setBrush(QColor(230, 40, 40));
        p.drawEllipse(QPoint(170, 70), 18, 18);
    }
    return TBitmap32::FromImage(img.scaled(kW, kH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

struct TSheetBrush {
    TEffectMode Mode;
    const char* Name;
    int Value;
};

const TSheetBrush kBrushes[] = {
    {emMosaic, "Mosaic", 8},          {emBlurring, "Blurring", 12},      {emSharpening, "Sharpening", 5},
    {emBokeh, "Bokeh", 10},           {emColoring, "Coloring", 0},       {emColorize, "Colorize", 0xFF8000},
    {emHighlighter, "Highlighter", 0}, {emWarping, "Warping", 80},       {emZooming, "Zooming", 80},
    {emTwirling, "Twirling", 80},      {emColorDodge, "Color dodge", 80}, {emColorBurn, "Color burn", 80},
    {emSaturation, "Saturation", -100}, {emRedEye, "Red eye", 0},
};

// The stroke: a wave across the middle of the picture.
std::vector<QPoint> StrokePoints() {
    std::vector<QPoint> pts;
    for (int x = 30; x <= 210; x += 3) pts.emplace_back(x, 90 + static_cast<int>(30 * std::sin(x / 30.0)));
    return pts;
}

} // namespace

TEST(EffectBrushSheet, EveryBrushPaintsAlongItsStrokeOnly) {
    const TBitmap32 sample = SamplePicture();
    const int cols = 5, rows = static_cast<int>((std::size(kBrushes) + cols - 1) / cols);
    QImage sheet(cols * (kW + 8) + 8, rows * (kH + 24) + 8, QImage::Format_ARGB32);
    sheet.fill(QColor(60, 60, 60));
    QPainter painter(&sheet);
    painter.setPen(Qt::white);
    const std::vector<QPoint> stroke = StrokePoints();
    int i = 0;
    for (const TSheetBrush& b : kBrushes) {
        test::TDocFixture f(test::BlankSource(kW, kH));
        f.Doc.FSrcBmp = sample;
        f.Doc.FSrcBmp.SetDrawMode(dmOpaque);
        f.Doc.InitBitmap();
        f.Doc.SetControlMode(cmEffectDraw);
        f.Doc.FEffectMode = b.Mode;
        f.Doc.FEffectDrawColor = 0x00FFFF;
        TEffectBrushes brushes(f.Doc);
        brushes.FEffectDrawRadius = b.Mode == emHighlighter ? 6 : b.Mode == emRedEye ? 25 : 16;
        brushes.EffectDrawBegin(b.Value);
        // The bokeh and colouring brushes change the whole picture first.
        const TBitmap32 prepared = f.Doc.FSrcBmp;
        if (b.Mode == emRedEye) {
            brushes.EffectDrawDo(true, ssLeft, 170, 70);
        } else {
            brushes.EffectDrawPrepare(ssLeft, stroke.front().x(), stroke.front().y());
            for (QPoint p : stroke) brushes.EffectDrawDo(true, ssLeft, p.x(), p.y());
        }
        brushes.EffectDrawEnd();
        const TBitmap32 result = f.Doc.FSrcBmp;
        brushes.EffectDrawOver(false);

        // Changed near the stroke, unchanged far from it (corners).
        int changed = 0;
        for (QPoint p : stroke) changed += result.Pixel(p.x(), p.y()) != prepared.Pixel(p.x(), p.y());
        if (b.Mode != emRedEye) {
            EXPECT_GT(changed, static_cast<int>(stroke.size()) / 3) << b.Name;
        }
        for (QPoint c : {QPoint(2, 2), QPoint(kW - 3, 2), QPoint(2, kH - 3), QPoint(kW - 3, kH - 3)})
            EXPECT_EQ(result.Pixel(c.x(), c.y()), prepared.Pixel(c.x(), c.y())) << b.Name;

        const int x = 8 + (i % cols) * (kW + 8), y = 8 + (i / cols) * (kH + 24);
        painter.drawImage(x, y, result.ToImage());
        painter.drawText(QRect(x, y + kH, kW, 22), Qt::AlignCenter, QString::fromLatin1(b.Name));
        ++i;
    }
    painter.end();
    EXPECT_TRUE(sheet.save(varnoti::test::InBinaryDir(QStringLiteral("effect_brushes_contact_sheet.png"))));
}
