// The crop tool in the editor window under Qt's offscreen platform: a frame
// dragged with the pointer, Enter crops to it (objects keep their place on
// the picture), Escape drops it, a double click crops; the rotate menu's
// quarter turn and the canvas, turn and flip entries are live.

#include "EditorWindowTest.h"

#include "app/ToolController.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

constexpr TColor32 kFill = 0xFF3060C0u;

class CropWindow : public TEditorWindowTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenEditor(200, 150, kFill, QSize(1000, 700))); }
    void Key(int K) {
        View()->setFocus();
        QTest::keyClick(View(), static_cast<Qt::Key>(K));
        QApplication::processEvents();
    }
    TImgShape* Frame() { return Doc()->CropExists() ? Doc()->ShapeAt(Doc()->ShapeRowCount() - 1) : nullptr; }
    QAction* Action(const char* Name) { return W->findChild<QAction*>(QString::fromLatin1(Name)); }
};

TEST_F(CropWindow, DraggedFrameThenEnterCrops) {
    QTest::mouseClick(Button("sbToolCrop"), Qt::LeftButton);
    ASSERT_EQ(W->Tools()->Tool(), shCrop);
    Drag(At(20, 10), At(120, 90));
    ASSERT_NE(Frame(), nullptr);
    EXPECT_FALSE(Doc()->FShapeCreating);
    const QRect r = Frame()->SRect();
    EXPECT_EQ(r.topLeft(), QPoint(20, 10));
    // The pointer moving away afterwards leaves the frame as it is.
    QTest::mouseMove(View(), At(160, 130));
    EXPECT_EQ(Frame()->SRect(), r);
    // A right click inside it opens the edit pop-up with the crop entries.
    QTest::mouseMove(View(), At(80, 60));
    QTest::mouseClick(View(), Qt::RightButton, Qt::NoModifier, At(80, 60));
    QApplication::processEvents();
    EXPECT_EQ(Frame()->SRect(), r);
    auto* edit = W->findChild<QMenu*>(QStringLiteral("pmEdit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_TRUE(Action("muCropRestrainRatio")->isVisible());
    EXPECT_TRUE(Action("muCrop")->isVisible());
    edit->hide();
    const int states = Doc()->UndoCount();
    Key(Qt::Key_Return);
    EXPECT_FALSE(Doc()->CropExists());
    EXPECT_EQ(Doc()->Width(), r.width());
    EXPECT_EQ(Doc()->Height(), r.height());
    EXPECT_GT(Doc()->UndoCount(), states);
    W->Commands()->Undo();
    EXPECT_EQ(Doc()->Width(), 200);
}

TEST_F(CropWindow, EscapeDropsTheFrameAndADoubleClickCrops) {
    QTest::mouseClick(Button("sbToolCrop"), Qt::LeftButton);
    Drag(At(20, 10), At(120, 90));
    ASSERT_NE(Frame(), nullptr);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Frame(), nullptr);
    EXPECT_EQ(Doc()->Width(), 200);
    Drag(At(30, 30), At(90, 70));
    ASSERT_NE(Frame(), nullptr);
    const QRect r = Frame()->SRect();
    // As the window system delivers it: a click, then the double click.
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, At(60, 50));
    QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, At(60, 50));
    QApplication::processEvents();
    EXPECT_EQ(Frame(), nullptr);
    EXPECT_EQ(Doc()->Width(), r.width());
}

TEST_F(CropWindow, RotateMenuAndCanvasButtonAreLive) {
    for (const char* n : {"sbCanvas", "sbRotate", "sbMore"}) EXPECT_TRUE(Button(n)->isEnabled()) << n;
    for (const char* n : {"muRotateLeft90", "muRotateRight90", "muRotate180", "muRotateCustom", "muFlipHorz", "muFlipVert",
                          "muImageSize", "muImageSkew", "muCrop", "muFlatten", "muFlattenAll"})
        EXPECT_NE(Action(n), nullptr) << n;
    Action("muRotateRight90")->trigger();
    EXPECT_EQ(Doc()->Width(), 150);
    EXPECT_EQ(Doc()->Height(), 200);
    Action("muFlipHorz")->trigger();
    EXPECT_EQ(Doc()->Width(), 150);
    W->Commands()->Undo();
    W->Commands()->Undo();
    EXPECT_EQ(Doc()->Width(), 200);
}

} // namespace
