#pragma once
// The text object: a block of text in its box, optionally inside a frame
// (shText, frame styles 0..5), or inside a callout balloon (shCallout,
// balloon styles 0..11) whose style points shape the pointer, fold, notch
// or star. The frame is painted by the common recipe; the text on top with
// its own font, colour, outline stroke and gradient.

#include "objects/CalloutShapes.h"
#include "objects/ImageShape.h"
#include "objects/ShapeKinds.h"

#include <QPainterPath>
#include <QString>

#include <span>
#include <vector>

namespace varnoti {

class TImgText : public TImgShape {
public:
    TImgText(TImageShapeHost* AOwner, int ShapeId, TBitmap32* ABitmap = nullptr, TShapeType AType = shText);

    void Draw(TBitmap32* ToBitmap = nullptr) override;
    void DrawControlPoint(TBitmap32* ToBitmap) override;
    bool PtInControl(int X, int Y) override;
    bool PtInShape(int X, int Y) override;
    void Click() override;
    void AdjustShape(int X1, int Y1, int X2, int Y2) override;
    void MoveShape(int X1, int Y1, int X2, int Y2) override;
    void OffsetShape(int DX, int DY) override;
    void InitPoints(bool IsDrawStyle) override;
    void CalcPoints(bool IsForceCalc) override;
    void CalcControlPoints() override;
    int EffectExtraLength() const override;
    // Balloons and long texts may paint beyond the box (cloud lobes, curved
    // arrows, text that does not fit); style-point handles may lie beyond
    // the box handles.
    QRect PaintedBounds() const override;
    QRect ControlBounds() const override;

    // The star's points (style 11).
    void CalcAutoPoints(bool IsForceCalc);
    // The length of the balloon's pointer (styles 1, 8, 9), else 0.
    int GetMaxLengthOfOutPoint() const;
    // Style points as text: all x values, then all y values, joined by ".".
    // Fixed styles (and plain texts) give an empty text.
    QString GetPoints() const;
    // The reverse, against the current box; for the fixed styles the style's
    // own points. A text that is not a list of the style's point count
    // changes nothing and answers false.
    bool SetPoints(const QString& S);
    // Old records kept points relative to the box: make them absolute.
    void UpgradePoints();

    bool IsCallout() const { return FShapeType == shCallout; }
    // The frame or balloon outline in image coordinates (unrotated).
    QPainterPath FramePath() const;
    // Where the text is laid out (image coordinates, unrotated).
    QRectF TextRect() const;
    // The text's glyph outlines laid out in TextRect.
    QPainterPath GlyphPath() const;

    // ---- properties
    QString FontName() const { return FFontName; }
    void SetFontName(const QString& v) { FFontName = v; }
    int FontSize() const { return FFontSize; }
    void SetFontSize(int v) { FFontSize = v; }
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor v) { FFontColor = v; }
    bool FontBold() const { return FFontBold; }
    void SetFontBold(bool v) { FFontBold = v; }
    bool FontItalic() const { return FFontItalic; }
    void SetFontItalic(bool v) { FFontItalic = v; }
    bool FontUnderline() const { return FFontUnderline; }
    void SetFontUnderline(bool v) { FFontUnderline = v; }
    bool FontStroke() const { return FFontStroke; }
    void SetFontStroke(bool v) { FFontStroke = v; }
    bool FontStrokeEmpty() const { return FFontStrokeEmpty; }
    void SetFontStrokeEmpty(bool v) { FFontStrokeEmpty = v; }
    int FontStrokeWidth() const { return FFontStrokeWidth; }
    void SetFontStrokeWidth(int v) { FFontStrokeWidth = v; }
    TColor FontStrokeColor() const { return FFontStrokeColor; }
    void SetFontStrokeColor(TColor v) { FFontStrokeColor = v; }
    bool DirectionVertical() const { return FDirectionVertical; }
    void SetDirectionVertical(bool v) { FDirectionVertical = v; }
    int Alignment() const { return FAlignment; }
    void SetAlignment(int v) { FAlignment = v; }
    int Layout() const { return FLayout; }
    void SetLayout(int v) { FLayout = v; }
    QString Text() const { return FText; }
    void SetText(const QString& v) { FText = v; }
    int TextGradientMode() const { return FTextGradientMode; }
    void SetTextGradientMode(int v) { FTextGradientMode = v; }
    QString TextGradientColor() const { return FTextGradientColor; }
    void SetTextGradientColor(const QString& v) { FTextGradientColor = v; }
    QString TextGradientOpacity() const { return FTextGradientOpacity; }
    void SetTextGradientOpacity(const QString& v) { FTextGradientOpacity = v; }
    QString TextGradientPosition() const { return FTextGradientPosition; }
    void SetTextGradientPosition(const QString& v) { FTextGradientPosition = v; }
    int TextGradientFillMode() const { return FTextGradientFillMode; }
    void SetTextGradientFillMode(int v) { FTextGradientFillMode = v; }
    int TextGradientLinearAngle() const { return FTextGradientLinearAngle; }
    void SetTextGradientLinearAngle(int v) { FTextGradientLinearAngle = v; }
    int TextGradientEdgingWidth() const { return FTextGradientEdgingWidth; }
    void SetTextGradientEdgingWidth(int v) { FTextGradientEdgingWidth = v; }
    QString TextGradientTextureFileName() const { return FTextGradientTextureFileName; }
    void SetTextGradientTextureFileName(const QString& v) { FTextGradientTextureFileName = v; }
    bool TextGradientGammaCorrected() const { return FTextGradientGammaCorrected; }
    void SetTextGradientGammaCorrected(bool v) { FTextGradientGammaCorrected = v; }
    // While the window edits the text in place the object paints no text
    // (its stored text is unchanged).
    bool TextHidden() const { return FTextHidden; }
    void SetTextHidden(bool v) { FTextHidden = v; }
    int PointsZone() const { return FPointsZone; }
    void SetPointsZone(int v) { FPointsZone = v; }

    int PointsCount() const { return FPointsCount; }
    const std::vector<float>& PointsRateX() const { return FPointsRateX; }
    const std::vector<float>& PointsRateY() const { return FPointsRateY; }
    const std::vector<QPoint>& Points() const { return FPoints; }
    const std::vector<QPoint>& StylePointsA() const { return FStylePointsA; }
    const std::vector<QRect>& StyleCtrRects() const { return FStyleCtrRect; }
    // Sets the ratios directly and places the points.
    void SetPointRatios(const std::vector<float>& RX, const std::vector<float>& RY);

private:
    void ResizePoints(int Count);
    void PlacePointerPoints();
    bool HasStyleHandle(size_t I) const;
    void PaintText(TBitmap32& Target);
    // The part of the drawing that may leave the box (pointers, cloud lobes,
    // long text): such objects are painted without the cached layer.
    bool FitsDrawCache() const;

    QString FFontName = QStringLiteral("Tahoma");
    int FFontSize = 24;
    TColor FFontColor = 255;
    bool FFontBold = false;
    bool FFontItalic = false;
    bool FFontUnderline = false;
    bool FFontStroke = false;
    bool FFontStrokeEmpty = false;
    int FFontStrokeWidth = 1;
    TColor FFontStrokeColor = 16711680;
    int FAlignment = 1;
    int FLayout = 1;
    bool FDirectionVertical = false;
    QString FText;
    bool FTextHidden = false;
    int FTextGradientMode = -1;
    QString FTextGradientColor = QStringLiteral("26367/65535/26367");
    QString FTextGradientOpacity = QStringLiteral("100/100/100");
    QString FTextGradientPosition = QStringLiteral("0/0.5/1");
    int FTextGradientFillMode = 0;
    int FTextGradientLinearAngle = 45;
    int FTextGradientEdgingWidth = 15;
    QString FTextGradientTextureFileName;
    bool FTextGradientGammaCorrected = false;

    int FPointsCount = 0;
    bool FDrawStyle = false;
    std::vector<float> FPointsRateX;
    std::vector<float> FPointsRateY;
    std::vector<QPoint> FPoints;        // unrotated, image coordinates
    std::vector<QPoint> FStylePointsA;  // turned by FAngle
    std::vector<QPoint> FStyleCtrPoints; // view coordinates
    std::vector<QRect> FStyleCtrRect;
    int FPointsZone = 0;

    std::vector<TGradientStop32> FTextGradientStops;

    // Glyph outlines relative to the layout rectangle's top-left, kept
    // while text, font and layout size stay the same.
    mutable QString FGlyphKey;
    mutable QPainterPath FGlyphs;
};

// ---- Row cells, keys and steps of texts and callouts (ImageTextRows.cpp;
// their descriptors in ShapeKinds.cpp). Cells 40..67: font, alignment,
// layout, stroke, points, the text and the text gradient.
void WriteTextCells(const TImgShape& Shape, TRow& Row);
bool ReadTextCells(const TRow& Row, TImgShape& Shape);
// A new text takes the font and text cells of its default row, then starts
// its style points.
void TextCreated(TImgShape& Shape, const TRow& Row, bool Defaults, const TImageShapeHost* Host);
// Cells of the style templates: the preview font and text; callouts also
// take their colours in turn.
void TextStyleCells(TRow& Row, int Position);
void CalloutStyleCells(TRow& Row, int Position);
// "FontSize", "FontStroke", ... and the string keys "Text" and "FontName".
std::span<const TKindKey> TextKeys();
std::span<const TKindTextKey> TextStringKeys();
// Font, alignment, layout, stroke and text-gradient cells that
// PasteProperty takes in mode 0.
std::span<const int> TextPasteCells();

} // namespace varnoti
