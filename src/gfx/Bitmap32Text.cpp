// Text out on a TBitmap32: Qt renders the glyph coverage into a scratch mask,
// our own merge puts the font colour onto the non-premultiplied pixels.
#include "gfx/Bitmap32.h"

#include "base/Numbers.h"
#include "gfx/Blend.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

namespace varnoti {

namespace {

// Fonts need a running QGuiApplication; without one text is skipped.
bool FontsAvailable() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// Builds the Qt font for a TFont32: the size in points becomes a pixel size, and antialias picks
// the style strategy.
QFont MakeFont(const TFont32& f, bool antialias) {
    QFont font(f.Name);
    // Points at 96 dots per inch, independent of the screen.
    font.setPixelSize(std::max(1, Round(f.Size * 96.0 / 72.0)));
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    font.setUnderline(f.Underline);
    font.setStrikeOut(f.StrikeOut);
    font.setStyleStrategy(antialias ? QFont::PreferAntialias : QFont::NoAntialias);
    return font;
}

} // namespace

QSize TBitmap32::TextExtent(const QString& text) const {
    // Measured with the antialiased font, so the extent can differ from text rendered with
    // antialias off.
    if (!FontsAvailable() || text.isEmpty()) return QSize(0, 0);
    const QFontMetrics fm(MakeFont(FFont, true));
    return QSize(fm.horizontalAdvance(text), fm.height());
}

void TBitmap32::Textout(int x, int y, const QString& text) {
    // A zero-sized rect with useRect false lets TextoutImpl size the box from the font metrics.
    TextoutImpl(QRect(x, y, 0, 0), 0, text, true, FFont.Color, false);
}

void TBitmap32::Textout(const QRect& r, int flags, const QString& text) {
    TextoutImpl(r, flags, text, true, FFont.Color, true);
}

void TBitmap32::RenderText(int x, int y, const QString& text, bool antialias, TColor32 color) {
    TextoutImpl(QRect(x, y, 0, 0), 0, text, antialias, color, false);
}

void TBitmap32::TextoutImpl(const QRect& r, int flags, const QString& text, bool antialias, TColor32 color,
                            bool useRect) {
    // A fully transparent colour would change nothing, so text with alpha 0 is skipped.
    if (Empty() || text.isEmpty() || (color >> 24) == 0 || !FontsAvailable()) return;
    const QFont font = MakeFont(FFont, antialias);
    const QFontMetrics fm(font);
    // Without a rect the box is the text's advance plus two pixels wide and one font line high,
    // with (x, y) as its top-left.
    QRect box = useRect ? r : QRect(r.x(), r.y(), fm.horizontalAdvance(text) + 2, fm.height());
    if (box.isEmpty()) return;
    const QRect area = box.intersected(BoundsRect());
    if (area.isEmpty()) return;
    // The mask covers only the visible part of the box, so clipped text costs no extra memory.
    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage is not initialised; the mask must start with zero coverage.
    mask.fill(0);
    {
        // The painter lives in its own scope so it has finished drawing before the mask is read.
        QPainter p(&mask);
        p.setRenderHint(QPainter::TextAntialiasing, antialias);
        p.setFont(font);
        // An opaque white pen makes each mask pixel's alpha equal to the glyph coverage.
        p.setPen(QColor(255, 255, 255, 255));
        // Shifting by the area's corner lets the text be drawn in bitmap coordinates while landing
        // in the mask.
        p.translate(-area.x(), -area.y());
        if (useRect)
            p.drawText(box, flags, text);
        else
            p.drawText(QPoint(box.x(), box.y() + fm.ascent()), text);
    }
    const uint32_t ca = color >> 24;
    for (int yy = 0; yy < area.height(); ++yy) {
        const auto* m = reinterpret_cast<const TColor32*>(mask.constScanLine(yy));
        TColor32* d = ScanLine(area.y() + yy) + area.x();
        for (int xx = 0; xx < area.width(); ++xx) {
            const uint32_t cover = m[xx] >> 24;
            if (cover == 0) continue;
            // The colour's alpha is scaled by the coverage: alpha 255 at coverage 128 merges with
            // weight 128.
            d[xx] = MergeRegAlpha(color, d[xx], MulDiv255(ca, cover));
        }
    }
}

} // namespace varnoti
