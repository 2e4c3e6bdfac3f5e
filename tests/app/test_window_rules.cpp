// Tool panel visibility, the zoom table, key routing and cursor mapping of
// the editor window, as pure rules.

#include "app/EditorCommands.h"
#include "app/ToolController.h"
#include "app/ViewController.h"
#include "document/ShapeList.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace varnoti;

namespace {

// Holds the panels that ToolPanelsFor must report for one tool. Outline and Fill are compared with
// the OutlineColor and FillColor members of TToolPanels, and the other five flags with members of
// the same name.
struct TPanelCase {
    TShapeType Tool;
    bool Width, Opacity, Gradient, ShadowReflect, PenStyle, Outline, Fill;
};

// One row per tool, straight from the visibility rules.
const TPanelCase kPanelCases[] = {
    //                 width  opac   grad   shadow pen    outl   fill
    {shNone,           false, false, false, false, false, false, false},
    {shCrop,           false, false, false, false, false, false, false},
    {shArrow,          true,  true,  true,  true,  true,  true,  false},
    {shRectangle,      true,  true,  true,  true,  true,  true,  true},
    {shLines,          true,  true,  false, true,  false, true,  false},
    {shLine,           true,  true,  true,  true,  true,  true,  false},
    {shZoom,           false, false, false, false, false, false, false},
    {shEraser,         true,  false, false, false, false, false, false},
    {shSmall,          false, true,  false, true,  false, false, false},
    {shText,           true,  true,  true,  true,  true,  true,  true},
    {shPolygon,        true,  true,  true,  true,  true,  true,  true},
    {shFill,           false, false, false, false, false, false, true},
    {shHLRect,         false, true,  false, false, false, false, true},
    {shCallout,        true,  true,  true,  true,  true,  true,  true},
    {shSelection,      false, false, false, false, false, false, false},
    {shEllipse,        true,  true,  true,  true,  true,  true,  true},
    {shFreeShape,      true,  true,  true,  true,  true,  true,  true},
    {shPencil,         true,  true,  false, false, false, false, true},
    {shBrush,          false, true,  false, false, false, false, true},
    {shHand,           false, false, false, false, false, false, false},
    {shRuler,          false, false, false, false, false, false, false},
    {shCloneStamp,     false, true,  false, false, false, false, false},
    {shGradientFill,   false, true,  false, false, false, false, false},
};

// Only the tools listed in kPanelCases are checked. The trace carries the tool as a number, so a
// failing expectation names its row.
TEST(WindowRules, PropertyPanelsFollowTheTool) {
    for (const TPanelCase& c : kPanelCases) {
        SCOPED_TRACE(static_cast<int>(c.Tool));
        const TToolPanels p = ToolPanelsFor(c.Tool);
        EXPECT_EQ(p.Width, c.Width);
        EXPECT_EQ(p.Opacity, c.Opacity);
        EXPECT_EQ(p.Gradient, c.Gradient);
        EXPECT_EQ(p.ShadowReflect, c.ShadowReflect);
        EXPECT_EQ(p.PenStyle, c.PenStyle);
        EXPECT_EQ(p.OutlineColor, c.Outline);
        EXPECT_EQ(p.FillColor, c.Fill);
    }
}

// Walks every value from 0 to ShapeTypeCount - 1, so each sub-panel flag must be true for its
// named tool and false for every other one. The brush sub-panel is the one exception, shared by
// shBrush and shCloneStamp.
TEST(WindowRules, SubPanelsBelongToOneToolEach) {
    for (int t = 0; t < ShapeTypeCount; ++t) {
        const TToolPanels p = ToolPanelsFor(static_cast<TShapeType>(t));
        EXPECT_EQ(p.PropPencil, t == shLines) << t;
        EXPECT_EQ(p.PropFill, t == shFill) << t;
        EXPECT_EQ(p.PropBrush, t == shBrush || t == shCloneStamp) << t;
        EXPECT_EQ(p.PropGradient, t == shGradientFill) << t;
        EXPECT_EQ(p.PropArrow, t == shArrow) << t;
    }
}

// The menu index is the gradient value plus one, so -1 lands on the first entry, 0 on the second
// and 4 on the sixth.
TEST(WindowRules, GradientMenuIndex) {
    EXPECT_EQ(GradientMenuIndex(-1), 0);
    EXPECT_EQ(GradientMenuIndex(0), 1);
    EXPECT_EQ(GradientMenuIndex(1), 2);
    EXPECT_EQ(GradientMenuIndex(4), 5);
}

// Names from both lists go into one set, so a name repeated within a list, or used in both lists,
// fails its insert.
TEST(WindowRules, ToolButtonsCarryTheirToolAndUniqueNames) {
    std::set<std::string> names;
    // The counts below fix both lists at 30 tool buttons and 14 magic buttons.
    for (const TToolButtonDef& d : ToolButtonDefs()) EXPECT_TRUE(names.insert(d.Name).second) << d.Name;
    for (const TMagicButtonDef& d : MagicButtonDefs()) EXPECT_TRUE(names.insert(d.Name).second) << d.Name;
    EXPECT_EQ(ToolButtonDefs().size(), 30u);
    EXPECT_EQ(MagicButtonDefs().size(), 14u);
    // An unknown name returns a def with an empty name, shCustomStyle and style -2. That makes a
    // missing button fail the checks below instead of crashing.
    const auto tool = [](const char* n) {
        for (const TToolButtonDef& d : ToolButtonDefs())
            if (std::string(d.Name) == n) return d;
        return TToolButtonDef{"", "", shCustomStyle, -2};
    };
    EXPECT_EQ(tool("sbShape3").Tool, shRectangle);
    EXPECT_EQ(tool("sbShape15").Tool, shEllipse);
    EXPECT_EQ(tool("sbToolHighlight").Tool, shHLRect);
    // Two buttons may carry one tool: sbToolHighlight and sbShape12 both give shHLRect.
    EXPECT_EQ(tool("sbShape12").Tool, shHLRect);
    EXPECT_EQ(tool("sbSelection6").Tool, shGradientFill);
    // Selection buttons carry a style number: sbSelection3_2 has style 3.
    EXPECT_EQ(tool("sbSelection3_2").Style, 3);
    EXPECT_EQ(tool("sbSelection10").Style, 10);
}

// Each case gives the next lower and next higher step from From. 150 sits between 100 and 400, and
// 100 goes up straight to 400, so 200 is not a step. 1 cannot go lower. 2000 is above the top and
// falls back to 1600 both ways. 0 goes to 1 both ways.
TEST(WindowRules, ZoomStepsUpAndDown) {
    const struct {
        int From, Down, Up;
    } cases[] = {{7, 5, 10}, {1, 1, 5}, {150, 100, 400}, {1600, 800, 1600}, {100, 50, 400},
                 {200, 100, 400}, {2000, 1600, 1600}, {0, 1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(ZoomStepDown(c.From), c.Down) << c.From;
        EXPECT_EQ(ZoomStepUp(c.From), c.Up) << c.From;
    }
}

// Positions up to 100 are the zoom percent itself, and positions above 100 climb to 1600 at 200.
// The reverse is not exact: 115 and 122 both map back to 101.
TEST(WindowRules, TrackBarMapsBothWays) {
    EXPECT_EQ(TrackBarToZoom(200), 1600);
    EXPECT_EQ(TrackBarToZoom(101), 115);
    EXPECT_EQ(TrackBarToZoom(100), 100);
    EXPECT_EQ(TrackBarToZoom(37), 37);
    EXPECT_EQ(ZoomToTrackBar(1600), 200);
    EXPECT_EQ(ZoomToTrackBar(400), 120);
    EXPECT_EQ(ZoomToTrackBar(50), 50);
    EXPECT_EQ(ZoomToTrackBar(122), 101);
}

TEST(WindowRules, FitAndToggle) {
    // Wider view than picture: the height decides. 500 / 3000 rounds to
    // 17 %, which would show 510 rows in 500: the fit steps down to 16 %.
    EXPECT_EQ(FitZoom(QSize(1000, 500), QSize(4000, 3000)), 16);
    // 520 / 3000 is about 17.3 %, and 3000 rows at 17 % give 510, which fits in 520, so no step
    // down happens.
    EXPECT_EQ(FitZoom(QSize(1000, 520), QSize(4000, 3000)), 17);
    // Narrower view: the width decides.
    EXPECT_EQ(FitZoom(QSize(400, 800), QSize(4000, 3000)), 10);
    // Tiny pictures stop at 1600 %, huge ones at 1 %.
    EXPECT_EQ(FitZoom(QSize(1000, 1000), QSize(2, 2)), 1600);
    // 100 / 30000 is about 0.33 %, which is raised to the 1 % floor.
    EXPECT_EQ(FitZoom(QSize(100, 100), QSize(30000, 1000)), 1);
    // 100 and 1600 swap with each other, and any other zoom, such as 50, goes to 100.
    EXPECT_EQ(ZoomToggle(100), 1600);
    EXPECT_EQ(ZoomToggle(1600), 100);
    EXPECT_EQ(ZoomToggle(50), 100);
}

// The third argument of RouteKey decides most cases. Ctrl+S, F3, F5 and a lone Shift or Alt route
// the same way without it. Ctrl+Z, Delete and the arrows route only when it is true, and otherwise
// give None. A plain A gives None even when it is true.
TEST(WindowRules, KeyRouting) {
    const auto C = Qt::ControlModifier;
    const auto N = Qt::NoModifier;
    const struct {
        int Key;
        Qt::KeyboardModifiers Mods;
        bool Focus;
        TKeyCommand Want;
    } cases[] = {
        {Qt::Key_S, C, false, TKeyCommand::Save},
        {Qt::Key_S, C, true, TKeyCommand::Save},
        {Qt::Key_F3, N, false, TKeyCommand::ZoomToggle},
        {Qt::Key_F5, N, false, TKeyCommand::PasteAsNew},
        {Qt::Key_Z, C, true, TKeyCommand::Undo},
        {Qt::Key_Z, C | Qt::ShiftModifier, true, TKeyCommand::Redo},
        {Qt::Key_Z, C, false, TKeyCommand::None},
        {Qt::Key_A, C, true, TKeyCommand::SelectAll},
        {Qt::Key_D, C, true, TKeyCommand::Deselect},
        {Qt::Key_Delete, N, true, TKeyCommand::Delete},
        {Qt::Key_Delete, N, false, TKeyCommand::None},
        {Qt::Key_Left, N, true, TKeyCommand::MoveLeft},
        {Qt::Key_Down, N, true, TKeyCommand::MoveDown},
        {Qt::Key_Return, N, true, TKeyCommand::ApplyCrop},
        {Qt::Key_A, N, true, TKeyCommand::None},
        {Qt::Key_Shift, N, false, TKeyCommand::Modifier},
        {Qt::Key_Alt, N, true, TKeyCommand::Modifier},
    };
    // Key code and focus flag go into the failure message, because several cases share a key.
    for (const auto& c : cases)
        EXPECT_EQ(RouteKey(c.Key, c.Mods, c.Focus), c.Want) << c.Key << " focus " << c.Focus;
}

// A first argument of 1 gives false and 2 gives true in these cases. With 0 the result turns on
// the rest: 500 against 500 gives true, and 501 gives false, as does 480 with a fourth argument of
// 20.
TEST(WindowRules, WheelSetting) {
    EXPECT_FALSE(WheelZooms(1, 500, 100, 0));
    EXPECT_TRUE(WheelZooms(2, 500, 5000, 0));
    EXPECT_TRUE(WheelZooms(0, 500, 500, 0));
    EXPECT_FALSE(WheelZooms(0, 500, 501, 0));
    EXPECT_FALSE(WheelZooms(0, 500, 480, 20));
}

// Each cursor constant maps to one Qt shape. The last case passes the plain number 14 and expects
// the open hand.
TEST(WindowRules, CursorsMapToQtShapes) {
    EXPECT_EQ(QtCursorShape(crDefault), Qt::ArrowCursor);
    EXPECT_EQ(QtCursorShape(crSizeAll), Qt::SizeAllCursor);
    EXPECT_EQ(QtCursorShape(crSizeNWSE), Qt::SizeFDiagCursor);
    EXPECT_EQ(QtCursorShape(crSizeNESW), Qt::SizeBDiagCursor);
    EXPECT_EQ(QtCursorShape(crSizeNS), Qt::SizeVerCursor);
    EXPECT_EQ(QtCursorShape(crSizeWE), Qt::SizeHorCursor);
    EXPECT_EQ(QtCursorShape(crSelectionCross), Qt::CrossCursor);
    EXPECT_EQ(QtCursorShape(crHSplit), Qt::SplitHCursor);
    EXPECT_EQ(QtCursorShape(14), Qt::OpenHandCursor);
}

// The extension check ignores case, since the upper-case JPG is accepted.
TEST(WindowRules, OpenableImageFilesGoByExtension) {
    EXPECT_TRUE(IsOpenableImageFile("/x/Y.JPG"));
    EXPECT_FALSE(IsOpenableImageFile("/x/y.txt"));
}

} // namespace
