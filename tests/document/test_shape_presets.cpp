// Shadow, reflection and gradient presets: the built-in rows as they land in
// object rows and live objects, new objects taking the presets their tool's
// default row names, and the user's gradient presets read from damaged files.

#include "DocTestSupport.h"

#include "document/ShapeList.h"
#include "document/ShapePresets.h"
#include "document/ShapeProperties.h"
#include "effects/GradientStops.h"
#include "objects/ImageText.h"
#include "objects/ObjectCells.h"
#include "tables/RowCells.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// LongRow fills every one of the LongLength cells with "7", so after a preset is applied any cell
// the preset left alone still reads "7" and can be told apart from the cells it wrote.
std::unique_ptr<TRow> LongRow() {
    auto r = std::make_unique<TRow>();
    for (int i = 0; i < ObjCell::LongLength; ++i) r->AddItem(QStringLiteral("7"));
    return r;
}

// Each listed cell is read through RowInt with -999 as the third argument, a value that none of
// the expected vectors holds; the results keep the order of Cells, so they compare directly
// against an expected list.
std::vector<int> Ints(const TRow& R, std::initializer_list<int> Cells) {
    std::vector<int> v;
    for (int c : Cells) v.push_back(RowInt(R, c, -999));
    return v;
}

// One built-in shadow preset: its number, and the seven ints it should leave in row cells 70
// through 76, in that order.
struct ShadowCase {
    int Mode;
    std::vector<int> Cells70To76;
};

class ShadowPresetRows : public ::testing::TestWithParam<ShadowCase> {};

// Each case builds the built-in shadow table, applies one preset to a fresh long row and checks
// that the seven shadow cells hold the case's values.
TEST_P(ShadowPresetRows, LandInTheShadowCells) {
    TDataTable t;
    BuildShadowPresets(t);
    auto row = LongRow();
    ASSERT_TRUE(ApplyShadowPresetToRow(*row, &t, GetParam().Mode));
    EXPECT_EQ(Ints(*row, {70, 71, 72, 73, 74, 75, 76}), GetParam().Cells70To76);
    // Nothing else moves.
    EXPECT_EQ(RowText(*row, 69), QStringLiteral("7"));
    EXPECT_EQ(RowText(*row, 81), QStringLiteral("7"));
}

// Presets 1 to 4 differ only in cell 70, which steps 45, 135, 225, 315 by 90 each time. Presets 5
// and 6 keep 45 there but change cells 71 to 75; for example, preset 6 gives 0, 8, 20, 0, 255.
// Cell 76 is 0 in every case.
INSTANTIATE_TEST_SUITE_P(BuiltIn, ShadowPresetRows,
                         ::testing::Values(ShadowCase{1, {45, 4, 0, 3, 0, 175, 0}},
                                           ShadowCase{2, {135, 4, 0, 3, 0, 175, 0}},
                                           ShadowCase{3, {225, 4, 0, 3, 0, 175, 0}},
                                           ShadowCase{4, {315, 4, 0, 3, 0, 175, 0}},
                                           ShadowCase{5, {45, 0, 3, 10, 0, 200, 0}},
                                           ShadowCase{6, {45, 0, 8, 20, 0, 255, 0}}));

// The reflection table holds six rows, and a preset writes only cells 81, 83, 85 and 86. Cells 82
// and 84 lie between them and must keep their "7". Presets 1 to 4 differ only in cell 86 (50, 60,
// 75, 90), and presets 5 and 6 also set cell 83 to 2.
TEST(ShapePresets, ReflectionPresetsLandInTheirFourCells) {
    TDataTable t;
    BuildReflectPresets(t);
    ASSERT_EQ(t.ItemCount(), 6);
    const std::vector<std::vector<int>> expect = {{0, 0, 175, 50}, {0, 0, 175, 60}, {0, 0, 175, 75},
                                                  {0, 0, 175, 90}, {0, 2, 175, 60}, {0, 2, 175, 75}};
    for (int n = 1; n <= 6; ++n) {
        auto row = LongRow();
        ASSERT_TRUE(ApplyReflectPresetToRow(*row, &t, n));
        EXPECT_EQ(Ints(*row, {81, 83, 85, 86}), expect[n - 1]) << n;
        EXPECT_EQ(RowText(*row, 82), QStringLiteral("7")) << n;
        EXPECT_EQ(RowText(*row, 84), QStringLiteral("7")) << n;
    }
}

// Nine built-in gradient rows. Colours, opacities and positions go into cells 90 to 92 as
// slash-separated lists of equal length. Mode and angle go into 95 and 96, cell 98 always gets 15
// and cell 99 always gets 0.
TEST(ShapePresets, GradientPresetsLandInTheirCellsAndKeepTheHatch) {
    TDataTable t;
    BuildObjGradientPresets(t);
    ASSERT_EQ(t.ItemCount(), 9);
    struct Expect {
        const char* Colors;
        const char* Opacities;
        const char* Positions;
        int Mode;
        int Angle;
    };
    const Expect e[] = {
        {"3355443/16777215", "100/100", "0/1", 0, 45},
        {"52479/10092543/16777164", "100/100/100", "0/0.5/1", 0, 45},
        {"10079487/16776960/10079487", "100/50/100", "0/0.5/1", 0, 45},
        {"10962245/16764057", "100/100", "0/0.802", 1, 45},
        {"52479/10092543/16777215", "100/100/100", "0/0.652/1", 1, 45},
        {"16542462/65535", "80/40", "0/1", 1, 0},
        {"6723891/13434828", "100/100", "0.155/1", 2, 45},
        {"39423/10092543", "100/100", "0.261/1", 2, 45},
        {"16558444/10079487", "100/62", "0.312/1", 2, 45},
    };
    for (int n = 1; n <= 9; ++n) {
        auto row = LongRow();
        ASSERT_TRUE(ApplyGradientPresetToRow(*row, &t, n));
        const Expect& x = e[n - 1];
        EXPECT_EQ(RowText(*row, 90), QString::fromLatin1(x.Colors)) << n;
        EXPECT_EQ(RowText(*row, 91), QString::fromLatin1(x.Opacities)) << n;
        EXPECT_EQ(RowText(*row, 92), QString::fromLatin1(x.Positions)) << n;
        EXPECT_EQ(Ints(*row, {95, 96, 98, 99}), (std::vector<int>{x.Mode, x.Angle, 15, 0})) << n;
        // Cell 97 started as "7", so a preset empties it rather than leaving it alone.
        EXPECT_EQ(RowText(*row, 97), QString()) << n;
        // Cells 87 to 89 are the hatch cells named in the test, and every gradient preset must
        // leave them as they were.
        EXPECT_EQ(Ints(*row, {87, 88, 89}), (std::vector<int>{7, 7, 7})) << n;
    }
}

// Modes below 1 or past the table's last row return false, and the row is checked cell by cell to
// show that nothing was written.
TEST(ShapePresets, NoPresetModeChangesNothing) {
    TDataTable shadows, reflects, gradients;
    BuildShadowPresets(shadows);
    BuildReflectPresets(reflects);
    BuildObjGradientPresets(gradients);
    for (int mode : {-1, 0, 10, 100000}) {
        auto row = LongRow();
        EXPECT_FALSE(ApplyShadowPresetToRow(*row, &shadows, mode)) << mode;
        EXPECT_FALSE(ApplyReflectPresetToRow(*row, &reflects, mode)) << mode;
        EXPECT_FALSE(ApplyGradientPresetToRow(*row, &gradients, mode)) << mode;
        for (int c = 0; c < ObjCell::LongLength; ++c) ASSERT_EQ(RowText(*row, c), QStringLiteral("7")) << mode;
    }
    // Six shadow and reflection presets, nine gradient ones.
    auto seventh = LongRow();
    EXPECT_FALSE(ApplyShadowPresetToRow(*seventh, &shadows, 7));
    EXPECT_FALSE(ApplyReflectPresetToRow(*seventh, &reflects, 7));
    EXPECT_EQ(RowText(*seventh, 70), QStringLiteral("7"));
    // The same row is used again here. Preset 9 is the gradient table's last row, so it applies,
    // while 10 is one past it.
    EXPECT_TRUE(ApplyGradientPresetToRow(*seventh, &gradients, 9));
    EXPECT_FALSE(ApplyGradientPresetToRow(*seventh, &gradients, 10));
    // A short row has no detail cells to fill, and no table names no preset.
    TRow shortRow;
    for (int i = 0; i < ObjCell::ShortLength; ++i) shortRow.AddItem(QString());
    EXPECT_FALSE(ApplyShadowPresetToRow(shortRow, &shadows, 1));
    EXPECT_EQ(shortRow.ItemCount(), ObjCell::ShortLength);
    auto row = LongRow();
    EXPECT_FALSE(ApplyShadowPresetToRow(*row, nullptr, 1));
}

// The preset row holds only four cells. Going by the expected values, 9999 becomes 50 in cell 71,
// -4 becomes 0 in cell 72 and "abc" becomes 0 in cell 73. The cells the row lacks come out as 0,
// 255 and 0 in cells 74 to 76.
TEST(ShapePresets, DamagedPresetRowsAreHeldToTheDialogRanges) {
    TDataTable shadows;
    TRow* r = shadows.AddItem(new TRow(), false);
    // Short, with numbers far out of range and no opacity at all.
    for (const char* c : {"45", "9999", "-4", "abc"}) r->AddItem(QString::fromLatin1(c));
    auto row = LongRow();
    ASSERT_TRUE(ApplyShadowPresetToRow(*row, &shadows, 1));
    EXPECT_EQ(Ints(*row, {70, 71, 72, 73, 74, 75, 76}), (std::vector<int>{45, 50, 0, 0, 0, 255, 0}));

    TDataTable gradients;
    TRow* g = gradients.AddItem(new TRow(), false);
    // The colours include a non-number, the row has one opacity for three colours, and the
    // positions run downwards (1, 0.5, 0). The fill mode is 9, which the check below expects to be
    // held to gfmTexture.
    for (const char* c : {"255/x/65535", "100", "1/0.5/0", "", "", "9", "30"}) g->AddItem(QString::fromLatin1(c));
    auto grow = LongRow();
    ASSERT_TRUE(ApplyGradientPresetToRow(*grow, &gradients, 1));
    // Stops mended and ordered; an unknown fill mode held to the last one.
    const TGradientStopList s = TGradientStopList::FromTexts(RowText(*grow, 90), RowText(*grow, 91), RowText(*grow, 92));
    ASSERT_EQ(s.Count(), 3);
    // Positions must be non-decreasing once the descending 1/0.5/0 has been sorted.
    for (int i = 1; i < s.Count(); ++i) EXPECT_LE(s.Stop(i - 1).Pos(), s.Stop(i).Pos());
    EXPECT_EQ(RowInt(*grow, 95), gfmTexture);
    // Cell 98 still reads 15, as it does for the built-in rows.
    EXPECT_EQ(RowInt(*grow, 98), 15);
}

// ---------------------------------------------------------------- new objects

struct NewObjectFixture : ::testing::Test {
    // D binds to F.Doc in the initialiser list, which works because F is declared before D and
    // members are built in declaration order. The four tables are members, so the document's
    // pointers to them stay valid for the whole test. UpgradePropertyTable runs on the default
    // rows before the document sees them.
    NewObjectFixture() : F(BlankSource(120, 90)), D(F.Doc) {
        BuildDefaultPropertyRows(Prop, QStringLiteral("Arial"), QStringLiteral("Text"));
        UpgradePropertyTable(Prop);
        BuildShadowPresets(Shadows);
        BuildReflectPresets(Reflects);
        BuildObjGradientPresets(Gradients);
        D.FPropDT = &Prop;
        D.FShadowDT = &Shadows;
        D.FReflectDT = &Reflects;
        D.FObjGradientDT = &Gradients;
    }
    // The test relies on CreateShape appending the new object's row at the end of the document's
    // table.
    const TRow& LastRow() const { return *D.DT()->Items(D.DT()->ItemCount() - 1); }

    TDocFixture F;
    TImageDraw& D;
    TDataTable Prop, Shadows, Reflects, Gradients;
};

// The rectangle's default row names shadow preset 2, reflection preset 5 and gradient preset 4.
// The new row stores those numbers in cells 27 to 29, and the presets' values in the detail cells:
// 135 in cell 70 from shadow preset 2, 2 and 60 in cells 83 and 86 from reflection preset 5.
TEST_F(NewObjectFixture, NewObjectTakesThePresetsItsToolNames) {
    TRow& def = *Prop.Items(shRectangle);
    SetRowInt(def, ObjCell::ShadowMode, 2);
    SetRowInt(def, ObjCell::ReflectMode, 5);
    SetRowInt(def, ObjCell::GradientMode, 4);
    ASSERT_TRUE(D.CreateShape(shRectangle));
    const TRow& row = LastRow();
    EXPECT_EQ(Ints(row, {27, 28, 29}), (std::vector<int>{2, 5, 4}));
    EXPECT_EQ(Ints(row, {70, 71, 72, 73, 74, 75}), (std::vector<int>{135, 4, 0, 3, 0, 175}));
    EXPECT_EQ(Ints(row, {81, 83, 85, 86}), (std::vector<int>{0, 2, 175, 60}));
    EXPECT_EQ(RowText(row, 90), QStringLiteral("10962245/16764057"));
    EXPECT_EQ(RowText(row, 92), QStringLiteral("0/0.802"));
    EXPECT_EQ(RowInt(row, 95), 1);
    // The live object carries the same values.
    const TImgShape* s = D.FCurrentShape;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ShadowMode(), 2);
    EXPECT_EQ(s->ShadowAngle(), 135);
    EXPECT_EQ(s->ReflectBlurSize(), 2);
    EXPECT_EQ(s->ReflectHeight(), 60);
    EXPECT_EQ(s->GradientColor(), QStringLiteral("10962245/16764057"));
    EXPECT_EQ(s->GradientFillMode(), 1);
    // The default row itself keeps what it held.
    EXPECT_EQ(RowInt(def, ObjCell::ShadowAngle), 45);
}

// Shadow mode 0 and reflection mode -1 name no preset, so the ellipse's own detail values (angle
// 200, opacity 128, height 33) pass into the new row unchanged, beside the modes in cells 27 and
// 28.
TEST_F(NewObjectFixture, CustomOrNoPresetKeepsTheDefaultRowsDetails) {
    TRow& def = *Prop.Items(shEllipse);
    SetRowInt(def, ObjCell::ShadowMode, 0);
    SetRowInt(def, ObjCell::ShadowAngle, 200);
    SetRowInt(def, ObjCell::ShadowOpacity, 128);
    SetRowInt(def, ObjCell::ReflectMode, -1);
    SetRowInt(def, ObjCell::ReflectHeight, 33);
    ASSERT_TRUE(D.CreateShape(shEllipse));
    const TRow& row = LastRow();
    EXPECT_EQ(Ints(row, {27, 70, 75, 28, 86}), (std::vector<int>{0, 200, 128, -1, 33}));
    EXPECT_EQ(D.FCurrentShape->ShadowOpacity(), 128);
}

// The text gradient mode is looked up in the same object gradient table. Mode 3 gives that table's
// third row, whose opacities are 100/50/100.
TEST_F(NewObjectFixture, NewTextTakesItsTextGradientPreset) {
    TRow& def = *Prop.Items(shText);
    SetRowInt(def, ObjCell::TextGradientMode, 3);
    ASSERT_TRUE(D.CreateShape(shText));
    const TRow& row = LastRow();
    EXPECT_EQ(RowText(row, ObjCell::TextGradientColor), QStringLiteral("10079487/16776960/10079487"));
    EXPECT_EQ(RowText(row, ObjCell::TextGradientOpacity), QStringLiteral("100/50/100"));
    // The cast checks that a text tool produced a TImgText, whose text gradient getters hold the
    // copied values.
    auto* t = dynamic_cast<TImgText*>(D.FCurrentShape);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->TextGradientMode(), 3);
    EXPECT_EQ(t->TextGradientColor(), QStringLiteral("10079487/16776960/10079487"));
}

// The look-based calls copy a preset's detail values into a TShapeLook but not its mode. Mode -1
// survives preset 6, so setting the mode is up to the caller.
TEST(ShapePresets, LiveLookTakesAPreset) {
    TDataTable shadows, gradients;
    BuildShadowPresets(shadows);
    BuildObjGradientPresets(gradients);
    TShapeLook look;
    look.SetShadowMode(-1);
    ASSERT_TRUE(ApplyShadowPreset(look, &shadows, 6));
    EXPECT_EQ(look.ShadowZoomValue(), 8);
    EXPECT_EQ(look.ShadowBlurSize(), 20);
    EXPECT_EQ(look.ShadowOpacity(), 255);
    EXPECT_EQ(look.ShadowMode(), -1); // the caller sets the mode
    ASSERT_TRUE(ApplyGradientPreset(look, &gradients, 6));
    EXPECT_EQ(look.GradientOpacity(), QStringLiteral("80/40"));
    EXPECT_EQ(look.GradientLinearAngle(), 0);
    // Preset 0 returns false and leaves the look as preset 6 left it, opacities 80/40 included.
    EXPECT_FALSE(ApplyGradientPreset(look, &gradients, 0));
    EXPECT_EQ(look.GradientOpacity(), QStringLiteral("80/40"));
}

// ---------------------------------------------------------------- user presets

void WriteTable(const QString& Path, const std::vector<std::vector<QString>>& Rows) {
    // The table is saved with a verify code. Each inner vector becomes one row, with cells in the
    // order given. The tests leave the first cell empty, then give colours, opacities and
    // positions.
    TDataTable t;
    t.SetIsAddVerifyCode(true);
    for (const auto& cells : Rows) {
        TRow* r = t.AddItem(new TRow(), false);
        for (const QString& c : cells) r->AddItem(c);
    }
    t.SaveAs(Path);
}

// A missing file and a file of 3000 identical junk bytes must both leave the ten built-in user
// rows, indexed from 0. That is one more row than the object gradient table holds.
TEST(UserGradientPresets, MissingOrGarbageFileGivesTheTenBuiltInRows) {
    QTemporaryDir dir;
    const QString garbage = dir.filePath(QStringLiteral("garbage.db"));
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(3000, '\x9c'));
    }
    for (const QString& path : {dir.filePath(QStringLiteral("none.db")), garbage}) {
        TUserGradientPresets p;
        p.Load(path);
        ASSERT_EQ(p.Count(), 10) << path.toStdString();
        EXPECT_EQ(p.Colors(0), QStringLiteral("3355443/16777215"));
        EXPECT_EQ(p.Colors(8), QStringLiteral("26367/65535/26367"));
        EXPECT_EQ(p.Opacities(9), QStringLiteral("100/62"));
        EXPECT_EQ(p.Positions(9), QStringLiteral("0.312/1"));
        EXPECT_EQ(p.Positions(3), QStringLiteral("0/0.802"));
    }
}

// Deleting row 0 and appending one row brings the count back to ten. After a save and reload, what
// was the second built-in row is now first and the appended row is last, and a clean file reports
// no problems.
TEST(UserGradientPresets, SavedPresetsComeBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(TUserGradientPresets::FileName);
    TUserGradientPresets p;
    ASSERT_TRUE(p.Delete(0));
    p.Append(QStringLiteral("255/65280"), QStringLiteral("100/30"), QStringLiteral("0.25/0.75"));
    p.Save(path);
    TUserGradientPresets q;
    q.Load(path);
    ASSERT_EQ(q.Count(), 10);
    EXPECT_EQ(q.Colors(0), QStringLiteral("52479/10092543/16777164"));
    EXPECT_EQ(q.Colors(9), QStringLiteral("255/65280"));
    EXPECT_EQ(q.Opacities(9), QStringLiteral("100/30"));
    EXPECT_EQ(q.Positions(9), QStringLiteral("0.25/0.75"));
    EXPECT_TRUE(q.Problems().isEmpty());
}

// Each row's first colour is its index, so the kept rows show which ones survived. Load keeps the
// first MaxRows rows in file order, drops the three past them and records a problem.
TEST(UserGradientPresets, LongFilesAreCutToMaxRows) {
    QTemporaryDir dir;
    const QString path = dir.filePath(TUserGradientPresets::FileName);
    std::vector<std::vector<QString>> rows;
    for (int i = 0; i < TUserGradientPresets::MaxRows + 3; ++i)
        rows.push_back({QString(), QString::number(i) + QStringLiteral("/65280"), QStringLiteral("100/100"),
                        QStringLiteral("0/1")});
    WriteTable(path, rows);
    TUserGradientPresets p;
    p.Load(path);
    ASSERT_EQ(p.Count(), TUserGradientPresets::MaxRows);
    EXPECT_FALSE(p.Problems().isEmpty());
    // The first rows are the ones kept, as written.
    EXPECT_EQ(p.Colors(0), QStringLiteral("0/65280"));
    EXPECT_EQ(p.Colors(TUserGradientPresets::MaxRows - 1),
              QString::number(TUserGradientPresets::MaxRows - 1) + QStringLiteral("/65280"));
    EXPECT_EQ(p.Positions(3), QStringLiteral("0/1"));
}

TEST(UserGradientPresets, DamagedRowsAreMended) {
    QTemporaryDir dir;
    const QString path = dir.filePath(TUserGradientPresets::FileName);
    QStringList many, manyPos;
    // The third written row gets 1000 stops: colours 0 to 999, and positions i/999 that run evenly
    // from 0 to 1.
    for (int i = 0; i < 1000; ++i) {
        many << QString::number(i);
        manyPos << QString::number(i / 999.0);
    }
    WriteTable(path, {
                         {QString(), QStringLiteral("255/65280")},                             // short row
                         {QString(), QStringLiteral("12/zz/34"), QStringLiteral("50/x/200"), // non-numbers
                          QStringLiteral("0/0.5/1")},
                         {QString(), many.join('/'), QString(), manyPos.join('/')},           // 1000 stops
                         {QString(), QStringLiteral("1/2/3"), QStringLiteral("100/100/100"),
                          QStringLiteral("0.9/0.1/0.5")}, // out of order
                         {QString(), QString(), QStringLiteral("100"), QStringLiteral("0")}, // no colours
                     });
    // Of the five rows written, only the row with blank colours is dropped, so four remain, and
    // the mending is reported in Problems.
    TUserGradientPresets p;
    p.Load(path);
    ASSERT_EQ(p.Count(), 4);
    EXPECT_FALSE(p.Problems().isEmpty());
    // Every kept row must have equally long lists, no more than MaxStops stops, non-decreasing
    // positions and opacities from 0 to 100.
    for (int i = 0; i < p.Count(); ++i) {
        const TGradientStopList s = TGradientStopList::FromTexts(p.Colors(i), p.Opacities(i), p.Positions(i));
        const int n = static_cast<int>(p.Colors(i).split('/').size());
        EXPECT_EQ(static_cast<int>(p.Opacities(i).split('/').size()), n) << i;
        EXPECT_EQ(static_cast<int>(p.Positions(i).split('/').size()), n) << i;
        EXPECT_LE(n, TGradientStopList::MaxStops) << i;
        for (int k = 1; k < s.Count(); ++k) EXPECT_LE(s.Stop(k - 1).Pos(), s.Stop(k).Pos()) << i;
        for (int k = 0; k < s.Count(); ++k) {
            EXPECT_GE(s.Stop(k).Opacity, 0);
            EXPECT_LE(s.Stop(k).Opacity, 100);
        }
    }
    EXPECT_EQ(p.Colors(0), QStringLiteral("255/65280"));
    // The one opacity that reads as a number in range, 50, stays as it is. "x" and the
    // out-of-range 200 both come back as 100.
    EXPECT_EQ(p.Opacities(1), QStringLiteral("50/100/100"));
    EXPECT_EQ(p.Colors(2).split('/').size(), TGradientStopList::MaxStops);
    // Stops are sorted by position with their colours carried along. Positions 0.9/0.1/0.5 become
    // 0.1/0.5/0.9, so colours 1/2/3 become 2/3/1.
    EXPECT_EQ(p.Positions(3), QStringLiteral("0.1/0.5/0.9"));
    EXPECT_EQ(p.Colors(3), QStringLiteral("2/3/1"));
}

// One row holds only a first cell and the other only blank colours. With no usable row left, Load
// falls back to the ten built-in rows instead of an empty list.
TEST(UserGradientPresets, FileOfOnlyUselessRowsFallsBackToTheBuiltInRows) {
    QTemporaryDir dir;
    const QString path = dir.filePath(TUserGradientPresets::FileName);
    WriteTable(path, {{QStringLiteral("x")}, {QString(), QStringLiteral("  ")}});
    TUserGradientPresets p;
    p.Load(path);
    ASSERT_EQ(p.Count(), 10);
    EXPECT_EQ(p.Colors(0), QStringLiteral("3355443/16777215"));
}

} // namespace
