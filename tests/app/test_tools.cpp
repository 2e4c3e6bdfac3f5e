// The tool list and what the window does through it: every tool value has
// one class, the buttons keep their panels and places, the pointer shapes
// follow the tool, the arrow keys move selected objects, and an exception
// inside a pointer or key handler is stopped at the window's boundary.

#include "EditorWindowTest.h"

#include "app/Language.h"
#include "app/ToolController.h"
#include "app/tools/Tool.h"
#include "document/ShapeList.h"

#include <QStatusBar>
#include <QWheelEvent>

#include <set>
#include <stdexcept>
#include <string>

using namespace varnoti;

namespace {

// For each tool value from shNone to shGradientFill, counts how many registered tools list it in
// Types(); the count must be exactly one, and both lookups, ToolOf and ToolOrDefault, must answer
// that same tool object, compared by address.
TEST(ToolRegistry, EveryToolValueHasExactlyOneClass) {
    for (int t = shNone; t <= shGradientFill; ++t) {
        int serving = 0;
        for (const auto& tool : RegisteredTools())
            for (TShapeType s : tool->Types()) serving += s == t;
        EXPECT_EQ(serving, 1) << t;
        const TTool* tool = ToolOf(static_cast<TShapeType>(t));
        ASSERT_NE(tool, nullptr) << t;
        EXPECT_EQ(&ToolOrDefault(static_cast<TShapeType>(t)), tool);
    }
    // Values outside the checked range get no tool: shCustomStyle, a negative value, and
    // ShapeTypeCount itself, which is one past the last valid index.
    EXPECT_EQ(ToolOf(shCustomStyle), nullptr);
    EXPECT_EQ(ToolOf(static_cast<TShapeType>(-1)), nullptr);
    EXPECT_EQ(ToolOf(static_cast<TShapeType>(ShapeTypeCount)), nullptr);
    // shCustomStyle has no tool, so the controller must also not report it as working.
    EXPECT_FALSE(TToolController::ToolIsWorking(shCustomStyle));
}

TEST(ToolRegistry, WorkingToolsAreTheImplementedOnes) {
    // The 22 values whose tools count as working; every other value below ShapeTypeCount must
    // report not working.
    const std::set<int> working = {shNone, shArrow, shRectangle, shLines, shLine, shZoom,
                                   shText, shPolygon, shHLRect, shCallout, shSelection, shEllipse, shFreeShape,
                                   shHand, shRuler, shFill, shGradientFill, shEraser, shPencil, shBrush,
                                   shCloneStamp, shCrop};
    // Checked in both directions: a value in the set that is not working fails, and so does a
    // working value missing from the set.
    for (int t = 0; t < ShapeTypeCount; ++t)
        EXPECT_EQ(TToolController::ToolIsWorking(static_cast<TShapeType>(t)), working.count(t) == 1) << t;
}

TEST(ToolRegistry, ButtonsKeepTheirPanelsAndPlaces) {
    // The order lays the buttons out in their panels' grids.
    const std::vector<std::string> want = {
        "sbShape2", "sbShape3", "sbShape4", "sbShape5", "sbShape8", "sbShape10", "sbShape12", "sbShape13",
        "sbShape15", "sbShape16",
        "sbToolCrop", "sbToolZoom", "sbToolEraser", "sbToolFill", "sbToolHighlight", "sbToolPencil", "sbToolBrush",
        "sbToolHand", "sbToolRuler", "sbToolCloneStamp", "sbSelection6",
        "sbSelection0", "sbSelection1", "sbSelection2_2", "sbSelection3_2", "sbSelection4", "sbSelection5",
        "sbSelection7", "sbSelection9", "sbSelection10"};
    // Names are collected in table order and compared as a whole at the end, so a reordered,
    // missing or extra button fails.
    std::vector<std::string> got;
    for (const TToolButtonDef& d : ToolButtonDefs()) {
        got.push_back(d.Name);
        // The class that owns the button serves the button's tool.
        const TTool* owner = nullptr;
        // Scans every registered tool's own Buttons() for an entry with this name; if none has it,
        // owner stays null and fails the next check, because ToolOf never answers null for a value
        // in the range checked above.
        for (const auto& t : RegisteredTools())
            for (const TToolButtonDef& b : t->Buttons())
                if (std::string(b.Name) == d.Name) owner = t.get();
        EXPECT_EQ(owner, ToolOf(d.Tool)) << d.Name;
        // Lookup by name must return a pointer into the same table entry, not to a copy.
        EXPECT_EQ(ToolButtonDef(QString::fromLatin1(d.Name)), &d);
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(ToolButtonDef(QStringLiteral("sbNothing")), nullptr);
}

TEST(ToolRegistry, MagicButtonsStartTheirEffects) {
    const struct {
        const char* Name;
        int Tag;
        TEffectMode Mode;
    } want[] = {{"sbToolMosaic", 0, emMosaic},          {"sbToolBlurring", 9, emBlurring},
                {"sbToolSharpening", 12, emSharpening}, {"sbToolBokeh", 3, emBokeh},
                {"sbToolColoring", 2, emColoring},      {"sbToolColorize", 1, emColorize},
                {"sbToolHighlighter", 4, emHighlighter}, {"sbToolWarping", 6, emWarping},
                {"sbToolZooming", 5, emZooming},        {"sbToolTwirling", 7, emTwirling},
                {"sbToolColorDodge", 10, emColorDodge}, {"sbToolColorBurn", 11, emColorBurn},
                {"sbToolSaturation", 13, emSaturation}, {"sbToolRedEye", 8, emRedEye}};
    // The size is asserted first so that the index loop below cannot read past the end of
    // MagicButtonDefs().
    ASSERT_EQ(MagicButtonDefs().size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_STREQ(MagicButtonDefs()[i].Name, want[i].Name);
        // The effect numbers do not follow table order; for example, sbToolBlurring, second in the
        // table, has 9.
        EXPECT_EQ(MagicButtonDefs()[i].Effect, want[i].Tag) << want[i].Name;
        EXPECT_EQ(MagicButtonDefs()[i].Mode, want[i].Mode) << want[i].Name;
    }
}

// ---------------------------------------------------------------- window

class ToolWindowTest : public TEditorWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenEditor(400, 300, 0xFFFFFFFFu, QSize(1200, 800), "pic.png", true));
    }
    // Draws a rectangle over the picture box; answers the new object.
    TImgShape* DrawRectangle(QRect Box) {
        // sbShape3 selects the rectangle tool.
        Button("sbShape3")->click();
        const int before = Doc()->ShapeRowCount();
        Drag(At(Box.left(), Box.top()), At(Box.right(), Box.bottom()));
        QApplication::processEvents();
        // The new object is expected at index `before`, the end of the list; if the count did not
        // grow by exactly one, the result is null, so callers assert it.
        return Doc()->ShapeRowCount() == before + 1 ? Doc()->ShapeAt(before) : nullptr;
    }
    // The tests look objects up by Id after each step instead of reusing the pointer they drew;
    // the search is linear over all rows and answers null when no row has that Id.
    TImgShape* ShapeById(int Id) {
        for (int i = 0; i < Doc()->ShapeRowCount(); ++i)
            if (TImgShape* s = Doc()->ShapeAt(i); s && s->Id() == Id) return s;
        return nullptr;
    }
    void FocusView() {
        // The arrow-key and fault tests send keys to the view, so the view must hold focus before
        // they start.
        View()->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(View()->hasFocus());
    }
};

// Which button to click, which modifier keys are held, and the pointer shape expected over an
// empty part of the picture.
struct CursorCase {
    const char* Button;
    Qt::KeyboardModifiers Mods;
    TCursor Want;
};

class ToolCursor : public ToolWindowTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(ToolCursor, OverEmptyPictureTheToolsOwnPointer) {
    const CursorCase c = GetParam();
    Button(c.Button)->click();
    // Modifiers go to the tool controller directly through SetModifierKey, not through the mouse
    // events' modifier flags.
    if (c.Mods & Qt::ShiftModifier) W->Tools()->SetModifierKey(Qt::Key_Shift, true);
    if (c.Mods & Qt::AltModifier) W->Tools()->SetModifierKey(Qt::Key_Alt, true);
    // Two moves: a move to where the pointer already is may not arrive.
    QTest::mouseMove(View(), At(190, 140));
    QTest::mouseMove(View(), At(200, 150));
    // Confirms the second move reached the controller, in picture coordinates, before the cursor
    // is worked out for that point.
    ASSERT_EQ(W->Tools()->LastPoint(), QPoint(200, 150));
    W->Tools()->UpdateCursor();
    EXPECT_EQ(W->Tools()->LastCursor(), c.Want) << c.Button;
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolCursor,
    ::testing::Values(CursorCase{"sbShape3", Qt::NoModifier, crDefault},
                      CursorCase{"sbShape4", Qt::NoModifier, crPencil},
                      CursorCase{"sbToolCrop", Qt::NoModifier, crSelectionCross},
                      CursorCase{"sbToolRuler", Qt::NoModifier, crSelectionCross},
                      CursorCase{"sbSelection6", Qt::NoModifier, crSelectionCross},
                      CursorCase{"sbSelection0", Qt::NoModifier, crSelectionCross},
                      CursorCase{"sbSelection0", Qt::ShiftModifier, crSelectionCrossP},
                      CursorCase{"sbSelection2_2", Qt::AltModifier, crSelectionPolyLassoM},
                      CursorCase{"sbSelection3_2", Qt::NoModifier, crSelectionLasso},
                      CursorCase{"sbSelection4", Qt::ShiftModifier, crSelectionNodeLasso},
                      CursorCase{"sbSelection5", Qt::ShiftModifier, crSelectionWandP},
                      // Moving pixels without a selection: the plain move pointer.
                      CursorCase{"sbSelection7", Qt::NoModifier, crSelectionMove},
                      CursorCase{"sbSelection7", Qt::AltModifier, crSelectionMoveCopy}),
    [](const auto& I) {
        // The test name is the button name plus "Shift" or "Alt" (Shift is checked first), which
        // keeps sbSelection0 and sbSelection0Shift, or sbSelection7 and sbSelection7Alt, distinct.
        return std::string(I.param.Button) + (I.param.Mods & Qt::ShiftModifier ? "Shift"
                                              : I.param.Mods & Qt::AltModifier ? "Alt"
                                                                               : "");
    });

TEST_F(ToolWindowTest, ArrowKeysNudgeTheSelectedObjectOnePixelWithAnUndoStepEach) {
    TImgShape* r = DrawRectangle(QRect(40, 40, 60, 50));
    ASSERT_NE(r, nullptr);
    // A rectangle that has just been drawn is expected to be selected, so the arrow keys act on
    // it.
    ASSERT_TRUE(r->Selected());
    const int id = r->Id();
    const QRect start = r->SRect();
    ASSERT_NO_FATAL_FAILURE(FocusView());
    const struct {
        Qt::Key Key;
        QPoint Step;
    } presses[] = {{Qt::Key_Right, {1, 0}}, {Qt::Key_Right, {1, 0}}, {Qt::Key_Down, {0, 1}},
                   {Qt::Key_Left, {-1, 0}}, {Qt::Key_Up, {0, -1}},   {Qt::Key_Up, {0, -1}}};
    QPoint moved;
    // Each press must add exactly one undo step, counted from the index before the first press.
    int undo = Doc()->UndoIndex();
    for (const auto& p : presses) {
        QTest::keyClick(View(), p.Key);
        // Running total of the steps: after all six presses it is (1+1-1, 1-1-1) = (1, -1).
        moved += p.Step;
        ASSERT_NE(ShapeById(id), nullptr);
        EXPECT_EQ(ShapeById(id)->SRect(), start.translated(moved)) << p.Key;
        EXPECT_EQ(Doc()->UndoIndex(), ++undo) << p.Key;
    }
    // Undo takes back one press.
    QTest::keyClick(View(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NE(ShapeById(id), nullptr);
    // Ctrl+Z takes back only the last press, Up (0, -1), so the expected offset is (1, -1) - (0,
    // -1) = (1, 0).
    EXPECT_EQ(ShapeById(id)->SRect(), start.translated(moved - QPoint(0, -1)));
}

TEST_F(ToolWindowTest, ArrowKeysLeaveUnselectedObjectsAlone) {
    TImgShape* r = DrawRectangle(QRect(40, 40, 60, 50));
    ASSERT_NE(r, nullptr);
    const int id = r->Id();
    const QRect start = r->SRect();
    // Clears the selection so that the rectangle exists but is not selected.
    Doc()->SelectShape(selNone, -1);
    ASSERT_NO_FATAL_FAILURE(FocusView());
    const int undo = Doc()->UndoIndex();
    QTest::keyClick(View(), Qt::Key_Right);
    EXPECT_EQ(ShapeById(id)->SRect(), start);
    // An ignored key must not add an empty undo step.
    EXPECT_EQ(Doc()->UndoIndex(), undo);
}

// ---------------------------------------------------------------- faults

enum class TGesture { DrawNew, MoveExisting, DoubleClick, Wheel, ArrowKey };

// One injected fault: the phase in which the hook throws, on which call within that phase, and
// which gesture triggers it.
struct FaultCase {
    const char* Name;
    TPointerPhase Phase;
    int Nth; // the hook throws at its Nth call in that phase
    TGesture Gesture;
};

class HandlerFault : public ToolWindowTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(HandlerFault, IsReportedAndUndoneAndTheNextDragWorks) {
    const FaultCase c = GetParam();
    TImgShape* first = DrawRectangle(QRect(40, 40, 60, 50));
    ASSERT_NE(first, nullptr);
    const int firstId = first->Id();
    const QRect firstBox = first->SRect();
    const int shapes = Doc()->ShapeRowCount();
    const int undo = Doc()->UndoIndex();
    ASSERT_NO_FATAL_FAILURE(FocusView());

    // `calls` counts only hook calls in the chosen phase; `thrown` proves the fault fired exactly
    // once.
    int calls = 0, thrown = 0;
    W->Tools()->FaultHook = [&](TPointerPhase P) {
        // `++calls` is evaluated only when the phase matches, because of the && short-circuit;
        // with Move and Nth 2, the drag's second move throws and the first passes.
        if (P == c.Phase && ++calls == c.Nth) {
            ++thrown;
            throw std::runtime_error("injected fault");
        }
    };
    switch (c.Gesture) {
    case TGesture::DrawNew: Drag(At(150, 150), At(220, 200)); break;
    case TGesture::MoveExisting: Drag(At(55, 40), At(115, 90)); break; // on the outline
    case TGesture::DoubleClick:
        // As the window system delivers it: a click, then the double click
        // at the same place.
        QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, At(300, 250));
        QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, At(300, 250));
        break;
    case TGesture::Wheel: {
        const QPointF pos = At(200, 150);
        QWheelEvent e(pos, View()->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(View(), &e);
        break;
    }
    case TGesture::ArrowKey: QTest::keyClick(View(), Qt::Key_Right); break;
    }
    QApplication::processEvents();
    // The hook is cleared before the checks, so the recovery drag below runs without faults.
    W->Tools()->FaultHook = nullptr;
    ASSERT_EQ(thrown, 1);

    // Reported with the failure text of the language table and the message.
    const QString msg = W->statusBar()->currentMessage();
    // The status bar message must begin with the language table's failure text and carry the
    // exception's own message.
    EXPECT_TRUE(msg.startsWith(LangText(3, 84))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("injected fault"))) << msg.toStdString();
    // Nothing half done: no object in creation, no press held, the objects
    // as the current undo state has them.
    EXPECT_FALSE(Doc()->FShapeCreating);
    EXPECT_FALSE(Doc()->FBusing);
    EXPECT_FALSE(Doc()->FLeftMouseDown);
    EXPECT_FALSE(W->Tools()->Pressed());
    EXPECT_EQ(Doc()->ShapeRowCount(), shapes);
    // The undo index must not change: a step the faulting gesture had begun must not remain
    // recorded.
    EXPECT_EQ(Doc()->UndoIndex(), undo);
    ASSERT_NE(ShapeById(firstId), nullptr);
    // The first rectangle must keep its box, even for MoveExisting, whose drag starts on its
    // outline.
    EXPECT_EQ(ShapeById(firstId)->SRect(), firstBox);

    // The next drag draws as ever, with its undo step.
    TImgShape* next = DrawRectangle(QRect(200, 120, 80, 60));
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(Doc()->FShapeCreating);
    EXPECT_EQ(next->SRect(), QRect(200, 120, 80, 60));
    // The recovery draw adds exactly one step over the index taken before the fault, which also
    // shows the fault left no step of its own.
    EXPECT_EQ(Doc()->UndoIndex(), undo + 1);
}

// Each case is named by its Name field, so the parameter names double as test names.
INSTANTIATE_TEST_SUITE_P(
    Window, HandlerFault,
    ::testing::Values(FaultCase{"PressStartingAnObject", TPointerPhase::Press, 1, TGesture::DrawNew},
                      FaultCase{"MoveDrawingAnObject", TPointerPhase::Move, 2, TGesture::DrawNew},
                      FaultCase{"ReleaseFinishingAnObject", TPointerPhase::Release, 1, TGesture::DrawNew},
                      FaultCase{"MoveDraggingAnObject", TPointerPhase::Move, 2, TGesture::MoveExisting},
                      FaultCase{"DoubleClick", TPointerPhase::DoubleClick, 1, TGesture::DoubleClick},
                      FaultCase{"Wheel", TPointerPhase::Wheel, 1, TGesture::Wheel},
                      FaultCase{"ArrowKey", TPointerPhase::Key, 1, TGesture::ArrowKey}),
    [](const auto& I) { return std::string(I.param.Name); });

} // namespace
