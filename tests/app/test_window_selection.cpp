// The selection tools in the editor window under Qt's offscreen platform:
// a rectangle drawn with the pointer, inverted and deleted; pixels lifted
// and moved with the move style; a polygon lasso closed with Enter; the
// ants ticking over their own rectangle only.

#include "EditorWindowTest.h"

#include "app/SelectionCommands.h"
#include "app/ToolController.h"
#include "objects/ImageSelection.h"

#include <QMenu>

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

// Opaque background colour of every picture. Deleting or lifting pixels leaves alpha 0, which the
// tests read from the top byte with >> 24.
constexpr TColor32 kFill = 0xFF3060C0u;

// Opens a 120 × 90 picture filled with kFill. The extra QSize goes to OpenEditor with it.
class SelectionWindow : public TEditorWindowTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenEditor(120, 90, kFill, QSize(1000, 700))); }
    // Focus goes to the view before the key is sent, so the key is handled by the view and not by
    // the last button clicked.
    void Key(int K, Qt::KeyboardModifiers M = Qt::NoModifier) {
        View()->setFocus();
        QTest::keyClick(View(), static_cast<Qt::Key>(K), M);
        QApplication::processEvents();
    }
    // Null while no selection exists, so each test asserts it before reading from it.
    TImgSelection* Sel() { return Doc()->Selection(); }
};

// The drag end is exclusive: (20, 10) to (60, 40) gives a 40 × 30 rectangle. An empty XOR with the
// expected region means the two regions are equal.
TEST_F(SelectionWindow, RectangleThenInvertThenDeleteClearsAllButTheRectangle) {
    QTest::mouseClick(Button("sbSelection0"), Qt::LeftButton);
    ASSERT_EQ(W->Tools()->Tool(), shSelection);
    Drag(At(20, 10), At(60, 40));
    ASSERT_TRUE(Sel());
    EXPECT_TRUE(Sel()->Region().Xored(TRegion(QRect(20, 10, 40, 30))).IsEmpty());
    Key(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(Sel());
    // Invert leaves 10800 - 1200 = 9600 pixels, the whole picture less the rectangle.
    EXPECT_EQ(Sel()->Region().Area(), 120 * 90 - 40 * 30);
    Key(Qt::Key_Delete);
    const TBitmap32& b = Doc()->FSrcBmp;
    EXPECT_EQ(b.Pixel(20, 10), kFill);
    EXPECT_EQ(b.Pixel(59, 39), kFill);
    // Pixels just outside the kept rectangle on the left and on the right are cleared.
    EXPECT_EQ(b.Pixel(19, 10) >> 24, 0u);
    EXPECT_EQ(b.Pixel(60, 39) >> 24, 0u);
    EXPECT_EQ(b.Pixel(0, 0) >> 24, 0u);
    // One undo step brings the pixels back.
    W->Commands()->Undo();
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(0, 0), kFill);
}

// The first drag moves only the outline by (10, 0), so x 10..29 becomes 20..39, which is exactly
// over the red block. The move style then lifts those pixels and drags them by (50, 30).
TEST_F(SelectionWindow, MoveStyleLiftsAndEscapeDropsThePixels) {
    constexpr TColor32 kRed = 0xFFFF0000u;
    Doc()->FSrcBmp.FillRect(20, 10, 40, 30, kRed);
    Doc()->Draw();
    QTest::mouseClick(Button("sbSelection0"), Qt::LeftButton);
    Drag(At(10, 10), At(30, 30));
    ASSERT_TRUE(Sel());
    // Dragging with the rectangle style moves only the outline.
    Drag(At(15, 15), At(25, 15));
    ASSERT_TRUE(Sel());
    EXPECT_FALSE(Sel()->SelBitmapExists());
    EXPECT_TRUE(Sel()->Region().Xored(TRegion(QRect(20, 10, 20, 20))).IsEmpty());
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(15, 15), kFill);
    QTest::mouseClick(Button("sbSelection7"), Qt::LeftButton);
    Drag(At(25, 15), At(75, 45));
    ASSERT_TRUE(Sel());
    EXPECT_TRUE(Sel()->SelBitmapExists());
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(25, 15) >> 24, 0u);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Doc()->SelectionExists());
    // The red block (20..39, 10..29) travelled by (50, 30).
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(70, 40), kRed);
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(89, 59), kRed);
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(90, 59), kFill);
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(25, 15) >> 24, 0u);
}

// Four clicks place points. Two Deletes remove the last two, leaving (10, 10) and (50, 10). Two
// more clicks and Enter then close a 40 × 40 square.
TEST_F(SelectionWindow, PolygonLassoClosesWithEnterAndDeleteTakesBackAPoint) {
    QTest::mouseClick(Button("sbSelection2_2"), Qt::LeftButton);
    for (const QPoint& p : {QPoint(10, 10), QPoint(50, 10), QPoint(99, 99), QPoint(50, 50)}) {
        QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, At(p.x(), p.y()));
        QApplication::processEvents();
    }
    ASSERT_TRUE(Doc()->FShapeCreating);
    Key(Qt::Key_Delete); // drops (50, 50)
    Key(Qt::Key_Delete); // drops (99, 99)
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, At(50, 50));
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, At(10, 50));
    Key(Qt::Key_Return);
    EXPECT_FALSE(Doc()->FShapeCreating);
    ASSERT_TRUE(Sel());
    EXPECT_TRUE(Sel()->Region().Xored(TRegion(QRect(10, 10, 40, 40))).IsEmpty());
}

TEST_F(SelectionWindow, AntsTickRepaintsOnlyTheirRectangle) {
    QTest::mouseClick(Button("sbSelection0"), Qt::LeftButton);
    Drag(At(20, 20), At(40, 30));
    ASSERT_TRUE(Sel());
    View()->repaint();
    ASSERT_TRUE(Sel()->AntsRunning());
    const QRect ants = Sel()->AntsBounds();
    // The ants rectangle is in view coordinates and ends at the last selected pixel, (39, 29), not
    // one past it.
    EXPECT_EQ(ants, QRect(At(20, 20), At(39, 29)));
    const int before = Sel()->AntIndex();
    // Waits up to 30 seconds for the ant timer to advance the index.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Sel()->AntIndex() != before; }, 30000));
}

// The states are refreshed by aboutToShow, so it is emitted before each check. With no selection,
// invert and save are off. After select all, save turns on and load stays off.
TEST_F(SelectionWindow, EditMenuOffersTheSelectionItemsByTheRules) {
    QMenu* m = W->findChild<QMenu*>(QStringLiteral("pmEdit"));
    ASSERT_TRUE(m);
    auto item = [&](const char* n) { return m->findChild<QAction*>(QString::fromLatin1(n)); };
    ASSERT_TRUE(item("muSelectImageAll") && item("muSelectImageInvert") && item("muSaveSelection"));
    emit m->aboutToShow();
    EXPECT_TRUE(item("muSelectImageAll")->isEnabled());
    EXPECT_FALSE(item("muSelectImageInvert")->isEnabled());
    EXPECT_FALSE(item("muSaveSelection")->isEnabled());
    item("muSelectImageAll")->trigger();
    ASSERT_TRUE(Sel());
    EXPECT_TRUE(Sel()->Region().Xored(TRegion(QRect(0, 0, 120, 90))).IsEmpty());
    emit m->aboutToShow();
    EXPECT_TRUE(item("muSaveSelection")->isEnabled());
    EXPECT_FALSE(item("muLoadSelection")->isEnabled());
}

} // namespace

// Each edge of the triangle is walked in 8 moves with integer interpolation. (20, 20) lies inside
// it. (80, 60) lies beyond the edge from (90, 10) to (10, 70), since 70 / 80 + 50 / 60 > 1.
TEST_F(SelectionWindow, FreehandLassoDrawnWithThePointerSelectsItsInside) {
    QTest::mouseClick(Button("sbSelection3_2"), Qt::LeftButton);
    ASSERT_EQ(W->Tools()->Tool(), shSelection);
    ASSERT_EQ(W->Tools()->StyleId(), selStyleLasso);
    // A triangle (10, 10) -> (90, 10) -> (10, 70), in steps, back to the start.
    const std::vector<QPoint> corners = {{10, 10}, {90, 10}, {10, 70}, {10, 10}};
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, At(10, 10));
    for (size_t i = 1; i < corners.size(); ++i)
        for (int s = 1; s <= 8; ++s)
            QTest::mouseMove(View(), At(corners[i - 1].x() + (corners[i].x() - corners[i - 1].x()) * s / 8,
                                        corners[i - 1].y() + (corners[i].y() - corners[i - 1].y()) * s / 8));
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, At(10, 10));
    QApplication::processEvents();
    ASSERT_TRUE(Sel());
    EXPECT_TRUE(Sel()->Region().Contains(20, 20));
    EXPECT_FALSE(Sel()->Region().Contains(80, 60));
}
