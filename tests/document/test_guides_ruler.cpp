// Guides and the measuring ruler: creating, picking, moving and removing
// them, the ruler's measure, their stored cells and the trip through the
// project file and the parked stream.

#include "DocTestSupport.h"

#include "document/GuidesRuler.h"
#include "document/ShapeList.h"
#include "gfx/ImageFiles.h"
#include "tables/RowCells.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Checks the document's guide lines and its measuring ruler. CreateGuides, ClearGuides and
// SetGuidesPosition edit the horizontal and vertical guide rows, GetShapeCursor picks a guide or a
// ruler part under the pointer, and BackupRulerPosition with SetRulerPosition drags the picked
// ruler part. TGuideDoc gives a 100 x 80 picture shown at scale 2 from view offset (10, 20), so
// picture (x, y) lies at view (10 + 2x, 20 + 2y). The tests also check that these edits set
// Changed but never Modified, how the guide and ruler cells are written and parsed, and that both
// survive a project save and reopen and a trip through a saved stream.
std::vector<int> Ints(const TRow& r) {
    std::vector<int> out;
    for (int i = 0; i < r.ItemCount(); ++i) out.push_back(r.Items(i)->Value());
    return out;
}

// A 100 x 80 document at scale 2 whose picture starts at view (10, 20).
struct TGuideDoc {
    TGuideDoc() : F(BlankSource(100, 80), QSize(300, 250)) {
        F.View.SetPictureOffset(QPointF(10, 20));
        F.Doc.SetScale(2.0f);
        // Both flags are cleared so each test sees only the changes its own calls make.
        F.Doc.FChanged = false;
        F.Doc.FModified = false;
    }
    TImageDraw& D() { return F.Doc; }
    TDocFixture F;
};

// ---- Guides.

struct TGuideOp {
    char Op;    // 'h' horizontal guide at V, 'v' vertical guide at V, 'c' clear
    int V;
};

struct TGuideCase {
    const char* Name;
    std::vector<TGuideOp> Ops;
    // Horz and Vert are the expected guide rows after the ops, and Changed is the expected flag.
    std::vector<int> Horz;
    std::vector<int> Vert;
    bool Changed;
};

TEST(Guides, CreateAndClearTable) {
    // The cases show that a repeated position is not added again, that order is creation order
    // rather than sorted, that positions outside the picture are kept, and that clearing marks a
    // change even when there are no guides.
    const TGuideCase cases[] = {
        {"one horizontal", {{'h', 40}}, {40}, {}, true},
        {"twice at 40 leaves one", {{'h', 40}, {'h', 40}}, {40}, {}, true},
        {"directions independent", {{'v', 40}, {'h', 40}}, {40}, {40}, true},
        {"creation order kept", {{'h', 30}, {'h', 10}, {'h', 20}, {'h', 10}}, {30, 10, 20}, {}, true},
        {"negative and outside positions", {{'v', -5}, {'v', 500}}, {}, {-5, 500}, true},
        {"clear removes both", {{'h', 1}, {'v', 2}, {'c', 0}}, {}, {}, true},
        {"clear on none still marks", {{'c', 0}}, {}, {}, true},
    };
    for (const TGuideCase& c : cases) {
        TGuideDoc g;
        for (const TGuideOp& op : c.Ops) {
            // 'h' and 'v' pass V as both X and Y, since a horizontal guide takes Y and a vertical
            // one takes X.
            if (op.Op == 'c') g.D().ClearGuides();
            else g.D().CreateGuides(op.V, op.V, op.Op == 'h');
        }
        EXPECT_EQ(Ints(*g.D().FHorzGuidesRow), c.Horz) << c.Name;
        EXPECT_EQ(Ints(*g.D().FVertGuidesRow), c.Vert) << c.Name;
        EXPECT_EQ(g.D().Changed(), c.Changed) << c.Name;
        // Guides are no undoable change.
        EXPECT_FALSE(g.D().Modified()) << c.Name;
    }
}

TEST(Guides, RepeatedPositionDoesNotMarkChanged) {
    TGuideDoc g;
    g.D().CreateGuides(0, 40, true);
    g.D().FChanged = false;
    g.D().CreateGuides(7, 40, true); // X is not looked at for a horizontal guide
    // A position already present leaves both the row and the Changed flag as they were.
    EXPECT_FALSE(g.D().Changed());
    EXPECT_EQ(Ints(*g.D().FHorzGuidesRow), std::vector<int>{40});
}

struct TPickCase {
    const char* Name;
    bool Locked;
    QPoint View;     // pointer in view pixels
    TCursor Cursor;
    int HorzIndex;
    int VertIndex;
};

TEST(Guides, PickedOnlyOnTheirExactViewLine) {
    // Horizontal guides at y 10 and 30 -> view rows 40 and 80; the vertical
    // one at x 5 -> view column 20.
    const TPickCase cases[] = {
        {"on the first horizontal", false, {150, 40}, crVSplit, 0, -1},
        {"on the second horizontal", false, {150, 80}, crVSplit, 1, -1},
        {"one row above", false, {150, 39}, crNoShape, -1, -1},
        {"one row below", false, {150, 41}, crNoShape, -1, -1},
        {"on the vertical", false, {20, 120}, crHSplit, -1, 0},
        {"horizontal wins at the crossing", false, {20, 40}, crVSplit, 0, -1},
        {"locked: horizontal not picked", true, {150, 40}, crNoShape, -1, -1},
        {"locked: vertical not picked", true, {20, 120}, crNoShape, -1, -1},
    };
    // The cases expect a guide to be picked only on its exact view row or column. Where two guides
    // cross, the horizontal one is picked, and locked guides are never picked.
    for (const TPickCase& c : cases) {
        TGuideDoc g;
        TImageDraw& d = g.D();
        d.CreateGuides(0, 10, true);
        d.CreateGuides(0, 30, true);
        d.CreateGuides(5, 0, false);
        d.FLockGuides = c.Locked;
        // Both indices start at 7 so that a miss must reset them to -1.
        d.FHorzGuidesIndex = d.FVertGuidesIndex = 7; // stale values are reset
        // Picture coordinates come from (view - offset) / 2 with integer division, so view (150,
        // 40) gives picture (70, 10).
        const TCursor cur = d.GetShapeCursor(c.View.x(), c.View.y(), (c.View.x() - 10) / 2, (c.View.y() - 20) / 2);
        EXPECT_EQ(cur, c.Cursor) << c.Name;
        EXPECT_EQ(d.FHorzGuidesIndex, c.HorzIndex) << c.Name;
        EXPECT_EQ(d.FVertGuidesIndex, c.VertIndex) << c.Name;
    }
}

TEST(Guides, MovingThePickedGuide) {
    struct TMoveCase {
        const char* Name;
        int HorzIndex;
        int VertIndex;
        std::vector<int> Horz;
        std::vector<int> Vert;
        bool Changed;
    };
    // SetGuidesPosition(77, 66) gives a horizontal guide 66 and a vertical guide 77. When both
    // indices are set only the horizontal guide moves, and index 5, past the two horizontal
    // guides, moves nothing.
    const TMoveCase cases[] = {
        {"horizontal takes Y", 1, -1, {10, 66}, {5}, true},
        {"vertical takes X", -1, 0, {10, 30}, {77}, true},
        {"horizontal wins when both are set", 0, 0, {66, 30}, {5}, true},
        {"none picked: nothing moves", -1, -1, {10, 30}, {5}, false},
        {"index past the end: nothing moves", 5, -1, {10, 30}, {5}, false},
    };
    for (const TMoveCase& c : cases) {
        TGuideDoc g;
        TImageDraw& d = g.D();
        d.CreateGuides(0, 10, true);
        d.CreateGuides(0, 30, true);
        d.CreateGuides(5, 0, false);
        d.FChanged = false;
        d.FHorzGuidesIndex = c.HorzIndex;
        d.FVertGuidesIndex = c.VertIndex;
        d.SetGuidesPosition(77, 66);
        EXPECT_EQ(Ints(*d.FHorzGuidesRow), c.Horz) << c.Name;
        EXPECT_EQ(Ints(*d.FVertGuidesRow), c.Vert) << c.Name;
        EXPECT_EQ(d.Changed(), c.Changed) << c.Name;
        EXPECT_FALSE(d.Modified()) << c.Name;
    }
}

TEST(Guides, FollowThePictureWhenObjectsShift) {
    TGuideDoc g;
    g.D().CreateGuides(3, 40, true);
    g.D().CreateGuides(3, 40, false);
    // Shifting by (-10, 5) moves the horizontal guide to 40 + 5 = 45 and the vertical one to 3 -
    // 10 = -7.
    g.D().ResetShapeLocation(-10, 5);
    EXPECT_EQ(Ints(*g.D().FHorzGuidesRow), std::vector<int>{45});
    EXPECT_EQ(Ints(*g.D().FVertGuidesRow), std::vector<int>{-7});
}

// ---- Stored cells.

TEST(GuideCells, WrittenJoinedByDotsAndReadBack) {
    TGuideDoc g;
    TImageDraw& d = g.D();
    d.CreateGuides(0, 40, true);
    d.CreateGuides(0, -3, true);
    d.CreateGuides(12, 0, false);
    // The cells hold positions in creation order joined by '.'. With no ruler, the ruler cell is
    // empty.
    d.WriteGuidesAndRuler(*d.DT());
    EXPECT_EQ(d.DT()->Props(DocProp::HorzGuides)->RawText(), QStringLiteral("40.-3"));
    EXPECT_EQ(d.DT()->Props(DocProp::VertGuides)->RawText(), QStringLiteral("12"));
    EXPECT_EQ(d.DT()->Props(DocProp::Ruler)->RawText(), QString());
    d.ClearGuides();
    // Reading the cells back after ClearGuides rebuilds both rows.
    d.ReadGuidesAndRuler();
    EXPECT_EQ(Ints(*d.FHorzGuidesRow), (std::vector<int>{40, -3}));
    EXPECT_EQ(Ints(*d.FVertGuidesRow), std::vector<int>{12});
}

TEST(GuideCells, DamagedListsAreBounded) {
    // Far positions are skipped; a list longer than the limit keeps its
    // first positions and says so.
    bool cut = true;
    // The two far values are dropped and 5 and 7 remain. cut is reset to false even though it
    // started true.
    EXPECT_EQ(ParseGuidesCell(QStringLiteral("5.99999999.-2000000.7"), &cut), (std::vector<int>{5, 7}));
    EXPECT_FALSE(cut);
    QStringList many;
    for (int i = 0; i < GuideCountLimit + 50; ++i) many << QString::number(i);
    // Of the values 0 to GuideCountLimit + 49, the first GuideCountLimit are kept, ending at
    // GuideCountLimit - 1.
    const std::vector<int> kept = ParseGuidesCell(many.join(u'.'), &cut);
    EXPECT_TRUE(cut);
    ASSERT_EQ(static_cast<int>(kept.size()), GuideCountLimit);
    EXPECT_EQ(kept.back(), GuideCountLimit - 1);
    // Only dots and empty parts: no guide.
    EXPECT_TRUE(ParseGuidesCell(QStringLiteral("...."), &cut).empty());

    TGuideDoc g;
    g.D().DT()->Props(DocProp::VertGuides)->SetText(many.join(u'.'));
    g.D().ReadGuidesAndRuler();
    EXPECT_EQ(g.D().FVertGuidesRow->ItemCount(), GuideCountLimit);
    // Reading an over-long cell into the document leaves a message in FMsgString.
    EXPECT_FALSE(g.D().FMsgString.isEmpty());
}

// ---- The ruler.

struct TRulerPickCase {
    const char* Name;
    QPoint View;   // pointer in view pixels
    int PickMode;  // expected
    QPoint P1;     // ends after a drag by (5, -3) picture pixels
    QPoint P2;
};

TEST(Ruler, PickModesAndDrags) {
    // Ruler (10, 10) - (60, 10): view (30, 40) - (130, 40) at scale 2.
    const QPoint s(10, 10), e(60, 10), d(5, -3);
    // (33, 44) is 3 and 4 pixels from the start's view point (30, 40), giving mode 1, and (125,
    // 37) is near the end (130, 40), giving mode 2. (80, 49) lies 9 pixels below the body, giving
    // mode 0, while 10 pixels below or 11 pixels past the end picks nothing.
    const TRulerPickCase cases[] = {
        {"start end", {33, 44}, 1, s + d, e},
        {"end", {125, 37}, 2, s, e + d},
        {"body", {80, 49}, 0, s + d, e + d},
        {"just 10 pixels off the body", {80, 50}, -1, s, e},
        {"beyond the end along its line", {141, 40}, -1, s, e},
        {"far away", {200, 200}, -1, s, e},
    };
    for (const TRulerPickCase& c : cases) {
        TGuideDoc g;
        TImageDraw& doc = g.D();
        doc.CreateRuler(s.x(), s.y(), e.x(), e.y());
        const TCursor cur = doc.GetShapeCursor(c.View.x(), c.View.y(), 0, 0);
        EXPECT_EQ(doc.FRulerPickMode, c.PickMode) << c.Name;
        EXPECT_EQ(cur == crSelectionMove, c.PickMode >= 0) << c.Name;
        // The ends are backed up so that each SetRulerPosition applies the whole offset from the
        // press point rather than adding to the last move.
        doc.BackupRulerPosition();
        // Two moves of one drag: each starts from the remembered ends.
        doc.SetRulerPosition(100, 100, 103, 99);
        // The second move gives the net offset (5, -3), replacing the first move's (3, -1). Mode 1
        // moves P1, mode 2 moves P2, mode 0 moves both, and -1 moves neither.
        doc.SetRulerPosition(100, 100, 100 + d.x(), 100 + d.y());
        EXPECT_EQ(doc.FRulerP1, c.P1) << c.Name;
        EXPECT_EQ(doc.FRulerP2, c.P2) << c.Name;
    }
}

TEST(Ruler, StartWinsWhenBothEndsAreNear) {
    TGuideDoc g;
    // The pointer at 33 is 3 pixels from the start's view x 30 and 1 pixel from the end's 34, yet
    // the start is picked.
    g.D().CreateRuler(10, 10, 12, 10); // view (30, 40) - (34, 40)
    g.D().GetShapeCursor(33, 40, 0, 0);
    EXPECT_EQ(g.D().FRulerPickMode, 1);
}

TEST(Ruler, ChangesAreReportedAndTakeNoUndoState) {
    TGuideDoc g;
    TImageDraw& d = g.D();
    std::vector<std::vector<int>> seen;
    // Each report is recorded with its ends and with 1 or 0 for whether the ruler is enabled.
    d.OnRulerChanged = [&](TImageDraw* Sender, int X1, int Y1, int X2, int Y2) {
        EXPECT_EQ(Sender, &d);
        seen.push_back({X1, Y1, X2, Y2, Sender->FRulerEnabled ? 1 : 0});
    };
    d.CreateRuler(1, 2, 3, 4);
    EXPECT_TRUE(d.Changed());
    d.FChanged = false;
    // Mode 2 moves P2 by (10, -1), from (3, 4) to (13, 3), which is the second expected report.
    d.FRulerPickMode = 2;
    d.BackupRulerPosition();
    d.SetRulerPosition(0, 0, 10, -1);
    EXPECT_TRUE(d.Changed());
    d.FChanged = false;
    // Clearing reports the last ends with the enabled flag at 0 and resets the pick mode.
    d.ClearRuler();
    EXPECT_TRUE(d.Changed());
    EXPECT_FALSE(d.FRulerEnabled);
    EXPECT_EQ(d.FRulerPickMode, -1);
    const std::vector<std::vector<int>> want{{1, 2, 3, 4, 1}, {1, 2, 13, 3, 1}, {1, 2, 13, 3, 0}};
    EXPECT_EQ(seen, want);
    EXPECT_FALSE(d.Modified());
    // Without a ruler, a drag moves nothing and reports nothing.
    d.FRulerPickMode = 0;
    d.SetRulerPosition(0, 0, 5, 5);
    EXPECT_EQ(seen.size(), want.size());
}

struct TMeasureCase {
    QPoint P1, P2;
    double Length, Angle;
};

TEST(Ruler, LengthAndAngle) {
    // Angles turn counter-clockwise on screen: up is +90.
    const TMeasureCase cases[] = {
        {{0, 0}, {10, 0}, 10, 0},      {{0, 0}, {0, -10}, 10, 90},    {{0, 0}, {-10, 0}, 10, 180},
        {{0, 0}, {0, 10}, 10, -90},    {{5, 5}, {8, 1}, 5, 53.130102}, {{5, 5}, {2, 9}, 5, -126.869898},
        {{7, 7}, {7, 7}, 0, 0},        {{-3, 4}, {1, 4}, 4, 0},
    };
    // Length is the distance between the ends. The expected angles equal atan2(-dy, dx) in
    // degrees: (5, 5) to (8, 1) has dx 3 and dy -4, so length 5 and angle 53.13. Equal ends give 0
    // and 0.
    for (const TMeasureCase& c : cases) {
        const TRulerMeasure m = MeasureRuler(c.P1, c.P2);
        EXPECT_NEAR(m.Length, c.Length, 1e-6) << c.P1.x() << "," << c.P1.y() << " " << c.P2.x() << "," << c.P2.y();
        EXPECT_NEAR(m.Angle, c.Angle, 1e-5) << c.P1.x() << "," << c.P1.y() << " " << c.P2.x() << "," << c.P2.y();
    }
}

struct TRulerCellCase {
    const char* Text;
    bool Enabled;
    QPoint P1, P2;
};

TEST(RulerCell, WrittenWithMinusOneAndReadWithEitherFlag) {
    // The cell holds a -1 flag then x1, y1, x2, y2 joined by dots, and a disabled ruler writes an
    // empty cell.
    EXPECT_EQ(RulerCellText(true, QPoint(1, -2), QPoint(30, 4)), QStringLiteral("-1.1.-2.30.4"));
    EXPECT_EQ(RulerCellText(false, QPoint(1, 2), QPoint(3, 4)), QString());
    // On reading, a first field of -1 or 1 enables the ruler and 0 disables it. A wrong field
    // count, an out-of-range value or a non-number leaves it disabled.
    const TRulerCellCase cases[] = {
        {"-1.1.2.30.-4", true, {1, 2}, {30, -4}},
        {"1.1.2.30.-4", true, {1, 2}, {30, -4}},
        {"0.1.2.30.-4", false, {}, {}},
        {"", false, {}, {}},
        {"-1.1.2.3", false, {}, {}},
        {"-1.1.2.3.4.5", false, {}, {}},
        {"-1.1.2.3.99999999", false, {}, {}},
        {"-1.a.2.3.4", false, {}, {}},
    };
    for (const TRulerCellCase& c : cases) {
        TGuideDoc g;
        g.D().DT()->Props(DocProp::Ruler)->SetText(QString::fromLatin1(c.Text));
        g.D().ReadGuidesAndRuler();
        EXPECT_EQ(g.D().FRulerEnabled, c.Enabled) << c.Text;
        if (c.Enabled) {
            EXPECT_EQ(g.D().FRulerP1, c.P1) << c.Text;
            EXPECT_EQ(g.D().FRulerP2, c.P2) << c.Text;
        }
    }
}

// ---- Through the project file and the parked stream.

class GuidesProject : public ::testing::Test {
protected:
    QString Picture() {
        // Writes a 40 x 30 grey PNG into the fixture's temporary directory as the project's
        // picture.
        const QString path = Dir.filePath(QStringLiteral("g.png"));
        WriteImageFile(TBitmap32(40, 30, 0xFF808080u), path, ifPng, 0);
        return path;
    }
    QTemporaryDir Dir;
};

TEST_F(GuidesProject, GuidesAndRulerSurviveSaveAndReopen) {
    const QString src = Picture();
    {
        TOpened o(src);
        o.Doc->CreateGuides(0, 12, true);
        o.Doc->CreateGuides(0, 3, true);
        o.Doc->CreateGuides(25, 0, false);
        o.Doc->CreateRuler(2, 3, 30, 20);
        o.Doc->Save();
        // Save writes the ruler cell with the -1 flag and the picture coordinates.
        EXPECT_EQ(o.Doc->DT()->Props(DocProp::Ruler)->RawText(), QStringLiteral("-1.2.3.30.20"));
    }
    TOpened r(src);
    EXPECT_EQ(Ints(*r.Doc->FHorzGuidesRow), (std::vector<int>{12, 3}));
    EXPECT_EQ(Ints(*r.Doc->FVertGuidesRow), std::vector<int>{25});
    EXPECT_TRUE(r.Doc->FRulerEnabled);
    EXPECT_EQ(r.Doc->FRulerP1, QPoint(2, 3));
    EXPECT_EQ(r.Doc->FRulerP2, QPoint(30, 20));
}

TEST_F(GuidesProject, ClearedRulerAndGuidesStayClearedAfterReopen) {
    const QString src = Picture();
    {
        TOpened o(src);
        o.Doc->CreateGuides(0, 12, true);
        o.Doc->CreateRuler(2, 3, 30, 20);
        o.Doc->Save();
    }
    {
        TOpened o(src);
        ASSERT_TRUE(o.Doc->FRulerEnabled);
        o.Doc->ClearRuler();
        // Clearing and then saving writes empty cells, so the reopened document has no ruler and
        // no guides.
        o.Doc->ClearGuides();
        o.Doc->Save();
        EXPECT_EQ(o.Doc->DT()->Props(DocProp::Ruler)->RawText(), QString());
        EXPECT_EQ(o.Doc->DT()->Props(DocProp::HorzGuides)->RawText(), QString());
    }
    TOpened r(src);
    EXPECT_FALSE(r.Doc->FRulerEnabled);
    EXPECT_EQ(r.Doc->FHorzGuidesRow->ItemCount(), 0);
}

TEST_F(GuidesProject, ParkedStreamKeepsGuidesAndRuler) {
    TDocFixture f(BlankSource(40, 30));
    f.Doc.CreateGuides(9, 0, false);
    f.Doc.CreateGuides(0, 4, true);
    f.Doc.CreateRuler(-1, 0, 5, 6);
    std::unique_ptr<QIODevice> parked;
    // SaveToStream hands back a new device in parked, which must be non-null.
    f.Doc.SaveToStream(parked);
    ASSERT_TRUE(parked);
    TImageDrawSource s;
    s.P = parked.get();
    TNullImageView view(QSize(40, 30));
    // The new document is built from the source whose P is the parked stream, and its guides and
    // ruler must match what was saved.
    TImageDraw back(&view, s);
    EXPECT_EQ(Ints(*back.FVertGuidesRow), std::vector<int>{9});
    EXPECT_EQ(Ints(*back.FHorzGuidesRow), std::vector<int>{4});
    EXPECT_TRUE(back.FRulerEnabled);
    EXPECT_EQ(back.FRulerP1, QPoint(-1, 0));
    EXPECT_EQ(back.FRulerP2, QPoint(5, 6));
}

} // namespace
