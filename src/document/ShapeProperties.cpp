// Property keys, copy and paste of properties, and the default-property table.

#include "document/ShapeProperties.h"

#include "base/Numbers.h"
#include "document/ImageDraw.h"
#include "document/ObjectRows.h"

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
        for (const TShapeKind* k : ShapeKinds()) {
            const int kind = k->Type;
            if (!k->TakesText || kind >= Table.ItemCount()) continue;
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

// SetProperty's style key, handled here; the other keys are the look keys
// (ShapeLook.cpp) and the kinds' own (ShapeKinds.h).
const QString kStyleIdKey = QStringLiteral("StyleId");

// Sets a key of the object's kind; false when the kind has no such key.
bool SetKindKey(TImgShape& s, const QString& AName, int V) {
    const TShapeKind* kind = KindOf(s);
    if (!kind) return false;
    for (const TKindKey& k : kind->Keys)
        if (AName == QLatin1String(k.Name)) {
            k.Set(s, V);
            return true;
        }
    return false;
}

} // namespace

const std::vector<QString>& TShapeProperties::PropertyKeys() {
    static const std::vector<QString> keys = [] {
        std::vector<QString> k;
        auto add = [&k](const char* name) {
            const QString key = QString::fromLatin1(name);
            if (std::find(k.begin(), k.end(), key) == k.end()) k.push_back(key);
        };
        for (const TLookProperty& p : TShapeLook::Properties())
            if (p.Key) add(p.Key);
        k.push_back(kStyleIdKey);
        for (const TShapeKind* kind : ShapeKinds())
            for (const TKindKey& key : kind->Keys) add(key.Name);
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
        if (RowShape(*FDraw.FDT->Items(i)) == &Shape) return FDraw.FDT->Items(i);
    return nullptr;
}

namespace {

// Keys that change only how an object is coloured, never where it paints:
// a redraw of the objects' painted areas shows them (a colour preview on a
// large picture recomposes the object, not the picture).
bool KeepsPaintedArea(const QString& Key) {
    static const char* const keys[] = {"Color", "FillColor", "IsOutline", "IsFill", "Opacity", "PenStyle",
                                       "FontColor", "FontStrokeColor"};
    for (const char* k : keys)
        if (Key == QLatin1String(k)) return true;
    return false;
}

} // namespace

void TShapeProperties::SetProperty(const QString& AName, int V, bool IsDraw) {
    const bool partial = KeepsPaintedArea(AName);
    QRect dirty;
    bool any = false;
    for (TImgShape* s : SelectedShapes()) {
        any = true;
        if (partial) dirty |= s->PaintedBounds();
        if (AName == kStyleIdKey) {
            const int old = s->StyleId();
            s->SetStyleId(V);
            // Arrow and line styles come in groups of three sharing points.
            const TImgShape* cur = FDraw.FCurrentShape;
            const TShapeKind* curKind = cur ? KindOf(*cur) : nullptr;
            const bool keepPoints = curKind && curKind->StyleGroupsOfThree && Div(old, 3) == Div(V, 3);
            if (!keepPoints) {
                s->InitPoints(false);
                s->CalcPoints(true);
            }
            s->SetChanged2(true);
            s->CalcRect();
            s->CalcCenterPoint();
        } else {
            // A kind's own key changes nothing in objects of other kinds.
            if (!s->SetLookKey(AName, V)) SetKindKey(*s, AName, V);
        }
        s->SetChanged2(true);
        FDraw.SetChanged(true);
        if (partial) dirty |= s->PaintedBounds();
    }
    // Nothing selected: nothing on the picture changed, so nothing is
    // recomposed (a colour hovered with no object selected only previews).
    if (!IsDraw || !any) return;
    // Only the painted areas of the changed objects are recomposed; an
    // area that covers nothing of the picture still repaints the handles.
    if (partial && any) {
        const QRect r = dirty.intersected(FDraw.FBitmap->BoundsRect());
        if (r.isEmpty()) FDraw.RepaintControlLayer();
        else FDraw.Draw(r);
    } else {
        FDraw.Draw();
    }
}

void TShapeProperties::SetPropertyStr(const QString& AName, const QString& V, bool IsDraw) {
    // "Text" and "FontName" apply to the kinds that take text only.
    bool any = false;
    for (TImgShape* s : SelectedShapes()) {
        any = true;
        if (const TShapeKind* kind = KindOf(*s))
            for (const TKindTextKey& k : kind->TextKeys)
                if (AName == QLatin1String(k.Name)) k.Set(*s, V);
        s->SetChanged2(true);
        FDraw.SetChanged(true);
    }
    if (IsDraw && any) FDraw.Draw();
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
    TShapeLook::AddPasteCells(Mode, SourceLength, cells);
    // Mode 0 also takes the kind's own cells (font, stroke, text gradient).
    if (const TShapeKind* kind = FindShapeKind(TargetKind); kind && Mode == 0)
        for (int c : kind->PasteCells) cells.push_back(c);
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
        // Kinds whose own cells take part read them back.
        if (const TShapeKind* kind = KindOf(*s); kind && !kind->PasteCells.empty() && kind->ReadCells)
            kind->ReadCells(*row, *s);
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
