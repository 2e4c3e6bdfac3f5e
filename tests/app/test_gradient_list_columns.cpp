// The gradient drop-down lays its thumbnail boxes out in
// (list width - scroll bar width - 5) div 32 columns, at least one, 32
// pixels apart, the chosen one with an inner black frame.

#include "EditorWindowTest.h"

#include "app/GradientToolPanel.h"
#include "app/ToolController.h"

#include <QFrame>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

using namespace varnoti;

namespace {

// Fixture that opens a 200 by 150 white picture, picks the gradient fill tool by its button and
// shows the gradient drop-down, so each test starts with Panel and List set and the list visible.
class GradientListColumns : public TEditorWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenEditor(200, 150, 0xFFFFFFFFu));
        Button("sbSelection6")->click();
        ASSERT_EQ(W->Tools()->Tool(), shGradientFill);
        Panel = W->findChild<TGradientToolPanel*>();
        ASSERT_NE(Panel, nullptr);
        // The list is shown and events are run before it is looked up, so its widgets exist, are
        // laid out and report visible.
        Panel->ShowGradientList();
        QApplication::processEvents();
        List = W->findChild<QScrollArea*>(QStringLiteral("sbxGradientList"));
        ASSERT_NE(List, nullptr);
        ASSERT_TRUE(List->isVisible());
    }
    // Pins the list to one width and lets the layout settle; the assertion catches a width the
    // layout refused, which would check the columns against the wrong width.
    void SetListWidth(int Width) {
        List->setFixedWidth(Width);
        QApplication::processEvents();
        ASSERT_EQ(List->width(), Width);
    }

    TGradientToolPanel* Panel = nullptr;
    QScrollArea* List = nullptr;
};

TEST_F(GradientListColumns, ColumnsFollowTheListWidth) {
    // The scroll bar's hinted width is the amount the column rule subtracts, so each case below
    // gives its width as this plus an extra.
    const int bar = List->verticalScrollBar()->sizeHint().width();
    ASSERT_GT(bar, 0);
    // As first shown: eight columns.
    EXPECT_EQ(Panel->GradientListColumns(), 8);
    // Columns are (Extra - 5) div 32, at least one. For example 68 gives 63 div 32 = 1 and 69
    // gives 64 div 32 = 2; 292 gives 8 and 293 gives 9. 0, 36 and 37 give zero or less and are
    // raised to one.
    const struct {
        int Extra; // list width - scroll bar width
        int Columns;
    } cases[] = {{0, 1}, {36, 1}, {37, 1}, {68, 1}, {69, 2}, {100, 2}, {101, 3}, {261, 8}, {293, 9}, {292, 8}};
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(SetListWidth(bar + c.Extra));
        EXPECT_EQ(Panel->GradientListColumns(), c.Columns) << "width " << bar + c.Extra;
        // Every row of the catalogue in that many columns, 32 apart.
        const int n = Panel->Catalogue().Count();
        // More rows than columns, so the rects below also check where a row wraps.
        ASSERT_GT(n, c.Columns);
        for (int i = 0; i < n; ++i) {
            const QRect r = Panel->GradientThumbRect(i);
            // Boxes are 33 pixels square but 32 apart, so neighbours share a one-pixel edge; with
            // 3 columns, row 4 sits at (32, 32).
            EXPECT_EQ(r, QRect((i % c.Columns) * 32, (i / c.Columns) * 32, 33, 33)) << i << " of " << c.Columns;
        }
        // The content is as tall as its rows plus the last shared edge: 10 rows in 3 columns make
        // 4 rows, 4 * 32 + 1 = 129.
        EXPECT_EQ(List->widget()->height(), (n + c.Columns - 1) / c.Columns * 32 + 1);
    }
}

TEST_F(GradientListColumns, ChosenBoxHasAnInnerBlackFrameAndAClickChooses) {
    // An extra of 5 + 4 * 32 = 133 gives (133 - 5) div 32 = 4 columns exactly.
    ASSERT_NO_FATAL_FAILURE(SetListWidth(List->verticalScrollBar()->sizeHint().width() + 5 + 4 * 32));
    ASSERT_EQ(Panel->GradientListColumns(), 4);
    const int chosen = Panel->FGradientIndex;
    // Any row other than the chosen one; 5 unless 5 is the chosen row.
    const int other = chosen == 5 ? 6 : 5;
    const QImage shot = List->widget()->grab().toImage();
    // Reads the grabbed content at an offset from a box's corner, alpha masked off, so only the
    // colour is compared.
    const auto at = [&](int Row, int Dx, int Dy) {
        const QPoint p = Panel->GradientThumbRect(Row).topLeft() + QPoint(Dx, Dy);
        return QColor(shot.pixel(p)).rgb() & 0xFFFFFFu;
    };
    // Both boxes have a black outer edge at (0, 0); only the chosen one is also black one pixel
    // in, at (1, 1).
    EXPECT_EQ(at(chosen, 0, 0), 0u);
    EXPECT_EQ(at(chosen, 1, 1), 0u);
    EXPECT_EQ(at(other, 0, 0), 0u);
    EXPECT_EQ(at(other, 1, 1), 0xFFFFFFu);
    const QRect r = Panel->GradientThumbRect(other);
    // Scrolls the other box into view before it is clicked.
    List->ensureVisible(r.center().x(), r.center().y());
    QTest::mouseClick(List->widget(), Qt::LeftButton, Qt::NoModifier, r.center());
    QApplication::processEvents();
    EXPECT_EQ(Panel->FGradientIndex, other);
    EXPECT_EQ(Panel->Catalogue().ChosenIndex(), other);
    // Choosing a box closes the drop-down.
    EXPECT_FALSE(List->isVisible());
}

} // namespace
