#pragma once
// The look of an object as one value: outline and fill colours, opacity,
// outline width, pen style, rotation angle and the shadow, reflection and
// gradient details. Each look property is described once, in the property
// table of ShapeLook.cpp: its key for the property panels, its cell in the
// object row, whether only long rows hold it, the paste mode that takes it
// and how its text is read and written. The row writer and reader,
// SetProperty and PasteProperty all go through that table.
//
// Adding a property: a field with its accessors here, a line in the table.

#include "base/Colors.h"
#include "objects/ObjectCells.h"
#include "tables/KrDataTable.h"

#include <QString>

#include <variant>
#include <vector>

namespace varnoti {

class TShapeLook;

// How a property's cell text is written and read.
enum class TLookCodec {
    Int,         // decimal integer (colours are TColor integers)
    Bool,        // "-1" / "0"
    Angle,       // degrees, decimal text rounded to 3 decimals
    Text,        // stored as it is
    EscapedText, // free text: ',' and '|' escaped in the cell
};

struct TLookProperty {
    // Key of SetProperty; null when the panels never set it on its own.
    const char* Key;
    int Cell;
    TLookCodec Codec;
    // Cells of 70 and more exist only in long rows (100 cells).
    bool LongOnly() const { return Cell >= ObjCell::ShortLength; }
    // PasteProperty mode (1..8) that takes the cell, 0 none; every mode is
    // also part of mode 0. A long-row cell is taken only from a source row
    // longer than PasteSourceLength.
    int PasteMode;
    int PasteSourceLength;
    std::variant<int TShapeLook::*, bool TShapeLook::*, float TShapeLook::*, QString TShapeLook::*> Field;
    // A stored integer read as another value (null: as it is).
    int (*ReadFix)(int) = nullptr;
};

// Angle as decimal text rounded to 3 decimals (halves to even), shortest form.
QString AngleCellText(double V);

class TShapeLook {
public:
    // The property table, in cell order.
    static const std::vector<TLookProperty>& Properties();
    // The property of a SetProperty key, or null.
    static const TLookProperty* FindKey(const QString& Key);
    // Cells PasteProperty takes for Mode (0: modes 1 to 8) from a source row
    // of SourceLength cells, appended to Cells in mode order.
    static void AddPasteCells(int Mode, int SourceLength, std::vector<int>& Cells);

    // Row codec: the long-row cells only when Row has more than 70 cells.
    // The reader takes a missing or damaged cell as 0, false or empty.
    void WriteLookCells(TRow& Row) const;
    void ReadLookCells(const TRow& Row);
    // SetProperty: false when Key is not a look key. Boolean keys take any
    // V other than 0 as true.
    bool SetLookKey(const QString& Key, int V);

    const TShapeLook& Look() const { return *this; }
    void SetLook(const TShapeLook& V) { *this = V; }

    TColor Color() const { return FColor; }
    void SetColor(TColor v) { FColor = v; }
    TColor FillColor() const { return FFillColor; }
    void SetFillColor(TColor v) { FFillColor = v; }
    int Opacity() const { return FOpacity; }
    void SetOpacity(int v) { FOpacity = v; }
    bool IsOutline() const { return FIsOutline; }
    void SetIsOutline(bool v) { FIsOutline = v; }
    bool IsFill() const { return FIsFill; }
    void SetIsFill(bool v) { FIsFill = v; }
    int ShadowMode() const { return FShadowMode; }
    void SetShadowMode(int v) { FShadowMode = v; }
    int ReflectMode() const { return FReflectMode; }
    void SetReflectMode(int v) { FReflectMode = v; }
    int GradientMode() const { return FGradientMode; }
    void SetGradientMode(int v) { FGradientMode = v; }
    int OutWidth() const { return FOutWidth; }
    void SetOutWidth(int v) { FOutWidth = v; }
    int PenStyle() const { return FPenStyle; }
    void SetPenStyle(int v) { FPenStyle = v; }
    float Angle() const { return FAngle; }
    void SetAngle(float v) { FAngle = v; }

    int ShadowAngle() const { return FShadowAngle; }
    void SetShadowAngle(int v) { FShadowAngle = v; }
    int ShadowDistance() const { return FShadowDistance; }
    void SetShadowDistance(int v) { FShadowDistance = v; }
    int ShadowZoomValue() const { return FShadowZoomValue; }
    void SetShadowZoomValue(int v) { FShadowZoomValue = v; }
    int ShadowBlurSize() const { return FShadowBlurSize; }
    void SetShadowBlurSize(int v) { FShadowBlurSize = v; }
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor v) { FShadowColor = v; }
    int ShadowOpacity() const { return FShadowOpacity; }
    void SetShadowOpacity(int v) { FShadowOpacity = v; }
    bool ShadowInner() const { return FShadowInner; }
    void SetShadowInner(bool v) { FShadowInner = v; }
    int ReflectDistance() const { return FReflectDistance; }
    void SetReflectDistance(int v) { FReflectDistance = v; }
    int ReflectBlurSize() const { return FReflectBlurSize; }
    void SetReflectBlurSize(int v) { FReflectBlurSize = v; }
    int ReflectOpacity() const { return FReflectOpacity; }
    void SetReflectOpacity(int v) { FReflectOpacity = v; }
    int ReflectHeight() const { return FReflectHeight; }
    void SetReflectHeight(int v) { FReflectHeight = v; }

    QString GradientColor() const { return FGradientColor; }
    void SetGradientColor(const QString& v) { FGradientColor = v; }
    QString GradientOpacity() const { return FGradientOpacity; }
    void SetGradientOpacity(const QString& v) { FGradientOpacity = v; }
    QString GradientPosition() const { return FGradientPosition; }
    void SetGradientPosition(const QString& v) { FGradientPosition = v; }
    int GradientFillMode() const { return FGradientFillMode; }
    void SetGradientFillMode(int v) { FGradientFillMode = v; }
    int GradientLinearAngle() const { return FGradientLinearAngle; }
    void SetGradientLinearAngle(int v) { FGradientLinearAngle = v; }
    QString GradientTextureFileName() const { return FGradientTextureFileName; }
    void SetGradientTextureFileName(const QString& v) { FGradientTextureFileName = v; }
    bool GradientGammaCorrected() const { return FGradientGammaCorrected; }
    void SetGradientGammaCorrected(bool v) { FGradientGammaCorrected = v; }
    int GradientEdgingWidth() const { return FGradientEdgingWidth; }
    void SetGradientEdgingWidth(int v) { FGradientEdgingWidth = v; }
    int GradientHatchMode() const { return FGradientHatchMode; }
    void SetGradientHatchMode(int v) { FGradientHatchMode = v; }
    TColor GradientHatchForeColor() const { return FGradientHatchForeColor; }
    void SetGradientHatchForeColor(TColor v) { FGradientHatchForeColor = v; }
    TColor GradientHatchBackColor() const { return FGradientHatchBackColor; }
    void SetGradientHatchBackColor(TColor v) { FGradientHatchBackColor = v; }

protected:
    TColor FColor = 0;
    TColor FFillColor = 0;
    int FOpacity = 0;
    int FShadowMode = 0;
    int FReflectMode = 0;
    int FGradientMode = 0;
    int FOutWidth = 0;
    float FAngle = 0;
    bool FIsOutline = false;
    bool FIsFill = false;
    int FPenStyle = 0;
    int FShadowAngle = 0;
    int FShadowDistance = 0;
    int FShadowZoomValue = 0;
    int FShadowBlurSize = 0;
    TColor FShadowColor = 0;
    int FShadowOpacity = 0;
    bool FShadowInner = false;
    int FReflectDistance = 0;
    int FReflectBlurSize = 0;
    int FReflectOpacity = 0;
    int FReflectHeight = 0;
    QString FGradientColor;
    QString FGradientOpacity;
    QString FGradientPosition;
    int FGradientFillMode = 0;
    int FGradientLinearAngle = 0;
    QString FGradientTextureFileName;
    bool FGradientGammaCorrected = false;
    int FGradientEdgingWidth = 0;
    int FGradientHatchMode = 0;
    TColor FGradientHatchForeColor = 0;
    TColor FGradientHatchBackColor = 0;
};

} // namespace varnoti
