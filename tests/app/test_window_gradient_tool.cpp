// The gradient tool in the window under Qt's offscreen platform: a drag
// fills the picture with the chosen gradient in the chosen shape as one
// undo step, a click without a drag changes nothing, and the panel's
// choices (gradient, shape, opacity, the editor's OK) are kept in
// "Gradient.db".

#include "EditorWindowTest.h"

#include "app/GradientEditorForm.h"
#include "app/GradientToolPanel.h"
#include "app/ToolController.h"
#include "effects/GradientPaint.h"
#include "gfx/Blend.h"

#include <QFrame>
#include <QScrollArea>
#include <QSlider>

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

// Every test opens a 400 by 300 white picture, switches to the gradient tool with the sbSelection6
// button and keeps the window's TGradientToolPanel in Panel. The helpers act as a user would:
// ChooseFromList picks a thumbnail from the pop-up list, and DragPicture drags between picture
// points through At. Results are read twice, from the picture's own bitmap (FSrcBmp) and from the
// displayed bitmap (FBitmap), so a missing redraw also fails. The tests also check undo counts,
// and reload the catalogue from its file once the window is destroyed.
constexpr TColor32 kWhite = 0xFFFFFFFFu;
constexpr TColor32 kBlack = 0xFF000000u;

class GradientToolTest : public TEditorWindowTest {
protected:
    // The assertions stop the test at once if the tool or panel is missing, so the tests can use
    // Panel without a null check.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenEditor(400, 300, kWhite));
        QTest::mouseClick(Button("sbSelection6"), Qt::LeftButton);
        ASSERT_EQ(W->Tools()->Tool(), shGradientFill);
        Panel = W->findChild<TGradientToolPanel*>();
        ASSERT_NE(Panel, nullptr);
    }
    void ChooseFromList(int Row) {
        QTest::mouseClick(Button("sbGradientList"), Qt::LeftButton);
        QApplication::processEvents();
        auto* list = W->findChild<QScrollArea*>(QStringLiteral("sbxGradientList"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->isVisible());
        QWidget* thumbs = list->widget();
        ASSERT_NE(thumbs, nullptr);
        // A positive column count keeps the division on the next line defined; with 3 columns the
        // list is (12 + 2) / 3 = 4 rows, so 4 * 32 + 1 = 129 pixels high.
        const int columns = Panel->GradientListColumns();
        ASSERT_GT(columns, 0);
        // Twelve thumbnails in rows of the list's columns.
        ASSERT_EQ(thumbs->height(), (12 + columns - 1) / columns * 32 + 1);
        const QRect r = Panel->GradientThumbRect(Row);
        // Scrolls the chosen thumbnail into the list's visible part before clicking its centre.
        list->ensureVisible(r.center().x(), r.center().y());
        QTest::mouseClick(thumbs, Qt::LeftButton, Qt::NoModifier, r.center());
        QApplication::processEvents();
        // Choosing a thumbnail must also close the list.
        EXPECT_FALSE(list->isVisible());
    }
    void DragPicture(QPoint From, QPoint To) {
        Drag(At(From.x(), From.y()), At(To.x(), To.y()));
        // Lets the queued events run so the fill and redraw are done before the pixels are read.
        QApplication::processEvents();
    }
    TColor32 Src(int X, int Y) { return Doc()->FSrcBmp.Pixel(X, Y); }
    TColor32 Shown(int X, int Y) { return Doc()->FBitmap->Pixel(X, Y); }

    TGradientToolPanel* Panel = nullptr;
};

// Row 2 runs from black to white.
TEST_F(GradientToolTest, DragFillsWithTheChosenGradientAsOneUndoStep) {
    EXPECT_TRUE(W->findChild<QWidget*>(QStringLiteral("pnlPropGradient"))->isVisible());
    ASSERT_NO_FATAL_FAILURE(ChooseFromList(2)); // black to white
    EXPECT_EQ(Panel->Catalogue().ChosenIndex(), 2);
    EXPECT_EQ(Panel->FGradientIndex, 2);
    const int states = Doc()->UndoCount();

    // A horizontal drag from x 100 to 300 makes a linear ramp: black left of 100, white right of
    // 300, and grey 0x80 halfway at x 200, whatever the row.
    DragPicture({100, 150}, {300, 150});
    EXPECT_EQ(Src(50, 10), kBlack);
    EXPECT_EQ(Src(100, 290), kBlack);
    EXPECT_EQ(Src(200, 10), 0xFF808080u);
    EXPECT_EQ(Src(300, 0), kWhite);
    EXPECT_EQ(Src(399, 299), kWhite);
    EXPECT_EQ(Shown(50, 150), kBlack);
    EXPECT_EQ(Shown(200, 299), 0xFF808080u);
    EXPECT_EQ(Doc()->UndoCount(), states + 1);
    // The drag's line is gone from the control layer's state.
    EXPECT_EQ(Doc()->FGradientStartX, NoPosition);

    // Undo brings back the white picture in both bitmaps.
    W->Commands()->Undo();
    QApplication::processEvents();
    EXPECT_EQ(Src(50, 10), kWhite);
    EXPECT_EQ(Shown(50, 150), kWhite);
}

// A press and release at one point draws no gradient, adds no undo step and leaves the picture
// unchanged.
TEST_F(GradientToolTest, AClickWithoutADragChangesNothing) {
    const int states = Doc()->UndoCount();
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, At(120, 80));
    QApplication::processEvents();
    EXPECT_EQ(Src(120, 80), kWhite);
    EXPECT_EQ(Src(0, 0), kWhite);
    EXPECT_EQ(Doc()->UndoCount(), states);
    EXPECT_FALSE(Doc()->Changed());
}

TEST_F(GradientToolTest, ShapeButtonsAndToolColoursAndOpacity) {
    // The first gradient goes from the tool's foreground to its background
    // colour (red and yellow at first).
    QTest::mouseClick(Button("sbGradientMode1"), Qt::LeftButton);
    EXPECT_EQ(Panel->Catalogue().Mode(), GradientRadial);
    EXPECT_TRUE(Button("sbGradientMode1")->isChecked());
    EXPECT_FALSE(Button("sbGradientMode0")->isChecked());
    EXPECT_FALSE(Button("sbGradientMode2")->isVisible());
    // Radial from (200, 150) with radius 50: red at the centre, yellow at distance 50 and beyond,
    // and orange 0xFF8000 at distance 25.
    DragPicture({200, 150}, {250, 150});
    EXPECT_EQ(Src(200, 150), 0xFFFF0000u);
    EXPECT_EQ(Src(200, 100), 0xFFFFFF00u);
    EXPECT_EQ(Src(0, 0), 0xFFFFFF00u);
    EXPECT_EQ(Src(225, 150), 0xFFFF8000u);

    // Half opacity: the gradient blends over the picture.
    auto* opacity = W->findChild<QSlider*>(QStringLiteral("sliderOpacity"));
    ASSERT_NE(opacity, nullptr);
    ASSERT_TRUE(opacity->isVisible());
    opacity->setValue(128);
    // With both colours black the gradient is plain black, whatever the shape, so only the opacity
    // decides the result.
    SetGradientForeColor(0x000000);
    SetGradientBackColor(0x000000);
    QTest::mouseClick(Button("sbGradientMode4"), Qt::LeftButton);
    EXPECT_EQ(Panel->Catalogue().Mode(), GradientDiamond);
    const TColor32 before = Src(10, 10);
    DragPicture({200, 150}, {210, 150});
    // Opacity 128 paints black with alpha 0x80, merged over the earlier pixel.
    EXPECT_EQ(Src(10, 10), MergeReg(0x80000000u, before));
}

TEST_F(GradientToolTest, ChoicesAreKeptInTheGradientFile) {
    ASSERT_NO_FATAL_FAILURE(ChooseFromList(7));
    QTest::mouseClick(Button("sbGradientMode3"), Qt::LeftButton);
    const QString file = DataDir + TGradientCatalogue::FileName;
    W.reset(); // closing the window writes the file
    // A fresh catalogue reads the file; an empty problem list means it loaded without errors.
    TGradientCatalogue c;
    c.Load(file);
    EXPECT_TRUE(c.Problems().isEmpty());
    EXPECT_EQ(c.ChosenIndex(), 7);
    EXPECT_EQ(c.Mode(), GradientReflected);
}

TEST_F(GradientToolTest, EditorOkTakesItsChoiceAndCancelDropsIt) {
    // EditorShown runs while the dialog is open. Cancelling drops both the new gradient and the
    // choice, so the count stays 12 and choice 0.
    Panel->EditorShown = [](TfrmGradientEditor& Dlg) {
        Dlg.ChooseGradient(9);
        Dlg.NewGradient();
        Dlg.reject();
    };
    QTest::mouseClick(Button("sbGradientEdit"), Qt::LeftButton);
    EXPECT_EQ(Panel->Catalogue().Count(), 12);
    EXPECT_EQ(Panel->Catalogue().ChosenIndex(), 0);

    // Accepting makes gradient 9 the choice under its new name, which also becomes the button's
    // tool tip.
    Panel->EditorShown = [](TfrmGradientEditor& Dlg) {
        Dlg.ChooseGradient(9);
        Dlg.SetGradientName(QStringLiteral("Rainbow"));
        Dlg.accept();
    };
    QTest::mouseClick(Button("imgGradient"), Qt::LeftButton);
    EXPECT_EQ(Panel->Catalogue().ChosenIndex(), 9);
    EXPECT_EQ(Panel->FGradientIndex, 9);
    EXPECT_EQ(Panel->Catalogue().Name(9, CurrentLanguage), QStringLiteral("Rainbow"));
    EXPECT_EQ(Button("imgGradient")->toolTip(), QStringLiteral("Rainbow"));
    // The tool paints with it: the spectrum starts red.
    DragPicture({100, 20}, {300, 20});
    // The point (10, 200) lies left of where the drag starts, so it takes the gradient's first
    // colour.
    EXPECT_EQ(Src(10, 200), 0xFFFF0000u);
}

} // namespace
