// The first places of the floating effect dialogs: measured from the
// window's picture area, or from the right panel's left edge when that
// panel shows.

#include "app/DialogPlaces.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

TEST(DialogPlaces, FirstPlaceIsMeasuredFromThePictureArea) {
    QWidget window;
    window.setGeometry(40, 30, 900, 600);
    auto* image = new QWidget(&window);
    image->setObjectName(QStringLiteral("pnlImage"));
    image->setGeometry(10, 70, 700, 500);
    auto* right = new QWidget(&window);
    right->setObjectName(QStringLiteral("pnlRight"));
    right->setGeometry(760, 70, 140, 500);
    window.show();
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    const struct {
        bool RightShown;
        int FromRight, Below;
        QPoint Want; // relative to the window's client origin
    } cases[] = {
        {false, TransformDialogFromRight, EffectDialogBelow, {10 + 700 - 200, 70 + 55}},
        {false, FramesDialogFromRight, EffectDialogBelow, {10 + 700 - 413, 70 + 55}},
        {true, TransformDialogFromRight, EffectDialogBelow, {760 - 200, 70 + 55}},
        {true, 0, 0, {760, 70}},
    };
    for (const auto& c : cases) {
        right->setVisible(c.RightShown);
        const auto p = FirstDialogPlace(&window, c.FromRight, c.Below);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(*p - origin, c.Want) << c.RightShown << " " << c.FromRight;
    }
}

TEST(DialogPlaces, NoPictureAreaNoPlace) {
    QWidget window;
    EXPECT_FALSE(FirstDialogPlace(&window, 200, 55).has_value());
    EXPECT_FALSE(FirstDialogPlace(nullptr, 200, 55).has_value());
}

} // namespace
