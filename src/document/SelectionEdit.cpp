// The document's side of the pixel selection: the work bitmaps of the
// selected and the remaining pixels (with feathering and smoothing), cutting
// and dropping lifted pixels, select all and invert, the magic wand, saved
// selections, and the end of drawing a selection. Every background change is
// announced with Touch so that undo keeps only what changed.

#include "base/Numbers.h"
#include "document/EditJournal.h"
#include "document/ImageDraw.h"
#include "document/NamedSelections.h"
#include "document/ObjectRows.h"
#include "effects/FloodFill.h"
#include "objects/ImageSelection.h"

#include <algorithm>
#include <cmath>

namespace varnoti {

namespace {

// Fully transparent white: the empty pixel in the work bitmaps and in the merged-objects canvas.
constexpr TColor32 kTransparentWhite = 0x00FFFFFFu;

// Separable Gaussian blur of a one-byte mask, edges clamped.
void BlurMask(std::vector<uint8_t>& M, int W, int H, int Radius) {
    // Does nothing for a zero or negative radius or an empty mask.
    if (Radius <= 0 || W <= 0 || H <= 0) return;
    // Sigma is half the radius but at least 0.5. For example, radius 6 gives sigma 3.
    const double sigma = std::max(Radius / 2.0, 0.5);
    std::vector<int> k(size_t(2 * Radius + 1));
    int sum = 0;
    for (int i = -Radius; i <= Radius; ++i) {
        // Weights are scaled by 1024 and rounded, so the blur runs in integer arithmetic. Dividing
        // by their sum normalises the result, which stays within 0..255.
        k[size_t(i + Radius)] = Round(1024.0 * std::exp(-(i * i) / (2.0 * sigma * sigma)));
        sum += k[size_t(i + Radius)];
    }
    std::vector<uint8_t> T(M.size());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int acc = 0;
            for (int i = -Radius; i <= Radius; ++i)
                acc += k[size_t(i + Radius)] * M[size_t(y) * W + size_t(std::clamp(x + i, 0, W - 1))];
            // Adding half the sum before dividing rounds to the nearest value instead of
            // truncating.
            T[size_t(y) * W + x] = static_cast<uint8_t>((acc + sum / 2) / sum);
        }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int acc = 0;
            for (int i = -Radius; i <= Radius; ++i)
                acc += k[size_t(i + Radius)] * T[size_t(std::clamp(y + i, 0, H - 1)) * W + x];
            M[size_t(y) * W + x] = static_cast<uint8_t>((acc + sum / 2) / sum);
        }
}

// Replaces only the alpha byte and clamps the new alpha to 0..255 first.
inline TColor32 WithAlpha(TColor32 c, int a) { return (c & 0x00FFFFFFu) | (TColor32(std::clamp(a, 0, 255)) << 24); }

} // namespace

// The selection object, when there is one, is always the last row of the object table.
TImgSelection* TImageDraw::Selection() const {
    if (!SelectionExists()) return nullptr;
    return dynamic_cast<TImgSelection*>(ShapeAt(FDT->ItemCount() - 1));
}

// Splits the area around the selection into Z, the pixels that stay, and F, the selected pixels,
// both sized to r. It returns false with an empty DestRect when there is no selection or the grown
// box misses the picture.
bool TImageDraw::MakeBitmapOfSelection(QRect& DestRect) {
    DestRect = QRect();
    TImgSelection* sel = Selection();
    if (!sel) return false;
    const int feather = sel->FeatherAmount();
    // The margin leaves room for the blur's spread. For example, feather 4 gives 12 pixels around
    // the region box; without feathering the margin is 1 pixel.
    const int grow = feather > 0 ? 3 * feather : 1;
    const QRect r = sel->RegionRect().adjusted(-grow, -grow, grow, grow).intersected(FSrcBmp.BoundsRect());
    if (r.isEmpty()) return false;
    DestRect = r;
    TBitmap32& Z = sel->TempBmpZ();
    TBitmap32& F = sel->TempBmpF();
    Z = CopyPixels(FSrcBmp, r);
    F = TBitmap32(r.width(), r.height(), kTransparentWhite);
    // The region is clipped to r and shifted into the local coordinates of Z and F.
    const TRegion inside = sel->Region().Intersected(TRegion(r)).Translated(-r.left(), -r.top());
    if (feather <= 0) {
        for (const QRect& q : inside.ToQRegion())
            for (int y = q.top(); y <= q.bottom(); ++y) {
                TColor32* z = Z.ScanLine(y);
                TColor32* f = F.ScanLine(y);
                for (int x = q.left(); x <= q.right(); ++x) {
                    // Hard edge: each inside pixel moves whole from Z to F and leaves transparent
                    // white behind.
                    f[x] = z[x];
                    z[x] = kTransparentWhite;
                }
            }
        // AntiAliasing is given r's top-left, the offset of the work bitmaps in the picture. The
        // feathered path below never makes this call.
        sel->AntiAliasing(r.left(), r.top());
        return true;
    }
    // Feathered: a blurred mask (255 = stays behind) shares each pixel's
    // alpha between what stays and what is selected.
    const int W = r.width(), H = r.height();
    // The mask starts at 255 (stays) everywhere and is zeroed over the selected rectangles.
    std::vector<uint8_t> m(size_t(W) * size_t(H), 255);
    for (const QRect& q : inside.ToQRegion())
        for (int y = q.top(); y <= q.bottom(); ++y) std::fill_n(m.begin() + long(y) * W + q.left(), q.width(), 0);
    // The blur radius is 1.5 times the feather. For example, feather 4 gives radius 6 and sigma 3.
    BlurMask(m, W, H, Round(1.5 * feather));
    for (int y = 0; y < H; ++y) {
        TColor32* z = Z.ScanLine(y);
        TColor32* f = F.ScanLine(y);
        for (int x = 0; x < W; ++x) {
            const int a = static_cast<int>(z[x] >> 24);
            const int keep = m[size_t(y) * W + x];
            // za is the rounded value of a*keep/255, and F gets the rest, so the two alphas always
            // add up to a. For example, a=255 and keep=128 give za=128, leaving 127 for F.
            const int za = Div(a * keep + 127, 255);
            f[x] = WithAlpha(z[x], a - za);
            z[x] = WithAlpha(z[x], za);
        }
    }
    return true;
}

// Writes the stay-behind bitmap Z back into the picture with its top-left at ARect's top-left.
// Touch comes before the write so that undo sees the old pixels.
void TImageDraw::TempBmpZ_To_SrcBmp(const QRect& ARect) {
    TImgSelection* sel = Selection();
    if (!sel || ARect.isEmpty()) return;
    const TBitmap32& Z = sel->TempBmpZ();
    // The size comes from Z, not from ARect, and is clipped to the picture.
    const QRect r = QRect(ARect.topLeft(), QSize(Z.Width(), Z.Height())).intersected(FSrcBmp.BoundsRect());
    if (r.isEmpty()) return;
    Touch(r);
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::copy_n(Z.ScanLine(y - ARect.top()) + (r.left() - ARect.left()), r.width(), FSrcBmp.ScanLine(y) + r.left());
    SetChanged(true);
    DrawArea(r, QRect());
}

// Blends B over the picture at P. The work is done on a copy, so the caller's bitmap keeps its own
// draw and combine settings.
void TImageDraw::StampSelectionBitmap(const TBitmap32& B, const QPoint& P) {
    const QRect r = QRect(P, QSize(B.Width(), B.Height())).intersected(FSrcBmp.BoundsRect());
    if (r.isEmpty()) return;
    Touch(r);
    TBitmap32 src = B;
    src.SetDrawMode(dmBlend);
    src.SetCombineMode(cmMerge);
    // With master alpha 255, only each pixel's own alpha decides the blend.
    src.SetMasterAlpha(255);
    FSrcBmp.Draw(P.x(), P.y(), src);
    SetChanged(true);
    DrawArea(r, QRect());
}

void TImageDraw::RepaintControlArea(const QRect& Area) { FOwner->RepaintControlLayer(Area); }

// Refused when the selection already carries lifted pixels. Otherwise dest from GetSelectionBitmap
// says where Z is written back, between BeginEdit and EndEdit.
bool TImageDraw::DeleteSelection() {
    TImgSelection* sel = Selection();
    if (!sel || sel->SelBitmapExists()) return false;
    QRect dest;
    if (!sel->GetSelectionBitmap(dest)) return false;
    BeginEdit();
    TempBmpZ_To_SrcBmp(dest);
    EndEdit();
    return true;
}

// Acts only when pixels are lifted. The region rectangles are recomputed after the bitmap is
// flattened.
void TImageDraw::FlattenSelection() {
    TImgSelection* sel = Selection();
    if (!sel || !sel->SelBitmapExists()) return;
    sel->FlattenBitmap(true);
    sel->CalcRegionRects();
    SetChanged(true);
}

// Lifted pixels are copied unchanged and From stays empty. Otherwise Out is the selection's
// bitmap, optionally merged with the objects, and From is where it was taken from.
bool TImageDraw::SelectionCopySource(bool bMerged, TBitmap32& Out, QRect& From) {
    From = QRect();
    TImgSelection* sel = Selection();
    if (!sel) return false;
    if (const TBitmap32* lifted = sel->SelBitmap()) {
        Out = *lifted;
        return true;
    }
    QRect dest;
    std::unique_ptr<TBitmap32> b = sel->GetSelectionBitmap(dest);
    if (!b) return false;
    if (bMerged) {
        // The objects, only where the selection has pixels.
        TBitmap32 objects(Width(), Height(), kTransparentWhite);
        DrawTo(objects, 0);
        const QRect box = sel->RegionRect();
        // at is where b's top-left lies in the picture: the region box corner minus the selection
        // bitmap's offsets.
        const QPoint at(box.left() - sel->SelBitmapOX(), box.top() - sel->SelBitmapOY());
        for (int y = 0; y < b->Height(); ++y) {
            const int py = at.y() + y;
            if (py < 0 || py >= objects.Height()) continue;
            TColor32* row = b->ScanLine(y);
            for (int x = 0; x < b->Width(); ++x) {
                const int px = at.x() + x;
                // Pixels outside the picture, and pixels that are fully transparent in the
                // selection, are skipped.
                if (px < 0 || px >= objects.Width() || (row[x] >> 24) == 0) continue;
                TColor32 d = row[x];
                const TColor32 o = objects.Pixel(px, py);
                // The object pixel is blended over the selected pixel, and the original alpha is
                // then put back, so the copy keeps the selection's shape, feathered edges
                // included.
                TBitmap32::CombineRow(&o, &d, 1, dmBlend, cmMerge, 255, 0, nullptr);
                row[x] = WithAlpha(d, static_cast<int>(row[x] >> 24));
            }
        }
    }
    Out = std::move(*b);
    From = dest;
    return true;
}

// Writes Z back at From as one edit. Nothing is done without a selection or with an empty
// rectangle.
void TImageDraw::CutSelectionBackground(const QRect& From) {
    if (From.isEmpty() || !Selection()) return;
    BeginEdit();
    TempBmpZ_To_SrcBmp(From);
    EndEdit();
}

void TImageDraw::SelectImage(bool bAll) {
    if (TImgSelection* sel = Selection()) {
        // A selection lying entirely outside the picture is treated as select-all.
        if (!bAll && sel->RegionRect().intersected(FSrcBmp.BoundsRect()).isEmpty()) bAll = true;
        if (sel->CombineRegionAuto(FAntialiasing, bAll)) {
            sel->SetChanged2(true);
            sel->CalcRect();
            if (OnShapeModified) OnShapeModified(this);
        } else {
            SelectShape(selNone, -1);
            if (!sel->Selected()) sel->Select();
            DeleteShapes(nullptr);
        }
    } else {
        // Without a selection, a new one covering the whole picture is created and finished at
        // once, with no drag.
        if (!CreateShape(shSelection)) return;
        auto* s = dynamic_cast<TImgSelection*>(FCurrentShape);
        if (!s) return;
        s->SetCreating(false);
        s->CreateRegionFromRects(FAntialiasing, {FSrcBmp.BoundsRect()});
        FShapeCreating = false;
        s->Select();
        ShapeSelectStateChanged(true);
    }
    FModified = true;
    SetChanged(true);
}

// Clicks outside the picture are ignored. Continuous floods from the clicked pixel; otherwise
// every pixel that matches its colour within Tolerance is taken.
void TImageDraw::CalcSelectionWandPoints(int X, int Y, int Tolerance, bool Continuous) {
    if (X < 0 || Y < 0 || X >= FSrcBmp.Width() || Y >= FSrcBmp.Height()) return;
    auto* sel = dynamic_cast<TImgSelection*>(FCurrentShape);
    if (!sel) return;
    FFillSrcColor = FSrcBmp.Pixel(X, Y);
    const TFillMask m =
        Continuous ? FloodRegion(FSrcBmp, X, Y, Tolerance) : MatchingPixels(FSrcBmp, FFillSrcColor, Tolerance);
    std::vector<QRect> runs;
    // Each mask row is cut into runs of set bytes, one rectangle one pixel high per run. For
    // example, row bytes 0 1 1 0 1 from x=0 give (1,y,2,1) and (4,y,1,1).
    for (int y = m.Bounds.top(); y <= m.Bounds.bottom() && !m.Empty(); ++y) {
        const uint8_t* row = m.Row(y);
        int x = m.Bounds.left();
        const int r = m.Bounds.right();
        while (x <= r) {
            while (x <= r && !row[x]) ++x;
            if (x > r) break;
            const int s = x;
            while (x <= r && row[x]) ++x;
            runs.emplace_back(s, y, x - s, 1);
        }
    }
    // The wand result is stored as the selection's pending area, with the mask bounds as its box.
    sel->SetPendingArea(RegionFromRowRuns(runs));
    sel->SetSRect(m.Bounds);
    SetChanged(true);
}

// Stores the region's rectangles, the antialiasing flag and the feather under sName. Nothing
// happens without a selection or a selection table.
void TImageDraw::SaveSelection(const QString& sName) {
    TImgSelection* sel = Selection();
    if (!sel || !FSelectionDT) return;
    TNamedSelection s;
    s.Name = sName;
    s.Rects = sel->Region().Rects();
    s.Antialiasing = FAntialiasing;
    s.FeatherAmount = sel->FeatherAmount();
    SaveNamedSelection(*FSelectionDT, s);
    SetChanged(false);
}

bool TImageDraw::LoadSelection(const QString& sName) {
    if (!FSelectionDT) return false;
    const int row = FindSelectionRow(*FSelectionDT, sName);
    if (row < 0) return false;
    // A stored region of more rectangles than a selection may hold is
    // refused before it is split into pieces.
    const QString text = RowText(*FSelectionDT->Items(row), 1);
    // The dot-separated fields are counted against four per allowed rectangle.
    if (text.count(u'.') + 1 > qsizetype(MaxRegionRects) * 4) return false;
    TNamedSelection loaded;
    if (!LoadNamedSelection(*FSelectionDT, sName, loaded)) return false;
    // The stored region is clipped to the picture. If that leaves it empty, the call fails and any
    // current selection stays.
    const TRegion region = TRegion::FromRects(loaded.Rects).Intersected(TRegion(FSrcBmp.BoundsRect()));
    if (region.IsEmpty()) return false;
    // An existing crop or selection is removed first, and lifted pixels are flattened back into
    // the picture.
    if (SelectionExists()) DeleteSelectionCropShape(true);
    if (!CreateShape(shSelection)) return false;
    auto* s = dynamic_cast<TImgSelection*>(FCurrentShape);
    if (!s) return false;
    FAntialiasing = loaded.Antialiasing;
    s->SetCreating(false);
    s->SetFeatherAmount(loaded.FeatherAmount);
    s->CreateRegionFromRects(loaded.Antialiasing, region.Rects());
    FShapeCreating = false;
    s->Select();
    ShapeSelectStateChanged(true);
    FModified = true;
    return true;
}

// When an earlier selection exists, the new selection's area is merged into it and the new one is
// deleted. Otherwise the new selection builds its region or is discarded.
TImgShape* TImageDraw::FinishSelectionDrawing(TImgShape* New) {
    auto* nw = dynamic_cast<TImgSelection*>(New);
    if (!nw) return New;
    TImgSelection* earlier = nullptr;
    // Every row but the last is searched, because the last row is the new selection.
    for (int i = 0; i + 1 < FDT->ItemCount() && !earlier; ++i)
        if (ShapeAt(i) && ShapeAt(i)->ShapeType() == shSelection) earlier = dynamic_cast<TImgSelection*>(ShapeAt(i));
    if (earlier) {
        const TRegion area = nw->BuildStyleRegion(nw->StyleId(), nw->SRect(), nw->Points(), nw->PointMoved());
        if (earlier->CombineArea(FAntialiasing, area)) earlier->SetChanged2(true);
        const int earlierId = earlier->Id();
        FShapeList->DeleteShape(nw->Id());
        // The earlier selection goes back to the top row.
        const int i = FDT->IndexOfValue(ObjCell::Id, earlierId);
        // After the new row is deleted, the earlier selection is moved to the last row, where
        // Selection and SelectionExists look for it.
        if (i >= 0 && i != FDT->ItemCount() - 1) FDT->MoveItem(i, FDT->ItemCount() - 1);
        SetCurrentShapeId(earlierId);
        return earlier;
    }
    // If the region cannot be built, the selection is deleted, creation is cancelled and null is
    // returned, so CreateShapeOver stops.
    if (!nw->CreateRegion(FAntialiasing)) {
        FShapeList->DeleteShape(nw->Id());
        FModified = false;
        FShapeCreating = false;
        if (OnShapeModified) OnShapeModified(this);
        return nullptr;
    }
    return nw;
}

} // namespace varnoti
