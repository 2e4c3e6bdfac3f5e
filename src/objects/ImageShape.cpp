/*
 * Base behaviour of every canvas object: it maps image coordinates to the view through the host's
 * scale and offsets, lays out nine handles, paints them, hit-tests them, and moves, sizes and
 * turns the box. CalcControlPoints fills FPointsA in image coordinates and FCtrPoints in view
 * coordinates. DrawControlPoint builds FCtrRect from FCtrPoints, and PtInControl tests those rects
 * to set FCurrentCtrIndex and the cursor. Click then records the drag start and ratio that
 * AdjustShape or MoveShape use to rewrite FRect. Handle 0 is the rotation handle, 1 to 4 are the
 * corners clockwise from top-left, and 5 to 8 are the top, bottom, left and right midpoints.
 */
#include "objects/ImageShape.h"

#include "objects/DeviceOverlay.h"

#include "base/Errors.h"
#include "base/Numbers.h"
#include "gfx/Blend.h"
#include "objects/ShapeKinds.h"

#include <algorithm>
#include <cmath>

namespace varnoti {

TImgShape::TImgShape(TImageShapeHost* AOwner, int ShapeId, TBitmap32* ABitmap)
    : FParent(AOwner), FId(ShapeId) {
    // With a host, the paint target is the host's composed bitmap and ABitmap is ignored; only a
    // hostless object paints into ABitmap.
    FBitmap = AOwner ? &AOwner->ComposedBitmap() : ABitmap;
}

TImgShape::~TImgShape() = default;

// Prefers the explicit target, falls back to FBitmap, and throws EListError when neither exists.
TBitmap32& TImgShape::TargetOf(TBitmap32* ToBitmap) const {
    TBitmap32* t = ToBitmap ? ToBitmap : FBitmap;
    if (!t) throw EListError(QStringLiteral("The object has no bitmap to paint on"));
    return *t;
}

// The base object paints nothing; each kind supplies its body.
void TImgShape::Draw(TBitmap32*) {}

// ---------------------------------------------------------------- view

QPoint TImgShape::ViewPoint(const QPoint& P) const {
    // A hostless object has an identity view. Example: with scale 0.5 and offsets (10, 20), image
    // (100, 40) becomes (60, 40).
    if (!FParent) return P;
    const double s = FParent->Scale();
    return QPoint(Round(P.x() * s) + FParent->OffsetHorz(), Round(P.y() * s) + FParent->OffsetVert());
}

void TImgShape::ViewPoints(QPoint* P, int Count) const {
    // Converts the array in place.
    for (int i = 0; i < Count; ++i) P[i] = ViewPoint(P[i]);
}

QRect TImgShape::ViewRect(bool Clip) const {
    // Clipping happens in image coordinates before the two corners are mapped, so the result never
    // reaches past the bitmap edges.
    QRect r = FRect;
    if (Clip) ClipToBitmap(r);
    const QPoint a = ViewPoint(QPoint(RectLeft(r), RectTop(r)));
    const QPoint b = ViewPoint(QPoint(RectRight(r), RectBottom(r)));
    return RectOfSides(a.x(), a.y(), b.x(), b.y());
}

void TImgShape::ClipToBitmap(QRect& R) const {
    // Each side is clamped to 0..width or 0..height; a left side of -5 on a 100-pixel bitmap
    // becomes 0.
    if (!FBitmap) return;
    const int w = FBitmap->Width(), h = FBitmap->Height();
    R = RectOfSides(std::clamp(RectLeft(R), 0, w), std::clamp(RectTop(R), 0, h), std::clamp(RectRight(R), 0, w),
                    std::clamp(RectBottom(R), 0, h));
}

void TImgShape::ClampSingle(float& V, float AMax, float AMin) {
    // The negated test also catches NaN, which becomes AMin. The maximum is the second argument,
    // not the third.
    if (!(V >= AMin)) V = AMin;
    if (V > AMax) V = AMax;
}

QRect TImgShape::RotateRect() const {
    // The four corners are turned about FCenterPoint, not the box centre, so the result is right
    // only while CalcCenterPoint has been kept current.
    if (FAngle == 0) return FRect;
    const QPoint c[4] = {RotatePoint(FCenterPoint, QPoint(Left(), Top()), FAngle),
                         RotatePoint(FCenterPoint, QPoint(Right(), Top()), FAngle),
                         RotatePoint(FCenterPoint, QPoint(Right(), Bottom()), FAngle),
                         RotatePoint(FCenterPoint, QPoint(Left(), Bottom()), FAngle)};
    int l = c[0].x(), t = c[0].y(), r = l, b = t;
    for (const QPoint& p : c) {
        l = std::min(l, p.x());
        t = std::min(t, p.y());
        r = std::max(r, p.x());
        b = std::max(b, p.y());
    }
    return RectOfSides(l, t, r, b);
}

// ---------------------------------------------------------------- handles

int TImgShape::HandleLayout() const {
    // 1 means arrow handles (kinds that allow skew, in control mode 4), 2 means the rotatable
    // layout, and 3 is served by DrawControlPoint's default branch.
    const TShapeHandles& h = ShapeHandlesOf(FShapeType);
    if (h.SkewInMode4 && FControlMode == 4) return 1;
    return h.Layout == THandleLayout::Rotatable ? 2 : 3;
}

void TImgShape::CalcControlPoints() {
    // An unselected object keeps its previous points.
    if (!FSelected) return;
    const double w2 = (Right() - Left()) / 2.0;
    const double h2 = (Bottom() - Top()) / 2.0;
    // A box 100 wide gives dx = 50, so the edge handles sit at l + 50; the rotation handle is 30
    // image pixels above the top middle.
    const int dx = Round(w2), dy = Round(h2);
    const int l = Left(), t = Top(), r = Right(), b = Bottom();
    FPointsA = {QPoint(l + dx, t - 30), QPoint(l, t),      QPoint(r, t),      QPoint(r, b),     QPoint(l, b),
                QPoint(l + dx, t),      QPoint(l + dx, b), QPoint(l, t + dy), QPoint(r, t + dy)};
    if (FAngle != 0) {
        // The rotation centre is the unrounded box centre computed here, independent of
        // FCenterPoint.
        const QPointF c(l + w2, t + h2);
        for (QPoint& p : FPointsA) p = RotatePoint(c, p, FAngle);
    }
    // These view points feed DrawControlPoint and, through FCtrRect, the hit tests.
    for (size_t i = 0; i < 9; ++i) FCtrPoints[i] = ViewPoint(FPointsA[i]);
}

void TImgShape::PaintGlyph(TBitmap32& To, const QRect& R, TCtrGlyph Glyph) const {
    // A null rect marks a handle the layout did not place. A target with a device overlay gets the
    // glyph drawn by the overlay instead of by pixels.
    if (!FParent || R.isNull()) return;
    const TBitmap32& g = FParent->CtrGlyph(Glyph);
    if (TDeviceOverlay* d = DeviceOverlayOf(To)) {
        d->PaintGlyph(R, Glyph);
        return;
    }
    const int x0 = R.x(), y0 = R.y();
    // The glyph is blended pixel by pixel, and every pixel outside the target is skipped, so
    // handles near the edge are partly drawn.
    for (int y = 0; y < g.Height(); ++y) {
        const int ty = y0 + y;
        if (ty < 0 || ty >= To.Height()) continue;
        const TColor32* s = g.ScanLine(y);
        TColor32* d = To.ScanLine(ty);
        for (int x = 0; x < g.Width(); ++x) {
            const int tx = x0 + x;
            if (tx < 0 || tx >= To.Width()) continue;
            d[tx] = MergeReg(s[x], d[tx]);
        }
    }
}

namespace {
// Outlines the corner handles in the order 1, 2, 3, 4 and back to 1. The stipple has 7 entries
// with the first 3 opaque red, so dashes of 3 pixels alternate with 4 transparent ones; the
// overlay call passes the same 3 and 7.
void DashedFrame(TBitmap32& To, const TArrayOfPoint9& p) {
    const int order[5] = {1, 2, 3, 4, 1};
    if (TDeviceOverlay* d = DeviceOverlayOf(To)) {
        for (int i = 0; i < 4; ++i)
            d->DashedLine(p[static_cast<size_t>(order[i])], p[static_cast<size_t>(order[i + 1])], 0xFFFF0000u, 3, 7);
        return;
    }
    std::vector<TColor32> st(7, 0u);
    for (int i = 0; i < 3; ++i) st[static_cast<size_t>(i)] = 0xFFFF0000u;
    To.SetStipple(st);
    To.SetStippleStep(1);
    To.ResetStippleCounter();
    for (int i = 0; i < 4; ++i) {
        const QPoint a = p[static_cast<size_t>(order[i])], b = p[static_cast<size_t>(order[i + 1])];
        To.LineFSP(a.x(), a.y(), b.x(), b.y());
    }
}
} // namespace

void TImgShape::DrawControlPoint(TBitmap32* ToBitmap) {
    if (!FSelected) return;
    TBitmap32* to = ToBitmap ? ToBitmap : FBitmap;
    const auto& p = FCtrPoints;
    // Every rect is reset first, so handles a layout leaves out stay null and PtInControl skips
    // them. Rects are still computed when there is no target to paint on.
    FCtrRect.fill(QRect());
    auto box = [](int l, int t, int r, int b) { return RectOfSides(l, t, r, b); };
    switch (HandleLayout()) {
    case 1: {
        if (to) DashedFrame(*to, p);
        const QPoint p5 = p[5], p6 = p[6], p7 = p[7], p8 = p[8];
        // The arrows sit just outside the edge midpoints. For example, the top arrow spans 15 x 7
        // and ends 6 pixels above p5.
        FCtrRect[5] = box(p5.x() - 7, p5.y() - 13, p5.x() + 8, p5.y() - 6);
        FCtrRect[6] = box(p6.x() - 7, p6.y() + 7, p6.x() + 8, p6.y() + 14);
        FCtrRect[7] = box(p7.x() - 13, p7.y() - 7, p7.x() - 6, p7.y() + 8);
        FCtrRect[8] = box(p8.x() + 7, p8.y() - 7, p8.x() + 14, p8.y() + 8);
        if (to) {
            PaintGlyph(*to, FCtrRect[5], TCtrGlyph::AH);
            PaintGlyph(*to, FCtrRect[6], TCtrGlyph::AH);
            PaintGlyph(*to, FCtrRect[7], TCtrGlyph::AV);
            PaintGlyph(*to, FCtrRect[8], TCtrGlyph::AV);
        }
        break;
    }
    case 2: {
        const TShapeHandles& h = ShapeHandlesOf(FShapeType);
        if (to && h.Framed) {
            // The stem joins the rotation handle 0 to the top middle 5.
            if (TDeviceOverlay* d = DeviceOverlayOf(*to)) d->Line(p[0], p[5], 0xFF000000u);
            else to->LineFS(p[0].x(), p[0].y(), p[5].x(), p[5].y(), 0xFF000000u);
            DashedFrame(*to, p);
        }
        // Handle boxes span 3 pixels either side of the point. CornersOnly kinds show discs on
        // handles 1 to 4 only.
        FCtrRect[0] = box(p[0].x() - 3, p[0].y() - 3, p[0].x() + 3, p[0].y() + 3);
        if (to) PaintGlyph(*to, FCtrRect[0], TCtrGlyph::G2);
        const bool small = h.CornersOnly;
        for (size_t i = 1; i <= 8; ++i) {
            if (small && i >= 5) continue;
            FCtrRect[i] = box(p[i].x() - 3, p[i].y() - 3, p[i].x() + 3, p[i].y() + 3);
            if (to) PaintGlyph(*to, FCtrRect[i], small ? TCtrGlyph::Y2 : TCtrGlyph::W2);
        }
        break;
    }
    default: {
        // s is the yellow glyph's width, or 7 without a host. Each corner box extends outward from
        // its corner.
        const int s = FParent ? FParent->CtrGlyph(TCtrGlyph::Y).Width() : 7;
        FCtrRect[1] = box(p[1].x() - s, p[1].y() - s, p[1].x(), p[1].y());
        FCtrRect[2] = box(p[2].x(), p[2].y() - s, p[2].x() + s, p[2].y());
        FCtrRect[3] = box(p[3].x(), p[3].y(), p[3].x() + s, p[3].y() + s);
        FCtrRect[4] = box(p[4].x() - s, p[4].y(), p[4].x(), p[4].y() + s);
        // Edge handles appear only when the view box is more than 20 pixels wide or tall, so small
        // boxes show corners only. Handles 5 and 6 share p5's x, and handles 7 and 8 share p7's y.
        if (p[8].x() - p[7].x() > 20) {
            FCtrRect[5] = QRect(p[5].x() - s / 2, p[5].y() - s, s, s);
            FCtrRect[6] = QRect(p[5].x() - s / 2, p[6].y(), s, s);
        }
        if (p[6].y() - p[5].y() > 20) {
            FCtrRect[7] = QRect(p[7].x() - s, p[7].y() - s / 2, s, s);
            FCtrRect[8] = QRect(p[8].x(), p[7].y() - s / 2, s, s);
        }
        if (to)
            for (size_t i = 1; i <= 8; ++i) PaintGlyph(*to, FCtrRect[i], TCtrGlyph::Y);
        break;
    }
    }
}

bool TImgShape::PtInControl(int X, int Y) {
    // Clearing first means a miss leaves -1, which Click treats as a body drag. The tests are
    // half-open on the right and bottom.
    FCurrentCtrIndex = -1;
    if (!FSelected) return false;
    for (int i = 0; i < 9; ++i) {
        const QRect& r = FCtrRect[static_cast<size_t>(i)];
        if (r.isNull() || r.isEmpty()) continue;
        if (X >= RectLeft(r) && X < RectRight(r) && Y >= RectTop(r) && Y < RectBottom(r)) {
            FCurrentCtrIndex = i;
            if (i == 0) {
                FCurrentCursor = crRotate;
            } else if (FAngle == 0) {
                if (FControlMode == 4) {
                    // In mode 4, corner handles leave the cursor as it was.
                    if (i == 5 || i == 6) FCurrentCursor = crSizeWE;
                    else if (i == 7 || i == 8) FCurrentCursor = crSizeNS;
                } else if (i == 1 || i == 3) {
                    FCurrentCursor = crSizeNWSE;
                } else if (i == 2 || i == 4) {
                    FCurrentCursor = crSizeNESW;
                } else if (i == 5 || i == 6) {
                    FCurrentCursor = crSizeNS;
                } else {
                    FCurrentCursor = crSizeWE;
                }
            } else {
                // The handle's base direction is shifted by the angle and folded into 180 degrees,
                // which gives eight 22.5-degree sectors. Example: handle 5 at angle 30 gives 270 -
                // 30 + 180 = 420, and 420 mod 180 = 60; 60 / 22.5 truncates to 2, so the cursor is
                // NWSE.
                static const int base[9] = {0, 135, 225, 135, 225, 180, 180, 90, 90};
                const int k = Trunc(Mod(Round(270.0 - FAngle + base[i]), 180) / 22.5);
                if (k == 1 || k == 2) FCurrentCursor = crSizeNWSE;
                else if (k == 3 || k == 4) FCurrentCursor = crSizeNS;
                else if (k == 5 || k == 6) FCurrentCursor = crSizeNESW;
                else FCurrentCursor = crSizeWE;
            }
            return true;
        }
    }
    return false;
}

bool TImgShape::PtInShape(int X, int Y) {
    // The test uses the unrotated box. A miss leaves index and cursor untouched.
    const bool inside = X >= Left() && X < Right() && Y >= Top() && Y < Bottom();
    if (inside) {
        FCurrentCtrIndex = -1;
        FCurrentCursor = crSizeAll;
    }
    return inside;
}

// ---------------------------------------------------------------- moving and sizing

void TImgShape::BeginMove() {
    // kNoStart makes the first MoveShape call take its X1/Y1 as the origin.
    FStartX = kNoStart;
    FStartY = kNoStart;
    FStartRect = FRect;
}

void TImgShape::Click() {
    const int idx = FCurrentCtrIndex;
    // -1 means the body was hit, so a move starts. Mode 4 records the handle point only. Odd modes
    // also record the ratio for corner handles.
    if (idx == -1) {
        BeginMove();
    } else if (FControlMode == 4 && idx >= 0 && idx <= 8) {
        FStartX = FPointsA[static_cast<size_t>(idx)].x();
        FStartY = FPointsA[static_cast<size_t>(idx)].y();
    } else if ((FControlMode & 1) && idx >= 1 && idx <= 8) {
        FStartX = FPointsA[static_cast<size_t>(idx)].x();
        FStartY = FPointsA[static_cast<size_t>(idx)].y();
        switch (idx) {
        case 1: FStartX0 = Left(); FStartY0 = Top(); break;
        case 2: FStartX0 = Right(); FStartY0 = Top(); break;
        case 3: FStartX0 = Right(); FStartY0 = Bottom(); break;
        case 4: FStartX0 = Left(); FStartY0 = Bottom(); break;
        default: break;
        }
        float rate = 0;
        // Only document-locked kinds take the host's crop rate; a zero rate falls through to the
        // box's own ratio, for example 200 x 100 gives 2.0.
        if (ShapeHandlesOf(FShapeType).Ratio == TRatioLock::Document && FParent) rate = FParent->CropFixedRate();
        if (rate != 0) {
            FStartRate = rate;
        } else {
            // A flat box (from a damaged record) has no ratio to keep.
            FStartRate = Height() != 0 ? static_cast<float>(Width()) / static_cast<float>(Height()) : -1.0f;
        }
    }
    // Each click selects, whatever was hit.
    Select();
}

void TImgShape::AdjustShape(int X1, int Y1, int X2, int Y2) {
    const int idx = FCurrentCtrIndex;
    // Only odd control modes with handles 1 to 8 resize; the handle's new position is its start
    // plus the mouse delta.
    if (!(FControlMode & 1) || idx < 1 || idx > 8) return;
    int x = FStartX + X2 - X1;
    int y = FStartY + Y2 - Y1;
    const bool shift = FParent && FParent->PressSht();
    const double rate = FStartRate;
    // A ratio that is not positive and finite cannot be kept (flat boxes,
    // damaged crop ratios): the corner then moves freely.
    const bool rateOk = std::isfinite(rate) && rate > 0;
    // Recomputes y from x against the fixed opposite edges. Example: handle 3 with rate 2, Left 0
    // and x = 300 gives y = Top + 150.
    auto keepRatio = [&]() {
        switch (idx) {
        case 1: y = Bottom() - Round((Right() - x) / rate); break;
        case 2: y = Bottom() - Round((x - Left()) / rate); break;
        case 3: y = Top() + Round((x - Left()) / rate); break;
        case 4: y = Top() + Round((Right() - x) / rate); break;
        default: break;
        }
    };
    const TRatioLock lock = ShapeHandlesOf(FShapeType).Ratio;
    // Unturned boxes always keep the ratio for document-locked kinds, and for Shift-locked kinds
    // only while Shift is held.
    if (FAngle == 0) {
        if ((lock == TRatioLock::Document || (lock == TRatioLock::Shift && shift)) && rate != -1 && rateOk)
            keepRatio();
    } else {
        const QPointF c(Left() + Width() / 2.0, Top() + Height() / 2.0);
        // The point is turned back into the box's unturned frame about the current centre, and
        // only the Shift lock keeps the ratio here.
        const QPoint q = RotatePoint(c, QPoint(x, y), -FAngle);
        x = q.x();
        y = q.y();
        if (lock == TRatioLock::Shift && shift && rateOk) keepRatio();
    }
    int l = Left(), t = Top(), r = Right(), b = Bottom();
    // Corners move two sides and midpoints move one.
    switch (idx) {
    case 1: l = x; t = y; break;
    case 2: r = x; t = y; break;
    case 3: r = x; b = y; break;
    case 4: l = x; b = y; break;
    case 5: t = y; break;
    case 6: b = y; break;
    case 7: l = x; break;
    case 8: r = x; break;
    default: break;
    }
    FRect = RectOfSides(l, t, r, b);
    EnsureMinSize(FRect, idx, FMinSize);
}

void TImgShape::MoveShape(int X1, int Y1, int X2, int Y2) {
    if (FStartX == kNoStart) FStartX = X1;
    if (FStartY == kNoStart) FStartY = Y1;
    // The box, centre and handle points shift together by X2 minus the recorded origin.
    const int dx = X2 - FStartX, dy = Y2 - FStartY;
    FRect.translate(dx, dy);
    FCenterPoint += QPointF(dx, dy);
    for (QPoint& p : FPointsA) p += QPoint(dx, dy);
}

void TImgShape::MoveShapeOver(int, int) {}

void TImgShape::OffsetShape(int DX, int DY) {
    // Moves the box, centre and image handle points by the same delta so they stay aligned;
    // FCtrPoints wait for CalcControlPoints.
    FRect.translate(DX, DY);
    FCenterPoint += QPointF(DX, DY);
    for (QPoint& p : FPointsA) p += QPoint(DX, DY);
}

// Empty hooks for kinds with their own points.
void TImgShape::InitPoints(bool) {}
void TImgShape::CalcPoints(bool) {}
void TImgShape::CalcRect() {}
void TImgShape::CalcPointsRatio() {}

void TImgShape::CalcCenterPoint() {
    const double l = Left(), t = Top(), r = Right(), b = Bottom();
    // The centre is kept unrounded: sides 0 and 101 give 50.5.
    FCenterPoint = QPointF(l + (r - l) / 2.0, t + (b - t) / 2.0);
}

void TImgShape::RotateToPoint(int X, int Y) {
    const double cx = Left() + Width() / 2.0, cy = Top() + Height() / 2.0;
    // The angle comes from the point's direction as seen from the box centre.
    FAngle = 270.0f - PointAngle(X, Y, cx, cy);
}

void TImgShape::Select() {
    // Repeated calls do nothing, so the host's id list receives this id once per selection.
    if (FSelected) return;
    FSelected = true;
    if (FParent) FParent->AddSelectedId(FId);
}

void TImgShape::UnSelect() {
    if (!FSelected) return;
    FSelected = false;
    if (FParent) FParent->RemoveSelectedId(FId);
}

void TImgShape::SetControlMode(int v) {
    // Unchanged values and changes made while creating or loading do not notify the host.
    if (v == FControlMode) return;
    FControlMode = v;
    if (!FCreating && !FLoading && FParent) FParent->ShapeStateChanged();
}

void TImgShape::StartDraw(TColor BGColor) {
    if (!FBitmap) return;
    // Preview tile: the background is cleared, a frame is drawn for select-mode bit 1 (red) or bit
    // 2, and Draw(nullptr) paints the object into FBitmap.
    FBitmap->Clear(Color32(BGColor));
    const int w = FBitmap->Width(), h = FBitmap->Height();
    if (FSelectMode & 1) FBitmap->FrameRectS(0, 0, w, h, 0xFFFF0000u);
    else if (FSelectMode & 2) FBitmap->FrameRectS(0, 0, w, h, Color32(TColor(8388608)));
    Draw(nullptr);
}

} // namespace varnoti
