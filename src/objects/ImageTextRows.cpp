// Row cells, property keys and creation step of texts and callouts.

#include "objects/ImageText.h"

#include "objects/ObjectCells.h"
#include "tables/RowCells.h"

#include <algorithm>

namespace varnoti {

namespace {

// Key setters. A key on an object of another class that claims a text type
// (a stand-in) changes nothing.
template <auto Setter>
void IntKey(TImgShape& S, int V) {
    if (auto* t = dynamic_cast<TImgText*>(&S)) (t->*Setter)(V);
}
template <auto Setter>
void BoolKey(TImgShape& S, int V) {
    if (auto* t = dynamic_cast<TImgText*>(&S)) (t->*Setter)(V != 0);
}
template <auto Setter>
void StringKey(TImgShape& S, const QString& V) {
    if (auto* t = dynamic_cast<TImgText*>(&S)) (t->*Setter)(V);
}
// Outlined and hollow letters exclude each other.
void FontStrokeKey(TImgShape& S, int V) {
    BoolKey<&TImgText::SetFontStroke>(S, V);
    if (V != 0) BoolKey<&TImgText::SetFontStrokeEmpty>(S, 0);
}
void FontStrokeEmptyKey(TImgShape& S, int V) {
    BoolKey<&TImgText::SetFontStrokeEmpty>(S, V);
    if (V != 0) BoolKey<&TImgText::SetFontStroke>(S, 0);
}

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

const TKindTextKey kTextStringKeys[] = {
    {"Text", &StringKey<&TImgText::SetText>},
    {"FontName", &StringKey<&TImgText::SetFontName>},
};

const int kTextPasteCells[] = {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 55, 56,
                               59, 60, 61, 62, 63, 64, 65, 66, 67};

// Callout styles take these outline / fill / font colours in turn.
const char* const kCalloutColors[][3] = {
    {"901312", "8454143", "255"},
    {"5734655", "11467515", "255"},
    {"14470546", "16777215", "255"},
};

} // namespace

void WriteTextCells(const TImgShape& Shape, TRow& Row) {
    const auto* tp = dynamic_cast<const TImgText*>(&Shape);
    if (!tp) return;
    const TImgText& t = *tp;
    using namespace ObjCell;
    // The font name is free text too: escaped like the text, which reads
    // back unchanged from rows that stored it plain.
    SetRowText(Row, FontName, EscapeTableText(t.FontName()));
    SetRowInt(Row, FontSize, t.FontSize());
    SetRowInt(Row, FontColor, t.FontColor());
    SetRowBool(Row, FontBold, t.FontBold());
    SetRowBool(Row, FontItalic, t.FontItalic());
    SetRowBool(Row, FontUnderline, t.FontUnderline());
    SetRowInt(Row, Alignment, t.Alignment());
    SetRowInt(Row, Layout, t.Layout());
    SetRowBool(Row, DirectionVertical, t.DirectionVertical());
    SetRowBool(Row, FontStroke, t.FontStroke());
    SetRowInt(Row, FontStrokeColor, t.FontStrokeColor());
    SetRowInt(Row, PointsZone, t.PointsZone());
    SetRowText(Row, TextPoints, t.GetPoints());
    SetRowText(Row, Text, EscapeTableText(t.Text()));
    SetRowBool(Row, FontStrokeEmpty, t.FontStrokeEmpty());
    SetRowInt(Row, FontStrokeWidth, t.FontStrokeWidth());
    SetRowInt(Row, TextGradientMode, t.TextGradientMode());
    SetRowText(Row, TextGradientColor, t.TextGradientColor());
    SetRowText(Row, TextGradientOpacity, t.TextGradientOpacity());
    SetRowText(Row, TextGradientPosition, t.TextGradientPosition());
    SetRowInt(Row, TextGradientFillMode, t.TextGradientFillMode());
    SetRowInt(Row, TextGradientLinearAngle, t.TextGradientLinearAngle());
    SetRowInt(Row, TextGradientEdgingWidth, t.TextGradientEdgingWidth());
    SetRowBool(Row, TextGradientGammaCorrected, t.TextGradientGammaCorrected());
    SetRowText(Row, TextGradientTextureFileName, EscapeTableText(t.TextGradientTextureFileName()));
}

bool ReadTextCells(const TRow& Row, TImgShape& Shape) {
    auto* tp = dynamic_cast<TImgText*>(&Shape);
    if (!tp) return false;
    TImgText& t = *tp;
    using namespace ObjCell;
    t.SetFontName(UnescapeTableText(RowText(Row, FontName)));
    t.SetFontSize(RowInt(Row, FontSize));
    t.SetFontColor(RowInt(Row, FontColor));
    t.SetFontBold(RowBool(Row, FontBold));
    t.SetFontItalic(RowBool(Row, FontItalic));
    t.SetFontUnderline(RowBool(Row, FontUnderline));
    t.SetAlignment(RowInt(Row, Alignment));
    t.SetLayout(RowInt(Row, Layout));
    t.SetDirectionVertical(RowBool(Row, DirectionVertical));
    t.SetFontStroke(RowBool(Row, FontStroke));
    t.SetFontStrokeColor(RowInt(Row, FontStrokeColor));
    t.SetText(UnescapeTableText(RowText(Row, Text)));
    t.SetFontStrokeEmpty(RowBool(Row, FontStrokeEmpty));
    t.SetFontStrokeWidth(RowInt(Row, FontStrokeWidth));
    t.SetTextGradientMode(RowInt(Row, TextGradientMode, -1));
    t.SetTextGradientColor(RowText(Row, TextGradientColor));
    t.SetTextGradientOpacity(RowText(Row, TextGradientOpacity));
    t.SetTextGradientPosition(RowText(Row, TextGradientPosition));
    t.SetTextGradientFillMode(RowInt(Row, TextGradientFillMode));
    t.SetTextGradientLinearAngle(RowInt(Row, TextGradientLinearAngle));
    t.SetTextGradientEdgingWidth(RowInt(Row, TextGradientEdgingWidth));
    t.SetTextGradientGammaCorrected(RowBool(Row, TextGradientGammaCorrected));
    t.SetTextGradientTextureFileName(UnescapeTableText(RowText(Row, TextGradientTextureFileName)));
    // The zone first: placing the points compares against it.
    t.SetPointsZone(std::clamp(RowInt(Row, PointsZone), 0, 8));
    return t.SetPoints(RowText(Row, TextPoints));
}

void TextCreated(TImgShape& Shape, const TRow& Row, bool Defaults, const TImageShapeHost*) {
    if (Defaults) ReadTextCells(Row, Shape);
    Shape.InitPoints(false);
}

void TextStyleCells(TRow& Row, int) {
    using namespace ObjCell;
    SetRowText(Row, FontName, QStringLiteral("Tahoma"));
    SetRowText(Row, FontSize, QStringLiteral("18"));
    SetRowText(Row, FontColor, QStringLiteral("255"));
    SetRowText(Row, Alignment, QStringLiteral("1"));
    SetRowText(Row, Layout, QStringLiteral("1"));
    SetRowText(Row, Text, QStringLiteral("Ab"));
}

void CalloutStyleCells(TRow& Row, int Position) {
    TextStyleCells(Row, Position);
    const auto& c = kCalloutColors[Position % 3];
    SetRowText(Row, ObjCell::Color, QString::fromLatin1(c[0]));
    SetRowText(Row, ObjCell::FillColor, QString::fromLatin1(c[1]));
    SetRowText(Row, ObjCell::FontColor, QString::fromLatin1(c[2]));
    SetRowText(Row, ObjCell::IsFill, QStringLiteral("-1"));
}

std::span<const TKindKey> TextKeys() { return kTextKeys; }
std::span<const TKindTextKey> TextStringKeys() { return kTextStringKeys; }
std::span<const int> TextPasteCells() { return kTextPasteCells; }

} // namespace varnoti
