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
#include "app/Skins.h"
#include "app/TextEditing.h"
#include "app/TextPanel.h"
#include "app/ToolController.h"
#include "app/ViewController.h"
#include "document/ImageDraw.h"
#include "document/ObjectRows.h"
#include "gfx/ImageFiles.h"
#include "gfx/TextLines.h"
#include "objects/ImageText.h"

#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QPixmap>
#include <QLabel>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QFontInfo>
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
    // The skin the editor starts with: its style sheet gives every widget
    // a small interface font.
    void UseSkin() {
        ASSERT_TRUE(ApplySkin(*ConfigTable, QStringLiteral("Dawn")));
        ASSERT_FALSE(qApp->styleSheet().isEmpty());
        QApplication::processEvents();
    }
    void TearDown() override {
        qApp->setStyleSheet(QString());
        TEditorWindowTest::TearDown();
    }
    void ClearObjects() {
        W->Commands()->SelectAll();
        W->Commands()->Delete();
        QApplication::processEvents();
        ASSERT_EQ(Doc()->ShapeRowCount(), 0);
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

// ---- the field shows what will be drawn

namespace {

// Keys as a keyboard sends them: to whatever has the focus at the time.
void TypeToFocus(const QString& Text) {
    for (const QChar c : Text) {
        QWidget* f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        QTest::keyClick(f, c.toLatin1());
    }
}

// Lines of the field's text as its document lays them out.
int FieldLines(QTextEdit* E) {
    int n = 0;
    for (QTextBlock b = E->document()->begin(); b.isValid(); b = b.next())
        n += b.layout() ? b.layout()->lineCount() : 0;
    return n;
}

// Lines of the object's drawn text: distinct baselines of its glyph runs,
// counted from the glyph outlines' vertical extent and the font's spacing.
int DrawnLines(const TImgText& T) {
    QFont f(T.FontName());
    f.setPixelSize(T.FontSize());
    const QFontMetricsF fm(f);
    const QRectF g = T.GlyphPath().boundingRect();
    return 1 + static_cast<int>((g.height() - fm.height() * 0.5) / fm.lineSpacing() + 0.5);
}

// The field's lines as its document breaks them, trailing spaces dropped.
std::vector<QString> FieldLineTexts(QTextEdit* E) {
    std::vector<QString> out;
    for (QTextBlock b = E->document()->begin(); b.isValid(); b = b.next()) {
        const QTextLayout* l = b.layout();
        if (!l || l->lineCount() == 0) {
            out.push_back(QString());
            continue;
        }
        for (int i = 0; i < l->lineCount(); ++i) {
            QString s = b.text().mid(l->lineAt(i).textStart(), l->lineAt(i).textLength());
            while (s.endsWith(QLatin1Char(' '))) s.chop(1);
            out.push_back(s);
        }
    }
    return out;
}

// The lines the object's text is drawn in.
std::vector<QString> DrawnLineTexts(const TImgText& T) {
    TTextFormat32 f;
    f.Family = T.FontName();
    f.Size = T.FontSize();
    f.Style = (T.FontBold() ? 1 : 0) | (T.FontItalic() ? 2 : 0) | (T.FontUnderline() ? 4 : 0);
    return TextPathLines(T.Text(), f, T.TextRect().width());
}

} // namespace

// Below 100 % the field's font is not a whole number of pixels: its lines
// must still break exactly where the drawn text's do.
TEST_F(TextEditingTest, FieldBreaksLikeTheDrawnTextBelowFullSize) {
    const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog and runs far away into "
                                        "the dark wood where nobody goes");
    struct TCase {
        int Zoom;
        int FontSize;
        QRect Box;
    } cases[] = {{50, 15, QRect(40, 30, 200, 150)}, {50, 21, QRect(30, 20, 260, 200)},
                 {25, 18, QRect(40, 30, 230, 200)}, {75, 17, QRect(40, 30, 190, 160)},
                 {33, 23, QRect(20, 20, 300, 220)}};
    ASSERT_NO_FATAL_FAILURE(UseSkin());
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.Zoom << " size " << c.FontSize);
        SetRowInt(*Doc()->FPropDT->Items(shCallout), ObjCell::FontSize, c.FontSize);
        W->ViewCtl()->SetZoom(c.Zoom);
        QApplication::processEvents();
        TImgText* t = DrawWith("sbShape13", c.Box);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->FontSize(), c.FontSize);
        ASSERT_TRUE(Editing()->Editing());
        QTextEdit* e = Editing()->Editor();
        e->selectAll();
        QTest::keyClicks(e, text);
        QApplication::processEvents();
        QTest::keyClick(e, Qt::Key_Escape);
        QApplication::processEvents();
        t = dynamic_cast<TImgText*>(Doc()->ShapeAt(Doc()->ShapeRowCount() - 1));
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->Text(), text);
        const std::vector<QString> drawn = DrawnLineTexts(*t);
        ASSERT_GE(drawn.size(), 3u);
        Editing()->BeginEdit(t);
        ASSERT_TRUE(Editing()->Editing());
        EXPECT_EQ(FieldLineTexts(Editing()->Editor()), drawn);
        Editing()->EndEdit(false);
        ClearObjects();
    }
}

TEST_F(TextEditingTest, FieldMatchesTheDrawnText) {
    const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog and runs far away");
    // Line breaks are compared where the field's font is at least the
    // object's size; below 100 % small screen fonts may still break a word
    // earlier (the size, width and place are checked at every zoom).
    struct TCase {
        int Zoom;
        bool SameBreaks;
    } cases[] = {{100, true}, {200, true}, {50, false}};
    ASSERT_NO_FATAL_FAILURE(UseSkin());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Zoom);
        W->ViewCtl()->SetZoom(c.Zoom);
        QApplication::processEvents();
        TImgText* t = DrawWith("sbShape13", QRect(40, 30, 200, 150));
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(Editing()->Editing());
        QTextEdit* e = Editing()->Editor();
        e->selectAll();
        QTest::keyClicks(e, text);
        QApplication::processEvents();
        const double scale = View()->Scale();
        // The font's em height in screen pixels is the object's pixel size
        // at the view's scale.
        const QFontInfo fi(e->document()->defaultFont());
        EXPECT_NEAR(fi.pixelSize(), t->FontSize() * scale, 1.0);
        EXPECT_EQ(QFontInfo(e->font()).pixelSize(), fi.pixelSize());
        // The lines break where the drawn text breaks: the same width.
        const QRectF area = t->TextRect();
        const double left = View()->PictureOffset().x() + area.left() * scale;
        EXPECT_NEAR(e->document()->textWidth(), area.width() * scale, 1.0);
        EXPECT_NEAR(e->viewport()->width(), area.width() * scale, 1.0);
        EXPECT_NEAR(e->viewport()->mapTo(View(), QPoint(0, 0)).x(), left, 1.0);
        // Centred like the object's alignment.
        EXPECT_EQ(e->document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QTest::keyClick(e, Qt::Key_Escape);
        QApplication::processEvents();
        t = dynamic_cast<TImgText*>(Doc()->ShapeAt(Doc()->ShapeRowCount() - 1));
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->Text(), text);
        // Typed again to count the field's lines against the drawn ones.
        Editing()->BeginEdit(t);
        ASSERT_TRUE(Editing()->Editing());
        EXPECT_GE(FieldLines(Editing()->Editor()), 2);
        if (c.SameBreaks) {
            EXPECT_EQ(FieldLines(Editing()->Editor()), DrawnLines(*t));
        }
        Editing()->EndEdit(false);
        ClearObjects();
    }
}

TEST_F(TextEditingTest, EveryTypedKeyArrivesStartingRightAfterDrawing) {
    ASSERT_NO_FATAL_FAILURE(UseSkin());
    TImgText* t = DrawWith("sbShape13", QRect(40, 30, 220, 140));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(Editing()->Editing());
    // The first key goes to the field, whoever got the focus from the press.
    EXPECT_EQ(QApplication::focusWidget(), Editing()->Editor());
    ASSERT_NO_FATAL_FAILURE(TypeToFocus(QStringLiteral("quick brown fox")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_NE(Only(), nullptr);
    EXPECT_EQ(Only()->Text(), QStringLiteral("quick brown fox"));
}

TEST_F(TextEditingTest, SizeChangeShowsInTheFieldAtOnce) {
    ASSERT_NO_FATAL_FAILURE(UseSkin());
    TImgText* t = DrawWith("sbShape13", QRect(40, 30, 220, 140));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(Editing()->Editing());
    QTest::keyClicks(Editing()->Editor(), QStringLiteral("grow"));
    Editing()->Refresh();
    auto* size = W->findChild<QSpinBox*>(QStringLiteral("cbFontSize"));
    ASSERT_NE(size, nullptr);
    ASSERT_TRUE(size->isVisible());
    // Typing a new size into the box: the field follows with each change,
    // the edit goes on and keeps what was typed.
    size->setFocus();
    size->selectAll();
    QTest::keyClicks(size, QStringLiteral("48"));
    EXPECT_EQ(Only()->FontSize(), 48);
    ASSERT_TRUE(Editing()->Editing());
    QTextEdit* e = Editing()->Editor();
    EXPECT_EQ(QFontInfo(e->document()->defaultFont()).pixelSize(), 48);
    EXPECT_EQ(QFontInfo(e->font()).pixelSize(), 48);
    EXPECT_EQ(e->toPlainText(), QStringLiteral("grow"));
    // The field grows with the text it shows.
    EXPECT_GE(e->height(), QFontMetrics(e->font()).height());
}

TEST_F(TextEditingTest, PanelDoesNotCoverTheTextBeingTyped) {
    auto* panel = W->findChild<TTextPanel*>(QStringLiteral("pnlText"));
    ASSERT_NE(panel, nullptr);
    // A picture that fills the view, so that objects can lie where the
    // panel first comes up (at the top right of the picture area).
    TBitmap32 big(1400, 900, 0xFFFFFFFFu);
    const QString bigFile = Home.Path(QStringLiteral("big.png"));
    ASSERT_TRUE(WriteImageFile(big, bigFile, ifPng, 0));
    ASSERT_TRUE(W->Commands()->OpenFile(bigFile));
    W->ViewCtl()->SetZoom(100);
    QApplication::processEvents();
    // Picture boxes under the top right of the view (where the panel first
    // shows), under its middle, and under a place the panel was dragged to.
    const QPoint topRight = View()->ViewToImage(QPoint(View()->width() - 260, 40));
    const QPoint middle = View()->ViewToImage(QPoint(View()->width() / 2 - 100, View()->height() / 2 - 60));
    struct TCase {
        QRect Box;
        bool MovePanelThere;
    } cases[] = {
        {QRect(topRight, QSize(220, 120)), false},
        {QRect(middle, QSize(200, 120)), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Box.x());
        if (c.MovePanelThere) {
            const QRect v = View()->ImageToViewRect(c.Box);
            panel->MoveClamped(View()->mapTo(W.get(), v.topLeft() + QPoint(20, 10)));
        }
        TImgText* t = DrawWith("sbShape13", c.Box);
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(Editing()->Editing());
        ASSERT_TRUE(panel->isVisible());
        QTextEdit* e = Editing()->Editor();
        const QRect field(e->mapTo(W.get(), QPoint(0, 0)), e->size());
        const QRect v = View()->ImageToViewRect(t->SRect());
        const QRect object(View()->mapTo(W.get(), v.topLeft()), v.size());
        EXPECT_FALSE(panel->geometry().intersects(field)) << "panel over the field";
        EXPECT_FALSE(panel->geometry().intersects(object)) << "panel over the object";
        // Still over the view, where it can be reached.
        EXPECT_TRUE(QRect(View()->mapTo(W.get(), QPoint(0, 0)), View()->size()).contains(panel->geometry()));
        // And it stays clear while the typing goes on.
        QTest::keyClicks(e, QStringLiteral("some words"));
        Editing()->Refresh();
        EXPECT_FALSE(panel->geometry().intersects(object));
        QTest::keyClick(e, Qt::Key_Escape);
        ClearObjects();
        Editing()->Refresh();
    }
}

// A vertical text is typed with the object showing it as it is drawn, in
// columns: the field shows no text of its own across the object, and the
// committed text is one undo step.
TEST_F(TextEditingTest, VerticalTextShowsInColumnsWhileTyped) {
    TRow& preset = *Doc()->FPropDT->Items(shText);
    SetRowBool(preset, ObjCell::DirectionVertical, true);
    SetRowText(preset, ObjCell::Text, QString());
    SetRowInt(preset, ObjCell::FontColor, 0xFF0000); // blue
    SetRowInt(preset, ObjCell::FontSize, 30);
    TImgText* t = DrawWith("sbShape8", QRect(60, 30, 200, 240));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->DirectionVertical());
    ASSERT_TRUE(Editing()->Editing());
    QTextEdit* e = Editing()->Editor();
    const QString typed = QStringLiteral("中文字ABC");
    QInputMethodEvent ime(QString(), {});
    ime.setCommitString(QStringLiteral("中文字"));
    QApplication::sendEvent(e, &ime);
    QTest::keyClicks(e, QStringLiteral("ABC"));
    QApplication::processEvents();
    ASSERT_EQ(e->toPlainText(), typed);
    // The object shows the typed text, one column taller than wide.
    ASSERT_TRUE(Editing()->Editing());
    t = Editing()->EditedShape();
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->TextHidden());
    EXPECT_EQ(t->Text(), typed);
    const QRectF g = t->GlyphPath().boundingRect();
    EXPECT_GT(g.height(), 2 * g.width());
    int blue = 0;
    const TBitmap32& shown = *Doc()->FBitmap;
    for (int y = 30; y < 270; ++y)
        for (int x = 60; x < 260; ++x) blue += shown.Pixel(x, y) == 0xFF0000FFu;
    EXPECT_GT(blue, 30);
    // The field itself paints no text across the object.
    const QImage field = e->grab().toImage();
    int fieldBlue = 0;
    for (int y = 0; y < field.height(); ++y)
        for (int x = 0; x < field.width(); ++x) {
            const QColor c = field.pixelColor(x, y);
            fieldBlue += c.blue() > 150 && c.red() < 100 && c.green() < 100;
        }
    EXPECT_EQ(fieldBlue, 0);
    // It covers the text area, where the columns are.
    EXPECT_TRUE(e->geometry().contains(View()->ImageToViewRect(QRect(80, 50, 160, 200))));

    QTest::keyClick(e, Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_NE(Only(), nullptr);
    EXPECT_EQ(Only()->Text(), typed);
    W->Commands()->Undo();
    ASSERT_NE(Only(), nullptr);
    EXPECT_TRUE(Only()->Text().isEmpty());

    // Switched to horizontal while typed: the field shows the text again
    // and the object hides its own.
    Editing()->BeginEdit(Only());
    ASSERT_TRUE(Editing()->Editing());
    QTest::keyClicks(Editing()->Editor(), QStringLiteral("xy"));
    Doc()->SetProperty(QStringLiteral("DirectionVertical"), 0, true);
    Editing()->Refresh();
    t = Editing()->EditedShape();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->TextHidden());
    EXPECT_TRUE(t->Text().isEmpty());
    Editing()->EndEdit(true);
    ASSERT_NE(Only(), nullptr);
    EXPECT_EQ(Only()->Text(), QStringLiteral("xy"));
    EXPECT_FALSE(Only()->TextHidden());
}
