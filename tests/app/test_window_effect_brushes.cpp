// The magic tools in the window under Qt's offscreen platform: a magic
// button starts an effect brush run with its panel, strokes on the view
// paint the effect as one undo step each, the settings are remembered in
// the configuration, and the run ends with the button or another tool.

#include "EditorWindowTest.h"

#include "app/EffectBrushPanel.h"
#include "app/Global.h"
#include "app/ToolController.h"
#include "document/EffectBrushes.h"
#include "document/UndoRedo.h"
#include "effects/Filters.h"
#include "tables/RowCells.h"

#include <QSlider>

#include <functional>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

class EffectBrushWindowTest : public TEditorWindowTest {
protected:
    void SetUp() override {
        // ASSERT_NO_FATAL_FAILURE stops SetUp when opening the 300x200 editor fails, so the
        // pattern below is never written into a document that is not there.
        ASSERT_NO_FATAL_FAILURE(OpenEditor(300, 200, 0xFFFFFFFFu));
        // Stripes, so that every brush has something to change.
        TBitmap32& b = Doc()->FSrcBmp;
        // Blocks 3 pixels wide and 5 tall alternate between the two colours: x/3 + y/5 is even at
        // (0,0) and odd at (3,0) and at (0,5), so neighbouring blocks differ across and down.
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                b.SetPixel(x, y, ((x / 3 + y / 5) & 1) ? 0xFF2040C0u : 0xFFF0E020u);
        // The changed flags and the saved undo step make the pattern the state that each test's
        // strokes are measured and undone against; Draw refreshes the view from it.
        Doc()->FSrcBmpChanged = true;
        Doc()->SetChanged(true);
        Doc()->SaveUndo();
        Doc()->Draw();
    }
    // Looked up on every call rather than kept, so it finds the controller whenever the window
    // holds it.
    TEffectBrushController* Controller() { return W->findChild<TEffectBrushController*>(); }
    QWidget* Panel() { return W->findChild<QWidget*>(QStringLiteral("pnlDrawEffect")); }
    QSlider* Slider(const char* Name) { return W->findChild<QSlider*>(QString::fromLatin1(Name)); }
    // Gives false both for a widget not found and for a hidden one, so a missing control counts as
    // not shown.
    bool Shown(const char* Name) {
        QWidget* w = W->findChild<QWidget*>(QString::fromLatin1(Name));
        return w && w->isVisible();
    }
    // Reads an integer cell of configuration row 2 with -999 passed as the fallback, a value no
    // slider checked here can hold.
    int Config(int Cell) { return RowInt(*ConfigTable->Items(2), Cell, -999); }
};

} // namespace

// Each case names a magic button, the effect mode it must select, the size slider's maximum and
// which optional panel controls must be visible for it.
TEST_F(EffectBrushWindowTest, EachMagicButtonShowsItsPanelAndRanges) {
    struct Case {
        const char* Button;
        TEffectMode Mode;
        int SizeMax;
        bool Eraser, Strength, Color, Styles;
    };
    const Case cases[] = {
        {"sbToolMosaic", emMosaic, 200, true, true, false, false},
        {"sbToolColoring", emColoring, 200, true, false, false, false},
        {"sbToolColorize", emColorize, 200, true, false, true, false},
        {"sbToolHighlighter", emHighlighter, 30, false, false, true, true},
        {"sbToolWarping", emWarping, 200, false, true, false, false},
        {"sbToolSaturation", emSaturation, 200, true, true, false, false},
        {"sbToolRedEye", emRedEye, 50, false, false, false, false},
    };
    // A shape tool is chosen first, so starting a run can be seen to clear the tool (shNone) and
    // ending it to bring shRectangle back; each round relies on the previous end having restored
    // it.
    W->Tools()->SelectTool(shRectangle);
    for (const Case& c : cases) {
        QToolButton* b = Button(c.Button);
        ASSERT_NE(b, nullptr) << c.Button;
        b->setVisible(true);
        // A disabled button ignores click(), so an enabled button is required before the run is
        // started.
        ASSERT_TRUE(b->isEnabled()) << c.Button;
        b->click();
        ASSERT_TRUE(Controller()->Active()) << c.Button;
        EXPECT_TRUE(b->isChecked());
        EXPECT_EQ(Doc()->FEffectMode, c.Mode);
        EXPECT_EQ(Doc()->GetControlMode(), cmEffectDraw);
        EXPECT_EQ(W->Tools()->Tool(), shNone);
        EXPECT_TRUE(Panel()->isVisible());
        EXPECT_EQ(Slider("sliderDrawEffectSize")->maximum(), c.SizeMax) << c.Button;
        EXPECT_EQ(Shown("sbDrawEffectEraser"), c.Eraser) << c.Button;
        EXPECT_EQ(Shown("sliderDrawEffectData1"), c.Strength) << c.Button;
        EXPECT_EQ(Shown("cbDrawEffectBrushColor"), c.Color) << c.Button;
        EXPECT_EQ(Shown("sbDrawEffectHLStyle0"), c.Styles) << c.Button;
        // Shape1 and the flower button are tied to single modes, colorize and warping, instead of
        // to columns of the case table.
        EXPECT_EQ(Shown("Shape1"), c.Mode == emColorize) << c.Button;
        EXPECT_EQ(Shown("sbDrawEffectFlower"), c.Mode == emWarping) << c.Button;
        b->click(); // the same button again ends the run
        EXPECT_FALSE(Controller()->Active()) << c.Button;
        EXPECT_FALSE(Panel()->isVisible());
        EXPECT_EQ(Doc()->FEffectMode, emNone);
        EXPECT_EQ(W->Tools()->Tool(), shRectangle) << c.Button;
    }
}

// Blurs with a size-40 brush along y=100 and then along a shorter line at y=150, then ends the run
// with a different tool.
TEST_F(EffectBrushWindowTest, StrokesPaintOneUndoStepEachAndTheRunLeavesThemUnnamed) {
    Button("sbToolBlurring")->setVisible(true);
    Button("sbToolBlurring")->click();
    ASSERT_TRUE(Controller()->Active());
    // Moving the slider alone stores the size: config cell 9 follows it with no further call.
    Slider("sliderDrawEffectSize")->setValue(40);
    EXPECT_EQ(Config(9), 40);
    const int undo = Doc()->UndoCount();
    const TBitmap32 before = Doc()->FSrcBmp;
    Drag(At(60, 100), At(200, 100));
    // The middle of the first stroke at (130,100) must change, while (130,10), far above the
    // stroke, must keep its colour.
    EXPECT_NE(Doc()->FSrcBmp.Pixel(130, 100), before.Pixel(130, 100));
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(130, 10), before.Pixel(130, 10));
    Drag(At(60, 150), At(120, 150));
    // Each drag adds exactly one undo step, whatever its length.
    ASSERT_EQ(Doc()->UndoCount(), undo + 2);
    // While the run lasts, the first stroke's step, at index undo, carries EffectDrawStateName as
    // its name.
    EXPECT_EQ(Doc()->FUndoDT->Items(undo)->Items(UndoCell::Name)->RawText(), EffectDrawStateName);
    // Another tool ends the run and stays chosen.
    W->ToolButtonClick(QStringLiteral("sbToolFill"));
    EXPECT_FALSE(Controller()->Active());
    EXPECT_EQ(W->Tools()->Tool(), shFill);
    // Ending the run adds no step of its own, and the loop after this checks that it clears the
    // name of every step, those from before the run included.
    EXPECT_EQ(Doc()->UndoCount(), undo + 2);
    for (int i = 0; i < Doc()->UndoCount(); ++i)
        EXPECT_TRUE(Doc()->FUndoDT->Items(i)->Items(UndoCell::Name)->RawText().isEmpty());
    // Two undos take back both strokes and must give the bitmap exactly as it was before the run.
    Doc()->Undo();
    Doc()->Undo();
    EXPECT_TRUE(Doc()->FSrcBmp == before);
}

// The mosaic strength slider runs from 2 to 50 and is stored in config cell 10.
TEST_F(EffectBrushWindowTest, StrengthIsRememberedAndPreparesTheLayerAgain) {
    Button("sbToolMosaic")->setVisible(true);
    Button("sbToolMosaic")->click();
    QSlider* s = Slider("sliderDrawEffectData1");
    ASSERT_TRUE(s->isVisible());
    EXPECT_EQ(s->minimum(), 2);
    EXPECT_EQ(s->maximum(), 50);
    // A value different from the current one is chosen (30, or 7 when it is already 30), because
    // QSlider emits valueChanged only on a real change, and storing and rebuilding follow that
    // signal.
    s->setValue(s->value() == 30 ? 7 : 30);
    EXPECT_EQ(Config(10), s->value());
    // The layer the brush paints from is the picture pixelated anew.
    TBitmap32 expected = Doc()->FSrcBmp_T2;
    Pixelate(expected, s->value(), false, 0);
    // FSrcBmp_T must equal FSrcBmp_T2 pixelated with the new strength, so a change of strength
    // rebuilds the layer from FSrcBmp_T2.
    EXPECT_TRUE(Doc()->FSrcBmp_T == expected);
    // Ending and restarting the run must load the slider from config cell 10; the last click ends
    // the run again so the test leaves none going.
    Button("sbToolMosaic")->click();
    Button("sbToolMosaic")->click();
    EXPECT_EQ(Slider("sliderDrawEffectData1")->value(), Config(10));
    Button("sbToolMosaic")->click();
}

TEST_F(EffectBrushWindowTest, TheFlowerButtonRipplesWithTheTwirlBrush) {
    Button("sbToolTwirling")->setVisible(true);
    Button("sbToolTwirling")->click();
    auto* flower = W->findChild<QToolButton*>(QStringLiteral("sbDrawEffectFlower"));
    ASSERT_TRUE(flower && flower->isVisible());
    flower->click();
    // Asserted non-null before BrushTool is read, so a missing warping brush fails here and not on
    // a null access.
    ASSERT_NE(Controller()->Brushes()->FImgWarping, nullptr);
    EXPECT_EQ(Controller()->Brushes()->FImgWarping->BrushTool, btFlower);
    const TBitmap32 before = Doc()->FSrcBmp;
    const int undo = Doc()->UndoCount();
    // A 10-pixel drag; the view coordinates and SampleClipRect are streamed into the failure
    // messages to show where the stroke landed when nothing changed.
    Drag(At(100, 100), At(110, 100));
    const QRect touched = Controller()->Brushes()->FImgWarping->SampleClipRect;
    EXPECT_FALSE(touched.isEmpty()) << At(100, 100).x() << "," << At(100, 100).y();
    EXPECT_FALSE(Doc()->FSrcBmp == before) << touched.x() << "," << touched.y() << " " << touched.width();
    // Ending the run keeps the twirl: exactly one undo step is left for the stroke.
    Button("sbToolTwirling")->click();
    EXPECT_EQ(Doc()->UndoCount(), undo + 1);
}

TEST_F(EffectBrushWindowTest, LeavingTheBokehBrushUnusedChangesNothing) {
    const int undo = Doc()->UndoCount();
    const TBitmap32 before = Doc()->FSrcBmp;
    Button("sbToolBokeh")->setVisible(true);
    Button("sbToolBokeh")->click();
    // The picture already differs as soon as the bokeh run starts, before any stroke.
    EXPECT_FALSE(Doc()->FSrcBmp == before);
    // The pointer passing over the picture is no stroke.
    QTest::mouseMove(View(), At(100, 100));
    QTest::mouseMove(View(), At(120, 110));
    Button("sbToolBokeh")->click();
    // Ending the run without a stroke puts back the exact bitmap and adds no undo step.
    EXPECT_TRUE(Doc()->FSrcBmp == before);
    EXPECT_EQ(Doc()->UndoCount(), undo);
}

TEST_F(EffectBrushWindowTest, UndoKeysEndTheRunFirstAndThenStepThroughItsStrokes) {
    struct TCase {
        const char* How;
        std::function<void()> Undo, Redo;
    };
    // Each case undoes and redoes in its own way: Ctrl+Z and Ctrl+Y on the view, or the sbUndo and
    // sbRedo buttons.
    const TCase cases[] = {
        {"keys", [this] { QTest::keyClick(View(), Qt::Key_Z, Qt::ControlModifier); },
         [this] { QTest::keyClick(View(), Qt::Key_Y, Qt::ControlModifier); }},
        {"buttons", [this] { Button("sbUndo")->click(); }, [this] { Button("sbRedo")->click(); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.How);
        // Every round starts from shRectangle, since the first undo ends the run and the test
        // checks that this tool comes back.
        W->Tools()->SelectTool(shRectangle);
        Button("sbToolBlurring")->setVisible(true);
        Button("sbToolBlurring")->click();
        ASSERT_TRUE(Controller()->Active());
        const int undo = Doc()->UndoCount();
        const TBitmap32 before = Doc()->FSrcBmp;
        Drag(At(60, 100), At(200, 100));
        const TBitmap32 first = Doc()->FSrcBmp;
        Drag(At(60, 150), At(200, 150));
        const TBitmap32 second = Doc()->FSrcBmp;
        // The strokes must differ, so that undoing one step can be told apart from undoing two.
        ASSERT_FALSE(first == second);
        ASSERT_EQ(Doc()->UndoCount(), undo + 2);
        EXPECT_EQ(Doc()->FUndoDT->Items(undo + 1)->Items(UndoCell::Name)->RawText(), EffectDrawStateName);

        // One undo both ends the run and takes back the last stroke, leaving the bitmap as it was
        // after the first stroke.
        c.Undo();
        // The run is over as at a normal end, and one stroke is undone.
        EXPECT_FALSE(Controller()->Active());
        EXPECT_FALSE(Button("sbToolBlurring")->isChecked());
        EXPECT_EQ(Doc()->FEffectMode, emNone);
        EXPECT_NE(Doc()->GetControlMode(), cmEffectDraw);
        EXPECT_EQ(W->Tools()->Tool(), shRectangle);
        for (int i = 0; i < Doc()->UndoCount(); ++i)
            EXPECT_TRUE(Doc()->FUndoDT->Items(i)->Items(UndoCell::Name)->RawText().isEmpty()) << i;
        EXPECT_TRUE(Doc()->FSrcBmp == first);
        c.Undo();
        EXPECT_TRUE(Doc()->FSrcBmp == before);
        // The two redos reapply both strokes in order, giving the bitmap after the second stroke.
        c.Redo();
        c.Redo();
        EXPECT_TRUE(Doc()->FSrcBmp == second);
        // The redo key with a run going ends it as well, with nothing left
        // to redo (the button is disabled then).
        if (std::string(c.How) == "keys") {
            // After the two redos nothing is left to redo, so the key only ends this new run and
            // the bitmap stays as it was after the second stroke.
            Button("sbToolBlurring")->click();
            ASSERT_TRUE(Controller()->Active());
            c.Redo();
            EXPECT_FALSE(Controller()->Active());
            EXPECT_TRUE(Doc()->FSrcBmp == second);
        }
    }
}
