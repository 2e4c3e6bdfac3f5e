// The object list and pointer handling of a document (see ShapeList.h), and
// the façade operations of TImageDraw that forward to it.

#include "document/ShapeList.h"

#include "base/Errors.h"
#include "base/Numbers.h"
#include "document/FreeShapeEdits.h"
#include "document/ImageDraw.h"
#include "document/ObjectRows.h"
#include "document/PartialRedraw.h"
#include "document/ShapePresets.h"
#include "objects/ImageSmall.h"
#include "tables/KrDataTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace varnoti {

namespace {

// Returns -1 for a null row and for an id cell that RowInt cannot read.
int RowId(const TRow* R) { return R ? RowInt(*R, ObjCell::Id, -1) : -1; }

// The integer cells of a row; damaged cells are passed over.
std::vector<int> RowInts(const TRow& R) {
    std::vector<int> out;
    out.reserve(static_cast<size_t>(R.ItemCount()));
    for (int i = 0; i < R.ItemCount(); ++i)
        if (int v = 0; TryCellInt(R.Items(i), v)) out.push_back(v);
    return out;
}

// The steps that end a drag which drew or adjusted an object.
void Finish(TImgShape& S, unsigned Steps) {
    // Steps is a set of bit flags. Rebuilding the box from the points also recomputes the centre;
    // point ratios are a separate step.
    if (Steps & fsRectFromPoints) {
        S.CalcRect();
        S.CalcCenterPoint();
    }
    if (Steps & fsPointRatios) S.CalcPointsRatio();
}

// Descriptor of a live object's kind (null for a type without one).
const TShapeKind* KindOf(const TImgShape* S) { return S ? FindShapeKind(S->ShapeType()) : nullptr; }

} // namespace

// With tolerance 0, all 32 bits must be equal. Otherwise alpha is ignored: each channel difference
// must be within Tolerance, and so must the differences between them, which limits hue shifts. For
// example, with Tolerance 10, grey 100 against grey 110 matches, but (100,100,100) against
// (110,90,100) fails because dR-dG is -20.
bool WandColorMatch(TColor32 Src, TColor32 C, int Tolerance) {
    if (Tolerance == 0) return Src == C;
    const int dR = static_cast<int>((Src >> 16) & 0xFF) - static_cast<int>((C >> 16) & 0xFF);
    const int dG = static_cast<int>((Src >> 8) & 0xFF) - static_cast<int>((C >> 8) & 0xFF);
    const int dB = static_cast<int>(Src & 0xFF) - static_cast<int>(C & 0xFF);
    return std::abs(dR) <= Tolerance && std::abs(dG) <= Tolerance && std::abs(dB) <= Tolerance &&
           std::abs(dR - dG) <= Tolerance && std::abs(dR - dB) <= Tolerance && std::abs(dG - dB) <= Tolerance;
}

// Lo and Hi are the object's sides on one axis at drag start, P1 is the drag start and P2 the
// current point. The guides are tried in order. For each, the far side, then the near side, then
// the middle (with a threshold smaller by GuideSnapCentreLess) is tested, and the first within the
// threshold moves P2 so that part lands on the guide. For example, with Lo 10, Hi 50, P1 0, P2 7,
// guide 60 and GuideSnapMax at least 20, Hi+d is 57, within 20 of 60, so P2 becomes 10.
int SnapToGuides(const std::vector<int>& Guides, int Lo, int Hi, int P1, int P2) {
    const int size = Hi - Lo;
    const int t = std::min(Div(size, 2), GuideSnapMax);
    // An object of zero size, or a zero GuideSnapMax, never snaps.
    if (t <= 0) return P2;
    const int d = P2 - P1;
    const int mid = Lo + Div(size, 2);
    for (int g : Guides) {
        if (std::abs(Hi + d - g) < t) return P1 + g - Hi;
        if (std::abs(Lo + d - g) < t) return P1 + g - Lo;
        if (std::abs(mid + d - g) < t - GuideSnapCentreLess) return P1 + g - mid;
    }
    return P2;
}

// ---------------------------------------------------------------- lookup

TImgShape* TShapeList::At(int Index) const { return FDoc.ShapeAt(Index); }

// True only for objects whose kind descriptor has StaysOnTop set. Null objects and types without a
// descriptor give false.
bool TShapeList::IsTopKind(const TImgShape* S) const {
    const TShapeKind* k = KindOf(S);
    return k && k->StaysOnTop;
}

int TShapeList::NextShapeId() const {
    TDataTable& dt = *FDoc.FDT;
    // Never hand out an id that a row already has, even when the counter
    // cell is empty or was damaged in a stored file.
    int next = RowInt(*dt.PropertyRow(), NextShapeIdCell);
    for (int i = 0; i < dt.ItemCount(); ++i) {
        const int id = RowId(dt.Items(i));
        // The INT32_MAX check keeps id+1 from overflowing. For example, counter 5 with rows 2 and
        // 7 gives 8.
        if (id >= next && id < INT32_MAX) next = id + 1;
    }
    return std::max(next, 0);
}

// Linear scan that returns the first row with the id. Negative ids are never looked up.
int TShapeList::IndexOfShapeId(int Id) const {
    if (Id < 0) return -1;
    const TDataTable& dt = *FDoc.FDT;
    for (int i = 0; i < dt.ItemCount(); ++i)
        if (RowId(dt.Items(i)) == Id) return i;
    return -1;
}

TImgShape* TShapeList::ShapeById(int Id) const {
    const int i = IndexOfShapeId(Id);
    return i < 0 ? nullptr : At(i);
}

void TShapeList::SetCurrentShapeId(int Id) {
    const int i = IndexOfShapeId(Id);
    // An unknown id, or a row without a live object, clears the current id, object and type
    // together.
    if (Id < 0 || i < 0 || !At(i)) {
        FDoc.FShapeId = -1;
        FDoc.FCurrentShape = nullptr;
        FDoc.FObjectType = shNone;
        return;
    }
    FDoc.FShapeId = Id;
    FDoc.FCurrentShape = At(i);
    FDoc.FObjectType = FDoc.FCurrentShape->ShapeType();
}

int TShapeList::GetShapeIdByName(const QString& ShapeName) const {
    const TDataTable& dt = *FDoc.FDT;
    for (int i = 0; i < dt.ItemCount(); ++i) {
        const TRow* r = dt.Items(i);
        // Compares the unescaped name cell and returns the first match from the bottom row. Rows
        // too short to hold a name are skipped.
        if (r->ItemCount() > ObjCell::Name && UnescapeTableText(r->Items(ObjCell::Name)->RawText()) == ShapeName)
            return RowId(r);
    }
    return -1;
}

TImgShape* TShapeList::GetShapeByName(const QString& ShapeName) const {
    const TDataTable& dt = *FDoc.FDT;
    for (int i = 0; i < dt.ItemCount(); ++i) {
        const TRow* r = dt.Items(i);
        // Returns the first matching row's object, which may be null for a row without a live
        // object.
        if (r->ItemCount() > ObjCell::Name && UnescapeTableText(r->Items(ObjCell::Name)->RawText()) == ShapeName)
            return At(i);
    }
    return nullptr;
}

bool TShapeList::IsSelected(int ShapeId) const {
    const TImgShape* s = ShapeById(ShapeId);
    return s && s->Selected();
}

std::vector<TImgShape*> TShapeList::SelectedShapes() const {
    std::vector<TImgShape*> out;
    for (int i = 0; i < FDoc.FDT->ItemCount(); ++i)
        if (TImgShape* s = At(i); s && s->Selected()) out.push_back(s);
    return out;
}

void TShapeList::ShapeModified() {
    if (FDoc.OnShapeModified) FDoc.OnShapeModified(&FDoc);
}

// ---------------------------------------------------------------- creation

bool TShapeList::CreateShape(TShapeType AType) {
    // The id is reserved before anything else. If no object class exists, nothing is added and the
    // counter is left unchanged.
    const int id = NextShapeId();
    const TShapeKind* kind = FindShapeKind(AType);
    auto shape = CreateShapeOfType(&FDoc, AType, id);
    // A tool without an object class creates nothing.
    if (!shape) return false;

    // The row starts as a copy of the kind's defaults; without a preset
    // table the object keeps its constructor values.
    auto row = std::make_unique<TRow>();
    const TDataTable* prop = FDoc.FPropDT;
    // Defaults apply only when the preset table has a row at the type's index.
    const bool defaults = prop && static_cast<int>(AType) < prop->ItemCount();
    if (defaults) row->CopyFrom(*prop->Items(static_cast<int>(AType)));
    while (row->ItemCount() < ObjectRowLength(AType)) row->AddItem(QString());
    row->Items(ObjCell::Id)->SetValue(id);
    row->Items(ObjCell::ShapeType)->SetValue(static_cast<int>(AType));
    // The presets the tool's modes name fill the detail cells.
    if (defaults) ApplyPresetsToRow(*row, FDoc.FShadowDT, FDoc.FReflectDT, FDoc.FObjGradientDT);
    if (defaults) ReadShapeProps(*row, *shape);
    // The kind's Created hook finishes the object and row, and is told whether defaults were
    // applied.
    if (kind->Created) kind->Created(*shape, *row, defaults, &FDoc);

    TRow* added = FDoc.FDT->AddItem(row.release(), false);
    SetRowShape(*added, std::move(shape));
    // The document's property cells are extended if they cannot yet hold the counter, and the
    // counter then moves one past the new id.
    if (FDoc.FDT->PropCount() <= NextShapeIdCell) FDoc.FDT->SetPropCount(DocProp::Count);
    FDoc.FDT->Props(NextShapeIdCell)->SetValue(id + 1);
    SetCurrentShapeId(id);
    FDoc.FObjectType = AType;
    // While this flag is set, DrawShape treats drags as sizing the new object.
    FDoc.FShapeCreating = true;
    return true;
}

// The redraw helper is set up before the object changes and finished after it. When not creating,
// nothing changes unless a control handle is active.
void TShapeList::DrawShape(int X1, int Y1, int X2, int Y2) {
    TImgShape* s = FDoc.FCurrentShape;
    if (!s) return;
    TShapeRedraw redraw(FDoc, {s});
    if (FDoc.FShapeCreating) {
        // The kind sets its box (and its points) from the drag.
        if (const TShapeKind* k = KindOf(s); k && k->Dragged) k->Dragged(*s, &FDoc, X1, Y1, X2, Y2);
        else s->SetSRect(RectFromPoints(X1, Y1, X2, Y2));
        s->CalcCenterPoint();
        s->CalcPoints(false);
        s->SetChanged2(true);
    } else if (s->CurrentCtrIndex() >= 0) {
        // Handle 0 rotates when bit 1 of the control mode is set; every other handle reshapes the
        // object.
        if (s->CurrentCtrIndex() == 0 && (s->ControlMode() & 1)) {
            s->RotateToPoint(X2, Y2);
            s->SetRotated2(true);
        } else {
            s->AdjustShape(X1, Y1, X2, Y2);
            s->CalcCenterPoint();
            s->CalcPoints(false);
            s->SetChanged2(true);
        }
        // The adjusting state lasts until AdjustShapeOver ends it.
        s->SetAdjusting(true);
        FDoc.SetChanged(true);
    }
    redraw.Finish();
    ShapeModified();
}

// Ends a creation drag. bInvalid cancels it and deletes the new object.
void TShapeList::CreateShapeOver(bool bInvalid) {
    TImgShape* s = FDoc.FCurrentShape;
    if (!FDoc.FShapeCreating || !s) {
        FDoc.FShapeCreating = false;
        return;
    }
    if (bInvalid) {
        if (s->ShapeType() == shFreeShape) FreeShapeClearAppendState(FDoc);
        const bool selection = s->ShapeType() == shSelection;
        DeleteShape(FDoc.FShapeId);
        FDoc.FModified = false;
        FDoc.FShapeCreating = false;
        // A cancelled addition leaves the earlier selection current.
        if (selection && FDoc.SelectionExists()) SetCurrentShapeId(At(FDoc.FDT->ItemCount() - 1)->Id());
        ShapeModified();
        return;
    }
    if (s->ShapeType() == shSelection) {
        // A new selection may merge into an earlier one, so s can change. Null means the new
        // selection was discarded.
        s = FDoc.FinishSelectionDrawing(s);
        if (!s) return;
    }
    const TShapeKind* kind = KindOf(s);
    if (kind && kind->Finished) kind->Finished(*s, &FDoc);
    // A path started on the end of another one continues that one.
    s = FreeShapeAppendCreated(FDoc, s);
    Finish(*s, kind ? kind->FinishedDrawing : fsNone);
    s->SetCreating(false);
    // Objects without a kind descriptor are always selected when drawn.
    if (!kind || kind->SelectedWhenDrawn) s->Select();
    FDoc.SetChanged(true);
    ShapeSelectStateChanged(false);
    FDoc.FShapeCreating = false;
}

void TShapeList::AdjustShapeOver() {
    TImgShape* s = FDoc.FCurrentShape;
    if (!s) return;
    const TShapeKind* kind = KindOf(s);
    Finish(*s, kind ? kind->FinishedAdjusting : fsNone);
    s->SetAdjusting(false);
}

// Builds an object from row text, for example a pasted row. The row needs a type cell naming a
// known kind, and gets a fresh id so it cannot clash with existing rows.
bool TShapeList::CreateShapeAuto(const QString& S, const TBitmap32* ABitmap, int OffsetX, int OffsetY) {
    auto row = std::make_unique<TRow>();
    row->Init(S);
    if (row->ItemCount() <= ObjCell::ShapeType) return false;
    const int type = RowInt(*row, ObjCell::ShapeType, -1);
    if (!FindShapeKind(type)) return false;
    const int id = NextShapeId();
    while (row->ItemCount() < ObjectRowLength(type)) row->AddItem(QString());
    row->Items(ObjCell::Id)->SetValue(id);
    auto shape = ReadShapeRow(&FDoc, *row);
    if (!shape) return false;
    if (ABitmap)
        if (auto* small = dynamic_cast<TImgSmall*>(shape.get())) small->SetSrcBmp(*ABitmap);
    shape->CalcPoints(false);

    TImgShape* live = shape.get();
    TRow* added = FDoc.FDT->AddItem(row.release(), false);
    SetRowShape(*added, std::move(shape));
    if (FDoc.FDT->PropCount() <= NextShapeIdCell) FDoc.FDT->SetPropCount(DocProp::Count);
    FDoc.FDT->Props(NextShapeIdCell)->SetValue(id + 1);

    if (OffsetX != 0 || OffsetY != 0) {
        live->OffsetShape(OffsetX, OffsetY);
        // Keep a pasted object reachable: one that would start beyond the
        // picture is pulled back to start 20 pixels inside its edge.
        int dx = 0, dy = 0;
        // Only the right and bottom edges are checked. For example, width 800 and Left 900 give dx
        // -120, so Left becomes 780.
        if (live->Left() > FDoc.Width()) dx = FDoc.Width() - 20 - live->Left();
        if (live->Top() > FDoc.Height()) dy = FDoc.Height() - 20 - live->Top();
        if (dx != 0 || dy != 0) live->OffsetShape(dx, dy);
    }
    // Fixed objects are added unselected.
    if (!live->Fixed()) live->Select();
    return true;
}

// Index 0 uses the picture's own ratio (for example 800x600 gives 1.333) and keeps the old rate
// when the height is 0. Indexes 1 to 9 are fixed ratios and -1 stores -1. Any other index is
// stored but keeps the previous rate.
void TShapeList::SetCropRateIndex(int Value) {
    if (Value == FDoc.FCropRateIndex) return;
    FDoc.FCropRateIndex = Value;
    switch (Value) {
    case 0:
        if (FDoc.FBitmap->Height() > 0)
            FDoc.FCropFixedRate = static_cast<float>(FDoc.FBitmap->Width()) / static_cast<float>(FDoc.FBitmap->Height());
        break;
    case 1: FDoc.FCropFixedRate = 1.0f; break;
    case 2: FDoc.FCropFixedRate = 2.0f / 3.0f; break;
    case 3: FDoc.FCropFixedRate = 3.0f / 4.0f; break;
    case 4: FDoc.FCropFixedRate = 4.0f / 5.0f; break;
    case 5: FDoc.FCropFixedRate = 5.0f / 7.0f; break;
    case 6: FDoc.FCropFixedRate = 3.0f / 2.0f; break;
    case 7: FDoc.FCropFixedRate = 4.0f / 3.0f; break;
    case 8: FDoc.FCropFixedRate = 16.0f / 9.0f; break;
    case 9: FDoc.FCropFixedRate = 8.0f / 5.0f; break;
    case -1: FDoc.FCropFixedRate = -1.0f; break;
    default: break;
    }
}

// ---------------------------------------------------------------- hit test and selection

bool TShapeList::LocateShape(int XA, int YA, int X, int Y) {
    // Two passes from the top row down. Handles are tested in view coordinates first, then bodies
    // in picture coordinates, so a handle wins over a body lying above it. Fixed and hidden
    // objects are skipped. The current object is cleared even when nothing is hit.
    SetCurrentShapeId(-1);
    const TDataTable& dt = *FDoc.FDT;
    int hit = -1;
    for (int i = dt.ItemCount() - 1; i >= 0 && hit < 0; --i) {
        TImgShape* s = At(i);
        if (s && !s->Fixed() && !s->Hided() && s->PtInControl(XA, YA)) hit = i;
    }
    for (int i = dt.ItemCount() - 1; i >= 0 && hit < 0; --i) {
        TImgShape* s = At(i);
        if (s && !s->Fixed() && !s->Hided() && s->PtInShape(X, Y)) hit = i;
    }
    if (hit < 0) return false;
    SetCurrentShapeId(At(hit)->Id());
    return true;
}

// selOne clicks the clicked object and unselects all others, so an unknown id unselects
// everything. selOneInvert toggles the object and selMulti only clicks it.
void TShapeList::ClickShape(TSelectMode SelectMode, int ShapeId) {
    TImgShape* clicked = ShapeById(ShapeId);
    switch (SelectMode) {
    case selOne:
        for (int i = FDoc.FDT->ItemCount() - 1; i >= 0; --i) {
            TImgShape* s = At(i);
            if (!s) continue;
            if (s == clicked) s->Click();
            else s->UnSelect();
        }
        break;
    case selOneInvert:
        if (clicked) {
            if (clicked->Selected()) clicked->UnSelect();
            else clicked->Click();
        }
        break;
    case selMulti:
        if (clicked) clicked->Click();
        break;
    default: break;
    }
    ShapeSelectStateChanged(true);
}

void TShapeList::SelectShape(TSelectMode SelectMode, int ShapeId) {
    const TDataTable& dt = *FDoc.FDT;
    switch (SelectMode) {
    // Crop frames keep their selection, and a current crop or pixel selection stays current.
    case selNone:
        for (int i = 0; i < dt.ItemCount(); ++i)
            if (TImgShape* s = At(i); s && s->ShapeType() != shCrop) s->UnSelect();
        if (FDoc.FCurrentShape && FDoc.FObjectType != shCrop && FDoc.FObjectType != shSelection) SetCurrentShapeId(-1);
        break;
    case selAll:
        // Hidden objects cannot be seen; selecting them would let a move or
        // a delete act on them unnoticed.
        for (int i = 0; i < dt.ItemCount(); ++i)
            if (TImgShape* s = At(i); s && !s->Fixed() && !s->Hided()) s->Select();
        break;
    // Visible, non-fixed objects of the reference's type are selected and the rest unselected. An
    // unknown id unselects every non-fixed object.
    case selSame: {
        const TImgShape* ref = ShapeById(ShapeId);
        for (int i = 0; i < dt.ItemCount(); ++i) {
            TImgShape* s = At(i);
            if (!s || s->Fixed()) continue;
            if (ref && !s->Hided() && s->ShapeType() == ref->ShapeType()) s->Select();
            else s->UnSelect();
        }
        break;
    }
    default: break;
    }
    ShapeSelectStateChanged(true);
}

// Acts only when the selected-id row is flagged as changed, and clears the flag at the end, so
// repeated calls notify once. With exactly one object selected, the topmost selected one can
// become current.
void TShapeList::ShapeSelectStateChanged(bool IsSetAsCurrentShape) {
    TRow& ids = *FDoc.FSelectedIds;
    if (!ids.DataChanged()) return;
    const bool one = ids.ItemCount() == 1;
    if (one && IsSetAsCurrentShape) {
        for (int i = FDoc.FDT->ItemCount() - 1; i >= 0; --i)
            if (TImgShape* s = At(i); s && s->Selected()) {
                SetCurrentShapeId(s->Id());
                break;
            }
    }
    // A single current pixel selection reports a shape change; everything else reports a selection
    // change.
    if (one && FDoc.FCurrentShape && FDoc.FCurrentShape->ShapeType() == shSelection) ShapeModified();
    else if (FDoc.OnShapeSelected) FDoc.OnShapeSelected(&FDoc);
    ids.SetDataChanged(false);
}

TCursor TShapeList::GetShapeCursor(int XA, int YA, int X, int Y) {
    // The hit indexes are reset first, so callers can tell which part, if any, was hit. The tests
    // run in order: free-shape node, ruler, guides, canvas handles, handles of a single selected
    // object, then bodies.
    FDoc.FCanvasCtrIndex = 0;
    const TDataTable& dt = *FDoc.FDT;
    const int n = dt.ItemCount();
    if (TCursor c = crNoShape; FreeShapeAddNodeCursor(FDoc, X, Y, c)) return c;

    // Ruler ends and body.
    if (FDoc.FRulerEnabled) {
        FDoc.FRulerPickMode = -1;
        const QPointF p(XA, YA);
        const QPointF a(FDoc.ViewX(FDoc.FRulerP1.x()), FDoc.ViewY(FDoc.FRulerP1.y()));
        const QPointF b(FDoc.ViewX(FDoc.FRulerP2.x()), FDoc.ViewY(FDoc.FRulerP2.y()));
        // Near the ruler line, mode 1 or 2 picks the end being pointed at and mode 0 the whole
        // ruler. The ends are first converted to view coordinates.
        if (DistanceToSegment(a, b, p) < RulerPickDistance) {
            if (PointDistance(p, a) < RulerPickDistance) FDoc.FRulerPickMode = 1;
            else if (PointDistance(p, b) < RulerPickDistance) FDoc.FRulerPickMode = 2;
            else FDoc.FRulerPickMode = 0;
            return crSelectionMove;
        }
    }

    // Guides.
    FDoc.FHorzGuidesIndex = -1;
    FDoc.FVertGuidesIndex = -1;
    if (!FDoc.FLockGuides) {
        const std::vector<int> hg = RowInts(*FDoc.FHorzGuidesRow);
        for (size_t i = 0; i < hg.size(); ++i)
            if (FDoc.ViewY(hg[i]) == YA) {
                FDoc.FHorzGuidesIndex = static_cast<int>(i);
                return crVSplit;
            }
        const std::vector<int> vg = RowInts(*FDoc.FVertGuidesRow);
        for (size_t i = 0; i < vg.size(); ++i)
            if (FDoc.ViewX(vg[i]) == XA) {
                FDoc.FVertGuidesIndex = static_cast<int>(i);
                return crHSplit;
            }
    }

    // Canvas handles.
    for (int h = 1; h <= 8; ++h) {
        const QRect& r = FDoc.FCanvasCtrRect[static_cast<size_t>(h - 1)];
        if (r.isEmpty()) continue;
        if (XA >= RectLeft(r) && XA < RectRight(r) && YA >= RectTop(r) && YA < RectBottom(r)) {
            FDoc.FCanvasCtrIndex = h;
            if (h == 1 || h == 3) return crSizeNWSE;
            if (h == 2 || h == 4) return crSizeNESW;
            if (h == 5 || h == 6) return crSizeNS;
            return crSizeWE;
        }
    }

    // Handles of the one selected object, then bodies.
    if (FDoc.FSelectedIds->ItemCount() == 1)
        for (int i = n - 1; i >= 0; --i)
            if (TImgShape* s = At(i); s && !s->Fixed() && !s->Hided() && s->PtInControl(XA, YA))
                return s->CurrentCursor();
    for (int i = n - 1; i >= 0; --i)
        if (TImgShape* s = At(i); s && !s->Fixed() && !s->Hided() && s->PtInShape(X, Y)) return s->CurrentCursor();
    return crNoShape;
}

// ---------------------------------------------------------------- moving and sizing

void TShapeList::MovePrepare() {
    for (TImgShape* s : SelectedShapes()) s->BeginMove();
}

// Only a selected current object moves. Both axes are snapped separately against the guides, using
// the box the object had when the drag started.
void TShapeList::MoveShape(int X1, int Y1, int X2, int Y2) {
    TImgShape* s = FDoc.FCurrentShape;
    if (!s || !s->Selected()) return;
    TShapeRedraw redraw(FDoc, {s});
    const QRect r = s->StartRect();
    Y2 = SnapToGuides(RowInts(*FDoc.FHorzGuidesRow), RectTop(r), RectBottom(r), Y1, Y2);
    X2 = SnapToGuides(RowInts(*FDoc.FVertGuidesRow), RectLeft(r), RectRight(r), X1, X2);
    s->MoveShape(X1, Y1, X2, Y2);
    s->SetChanged2(true);
    redraw.Finish();
    FDoc.SetChanged(true);
    ShapeModified();
}

// Every selected object moves by the same drag without guide snapping.
void TShapeList::MoveShapes(int X1, int Y1, int X2, int Y2) {
    TShapeRedraw redraw(FDoc, SelectedShapes());
    for (TImgShape* s : SelectedShapes()) {
        s->MoveShape(X1, Y1, X2, Y2);
        s->SetChanged2(true);
    }
    FDoc.FModified = true;
    redraw.Finish();
    FDoc.SetChanged(true);
}

void TShapeList::MoveShapesOver(int DX, int DY) {
    for (TImgShape* s : SelectedShapes()) s->MoveShapeOver(DX, DY);
}

// Moves selected objects and stay-on-top objects one pixel. Any other key does nothing.
void TShapeList::MoveShapeByArrowKey(int Key) {
    int dx = 0, dy = 0;
    switch (Key) {
    case VK_LEFT: dx = -1; break;
    case VK_UP: dy = -1; break;
    case VK_RIGHT: dx = 1; break;
    case VK_DOWN: dy = 1; break;
    default: return;
    }
    for (int i = 0; i < FDoc.FDT->ItemCount(); ++i) {
        TImgShape* s = At(i);
        if (!s || !(s->Selected() || IsTopKind(s))) continue;
        s->OffsetShape(dx, dy);
        s->MoveShapeOver(dx, dy);
        s->SetChanged2(true);
        FDoc.SetChanged(true);
    }
    if (FDoc.FSelectedIds->ItemCount() == 1) ShapeModified();
}

// Shifts every object and each readable guide cell by the offset, and stores the offset as the
// last move. A zero offset does nothing.
void TShapeList::ResetShapeLocation(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    for (int i = 0; i < FDoc.FDT->ItemCount(); ++i)
        if (TImgShape* s = At(i)) {
            s->OffsetShape(dx, dy);
            s->SetChanged2(true);
        }
    auto shift = [](TRow& guides, int d) {
        for (int i = 0; i < guides.ItemCount(); ++i) {
            TCell* c = guides.Items(i);
            if (int v = 0; TryCellInt(c, v)) c->SetValue(v + d);
        }
    };
    shift(*FDoc.FHorzGuidesRow, dy);
    shift(*FDoc.FVertGuidesRow, dx);
    FDoc.FLastMoveOffsetX = dx;
    FDoc.FLastMoveOffsetY = dy;
    FDoc.SetChanged(true);
}

// The top-left corner stays put. For example, MinSize 5 and W 2 give width 5. An unchanged size
// triggers no notification.
void TShapeList::ShapeSetSize(int W, int H) {
    TImgShape* s = FDoc.FCurrentShape;
    if (!s) return;
    // A box never gets smaller than the object's minimum size.
    const int minSize = std::max(s->MinSize(), 1);
    W = std::max(W, minSize);
    H = std::max(H, minSize);
    if (s->Width() == W && s->Height() == H) return;
    s->SetSRect(QRect(s->Left(), s->Top(), W, H));
    s->CalcPoints(false);
    s->SetChanged2(true);
    FDoc.SetChanged(true);
    ShapeModified();
}

// Modes 0 to 5 align left, centre, right, top, middle and bottom. The reference is the picture for
// one object and the selection's bounding box for several. For example, with rl 0, rr 100, Left 10
// and Width 30, centring gives dx 25.
void TShapeList::AlignShape(int Mode) {
    if (Mode < 0 || Mode > 5) return;
    const std::vector<TImgShape*> sel = SelectedShapes();
    if (sel.empty()) return;
    QRect ref;
    if (sel.size() == 1) {
        ref = FDoc.FBitmap->BoundsRect();
    } else {
        int l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
        for (const TImgShape* s : sel) {
            l = std::min(l, s->Left());
            t = std::min(t, s->Top());
            r = std::max(r, s->Right());
            b = std::max(b, s->Bottom());
        }
        ref = RectOfSides(l, t, r, b);
    }
    const int rl = RectLeft(ref), rt = RectTop(ref), rr = RectRight(ref), rb = RectBottom(ref);
    for (TImgShape* s : sel) {
        int dx = 0, dy = 0;
        switch (Mode) {
        case 0: dx = rl - s->Left(); break;
        case 1: dx = rl + Div(rr - rl, 2) - Div(s->Width(), 2) - s->Left(); break;
        case 2: dx = rr - s->Right(); break;
        case 3: dy = rt - s->Top(); break;
        case 4: dy = rt + Div(rb - rt, 2) - Div(s->Height(), 2) - s->Top(); break;
        case 5: dy = rb - s->Bottom(); break;
        default: break;
        }
        if (dx != 0 || dy != 0) {
            s->OffsetShape(dx, dy);
            s->SetChanged2(true);
        }
    }
    FDoc.SetChanged(true);
}

// ---------------------------------------------------------------- order
//
// A crop frame or a selection stays the last row (CropExists and
// SelectionExists look only there): reordering never moves one and never
// moves an object above one.

void TShapeList::BringToFront() {
    // Rows are held as pointers because indexes change as rows move. They are moved from bottom to
    // top, each to just below the stay-on-top rows, so their relative order is kept.
    if (FDoc.ShapeEditableCount() < 2) return;
    TDataTable& dt = *FDoc.FDT;
    std::vector<TRow*> rows;
    for (int i = 0; i < dt.ItemCount(); ++i)
        if (TImgShape* s = At(i); s && s->Selected() && !IsTopKind(s)) rows.push_back(dt.Items(i));
    for (TRow* r : rows) {
        int top = dt.ItemCount() - 1;
        while (top > 0 && IsTopKind(At(top))) --top;
        const int from = dt.IndexOf(r);
        if (from != top) {
            dt.MoveItem(from, top);
            FDoc.SetChanged(true);
        }
    }
}

// Rows are collected from the top down and each is moved to row 0, so the lowest one ends at the
// bottom and relative order is kept.
void TShapeList::SendToBack() {
    if (FDoc.ShapeEditableCount() < 2) return;
    TDataTable& dt = *FDoc.FDT;
    std::vector<TRow*> rows;
    for (int i = dt.ItemCount() - 1; i >= 0; --i)
        if (TImgShape* s = At(i); s && s->Selected() && !IsTopKind(s)) rows.push_back(dt.Items(i));
    for (TRow* r : rows) {
        const int from = dt.IndexOf(r);
        if (from != 0) {
            dt.MoveItem(from, 0);
            FDoc.SetChanged(true);
        }
    }
}

void TShapeList::BringForward() {
    if (FDoc.ShapeEditableCount() < 2) return;
    TDataTable& dt = *FDoc.FDT;
    auto stays = [&](int i) {
        const TImgShape* s = At(i);
        return !s || s->Selected() || s->Fixed() || IsTopKind(s);
    };
    // top is the highest row that may be overtaken. Selected rows above it already sit highest and
    // stay put.
    int top = dt.ItemCount() - 1;
    while (top >= 0 && stays(top)) --top;
    // Scanning downward moves a block of selected rows up one step together, past the unselected
    // row above it.
    for (int i = top - 1; i >= 0; --i) {
        const TImgShape* s = At(i);
        if (s && s->Selected() && !IsTopKind(s)) {
            dt.MoveItem(i, i + 1);
            FDoc.SetChanged(true);
        }
    }
}

void TShapeList::SendBackward() {
    if (FDoc.ShapeEditableCount() < 2) return;
    TDataTable& dt = *FDoc.FDT;
    const int n = dt.ItemCount();
    auto stays = [&](int i) {
        const TImgShape* s = At(i);
        return !s || ((s->Selected() || s->Fixed()) && !IsTopKind(s));
    };
    // bottom is the lowest row that may be overtaken. Selected rows below it stay put.
    int bottom = 0;
    while (bottom < n && stays(bottom)) ++bottom;
    for (int i = bottom + 1; i < n; ++i) {
        const TImgShape* s = At(i);
        if (s && s->Selected() && !IsTopKind(s)) {
            dt.MoveItem(i, i - 1);
            FDoc.SetChanged(true);
        }
    }
}

// ---------------------------------------------------------------- deletion

bool TShapeList::DeleteShape(int Id) {
    // Takes the object out of its row. It is unselected so the selected-id row drops its id, and
    // the FWMShape pointer is cleared so it does not outlive the object. Then the object is
    // destroyed and the row removed.
    if (Id < 0) return false;
    const int i = IndexOfShapeId(Id);
    if (i < 0) return false;
    TRow* row = FDoc.FDT->Items(i);
    std::unique_ptr<TImgShape> s = TakeRowShape(*row);
    const bool wasCurrent = s && s.get() == FDoc.FCurrentShape;
    if (s) s->UnSelect();
    if (s && s.get() == FDoc.FWMShape) FDoc.FWMShape = nullptr;
    s.reset();
    FDoc.FDT->RemoveItemByIndex(i);
    if (wasCurrent || FDoc.FShapeId == Id) SetCurrentShapeId(-1);
    return true;
}

void TShapeList::DeleteShapes(const TRow* IdRow) {
    // The ids are copied first: unselecting changes the selected-id row.
    const std::vector<int> ids = RowInts(IdRow ? *IdRow : *FDoc.FSelectedIds);
    bool any = false;
    // The delete runs before the OR, so every id is tried even after one succeeds.
    for (int id : ids) any = DeleteShape(id) || any;
    // Nothing is marked changed or notified unless at least one object was deleted.
    if (!any) return;
    FDoc.SetChanged(true);
    ShapeSelectStateChanged(true);
}

// A crop frame, when there is one, is the last row.
bool TShapeList::DeleteCropShape() {
    if (!FDoc.CropExists()) return false;
    const TImgShape* crop = At(FDoc.FDT->ItemCount() - 1);
    if (!DeleteShape(crop->Id())) return false;
    FDoc.FModified = true;
    ShapeSelectStateChanged(true);
    return true;
}

bool TShapeList::DeleteSelectionCropShape(bool IsFlattenSelection) {
    // A crop frame takes priority; when one is deleted, any selection is left as it is.
    if (DeleteCropShape()) return true;
    if (!FDoc.SelectionExists()) return false;
    // Lifted pixels go back into the background before the selection goes.
    if (IsFlattenSelection && FDoc.SelectionBitmapExists()) FDoc.FlattenSelection();
    const TImgShape* sel = At(FDoc.FDT->ItemCount() - 1);
    if (!DeleteShape(sel->Id())) return false;
    FDoc.FModified = true;
    ShapeSelectStateChanged(true);
    return true;
}

// ---------------------------------------------------------------- façade

bool TImageDraw::CreateShape(TShapeType AType) { return FShapeList->CreateShape(AType); }
void TImageDraw::DrawShape(int X1, int Y1, int X2, int Y2) { FShapeList->DrawShape(X1, Y1, X2, Y2); }
void TImageDraw::CreateShapeOver(bool bInvalid) { FShapeList->CreateShapeOver(bInvalid); }
void TImageDraw::AdjustShapeOver() { FShapeList->AdjustShapeOver(); }
bool TImageDraw::CreateShapeAuto(const QString& S, const TBitmap32* ABitmap, int OffsetX, int OffsetY) {
    return FShapeList->CreateShapeAuto(S, ABitmap, OffsetX, OffsetY);
}
bool TImageDraw::LocateShape(int XA, int YA, int X, int Y) { return FShapeList->LocateShape(XA, YA, X, Y); }
void TImageDraw::ClickShape(TSelectMode SelectMode, int ShapeId) { FShapeList->ClickShape(SelectMode, ShapeId); }
void TImageDraw::SelectShape(TSelectMode SelectMode, int ShapeId) { FShapeList->SelectShape(SelectMode, ShapeId); }
void TImageDraw::ShapeSelectStateChanged(bool IsSetAsCurrentShape) {
    FShapeList->ShapeSelectStateChanged(IsSetAsCurrentShape);
}
bool TImageDraw::IsSelected(int ShapeId) const { return FShapeList->IsSelected(ShapeId); }
void TImageDraw::MovePrepare() { FShapeList->MovePrepare(); }
void TImageDraw::MoveShape(int X1, int Y1, int X2, int Y2) { FShapeList->MoveShape(X1, Y1, X2, Y2); }
void TImageDraw::MoveShapes(int X1, int Y1, int X2, int Y2) { FShapeList->MoveShapes(X1, Y1, X2, Y2); }
void TImageDraw::MoveShapesOver(int DX, int DY) { FShapeList->MoveShapesOver(DX, DY); }
// Maps the arrow enum to the key codes the list expects.
void TImageDraw::MoveShapeByArrowKey(TArrowKey Key) {
    switch (Key) {
    case TArrowKey::Left: FShapeList->MoveShapeByArrowKey(VK_LEFT); break;
    case TArrowKey::Up: FShapeList->MoveShapeByArrowKey(VK_UP); break;
    case TArrowKey::Right: FShapeList->MoveShapeByArrowKey(VK_RIGHT); break;
    case TArrowKey::Down: FShapeList->MoveShapeByArrowKey(VK_DOWN); break;
    }
}
void TImageDraw::ResetShapeLocation(int dx, int dy) { FShapeList->ResetShapeLocation(dx, dy); }
void TImageDraw::ShapeSetSize(int W, int H) { FShapeList->ShapeSetSize(W, H); }
void TImageDraw::AlignShape(int Mode) { FShapeList->AlignShape(Mode); }
void TImageDraw::BringToFront() { FShapeList->BringToFront(); }
void TImageDraw::BringForward() { FShapeList->BringForward(); }
void TImageDraw::SendBackward() { FShapeList->SendBackward(); }
void TImageDraw::SendToBack() { FShapeList->SendToBack(); }
void TImageDraw::DeleteShapes(const TRow* IdRow) { FShapeList->DeleteShapes(IdRow); }
bool TImageDraw::DeleteCropShape() { return FShapeList->DeleteCropShape(); }
bool TImageDraw::DeleteSelectionCropShape(bool IsFlattenSelection) {
    return FShapeList->DeleteSelectionCropShape(IsFlattenSelection);
}
int TImageDraw::GetShapeIdByName(const QString& ShapeName) const { return FShapeList->GetShapeIdByName(ShapeName); }
TImgShape* TImageDraw::GetShapeByName(const QString& ShapeName) const {
    return FShapeList->GetShapeByName(ShapeName);
}
TCursor TImageDraw::GetShapeCursor(int XA, int YA, int X, int Y) { return FShapeList->GetShapeCursor(XA, YA, X, Y); }
void TImageDraw::SetCropRateIndex(int Value) { FShapeList->SetCropRateIndex(Value); }
void TImageDraw::SetCurrentShapeId(int Id) { FShapeList->SetCurrentShapeId(Id); }

} // namespace varnoti
