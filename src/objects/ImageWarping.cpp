/*
 * Implements the liquify brushes. TGenericBrush turns a position in the brush square into a weight
 * from 0 to 1, and TImgWarping bakes that weight into one stamp of 16.16 displacements per mouse
 * button whenever the brush changes. On each move, ApplyStamp scales the chosen stamp by the push:
 * the pointer travel for warp, and one for the other tools. It composes the result with the
 * picture-sized Remapper field inside the brush rectangle, merges it back, and remaps the
 * unchanged Src copy into Dst there. MouseDown sets the LastPos and LastDelta that the first warp
 * push is measured from. ApplyStamp does nothing while the stamp is empty.
 */
#include "objects/ImageWarping.h"

#include "base/Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace varnoti {

namespace {

// NaN is caught first because std::clamp would pass a NaN through unchanged.
float Limited(float V, float Lo, float Hi) { return std::isnan(V) ? 0.0f : std::clamp(V, Lo, Hi); }

constexpr double kZoomAmount = 0.8;
constexpr double kTwirlAmount = 0.2;
// sin(angle * 4) gives four positive lobes per turn, which become the petals.
constexpr double kFlowerAmount = 4.0;

// The 64-bit value is pinned to the int32 range instead of wrapping in the narrowing cast.
int32_t Saturated(int64_t V) {
    return static_cast<int32_t>(std::clamp<int64_t>(V, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

void TGenericBrush::SetPressure(float V) { FPressure = Limited(V, 0.0f, 1.0f); }
void TGenericBrush::SetPinch(float V) { FPinch = Limited(V, -1.0f, 1.0f); }
void TGenericBrush::SetFeather(float V) { FFeather = Limited(V, 0.0f, 1.0f); }

// The profile is (1 - r^f)^(1/f), where r is the distance from the centre. With pinch 0, f is 1
// and the weight falls linearly: 0.5 at r = 0.5, before feather and pressure.
float TGenericBrush::Weight(float X, float Y) const {
    const double r = std::hypot(static_cast<double>(X), static_cast<double>(Y));
    double pinch;
    // This also catches a NaN r, because both comparisons are false. Points on or outside the unit
    // circle weigh 0.
    if (!(r > -1.0 && r < 1.0)) pinch = 0.0;
    else if (FPinch == 1.0f) pinch = 1.0;
    else if (FPinch == -1.0f) pinch = Round(r * 65536.0) == 0 ? 1.0 : 0.0;
    else {
        // Pinch 0.5 gives f = 2 and a dome, sqrt(1 - r²), which is about 0.866 at r = 0.5.
        // Negative pinch gives f below 1, a sharper peak.
        const double f = FPinch > 0 ? 1.0 / (1.0 - FPinch) : FPinch + 1.0;
        pinch = std::pow(std::fabs(1.0 - std::fabs(std::pow(r, f))), 1.0 / f);
    }
    // With UpdateBrush's feather of 0.12, the weight is full up to r = 0.88 and then falls
    // linearly. At r = 0.94 the factor is 0.06 / 0.12 = 0.5.
    const double feather = FFeather > 0 ? std::clamp((1.0 - r) / FFeather, 0.0, 1.0) : 1.0;
    const double w = pinch * feather * FPressure;
    return static_cast<float>(std::isnan(w) ? 0.0 : std::clamp(w, 0.0, 1.0));
}

TImgWarping::TImgWarping(const TBitmap32& SrcBitmap, TBrushTool ABrushTool, TBitmap32& ADst)
    : Src(SrcBitmap), Dst(&ADst), BrushTool(ABrushTool) {
    // The copy is sampled, not blended: each rendered pixel replaces the old.
    Src.SetDrawMode(dmOpaque);
    // Full master alpha means the remapped pixels are written at full strength.
    Src.SetMasterAlpha(255);
    // Linear resampling interpolates the fractional source positions the field produces.
    Src.SetResampler(rkLinear);
    // The field shares the source's size, so field and picture coordinates coincide.
    Remapper.SetSize(Src.Width(), Src.Height());
}

void TImgWarping::UpdateBrush(int BrushSize, int Pressure) {
    // Pressure is a percentage: 50 gives 0.5, and out-of-range values are clamped by SetPressure.
    GenericBrush.SetPressure(static_cast<float>(Pressure) / 100.0f);
    // Pinch and feather are fixed here, replacing any earlier values. The stamps are built last
    // because they read both the brush profile and TempMap's size.
    GenericBrush.SetPinch(0.0f);
    GenericBrush.SetFeather(0.12f);
    // A size of 0 leaves empty maps, and the stamp loops then do nothing.
    const int size = std::clamp(BrushSize, 0, MaxBrushSize);
    for (TVectorMap& m : CurrentBrush) m.SetSize(size, size);
    TempMap.SetSize(size, size);
    BuildStamps();
}

// Both button stamps are built. A warp stamp holds the bare weight, which ApplyStamp multiplies by
// the push. The other tools store a pixel offset: the target point after moving the cell's polar
// coordinates, minus the cell, times the weight.
void TImgWarping::BuildStamps() {
    const int w = TempMap.Width(), h = TempMap.Height();
    // A brush of one cell has no extent to scale by: its position is the centre.
    auto norm = [](int i, int n) { return n > 1 ? 2.0 * i / (n - 1) - 1.0 : 0.0; };
    // The loop relies on btmLeft = 0 and btmRight = 1 to index CurrentBrush.
    for (int mode = btmLeft; mode <= btmRight; ++mode) {
        TVectorMap& m = CurrentBrush[static_cast<size_t>(mode)];
        for (int row = 0; row < h; ++row) {
            const double y = norm(row, h);
            for (int col = 0; col < w; ++col) {
                const double x = norm(col, w);
                const double wt = GenericBrush.Weight(static_cast<float>(x), static_cast<float>(y));
                if (BrushTool == btWarp) {
                    const int32_t f = ToFixed(wt);
                    m.Vector(col, row) = {f, f};
                    continue;
                }
                double radius = std::hypot(x, y);
                double angle = std::atan2(y, x);
                const bool left = mode == btmLeft;
                switch (BrushTool) {
                case btZoom: {
                    // The step d is 0.1 at the rim and 0.02 at the centre. The left button pulls
                    // the radius in and the right button pushes it out.
                    const double d = (1.0 - (1.0 - radius) * kZoomAmount) * 0.1;
                    radius = left ? radius - d : radius + d;
                    break;
                }
                // Twirl turns by 0.2 radians, in opposite directions for the two buttons.
                case btTwirl: angle = left ? angle + kTwirlAmount : angle - kTwirlAmount; break;
                case btFlower: {
                    const double s = std::sin(angle * kFlowerAmount);
                    // With the right button, the negative lobes give radius 0 instead of reflected
                    // petals.
                    radius = left ? radius * s : radius * std::max(0.0, s);
                    break;
                }
                default: break;
                }
                // Take a zoom right-button cell at col 75 of w = 101: x = 0.5, d = 0.06, new
                // radius 0.56, target column 78, so dx = 3 × wt. Cells on the rim weigh 0 and
                // never move.
                const double dx = ((w - 1) * (radius * std::cos(angle) + 1.0) / 2.0 - col) * wt;
                const double dy = ((h - 1) * (radius * std::sin(angle) + 1.0) / 2.0 - row) * wt;
                m.Vector(col, row) = {ToFixed(dx), ToFixed(dy)};
            }
        }
    }
}

// Left wins when both buttons are held. Returning false makes the caller drop the event.
bool TImgWarping::TakeButton(TShiftState Shift) {
    if (Shift & ssLeft) BrushMode = btmLeft;
    else if (Shift & ssRight) BrushMode = btmRight;
    else return false;
    return true;
}

QRect TImgWarping::BrushRectAt(int X, int Y) const {
    const int w = TempMap.Width(), h = TempMap.Height();
    // Near the picture's edges the rectangle shrinks, or becomes empty outside the picture.
    return QRect(X - Div(w, 2), Y - Div(h, 2), w, h).intersected(Src.BoundsRect());
}

void TImgWarping::MouseDown(TShiftState Shift, int X, int Y) {
    if (!TakeButton(Shift)) return;
    const int w = TempMap.Width(), h = TempMap.Height();
    // LastPos keeps the brush's top-left corner, the same convention ApplyStamp uses, so the first
    // warp push is measured from the press.
    LastPos = QPoint(X - Div(w, 2), Y - Div(h, 2));
    // Clearing LastDelta stops a new stroke from inheriting the previous stroke's push.
    LastDelta = {};
    // Uniting with the still-empty rectangle of a first event yields just the press area.
    SampleClipRect = SampleClipRect.united(QRect(LastPos, QSize(w, h)).intersected(Src.BoundsRect()));
}

void TImgWarping::MouseMove(TShiftState Shift, int X, int Y) {
    if (!TakeButton(Shift)) return;
    // Only moves deform; pressing alone changes no pixels.
    ApplyStamp(X, Y);
}

void TImgWarping::ApplyStamp(int X, int Y) {
    const int w = TempMap.Width(), h = TempMap.Height();
    const int bx = X - Div(w, 2), by = Y - Div(h, 2);
    // Non-warp tools use a multiplier of one, so their stamp offsets apply as built.
    int32_t dx = FixedOne, dy = FixedOne;
    if (BrushTool == btWarp) {
        // Half of the travel since the last event plus half of the last push:
        // the push follows the pointer smoothly. 64-bit products, never a
        // shift of a negative number.
        const int64_t tx = (static_cast<int64_t>(LastPos.x()) - bx) * FixedOne + LastDelta.X;
        const int64_t ty = (static_cast<int64_t>(LastPos.y()) - by) * FixedOne + LastDelta.Y;
        // Suppose each event moves the pointer 10 px right. The first push is -5 px, then -7.5 px,
        // and it settles at -10 px, pointing back along the travel so pixels sample from where the
        // pointer came from.
        dx = Saturated(Round64(static_cast<double>(tx) * 0.5));
        dy = Saturated(Round64(static_cast<double>(ty) * 0.5));
        LastDelta = {dx, dy};
    }
    const TVectorMap& stamp = CurrentBrush[static_cast<size_t>(BrushMode)];
    const QRect field = Remapper.BoundsRect();
    const QRect area = QRect(bx, by, w, h).intersected(field);
    // The field is remapped only when the clipped area and the stamp both hold cells.
    if (!area.isEmpty() && !stamp.Empty()) {
        TempMap.Clear();
        // Positions up to 32767 fit 16.16; beyond that the field is read in floats.
        const bool fixedFits = field.width() <= 32767 && field.height() <= 32767;
        for (int py = area.top(); py <= area.bottom(); ++py) {
            const int row = py - by;
            for (int px = area.left(); px <= area.right(); ++px) {
                const int col = px - bx;
                // area lies inside the brush rectangle, so col and row stay within the stamp.
                const TFixedVector c = stamp.Vector(col, row);
                const TFixedVector v{FixedMul(c.X, dx), FixedMul(c.Y, dy)};
                TFixedVector s;
                if (fixedFits) {
                    // s is what Remapper returns for the pushed position. The stored vector is s
                    // plus the push, so each event builds on the field's earlier content.
                    s = Remapper.FixedVectorX(Saturated(int64_t{px} * FixedOne + v.X),
                                              Saturated(int64_t{py} * FixedOne + v.Y));
                } else {
                    const QPointF f = Remapper.FloatVectorF(px + FromFixed(v.X), py + FromFixed(v.Y));
                    s = {ToFixed(f.x()), ToFixed(f.y())};
                }
                TempMap.Vector(col, row) = {Saturated(int64_t{s.X} + v.X), Saturated(int64_t{s.Y} + v.Y)};
            }
        }
        // Only the covered sub-rectangle of TempMap is merged, and only that area of Dst is
        // re-rendered.
        Remapper.Merge(area.x(), area.y(), TempMap, QRect(area.x() - bx, area.y() - by, area.width(), area.height()));
        Remap(*Dst, Src, Remapper, area);
    }
    // DstClip is set even when empty, so DstRect reports an empty rectangle after a move outside
    // the picture.
    DstClip = area;
    if (!area.isEmpty()) SampleClipRect = SampleClipRect.united(area);
    // LastPos advances even when nothing was drawn, so the next warp push measures from here.
    LastPos = QPoint(bx, by);
}

} // namespace varnoti
