/*
 * Builds the table of property controls once and puts a control's value through it.
 * FindPropertyControl maps a widget name to its row, including numbered group members and the
 * alignment sides. ApplyControl then writes the window field, the current tool's default row, the
 * document's process values and the selected objects' property, and records an undo step last, in
 * that order. Rows start from Row with every extra flag false or -1, and are then changed flag by
 * flag.
 */
#include "app/PropertyControls.h"

#include "document/ImageDraw.h"
#include "objects/ObjectCells.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

namespace varnoti {

namespace {

using F = TControlField;
using P = TPresetWhen;

constexpr bool kUndo = true;
constexpr bool kNoUndo = false;
// Passed as UnlessPending: such a control does nothing while the panels are being filled.
constexpr bool kPending = true; // quiet while the panels are filled
constexpr bool kAlways = false;

TPropertyControl Row(const char* Name, F Field, int Cell, P When, const char* Key, bool Undo, bool UnlessPending) {
    // The aggregate follows the member order of TPropertyControl: TextValue and BoolValue false,
    // MarkerKey null, MarkerCell -1, then Undo, UnlessPending, and false for ProcessWidth,
    // ProcessFlow and ClearsColorButton.
    return TPropertyControl{Name, Field, Cell, When, Key, false, false, nullptr, -1, Undo, UnlessPending, false, false, false};
}

// A button whose down state is the value.
TPropertyControl Switch(const char* Name, int Cell, const char* Key) {
    TPropertyControl c = Row(Name, F::None, Cell, P::ToolSet, Key, kUndo, kPending);
    // BoolValue makes ApplyControl write the cell with SetRowBool from V.Int != 0.
    c.BoolValue = true;
    return c;
}

std::vector<TPropertyControl> BuildTable() {
    std::vector<TPropertyControl> t;
    // Line width: the buttons of the width pages and the brush diameter.
    TPropertyControl width = Row("sbWidthPx", F::OutWidth, ObjCell::OutWidth, P::ToolSet, "OutWidth", kUndo, kAlways);
    width.ProcessWidth = true;
    t.push_back(width);
    // A copy of the width row, so the diameter sets the same field, cell, key and FProcessWidth;
    // only the undo step is dropped.
    TPropertyControl diameter = width;
    diameter.Name = "editBrushDiameter";
    diameter.Undo = kNoUndo;
    t.push_back(diameter);
    // No field and no key: it writes only its default cell, for shBrush and shCloneStamp, and
    // FProcessBrushFlow.
    TPropertyControl flow = Row("editBrushFlow", F::None, 40, P::BrushTools, nullptr, kNoUndo, kAlways);
    flow.ProcessFlow = true;
    t.push_back(flow);
    t.push_back(Row("btnPenStyle", F::PenStyle, ObjCell::PenStyle, P::ToolSet, "PenStyle", kUndo, kAlways));
    // The opacity slider: live while dragging (no undo step), the step when
    // the drag ends.
    t.push_back(Row("sliderOpacity", F::None, -1, P::Never, "Opacity", kNoUndo, kPending));
    t.push_back(Row("sliderOpacityDone", F::Opacity, ObjCell::Opacity, P::ToolSet, nullptr, kUndo, kPending));

    // The text panel.
    TPropertyControl text = Row("txtText", F::TextStr, -1, P::Never, "Text", kUndo, kPending);
    text.TextValue = true;
    t.push_back(text);
    // Field None: the font name is not kept in a window field, only in the escaped default cell
    // and on the objects.
    TPropertyControl font = Row("cbFontName", F::None, ObjCell::FontName, P::ToolSet, "FontName", kUndo, kPending);
    font.TextValue = true;
    t.push_back(font);
    t.push_back(Row("cbFontSize", F::None, ObjCell::FontSize, P::ToolSet, "FontSize", kUndo, kPending));
    TPropertyControl fontColor = Row("clFontColor", F::None, ObjCell::FontColor, P::ToolSet, "FontColor", kUndo, kPending);
    fontColor.ClearsColorButton = true;
    t.push_back(fontColor);
    TPropertyControl strokeColor =
        Row("clFontStrokeColor", F::None, ObjCell::FontStrokeColor, P::ToolSet, "FontStrokeColor", kUndo, kPending);
    strokeColor.ClearsColorButton = true;
    t.push_back(strokeColor);
    t.push_back(Row("muStrokeWidth", F::None, ObjCell::FontStrokeWidth, P::ToolSet, "FontStrokeWidth", kUndo, kPending));
    t.push_back(Switch("sbFontBold", ObjCell::FontBold, "FontBold"));
    t.push_back(Switch("sbFontItalic", ObjCell::FontItalic, "FontItalic"));
    t.push_back(Switch("sbFontUnderline", ObjCell::FontUnderline, "FontUnderline"));
    t.push_back(Switch("sbTextVertical", ObjCell::DirectionVertical, "DirectionVertical"));
    t.push_back(Switch("sbFontStroke", ObjCell::FontStroke, "FontStroke"));
    t.push_back(Switch("sbFontStrokeEmpty", ObjCell::FontStrokeEmpty, "FontStrokeEmpty"));
    // sbAlignLeft, sbAlignCenter and sbAlignRight are all found as this row.
    t.push_back(Row("sbAlign", F::TextAlign, -1, P::Never, "Alignment", kUndo, kPending));
    t.push_back(Row("sbAlignMiddle", F::TextLayout, -1, P::Never, "Layout", kUndo, kPending));
    t.push_back(Row("sbArrow", F::ArrowType, ObjCell::LineArrowType, P::ToolSet, "ArrowType", kUndo, kPending));

    // The outline and fill colour buttons: the colour (without drawing) when
    // the marker shows, then the switch (with drawing).
    TPropertyControl color = Row("clColor", F::Color, ObjCell::Color, P::ToolSet, "Color", kUndo, kPending);
    // With a marker, ApplyControl also writes the marker cell and sets the colour before the
    // switch.
    color.MarkerKey = "IsOutline";
    color.MarkerCell = ObjCell::IsOutline;
    color.ClearsColorButton = true;
    t.push_back(color);
    TPropertyControl fill = Row("clFillColor", F::FillColor, ObjCell::FillColor, P::ToolSet, "FillColor", kUndo, kPending);
    fill.MarkerKey = "IsFill";
    fill.MarkerCell = ObjCell::IsFill;
    fill.ClearsColorButton = true;
    t.push_back(fill);
    return t;
}

bool WritesPreset(TPresetWhen When, TShapeType Tool) {
    switch (When) {
    case TPresetWhen::Never: return false;
    // shNone has no default row to write.
    case TPresetWhen::ToolSet: return Tool != shNone;
    case TPresetWhen::BrushTools: return Tool == shBrush || Tool == shCloneStamp;
    }
    // Any value outside the enum writes nothing.
    return false;
}

void WriteField(TControlField Field, TToolValues& W, const TControlValue& V) {
    switch (Field) {
    case F::None: break;
    case F::OutWidth: W.FShapeOutWidth = V.Int; break;
    case F::PenStyle: W.FShapePenStyle = V.Int; break;
    case F::TextStr: W.FShapeTextStr = V.Text; break;
    case F::TextAlign: W.FShapeTextAlign = V.Int; break;
    case F::TextLayout: W.FShapeTextLayout = V.Int; break;
    case F::ArrowType: W.FShapeArrowType = V.Int; break;
    // The colour rows carry their marker into the outline or fill switch.
    case F::Color:
        W.FShapeColor = V.Int;
        W.FShapeIsOutline = V.Marker;
        break;
    case F::FillColor:
        W.FShapeFillColor = V.Int;
        W.FShapeIsFill = V.Marker;
        break;
    case F::Opacity: W.FShapeOpacity = V.Int; break;
    }
}

} // namespace

const std::vector<TPropertyControl>& PropertyControls() {
    // Built on the first call; later calls return the same vector, so pointers from
    // FindPropertyControl stay valid.
    static const std::vector<TPropertyControl> table = BuildTable();
    return table;
}

const TPropertyControl* FindPropertyControl(QAnyStringView Name) {
    const QString name = Name.toString();
    const std::vector<TPropertyControl>& t = PropertyControls();
    // An exact name wins before any digit stripping.
    for (const TPropertyControl& c : t)
        if (name == QLatin1String(c.Name)) return &c;
    // A numbered member of a group: sbWidthPx1..5, muStrokeWidth1..9,
    // sbArrow0..2; the alignments by their side.
    QString stem = name;
    while (!stem.isEmpty() && stem.back().isDigit()) stem.chop(1);
    // Only when trailing digits were removed: "sbWidthPx3" tries "sbWidthPx", "muStrokeWidth7"
    // tries "muStrokeWidth".
    if (stem.size() != name.size())
        for (const TPropertyControl& c : t)
            if (stem == QLatin1String(c.Name)) return &c;
    // The recursive call finds "sbAlign" by exact match.
    for (const char* side : {"sbAlignLeft", "sbAlignCenter", "sbAlignRight"})
        if (name == QLatin1String(side)) return FindPropertyControl(QLatin1String("sbAlign"));
    return nullptr;
}

bool ApplyControl(const TPropertyControl& C, const TControlTarget& X, const TControlValue& V) {
    // While pending, nothing at all is written and false is returned.
    if (C.UnlessPending && X.Pending) return false;
    if (X.Values) {
        WriteField(C.Field, *X.Values, V);
        // With the name cleared, ColorMenuClosed no longer takes the preview back once a colour is
        // chosen.
        if (C.ClearsColorButton) X.Values->FColorButtonName.clear();
    }
    TImageDraw* d = X.Doc;
    // Without a document only the window field is written, and the result is still true.
    if (!d) return true;
    TDataTable* presets = d->FPropDT;
    // The default row is the tool's item, written only when the table has that row.
    if (C.PresetCell >= 0 && presets && WritesPreset(C.Preset, X.Tool) && X.Tool < presets->ItemCount()) {
        TRow& row = *presets->Items(X.Tool);
        // Text cells are escaped before they are stored.
        if (C.TextValue) SetRowText(row, C.PresetCell, EscapeTableText(V.Text));
        else if (C.BoolValue) SetRowBool(row, C.PresetCell, V.Int != 0);
        else SetRowInt(row, C.PresetCell, V.Int);
        if (C.MarkerCell >= 0) SetRowBool(row, C.MarkerCell, V.Marker);
    }
    if (C.ProcessWidth) d->FProcessWidth = V.Int;
    if (C.ProcessFlow) d->FProcessBrushFlow = V.Int;
    // With nothing selected there is nothing to change or redraw.
    if (C.Key && d->ObjectSelectedCount() > 0) {
        const QString key = QString::fromLatin1(C.Key);
        if (C.TextValue) {
            d->SetPropertyStr(key, V.Text, true);
        } else if (C.MarkerKey) {
            // The colour is set without a redraw, then the switch with one, so there is one
            // redraw; with no marker the objects keep their colour.
            if (V.Marker) d->SetProperty(key, V.Int, false);
            d->SetProperty(QString::fromLatin1(C.MarkerKey), V.Marker ? 1 : 0, true);
        } else {
            d->SetProperty(key, V.Int, true);
        }
    }
    // An undo step only when the document keeps an undo table.
    if (C.Undo && d->FUndoDT) d->SaveUndo();
    return true;
}

bool ApplyControl(QAnyStringView Name, const TControlTarget& X, const TControlValue& V) {
    const TPropertyControl* c = FindPropertyControl(Name);
    // An unknown name finds no row and gives false.
    return c && ApplyControl(*c, X, V);
}

} // namespace varnoti
