// The look controls of the property row in the editor window under Qt's
// offscreen platform: width buttons, opacity slider, pen style and the two
// colour buttons change the selected objects (one undo step each) and the
// current tool's defaults, which the next object drawn starts with; and the
// default text and font of new texts follow the interface language.

#include "EditorWindowTest.h"

#include "app/EditorCommands.h"
#include "app/Language.h"
#include "app/PropertyPanels.h"
#include "document/ObjectRows.h"
#include "objects/ImageShape.h"

#include <QAction>
#include <QEnterEvent>
#include <QMenu>
#include <QLabel>
#include <QSlider>

using namespace varnoti;

namespace {

constexpr TColor32 kRed32 = 0xFFFF0000u;
constexpr TColor32 kWhite32 = 0xFFFFFFFFu;

class PropertyRow : public TEditorWindowTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenEditor(400, 300, kWhite32)); }

    // Draws an object of the tool on the button with a drag and returns it
    // (selected, as drawn objects are).
    TImgShape* DrawWith(const char* ToolButton, QRect Box) {
        Button(ToolButton)->click();
        Drag(At(Box.left(), Box.top()), At(Box.right(), Box.bottom()));
        QApplication::processEvents();
        const int n = Doc()->ShapeRowCount();
        return n > 0 ? Doc()->ShapeAt(n - 1) : nullptr;
    }
    void Deselect() {
        Doc()->SelectShape(selNone, -1);
        Doc()->Draw();
        W->ShowToolProperties();
    }
    TRow& Preset(TShapeType T) { return *Doc()->FPropDT->Items(T); }
    QAction* Action(const QString& Name) { return W->findChild<QAction*>(Name); }
    QSlider* Opacity() { return W->findChild<QSlider*>(QStringLiteral("sliderOpacity")); }
    TColor32 Pixel(int X, int Y) { return Doc()->FBitmap->Pixel(X, Y); }
    void Undo() {
        Button("sbUndo")->click();
        QApplication::processEvents();
    }
};

// The box 50..150 x 50..120 with a red outline of the tool's width: the
// column two pixels inside the left edge is red only from width 5 on.
TEST_F(PropertyRow, WidthButtonsChangeTheSelectedObjectOnceUndoablyAndTheNextOne) {
    TImgShape* r = DrawWith("sbShape3", QRect(QPoint(50, 50), QPoint(150, 120)));
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->Selected());
    EXPECT_EQ(r->OutWidth(), 2);
    EXPECT_TRUE(Button("sbWidthPx2")->isChecked());
    EXPECT_EQ(Pixel(52, 85), kWhite32);
    const int undo = Doc()->UndoIndex();

    Button("sbWidthPx5")->click();
    EXPECT_EQ(r->OutWidth(), 5);
    EXPECT_EQ(RowInt(Preset(shRectangle), ObjCell::OutWidth), 5);
    EXPECT_EQ(Doc()->FProcessWidth, 5);
    EXPECT_EQ(Doc()->UndoIndex(), undo + 1);
    EXPECT_EQ(Pixel(52, 85), kRed32);

    // The second page: 6 to 10, the tenth in two places.
    Button("sbWidthPageDown")->click();
    EXPECT_EQ(Button("sbWidthPx1")->text(), QStringLiteral("  6 px"));
    EXPECT_EQ(Button("sbWidthPx5")->text(), QStringLiteral("10 px"));
    Button("sbWidthPx5")->click();
    EXPECT_EQ(r->OutWidth(), 10);
    EXPECT_EQ(Doc()->UndoIndex(), undo + 2);

    // Each change is one undo step.
    Undo();
    ASSERT_EQ(Doc()->ShapeRowCount(), 1);
    EXPECT_EQ(Doc()->ShapeAt(0)->OutWidth(), 5);
    Undo();
    EXPECT_EQ(Doc()->ShapeAt(0)->OutWidth(), 2);
    EXPECT_EQ(Pixel(52, 85), kWhite32);

    // The tool keeps the last width for the next rectangle.
    Deselect();
    TImgShape* next = DrawWith("sbShape3", QRect(QPoint(200, 150), QPoint(300, 250)));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->OutWidth(), 10);
    EXPECT_EQ(Pixel(204, 200), kRed32);
    // The controls show the selected object's width on its page.
    EXPECT_EQ(Button("sbWidthPx5")->text(), QStringLiteral("10 px"));
    EXPECT_TRUE(Button("sbWidthPx5")->isChecked());
}

TEST_F(PropertyRow, WidthWithNothingSelectedChangesOnlyTheToolsDefault) {
    Button("sbShape2")->click();
    const int undo = Doc()->UndoIndex();
    Button("sbWidthPx4")->click();
    EXPECT_EQ(RowInt(Preset(shArrow), ObjCell::OutWidth), 4);
    EXPECT_EQ(Doc()->FProcessWidth, 4);
    EXPECT_EQ(Doc()->UndoIndex(), undo);
    // Other tools keep theirs.
    EXPECT_EQ(RowInt(Preset(shRectangle), ObjCell::OutWidth), 2);
    Button("sbShape3")->click();
    EXPECT_TRUE(Button("sbWidthPx2")->isChecked());
    Button("sbShape2")->click();
    EXPECT_TRUE(Button("sbWidthPx4")->isChecked());
}

TEST_F(PropertyRow, OpacitySliderChangesTheSelectedObjectAndTheNextOne) {
    struct Case {
        const char* Tool;
        TShapeType Type;
        int Top; // the object's top; the next one beside it
    };
    for (const Case& c : {Case{"sbShape3", shRectangle, 20}, Case{"sbShape12", shHLRect, 160}}) {
        SCOPED_TRACE(c.Tool);
        Deselect();
        TImgShape* s = DrawWith(c.Tool, QRect(QPoint(20, c.Top), QPoint(120, c.Top + 100)));
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->ShapeType(), c.Type);
        // The left edge: red outline, or the yellow of the highlight.
        const QPoint edge(20, c.Top + 50);
        const TColor32 before = Pixel(edge.x(), edge.y());
        ASSERT_LT(BlueComponent(before), 100);
        const int undo = Doc()->UndoIndex();
        Opacity()->setValue(51);
        EXPECT_EQ(s->Opacity(), 51);
        EXPECT_EQ(W->findChild<QLabel*>(QStringLiteral("lblOpacity"))->text(), QStringLiteral("20%"));
        EXPECT_EQ(RowInt(Preset(c.Type), ObjCell::Opacity), 51);
        EXPECT_EQ(Doc()->UndoIndex(), undo + 1);
        // Mostly the white below shows now.
        EXPECT_GT(BlueComponent(Pixel(edge.x(), edge.y())), 180);
        Undo();
        const int n = Doc()->ShapeRowCount();
        EXPECT_EQ(Doc()->ShapeAt(n - 1)->Opacity(), 255);
        EXPECT_EQ(Pixel(edge.x(), edge.y()), before);
        Deselect();
        TImgShape* next = DrawWith(c.Tool, QRect(QPoint(200, c.Top), QPoint(300, c.Top + 100)));
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->Opacity(), 51);
    }
}

TEST_F(PropertyRow, ColourButtonsSetOutlineAndFillOrTakeThemAway) {
    TImgShape* r = DrawWith("sbShape3", QRect(QPoint(50, 50), QPoint(150, 120)));
    ASSERT_NE(r, nullptr);
    const std::vector<TColor>& palette = TPropertyPanels::PaletteColors();
    // Swatch 13 is pure blue, 10 pure yellow.
    const TColor blue = palette[13], yellow = palette[10];
    ASSERT_EQ(Color32(blue), 0xFF0000FFu);
    ASSERT_EQ(Color32(yellow), 0xFFFFFF00u);
    const int undo = Doc()->UndoIndex();

    auto* blueSwatch = W->findChild<QToolButton*>(QStringLiteral("cbColorItem13"));
    auto* yellowSwatch = W->findChild<QToolButton*>(QStringLiteral("cbFillColorItem10"));
    QAction* noOutline = Action(QStringLiteral("cbColorNone"));
    ASSERT_NE(blueSwatch, nullptr);
    ASSERT_NE(yellowSwatch, nullptr);
    ASSERT_NE(noOutline, nullptr);
    blueSwatch->click();
    EXPECT_EQ(r->Color(), blue);
    EXPECT_TRUE(r->IsOutline());
    EXPECT_EQ(Pixel(50, 85), 0xFF0000FFu);
    EXPECT_EQ(RowInt(Preset(shRectangle), ObjCell::Color), blue);
    EXPECT_EQ(Doc()->UndoIndex(), undo + 1);

    yellowSwatch->click();
    EXPECT_TRUE(r->IsFill());
    EXPECT_EQ(r->FillColor(), yellow);
    EXPECT_EQ(Pixel(100, 85), 0xFFFFFF00u);
    EXPECT_TRUE(RowBool(Preset(shRectangle), ObjCell::IsFill));
    EXPECT_EQ(Doc()->UndoIndex(), undo + 2);

    // No outline colour: no outline.
    noOutline->trigger();
    EXPECT_FALSE(r->IsOutline());
    EXPECT_GT(RedComponent(Pixel(50, 85)), 100); // no blue edge any more
    EXPECT_EQ(Pixel(52, 85), 0xFFFFFF00u);
    EXPECT_FALSE(RowBool(Preset(shRectangle), ObjCell::IsOutline));
    EXPECT_EQ(Doc()->UndoIndex(), undo + 3);

    Undo();
    EXPECT_EQ(Pixel(50, 85), 0xFF0000FFu);
    Undo();
    EXPECT_EQ(Pixel(100, 85), kWhite32);
    Undo();
    EXPECT_EQ(Pixel(50, 85), kRed32);

    // The next rectangle: yellow inside, no outline.
    Deselect();
    TImgShape* next = DrawWith("sbShape3", QRect(QPoint(200, 150), QPoint(300, 250)));
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->IsFill());
    EXPECT_FALSE(next->IsOutline());
    EXPECT_EQ(Pixel(210, 200), 0xFFFFFF00u);
}

TEST_F(PropertyRow, PaletteHoverPreviewsAndClosingWithoutChoiceTakesItBack) {
    TImgShape* r = DrawWith("sbShape3", QRect(QPoint(50, 50), QPoint(150, 120)));
    ASSERT_NE(r, nullptr);
    auto* menu = W->findChild<QMenu*>(QStringLiteral("cbColorMenu"));
    ASSERT_NE(menu, nullptr);
    const int undo = Doc()->UndoIndex();
    menu->popup(QPoint(10, 10));
    QApplication::processEvents();
    auto* swatch = W->findChild<QToolButton*>(QStringLiteral("cbColorItem13"));
    ASSERT_NE(swatch, nullptr);
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QApplication::sendEvent(swatch, &enter);
    EXPECT_EQ(Pixel(50, 85), 0xFF0000FFu);
    menu->hide();
    QApplication::processEvents();
    EXPECT_EQ(r->Color(), 255);
    EXPECT_EQ(Pixel(50, 85), kRed32);
    EXPECT_EQ(Doc()->UndoIndex(), undo);
}

TEST_F(PropertyRow, PenStyleChangesTheSelectedObjectAndTheDefaults) {
    TImgShape* r = DrawWith("sbShape3", QRect(QPoint(50, 50), QPoint(250, 120)));
    ASSERT_NE(r, nullptr);
    const int undo = Doc()->UndoIndex();
    QAction* dash = Action(QStringLiteral("muPenStyle1"));
    ASSERT_NE(dash, nullptr);
    dash->trigger();
    EXPECT_EQ(r->PenStyle(), 1);
    EXPECT_EQ(RowInt(Preset(shRectangle), ObjCell::PenStyle), 1);
    EXPECT_EQ(Doc()->UndoIndex(), undo + 1);
    // Dashes: gaps along the top edge.
    int white = 0;
    for (int x = 55; x < 245; ++x) white += Pixel(x, 50) == kWhite32;
    EXPECT_GT(white, 20);
    Undo();
    EXPECT_EQ(Doc()->ShapeAt(0)->PenStyle(), 0);
    Deselect();
    TImgShape* next = DrawWith("sbShape3", QRect(QPoint(50, 150), QPoint(250, 250)));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->PenStyle(), 1);
}

// ---- Default text and font of the text tools.

class TextDefaults : public ::testing::Test {
protected:
    void TearDown() override { FreeAppGlobals(); }
    TTempHome Home;
};

TEST_F(TextDefaults, TextAndCalloutRowsTakeTheLanguagesTextAndFont) {
    InitAppGlobals(QString::fromLatin1(kAppId), kEditionCode, TAppGlobalsOptions{Home.Path("data"), 0});
    for (int lang : {kLangChinese, kLangEnglish}) {
        SCOPED_TRACE(lang);
        CurrentLanguage = lang;
        const QString font = LangText(1, kTextDefaultFontName), text = LangText(1, kTextDefaultText);
        ASSERT_FALSE(font.isEmpty());
        ASSERT_FALSE(text.isEmpty());
        TEditorCommands c(nullptr, nullptr);
        for (TShapeType t : {shText, shCallout}) {
            const TRow& row = *c.PropertyPresets().Items(t);
            EXPECT_EQ(RowText(row, ObjCell::FontName), font);
            EXPECT_EQ(UnescapeTableText(RowText(row, ObjCell::Text)), text);
        }
    }
    // Each language its own.
    EXPECT_NE(LangTextIn(*LangTable, 1, kTextDefaultText, kLangChinese),
              LangTextIn(*LangTable, 1, kTextDefaultText, kLangEnglish));
    EXPECT_NE(LangTextIn(*LangTable, 1, kTextDefaultFontName, kLangChinese),
              LangTextIn(*LangTable, 1, kTextDefaultFontName, kLangEnglish));
}

} // namespace
