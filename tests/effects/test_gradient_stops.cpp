// Stops of the named gradients: reading the three "/" lists (and mending
// what does not fit), building the colour stops of the fill (end stops,
// alpha rule, the tool's two colours), and the editor's stop edits.

#include "effects/GradientStops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <ostream>
#include <string>
#include <vector>

using namespace varnoti;

namespace {

constexpr TColor kFore = 0x0000FF; // red (TColor is blue-green-red)
constexpr TColor kBack = 0x00FFFF; // yellow
// Build turns a TColor into a TColor32 with alpha on top and red moved up: kFore 0x0000FF becomes
// kRed32 at full opacity.
constexpr TColor32 kRed32 = 0xFFFF0000u;
constexpr TColor32 kYellow32 = 0xFFFFFF00u;
constexpr TColor32 kBlue32 = 0xFF0000FFu;

// Replaces the top byte with A: WithAlpha(kRed32, 128) is 0x80FF0000.
TColor32 WithAlpha(TColor32 C, uint32_t A) { return (C & 0x00FFFFFFu) | (A << 24); }

// ---------------------------------------------------------------- building

struct BuildCase {
    const char* Name;
    // Colors, Opacities and Positions are "/" lists as FromTexts reads them: TColor numbers or the
    // words ForeColor and BackColor, percents, and fractions.
    const char* Colors;
    const char* Opacities;
    const char* Positions;
    int ToolOpacity;
    std::vector<TColor32> WantColors;
    std::vector<float> WantPositions;
};

std::ostream& operator<<(std::ostream& Os, const BuildCase& C) { return Os << C.Name; }

class GradientStopBuild : public ::testing::TestWithParam<BuildCase> {};

TEST_P(GradientStopBuild, GivesTheFillsColoursAndPositions) {
    const BuildCase& c = GetParam();
    QStringList problems;
    // Every case's lists fit, so FromTexts must report no problems.
    const TGradientStopList l = TGradientStopList::FromTexts(QString::fromUtf8(c.Colors), QString::fromUtf8(c.Opacities),
                                                             QString::fromUtf8(c.Positions), &problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("; ")).toStdString();
    // Built with red as foreground and yellow as background.
    const TGradientColorStops s = l.Build(kFore, kBack, c.ToolOpacity);
    EXPECT_EQ(s.Colors, c.WantColors);
    EXPECT_EQ(s.Positions, c.WantPositions);
}

// 16711680 is the TColor of blue and 65535 of yellow, as kBlue32 and kYellow32 in the expectations
// show. Inner stops at 0.15 and 0.85 get copies of the end colours at 0 and 1, while a list
// already starting at 0 or ending at 1 gets only the missing end. Alpha is percent times tool
// opacity over 100: 100 with 128 gives 128, 50 gives 64, and tool opacity 0 gives 0 whatever the
// percent. Equal positions 0.128 and 0.253 keep their listed order.
INSTANTIATE_TEST_SUITE_P(
    Rows, GradientStopBuild,
    ::testing::Values(
        BuildCase{"words_take_the_tools_colours", "ForeColor/BackColor", "100/100", "0/1", 255,
                  {kRed32, kYellow32}, {0.0f, 1.0f}},
        BuildCase{"inner_positions_get_end_stops_repeating_the_end_colours", "16711680/65535/16711680",
                  "100/100/100", "0.15/0.5/0.85", 255,
                  {kBlue32, kBlue32, kYellow32, kBlue32, kBlue32}, {0.0f, 0.15f, 0.5f, 0.85f, 1.0f}},
        BuildCase{"only_a_missing_front_end_is_added", "0/16777215", "100/100", "0.155/1", 255,
                  {0xFF000000u, 0xFF000000u, 0xFFFFFFFFu}, {0.0f, 0.155f, 1.0f}},
        BuildCase{"only_a_missing_back_end_is_added", "0/16777215", "100/100", "0/0.802", 255,
                  {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu}, {0.0f, 0.802f, 1.0f}},
        BuildCase{"tool_opacity_128_gives_128_and_64", "255/255", "100/50", "0/1", 128,
                  {WithAlpha(kRed32, 128), WithAlpha(kRed32, 64)}, {0.0f, 1.0f}},
        BuildCase{"opacity_percent_becomes_alpha", "ForeColor/BackColor", "100/0", "0/1", 255,
                  {kRed32, WithAlpha(kYellow32, 0)}, {0.0f, 1.0f}},
        BuildCase{"tool_opacity_0_clears_every_stop", "255/65535", "100/79", "0/1", 0,
                  {WithAlpha(kRed32, 0), WithAlpha(kYellow32, 0)}, {0.0f, 1.0f}},
        BuildCase{"equal_positions_stay_in_their_order", "ForeColor/ForeColor/ForeColor/ForeColor", "100/0/0/100",
                  "0.128/0.128/0.253/0.253", 255,
                  {kRed32, kRed32, WithAlpha(kRed32, 0), WithAlpha(kRed32, 0), kRed32, kRed32},
                  {0.0f, 0.128f, 0.128f, 0.253f, 0.253f, 1.0f}}),
    [](const ::testing::TestParamInfo<BuildCase>& I) { return std::string(I.param.Name); });

TEST(GradientStops, ForeColorStopsFollowTheToolColoursWithoutAnEdit) {
    // The words stay words and are turned into colours only when Build is called.
    const TGradientStopList l = TGradientStopList::FromTexts(QStringLiteral("ForeColor/0/BackColor"),
                                                             QStringLiteral("100/100/100"), QStringLiteral("0/0.5/1"));
    EXPECT_EQ(l.Build(kFore, kBack, 255).Colors, (std::vector<TColor32>{kRed32, 0xFF000000u, kYellow32}));
    // New tool colours, blue and green, change the word stops; the fixed 0 stays black.
    EXPECT_EQ(l.Build(0xFF0000, 0x00FF00, 255).Colors, (std::vector<TColor32>{kBlue32, 0xFF000000u, 0xFF00FF00u}));
    // The texts keep the words.
    EXPECT_EQ(l.ColorsText(), QStringLiteral("ForeColor/0/BackColor"));
}

TEST(GradientStops, TextsComeBackAsStored) {
    // Ten stops with clear ends, part-opaque neighbours and short decimals must come back
    // character for character.
    const QString colors = QStringLiteral("255/255/255/65535/65280/16776960/16711680/16711935/16711935/16711935");
    const QString opacities = QStringLiteral("0/79/100/100/100/100/100/100/80/0");
    const QString positions = QStringLiteral("0/0.07/0.12/0.27/0.42/0.58/0.74/0.88/0.93/1");
    QStringList problems;
    const TGradientStopList l = TGradientStopList::FromTexts(colors, opacities, positions, &problems);
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_EQ(l.Count(), 10);
    EXPECT_EQ(l.ColorsText(), colors);
    EXPECT_EQ(l.OpacitiesText(), opacities);
    EXPECT_EQ(l.PositionsText(), positions);
}

// ---------------------------------------------------------------- mending

struct MendCase {
    const char* Name;
    // Each input list as FromTexts reads it, then the text it must give after mending.
    const char* Colors;
    const char* Opacities;
    const char* Positions;
    const char* WantColors;
    const char* WantOpacities;
    const char* WantPositions;
};

std::ostream& operator<<(std::ostream& Os, const MendCase& C) { return Os << C.Name; }

class GradientStopMend : public ::testing::TestWithParam<MendCase> {};

TEST_P(GradientStopMend, BadListsAreMendedAndReported) {
    const MendCase& c = GetParam();
    QStringList problems;
    const TGradientStopList l = TGradientStopList::FromTexts(QString::fromUtf8(c.Colors), QString::fromUtf8(c.Opacities),
                                                             QString::fromUtf8(c.Positions), &problems);
    // Each case has something that does not fit, so at least one problem must be reported.
    EXPECT_FALSE(problems.isEmpty());
    EXPECT_EQ(l.ColorsText().toStdString(), c.WantColors);
    EXPECT_EQ(l.OpacitiesText().toStdString(), c.WantOpacities);
    EXPECT_EQ(l.PositionsText().toStdString(), c.WantPositions);
    // Whatever came in, the fill gets ordered stops from 0 to 1.
    const TGradientColorStops s = l.Build(kFore, kBack, 255);
    ASSERT_GE(s.Positions.size(), 2u);
    EXPECT_EQ(s.Colors.size(), s.Positions.size());
    EXPECT_EQ(s.Positions.front(), 0.0f);
    EXPECT_EQ(s.Positions.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(s.Positions.begin(), s.Positions.end()));
}

// One opacity for three colours gives 50/100/100. Positions of the wrong count, or with a
// non-number among them, are replaced by an even spread: 0/0.5/1 for three stops, 0/1 for two.
// Unsorted positions 1/0/0.5 move each stop with its colour and opacity: 65535 at 0 with 20, 0 at
// 0.5 with 30, 255 at 1 with 10. 33554687 is 2^25 + 255, so its low 24 bits give 255. Opacities
// -20 and 250 are held to 0 and 100.
INSTANTIATE_TEST_SUITE_P(
    Rows, GradientStopMend,
    ::testing::Values(
        MendCase{"fewer_opacities_are_100", "255/65535/0", "50", "0/0.5/1", "255/65535/0", "50/100/100", "0/0.5/1"},
        MendCase{"more_opacities_are_dropped", "255/65535", "10/20/30", "0/1", "255/65535", "10/20", "0/1"},
        MendCase{"fewer_positions_are_spread", "255/65535/0", "100/100/100", "0.3", "255/65535/0", "100/100/100",
                 "0/0.5/1"},
        MendCase{"more_positions_are_spread", "255/65535", "100/100", "0/0.2/0.9", "255/65535", "100/100", "0/1"},
        MendCase{"positions_outside_0_1_are_held", "255/65535", "100/100", "-0.5/1.75", "255/65535", "100/100", "0/1"},
        MendCase{"unsorted_positions_are_sorted", "255/65535/0", "10/20/30", "1/0/0.5", "65535/0/255", "20/30/10",
                 "0/0.5/1"},
        MendCase{"a_position_that_is_no_number_spreads_all", "255/65535/0", "100/100/100", "0/x/1", "255/65535/0",
                 "100/100/100", "0/0.5/1"},
        MendCase{"no_colours_go_from_foreground_to_background", "", "", "", "ForeColor/BackColor", "100/100", "0/1"},
        MendCase{"a_colour_that_is_no_number_is_black", "255/red", "100/100", "0/1", "255/0", "100/100", "0/1"},
        MendCase{"opacities_outside_0_100_are_held", "255/65535", "-20/250", "0/1", "255/65535", "0/100", "0/1"},
        MendCase{"an_opacity_that_is_no_number_is_100", "255/65535", "abc/40", "0/1", "255/65535", "100/40", "0/1"},
        MendCase{"a_colour_beyond_24_bits_keeps_its_low_bits", "33554687/65535", "100/100", "0/1", "255/65535",
                 "100/100", "0/1"}),
    [](const ::testing::TestParamInfo<MendCase>& I) { return std::string(I.param.Name); });

TEST(GradientStops, MoreThanTwentyColoursAreCutAndReported) {
    QStringList colors, opacities, positions;
    // 500 colours numbered 0 to 499, with positions spread evenly from 0 to 1.
    for (int i = 0; i < 500; ++i) {
        colors << QString::number(i);
        opacities << QStringLiteral("100");
        positions << QString::number(i / 499.0);
    }
    QStringList problems;
    const TGradientStopList l = TGradientStopList::FromTexts(colors.join(u'/'), opacities.join(u'/'),
                                                             positions.join(u'/'), &problems);
    EXPECT_EQ(l.Count(), TGradientStopList::MaxStops);
    EXPECT_FALSE(problems.isEmpty());
    // The kept colours are the first ones; their positions do not fit any
    // more and are spread again.
    EXPECT_EQ(l.Stop(19).Color, 19);
    // The twentieth kept stop's position, 19 / 499 before the cut, is now the 1 that ends the even
    // spread.
    EXPECT_EQ(l.Stop(19).Position, QStringLiteral("1"));
}

// ---------------------------------------------------------------- editing

TGradientStopList TwoStops() {
    // Black at 0 and white at 1, both opaque: the list the editing tests start from.
    return TGradientStopList::FromTexts(QStringLiteral("0/16777215"), QStringLiteral("100/100"), QStringLiteral("0/1"));
}

TEST(GradientStops, AddedStopGoesInOrderWithAPositionOfThreeDecimals) {
    TGradientStopList l = TwoStops();
    // AddStop returns the index where the stop landed: 0.66666 goes between 0 and 1 at index 1 and
    // is stored as 0.667.
    EXPECT_EQ(l.AddStop(0.66666, TStopColorKind::Fixed, 255, 100), 1);
    // 0.25 lands before 0.667, again at index 1; a Fore stop is stored as the word ForeColor, so
    // the colour argument 0 does not show in the text.
    EXPECT_EQ(l.AddStop(0.25, TStopColorKind::Fore, 0, 40), 1);
    // With stops at 0, 0.25, 0.667 and 1 already, that is index 4.
    EXPECT_EQ(l.AddStop(1.7, TStopColorKind::Back, 0, 100), 4); // held to 1, after the stop at 1
    EXPECT_EQ(l.PositionsText(), QStringLiteral("0/0.25/0.667/1/1"));
    EXPECT_EQ(l.ColorsText(), QStringLiteral("0/ForeColor/255/16777215/BackColor"));
    EXPECT_EQ(l.OpacitiesText(), QStringLiteral("100/40/100/100/100"));
}

TEST(GradientStops, ATwentyFirstStopIsRefused) {
    TGradientStopList l = TwoStops();
    // Adds MaxStops - 2 stops to the two already there, each of which must be accepted.
    for (int i = 2; i < TGradientStopList::MaxStops; ++i)
        ASSERT_GE(l.AddStop(i / 20.0, TStopColorKind::Fixed, i, 100), 0) << i;
    EXPECT_EQ(l.Count(), 20);
    // On a full list AddStop returns -1 and changes nothing.
    EXPECT_EQ(l.AddStop(0.5, TStopColorKind::Fixed, 1, 100), -1);
    EXPECT_EQ(l.Count(), 20);
}

TEST(GradientStops, DeletingStopsDownToTwo) {
    TGradientStopList l = TwoStops();
    l.AddStop(0.5, TStopColorKind::Fixed, 255, 100);
    EXPECT_TRUE(l.CanDelete());
    // With three stops, index 3 is out of range, so nothing is deleted.
    EXPECT_FALSE(l.DeleteStop(3));
    EXPECT_TRUE(l.DeleteStop(1));
    EXPECT_EQ(l.Count(), 2);
    // Two stops is the least, so CanDelete turns false and the next deletion is refused.
    EXPECT_FALSE(l.CanDelete());
    EXPECT_FALSE(l.DeleteStop(0));
    EXPECT_EQ(l.ColorsText(), QStringLiteral("0/16777215"));
}

TEST(GradientStops, MovedStopKeepsTheOrderAndDoesNotJumpOverAnEqualNeighbour) {
    TGradientStopList l = TGradientStopList::FromTexts(QStringLiteral("1/2/3/4"), QStringLiteral("100/100/100/100"),
                                                       QStringLiteral("0/0.3/0.6/1"));
    // Past the next stop: it changes places.
    EXPECT_EQ(l.MoveStop(1, 0.8), 2);
    EXPECT_EQ(l.ColorsText(), QStringLiteral("1/3/2/4"));
    EXPECT_EQ(l.PositionsText(), QStringLiteral("0/0.6/0.8/1"));
    // Onto its left neighbour's place: it stays right of it.
    EXPECT_EQ(l.MoveStop(2, 0.6), 2);
    EXPECT_EQ(l.ColorsText(), QStringLiteral("1/3/2/4"));
    EXPECT_EQ(l.PositionsText(), QStringLiteral("0/0.6/0.6/1"));
    // Onto its right neighbour's place: it stays left of it.
    EXPECT_EQ(l.MoveStop(1, 0.6), 1);
    EXPECT_EQ(l.MoveStop(2, 1.0), 2);
    EXPECT_EQ(l.ColorsText(), QStringLiteral("1/3/2/4"));
    EXPECT_EQ(l.PositionsText(), QStringLiteral("0/0.6/1/1"));
    // Out of range: nothing moves.
    EXPECT_EQ(l.MoveStop(7, 0.5), 7);
}

TEST(GradientStops, ColourKindAndOpacityEdits) {
    TGradientStopList l = TwoStops();
    // Setting the kind to Back turns the colour text into the word BackColor.
    l.SetColorKind(0, TStopColorKind::Back);
    // 140 is outside the percent range 0..100; the opacity still reads 100 afterwards.
    l.SetOpacity(1, 140);
    EXPECT_EQ(l.ColorsText(), QStringLiteral("BackColor/16777215"));
    EXPECT_EQ(l.OpacitiesText(), QStringLiteral("100/100"));
    l.SetOpacity(1, 35);
    // A fixed colour replaces the word with its number, here 65280.
    l.SetFixedColor(0, 65280);
    EXPECT_EQ(l.ColorsText(), QStringLiteral("65280/16777215"));
    EXPECT_EQ(l.OpacitiesText(), QStringLiteral("100/35"));
}

TEST(GradientStops, PositionTexts) {
    // At most three decimals and no trailing zeros: 0.12849 gives 0.128, 0.5 stays 0.5, 0 and 1
    // have no point, and negative or NaN give 0.
    EXPECT_EQ(GradientPositionText(0.0), QStringLiteral("0"));
    EXPECT_EQ(GradientPositionText(1.0), QStringLiteral("1"));
    EXPECT_EQ(GradientPositionText(0.5), QStringLiteral("0.5"));
    EXPECT_EQ(GradientPositionText(0.12849), QStringLiteral("0.128"));
    EXPECT_EQ(GradientPositionText(-3.0), QStringLiteral("0"));
    EXPECT_EQ(GradientPositionText(std::nan("")), QStringLiteral("0"));
}

} // namespace
