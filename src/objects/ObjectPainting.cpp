// The common paint recipe of the closed objects, gradient stops, the texture
// table and the cached effect images (shadow, reflection, edging band).

#include "objects/ObjectPainting.h"
#include "objects/PaintClip.h"

#include "base/Numbers.h"
#include "effects/Filters.h"
#include "gfx/Hatch.h"
#include "objects/ImageShape.h"
#include "tables/KrDataTable.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <memory>

namespace varnoti {

// ---------------------------------------------------------------- gradient stops

void BuildGradientStops(const QString& Colors, const QString& Opacities, const QString& Positions, int Opacity,
                        std::vector<TColor32>& OutColors, std::vector<float>& OutPositions, TColor ForeColor,
                        TColor BackColor) {
    // Both outputs are cleared first, so every early return leaves them empty.
    OutColors.clear();
    OutPositions.clear();
    // Each list is '/'-separated. An empty Colors string yields no stops at all.
    const QStringList cols = Colors.isEmpty() ? QStringList() : Colors.split(u'/');
    const QStringList ops = Opacities.isEmpty() ? QStringList() : Opacities.split(u'/');
    const QStringList pos = Positions.isEmpty() ? QStringList() : Positions.split(u'/');
    // The number of colours sets the stop count. Surplus opacities or positions are ignored, and
    // missing ones take defaults.
    const int n = static_cast<int>(cols.size());
    if (n == 0) return;
    const QString firstPos = pos.isEmpty() ? QString() : pos.first();
    // The last position counts only when there are at least as many positions as colours.
    const QString lastPos = pos.size() < cols.size() ? QString() : pos.at(n - 1);
    // A stop at 0 and a stop at 1 are added unless the first position is the exact text "0" and
    // the last the exact text "1"; for example, "0.0" still gets a lead stop. Colors "255/0" with
    // Positions "0.2/0.8" give four stops: a copy of the first colour at 0, then 0.2, 0.8, and a
    // copy of the last colour at 1.
    const int lead = firstPos == QLatin1String("0") ? 0 : 1;
    const int tail = lastPos == QLatin1String("1") ? 0 : 1;
    const size_t total = static_cast<size_t>(n + lead + tail);
    OutColors.assign(total, 0);
    OutPositions.assign(total, 0.0f);
    // Object opacity scales every stop's alpha. A stop at 50% with Opacity 128 gets 127.5 × 128 /
    // 255, which is 64.
    const double op = std::clamp(Opacity, 0, 255) / 255.0;
    for (int i = 0; i < n; ++i) {
        const QString c = cols.at(i).trimmed();
        TColor tc = 0;
        // The words ForeColor and BackColor take the arguments. Anything else is read as a decimal
        // integer, and text that does not parse gives colour 0.
        if (c == QLatin1String("ForeColor")) {
            tc = ForeColor;
        } else if (c == QLatin1String("BackColor")) {
            tc = BackColor;
        } else {
            bool ok = false;
            const qlonglong v = c.toLongLong(&ok);
            // The cast through uint32_t keeps the low 32 bits of the parsed value.
            tc = ok ? static_cast<TColor>(static_cast<uint32_t>(v)) : 0;
        }
        // A missing or unparsable opacity counts as 100%.
        double percent = 100.0;
        if (i < ops.size()) {
            bool ok = false;
            const double v = ops.at(i).trimmed().toDouble(&ok);
            if (ok && std::isfinite(v)) percent = v;
        }
        const int alpha = std::clamp(Round(percent * 255.0 / 100.0 * op), 0, 255);
        // Default positions are spread evenly: three colours give 0, 0.5 and 1, and a single
        // colour gives 0.
        double p = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
        if (i < pos.size()) {
            bool ok = false;
            const double v = pos.at(i).trimmed().toDouble(&ok);
            if (ok && std::isfinite(v)) p = std::clamp(v, 0.0, 1.0);
        }
        OutColors[static_cast<size_t>(lead + i)] = Color32(tc, static_cast<uint8_t>(alpha));
        OutPositions[static_cast<size_t>(lead + i)] = static_cast<float>(p);
    }
    if (lead) {
        // The lead stop copies the first real stop's colour, which sits at index 1.
        OutColors[0] = OutColors[1];
        OutPositions[0] = 0.0f;
    }
    if (tail) {
        // The tail stop copies the last real stop's colour.
        OutColors[total - 1] = OutColors[total - 2];
        OutPositions[total - 1] = 1.0f;
    }
}

std::vector<TGradientStop32> BuildGradientStops(const QString& Colors, const QString& Opacities,
                                                const QString& Positions, int Opacity, TColor ForeColor,
                                                TColor BackColor) {
    std::vector<TColor32> c;
    std::vector<float> p;
    BuildGradientStops(Colors, Opacities, Positions, Opacity, c, p, ForeColor, BackColor);
    std::vector<TGradientStop32> out(c.size());
    for (size_t i = 0; i < c.size(); ++i) out[i] = TGradientStop32{p[i], c[i]};
    return out;
}

// ---------------------------------------------------------------- textures

namespace {
// A texture's payload hangs off its table row as IData; TextureBitmap casts it back to this type.
struct TTextureData {
    // The bytes stay in the payload because the decoder reads them through a QBuffer.
    QByteArray Bytes;  // the file as read
    TBitmap32 Picture; // decoded once
};
} // namespace

// One table serves the whole program. It is filled lazily by TextureIndex, and nothing here
// removes entries.
TDataTable& TextureTable() {
    static TDataTable table;
    return table;
}

// Looks up an exact file name in cell 0 of each row. On a miss it loads, decodes and appends the
// texture. Every failure returns -1 and caches nothing, so the file is checked again on the next
// call.
int TextureIndex(const QString& FileName) {
    TDataTable& t = TextureTable();
    for (int i = 0; i < t.ItemCount(); ++i) {
        TRow* r = t.Items(i);
        if (r->ItemCount() > 0 && r->Items(0)->Text() == FileName) return i;
    }
    // An empty name or a path that is not a regular file stops here, before anything is read.
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile()) return -1;
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    auto data = std::make_shared<TTextureData>();
    data->Bytes = f.readAll();
    QBuffer buf(&data->Bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    const QImage img = reader.read();
    // On a failed decode, the payload is freed when data goes out of scope.
    if (img.isNull() || img.width() <= 0 || img.height() <= 0) return -1;
    data->Picture = TBitmap32::FromImage(img);
    auto row = std::make_unique<TRow>();
    // The row gets six empty text cells, with the file name in the first, which is the cell the
    // search above compares.
    for (int i = 0; i < 6; ++i) row->AddItem(QString());
    row->Items(0)->SetText(FileName);
    // TextureBitmap static_casts this pointer, so every IData in this table must be a
    // TTextureData.
    row->SetIData(data);
    // The table takes ownership of the released row.
    t.AddItem(row.release(), false);
    return t.ItemCount() - 1;
}

const TBitmap32* TextureBitmap(int Index) {
    TDataTable& t = TextureTable();
    // An out-of-range index, including the -1 failure value, gives nullptr.
    if (Index < 0 || Index >= t.ItemCount()) return nullptr;
    const auto& d = t.Items(Index)->IData();
    return d ? &static_cast<const TTextureData*>(d.get())->Picture : nullptr;
}

int HatchStyleOf(int GradientHatchMode) {
    // Modes 0..9 pass through unchanged, while 10 and above move up by 8; for example, 10 becomes
    // 18.
    return GradientHatchMode < 10 ? GradientHatchMode : GradientHatchMode + 8;
}

// Grows the box by 10 px per side until the top-left corner lies inside the ellipse centred on
// Center with half-axes w/2 and h/2. For a 100×100 box at the origin centred on (50, 50), the test
// gives 2, then 1.39, then 1.02, and finally 0.98 at 160×160, so the result is (-30, -30, 160,
// 160).
QRectF RadialGradientRect(const QRect& Box, const QPointF& Center) {
    QRectF r(Box);
    const double x = Box.x(), y = Box.y();
    // Bounded: each step grows the ellipse by 20 pixels in both directions.
    for (int step = 0; step < 100000; ++step) {
        const double w = r.width(), h = r.height();
        if (w > 0 && h > 0) {
            const double e = (x - Center.x()) * (x - Center.x()) / (w * w / 4) +
                             (y - Center.y()) * (y - Center.y()) / (h * h / 4);
            if (e <= 1) break;
        }
        r.adjust(-10, -10, 10, 10);
    }
    return r;
}

// ---------------------------------------------------------------- paint recipe

QTransform TImgShape::PaintTransform(bool Antialias) const {
    QTransform t;
    // Pixel centres lie on integer coordinates: a 1-pixel pen along x = left
    // covers column left exactly. The aliased rasterizer already takes a
    // pixel when its centre passes the left edge, so only smooth painting
    // needs the half-pixel shift.
    if (Antialias) t.translate(0.5, 0.5);
    // Rotates by -FAngle degrees about FCenterPoint by moving the centre to the origin, rotating,
    // and moving it back.
    if (FAngle != 0) {
        t.translate(FCenterPoint.x(), FCenterPoint.y());
        t.rotate(-FAngle);
        t.translate(-FCenterPoint.x(), -FCenterPoint.y());
    }
    return t;
}

void TImgShape::UpdateGradientStops() {
    // Stops are rebuilt only when the shape is marked changed or none are cached. ForeColor and
    // BackColor are passed as 0 here, so those words give colour 0.
    if (FChanged2 || FGradientStops.empty())
        FGradientStops = BuildGradientStops(FGradientColor, FGradientOpacity, FGradientPosition, FOpacity, 0, 0);
}

namespace {
// One global clip applies only while painting onto the very bitmap registered with SetPaintClip.
TPaintClip gPaintClip;
} // namespace

void SetPaintClip(const TBitmap32* Target, const QRect& Rect) { gPaintClip = {Target, Rect}; }
const TPaintClip& PaintClip() { return gPaintClip; }

// FDrawMode2 values 1..3 are the aliased mask passes BuildEdgingBitmap asks for, all in FColor
// without opacity: 1 is a 1 px outline, 2 is a stroke twice the edging width, and 3 is a solid
// fill. Mode 0 is the full recipe: fill, then edging band, then outline.
void TImgShape::PaintClosedPath(TBitmap32& Target, const QPainterPath& Path, bool Antialias) {
    TPainter32 p(Target);
    if (gPaintClip.Target == &Target) p.SetClip(TRegion(gPaintClip.Rect));
    p.SetTransform(PaintTransform(FDrawMode2 < 1 && Antialias));
    const uint8_t alpha = static_cast<uint8_t>(std::clamp(FOpacity, 0, 255));
    if (FDrawMode2 >= 1) {
        p.SetAntialias(false);
        if (FDrawMode2 == 1) p.DrawPath(Path, TPen32(Color32(FColor), 1));
        else if (FDrawMode2 == 2) p.DrawPath(Path, TPen32(Color32(FColor), 2.0 * FGradientEdgingWidth));
        else p.FillPath(Path, TBrush32::Solid(Color32(FColor)));
        return;
    }
    p.SetAntialias(Antialias);
    const QRect box = FRect;
    // The fill is chosen by mode. No gradient or fill mode 3 gives a plain fill, and only if
    // FIsFill is set. Mode 4 gives a hatch, mode 5 a texture, and modes 0..2 a gradient. Any other
    // fill mode paints no fill.
    if (FGradientMode < 0 || FGradientFillMode == 3) {
        if (FIsFill) p.FillPath(Path, TBrush32::Solid(Color32(FFillColor, alpha)));
    } else if (FGradientFillMode == 4) {
        p.FillPath(Path, TBrush32::Hatch(HatchStyleOf(FGradientHatchMode), Color32(FGradientHatchForeColor),
                                         Color32(FGradientHatchBackColor)));
    } else if (FGradientFillMode == 5) {
        // The texture is loaded on first use and comes from the table after that.
        const int idx = FGradientTextureFileName.isEmpty() ? -1 : TextureIndex(FGradientTextureFileName);
        if (const TBitmap32* tex = TextureBitmap(idx)) {
            TBrush32 b = TBrush32::Texture(*tex);
            // Anchoring the texture at the box's top-left makes the pattern move with the object.
            b.TranslateTransform(box.x(), box.y());
            p.FillPath(Path, b);
        }
    } else if (FGradientFillMode >= 0 && FGradientFillMode <= 2) {
        UpdateGradientStops();
        if (!FGradientStops.empty()) {
            if (FGradientFillMode == 0) {
                p.FillPath(Path, TBrush32::LinearGradient(QRectF(box), FGradientLinearAngle, FGradientStops,
                                                          FGradientGammaCorrected));
            } else if (FGradientFillMode == 1) {
                TBrush32 b = TBrush32::PathGradient(Path, FGradientStops, FGradientGammaCorrected);
                p.FillPath(Path, b);
            } else {
                // The radial gradient uses the enlarged rectangle so the ellipse reaches the box's
                // top-left corner.
                const QRectF r = RadialGradientRect(box, FCenterPoint);
                p.FillPath(Path, TBrush32::RadialGradient(r, FGradientStops, FGradientGammaCorrected));
            }
        }
    }
    if (FIsOutline) {
        // The cached edging band is drawn only for fill mode 3, and not while adjusting. It is
        // placed at the rotated rectangle minus the length BuildEdgingBitmap enlarged it by.
        if (FGradientMode >= 0 && FGradientFillMode == 3 && !FAdjusting && FGradientEdgingBmp &&
            !FGradientEdgingBmp->Empty()) {
            const QRect rr = RotateRect();
            Target.Draw(rr.x() - FGradientEdgingExtendLength, rr.y() - FGradientEdgingExtendLength,
                        *FGradientEdgingBmp);
        }
        // A pen of width 0 draws one pixel wide: an outline is only ever
        // switched off by its own flag.
        TPen32 pen(Color32(FColor, alpha), std::max(FOutWidth, 1),
                   static_cast<TDashStyle>(std::clamp(FPenStyle, 0, 4)));
        p.DrawPath(Path, pen);
    }
}

// ---------------------------------------------------------------- effect images

namespace {
// Sets the drawing flags the cached effect images are painted with.
void PrepareEffectBitmap(std::unique_ptr<TBitmap32>& B) {
    // The bitmap is created on first use; its blend flags are set again at every build.
    if (!B) B = std::make_unique<TBitmap32>();
    B->SetDrawMode(dmBlend);
    B->SetCombineMode(cmMerge);
}

// Work bitmaps beyond this many pixels are not built: a damaged record
// could otherwise ask for gigabytes.
constexpr int64_t kMaxEffectPixels = int64_t(1) << 26;

// Zero or negative sizes and anything above 2^26 pixels are refused.
bool EffectSizeOk(int64_t w, int64_t h) {
    return w > 0 && h > 0 && w * h <= kMaxEffectPixels;
}

// Stored sizes come from files: keep them where the arithmetic below cannot
// overflow (no effect is useful beyond these).
int Sane(int v, int lo, int hi) { return std::clamp(v, lo, hi); }
// Smoothing passes and shadow enlargement (percent) beyond any preset.
constexpr int kMaxBlur = 50;
constexpr int kMaxZoom = 200;

void FadeRows(TBitmap32& B, int ReflectHeight) {
    // n is the number of rows that keep some alpha, a ReflectHeight percentage of the height. A
    // value of 0 or less leaves the bitmap unfaded.
    const int n = Trunc(double(B.Height()) * ReflectHeight / 100.0);
    if (n <= 0) return;
    const double step = 255.0 / n;
    // With height 200 and ReflectHeight 50, n is 100 and each row loses 2.55 of alpha. Row 40
    // drops from 255 to 153, and rows past 100 are cleared.
    for (int y = 0; y < B.Height(); ++y) {
        TColor32* row = B.ScanLine(y);
        for (int x = 0; x < B.Width(); ++x) {
            const int a = AlphaComponent(row[x]);
            // Only the alpha is cleared; the colour channels stay.
            if (y > n) row[x] &= 0x00FFFFFFu;
            else if (a != 0) row[x] = SetAlpha(row[x], static_cast<uint8_t>(std::max(0, a - Round(y * step))));
        }
    }
}

// Multiplies the two alphas: A = 200 with Opacity 128 gives 100.
uint8_t ScaledAlpha(int A, int Opacity) { return static_cast<uint8_t>(std::clamp(Round(A * (Opacity / 255.0)), 0, 255)); }
} // namespace

// Cuts each row into runs. Transparent ends are trimmed, stretches of at least 16 fully opaque
// pixels become opaque runs, and the rest become blend runs. For a row with 4 transparent, 10
// partial, 20 opaque and 5 partial pixels, the runs are [4, 14) blend, [14, 34) opaque and [34,
// 39) blend. An all-transparent row gives no run.
TImgShape::TRowSpans TImgShape::RowSpans(const TBitmap32& B) {
    // Opaque stretches shorter than this stay with the blend: a separate
    // copy would cost more than it saves.
    constexpr int kMinOpaqueRun = 16;
    TRowSpans runs;
    for (int y = 0; y < B.Height(); ++y) {
        const TColor32* row = B.ScanLine(y);
        int a = 0, e = B.Width();
        while (a < e && (row[a] >> 24) == 0) ++a;
        while (e > a && (row[e - 1] >> 24) == 0) --e;
        int start = a;
        int x = a;
        while (x < e) {
            if ((row[x] >> 24) != 255) {
                ++x;
                continue;
            }
            int o = x;
            while (o < e && (row[o] >> 24) == 255) ++o;
            // A shorter opaque stretch stays inside the current blend run because start is not
            // moved.
            if (o - x >= kMinOpaqueRun) {
                if (x > start) runs.push_back({y, start, x, false});
                runs.push_back({y, x, o, true});
                start = o;
            }
            x = o;
        }
        if (e > start) runs.push_back({y, start, e, false});
    }
    return runs;
}

// Opaque runs are copied rather than blended only when the source blends at full master alpha,
// because a copy takes no account of master alpha. The source's draw mode is restored afterwards.
void TImgShape::DrawSpans(TBitmap32& Target, int X, int Y, TBitmap32& Src, const TRowSpans& Spans) {
    const TDrawMode mode = Src.DrawMode();
    const bool copyOpaque = mode == dmBlend && Src.MasterAlpha() == 255;
    for (const TSpanRun& r : Spans) {
        if (r.Row >= Src.Height() || r.End > Src.Width()) break; // stale runs: stop rather than read outside
        Src.SetDrawMode(copyOpaque && r.Opaque ? dmOpaque : mode);
        Target.Draw(X + r.Start, Y + r.Row, QRect(r.Start, r.Row, r.End - r.Start, 1), Src);
    }
    Src.SetDrawMode(mode);
}

// Paints the shape once into a cached layer and then redraws that layer while the rectangle and
// angle are unchanged and no change, rotation, creation or adjustment flag is set. Mask passes and
// bypassed paints go straight to Target.
void TImgShape::DrawThroughCache(TBitmap32& Target, const std::function<void(TBitmap32&)>& Paint) {
    if (FDrawMode2 != 0 || FBypassDrawCache) {
        Paint(Target);
        return;
    }
    const bool valid = FDrawCacheValid && !FChanged2 && !FRotated2 && !FCreating && !FAdjusting &&
                       FDrawCacheRect == FRect && FDrawCacheAngle == FAngle;
    if (!valid) {
        FDrawCacheValid = false;
        const QRect rr = RotateRect();
        // The margin covers half the outline width, 3 px more, and the edging band's extension, at
        // least 1 px.
        const int m = Sane(FOutWidth, 0, 10000) / 2 + 3 + std::max(FGradientEdgingExtendLength, 1);
        // The layer's origin stays on a multiple of 8, so hatch patterns
        // (fixed to the pixel grid) and half-to-even rounding of the shifted
        // geometry come out exactly as when painted in place.
        auto floor8 = [](int64_t v) { return v >= 0 ? (v / 8) * 8 : -(((-v) + 7) / 8) * 8; };
        const int64_t l = floor8(int64_t(rr.x()) - m), t = floor8(int64_t(rr.y()) - m);
        const int64_t w = int64_t(RectRight(rr)) + m - l, h = int64_t(RectBottom(rr)) + m - t;
        // A layer that would be too large is skipped; the shape is painted in place and the cache
        // stays invalid.
        if (!EffectSizeOk(w, h)) {
            Paint(Target);
            return;
        }
        FDrawCache.SetSize(static_cast<int>(w), static_cast<int>(h));
        FDrawCache.Clear(0);
        const int dx = static_cast<int>(-l), dy = static_cast<int>(-t);
        // The shape is shifted into layer coordinates for painting. TRestore shifts it back even
        // if Paint throws.
        OffsetShape(dx, dy);
        struct TRestore {
            TImgShape* S;
            int DX, DY;
            ~TRestore() { S->OffsetShape(-DX, -DY); }
        } restore{this, dx, dy};
        Paint(FDrawCache);
        // Spans are computed once per rebuild and reused on every redraw.
        FDrawCacheSpans = RowSpans(FDrawCache);
        FDrawCacheOrigin = QPoint(static_cast<int>(l), static_cast<int>(t));
        FDrawCacheValid = true;
    }
    if (FDrawCacheValid) {
        FDrawCacheRect = FRect;
        FDrawCacheAngle = FAngle;
        // The flags are set on every draw, since other code may change them between draws.
        FDrawCache.SetDrawMode(dmBlend);
        FDrawCache.SetCombineMode(cmMerge);
        FDrawCache.SetMasterAlpha(255);
        DrawSpans(Target, FDrawCacheOrigin.x(), FDrawCacheOrigin.y(), FDrawCache, FDrawCacheSpans);
    }
}

// Shifts the shape's centre to the centre of a work bitmap of R's size, then paints it there in
// the requested mask mode without the cache. A shape spanning x = 10..30 (centre 20) in a 60 px
// wide bitmap gets dx = 10.
void TImgShape::PaintCentred(TBitmap32& Work, const QRect& R, int DrawMode2) {
    const double cx = Left() + Width() / 2.0, cy = Top() + Height() / 2.0;
    const int dx = Round(R.width() / 2.0 - cx);
    const int dy = Round(R.height() / 2.0 - cy);
    const int oldMode = FDrawMode2;
    const bool oldBypass = FBypassDrawCache;
    OffsetShape(dx, dy);
    FDrawMode2 = DrawMode2;
    FBypassDrawCache = true;
    // Put the object back even when painting throws.
    struct TRestore {
        TImgShape* S;
        int DX, DY, Mode;
        bool Bypass;
        ~TRestore() {
            S->FDrawMode2 = Mode;
            S->FBypassDrawCache = Bypass;
            S->OffsetShape(-DX, -DY);
        }
    } restore{this, dx, dy, oldMode, oldBypass};
    Draw(&Work);
}

QPoint TImgShape::ShadowOrigin() const {
    const QRect r = RotateRect();
    // The rotated rectangle is moved by the angular offset and pulled back by the extension and
    // the zoom growth, matching how BuildShadow enlarged and resampled the image.
    return QPoint(r.x() + FShadowOffsetAngleLeft - FShadowExtendLength - FShadowOffsetZoomLeft,
                  r.y() + FShadowOffsetAngleTop - FShadowExtendLength - FShadowOffsetZoomTop);
}

QPoint TImgShape::ReflectOrigin() const {
    const QRect r = RotateRect();
    // The reflection starts below the rotated rectangle's bottom edge by the reflect distance.
    return QPoint(r.x() - FReflectExtendLength, RectBottom(r) + Sane(FReflectDistance, -100000, 100000) - FReflectExtendLength);
}

QPoint TImgShape::ShadowReflectOrigin() const {
    const QRect r = RotateRect();
    return QPoint(r.x() + FShadowOffsetAngleLeft - FShadowExtendLength - FShadowOffsetZoomLeft,
                  RectBottom(r) + FShadowOffsetAngleTop + Sane(FReflectDistance, -100000, 100000) - FShadowExtendLength -
                      FShadowOffsetZoomTop);
}

void TImgShape::BuildShadow() {
    // The shadow is rebuilt only when it is switched on and the shape changed or rotated. The
    // build makes the offsets, then the silhouette, the zoom, the blur and the spans.
    if (FShadowMode == -1 || !(FChanged2 || FRotated2)) return;
    QRect r = RotateRect();
    PrepareEffectBitmap(FShadowBmp);
    FShadowBmp->SetMasterAlpha(ScaledAlpha(FShadowOpacity, FOpacity));
    if (FShadowDistance == 0) {
        FShadowOffsetAngleLeft = 0;
        FShadowOffsetAngleTop = 0;
    } else {
        // Angles are in degrees, with y growing downward: 0° offsets right and 90° offsets down.
        // 45° at distance 10 gives (7, 7).
        const double a = FShadowAngle * 3.14159265358979323846 / 180.0;
        const int dist = Sane(FShadowDistance, -100000, 100000);
        FShadowOffsetAngleLeft = Round(std::cos(a) * dist);
        FShadowOffsetAngleTop = Round(std::sin(a) * dist);
    }
    // For example, outline width 4, blur 5 and no extra length give 2 + 5 + 9 = 16 px per side.
    FShadowExtendLength = Sane(FOutWidth, 0, 10000) / 2 + Sane(FShadowBlurSize, 0, kMaxBlur) + 9 +
                          Sane(EffectExtraLength(), 0, 100000);
    r.adjust(-FShadowExtendLength, -FShadowExtendLength, FShadowExtendLength, FShadowExtendLength);
    if (!EffectSizeOk(r.width(), r.height())) {
        FShadowBmp->SetSize(0, 0);
        return;
    }
    const TColor32 sc = Color32(FShadowColor);
    // The work bitmap starts fully transparent in the shadow colour.
    TBitmap32 work(r.width(), r.height(), sc & 0x00FFFFFFu);
    PaintCentred(work, r, 0);
    const TColor32 rgb = sc & 0x00FFFFFFu;
    for (int y = 0; y < work.Height(); ++y) {
        TColor32* row = work.ScanLine(y);
        // Every pixel keeps its alpha and takes the shadow colour, which turns the shape into a
        // silhouette.
        for (int x = 0; x < work.Width(); ++x) row[x] = (row[x] & 0xFF000000u) | rgb;
    }
    const int zoom = Sane(FShadowZoomValue, -200, kMaxZoom);
    // Half the zoom percentage is added on each side: width 100 at zoom 20 grows by 10 per side to
    // 120. Odd positive values drop to even.
    FShadowOffsetZoomLeft = Round(work.Width() * zoom / 200.0);
    if (FShadowOffsetZoomLeft > 0 && (FShadowOffsetZoomLeft & 1)) --FShadowOffsetZoomLeft;
    FShadowOffsetZoomTop = Round(work.Height() * zoom / 200.0);
    if (FShadowOffsetZoomTop > 0 && (FShadowOffsetZoomTop & 1)) --FShadowOffsetZoomTop;
    const int64_t sw = int64_t(work.Width()) + 2 * int64_t(FShadowOffsetZoomLeft);
    const int64_t sh = int64_t(work.Height()) + 2 * int64_t(FShadowOffsetZoomTop);
    if (!EffectSizeOk(sw, sh)) {
        FShadowBmp->SetSize(0, 0);
        return;
    }
    if (FShadowOffsetZoomLeft == 0 && FShadowOffsetZoomTop == 0) {
        FShadowBmp->SetSize(work.Width(), work.Height());
        // Without zoom the pixels are copied; otherwise the bitmap is resampled and its drawing
        // flags are set again after the assignment.
        std::copy_n(work.Bits(), size_t(work.Width()) * size_t(work.Height()), FShadowBmp->Bits());
    } else {
        *FShadowBmp = Resampled(work, static_cast<int>(sw), static_cast<int>(sh), rkDraft);
        FShadowBmp->SetDrawMode(dmBlend);
        FShadowBmp->SetCombineMode(cmMerge);
        FShadowBmp->SetMasterAlpha(ScaledAlpha(FShadowOpacity, FOpacity));
    }
    SmoothBitmap(*FShadowBmp, Sane(FShadowBlurSize, 0, kMaxBlur));
    FShadowSpans = RowSpans(*FShadowBmp);
    // Negative angular offsets move one pixel toward zero.
    if (FShadowOffsetAngleLeft < 0) ++FShadowOffsetAngleLeft;
    if (FShadowOffsetAngleTop < 0) ++FShadowOffsetAngleTop;
}

void TImgShape::DrawShadow(TBitmap32* ToBitmap) {
    // Nothing is drawn until BuildShadow has produced a non-empty bitmap.
    if (FShadowMode == -1 || !FShadowBmp || FShadowBmp->Empty()) return;
    const QPoint o = ShadowOrigin();
    DrawSpans(TargetOf(ToBitmap), o.x(), o.y(), *FShadowBmp, FShadowSpans);
}

void TImgShape::DrawReflection(TBitmap32* ToBitmap) {
    if (FReflectMode == -1) return;
    // Unlike the shadow, the reflection is rebuilt right here, when the shape changed or rotated
    // or no bitmap exists yet.
    if (FChanged2 || FRotated2 || !FReflectBmp) {
        QRect r = RotateRect();
        PrepareEffectBitmap(FReflectBmp);
        FReflectBmp->SetMasterAlpha(ScaledAlpha(FReflectOpacity, FOpacity));
        FReflectExtendLength = Sane(FOutWidth, 0, 10000) / 2 + Sane(FReflectBlurSize, 0, kMaxBlur) + 9 +
                               Sane(EffectExtraLength(), 0, 100000);
        r.adjust(-FReflectExtendLength, -FReflectExtendLength, FReflectExtendLength, FReflectExtendLength);
        if (!EffectSizeOk(r.width(), r.height())) {
            FReflectBmp->SetSize(0, 0);
            return;
        }
        // The work bitmap starts fully transparent.
        TBitmap32 work(r.width(), r.height(), 0x00999999u);
        PaintCentred(work, r, 0);
        // The image is flipped so the shape's bottom row comes first, then blurred, then faded
        // from the top down.
        work.FlipVert();
        FReflectBmp->SetSize(work.Width(), work.Height());
        std::copy_n(work.Bits(), size_t(work.Width()) * size_t(work.Height()), FReflectBmp->Bits());
        SmoothBitmap(*FReflectBmp, Sane(FReflectBlurSize, 0, kMaxBlur));
        FadeRows(*FReflectBmp, FReflectHeight);
        FReflectSpans = RowSpans(*FReflectBmp);
    }
    if (FReflectBmp->Empty()) return;
    const QPoint o = ReflectOrigin();
    DrawSpans(TargetOf(ToBitmap), o.x(), o.y(), *FReflectBmp, FReflectSpans);
}

void TImgShape::DrawShadowReflection(TBitmap32* ToBitmap) {
    if (FShadowMode == -1 || FReflectMode == -1) return;
    // The bitmap is rebuilt from the current shadow image, so BuildShadow must already have run
    // for this change. Without a shadow image the result is empty.
    if (FChanged2 || FRotated2 || !FShadowReflectBmp) {
        PrepareEffectBitmap(FShadowReflectBmp);
        if (!FShadowBmp || FShadowBmp->Empty()) {
            FShadowReflectBmp->SetSize(0, 0);
            return;
        }
        FShadowReflectBmp->SetSize(FShadowBmp->Width(), FShadowBmp->Height());
        std::copy_n(FShadowBmp->Bits(), size_t(FShadowBmp->Width()) * size_t(FShadowBmp->Height()),
                    FShadowReflectBmp->Bits());
        // The reflect opacity applies on top of the shadow's master alpha: 200 and 128 give 100.
        FShadowReflectBmp->SetMasterAlpha(ScaledAlpha(FReflectOpacity, FShadowBmp->MasterAlpha()));
        FShadowReflectBmp->FlipVert();
        SmoothBitmap(*FShadowReflectBmp, Sane(FReflectBlurSize, 0, kMaxBlur));
        FadeRows(*FShadowReflectBmp, FReflectHeight);
        FShadowReflectSpans = RowSpans(*FShadowReflectBmp);
    }
    if (FShadowReflectBmp->Empty()) return;
    const QPoint o = ShadowReflectOrigin();
    DrawSpans(TargetOf(ToBitmap), o.x(), o.y(), *FShadowReflectBmp, FShadowReflectSpans);
}

void TImgShape::BuildEdgingBitmap() {
    // The band is built only for fill mode 3 with an outline. Three masks are painted: a holds the
    // 1 px outline, b the wide stroke, and e the solid fill. Each fill pixel inside the stroke
    // gets an alpha that falls with its distance to the nearest outline pixel; every other pixel
    // is cleared.
    if (!(FGradientMode >= 0 && FGradientFillMode == 3 && FIsOutline && (FChanged2 || FRotated2))) return;
    QRect r = RotateRect();
    PrepareEffectBitmap(FGradientEdgingBmp);
    // The band is drawn at half the object's opacity.
    FGradientEdgingBmp->SetMasterAlpha(static_cast<uint8_t>(std::clamp(FOpacity / 2, 0, 255)));
    FGradientEdgingExtendLength = 1 + Sane(EffectExtraLength(), 0, 100000);
    r.adjust(-FGradientEdgingExtendLength, -FGradientEdgingExtendLength, FGradientEdgingExtendLength,
             FGradientEdgingExtendLength);
    if (!EffectSizeOk(r.width(), r.height())) {
        FGradientEdgingBmp->SetSize(0, 0);
        return;
    }
    TBitmap32 a(r.width(), r.height(), 0), b(r.width(), r.height(), 0);
    TBitmap32 e(r.width(), r.height(), 0);
    PaintCentred(a, r, 1);
    PaintCentred(b, r, 2);
    PaintCentred(e, r, 3);
    const int w = Sane(FGradientEdgingWidth, 0, 1000);
    const int W = a.Width(), H = a.Height();
    // Outline pixels, bucketed by row so each inside pixel scans only the
    // rows of its window.
    std::vector<std::vector<int>> outline(static_cast<size_t>(H));
    // Outline columns are listed per row, so each fill pixel scans only the rows within reach of
    // its window.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (AlphaComponent(a.Pixel(x, y)) != 0) outline[static_cast<size_t>(y)].push_back(x);
    for (int y = 0; y < H; ++y) {
        TColor32* row = e.ScanLine(y);
        const TColor32* brow = b.ScanLine(y);
        for (int x = 0; x < W; ++x) {
            if (AlphaComponent(row[x]) == 0 || AlphaComponent(brow[x]) == 0 || w == 0) {
                row[x] &= 0x00FFFFFFu;
                continue;
            }
            // If no outline pixel falls inside the window, the start value stays far above w and
            // the pixel is cleared.
            double d2 = 100000.0 * 100000.0;
            // The window covers rows y ± (w + 1) and columns strictly between x - w - 2 and x + w
            // + 2.
            for (int v = std::max(0, y - w - 1); v <= std::min(H - 1, y + w + 1); ++v) {
                for (int u : outline[static_cast<size_t>(v)]) {
                    if (u <= x - w - 2 || u >= x + w + 2) continue;
                    const double dd = double(u - x) * (u - x) + double(v - y) * (v - y);
                    d2 = std::min(d2, dd);
                }
            }
            const double d = std::sqrt(d2);
            // Alpha falls linearly from 255 at the outline to 0 at distance w. With w = 10, a
            // distance of 4 gives 255 - 102 = 153.
            row[x] = d <= w ? SetAlpha(row[x], static_cast<uint8_t>(std::clamp(255 - Round(d * 255 / w), 0, 255)))
                            : (row[x] & 0x00FFFFFFu);
        }
    }
    // The finished band is copied into the cached bitmap that PaintClosedPath draws.
    FGradientEdgingBmp->SetSize(W, H);
    std::copy_n(e.Bits(), size_t(W) * size_t(H), FGradientEdgingBmp->Bits());
}

} // namespace varnoti
