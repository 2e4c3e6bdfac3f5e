#pragma once
// The gradient fill's pixels. A gradient runs from a start point S to an
// end point E in one of four shapes; each pixel P gets a parameter t, held
// to 0..1 (so the end colours continue beyond both ends), and the colour
// of the stops interpolated linearly at t, blended over what is there.
//
//   linear     t = (P - S) . (E - S) / d^2
//   radial     t = |P - S| / d
//   reflected  t = |(P - S) . (E - S)| / d^2      (mirrored about S)
//   diamond    t = (|a| + |b|) / d, a and b the coordinates of P - S along
//              E - S and across it
//
// with d = |E - S|. The colours come from a table of GradientLutSize + 1
// entries (t = k / GradientLutSize), so a pixel costs a few additions and
// one look-up; only the radial shape takes a square root.

#include "base/Colors.h"
#include "gfx/Bitmap32.h"

#include <QPoint>
#include <QRect>

#include <vector>

namespace varnoti {

// The gradient tool's shapes (mode 2 is not offered and paints nothing).
constexpr int GradientLinear = 0;
constexpr int GradientRadial = 1;
constexpr int GradientReflected = 3;
constexpr int GradientDiamond = 4;
// Whether Mode is one of the four shapes.
bool GradientModePaints(int Mode);

constexpr int GradientLutSize = 4096;

// Colours of a gradient at t = k / GradientLutSize, k = 0..GradientLutSize.
class TGradientLut {
public:
    // From stops as the gradient fill takes them. Stops are used up to the
    // shorter of the two lists; positions that are not numbers are dropped,
    // the rest held to 0..1 and put in order (equal ones keep their order).
    // False (and an empty table) when no stop remains.
    bool Build(const std::vector<TColor32>& Colors, const std::vector<float>& Positions);
    bool Empty() const { return FTable.empty(); }
    // Whether every colour is opaque (the fill then copies instead of blending).
    bool Opaque() const { return FOpaque; }
    const TColor32* Table() const { return FTable.data(); }
    TColor32 At(int K) const { return FTable[static_cast<size_t>(K)]; }
    // The interpolated colour at t (held to 0..1), computed directly.
    static TColor32 ColorAt(const std::vector<TColor32>& Colors, const std::vector<float>& Positions, double T);

private:
    std::vector<TColor32> FTable;
    bool FOpaque = true;
};

// How the gradient treats the pixels it is painted on.
enum class TGradientTarget {
    All,          // every pixel of the area
    NotClear,     // only pixels whose alpha is above 0 (lifted selection pixels)
};

// Blends the gradient from S to E (picture coordinates) over Area of B
// (B's own pixel coordinates, clipped to B); B's pixel (0, 0) lies at
// Origin in the picture. Nothing for an empty table, a mode that is not a
// shape, or S equal to E. Rows are shared among the cores.
void PaintGradient(TBitmap32& B, const QRect& Area, QPoint S, QPoint E, int Mode, const TGradientLut& Lut,
                   QPoint Origin = QPoint(0, 0), TGradientTarget Target = TGradientTarget::All);

// The gradient's parameter at a picture point, scaled to the table
// (0..GradientLutSize): what PaintGradient uses for that pixel.
int GradientLutIndex(QPoint P, QPoint S, QPoint E, int Mode);

} // namespace varnoti
