// Composition of the document (Draw, DrawTo) and the overlay painter.

#include "document/DocumentComposer.h"

#include "objects/DeviceOverlay.h"

#include "base/Numbers.h"
#include "document/ImageDraw.h"
#include "objects/PaintClip.h"
#include "objects/ShapeKinds.h"

#include <QPainter>

#include <algorithm>

namespace varnoti {

namespace {

// Composes the document bitmap from its background, an optional watermark and the composed
// objects, and paints the control layer drawn over it. Draw clips its work to a dirty rectangle: a
// whole-bitmap redraw paints straight into the document bitmap, while a partial one paints into a
// scratch bitmap of the same size and copies back only that rectangle. DrawTo paints the picture's
// objects into another bitmap and leaves their change flags set. The overlay routines take
// positions from the document in picture coordinates and map them to the view with ViewX/ViewY.
// TMarkPainter then turns those view pixels into layer pixels through At, Length and Rect.
constexpr TColor32 kTransparentWhite = 0x00FFFFFFu;
constexpr int kSizeLabelHeight = 15;
constexpr int kSizeLabelPadding = 3;

// Outlines that must stay visible on any background are drawn twice: a
// light rim (three pixels wide at ratio 1) under a black one-pixel line.
template <class Fn>
void ContrastStroke(TMarkPainter& M, Fn&& shape) {
    QPainter& p = M.Painter();
    p.setBrush(Qt::NoBrush);
    // The rim is white at alpha 200, so it lightens what lies beneath it without hiding it.
    p.setPen(QPen(QColor(255, 255, 255, 200), M.RimWidth()));
    shape();
    p.setPen(QPen(QColor(0, 0, 0), 1.0));
    shape();
}

// A cross of Size view pixels centred on view point C.
void Cross(TMarkPainter& M, QPoint C, int Size) {
    const QPoint c = M.At(C);
    // Integer halving makes odd sizes symmetric: Size 19 gives arms of 9 view pixels on each side
    // of the centre, which M then scales to layer pixels.
    const int h = M.Length(Size / 2);
    M.Painter().drawLine(c.x() - h, c.y(), c.x() + h, c.y());
    M.Painter().drawLine(c.x(), c.y() - h, c.x(), c.y() + h);
}

} // namespace

// ---------------------------------------------------------------- Draw

void TDocumentComposer::Draw(const QRect& Dirty) { Draw(Dirty, nullptr); }

// An empty Dirty means the whole bitmap. A null ControlArea repaints the whole control layer, and
// an empty ControlArea repaints none of it.
void TDocumentComposer::Draw(const QRect& Dirty, const QRect* ControlArea) {
    TBitmap32& bmp = *FDoc.FBitmap;
    bmp.SetDrawMode(dmBlend);
    const QRect full = bmp.BoundsRect();
    // A Dirty rectangle lying wholly outside the bitmap yields an empty r. Composition is then
    // skipped, but the control layer is still repainted.
    const QRect r = Dirty.isEmpty() ? full : Dirty.intersected(full);
    if (!r.isEmpty()) {
        const bool whole = r == full;
        // The scratch bitmap is resized only when its size differs from the bitmap's. Its old
        // pixels outside r are never copied back, so they do no harm.
        if (!whole && (FScratch.Width() != bmp.Width() || FScratch.Height() != bmp.Height()))
            FScratch.SetSize(bmp.Width(), bmp.Height());
        TBitmap32& target = whole ? bmp : FScratch;

        ComposeBackground(target, r);
        if (FDoc.FWMEnabled && !FDoc.FWMBmp.Empty()) {
            FDoc.FWMBmp.SetDrawMode(dmBlend);
            // The watermark's pixels under r are blended onto the same position in the target.
            target.Draw(r.x(), r.y(), r, FDoc.FWMBmp);
        }
        TDataTable& dt = *FDoc.FDT;
        // Outside a partial area nothing of the scratch picture is copied back.
        TPaintClipScope clip(whole ? nullptr : &target, r);
        // Objects are painted in table order, so later items cover earlier ones.
        for (int i = 0; i < dt.ItemCount(); ++i) {
            TImgShape* s = FDoc.ShapeAt(i);
            // Hidden objects, and those IsComposed rejects, are left out of the picture.
            if (!s || s->Hided() || !IsComposed(*s)) continue;
            // Objects wholly outside a partial area would only paint scratch
            // pixels that are not copied back.
            if (!whole && !s->PaintedBounds().intersects(r)) continue;
            PaintShape(*s, target, true);
        }
        if (!whole) {
            // The copy back is opaque, so the scratch pixels inside r replace the bitmap's pixels,
            // alpha included, instead of blending over them.
            FScratch.SetDrawMode(dmOpaque);
            bmp.Draw(r.x(), r.y(), r, FScratch);
        }
        // The owner is told only about r, even when Dirty was larger or empty.
        FDoc.FOwner->BitmapChanged(r);
    }
    if (!ControlArea) FDoc.FOwner->RepaintControlLayer();
    else if (!ControlArea->isEmpty()) FDoc.FOwner->RepaintControlLayer(*ControlArea);
}

void TDocumentComposer::ComposeBackground(TBitmap32& Target, const QRect& R) {
    const TBitmap32& src = FDoc.FSrcBmp;
    // The whole background of a picture without a crop frame is the
    // background's own pixels: shared, not copied, until something is drawn
    // over them (a picture without objects is held once).
    if (R == Target.BoundsRect() && R == src.BoundsRect() && !FDoc.CropExists()) {
        Target.SharePixelsOf(src);
        return;
    }
    // FSrcBmp is drawn opaque: its pixels, alpha included, replace the
    // cleared ground; what it does not cover stays transparent white.
    const QRect covered = R.intersected(src.BoundsRect());
    for (int y = R.top(); y <= R.bottom(); ++y) {
        TColor32* d = Target.ScanLine(y) + R.x();
        // Rows above or below the source get only transparent white.
        if (covered.isEmpty() || y < covered.top() || y > covered.bottom()) {
            std::fill_n(d, R.width(), kTransparentWhite);
            continue;
        }
        // Example: R spans x 40..139 and the source is 100 wide. Then covered is x 40..99, lead is
        // 0, 60 source pixels are copied, and the last 40 pixels are filled.
        const int lead = covered.x() - R.x();
        std::fill_n(d, lead, kTransparentWhite);
        std::copy_n(src.ScanLine(y) + covered.x(), covered.width(), d + lead);
        std::fill_n(d + lead + covered.width(), R.width() - lead - covered.width(), kTransparentWhite);
    }

    // A style-0 crop frame dims what lies outside it: its own darkened copy
    // first, then the untouched background inside the frame.
    if (!FDoc.CropExists()) return;
    // The crop frame is taken to be the last item in the data table.
    TImgShape* crop = FDoc.ShapeAt(FDoc.FDT->ItemCount() - 1);
    if (!crop || crop->StyleId() != 0) return;
    // Frames that do not expose a darkened copy leave the plain background in place.
    const auto* dim = dynamic_cast<const TCropBackgroundSource*>(crop);
    if (!dim) return;
    const TBitmap32& adjust = dim->AdjustSrcBmp();
    const QRect dimmed = R.intersected(adjust.BoundsRect());
    if (!dimmed.isEmpty()) {
        for (int y = dimmed.top(); y <= dimmed.bottom(); ++y)
            std::copy_n(adjust.ScanLine(y) + dimmed.x(), dimmed.width(), Target.ScanLine(y) + dimmed.x());
    }
    // Inside the frame the original source pixels are put back over the darkened copy, clipped to
    // R and to the source.
    const QRect inside = crop->SRect().intersected(R).intersected(src.BoundsRect());
    if (!inside.isEmpty()) {
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            std::copy_n(src.ScanLine(y) + inside.x(), inside.width(), Target.ScanLine(y) + inside.x());
    }
}

void TDocumentComposer::PaintShape(TImgShape& Shape, TBitmap32& Target, bool Compose) {
    // While an object is being created or adjusted, only its body is drawn. Its edging, shadow and
    // reflections are neither built nor drawn, and its change flags stay set.
    const bool busy = Shape.Creating() || Shape.Adjusting();
    if (!busy) {
        Shape.BuildEdgingBitmap();
        Shape.BuildShadow();
        // The shadow's reflection, the reflection and the shadow are drawn before the object
        // itself, so the object ends up on top of them.
        Shape.DrawShadowReflection(&Target);
        Shape.DrawReflection(&Target);
        Shape.DrawShadow(&Target);
    }
    Shape.Draw(&Target);
    if (Compose && !busy) {
        Shape.SetChanged2(false);
        Shape.SetRotated2(false);
    }
}

// Mode 1 paints only objects counted as Bitmap, Mode 2 paints all other counted objects, and any
// other Mode paints every counted object.
void TDocumentComposer::DrawTo(TBitmap32& ABitmap, int Mode) {
    TDataTable& dt = *FDoc.FDT;
    for (int i = 0; i < dt.ItemCount(); ++i) {
        TImgShape* s = FDoc.ShapeAt(i);
        if (!s || s->Hided()) continue;
        // Only what belongs to the picture: no crop frame, no selection.
        const TObjectCount c = CountOf(*s);
        if (c == TObjectCount::None) continue;
        if (Mode == 1 && c != TObjectCount::Bitmap) continue;
        if (Mode == 2 && c == TObjectCount::Bitmap) continue;
        PaintShape(*s, ABitmap, false);
    }
}

// ---------------------------------------------------------------- overlay

void TDocumentComposer::PaintControlLayer(TBitmap32& Layer) {
    // With an empty layer nothing at all is painted, not even the canvas handles.
    if (Layer.Empty()) return;
    if (FDoc.FControlMode == cmProcess) {
        TMarkPainter m(Layer);
        PaintBrushOutline(m);
    }
    if (FDoc.FControlMode == cmEffectDraw) {
        // The painter lives only inside this block, so it is finished before the layer is drawn on
        // directly below.
        QImage img = Layer.View();
        QPainter p(&img);
        PaintEffectRect(p);
    }
    if (FDoc.FControlMode == cmObject) PaintObjectHandles(Layer);
    // Canvas handles and the canvas drag are painted in every control mode.
    PaintCanvasHandles(Layer);
    PaintCanvasDrag(Layer);
    // The size label is text on the layer itself (after the painter is gone).
    if (FDoc.FCanvasCtrIndex >= 1 && FDoc.FCanvasCtrIndex <= 8 && FDoc.FLeftMouseDown) {
        const QSize ns = CanvasDragSize();
        const QString text = QStringLiteral("%1 \u00D7 %2").arg(ns.width()).arg(ns.height());
        TFont32 font;
        font.Name = QStringLiteral("Tahoma");
        font.Size = 9;
        font.Color = clBlack32;
        Layer.SetFont(font);
        const int tw = Layer.TextWidth(text);
        const QSize vs = FDoc.FOwner->ViewportSize();
        // The label is centred in the viewport, not on the canvas.
        const int tx = Div(vs.width() - tw, 2);
        const int ty = Div(vs.height() - kSizeLabelHeight, 2);
        // The box is 15 pixels high and reaches 3 pixels past the text on each side. The text is
        // then centred vertically within the box.
        Layer.FillRect(tx - kSizeLabelPadding, ty, tx + tw + kSizeLabelPadding, ty + kSizeLabelHeight,
                       Color32(CanvasSizeLabelColor));
        const int th = Layer.TextHeight(text);
        Layer.Textout(tx, ty + Div(kSizeLabelHeight - th, 2), text);
    }
    PaintGuides(Layer);
    // A fresh painter is used here, so the gradient cross and ruler are drawn over the text label
    // and the guides.
    TMarkPainter m(Layer);
    PaintGradientCross(m);
    PaintRuler(m);
}

void TDocumentComposer::PaintBrushOutline(TMarkPainter& M) {
    // The brush width is converted to view pixels and is at least 1. For example, width 10 at
    // scale 0.5 gives 5.
    const int w = std::max(Round(FDoc.FProcessWidth * static_cast<double>(FDoc.FScale)), 1);
    const QPoint c(FDoc.ViewX(FDoc.FProcessX), FDoc.ViewY(FDoc.FProcessY));
    QPainter& p = M.Painter();
    // A one-pixel brush is a single dot. Below scale 3 it also gets four dots 6 view pixels away,
    // so it can still be found.
    if (w == 1) {
        QList<QPoint> marks{c};
        if (FDoc.FScale < 3.0f) marks << c + QPoint(-6, 0) << c + QPoint(6, 0) << c + QPoint(0, -6) << c + QPoint(0, 6);
        p.setPen(QPen(QColor(0, 0, 0), 1.0));
        for (const QPoint& m : marks) p.drawPoint(M.At(m));
        return;
    }
    // The outline's box in target pixels: W view pixels wide, one target
    // pixel less for the pen (which lies inside the right and bottom edge).
    auto box = [&M](const QRect& View) {
        // Dropping one pixel from the width and height keeps a one-pixel pen on the box's right
        // and bottom edges instead of one pixel past them.
        const QRect r = M.Rect(View);
        return QRect(r.topLeft(), QSize(r.width() - 1, r.height() - 1));
    };
    const TProcessBitmapMode mode = FDoc.FProcessMode;
    if (mode == pbmBrush || mode == pbmStamp) {
        if (mode == pbmStamp && FDoc.FPressAlt) {
            // Picking the clone source.
            ContrastStroke(M, [&] {
                // The source-picking marker is a fixed 20-pixel circle with a cross, whatever the
                // brush width.
                p.drawEllipse(box(QRect(c.x() - 9, c.y() - 9, 20, 20)));
                Cross(M, c, 19);
            });
        } else {
            // Example: w = 9 gives a 10-pixel box starting 4 pixels up and left of the cursor.
            const QRect r = box(QRect(c.x() - w / 2, c.y() - w / 2, w + 1, w + 1));
            ContrastStroke(M, [&] { p.drawEllipse(r); });
        }
        // Once a clone source has been set, its position is marked with a cross.
        if (mode == pbmStamp && FDoc.FProcessStampStartX != NoPosition) {
            const QPoint s(FDoc.ViewX(FDoc.FProcessStampStartX), FDoc.ViewY(FDoc.FProcessStampStartY));
            ContrastStroke(M, [&] { Cross(M, s, 15); });
        }
        return;
    }
    // Every other process mode shows a square whose top-left corner is at the cursor.
    ContrastStroke(M, [&] { p.drawRect(box(QRect(c.x(), c.y(), w, w))); });
}

void TDocumentComposer::PaintEffectRect(QPainter& P) {
    const QRect& e = FDoc.FEffectDrawRect;
    // Both corners are mapped separately, so the rectangle scales with the view.
    const QRectF r(QPointF(FDoc.ViewX(e.x()), FDoc.ViewY(e.y())),
                   QPointF(FDoc.ViewX(e.x() + e.width()), FDoc.ViewY(e.y() + e.height())));
    P.setRenderHint(QPainter::Antialiasing, true);
    P.setBrush(Qt::NoBrush);
    // Bokeh uses a 2-pixel white pen and the highlighter a 2-pixel pen in its own colour without
    // alpha. Every other effect uses a 1-pixel red pen.
    if (FDoc.FEffectMode == emBokeh) {
        P.setPen(QPen(QColor(255, 255, 255), 2.0));
    } else if (FDoc.FEffectMode == emHighlighter) {
        const TColor32 c = Color32(FDoc.FEffectDrawColor);
        P.setPen(QPen(QColor(RedComponent(c), GreenComponent(c), BlueComponent(c)), 2.0));
    } else {
        P.setPen(QPen(QColor(255, 0, 0), 1.0));
    }
    P.drawRect(r);
}

void TDocumentComposer::PaintObjectHandles(TBitmap32& Layer) {
    // While a new object is dragged out its handles would only flicker;
    // crop frames, selections and free shapes show theirs as they grow.
    if (FDoc.FShapeCreating && FDoc.FCurrentShape) {
        const TShapeKind* kind = KindOf(*FDoc.FCurrentShape);
        // If the kind is unknown, or it does not show handles while being drawn, no object's
        // handles are painted.
        if (!kind || !kind->HandlesWhileDrawn) return;
    }
    TDataTable& dt = *FDoc.FDT;
    for (int i = 0; i < dt.ItemCount(); ++i) {
        TImgShape* s = FDoc.ShapeAt(i);
        if (!s || s->Hided()) continue;
        // Control points are recalculated before each paint, so they follow any change to the
        // object's position or size.
        s->CalcControlPoints();
        s->DrawControlPoint(&Layer);
    }
}

// Handle slots 0 to 3 are the corners, clockwise from top-left, and slots 4 to 7 are the top,
// bottom, left and right midpoints. FCanvasCtrIndex is the slot number plus one. Every handle is a
// glyph-sized square just outside the canvas edge.
void TDocumentComposer::CalcCanvasCtrRects() {
    const int g = FDoc.CtrGlyph(TCtrGlyph::W).Width();
    const int l = FDoc.OffsetHorz();
    const int t = FDoc.OffsetVert();
    const int sw = FDoc.ScaleWidth();
    const int sh = FDoc.ScaleHeight();
    const int r = l + sw;
    const int b = t + sh;
    // Example: sw 100 and g 8 place the top and bottom handles 46 pixels right of the left edge.
    const int mx = l + Div(sw - g, 2);
    const int my = t + Div(sh - g, 2);
    auto& c = FDoc.FCanvasCtrRect;
    c[0] = QRect(l - g, t - g, g, g);
    c[1] = QRect(r, t - g, g, g);
    c[2] = QRect(r, b, g, g);
    c[3] = QRect(l - g, b, g, g);
    // Side handles exist only when that side is longer than CanvasSideHandleMinLength. Otherwise
    // their slots hold empty rectangles, which are skipped when painting.
    const bool horz = sw > CanvasSideHandleMinLength;
    const bool vert = sh > CanvasSideHandleMinLength;
    c[4] = horz ? QRect(mx, t - g, g, g) : QRect();
    c[5] = horz ? QRect(mx, b, g, g) : QRect();
    c[6] = vert ? QRect(l - g, my, g, g) : QRect();
    c[7] = vert ? QRect(r, my, g, g) : QRect();
}

void TDocumentComposer::PaintCanvasHandles(TBitmap32& Layer) {
    CalcCanvasCtrRects();
    const TBitmap32& glyph = FDoc.CtrGlyph(TCtrGlyph::W);
    // If the layer has a device overlay, it paints the glyphs; otherwise the glyph bitmap is drawn
    // into the layer.
    TDeviceOverlay* device = DeviceOverlayOf(Layer);
    for (const QRect& r : FDoc.FCanvasCtrRect) {
        if (r.isEmpty()) continue;
        if (device) device->PaintGlyph(r, TCtrGlyph::W);
        else Layer.Draw(r.x(), r.y(), glyph);
    }
}

// Moves the edges the grabbed handle controls by the screen drag delta. min/max keep the rectangle
// valid when an edge is dragged past the opposite one. Example: l 10, r 110, handle 8, dx -150
// gives x -40..9.
QRect TDocumentComposer::CanvasDragScreenRect() const {
    int l = FDoc.OffsetHorz();
    int t = FDoc.OffsetVert();
    int r = l + FDoc.ScaleWidth();
    int b = t + FDoc.ScaleHeight();
    const int dx = FDoc.FCanvasCtrDx;
    const int dy = FDoc.FCanvasCtrDy;
    switch (FDoc.FCanvasCtrIndex) {
    case 1: l += dx; t += dy; break;
    case 2: r += dx; t += dy; break;
    case 3: r += dx; b += dy; break;
    case 4: l += dx; b += dy; break;
    case 5: t += dy; break;
    case 6: b += dy; break;
    case 7: l += dx; break;
    case 8: r += dx; break;
    default: break;
    }
    return QRect(QPoint(std::min(l, r), std::min(t, b)), QPoint(std::max(l, r) - 1, std::max(t, b) - 1));
}

// Uses the picture-pixel delta (FCanvasDx/Dy), not the screen delta. Dragging a left or top edge
// outward gives a negative delta and so enlarges the picture. Example: width 200, handle 7, dx 50
// gives 150.
QSize TDocumentComposer::CanvasDragSize() const {
    int w = FDoc.Width();
    int h = FDoc.Height();
    const int dx = FDoc.FCanvasDx;
    const int dy = FDoc.FCanvasDy;
    switch (FDoc.FCanvasCtrIndex) {
    case 1: w -= dx; h -= dy; break;
    case 2: w += dx; h -= dy; break;
    case 3: w += dx; h += dy; break;
    case 4: w -= dx; h += dy; break;
    case 5: h -= dy; break;
    case 6: h += dy; break;
    case 7: w -= dx; break;
    case 8: w += dx; break;
    default: break;
    }
    // The size never drops below 1×1.
    return QSize(std::max(w, 1), std::max(h, 1));
}

void TDocumentComposer::PaintCanvasDrag(TBitmap32& Layer) {
    if (FDoc.FCanvasCtrIndex < 1 || FDoc.FCanvasCtrIndex > 8 || !FDoc.FLeftMouseDown) return;
    // A focus rectangle: alternating black and white dots show on light and
    // dark pictures alike.
    const QRect r = CanvasDragScreenRect();
    // The colour follows the parity of x+y, so neighbouring dots on a line alternate.
    auto dot = [&](int x, int y) { Layer.SetPixelS(x, y, ((x + y) & 1) ? clWhite32 : clBlack32); };
    for (int x = r.left(); x <= r.right(); ++x) {
        dot(x, r.top());
        dot(x, r.bottom());
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
        dot(r.left(), y);
        dot(r.right(), y);
    }
}

// Guides run across the whole layer. In the bitmap path, guides whose line falls outside the layer
// are skipped.
void TDocumentComposer::PaintGuides(TBitmap32& Layer) {
    TDeviceOverlay* device = DeviceOverlayOf(Layer);
    const TRow& horz = *FDoc.FHorzGuidesRow;
    for (int i = 0; i < horz.ItemCount(); ++i) {
        const int y = FDoc.ViewY(horz.Items(i)->Value());
        if (device) device->RowAcross(y, GuideColor32);
        else if (y >= 0 && y < Layer.Height()) Layer.HorzLineS(0, y, Layer.Width() - 1, GuideColor32);
    }
    const TRow& vert = *FDoc.FVertGuidesRow;
    for (int i = 0; i < vert.ItemCount(); ++i) {
        const int x = FDoc.ViewX(vert.Items(i)->Value());
        if (device) device->ColumnAcross(x, GuideColor32);
        else if (x >= 0 && x < Layer.Width()) Layer.VertLineS(x, 0, Layer.Height() - 1, GuideColor32);
    }
}

void TDocumentComposer::PaintGradientCross(TMarkPainter& M) {
    // NoPosition as the start means no gradient is being dragged.
    if (FDoc.FGradientStartX == NoPosition) return;
    const QPoint s(FDoc.ViewX(FDoc.FGradientStartX), FDoc.ViewY(FDoc.FGradientStartY));
    const QPoint m(FDoc.ViewX(FDoc.FMovedX), FDoc.ViewY(FDoc.FMovedY));
    ContrastStroke(M, [&] {
        Cross(M, s, 13);
        M.Painter().drawLine(M.At(s), M.At(m));
    });
}

void TDocumentComposer::PaintRuler(TMarkPainter& M) {
    if (!FDoc.FRulerEnabled) return;
    // Above 1:1 a picture pixel is a block: aim at its centre.
    const double half = FDoc.FScale > 1.0f ? 0.5 : 0.0;
    const QPoint a(FDoc.ViewX(FDoc.FRulerP1.x() + half), FDoc.ViewY(FDoc.FRulerP1.y() + half));
    const QPoint b(FDoc.ViewX(FDoc.FRulerP2.x() + half), FDoc.ViewY(FDoc.FRulerP2.y() + half));
    ContrastStroke(M, [&] {
        Cross(M, a, 11);
        // The end cross and the connecting line appear only once the two ruler points differ.
        if (FDoc.FRulerP2 != FDoc.FRulerP1) {
            Cross(M, b, 7);
            M.Painter().drawLine(M.At(a), M.At(b));
        }
    });
}

} // namespace varnoti
