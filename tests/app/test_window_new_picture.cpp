// A picture that replaces the shown one (New, Open) is edited like the
// first: its selected objects show their handles on the control layer and
// a corner handle resizes.

#include "EditorWindowTest.h"

#include "app/EditorCommands.h"
#include "app/ImageEditorForm.h"
#include "document/ImageDraw.h"
#include "gfx/ImageFiles.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>

using namespace varnoti;

namespace {

class NewPictureTest : public TEditorWindowTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenEditor(400, 300, 0xFF808080u)); }

    // Pixels of the view around picture point P that differ between two grabs.
    int ChangedAround(const QImage& A, const QImage& B, QPoint P) {
        const QPoint v = At(P.x(), P.y());
        int changed = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) changed += A.pixel(v + QPoint(dx, dy)) != B.pixel(v + QPoint(dx, dy));
        return changed;
    }
};

TEST_F(NewPictureTest, HandlesShowAndCornersResizeInEveryReplacingPicture) {
    W->Commands()->AskSaveChanges = [](const QString&) { return TSaveChangesAnswer::Discard; };
    const QString other = Home.Path("other.png");
    ASSERT_TRUE(WriteImageFile(TBitmap32(500, 400, 0xFF204060u), other, ifPng, 0));
    struct TCase {
        const char* Name;
        std::function<void()> Replace;
    };
    const TCase cases[] = {
        {"New", [this] { QTest::mouseClick(Button("sbNew"), Qt::LeftButton); }},
        {"Open", [&] { ASSERT_TRUE(W->Commands()->OpenFileAsking(other)); }},
        {"New again", [this] { QTest::mouseClick(Button("sbNew"), Qt::LeftButton); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TImageDraw* before = Doc();
        c.Replace();
        ASSERT_NE(Doc(), before);
        W->ViewCtl()->SetZoom(100);
        QApplication::processEvents();
        QTest::mouseClick(Button("sbShape3"), Qt::LeftButton);
        Drag(At(50, 40), At(150, 120));
        ASSERT_EQ(Doc()->ShapeRowCount(), 1);
        ASSERT_EQ(Doc()->ObjectSelectedCount(), 1);
        // The handles are on the control layer: the view changes around the
        // corners when the object is deselected.
        const QImage selected = View()->grab().toImage();
        Doc()->SelectShape(selNone, -1);
        Doc()->Draw();
        const QImage deselected = View()->grab().toImage();
        for (const QPoint corner : {QPoint(50, 40), QPoint(150, 120)})
            EXPECT_GT(ChangedAround(selected, deselected, corner), 10) << corner.x();
        // A press on the outline selects again; the bottom-right corner
        // handle then resizes, the top-left corner stays.
        QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, At(50, 80));
        ASSERT_EQ(Doc()->ObjectSelectedCount(), 1);
        QApplication::processEvents();
        Drag(At(150, 120), At(210, 170));
        ASSERT_EQ(Doc()->ShapeRowCount(), 1);
        const QRect r = Doc()->ShapeAt(0)->SRect();
        EXPECT_NEAR(r.left(), 50, 1);
        EXPECT_NEAR(r.top(), 40, 1);
        EXPECT_NEAR(r.right(), 210, 1);
        EXPECT_NEAR(r.bottom(), 170, 1);
    }
}

} // namespace
