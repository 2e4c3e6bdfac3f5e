// Draws the first-run sample pictures: a landscape at dawn (Sample.jpg) and
// a translucent badge for the watermark (WMSample.png). Everything is
// computed here, so the repository holds no binary art and the output is
// the same on every build.
//
// Usage: varnoti_samplegen OUTPUT-FOLDER

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

namespace {

// Ridge height of a mountain range at x: a few sines of fixed phases.
double Ridge(double x, double base, double amp, double seed) {
    // The weights 0.55, 0.3 and 0.15 add up to 1, so the ridge stays within base ± amp.
    // Subtracting from base raises the peaks, because screen y grows downward.
    return base - amp * (0.55 * std::sin(x * 0.006 + seed) + 0.3 * std::sin(x * 0.017 + seed * 2.3) +
                         0.15 * std::sin(x * 0.041 + seed * 5.1));
}

QPainterPath RangePath(int w, int h, double base, double amp, double seed) {
    QPainterPath p;
    p.moveTo(0, h);
    // Samples the ridge every 4 pixels. The path starts and ends on the bottom edge h, so the
    // filled shape reaches down to it.
    for (int x = 0; x <= w; x += 4) p.lineTo(x, Ridge(x, base, amp, seed));
    p.lineTo(w, h);
    p.closeSubpath();
    return p;
}

// Painted back to front, with each layer covering the ones before it: sky, glow, sun, clouds,
// three ranges from far to near, lake, ripples, shore, reeds, birds. The sky and the lake together
// cover every pixel of the RGB32 image.
QImage DrawLandscape(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // At 600 pixels tall the horizon is at y = 372.
    const double horizon = h * 0.62;

    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0.0, QColor(38, 62, 122));
    sky.setColorAt(0.45, QColor(142, 120, 170));
    sky.setColorAt(0.8, QColor(246, 170, 120));
    sky.setColorAt(1.0, QColor(255, 214, 150));
    p.fillRect(QRectF(0, 0, w, horizon), sky);

    // For 800 x 600 the sun sits at (544, 324), 48 pixels above the horizon.
    const QPointF sun(w * 0.68, horizon - h * 0.08);
    QRadialGradient glow(sun, h * 0.35);
    glow.setColorAt(0.0, QColor(255, 250, 220, 230));
    glow.setColorAt(0.12, QColor(255, 236, 170, 200));
    glow.setColorAt(1.0, QColor(255, 200, 140, 0));
    p.fillRect(QRectF(0, 0, w, horizon), glow);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 248, 225));
    p.drawEllipse(sun, h * 0.045, h * 0.045);

    // Thin clouds: flattened ellipses in rows.
    for (int i = 0; i < 14; ++i) {
        // fmod wraps the clouds across the width. With w = 800, i = 6 gives 862 mod 800 = 62.
        const double cx = std::fmod(i * 137.0 + 40.0, double(w));
        // i % 5 spreads the clouds over five rows, 2.5 % of the height apart.
        const double cy = h * (0.12 + 0.025 * (i % 5));
        p.setBrush(QColor(255, 220, 210, 40 + 6 * (i % 4)));
        p.drawEllipse(QPointF(cx, cy), w * 0.09, h * 0.012);
    }

    const struct {
        double base, amp, seed;
        QColor color;
    } ranges[] = {
        {horizon - h * 0.14, h * 0.07, 0.7, QColor(120, 98, 150)},
        {horizon - h * 0.07, h * 0.06, 2.1, QColor(84, 70, 118)},
        {horizon - h * 0.015, h * 0.045, 4.2, QColor(52, 46, 82)},
    };
    for (const auto& r : ranges) {
        p.setBrush(r.color);
        // The path's bottom is int(horizon) + 1, so a range leaves no gap above the lake drawn
        // after it.
        p.drawPath(RangePath(w, int(horizon) + 1, r.base, r.amp, r.seed));
    }

    // The lake mirrors the sky, darker and with ripples.
    QLinearGradient lake(0, horizon, 0, h);
    lake.setColorAt(0.0, QColor(235, 170, 130));
    lake.setColorAt(0.3, QColor(120, 100, 150));
    lake.setColorAt(1.0, QColor(24, 36, 70));
    p.fillRect(QRectF(0, horizon, w, h - horizon), lake);
    for (int y = int(horizon) + 3; y < h; y += 5) {
        // t runs from 0 at the horizon to 1 at the bottom. At t = 0.5 a ripple has alpha 55 and a
        // 1.5-pixel pen, and it is narrower than near the horizon.
        const double t = (y - horizon) / (h - horizon);
        p.setPen(QPen(QColor(255, 230, 190, int(110 * (1.0 - t))), 1.0 + t));
        const double cx = sun.x() + 30.0 * std::sin(y * 0.37);
        const double half = (w * 0.05) * (1.0 - 0.6 * t) + 8.0 * std::sin(y * 0.11);
        p.drawLine(QPointF(cx - half, y), QPointF(cx + half, y));
    }

    // Shore and a few reeds in the foreground.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(18, 22, 36));
    // The shore ridge stays between 0.94h and h, so it hugs the bottom edge.
    p.drawPath(RangePath(w, h, h * 0.97, h * 0.03, 1.3));
    p.setPen(QPen(QColor(18, 22, 36), 2.0));
    for (int i = 0; i < 26; ++i) {
        // Reeds start at 4 % of the width, about 9 pixels apart, jittered by a sine.
        const double x = w * 0.04 + i * 9.0 + 4.0 * std::sin(i * 1.7);
        const double top = h * (0.80 + 0.04 * std::sin(i * 2.3));
        QPainterPath reed;
        reed.moveTo(x, h);
        reed.quadTo(x + 3, (top + h) / 2, x + 8.0 * std::sin(i * 0.9), top);
        p.drawPath(reed);
    }

    // Birds: two arcs each.
    p.setPen(QPen(QColor(40, 36, 60), 1.6));
    for (int i = 0; i < 5; ++i) {
        // Five birds step right by 5 % of the width each. The (i * 3) % 4 term puts them at
        // differing heights, and s makes each one smaller than the last.
        const QPointF b(w * (0.25 + 0.05 * i), h * (0.22 + 0.03 * ((i * 3) % 4)));
        const double s = 7.0 - i * 0.6;
        QPainterPath bird;
        bird.moveTo(b.x() - s, b.y());
        bird.quadTo(b.x() - s / 2, b.y() - s / 2, b.x(), b.y());
        bird.quadTo(b.x() + s / 2, b.y() - s / 2, b.x() + s, b.y());
        p.drawPath(bird);
    }
    p.end();
    return img;
}

QImage DrawWatermark(int w, int h) {
    // The transparent fill gives alpha only to the shapes drawn after it. The box is inset 2
    // pixels so its 2-pixel pen is not clipped at the edges.
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(2, 2, w - 4, h - 4);
    p.setPen(QPen(QColor(255, 255, 255, 220), 2.0));
    p.setBrush(QColor(20, 40, 80, 110));
    p.drawRoundedRect(box, h * 0.2, h * 0.2);

    // A lens ring on the left and a ribbon "V" on the right.
    const double r = h * 0.3;
    // For 80 pixels of height the ring is centred at (42, 40), with radius 24 and a pen of 8.4.
    const QPointF c(h * 0.5 + 2, h * 0.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 230), r * 0.35));
    p.drawEllipse(c, r, r);
    p.setBrush(QColor(255, 255, 255, 230));
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, r * 0.3, r * 0.3);

    QPainterPath v;
    // For h = 80 the V starts at x = 88 and is 56 wide.
    const double x0 = h * 1.1, top = h * 0.22, bottom = h * 0.78, vw = h * 0.7;
    v.moveTo(x0, top);
    v.lineTo(x0 + vw * 0.22, top);
    v.lineTo(x0 + vw * 0.5, bottom - h * 0.17);
    v.lineTo(x0 + vw * 0.78, top);
    v.lineTo(x0 + vw, top);
    v.lineTo(x0 + vw * 0.6, bottom);
    v.lineTo(x0 + vw * 0.4, bottom);
    v.closeSubpath();
    p.drawPath(v);

    // Three bars that fade to the right, like a signature stroke.
    for (int i = 0; i < 3; ++i) {
        const double y = h * (0.3 + 0.2 * i);
        // The gradient spans exactly the bar's own x range, so each bar fades to zero alpha at its
        // right end. For 240 x 80 that is from 152.4 to 232.
        QLinearGradient g(x0 + vw * 1.15, 0, w - 8, 0);
        g.setColorAt(0.0, QColor(255, 255, 255, 220));
        g.setColorAt(1.0, QColor(255, 255, 255, 0));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(x0 + vw * 1.15, y - h * 0.05, (w - 8) - (x0 + vw * 1.15), h * 0.1), 3, 3);
    }
    p.end();
    return img;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: varnoti_samplegen OUTPUT-FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    // The landscape is saved as JPEG at quality 90, while the watermark stays PNG so its alpha is
    // kept.
    if (!DrawLandscape(800, 600).save(dir + QStringLiteral("/Sample.jpg"), "JPG", 90)) {
        std::fprintf(stderr, "cannot write Sample.jpg\n");
        return 1;
    }
    if (!DrawWatermark(240, 80).save(dir + QStringLiteral("/WMSample.png"), "PNG")) {
        std::fprintf(stderr, "cannot write WMSample.png\n");
        return 1;
    }
    return 0;
}
