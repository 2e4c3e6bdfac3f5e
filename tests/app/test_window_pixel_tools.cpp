// Pencil, eraser, brush and clone stamp in the window under Qt's offscreen
// platform: the pointer paints with the tool's remembered size, opacity,
// colour and flow, brush and stamp centred on the pointer, each stroke one
// undo step; Alt+click gives the clone stamp its source.

#include "EditorWindowTest.h"

#include "app/BrushToolPanel.h"
#include "app/ToolController.h"
#include "document/RasterTools.h"
#include "objects/ObjectCells.h"
#include "tables/RowCells.h"

#include <QMenu>
#include <QMessageBox>
#include <QSpinBox>

using namespace varnoti;

namespace {

constexpr TColor32 kWhite = 0xFFFFFFFFu;

class PixelToolsTest : public TEditorWindowTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenEditor(300, 200, kWhite)); }
    void TearDown() override {
        SetBrushCatalogue(nullptr);
        TEditorWindowTest::TearDown();
    }
    void Choose(const char* Tool) {
        QToolButton* b = Button(Tool);
        ASSERT_NE(b, nullptr);
        // The second button of a pair may be hidden: its click still selects.
        b->click();
        QApplication::processEvents();
    }
    TRow& Preset(TShapeType T) { return *Doc()->FPropDT->Items(T); }
    QSpinBox* Box(const char* Name) { return W->findChild<QSpinBox*>(QString::fromLatin1(Name)); }
    // Picture positions whose pixel is not white.
    QRect PaintedBounds() const {
        QRect r;
        const TBitmap32& b = W->Document()->FSrcBmp;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                if (b.Pixel(x, y) != kWhite) r |= QRect(x, y, 1, 1);
        return r;
    }
};

TEST_F(PixelToolsTest, PencilDragPaintsFromThePointerWithItsSizeColourAndOpacity) {
    Choose("sbToolPencil");
    ASSERT_EQ(W->Tools()->Tool(), shPencil);
    EXPECT_EQ(Doc()->GetControlMode(), cmProcess);
    SetRowInt(Preset(shPencil), ObjCell::FillColor, 0x0000FF); // red
    SetRowInt(Preset(shPencil), ObjCell::Opacity, 128);
    Button("sbWidthPx3")->click();
    EXPECT_EQ(Doc()->FProcessWidth, 3);
    const int states = Doc()->UndoCount();

    Drag(At(50, 40), At(150, 40));
    QApplication::processEvents();
    EXPECT_EQ(PaintedBounds(), QRect(50, 40, 103, 3));
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(100, 41), 0xFFFF7F7Fu); // red at 128 over white
    EXPECT_EQ(Doc()->FBitmap->Pixel(100, 41), 0xFFFF7F7Fu); // shown too
    EXPECT_EQ(Doc()->UndoCount(), states + 1);

    Button("sbUndo")->click();
    EXPECT_TRUE(PaintedBounds().isEmpty());
    Button("sbRedo")->click();
    EXPECT_EQ(PaintedBounds(), QRect(50, 40, 103, 3));
}

TEST_F(PixelToolsTest, BrushDabIsCentredOnThePointerAndItsBoxesAreRemembered) {
    Choose("sbToolBrush");
    ASSERT_EQ(W->Tools()->Tool(), shBrush);
    QSpinBox* diameter = Box("editBrushDiameter");
    QSpinBox* flow = Box("editBrushFlow");
    ASSERT_NE(diameter, nullptr);
    ASSERT_NE(flow, nullptr);
    EXPECT_TRUE(diameter->isVisible());
    diameter->setValue(10);
    flow->setValue(100);
    EXPECT_EQ(RowInt(Preset(shBrush), ObjCell::OutWidth), 10);
    EXPECT_EQ(RowInt(Preset(shBrush), 40), 100);
    EXPECT_EQ(Doc()->FProcessWidth, 10);
    SetRowInt(Preset(shBrush), ObjCell::Opacity, 255);
    SetRowInt(Preset(shBrush), ObjCell::FillColor, 0xFF0000); // blue

    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, At(100, 100));
    QApplication::processEvents();
    EXPECT_EQ(PaintedBounds(), QRect(95, 95, 10, 10));
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(100, 100), 0xFF0000FFu);

    // Another tool and back: the boxes show the brush's values again.
    flow->setValue(40);
    Choose("sbShape3");
    Choose("sbToolBrush");
    EXPECT_EQ(diameter->value(), 10);
    EXPECT_EQ(flow->value(), 40);
    EXPECT_EQ(Doc()->FProcessBrushFlow, 40);
    EXPECT_EQ(Doc()->FProcessWidth, 10);
}

TEST_F(PixelToolsTest, CloneStampNeedsAnAltClickFirstThenCopiesFromThere) {
    // A blue square at (20, 20)-(29, 29) to copy.
    Doc()->FSrcBmp.FillRectS(QRect(20, 20, 10, 10), 0xFF0000FFu);
    Doc()->FSrcBmpChanged = true;
    Doc()->SetChanged(true);
    Doc()->SaveUndo();
    Doc()->Draw();
    Choose("sbToolCloneStamp");
    ASSERT_EQ(W->Tools()->Tool(), shCloneStamp);
    Box("editBrushDiameter")->setValue(10);
    SetRowInt(Preset(shCloneStamp), ObjCell::Opacity, 255);
    const TBitmap32 before = Doc()->FSrcBmp;

    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, At(200, 100));
    QApplication::processEvents();
    auto* box = W->findChild<QMessageBox*>(QStringLiteral("msgNoCloneSource"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    box->close();
    EXPECT_EQ(Doc()->FSrcBmp, before);

    QTest::mouseClick(View(), Qt::LeftButton, Qt::AltModifier, At(25, 25));
    QApplication::processEvents();
    EXPECT_TRUE(Doc()->CloneSourceExists());
    EXPECT_EQ(Doc()->FSrcBmp, before);
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, At(200, 100));
    QApplication::processEvents();
    EXPECT_EQ(PaintedBounds(), QRect(20, 20, 10, 10) | QRect(195, 95, 10, 10));
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(195, 95), 0xFF0000FFu);
}

TEST_F(PixelToolsTest, EraserMakesPixelsTransparentWhite) {
    Choose("sbToolEraser");
    Button("sbWidthPx2")->click();
    Drag(At(10, 10), At(20, 10));
    QApplication::processEvents();
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(15, 11), 0x00FFFFFFu);
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(15, 12), kWhite);
}

// The brush list offers the catalogue's rows; the chosen one is kept in the
// configuration and gives the brush its spacing. Row 1 is the soft brush:
// its dab gets a margin of 30 % of the width on each side (round(2 * 0.3) =
// 1 pixel here), so the spacing is checked with row 2 and the margin with
// row 1.
TEST_F(PixelToolsTest, ChosenBrushShapeIsKeptAndSpacesTheDabs) {
    TDataTable cat;
    cat.AddItem(QStringLiteral("0,,Square,Square,Square,,,,-1,1,0"));
    cat.AddItem(QStringLiteral("1,,Soft,Soft,Soft,,,,-1,30,0"));
    cat.AddItem(QStringLiteral("2,,Wide,Wide,Wide,,,,-1,30,0"));
    SetBrushCatalogue(&cat);
    Choose("sbToolBrush");
    Box("editBrushDiameter")->setValue(2);
    SetRowInt(Preset(shBrush), ObjCell::Opacity, 255);
    auto* list = Button("sbBrushList");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isEnabled());
    const struct {
        const char* Item;
        int Index, Y, Margin;
    } cases[] = {{"muBrush2", 2, 50, 0}, {"muBrush1", 1, 120, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Item);
        QMetaObject::invokeMethod(list->menu(), "aboutToShow");
        auto* item = list->menu()->findChild<QAction*>(QString::fromLatin1(c.Item));
        ASSERT_NE(item, nullptr);
        item->trigger();
        EXPECT_EQ(CellInt(ConfigCell(1, 22)), c.Index);
        EXPECT_EQ(BrushIndex(), c.Index);

        Drag(At(50, c.Y), At(120, c.Y));
        QApplication::processEvents();
        // Dabs 30 pixels apart, 2 pixels wide plus the margin, centred on
        // the pointer: from x 49, 79 and 109.
        const TBitmap32& b = Doc()->FSrcBmp;
        for (int x = 40; x < 130; ++x) {
            bool dab = false;
            for (int left : {49, 79, 109}) dab = dab || (x >= left - c.Margin && x < left + 2 + c.Margin);
            EXPECT_EQ(b.Pixel(x, c.Y - 1) != kWhite, dab) << x;
        }
    }
}

} // namespace

namespace {

// One step of a brush stroke repaints around its dab, never the view.
TEST_F(PixelToolsTest, ABrushStepRepaintsOnlyAroundItsDab) {
    Choose("sbToolBrush");
    ASSERT_EQ(W->Tools()->Tool(), shBrush);
    Box("editBrushDiameter")->setValue(10);
    Box("editBrushFlow")->setValue(100);
    SetRowInt(Preset(shBrush), ObjCell::Opacity, 255);
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, At(100, 100));
    QApplication::processEvents();
    (void)View()->TakeUpdateArea();
    QTest::mouseMove(View(), At(104, 100));
    const QRect area = View()->TakeUpdateArea();
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, At(104, 100));
    ASSERT_FALSE(area.isEmpty());
    // The new dab (centred on the pointer, 10 wide) is inside; the area is
    // a few dabs at most, far from the whole view.
    EXPECT_TRUE(area.contains(QRect(At(104, 100) - QPoint(4, 4), QSize(8, 8))))
        << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
    EXPECT_LT(int64_t(area.width()) * area.height(), int64_t(60) * 60);
}

} // namespace
