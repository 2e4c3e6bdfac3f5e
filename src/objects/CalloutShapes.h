#pragma once
// Geometry of text frames and callout balloons: the data tables that shape
// them (cloud lobes, explosion outline, pointer-zone defaults, clamp rules
// for dragged style points) and the paths built from a box and its style
// points. TImgText keeps the state; everything here is a pure function.

#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <vector>

namespace varnoti {

constexpr int TextFrameStyleCount = 6;
constexpr int CalloutStyleCount = 12;

struct TRatioPoint {
    float RX, RY;
};

// One cloud lobe: its start point and the two Bezier controls leading to
// the next row's start (all fractions of the box).
struct TCloudLobe {
    float RX, RY, R1, R2, R3, R4;
};

// Cloud outlines: the last row repeats the first point (the figure closes).
constexpr int Cloud2Count = 11;
constexpr int Cloud4Count = 12;
extern const TCloudLobe kCloud2[Cloud2Count];
extern const TCloudLobe kCloud4[Cloud4Count];
constexpr int ExplosionCount = 24;
extern const TRatioPoint kExplosion[ExplosionCount];

// Default base points of the pointer per zone 1..8 (index 0 unused).
struct TZoneBase1 {
    TRatioPoint P0, P2;
};
extern const TZoneBase1 kStyle1ZoneBase[9];
struct TZoneBase9 {
    float P0, P2; // RX only: the base lies on the ellipse
};
extern const TZoneBase9 kStyle9ZoneBase[9];

// Limits of style-1 and style-9 base points: the two base points keep
// this gap and stay within these bounds.
constexpr float kPointerBaseGap = 0.05f;
constexpr float kStyle1BaseMin = 0.13f;
constexpr float kStyle1BaseMax = 0.87f;
constexpr float kStyle9BaseMin = 0.05f;
constexpr float kStyle9BaseMax = 0.95f;

// Clamp rule for a dragged style point: the ratio of Axis ('x' or 'y') of
// point Point stays within Lo..Hi; LoRef / HiRef >= 0 take that bound from
// the same axis of another point instead. Lo == Hi fixes the ratio.
struct TClampRule {
    int Style;
    int Point;
    char Axis;
    float Lo, Hi;
    int LoRef, HiRef;
};
extern const std::vector<TClampRule> kCalloutClampRules;
// Applies the rules of Style for the dragged point K to the ratio arrays.
void ClampCalloutRatios(int Style, int K, std::vector<float>& RX, std::vector<float>& RY);

// Number of style points of a balloon style (0 for plain texts).
int CalloutPointCount(int Style, bool IsDrawStyle);
// Initial ratios of a style (not the star, which is computed).
std::vector<TRatioPoint> CalloutInitialRatios(int Style, bool IsDrawStyle);
// Styles whose points are fixed by the style and never stored.
bool CalloutPointsFixed(int Style);

// Side of the box a pointer tip lies beyond: 0 inside, 1..8 clockwise from
// the top edge's left half (see the zone table).
int PointerZone(const QPointF& Tip, const QRect& Box);

// Corner arc size of the rounded text frame (style 1) and of the style-1
// balloon.
int TextFrameCorner(int W, int H);
int CalloutCorner(int W, int H);

// Frame outlines of plain texts (style 0..5) as a path.
QPainterPath TextFramePath(int Style, const QRect& Box);
// Polygon corners of frame styles 3, 4 and 5 (empty for the others).
std::vector<QPoint> TextFramePolygon(int Style, const QRect& Box);

// The balloon outline for style, box, style points (unrotated, image
// coordinates) and pointer zone.
QPainterPath CalloutPath(int Style, const QRect& Box, const std::vector<QPoint>& P, int Zone);
// The fold of the memo note (style 0), drawn with the outline pen.
QPainterPath CalloutFoldPath(const QRect& Box, const QPoint& P0);
// The ten outline points of the curved arrows (styles 6 and 7).
std::vector<QPoint> CurvedArrowPoints(int Style, const QRect& Box, const QPoint& P0, const QPoint& P1);
// A radial gradient's rectangle grown by 10 pixels on every side at a time
// until its inscribed ellipse also holds Point (a balloon's pointer tip).
QRectF GrowEllipseToCover(const QRectF& Rect, const QPointF& Point);
// Where the text of a balloon is laid out.
QRectF CalloutTextRect(int Style, const QRect& Box, const std::vector<QPoint>& P);

} // namespace varnoti
