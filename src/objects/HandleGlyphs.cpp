/*
 * Builds handle glyph bitmaps at a given scale. LookOf maps each glyph kind to a shape, a view
 * size and a fill colour, and MakeHandleGlyph scales that size and hands it to the square, round
 * or arrow builder. Squares, discs and diamonds are redrawn at the scaled size so their outline
 * stays one pixel wide. The arrow bitmap has a fixed size and is enlarged by nearest-pixel
 * sampling whenever the scale is not 1.
 */
#include "objects/HandleGlyphs.h"

#include "base/Numbers.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>

namespace varnoti {

namespace {

constexpr TColor32 kGlyphYellow = 0xFFFFFF00u;
constexpr TColor32 kGlyphGreen = 0xFF00FF00u;
constexpr TColor32 kGlyphSkyBlue = 0xFF87CEEBu;
constexpr TColor32 kGlyphWhite = 0xFFFFFFFFu;
constexpr TColor32 kGlyphArrowBlue = 0xFF0000FFu;

// Splits a TColor32 into its components for the QPainter brush.
QColor ToQColor(TColor32 c) {
    return QColor(RedComponent(c), GreenComponent(c), BlueComponent(c), AlphaComponent(c));
}

enum class TShape { Square, Disc, Diamond, ArrowH, ArrowV };

struct TGlyphLook {
    TShape Shape;
    int Size; // the view size of the square, disc and diamond
    TColor32 Colour;
};

// The arrows carry size 0 because MakeDoubleArrowGlyph fixes their size.
TGlyphLook LookOf(TCtrGlyph G) {
    switch (G) {
    case TCtrGlyph::Y: return {TShape::Square, 7, kGlyphYellow};
    case TCtrGlyph::G: return {TShape::Square, 7, kGlyphGreen};
    case TCtrGlyph::B: return {TShape::Square, 7, kGlyphSkyBlue};
    case TCtrGlyph::W: return {TShape::Square, 6, kGlyphWhite};
    case TCtrGlyph::W2: return {TShape::Disc, 7, kGlyphWhite};
    case TCtrGlyph::Y2: return {TShape::Disc, 7, kGlyphYellow};
    case TCtrGlyph::G2: return {TShape::Disc, 7, kGlyphGreen};
    case TCtrGlyph::Y3: return {TShape::Diamond, 9, kGlyphYellow};
    case TCtrGlyph::AH: return {TShape::ArrowH, 0, kGlyphArrowBlue};
    case TCtrGlyph::AV: return {TShape::ArrowV, 0, kGlyphArrowBlue};
    }
    // Fallback for a value outside the listed cases.
    return {TShape::Square, 7, kGlyphWhite};
}

// Each pixel of the enlarged glyph takes the pixel of Small under its centre.
TBitmap32 Enlarged(const TBitmap32& Small, double Scale) {
    // At scale 2 the 15 x 7 arrow becomes 30 x 14; target x 5 samples source floor(5.5 / 2) = 2.
    const int w = std::max(1, Round(Small.Width() * Scale));
    const int h = std::max(1, Round(Small.Height() * Scale));
    TBitmap32 b(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The clamp keeps sampling inside Small when rounding makes the target slightly wider
            // than Small times Scale.
            const int sx = std::min(Small.Width() - 1, static_cast<int>((x + 0.5) / Scale));
            const int sy = std::min(Small.Height() - 1, static_cast<int>((y + 0.5) / Scale));
            b.SetPixel(x, y, Small.Pixel(sx, sy));
        }
    return b;
}

} // namespace

TBitmap32 MakeSquareGlyph(QSize Size, TColor32 Fill) {
    const int w = Size.width(), h = Size.height();
    // The whole bitmap takes the fill, then the black frame is drawn over its edge.
    TBitmap32 b(w, h, Fill);
    b.FrameRectS(0, 0, w, h, clBlack32);
    return b;
}

TBitmap32 MakeRoundGlyph(QSize Size, TColor32 Fill, bool Diamond) {
    const int w = Size.width(), h = Size.height();
    // A zero ground leaves the area outside the disc or diamond transparent for antialiased edges.
    TBitmap32 b(w, h, 0);
    QImage img = b.View();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0, 0, 0), 1.0));
    p.setBrush(ToQColor(Fill));
    // Half-pixel inset so the one-pixel rim lies on pixel centres.
    if (Diamond) {
        QPolygonF poly;
        poly << QPointF(w / 2.0, 0.5) << QPointF(w - 0.5, h / 2.0) << QPointF(w / 2.0, h - 0.5)
             << QPointF(0.5, h / 2.0);
        p.drawPolygon(poly);
    } else {
        p.drawEllipse(QRectF(0.5, 0.5, w - 1.0, h - 1.0));
    }
    // The painter is ended before b is returned so its drawing on img is finished.
    p.end();
    return b;
}

TBitmap32 MakeDoubleArrowGlyph(bool Vertical, TColor32 Color) {
    constexpr int kLong = 15;
    constexpr int kShort = 7;
    // kMid is 3, the centre row of the seven-pixel short side.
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

TBitmap32 MakeHandleGlyph(TCtrGlyph G, double Scale) {
    // A zero, negative or NaN scale is treated as 1.
    if (!(Scale > 0)) Scale = 1.0;
    const TGlyphLook look = LookOf(G);
    // E.g. a 7-pixel square at scale 2 becomes 14 pixels.
    const int side = std::max(1, Round(look.Size * Scale));
    switch (look.Shape) {
    case TShape::Square: return MakeSquareGlyph(QSize(side, side), look.Colour);
    case TShape::Disc: return MakeRoundGlyph(QSize(side, side), look.Colour, false);
    case TShape::Diamond: return MakeRoundGlyph(QSize(side, side), look.Colour, true);
    case TShape::ArrowH:
    case TShape::ArrowV: {
        TBitmap32 a = MakeDoubleArrowGlyph(look.Shape == TShape::ArrowV, look.Colour);
        // At scale 1 the arrow is returned as drawn, otherwise it is enlarged.
        return Scale == 1.0 ? a : Enlarged(a, Scale);
    }
    }
    return TBitmap32();
}

} // namespace varnoti
