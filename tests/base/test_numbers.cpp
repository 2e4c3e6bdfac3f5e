/*
 * Pins down the number helpers on fixed inputs: halves rounding to the even neighbour, guards for
 * NaN, infinity and int overflow, truncating division and its zero-divisor exception,
 * percent-to-alpha, the red and blue swap between TColor and TColor32 including system colours,
 * and the list-index check. Each test compares outputs directly, so a change in rounding or
 * saturation shows up here.
 */
#include "base/Colors.h"
#include "base/Errors.h"
#include "base/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace varnoti;

TEST(Round, HalvesGoToTheEvenNeighbour) {
    const struct {
        double in;
        int out;
    } cases[] = {
        {0.5, 0},   {1.5, 2},   {2.5, 2},   {3.5, 4},    {-0.5, 0},       {-1.5, -2}, {-2.5, -2},
        {2.4999, 2}, {2.5001, 3}, {-2.5001, -3}, {0.0, 0}, {127.5, 128}, {128.5, 128}, {255 * 0.5, 128},
    };
    for (const auto& c : cases) EXPECT_EQ(Round(c.in), c.out) << c.in;
}

// Round and Trunc saturate: NaN gives 0, and values past the int range clamp to its ends, so 1e12
// gives INT_MAX, while Round64 keeps 1e12 whole.
TEST(Round, NanAndInfinityAreGuarded) {
    EXPECT_EQ(Round(std::nan("")), 0);
    EXPECT_EQ(Round(std::numeric_limits<double>::infinity()), std::numeric_limits<int>::max());
    EXPECT_EQ(Round(-std::numeric_limits<double>::infinity()), std::numeric_limits<int>::min());
    EXPECT_EQ(Round(1e12), std::numeric_limits<int>::max());
    EXPECT_EQ(Round64(1e12), 1000000000000LL);
    EXPECT_EQ(Trunc(std::nan("")), 0);
    EXPECT_EQ(Trunc(-1e300), std::numeric_limits<int>::min());
}

TEST(Trunc, DropsTheFractionTowardZero) {
    EXPECT_EQ(Trunc(2.9), 2);
    EXPECT_EQ(Trunc(-2.9), -2);
    EXPECT_EQ(Trunc(-0.1), 0);
    EXPECT_EQ(Trunc64(-3e10), -30000000000LL);
}

TEST(DivMod, TruncateTowardZeroWithTheDividendsSign) {
    EXPECT_EQ(Div(7, 2), 3);
    EXPECT_EQ(Div(-7, 2), -3);
    EXPECT_EQ(Div(7, -2), -3);
    EXPECT_EQ(Mod(-7, 2), -1);
    EXPECT_EQ(Mod(7, -2), 1);
    // INT_MIN / -1 has no int result; Div is expected to give INT_MIN and Mod to give 0 instead of
    // trapping.
    EXPECT_EQ(Div(std::numeric_limits<int>::min(), -1), std::numeric_limits<int>::min());
    EXPECT_EQ(Mod(std::numeric_limits<int>::min(), -1), 0);
    EXPECT_THROW(Div(1, 0), EDivByZero);
    EXPECT_THROW(Mod(1, 0), EDivByZero);
    EXPECT_THROW(Div64(1, 0), EDivByZero);
}

TEST(PercentToAlpha, UsesRoundOf255Hundredths) {
    EXPECT_EQ(PercentToAlpha(0), 0);
    // 2.55 is not exact in binary: 50 * 2.55 is just below 127.5.
    EXPECT_EQ(PercentToAlpha(50), 127);
    EXPECT_EQ(PercentToAlpha(30), 76);
    EXPECT_EQ(PercentToAlpha(10), 26); // 25.5 -> 26 (even)
    EXPECT_EQ(PercentToAlpha(100), 255);
    EXPECT_EQ(PercentToAlpha(150), 255);
}

// TColor keeps red in the low byte and TColor32 keeps blue there, so 0x123456 becomes 0xFF563412.
// Alpha is 0xFF unless given, and WinColor drops the alpha on the way back.
TEST(Colors, TColorToTColor32SwapsRedAndBlue) {
    EXPECT_EQ(Color32(clRed), 0xFFFF0000u);
    EXPECT_EQ(Color32(clBlue), 0xFF0000FFu);
    EXPECT_EQ(Color32(TColor(0x123456)), 0xFF563412u);
    EXPECT_EQ(Color32(TColor(0x123456), 0x40), 0x40563412u);
    EXPECT_EQ(WinColor(0x80563412u), TColor(0x123456));
    EXPECT_EQ(WinColor(Color32(TColor(0xABCDEF))), TColor(0xABCDEF));
}

TEST(Colors, SystemColoursResolveThroughTheFixedTable) {
    EXPECT_EQ(Color32(clWindow), 0xFFFFFFFFu);
    EXPECT_EQ(Color32(clBtnFace), 0xFFF0F0F0u);
    EXPECT_EQ(Color32(clHighlight), 0xFF0078D7u);
    EXPECT_EQ(ColorToRGB(clHighlight), TColor(0xD77800));
    EXPECT_EQ(Color32(clInfoBk), 0xFFFFFFE1u);
    // An index past the table resolves to black rather than reading out of bounds.
    EXPECT_EQ(Color32(SysColor(200)), 0xFF000000u);
}

// Valid indices are 0 to Count-1: 2 of 3 passes, while 5 and -1 throw, and the message shows the
// index in parentheses.
TEST(Errors, ListIndexErrorNamesTheIndex) {
    try {
        CheckListIndex(5, 3);
        FAIL() << "no exception";
    } catch (const EListError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("(5)")));
    }
    EXPECT_NO_THROW(CheckListIndex(2, 3));
    EXPECT_THROW(CheckListIndex(-1, 3), EListError);
}
