// The polygon tool in the editor window under Qt's offscreen platform: the
// shape pop-up chooses the figure, a free polygon is clicked together and
// ended by a double click or Enter, a star is drawn with one drag, and the
// vertex panel inserts and deletes vertices of a selected free polygon.

#include "EditorWindowTest.h"

#include "app/PolygonPanels.h"
#include "app/ToolController.h"
#include "document/ObjectRows.h"
#include "document/PolygonSteps.h"
#include "objects/ImagePolygon.h"

#include <QFrame>

using namespace varnoti;

namespace {

class PolygonToolTest : public TEditorWindowTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenEditor(400, 300, 0xFFFFFFFFu)); }
    QWidget* Widget(const char* Name) { return W->findChild<QWidget*>(QString::fromLatin1(Name)); }
    void ChooseStyle(int Style) {
        Button("sbPolygonStyle")->click();
        QApplication::processEvents();
        auto* popup = W->findChild<QFrame*>(QStringLiteral("pnlPolygonStyles"));
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->isVisible());
        QToolButton* b = Button(QStringLiteral("sbPolygonStyle%1").arg(Style).toLatin1().constData());
        ASSERT_NE(b, nullptr);
        b->click();
        QApplication::processEvents();
        EXPECT_FALSE(popup->isVisible());
    }
    void Click(QPoint P) {
        QTest::mouseMove(View(), At(P.x(), P.y()));
        QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, At(P.x(), P.y()));
        QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, At(P.x(), P.y()));
    }
    // A double click as the window system delivers it: QTest's double click
    // on a widget ends with the double-click event, without the release
    // that follows it on a real display.
    void DoubleClick(QPoint P) {
        QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, At(P.x(), P.y()));
        QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, At(P.x(), P.y()));
        QApplication::processEvents();
    }
    TImgPolygon* Polygon(int I) { return dynamic_cast<TImgPolygon*>(Doc()->ShapeAt(I)); }
};

} // namespace

TEST_F(PolygonToolTest, ShapePopupChoosesTheStyleOfNewAndSelectedPolygons) {
    Button("sbShape10")->click();
    EXPECT_EQ(W->Tools()->Tool(), shPolygon);
    EXPECT_TRUE(Widget("sbPolygonStyle")->isVisible());
    EXPECT_FALSE(Widget("pnlPropPolygon")->isVisible());
    ASSERT_NO_FATAL_FAILURE(ChooseStyle(4));
    EXPECT_EQ(RowInt(*Doc()->FPropDT->Items(shPolygon), ObjCell::StyleId), 4);
    Drag(At(100, 50), At(199, 149));
    ASSERT_EQ(Doc()->ShapeRowCount(), 1);
    TImgPolygon* star = Polygon(0);
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->StyleId(), 4);
    EXPECT_EQ(star->PointsCount(), 10);
    EXPECT_EQ(star->CenterPoint(), QPointF(150, 100));
    EXPECT_TRUE(star->Selected());
    // The selected star becomes a hexagon; one undo step.
    const int undo = Doc()->UndoIndex();
    ASSERT_NO_FATAL_FAILURE(ChooseStyle(3));
    EXPECT_EQ(star->StyleId(), 3);
    EXPECT_EQ(star->PointsCount(), 6);
    EXPECT_EQ(Doc()->UndoIndex(), undo + 1);
    // Other tools do not show the button.
    Button("sbShape3")->click();
    EXPECT_FALSE(Widget("sbPolygonStyle")->isVisible());
}

TEST_F(PolygonToolTest, FreePolygonIsClickedTogetherAndEndedByDoubleClickOrEnter) {
    Button("sbShape10")->click();
    ASSERT_NO_FATAL_FAILURE(ChooseStyle(0));
    Click({50, 50});
    Click({50, 50}); // the same spot again adds nothing
    Click({200, 60});
    QTest::mouseMove(View(), At(150, 200));
    TImgPolygon* p = PolygonBeingClicked(*Doc());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->PointsCount(), 2);
    EXPECT_EQ(p->PointMoved(), QPoint(150, 200)) << "the band follows the pointer between clicks";
    Click({150, 200});
    DoubleClick({150, 200});
    EXPECT_FALSE(Doc()->FShapeCreating);
    ASSERT_EQ(Doc()->ShapeRowCount(), 1);
    TImgPolygon* q = Polygon(0);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->Points(), (std::vector<QPoint>{{50, 50}, {200, 60}, {150, 200}}));
    EXPECT_TRUE(q->Selected());
    EXPECT_TRUE(Widget("pnlPropPolygon")->isVisible()) << "a free polygon shows its vertex panel";
    // The default outline (red) along the first edge.
    const TColor32 c = Doc()->FBitmap->Pixel(125, 55);
    EXPECT_GT((c >> 16) & 0xFF, 200u);
    EXPECT_LT((c >> 8) & 0xFF, 100u);

    // A polyline ended by Enter; a press elsewhere first deselects the polygon.
    ASSERT_NO_FATAL_FAILURE(ChooseStyle(5));
    Click({300, 250});
    EXPECT_EQ(Doc()->ShapeRowCount(), 1) << "the press only deselected the polygon being edited";
    Click({300, 250});
    Click({350, 250});
    Click({350, 280});
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(Doc()->FShapeCreating);
    ASSERT_EQ(Doc()->ShapeRowCount(), 2);
    EXPECT_EQ(Polygon(1)->StyleId(), 5);
    EXPECT_EQ(Polygon(1)->PointsCount(), 3);

    // Two clicks and a double click: too few vertices, nothing is kept.
    Doc()->SelectShape(selNone, -1);
    ASSERT_NO_FATAL_FAILURE(ChooseStyle(0));
    Click({20, 280});
    Click({60, 280});
    DoubleClick({60, 280});
    EXPECT_FALSE(Doc()->FShapeCreating);
    EXPECT_EQ(Doc()->ShapeRowCount(), 2);
}

TEST_F(PolygonToolTest, VertexPanelInsertsAndDeletesVertices) {
    Button("sbShape10")->click();
    ASSERT_NO_FATAL_FAILURE(ChooseStyle(0));
    for (QPoint c : {QPoint(50, 50), QPoint(250, 50), QPoint(250, 200), QPoint(50, 200)}) Click(c);
    DoubleClick({50, 200});
    TImgPolygon* p = Polygon(0);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->PointsCount(), 4);
    ASSERT_TRUE(Widget("pnlPropPolygon")->isVisible());
    // Insertion mode: a press on the top edge inserts a vertex there.
    Button("sbPolygonAddNode")->click();
    EXPECT_TRUE(p->PointAdding());
    Click({150, 51});
    EXPECT_EQ(p->Points(), (std::vector<QPoint>{{50, 50}, {150, 51}, {250, 50}, {250, 200}, {50, 200}}));
    EXPECT_FALSE(p->PointAdding());
    EXPECT_FALSE(Button("sbPolygonAddNode")->isChecked());
    // The new vertex is selected; the delete button removes it.
    EXPECT_EQ(p->PointIndex(), 1);
    ASSERT_TRUE(Button("sbPolygonDeleteNode")->isEnabled());
    Button("sbPolygonDeleteNode")->click();
    EXPECT_EQ(p->PointsCount(), 4);
    EXPECT_FALSE(Button("sbPolygonDeleteNode")->isEnabled());
    // Dragging a vertex handle moves that vertex alone.
    Drag(At(250, 200), At(300, 260));
    EXPECT_EQ(p->Point(2), QPoint(300, 260));
    EXPECT_EQ(p->Point(1), QPoint(250, 50));
}

TEST_F(PolygonToolTest, ChoosingAnotherToolEndsThePolygonBeingClicked) {
    Button("sbShape10")->click();
    ASSERT_NO_FATAL_FAILURE(ChooseStyle(5));
    Click({40, 40});
    Click({140, 40});
    Click({140, 140});
    ASSERT_NE(PolygonBeingClicked(*Doc()), nullptr);
    Button("sbShape3")->click();
    EXPECT_FALSE(Doc()->FShapeCreating);
    ASSERT_EQ(Doc()->ShapeRowCount(), 1);
    EXPECT_EQ(Polygon(0)->PointsCount(), 3);
    // The rectangle tool draws again at once.
    Drag(At(200, 150), At(300, 250));
    EXPECT_EQ(Doc()->ShapeRowCount(), 2);
}
