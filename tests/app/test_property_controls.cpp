// Every control of the property panels driven in the editor window under
// Qt's offscreen platform, one table row per control: what it leaves in the
// window's field, in the current tool's default row, in the selected object,
// and whether it recorded an undo step; the same controls with nothing
// selected; the controls that stay quiet while the panels are being filled.

#include "EditorWindowTest.h"

#include "app/BrushToolPanel.h"
#include "app/ColorDropDown.h"
#include "app/DropDownTimer.h"
#include "app/GradientToolPanel.h"
#include "app/Language.h"
#include "app/PropertyControls.h"
#include "app/PropertyPanels.h"
#include "app/TextEditing.h"
#include "app/TextPanel.h"
#include "app/ToolController.h"
#include "document/ObjectRows.h"
#include "objects/ImageLine.h"
#include "objects/ImageText.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include <QAction>
#include <QColorDialog>
#include <QEnterEvent>
#include <QFontComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>

#include <functional>

using namespace varnoti;

namespace {

// Opaque white, which the tests also read back from the canvas wherever no shape paints.
constexpr TColor32 kWhite32 = 0xFFFFFFFFu;

class PropertyControlTable : public TEditorWindowTest {
protected:
    // Every test starts from a newly opened editor; ASSERT_NO_FATAL_FAILURE ends the test at once
    // if opening failed.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenEditor(400, 300, kWhite32)); }

public:
    // The table's drivers reach the window through the fixture.
    using TEditorWindowTest::Button;
    using TEditorWindowTest::Doc;
    using TEditorWindowTest::W;

    // Draws with the tool behind ToolButton by dragging from Box's top-left to its bottom-right,
    // and returns the newest shape row, or null when the document holds none.
    TImgShape* DrawWith(const char* ToolButton, QRect Box) {
        Button(ToolButton)->click();
        Drag(At(Box.left(), Box.top()), At(Box.right(), Box.bottom()));
        QApplication::processEvents();
        // A text opens its in-place editor: leave it.
        if (QTextEdit* e = W->TextEditing()->Editor()) QTest::keyClick(e, Qt::Key_Escape);
        // Refreshing after the in-place editor is closed keeps the text-editing state in step
        // before the shape is read.
        W->TextEditing()->Refresh();
        QApplication::processEvents();
        const int n = Doc()->ShapeRowCount();
        return n > 0 ? Doc()->ShapeAt(n - 1) : nullptr;
    }
    // The first TPropertyPanels found under the window; fields and the width page are read through
    // it.
    TPropertyPanels* Props() { return W->findChild<TPropertyPanels*>(); }
    TToolValues& Fields() { return Props()->Values(); }
    // Dereferences the row for T at once, so it is used only for shape types that have a preset
    // row.
    TRow& Preset(TShapeType T) { return *Doc()->FPropDT->Items(T); }
    template <class T>
    T* Find(const char* Name) {
        return W->findChild<T*>(QString::fromLatin1(Name));
    }
    QAction* Action(const char* Name) { return Find<QAction>(Name); }
    // Clears the selection and redraws, then shows the tool's own properties, so later controls
    // act on the tool's row rather than on a shape.
    void Deselect() {
        Doc()->SelectShape(selNone, -1);
        Doc()->Draw();
        W->ShowToolProperties();
        W->TextEditing()->Refresh();
    }
};

// One control: how to drive it, the value it should leave, and where.
struct ControlCase {
    const char* Name;
    // Clicks, triggers or sets the control through the fixture; Field, when set, reads the
    // window's value back afterwards.
    std::function<void(PropertyControlTable&)> Drive;
    // The window field, read back (none: the control keeps no field).
    std::function<int(TToolValues&)> Field;
    int Cell;  // the preset cell of the tool's row, -1 none
    int Value; // what the field, the cell and the object hold afterwards
    // Reads the value from the selected shape; ignored when nothing is selected.
    std::function<int(TImgShape&)> Object;
    // Whether one undo step is expected; RunCase counts it only when a shape is selected, since
    // without one no step may appear.
    bool Undo;
};

// Palette items: 13 is pure blue, 10 pure yellow.
constexpr int kBlueItem = 13;
constexpr int kYellowItem = 10;
// The drop-down palette's colour at index I, the expected value for item buttons.
TColor PaletteAt(int I) { return TColorDropDown::PaletteColors()[I]; }

// An ASSERT in a void helper ends only the helper, so a missing control is reported and the
// calling case goes on.
void ClickNamed(PropertyControlTable& T, const char* Name) {
    auto* b = T.W->findChild<QToolButton*>(QString::fromLatin1(Name));
    ASSERT_NE(b, nullptr) << Name;
    b->click();
}

void Trigger(PropertyControlTable& T, const char* Name) {
    auto* a = T.W->findChild<QAction*>(QString::fromLatin1(Name));
    ASSERT_NE(a, nullptr) << Name;
    a->trigger();
}

void RunCase(PropertyControlTable& T, const ControlCase& C, TShapeType Tool, TImgShape* S) {
    SCOPED_TRACE(C.Name);
    // The undo index before driving is the baseline for the step count checked last.
    const int undo = T.Doc()->UndoIndex();
    C.Drive(T);
    // Processing events lets queued signals from the control reach the document before anything is
    // read.
    QApplication::processEvents();
    if (C.Field) {
        EXPECT_EQ(C.Field(T.Fields()), C.Value);
    }
    if (C.Cell >= 0) {
        EXPECT_EQ(RowInt(T.Preset(Tool), C.Cell), C.Value);
    }
    if (S && C.Object) {
        EXPECT_EQ(C.Object(*S), C.Value);
    }
    // Exactly one step with a selected shape and an undoable case, none otherwise; with nothing
    // selected the undo index may not move at all.
    EXPECT_EQ(T.Doc()->UndoIndex(), undo + (S && C.Undo ? 1 : 0));
}

// The row of the look controls, for the rectangle tool.
std::vector<ControlCase> LookControls() {
    const TColor blue = PaletteAt(kBlueItem), yellow = PaletteAt(kYellowItem);
    // Cases run in order on one window, so each starts from what the previous ones left: the last
    // two turn fill on and outline off, which the caller checks afterwards.
    return {
        {"sbWidthPx3", [](auto& T) { ClickNamed(T, "sbWidthPx3"); }, [](auto& F) { return F.FShapeOutWidth; },
         ObjCell::OutWidth, 3, [](auto& S) { return S.OutWidth(); }, true},
        {"page 1, sbWidthPx4",
         [](auto& T) {
             // Page 1 holds widths 6 to 10, so its fourth button is 5 x 1 + 4 = 9; going back up
             // leaves page 0 showing for the later cases.
             ClickNamed(T, "sbWidthPageDown");
             ClickNamed(T, "sbWidthPx4");
             ClickNamed(T, "sbWidthPageUp");
         },
         [](auto& F) { return F.FShapeOutWidth; }, ObjCell::OutWidth, 9, [](auto& S) { return S.OutWidth(); }, true},
        {"muPenStyle2", [](auto& T) { Trigger(T, "muPenStyle2"); }, [](auto& F) { return F.FShapePenStyle; },
         ObjCell::PenStyle, 2, [](auto& S) { return S.PenStyle(); }, true},
        {"sliderOpacity", [](auto& T) { T.template Find<QSlider>("sliderOpacity")->setValue(128); },
         [](auto& F) { return F.FShapeOpacity; }, ObjCell::Opacity, 128, [](auto& S) { return S.Opacity(); }, true},
        {"outline colour", [](auto& T) { ClickNamed(T, "cbColorItem13"); }, [](auto& F) { return int(F.FShapeColor); },
         ObjCell::Color, int(blue), [](auto& S) { return int(S.Color()); }, true},
        {"fill colour", [](auto& T) { ClickNamed(T, "cbFillColorItem10"); },
         [](auto& F) { return int(F.FShapeFillColor); }, ObjCell::FillColor, int(yellow),
         [](auto& S) { return int(S.FillColor()); }, true},
        {"no outline", [](auto& T) { Trigger(T, "cbColorNone"); }, [](auto& F) { return int(F.FShapeIsOutline); },
         -1, 0, [](auto& S) { return int(S.IsOutline()); }, true},
    };
}

TEST_F(PropertyControlTable, LookControlsWithARectangleSelected) {
    // Drawing leaves the new rectangle selected, so each control must change the shape, the
    // rectangle row and the field together, with one undo step.
    TImgShape* r = DrawWith("sbShape3", QRect(QPoint(50, 50), QPoint(150, 120)));
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->Selected());
    for (const ControlCase& c : LookControls()) RunCase(*this, c, shRectangle, r);
    // The switches went into the fields and the row as booleans.
    EXPECT_TRUE(Fields().FShapeIsFill);
    EXPECT_TRUE(r->IsFill());
    EXPECT_TRUE(RowBool(Preset(shRectangle), ObjCell::IsFill));
    EXPECT_FALSE(RowBool(Preset(shRectangle), ObjCell::IsOutline));
    // The width used for drawing follows the last width chosen, 9.
    EXPECT_EQ(Doc()->FProcessWidth, 9);
    // 128 of 255 is 50.2 percent, shown as 50%.
    EXPECT_EQ(Find<QLabel>("lblOpacity")->text(), QStringLiteral("50%"));
}

TEST_F(PropertyControlTable, LookControlsWithNothingSelectedChangeTheToolsRowOnly) {
    // With the ellipse tool and no selection, the cases check the field and the ellipse row, and
    // that no undo step appears.
    Button("sbShape15")->click();
    ASSERT_EQ(W->Tools()->Tool(), shEllipse);
    for (const ControlCase& c : LookControls()) RunCase(*this, c, shEllipse, nullptr);
    EXPECT_EQ(Doc()->FProcessWidth, 9);
    // Other tools keep theirs.
    EXPECT_EQ(RowInt(Preset(shRectangle), ObjCell::OutWidth), 2);
    EXPECT_EQ(RowInt(Preset(shRectangle), ObjCell::PenStyle), 0);
}

TEST_F(PropertyControlTable, ArrowButtons) {
    TImgShape* a = DrawWith("sbShape2", QRect(QPoint(40, 40), QPoint(200, 120)));
    ASSERT_NE(a, nullptr);
    auto arrowType = [](TImgShape& S) { return dynamic_cast<TImgLine&>(S).ArrowType(); };
    // Each value differs from the one set before it, so every click is a change.
    for (int type : {2, 1, 0}) {
        // name lives through the RunCase call that uses its constData, and the lambda holds its
        // own copy.
        const QByteArray name = "sbArrow" + QByteArray::number(type);
        RunCase(*this,
                {name.constData(), [name](auto& T) { ClickNamed(T, name.constData()); },
                 [](auto& F) { return F.FShapeArrowType; }, ObjCell::LineArrowType, type, arrowType, true},
                shArrow, a);
    }
}

TEST_F(PropertyControlTable, TextPanelControlsWithACalloutSelected) {
    // A callout is a text shape, so the text panel shows; its switches are compared as -1 for on
    // and 0 for off, the way the row stores them.
    TImgShape* s = DrawWith("sbShape13", QRect(QPoint(40, 40), QPoint(220, 140)));
    auto* t = dynamic_cast<TImgText*>(s);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(W->Tools()->Tool(), shCallout);
    auto* panel = W->findChild<TTextPanel*>(QStringLiteral("pnlText"));
    ASSERT_TRUE(panel && panel->isVisible());
    auto asText = [](TImgShape& S) -> TImgText& { return dynamic_cast<TImgText&>(S); };
    const TColor blue = PaletteAt(kBlueItem);
    // sbTextVertical is clicked twice: the first case expects vertical text on, the second expects
    // it off again.
    const std::vector<ControlCase> cases = {
        {"cbFontSize", [](auto& T) { T.template Find<QSpinBox>("cbFontSize")->setValue(31); }, nullptr,
         ObjCell::FontSize, 31, [asText](auto& S) { return asText(S).FontSize(); }, true},
        {"sbFontBold", [](auto& T) { ClickNamed(T, "sbFontBold"); }, nullptr, ObjCell::FontBold, -1,
         [asText](auto& S) { return asText(S).FontBold() ? -1 : 0; }, true},
        {"sbFontItalic", [](auto& T) { ClickNamed(T, "sbFontItalic"); }, nullptr, ObjCell::FontItalic, -1,
         [asText](auto& S) { return asText(S).FontItalic() ? -1 : 0; }, true},
        {"sbFontUnderline", [](auto& T) { ClickNamed(T, "sbFontUnderline"); }, nullptr, ObjCell::FontUnderline, -1,
         [asText](auto& S) { return asText(S).FontUnderline() ? -1 : 0; }, true},
        {"sbTextVertical", [](auto& T) { ClickNamed(T, "sbTextVertical"); }, nullptr, ObjCell::DirectionVertical, -1,
         [asText](auto& S) { return asText(S).DirectionVertical() ? -1 : 0; }, true},
        {"sbTextVertical up", [](auto& T) { ClickNamed(T, "sbTextVertical"); }, nullptr, ObjCell::DirectionVertical, 0,
         [asText](auto& S) { return asText(S).DirectionVertical() ? -1 : 0; }, true},
        {"sbFontStroke", [](auto& T) { ClickNamed(T, "sbFontStroke"); }, nullptr, ObjCell::FontStroke, -1,
         [asText](auto& S) { return asText(S).FontStroke() ? -1 : 0; }, true},
        {"muStrokeWidth4", [](auto& T) { Trigger(T, "muStrokeWidth4"); }, nullptr, ObjCell::FontStrokeWidth, 4,
         [asText](auto& S) { return asText(S).FontStrokeWidth(); }, true},
        {"clFontColor", [](auto& T) { ClickNamed(T, "clFontColorItem13"); }, nullptr, ObjCell::FontColor, int(blue),
         [asText](auto& S) { return int(asText(S).FontColor()); }, true},
        {"clFontStrokeColor", [](auto& T) { ClickNamed(T, "clFontStrokeColorItem10"); }, nullptr,
         ObjCell::FontStrokeColor, int(PaletteAt(kYellowItem)),
         [asText](auto& S) { return int(asText(S).FontStrokeColor()); }, true},
        {"sbAlignRight", [](auto& T) { ClickNamed(T, "sbAlignRight"); }, [](auto& F) { return F.FShapeTextAlign; }, -1,
         2, [asText](auto& S) { return asText(S).Alignment(); }, true},
        {"sbAlignLeft", [](auto& T) { ClickNamed(T, "sbAlignLeft"); }, [](auto& F) { return F.FShapeTextAlign; }, -1, 0,
         [asText](auto& S) { return asText(S).Alignment(); }, true},
        {"sbAlignMiddle", [](auto& T) { ClickNamed(T, "sbAlignMiddle"); }, [](auto& F) { return F.FShapeTextLayout; },
         -1, 0, [asText](auto& S) { return asText(S).Layout(); }, true},
    };
    ASSERT_EQ(t->Layout(), 1); // so that the middle button goes up
    // All cases run on the same callout in turn, each adding one undo step.
    for (const ControlCase& c : cases) RunCase(*this, c, shCallout, t);

    // The hollow stroke takes the place of the stroke, in the row as well.
    const int undo = Doc()->UndoIndex();
    // The hollow stroke clears the plain stroke in the shape and in the callout row, as one undo
    // step.
    ClickNamed(*this, "sbFontStrokeEmpty");
    EXPECT_TRUE(t->FontStrokeEmpty());
    EXPECT_FALSE(t->FontStroke());
    EXPECT_TRUE(RowBool(Preset(shCallout), ObjCell::FontStrokeEmpty));
    EXPECT_FALSE(RowBool(Preset(shCallout), ObjCell::FontStroke));
    EXPECT_EQ(Doc()->UndoIndex(), undo + 1);
    // The stroke's colour and width show while either is down.
    EXPECT_TRUE(Find<QToolButton>("clFontStrokeColor")->isVisible());
    // Clicking again turns the hollow stroke off; with both strokes off, the stroke colour and
    // width controls hide.
    ClickNamed(*this, "sbFontStrokeEmpty");
    EXPECT_FALSE(Find<QToolButton>("clFontStrokeColor")->isVisible());
    EXPECT_FALSE(Find<QToolButton>("sbFontStrokeWidth")->isVisible());

    // The font name, a text.
    auto* font = Find<QFontComboBox>("cbFontName");
    // Any index other than the current one, so setting it is a real change.
    const int other = font->currentIndex() == 0 ? 1 : 0;
    ASSERT_GT(font->count(), 1);
    font->setCurrentIndex(other);
    const QString family = font->currentFont().family();
    EXPECT_EQ(t->FontName(), family);
    EXPECT_EQ(RowText(Preset(shCallout), ObjCell::FontName), family);
    // Hollow on, hollow off and the font name make three steps since the baseline.
    EXPECT_EQ(Doc()->UndoIndex(), undo + 3);

    // The text typed in place is the window's text field.
    W->TextEditing()->BeginEdit(t);
    ASSERT_NE(W->TextEditing()->Editor(), nullptr);
    W->TextEditing()->Editor()->setPlainText(QStringLiteral("typed"));
    W->TextEditing()->EndEdit(true);
    EXPECT_EQ(t->Text(), QStringLiteral("typed"));
    EXPECT_EQ(Fields().FShapeTextStr, QStringLiteral("typed"));
    EXPECT_EQ(Doc()->UndoIndex(), undo + 4);
}

TEST_F(PropertyControlTable, BrushDiameterAndFlowTakeNoUndoStep) {
    TImgShape* r = DrawWith("sbShape3", QRect(QPoint(50, 50), QPoint(150, 120)));
    ASSERT_NE(r, nullptr);
    // The rectangle is deselected first, so brush settings cannot reach it: it keeps width 2.
    Deselect();
    Button("sbToolBrush")->click();
    ASSERT_EQ(W->Tools()->Tool(), shBrush);
    const int undo = Doc()->UndoIndex();
    // The diameter is the brush's outline width: field, row and drawing width all become 47.
    Find<QSpinBox>("editBrushDiameter")->setValue(47);
    EXPECT_EQ(Fields().FShapeOutWidth, 47);
    EXPECT_EQ(RowInt(Preset(shBrush), ObjCell::OutWidth), 47);
    EXPECT_EQ(Doc()->FProcessWidth, 47);
    Find<QSpinBox>("editBrushFlow")->setValue(30);
    // Flow goes to cell 40 of the brush row and to the document's brush flow.
    EXPECT_EQ(RowInt(Preset(shBrush), 40), 30);
    EXPECT_EQ(Doc()->FProcessBrushFlow, 30);
    // Neither spin box records an undo step.
    EXPECT_EQ(Doc()->UndoIndex(), undo);
    EXPECT_EQ(r->OutWidth(), 2);
}

// Filling the panels from an object or a preset stores nothing: the
// controls so marked do nothing while pending; the others always act.
TEST(PropertyControlRows, PendingControlsDoNothingWhileThePanelsAreFilled) {
    // Controls that ApplyControl skips while the target's last member, the pending flag, is set.
    const char* quiet[] = {"txtText",      "cbFontName",     "cbFontSize",      "clFontColor",    "clFontStrokeColor",
                           "muStrokeWidth3", "sbFontBold",   "sbFontItalic",    "sbFontUnderline", "sbTextVertical",
                           "sbFontStroke", "sbFontStrokeEmpty", "sbAlignLeft",   "sbAlignCenter",  "sbAlignRight",
                           "sbAlignMiddle", "sbArrow1",      "clColor",         "clFillColor",    "sliderOpacity"};
    // These act even while pending and report true.
    const char* always[] = {"sbWidthPx2", "sbWidthPx5", "editBrushDiameter", "btnPenStyle"};
    for (const char* name : quiet) {
        SCOPED_TRACE(name);
        // Fresh values per control, compared field by field against a copy taken before the
        // pending call.
        TToolValues v;
        const TToolValues before = v;
        // Pending: the call reports false and leaves the sampled fields as they were.
        EXPECT_FALSE(ApplyControl(QLatin1String(name), TControlTarget{nullptr, shText, &v, true},
                                  TControlValue{7, QStringLiteral("x"), false}));
        EXPECT_EQ(v.FShapeTextStr, before.FShapeTextStr);
        EXPECT_EQ(v.FShapeTextAlign, before.FShapeTextAlign);
        EXPECT_EQ(v.FShapeTextLayout, before.FShapeTextLayout);
        EXPECT_EQ(v.FShapeArrowType, before.FShapeArrowType);
        EXPECT_EQ(v.FShapeColor, before.FShapeColor);
        EXPECT_EQ(v.FShapeIsFill, before.FShapeIsFill);
        // The same control acts when not pending.
        EXPECT_TRUE(ApplyControl(QLatin1String(name), TControlTarget{nullptr, shText, &v, false},
                                 TControlValue{7, QStringLiteral("x"), false}));
    }
    for (const char* name : always) {
        SCOPED_TRACE(name);
        TToolValues v;
        EXPECT_TRUE(ApplyControl(QLatin1String(name), TControlTarget{nullptr, shRectangle, &v, true}, TControlValue{7}));
    }
    // Not a control of the table.
    TToolValues v;
    // Names outside the table report false even when not pending.
    EXPECT_FALSE(ApplyControl(u"sbWidthPage", TControlTarget{nullptr, shRectangle, &v, false}, TControlValue{7}));
    EXPECT_FALSE(ApplyControl(u"sbGradient", TControlTarget{nullptr, shRectangle, &v, false}, TControlValue{7}));
}

// The width pages: 5 x page + 1 to + 5, right-aligned to three places
// (the tenth in two), line pictures only on the first two pages, the
// button of the current width down.
TEST_F(PropertyControlTable, WidthPagesShowTheirValues) {
    DrawWith("sbShape3", QRect(QPoint(50, 50), QPoint(150, 120)));
    // Width 3 lies on page 0, so its third button is down there and no button is down on the later
    // pages.
    ClickNamed(*this, "sbWidthPx3"); // width 3 on page 0
    struct Page {
        int Index;
        QStringList Texts;
        bool Pictures;
        int Down; // 1..5, 0 none
    };
    const Page pages[] = {
        {0, {"  1 px", "  2 px", "  3 px", "  4 px", "  5 px"}, true, 3},
        {1, {"  6 px", "  7 px", "  8 px", "  9 px", "10 px"}, true, 0},
        {2, {" 11 px", " 12 px", " 13 px", " 14 px", " 15 px"}, false, 0},
        {3, {" 16 px", " 17 px", " 18 px", " 19 px", " 20 px"}, false, 0},
    };
    // Each pass checks a page, then pages down, so the loop ends on page 4.
    for (const Page& p : pages) {
        SCOPED_TRACE(p.Index);
        ASSERT_EQ(Props()->WidthPageIndex(), p.Index);
        for (int i = 0; i < 5; ++i) {
            QToolButton* b = Button(QStringLiteral("sbWidthPx%1").arg(i + 1).toLatin1().constData());
            EXPECT_EQ(b->text(), p.Texts[i]);
            EXPECT_EQ(!b->icon().isNull(), p.Pictures);
            EXPECT_EQ(b->isChecked(), i + 1 == p.Down);
        }
        ClickNamed(*this, "sbWidthPageDown");
    }
    // Page 4 now; choosing there checks the button, and up goes back one
    // page at a time, never below 0.
    ClickNamed(*this, "sbWidthPx2");
    EXPECT_EQ(Fields().FShapeOutWidth, 22);
    EXPECT_TRUE(Button("sbWidthPx2")->isChecked());
    // Six steps up from page 4 would pass 0; the index stops there.
    for (int i = 0; i < 6; ++i) ClickNamed(*this, "sbWidthPageUp");
    EXPECT_EQ(Props()->WidthPageIndex(), 0);
    EXPECT_EQ(Button("sbWidthPx1")->text(), QStringLiteral("  1 px"));
}

} // namespace

// ---- colour drop-downs: preview, taking back, choosing, custom colours

namespace {

// Canvas pixel (50, 85) lies on the drawn rectangle's left outline and (100, 85) inside it.
class ColorDropDowns : public PropertyControlTable {
protected:
    // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that returns a
    // value.
    TImgShape* Rect() {
        TImgShape* r = DrawWith("sbShape3", QRect(QPoint(50, 50), QPoint(150, 120)));
        EXPECT_NE(r, nullptr);
        return r;
    }
    QMenu* Menu(const char* Name) { return Find<QMenu>(Name); }
    // Sends an enter event straight to the item, which starts a hover preview without a real
    // pointer.
    void Hover(QWidget* Item) {
        ASSERT_NE(Item, nullptr);
        QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
        QApplication::sendEvent(Item, &enter);
    }
    TColor32 Pixel(int X, int Y) { return Doc()->FBitmap->Pixel(X, Y); }
    // Runs Answer on the colour dialog once it is shown, then opens it from
    // the button's "More colours…".
    void WithDialog(const char* More, std::function<void(QColorDialog&)> Answer) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            seen = true;
            Answer(*dlg);
        });
        Action(More)->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(seen);
    }
};

// TColor keeps red in its low byte: TColor(255) reads back as kRed32 and TColor(0xFF0000) as
// kBlue32 in these tests.
constexpr TColor32 kRed32 = 0xFFFF0000u;
constexpr TColor32 kBlue32 = 0xFF0000FFu;

TEST_F(ColorDropDowns, HoverPreviewsEachItemAndClosingWithoutChoiceTakesItBack) {
    TImgShape* r = Rect();
    const int undo = Doc()->UndoIndex();
    // As just saved: the taken-back preview leaves nothing to save.
    Doc()->FChanged = false;
    Doc()->FModified = false;
    QMenu* menu = Menu("cbColorMenu");
    menu->popup(QPoint(10, 10));
    QApplication::processEvents();
    // While the menu is open the field names the button whose menu it is; it is empty again once
    // closed.
    EXPECT_EQ(Fields().FColorButtonName, QStringLiteral("cbColor"));
    Hover(Find<QToolButton>("cbColorItem13"));
    EXPECT_EQ(r->Color(), PaletteAt(kBlueItem));
    EXPECT_EQ(Pixel(50, 85), kBlue32);
    // "No colour" (item 0) under the pointer: no outline for now.
    emit Action("cbColorNone")->hovered();
    EXPECT_FALSE(r->IsOutline());
    EXPECT_EQ(Pixel(50, 85), kWhite32);
    Hover(Find<QToolButton>("cbColorItem13"));
    EXPECT_TRUE(r->IsOutline());
    // Closing with nothing chosen restores the red outline, adds no undo step and leaves the
    // document unchanged.
    menu->hide();
    QApplication::processEvents();
    EXPECT_EQ(r->Color(), TColor(255));
    EXPECT_TRUE(r->IsOutline());
    EXPECT_EQ(Pixel(50, 85), kRed32);
    EXPECT_TRUE(Fields().FColorButtonName.isEmpty());
    EXPECT_EQ(Doc()->UndoIndex(), undo);
    EXPECT_FALSE(Doc()->Changed());
    EXPECT_FALSE(Doc()->Modified());
}

TEST_F(ColorDropDowns, TakingBackRestoresNoFillToo) {
    TImgShape* r = Rect();
    ASSERT_FALSE(r->IsFill());
    QMenu* menu = Menu("cbFillColorMenu");
    menu->popup(QPoint(10, 10));
    QApplication::processEvents();
    Hover(Find<QToolButton>("cbFillColorItem10"));
    EXPECT_TRUE(r->IsFill());
    // Yellow inside the rectangle while the fill is previewed.
    EXPECT_EQ(Pixel(100, 85), 0xFFFFFF00u);
    menu->hide();
    QApplication::processEvents();
    // The fill is off again, not just recoloured.
    EXPECT_FALSE(r->IsFill());
    EXPECT_EQ(Pixel(100, 85), kWhite32);
}

TEST_F(ColorDropDowns, EmptyCustomPlacesPreviewNothing) {
    TImgShape* r = Rect();
    // Every custom slot black and the stored list cleared, so the menu offers only empty custom
    // places.
    for (int i = 0; i < QColorDialog::customCount(); ++i) QColorDialog::setCustomColor(i, QColor(0, 0, 0));
    // Cell 11 of configuration row 1 holds the custom colours as text.
    SetRowText(*ConfigTable->Items(1), 11, QString());
    QMenu* menu = Menu("cbColorMenu");
    menu->popup(QPoint(10, 10));
    QApplication::processEvents();
    auto* empty = Find<QToolButton>("cbColorCustom0");
    ASSERT_NE(empty, nullptr);
    Hover(Find<QToolButton>("cbColorItem13"));
    ASSERT_EQ(r->Color(), PaletteAt(kBlueItem));
    // Colour 0 beyond the first items is a place without a colour.
    Hover(empty);
    // Hovering an empty place keeps the previous preview.
    EXPECT_EQ(r->Color(), PaletteAt(kBlueItem));
    // Black of the palette (item 1) previews.
    Hover(Find<QToolButton>("cbColorItem0"));
    EXPECT_EQ(r->Color(), TColor(0));
    menu->hide();
    QApplication::processEvents();
    // Closing restores red after both previews.
    EXPECT_EQ(r->Color(), TColor(255));
}

TEST_F(ColorDropDowns, TheDialogPreviewsAndItsCancelTakesItBack) {
    TImgShape* r = Rect();
    const int undo = Doc()->UndoIndex();
    Doc()->FChanged = false;
    TColor seen = 0;
    WithDialog("cbColorMore", [&](QColorDialog& D) {
        // A non-native dialog is a QColorDialog widget that the test can find as the active modal
        // widget and answer.
        EXPECT_TRUE(D.testOption(QColorDialog::DontUseNativeDialog));
        D.setCurrentColor(QColor(0, 0, 255));
        // What the shape shows while the dialog is open with blue current.
        seen = r->Color();
        // Moving the dialog before cancelling lets the test check that its place is stored in
        // cells 9 and 10 of row 1.
        D.move(123, 77);
        D.reject();
    });
    EXPECT_EQ(seen, TColor(0xFF0000)); // blue, as the object showed it
    EXPECT_EQ(r->Color(), TColor(255));
    EXPECT_EQ(Pixel(50, 85), kRed32);
    EXPECT_EQ(Doc()->UndoIndex(), undo);
    EXPECT_FALSE(Doc()->Changed());
    // The dialog's place is kept.
    EXPECT_EQ(RowInt(*ConfigTable->Items(1), 9), 123);
    EXPECT_EQ(RowInt(*ConfigTable->Items(1), 10), 77);
}

TEST_F(ColorDropDowns, ChoosingInTheDialogKeepsTheColourWithOneUndoStep) {
    TImgShape* r = Rect();
    const int undo = Doc()->UndoIndex();
    WithDialog("cbFillColorMore", [&](QColorDialog& D) {
        D.setCurrentColor(QColor(0, 128, 0));
        // Two colours in a row, then accept: only the last is kept and the whole choice is one
        // undo step.
        D.setCurrentColor(QColor(0, 0, 255));
        D.accept();
    });
    EXPECT_TRUE(r->IsFill());
    EXPECT_EQ(r->FillColor(), TColor(0xFF0000));
    EXPECT_EQ(Fields().FShapeFillColor, TColor(0xFF0000));
    EXPECT_EQ(RowInt(Preset(shRectangle), ObjCell::FillColor), 0xFF0000);
    EXPECT_EQ(Pixel(100, 85), kBlue32);
    EXPECT_EQ(Doc()->UndoIndex(), undo + 1);
    // Undo takes the whole choice back.
    W->Commands()->Undo();
    EXPECT_EQ(Pixel(100, 85), kWhite32);
}

TEST_F(ColorDropDowns, CustomColoursRoundTripThroughTheConfiguration) {
    Rect();
    TCell* cell = ConfigCell(1, 11);
    ASSERT_NE(cell, nullptr);
    // Three TColor numbers joined by dots: red, green, blue.
    cell->SetText(QStringLiteral("255.65280.16711680"));
    QMenu* menu = Menu("cbColorMenu");
    menu->popup(QPoint(10, 10));
    // Opening the menu loads them into the dialog's custom slots and the custom buttons.
    QApplication::processEvents();
    EXPECT_EQ(QColorDialog::customColor(0), QColor(255, 0, 0));
    EXPECT_EQ(QColorDialog::customColor(1), QColor(0, 255, 0));
    EXPECT_EQ(QColorDialog::customColor(2), QColor(0, 0, 255));
    EXPECT_EQ(Find<QToolButton>("cbColorCustom1")->property("color").toInt(), 65280);
    menu->hide();
    QApplication::processEvents();
    // A colour added in the dialog is stored when it closes.
    WithDialog("cbColorMore", [](QColorDialog& D) {
        // Added while the dialog is open; closing stores it, even by cancel.
        QColorDialog::setCustomColor(3, QColor(1, 2, 3));
        D.reject();
    });
    // The stored text has one dot-separated part per custom slot; slot 3 holds 1, 2, 3 as the
    // TColor 0x030201.
    const QStringList parts = cell->RawText().split(u'.');
    ASSERT_EQ(parts.size(), QColorDialog::customCount());
    EXPECT_EQ(parts[0], QStringLiteral("255"));
    EXPECT_EQ(parts[2], QStringLiteral("16711680"));
    EXPECT_EQ(parts[3], QString::number(0x030201));
}

TEST_F(ColorDropDowns, DamagedCustomColoursLoadWhatTheyCan) {
    Rect();
    // A known colour in slot 1 shows whether a bad part overwrites it.
    QColorDialog::setCustomColor(1, QColor(9, 9, 9));
    const QString damaged[] = {QStringLiteral("abc.-5.99999999999.12"), QString(200000, QLatin1Char('.')),
                               QStringLiteral("1/2/3")};
    for (const QString& text : damaged) {
        ConfigCell(1, 11)->SetText(text);
        // Each text is loaded in turn; parts that yield no colour leave their slot as it was.
        TColorDropDown::LoadCustomColors();
    }
    // Nothing but the fourth number of the first was usable.
    EXPECT_EQ(QColorDialog::customColor(1), QColor(9, 9, 9));
    // 12 as a TColor is red 12, green 0, blue 0.
    EXPECT_EQ(QColorDialog::customColor(3), QColor(12, 0, 0));
}

TEST_F(ColorDropDowns, TextColourHoverPreviewsAndChoosingKeepsIt) {
    TImgShape* s = DrawWith("sbShape13", QRect(QPoint(40, 40), QPoint(220, 140)));
    auto* t = dynamic_cast<TImgText*>(s);
    ASSERT_NE(t, nullptr);
    const TColor before = t->FontColor();
    const int undo = Doc()->UndoIndex();
    QMenu* menu = Menu("clFontColorMenu");
    ASSERT_NE(menu, nullptr);
    // Text colours offer no "no colour".
    EXPECT_FALSE(Action("clFontColorNone")->isVisible());
    menu->popup(QPoint(10, 10));
    QApplication::processEvents();
    Hover(Find<QToolButton>("clFontColorItem13"));
    EXPECT_EQ(t->FontColor(), PaletteAt(kBlueItem));
    menu->hide();
    QApplication::processEvents();
    // Closing without a choice restores the previous colour and adds no undo step.
    EXPECT_EQ(t->FontColor(), before);
    EXPECT_EQ(Doc()->UndoIndex(), undo);
    menu->popup(QPoint(10, 10));
    QApplication::processEvents();
    Hover(Find<QToolButton>("clFontColorItem10"));
    // Hovering item 10 then clicking item 13 keeps 13, not the hovered colour, with one undo step.
    Find<QToolButton>("clFontColorItem13")->click();
    QApplication::processEvents();
    EXPECT_EQ(t->FontColor(), PaletteAt(kBlueItem));
    EXPECT_EQ(Doc()->UndoIndex(), undo + 1);
    EXPECT_TRUE(Fields().FColorButtonName.isEmpty());
}

} // namespace

// ---- thumbnail drop-downs of the gradient and brush tools

namespace {

TEST(ThumbnailDropDowns, ColumnsFitTheListBesideItsScrollBar) {
    const struct {
        int Width, ScrollBar, Step, Columns;
    } cases[] = {{8 * 35 + 6, 0, 35, 8}, {300, 17, 32, 8}, {278, 17, 32, 8}, {277, 17, 32, 7},
                 {40, 17, 32, 1},       {0, 0, 35, 1},     {100, 0, 0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ThumbnailColumns(c.Width, c.ScrollBar, c.Step), c.Columns) << c.Width << " " << c.ScrollBar;
}

class BrushList : public PropertyControlTable {
protected:
    void SetUp() override {
        PropertyControlTable::SetUp();
        // Names by language: Chinese in cell 2, English in cell 4.
        Cat.AddItem(QStringLiteral("0,,方,Square-tw,Square,,,,-1,1,0"));
        Cat.AddItem(QStringLiteral("1,,软,Soft-tw,Soft,,,,-1,30,0"));
        Cat.AddItem(QStringLiteral("2,,宽,Wide-tw,Wide,,,,-1,30,0"));
        SetBrushCatalogue(&Cat);
        Button("sbToolBrush")->click();
        QApplication::processEvents();
    }
    void TearDown() override {
        // Unset before the fixture's table goes away, so no later test finds a catalogue pointing
        // at it.
        SetBrushCatalogue(nullptr);
        PropertyControlTable::TearDown();
    }
    QMenu* List() { return Button("sbBrushList")->menu(); }
    // Invoking aboutToShow fills the list's boxes without popping the menu up.
    void Open() { QMetaObject::invokeMethod(List(), "aboutToShow"); }
    // The inner frame line of the box: black marks the chosen brush.
    QRgb Mark(int I) {
        auto* b = W->findChild<QToolButton*>(QStringLiteral("sbBrush%1").arg(I));
        EXPECT_NE(b, nullptr);
        // Pixel (1, 18) lies on the left inner frame line of a box's 36 x 36 picture.
        return b ? b->icon().pixmap(36, 36).toImage().pixel(1, 18) : 0;
    }
    TDataTable Cat;
};

TEST_F(BrushList, BoxesMarkTheChosenBrushAndNameItInTheLanguage) {
    CurrentLanguage = kLangEnglish;
    // Cell 22 of configuration row 1 holds the chosen brush index.
    ConfigCell(1, 22)->SetValue(1);
    Open();
    auto* box = W->findChild<QToolButton*>(QStringLiteral("sbBrush2"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->size(), QSize(36, 36));
    // English takes cell 4 of the catalogue row.
    EXPECT_EQ(box->toolTip(), QStringLiteral("Wide"));
    EXPECT_EQ(qGray(Mark(1)), 0);
    EXPECT_EQ(qGray(Mark(0)), 255);
    EXPECT_EQ(qGray(Mark(2)), 255);
    // Choosing another: stored, both boxes painted again, the preview follows.
    box->click();
    EXPECT_EQ(RowInt(*ConfigTable->Items(1), 22), 2);
    EXPECT_EQ(BrushIndex(), 2);
    Open();
    EXPECT_EQ(qGray(Mark(1)), 255);
    EXPECT_EQ(qGray(Mark(2)), 0);
    EXPECT_EQ(Find<QLabel>("imgBrush")->toolTip(), QStringLiteral("Wide"));
}

TEST_F(BrushList, GoesWhenThePointerLeavesTheListAndThePanel) {
    List()->popup(Button("sbBrushList")->mapToGlobal(QPoint(0, 20)));
    QApplication::processEvents();
    ASSERT_TRUE(List()->isVisible());
    TDropDownTimer* timer = nullptr;
    // The timer whose parent is the brush list is the one watching it.
    for (auto* p : W->findChildren<TDropDownTimer*>())
        if (p->parent() == List()) timer = p;
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->Active());
    // Over the list, then over the property panel: it stays.
    timer->Tick(List()->mapToGlobal(QPoint(5, 5)));
    EXPECT_TRUE(List()->isVisible());
    auto* panel = Find<QWidget>("pnlPropBrush");
    timer->Tick(panel->mapToGlobal(QPoint(2, 2)));
    EXPECT_TRUE(List()->isVisible());
    // Anywhere else: it goes.
    timer->Tick(List()->mapToGlobal(QPoint(-400, 900)));
    QApplication::processEvents();
    EXPECT_FALSE(List()->isVisible());
    EXPECT_FALSE(timer->Active());
}

TEST_F(PropertyControlTable, GradientListGoesWhenThePointerLeavesTheListAndThePanel) {
    // sbSelection6 picks the gradient fill tool.
    Button("sbSelection6")->click();
    ASSERT_EQ(W->Tools()->Tool(), shGradientFill);
    auto* panel = W->findChild<TGradientToolPanel*>();
    ASSERT_NE(panel, nullptr);
    Button("sbGradientList")->click();
    QApplication::processEvents();
    QFrame* list = panel->GradientList();
    ASSERT_TRUE(list && list->isVisible());
    TDropDownTimer* timer = panel->GradientListTimer();
    ASSERT_NE(timer, nullptr);
    timer->Tick(list->mapToGlobal(QPoint(3, 3)));
    EXPECT_TRUE(list->isVisible());
    // The list's own button also counts as inside.
    timer->Tick(Button("sbGradientList")->mapToGlobal(QPoint(3, 3)));
    EXPECT_TRUE(list->isVisible());
    timer->Tick(list->mapToGlobal(QPoint(-300, 700)));
    QApplication::processEvents();
    EXPECT_FALSE(list->isVisible());
    // Hiding the list raises its button too.
    EXPECT_FALSE(Button("sbGradientList")->isChecked());
}

} // namespace
