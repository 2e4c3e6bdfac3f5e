// The top ruler's scale: spacing by zoom, minor steps, the spread of the
// pixels left over, where ticks fall and the strip drawn from them.

#include "app/RulerScale.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

using namespace varnoti;

namespace {

struct TSpacingCase {
    double Scale;
    int Distance;
    int LabelStep;
    int Steps;
};

class RulerSpacingTable : public ::testing::TestWithParam<TSpacingCase> {};

TEST_P(RulerSpacingTable, DistanceLabelAndSteps) {
    const TSpacingCase c = GetParam();
    const TRulerSpacing s = RulerSpacing(c.Scale);
    EXPECT_EQ(s.Distance, c.Distance) << "scale " << c.Scale;
    EXPECT_EQ(s.LabelStep, c.LabelStep) << "scale " << c.Scale;
    EXPECT_EQ(RulerMinorSteps(s), c.Steps) << "scale " << c.Scale;
}

// Worked by hand from the rule: exact round lengths win, the distance
// nearest 50 among them, the smaller one on a tie.
INSTANTIATE_TEST_SUITE_P(Zooms, RulerSpacingTable,
                         ::testing::Values(TSpacingCase{1.0, 50, 50, 10},   // 30..100 all exact: 50
                                           TSpacingCase{2.0, 40, 20, 4},    // 40 and 60 tie: the smaller
                                           TSpacingCase{0.5, 50, 100, 10},
                                           TSpacingCase{0.25, 50, 200, 10},
                                           TSpacingCase{0.1, 50, 500, 10},
                                           TSpacingCase{4.0, 40, 10, 4},    // 40 / 10 = 4 steps only
                                           TSpacingCase{8.0, 40, 5, 5},     // label step 5 divides 40
                                           TSpacingCase{16.0, 32, 2, 2},    // length 2 at 32 px
                                           TSpacingCase{1.5, 45, 30, 5},
                                           TSpacingCase{3.0, 60, 20, 10},
                                           TSpacingCase{0.7, 49, 70, 5},    // odd below 50
                                           TSpacingCase{0.3, 51, 170, 10})); // odd from 50 on

TEST(RulerSpacing, NonsenseScalesTakeTheSpacingOfFullSize) {
    for (double s : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(RulerSpacing(s), RulerSpacing(1.0)) << s;
    // A huge zoom never labels steps of 0 pixels.
    EXPECT_GE(RulerSpacing(1000.0).LabelStep, 1);
}

TEST(RulerWiderSteps, ListsOfThePart) {
    const struct {
        int Distance, Steps;
        std::vector<int> Wider;
    } cases[] = {
        {46, 5, {1}},          {47, 5, {1, 4}},          {48, 5, {1, 3, 4}}, {49, 5, {1, 2, 3, 4}},
        {45, 5, {}},           {51, 10, {1}},            {53, 10, {1, 9, 2}}, {59, 10, {1, 9, 2, 8, 3, 7, 4, 6, 5}},
        {60, 10, {}},          {40, 4, {}},              {32, 2, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(RulerWiderSteps(c.Distance, c.Steps), c.Wider) << c.Distance << "/" << c.Steps;
}

TEST(RulerWiderSteps, EveryGroupSpansTheWholeDistance) {
    // For every distance the scale may choose, the minor steps of a group
    // with their extra pixels add up to the distance exactly.
    for (int c = 30; c <= 100; ++c)
        for (int l : {1, 2, 5, 10, 20, 50, 100}) {
            const TRulerSpacing s{c, l};
            const int n = RulerMinorSteps(s);
            ASSERT_GT(n, 0);
            const int wider = static_cast<int>(RulerWiderSteps(c, n).size());
            EXPECT_EQ((c / n) * n + wider, c) << c << " " << l;
        }
}

const TRulerTick* TickAt(const std::vector<TRulerTick>& T, int X) {
    const auto it = std::find_if(T.begin(), T.end(), [X](const TRulerTick& t) { return t.X == X; });
    return it == T.end() ? nullptr : &*it;
}

TEST(RulerTicks, FiveStepsWithExtraPixelsRightOfTheOrigin) {
    // 49 px per 70 picture pixels: steps 9, 10, 10, 10, 10.
    const std::vector<TRulerTick> t = RulerTicks(TRulerSpacing{49, 70}, 20, 200);
    std::vector<int> xs;
    for (const TRulerTick& k : t) xs.push_back(k.X);
    EXPECT_EQ(xs, (std::vector<int>{20, 29, 39, 49, 59, 69, 78, 88, 98, 108, 118, 127, 137, 147, 157, 167, 176, 186}));
    EXPECT_EQ(*TickAt(t, 20), (TRulerTick{20, 0, 0}));
    EXPECT_EQ(*TickAt(t, 69), (TRulerTick{69, 0, 70}));
    EXPECT_EQ(*TickAt(t, 118), (TRulerTick{118, 0, 140}));
    EXPECT_EQ(*TickAt(t, 167), (TRulerTick{167, 0, 210}));
    // Five steps: odd and even ticks start alike.
    EXPECT_EQ(TickAt(t, 29)->Top, 13);
    EXPECT_EQ(TickAt(t, 39)->Top, 13);
    EXPECT_EQ(TickAt(t, 39)->Label, -1);
}

TEST(RulerTicks, TenStepsBothSidesOfTheOrigin) {
    // 50 px per 50 picture pixels, 10 steps of 5.
    const std::vector<TRulerTick> t = RulerTicks(TRulerSpacing{50, 50}, 100, 300);
    EXPECT_EQ(*TickAt(t, 100), (TRulerTick{100, 0, 0}));
    EXPECT_EQ(*TickAt(t, 105), (TRulerTick{105, 13, -1}));
    EXPECT_EQ(*TickAt(t, 110), (TRulerTick{110, 11, -1}));
    EXPECT_EQ(*TickAt(t, 150), (TRulerTick{150, 0, 50}));
    EXPECT_EQ(*TickAt(t, 250), (TRulerTick{250, 0, 150}));
    EXPECT_EQ(TickAt(t, 300), nullptr);
    EXPECT_EQ(TickAt(t, 295), nullptr); // one step inside the strip at most
    // Left of the origin: counted upward, right of the corner only.
    EXPECT_EQ(*TickAt(t, 95), (TRulerTick{95, 13, -1}));
    EXPECT_EQ(*TickAt(t, 90), (TRulerTick{90, 11, -1}));
    EXPECT_EQ(*TickAt(t, 50), (TRulerTick{50, 0, 50}));
    EXPECT_EQ(*TickAt(t, 20), (TRulerTick{20, 11, -1}));
    for (const TRulerTick& k : t) EXPECT_GE(k.X, kRulerStripSize);
}

TEST(RulerTicks, OriginFarOutsideTheStrip) {
    // Scrolled far to the right of the picture's start: labels keep counting.
    const TRulerSpacing s{50, 50};
    const std::vector<TRulerTick> t = RulerTicks(s, -100000 + 17, 317);
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(TickAt(t, -100000 + 17), nullptr);
    // 100000 px right of the origin is the 2000th label.
    EXPECT_EQ(*TickAt(t, 17), (TRulerTick{17, 0, 100000}));
    EXPECT_EQ(*TickAt(t, 67), (TRulerTick{67, 0, 100050}));
    // The picture starts far right of the strip: only left ticks, counted up.
    const std::vector<TRulerTick> l = RulerTicks(s, 100017, 317);
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(*TickAt(l, 17), (TRulerTick{17, 0, 100000}));
    for (const TRulerTick& k : l) EXPECT_LT(k.X, 317);
}

bool Dark(const QImage& I, int X, int Y) { return qGray(I.pixel(X, Y)) < 100 && qRed(I.pixel(X, Y)) < 100; }
bool White(const QImage& I, int X, int Y) { return I.pixel(X, Y) == qRgb(255, 255, 255); }

TEST(RulerPaint, StripPixels) {
    QImage img(300, kRulerStripSize, QImage::Format_RGB32);
    PaintTopRuler(img, RulerTicks(TRulerSpacing{50, 50}, 100, 300), 123);
    // Closing lines at the bottom and at the corner.
    for (int x = 0; x < 300; ++x) EXPECT_TRUE(Dark(img, x, 16)) << x;
    for (int y = 0; y < 17; ++y) EXPECT_TRUE(Dark(img, 16, y)) << y;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_TRUE(White(img, x, y)) << x << "," << y;
    // Full-height tick at the origin and at each label.
    for (int y = 0; y < 16; ++y) {
        EXPECT_TRUE(Dark(img, 100, y)) << y;
        EXPECT_TRUE(Dark(img, 150, y)) << y;
    }
    // Odd ticks from row 13, even ones from row 11.
    EXPECT_TRUE(Dark(img, 105, 13));
    EXPECT_TRUE(White(img, 105, 12));
    EXPECT_TRUE(Dark(img, 110, 11));
    EXPECT_TRUE(White(img, 110, 10));
    EXPECT_TRUE(White(img, 107, 14));
    // Labels 2 pixels right of their tick: "0" and "50" leave ink there.
    const auto inked = [&](int X0, int X1) {
        for (int y = 0; y < 12; ++y)
            for (int x = X0; x < X1; ++x)
                if (!White(img, x, y) && x != 105 && x != 110) return true;
        return false;
    };
    EXPECT_TRUE(inked(102, 109));
    EXPECT_TRUE(inked(152, 164));
    EXPECT_FALSE(inked(126, 130));
    // The pointer line in red, over the ticks, above the bottom line.
    for (int y = 0; y < 16; ++y) EXPECT_EQ(img.pixel(123, y), qRgb(255, 0, 0)) << y;
    // Without a pointer no red anywhere.
    PaintTopRuler(img, RulerTicks(TRulerSpacing{50, 50}, 100, 300), -1);
    for (int x = 0; x < 300; ++x) ASSERT_NE(img.pixel(x, 5), qRgb(255, 0, 0)) << x;
}

} // namespace
