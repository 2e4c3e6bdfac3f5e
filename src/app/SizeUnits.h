#pragma once
// The units of the size dialogs: pixels, inches and millimetres, with the
// edit bounds and decimals of each and the conversions between them.

#include <QString>

#include <cstdint>

namespace varnoti {

inline constexpr int kUnitPixels = 0;
inline constexpr int kUnitInches = 1;
inline constexpr int kUnitMillimetres = 2;
inline constexpr int kUnitCount = 3;

struct TSizeUnit {
    double PixelsPerUnit;
    double Minimum;
    double Maximum;
    int Decimals;
};

// The unit of an index (out-of-range indices give pixels).
const TSizeUnit& SizeUnit(int Index);
// Pixels of an edit value: value × the unit's factor, rounded (ties to even).
int UnitToPixels(double Value, int Index);
// An edit value converted from one unit to another, by the factors of the
// dialogs (72 pixels or 25.4 millimetres an inch, 2.8346 pixels a
// millimetre).
double ConvertUnitValue(double Value, int From, int To);
// Texts of the unit boxes, in index order.
QString SizeUnitText(int Index);

// Section 1 texts of the size dialogs.
inline constexpr int kTextTooLarge = 123;
// The most pixels a picture made by the dialogs may have.
inline constexpr int64_t kDialogPixelLimit = 30000000;
bool DialogSizeAllowed(int64_t W, int64_t H);

} // namespace varnoti
