#include "document/ControlGlyphs.h"

#include <QPainter>
#include <QPolygonF>

namespace varnoti {

namespace {

constexpr TColor32 kGlyphYellow = 0xFFFFFF00u;
constexpr TColor32 kGlyphGreen = 0xFF00FF00u;
constexpr TColor32 kGlyphSkyBlue = 0xFF87CEEBu;
constexpr TColor32 kGlyphWhite = 0xFFFFFFFFu;
constexpr TColor32 kGlyphArrowBlue = 0xFF0000FFu;

QColor ToQColor(TColor32 c) {
    return QColor(RedComponent(c), GreenComponent(c), BlueComponent(c), AlphaComponent(c));
}

} // namespace

TControlGlyphs::TControlGlyphs() {
    auto set = [this](TCtrGlyph g, TBitmap32 b) { FGlyphs[static_cast<size_t>(g)] = std::move(b); };
    set(TCtrGlyph::Y, MakeSquare(7, kGlyphYellow));
    set(TCtrGlyph::G, MakeSquare(7, kGlyphGreen));
    set(TCtrGlyph::B, MakeSquare(7, kGlyphSkyBlue));
    set(TCtrGlyph::W, MakeSquare(6, kGlyphWhite));
    set(TCtrGlyph::W2, MakeDisc(7, kGlyphWhite));
    set(TCtrGlyph::Y2, MakeDisc(7, kGlyphYellow));
    set(TCtrGlyph::G2, MakeDisc(7, kGlyphGreen));
    set(TCtrGlyph::Y3, MakeDiamond(9, kGlyphYellow));
    set(TCtrGlyph::AH, MakeDoubleArrow(false, kGlyphArrowBlue));
    set(TCtrGlyph::AV, MakeDoubleArrow(true, kGlyphArrowBlue));
    FBrushBitmap = MakeHatch();
}

TBitmap32 TControlGlyphs::MakeSquare(int Size, TColor32 Fill) {
    TBitmap32 b(Size, Size, Fill);
    for (int i = 0; i < Size; ++i) {
        b.SetPixel(i, 0, clBlack32);
        b.SetPixel(i, Size - 1, clBlack32);
        b.SetPixel(0, i, clBlack32);
        b.SetPixel(Size - 1, i, clBlack32);
    }
    return b;
}

TBitmap32 TControlGlyphs::MakeDisc(int Size, TColor32 Fill) {
    TBitmap32 b(Size, Size, 0);
    QImage img = b.View();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0, 0, 0), 1.0));
    p.setBrush(ToQColor(Fill));
    // Half-pixel inset so the one-pixel rim lies on pixel centres.
    p.drawEllipse(QRectF(0.5, 0.5, Size - 1.0, Size - 1.0));
    p.end();
    return b;
}

TBitmap32 TControlGlyphs::MakeDiamond(int Size, TColor32 Fill) {
    TBitmap32 b(Size, Size, 0);
    QImage img = b.View();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0, 0, 0), 1.0));
    p.setBrush(ToQColor(Fill));
    const double c = Size / 2.0;
    const double lo = 0.5;
    const double hi = Size - 0.5;
    QPolygonF poly;
    poly << QPointF(c, lo) << QPointF(hi, c) << QPointF(c, hi) << QPointF(lo, c);
    p.drawPolygon(poly);
    p.end();
    return b;
}

TBitmap32 TControlGlyphs::MakeDoubleArrow(bool Vertical, TColor32 Color) {
    constexpr int kLong = 15;
    constexpr int kShort = 7;
    constexpr int kMid = kShort / 2;
    TBitmap32 b(Vertical ? kShort : kLong, Vertical ? kLong : kShort, 0);
    auto put = [&](int along, int across) {
        if (Vertical)
            b.SetPixel(across, along, Color);
        else
            b.SetPixel(along, across, Color);
    };
    for (int i = 0; i < kLong; ++i) put(i, kMid); // shaft
    // Solid heads: column i from each end spans i pixels either side of the shaft.
    for (int i = 0; i <= kMid; ++i) {
        for (int k = -i; k <= i; ++k) {
            put(i, kMid + k);
            put(kLong - 1 - i, kMid + k);
        }
    }
    return b;
}

TBitmap32 TControlGlyphs::MakeHatch() {
    TBitmap32 b(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) b.SetPixel(x, y, ((x + y) % 8) < 4 ? clBlack32 : clWhite32);
    return b;
}

} // namespace varnoti
