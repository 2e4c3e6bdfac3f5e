// The kind descriptors and the look property table.

#include "ObjTestSupport.h"

#include "objects/ImageRectangle.h"
#include "objects/ShapeKinds.h"
#include "objects/ShapeLook.h"
#include "tables/RowCells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace varnoti {
namespace {

using test::TTestHost;

TEST(ShapeKinds, OneDescriptorPerKindFoundByItsType) {
    std::set<int> seen;
    for (const TShapeKind* k : ShapeKinds()) {
        ASSERT_NE(k, nullptr);
        EXPECT_TRUE(seen.insert(k->Type).second) << "kind listed twice: " << k->Name;
        EXPECT_EQ(FindShapeKind(k->Type), k) << k->Name;
        EXPECT_TRUE(k->RowLength == ObjCell::ShortLength || k->RowLength == ObjCell::LongLength) << k->Name;
        EXPECT_EQ(ObjectRowLength(k->Type), k->RowLength) << k->Name;
        // A kind whose objects take part in reading also has a writer, and the
        // other way round; a kind with keys or paste cells has a class.
        EXPECT_EQ(k->ReadCells != nullptr, k->WriteCells != nullptr) << k->Name;
        if (!k->Keys.empty() || !k->PasteCells.empty()) {
            EXPECT_NE(k->Create, nullptr) << k->Name;
        }
    }
    // Types without a descriptor (shNone, shZoom, shBrush, shCustomStyle, and the out-of-range -1
    // and ShapeTypeCount) must give no descriptor. They fall back to the short row length, and
    // even with a null host they make no object.
    for (int t : {int(shNone), int(shZoom), int(shBrush), int(shCustomStyle), -1, ShapeTypeCount}) {
        EXPECT_EQ(FindShapeKind(t), nullptr) << t;
        EXPECT_EQ(ObjectRowLength(t), ObjCell::ShortLength) << t;
        EXPECT_EQ(CreateShapeOfType(nullptr, t, 1), nullptr) << t;
    }
}

// Each factory gets id 40 plus the number of objects made so far, so the ids run 40, 41, … over
// the kinds that have Create. A kind without Create must give nullptr.
TEST(ShapeKinds, FactoriesMakeObjectsOfTheirOwnKind) {
    TTestHost host;
    int made = 0;
    for (const TShapeKind* k : ShapeKinds()) {
        auto s = CreateShapeOfType(&host, k->Type, 40 + made);
        if (!k->Create) {
            EXPECT_EQ(s, nullptr) << k->Name;
            continue;
        }
        ASSERT_NE(s, nullptr) << k->Name;
        EXPECT_EQ(s->ShapeType(), k->Type) << k->Name;
        EXPECT_EQ(s->Id(), 40 + made);
        // KindOf on the new object must lead back to the very descriptor that made it, not just to
        // one with the same type.
        EXPECT_EQ(KindOf(*s), k);
        ++made;
    }
    // Exactly 13 kinds have a factory; the message names them so a change in the count shows which
    // list to check.
    EXPECT_EQ(made, 13) << "crop frame, rectangle, ellipse, highlight, picture, line, arrow, polyline, text, callout, polygon, "
                           "free shape, selection";
}

// Traits taken from the descriptors per type: whether the window shows size and angle, how the
// object is counted, and whether it stays on top.
TEST(ShapeKinds, WindowInfoAndCountsFollowTheTraits) {
    struct Case {
        TShapeType Type;
        bool Size, Angle;
        TObjectCount Count;
    } cases[] = {
        {shRectangle, true, true, TObjectCount::Vector}, {shSmall, true, true, TObjectCount::Bitmap},
        {shText, true, true, TObjectCount::Vector},      {shHLRect, true, false, TObjectCount::Vector},
        {shLines, true, false, TObjectCount::Vector},    {shArrow, false, false, TObjectCount::Vector},
        {shPolygon, false, false, TObjectCount::Vector}, {shFreeShape, false, false, TObjectCount::Vector},
        {shCrop, true, false, TObjectCount::None},       {shSelection, true, false, TObjectCount::None},
    };
    for (const Case& c : cases) {
        const TShapeKind* k = FindShapeKind(c.Type);
        ASSERT_NE(k, nullptr) << c.Type;
        EXPECT_EQ(k->ShowsSize, c.Size) << k->Name;
        EXPECT_EQ(k->ShowsAngle, c.Angle) << k->Name;
        EXPECT_EQ(k->Counts, c.Count) << k->Name;
        // StaysOnTop holds exactly for the kinds counted as None, which in this table are the crop
        // frame and the selection.
        EXPECT_EQ(k->StaysOnTop, c.Count == TObjectCount::None) << k->Name;
    }
}

TEST(ShapeKinds, HandleLayoutComesFromTheDescriptor) {
    EXPECT_EQ(ShapeHandlesOf(shEllipse).Layout, THandleLayout::Rotatable);
    EXPECT_EQ(ShapeHandlesOf(shHLRect).Layout, THandleLayout::Outside);
    // shNone has no descriptor, yet ShapeHandlesOf still answers with the Outside layout rather
    // than failing.
    EXPECT_EQ(ShapeHandlesOf(shNone).Layout, THandleLayout::Outside);
    EXPECT_TRUE(ShapeHandlesOf(shSmall).CornersOnly);
    EXPECT_EQ(ShapeHandlesOf(shSmall).Ratio, TRatioLock::Shift);
    EXPECT_EQ(ShapeHandlesOf(shCrop).Ratio, TRatioLock::Document);
    EXPECT_TRUE(ShapeHandlesOf(shCallout).Framed);
    EXPECT_TRUE(ShapeHandlesOf(shFreeShape).SkewInMode4);
}

// Without Shift the box is the two points as given. With Shift the x span of 31 pixels (10 to 40
// inclusive) wins over the y span of 11, so both sides become 31.
TEST(ShapeKinds, DragStepsShapeTheBox) {
    TTestHost host;
    TImgRectangle r(&host, 1);
    DragSquareWithShift(r, &host, 10, 10, 40, 20);
    EXPECT_EQ(r.SRect(), RectFromPoints(10, 10, 40, 20));
    host.FShift = true;
    DragSquareWithShift(r, &host, 10, 10, 40, 20);
    EXPECT_EQ(r.Width(), r.Height());
    EXPECT_EQ(r.Width(), 31);

    // At crop rate 2 a width of 100 pixels (0 to 99) gives a height of 50, so the bottom is 49.
    // Dragging upwards from y 100 puts the top at 51. A negative rate leaves the ratio free.
    host.FCropRate = 2.0f;
    DragKeepingCropRatio(r, &host, 0, 0, 99, 5);
    EXPECT_EQ(r.SRect(), RectFromPoints(0, 0, 99, 49)) << "height follows the width at ratio 2";
    DragKeepingCropRatio(r, &host, 0, 100, 99, 90);
    EXPECT_EQ(r.SRect(), RectFromPoints(0, 100, 99, 51)) << "upwards the box grows up";
    host.FCropRate = -1.0f;
    DragKeepingCropRatio(r, &host, 0, 0, 99, 5);
    EXPECT_EQ(r.SRect(), RectFromPoints(0, 0, 99, 5)) << "free ratio";
}

// ---------------------------------------------------------------- look table

TEST(ShapeLook, EachPropertyHasItsOwnCellAndKey) {
    std::set<int> cells;
    std::set<QString> keys;
    for (const TLookProperty& p : TShapeLook::Properties()) {
        EXPECT_TRUE(cells.insert(p.Cell).second) << p.Cell;
        // Cells 70 and above exist only in long rows, and LongOnly must say exactly that.
        EXPECT_EQ(p.LongOnly(), p.Cell >= 70) << p.Cell;
        EXPECT_GE(p.PasteMode, 0);
        EXPECT_LE(p.PasteMode, 8);
        // Only properties with a panel key are checked for unique keys and for finding themselves
        // through FindKey.
        if (p.Key) {
            EXPECT_TRUE(keys.insert(QString::fromLatin1(p.Key)).second) << p.Key;
            EXPECT_EQ(TShapeLook::FindKey(QString::fromLatin1(p.Key)), &p);
            EXPECT_FALSE(p.LongOnly()) << "the panels set only cells every row has";
        }
    }
    // "StyleId" is no look key, and the lookup is case-sensitive, so "color" does not find a key
    // spelled otherwise.
    EXPECT_EQ(TShapeLook::FindKey(QStringLiteral("StyleId")), nullptr);
    EXPECT_EQ(TShapeLook::FindKey(QStringLiteral("color")), nullptr) << "keys match exactly";
}

// Every property gets a value of its own, so a codec that writes or reads
// the wrong field shows.
TShapeLook Distinct() {
    // n starts at 3 and grows before each property, so values begin at 4. Booleans alternate by
    // parity, floats get n + 0.125, strings hold a comma and a bar (for example "t4,|x"), and the
    // rest get n * 11.
    TShapeLook l;
    int n = 3;
    for (const TLookProperty& p : TShapeLook::Properties()) {
        ++n;
        std::visit(
            [&](auto field) {
                auto& v = l.*field;
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>) v = n % 2 == 0;
                else if constexpr (std::is_same_v<T, float>) v = n + 0.125f;
                else if constexpr (std::is_same_v<T, QString>) v = QStringLiteral("t%1,|x").arg(n);
                else v = n * 11;
            },
            p.Field);
    }
    return l;
}

// Compares field by field through the member pointer held in each property's variant. Long-only
// properties are skipped unless LongToo is set.
bool SameLook(const TShapeLook& A, const TShapeLook& B, bool LongToo) {
    for (const TLookProperty& p : TShapeLook::Properties()) {
        if (p.LongOnly() && !LongToo) continue;
        const bool same = std::visit([&](auto field) { return A.*field == B.*field; }, p.Field);
        if (!same) return false;
    }
    return true;
}

TEST(ShapeLook, RowCodecRoundTripsEveryProperty) {
    const TShapeLook look = Distinct();
    TRow longRow;
    // The row is filled with LongLength empty cells first; the writer fills existing cells and
    // must not grow the row.
    for (int i = 0; i < ObjCell::LongLength; ++i) longRow.AddItem(QString());
    look.WriteLookCells(longRow);
    EXPECT_EQ(longRow.ItemCount(), ObjCell::LongLength);
    EXPECT_EQ(RowText(longRow, ObjCell::Angle), AngleCellText(look.Angle()));
    // The texture file name was given a comma, yet its stored cell text has none, so the writer
    // changes the text on the way out.
    EXPECT_FALSE(RowText(longRow, ObjCell::GradientTextureFileName).contains(u','));
    TShapeLook back;
    back.ReadLookCells(longRow);
    EXPECT_TRUE(SameLook(back, look, true));

    // A short row neither gets nor gives the details.
    TRow shortRow;
    for (int i = 0; i < ObjCell::ShortLength; ++i) shortRow.AddItem(QString());
    look.WriteLookCells(shortRow);
    EXPECT_EQ(shortRow.ItemCount(), ObjCell::ShortLength);
    TShapeLook fromShort;
    fromShort.ReadLookCells(shortRow);
    EXPECT_TRUE(SameLook(fromShort, look, false));
    // Shadow colour and edging width are long-only, so reading a short row leaves their defaults
    // of 0.
    EXPECT_EQ(fromShort.ShadowColor(), 0);
    EXPECT_EQ(fromShort.GradientEdgingWidth(), 0);
}

TEST(ShapeLook, StoredEdgingWidthZeroReadsAsDefault) {
    TRow row;
    for (int i = 0; i < ObjCell::LongLength; ++i) row.AddItem(QString());
    // A stored edging width of 0 is read as DefaultEdgingWidth, while a non-zero width such as 4
    // is kept.
    SetRowInt(row, ObjCell::GradientEdgingWidth, 0);
    TShapeLook l;
    l.ReadLookCells(row);
    EXPECT_EQ(l.GradientEdgingWidth(), ObjCell::DefaultEdgingWidth);
    SetRowInt(row, ObjCell::GradientEdgingWidth, 4);
    l.ReadLookCells(row);
    EXPECT_EQ(l.GradientEdgingWidth(), 4);
}

TEST(ShapeLook, KeysSetTheirFieldAndBooleansTakeAnyNonZero) {
    TShapeLook l;
    EXPECT_TRUE(l.SetLookKey(QStringLiteral("Opacity"), 77));
    EXPECT_TRUE(l.SetLookKey(QStringLiteral("IsFill"), 5));
    EXPECT_TRUE(l.SetLookKey(QStringLiteral("Angle"), 30));
    // An unknown key returns false and sets nothing.
    EXPECT_FALSE(l.SetLookKey(QStringLiteral("FontSize"), 3));
    EXPECT_EQ(l.Opacity(), 77);
    EXPECT_TRUE(l.IsFill());
    EXPECT_FLOAT_EQ(l.Angle(), 30.0f);
    EXPECT_TRUE(l.SetLookKey(QStringLiteral("IsFill"), 0));
    EXPECT_FALSE(l.IsFill());
}

TEST(ShapeLook, PasteModesTakeTheirCells) {
    auto cells = [](int mode, int length) {
        std::vector<int> c;
        TShapeLook::AddPasteCells(mode, length, c);
        return c;
    };
    // The cells a paste mode takes depend on the row length. Mode 6 adds 70 to 76 only for a
    // 100-cell row, and with 70 cells it takes only 27.
    EXPECT_EQ(cells(1, 100), (std::vector<int>{14, 20}));
    EXPECT_EQ(cells(6, 70), (std::vector<int>{27}));
    EXPECT_EQ(cells(6, 100), (std::vector<int>{27, 70, 71, 72, 73, 74, 75, 76}));
    EXPECT_EQ(cells(7, 85), (std::vector<int>{28, 81, 83, 85, 86}));
    EXPECT_EQ(cells(8, 90), (std::vector<int>{29}));
    // Mode 0 takes all 32 look cells except the angle.
    const std::vector<int> all = cells(0, 100);
    EXPECT_EQ(all.size(), 32u) << "every look cell but the angle";
    EXPECT_EQ(std::count(all.begin(), all.end(), ObjCell::Angle), 0);
}

} // namespace
} // namespace varnoti
