// The catalogue pictures. Scene textures follow their blend modes: Screen
// textures are light on pure black (black leaves the photo alone), the Soft
// Light texture sits around mid grey (128 is neutral there), and the Reflect
// texture has no neutral value, so it is a warm picture in its own right.

#include "MediaArt.h"

#include "base/Numbers.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace mediaart {

using varnoti::Round;

namespace {

constexpr double kPi = 3.14159265358979323846;

// One box pass along rows (horizontal) or columns, premultiplied pixels.
void BoxPass(QImage& img, int r, bool horizontal) {
    // n is the length of each run being averaged and lines the number of runs. A horizontal pass
    // walks the h rows, each w long; a vertical pass swaps the two.
    const int w = img.width(), h = img.height();
    const int n = horizontal ? w : h, lines = horizontal ? h : w;
    // Each run is copied into line first because the results are written back into the same image
    // while the window still needs the original neighbours. Without the copy, later sums would
    // read pixels that are already blurred.
    std::vector<uint32_t> line(static_cast<size_t>(n));
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < n; ++i)
            line[size_t(i)] = horizontal ? reinterpret_cast<const uint32_t*>(img.constScanLine(l))[i]
                                         : reinterpret_cast<const uint32_t*>(img.constScanLine(i))[l];
        // sum holds the running total of each of the four 8-bit channels over the 2r+1 pixels of
        // the window.
        int64_t sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            // Indices outside the run are clamped to its end pixels, so edge pixels are repeated
            // instead of blending in black. For r = 2 and i = 0 the window reads indices 0, 0, 0,
            // 1 and 2.
            const uint32_t p = line[size_t(std::clamp(i, 0, n - 1))];
            for (int c = 0; c < 4; ++c) sum[c] += sign * int64_t((p >> (8 * c)) & 0xFF);
        };
        // Primes the window for the first output pixel with indices -r to r.
        for (int i = -r; i <= r; ++i) add(i, 1);
        const int span = 2 * r + 1;
        for (int i = 0; i < n; ++i) {
            uint32_t out = 0;
            // Each channel becomes the window average, truncated by integer division. Because the
            // pixels are premultiplied, colour and alpha average together, so transparent pixels
            // do not tint the result.
            for (int c = 0; c < 4; ++c) out |= uint32_t(std::clamp<int64_t>(sum[c] / span, 0, 255)) << (8 * c);
            if (horizontal)
                reinterpret_cast<uint32_t*>(img.scanLine(l))[i] = out;
            else
                reinterpret_cast<uint32_t*>(img.scanLine(i))[l] = out;
            // Slides the window one step by adding the pixel entering at i+r+1 and dropping the
            // one leaving at i-r. Each output pixel costs the same few steps whatever r is.
            add(i + r + 1, 1);
            add(i - r, -1);
        }
    }
}

// Draws f at (x, y) and at every offset by the tile size that can show, so
// that a tile wraps seamlessly.
template <class F>
void Wrapped(int side, double x, double y, double reach, F f) {
    // Tries the nine placements shifted by whole tiles and skips any whose square of half-size
    // reach lies wholly outside the tile.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const double px = x + dx * side, py = y + dy * side;
            // Example with side 128, x 5 and reach 10: the copy at 133 still reaches 123, inside
            // the tile, so it is drawn, while the copy at -123 is skipped.
            if (px + reach < 0 || py + reach < 0 || px - reach > side || py - reach > side) continue;
            f(px, py);
        }
}

// Heart of scale s around (cx, cy). Both cubics run between the tip at cy + 0.9s and the notch at
// cy - 0.35s and mirror each other about x = cx, so the outline is symmetric.
QPainterPath HeartPath(double cx, double cy, double s) {
    QPainterPath p;
    p.moveTo(cx, cy + s * 0.9);
    p.cubicTo(cx - s * 1.25, cy + s * 0.05, cx - s * 0.75, cy - s * 0.95, cx, cy - s * 0.35);
    p.cubicTo(cx + s * 0.75, cy - s * 0.95, cx + s * 1.25, cy + s * 0.05, cx, cy + s * 0.9);
    return p;
}

// Alternates 2*points vertices between radius r1 (even index) and r2 (odd index), pi/points apart,
// starting at angle turn. Since y grows downward, the default -pi/2 puts the first r1 point
// straight up. With points 5 that gives ten vertices 36 degrees apart.
QPainterPath StarPath(double cx, double cy, double r1, double r2, int points, double turn = -kPi / 2) {
    QPainterPath p;
    for (int i = 0; i < 2 * points; ++i) {
        const double a = turn + i * kPi / points;
        const double r = (i % 2) ? r2 : r1;
        const QPointF q(cx + r * std::cos(a), cy + r * std::sin(a));
        if (i == 0)
            p.moveTo(q);
        else
            p.lineTo(q);
    }
    p.closeSubpath();
    return p;
}

// Fills a disc of radius r whose alpha falls from col's alpha at the centre to half at 45% of the
// radius and to zero at the rim. It leaves the painter's brush and pen changed for whatever is
// drawn next.
void SoftDot(QPainter& p, QPointF c, double r, QColor col) {
    QRadialGradient g(c, r);
    QColor edge = col;
    edge.setAlpha(0);
    g.setColorAt(0, col);
    g.setColorAt(0.45, QColor(col.red(), col.green(), col.blue(), col.alpha() / 2));
    g.setColorAt(1, edge);
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, r, r);
}

} // namespace

// Every picture starts as premultiplied ARGB32, the format BoxPass expects, so Blur needs no
// conversion for these images.
QImage NewImage(int w, int h, QColor fill) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

// Runs three horizontal-then-vertical box passes; repeated box filters approach a Gaussian. A
// radius of zero or less leaves the image untouched.
void Blur(QImage& img, int radius) {
    if (radius <= 0) return;
    // Other formats are converted first because BoxPass reads each pixel as four premultiplied
    // 8-bit channels.
    if (img.format() != QImage::Format_ARGB32_Premultiplied)
        img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Each box spans 2r+1 pixels, with r half the requested radius and at least 1. Radius 8 gives
    // r = 4 and a 9-pixel box per pass; radius 1 still blurs with r = 1.
    const int r = std::max(1, radius / 2);
    for (int pass = 0; pass < 3; ++pass) {
        BoxPass(img, r, true);
        BoxPass(img, r, false);
    }
}

// ---------------------------------------------------------------- scenes

QImage SceneSunshine(int w, int h) {
    // Late-afternoon light falling in from the top left: amber near the
    // source, deep rose and violet away from it, with soft rays.
    QImage img = NewImage(w, h, Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The diagonal base runs from amber at the top left to deep violet at the bottom right, the
    // corner away from the light source.
    QLinearGradient base(0, 0, w, h);
    base.setColorAt(0.0, QColor(255, 214, 120));
    base.setColorAt(0.35, QColor(236, 140, 74));
    base.setColorAt(0.7, QColor(150, 70, 96));
    base.setColorAt(1.0, QColor(58, 34, 78));
    p.fillRect(img.rect(), base);
    // The source lies just outside the top-left corner, so every ray fans into the frame from
    // beyond its edge.
    const QPointF src(-w * 0.08, -h * 0.12);
    TRand rnd(11);
    // Screen brightens where rays overlap instead of covering one another.
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    // The eleven ray angles step 0.115 radians from 0.12, so they run from about 0.12 to 1.27
    // radians, each jittered by up to 0.03. With y downward, that is the quarter between right and
    // straight down, which points into the frame.
    for (int i = 0; i < 11; ++i) {
        const double a = 0.12 + i * 0.115 + rnd.Range(-0.03, 0.03);
        const double spread = rnd.Range(0.018, 0.045);
        // Each ray is 1.3 times the diagonal long, so its wedge runs past the far corner even from
        // a source outside the frame.
        const double len = std::hypot(w, h) * 1.3;
        QPainterPath ray;
        ray.moveTo(src);
        ray.lineTo(src + QPointF(std::cos(a - spread) * len, std::sin(a - spread) * len));
        ray.lineTo(src + QPointF(std::cos(a + spread) * len, std::sin(a + spread) * len));
        ray.closeSubpath();
        QRadialGradient g(src, len * 0.75);
        g.setColorAt(0, QColor(255, 236, 180, 150));
        g.setColorAt(1, QColor(255, 200, 140, 0));
        p.fillPath(ray, g);
    }
    // The painter is ended before Blur so the box passes read finished pixels; a new painter
    // carries on afterwards.
    p.end();
    // The blur radius scales with width but is at least 4; at 512 wide it is 8.
    Blur(img, std::max(4, w / 60));
    QPainter q(&img);
    q.setRenderHint(QPainter::Antialiasing);
    // Moving the glow centre from the source by 10% of the width and 12% of the height puts it at
    // (0.02w, 0), on the top edge near the corner.
    QRadialGradient glow(src + QPointF(w * 0.1, h * 0.12), w * 0.55);
    glow.setColorAt(0, QColor(255, 250, 220, 230));
    glow.setColorAt(0.3, QColor(255, 220, 150, 120));
    glow.setColorAt(1, QColor(255, 180, 120, 0));
    q.fillRect(img.rect(), glow);
    // A few floating light motes along the rays.
    for (int i = 0; i < 40; ++i) {
        // Motes fall within the upper-left 80% by 70% of the frame, where the rays run. Their
        // radius scales with width and is 2 to 9 pixels at 512.
        const QPointF c(rnd.Range(0.05, 0.8) * w, rnd.Range(0.05, 0.7) * h);
        SoftDot(q, c, rnd.Range(2, 9) * w / 512.0, QColor(255, 240, 200, int(rnd.Range(40, 120))));
    }
    return img;
}

QImage SceneSunny(int w, int h) {
    // A sun just outside the top right corner with its glare and a chain of
    // lens flares across the frame, all light on black.
    QImage img = NewImage(w, h, Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Plus adds each layer's light to what is beneath it, so the glare, streaks and flares sum on
    // the black ground and saturate at white.
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    const QPointF sun(w * 0.86, h * 0.1);
    // The glare spreads over 70% of the width and fades to black at its rim.
    QRadialGradient glare(sun, w * 0.7);
    glare.setColorAt(0, QColor(255, 250, 225));
    glare.setColorAt(0.08, QColor(255, 236, 170));
    glare.setColorAt(0.3, QColor(200, 130, 40));
    glare.setColorAt(0.6, QColor(70, 36, 8));
    glare.setColorAt(1, QColor(0, 0, 0));
    p.fillRect(img.rect(), glare);
    TRand rnd(23);
    // Draws 36 streaks 10 degrees apart with a small jitter. Each is 25 to 60% of the width long
    // and fades along its own gradient from the sun outward.
    for (int i = 0; i < 36; ++i) {
        const double a = i * 2 * kPi / 36 + rnd.Range(-0.05, 0.05);
        const double len = w * rnd.Range(0.25, 0.6);
        QLinearGradient g(sun, sun + QPointF(std::cos(a) * len, std::sin(a) * len));
        g.setColorAt(0, QColor(255, 240, 200, 110));
        g.setColorAt(1, QColor(255, 200, 120, 0));
        // Streak width is 1 to 3 pixels at 512 wide, scaled with the width.
        p.setPen(QPen(QBrush(g), rnd.Range(1.0, 3.0) * w / 512.0));
        p.drawLine(sun, sun + QPointF(std::cos(a) * len, std::sin(a) * len));
    }
    // Flares along the line through the centre.
    const QPointF centre(w / 2.0, h / 2.0);
    const struct {
        double t, r;
        QColor c;
        bool hex;
    } flares[] = {
        {0.35, 0.035, QColor(120, 200, 255, 70), false}, {0.62, 0.07, QColor(140, 255, 170, 45), true},
        {0.9, 0.022, QColor(255, 200, 120, 90), false},  {1.25, 0.11, QColor(170, 120, 255, 36), true},
        {1.5, 0.045, QColor(255, 150, 110, 70), true},   {1.8, 0.16, QColor(90, 170, 255, 28), false},
    };
    for (const auto& f : flares) {
        // t places each flare on the line from the sun through the centre: 1 is the centre and
        // values above 1 carry on beyond it. For t = 1.8 the flare sits at (0.212w, 0.82h), toward
        // the lower left.
        const QPointF c = sun + (centre - sun) * f.t;
        const double r = f.r * w;
        QRadialGradient g(c, r);
        // The gradient is at half strength in the middle and full strength at 85% of the radius,
        // so each flare reads as a disc with a brighter edge.
        g.setColorAt(0, QColor(f.c.red(), f.c.green(), f.c.blue(), f.c.alpha() / 2));
        g.setColorAt(0.85, f.c);
        g.setColorAt(1, QColor(f.c.red(), f.c.green(), f.c.blue(), 0));
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        if (f.hex)
            p.drawPath(StarPath(c.x(), c.y(), r, r * 0.866 / std::cos(kPi / 6), 3, 0));
        else
            p.drawEllipse(c, r, r);
    }
    p.end();
    // A blur of at least 2, or w/200 at larger sizes, softens the streak edges.
    Blur(img, std::max(2, w / 200));
    return img;
}

QImage SceneDroplet(int w, int h) {
    // Water drops on glass: a dark body, a bright rim toward the light and a
    // sharp highlight; only the light parts show under Screen.
    QImage img = NewImage(w, h, Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    TRand rnd(37);
    // scale converts sizes given for a 512-pixel width to the real width.
    const double scale = w / 512.0;
    for (int i = 0; i < 150; ++i) {
        // The first 12 drops are large (16 to 30), the next 48 medium (7 to 15) and the last 90
        // small (2 to 6), all before scaling.
        const double r = (i < 12 ? rnd.Range(16, 30) : i < 60 ? rnd.Range(7, 15) : rnd.Range(2, 6)) * scale;
        const QPointF c(rnd.Range(0, w), rnd.Range(0, h));
        const double stretch = rnd.Range(1.0, 1.25); // drops sag a little
        // Each drop is drawn in a local frame at its centre, stretched vertically. save and
        // restore keep that translation and scale from leaking into the next drop.
        p.save();
        p.translate(c);
        p.scale(1.0, stretch);
        // Refraction: a faint lit lower half.
        QRadialGradient body(QPointF(0, r * 0.35), r);
        body.setColorAt(0, QColor(150, 190, 215, 90));
        body.setColorAt(0.7, QColor(60, 90, 110, 50));
        body.setColorAt(1, QColor(0, 0, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(body);
        p.drawEllipse(QPointF(0, 0), r, r);
        // Rim light.
        p.setBrush(Qt::NoBrush);
        // The conical gradient starts at 250 degrees, and both of its ends are bright, so the
        // brightest part of the rim sits at that angle and the opposite side almost vanishes.
        QConicalGradient rim(QPointF(0, 0), 250);
        rim.setColorAt(0, QColor(230, 245, 255, 230));
        rim.setColorAt(0.25, QColor(120, 160, 190, 40));
        rim.setColorAt(0.5, QColor(60, 80, 100, 10));
        rim.setColorAt(0.75, QColor(120, 160, 190, 60));
        rim.setColorAt(1, QColor(230, 245, 255, 230));
        // The rim is 12% of the radius wide but never under 0.8 pixel, so even small drops get a
        // visible ring.
        p.setPen(QPen(QBrush(rim), std::max(0.8, r * 0.12)));
        p.drawEllipse(QPointF(0, 0), r * 0.94, r * 0.94);
        // Highlight.
        p.setPen(Qt::NoPen);
        // The highlight sits up and to the left, on the side away from the lit lower half.
        SoftDot(p, QPointF(-r * 0.38, -r * 0.42), std::max(1.2, r * 0.26), QColor(255, 255, 255, 240));
        p.restore();
    }
    return img;
}

QImage SceneHeart(int w, int h) {
    // Out-of-focus hearts in rose and gold, a few sharp ones in front.
    QImage back = NewImage(w, h, Qt::black);
    TRand rnd(41);
    const double scale = w / 512.0;
    {
        // This painter lives in a scope so it ends before Blur reads the back layer.
        QPainter p(&back);
        p.setRenderHint(QPainter::Antialiasing);
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        for (int i = 0; i < 34; ++i) {
            const double s = rnd.Range(14, 40) * scale;
            const QPointF c(rnd.Range(0, w), rnd.Range(0, h));
            // Every third back heart is gold and the rest are rose.
            const QColor col = (i % 3 == 0) ? QColor(255, 190, 110, 80) : QColor(255, 80, 140, 90);
            p.fillPath(HeartPath(c.x(), c.y(), s), col);
        }
    }
    // The heavy blur of at least 6, or w/45, throws the back layer out of focus; the hearts drawn
    // after it stay crisp.
    Blur(back, std::max(6, w / 45));
    QPainter p(&back);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    for (int i = 0; i < 16; ++i) {
        const double s = rnd.Range(6, 20) * scale;
        const QPointF c(rnd.Range(0.03, 0.97) * w, rnd.Range(0.05, 0.95) * h);
        // The gradient centre is shifted up and left by 0.3s, giving each front heart a pale
        // highlight there that darkens toward the lower right.
        QRadialGradient g(c - QPointF(s * 0.3, s * 0.3), s * 1.4);
        g.setColorAt(0, QColor(255, 235, 240));
        g.setColorAt(0.5, QColor(255, 110, 160));
        g.setColorAt(1, QColor(170, 20, 70));
        p.fillPath(HeartPath(c.x(), c.y(), s), g);
    }
    // Adds 60 small soft sparkles over everything.
    for (int i = 0; i < 60; ++i)
        SoftDot(p, QPointF(rnd.Range(0, w), rnd.Range(0, h)), rnd.Range(1, 3) * scale,
                QColor(255, 220, 230, int(rnd.Range(80, 200))));
    return back;
}

QImage SceneSnow(int w, int h) {
    // Three depths of snow: a blurred far layer, mid flakes and a few crisp
    // six-armed crystals in front.
    QImage img = NewImage(w, h, Qt::black);
    TRand rnd(53);
    const double scale = w / 512.0;
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The far layer has 260 faint dots, blurred afterwards so they read as distant.
        for (int i = 0; i < 260; ++i)
            SoftDot(p, QPointF(rnd.Range(0, w), rnd.Range(0, h)), rnd.Range(1.5, 4) * scale,
                    QColor(235, 242, 255, int(rnd.Range(90, 200))));
    }
    // The scoped painter has already ended, so Blur works on the far layer alone; the mid flakes
    // and crystals drawn next stay sharp.
    Blur(img, std::max(2, w / 170));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    for (int i = 0; i < 120; ++i)
        SoftDot(p, QPointF(rnd.Range(0, w), rnd.Range(0, h)), rnd.Range(2.5, 6) * scale,
                QColor(255, 255, 255, int(rnd.Range(150, 255))));
    // Draws 14 crystals, each turned by a random angle of up to 60 degrees. That covers every
    // orientation because the six arms repeat every 60 degrees.
    for (int i = 0; i < 14; ++i) {
        const QPointF c(rnd.Range(0.03, 0.97) * w, rnd.Range(0.03, 0.97) * h);
        const double r = rnd.Range(7, 15) * scale;
        const double turn = rnd.Range(0, kPi / 3);
        p.setPen(QPen(QColor(255, 255, 255, 230), std::max(1.0, r * 0.12), Qt::SolidLine, Qt::RoundCap));
        for (int k = 0; k < 6; ++k) {
            const double a = turn + k * kPi / 3;
            const QPointF d(std::cos(a), std::sin(a));
            p.drawLine(c, c + d * r);
            // Each arm carries two pairs of side branches, at 45% and 72% of its length, angled 45
            // degrees to either side. The inner pair is longer: 0.32r against 0.22r.
            for (double t : {0.45, 0.72}) {
                const QPointF b = c + d * (r * t);
                const double bl = r * (t < 0.5 ? 0.32 : 0.22);
                for (double s : {-1.0, 1.0}) {
                    const double ba = a + s * kPi / 4;
                    p.drawLine(b, b + QPointF(std::cos(ba), std::sin(ba)) * bl);
                }
            }
        }
    }
    return img;
}

QImage SceneStar(int w, int h) {
    // Mid grey (neutral under Soft Light) with a lighter milky band, bright
    // stars with small glints, and a gentle darkening toward the corners.
    QImage img = NewImage(w, h, QColor(128, 128, 128));
    TRand rnd(67);
    const double scale = w / 512.0;
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The band is laid in a frame rotated -24 degrees about the image centre, so clouds
        // scattered along the local x axis form a tilted strip through the middle.
        p.translate(w / 2.0, h / 2.0);
        p.rotate(-24);
        for (int i = 0; i < 90; ++i) {
            // x spans 70% of the width on either side of the centre, wider than the frame, so the
            // band still reaches the edges after rotation; y stays within a thin strip.
            const QPointF c(rnd.Range(-0.7, 0.7) * w, rnd.Range(-0.07, 0.07) * h * (1 + rnd.Unit()));
            SoftDot(p, c, rnd.Range(20, 60) * scale,
                    (i % 4 == 0) ? QColor(190, 170, 220, 26) : QColor(200, 210, 235, 30));
        }
    }
    // A strong blur of at least 6, or w/40, merges the faint clouds into a smooth band.
    Blur(img, std::max(6, w / 40));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The vignette radius is half the diagonal, so it reaches the corners. It stays clear out to
    // 65% of that radius and darkens to a bluish tint at the corners.
    QRadialGradient vignette(QPointF(w / 2.0, h / 2.0), std::hypot(w, h) / 2);
    vignette.setColorAt(0, QColor(0, 0, 0, 0));
    vignette.setColorAt(0.65, QColor(0, 0, 0, 0));
    vignette.setColorAt(1, QColor(40, 40, 60, 120));
    p.fillRect(img.rect(), vignette);
    for (int i = 0; i < 520; ++i) {
        // Cubing shrinks a draw quickly: 0.5 becomes 0.125, giving r = 0.125*2.6 + 0.6 = 0.925 at
        // scale 1. Only high draws make large stars, and 0.6 is added to every radius.
        const double r = std::pow(rnd.Unit(), 3.0) * 2.6 * scale + 0.6;
        const QPointF c(rnd.Range(0, w), rnd.Range(0, h));
        const int tint = int(rnd.Next() % 3);
        const QColor col = tint == 0 ? QColor(255, 250, 235) : tint == 1 ? QColor(225, 235, 255) : QColor(255, 255, 255);
        // The dot is drawn at 1.8 times r because SoftDot's falloff leaves the outer part of the
        // disc faint.
        SoftDot(p, c, r * 1.8, QColor(col.red(), col.green(), col.blue(), int(rnd.Range(110, 255))));
        // Only stars larger than 2.2*scale get a cross glint, with arms of 3.5r each way. At scale
        // 1 that needs the cubed draw times 2.6 to exceed 1.6, which means a draw above about
        // 0.85.
        if (r > 2.2 * scale) {
            p.setPen(QPen(QColor(255, 255, 255, 150), 0.8 * scale));
            p.drawLine(c - QPointF(r * 3.5, 0), c + QPointF(r * 3.5, 0));
            p.drawLine(c - QPointF(0, r * 3.5), c + QPointF(0, r * 3.5));
        }
    }
    return img;
}

// ---------------------------------------------------------------- patterns

std::vector<TPattern> Patterns() {
    // Tiles are 128 pixels square, except the honeycomb, whose size follows its cell geometry.
    const int s = 128;
    std::vector<TPattern> out;
    // add stores the Chinese name, English name, file name and picture as one TPattern, in the
    // order the blocks below run.
    auto add = [&](const char* zh, const char* en, const char* file, QImage img) {
        out.push_back({QString::fromUtf8(zh), QString::fromUtf8(en), QString::fromUtf8(file), std::move(img)});
    };

    { // Linen: fine crossing threads on oatmeal.
        QImage img = NewImage(s, s, QColor(226, 214, 192));
        QPainter p(&img);
        TRand rnd(3);
        // Draws one vertical and one horizontal thread per pixel, each with its own tone shift of
        // up to 18 either way, clamped to 0..255. Every line spans the whole tile, so the edges
        // match when it repeats.
        for (int i = 0; i < s; ++i) {
            const int v = int(rnd.Range(-18, 18));
            p.setPen(QColor(std::clamp(200 + v, 0, 255), std::clamp(186 + v, 0, 255), std::clamp(160 + v, 0, 255), 90));
            p.drawLine(i, 0, i, s);
            const int u = int(rnd.Range(-18, 18));
            p.setPen(QColor(std::clamp(236 + u, 0, 255), std::clamp(226 + u, 0, 255), std::clamp(206 + u, 0, 255), 80));
            p.drawLine(0, i, s, i);
        }
        add("亚麻", "Linen", "linen.jpg", img);
    }
    { // Polka dots on a soft mint ground, offset rows.
        QImage img = NewImage(s, s, QColor(214, 238, 226));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col) {
                // Dots sit 32 apart on a 4 by 4 grid, with odd rows moved 16 to the right. In odd
                // rows the last dot lands at x = 120, so its 7.5 radius crosses the right edge and
                // Wrapped repeats it at x = -8.
                const double x = col * 32 + (row % 2) * 16 + 8, y = row * 32 + 16;
                // A reach of 10 covers the 7.5-pixel outer disc.
                Wrapped(s, x, y, 10, [&](double px, double py) {
                    p.setBrush(QColor(246, 250, 248));
                    p.drawEllipse(QPointF(px, py), 7.5, 7.5);
                    p.setBrush(QColor(244, 132, 120));
                    p.drawEllipse(QPointF(px, py), 6, 6);
                });
            }
        add("圆点", "Polka dots", "dots.jpg", img);
    }
    { // Candy stripes at 45 degrees: repeats every 32 pixels on both axes.
        QImage img = NewImage(s, s, QColor(250, 246, 236));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Each band is a parallelogram whose bottom edge is shifted right by the tile size, which
        // gives 45 degrees. k from -8 runs x from -256 to 224, enough for every band that crosses
        // the tile. Since 32 divides 128, stripes meet across the left/right and top/bottom seams.
        for (int k = -8; k < 8; ++k) {
            QPainterPath band;
            const double x = k * 32.0;
            band.moveTo(x, 0);
            band.lineTo(x + 12, 0);
            band.lineTo(x + 12 + s, s);
            band.lineTo(x + s, s);
            band.closeSubpath();
            p.fillPath(band, QColor(92, 140, 196));
            QPainterPath thin;
            thin.moveTo(x + 18, 0);
            thin.lineTo(x + 21, 0);
            thin.lineTo(x + 21 + s, s);
            thin.lineTo(x + 18 + s, s);
            thin.closeSubpath();
            p.fillPath(thin, QColor(232, 178, 80));
        }
        add("斜纹", "Stripes", "stripes.jpg", img);
    }
    { // Honeycomb: flat-topped cells of radius 16 tile a 96 x 111 picture
        // (four columns 24 apart, four rows a quarter of the height apart).
        const int tw = 96, th = 111;
        // rowStep is a quarter of the height, 27.75, and the cell centres repeat every four rows.
        const double r = 16, rowStep = th / 4.0;
        QImage img = NewImage(tw, th, QColor(150, 92, 20));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // Columns and rows from -1 to 4 include cells just outside the picture, so partial cells
        // fill every edge.
        for (int c = -1; c <= 4; ++c)
            for (int rr = -1; rr <= 4; ++rr) {
                // Odd columns drop half a row. (c % 2 + 2) % 2 keeps the parity at 0 or 1 even for
                // c = -1, where c % 2 is -1 in C++. Four columns 24 apart make the width 96, an
                // even number of columns, so the parity pattern continues across the seam.
                const double px = c * 24.0, py = rr * rowStep + ((c % 2 + 2) % 2) * rowStep / 2;
                QPainterPath hex;
                for (int k = 0; k < 6; ++k) {
                    const double ang = k * kPi / 3;
                    // The cell's horizontal radius is 1.6 less than 16. Its vertical size is
                    // divided by sin(60 degrees), so the vertices at 60 degrees land 1.4 short of
                    // half a row (12.475 above and below the centre). The gaps show the brown
                    // ground as the walls between cells.
                    const QPointF q(px + std::cos(ang) * (r - 1.6), py + std::sin(ang) * (rowStep / 2 - 1.4) / std::sin(kPi / 3));
                    if (k == 0)
                        hex.moveTo(q);
                    else
                        hex.lineTo(q);
                }
                hex.closeSubpath();
                // The gradient centre is offset up and left of each cell's centre, which lights
                // that side of the cell.
                QRadialGradient g(QPointF(px - 4, py - 5), 18);
                g.setColorAt(0, QColor(255, 226, 140));
                g.setColorAt(1, QColor(226, 156, 46));
                p.fillPath(hex, g);
            }
        add("蜂巢", "Honeycomb", "honeycomb.jpg", img);
    }
    { // Brick wall: staggered courses with mortar and tone variation.
        QImage img = NewImage(s, s, QColor(206, 198, 186));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        TRand rnd(5);
        const int bh = 16, bw = 32;
        // Lays eight courses of 16-pixel bricks. col starts at -1 so the half-shifted odd courses
        // still fill the left edge.
        for (int row = 0; row < s / bh; ++row)
            for (int col = -1; col < s / bw; ++col) {
                // Odd courses shift by half a brick; x, y is the brick's top left, and the lambda
                // receives its centre.
                const double x = col * bw + (row % 2) * (bw / 2.0), y = row * bh;
                const int v = int(rnd.Range(-20, 20));
                // One shift v moves red fully, green by half and blue by a third (integer
                // division), so bricks vary along a brick-red line rather than in grey.
                const QColor c(std::clamp(168 + v, 0, 255), std::clamp(78 + v / 2, 0, 255), std::clamp(56 + v / 3, 0, 255));
                // The reach bw exceeds the brick's half size, so any brick crossing an edge is
                // drawn again on the far side.
                Wrapped(s, x + bw / 2.0, y + bh / 2.0, bw, [&](double px, double py) {
                    QLinearGradient g(px, py - bh / 2.0, px, py + bh / 2.0);
                    g.setColorAt(0, c.lighter(112));
                    g.setColorAt(1, c.darker(112));
                    p.setPen(Qt::NoPen);
                    p.setBrush(g);
                    // The 1.5-pixel inset on each side leaves a 3-pixel mortar joint between
                    // neighbours.
                    p.drawRoundedRect(QRectF(px - bw / 2.0 + 1.5, py - bh / 2.0 + 1.5, bw - 3, bh - 3), 1.5, 1.5);
                });
            }
        add("砖墙", "Bricks", "bricks.jpg", img);
    }
    { // Waves (overlapping scales) in indigo and cream; rows are drawn top
        // to bottom so every row overlaps the one above, across the seams too.
        QImage img = NewImage(s, s, QColor(244, 236, 218));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        const double r = 16;
        // Rows are 8 pixels apart, so row 16 sits at y = 128 on the bottom edge with the same even
        // parity as row 0. Running rows from -3 to 18 carries the overlapping scales past both
        // edges.
        for (int row = -3; row <= 18; ++row)
            for (int col = -1; col <= 5; ++col) {
                // Odd rows are offset half a column; the parity formula also holds for negative
                // rows.
                const double px = col * 32 + ((row % 2 + 2) % 2 ? 16 : 0), py = row * 8;
                for (int k = 0; k < 4; ++k) {
                    // Draws four concentric discs of radius 16, 11.2, 7.2 and 3.2, alternating
                    // indigo and cream, largest first so the smaller ones land on top.
                    const double rr = r - k * 4 - (k == 0 ? 0 : 0.8);
                    p.setPen(Qt::NoPen);
                    p.setBrush(k % 2 == 0 ? QColor(38, 66, 122) : QColor(244, 236, 218));
                    p.drawEllipse(QPointF(px, py), rr, rr);
                }
            }
        add("青海波", "Waves", "waves.jpg", img);
    }
    { // Night sky with small gold stars.
        QImage img = NewImage(s, s, QColor(28, 40, 78));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        TRand rnd(9);
        // Places 26 stars of radius 2.5 to 6.5, each with its own rotation. A reach of r + 1 lets
        // Wrapped repeat any star that crosses an edge.
        for (int i = 0; i < 26; ++i) {
            const double x = rnd.Range(0, s), y = rnd.Range(0, s), r = rnd.Range(2.5, 6.5);
            const double turn = rnd.Range(0, kPi);
            Wrapped(s, x, y, r + 1, [&](double px, double py) {
                p.fillPath(StarPath(px, py, r, r * 0.42, 5, turn), QColor(246, 206, 96));
            });
        }
        for (int i = 0; i < 60; ++i)
            p.fillRect(QRectF(rnd.Range(0, s), rnd.Range(0, s), 1.2, 1.2), QColor(220, 230, 255, 180));
        add("星星", "Stars", "stars.jpg", img);
    }
    { // Gingham: two translucent stripe sets.
        QImage img = NewImage(s, s, QColor(252, 250, 246));
        QPainter p(&img);
        const QColor c(214, 70, 84, 110);
        // k = 0, 32, 64 and 96 gives four 16-pixel stripes each way. Where a vertical and a
        // horizontal stripe cross, the translucent colour is laid twice and comes out darker,
        // which makes the checks.
        for (int k = 0; k < s; k += 32) {
            p.fillRect(QRect(k, 0, 16, s), c);
            p.fillRect(QRect(0, k, s, 16), c);
        }
        add("格子", "Gingham", "gingham.jpg", img);
    }
    return out;
}

// ---------------------------------------------------------------- brushes

QImage BrushShape(int index, int side) {
    // Black paints, white leaves the picture alone (the brush tool inverts).
    QImage img = NewImage(side, side, Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double c = side / 2.0;
    // The seed depends on the index, so each brush gets its own scatter.
    TRand rnd(uint32_t(100 + index));
    switch (index) {
    case 0: { // soft round
        // The gradient is black at the centre, still dark (40) at half the radius and white at the
        // rim. The corners outside its circle take the rim colour.
        QRadialGradient g(QPointF(c, c), c);
        g.setColorAt(0, Qt::black);
        g.setColorAt(0.5, QColor(40, 40, 40));
        g.setColorAt(1, Qt::white);
        p.fillRect(img.rect(), g);
        break;
    }
    case 1: { // spray: scattered specks, denser in the middle
        p.setPen(Qt::NoPen);
        // Draws side*5 specks, each at a random angle and at a radius kept inside c - 1.5.
        for (int i = 0; i < side * 5; ++i) {
            const double a = rnd.Range(0, 2 * kPi);
            // For draws between 0 and 1, the square root alone would spread specks evenly over the
            // disc. Multiplying by a second draw raised to 0.35 shrinks radii further, so the
            // middle is denser.
            const double r = std::sqrt(rnd.Unit()) * std::pow(rnd.Unit(), 0.35) * (c - 1.5);
            // Speck radius is 0.6 to 1.7 at side 64, scaled with the side.
            const double d = rnd.Range(0.6, 1.7) * side / 64.0;
            p.setBrush(QColor(0, 0, 0, int(rnd.Range(120, 255))));
            p.drawEllipse(QPointF(c + std::cos(a) * r, c + std::sin(a) * r), d, d);
        }
        break;
    }
    case 2: { // chalk: a rough disc with grain
        QPainterPath blob;
        // Puts 49 points on a circle with radius 86 to 100% of c - 3. The last point repeats angle
        // 0 with a new radius, and the fill closes it back to the first.
        for (int k = 0; k <= 48; ++k) {
            const double a = k * 2 * kPi / 48;
            const double r = (c - 3) * (0.86 + 0.14 * rnd.Unit());
            const QPointF q(c + std::cos(a) * r, c + std::sin(a) * r);
            if (k == 0)
                blob.moveTo(q);
            else
                blob.lineTo(q);
        }
        p.fillPath(blob, QColor(30, 30, 30));
        p.setPen(Qt::NoPen);
        // White grain specks break up the dark disc; those that land on the white ground outside
        // it change nothing.
        for (int i = 0; i < side * 6; ++i) {
            p.setBrush(QColor(255, 255, 255, int(rnd.Range(60, 200))));
            p.drawEllipse(QPointF(rnd.Range(0, side), rnd.Range(0, side)), 0.6, 0.6);
        }
        break;
    }
    case 3: { // star
        // A five-point star with an inner radius 45% of the outer, its centre moved down by 6% of
        // half the side.
        p.fillPath(StarPath(c, c * 1.06, c - 2, (c - 2) * 0.45, 5), Qt::black);
        break;
    }
    default: { // leaf
        QPainterPath leaf;
        leaf.moveTo(c, 3);
        // Two mirrored cubics join the tip at the top to the tip at the bottom, bulging almost to
        // the side edges.
        leaf.cubicTo(side - 4, c * 0.6, side - 6, c * 1.5, c, side - 3);
        leaf.cubicTo(6, c * 1.5, 4, c * 0.6, c, 3);
        p.fillPath(leaf, Qt::black);
        // The vein is grey rather than black, so that strip paints less than the rest of the leaf.
        p.setPen(QPen(QColor(160, 160, 160), side / 40.0));
        p.drawLine(QPointF(c, 8), QPointF(c, side - 8));
        break;
    }
    }
    return img;
}

QImage BrushThumb(const QImage& shape, int side) {
    // The shape's darkness becomes the alpha of a deep slate colour.
    const QImage s = shape.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_ARGB32);
    QImage out(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Alpha is 255 minus the grey level: black pixels become opaque slate, white ones
            // transparent, and grey 40 gives alpha 215.
            const int a = 255 - qGray(s.pixel(x, y));
            out.setPixel(x, y, qRgba(44, 52, 70, a));
        }
    return out;
}

// ---------------------------------------------------------------- presets

namespace {
QRectF PresetBox(int side) {
    const double m = side * 0.24;
    return QRectF(m, m * 0.8, side - 2 * m, side - 2 * m);
}
// Draws a blue card with a dark outline and corners rounded by 14% of its width; both preset
// thumbnails share it.
void PaintCard(QPainter& p, const QRectF& r) {
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(120, 178, 236));
    g.setColorAt(1, QColor(46, 104, 186));
    p.setPen(QPen(QColor(34, 80, 150), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, r.width() * 0.14, r.width() * 0.14);
}
} // namespace

// The shadow is drawn in its own image, blurred, then drawn under the card, so the blur never
// softens the card itself.
QImage ShadowThumb(int angle, int distance, int enlarge, int blur, int opacity, int side) {
    QImage shadow = NewImage(side, side, Qt::transparent);
    const QRectF box = PresetBox(side);
    // Pixel sizes of the preset as they would be on a 48-pixel object.
    const double k = side / 48.0;
    const double a = angle * kPi / 180.0;
    // angle is in degrees with y downward, so 90 moves the shadow straight down. With side 96 (k =
    // 2), angle 45 and distance 4, the offset is about (5.66, 5.66).
    const QPointF off(std::cos(a) * distance * k, std::sin(a) * distance * k);
    {
        QPainter p(&shadow);
        p.setRenderHint(QPainter::Antialiasing);
        // enlarge grows the offset box by enlarge*k on every side before the blur.
        const QRectF s = box.translated(off).adjusted(-enlarge * k, -enlarge * k, enlarge * k, enlarge * k);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, opacity));
        p.drawRoundedRect(s, box.width() * 0.14, box.width() * 0.14);
    }
    // The blur radius is scaled by the same k and is at least 1.
    Blur(shadow, std::max(1, Round(blur * k)));
    QImage img = NewImage(side, side, Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(0, 0, shadow);
    PaintCard(p, box);
    return img.convertToFormat(QImage::Format_ARGB32);
}

QImage ReflectionThumb(int distance, int blur, int opacity, int height, int side) {
    QImage img = NewImage(side, side, Qt::transparent);
    // The card is a square 48% of the side, starting 26% across and 8% down, which leaves the
    // lower part for the reflection.
    const QRectF box(side * 0.26, side * 0.08, side * 0.48, side * 0.48);
    QImage card = NewImage(side, side, Qt::transparent);
    {
        QPainter p(&card);
        p.setRenderHint(QPainter::Antialiasing);
        PaintCard(p, box);
    }
    // The mirror image below, fading out over height percent of the card.
    QImage mirror = card.mirrored(false, true);
    const double top = side - box.bottom() + distance; // the mirrored card's top edge
    // fade is height percent of the card's height.
    const double fade = box.height() * height / 100.0;
    {
        QPainter p(&mirror);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // In the flipped image the card's bottom edge lies at side - box.bottom(). DestinationIn
        // multiplies the mirror's alpha by the mask, which keeps opacity there and fades to zero
        // over fade pixels, at least 1. Example side 96, height 50: box.bottom() is 53.76, so the
        // fade starts at 42.24 and lasts 23.04.
        QLinearGradient g(0, side - box.bottom(), 0, side - box.bottom() + std::max(1.0, fade));
        g.setColorAt(0, QColor(0, 0, 0, opacity));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(mirror.rect(), g);
    }
    // The reflection blur is twice the preset value.
    Blur(mirror, blur * 2);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawing at this y places the mirrored card's top edge, which sits at side - box.bottom()
    // inside the mirror image, at box.bottom() + 1 + distance: one pixel below the card plus the
    // gap.
    p.drawImage(QPointF(0, box.bottom() + 1 - (side - box.bottom()) + (top - (side - box.bottom()))), mirror);
    // The card is drawn last so it lies over any part of the blurred reflection.
    p.drawImage(0, 0, card);
    return img.convertToFormat(QImage::Format_ARGB32);
}

// ---------------------------------------------------------------- frames

QImage Miniature(int w, int h) {
    // Paints a small landscape for the frame thumbnails: a sky gradient, a sun, and a far and a
    // near hill. Each hill is a closed path running down to the bottom edge.
    QImage img = NewImage(w, h, Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(92, 150, 214));
    sky.setColorAt(0.6, QColor(196, 222, 240));
    sky.setColorAt(1, QColor(236, 226, 200));
    p.fillRect(img.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 236, 170));
    p.drawEllipse(QPointF(w * 0.72, h * 0.3), h * 0.1, h * 0.1);
    QPainterPath far;
    far.moveTo(0, h);
    far.lineTo(0, h * 0.62);
    far.cubicTo(w * 0.25, h * 0.42, w * 0.45, h * 0.7, w * 0.65, h * 0.52);
    far.cubicTo(w * 0.8, h * 0.42, w * 0.9, h * 0.55, w, h * 0.5);
    far.lineTo(w, h);
    p.fillPath(far, QColor(104, 150, 120));
    QPainterPath nearHill;
    nearHill.moveTo(0, h);
    nearHill.lineTo(0, h * 0.8);
    nearHill.cubicTo(w * 0.3, h * 0.66, w * 0.6, h * 0.9, w, h * 0.74);
    nearHill.lineTo(w, h);
    p.fillPath(nearHill, QColor(58, 112, 80));
    return img;
}

namespace {

// Quarter-circle corners chosen by a mask: 1 TL, 2 TR, 4 BR, 8 BL.
QPainterPath RoundedCorners(const QRectF& r, double d, int corners) {
    // d is the corner diameter, and a corner is rounded only when its bit is set and d exceeds 1.
    // The outline runs from the top left along the top, right side, bottom and left. Each arcTo
    // sweeps -90 degrees from where the straight edge stopped.
    QPainterPath p;
    const double rad = d / 2;
    auto has = [&](int bit) { return (corners & bit) != 0 && d > 1; };
    p.moveTo(r.left() + (has(1) ? rad : 0), r.top());
    p.lineTo(r.right() - (has(2) ? rad : 0), r.top());
    if (has(2)) p.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    p.lineTo(r.right(), r.bottom() - (has(4) ? rad : 0));
    if (has(4)) p.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    p.lineTo(r.left() + (has(8) ? rad : 0), r.bottom());
    if (has(8)) p.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
    p.lineTo(r.left(), r.top() + (has(1) ? rad : 0));
    if (has(1)) p.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    p.closeSubpath();
    return p;
}

// Builds a closed path through the points in order. OddEvenFill leaves the regions enclosed twice
// by a self-crossing outline empty.
QPainterPath Polygon(std::initializer_list<QPointF> pts) {
    QPainterPath p;
    bool first = true;
    for (const QPointF& q : pts) {
        if (first)
            p.moveTo(q);
        else
            p.lineTo(q);
        first = false;
    }
    p.closeSubpath();
    p.setFillRule(Qt::OddEvenFill);
    return p;
}

} // namespace

// Returns the opening inside a band of width D for a W2 by H2 picture; a is a percentage that sets
// corner size or inset. Modes with their own case build a specific shape, and every other mode
// falls to the rounded rectangle at the end.
QPainterPath BandOpening(int mode, int W2, int H2, int D, int a) {
    // W and H are the inside size and m the shorter of them. Example: W2 120, H2 90 and D 5 give W
    // 110, H 80 and m 80.
    const int W = W2 - 2 * D, H = H2 - 2 * D, m = std::min(W, H);
    // k, the inset for the polygon modes, is a percent of a quarter of m, with m/4 taken in
    // integers. For the example with a = 30, k = Round(20*0.3) = 6.
    const int k = Round((m / 4) * a / 100.0);
    // R rounds a coordinate to whole pixels but keeps it a double for QPointF.
    auto R = [](double v) { return double(Round(v)); };
    switch (mode) {
    case 2: {
        // Octagon: each corner is cut by c, a percent of half of m, which is 12 in the example.
        // Far edges use W2 - D - 1 and H2 - D - 1, the last pixel inside the band.
        const int c = Round(m / 2.0 * a / 100.0);
        return Polygon({{double(D), double(D + c)}, {double(D + c), double(D)}, {double(W2 - D - c - 1), double(D)},
                        {double(W2 - D - 1), double(D + c)}, {double(W2 - D - 1), double(H2 - D - c - 1)},
                        {double(W2 - D - c - 1), double(H2 - D - 1)}, {double(D + c), double(H2 - D - 1)},
                        {double(D), double(H2 - D - c - 1)}});
    }
    case 3: {
        QPainterPath p;
        // A centred circle whose radius shrinks as a grows: a = 0 gives m/2, half the shorter
        // inside side, and a = 30 gives 0.35m.
        const double r = (100 - a) / 100.0 * m / 2;
        p.addEllipse(QPointF(D + W / 2.0, D + H / 2.0), r, r);
        return p;
    }
    case 4: {
        QPainterPath p;
        // An ellipse inset by a percent of each half size, so a = 0 fills the inside area edge to
        // edge.
        const double rx = W / 2.0 * a / 100, ry = H / 2.0 * a / 100;
        p.addEllipse(QRectF(D + rx - 1, D + ry - 1, W - 2 * rx + 1, H - 2 * ry + 1));
        return p;
    }
    case 7:
        // A diamond through the four edge midpoints, each pulled in by k.
        return Polygon({{double(W2 / 2), double(D + k)}, {double(D + k), double(H2 / 2)},
                        {double(W2 / 2), double(H2 - D - k - 1)}, {double(W2 - D - k - 1), double(H2 / 2)}});
    case 8:
        // An eight-point star with its tips at the edge midpoints and its inner corners at 32% and
        // 68% of the full size, each moved toward the centre by k.
        return Polygon({{double(W2 / 2), double(D + k)}, {k + R(0.32 * W2), k + R(0.32 * H2)}, {double(D + k), double(H2 / 2)},
                        {k + R(0.32 * W2), R(0.68 * H2) - k}, {double(W2 / 2), double(H2 - D - k - 1)},
                        {R(0.68 * W2) - k, R(0.68 * H2) - k}, {double(W2 - D - k - 1), double(H2 / 2)},
                        {R(0.68 * W2) - k, k + R(0.32 * H2)}});
    case 9:
        // A hexagon with flat top and bottom edges running from a quarter to three quarters of W2,
        // and its side points at mid-height.
        return Polygon({{double(W2 / 4), double(D + k)}, {double(D + k), double(H2 / 2)},
                        {double(W2 / 4), double(H2 - D - k - 1)}, {double(W2 - W2 / 4), double(H2 - D - k - 1)},
                        {double(W2 - D - k - 1), double(H2 / 2)}, {double(W2 - W2 / 4), double(D + k)}});
    case 10:
        // A twelve-point outline that alternates between points on the band and points pulled in
        // by 10 to 30% of the size.
        return Polygon({{double(W2 / 2), double(D + k)}, {k + R(0.3 * W2), k + R(0.2 * H2)}, {double(D + k), R(0.3 * H2)},
                        {D + k + R(0.1 * W2), double(H2 / 2)}, {double(D + k), R(0.7 * H2)},
                        {k + R(0.3 * W2), R(0.8 * H2) - k}, {double(W2 / 2), double(H2 - D - k - 1)},
                        {R(0.7 * W2) - k, R(0.8 * H2) - k}, {double(W2 - D - k - 1), R(0.7 * H2)},
                        {W2 - D - k - R(0.1 * W2) - 1, double(H2 / 2)}, {double(W2 - D - k - 1), R(0.3 * H2)},
                        {R(0.7 * W2) - k, k + R(0.2 * H2)}});
    case 11:
    case 12: {
        // Modes 11 and 12 share the lower half, which curves down each side to the point B at the
        // bottom middle. Mode 11 closes over a rounded top from the top middle. Mode 12 starts at
        // T, a quarter of the way down the middle, so its top dips and the outline becomes a
        // heart.
        const QPointF B(W2 / 2, H2 - D - 1);
        QPainterPath p;
        if (mode == 11) {
            p.moveTo(W2 / 2, D);
        } else {
            const QPointF T(W2 / 2, H2 / 4);
            p.moveTo(T);
            p.cubicTo(T, QPointF(W2 / 2, D), QPointF(R(0.3 * W2), D));
        }
        // Control points as far out as -0.04*W2 - D/3 lie beyond the band. They push the upper
        // curves out into round shoulders while the curve end points stay inside.
        p.cubicTo(QPointF(R(0.06 * W2), D), QPointF(-R(0.04 * W2) - D / 3, R(0.25 * H2)),
                  QPointF(D + R(0.03 * W2), R(0.52 * H2)));
        p.cubicTo(QPointF(D + R(0.1 * W2), R(0.72 * H2)), B, B);
        p.cubicTo(B, QPointF(R(0.9 * W2) - D, R(0.72 * H2)), QPointF(R(0.97 * W2) - D, R(0.52 * H2)));
        if (mode == 11) {
            p.cubicTo(QPointF(R(1.04 * W2) + D / 3, R(0.25 * H2)), QPointF(R(0.94 * W2), D), QPointF(W2 / 2, D));
        } else {
            const QPointF T(W2 / 2, H2 / 4);
            p.cubicTo(QPointF(R(1.04 * W2) + D / 3, R(0.25 * H2)), QPointF(R(0.94 * W2), D), QPointF(R(0.7 * W2), D));
            p.cubicTo(QPointF(W2 / 2, D), T, T);
        }
        p.closeSubpath();
        return p;
    }
    case 13:
        // A pentagon with its point at the top middle and a flat bottom.
        return Polygon({{double(W2 / 2), double(D + k)}, {double(D + k), double(H2 / 2)},
                        {double(D + k), double(H2 - D - k - 1)}, {double(W2 - D - k - 1), double(H2 - D - k - 1)},
                        {double(W2 - D - k - 1), double(H2 / 2)}});
    case 14:
        // A pentagon with a flat top and its point at the bottom middle.
        return Polygon({{double(D + k), double(D + k)}, {double(D + k), double(H2 / 2)},
                        {double(W2 / 2), double(H2 - D - k - 1)}, {double(W2 - D - k - 1), double(H2 / 2)},
                        {double(W2 - D - k - 1), double(D + k)}});
    default: {
        // Rounded rectangle with a corner diameter of a percent of m. Modes 5 and 6 round opposite
        // corner pairs (TL+BR, TR+BL), 15 the top two, 16 the bottom two, and every other mode all
        // four.
        const double d = a * m / 100.0;
        const int corners = mode == 5 ? 1 | 4 : mode == 6 ? 2 | 8 : mode == 15 ? 1 | 2 : mode == 16 ? 4 | 8 : 15;
        // A diameter of 1 or less gives the plain inside rectangle.
        if (d <= 1) {
            QPainterPath p;
            p.addRect(QRectF(D, D, W, H));
            return p;
        }
        // This rectangle spans from D - 1 to W2 - D across and from D - 1 to H2 - D down, one
        // pixel further up and left than the plain one.
        return RoundedCorners(QRectF(D - 1, D - 1, W2 - 2 * D + 1, H2 - 2 * D + 1), d, corners);
    }
    }
}

QImage BandFrameThumb(int mode, int w, int h) {
    // The band drawn as the editor draws it, in gold around a miniature,
    // on white (the catalogue panel makes white transparent).
    QImage img = NewImage(w, h, Qt::white);
    const int D = 5;
    // Only the rounded and cut-corner modes, whose shapes use a, get 30. The others get 0, which
    // makes the circle and ellipse as large as the inside area and sets the polygon insets to
    // zero.
    const int a = (mode == 1 || mode == 2 || mode == 5 || mode == 6 || mode == 15 || mode == 16) ? 30 : 0;
    const QPainterPath opening = BandOpening(mode, w, h, D, a);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The miniature is clipped to the opening. Clipping is then turned off, so the gold stroke, D
    // wide and centred on the path, overlaps both the picture edge and the white band.
    p.setClipPath(opening);
    p.drawImage(0, 0, Miniature(w, h));
    p.setClipping(false);
    QLinearGradient gold(0, 0, w, h);
    gold.setColorAt(0, QColor(248, 214, 110));
    gold.setColorAt(0.5, QColor(196, 146, 40));
    gold.setColorAt(1, QColor(238, 196, 90));
    p.setPen(QPen(QBrush(gold), D, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(opening);
    return img;
}

QImage PadFrameThumb(int mode, int w, int h) {
    // Pad frames in a slate and cream palette; proportions of the dialog's
    // first-run values, scaled to the thumbnail.
    const QColor c1(58, 74, 96), c2(238, 230, 212), c3(176, 120, 72);
    // The slate c1 fills the whole thumbnail first and shows as the outer frame wherever a mode
    // leaves a margin.
    QImage img = NewImage(w, h, c1);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QImage mini = Miniature(w, h);
    const int m = std::min(w, h);
    // picture draws the whole miniature scaled into the given rectangle.
    auto picture = [&](const QRectF& r) { p.drawImage(r, mini, QRectF(0, 0, w, h)); };
    switch (mode) {
    case 1:
        // Mode 1 is a plain 5-pixel slate border.
        picture(QRectF(5, 5, w - 10, h - 10));
        break;
    case 2:
        // Mode 2 puts a cream mat inset 4 and a copper fill inset 7 under a picture starting at 8,
        // leaving a one-pixel copper line around it.
        p.fillRect(QRectF(4, 4, w - 8, h - 8), c2);
        p.fillRect(QRectF(7, 7, w - 14, h - 14), c3);
        picture(QRectF(8, 8, w - 16, h - 16));
        break;
    case 3:
    case 9:
    case 10: {
        p.fillRect(QRectF(2, 2, w - 4, h - 4), c2);
        // Modes 3, 9 and 10 use a cream mat with a rounded opening: all four corners, TL and BR,
        // or TR and BL. The corner diameter is 40% of the short side.
        const int corners = mode == 3 ? 15 : mode == 9 ? 1 | 4 : 2 | 8;
        const QPainterPath open = RoundedCorners(QRectF(7, 7, w - 14, h - 14), m * 0.4, corners);
        p.setClipPath(open);
        picture(QRectF(7, 7, w - 14, h - 14));
        p.setClipping(false);
        // The outline, in a darker cream, is drawn after clipping is turned off so it is not cut
        // by the opening.
        p.setPen(QPen(c2.darker(130), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(open);
        break;
    }
    case 4: {
        p.fillRect(QRectF(2, 2, w - 4, h - 4), c2);
        const double c = m * 0.15;
        const QRectF r(7, 7, w - 14, h - 14);
        // Mode 4 cuts the opening's corners off by 15% of the short side.
        const QPainterPath open = Polygon({{r.left(), r.top() + c}, {r.left() + c, r.top()}, {r.right() - c, r.top()},
                                           {r.right(), r.top() + c}, {r.right(), r.bottom() - c},
                                           {r.right() - c, r.bottom()}, {r.left() + c, r.bottom()},
                                           {r.left(), r.bottom() - c}});
        p.setClipPath(open);
        picture(r);
        break;
    }
    case 5: // polaroid: wide bottom strip
        p.fillRect(img.rect(), c2);
        // The picture ends at h - 15, where the lighter strip begins. A grey line across the
        // middle 40% of the strip suggests a caption.
        picture(QRectF(5, 5, w - 10, h - 20));
        p.fillRect(QRectF(0, h - 15, w, 15), QColor(250, 246, 236));
        p.setPen(QColor(150, 140, 120));
        p.drawLine(QPointF(w * 0.3, h - 7.5), QPointF(w * 0.7, h - 7.5));
        break;
    case 6: // film-like top and bottom bars
        p.fillRect(img.rect(), c2);
        // Mode 6 draws a slate bar 8 high at the top and a copper bar 13 high at the bottom. The
        // picture fills the space between them, inset 4 at the sides.
        p.fillRect(QRectF(0, 0, w, 8), c1);
        p.fillRect(QRectF(0, h - 13, w, 13), c3);
        picture(QRectF(4, 8, w - 8, h - 21));
        break;
    case 7: {
        p.fillRect(QRectF(3, 3, w - 6, h - 6), c2);
        QPainterPath open;
        // The circle's radius follows the longer side, so it overflows the short side, and
        // intersecting it with the mat rectangle cuts it flat there. At 120 by 90 the radius is 52
        // and the cuts fall at y = 3 and 87, giving a barrel shape.
        open.addEllipse(QPointF(w / 2.0, h / 2.0), std::max(w, h) / 2.0 - 8, std::max(w, h) / 2.0 - 8);
        p.setClipRect(QRectF(3, 3, w - 6, h - 6));
        p.setClipPath(open, Qt::IntersectClip);
        picture(QRectF(3, 3, w - 6, h - 6));
        break;
    }
    default: { // 8: oval
        p.fillRect(QRectF(3, 3, w - 6, h - 6), c2);
        QPainterPath open;
        // Mode 8 and any unlisted mode get an oval opening inset 8 and 7, outlined in copper. The
        // picture is drawn to the full mat rectangle so it fills the oval.
        open.addEllipse(QRectF(8, 7, w - 16, h - 14));
        p.setClipPath(open);
        picture(QRectF(3, 3, w - 6, h - 6));
        p.setClipping(false);
        p.setPen(QPen(c3, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(open);
        break;
    }
    }
    return img;
}

QImage FrameTile(int style, int side, QColor ink, QColor paper) {
    // Draws one repeating tile of a pattern border in ink on paper.
    QImage img = NewImage(side, side, paper);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = side;
    switch (style) {
    case 0: { // rope: slanted twists
        // Three copies of the twist, shifted by a whole tile, let the parts that cross the left or
        // right edge show on the other side.
        for (int k = -1; k <= 1; ++k) {
            QPainterPath twist;
            const double x = k * s;
            twist.moveTo(x + 0, s);
            twist.cubicTo(x + s * 0.2, s * 0.6, x + s * 0.5, s * 0.2, x + s * 1.0, 0);
            twist.lineTo(x + s * 0.55, 0);
            twist.cubicTo(x + s * 0.2, s * 0.2, x - s * 0.1, s * 0.6, x - s * 0.45, s);
            twist.closeSubpath();
            // The gradient across the twist is dark at both ends and lighter in the middle, which
            // gives it roundness.
            QLinearGradient g(x, s, x + s, 0);
            g.setColorAt(0, ink.darker(140));
            g.setColorAt(0.5, ink.lighter(130));
            g.setColorAt(1, ink.darker(140));
            p.fillPath(twist, g);
        }
        break;
    }
    case 1: { // pearls
        // The highlight centre is up and left of the pearl's centre.
        QRadialGradient g(QPointF(s * 0.4, s * 0.38), s * 0.5);
        g.setColorAt(0, Qt::white);
        g.setColorAt(0.5, ink.lighter(110));
        g.setColorAt(1, ink.darker(160));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QPointF(s / 2, s / 2), s * 0.42, s * 0.42);
        break;
    }
    case 2: { // key (meander)
        // A pen s/8 wide with flat caps and mitred joins keeps the corners square.
        p.setPen(QPen(ink, s / 8, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        QPainterPath k;
        k.moveTo(0, s * 0.85);
        k.lineTo(s * 0.85, s * 0.85);
        k.lineTo(s * 0.85, s * 0.15);
        k.lineTo(s * 0.3, s * 0.15);
        k.lineTo(s * 0.3, s * 0.6);
        k.lineTo(s * 0.6, s * 0.6);
        k.lineTo(s * 0.6, s * 0.4);
        p.drawPath(k);
        // This line reaches the right edge at the same height at which the path starts at x = 0,
        // so repeated tiles join into one running key.
        p.drawLine(QPointF(s * 0.85, s * 0.85), QPointF(s, s * 0.85));
        break;
    }
    case 3: { // checker
        // Ink fills the top-left and bottom-right quarters, and paper shows in the other two.
        p.fillRect(QRectF(0, 0, s / 2, s / 2), ink);
        p.fillRect(QRectF(s / 2, s / 2, s / 2, s / 2), ink);
        break;
    }
    case 4: { // flower
        p.setPen(Qt::NoPen);
        for (int k = 0; k < 5; ++k) {
            // Five petals 72 degrees apart start straight up, their centres 0.2s from the middle.
            // The yellow centre is drawn last, on top of them.
            const double a = k * 2 * kPi / 5 - kPi / 2;
            p.setBrush(ink);
            p.drawEllipse(QPointF(s / 2 + std::cos(a) * s * 0.2, s / 2 + std::sin(a) * s * 0.2), s * 0.16, s * 0.16);
        }
        p.setBrush(QColor(250, 214, 90));
        p.drawEllipse(QPointF(s / 2, s / 2), s * 0.12, s * 0.12);
        break;
    }
    case 5: { // hearts
        p.fillPath(HeartPath(s / 2, s / 2, s * 0.34), ink);
        break;
    }
    default: { // dots and dashes
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(s * 0.25, s / 2), s * 0.14, s * 0.14);
        p.drawRoundedRect(QRectF(s * 0.5, s * 0.4, s * 0.45, s * 0.2), s * 0.1, s * 0.1);
        break;
    }
    }
    return img;
}

// ---------------------------------------------------------------- edge masks

QImage EdgeMask(int style, int w, int h) {
    // Draws white shapes on black; the result holds grey levels only.
    QImage img = NewImage(w, h, Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Each style has its own seed.
    TRand rnd(uint32_t(700 + style));
    const double m = std::min(w, h);
    switch (style) {
    case 0: { // torn paper: a ragged, fibrous edge
        QPainterPath tear;
        // in is the inset of the torn edge, 7% of the short side.
        const double in = m * 0.07;
        auto edge = [&](QPointF a, QPointF b, bool first) {
            // Places one point every 3 pixels along the side; n is the unit normal, perpendicular
            // to it.
            const int steps = int(QLineF(a, b).length() / 3);
            const QPointF n(-(b - a).y() / QLineF(a, b).length(), (b - a).x() / QLineF(a, b).length());
            double wander = 0;
            // Only the first side starts at i = 0. The others skip it because their first point
            // would repeat the previous side's end corner.
            for (int i = first ? 0 : 1; i <= steps; ++i) {
                // wander is a smoothed random walk: 80% of the last value plus a new step, clamped
                // to 0.6 of the inset so the edge never drifts far. Each point also gets extra
                // jitter of up to 0.15 of the inset for the fibres.
                wander = std::clamp(wander * 0.8 + rnd.Range(-1, 1) * in * 0.35, -in * 0.6, in * 0.6);
                const QPointF q = a + (b - a) * (double(i) / steps) + n * (wander + rnd.Range(-1, 1) * in * 0.15);
                if (first && i == 0)
                    tear.moveTo(q);
                else
                    tear.lineTo(q);
            }
        };
        // The sides run top, right, bottom and left, so the path ends back at its start.
        const QPointF tl(in, in), tr(w - in, in), br(w - in, h - in), bl(in, h - in);
        edge(tl, tr, true);
        edge(tr, br, false);
        edge(br, bl, false);
        edge(bl, tl, false);
        tear.closeSubpath();
        p.fillPath(tear, Qt::white);
        // The painter ends before Blur; the isActive check after the switch only ends painters
        // still open.
        p.end();
        // A blur of radius 1 (a 3-pixel box) just softens the jagged line.
        Blur(img, 1);
        break;
    }
    case 1: { // brush strokes: broad horizontal strokes built from bristle
        // lines, each bristle ending at its own place, so the ends fray.
        const int strokes = 6;
        // th is a stroke's thickness, 20% of the height.
        const double th = h * 0.2;
        // The middle is solid; only the ends of the strokes fray.
        p.fillRect(QRectF(w * 0.3, h * 0.16 - th * 0.3, w * 0.4, h * 0.68 + th * 0.6), Qt::white);
        p.setBrush(Qt::NoBrush);
        // Lighten keeps the brighter of the new and existing grey, so bristles of any shade never
        // darken the solid middle or one another.
        p.setCompositionMode(QPainter::CompositionMode_Lighten);
        for (int i = 0; i < strokes; ++i) {
            // Spreads six stroke centres evenly from 16% to 84% of the height.
            const double y = h * 0.16 + (h * 0.68) * i / (strokes - 1);
            const double tilt = rnd.Range(-0.02, 0.02) * h;
            const double start = w * rnd.Range(0.07, 0.12), end = w * rnd.Range(0.88, 0.93);
            // About 1.6 bristles per pixel of thickness: at h = 200, th is 40 and there are 64
            // bristles.
            const int bristles = int(th * 1.6);
            for (int b = 0; b < bristles; ++b) {
                const double t = double(b) / (bristles - 1) - 0.5; // -0.5 .. 0.5 across the stroke
                const double by = y + t * th + rnd.Range(-0.4, 0.4);
                // Outer bristles are shorter and fainter: the stroke tapers.
                const double edge = std::abs(t) * 2;
                // Each bristle starts and stops up to 7% of the width inside the stroke ends, plus
                // an extra amount that grows with edge squared, so outer bristles are shorter.
                const double x0 = start + w * (rnd.Range(0, 0.07) + edge * edge * rnd.Range(0.02, 0.08));
                const double x1 = end - w * (rnd.Range(0, 0.07) + edge * edge * rnd.Range(0.02, 0.08));
                if (x1 <= x0) continue;
                QPainterPath line;
                line.moveTo(x0, by);
                // The tilt bends each bristle into a gentle S.
                line.cubicTo(x0 + (x1 - x0) * 0.33, by + tilt, x0 + (x1 - x0) * 0.66, by - tilt, x1, by + tilt * 0.5);
                const double fade = edge < 0.7 ? 0 : (edge - 0.7) / 0.3; // only the outer bristles thin out
                // For example, edge 0.85 gives fade 0.5 and a shade of 255 times 0.7 to 0.9, about
                // 178 to 229.
                const int shade = int(255 * std::clamp(1.0 - fade * rnd.Range(0.2, 0.6), 0.0, 1.0));
                p.setPen(QPen(QColor(shade, shade, shade), rnd.Range(1.4, 2.4), Qt::SolidLine, Qt::RoundCap));
                p.drawPath(line);
            }
        }
        p.end();
        Blur(img, 1);
        break;
    }
    case 2: { // spray: a soft core whose edge breaks into specks
        // The core is drawn and blurred in its own image so the blur leaves the specks drawn later
        // sharp.
        QImage core = NewImage(w, h, Qt::black);
        {
            QPainter q(&core);
            q.setRenderHint(QPainter::Antialiasing);
            q.setPen(Qt::NoPen);
            q.setBrush(Qt::white);
            q.drawRoundedRect(QRectF(w * 0.16, h * 0.18, w * 0.68, h * 0.64), m * 0.14, m * 0.14);
        }
        Blur(core, Round(m * 0.05));
        p.drawImage(0, 0, core);
        p.setPen(Qt::NoPen);
        // Specks around the core: fewer and fainter the farther out.
        for (int i = 0; i < w * h / 9; ++i) {
            const double x = rnd.Range(0, w), y = rnd.Range(0, h);
            // dx and dy measure how far outside the core's box a point lies, in units of the
            // margin (16% of the width, 18% of the height); d combines them.
            const double dx = std::max(0.0, std::max(w * 0.16 - x, x - w * 0.84)) / (w * 0.16);
            const double dy = std::max(0.0, std::max(h * 0.18 - y, y - h * 0.82)) / (h * 0.18);
            const double d = std::hypot(dx, dy);
            // A speck is skipped inside the core (d = 0), past the margin (d > 1), or whenever the
            // draw falls below d^0.6, which rises with d; at d = 0.5 that threshold is about 0.66.
            if (d <= 0 || d > 1 || rnd.Unit() < std::pow(d, 0.6)) continue;
            // Alpha falls as d grows: d = 0.5 gives 165.
            p.setBrush(QColor(255, 255, 255, int(255 * (1 - d * 0.7))));
            const double r = rnd.Range(0.5, 1.5) * (1.2 - d * 0.6);
            p.drawEllipse(QPointF(x, y), r, r);
        }
        break;
    }
    case 3: { // soft oval vignette
        // The gradient is round with radius w/2. Drawing it into a w by w square under a vertical
        // scale of h/w squeezes it into an oval that fits the image. It is white out to 62% of the
        // radius and black from 94%.
        QRadialGradient g(QPointF(w / 2.0, h / 2.0), w / 2.0);
        g.setColorAt(0, Qt::white);
        g.setColorAt(0.62, Qt::white);
        g.setColorAt(0.94, Qt::black);
        p.save();
        p.scale(1.0, double(h) / w);
        p.fillRect(QRectF(0, 0, w, w), g);
        p.restore();
        break;
    }
    case 4: { // postage stamp: perforated edge
        // hole is the hole radius, step the spacing aimed for, and in the position of the first
        // and last hole along each side.
        const double hole = m * 0.035, step = hole * 2.6, in = hole * 1.6;
        // The white card stops at in - hole from each edge. The holes are centred on its border,
        // so each bites a half circle out of it.
        p.fillRect(QRectF(in - hole, in - hole, w - 2 * (in - hole), h - 2 * (in - hole)), Qt::white);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        // The step divides the length between the end holes into a whole number of gaps, at least
        // one, so holes land at both ends; the 0.5 absorbs rounding in the running sum. Example w
        // 400, h 300: hole 10.5, in 16.8, span 366.4, 13 gaps of about 28.2.
        for (double x = in; x <= w - in + 0.5; x += (w - 2 * in) / std::max(1, Round((w - 2 * in) / step))) {
            p.drawEllipse(QPointF(x, in - hole), hole, hole);
            p.drawEllipse(QPointF(x, h - in + hole), hole, hole);
        }
        for (double y = in; y <= h - in + 0.5; y += (h - 2 * in) / std::max(1, Round((h - 2 * in) / step))) {
            p.drawEllipse(QPointF(in - hole, y), hole, hole);
            p.drawEllipse(QPointF(w - in + hole, y), hole, hole);
        }
        break;
    }
    default: { // soft rounded rectangle
        QImage sharp = NewImage(w, h, Qt::black);
        {
            QPainter q(&sharp);
            q.setRenderHint(QPainter::Antialiasing);
            q.setPen(Qt::NoPen);
            q.setBrush(Qt::white);
            // Draws a rounded rectangle 9% in at the sides and 11% at top and bottom, then blurs
            // it by 6% of the short side.
            q.drawRoundedRect(QRectF(w * 0.09, h * 0.11, w * 0.82, h * 0.78), m * 0.1, m * 0.1);
        }
        Blur(sharp, Round(m * 0.06));
        p.drawImage(0, 0, sharp);
        break;
    }
    }
    // Styles 0 and 1 end the painter before their blur; the others leave it open, so it is ended
    // here before the image is converted.
    if (p.isActive()) p.end();
    // Converting through Grayscale8 reduces every pixel to one grey level, and RGB32 then stores
    // that grey in all three channels.
    return img.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
}

} // namespace mediaart
