// Object names in stored documents, and the watermark object: the watermark
// is drawn from the settings, so an object stored under its name is dropped
// when the document is built; every other name survives a save unchanged.

#include "DocTestSupport.h"
#include "SettledShape.h"

#include "document/ObjectRows.h"
#include "document/Watermark.h"
#include "gfx/ImageFiles.h"
#include "objects/ImageEllipse.h"
#include "objects/ImageRectangle.h"
#include "objects/ObjectCells.h"
#include "tables/KrDataTable.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// A picture file with three objects, named as given (empty: no name), and
// its project beside it. Returns the object rows as saved.
std::vector<QString> SaveNamed(const QString& File, const std::vector<QString>& Names) {
    WriteImageFile(TBitmap32(32, 24, 0xFF336699u), File, ifPng, 0);
    TOpened o(File);
    for (int id = 1; id <= static_cast<int>(Names.size()); ++id) {
        if (id % 2)
            o.Doc->AddShapeRow(Settled<TImgRectangle>(*o.Doc, id, QRect(id, id, 8, 6), 0x000000FF));
        else
            o.Doc->AddShapeRow(Settled<TImgEllipse>(*o.Doc, id, QRect(id, 2, 6, 6), 0x00FF0000));
    }
    // The rows get their cells; a name is a cell no object writes over.
    ShapesToRows(*o.Doc->DT());
    for (size_t i = 0; i < Names.size(); ++i)
        if (!Names[i].isEmpty())
            o.Doc->DT()->Items(static_cast<int>(i))->Items(ObjCell::Name)->SetText(EscapeTableText(Names[i]));
    o.Doc->Save();
    std::vector<QString> rows;
    for (int i = 0; i < o.Doc->DT()->ItemCount(); ++i) rows.push_back(o.Doc->DT()->Items(i)->ToString());
    return rows;
}

std::vector<QString> Rows(const TImageDraw& D) {
    std::vector<QString> rows;
    for (int i = 0; i < D.DT()->ItemCount(); ++i) rows.push_back(D.DT()->Items(i)->ToString());
    return rows;
}

TEST(WatermarkObject, StoredUnderTheNameIsDroppedOthersReadUnchanged) {
    struct Case {
        std::vector<QString> Names;
        std::vector<int> Kept; // indexes of the saved rows that read back
    };
    const Case cases[] = {
        {{"", "", ""}, {0, 1, 2}},                            // no names at all
        {{"Logo", "", "Stamp, 2"}, {0, 1, 2}},                // names kept, escaped ones too
        {{"", "Watermark", ""}, {0, 2}},                      // the watermark object goes
        {{"Watermark", "watermark", "Watermark "}, {1, 2}},   // only the exact name
        {{"Watermark", "Watermark", "Watermark"}, {}},        // every one of them
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString file = dir.filePath("a.png");
        const std::vector<QString> saved = SaveNamed(file, c.Names);
        ASSERT_EQ(saved.size(), c.Names.size());
        TOpened r(file);
        std::vector<QString> want;
        for (int k : c.Kept) want.push_back(saved[static_cast<size_t>(k)]);
        EXPECT_EQ(Rows(*r.Doc), want) << c.Names[0].toStdString() << "|" << c.Names[1].toStdString();
        for (int i = 0; i < r.Doc->ShapeRowCount(); ++i) EXPECT_NE(r.Doc->ShapeAt(i), nullptr) << i;
        EXPECT_EQ(r.Doc->GetShapeIdByName(QString::fromLatin1(WatermarkObjectName)), -1);
    }
}

TEST(WatermarkObject, NamesRoundTripAndAreFoundExactly) {
    QTemporaryDir dir;
    const QString file = dir.filePath("a.png");
    SaveNamed(file, {"Logo", "", "Stamp, 2"});
    TOpened r(file);
    EXPECT_EQ(r.Doc->GetShapeIdByName("Logo"), 1);
    EXPECT_EQ(r.Doc->GetShapeIdByName("Stamp, 2"), 3);
    EXPECT_EQ(r.Doc->GetShapeIdByName("logo"), -1);
    EXPECT_EQ(r.Doc->GetShapeIdByName("Stamp"), -1);
}

TEST(WatermarkObject, RemovalForgetsACurrentObjectItTook) {
    TDocFixture f(BlankSource(20, 20));
    f.Doc.AddShapeRow(Settled<TImgRectangle>(f.Doc, 1, QRect(1, 1, 5, 5), 0x000000FF));
    f.Doc.AddShapeRow(Settled<TImgRectangle>(f.Doc, 2, QRect(8, 8, 5, 5), 0x000000FF));
    ShapesToRows(*f.Doc.DT());
    f.Doc.DT()->Items(1)->Items(ObjCell::Name)->SetText("Watermark");
    f.Doc.ShapeList().SetCurrentShapeId(2);
    ASSERT_NE(f.Doc.FCurrentShape, nullptr);
    EXPECT_EQ(RemoveWatermarkObjects(f.Doc), 1);
    EXPECT_EQ(f.Doc.FCurrentShape, nullptr);
    EXPECT_EQ(f.Doc.ShapeRowCount(), 1);
    EXPECT_EQ(RemoveWatermarkObjects(f.Doc), 0);
    EXPECT_EQ(f.Doc.ShapeRowCount(), 1);
}

} // namespace
