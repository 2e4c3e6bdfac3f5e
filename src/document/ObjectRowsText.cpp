// Row cells of texts and callouts.

#include "document/ObjectRows.h"
#include "document/ObjectRowsText.h"

#include "objects/ImageText.h"

namespace varnoti {

std::unique_ptr<TImgShape> CreateTextShape(TImageShapeHost* Host, int ShapeType, int Id) {
    if (ShapeType != shText && ShapeType != shCallout) return nullptr;
    return std::make_unique<TImgText>(Host, Id, nullptr, static_cast<TShapeType>(ShapeType));
}

void WriteTextCells(const TImgShape& Shape, TRow& Row) {
    const auto* t = dynamic_cast<const TImgText*>(&Shape);
    if (!t) return;
    using namespace ObjCell;
    // The font name is free text too: escaped like the text, which reads
    // back unchanged from rows that stored it plain.
    SetRowText(Row, FontName, EscapeTableText(t->FontName()));
    SetRowInt(Row, FontSize, t->FontSize());
    SetRowInt(Row, FontColor, t->FontColor());
    SetRowBool(Row, FontBold, t->FontBold());
    SetRowBool(Row, FontItalic, t->FontItalic());
    SetRowBool(Row, FontUnderline, t->FontUnderline());
    SetRowInt(Row, Alignment, t->Alignment());
    SetRowInt(Row, Layout, t->Layout());
    SetRowBool(Row, DirectionVertical, t->DirectionVertical());
    SetRowBool(Row, FontStroke, t->FontStroke());
    SetRowInt(Row, FontStrokeColor, t->FontStrokeColor());
    SetRowInt(Row, PointsZone, t->PointsZone());
    SetRowText(Row, TextPoints, t->GetPoints());
    SetRowText(Row, Text, EscapeTableText(t->Text()));
    SetRowBool(Row, FontStrokeEmpty, t->FontStrokeEmpty());
    SetRowInt(Row, FontStrokeWidth, t->FontStrokeWidth());
    SetRowInt(Row, TextGradientMode, t->TextGradientMode());
    SetRowText(Row, TextGradientColor, t->TextGradientColor());
    SetRowText(Row, TextGradientOpacity, t->TextGradientOpacity());
    SetRowText(Row, TextGradientPosition, t->TextGradientPosition());
    SetRowInt(Row, TextGradientFillMode, t->TextGradientFillMode());
    SetRowInt(Row, TextGradientLinearAngle, t->TextGradientLinearAngle());
    SetRowInt(Row, TextGradientEdgingWidth, t->TextGradientEdgingWidth());
    SetRowBool(Row, TextGradientGammaCorrected, t->TextGradientGammaCorrected());
    SetRowText(Row, TextGradientTextureFileName, EscapeTableText(t->TextGradientTextureFileName()));
}

bool ReadTextCells(const TRow& Row, TImgShape& Shape) {
    auto* t = dynamic_cast<TImgText*>(&Shape);
    if (!t) return false;
    using namespace ObjCell;
    t->SetFontName(UnescapeTableText(RowText(Row, FontName)));
    t->SetFontSize(RowInt(Row, FontSize));
    t->SetFontColor(RowInt(Row, FontColor));
    t->SetFontBold(RowBool(Row, FontBold));
    t->SetFontItalic(RowBool(Row, FontItalic));
    t->SetFontUnderline(RowBool(Row, FontUnderline));
    t->SetAlignment(RowInt(Row, Alignment));
    t->SetLayout(RowInt(Row, Layout));
    t->SetDirectionVertical(RowBool(Row, DirectionVertical));
    t->SetFontStroke(RowBool(Row, FontStroke));
    t->SetFontStrokeColor(RowInt(Row, FontStrokeColor));
    t->SetText(UnescapeTableText(RowText(Row, Text)));
    t->SetFontStrokeEmpty(RowBool(Row, FontStrokeEmpty));
    t->SetFontStrokeWidth(RowInt(Row, FontStrokeWidth));
    t->SetTextGradientMode(RowInt(Row, TextGradientMode, -1));
    t->SetTextGradientColor(RowText(Row, TextGradientColor));
    t->SetTextGradientOpacity(RowText(Row, TextGradientOpacity));
    t->SetTextGradientPosition(RowText(Row, TextGradientPosition));
    t->SetTextGradientFillMode(RowInt(Row, TextGradientFillMode));
    t->SetTextGradientLinearAngle(RowInt(Row, TextGradientLinearAngle));
    t->SetTextGradientEdgingWidth(RowInt(Row, TextGradientEdgingWidth));
    t->SetTextGradientGammaCorrected(RowBool(Row, TextGradientGammaCorrected));
    t->SetTextGradientTextureFileName(UnescapeTableText(RowText(Row, TextGradientTextureFileName)));
    // The zone first: placing the points compares against it.
    t->SetPointsZone(std::clamp(RowInt(Row, PointsZone), 0, 8));
    return t->SetPoints(RowText(Row, TextPoints));
}

bool SetTextProperty(TImgShape& Shape, const QString& AName, int V) {
    auto* t = dynamic_cast<TImgText*>(&Shape);
    if (!t) return false;
    const bool b = V != 0;
    if (AName == u"FontSize") t->SetFontSize(V);
    else if (AName == u"FontColor") t->SetFontColor(V);
    else if (AName == u"Alignment") t->SetAlignment(V);
    else if (AName == u"Layout") t->SetLayout(V);
    else if (AName == u"DirectionVertical") t->SetDirectionVertical(b);
    else if (AName == u"FontStroke") {
        t->SetFontStroke(b);
        if (b) t->SetFontStrokeEmpty(false);
    } else if (AName == u"FontStrokeEmpty") {
        t->SetFontStrokeEmpty(b);
        if (b) t->SetFontStroke(false);
    } else if (AName == u"FontStrokeColor") t->SetFontStrokeColor(V);
    else if (AName == u"FontStrokeWidth") t->SetFontStrokeWidth(V);
    else if (AName == u"FontBold") t->SetFontBold(b);
    else if (AName == u"FontItalic") t->SetFontItalic(b);
    else if (AName == u"FontUnderline") t->SetFontUnderline(b);
    else if (AName == u"TextGradientMode") t->SetTextGradientMode(V);
    else return false;
    return true;
}

bool SetTextPropertyStr(TImgShape& Shape, const QString& AName, const QString& V) {
    auto* t = dynamic_cast<TImgText*>(&Shape);
    if (!t) return false;
    if (AName == u"Text") t->SetText(V);
    else if (AName == u"FontName") t->SetFontName(V);
    else return false;
    return true;
}

void UpgradeOldCalloutPoints(TDataTable& DT) {
    for (int i = 0; i < DT.ItemCount(); ++i) {
        auto* t = dynamic_cast<TImgText*>(static_cast<TImgShape*>(DT.Items(i)->Data()));
        if (t && t->IsCallout()) t->UpgradePoints();
    }
}

} // namespace varnoti
