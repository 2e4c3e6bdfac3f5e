#include "app/RulerScale.h"

#include "base/Numbers.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace varnoti {

namespace {
// Errors closer than this are equal (the candidates' lengths are products
// of a whole distance and a float).
constexpr double kSameError = 1e-9;
// Rows where the minor ticks start.
constexpr int kOddTickTop = 13;
constexpr int kEvenTickTop = 11;
} // namespace

TRulerSpacing RulerSpacing(double Scale) {
    if (!(Scale > 0) || !std::isfinite(Scale)) Scale = 1;
    const double k = 1.0 / Scale;
    int best = 50;
    double bestError = 2;
    for (int i = 30; i <= 100; ++i) {
        const double x = i * k;
        const int64_t b = Round64(x);
        // A length of 0 (a zoom above 6000 %) would label every tick "0".
        const bool round = b == 2 || b == 5 || (b > 0 && b % 10 == 0);
        const double error = round ? std::fabs(static_cast<double>(b) - x) : 1.0;
        if (error < bestError - kSameError) {
            best = i;
            bestError = error;
        } else if (std::fabs(error - bestError) <= kSameError && std::abs(i - 50) < std::abs(best - 50)) {
            best = i;
        }
    }
    TRulerSpacing s;
    s.Distance = best;
    s.LabelStep = std::max(1, Round(best * k));
    return s;
}

int RulerMinorSteps(const TRulerSpacing& Spacing) {
    const int c = Spacing.Distance, l = Spacing.LabelStep;
    if (l > 0 && l <= 10 && Mod(c, l) == 0 && Div(c, l) >= 5) return l;
    if (Mod(c, 10) == 0) return Div(c, 10) < 5 ? Div(c, 10) : 10;
    if (Mod(c, 5) == 0) return 5;
    if (Mod(c, 2) == 0) return 2;
    return c < 50 ? 5 : 10;
}

std::vector<int> RulerWiderSteps(int Distance, int Steps) {
    if (Steps == 5) {
        switch (Mod(Distance, 5)) {
        case 1: return {1};
        case 2: return {1, 4};
        case 3: return {1, 3, 4};
        case 4: return {1, 2, 3, 4};
        default: return {};
        }
    }
    if (Steps == 10) {
        static const int order[] = {1, 9, 2, 8, 3, 7, 4, 6, 5};
        return std::vector<int>(order, order + Mod(Distance, 10));
    }
    // The other divisions leave no pixel over.
    return {};
}

std::vector<TRulerTick> RulerTicks(const TRulerSpacing& Spacing, int Origin, int Width) {
    std::vector<TRulerTick> ticks;
    const int c = std::max(1, Spacing.Distance);
    const int s = std::max(1, RulerMinorSteps(Spacing));
    const int minor = std::max(1, Div(c, s));
    std::vector<bool> wider(static_cast<size_t>(s), false);
    for (int i : RulerWiderSteps(c, s))
        if (i >= 0 && i < s) wider[static_cast<size_t>(i)] = true;
    const int64_t l = Spacing.LabelStep;
    const auto label = [&](int64_t Groups) {
        const int64_t v = Groups * l;
        return v > INT32_MAX ? INT32_MAX : static_cast<int>(v);
    };
    if (Origin >= kRulerStripSize && Origin < Width) ticks.push_back({Origin, 0, 0});

    // Right of the origin: a whole group spans exactly c pixels, so groups
    // left of the corner are skipped at once.
    int64_t pos = Origin;
    int64_t j = 0;
    if (pos < kRulerStripSize - c) {
        // Stops left of the corner, so that a label on its edge is drawn.
        const int64_t groups = (kRulerStripSize - 1 - pos) / c;
        pos += groups * c;
        j = groups * s;
    }
    for (;;) {
        const int idx = static_cast<int>(j % s);
        ++j;
        pos += minor + (wider[static_cast<size_t>(idx)] ? 1 : 0);
        // A tick stays one step inside the strip.
        if (pos + minor >= Width) break;
        if (pos < kRulerStripSize) continue;
        if (j % s == 0) ticks.push_back({static_cast<int>(pos), 0, label(j / s)});
        else ticks.push_back({static_cast<int>(pos), (j % 2 == 1 || s <= 5) ? kOddTickTop : kEvenTickTop, -1});
    }

    // Left of it: plain minor steps, right of the corner only.
    pos = Origin;
    j = 0;
    const int64_t groupWidth = static_cast<int64_t>(minor) * s;
    if (pos > Width + groupWidth) {
        const int64_t groups = (pos - Width) / groupWidth;
        pos -= groups * groupWidth;
        j = groups * s;
    }
    for (;;) {
        ++j;
        pos -= minor;
        if (pos < kRulerStripSize) break;
        if (pos >= Width) continue;
        if (j % s == 0) ticks.push_back({static_cast<int>(pos), 0, label(j / s)});
        else ticks.push_back({static_cast<int>(pos), j % 2 == 1 ? kOddTickTop : kEvenTickTop, -1});
    }
    return ticks;
}

void PaintTopRuler(QImage& Strip, const std::vector<TRulerTick>& Ticks, int PointerX) {
    if (Strip.isNull()) return;
    const int w = Strip.width(), h = Strip.height();
    Strip.fill(Qt::white);
    QPainter p(&Strip);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(10);
    p.setFont(f);
    const QColor black(Qt::black);
    for (const TRulerTick& t : Ticks) {
        if (t.X < 0 || t.X >= w) continue;
        p.fillRect(QRect(t.X, t.Top, 1, h - t.Top), black);
        if (t.Label >= 0) {
            p.setPen(black);
            p.drawText(QRect(t.X + 2, 0, 60, h - 5), Qt::AlignLeft | Qt::AlignTop, QString::number(t.Label));
        }
    }
    // The corner stays clear of labels that ran into it.
    p.fillRect(QRect(0, 0, kRulerStripSize - 1, h), Qt::white);
    p.fillRect(QRect(0, h - 1, w, 1), black);
    p.fillRect(QRect(kRulerStripSize - 1, 0, 1, h), black);
    if (PointerX >= kRulerStripSize && PointerX < w) p.fillRect(QRect(PointerX, 0, 1, h - 1), QColor(255, 0, 0));
}

void PaintLeftRuler(QImage& Strip) {
    if (Strip.isNull()) return;
    Strip.fill(Qt::white);
    QPainter p(&Strip);
    p.fillRect(QRect(Strip.width() - 1, 0, 1, Strip.height()), Qt::black);
}

} // namespace varnoti
