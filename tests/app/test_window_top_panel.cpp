// The panels above the picture keep their height whatever is chosen: the
// picture must not jump when a tool, a magic tool or a selection style
// shows other property controls.

#include "EditorWindowTest.h"

#include "app/ImageEditorForm.h"
#include "app/ToolController.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace varnoti;

namespace {

class TopPanelTest : public TEditorWindowTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenEditor(400, 300, 0xFF808080u, QSize(GetParam(), 800)));
    }
    // Where the view is in the window once the layout has settled.
    int ViewTop() {
        QApplication::processEvents();
        return View()->mapTo(W.get(), QPoint(0, 0)).y();
    }
    // Every button that chooses a tool, a style or a magic tool.
    std::vector<std::string> Choosers() {
        std::vector<std::string> n;
        for (const TToolButtonDef& d : ToolButtonDefs()) n.emplace_back(d.Name);
        for (const TMagicButtonDef& d : MagicButtonDefs()) n.emplace_back(d.Name);
        return n;
    }
};

TEST_P(TopPanelTest, ViewStaysInPlaceWhateverIsChosen) {
    const int top = ViewTop();
    for (const std::string& name : Choosers()) {
        QToolButton* b = Button(name.c_str());
        ASSERT_NE(b, nullptr) << name;
        // A paired button hidden behind its partner is chosen through it.
        if (b->isHidden()) W->ToolButtonClick(QString::fromStdString(name));
        else QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(ViewTop(), top) << "after " << name << " at width " << GetParam();
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, TopPanelTest, ::testing::Values(900, 1200, 1280, 1600, 1920));

} // namespace
