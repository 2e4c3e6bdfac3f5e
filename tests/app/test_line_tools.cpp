// The line tools in the editor window under Qt's offscreen platform: the
// arrow tool draws an arrow by a drag on the view, the line tool a line,
// the pencil-stroke tool records a polyline; the arrow and pencil panels
// follow the tool and change the objects and the options.

#include "EditorWindowTest.h"

#include "app/EditorCommands.h"
#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/ImageViewWidget.h"
#include "app/LineToolPanels.h"
#include "app/ToolController.h"
#include "app/ViewController.h"
#include "document/ImageDraw.h"
#include "document/ObjectRows.h"
#include "gfx/ImageFiles.h"
#include "objects/ImageLine.h"
#include "objects/ImageLines.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace varnoti;

namespace {

// Fixture that opens a 400 by 300 white picture in the editor window before each test.
class LineToolsTest : public TEditorWindowTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenEditor(400, 300, 0xFFFFFFFFu)); }
    // Looks a child widget up by its object name; null when there is none.
    QWidget* Widget(const char* Name) { return W->findChild<QWidget*>(QString::fromLatin1(Name)); }
    // Presses at the first point, moves through the others in order and releases at the last, each
    // picture point passed through At. Running events afterwards lets the view's updates land
    // before the checks.
    void Stroke(const std::vector<QPoint>& Picture) {
        QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, At(Picture[0].x(), Picture[0].y()));
        for (size_t i = 1; i < Picture.size(); ++i) QTest::mouseMove(View(), At(Picture[i].x(), Picture[i].y()));
        const QPoint last = Picture.back();
        QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, At(last.x(), last.y()));
        QApplication::processEvents();
    }
};

// The shifts read the red, green and blue bytes of a 0xAARRGGBB value. The bounds, red above 200
// and green and blue below 80, also accept blended edge pixels of a red stroke.
bool Reddish(TColor32 C) { return ((C >> 16) & 0xFF) > 200 && ((C >> 8) & 0xFF) < 80 && (C & 0xFF) < 80; }

} // namespace

TEST_F(LineToolsTest, ArrowToolDrawsAnArrowByDragging) {
    Button("sbShape2")->click();
    EXPECT_EQ(W->Tools()->Tool(), shArrow);
    EXPECT_TRUE(Widget("pnlPropArrow")->isVisible());
    EXPECT_FALSE(Widget("pnlPropPencil")->isVisible());
    // The middle point is only a mouse move; the arrow keeps the press and release points as its
    // ends.
    Stroke({{60, 80}, {140, 120}, {260, 180}});
    ASSERT_EQ(Doc()->ShapeRowCount(), 1);
    auto* a = dynamic_cast<TImgLine*>(Doc()->ShapeAt(0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->ShapeType(), shArrow);
    EXPECT_EQ(a->Point(0), QPoint(60, 80));
    EXPECT_EQ(a->Point(3), QPoint(260, 180));
    EXPECT_TRUE(a->Selected());
    // The default row: red, 2 pixels, a triangle head at the end.
    EXPECT_TRUE(Reddish(Doc()->FBitmap->Pixel(160, 130)));
    EXPECT_TRUE(Reddish(Doc()->FBitmap->Pixel(255, 177)));
    // (160, 150) lies 20 pixels below the line, and (50, 70) lies before its start, so both stay
    // white.
    EXPECT_EQ(Doc()->FBitmap->Pixel(160, 150), 0xFFFFFFFFu);
    EXPECT_EQ(Doc()->FBitmap->Pixel(50, 70), 0xFFFFFFFFu);
    // The drag left an undo step.
    Button("sbUndo")->click();
    EXPECT_EQ(Doc()->ShapeRowCount(), 0);
    Button("sbRedo")->click();
    ASSERT_EQ(Doc()->ShapeRowCount(), 1);
}

TEST_F(LineToolsTest, ArrowTypeButtonsChangeTheArrowAndTheDefaults) {
    Button("sbShape2")->click();
    Stroke({{60, 80}, {260, 180}});
    ASSERT_EQ(Doc()->ShapeRowCount(), 1);
    auto* a = static_cast<TImgLine*>(Doc()->ShapeAt(0));
    ASSERT_TRUE(a->Selected());
    // The undo index is taken first, so the type change is shown to add exactly one step.
    const int undo = Doc()->UndoIndex();
    Button("sbArrow2")->click();
    EXPECT_EQ(a->ArrowType(), 2);
    // The button changes the selected arrow and also the arrow's default row in FPropDT, which the
    // next arrow reads.
    EXPECT_EQ(RowInt(*Doc()->FPropDT->Items(shArrow), ObjCell::LineArrowType), 2);
    EXPECT_EQ(Doc()->UndoIndex(), undo + 1);
    // The next arrow starts with it.
    Doc()->SelectShape(selNone, -1);
    Stroke({{60, 250}, {300, 250}});
    ASSERT_EQ(Doc()->ShapeRowCount(), 2);
    EXPECT_EQ(static_cast<TImgLine*>(Doc()->ShapeAt(1))->ArrowType(), 2);
}

TEST_F(LineToolsTest, LineToolDrawsALineAndAClickDrawsNothing) {
    Button("sbShape5")->click();
    EXPECT_EQ(W->Tools()->Tool(), shLine);
    // A drag of one pixel each way makes no shape.
    Stroke({{100, 100}, {101, 101}});
    EXPECT_EQ(Doc()->ShapeRowCount(), 0);
    Stroke({{100, 100}, {200, 160}});
    ASSERT_EQ(Doc()->ShapeRowCount(), 1);
    auto* l = dynamic_cast<TImgLine*>(Doc()->ShapeAt(0));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->ShapeType(), shLine);
    // The rect's right and bottom sides lie one past the end point (200, 160).
    EXPECT_EQ(l->SRect(), RectOfSides(100, 100, 201, 161));
}

TEST_F(LineToolsTest, PencilStrokeToolRecordsAPolyline) {
    Button("sbShape4")->click();
    EXPECT_EQ(W->Tools()->Tool(), shLines);
    // Choosing the pencil-stroke tool shows the pencil panel.
    EXPECT_TRUE(Widget("pnlPropPencil")->isVisible());
    auto* editable = W->findChild<QCheckBox*>(QStringLiteral("chkPencilEditable"));
    auto* smooth = W->findChild<QCheckBox*>(QStringLiteral("chkPencilDebounce"));
    ASSERT_NE(editable, nullptr);
    ASSERT_NE(smooth, nullptr);
    // Both options start checked from the first-run configuration.
    EXPECT_TRUE(editable->isChecked()); // first-run configuration
    EXPECT_TRUE(smooth->isChecked());
    std::vector<QPoint> pts;
    // 41 points step 5 to the right from x 50 to 250, and y goes up 4 at a time in a zigzag that
    // restarts every 10 points. The last point is i = 40, where 40 % 10 = 0, so it lies at (250,
    // 100).
    for (int i = 0; i <= 40; ++i) pts.emplace_back(50 + i * 5, 100 + (i % 10) * 4);
    Stroke(pts);
    ASSERT_EQ(Doc()->ShapeRowCount(), 1);
    auto* s = dynamic_cast<TImgLines*>(Doc()->ShapeAt(0));
    ASSERT_NE(s, nullptr);
    // Smoothing may drop points, so only bounds are checked; both end points are kept.
    EXPECT_GE(s->PointsCount(), 3);
    EXPECT_LE(s->PointsCount(), 41);
    EXPECT_EQ(s->Point(0), QPoint(50, 100));
    EXPECT_EQ(s->Point(s->PointsCount() - 1), QPoint(250, 100));
    EXPECT_TRUE(s->Debounce());
    EXPECT_FALSE(s->Selected());
    EXPECT_FALSE(s->Fixed());
    EXPECT_TRUE(Reddish(Doc()->FBitmap->Pixel(50, 100)));
    // Not editable: every stroke becomes fixed, and the option is kept.
    editable->setChecked(false);
    EXPECT_TRUE(s->Fixed());
    EXPECT_FALSE(ConfigPencilEditable());
    EXPECT_FALSE(Doc()->FPencilEditable);
    smooth->setChecked(false);
    EXPECT_FALSE(Doc()->FPencilDebounce);
    EXPECT_FALSE(ConfigPencilDebounce());
    // With smoothing off, a four-point stroke keeps all four points.
    Stroke({{50, 200}, {60, 201}, {70, 203}, {80, 206}});
    ASSERT_EQ(Doc()->ShapeRowCount(), 2);
    auto* t = static_cast<TImgLines*>(Doc()->ShapeAt(1));
    EXPECT_EQ(t->PointsCount(), 4);
    EXPECT_TRUE(t->Fixed());
    EXPECT_FALSE(t->Debounce());
}
