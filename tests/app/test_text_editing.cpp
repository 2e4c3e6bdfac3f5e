// Texts and callouts in the editor window under Qt's offscreen platform:
// drawing a callout opens the in-place editor, typed text (keys and an
// input method's Chinese) goes into the object when editing ends, undo
// brings the old text back; double-click edits again; the text panel
// follows the selection and applies its keys; its caption drags it.

#include "EditorWindowTest.h"

#include "app/EditorCommands.h"
#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/ImageViewWidget.h"
#include "app/TextEditing.h"
#include "app/TextPanel.h"
#include "app/ToolController.h"
#include "app/ViewController.h"
#include "document/ImageDraw.h"
#include "document/ObjectRows.h"
#include "gfx/ImageFiles.h"
#include "objects/ImageText.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace varnoti;

namespace {

class TextEditingTest : public TEditorWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenEditor(400, 300, 0xFFFFFFFFu, QSize(1200, 800), "pic.png", true));
    }
    TTextEditing* Editing() { return W->TextEditing(); }
    // Draws an object of the tool's kind over the given picture box.
    TImgText* DrawWith(const char* Button, QRect Box) {
        auto* b = W->findChild<QToolButton*>(QString::fromLatin1(Button));
        EXPECT_NE(b, nullptr);
        if (!b) return nullptr;
        b->click();
        Drag(At(Box.left(), Box.top()), At(Box.right(), Box.bottom()));
        QApplication::processEvents();
        return dynamic_cast<TImgText*>(Doc()->FCurrentShape);
    }
    TImgText* Only() {
        return Doc()->ShapeRowCount() == 1 ? dynamic_cast<TImgText*>(Doc()->ShapeAt(0)) : nullptr;
    }
};

} // namespace

TEST_F(TextEditingTest, CalloutTypedInPlaceWithUndo) {
    ASSERT_NE(Editing(), nullptr);
    // A callout tool whose preset starts with an empty text.
    SetRowText(*Doc()->FPropDT->Items(shCallout), ObjCell::Text, QString());
    TImgText* t = DrawWith("sbShape13", QRect(50, 40, 200, 120));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->ShapeType(), shCallout);
    EXPECT_TRUE(t->Text().isEmpty());
    // Editing has started over the object, at the view's scale.
    ASSERT_TRUE(Editing()->Editing());
    QTextEdit* e = Editing()->Editor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->objectName(), QStringLiteral("txtText"));
    EXPECT_TRUE(e->isVisible());
    EXPECT_TRUE(View()->ImageToViewRect(t->TextRect().toAlignedRect()).contains(e->geometry().center()));
    EXPECT_TRUE(t->TextHidden());
    // Keys, then a committed input-method string.
    QTest::keyClicks(e, QStringLiteral("Hi, there|"));
    QInputMethodEvent ime(QString(), {});
    ime.setCommitString(QStringLiteral("中文"));
    QApplication::sendEvent(e, &ime);
    QTest::keyClick(e, Qt::Key_Return);
    QTest::keyClicks(e, QStringLiteral("ok"));
    EXPECT_TRUE(t->Text().isEmpty()); // nothing reaches the object before the end
    QTest::keyClick(e, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(Editing()->Editing());
    t = Only();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Text(), QStringLiteral("Hi, there|中文\nok"));
    EXPECT_FALSE(t->TextHidden());
    // The text is painted: the view shows the font colour inside the balloon.
    const TBitmap32& shown = *Doc()->FBitmap;
    int red = 0;
    for (int y = 40; y < 160; ++y)
        for (int x = 50; x < 250; ++x) red += shown.Pixel(x, y) == 0xFFFF0000u;
    EXPECT_GT(red, 20);
    // Undo restores the empty text; redo the typed one.
    W->Commands()->Undo();
    ASSERT_NE(Only(), nullptr);
    EXPECT_TRUE(Only()->Text().isEmpty());
    W->Commands()->Redo();
    ASSERT_NE(Only(), nullptr);
    EXPECT_EQ(Only()->Text(), QStringLiteral("Hi, there|中文\nok"));
}

TEST_F(TextEditingTest, DoubleClickEditsAgainAndPressElsewhereEnds) {
    TImgText* t = DrawWith("sbShape8", QRect(60, 60, 220, 110));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(Editing()->Editing());
    QTextEdit* e = Editing()->Editor();
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("first"));
    // A press on the picture outside the object ends editing.
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, At(350, 250));
    QApplication::processEvents();
    EXPECT_FALSE(Editing()->Editing());
    ASSERT_NE(Only(), nullptr);
    EXPECT_EQ(Only()->Text(), QStringLiteral("first"));
    // Double-click on the text edits it again, with its text in the field.
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, At(100, 80));
    QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, At(100, 80));
    QApplication::processEvents();
    ASSERT_TRUE(Editing()->Editing());
    EXPECT_EQ(Editing()->Editor()->toPlainText(), QStringLiteral("first"));
    QTest::keyClick(Editing()->Editor(), Qt::Key_End);
    QTest::keyClicks(Editing()->Editor(), QStringLiteral(" second"));
    QTest::keyClick(Editing()->Editor(), Qt::Key_Escape);
    ASSERT_NE(Only(), nullptr);
    EXPECT_EQ(Only()->Text(), QStringLiteral("first second"));
    W->Commands()->Undo();
    ASSERT_NE(Only(), nullptr);
    EXPECT_EQ(Only()->Text(), QStringLiteral("first"));
}

TEST_F(TextEditingTest, ButtonsAndSavingEndTheEditFirst) {
    TImgText* t = DrawWith("sbShape8", QRect(60, 60, 220, 110));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(Editing()->Editing());
    QTest::keyClicks(Editing()->Editor(), QStringLiteral("kept"));
    // A tool button elsewhere in the window.
    QTest::mouseClick(W->findChild<QToolButton*>(QStringLiteral("sbShape3")), Qt::LeftButton);
    EXPECT_FALSE(Editing()->Editing());
    ASSERT_NE(Only(), nullptr);
    EXPECT_EQ(Only()->Text(), QStringLiteral("kept"));
    EXPECT_FALSE(Only()->TextHidden());
    // Ctrl+S while typing: the picture is saved with the typed text in it.
    // A double-click: the first press selects, the second edits.
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, At(100, 80));
    QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, At(100, 80));
    QApplication::processEvents();
    ASSERT_TRUE(Editing()->Editing());
    QTest::keyClick(Editing()->Editor(), Qt::Key_End);
    QTest::keyClicks(Editing()->Editor(), QStringLiteral(" too"));
    QTest::keyClick(Editing()->Editor(), Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_FALSE(Editing()->Editing());
    ASSERT_NE(Only(), nullptr);
    EXPECT_EQ(Only()->Text(), QStringLiteral("kept too"));
    QByteArray bytes;
    const TDecodedImage saved = DecodeImageFile(Picture, bytes);
    int red = 0;
    for (int y = 60; y < 170; ++y)
        for (int x = 60; x < 280; ++x) red += RedComponent(saved.Bitmap.Pixel(x, y)) > 200 &&
                                              GreenComponent(saved.Bitmap.Pixel(x, y)) < 80;
    EXPECT_GT(red, 20);
}

TEST_F(TextEditingTest, PanelFollowsTheSelectionAndAppliesItsKeys) {
    auto* panel = W->findChild<TTextPanel*>(QStringLiteral("pnlText"));
    ASSERT_NE(panel, nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(panel->isVisible());
    TImgText* t = DrawWith("sbShape13", QRect(50, 40, 200, 120));
    ASSERT_NE(t, nullptr);
    QTest::keyClick(Editing()->Editor(), Qt::Key_Escape);
    Editing()->Refresh();
    EXPECT_TRUE(panel->isVisible());
    auto* size = panel->findChild<QSpinBox*>(QStringLiteral("cbFontSize"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->value(), Only()->FontSize());
    size->setValue(40);
    EXPECT_EQ(Only()->FontSize(), 40);
    EXPECT_EQ(RowInt(*Doc()->FPropDT->Items(shCallout), ObjCell::FontSize), 40);
    auto* bold = panel->findChild<QToolButton*>(QStringLiteral("sbFontBold"));
    bold->click();
    EXPECT_TRUE(Only()->FontBold());
    auto* stroke = panel->findChild<QToolButton*>(QStringLiteral("sbFontStroke"));
    auto* hollow = panel->findChild<QToolButton*>(QStringLiteral("sbFontStrokeEmpty"));
    stroke->click();
    EXPECT_TRUE(Only()->FontStroke());
    EXPECT_TRUE(panel->findChild<QToolButton*>(QStringLiteral("sbFontStrokeWidth"))->isVisible());
    hollow->click();
    EXPECT_TRUE(Only()->FontStrokeEmpty());
    EXPECT_FALSE(Only()->FontStroke());
    EXPECT_FALSE(stroke->isChecked());
    panel->findChild<QToolButton*>(QStringLiteral("sbAlignRight"))->click();
    EXPECT_EQ(Only()->Alignment(), 2);
    // Each change is one undo step.
    W->Commands()->Undo();
    ASSERT_NE(Only(), nullptr);
    EXPECT_EQ(Only()->Alignment(), 1);
    // Nothing selected: the panel hides.
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, At(350, 250));
    Editing()->Refresh();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(TextEditingTest, CaptionDragsThePanelWithinThePictureArea) {
    TImgText* t = DrawWith("sbShape8", QRect(50, 40, 200, 120));
    ASSERT_NE(t, nullptr);
    QTest::keyClick(Editing()->Editor(), Qt::Key_Escape);
    Editing()->Refresh();
    auto* panel = W->findChild<TTextPanel*>(QStringLiteral("pnlText"));
    auto* caption = panel->findChild<QLabel*>(QStringLiteral("lblText"));
    ASSERT_NE(caption, nullptr);
    const QPoint start = panel->pos();
    QTest::mousePress(caption, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), caption->mapToGlobal(QPointF(5, 5)) + QPointF(-40, 30),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(caption, &move);
    QTest::mouseRelease(caption, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(panel->pos(), start + QPoint(-40, 30));
    // Far beyond the window: kept where part of it stays over the picture.
    panel->MoveClamped(QPoint(-5000, 100000));
    auto* img = W->findChild<QWidget*>(QStringLiteral("pnlImage"));
    const QRect area(img->mapTo(W.get(), QPoint(0, 0)), img->size());
    EXPECT_EQ(panel->x(), area.left() - panel->width());
    EXPECT_EQ(panel->y(), area.bottom() + 1 - panel->height());
    EXPECT_EQ(RowInt(*ConfigTable->Items(1), 15), panel->x());
}
