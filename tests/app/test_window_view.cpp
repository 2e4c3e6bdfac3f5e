// The editor window with its view under Qt's offscreen platform: named
// controls, tool selection, panels following the tool, a scripted drag that
// creates a rectangle, keys routed through the application hook, zoom.

#include "EditorWindowTest.h"

#include "app/EditorCommands.h"
#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/ImageViewWidget.h"
#include "app/ToolController.h"
#include "app/ViewController.h"
#include "document/ImageDraw.h"
#include "gfx/ImageFiles.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QStyleHints>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace varnoti;

namespace {

// Each test opens a fresh 400 x 300 grey picture, so sizes, labels and pixel checks start from
// known values.
class WindowTest : public TEditorWindowTest {
protected:
    // A 400 x 300 grey picture.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenEditor(400, 300, 0xFF808080u)); }
};

// Every named button, panel and label must exist, including one button per entry in ToolButtonDefs
// and MagicButtonDefs. At 100% zoom the track bar sits at 100, and the size label reads the
// picture's width and height.
TEST_F(WindowTest, ControlsCarryTheirNames) {
    for (const char* n : {"sbNew", "sbOpen", "sbSave", "sbSaveMenu", "sbUndo", "sbRedo", "sbZoomDec", "sbZoomInc",
                          "sbFittoWindow", "sbActualSize", "sbZoom"})
        EXPECT_NE(Button(n), nullptr) << n;
    for (const TToolButtonDef& d : ToolButtonDefs()) EXPECT_NE(Button(d.Name), nullptr) << d.Name;
    for (const TMagicButtonDef& d : MagicButtonDefs()) EXPECT_NE(Button(d.Name), nullptr) << d.Name;
    for (const char* n : {"pnlShape", "pnlTools", "pnlSelection", "pnlMagicTools", "pnlState", "pnlWidth1",
                          "pnlWidth2", "Image"})
        EXPECT_NE(W->findChild<QWidget*>(QString::fromLatin1(n)), nullptr) << n;
    for (const char* n : {"lblXY", "lblObject", "lblImageSize", "lblARGB", "lblAngle", "lblMsg1"})
        EXPECT_NE(W->findChild<QLabel*>(QString::fromLatin1(n)), nullptr) << n;
    EXPECT_EQ(W->findChild<QSlider*>(QStringLiteral("trbZoom"))->value(), 100);
    EXPECT_EQ(W->findChild<QLabel*>(QStringLiteral("lblImageSize"))->text(), QStringLiteral("400 × 300"));
    // The second tool of each pair starts hidden in the first one's place.
    for (const TToolPopupPair& p : ToolPopupPairs()) {
        EXPECT_FALSE(Button(p.First)->isHidden()) << p.First;
        EXPECT_TRUE(Button(p.Second)->isHidden()) << p.Second;
    }
}

// Choosing a tool changes both the tool controller and the document's tool type, presses only that
// button, and shows or hides the width and opacity controls to suit it. Both highlight buttons
// show pressed for the one tool; the eraser switches the document to process mode; a selection
// style sets the style id and releases every tool button.
TEST_F(WindowTest, ToolButtonsSelectToolsAndPanelsFollow) {
    QTest::mouseClick(Button("sbShape15"), Qt::LeftButton);
    EXPECT_EQ(W->Tools()->Tool(), shEllipse);
    EXPECT_EQ(Doc()->FToolType, shEllipse);
    EXPECT_TRUE(Button("sbShape15")->isChecked());
    EXPECT_FALSE(Button("sbShape3")->isChecked());
    EXPECT_TRUE(W->findChild<QWidget*>(QStringLiteral("pnlWidth1"))->isVisible());

    QTest::mouseClick(Button("sbToolHighlight"), Qt::LeftButton);
    EXPECT_EQ(W->Tools()->Tool(), shHLRect);
    // Both highlight buttons carry the tool; both show pressed.
    EXPECT_TRUE(Button("sbToolHighlight")->isChecked());
    EXPECT_TRUE(Button("sbShape12")->isChecked());
    EXPECT_FALSE(W->findChild<QWidget*>(QStringLiteral("pnlWidth1"))->isVisible());
    EXPECT_TRUE(W->findChild<QWidget*>(QStringLiteral("sliderOpacity"))->isVisible());

    QTest::mouseClick(Button("sbToolEraser"), Qt::LeftButton);
    EXPECT_EQ(Doc()->GetControlMode(), cmProcess);
    EXPECT_EQ(Doc()->FProcessMode, pbmEraser);
    EXPECT_FALSE(W->findChild<QWidget*>(QStringLiteral("sliderOpacity"))->isVisible());

    // A selection tool: every tool button released, its own style pressed.
    QTest::mouseClick(Button("sbSelection1"), Qt::LeftButton);
    EXPECT_EQ(W->Tools()->Tool(), shSelection);
    EXPECT_EQ(W->Tools()->StyleId(), 1);
    EXPECT_EQ(Doc()->GetControlMode(), cmObject);
    EXPECT_TRUE(Button("sbSelection1")->isChecked());
    EXPECT_FALSE(Button("sbSelection0")->isChecked());
    EXPECT_FALSE(Button("sbToolEraser")->isChecked());
}

// ToolButtonClick reaches a button even while it is hidden; choosing one member of a pair shows it
// and hides its partner, in both directions.
TEST_F(WindowTest, PairedToolBecomesVisibleWhenChosen) {
    W->ToolButtonClick(QStringLiteral("sbToolBrush"));
    EXPECT_EQ(W->Tools()->Tool(), shBrush);
    EXPECT_FALSE(Button("sbToolBrush")->isHidden());
    EXPECT_TRUE(Button("sbToolPencil")->isHidden());
    W->ToolButtonClick(QStringLiteral("sbToolPencil"));
    EXPECT_FALSE(Button("sbToolPencil")->isHidden());
    EXPECT_TRUE(Button("sbToolBrush")->isHidden());
}

// Corners are checked within one pixel. More than 100 changed pixels inside the box shows the
// outline was drawn, and (300, 250), far outside the box, must keep the grey. lblXY shows the last
// pointer position, the drag's end.
TEST_F(WindowTest, DragCreatesARectangleWhereDragged) {
    QTest::mouseClick(Button("sbShape3"), Qt::LeftButton);
    ASSERT_EQ(Doc()->ShapeRowCount(), 0);
    Drag(At(50, 40), At(150, 120));
    ASSERT_EQ(Doc()->ShapeRowCount(), 1);
    TImgShape* s = Doc()->ShapeAt(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ShapeType(), shRectangle);
    const QRect r = s->SRect();
    EXPECT_NEAR(r.left(), 50, 1);
    EXPECT_NEAR(r.top(), 40, 1);
    EXPECT_NEAR(r.right(), 150, 1);
    EXPECT_NEAR(r.bottom(), 120, 1);
    EXPECT_FALSE(Doc()->FShapeCreating);
    // The composed picture changed inside the box, not far outside it.
    const TBitmap32& b = View()->Bitmap();
    int changed = 0;
    for (int y = 40; y <= 120; ++y)
        for (int x = 50; x <= 150; ++x) changed += b.Pixel(x, y) != 0xFF808080u;
    EXPECT_GT(changed, 100);
    EXPECT_EQ(b.Pixel(300, 250), 0xFF808080u);
    // The status bar follows the pointer and shows the object's box.
    EXPECT_EQ(W->findChild<QLabel*>(QStringLiteral("lblXY"))->text(), QStringLiteral("150, 120"));
}

// A click alone creates no shape, while a drag of only 3 pixels each way already creates one.
TEST_F(WindowTest, ClickCreatesNothingAndSmallDragDoes) {
    QTest::mouseClick(Button("sbShape3"), Qt::LeftButton);
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, At(60, 60));
    EXPECT_EQ(Doc()->ShapeRowCount(), 0);
    Drag(At(60, 60), At(63, 63));
    EXPECT_EQ(Doc()->ShapeRowCount(), 1);
}

// (50, 100) lies on the left edge (x = 50) between the top 40 and the bottom 120, clear of the
// corner handles. Moving by (30, 20) gives left 80 and top 60; the width of 101 is 150 - 50 + 1,
// counting both edges.
TEST_F(WindowTest, DraggingAnObjectMovesIt) {
    QTest::mouseClick(Button("sbShape3"), Qt::LeftButton);
    Drag(At(50, 40), At(150, 120));
    ASSERT_EQ(Doc()->ShapeRowCount(), 1);
    // Grab the outline (a new rectangle has no fill) away from the handles
    // and move it 30 right and 20 down.
    Drag(At(50, 100), At(80, 120));
    ASSERT_EQ(Doc()->ShapeRowCount(), 1);
    const QRect r = Doc()->ShapeAt(0)->SRect();
    EXPECT_NEAR(r.left(), 80, 1);
    EXPECT_NEAR(r.top(), 60, 1);
    EXPECT_NEAR(r.width(), 101, 2);
}

// Ctrl+Z undoes the creation and Ctrl+Shift+Z redoes it. F3 is sent while a toolbar button holds
// focus and still toggles the zoom between 100 and 1600.
TEST_F(WindowTest, KeysReachTheWindowThroughTheHook) {
    QTest::mouseClick(Button("sbShape3"), Qt::LeftButton);
    Drag(At(50, 40), At(150, 120));
    ASSERT_EQ(Doc()->ShapeRowCount(), 1);
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Doc()->ShapeRowCount(), 0);
    QTest::keyClick(View(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Doc()->ShapeRowCount(), 1);
    // Select all then Delete removes the object.
    QTest::keyClick(View(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Doc()->ObjectSelectedCount(), 1);
    QTest::keyClick(View(), Qt::Key_Delete);
    EXPECT_EQ(Doc()->ShapeRowCount(), 0);
    // F3 toggles the zoom even without the view's focus.
    Button("sbNew")->setFocus();
    QTest::keyClick(Button("sbNew"), Qt::Key_F3);
    EXPECT_EQ(W->ViewCtl()->Zoom(), 1600);
    QTest::keyClick(Button("sbNew"), Qt::Key_F3);
    EXPECT_EQ(W->ViewCtl()->Zoom(), 100);
}

// One zoom-in step from 100 goes to 400 and one zoom-out step comes back. The track bar reads 120
// at 400%, and its value 101 gives 115%. At 200%, a point 21 and 9 pixels past the picture's
// offset maps to (Trunc(21 / 2), Trunc(9 / 2)) = (10, 4).
TEST_F(WindowTest, ZoomControlsAndTrackBar) {
    QTest::mouseClick(Button("sbZoomInc"), Qt::LeftButton);
    EXPECT_EQ(W->ViewCtl()->Zoom(), 400);
    EXPECT_EQ(Button("sbZoom")->text(), QStringLiteral("400%"));
    EXPECT_EQ(W->findChild<QSlider*>(QStringLiteral("trbZoom"))->value(), 120);
    EXPECT_DOUBLE_EQ(View()->Scale(), 4.0);
    EXPECT_FLOAT_EQ(Doc()->Scale(), 4.0f);
    QTest::mouseClick(Button("sbZoomDec"), Qt::LeftButton);
    EXPECT_EQ(W->ViewCtl()->Zoom(), 100);
    W->findChild<QSlider*>(QStringLiteral("trbZoom"))->setValue(101);
    EXPECT_EQ(W->ViewCtl()->Zoom(), 115);
    QTest::mouseClick(Button("sbActualSize"), Qt::LeftButton);
    EXPECT_EQ(W->ViewCtl()->Zoom(), 100);
    // Picture coordinates follow the zoom: Trunc((v - offset) / scale).
    W->ViewCtl()->SetZoom(200);
    const QPointF o = View()->PictureOffset();
    EXPECT_EQ(View()->ViewToImage(QPoint(static_cast<int>(o.x()) + 21, static_cast<int>(o.y()) + 9)), QPoint(10, 4));
}

// The first TakeUpdateArea empties the area left by the zoom and layout, so the second one holds
// only what BitmapChanged added. At 100% a 20 x 20 change may grow by at most 4 pixels in each
// direction.
TEST_F(WindowTest, ChangedRectangleRepaintsOnlyItsPart) {
    W->ViewCtl()->SetZoom(100);
    QApplication::processEvents();
    View()->TakeUpdateArea();
    View()->BitmapChanged(QRect(10, 10, 20, 20));
    const QRect a = View()->TakeUpdateArea();
    EXPECT_FALSE(a.isEmpty());
    EXPECT_LE(a.width(), 24);
    EXPECT_LE(a.height(), 24);
    EXPECT_TRUE(a.contains(View()->ImageToViewRect(QRect(10, 10, 20, 20))));
}

// A standalone view with a fully transparent 32 x 32 bitmap shows the canvas pattern. The samples
// are 8 pixels apart: one step of 8 across gives the other colour, a step of 8 both ways gives the
// first again.
TEST_F(WindowTest, TransparentCanvasShowsCheckerboard) {
    TImageViewWidget v;
    v.resize(64, 64);
    v.Bitmap().SetSize(32, 32);
    v.Bitmap().Clear(0x00000000u);
    v.SetCanvasLook(true, 0xFFFFFFFFu);
    const QImage img = v.grab().toImage();
    const QPointF o = v.PictureOffset();
    const int x0 = static_cast<int>(o.x()), y0 = static_cast<int>(o.y());
    EXPECT_EQ(QColor(img.pixel(x0 + 1, y0 + 1)), QColor(204, 204, 204));
    EXPECT_EQ(QColor(img.pixel(x0 + 9, y0 + 1)), QColor(Qt::white));
    EXPECT_EQ(QColor(img.pixel(x0 + 9, y0 + 9)), QColor(204, 204, 204));
}

// Qt pairs presses across the whole window: a press on a tool button and a
// quick press on the picture can arrive at the view as a double click. Only
// one near the view's own previous press is a double click; any other is
// handed on as a press.
TEST_F(WindowTest, ViewTakesADoubleClickFarFromItsLastPressAsAPress) {
    // The callbacks log each press and double click with the view position they saw. Each case
    // sends press, release, double click and release, as Qt does for two quick clicks.
    TImageViewWidget v;
    v.resize(200, 200);
    std::vector<std::string> seen;
    v.OnMouseDown = [&](const TViewMouse& M) {
        seen.push_back("down " + std::to_string(M.ViewPos.x()) + "," + std::to_string(M.ViewPos.y()));
    };
    v.OnDblClick = [&](const TViewMouse& M) {
        seen.push_back("dbl " + std::to_string(M.ViewPos.x()) + "," + std::to_string(M.ViewPos.y()));
    };
    auto send = [&](QEvent::Type T, QPoint P, quint64 Time) {
        QMouseEvent e(T, QPointF(P), QPointF(v.mapToGlobal(P)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        e.setTimestamp(Time);
        QApplication::sendEvent(&v, &e);
    };
    struct Case {
        const char* What;
        QPoint First, Second;
        quint64 Gap;
        const char* Expected;
    } cases[] = {
        {"near and soon", {50, 50}, {51, 52}, 100, "dbl 51,52"},
        {"far from the press", {50, 50}, {120, 90}, 100, "down 120,90"},
    };
    // The clock jumps 10000 between cases, so each case's events come well after the previous
    // case's.
    quint64 clock = 100000;
    for (const Case& c : cases) {
        seen.clear();
        send(QEvent::MouseButtonPress, c.First, clock);
        send(QEvent::MouseButtonRelease, c.First, clock + 10);
        send(QEvent::MouseButtonDblClick, c.Second, clock + c.Gap);
        send(QEvent::MouseButtonRelease, c.Second, clock + c.Gap + 10);
        ASSERT_EQ(seen.size(), 2u) << c.What;
        EXPECT_EQ(seen[0], "down " + std::to_string(c.First.x()) + "," + std::to_string(c.First.y())) << c.What;
        EXPECT_EQ(seen[1], c.Expected) << c.What;
        clock += 10000;
    }
    // A double click with no press of the view before it is a press.
    seen.clear();
    // A new view has had no press yet, so a double click reaching it is treated as a press.
    TImageViewWidget fresh;
    fresh.OnMouseDown = v.OnMouseDown;
    fresh.OnDblClick = v.OnDblClick;
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&fresh, &e);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "down 5,5");
}

// OpenFileRequested, the path a file named by another start takes, replaces the picture; width,
// file name and size label follow the new file.
TEST_F(WindowTest, SecondStartFileOpensInTheWindow) {
    TBitmap32 b(64, 48, 0xFF102030u);
    const QString other = Home.Path("other.png");
    ASSERT_TRUE(WriteImageFile(b, other, ifPng, 0));
    W->OpenFileRequested(other);
    EXPECT_EQ(Doc()->Width(), 64);
    EXPECT_EQ(Doc()->FFileName, other);
    EXPECT_EQ(W->findChild<QLabel*>(QStringLiteral("lblImageSize"))->text(), QStringLiteral("64 × 48"));
}

// Saving writes the picture and, next to it, a project file with ".vtda" added to the name.
// Reopening through that project brings the rectangle back as an editable object at its left edge
// of 50.
TEST_F(WindowTest, SaveWritesPictureAndProject) {
    QTest::mouseClick(Button("sbShape3"), Qt::LeftButton);
    Drag(At(50, 40), At(150, 120));
    ASSERT_TRUE(W->Commands()->Save());
    EXPECT_TRUE(QFileInfo::exists(Picture + QStringLiteral(".vtda")));
    // Reopened, the picture keeps one editable rectangle.
    ASSERT_TRUE(W->Commands()->OpenFile(Picture));
    ASSERT_EQ(Doc()->ShapeRowCount(), 1);
    EXPECT_EQ(Doc()->ShapeAt(0)->ShapeType(), shRectangle);
    EXPECT_NEAR(Doc()->ShapeAt(0)->SRect().left(), 50, 1);
}

// A file with text in place of image data fails to open and leaves LastError set, while the
// current document and its file name stay as they were.
TEST_F(WindowTest, UnreadableFileKeepsThePicture) {
    const QString bad = Home.Path("bad.png");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    EXPECT_FALSE(W->Commands()->OpenFile(bad));
    EXPECT_FALSE(W->Commands()->LastError.isEmpty());
    EXPECT_EQ(Doc()->FFileName, Picture);
}

} // namespace
