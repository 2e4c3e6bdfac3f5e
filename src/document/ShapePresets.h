#pragma once
// Shadow, reflection and gradient presets of objects, and the user's own
// gradient presets of the custom gradient dialog ("GradientObj.db").
//
// An object's mode cells (27 shadow, 28 reflection, 29 gradient) hold -1
// for none, 0 for custom values and n > 0 for preset row n - 1; choosing a
// preset copies that row into the object's detail cells (70..99), and a new
// object of a tool whose default row names a preset takes the preset's
// details when it is created.

#include "tables/KrDataTable.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace varnoti {

class TShapeLook;
class TImgText;

// Cells of the preset tables.
namespace ShadowPresetCell {
constexpr int Angle = 0;
constexpr int Distance = 1;
constexpr int ZoomValue = 2;
constexpr int BlurSize = 3;
constexpr int Color = 4;
constexpr int Opacity = 5; // 0..255
constexpr int Inner = 6;
} // namespace ShadowPresetCell

namespace ReflectPresetCell {
constexpr int Distance = 1;
constexpr int BlurSize = 3;
constexpr int Opacity = 5; // 0..255
constexpr int Height = 6;  // percent of the object
} // namespace ReflectPresetCell

namespace GradientPresetCell {
constexpr int Colors = 0;    // TColor numbers joined by "/"
constexpr int Opacities = 1; // percent joined by "/"
constexpr int Positions = 2; // 0..1 joined by "/"
constexpr int FillMode = 5;
constexpr int Angle = 6;
constexpr int TextureFileName = 7;
constexpr int EdgingWidth = 8;
constexpr int GammaCorrected = 9;
constexpr int Count = 10;
} // namespace GradientPresetCell

// Fill modes of a gradient fill.
enum TGradientFillMode {
    gfmLinear = 0,
    gfmRadial = 1,
    gfmElliptic = 2,
    gfmEdging = 3,
    gfmHatch = 4,
    gfmTexture = 5,
};

// Ranges the dialogs offer; preset values are held to them when applied.
namespace PresetRange {
constexpr int ShadowDistanceMax = 50;
constexpr int ShadowBlurMax = 30;
constexpr int ShadowZoomMax = 50;
constexpr int ReflectDistanceMin = -100;
constexpr int ReflectDistanceMax = 100;
constexpr int ReflectBlurMax = 30;
constexpr int ReflectHeightMax = 100;
constexpr int EdgingWidthMin = 5;
constexpr int EdgingWidthMax = 30;
} // namespace PresetRange

// The built-in rows (replacing whatever the table held).
void BuildShadowPresets(TDataTable& Table);
void BuildReflectPresets(TDataTable& Table);
void BuildObjGradientPresets(TDataTable& Table);

// Copies preset row Mode - 1 into the detail cells of an object row. False
// (nothing changes) when Mode is not a preset of the table or the row is a
// short one. The hatch cells 87..89 keep what the row holds.
bool ApplyShadowPresetToRow(TRow& Row, const TDataTable* Presets, int Mode);
bool ApplyReflectPresetToRow(TRow& Row, const TDataTable* Presets, int Mode);
bool ApplyGradientPresetToRow(TRow& Row, const TDataTable* Presets, int Mode);
// A text or callout row's own gradient (cells 60..67) from an object
// gradient preset.
bool ApplyTextGradientPresetToRow(TRow& Row, const TDataTable* Presets, int Mode);
// All of them by the row's own mode cells (a new object's row; the text
// gradient only for texts and callouts).
void ApplyPresetsToRow(TRow& Row, const TDataTable* Shadows, const TDataTable* Reflects, const TDataTable* Gradients);

// The same for a live object's look (the mode fields are not touched).
bool ApplyShadowPreset(TShapeLook& Look, const TDataTable* Presets, int Mode);
bool ApplyReflectPreset(TShapeLook& Look, const TDataTable* Presets, int Mode);
bool ApplyGradientPreset(TShapeLook& Look, const TDataTable* Presets, int Mode);
// A text's own gradient (cells 60..67 of its row) from an object gradient preset.
bool ApplyTextGradientPreset(TImgText& Text, const TDataTable* Presets, int Mode);

// ---- The user's gradient presets ("GradientObj.db"): rows with cell 1
// colours, 2 opacities, 3 positions (the "/" lists of GradientStops.h).
class TUserGradientPresets {
public:
    static constexpr int CellColors = 1;
    static constexpr int CellOpacities = 2;
    static constexpr int CellPositions = 3;
    static constexpr int RowCellCount = 4;
    static constexpr int BuiltInCount = 10;
    // A stored table longer than this is cut (untrusted file).
    static constexpr int MaxRows = 500;
    static inline const QString FileName = QStringLiteral("GradientObj.db");

    TUserGradientPresets();

    // Reads the file: a missing, damaged or empty file gives the ten
    // built-in rows; rows that do not fit are mended (at most MaxStops
    // stops, positions held to 0..1 and put in order, bad numbers
    // replaced), and what was mended is in Problems().
    void Load(const QString& Path);
    // Writes the file (raises on failure).
    void Save(const QString& Path);
    void BuildDefaults();
    const QStringList& Problems() const { return FProblems; }

    int Count() const { return FTable->ItemCount(); }
    QString Colors(int Row) const;
    QString Opacities(int Row) const;
    QString Positions(int Row) const;
    // Appends a preset; its row.
    int Append(const QString& Colors, const QString& Opacities, const QString& Positions);
    bool Delete(int Row);

    TDataTable& Table() { return *FTable; }
    const TDataTable& Table() const { return *FTable; }

private:
    void Mend();

    std::unique_ptr<TDataTable> FTable;
    QStringList FProblems;
};

} // namespace varnoti
