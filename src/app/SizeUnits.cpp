/*
 * Converts the edit values of the size dialogs between pixels, inches and millimetres and checks
 * the size of a picture they would make; kUnits holds each unit's factor, edit bounds and decimals
 * in index order.
 */
#include "app/SizeUnits.h"

#include "app/Language.h"
#include "base/Numbers.h"

#include <cmath>

namespace varnoti {

namespace {
// Each unit's bounds come to roughly 1 to 30000 pixels: 0.014 × 72 ≈ 1.01 and 416.666 × 72 ≈ 30000
// for inches, 0.36 × 2.8346 ≈ 1.02 and 10583.33 × 2.8346 ≈ 30000 for millimetres.
constexpr TSizeUnit kUnits[kUnitCount] = {
    {1.0, 1, 30000, 0},
    {72.0, 0.014, 416.666, 3},
    {2.8346, 0.36, 10583.33, 2},
};
} // namespace

const TSizeUnit& SizeUnit(int Index) {
    return kUnits[Index >= 0 && Index < kUnitCount ? Index : kUnitPixels];
}

int UnitToPixels(double Value, int Index) {
    // Example: 2 inches give 2 × 72 = 144 pixels, and 100 millimetres give 283.46, rounded to 283.
    const double px = Value * SizeUnit(Index).PixelsPerUnit;
    // Edits are bounded; anything else (a damaged setting) gives no size.
    if (!std::isfinite(px) || std::fabs(px) > 1e9) return 0;
    return Round(px);
}

double ConvertUnitValue(double Value, int From, int To) {
    if (From == To) return Value;
    if (From == kUnitPixels && To == kUnitInches) return Value / 72.0;
    if (From == kUnitMillimetres && To == kUnitInches) return Value / 25.4;
    if (From == kUnitPixels && To == kUnitMillimetres) return Value / 2.8346;
    if (From == kUnitInches && To == kUnitMillimetres) return Value * 25.4;
    if (From == kUnitInches && To == kUnitPixels) return Value * 72.0;
    if (From == kUnitMillimetres && To == kUnitPixels) return Value * 2.8346;
    // Pairs not listed, such as an index out of range, leave the value unchanged.
    return Value;
}

QString SizeUnitText(int Index) {
    const QString t = LangText(1, 260 + Index);
    if (!t.isEmpty()) return t;
    static const char* const fallback[kUnitCount] = {"Pixels", "Inches", "Millimetres"};
    // An index out of range falls back to the pixels text.
    return QString::fromLatin1(fallback[Index >= 0 && Index < kUnitCount ? Index : 0]);
}

// Example: 6000 × 5000 = 30000000 pixels is allowed, but 6000 × 5001 is not; a zero or negative
// side never is.
bool DialogSizeAllowed(int64_t W, int64_t H) { return W >= 1 && H >= 1 && W * H <= kDialogPixelLimit; }

} // namespace varnoti
