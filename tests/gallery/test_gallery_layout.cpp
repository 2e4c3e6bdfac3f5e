/*
 * Checks the geometry and ordering helpers of the picture grid. TGalleryLayout::ForWidth clamps
 * the thumbnail width to 60..200 with a 4:3 height and derives cells, columns and hit testing from
 * it. RubberBandSelects decides from a band's overlap with a cell, SortGalleryTable orders picture
 * rows by a key with ties broken by id, and two helpers turn date and time into the day-number
 * text of a cell and back.
 */
#include "gallery/GalleryCells.h"
#include "gallery/GalleryLayout.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace varnoti;

TEST(GalleryLayout, CellsFollowTheThumbnailSize) {
    const TGalleryLayout l = TGalleryLayout::ForWidth(120);
    EXPECT_EQ(l.ThumbHeight, 90);
    // A 120 wide thumbnail gives cells 147 apart with a margin of 12, so three columns need 12 +
    // 441 pixels, one fewer gives two, and a narrow view still gets one.
    EXPECT_EQ(l.Columns(12 + 3 * 147), 3);
    EXPECT_EQ(l.Columns(12 + 3 * 147 - 1), 2);
    EXPECT_EQ(l.Columns(50), 1);
    // Index 4 with three columns is row 1, column 1; the cell is 135 by 121, leaving a gap of 12
    // to the next.
    EXPECT_EQ(l.CellRect(4, 3), QRect(1 * 147 + 12, 1 * 133 + 12, 135, 121));
    EXPECT_EQ(l.CellAt(QPoint(12 + 147 + 5, 12 + 133 + 5), 3, 10), 4);
    // An offset of 140 into a column lies past the 135-pixel cell.
    EXPECT_EQ(l.CellAt(QPoint(12 + 140, 20), 3, 10), -1); // the gap between cells
    EXPECT_EQ(TGalleryLayout::ForWidth(10).ThumbWidth, 60);
    EXPECT_EQ(TGalleryLayout::ForWidth(999).ThumbWidth, 200);
    EXPECT_EQ(TGalleryLayout::ForWidth(999).ThumbHeight, 150);
}

TEST(GalleryLayout, RubberBandNeedsMoreThanAQuarterOfTheCell) {
    const QRect cell(0, 0, 100, 120); // picture part 100 x 100
    struct {
        QRect band;
        bool selects;
    } cases[] = {
        {QRect(0, 0, 25, 25), false},   // exactly a quarter both ways
        {QRect(0, 0, 26, 5), true},     // wider than a quarter
        {QRect(0, 0, 5, 31), true},     // taller than a quarter of 120
        {QRect(0, 0, 5, 30), false},
        {QRect(0, 100, 100, 20), false}, // only the caption band
        {QRect(75, 95, 40, 40), false},  // 25 x 5 of the picture part
        {QRect(200, 0, 50, 50), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RubberBandSelects(c.band, cell), c.selects) << c.band.x() << "," << c.band.y();
    // A band drawn up and to the left counts the same.
    EXPECT_TRUE(RubberBandSelects(QRect(QPoint(60, 60), QPoint(20, 20)), cell));
}

TEST(GalleryLayout, SortKeysWithTiesByIdInBothDirections) {
    TDataTable t;
    // name,format,size,,created,modified,file,,,,,id,,,w,h
    t.AddItem(QStringLiteral("a,1,300,,10.5,20,5.png,,,,,5,,,10,10"));
    t.AddItem(QStringLiteral("b,2,100,,10.5,21,3.jpg,,,,,3,,,20,5"));
    t.AddItem(QStringLiteral("c,1,200,,9.0,19,9.png,,,,,9,,,5,20"));
    t.AddItem(QStringLiteral("d,0,100,,11,19,1.bmp,,,,,1,,,1,1"));
    const auto ids = [&] {
        std::vector<int> v;
        for (int i = 0; i < t.ItemCount(); ++i) v.push_back(t.Items(i)->Items(kPicId)->Value());
        return v;
    };
    struct {
        int key;
        bool asc;
        std::vector<int> order;
    } cases[] = {
        {gsCreated, true, {9, 3, 5, 1}},  {gsCreated, false, {1, 3, 5, 9}},
        {gsModified, true, {1, 9, 5, 3}}, {gsFormat, true, {1, 5, 9, 3}},
        {gsFormat, false, {3, 5, 9, 1}},  {gsArea, true, {1, 3, 5, 9}},
        {gsArea, false, {3, 5, 9, 1}},    {gsFileSize, true, {1, 3, 9, 5}},
        {gsFileSize, false, {5, 9, 1, 3}},
    };
    // Ties come out by ascending id whichever the direction: created ascending gives 9.0, then the
    // two 10.5 rows as ids 3 and 5, then 11.
    for (const auto& c : cases) {
        SortGalleryTable(t, c.key, c.asc);
        EXPECT_EQ(ids(), c.order) << "key " << c.key << (c.asc ? " ascending" : " descending");
    }
}

TEST(GalleryLayout, DateTimeCellsCountDaysFromTheEpoch) {
    const QDateTime t(QDate(1900, 1, 1), QTime(12, 0));
    // 1 January 1900 is day 2, noon adds half a day, and the text carries eight decimals.
    EXPECT_EQ(DateTimeToCellText(t), QStringLiteral("2.50000000"));
    EXPECT_DOUBLE_EQ(CellTextToDateTime(QStringLiteral("2.5")), 2.5);
    // Text that is no number gives NaN rather than zero.
    EXPECT_TRUE(std::isnan(CellTextToDateTime(QStringLiteral("x"))));
}
