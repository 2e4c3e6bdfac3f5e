// The width buttons of the property row show their whole "%3d px" caption
// in the skins' style sheets, also when the look reaches them after they
// were made; and the row keeps its room when a free shape's node buttons
// show, so the picture does not move.

#include "EditorWindowTest.h"

#include "app/FreeShapePanel.h"
#include "app/PropertyPanels.h"
#include "app/Skins.h"
#include "app/ToolController.h"
#include "objects/ImageFreeShape.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QAction>
#include <QFont>
#include <QMenu>
#include <QToolButton>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace varnoti;

namespace {

QString SheetOf(const char* Skin) {
    if (QLatin1String(Skin) == QLatin1String(kDefaultSkin)) return SkinStyleSheet(QString::fromLatin1(Skin));
    QFile f(test::InSourceDir(QStringLiteral("data/skins/%1.qss").arg(QLatin1String(Skin))));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class WidthCaptions : public TEditorWindowTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        const QString sheet = SheetOf(GetParam());
        ASSERT_FALSE(sheet.isEmpty());
        // As the program does: the skin is on before the window is made.
        qApp->setStyleSheet(sheet);
        ASSERT_NO_FATAL_FAILURE(OpenEditor(300, 200, 0xFFFFFFFFu));
        Button("sbShape3")->click();
        QApplication::processEvents();
    }
    void TearDown() override {
        TEditorWindowTest::TearDown();
        qApp->setStyleSheet(QString());
    }

    // What a new button of the same name, look and caption asks for: the
    // width Qt's own measure gives in the current style and font.
    int Need(QToolButton* B) {
        QToolButton probe(B->parentWidget());
        probe.setObjectName(B->objectName());
        probe.setAutoRaise(B->autoRaise());
        probe.setCheckable(B->isCheckable());
        probe.setToolButtonStyle(B->toolButtonStyle());
        probe.setIconSize(B->iconSize());
        probe.setIcon(B->icon());
        probe.setFont(B->font());
        probe.setText(B->text());
        probe.ensurePolished();
        return probe.sizeHint().width();
    }
    // Every caption of the first pages and of the last three-digit page
    // fits its button.
    void ExpectAllCaptionsFit(const char* When) {
        auto* down = Button("sbWidthPageDown");
        auto* up = Button("sbWidthPageUp");
        ASSERT_NE(down, nullptr);
        ASSERT_NE(up, nullptr);
        for (int i = 0; i < 200; ++i) up->click();
        QStringList seen;
        for (int page = 0; page <= 198; ++page) {
            if (page <= 2 || page == 198)
                for (int i = 1; i <= 5; ++i) {
                    QToolButton* b = Button(QStringLiteral("sbWidthPx%1").arg(i).toLatin1().constData());
                    ASSERT_NE(b, nullptr);
                    const QFontMetrics fm = b->fontMetrics();
                    EXPECT_GE(b->width(), Need(b)) << When << ": \"" << b->text().toStdString() << "\"";
                    // The caption's letters and the width picture fit inside
                    // the button's frame.
                    const int picture = b->icon().isNull() ? 0 : b->iconSize().width();
                    EXPECT_LE(fm.horizontalAdvance(b->text()) + picture, b->contentsRect().width()) << When;
                    seen << b->text();
                }
            down->click();
        }
        EXPECT_TRUE(seen.contains(QStringLiteral("  1 px"))) << When;
        EXPECT_TRUE(seen.contains(QStringLiteral("995 px"))) << When;
    }
};

TEST_P(WidthCaptions, EveryCaptionFitsItsButton) {
    ASSERT_NO_FATAL_FAILURE(ExpectAllCaptionsFit("as shown"));
    // A larger font reaching the buttons later (another language's font).
    const QFont saved = QApplication::font();
    QFont big = saved;
    big.setPointSize(saved.pointSize() > 0 ? saved.pointSize() + 4 : 14);
    QApplication::setFont(big);
    QApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(ExpectAllCaptionsFit("larger font"));
    QApplication::setFont(saved);
    QApplication::processEvents();
}

// The node buttons of a selected free shape fit the room the row keeps:
// nothing moves when they show.
TEST_P(WidthCaptions, SelectingAFreeShapeKeepsThePictureInPlace) {
    auto* free = W->findChild<TFreeShapePanel*>();
    ASSERT_NE(free, nullptr);
    QWidget* row = W->findChild<QWidget*>(QStringLiteral("pnlProperties"));
    ASSERT_NE(row, nullptr);
    Button("sbShape16")->click();
    QApplication::processEvents();
    const QRect view(View()->mapTo(W.get(), QPoint(0, 0)), View()->size());
    const QRect rowPlace(row->mapTo(W.get(), QPoint(0, 0)), row->size());
    ASSERT_FALSE(free->Panel()->isVisible());

    // A closed path of four nodes, selected.
    auto path = std::make_unique<TImgFreeShape>(Doc(), 1);
    std::vector<TBezierSegment> segs;
    const QPoint pts[] = {{40, 40}, {120, 40}, {120, 120}, {40, 120}};
    for (int i = 0; i < 4; ++i) {
        TBezierSegment s;
        s.P0 = pts[i];
        s.P1 = pts[(i + 1) % 4];
        s.C1 = s.P0;
        s.C2 = s.P1;
        segs.push_back(s);
    }
    path->SetBeDT(segs, true);
    path->SetCreating(false);
    path->CalcRect();
    path->CalcCenterPoint();
    path->CalcPointsRatio();
    Doc()->AddShapeRow(std::move(path));
    Doc()->Draw();
    Doc()->ClickShape(selOne, 1);
    Doc()->SetCurrentShapeId(1);
    if (Doc()->OnShapeSelected) Doc()->OnShapeSelected(Doc());
    QApplication::processEvents();
    ASSERT_TRUE(free->Panel()->isVisible());
    // Every node button inside the row, with a picture, a hint naming its
    // command and a place in the keyboard's tab order.
    const QList<QToolButton*> buttons = free->Panel()->findChildren<QToolButton*>();
    EXPECT_EQ(buttons.size(), 6);
    for (QToolButton* b : buttons) {
        const QRect r(b->mapTo(row, QPoint(0, 0)), b->size());
        EXPECT_TRUE(QRect(QPoint(0, 0), row->size()).contains(r)) << b->objectName().toStdString();
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
        EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();
        EXPECT_TRUE(b->focusPolicy() & Qt::TabFocus) << b->objectName().toStdString();
    }
    EXPECT_EQ(QRect(row->mapTo(W.get(), QPoint(0, 0)), row->size()), rowPlace);
    EXPECT_EQ(QRect(View()->mapTo(W.get(), QPoint(0, 0)), View()->size()), view);

    // Every node command is a button of the panel or an item of one of its
    // drop-downs, with a caption.
    for (const char* name : {"sbFreeShapeAddNode", "sbFreeShapeDeleteNode", "sbFreeShapeCloseShape",
                             "sbFreeShapeBreakNode", "sbFreeShapeHideTangent", "sbFreeShapeSetCommonTangent",
                             "sbFreeShapeSetSingleTangent", "sbFreeShapeControlMode1", "sbFreeShapeControlMode2",
                             "sbFreeShapeControlMode4"}) {
        const QString n = QString::fromLatin1(name);
        if (free->Panel()->findChild<QToolButton*>(n)) continue;
        bool inMenu = false;
        for (QToolButton* b : buttons)
            if (QMenu* m = b->menu())
                for (QAction* a : m->actions())
                    if (a->objectName() == n) {
                        inMenu = true;
                        EXPECT_FALSE(a->text().isEmpty()) << name;
                    }
        EXPECT_TRUE(inMenu) << name;
    }
    // The editing modes' drop-down shows the current mode, and its items
    // change it as one undo step.
    auto* modes = free->Panel()->findChild<QToolButton*>(QStringLiteral("sbFreeShapeControlMode"));
    ASSERT_NE(modes, nullptr);
    ASSERT_NE(modes->menu(), nullptr);
    auto* skew = modes->menu()->findChild<QAction*>(QStringLiteral("sbFreeShapeControlMode4"));
    auto* nodes = modes->menu()->findChild<QAction*>(QStringLiteral("sbFreeShapeControlMode2"));
    ASSERT_NE(skew, nullptr);
    ASSERT_NE(nodes, nullptr);
    EXPECT_TRUE(nodes->isChecked());
    EXPECT_EQ(modes->icon().cacheKey(), nodes->icon().cacheKey());
    auto* shape = dynamic_cast<TImgFreeShape*>(Doc()->FCurrentShape);
    ASSERT_NE(shape, nullptr);
    const int steps = Doc()->UndoCount();
    skew->trigger();
    QApplication::processEvents();
    EXPECT_EQ(shape->ControlMode(), 4);
    EXPECT_TRUE(skew->isChecked());
    EXPECT_EQ(modes->icon().cacheKey(), skew->icon().cacheKey());
    EXPECT_EQ(Doc()->UndoCount(), steps + 1);
    // Nothing moved meanwhile.
    EXPECT_EQ(QRect(View()->mapTo(W.get(), QPoint(0, 0)), View()->size()), view);
}

// The page buttons beside the widths show an arrow one can see in the
// skin's padding (up: its marked rows widen downwards; down: they narrow),
// also while the page cannot go further.
TEST_P(WidthCaptions, PageButtonsShowTheirArrows) {
    for (const char* name : {"sbWidthPageUp", "sbWidthPageDown"}) {
        SCOPED_TRACE(name);
        QToolButton* b = Button(name);
        ASSERT_TRUE(b->isVisible());
        // As shown: over the panel behind the button.
        QWidget* top = b->window();
        const QImage shot = top->grab(QRect(b->mapTo(top, QPoint(0, 0)), b->size())).toImage();
        const int back = qGray(shot.pixel(shot.width() / 2, 0));
        // How many pixels of each marked row differ clearly from the
        // button's background.
        std::vector<int> rows;
        int marked = 0;
        for (int y = 0; y < shot.height(); ++y) {
            int n = 0;
            for (int x = 0; x < shot.width(); ++x) n += std::abs(qGray(shot.pixel(x, y)) - back) > 50 ? 1 : 0;
            if (n > 0) rows.push_back(n);
            marked += n;
        }
        EXPECT_GE(marked, 9);
        ASSERT_GE(rows.size(), 3u);
        const bool up = name[11] == 'U';
        EXPECT_TRUE(up ? rows.front() < rows.back() : rows.front() > rows.back())
            << rows.front() << " then " << rows.back();
    }
}

INSTANTIATE_TEST_SUITE_P(Skins, WidthCaptions, ::testing::Values("Dawn", "Charm", "Cool", "Laconic"));

} // namespace
