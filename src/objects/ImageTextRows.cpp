// Row cells, property keys and creation step of texts and callouts.

#include "objects/ImageText.h"

#include "objects/ObjectCells.h"
#include "tables/RowCells.h"

#include <algorithm>
#include <vector>

namespace varnoti {

namespace {

// Key setters. A key on an object of another class that claims a text type
// (a stand-in) changes nothing.
template <auto Setter>
void IntKey(TImgShape& S, int V) {
    // The setter arrives as a template argument, so each instance is a plain function that fits
    // the setter slot of TKindKey without any capture.
    if (auto* t = dynamic_cast<TImgText*>(&S)) (t->*Setter)(V);
}
template <auto Setter>
void BoolKey(TImgShape& S, int V) {
    // Any nonzero value switches the flag on; only 0 switches it off.
    if (auto* t = dynamic_cast<TImgText*>(&S)) (t->*Setter)(V != 0);
}
template <auto Setter>
void StringKey(TImgShape& S, const QString& V) {
    if (auto* t = dynamic_cast<TImgText*>(&S)) (t->*Setter)(V);
}
// Outlined and hollow letters exclude each other.
void FontStrokeKey(TImgShape& S, int V) {
    // Switching the outline on clears hollow letters, while switching it off leaves hollow letters
    // as they are. For example, FontStroke 1 gives stroke on and hollow off, and FontStroke 0
    // gives stroke off only.
    BoolKey<&TImgText::SetFontStroke>(S, V);
    if (V != 0) BoolKey<&TImgText::SetFontStrokeEmpty>(S, 0);
}
void FontStrokeEmptyKey(TImgShape& S, int V) {
    // This mirrors FontStrokeKey: hollow on clears the outline, and hollow off leaves the outline
    // unchanged.
    BoolKey<&TImgText::SetFontStrokeEmpty>(S, V);
    if (V != 0) BoolKey<&TImgText::SetFontStroke>(S, 0);
}

// Integer and flag keys of text objects, each name paired with its setter, are handed out through
// TextKeys.
const TKindKey kTextKeys[] = {
    {"FontSize", &IntKey<&TImgText::SetFontSize>},
    {"FontColor", &IntKey<&TImgText::SetFontColor>},
    {"Alignment", &IntKey<&TImgText::SetAlignment>},
    {"Layout", &IntKey<&TImgText::SetLayout>},
    {"DirectionVertical", &BoolKey<&TImgText::SetDirectionVertical>},
    {"FontStroke", &FontStrokeKey},
    {"FontStrokeEmpty", &FontStrokeEmptyKey},
    {"FontStrokeColor", &IntKey<&TImgText::SetFontStrokeColor>},
    {"FontStrokeWidth", &IntKey<&TImgText::SetFontStrokeWidth>},
    {"FontBold", &BoolKey<&TImgText::SetFontBold>},
    {"FontItalic", &BoolKey<&TImgText::SetFontItalic>},
    {"FontUnderline", &BoolKey<&TImgText::SetFontUnderline>},
    {"TextGradientMode", &IntKey<&TImgText::SetTextGradientMode>},
};

// Text keys pass the string straight to the setter, without the table escaping used for row cells.
const TKindTextKey kTextStringKeys[] = {
    {"Text", &StringKey<&TImgText::SetText>},
    {"FontName", &StringKey<&TImgText::SetFontName>},
};

// The cells handed out by TextPasteCells are the font, layout and stroke cells 40..50, the stroke
// cells 55..56 and the text-gradient cells 59..67. The list leaves out the points zone (51), the
// points (53) and the text itself (54).
const int kTextPasteCells[] = {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 55, 56,
                               59, 60, 61, 62, 63, 64, 65, 66, 67};

// Callout styles take these outline / fill / font colours in turn.
const char* const kCalloutColors[][3] = {
    {"901312", "8454143", "255"},
    {"5734655", "11467515", "255"},
    {"14470546", "16777215", "255"},
};

// The font, text and text-gradient cells as one table: each with its writer
// and reader (the zone and the points are read last, by hand).
struct TTextCell {
    // The ObjCell number is passed back to Write and Read, so one lambda pair serves every cell of
    // the same type.
    int Cell;
    void (*Write)(const TImgText& T, TRow& Row, int Cell);
    void (*Read)(const TRow& Row, TImgText& T, int Cell);
};

// Fallback goes to RowInt as its third argument; only the text-gradient mode uses a value other
// than 0. The lambdas capture nothing, which lets them convert to the function pointers in
// TTextCell.
template <auto Get, auto Set, int Fallback = 0>
constexpr TTextCell IntCell(int Cell) {
    return {Cell, [](const TImgText& T, TRow& R, int C) { SetRowInt(R, C, (T.*Get)()); },
            [](const TRow& R, TImgText& T, int C) { (T.*Set)(RowInt(R, C, Fallback)); }};
}
template <auto Get, auto Set>
constexpr TTextCell BoolCell(int Cell) {
    return {Cell, [](const TImgText& T, TRow& R, int C) { SetRowBool(R, C, (T.*Get)()); },
            [](const TRow& R, TImgText& T, int C) { (T.*Set)(RowBool(R, C)); }};
}
// Plain text without escaping is used for the gradient colour, opacity and position lists.
template <auto Get, auto Set>
constexpr TTextCell TextCell(int Cell) {
    return {Cell, [](const TImgText& T, TRow& R, int C) { SetRowText(R, C, (T.*Get)()); },
            [](const TRow& R, TImgText& T, int C) { (T.*Set)(RowText(R, C)); }};
}
// Free text: ',' and '|' escaped in the cell. Font names read back unchanged
// from rows that stored them plain.
template <auto Get, auto Set>
constexpr TTextCell EscapedCell(int Cell) {
    return {Cell, [](const TImgText& T, TRow& R, int C) { SetRowText(R, C, EscapeTableText((T.*Get)())); },
            [](const TRow& R, TImgText& T, int C) { (T.*Set)(UnescapeTableText(RowText(R, C))); }};
}

// The table is built once, on the first call, as a function-local static, and both the writer and
// the reader walk it. Cells are therefore written and read in list order, which is not cell-number
// order.
const std::vector<TTextCell>& TextCells() {
    using T = TImgText;
    namespace K = ObjCell;
    static const std::vector<TTextCell> cells = {
        EscapedCell<&T::FontName, &T::SetFontName>(K::FontName),
        IntCell<&T::FontSize, &T::SetFontSize>(K::FontSize),
        IntCell<&T::FontColor, &T::SetFontColor>(K::FontColor),
        BoolCell<&T::FontBold, &T::SetFontBold>(K::FontBold),
        BoolCell<&T::FontItalic, &T::SetFontItalic>(K::FontItalic),
        BoolCell<&T::FontUnderline, &T::SetFontUnderline>(K::FontUnderline),
        IntCell<&T::Alignment, &T::SetAlignment>(K::Alignment),
        IntCell<&T::Layout, &T::SetLayout>(K::Layout),
        BoolCell<&T::DirectionVertical, &T::SetDirectionVertical>(K::DirectionVertical),
        BoolCell<&T::FontStroke, &T::SetFontStroke>(K::FontStroke),
        IntCell<&T::FontStrokeColor, &T::SetFontStrokeColor>(K::FontStrokeColor),
        EscapedCell<&T::Text, &T::SetText>(K::Text),
        BoolCell<&T::FontStrokeEmpty, &T::SetFontStrokeEmpty>(K::FontStrokeEmpty),
        IntCell<&T::FontStrokeWidth, &T::SetFontStrokeWidth>(K::FontStrokeWidth),
        // A missing mode means no text gradient.
        IntCell<&T::TextGradientMode, &T::SetTextGradientMode, -1>(K::TextGradientMode),
        TextCell<&T::TextGradientColor, &T::SetTextGradientColor>(K::TextGradientColor),
        TextCell<&T::TextGradientOpacity, &T::SetTextGradientOpacity>(K::TextGradientOpacity),
        TextCell<&T::TextGradientPosition, &T::SetTextGradientPosition>(K::TextGradientPosition),
        IntCell<&T::TextGradientFillMode, &T::SetTextGradientFillMode>(K::TextGradientFillMode),
        IntCell<&T::TextGradientLinearAngle, &T::SetTextGradientLinearAngle>(K::TextGradientLinearAngle),
        IntCell<&T::TextGradientEdgingWidth, &T::SetTextGradientEdgingWidth>(K::TextGradientEdgingWidth),
        BoolCell<&T::TextGradientGammaCorrected, &T::SetTextGradientGammaCorrected>(K::TextGradientGammaCorrected),
        EscapedCell<&T::TextGradientTextureFileName, &T::SetTextGradientTextureFileName>(
            K::TextGradientTextureFileName),
    };
    return cells;
}

} // namespace

// A shape that is not a TImgText leaves the row untouched. The zone and the points are written
// after the table cells because the table does not hold them.
void WriteTextCells(const TImgShape& Shape, TRow& Row) {
    const auto* t = dynamic_cast<const TImgText*>(&Shape);
    if (!t) return;
    for (const TTextCell& c : TextCells()) c.Write(*t, Row, c.Cell);
    SetRowInt(Row, ObjCell::PointsZone, t->PointsZone());
    SetRowText(Row, ObjCell::TextPoints, t->GetPoints());
}

// Returns false for shapes that are not texts. Otherwise it returns what SetPoints returns, so a
// row with unusable points still applies every other cell and then reports false.
bool ReadTextCells(const TRow& Row, TImgShape& Shape) {
    auto* t = dynamic_cast<TImgText*>(&Shape);
    if (!t) return false;
    for (const TTextCell& c : TextCells()) c.Read(Row, *t, c.Cell);
    // The zone first: placing the points compares against it.
    t->SetPointsZone(std::clamp(RowInt(Row, ObjCell::PointsZone), 0, 8));
    return t->SetPoints(RowText(Row, ObjCell::TextPoints));
}

// With Defaults the row's cells are applied and the result of ReadTextCells is dropped.
// InitPoints(false) runs in both cases.
void TextCreated(TImgShape& Shape, const TRow& Row, bool Defaults, const TImageShapeHost*) {
    if (Defaults) ReadTextCells(Row, Shape);
    Shape.InitPoints(false);
}

// Only these six cells are set, as text; every other cell of Row keeps what it held, and Position
// makes no difference.
void TextStyleCells(TRow& Row, int) {
    using namespace ObjCell;
    SetRowText(Row, FontName, QStringLiteral("Tahoma"));
    SetRowText(Row, FontSize, QStringLiteral("18"));
    SetRowText(Row, FontColor, QStringLiteral("255"));
    SetRowText(Row, Alignment, QStringLiteral("1"));
    SetRowText(Row, Layout, QStringLiteral("1"));
    SetRowText(Row, Text, QStringLiteral("Ab"));
}

// The text style comes first and is then partly overridden, FontColor included. Position picks a
// colour row in a cycle of three: Position 4 uses row 4 % 3 = 1.
void CalloutStyleCells(TRow& Row, int Position) {
    TextStyleCells(Row, Position);
    const auto& c = kCalloutColors[Position % 3];
    SetRowText(Row, ObjCell::Color, QString::fromLatin1(c[0]));
    SetRowText(Row, ObjCell::FillColor, QString::fromLatin1(c[1]));
    SetRowText(Row, ObjCell::FontColor, QString::fromLatin1(c[2]));
    SetRowText(Row, ObjCell::IsFill, QStringLiteral("-1"));
}

// Each span views a static array, so it stays valid for the life of the program.
std::span<const TKindKey> TextKeys() { return kTextKeys; }
std::span<const TKindTextKey> TextStringKeys() { return kTextStringKeys; }
std::span<const int> TextPasteCells() { return kTextPasteCells; }

} // namespace varnoti
