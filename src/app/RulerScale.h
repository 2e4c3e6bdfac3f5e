#pragma once
// The scale of the ruler strip above the view: how far apart its labels
// stand at a zoom, how each label step is divided into minor ticks, where
// the ticks fall for a picture origin, and the strip drawn from them. Pure
// functions, so that the scale can be checked without a window.

#include <QImage>

#include <vector>

namespace varnoti {

// Height of the top strip and width of the left one, in view pixels.
inline constexpr int kRulerStripSize = 17;

struct TRulerSpacing {
    int Distance = 50;  // screen pixels between two labels
    int LabelStep = 50; // picture pixels between two labels
    bool operator==(const TRulerSpacing&) const = default;
};

// Spacing for a view Scale (screen pixels per picture pixel): among the
// distances 30 to 100 whose picture length Round(i / Scale) is 2, 5 or a
// multiple of 10 most nearly, the one closest to 50 (the smaller on a tie).
// A scale that is not a positive number gives the spacing of 100 %.
TRulerSpacing RulerSpacing(double Scale);
// Number of minor steps a label distance is divided into.
int RulerMinorSteps(const TRulerSpacing& Spacing);
// Which steps of a group (numbered from 0) are one pixel longer, so that the
// steps of a group add up to the whole distance.
std::vector<int> RulerWiderSteps(int Distance, int Steps);

struct TRulerTick {
    int X = 0;      // strip column
    int Top = 0;    // first row of the tick; it runs to the strip's bottom
    int Label = -1; // picture pixels written beside it; -1: none
    bool operator==(const TRulerTick&) const = default;
};
// Ticks of a strip Width pixels wide whose picture origin is at column
// Origin (view offset + kRulerStripSize). Ticks left of the corner are left
// out.
std::vector<TRulerTick> RulerTicks(const TRulerSpacing& Spacing, int Origin, int Width);

// Draws the top strip into Strip (its size is the strip's): white, black
// bottom line and corner line, the ticks with their labels, and the red
// pointer line at column PointerX (none when negative).
void PaintTopRuler(QImage& Strip, const std::vector<TRulerTick>& Ticks, int PointerX);
// The left strip: white with a black line along its right edge.
void PaintLeftRuler(QImage& Strip);

} // namespace varnoti
