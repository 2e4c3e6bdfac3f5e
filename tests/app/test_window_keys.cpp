// Keys, wheel and scrolling a desktop user expects of the editor window:
// open, new, redo, zoom keys, Ctrl+wheel, Escape cancelling a drag, select
// all from anywhere but a text field, scroll bars for a picture larger than
// the view, zoom controls that stay in place, hints that name the keys.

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
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace varnoti;

namespace {

class KeysTest : public TEditorWindowTest {
protected:
    // A 400 x 300 grey picture in a 1200 x 800 window.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenEditor(400, 300, 0xFF808080u)); }

    void DrawRectangle(QPoint From, QPoint To) {
        QTest::mouseClick(Button("sbShape3"), Qt::LeftButton);
        Drag(At(From.x(), From.y()), At(To.x(), To.y()));
    }
    // A key typed while a tool button, not the view, has the focus.
    void KeyAway(Qt::Key Key, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
        Button("sbShape15")->setFocus();
        ASSERT_FALSE(View()->hasFocus());
        QTest::keyClick(Button("sbShape15"), Key, Mods);
    }
    void Wheel(QPoint At, QPoint AngleDelta, Qt::KeyboardModifiers Mods) {
        QWheelEvent e(QPointF(At), QPointF(View()->mapToGlobal(At)), QPoint(), AngleDelta, Qt::NoButton, Mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(View(), &e);
    }
    QScrollBar* Bar(const char* Name) { return W->findChild<QScrollBar*>(QString::fromLatin1(Name)); }
    void Settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // Runs Answer on the first modal dialog that opens within a minute: a
    // loaded machine can take seconds to show a file dialog, and a dialog
    // left unanswered would hold the test up for good.
    void OnModal(std::function<void(QWidget*)> Answer) {
        auto* poll = new QTimer(W.get());
        QElapsedTimer clock;
        clock.start();
        QObject::connect(poll, &QTimer::timeout, [poll, clock, Answer] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m && clock.elapsed() < 60000) return;
            poll->stop();
            poll->deleteLater();
            if (!m) return;
            Answer(m);
            // An answer that leaves the dialog open (or a dialog nobody
            // expected) ends as a failure, not as a test that never ends.
            QPointer<QWidget> left(m);
            QTimer::singleShot(30000, [left] {
                if (auto* d = qobject_cast<QDialog*>(left.data()); d && d->isVisible()) d->reject();
            });
        });
        poll->start(20);
    }
};

TEST_F(KeysTest, ZoomKeysActWhateverHasTheFocus) {
    const QSize fit = View()->parentWidget()->size();
    struct TCase {
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        int From;
        int Want;
    };
    const TCase cases[] = {
        {Qt::Key_Plus, Qt::ControlModifier, 100, 400},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 100, 400},
        {Qt::Key_Equal, Qt::ControlModifier, 100, 400},
        {Qt::Key_Plus, Qt::ControlModifier, 1600, 1600},
        {Qt::Key_Minus, Qt::ControlModifier, 100, 50},
        {Qt::Key_Minus, Qt::ControlModifier, 7, 5},
        {Qt::Key_Minus, Qt::ControlModifier, 1, 1},
        {Qt::Key_1, Qt::ControlModifier, 400, 100},
        {Qt::Key_0, Qt::ControlModifier, 100, FitZoom(fit, QSize(400, 300))},
        {Qt::Key_Minus, Qt::NoModifier, 100, 100},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(QKeySequence(c.Key | c.Mods).toString().toStdString() + " from " + std::to_string(c.From));
        W->ViewCtl()->SetZoom(c.From);
        KeyAway(c.Key, c.Mods);
        EXPECT_EQ(W->ViewCtl()->Zoom(), c.Want);
        EXPECT_EQ(Button("sbZoom")->text(), QStringLiteral("%1%").arg(c.Want));
    }
    EXPECT_NE(FitZoom(fit, QSize(400, 300)), 100); // Ctrl+0 was not Ctrl+1
}

TEST_F(KeysTest, CtrlNStartsANewPictureBesideTheDrawing) {
    DrawRectangle(QPoint(50, 40), QPoint(150, 120));
    int asked = 0;
    W->Commands()->AskSaveChanges = [&](const QString&) {
        ++asked;
        return TSaveChangesAnswer::Cancel;
    };
    const TImageDraw* first = Doc();
    KeyAway(Qt::Key_N, Qt::ControlModifier);
    // Nothing is dropped: the drawing waits in the open-files strip.
    EXPECT_EQ(asked, 0);
    EXPECT_NE(Doc(), first);
    EXPECT_EQ(Doc()->ShapeRowCount(), 0);
    EXPECT_TRUE(Doc()->FFileName.isEmpty());
    ASSERT_TRUE(W->Commands()->OpenFile(Picture));
    EXPECT_EQ(Doc()->ShapeRowCount(), 1);
}

TEST_F(KeysTest, CtrlOOpensThePictureChosenInTheOpenDialog) {
    const QString other = Home.Path("other.png");
    ASSERT_TRUE(WriteImageFile(TBitmap32(64, 48, 0xFF102030u), other, ifPng, 0));
    bool shown = false;
    OnModal([&](QWidget* M) {
        auto* d = qobject_cast<QFileDialog*>(M);
        if (!d) return;
        shown = true;
        // Typed as a user would: selectFile() leaves the name field alone
        // once the field has the focus, which depends on how soon the
        // dialog's window was activated.
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(other);
        QMetaObject::invokeMethod(d, "accept");
    });
    KeyAway(Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(shown);
    EXPECT_EQ(QFileInfo(Doc()->FFileName).fileName(), QStringLiteral("other.png"));
    EXPECT_EQ(Doc()->Width(), 64);
}

TEST_F(KeysTest, CtrlYRedoesBesideCtrlShiftZ) {
    DrawRectangle(QPoint(50, 40), QPoint(150, 120));
    ASSERT_EQ(Doc()->ShapeRowCount(), 1);
    View()->setFocus();
    for (const Qt::KeyboardModifiers redo : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
        const Qt::Key key = redo & Qt::ShiftModifier ? Qt::Key_Z : Qt::Key_Y;
        SCOPED_TRACE(key == Qt::Key_Y ? "Ctrl+Y" : "Ctrl+Shift+Z");
        QTest::keyClick(View(), Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(Doc()->ShapeRowCount(), 0);
        QTest::keyClick(View(), key, redo);
        EXPECT_EQ(Doc()->ShapeRowCount(), 1);
    }
}

TEST_F(KeysTest, CtrlWheelZoomsAroundThePointer) {
    // Automatic wheel setting: the whole picture fits, so a plain wheel
    // would zoom too; with scrolling set only Ctrl zooms.
    ASSERT_TRUE(ConfigTable);
    ConfigCell(1, 35)->SetValue(1);
    // A point the zoomed picture can keep in place without scrolling past
    // its edges.
    const QPoint p = At(250, 180);
    Wheel(p, QPoint(0, -120), Qt::NoModifier);
    EXPECT_EQ(W->ViewCtl()->Zoom(), 100);
    Wheel(p, QPoint(0, 120), Qt::ControlModifier);
    EXPECT_EQ(W->ViewCtl()->Zoom(), 400);
    // The picture point under the pointer stayed there.
    const QPoint under = View()->ViewToImage(p);
    EXPECT_NEAR(under.x(), 250, 1);
    EXPECT_NEAR(under.y(), 180, 1);
    Wheel(p, QPoint(0, -120), Qt::ControlModifier);
    EXPECT_EQ(W->ViewCtl()->Zoom(), 100);
    // Shift turns the wheel sideways (the picture is 1600 pixels wide now).
    W->ViewCtl()->SetZoom(400);
    const QPoint before = View()->Scroll();
    Wheel(QPoint(50, 50), QPoint(0, -120), Qt::ShiftModifier);
    EXPECT_EQ(View()->Scroll(), before + QPoint(50, 0));
}

TEST_F(KeysTest, EscapeCancelsTheObjectBeingDrawn) {
    QTest::mouseClick(Button("sbShape3"), Qt::LeftButton);
    const QPoint from = At(50, 40), to = At(150, 120);
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(View(), (from + to) / 2);
    QTest::mouseMove(View(), to);
    ASSERT_TRUE(Doc()->FShapeCreating);
    ASSERT_EQ(Doc()->ShapeRowCount(), 1);
    QTest::keyClick(View(), Qt::Key_Escape);
    EXPECT_FALSE(Doc()->FShapeCreating);
    EXPECT_EQ(Doc()->ShapeRowCount(), 0);
    // The rest of the drag draws nothing and leaves no undo step.
    QTest::mouseMove(View(), to + QPoint(20, 20));
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, to + QPoint(20, 20));
    EXPECT_EQ(Doc()->ShapeRowCount(), 0);
    EXPECT_FALSE(W->Commands()->CanUndo());
    // The next drag draws as usual.
    Drag(from, to);
    EXPECT_EQ(Doc()->ShapeRowCount(), 1);
}

TEST_F(KeysTest, EscapeDuringAMoveOrResizePutsTheObjectBack) {
    DrawRectangle(QPoint(50, 40), QPoint(150, 120));
    ASSERT_EQ(Doc()->ShapeRowCount(), 1);
    Settle();
    const QRect placed = Doc()->ShapeAt(0)->SRect();
    struct TCase {
        const char* Name;
        QPoint Grab;
    };
    const TCase cases[] = {{"move by the outline", QPoint(50, 80)}, {"resize by a corner", QPoint(150, 120)}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QPoint from = At(c.Grab.x(), c.Grab.y());
        QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(View(), from + QPoint(15, 10));
        QTest::mouseMove(View(), from + QPoint(30, 20));
        ASSERT_NE(Doc()->ShapeAt(0)->SRect(), placed);
        QTest::keyClick(View(), Qt::Key_Escape);
        QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, from + QPoint(30, 20));
        ASSERT_EQ(Doc()->ShapeRowCount(), 1);
        EXPECT_EQ(Doc()->ShapeAt(0)->SRect(), placed);
        Settle();
    }
    // Escape with nothing under way leaves the object alone.
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_Escape);
    EXPECT_EQ(Doc()->ShapeRowCount(), 1);
    EXPECT_EQ(Doc()->ShapeAt(0)->SRect(), placed);
}

TEST_F(KeysTest, CtrlASelectsAllUnlessATextFieldHasTheFocus) {
    DrawRectangle(QPoint(40, 40), QPoint(120, 100));
    DrawRectangle(QPoint(200, 150), QPoint(300, 250));
    Doc()->SelectShape(selNone, -1);
    Doc()->Draw();
    ASSERT_EQ(Doc()->ObjectSelectedCount(), 0);
    // A text field selects its own text.
    auto* field = new QLineEdit(QStringLiteral("some text"), W.get());
    field->show();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Doc()->ObjectSelectedCount(), 0);
    EXPECT_EQ(field->selectedText(), QStringLiteral("some text"));
    // A tool button has the focus (after a click on it): all objects.
    KeyAway(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Doc()->ObjectSelectedCount(), 2);
}

TEST_F(KeysTest, ScrollBarsShowWhenThePictureIsLargerThanTheView) {
    QScrollBar* h = Bar("scrImageHorz");
    QScrollBar* v = Bar("scrImageVert");
    ASSERT_NE(h, nullptr);
    ASSERT_NE(v, nullptr);
    Settle();
    EXPECT_FALSE(h->isVisible());
    EXPECT_FALSE(v->isVisible());
    // 1600 x 1200 on screen: both bars, spanning what the view does not show.
    W->ViewCtl()->SetZoom(400);
    Settle();
    ASSERT_TRUE(h->isVisible());
    ASSERT_TRUE(v->isVisible());
    EXPECT_EQ(h->maximum(), 1600 - View()->width());
    EXPECT_EQ(v->maximum(), 1200 - View()->height());
    EXPECT_EQ(h->pageStep(), View()->width());
    // The bars scroll the view ...
    h->setValue(300);
    v->setValue(v->maximum());
    EXPECT_EQ(View()->Scroll(), QPoint(300, v->maximum()));
    EXPECT_EQ(View()->ViewToImage(QPoint(0, 0)).x(), 75);
    // ... and follow whatever else scrolls it (hand tool, wheel).
    View()->ScrollBy(-100, -40);
    EXPECT_EQ(h->value(), 200);
    EXPECT_EQ(v->value(), View()->Scroll().y());
    // A wide strip needs only the horizontal bar.
    W->ViewCtl()->SetZoom(100);
    Settle();
    EXPECT_FALSE(h->isVisible());
    EXPECT_FALSE(v->isVisible());
    const QString strip = Home.Path("strip.png");
    ASSERT_TRUE(WriteImageFile(TBitmap32(3000, 100, 0xFF408040u), strip, ifPng, 0));
    ASSERT_TRUE(W->Commands()->OpenFile(strip));
    W->ViewCtl()->SetZoom(100);
    Settle();
    EXPECT_TRUE(h->isVisible());
    EXPECT_FALSE(v->isVisible());
    EXPECT_EQ(h->maximum(), 3000 - View()->width());
    const QString shot = QDir::temp().filePath(QStringLiteral("varnoti-scrollbars.png"));
    W->ViewCtl()->SetZoom(400);
    Settle();
    W->grab().save(shot);
}

TEST_F(KeysTest, ZoomControlsStayInPlaceWhileTheCaptionChanges) {
    const char* names[] = {"sbFittoWindow", "sbActualSize", "sbZoomDec", "trbZoom", "sbZoomInc", "sbZoom"};
    const auto places = [&] {
        Settle();
        std::vector<QRect> r;
        for (const char* n : names) {
            auto* w = W->findChild<QWidget*>(QString::fromLatin1(n));
            r.push_back(w ? QRect(w->mapTo(W.get(), QPoint(0, 0)), w->size()) : QRect());
        }
        return r;
    };
    W->ViewCtl()->SetZoom(100);
    const std::vector<QRect> at100 = places();
    for (int zoom : {5, 1600, 25, 115}) {
        SCOPED_TRACE(zoom);
        W->ViewCtl()->SetZoom(zoom);
        const std::vector<QRect> now = places();
        for (size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i], at100[i]) << names[i];
    }
    W->grab().save(QDir::temp().filePath(QStringLiteral("varnoti-statusbar-1600.png")));
}

TEST_F(KeysTest, HintsAndTheZoomMenuNameTheKeys) {
    struct TCase {
        const char* Control;
        const char* Key;
    };
    const TCase cases[] = {{"sbNew", "Ctrl+N"},        {"sbOpen", "Ctrl+O"},       {"sbSave", "Ctrl+S"},
                           {"sbUndo", "Ctrl+Z"},       {"sbRedo", "Ctrl+Y"},       {"sbZoomInc", "Ctrl++"},
                           {"sbZoomDec", "Ctrl+-"},    {"sbFittoWindow", "Ctrl+0"}, {"sbActualSize", "Ctrl+1"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Control);
        const QString tip = Button(c.Control)->toolTip();
        EXPECT_TRUE(tip.endsWith(QStringLiteral(" (%1)").arg(QString::fromLatin1(c.Key)))) << tip.toStdString();
        EXPECT_GT(tip.size(), static_cast<qsizetype>(std::strlen(c.Key) + 3)); // the hint itself is kept
    }
    auto* menu = W->findChild<QMenu*>(QStringLiteral("pmZoom"));
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* a : menu->actions()) items << a->text();
    EXPECT_TRUE(items.contains(QStringLiteral("100%\tCtrl+1"))) << items.join(QLatin1Char('|')).toStdString();
    // The item of the current zoom is still checked when the menu opens.
    W->ViewCtl()->SetZoom(100);
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) EXPECT_EQ(a->isChecked(), a->text().startsWith(QStringLiteral("100%")));
}

} // namespace
