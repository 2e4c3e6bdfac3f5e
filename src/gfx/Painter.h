#pragma once
// Vector painting on a TBitmap32: antialiased paths filled with brushes and
// stroked with pens, text as paths. Qt (QPainter) computes only the
// coverage of each shape; the colours come from our brushes and are merged
// onto the non-premultiplied pixels with our own arithmetic (MergeRegAlpha),
// so an opaque fill gives exactly the brush colour and translucent colours
// lose nothing to premultiplication.

#include "gfx/Bitmap32.h"
#include "gfx/Region.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <memory>
#include <vector>

namespace varnoti {

// Outline dash styles by their stored numbers (object rows keep these).
enum TDashStyle { dsSolid = 0, dsDash = 1, dsDot = 2, dsDashDot = 3, dsDashDotDot = 4, dsCustom = 5 };
enum TLineJoin { ljMiter = 0, ljBevel = 1, ljRound = 2, ljMiterClipped = 3 };
enum TLineCap { lcFlat = 0, lcSquare = 1, lcRound = 2 };

// Dash and gap lengths in pen widths: dash 3-1, dot 1-1, dash-dot 3-1-1-1,
// dash-dot-dot 3-1-1-1-1-1; solid and custom give an empty list.
std::vector<double> DashPatternOf(TDashStyle style);

struct TPen32 {
    TColor32 Color = 0xFF000000u;
    double Width = 1.0;
    TDashStyle DashStyle = dsSolid;
    // dsCustom: dash, gap, dash, ... in pen widths (an odd count repeats the
    // last gap; non-positive or non-finite entries make the pen solid).
    std::vector<double> DashPattern;
    double DashOffset = 0.0;  // in pen widths
    TLineJoin LineJoin = ljMiter;
    TLineCap LineCap = lcFlat;
    double MiterLimit = 10.0;

    TPen32() = default;
    TPen32(TColor32 color, double width, TDashStyle style = dsSolid)
        : Color(color), Width(width), DashStyle(style) {}
};

struct TGradientStop32 {
    double Position = 0.0;  // 0..1
    TColor32 Color = 0;
};

enum TBrushKind { bkSolid = 0, bkHatch = 1, bkTexture = 2, bkLinearGradient = 3, bkPathGradient = 4 };

class TBrush32 {
public:
    TBrush32() = default;  // solid opaque black
    static TBrush32 Solid(TColor32 color);
    // One of the 53 hatch styles (Hatch.h); the pattern is fixed to the pixel
    // grid of the target, shifted by the translation of Transform.
    static TBrush32 Hatch(int style, TColor32 fore, TColor32 back);
    // A tiled picture whose top-left lies at the origin of brush space.
    static TBrush32 Texture(const TBitmap32& tile);
    // From P1 (position 0) to P2 (position 1); beyond them the end colours.
    static TBrush32 LinearGradient(const QPointF& p1, const QPointF& p2, std::vector<TGradientStop32> stops,
                                   bool gammaCorrected = false);
    // Across a rectangle at an angle in degrees (clockwise on screen from the
    // x axis): position 0 and 1 at the corners that come first and last along
    // that direction.
    static TBrush32 LinearGradient(const QRectF& rect, double angle, std::vector<TGradientStop32> stops,
                                   bool gammaCorrected = false);
    // A path gradient: position 0 on the outline of path, 1 at the centre
    // point (by default the centroid of the path's points), measured along
    // the ray from the centre.
    static TBrush32 PathGradient(const QPainterPath& path, std::vector<TGradientStop32> stops,
                                 bool gammaCorrected = false);
    // The same with a centre colour and outline colours: one for the whole
    // outline, or one per point of the outline (mixed along each edge).
    static TBrush32 PathGradient(const QPainterPath& path, TColor32 centre, std::vector<TColor32> surround);
    // A path gradient over the ellipse inscribed in rect.
    static TBrush32 RadialGradient(const QRectF& rect, std::vector<TGradientStop32> stops,
                                   bool gammaCorrected = false);

    TBrushKind Kind() const { return FKind; }
    TColor32 Color() const { return FColor; }
    TColor32 BackColor() const { return FBack; }
    int HatchStyle() const { return FHatch; }
    const std::vector<TGradientStop32>& Stops() const { return FStops; }
    QPointF StartPoint() const { return FP1; }
    QPointF EndPoint() const { return FP2; }
    void SetCenterPoint(const QPointF& p) {
        FCenter = p;
        FHasCenter = true;
    }
    QPointF CenterPoint() const;
    const QPainterPath& Path() const { return FPath; }

    // Brush space -> user space (texture placement, gradient geometry).
    QTransform Transform;
    void TranslateTransform(double dx, double dy) { Transform.translate(dx, dy); }

private:
    friend class TPainter32;
    TBrushKind FKind = bkSolid;
    TColor32 FColor = 0xFF000000u;
    TColor32 FBack = 0;
    int FHatch = 0;
    std::shared_ptr<const TBitmap32> FTexture;
    QPointF FP1, FP2;
    std::vector<TGradientStop32> FStops;
    bool FGamma = false;
    QPainterPath FPath;
    QPointF FCenter;
    bool FHasCenter = false;
    TColor32 FCenterColor = 0;
    std::vector<TColor32> FSurround;
};

// String layout for text paths and DrawString.
enum TStringAlignment { saNear = 0, saCenter = 1, saFar = 2 };

struct TTextFormat32 {
    QString Family = QStringLiteral("Arial");
    double Size = 12.0;  // em size in pixels
    int Style = 0;       // bits: 1 bold, 2 italic, 4 underline, 8 strike-out
    TStringAlignment Alignment = saNear;      // along the line
    TStringAlignment LineAlignment = saNear;  // across the lines
    bool Vertical = false;  // characters top to bottom, columns right to left
    bool Wrap = true;       // break lines at the layout width (height when vertical)
};

// The outline of a string laid out in a rectangle. Each side counts on its
// own: a width of 0 means no wrapping and alignment about the left edge, a
// height of 0 alignment of the lines about the top edge (a flat rectangle
// still wraps at its width).
QPainterPath TextPath(const QString& text, const TTextFormat32& format, const QRectF& layout);

// The area a pen covers when it strokes path (dashes, caps and joins
// included), as a path to fill.
QPainterPath WidenPath(const QPainterPath& path, const TPen32& pen);

class TPainter32 {
public:
    explicit TPainter32(TBitmap32& target) : FTarget(target) {}

    void SetAntialias(bool on) { FAntialias = on; }
    bool Antialias() const { return FAntialias; }
    // User space -> target pixels.
    void SetTransform(const QTransform& t) { FTransform = t; }
    const QTransform& Transform() const { return FTransform; }
    void ResetTransform() { FTransform.reset(); }
    // Only pixels of the clip (in target pixels) change.
    void SetClip(const TRegion& clip) {
        FClip = clip;
        FHasClip = true;
    }
    void ResetClip() { FHasClip = false; }

    void FillPath(const QPainterPath& path, const TBrush32& brush);
    void DrawPath(const QPainterPath& path, const TPen32& pen);

    void FillRect(const QRectF& r, const TBrush32& brush);
    void DrawRect(const QRectF& r, const TPen32& pen);
    void FillEllipse(const QRectF& r, const TBrush32& brush);
    void DrawEllipse(const QRectF& r, const TPen32& pen);
    void FillPolygon(const QPolygonF& points, const TBrush32& brush, Qt::FillRule rule = Qt::OddEvenFill);
    void DrawPolygon(const QPolygonF& points, const TPen32& pen);
    void DrawLines(const QPolygonF& points, const TPen32& pen);
    void DrawLine(const QPointF& a, const QPointF& b, const TPen32& pen);
    void DrawString(const QString& text, const TTextFormat32& format, const QRectF& layout, const TBrush32& brush);

private:
    // Paints the coverage of a filled path (user space) and merges the
    // brush colours under it.
    void Render(const QPainterPath& path, const TBrush32& brush);

    TBitmap32& FTarget;
    bool FAntialias = true;
    QTransform FTransform;
    TRegion FClip;
    bool FHasClip = false;
};

} // namespace varnoti
