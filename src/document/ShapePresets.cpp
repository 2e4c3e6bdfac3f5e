/*
 * Builds the built-in shadow, reflection and object-gradient preset tables from constant rows, and
 * copies a chosen preset into an object's property row, a shape look or a text object. A preset is
 * chosen by a 1-based Mode, and most numbers are clamped to their ranges on the way in, so a
 * damaged preset row still gives usable values. Gradient lists always pass through
 * TGradientStopList before they are written, so the three lists that reach an object are mended
 * and consistent. TUserGradientPresets keeps its own table: Load falls back to the built-in rows
 * when the file is damaged or empty, and mends the rows it loaded otherwise.
 */
#include "document/ShapePresets.h"

#include "effects/GradientStopRows.h"
#include "effects/GradientStops.h"
#include "objects/DocumentTypes.h"
#include "objects/ImageText.h"
#include "objects/ObjectCells.h"
#include "objects/ShapeLook.h"
#include "tables/RowCells.h"

#include <algorithm>
#include <iterator>

namespace varnoti {

namespace {

// Shadow presets: angle, distance, enlargement, blur, colour, opacity, inner.
const int kShadowRows[][7] = {
    {45, 4, 0, 3, 0, 175, 0},  {135, 4, 0, 3, 0, 175, 0}, {225, 4, 0, 3, 0, 175, 0},
    {315, 4, 0, 3, 0, 175, 0}, {45, 0, 3, 10, 0, 200, 0}, {45, 0, 8, 20, 0, 255, 0},
};

// Reflection presets: distance, blur, opacity, height.
const int kReflectRows[][4] = {
    {0, 0, 175, 50}, {0, 0, 175, 60}, {0, 0, 175, 75}, {0, 0, 175, 90}, {0, 2, 175, 60}, {0, 2, 175, 75},
};

// One built-in object gradient. Colours, opacities and positions are slash-separated lists with
// the same count of entries in each row, stored as text cells by BuildObjGradientPresets.
struct TGradientPresetDef {
    const char* Colors;
    const char* Opacities;
    const char* Positions;
    int FillMode;
    int Angle;
};

// Each row's three lists have matching counts: two or three entries.
const TGradientPresetDef kObjGradientRows[] = {
    {"3355443/16777215", "100/100", "0/1", 0, 45},
    {"52479/10092543/16777164", "100/100/100", "0/0.5/1", 0, 45},
    {"10079487/16776960/10079487", "100/50/100", "0/0.5/1", 0, 45},
    {"10962245/16764057", "100/100", "0/0.802", 1, 45},
    {"52479/10092543/16777215", "100/100/100", "0/0.652/1", 1, 45},
    {"16542462/65535", "80/40", "0/1", 1, 0},
    {"6723891/13434828", "100/100", "0.155/1", 2, 45},
    {"39423/10092543", "100/100", "0.261/1", 2, 45},
    {"16558444/10079487", "100/62", "0.312/1", 2, 45},
};

// The user presets of a first run: colours, opacities, positions.
const char* const kUserGradientRows[][3] = {
    {"3355443/16777215", "100/100", "0/1"},
    {"52479/10092543/16777164", "100/100/100", "0/0.5/1"},
    {"10079487/16776960/10079487", "100/50/100", "0/0.5/1"},
    {"10962245/16764057", "100/100", "0/0.802"},
    {"52479/10092543/16777215", "100/100/100", "0/0.652/1"},
    {"16542462/65535", "80/40", "0/1"},
    {"6723891/13434828", "100/100", "0.155/1"},
    {"39423/10092543", "100/100", "0.261/1"},
    {"26367/65535/26367", "100/100/100", "0/0.5/1"},
    {"16558444/10079487", "100/62", "0.312/1"},
};
// Ties the count of first-run rows to BuiltInCount, so adding or removing a row without changing
// that constant fails to compile.
static_assert(std::size(kUserGradientRows) == TUserGradientPresets::BuiltInCount);

// Appends a row holding Cells empty text cells, so later writes by cell index land in existing
// cells. The reference points into Table.
TRow& NewRow(TDataTable& Table, int Cells) {
    TRow* r = Table.AddItem(new TRow(), false);
    for (int i = 0; i < Cells; ++i) r->AddItem(QString());
    return *r;
}

// Preset row Mode - 1, or null.
const TRow* PresetRow(const TDataTable* Presets, int Mode) {
    // Mode is 1-based. With six rows, Mode 6 gives row 5, while Mode 7 gives null. Zero and
    // negative modes also give null, including the -1 that ApplyPresetsToRow uses for an
    // unreadable mode cell.
    if (!Presets || Mode <= 0 || Mode > Presets->ItemCount()) return nullptr;
    return Presets->Items(Mode - 1);
}

// Reads the cell as an integer, using Fallback when it is unreadable, then clamps the value into
// [Lo, Hi]. The fallback is clamped too. Example: an opacity cell of 300 gives 255.
int Clamped(const TRow& R, int Cell, int Lo, int Hi, int Fallback) {
    return std::clamp(RowInt(R, Cell, Fallback), Lo, Hi);
}

// The gradient of a preset row: its three lists mended the way every stop
// list is read, so a damaged row gives a usable gradient.
TGradientStopList PresetStops(const TRow& R, int Colors, int Opacities, int Positions) {
    return TGradientStopList::FromTexts(RowText(R, Colors), RowText(R, Opacities), RowText(R, Positions));
}

// An unreadable mode gives gfmLinear, and a mode outside gfmLinear..gfmTexture is pulled to the
// nearer end.
int PresetFillMode(const TRow& R) { return Clamped(R, GradientPresetCell::FillMode, gfmLinear, gfmTexture, gfmLinear); }

int PresetEdgingWidth(const TRow& R) {
    const int w = RowInt(R, GradientPresetCell::EdgingWidth, ObjCell::DefaultEdgingWidth);
    // Zero, or an unreadable cell, gives the default width. Any other value is clamped, so -5
    // gives 1 and 5000 gives 1000.
    return w == 0 ? ObjCell::DefaultEdgingWidth : std::clamp(w, 1, 1000);
}

} // namespace

// Rebuilds the table from scratch. The first six numbers go to cells 0 to 5 by index, so
// ShadowPresetCell's cell order must follow the column order of kShadowRows. The seventh number
// becomes the Inner flag.
void BuildShadowPresets(TDataTable& Table) {
    Table.Clear();
    for (const auto& s : kShadowRows) {
        TRow& r = NewRow(Table, 7);
        for (int i = 0; i < 6; ++i) SetRowInt(r, i, s[i]);
        SetRowBool(r, ShadowPresetCell::Inner, s[6] != 0);
    }
}

void BuildReflectPresets(TDataTable& Table) {
    Table.Clear();
    for (const auto& s : kReflectRows) {
        // Each row gets seven cells, but only the four named reflection cells are written.
        TRow& r = NewRow(Table, 7);
        SetRowInt(r, ReflectPresetCell::Distance, s[0]);
        SetRowInt(r, ReflectPresetCell::BlurSize, s[1]);
        SetRowInt(r, ReflectPresetCell::Opacity, s[2]);
        SetRowInt(r, ReflectPresetCell::Height, s[3]);
    }
}

// Every built-in gets the default edging width and gamma correction off. Its texture file name
// cell is left empty.
void BuildObjGradientPresets(TDataTable& Table) {
    Table.Clear();
    for (const TGradientPresetDef& g : kObjGradientRows) {
        TRow& r = NewRow(Table, GradientPresetCell::Count);
        SetRowText(r, GradientPresetCell::Colors, QString::fromLatin1(g.Colors));
        SetRowText(r, GradientPresetCell::Opacities, QString::fromLatin1(g.Opacities));
        SetRowText(r, GradientPresetCell::Positions, QString::fromLatin1(g.Positions));
        SetRowInt(r, GradientPresetCell::FillMode, g.FillMode);
        SetRowInt(r, GradientPresetCell::Angle, g.Angle);
        SetRowInt(r, GradientPresetCell::EdgingWidth, ObjCell::DefaultEdgingWidth);
        SetRowBool(r, GradientPresetCell::GammaCorrected, false);
    }
}

// ---------------------------------------------------------------- rows

bool ApplyShadowPresetToRow(TRow& Row, const TDataTable* Presets, int Mode) {
    const TRow* p = PresetRow(Presets, Mode);
    // A row of ShortLength cells or fewer lacks the effect cells, so nothing is written. False
    // also means there is no such preset.
    if (!p || Row.ItemCount() <= ObjCell::ShortLength) return false;
    namespace S = ShadowPresetCell;
    // Angle and colour are copied unclamped. Distance, enlargement, blur and opacity are clamped.
    SetRowInt(Row, ObjCell::ShadowAngle, RowInt(*p, S::Angle));
    SetRowInt(Row, ObjCell::ShadowDistance, Clamped(*p, S::Distance, 0, PresetRange::ShadowDistanceMax, 0));
    SetRowInt(Row, ObjCell::ShadowZoomValue, Clamped(*p, S::ZoomValue, 0, PresetRange::ShadowZoomMax, 0));
    SetRowInt(Row, ObjCell::ShadowBlurSize, Clamped(*p, S::BlurSize, 0, PresetRange::ShadowBlurMax, 0));
    SetRowInt(Row, ObjCell::ShadowColor, RowInt(*p, S::Color));
    SetRowInt(Row, ObjCell::ShadowOpacity, Clamped(*p, S::Opacity, 0, 255, 255));
    SetRowBool(Row, ObjCell::ShadowInner, RowBool(*p, S::Inner));
    return true;
}

bool ApplyReflectPresetToRow(TRow& Row, const TDataTable* Presets, int Mode) {
    const TRow* p = PresetRow(Presets, Mode);
    if (!p || Row.ItemCount() <= ObjCell::ShortLength) return false;
    namespace R = ReflectPresetCell;
    // The reflection distance range starts at ReflectDistanceMin rather than 0. An unreadable
    // height falls back to 50.
    SetRowInt(Row, ObjCell::ReflectDistance,
              Clamped(*p, R::Distance, PresetRange::ReflectDistanceMin, PresetRange::ReflectDistanceMax, 0));
    SetRowInt(Row, ObjCell::ReflectBlurSize, Clamped(*p, R::BlurSize, 0, PresetRange::ReflectBlurMax, 0));
    SetRowInt(Row, ObjCell::ReflectOpacity, Clamped(*p, R::Opacity, 0, 255, 255));
    SetRowInt(Row, ObjCell::ReflectHeight, Clamped(*p, R::Height, 0, PresetRange::ReflectHeightMax, 50));
    return true;
}

bool ApplyGradientPresetToRow(TRow& Row, const TDataTable* Presets, int Mode) {
    const TRow* p = PresetRow(Presets, Mode);
    if (!p || Row.ItemCount() <= ObjCell::ShortLength) return false;
    namespace G = GradientPresetCell;
    // The lists are parsed and written back out, so the object row receives the mended form rather
    // than the preset's raw text.
    const TGradientStopList stops = PresetStops(*p, G::Colors, G::Opacities, G::Positions);
    SetRowText(Row, ObjCell::GradientColor, stops.ColorsText());
    SetRowText(Row, ObjCell::GradientOpacity, stops.OpacitiesText());
    SetRowText(Row, ObjCell::GradientPosition, stops.PositionsText());
    SetRowInt(Row, ObjCell::GradientFillMode, PresetFillMode(*p));
    SetRowInt(Row, ObjCell::GradientLinearAngle, RowInt(*p, G::Angle));
    // The file name is escaped for storage in the row's table text. ApplyGradientPreset, by
    // contrast, hands it to the look unescaped.
    SetRowText(Row, ObjCell::GradientTextureFileName, EscapeTableText(RowText(*p, G::TextureFileName)));
    SetRowInt(Row, ObjCell::GradientEdgingWidth, PresetEdgingWidth(*p));
    SetRowBool(Row, ObjCell::GradientGammaCorrected, RowBool(*p, G::GammaCorrected));
    return true;
}

bool ApplyTextGradientPresetToRow(TRow& Row, const TDataTable* Presets, int Mode) {
    const TRow* p = PresetRow(Presets, Mode);
    // The text gradient cells lie beyond ShortLength, so the row must reach
    // TextGradientTextureFileName before anything is written.
    if (!p || Row.ItemCount() <= ObjCell::TextGradientTextureFileName) return false;
    namespace G = GradientPresetCell;
    const TGradientStopList stops = PresetStops(*p, G::Colors, G::Opacities, G::Positions);
    SetRowText(Row, ObjCell::TextGradientColor, stops.ColorsText());
    SetRowText(Row, ObjCell::TextGradientOpacity, stops.OpacitiesText());
    SetRowText(Row, ObjCell::TextGradientPosition, stops.PositionsText());
    SetRowInt(Row, ObjCell::TextGradientFillMode, PresetFillMode(*p));
    SetRowInt(Row, ObjCell::TextGradientLinearAngle, RowInt(*p, G::Angle));
    SetRowInt(Row, ObjCell::TextGradientEdgingWidth, PresetEdgingWidth(*p));
    SetRowBool(Row, ObjCell::TextGradientGammaCorrected, RowBool(*p, G::GammaCorrected));
    SetRowText(Row, ObjCell::TextGradientTextureFileName, EscapeTableText(RowText(*p, G::TextureFileName)));
    return true;
}

// Each mode is read from the row itself. A missing or unreadable mode becomes -1, which PresetRow
// rejects, so that effect's cells stay as they were. Text gradients are applied only to text and
// callout objects. Failures of single steps are not reported.
void ApplyPresetsToRow(TRow& Row, const TDataTable* Shadows, const TDataTable* Reflects, const TDataTable* Gradients) {
    if (Row.ItemCount() <= ObjCell::ShortLength) return;
    ApplyShadowPresetToRow(Row, Shadows, RowInt(Row, ObjCell::ShadowMode, -1));
    ApplyReflectPresetToRow(Row, Reflects, RowInt(Row, ObjCell::ReflectMode, -1));
    ApplyGradientPresetToRow(Row, Gradients, RowInt(Row, ObjCell::GradientMode, -1));
    const int kind = RowInt(Row, ObjCell::ShapeType, -1);
    if (kind == shText || kind == shCallout)
        ApplyTextGradientPresetToRow(Row, Gradients, RowInt(Row, ObjCell::TextGradientMode, -1));
}

// ---------------------------------------------------------------- looks

bool ApplyShadowPreset(TShapeLook& Look, const TDataTable* Presets, int Mode) {
    // Unlike the row version, no length check is needed; only the preset lookup can fail.
    const TRow* p = PresetRow(Presets, Mode);
    if (!p) return false;
    namespace S = ShadowPresetCell;
    Look.SetShadowAngle(RowInt(*p, S::Angle));
    Look.SetShadowDistance(Clamped(*p, S::Distance, 0, PresetRange::ShadowDistanceMax, 0));
    Look.SetShadowZoomValue(Clamped(*p, S::ZoomValue, 0, PresetRange::ShadowZoomMax, 0));
    Look.SetShadowBlurSize(Clamped(*p, S::BlurSize, 0, PresetRange::ShadowBlurMax, 0));
    Look.SetShadowColor(RowInt(*p, S::Color));
    Look.SetShadowOpacity(Clamped(*p, S::Opacity, 0, 255, 255));
    Look.SetShadowInner(RowBool(*p, S::Inner));
    return true;
}

bool ApplyReflectPreset(TShapeLook& Look, const TDataTable* Presets, int Mode) {
    const TRow* p = PresetRow(Presets, Mode);
    if (!p) return false;
    namespace R = ReflectPresetCell;
    Look.SetReflectDistance(
        Clamped(*p, R::Distance, PresetRange::ReflectDistanceMin, PresetRange::ReflectDistanceMax, 0));
    Look.SetReflectBlurSize(Clamped(*p, R::BlurSize, 0, PresetRange::ReflectBlurMax, 0));
    Look.SetReflectOpacity(Clamped(*p, R::Opacity, 0, 255, 255));
    Look.SetReflectHeight(Clamped(*p, R::Height, 0, PresetRange::ReflectHeightMax, 50));
    return true;
}

bool ApplyGradientPreset(TShapeLook& Look, const TDataTable* Presets, int Mode) {
    const TRow* p = PresetRow(Presets, Mode);
    if (!p) return false;
    namespace G = GradientPresetCell;
    const TGradientStopList stops = PresetStops(*p, G::Colors, G::Opacities, G::Positions);
    Look.SetGradientColor(stops.ColorsText());
    Look.SetGradientOpacity(stops.OpacitiesText());
    Look.SetGradientPosition(stops.PositionsText());
    Look.SetGradientFillMode(PresetFillMode(*p));
    Look.SetGradientLinearAngle(RowInt(*p, G::Angle));
    Look.SetGradientTextureFileName(RowText(*p, G::TextureFileName));
    Look.SetGradientEdgingWidth(PresetEdgingWidth(*p));
    Look.SetGradientGammaCorrected(RowBool(*p, G::GammaCorrected));
    return true;
}

bool ApplyTextGradientPreset(TImgText& Text, const TDataTable* Presets, int Mode) {
    const TRow* p = PresetRow(Presets, Mode);
    if (!p) return false;
    namespace G = GradientPresetCell;
    const TGradientStopList stops = PresetStops(*p, G::Colors, G::Opacities, G::Positions);
    Text.SetTextGradientColor(stops.ColorsText());
    Text.SetTextGradientOpacity(stops.OpacitiesText());
    Text.SetTextGradientPosition(stops.PositionsText());
    Text.SetTextGradientFillMode(PresetFillMode(*p));
    Text.SetTextGradientLinearAngle(RowInt(*p, G::Angle));
    Text.SetTextGradientTextureFileName(RowText(*p, G::TextureFileName));
    Text.SetTextGradientEdgingWidth(PresetEdgingWidth(*p));
    Text.SetTextGradientGammaCorrected(RowBool(*p, G::GammaCorrected));
    return true;
}

// ---------------------------------------------------------------- user presets

TUserGradientPresets::TUserGradientPresets() : FTable(std::make_unique<TDataTable>()) {
    // The verify code is switched on before the defaults are built. Save sets it again before
    // writing.
    FTable->SetIsAddVerifyCode(true);
    BuildDefaults();
}

void TUserGradientPresets::BuildDefaults() {
    FTable->Clear();
    for (const auto& g : kUserGradientRows)
        Append(QString::fromLatin1(g[0]), QString::fromLatin1(g[1]), QString::fromLatin1(g[2]));
}

void TUserGradientPresets::Load(const QString& Path) {
    // Problems are cleared first, so they describe only this load.
    FProblems.clear();
    try {
        FTable->Load(Path);
    } catch (const std::exception&) {
        // A damaged file gives the built-in presets, as a missing one does.
        FTable->Clear();
    }
    // An empty table, whether from an empty file or a caught exception, gets the defaults without
    // mending.
    if (FTable->ItemCount() == 0) {
        BuildDefaults();
        return;
    }
    // Mending can drop rows. If every row is dropped, the defaults are rebuilt, so the table is
    // never left empty after Load.
    Mend();
    if (FTable->ItemCount() == 0) BuildDefaults();
}

void TUserGradientPresets::Mend() {
    // Passes the three list cells, the row width and a label to the shared mender, with MaxRows as
    // the row limit. What it finds is added to FProblems.
    MendGradientRows(*FTable,
                     {CellColors, CellOpacities, CellPositions, RowCellCount, QStringLiteral("gradient preset")},
                     MaxRows, true, FProblems);
}

void TUserGradientPresets::Save(const QString& Path) {
    FTable->SetIsAddVerifyCode(true);
    // Writes whatever rows are in the table, mended or not.
    FTable->SaveAs(Path);
}

// A row out of range gives an empty string rather than failing. Opacities and Positions follow the
// same rule.
QString TUserGradientPresets::Colors(int Row) const {
    return Row >= 0 && Row < Count() ? RowText(*FTable->Items(Row), CellColors) : QString();
}

QString TUserGradientPresets::Opacities(int Row) const {
    return Row >= 0 && Row < Count() ? RowText(*FTable->Items(Row), CellOpacities) : QString();
}

QString TUserGradientPresets::Positions(int Row) const {
    return Row >= 0 && Row < Count() ? RowText(*FTable->Items(Row), CellPositions) : QString();
}

// The new row goes last, and its index, Count() - 1, is returned. The three texts are stored as
// given, and MaxRows is not checked here.
int TUserGradientPresets::Append(const QString& Colors, const QString& Opacities, const QString& Positions) {
    TRow& r = NewRow(*FTable, RowCellCount);
    SetRowText(r, CellColors, Colors);
    SetRowText(r, CellOpacities, Opacities);
    SetRowText(r, CellPositions, Positions);
    return Count() - 1;
}

bool TUserGradientPresets::Delete(int Row) {
    // An out-of-range row returns false and leaves the table unchanged.
    if (Row < 0 || Row >= Count()) return false;
    FTable->RemoveItemByIndex(Row);
    return true;
}

} // namespace varnoti
