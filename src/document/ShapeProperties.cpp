// Property keys, copy and paste of properties, and the default-property table.

#include "document/ShapeProperties.h"

#include "base/Numbers.h"
#include "document/ImageDraw.h"
#include "document/LineShapeSteps.h"
#include "document/ObjectRows.h"
#include "document/ObjectRowsText.h"

#include <algorithm>

namespace varnoti {

// ---------------------------------------------------------------- default-property table

namespace {

int TableVersion(const TDataTable& Table) {
    if (Table.PropCount() <= PropertyVersionCell) return 0;
    return RowInt(*Table.PropertyRow(), PropertyVersionCell);
}

void SetTableVersion(TDataTable& Table, int Version) {
    if (Table.PropCount() <= PropertyVersionCell) Table.SetPropCount(PropertyVersionCell + 1);
    Table.Props(PropertyVersionCell)->SetValue(Version);
}

} // namespace

void UpgradePropertyTable(TDataTable& Table) {
    const int version = TableVersion(Table);
    if (version < 12) {
        for (int i = 0; i < Table.ItemCount(); ++i) {
            TRow& row = *Table.Items(i);
            if (row.ItemCount() > ObjCell::ShortLength) SetRowInt(row, ObjCell::GradientEdgingWidth, 15);
        }
        for (int kind : {shText, shCallout}) {
            if (kind >= Table.ItemCount()) continue;
            TRow& row = *Table.Items(kind);
            SetRowInt(row, ObjCell::TextGradientMode, -1);
            SetRowText(row, ObjCell::TextGradientColor, QStringLiteral("26367/65535/26367"));
            SetRowText(row, ObjCell::TextGradientOpacity, QStringLiteral("100/100/100"));
            SetRowText(row, ObjCell::TextGradientPosition, QStringLiteral("0/0.5/1"));
            SetRowInt(row, ObjCell::TextGradientLinearAngle, 45);
            SetRowInt(row, ObjCell::TextGradientEdgingWidth, 15);
        }
        SetTableVersion(Table, 12);
    }
    if (version < 13) {
        // The gradient-fill tool's row sits at its ordinal; a short table is
        // padded with empty rows so that row indices stay kinds.
        while (Table.ItemCount() < shGradientFill) {
            auto pad = std::make_unique<TRow>();
            for (int c = 0; c < ObjCell::ShortLength; ++c) pad->AddItem(QString());
            Table.AddItem(pad.release(), false);
        }
        if (Table.ItemCount() == shGradientFill) {
            auto row = std::make_unique<TRow>();
            for (int c = 0; c < ObjCell::ShortLength; ++c) row->AddItem(QString());
            Table.AddItem(row.release(), false);
        }
        TRow& g = *Table.Items(shGradientFill);
        SetRowInt(g, ObjCell::Opacity, 255);
        SetRowInt(g, ObjCell::Angle, 0);
        SetRowInt(g, ObjCell::IsFill, -1);
        SetRowInt(g, ObjCell::StyleId, 0);
        for (int c = ObjCell::ShadowMode; c <= ObjCell::Reserved31; ++c) SetRowInt(g, c, -1);
        for (int i = 0; i < Table.ItemCount(); ++i) {
            TRow& row = *Table.Items(i);
            if (row.ItemCount() <= ObjCell::ShortLength) continue;
            SetRowInt(row, ObjCell::GradientHatchMode, 3);
            SetRowInt(row, ObjCell::GradientHatchForeColor, 255);
            SetRowInt(row, ObjCell::GradientHatchBackColor, 65535);
        }
        SetTableVersion(Table, 13);
    }
}

void LoadPropertyTable(TDataTable& Table, const QString& FileName, const QString& FontName,
                       const QString& DefaultText) {
    Table.SetIsAddVerifyCode(true);
    try {
        Table.Load(FileName);
    } catch (const std::exception&) {
        // A damaged file is replaced by the built-in rows, without a message.
        Table.Clear();
        Table.SetPropCount(0);
        Table.SetFileName(FileName);
    }
    if (Table.ItemCount() == 0) {
        Table.SetPropCount(0);
        BuildDefaultPropertyRows(Table, FontName, DefaultText);
    }
    UpgradePropertyTable(Table);
}

// ---------------------------------------------------------------- property keys

namespace {

enum class TKeyScope { All, Lines, Texts };

struct TKey {
    const char* Name;
    TKeyScope Scope;
};

const TKey kKeys[] = {
    {"Color", TKeyScope::All},          {"IsOutline", TKeyScope::All},       {"IsFill", TKeyScope::All},
    {"FillColor", TKeyScope::All},      {"OutWidth", TKeyScope::All},        {"Opacity", TKeyScope::All},
    {"ShadowMode", TKeyScope::All},     {"ReflectMode", TKeyScope::All},     {"GradientMode", TKeyScope::All},
    {"Angle", TKeyScope::All},          {"PenStyle", TKeyScope::All},        {"StyleId", TKeyScope::All},
    {"ArrowType", TKeyScope::Lines},    {"FontSize", TKeyScope::Texts},      {"FontColor", TKeyScope::Texts},
    {"Alignment", TKeyScope::Texts},    {"Layout", TKeyScope::Texts},        {"DirectionVertical", TKeyScope::Texts},
    {"FontStroke", TKeyScope::Texts},   {"FontStrokeEmpty", TKeyScope::Texts}, {"FontStrokeColor", TKeyScope::Texts},
    {"FontStrokeWidth", TKeyScope::Texts}, {"FontBold", TKeyScope::Texts}, {"FontItalic", TKeyScope::Texts},
    {"FontUnderline", TKeyScope::Texts}, {"TextGradientMode", TKeyScope::Texts},
};

bool IsLineKind(int t) { return t == shArrow || t == shLine; }
bool IsTextKind(int t) { return t == shText || t == shCallout; }

// Sets one of the keys every kind has; false for any other key.
bool SetCommonKey(TImgShape& s, const QString& AName, int V) {
    const bool b = V != 0;
    if (AName == u"Color") s.SetColor(V);
    else if (AName == u"IsOutline") s.SetIsOutline(b);
    else if (AName == u"IsFill") s.SetIsFill(b);
    else if (AName == u"FillColor") s.SetFillColor(V);
    else if (AName == u"OutWidth") s.SetOutWidth(V);
    else if (AName == u"Opacity") s.SetOpacity(V);
    else if (AName == u"ShadowMode") s.SetShadowMode(V);
    else if (AName == u"ReflectMode") s.SetReflectMode(V);
    else if (AName == u"GradientMode") s.SetGradientMode(V);
    else if (AName == u"Angle") s.SetAngle(static_cast<float>(V));
    else if (AName == u"PenStyle") s.SetPenStyle(V);
    else return false;
    return true;
}

} // namespace

const std::vector<QString>& TShapeProperties::PropertyKeys() {
    static const std::vector<QString> keys = [] {
        std::vector<QString> k;
        for (const TKey& key : kKeys) k.push_back(QString::fromLatin1(key.Name));
        return k;
    }();
    return keys;
}

std::vector<TImgShape*> TShapeProperties::SelectedShapes() const {
    std::vector<TImgShape*> out;
    const TRow& ids = *FDraw.FSelectedIds;
    for (int i = 0; i < ids.ItemCount(); ++i) {
        const int id = RowInt(ids, i, -1);
        const int r = FDraw.FDT->IndexOfValue(ObjCell::Id, id);
        if (r < 0) continue;
        if (auto* s = FDraw.ShapeAt(r)) out.push_back(s);
    }
    return out;
}

TRow* TShapeProperties::RowOf(const TImgShape& Shape) const {
    for (int i = 0; i < FDraw.FDT->ItemCount(); ++i)
        if (FDraw.FDT->Items(i)->Data() == &Shape) return FDraw.FDT->Items(i);
    return nullptr;
}

void TShapeProperties::SetProperty(const QString& AName, int V, bool IsDraw) {
    for (TImgShape* s : SelectedShapes()) {
        if (AName == u"StyleId") {
            const int old = s->StyleId();
            s->SetStyleId(V);
            // Arrow and line styles come in groups of three sharing points.
            const TImgShape* cur = FDraw.FCurrentShape;
            const bool keepPoints = cur && IsLineKind(cur->ShapeType()) && Div(old, 3) == Div(V, 3);
            if (!keepPoints) {
                s->InitPoints(false);
                s->CalcPoints(true);
            }
            s->SetChanged2(true);
            s->CalcRect();
            s->CalcCenterPoint();
        } else {
            // Arrow types and text keys belong to kinds with those fields;
            // for the others the key changes nothing.
            if (!SetCommonKey(*s, AName, V)) LineShapeSetKey(*s, AName, V);
            SetTextProperty(*s, AName, V);
        }
        s->SetChanged2(true);
        FDraw.SetChanged(true);
    }
    if (IsDraw) FDraw.Draw();
}

void TShapeProperties::SetPropertyStr(const QString& AName, const QString& V, bool IsDraw) {
    (void)AName;
    (void)V;
    // "Text" and "FontName" apply to texts and callouts only.
    for (TImgShape* s : SelectedShapes()) {
        SetTextPropertyStr(*s, AName, V);
        s->SetChanged2(true);
        FDraw.SetChanged(true);
    }
    if (IsDraw) FDraw.Draw();
}

void TShapeProperties::CopyProperty() {
    TImgShape* cur = FDraw.FCurrentShape;
    if (!cur) return;
    TRow* row = RowOf(*cur);
    if (!row) return;
    // The row is brought up to date first, so the copy holds what is shown.
    WriteShapeRow(*cur, *row);
    FDraw.FCopyProp->CopyFrom(*row);
    FDraw.FCopyProp->SetTag(cur->ShapeType());
}

bool TShapeProperties::PastePropEnabled() const {
    const TRow& copy = *FDraw.FCopyProp;
    if (copy.ItemCount() == 0) return false;
    int kind = 0;
    bool first = true;
    for (const TImgShape* s : SelectedShapes()) {
        if (first) kind = s->ShapeType();
        else if (s->ShapeType() != kind) return false;
        first = false;
    }
    return kind == copy.Tag();
}

std::vector<int> TShapeProperties::PasteCells(int Mode, int SourceLength, int TargetKind) {
    std::vector<int> cells;
    // One push per cell: a range insert here sets off a false buffer-overflow
    // warning of the optimiser.
    auto add = [&cells](auto... c) { (cells.push_back(c), ...); };
    auto range = [&cells](int a, int b) {
        for (int c = a; c <= b; ++c) cells.push_back(c);
    };
    const bool all = Mode == 0;
    if (all || Mode == 1) add(ObjCell::Color, ObjCell::IsOutline);
    if (all || Mode == 2) add(ObjCell::OutWidth);
    if (all || Mode == 3) add(ObjCell::PenStyle);
    if (all || Mode == 4) add(ObjCell::FillColor, ObjCell::IsFill);
    if (all || Mode == 5) add(ObjCell::Opacity);
    if (all || Mode == 6) {
        add(ObjCell::ShadowMode);
        if (SourceLength > 70) range(70, 76);
    }
    if (all || Mode == 7) {
        add(ObjCell::ReflectMode);
        if (SourceLength > 80) add(81, 83, 85, 86);
    }
    if (all || Mode == 8) {
        add(ObjCell::GradientMode);
        if (SourceLength > 90) {
            range(87, 92);
            range(95, 99);
        }
    }
    if (all && IsTextKind(TargetKind)) {
        range(40, 50);
        add(55, 56);
        range(59, 67);
    }
    return cells;
}

void TShapeProperties::PasteProperty(int Mode) {
    const TRow& copy = *FDraw.FCopyProp;
    for (TImgShape* s : SelectedShapes()) {
        TRow* row = RowOf(*s);
        if (!row) continue;
        WriteShapeRow(*s, *row);
        for (int c : PasteCells(Mode, copy.ItemCount(), s->ShapeType())) {
            // Cells the source or the object's row lack are left alone.
            if (c >= copy.ItemCount() || c >= row->ItemCount()) continue;
            row->Items(c)->SetText(copy.Items(c)->RawText());
        }
        ReadShapeProps(*row, *s);
        // Font, stroke and text-gradient cells of texts and callouts.
        if (IsTextKind(s->ShapeType())) ReadTextCells(*row, *s);
        s->SetChanged2(true);
    }
    FDraw.SetChanged(true);
}

} // namespace varnoti

// ---------------------------------------------------------------- façade

namespace varnoti {

void TImageDraw::ShapesToRows() { varnoti::ShapesToRows(*FDT); }
void TImageDraw::RowsToShapes(int Index) { varnoti::RowsToShapes(this, *FDT, Index); }
void TImageDraw::SetProperty(const QString& AName, int V, bool IsDraw) {
    TShapeProperties(*this).SetProperty(AName, V, IsDraw);
}
void TImageDraw::SetPropertyStr(const QString& AName, const QString& V, bool IsDraw) {
    TShapeProperties(*this).SetPropertyStr(AName, V, IsDraw);
}
void TImageDraw::CopyProperty() { TShapeProperties(*this).CopyProperty(); }
bool TImageDraw::PastePropEnabled() const { return TShapeProperties(const_cast<TImageDraw&>(*this)).PastePropEnabled(); }
void TImageDraw::PasteProperty(int Mode) { TShapeProperties(*this).PasteProperty(Mode); }

} // namespace varnoti
