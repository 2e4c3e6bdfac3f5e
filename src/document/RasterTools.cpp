// The raster tools: pencil, eraser, brush and clone stamp strokes on the
// background, their dabs, the walk between pointer points and the Shift
// axis lock.

#include "document/RasterTools.h"

#include "effects/MediaCatalog.h"

#include "base/Numbers.h"
#include "document/ImageDraw.h"
#include "gfx/Blend.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace varnoti {

namespace {

// Cells of a brush catalogue row read by BrushCatalogueRow; wherever a cell is not a number, the
// default in TBrushRow stands.
constexpr int kBrushFixedSpacingCell = 8;
constexpr int kBrushSpacingCell = 9;
constexpr int kBrushSpacingAddCell = 10;
// Shift-drags closer than this to the press point draw nothing yet.
constexpr double kAxisLockDeadZone = 5.0;
// Brush style whose dab gets a margin of 30 % of the width on each side.
constexpr int kSoftBrushStyle = 1;
// Pointer points are kept within this range, so that sums of points and
// sizes stay far from the int range.
constexpr int kPointLimit = 1 << 24;

// With points held to ±2^24 and widths to kMaxProcessWidth, sums such as X + width + 2 * offset
// stay far inside the int range.
int ClampPoint(int v) { return std::clamp(v, -kPointLimit, kPointLimit); }

// Whether a Shift-drag at this angle (degrees, 0..360) locks horizontally.
bool LocksHorizontally(double A) { return A < 45.0 || (A > 135.0 && A < 225.0) || A > 315.0; }

} // namespace

// ---------------------------------------------------------------- brush rows

TBrushRow BrushCatalogueRow(const TDataTable* Catalogue, int StyleIndex) {
    // Starts from TBrushRow's defaults, which are returned unchanged when there is no catalogue or
    // StyleIndex is outside its rows.
    TBrushRow b;
    if (!Catalogue || StyleIndex < 0 || StyleIndex >= Catalogue->ItemCount()) return b;
    const TRow& row = *Catalogue->Items(StyleIndex);
    b.FixedSpacing = RowBool(row, kBrushFixedSpacingCell, b.FixedSpacing);
    b.Spacing = RowInt(row, kBrushSpacingCell, b.Spacing);
    b.SpacingAdd = RowInt(row, kBrushSpacingAddCell, b.SpacingAdd);
    // The catalogue file keeps the shape as the row's first picture; rows
    // built in code may carry it as the payload itself.
    const TBitmap32* shape = MediaPicture(row);
    if (!shape) shape = row.Payload().Get<TBitmap32>();
    // An empty picture counts as no shape, so the dab falls back to a full-strength square.
    b.Shape = shape && !shape->Empty() ? shape : nullptr;
    return b;
}

int BrushDabStep(const TBrushRow& Row, int Width) {
    // Worked in 64 bits so a large fixed spacing or sum cannot overflow before the clamp. Example:
    // not fixed, Spacing 4, SpacingAdd 1, Width 20 gives 20 / 4 + 1 = 6; with Spacing 0 the
    // divisor is 1, giving 21.
    int64_t step = 0;
    if (Row.FixedSpacing) step = Row.Spacing;
    else step = int64_t{Width} / std::max(Row.Spacing, 1) + Row.SpacingAdd;
    return static_cast<int>(std::clamp<int64_t>(step, 1, kPointLimit));
}

// ---------------------------------------------------------------- tile layer

void TTileLayer::Reset(int W, int H, const TBitmap32* Source) {
    // Old tiles are dropped, so after a reset each tile is copied afresh from Source when first
    // used.
    FTiles.clear();
    FW = std::max(W, 0);
    FH = std::max(H, 0);
    // Ceiling division: a 130 x 64 layer gets 3 x 1 tiles, and only 2 columns of the last tile lie
    // inside the layer.
    FCols = (FW + TileSize - 1) / TileSize;
    FRows = (FH + TileSize - 1) / TileSize;
    FSource = Source;
    // Every slot starts null; Tile allocates a slot on first use.
    FTiles.resize(static_cast<size_t>(FCols) * static_cast<size_t>(FRows));
}

void TTileLayer::Free() {
    FTiles.clear();
    // Unlike Reset, this also releases the slot array itself.
    FTiles.shrink_to_fit();
    FW = FH = FCols = FRows = 0;
    FSource = nullptr;
}

int TTileLayer::TileCount() const {
    return static_cast<int>(std::count_if(FTiles.begin(), FTiles.end(), [](const auto& t) { return t != nullptr; }));
}

// Tx and Ty must be inside FCols x FRows, as nothing is checked here; Read and Write keep to this
// by working only inside BoundsRect.
TColor32* TTileLayer::Tile(int Tx, int Ty) {
    auto& t = FTiles[static_cast<size_t>(Ty) * static_cast<size_t>(FCols) + static_cast<size_t>(Tx)];
    if (!t) {
        t = std::make_unique<TColor32[]>(static_cast<size_t>(TileSize) * TileSize);
        TColor32* p = t.get();
        // The copy is taken now, not at Reset, which is why Source must stay unchanged over a tile
        // until that tile is first used. Edge tiles copy only the part inside the layer.
        if (FSource) {
            const int x0 = Tx * TileSize, y0 = Ty * TileSize;
            const int w = std::min(TileSize, FW - x0), h = std::min(TileSize, FH - y0);
            for (int y = 0; y < h; ++y)
                std::memcpy(p + static_cast<size_t>(y) * TileSize, FSource->ScanLine(y0 + y) + x0,
                            static_cast<size_t>(w) * sizeof(TColor32));
        } else {
            std::fill(p, p + TileSize * TileSize, TColor32{0});
        }
    }
    return t.get();
}

void TTileLayer::Read(const QRect& R, TBitmap32& Out) {
    // Out always becomes R's size, but nothing is copied when R is empty or reaches outside the
    // layer.
    const QRect r = R & BoundsRect();
    Out.SetSize(R.width(), R.height());
    if (r != R || r.isEmpty()) return;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        TColor32* dst = Out.ScanLine(y - r.top());
        const int ty = y / TileSize, iy = y % TileSize;
        // Each row is copied in runs that end at a tile edge. Example: x from 60 to 70 copies 4
        // pixels (60..63) from tile 0, then 7 from tile 1.
        for (int x = r.left(); x <= r.right();) {
            const int tx = x / TileSize, ix = x % TileSize;
            const int n = std::min(TileSize - ix, r.right() + 1 - x);
            std::memcpy(dst + (x - r.left()), Tile(tx, ty) + iy * TileSize + ix, static_cast<size_t>(n) * sizeof(TColor32));
            x += n;
        }
    }
}

void TTileLayer::Write(const QRect& R, const TBitmap32& In) {
    // A size mismatch or an R outside the layer writes nothing, with no error.
    if (R.isEmpty() || !BoundsRect().contains(R) || In.Width() != R.width() || In.Height() != R.height()) return;
    for (int y = R.top(); y <= R.bottom(); ++y) {
        const TColor32* src = In.ScanLine(y - R.top());
        const int ty = y / TileSize, iy = y % TileSize;
        for (int x = R.left(); x <= R.right();) {
            const int tx = x / TileSize, ix = x % TileSize;
            const int n = std::min(TileSize - ix, R.right() + 1 - x);
            std::memcpy(Tile(tx, ty) + iy * TileSize + ix, src + (x - R.left()), static_cast<size_t>(n) * sizeof(TColor32));
            x += n;
        }
    }
}

// ---------------------------------------------------------------- strokes

void TImageDraw::ProcessBitmapBegin(int X, int Y, int Opacity, TColor FillColor, int StyleIndex) {
    TRasterTools& t = *FRaster;
    // A stroke left open (no release seen) ends first.
    if (t.FStroking) ProcessBitmapEnd();
    X = ClampPoint(X);
    Y = ClampPoint(Y);
    // Clamped on the document's own fields, so the outline and later strokes see the same width
    // and flow.
    FProcessWidth = std::clamp(FProcessWidth, 1, kMaxProcessWidth);
    FProcessBrushFlow = std::clamp(FProcessBrushFlow, 0, 100);
    t.FProcessStyleIndex = StyleIndex;
    t.FProcessOpacity = std::clamp(Opacity, 0, 255);
    // The RGB comes from FillColor and the alpha is the opacity: opacity 128 gives alpha 0x80.
    t.FProcessFillColor = (Color32(FillColor) & 0x00FFFFFFu) | (static_cast<TColor32>(t.FProcessOpacity) << 24);
    t.FStroking = true;
    t.FEditing = false;
    t.FStepRect = QRect();
    t.FStrokeRect = QRect();
    t.FDabCount = 0;
    t.FProcessLastX = t.FProcessLastY = NoPosition;
    t.FProcessBrush = TBitmap32();
    t.FProcessBrushMask = TBitmap32();
    t.FProcessBrushOffset = 0;
    t.FProcessStep = 1;
    // Freed so a new stroke never reads tiles of the previous one.
    t.FSrcBmp_T.Free();
    t.FSrcBmp_T2.Free();
    FSrcBmpRect = FSrcBmp.BoundsRect();

    // The eraser only writes, so it needs no snapshot. The other tools get a snapshot of FSrcBmp
    // whose tiles are copied as dabs reach them.
    if (FProcessMode != pbmEraser) t.FSrcBmp_T.Reset(FSrcBmp.Width(), FSrcBmp.Height(), &FSrcBmp);
    // The stamp start point is set only at the first stroke after SetCloneSource, so later strokes
    // keep the same offset between source and dab.
    if (FProcessMode == pbmStamp && FProcessStampStartX == NoPosition) {
        FProcessStampStartX = X;
        FProcessStampStartY = Y;
    }
    // The pencil and eraser stop here, with no dab bitmap, step 1 and offset 0.
    if (FProcessMode != pbmBrush && FProcessMode != pbmStamp) return;

    const TBrushRow row = BrushCatalogueRow(FBrushDT, StyleIndex);
    t.FProcessStep = BrushDabStep(row, FProcessWidth);
    // Soft brush example: width 20 gives offset Round(6) = 6 and a 32 x 32 dab.
    t.FProcessBrushOffset = StyleIndex == kSoftBrushStyle ? Round(FProcessWidth * 0.3) : 0;
    const int side = FProcessWidth + 2 * t.FProcessBrushOffset;
    t.FProcessBrush.SetSize(side, side);
    t.FProcessBrush.SetDrawMode(dmBlend);
    t.FProcessBrush.SetCombineMode(cmMerge);
    // The flow percentage becomes the dab's master alpha, which ProcessBitmapDo reads back as the
    // flow.
    t.FProcessBrush.SetMasterAlpha(static_cast<uint8_t>(PercentToAlpha(FProcessBrushFlow)));
    if (row.Shape) {
        // The shape's RGB is inverted and its alpha kept, so a dark shape pixel gives a high
        // Intensity in the mask, where the brush paints.
        TBitmap32 inverted(*row.Shape);
        TColor32* p = inverted.Bits();
        for (size_t i = 0, n = static_cast<size_t>(inverted.Width()) * inverted.Height(); i < n; ++i)
            p[i] ^= 0x00FFFFFFu;
        inverted.SetDrawMode(dmOpaque);
        inverted.SetResampler(rkLinear);
        t.FProcessBrushMask.SetSize(side, side);
        // The inverted shape is stretched onto the dab's side x side with linear resampling.
        t.FProcessBrushMask.Draw(t.FProcessBrushMask.BoundsRect(), inverted.BoundsRect(), inverted);
    }
    // A transparent scratch layer with no source, into which the dabs of brush and stamp
    // accumulate.
    t.FSrcBmp_T2.Reset(FSrcBmp.Width(), FSrcBmp.Height(), nullptr);
    if (FProcessMode == pbmBrush) {
        // The tool colour, shaped by the brush picture's intensity.
        const TColor32 colour = t.FProcessFillColor | 0xFF000000u;
        t.FProcessBrush.Clear(colour);
        if (!t.FProcessBrushMask.Empty()) {
            TColor32* d = t.FProcessBrush.Bits();
            const TColor32* m = t.FProcessBrushMask.Bits();
            for (size_t i = 0, n = static_cast<size_t>(side) * side; i < n; ++i)
                d[i] = (colour & 0x00FFFFFFu) | (Intensity(m[i]) << 24);
        }
    }
}

namespace {

// The control-layer area the brush outline at FProcessX, FProcessY covers
// (view pixels): the dab's square with room for the side marks, the clone
// source's circle and its cross.
QRect OutlineArea(const TImageDraw& D) {
    const int w = std::max(Round(D.FProcessWidth * static_cast<double>(D.FScale)), 1);
    const QPoint c(D.ViewX(D.FProcessX), D.ViewY(D.FProcessY));
    constexpr int kRoom = 12;
    QRect r(c.x() - w / 2 - kRoom, c.y() - w / 2 - kRoom, w + 2 * kRoom, w + 2 * kRoom);
    r |= QRect(c.x() - kRoom, c.y() - kRoom, w + 2 * kRoom, w + 2 * kRoom);
    if (D.FProcessStampStartX != NoPosition) {
        const QPoint s(D.ViewX(D.FProcessStampStartX), D.ViewY(D.FProcessStampStartY));
        r |= QRect(s.x() - kRoom, s.y() - kRoom, 2 * kRoom + 1, 2 * kRoom + 1);
    }
    return r;
}

// Repaints the control layer where the brush outline was and is.
void RepaintBrushOutline(TImageDraw& D) {
    TRasterTools& t = *D.FRaster;
    const QRect now = OutlineArea(D);
    // Repainting the union erases the old outline and draws the new one. On the first move
    // FOutlineArea is empty, so only the new area is repainted.
    D.FOwner->RepaintControlLayer(now | t.FOutlineArea);
    t.FOutlineArea = now;
}

} // namespace

void TImageDraw::ProcessBitmap(bool IsMove, int X, int Y) {
    TRasterTools& t = *FRaster;
    X = ClampPoint(X);
    Y = ClampPoint(Y);
    // The outline sits on the pointer: brush and stamp dabs are centred.
    const int centre = (FProcessMode == pbmBrush || FProcessMode == pbmStamp) ? FProcessWidth / 2 : 0;
    FProcessX = X + centre;
    FProcessY = Y + centre;
    // With no stroke or no left button, only the outline follows the pointer.
    if (!t.FStroking || !FLeftMouseDown) {
        RepaintBrushOutline(*this);
        return;
    }

    // A press remembers its point and clears the axis lock for the new segment.
    if (!IsMove) {
        t.FProcessDownX = X;
        t.FProcessDownY = Y;
        t.FProcessDirection = 0;
        // With Shift the first segment joins the end of the previous stroke
        // to the press point.
        if (!FPressSht || t.FStrokeX == NoPosition) {
            t.FStrokeX = X;
            t.FStrokeY = Y;
        }
    } else if (FPressSht && t.FProcessDirection == 0) {
        const double dx = X - t.FProcessDownX, dy = Y - t.FProcessDownY;
        if (std::hypot(dx, dy) < kAxisLockDeadZone) {
            RepaintBrushOutline(*this);
            return;
        }
        // y is negated because screen y grows downward. Example: dx 10, dy 3 gives -16.7, plus 360
        // is 343.3, which locks horizontally. An exact diagonal (45) locks vertically.
        double a = std::atan2(-dy, dx) * 180.0 / std::numbers::pi;
        if (a < 0) a += 360.0;
        t.FProcessDirection = LocksHorizontally(a) ? 1 : 2;
        // The segment restarts at the press point, so the locked line begins there and not where
        // the dead zone was left.
        t.FStrokeX = t.FProcessDownX;
        t.FStrokeY = t.FProcessDownY;
    }
    if (t.FProcessDirection == 1) Y = t.FProcessDownY;
    else if (t.FProcessDirection == 2) X = t.FProcessDownX;

    const QRect square(X, Y, FProcessWidth, FProcessWidth);
    // A step whose dab square misses the picture leaves FStrokeX unmoved, so the next step that
    // reaches the picture draws a line from the last point that did.
    if ((square & FSrcBmp.BoundsRect()).isEmpty()) {
        RepaintBrushOutline(*this);
        return;
    }
    t.FStepRect = QRect();
    ProcessBitmapByLine(X, Y);
    // Marked changed only when some dab changed pixels in this step.
    if (!t.FStepRect.isEmpty()) {
        SetChanged(true);
        // The control layer only where the outline was and is.
        DrawArea(t.FStepRect, QRect());
    }
    RepaintBrushOutline(*this);
}

void TImageDraw::ProcessBitmapByLine(int X, int Y) {
    TRasterTools& t = *FRaster;
    const int x0 = t.FStrokeX == NoPosition ? X : t.FStrokeX;
    const int y0 = t.FStrokeY == NoPosition ? Y : t.FStrokeY;
    const int dx = X - x0, dy = Y - y0;
    // Steps whose dab cannot reach the picture are not walked: a line from
    // far off costs what lies over the picture.
    const int reach = FProcessWidth + 2 * t.FProcessBrushOffset;
    // Walks each integer of the main axis, clipped to -reach .. Limit + reach. Example: From -5000
    // to 50 on width 100 with reach 20 starts at -20. If the clip leaves nothing, no dab is drawn.
    const auto walk = [&](int From, int To, int Limit, const auto& Dab) {
        const int s = To >= From ? 1 : -1;
        int a = From, b = To;
        const int lo = -reach, hi = Limit + reach;
        if (s > 0) {
            a = std::max(a, lo);
            b = std::min(b, hi);
            for (int v = a; v <= b; ++v) Dab(v);
        } else {
            a = std::min(a, hi);
            b = std::max(b, lo);
            for (int v = a; v >= b; --v) Dab(v);
        }
    };
    if (dx == 0 && dy == 0) {
        ProcessBitmapDo(X, Y);
    } else if (std::abs(dy) < std::abs(dx)) {
        const double slope = static_cast<double>(dy) / dx;
        walk(x0, X, FSrcBmp.Width(), [&](int x) { ProcessBitmapDo(x, Round(slope * (x - x0)) + y0); });
    } else {
        // dy is not 0 here; a vertical line keeps its x.
        const double inv = static_cast<double>(dx) / dy;
        walk(y0, Y, FSrcBmp.Height(), [&](int y) { ProcessBitmapDo(Round(inv * (y - y0)) + x0, y); });
    }
    // The segment's end becomes the start of the next one.
    t.FStrokeX = X;
    t.FStrokeY = Y;
}

void TImageDraw::ProcessBitmapDo(int X, int Y) {
    TRasterTools& t = *FRaster;
    if (!t.FStroking) return;
    const QRect bounds = FSrcBmp.BoundsRect();
    const bool dabbed = FProcessMode == pbmBrush || FProcessMode == pbmStamp;
    // Pencil and eraser squares start at X, Y; brush and stamp squares grow by the offset on every
    // side.
    const int off = dabbed ? t.FProcessBrushOffset : 0;
    const int side = FProcessWidth + 2 * off;
    const QRect square(X - off, Y - off, side, side);

    if (dabbed) {
        if (t.FProcessLastX != NoPosition) {
            const int64_t ddx = int64_t{X} - t.FProcessLastX, ddy = int64_t{Y} - t.FProcessLastY;
            // A dab nearer than the step to the last dab is skipped. Comparing squares in 64 bits
            // needs no sqrt and cannot overflow. Example: with step 6, a distance of 5 is skipped
            // and a distance of 6 is drawn.
            if (ddx * ddx + ddy * ddy < int64_t{t.FProcessStep} * t.FProcessStep) return;
        }
        if (FProcessMode == pbmStamp && !t.CloneSourceExists()) return;
        // The dab point is recorded even when its square then misses the picture, so spacing runs
        // on across the edge.
        t.FProcessLastX = X;
        t.FProcessLastY = Y;
        ++t.FDabCount;
    }
    const QRect clip = square & bounds;
    if (clip.isEmpty()) return;

    // The edit opens only at the first dab that changes pixels; ProcessBitmapEnd closes it only if
    // it was opened.
    if (!t.FEditing) {
        BeginEdit();
        t.FEditing = true;
    }
    Touch(clip);
    t.FStepRect |= clip;
    t.FStrokeRect |= clip;

    switch (FProcessMode) {
    case pbmEraser: FSrcBmp.FillRectS(clip, 0x00FFFFFFu); return;
    case pbmPencil: {
        // At full opacity the colour is written directly, with no blending.
        if (t.FProcessOpacity >= 255) {
            FSrcBmp.FillRectS(clip, t.FProcessFillColor);
            return;
        }
        // Blended over the picture as it was at stroke start, so that dabs
        // of one stroke never pile up beyond the chosen opacity.
        TBitmap32 base;
        t.FSrcBmp_T.Read(clip, base);
        const uint32_t a = static_cast<uint32_t>(t.FProcessOpacity);
        for (int y = 0; y < clip.height(); ++y) {
            const TColor32* s = base.ScanLine(y);
            TColor32* d = FSrcBmp.ScanLine(clip.top() + y) + clip.left();
            for (int x = 0; x < clip.width(); ++x) d[x] = BlendRegAlpha(t.FProcessFillColor, s[x], a);
        }
        return;
    }
    case pbmBrush:
    case pbmStamp: break;
    }

    if (FProcessMode == pbmStamp) {
        // The clone source under the dab, moved by the stroke's travel from
        // its start; outside the source the dab stays transparent.
        TBitmap32& dab = t.FProcessBrush;
        dab.Clear(0);
        // The dab point moved by the clone offset, with the same centring as the outline. Example:
        // clone point (100,100), stamp start (300,300), width 20, offset 0 and a dab at (310,300)
        // give sx = 100, sy = 90.
        const int64_t sx = int64_t{X} + t.FCloneX - FProcessStampStartX - FProcessWidth / 2 - off;
        const int64_t sy = int64_t{Y} + t.FCloneY - FProcessStampStartY - FProcessWidth / 2 - off;
        const QRect srcBounds = t.FCloneBmp.BoundsRect();
        // The copy is skipped unless the dab's square overlaps the source; a partial overlap
        // copies only the part inside, and the rest stays 0 from Clear.
        if (sx > -side && sy > -side && sx < srcBounds.width() && sy < srcBounds.height()) {
            const QRect from = QRect(static_cast<int>(sx), static_cast<int>(sy), side, side) & srcBounds;
            for (int y = from.top(); y <= from.bottom(); ++y)
                std::memcpy(dab.ScanLine(y - static_cast<int>(sy)) + (from.left() - static_cast<int>(sx)),
                            t.FCloneBmp.ScanLine(y) + from.left(), static_cast<size_t>(from.width()) * sizeof(TColor32));
        }
        if (!t.FProcessBrushMask.Empty()) {
            TColor32* d = dab.Bits();
            const TColor32* m = t.FProcessBrushMask.Bits();
            for (size_t i = 0, n = static_cast<size_t>(side) * side; i < n; ++i)
                if (d[i] >> 24) d[i] = (d[i] & 0x00FFFFFFu) | (Intensity(m[i]) << 24);
        }
    }

    // The dab joins the stroke's layer at the flow; the picture there is
    // rebuilt as the stroke-start picture with the layer over it at the
    // stroke's opacity.
    const uint32_t flow = t.FProcessBrush.MasterAlpha();
    const uint32_t opacity = static_cast<uint32_t>(t.FProcessOpacity);
    TBitmap32 layer, base;
    t.FSrcBmp_T2.Read(clip, layer);
    t.FSrcBmp_T.Read(clip, base);
    for (int y = 0; y < clip.height(); ++y) {
        // The clip may be smaller than the square at picture edges, so the dab is read from the
        // clip's offset within the square.
        const TColor32* s = t.FProcessBrush.ScanLine(clip.top() - square.top() + y) + (clip.left() - square.left());
        TColor32* l = layer.ScanLine(y);
        const TColor32* b = base.ScanLine(y);
        TColor32* d = FSrcBmp.ScanLine(clip.top() + y) + clip.left();
        for (int x = 0; x < clip.width(); ++x) {
            // Dabs pile up only in the layer; the picture is always the snapshot with the layer
            // over it at the opacity, so overlapping dabs never exceed it.
            l[x] = MergeRegEx(s[x], l[x], flow);
            d[x] = MergeRegEx(l[x], b[x], opacity);
        }
    }
    // The layer is written back so the next dab of this stroke builds on it.
    t.FSrcBmp_T2.Write(clip, layer);
}

void TImageDraw::ProcessBitmapEnd() {
    TRasterTools& t = *FRaster;
    // Taken before the reset, so EndEdit runs only for a stroke that opened an edit.
    const bool editing = t.FEditing;
    t.FStroking = false;
    t.FEditing = false;
    t.FProcessLastX = t.FProcessLastY = NoPosition;
    t.FProcessBrush = TBitmap32();
    t.FProcessBrushMask = TBitmap32();
    t.FSrcBmp_T.Free();
    t.FSrcBmp_T2.Free();
    if (editing) EndEdit();
}

void TImageDraw::SetCloneSource(int X, int Y) {
    TRasterTools& t = *FRaster;
    t.FCloneBmp = FSrcBmp;
    // Made unique so the source stays the picture as it was at this call while later strokes
    // change FSrcBmp.
    t.FCloneBmp.MakeUnique();
    t.FCloneX = ClampPoint(X);
    t.FCloneY = ClampPoint(Y);
    // Cleared so the next stamp press sets a new offset from this source.
    FProcessStampStartX = FProcessStampStartY = NoPosition;
}

bool TImageDraw::CloneSourceExists() const { return FRaster->CloneSourceExists(); }

void TImageDraw::ForgetStroke() {
    // A Shift press after this starts a new line instead of joining the last stroke.
    FRaster->FStrokeX = FRaster->FStrokeY = NoPosition;
    FProcessX = FProcessY = NoPosition;
}

} // namespace varnoti
