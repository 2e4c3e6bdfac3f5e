// The watermark: placements of the layer, the tiles, the colour key, bad
// pictures, the settings row and drawing onto another bitmap.

#include "DocTestSupport.h"

#include "document/Watermark.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Two distinct opaque colours, so a test can tell where a copy starts (its corner) from the rest
// of its body.
constexpr TColor32 kMark = 0xFF102030u;
constexpr TColor32 kCorner = 0xFFF0E0D0u;

// Each test gets its own temporary directory, which is removed with the fixture; every watermark
// picture is written there as a file.
class Watermark : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    // A W x H watermark of kMark whose top-left pixel is kCorner.
    QString Picture(int W, int H, const QString& Name = QStringLiteral("wm.png")) {
        TBitmap32 b(W, H, kMark);
        b.SetPixel(0, 0, kCorner);
        const QString f = Dir.filePath(Name);
        // A failed save is recorded but the path is still returned, so the later AddWatermark call
        // is the one that stops the test.
        EXPECT_TRUE(b.ToImage().save(f));
        return f;
    }
    // Paints only the watermark layer into a fresh bitmap with no background; the tests read alpha
    // 0 as "no copy here".
    static TBitmap32 Layer(TImageDraw& D, int W, int H) {
        TBitmap32 l(W, H);
        PaintWatermarkLayer(D, l);
        return l;
    }
};

// The 40 x 40 tiled picture is larger than the 10 x 10 document, so one clipped copy starts at (0,
// 0) and (9, 9) lies in its body.
TEST_F(Watermark, TiledOnATinyPictureDrawsOneCopyAtTheOrigin) {
    TDocFixture f(BlankSource(10, 10));
    ASSERT_TRUE(AddWatermark(f.Doc, Picture(40, 40), 1, 0, 10, 10, 5, 5, 0, 255, false, 0));
    const TBitmap32 l = Layer(f.Doc, 10, 10);
    EXPECT_EQ(l.Pixel(0, 0), kCorner);
    EXPECT_EQ(l.Pixel(9, 9), kMark);
}

TEST_F(Watermark, TilesRepeatWithTheGapsWhileTwoThirdsShow) {
    TDocFixture f(BlankSource(100, 60));
    ASSERT_TRUE(AddWatermark(f.Doc, Picture(40, 20), 1, 0, 10, 10, 10, 6, 0, 255, false, 0));
    const TBitmap32 l = Layer(f.Doc, 100, 60);
    // Columns at 0 and 50 (100 - 40 / 3 stops the third); rows at 0 and 26
    // (52 >= 60 - 20 / 3 stops the third).
    EXPECT_EQ(l.Pixel(0, 0), kCorner);
    EXPECT_EQ(l.Pixel(50, 0), kCorner);
    EXPECT_EQ(l.Pixel(0, 26), kCorner);
    EXPECT_EQ(l.Pixel(50, 26), kCorner);
    // (45, 5) lies in the column gap from 40 to 49, and (5, 22) lies in the row gap from 20 to 25.
    EXPECT_EQ(AlphaComponent(l.Pixel(45, 5)), 0);
    EXPECT_EQ(AlphaComponent(l.Pixel(5, 22)), 0);
    EXPECT_EQ(AlphaComponent(l.Pixel(95, 5)), 0); // the second column ends at 89
}

// A placement code and the spot where that copy's top-left pixel must land.
struct TPlace {
    int Location;
    QPoint TopLeft;
};

class WatermarkPlaces : public Watermark, public ::testing::WithParamInterface<TPlace> {};

TEST_P(WatermarkPlaces, FixedPlacesKeepTheirMargins) {
    const TPlace p = GetParam();
    TDocFixture f(BlankSource(200, 100));
    // 20 x 10 with margins 10 %: b = 20, c = 10.
    ASSERT_TRUE(AddWatermark(f.Doc, Picture(20, 10), 0, p.Location, 10, 10, 0, 0, 0, 255, false, 0));
    const TBitmap32 l = Layer(f.Doc, 200, 100);
    EXPECT_EQ(l.Pixel(p.TopLeft.x(), p.TopLeft.y()), kCorner);
    EXPECT_EQ(l.Pixel(p.TopLeft.x() + 19, p.TopLeft.y() + 9), kMark);
    EXPECT_EQ(AlphaComponent(l.Pixel(p.TopLeft.x() - 1, p.TopLeft.y())), 0);
    EXPECT_EQ(AlphaComponent(l.Pixel(p.TopLeft.x() + 20, p.TopLeft.y() + 10)), 0);
}

// Margins are 10 % of 200 and of 100, so 20 and 10. The right edge gives 200 - 20 - 20 = 160 and
// the bottom gives 100 - 10 - 10 = 80. Code 4 centres the copy: (200 - 20) / 2 = 90 and (100 - 10)
// / 2 = 45.
INSTANTIATE_TEST_SUITE_P(Frames, WatermarkPlaces,
                         ::testing::Values(TPlace{0, {20, 10}}, TPlace{1, {160, 10}}, TPlace{2, {20, 80}},
                                           TPlace{3, {160, 80}}, TPlace{4, {90, 45}}));

TEST_F(Watermark, OpacityAndColourKeyAndComposition) {
    TDocFixture f(BlankSource(60, 40, clBlack));
    // The key colour (the mark's RGB as a TColor) makes the body transparent;
    // only the corner pixel stays.
    ASSERT_TRUE(AddWatermark(f.Doc, Picture(20, 10), 0, 0, 10, 10, 0, 0, 0, 128, true, WinColor(kMark)));
    EXPECT_TRUE(f.Doc.FWMEnabled);
    f.Doc.InitBitmap();
    f.Doc.Draw();
    const TBitmap32& shown = *f.Doc.FBitmap;
    // (10, 8) lies inside the copy, which spans 6..25 by 4..13, but it is not the corner, so the
    // key clears it.
    EXPECT_EQ(shown.Pixel(10, 8) & 0x00FFFFFFu, 0u); // keyed away: the black canvas
    const TColor32 corner = shown.Pixel(6, 4);     // b = 6, c = 4
    EXPECT_GT(RedComponent(corner), 100);
    EXPECT_LT(RedComponent(corner), 140);           // half of 0xF0 over black
    // The layer is kept at the document's width, and the opacity of 128 is held as the layer's
    // master alpha.
    EXPECT_EQ(f.Doc.FWMBmp.Width(), 60);
    EXPECT_EQ(f.Doc.FWMBmp.MasterAlpha(), 128);
}

// The placement follows the target bitmap's size, not the document's, and location 3 puts the copy
// at the bottom right.
TEST_F(Watermark, DrawnOntoAnotherBitmapForItsSize) {
    TDocFixture f(BlankSource(60, 40));
    ASSERT_TRUE(AddWatermark(f.Doc, Picture(10, 10), 0, 3, 10, 10, 0, 0, 0, 255, false, 0));
    TBitmap32 other(100, 50, clWhite32);
    DrawWatermarkTo(f.Doc, other);
    EXPECT_EQ(other.Pixel(80, 35), kCorner); // 100 - 10 - 10, 50 - 10 - 5
    EXPECT_EQ(other.Pixel(5, 5), clWhite32);
    // Once the watermark is removed, drawing leaves the target exactly as it was.
    RemoveWatermark(f.Doc);
    TBitmap32 untouched(20, 20, clWhite32);
    DrawWatermarkTo(f.Doc, untouched);
    EXPECT_EQ(untouched, TBitmap32(20, 20, clWhite32));
}

TEST_F(Watermark, TurnedCopiesUseTheTurnedSize) {
    TDocFixture f(BlankSource(200, 200));
    ASSERT_TRUE(AddWatermark(f.Doc, Picture(40, 10), 0, 0, 10, 10, 0, 0, 90, 255, false, 0));
    const TBitmap32 l = Layer(f.Doc, 200, 200);
    // Turned a quarter: 10 wide, 40 high, its box at (20, 20).
    EXPECT_EQ(AlphaComponent(l.Pixel(25, 50)), 255);
    EXPECT_EQ(AlphaComponent(l.Pixel(45, 25)), 0);
}

TEST_F(Watermark, BadPicturesSwitchItOff) {
    TDocFixture f(BlankSource(30, 30));
    QString why;
    const QString text = Dir.filePath(QStringLiteral("note.png"));
    {
        QFile t(text);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("this is not a picture");
    }
    // A file that is not a picture fails and fills why. A missing file also fails. Either way the
    // watermark stays switched off.
    EXPECT_FALSE(AddWatermark(f.Doc, text, 0, 0, 10, 10, 0, 0, 0, 255, false, 0, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(f.Doc.FWMEnabled);
    EXPECT_FALSE(AddWatermark(f.Doc, Dir.filePath(QStringLiteral("none.png")), 0, 0, 10, 10, 0, 0, 0, 255, false, 0));
    EXPECT_FALSE(f.Doc.FWMEnabled);
    // With the watermark off, InitBitmap leaves the watermark layer empty.
    f.Doc.InitBitmap();
    EXPECT_TRUE(f.Doc.FWMBmp.Empty());
    // A 1 x 1 picture and one larger than the picture both work.
    ASSERT_TRUE(AddWatermark(f.Doc, Picture(1, 1, QStringLiteral("dot.png")), 1, 0, 10, 10, 0, 0, 0, 255, false, 0));
    TBitmap32 l = Layer(f.Doc, 30, 30);
    EXPECT_EQ(l.Pixel(0, 0), kCorner);
    EXPECT_EQ(l.Pixel(1, 1), kCorner);
    ASSERT_TRUE(AddWatermark(f.Doc, Picture(80, 80, QStringLiteral("big.png")), 0, 3, 10, 10, 0, 0, 0, 255, false, 0));
    l = Layer(f.Doc, 30, 30);
    // Bottom right with margins of 3: from (-53, -53), clipped to the picture.
    EXPECT_EQ(l.Pixel(0, 0), kMark);
    EXPECT_EQ(l.Pixel(26, 26), kMark);
    // The copy ends at 30 - 3 - 1 = 26, so (27, 27) falls in the bottom-right margin.
    EXPECT_EQ(AlphaComponent(l.Pixel(27, 27)), 0);
}

TEST_F(Watermark, SettingsRowRoundTripsTheAngle) {
    TRow row;
    // A row of fourteen empty cells for the settings to be written into.
    row.Init(QStringLiteral(",,,,,,,,,,,,,"));
    TWatermarkSettings s;
    s.Enabled = true;
    s.LocationType = 1;
    s.Location = 2;
    s.Angle = -30;
    s.Opacity = 90;
    s.File = QStringLiteral("/tmp/a,b|c.png");
    s.UseTC = true;
    s.TC = 0x123456;
    WriteWatermarkSettings(row, s);
    // A negative angle is stored as its turn within 0..359, so -30 becomes 330. The comma in the
    // file name is escaped out of the cell.
    EXPECT_EQ(RowInt(row, WatermarkCell::Angle), 330);
    EXPECT_FALSE(RowText(row, WatermarkCell::File).contains(u','));
    const TWatermarkSettings r = ReadWatermarkSettings(&row);
    EXPECT_EQ(r.Angle, -30);
    EXPECT_EQ(r.File, s.File);
    EXPECT_EQ(r.LocationType, 1);
    EXPECT_EQ(r.Location, 2);
    EXPECT_EQ(r.Opacity, 90);
    EXPECT_TRUE(r.UseTC);
    EXPECT_EQ(r.TC, 0x123456);
    // Out-of-range cells are held to their ranges.
    SetRowInt(row, WatermarkCell::Opacity, 900);
    SetRowInt(row, WatermarkCell::ED1, -5);
    EXPECT_EQ(ReadWatermarkSettings(&row).Opacity, 255);
    EXPECT_EQ(ReadWatermarkSettings(&row).ED1, 1);
    // The document row: 0 enabled, 1 file, 2..9, 10 and 11 the key.
    auto doc = WatermarkRowOf(row);
    // The document row has twelve cells. The file cell needs unescaping, and the angle and key are
    // stored as written.
    EXPECT_EQ(doc->ItemCount(), 12);
    EXPECT_EQ(UnescapeTableText(RowText(*doc, 1)), s.File);
    EXPECT_EQ(RowInt(*doc, 8), 330);
    EXPECT_EQ(RowInt(*doc, 11), 0x123456);
}

TEST_F(Watermark, DocumentBuiltWithAnEnabledRowShowsIt) {
    TRow row3;
    row3.Init(QStringLiteral(",,,,,,,,,,,,,"));
    TWatermarkSettings s;
    s.Enabled = true;
    s.Location = 0;
    s.ED1 = s.ED2 = 10;
    s.File = Picture(5, 5);
    WriteWatermarkSettings(row3, s);
    // wmRow is declared before the fixture, so the row stays alive for the document's whole life.
    auto wmRow = WatermarkRowOf(row3);
    TImageDrawSource src = BlankSource(50, 50, clWhite);
    src.WatermarkRow = wmRow.get();
    TDocFixture f(src);
    EXPECT_TRUE(f.Doc.FWMEnabled);
    f.Doc.Draw();
    // Margins of 10 % of 50 place the 5 x 5 copy at 5..9, so (5, 5) is its corner and (20, 20)
    // keeps the white background.
    EXPECT_NE(f.Doc.FBitmap->Pixel(5, 5), clWhite32);
    EXPECT_EQ(f.Doc.FBitmap->Pixel(20, 20), clWhite32);
}

} // namespace
