// Pen-tool paths in the document: drawing node by node, continuing a path
// from either end, node edits through the document, partial redraw while a
// node is dragged, undo and the project file.

#include "UndoTestSupport.h"
#include "pointer_script.h"

#include "document/FreeShapeEdits.h"
#include "document/ShapeList.h"
#include "objects/ImageFreeShape.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Drives free-form path shapes through the document's own calls the way the pen tool would, then
// checks the selection, node list, bounding box, composed pixels, undo states and saved rows that
// result. DrawPath is the shared helper: it creates a free shape, adds one node per click with a
// pointer move after each, can close the path on the first node, and then finishes creation. Copy
// and FirstDifference let a test take a snapshot of the view bitmap and compare it with a later
// full redraw. The FreeShapeDoc fixture gives a 320 x 240 picture in a 400 x 300 view at offset
// (15, 25), while the undo and project tests build their own documents.
TBitmap32 Copy(const TBitmap32& B) {
    TBitmap32 c(B.Width(), B.Height(), 0);
    for (int y = 0; y < B.Height(); ++y)
        for (int x = 0; x < B.Width(); ++x) c.SetPixel(x, y, B.Pixel(x, y));
    return c;
}

// Scans row by row and returns the first pixel that differs, or (-1, -1) when all pixels match.
// Only A's size is walked, so B must be at least as large as A.
QPoint FirstDifference(const TBitmap32& A, const TBitmap32& B) {
    for (int y = 0; y < A.Height(); ++y)
        for (int x = 0; x < A.Width(); ++x)
            if (A.Pixel(x, y) != B.Pixel(x, y)) return QPoint(x, y);
    return QPoint(-1, -1);
}

// Draws a path through the clicks as the pen tool does; Close ends it on
// the first node.
TImgFreeShape* DrawPath(TImageDraw& D, const std::vector<QPoint>& Clicks, bool Close, TColor Fill = clRed) {
    D.SelectShape(selNone, -1);
    EXPECT_TRUE(D.CreateShape(shFreeShape));
    // If the created shape is not a free shape this is null, and the helper returns null to its
    // caller.
    auto* s = CurrentFreeShape(D);
    if (!s) return nullptr;
    SolidLook(*s, Fill);
    s->SetIsOutline(true);
    for (const QPoint& p : Clicks) {
        s->AddNewPoint(p.x(), p.y());
        // The move three and two pixels past the node stands for the pointer trailing the click,
        // which gives the open segment that follows it.
        D.DrawShape(p.x(), p.y(), p.x() + 3, p.y() + 2);
    }
    // A click on the first node closes the path; otherwise (a right click)
    // the segment that followed the pointer is dropped.
    if (Close) {
        // Marking the final point makes the click on the first node close the path instead of
        // adding another node there.
        s->SetFinalPointAdding(true);
        s->AddNewPoint(Clicks[0].x(), Clicks[0].y());
    }
    // Passing false finishes creation. CancelledPathClearsTheMarks passes true to cancel it
    // instead.
    D.CreateShapeOver(false);
    D.Draw();
    // The current shape is looked up again after creation ends rather than returning s.
    return CurrentFreeShape(D);
}

struct FreeShapeDoc : ::testing::Test {
    FreeShapeDoc() : F(BlankSource(320, 240, 0x00E0C0A0), QSize(400, 300)), Doc(F.Doc), View(F.View), P(F) {
        View.SetPictureOffset(QPointF(15, 25));
    }
    TDocFixture F;
    TImageDraw& Doc;
    TNullImageView& View;
    TPointerScript P;
};

TEST_F(FreeShapeDoc, DrawnPathIsSelectedWithItsBox) {
    // The closed triangle (40, 40), (200, 40), (200, 180) has three segments. Its box spans
    // 40..200 and 40..180 inclusive, so it is 161 wide and 141 high.
    TImgFreeShape* s = DrawPath(Doc, {{40, 40}, {200, 40}, {200, 180}}, true);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(Doc.FShapeCreating);
    EXPECT_TRUE(s->Selected());
    EXPECT_TRUE(s->Closed());
    EXPECT_EQ(s->BezierCount(), 3);
    EXPECT_EQ(s->SRect(), QRect(40, 40, 161, 141));
    // Filled inside, background outside.
    EXPECT_EQ(View.Bitmap().Pixel(150, 80), 0xFFFF0000u);
    // The closing edge from (40, 40) to (200, 180) is near x 86 at y 80 and near x 177 at y 160.
    // So (150, 80) lies inside the triangle and (60, 160) lies outside it.
    EXPECT_NE(View.Bitmap().Pixel(60, 160), 0xFFFF0000u);
}

TEST_F(FreeShapeDoc, PastedPropertiesLeaveTheNodesAlone) {
    TImgFreeShape* s = DrawPath(Doc, {{40, 40}, {200, 40}, {200, 180}}, true);
    // The node list is kept so the test can prove that pasting changes only the look.
    const std::vector<TBezierSegment> nodes = s->BeDT();
    TRow& copy = *Doc.FCopyProp;
    // The copy row is rebuilt with ObjCell::LongLength empty cells so that every index set below
    // exists.
    copy.Clear();
    for (int i = 0; i < ObjCell::LongLength; ++i) copy.AddItem(QString());
    copy.Items(14)->SetText(QStringLiteral("65280"));
    copy.Items(18)->SetText(QStringLiteral("7"));
    copy.Items(15)->SetText(QStringLiteral("16711680"));
    copy.Items(21)->SetText(QStringLiteral("-1"));
    copy.Items(16)->SetText(QStringLiteral("255"));
    copy.Items(20)->SetText(QStringLiteral("-1"));
    for (int c : {27, 28, 29}) copy.Items(c)->SetText(QStringLiteral("-1")); // no effects
    // The row is tagged as a rectangle: properties copied from another kind of shape must still
    // apply to the path.
    copy.SetTag(shRectangle);
    Doc.PasteProperty(0);
    EXPECT_EQ(s->Color(), 65280);
    EXPECT_EQ(s->OutWidth(), 7);
    EXPECT_EQ(s->FillColor(), 16711680);
    // The pasted row must leave every segment exactly as drawn.
    EXPECT_EQ(s->BeDT(), nodes);
    Doc.Draw();
    // The new fill shows at (150, 80), inside the path.
    EXPECT_EQ(View.Bitmap().Pixel(150, 80), 0xFF0000FFu);
}

struct TJoinCase {
    const char* Name;
    bool AtEnd;
    std::vector<QPoint> Expect;
};
// Runs NewPathContinuesTheMarkedEnd once per TJoinCase. AtEnd picks which end of the first path
// the second path starts from, and Expect is the node list after the join.
class FreeShapeJoin : public FreeShapeDoc, public ::testing::WithParamInterface<TJoinCase> {};

TEST_P(FreeShapeJoin, NewPathContinuesTheMarkedEnd) {
    const TJoinCase& c = GetParam();
    TImgFreeShape* first = DrawPath(Doc, {{50, 50}, {150, 50}}, false);
    ASSERT_NE(first, nullptr);
    const int firstId = first->Id();
    Doc.SelectShape(selNone, -1);
    // Hovering over an end marks it.
    const QPoint end = c.AtEnd ? QPoint(150, 50) : QPoint(50, 50);
    // The pointer sits one pixel right of and above the end, so a near hover marks an end, not
    // only an exact one.
    Doc.FMovedX = end.x() + 1;
    Doc.FMovedY = end.y() - 1;
    bool appending = false;
    // The first call reports a change and sets appending. The repeat returns false because the
    // marked end is still the same.
    ASSERT_TRUE(FreeShapeCheckAppendState(Doc, appending));
    EXPECT_TRUE(appending);
    EXPECT_FALSE(FreeShapeCheckAppendState(Doc, appending)); // nothing changed
    ASSERT_TRUE(Doc.CreateShape(shFreeShape));
    auto* s = CurrentFreeShape(Doc);
    s->SetAppending(true);
    // The first new click lies one pixel off the marked end. The expected lists show it is not
    // kept as a separate node.
    for (QPoint p : {end + QPoint(1, -1), QPoint(end.x(), 120), QPoint(end.x() + 30, 150)}) s->AddNewPoint(p.x(), p.y());
    Doc.CreateShapeOver(false);
    // The join leaves one row, and the joined shape keeps the first path's Id.
    ASSERT_EQ(Doc.ShapeRowCount(), 1);
    TImgFreeShape* joined = CurrentFreeShape(Doc);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->Id(), firstId);
    std::vector<QPoint> nodes;
    // The node list is read as each segment's P0 plus the last segment's P1.
    for (const TBezierSegment& r : joined->BeDT()) nodes.push_back(r.P0);
    nodes.push_back(joined->BeDT().back().P1);
    EXPECT_EQ(nodes, c.Expect);
    // After the join neither end mark is left set.
    EXPECT_FALSE(joined->AppendFromEndPoint() || joined->AppendFromStartPoint());
    EXPECT_EQ(joined->SRect().bottom(), 150);
}

// The End case appends the new nodes in click order. The Start case puts them first in reverse
// order, (80, 150) then (50, 120), followed by the old path from (50, 50).
INSTANTIATE_TEST_SUITE_P(Ends, FreeShapeJoin,
                         ::testing::Values(TJoinCase{"End", true, {{50, 50}, {150, 50}, {150, 120}, {180, 150}}},
                                           TJoinCase{"Start", false, {{80, 150}, {50, 120}, {50, 50}, {150, 50}}}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FreeShapeDoc, CancelledPathClearsTheMarks) {
    TImgFreeShape* first = DrawPath(Doc, {{50, 50}, {150, 50}}, false);
    // An exact hover on (150, 50) marks the end of the first path.
    Doc.FMovedX = 150;
    Doc.FMovedY = 50;
    bool appending = false;
    ASSERT_TRUE(FreeShapeCheckAppendState(Doc, appending));
    ASSERT_TRUE(first->AppendFromEndPoint());
    ASSERT_TRUE(Doc.CreateShape(shFreeShape));
    // Cancelling creation must clear the end mark and add no row.
    Doc.CreateShapeOver(true);
    EXPECT_FALSE(first->AppendFromEndPoint());
    EXPECT_EQ(Doc.ShapeRowCount(), 1);
}

TEST_F(FreeShapeDoc, DeletingTheLastNodesDeletesThePath) {
    // An open path through three nodes has two segments.
    TImgFreeShape* s = DrawPath(Doc, {{50, 50}, {150, 50}, {150, 150}}, false);
    // With no node selected, nothing is deleted and the call returns false.
    EXPECT_FALSE(FreeShapeDeleteNode(Doc)); // nothing selected
    s->SetSelectPointIndex(2);
    // Deleting node 2, the last one, leaves one segment. The test expects the box to stay 50..150
    // on both axes.
    ASSERT_TRUE(FreeShapeDeleteNode(Doc));
    ASSERT_EQ(Doc.ShapeRowCount(), 1);
    EXPECT_EQ(s->BezierCount(), 1);
    EXPECT_EQ(s->SRect(), QRect(50, 50, 101, 101));
    s->SetSelectPointIndex(0);
    // Holding Ctrl while selecting index 1 adds it to index 0, so both remaining nodes are
    // selected.
    Doc.FPressCtl = true;
    s->SetSelectPointIndex(1);
    Doc.FPressCtl = false;
    ASSERT_TRUE(FreeShapeDeleteNode(Doc));
    // Deleting nodes until no segment remains deletes the whole path and clears the current shape.
    EXPECT_EQ(Doc.ShapeRowCount(), 0);
    EXPECT_EQ(Doc.FCurrentShape, nullptr);
}

TEST_F(FreeShapeDoc, ControlModeLeavingTheBoxBakesTheRotation) {
    TImgFreeShape* s = DrawPath(Doc, {{100, 100}, {199, 100}, {199, 149}}, false);
    // Entering mode 1 reports a change, while asking again for the same mode returns false.
    ASSERT_TRUE(FreeShapeSetControlMode(Doc, 1));
    EXPECT_FALSE(FreeShapeSetControlMode(Doc, 1));
    s->SetAngle(90);
    // Leaving for mode 2 folds the 90 degree angle into the nodes and resets Angle to 0.
    ASSERT_TRUE(FreeShapeSetControlMode(Doc, 2));
    EXPECT_EQ(s->Angle(), 0.0f);
    EXPECT_EQ(s->ControlMode(), 2);
    // Turned a quarter counter-clockwise about the box centre (150, 125).
    EXPECT_EQ(s->BeDT()[0].P0, QPoint(125, 175));
    // (100, 100) lies at (-50, -25) from the centre and maps to (-25, 50), giving (125, 175).
    // (199, 149) lies at (49, 24) and maps to (24, -49), giving (174, 76).
    EXPECT_EQ(s->BeDT()[1].P1, QPoint(174, 76));
    // The turned box spans x 125..174 and y 76..175, so it is 50 wide and 100 high.
    EXPECT_EQ(s->SRect(), QRect(125, 76, 50, 100));
}

TEST_F(FreeShapeDoc, NodeInsertionCursorAndClick) {
    TImgFreeShape* s = DrawPath(Doc, {{40, 100}, {240, 100}}, false);
    // In point-adding mode the cursor at (140, 102), two pixels off the segment, is
    // crFreeShapeAddNodeP. At (140, 130) it is crFreeShapeAddNode.
    FreeShapeSetPointAdding(Doc, true);
    EXPECT_EQ(Doc.GetShapeCursor(0, 0, 140, 102), crFreeShapeAddNodeP);
    EXPECT_EQ(Doc.GetShapeCursor(0, 0, 140, 130), crFreeShapeAddNode);
    // The click puts the new node on the segment at (140, 100), splitting the path into two
    // segments, and point-adding mode ends.
    ASSERT_TRUE(FreeShapeAddNode(Doc, 140, 102));
    EXPECT_EQ(s->BezierCount(), 2);
    EXPECT_EQ(s->BeDT()[0].P1, QPoint(140, 100));
    EXPECT_FALSE(s->PointAdding());
}

// A node drag of a path with a shadow recomposes only around the path,
// and the result equals a whole recomposition.
TEST_F(FreeShapeDoc, NodeDragRedrawsPartiallyAndMatchesWhole) {
    // The blue triangle spans x 200..300 and y 30..80. The dirty-rect check below uses a rectangle
    // inside it.
    DrawPath(Doc, {{200, 30}, {300, 30}, {300, 80}}, true, clBlue); // far away, untouched
    TImgFreeShape* s = DrawPath(Doc, {{40, 40}, {120, 40}, {120, 120}, {40, 120}}, true);
    s->SetShadowMode(0);
    s->SetShadowDistance(6);
    s->SetShadowBlurSize(2);
    s->SetShadowOpacity(180);
    s->SetChanged2(true);
    Doc.Draw();
    P.Repaint();
    // P.View maps the picture node (120, 120) to view coordinates through the fixture's offset.
    const QPoint node = P.View(QPoint(120, 120));
    ASSERT_TRUE(P.DownAtView(node));
    ASSERT_EQ(Doc.FCurrentShape, s);
    // The press on the bottom-right node must pick it, and the shape reports it as control index
    // 4.
    ASSERT_EQ(s->CurrentCtrIndex(), 4);
    for (int i = 1; i <= 5; ++i) {
        const int changes = View.BitmapChanges();
        // Each step moves the node a further (12, 9). Exactly one bitmap change per move shows
        // that a single redraw happened.
        P.MoveTo(QPoint(120 + 12 * i, 120 + 9 * i));
        ASSERT_EQ(View.BitmapChanges(), changes + 1);
        const QRect dirty = View.LastDirty();
        // The rectangle (230, 40, 60, 30) lies inside the far triangle and must stay outside the
        // dirty rect.
        EXPECT_FALSE(dirty.intersects(QRect(230, 40, 60, 30))) << i;
        const TBitmap32 partial = Copy(View.Bitmap());
        Doc.Draw();
        // A full Draw after each partial redraw must give the same pixels, so the partial redraw
        // missed nothing, the shadow included.
        EXPECT_EQ(FirstDifference(partial, View.Bitmap()), QPoint(-1, -1)) << "step " << i;
    }
    P.Up();
    // After five steps the node is at (120 + 60, 120 + 45) = (180, 165), which is the third
    // segment's start, and the box bottom follows it.
    EXPECT_EQ(s->BeDT()[2].P0, QPoint(180, 165));
    EXPECT_EQ(s->SRect().bottom(), 165);
}

TEST(FreeShapeUndo, NodeEditsUndoAndRedo) {
    TUndoDoc d(200, 150);
    ASSERT_TRUE(d.Doc.CreateShape(shFreeShape));
    auto* s = CurrentFreeShape(d.Doc);
    s->SetGradientEdgingWidth(15); // the default rows' value
    for (QPoint p : {QPoint(10, 10), QPoint(100, 10), QPoint(100, 90)}) s->AddNewPoint(p.x(), p.y());
    d.Doc.CreateShapeOver(false);
    // SaveUndo after creation records the drawn, open path as the state that Undo returns to.
    d.Doc.SaveUndo();
    const TShown drawn = d.Shown();
    s = CurrentFreeShape(d.Doc);
    ASSERT_NE(s, nullptr);
    s->SetSelectPointIndex(2);
    // With node 2, the last one, selected, closing the path joins it to the first node.
    FreeShapeCloseShape(d.Doc);
    d.Doc.SaveUndo();
    const TShown closed = d.Shown();
    EXPECT_NE(closed, drawn);
    d.Doc.Undo();
    EXPECT_EQ(d.Shown(), drawn);
    // The shape is fetched again after Undo rather than reusing s.
    auto* back = dynamic_cast<TImgFreeShape*>(d.Doc.ShapeAt(0));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->Closed());
    EXPECT_EQ(back->BezierCount(), 2);
    d.Doc.Redo();
    EXPECT_EQ(d.Shown(), closed);
    back = dynamic_cast<TImgFreeShape*>(d.Doc.ShapeAt(0));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->Closed());
}

TEST(FreeShapeProject, RoundTripsThroughTheProjectFile) {
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("p.png"));
    // A 120 x 90 PNG serves as the source picture whose project is saved and reopened.
    WriteImageFile(TBitmap32(120, 90, 0xFF204060u), src, ifPng, 0);
    QString rows;
    TBitmap32 composed;
    {
        TOpened o(src);
        TImgFreeShape* s = DrawPath(*o.Doc, {{10, 10}, {100, 20}, {60, 80}}, true);
        ASSERT_NE(s, nullptr);
        s->SetSelectPointIndex(2);
        o.Doc->Draw();
        o.Doc->Save();
        // The row text and the composed bitmap are kept to compare against the reopened document.
        rows = o.Doc->DT()->ToString();
        composed = Copy(*o.Doc->FBitmap);
    }
    TOpened r(src);
    ASSERT_EQ(r.Doc->ShapeRowCount(), 1);
    auto* s = dynamic_cast<TImgFreeShape*>(r.Doc->ShapeAt(0));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->Closed());
    EXPECT_EQ(s->BezierCount(), 3);
    // The reopened table must serialize to the same text, and its composition must match pixel for
    // pixel.
    EXPECT_EQ(r.Doc->DT()->ToString(), rows);
    EXPECT_EQ(FirstDifference(*r.Doc->FBitmap, composed), QPoint(-1, -1));
}

// Rows of a damaged project: the path loads bounded, paints and can be deleted.
TEST(FreeShapeProject, DamagedRowsLoadPaintAndDelete) {
    // Each string replaces the points cell of an otherwise valid free-shape row.
    const QString bad[] = {
        QStringLiteral("#2<5#1<1<2<2<3<3<4<4"),
        QStringLiteral("#2<-1#"),
        QStringLiteral("#2<-1#0<0<0<0<2000000000<2000000000<9<9"),
        QStringLiteral("#x#y"),
        QStringLiteral("#2<-1#0<0<5<5<10<10<20<20>100<100<90<90<80<80<50<150"),
    };
    for (const QString& pts : bad) {
        TUndoDoc d(160, 120);
        // Add builds a normal free shape whose row then serves as the template.
        d.Add(shFreeShape, QRect(0, 0, 50, 50));
        d.Doc.ShapesToRows();
        TRow* row = d.Doc.DT()->Items(0);
        row->Items(ObjCell::FreeShapePoints)->SetText(pts);
        // The row text carries the damaged cell. The table is cleared so that CreateShapeAuto
        // builds the only shape.
        const QString text = row->ToString();
        d.Doc.DT()->Clear();
        // A shape must be created and drawn from each string. Selecting all and deleting must then
        // leave no row.
        ASSERT_TRUE(d.Doc.CreateShapeAuto(text, nullptr, 0, 0)) << pts.toStdString();
        d.Doc.Draw();
        ASSERT_EQ(d.Doc.ShapeRowCount(), 1);
        d.Doc.SelectShape(selAll, -1);
        d.Doc.DeleteShapes(nullptr);
        EXPECT_EQ(d.Doc.ShapeRowCount(), 0) << pts.toStdString();
    }
}

} // namespace
