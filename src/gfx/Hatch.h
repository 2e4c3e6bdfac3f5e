#pragma once
// Hatch patterns: 53 styles by index, each our own 8 x 8 bit pattern that
// tiles the plane. Stored hatch indexes (object rows) use these numbers.

#include "base/Colors.h"

#include <QImage>

#include <array>
#include <cstdint>

namespace varnoti {

enum THatchStyle {
    hsHorizontal = 0,
    hsVertical = 1,
    hsForwardDiagonal = 2,
    hsBackwardDiagonal = 3,
    hsCross = 4,
    hsDiagonalCross = 5,
    hsPercent05 = 6,
    hsPercent10 = 7,
    hsPercent20 = 8,
    hsPercent25 = 9,
    hsPercent30 = 10,
    hsPercent40 = 11,
    hsPercent50 = 12,
    hsPercent60 = 13,
    hsPercent70 = 14,
    hsPercent75 = 15,
    hsPercent80 = 16,
    hsPercent90 = 17,
    hsLightDownwardDiagonal = 18,
    hsLightUpwardDiagonal = 19,
    hsDarkDownwardDiagonal = 20,
    hsDarkUpwardDiagonal = 21,
    hsWideDownwardDiagonal = 22,
    hsWideUpwardDiagonal = 23,
    hsLightVertical = 24,
    hsLightHorizontal = 25,
    hsNarrowVertical = 26,
    hsNarrowHorizontal = 27,
    hsDarkVertical = 28,
    hsDarkHorizontal = 29,
    hsDashedDownwardDiagonal = 30,
    hsDashedUpwardDiagonal = 31,
    hsDashedHorizontal = 32,
    hsDashedVertical = 33,
    hsSmallConfetti = 34,
    hsLargeConfetti = 35,
    hsZigZag = 36,
    hsWave = 37,
    hsDiagonalBrick = 38,
    hsHorizontalBrick = 39,
    hsWeave = 40,
    hsPlaid = 41,
    hsDivot = 42,
    hsDottedGrid = 43,
    hsDottedDiamond = 44,
    hsShingle = 45,
    hsTrellis = 46,
    hsSphere = 47,
    hsSmallGrid = 48,
    hsSmallCheckerBoard = 49,
    hsLargeCheckerBoard = 50,
    hsOutlinedDiamond = 51,
    hsSolidDiamond = 52,
};

constexpr int HatchStyleCount = 53;

// Row y of a style (bit 7 is the leftmost pixel); an index outside
// 0..HatchStyleCount-1 gives the first style.
const std::array<uint8_t, 8>& HatchPattern(int style);
// True where the pattern draws the fore colour.
bool HatchBit(int style, int x, int y);
// The 8 x 8 tile in premultiplied ARGB, ready for a QBrush texture.
QImage HatchTile(int style, TColor32 fore, TColor32 back);

} // namespace varnoti
