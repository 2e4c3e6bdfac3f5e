// The fill tool in the window under Qt's offscreen platform: a click fills
// the region around the point with the fill colour chosen on the colour
// button, as one undo step, with the tolerance of the fill panel; the fill
// colour button offers no "automatic" (no colour) choice for it.

#include "EditorWindowTest.h"

#include "app/EditorCommands.h"
#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/ImageViewWidget.h"
#include "app/ToolController.h"
#include "document/ImageDraw.h"
#include "tables/RowCells.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QColorDialog>
#include <QScreen>
#include <QTimer>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

constexpr TColor32 kWhite = 0xFFFFFFFFu;
constexpr TColor32 kBlack = 0xFF000000u;
constexpr TColor32 kGreen = 0xFF00FF00u; // palette item 11
constexpr TColor32 kPale = 0xFFF0F0F0u;  // white less 15 on every channel

class FillToolTest : public TEditorWindowTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenEditor(400, 300, kWhite)); }

    // A black frame around (100, 80)-(200, 160) and a pale square inside it
    // at (120, 100)-(139, 119), painted into the background.
    void PaintPicture() {
        TBitmap32& b = Doc()->FSrcBmp;
        for (int x = 100; x <= 200; ++x) b.SetPixel(x, 80, kBlack), b.SetPixel(x, 160, kBlack);
        for (int y = 80; y <= 160; ++y) b.SetPixel(100, y, kBlack), b.SetPixel(200, y, kBlack);
        for (int y = 100; y < 120; ++y)
            for (int x = 120; x < 140; ++x) b.SetPixel(x, y, kPale);
        Doc()->FSrcBmpChanged = true;
        Doc()->SetChanged(true);
        Doc()->SaveUndo();
        Doc()->Draw();
    }
    void ChooseFillColor(int Item) {
        auto* swatch = W->findChild<QToolButton*>(QStringLiteral("cbFillColorItem%1").arg(Item));
        ASSERT_NE(swatch, nullptr);
        swatch->click();
    }
    QAction* NoColorItem() { return W->findChild<QAction*>(QStringLiteral("cbFillColorNone")); }
    void Click(int X, int Y) {
        QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, At(X, Y));
        QApplication::processEvents();
    }
    TColor32 Shown(int X, int Y) { return Doc()->FBitmap->Pixel(X, Y); }
};

TEST_F(FillToolTest, ClickFillsTheRegionWithTheChosenColourAsOneUndoStep) {
    PaintPicture();
    QTest::mouseClick(Button("sbToolFill"), Qt::LeftButton);
    ASSERT_EQ(W->Tools()->Tool(), shFill);
    ASSERT_NO_FATAL_FAILURE(ChooseFillColor(11));
    auto* tolerance = W->findChild<QSpinBox*>(QStringLiteral("editFillTolerance"));
    ASSERT_NE(tolerance, nullptr);
    EXPECT_TRUE(tolerance->isVisible());
    tolerance->setValue(0);
    const int states = Doc()->UndoCount();

    Click(150, 150);
    // Inside the frame, the pale square excluded at tolerance 0; the frame
    // and the outside keep their colours, in the picture and on the screen.
    for (const QPoint p : {QPoint(101, 81), QPoint(150, 150), QPoint(199, 159), QPoint(119, 110)})
        EXPECT_EQ(Doc()->FSrcBmp.Pixel(p.x(), p.y()), kGreen) << p.x() << "," << p.y();
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(130, 110), kPale);
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(100, 120), kBlack);
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(99, 120), kWhite);
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(350, 250), kWhite);
    EXPECT_EQ(Shown(150, 150), kGreen);
    EXPECT_EQ(Doc()->UndoCount(), states + 1);
    EXPECT_TRUE(Doc()->Changed());

    W->Commands()->Undo();
    QApplication::processEvents();
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(150, 150), kWhite);
    EXPECT_EQ(Shown(150, 150), kWhite);
    W->Commands()->Redo();
    QApplication::processEvents();
    EXPECT_EQ(Shown(150, 150), kGreen);

    // A second click in the filled region changes nothing and adds no step.
    Click(160, 140);
    EXPECT_EQ(Doc()->UndoCount(), states + 1);

    // The outside, up to the frame (the pale square inside stays walled in).
    tolerance->setValue(15);
    Click(300, 30);
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(300, 30), kGreen);
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(0, 0), kGreen);
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(130, 110), kPale);
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(150, 150), kGreen);
    EXPECT_EQ(Doc()->UndoCount(), states + 2);
}

TEST_F(FillToolTest, ToleranceOfThePanelIsKeptAndLetsTheFillPassNearColours) {
    PaintPicture();
    QTest::mouseClick(Button("sbToolFill"), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(ChooseFillColor(11));
    auto* tolerance = W->findChild<QSpinBox*>(QStringLiteral("editFillTolerance"));
    ASSERT_NE(tolerance, nullptr);
    tolerance->setValue(15);
    // Kept in the configuration: another tool and back shows it again.
    QTest::mouseClick(Button("sbShape3"), Qt::LeftButton);
    QTest::mouseClick(Button("sbToolFill"), Qt::LeftButton);
    EXPECT_EQ(tolerance->value(), 15);
    Click(150, 150);
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(130, 110), kGreen);
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(99, 120), kWhite);
}

TEST_F(FillToolTest, PressOutsideThePictureOrWithTheRightButtonFillsNothing) {
    PaintPicture();
    QTest::mouseClick(Button("sbToolFill"), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(ChooseFillColor(11));
    const int states = Doc()->UndoCount();
    QTest::mouseClick(View(), Qt::RightButton, Qt::NoModifier, At(150, 150));
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, At(420, 150)); // right of the picture
    QApplication::processEvents();
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(150, 150), kWhite);
    EXPECT_EQ(Doc()->UndoCount(), states);
}

// The fill colour button's "automatic" (no colour) item: offered for object
// tools, not for the fill tool and the pixel brushes, which always paint.
TEST_F(FillToolTest, FillColourOffersAutomaticOnlyForObjectTools) {
    ASSERT_NE(NoColorItem(), nullptr);
    const struct {
        const char* Button;
        bool Offered;
    } cases[] = {{"sbShape3", true}, {"sbToolFill", false}, {"sbToolPencil", false},
                 {"sbToolBrush", false}, {"sbShape13", true}, {"sbToolFill", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Button);
        QToolButton* b = Button(c.Button);
        ASSERT_NE(b, nullptr);
        b->click();
        QApplication::processEvents();
        EXPECT_EQ(NoColorItem()->isVisible(), c.Offered);
    }
}

// The colour dialog of "more colours" opens where it was last closed (row 1
// cells 9 and 10 of the configuration), kept on the screen whatever the
// cells hold, and its place is stored when it closes, chosen or not.
TEST_F(FillToolTest, ColourDialogOpensWhereItWasLeftAndKeepsItsPlace) {
    QAction* more = W->findChild<QAction*>(QStringLiteral("cbFillColorMore"));
    ASSERT_NE(more, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        QString Left, Top;
        bool Placed;
    } cases[] = {{QStringLiteral("123"), QStringLiteral("77"), true},
                 {QStringLiteral("400000"), QStringLiteral("-900000"), true}, // off every screen
                 {QStringLiteral("50"), QStringLiteral("-100000"), false},    // never placed
                 {QStringLiteral("x"), QStringLiteral("12"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Left.toStdString() + "," + c.Top.toStdString());
        ConfigCell(1, 9)->SetText(c.Left);
        ConfigCell(1, 10)->SetText(c.Top);
        QPoint opened(-1, -1);
        bool seen = false;
        QTimer::singleShot(0, W.get(), [&] {
            auto* dlg = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            if (!dlg) return;
            seen = true;
            opened = dlg->pos();
            dlg->move(60, 45);
            dlg->reject();
        });
        more->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(seen);
        if (c.Placed) {
            EXPECT_TRUE(screen.contains(opened)) << opened.x() << "," << opened.y();
            if (c.Left == QStringLiteral("123")) {
                EXPECT_EQ(opened, QPoint(123, 77));
            }
        }
        // Stored on closing, although no colour was chosen.
        EXPECT_EQ(CellInt(ConfigCell(1, 9)), 60);
        EXPECT_EQ(CellInt(ConfigCell(1, 10)), 45);
    }
}

} // namespace
