/*
 * Turns text into glyph outlines, with its own column layout for vertical text. VerticalLayout
 * splits each paragraph into graphemes, stacks the upright ones one font height apart and joins
 * the others into turned runs measured by their advance. It opens a new column when the wrap
 * height is used up, then places the columns right to left with the two alignments. LayoutTextPath
 * draws those pieces and hands horizontal text to TextPath. Both build the font through MakeFont,
 * so the measures and the outlines agree.
 */
#include "objects/TextLayout.h"

#include "base/Numbers.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace varnoti {

// Scans the inclusive ranges in turn by code point. 0x4E00 is upright; 'A' (0x41) lies below every
// range and is turned.
bool IsUprightInVertical(char32_t c) {
    struct TRange {
        char32_t A, B;
    };
    static const TRange kRanges[] = {
        {0x1100, 0x11FF},   // Hangul jamo
        {0x2E80, 0x2FDF},   // radicals
        {0x2FF0, 0x303F},   // ideographic description, CJK symbols and punctuation
        {0x3040, 0x33FF},   // kana, bopomofo, compatibility jamo, enclosed and compatibility forms
        {0x3400, 0x4DBF},   // extension A
        {0x4E00, 0x9FFF},   // unified ideographs
        {0xA960, 0xA97F},   // Hangul jamo extended
        {0xAC00, 0xD7AF},   // Hangul syllables
        {0xF900, 0xFAFF},   // compatibility ideographs
        {0xFE30, 0xFE4F},   // compatibility forms
        {0xFF00, 0xFF60},   // full-width forms
        {0xFFE0, 0xFFE6},   // full-width signs
        {0x1F300, 0x1FAFF}, // pictographs
        {0x20000, 0x3FFFF}, // supplementary ideographs
    };
    for (const TRange& r : kRanges)
        if (c >= r.A && c <= r.B) return true;
    return false;
}

namespace {

QFont MakeFont(const TTextFormat32& F) {
    // A missing, negative or infinite size falls back to 12 px, and a huge one stops at 10000. A
    // size of 0.4 rounds to 0 and is raised to 1. Style bits: 1 bold, 2 italic, 4 underline, 8
    // strike-out.
    const double size = std::isfinite(F.Size) && F.Size > 0 ? std::min(F.Size, 10000.0) : 12.0;
    QFont font(F.Family);
    font.setPixelSize(std::max(1, Round(size)));
    font.setBold(F.Style & 1);
    font.setItalic(F.Style & 2);
    font.setUnderline(F.Style & 4);
    font.setStrikeOut(F.Style & 8);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

double AlignOffset(TStringAlignment A, double Space, double Used) {
    // With no space, the layout point is an anchor: near starts at it, centre straddles it, far
    // ends at it. With Space 100 and Used 40, centre gives 30 and far gives 60.
    if (Space <= 0) return A == saNear ? 0 : A == saCenter ? -Used / 2 : -Used;
    switch (A) {
    case saCenter: return (Space - Used) / 2;
    case saFar: return Space - Used;
    default: return 0;
    }
}

// A grapheme with its class.
struct TGrapheme {
    QString Text;
    bool Upright;
    bool Space;
};

std::vector<TGrapheme> Graphemes(const QString& Para) {
    std::vector<TGrapheme> out;
    // Grapheme boundaries keep a letter together with its combining marks. Each piece is classed
    // by its first code point only.
    QTextBoundaryFinder bf(QTextBoundaryFinder::Grapheme, Para);
    int start = 0;
    for (int pos = bf.toNextBoundary(); pos != -1; pos = bf.toNextBoundary()) {
        const QString g = Para.mid(start, pos - start);
        start = pos;
        if (g.isEmpty()) continue;
        const char32_t c = g.toUcs4().value(0);
        out.push_back({g, IsUprightInVertical(c), QChar::isSpace(c)});
    }
    return out;
}

// Items of one column before the alignments place them.
struct TColumn {
    std::vector<TVerticalItem> Items; // Box.y() relative to the column top, height = length
    double Length = 0;
};

} // namespace

std::vector<TVerticalItem> VerticalLayout(const QString& Text, const TTextFormat32& Format, const QRectF& Layout) {
    std::vector<TVerticalItem> out;
    // Font metrics need a GUI application, so without one there are no pieces, just as with empty
    // text.
    if (Text.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return out;
    const QFont font = MakeFont(Format);
    const QFontMetricsF fm(font);
    // Each side counts on its own, as in the horizontal layout.
    const double limit = Format.Wrap && Layout.height() > 0 ? Layout.height() : 0;
    // Columns are one line spacing apart, as horizontal lines would be; an upright cell is one
    // font height tall.
    const double colW = fm.lineSpacing();
    const double charH = fm.height();

    std::vector<TColumn> columns;
    QString t = Text;
    // CRLF becomes LF, so each paragraph starts its own column.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& para : t.split(QLatin1Char('\n'))) {
        TColumn col;
        auto newColumn = [&]() {
            columns.push_back(std::move(col));
            col = TColumn();
        };
        // An empty column takes any item, so an item taller than the limit cannot open empty
        // columns without end.
        auto fits = [&](double len) { return limit <= 0 || col.Length + len <= limit || col.Items.empty(); };
        auto addUpright = [&](const QString& g) {
            if (!fits(charH)) newColumn();
            col.Items.push_back({g, QRectF(0, col.Length, colW, charH), false, 0});
            col.Length += charH;
        };
        // Turned text joins the previous turned piece of the column, so
        // that kerning and shaping see whole words.
        auto addTurned = [&](const QString& s, bool lineStart) {
            if (s.isEmpty()) return;
            // Spaces at the start of a fresh column are dropped.
            if (lineStart && col.Items.empty() && s.trimmed().isEmpty()) return;
            TVerticalItem* last = col.Items.empty() ? nullptr : &col.Items.back();
            if (last && last->Turned) {
                const QString joined = last->Text + s;
                const double len = fm.horizontalAdvance(joined);
                // The column grows by the difference, since kerning across the join can make the
                // joined run shorter than its two parts.
                col.Length += len - last->Box.height();
                last->Text = joined;
                last->Box.setHeight(len);
            } else {
                const double len = fm.horizontalAdvance(s);
                col.Items.push_back({s, QRectF(0, col.Length, colW, len), true, 0});
                col.Length += len;
            }
        };
        const std::vector<TGrapheme> gs = Graphemes(para);
        size_t i = 0;
        while (i < gs.size()) {
            if (gs[i].Upright) {
                addUpright(gs[i].Text);
                ++i;
                continue;
            }
            // A word of turned text (with the spaces that follow it).
            size_t j = i;
            QString word;
            while (j < gs.size() && !gs[j].Upright && !gs[j].Space) word += gs[j++].Text;
            QString spaces;
            while (j < gs.size() && !gs[j].Upright && gs[j].Space) spaces += gs[j++].Text;
            const double wlen = fm.horizontalAdvance(word);
            // A word that does not fit opens a new column before any of it is placed.
            if (!fits(wlen)) newColumn();
            if (limit > 0 && wlen > limit) {
                // Longer than a column: broken between characters.
                for (size_t k = i; k < j && !gs[k].Space; ++k) {
                    const double len = fm.horizontalAdvance(gs[k].Text);
                    if (!fits(len)) newColumn();
                    addTurned(gs[k].Text, false);
                }
            } else {
                addTurned(word, false);
            }
            if (!spaces.isEmpty()) {
                const double slen = fm.horizontalAdvance(spaces);
                // Trailing spaces that would overflow only start the next column; the spaces
                // themselves are dropped.
                if (limit > 0 && col.Length + slen > limit) newColumn();
                else addTurned(spaces, col.Items.empty());
            }
            i = j;
        }
        // The last column of each paragraph is kept even when empty, so an empty line still takes
        // up a column.
        columns.push_back(std::move(col));
    }

    const double total = colW * static_cast<double>(columns.size());
    // Near puts the first column at the right edge.
    const double lw = std::max(0.0, Layout.width()), lh = std::max(0.0, Layout.height());
    // Width 100, two columns of 20 and centre alignment put right at x + 70 and the first column
    // at x + 50.
    const double right = Layout.x() + lw - AlignOffset(Format.LineAlignment, lw, total);
    for (size_t c = 0; c < columns.size(); ++c) {
        const double x = right - colW * static_cast<double>(c + 1);
        // Each column is aligned along its own length, so a short column moves on its own.
        const double y0 = Layout.y() + AlignOffset(Format.Alignment, lh, columns[c].Length);
        for (TVerticalItem it : columns[c].Items) {
            it.Box.moveTo(x, y0 + it.Box.y());
            it.Column = static_cast<int>(c);
            out.push_back(it);
        }
    }
    return out;
}

QPainterPath LayoutTextPath(const QString& Text, const TTextFormat32& Format, const QRectF& Layout) {
    if (!Format.Vertical) return TextPath(Text, Format, Layout);
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    const std::vector<TVerticalItem> items = VerticalLayout(Text, Format, Layout);
    if (items.empty()) return out;
    const QFont font = MakeFont(Format);
    const QFontMetricsF fm(font);
    for (const TVerticalItem& it : items) {
        const double cx = it.Box.center().x();
        if (!it.Turned) {
            QPainterPath g;
            // An upright character is centred on its own advance, with its baseline one ascent
            // below the cell top.
            g.addText(cx - fm.horizontalAdvance(it.Text) / 2, it.Box.y() + fm.ascent(), font, it.Text);
            out.addPath(g);
        } else {
            QPainterPath g;
            g.addText(0, 0, font, it.Text);
            // A quarter turn clockwise: the baseline runs down the column,
            // the tops of the letters face right; the line's height band
            // (-ascent..descent) is centred on the column.
            QTransform tr;
            // The rotation acts before the translation, so the run starts at the cell top.
            tr.translate(cx - (fm.ascent() - fm.descent()) / 2, it.Box.y());
            tr.rotate(90);
            out.addPath(tr.map(g));
        }
    }
    out.setFillRule(Qt::WindingFill);
    return out;
}

} // namespace varnoti
