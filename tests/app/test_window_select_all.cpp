// Ctrl+A in the editor window under Qt's offscreen platform: every object
// is selected and shows its handles, whatever tool is current and wherever
// the keyboard focus is in the window; afterwards the selection can be
// seen and moved.

#include "EditorWindowTest.h"

#include "app/ImageEditorForm.h"
#include "app/ImageViewWidget.h"
#include "app/ToolController.h"
#include "document/ImageDraw.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

class SelectAllTest : public TEditorWindowTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenEditor(400, 300, 0xFFFFFFFFu)); }
    void DrawRectangle(QPoint From, QPoint To) {
        QTest::mouseClick(Button("sbShape3"), Qt::LeftButton);
        Drag(At(From.x(), From.y()), At(To.x(), To.y()));
        QApplication::processEvents();
    }
    // View pixels around P (picture point) that differ between two grabs.
    int ChangedAround(const QImage& A, const QImage& B, QPoint P) {
        const QPoint v = At(P.x(), P.y());
        int n = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) n += A.pixel(v + QPoint(dx, dy)) != B.pixel(v + QPoint(dx, dy));
        return n;
    }
};

TEST_F(SelectAllTest, HandlesShowWithEveryToolAndFocus) {
    const QPoint corners[] = {QPoint(40, 40), QPoint(120, 100), QPoint(200, 150), QPoint(300, 250)};
    DrawRectangle(corners[0], corners[1]);
    DrawRectangle(corners[2], corners[3]);
    ASSERT_EQ(Doc()->ShapeRowCount(), 2);
    const struct {
        const char* Tool;
        bool FocusOnView; // else the tool button keeps the focus
    } cases[] = {{"sbShape3", true},      {"sbToolHand", true},  {"sbToolFill", true},  {"sbToolPencil", true},
                 {"sbToolEraser", false}, {"sbToolBrush", true}, {"sbShape13", false}, {"sbToolCloneStamp", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Tool);
        QToolButton* b = Button(c.Tool);
        ASSERT_NE(b, nullptr);
        b->click();
        b->setFocus();
        Doc()->SelectShape(selNone, -1);
        Doc()->Draw();
        QApplication::processEvents();
        ASSERT_EQ(Doc()->ObjectSelectedCount(), 0);
        // The pointer rests away from the objects (a brush outline is not a handle).
        QTest::mouseMove(View(), At(380, 20));
        QApplication::processEvents();
        const QImage before = View()->grab().toImage();
        QWidget* target = c.FocusOnView ? static_cast<QWidget*>(View()) : static_cast<QWidget*>(b);
        if (c.FocusOnView) View()->setFocus();
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QApplication::processEvents();
        ASSERT_EQ(Doc()->ObjectSelectedCount(), 2);
        const QImage after = View()->grab().toImage();
        for (const QPoint corner : corners) EXPECT_GT(ChangedAround(before, after, corner), 10) << corner.x();
    }
}

// What Ctrl+A selected can be dragged at once, even when a pixel brush was
// the tool: the press moves both objects instead of painting.
TEST_F(SelectAllTest, SelectedObjectsMoveTogetherAfterwards) {
    DrawRectangle(QPoint(40, 40), QPoint(120, 100));
    DrawRectangle(QPoint(200, 150), QPoint(300, 250));
    const TBitmap32 background = Doc()->FSrcBmp;
    Button("sbToolPencil")->click();
    Doc()->SelectShape(selNone, -1);
    Doc()->Draw();
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_A, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(Doc()->ObjectSelectedCount(), 2);
    // Grab the first rectangle's top edge between its handles (it has no
    // fill) and drag by (10, 20).
    Drag(At(60, 40), At(70, 60));
    QApplication::processEvents();
    EXPECT_EQ(Doc()->ShapeAt(0)->SRect().topLeft(), QPoint(50, 60));
    EXPECT_EQ(Doc()->ShapeAt(1)->SRect().topLeft(), QPoint(210, 170));
    EXPECT_EQ(Doc()->FSrcBmp, background); // nothing painted
}

} // namespace
