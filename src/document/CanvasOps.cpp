// Canvas operations of the document: resampling, canvas size and margins,
// crop, quarter turns and flips, free rotation, skew, the four-corner
// transform and flattening objects into the picture. Each replaces the
// background whole (FSrcBmpChanged), so the next undo state stores it whole.

#include "document/CanvasOps.h"

#include "base/Numbers.h"
#include "document/EffectJob.h"
#include "document/ImageDraw.h"
#include "document/PixelWork.h"
#include "document/ProjectFile.h"
#include "effects/CanvasKernels.h"
#include "effects/Filters.h"
#include "effects/Parallel.h"
#include "gfx/Transforms.h"
#include "objects/ImageSelection.h"
#include "objects/ShapeKinds.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace varnoti {

namespace {

constexpr TColor32 kTransparentWhite = 0x00FFFFFFu;
// Floating-point noise of the matrices (cos 90° is 6e-17, not 0) must not
// make a picture one pixel larger.
constexpr double kBoundsSnap = 1e-6;

// The new background keeps the draw settings of the one it replaces.
void ReplacePicture(TBitmap32& Old, TBitmap32&& New) {
    New.SetDrawMode(Old.DrawMode());
    New.SetCombineMode(Old.CombineMode());
    New.SetMasterAlpha(Old.MasterAlpha());
    New.SetOuterColor(Old.OuterColor());
    Old = std::move(New);
}

// New becomes the document's background: the composed view follows it and
// the document counts as changed.
void SetBackground(TImageDraw& D, TBitmap32&& New) {
    ReplacePicture(D.FSrcBmp, std::move(New));
    D.FSrcBmpChanged = true;
    D.InitBitmap();
    D.SetChanged(true);
}

// The end of a rotation, skew or four-corner transform: the new background,
// shown at once and reported.
void FinishTransform(TImageDraw& D, TBitmap32&& New) {
    SetBackground(D, std::move(New));
    D.Draw();
    if (D.OnProcessingDone) D.OnProcessingDone(&D, pmTransform, false);
}

// Src transformed by T into Dst, bands of rows in parallel (each band
// writes only its own rows). Samples outside Src are transparent.
void TransformInto(TBitmap32& Dst, const TBitmap32& Src, const TTransformation& T) {
    TBitmap32 s;
    s.SharePixelsOf(Src);
    s.SetResampler(rkDraft);
    s.SetDrawMode(dmOpaque);
    Dst.MakeUnique();
    ParallelFor(Dst.Height(), int64_t(Dst.Width()) * 24, [&](int y0, int y1) {
        Transform(Dst, s, T, QRect(0, y0, Dst.Width(), y1 - y0));
    });
}

// Src turned, sheared or scaled by the affine T over its whole area into a
// new Size picture of transparent white: the bytes TransformInto gives, by
// the row-span kernel.
TBitmap32 AffineOnto(QSize Size, const TBitmap32& Src, const TAffineTransformation& T) {
    TMatrix3 inv;
    if (T.Matrix().Inverse(inv)) {
        TBitmap32 out = AffineResampled(Src, inv, Size, kTransparentWhite);
        if (!out.Empty()) return out;
    }
    TBitmap32 out(Size.width(), Size.height(), kTransparentWhite);
    TransformInto(out, Src, T);
    return out;
}

} // namespace

bool CanvasSizeAllowed(int64_t W, int64_t H) {
    return W >= 1 && H >= 1 && W <= MaxCanvasSide && H <= MaxCanvasSide && W * H <= MaxCanvasPixels;
}

TCanvasExtension ExtendedCanvas(int Width, int Height, int iLeft, int iRight, int iTop, int iBottom) {
    TCanvasExtension e;
    e.Left = std::max(iLeft, 1 - Width);
    e.Top = std::max(iTop, 1 - Height);
    e.Right = iRight;
    e.Bottom = iBottom;
    // 64-bit sums: margins from a dialog or a drag may be anything.
    const int64_t dw = std::max<int64_t>(int64_t(e.Left) + iRight, 1 - int64_t(Width));
    const int64_t dh = std::max<int64_t>(int64_t(e.Top) + iBottom, 1 - int64_t(Height));
    const int64_t w = Width + dw, h = Height + dh;
    e.Size = QSize(static_cast<int>(std::min<int64_t>(w, INT32_MAX)), static_cast<int>(std::min<int64_t>(h, INT32_MAX)));
    return e;
}

QPoint CentredOffset(int OldW, int OldH, int NewW, int NewH) {
    return QPoint(Div(NewW - OldW, 2), Div(NewH - OldH, 2));
}

QRect OutwardRect(double Left, double Top, double Right, double Bottom) {
    const auto lo = [](double v) { return std::floor(v + kBoundsSnap); };
    const auto hi = [](double v) { return std::ceil(v - kBoundsSnap); };
    const double l = lo(Left), t = lo(Top), r = hi(Right), b = hi(Bottom);
    constexpr double lim = 1e9;
    if (!(std::fabs(l) < lim && std::fabs(t) < lim && std::fabs(r) < lim && std::fabs(b) < lim)) return QRect();
    const int il = static_cast<int>(l), it = static_cast<int>(t);
    const int64_t w = static_cast<int64_t>(r) - il, h = static_cast<int64_t>(b) - it;
    if (w > INT32_MAX / 2 || h > INT32_MAX / 2) return QRect();
    return QRect(il, it, static_cast<int>(w), static_cast<int>(h));
}

bool CornersUnfolded(const double X[4], const double Y[4]) {
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(X[i]) || !std::isfinite(Y[i])) return false;
    int sign = 0;
    double area = 0;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4, k = (i + 2) % 4;
        const double cross = (X[j] - X[i]) * (Y[k] - Y[j]) - (Y[j] - Y[i]) * (X[k] - X[j]);
        area += X[i] * Y[j] - X[j] * Y[i];
        if (cross == 0) continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign == 0) sign = s;
        else if (s != sign) return false;
    }
    return sign != 0 && std::fabs(area) > 1e-9;
}

bool CropRemovedMuch(int64_t NewArea, int64_t OriArea) {
    return OriArea > 2560000 && NewArea < OriArea / 2;
}

// ---------------------------------------------------------------- size

bool ResizeImage(TImageDraw& D, int W, int H) {
    if (W == D.FSrcBmp.Width() && H == D.FSrcBmp.Height()) return false;
    if (!CanvasSizeAllowed(W, H)) return false;
    TBitmap32 out;
    const TBitmap32 src = D.FSrcBmp;
    RunPixelWork([&] {
        // Halving both sides is a fixed 2 x 2 average: one pass in integers.
        if (IsExactHalf(src, W, H)) out = HalvedBox(src);
        else StretchBitmap(src, out, W, H);
    });
    if (out.Width() != W || out.Height() != H) return false;
    SetBackground(D, std::move(out));
    return true;
}

bool ResizeCanvas(TImageDraw& D, int W, int H) {
    if (W == D.FBitmap->Width() && H == D.FBitmap->Height()) return false;
    if (!CanvasSizeAllowed(W, H)) return false;
    const TColor32 bg = D.FCanvasTransparent ? kTransparentWhite : D.FCanvasColor;
    const QPoint at = CentredOffset(D.FSrcBmp.Width(), D.FSrcBmp.Height(), W, H);
    const TBitmap32 src = D.FSrcBmp;
    TBitmap32 placed;
    RunPixelWork([&] { placed = PlacedOnCanvas(src, QSize(W, H), at, bg); });
    SetBackground(D, std::move(placed));
    return true;
}

bool ExtendCanvas(TImageDraw& D, int iLeft, int iRight, int iTop, int iBottom) {
    if (iLeft == 0 && iRight == 0 && iTop == 0 && iBottom == 0) return false;
    const TCanvasExtension e = ExtendedCanvas(D.FSrcBmp.Width(), D.FSrcBmp.Height(), iLeft, iRight, iTop, iBottom);
    if (!CanvasSizeAllowed(e.Size.width(), e.Size.height())) return false;
    const TColor32 bg = D.FCanvasTransparent ? kTransparentWhite : D.FCanvasColor;
    const TBitmap32 src = D.FSrcBmp;
    TBitmap32 placed;
    RunPixelWork([&] { placed = PlacedOnCanvas(src, e.Size, QPoint(e.Left, e.Top), bg); });
    SetBackground(D, std::move(placed));
    return true;
}

// ---------------------------------------------------------------- crop

namespace {
QRect CropRectOf(const TImageDraw& D) {
    if (D.CropExists()) return D.ShapeAt(D.FDT->ItemCount() - 1)->SRect().normalized();
    if (const TImgSelection* s = D.Selection()) return s->Region().BoundingRect();
    return QRect();
}
} // namespace

bool CropEnabled(const TImageDraw& D) {
    return CropRectOf(D).intersects(D.FSrcBmp.BoundsRect());
}

bool Crop(TImageDraw& D) {
    const QRect r = CropRectOf(D).intersected(D.FSrcBmp.BoundsRect());
    if (r.isEmpty()) return false;
    ReplacePicture(D.FSrcBmp, CutOut(D.FSrcBmp, r));
    D.FSrcBmpChanged = true;
    D.ResetShapeLocation(-r.x(), -r.y());
    D.InitBitmap();
    D.SetChanged(true);
    const bool much = CropRemovedMuch(int64_t(r.width()) * r.height(), int64_t(OriginalPictureSize(D).width()) * OriginalPictureSize(D).height());
    if (D.OnProcessingDone) D.OnProcessingDone(&D, pmCrop, much);
    return true;
}

// ---------------------------------------------------------------- turns

void Rotate(TImageDraw& D, int Mode) {
    if (Mode == 0 || Mode == 1) {
        const TBitmap32 src = D.FSrcBmp;
        TBitmap32 turned;
        RunPixelWork([&] { turned = QuarterTurned(src, Mode == 1); });
        ReplacePicture(D.FSrcBmp, std::move(turned));
    } else {
        D.FSrcBmp.Rotate180();
    }
    D.FSrcBmpChanged = true;
    D.InitBitmap();
    D.SetChanged(true);
    if (D.OnProcessingDone) D.OnProcessingDone(&D, pmTransform, false);
}

void Flip(TImageDraw& D, int Mode) {
    if (Mode == 0) D.FSrcBmp.FlipHorz();
    else D.FSrcBmp.FlipVert();
    D.FSrcBmpChanged = true;
    D.InitBitmap();
    D.SetChanged(true);
}

namespace {

// The picture an interactive operation starts from: the dialog's snapshot,
// or (outside a dialog) the picture itself.
TBitmap32 StartPicture(const TImageDraw& D) {
    TBitmap32 b;
    b.SharePixelsOf(D.FSrcBmp_T.Empty() ? D.FSrcBmp : D.FSrcBmp_T);
    return b;
}

} // namespace

bool EffectDoRotate(TImageDraw& D, float RatateAngle) {
    if (!std::isfinite(RatateAngle)) return false;
    // Whole turns change nothing; a huge angle keeps its precision this way.
    const double a = std::fmod(static_cast<double>(RatateAngle), 360.0);
    const TBitmap32 src = StartPicture(D);
    if (src.Empty()) return false;
    const double cx = src.Width() / 2.0, cy = src.Height() / 2.0;
    TAffineTransformation t;
    t.SrcRect = QRectF(0, 0, src.Width(), src.Height());
    t.Translate(-cx, -cy);
    t.Rotate(a);
    t.Translate(cx, cy);
    const QRectF b = t.GetTransformedBounds();
    const QRect r = OutwardRect(b.left(), b.top(), b.right(), b.bottom());
    if (r.isEmpty() || !CanvasSizeAllowed(r.width(), r.height())) return false;
    t.Translate(r.width() / 2.0 - cx, r.height() / 2.0 - cy);
    TBitmap32 out;
    RunPixelWork([&] { out = AffineOnto(r.size(), src, t); });
    FinishTransform(D, std::move(out));
    return true;
}

bool EffectDoSkew(TImageDraw& D, int SkewX, int SkewY) {
    const TBitmap32 src = StartPicture(D);
    if (src.Empty()) return false;
    TAffineTransformation t;
    t.SrcRect = QRectF(0, 0, src.Width(), src.Height());
    t.Skew(SkewX / 100.0, SkewY / 100.0);
    const QRectF b = t.GetTransformedBounds();
    const QRect r = OutwardRect(b.left(), b.top(), b.right(), b.bottom());
    if (r.isNull()) return false;
    // A shear upwards (negative vertical factor) moves the top above 0 just
    // as a leftward one moves the left: both are brought back into view.
    if (r.left() < 0 || r.top() < 0) t.Translate(r.left() < 0 ? -r.left() : 0, r.top() < 0 ? -r.top() : 0);
    const int w = std::max(r.width(), 1), h = std::max(r.height(), 1);
    if (!CanvasSizeAllowed(w, h)) return false;
    TBitmap32 out;
    RunPixelWork([&] { out = AffineOnto(QSize(w, h), src, t); });
    FinishTransform(D, std::move(out));
    return true;
}

namespace {

// A four-corner transform worked out before any pixel is touched, so that
// refusals are known at once and the pixel work can run anywhere.
struct TTransformPlan {
    TProjectiveTransformation Corners;
    int W = 0, H = 0;
    bool Scaled = false;
    TAffineTransformation Scale;
    int W2 = 0, H2 = 0;
};

std::optional<TTransformPlan> PlanTransform(int SrcW, int SrcH, const double Xs[4], const double Ys[4], int ScaleX,
                                            int ScaleY) {
    if (!CornersUnfolded(Xs, Ys)) return std::nullopt;
    TTransformPlan plan;
    TProjectiveTransformation& p = plan.Corners;
    p.SrcRect = QRectF(0, 0, SrcW, SrcH);
    for (int i = 0; i < 4; ++i) p.Corners[i] = QPointF(Xs[i], Ys[i]);
    const QRect r = OutwardRect(*std::min_element(Xs, Xs + 4), *std::min_element(Ys, Ys + 4),
                                *std::max_element(Xs, Xs + 4), *std::max_element(Ys, Ys + 4));
    if (r.isNull()) return std::nullopt;
    int64_t nw = std::max(r.width(), 1), nh = std::max(r.height(), 1);
    // The margin before the shape is kept.
    if (Xs[0] > 0 && Xs[3] > 0) nw += std::min(Round(Xs[0]), Round(Xs[3]));
    if (Ys[0] > 0 && Ys[1] > 0) nh += std::min(Round(Ys[0]), Round(Ys[1]));
    // Corners moved out to the left or the top are brought back into view
    // rather than cut off.
    const QPointF shift(r.left() < 0 ? -r.left() : 0, r.top() < 0 ? -r.top() : 0);
    for (auto& c : p.Corners) c += shift;
    if (!CanvasSizeAllowed(nw, nh)) return std::nullopt;
    plan.W = static_cast<int>(nw);
    plan.H = static_cast<int>(nh);
    if (ScaleX != 100 || ScaleY != 100) {
        const double sx = ScaleX / 100.0, sy = ScaleY / 100.0;
        const QRect sr = OutwardRect(0, 0, nw * sx, nh * sy);
        const int64_t w2 = std::max(sr.width(), 1), h2 = std::max(sr.height(), 1);
        if (sr.isNull() || !CanvasSizeAllowed(w2, h2)) return std::nullopt;
        plan.Scaled = true;
        plan.Scale.SrcRect = QRectF(0, 0, nw, nh);
        plan.Scale.Scale(sx, sy);
        plan.W2 = static_cast<int>(w2);
        plan.H2 = static_cast<int>(h2);
    }
    return plan;
}

// The pixels of a plan (any thread).
TBitmap32 RunTransformPlan(const TBitmap32& Src, const TTransformPlan& Plan) {
    TBitmap32 out(Plan.W, Plan.H, kTransparentWhite);
    TransformInto(out, Src, Plan.Corners);
    if (!Plan.Scaled) return out;
    TBitmap32 scaled(Plan.W2, Plan.H2, kTransparentWhite);
    TransformInto(scaled, out, Plan.Scale);
    return scaled;
}

} // namespace

bool EffectDoTransform(TImageDraw& D, float X0, float Y0, float X1, float Y1, float X2, float Y2, float X3, float Y3,
                                   int ScaleX, int ScaleY) {
    if (ScaleX <= 0 || ScaleY <= 0) return false;
    const TBitmap32 src = StartPicture(D);
    if (src.Empty()) return false;
    const double w = src.Width(), h = src.Height();
    const double xs[4] = {X0 * w, X1 * w, X2 * w, X3 * w};
    const double ys[4] = {Y0 * h, Y1 * h, Y2 * h, Y3 * h};
    const std::optional<TTransformPlan> plan = PlanTransform(src.Width(), src.Height(), xs, ys, ScaleX, ScaleY);
    if (!plan) return false;
    if (TEffectJobCapture* capture = TEffectJobCapture::Current(); capture && D.FEffectRunning) {
        // A dialog's preview: the pixels are made elsewhere and put in
        // place while the dialog's run still lasts.
        TEffectJob job;
        job.Pixels = src;
        job.Compute = [plan = *plan](TEffectJob& J) { J.Pixels = RunTransformPlan(J.Pixels, plan); };
        job.Place = [](TImageDraw& Doc, const TEffectJob& J) {
            if (!Doc.FEffectRunning) return false;
            TBitmap32 out = J.Pixels;
            FinishTransform(Doc, std::move(out));
            return true;
        };
        capture->Record(std::move(job));
        return true;
    }
    TBitmap32 out;
    RunPixelWork([&] { out = RunTransformPlan(src, *plan); });
    FinishTransform(D, std::move(out));
    return true;
}

// ---------------------------------------------------------------- flatten

void Flatten(TImageDraw& D, bool bAll) {
    TRow ids;
    for (int i = 0; i < D.FDT->ItemCount(); ++i) {
        TImgShape* s = D.ShapeAt(i);
        if (!s || s->Hided() || !IsComposed(*s)) continue;
        if (!bAll && !s->Selected()) continue;
        // The composing order of one object: its effect images, then itself.
        s->BuildEdgingBitmap();
        s->BuildShadow();
        s->DrawShadowReflection(&D.FSrcBmp);
        s->DrawReflection(&D.FSrcBmp);
        s->DrawShadow(&D.FSrcBmp);
        s->Draw(&D.FSrcBmp);
        ids.AddItem(QString::number(s->Id()));
    }
    if (ids.ItemCount() == 0) return;
    D.DeleteShapes(&ids);
    D.FSrcBmpChanged = true;
    D.SetChanged(true);
}

} // namespace varnoti
