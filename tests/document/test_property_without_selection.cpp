// A look key set while no object is selected changes nothing on the
// picture: nothing is recomposed and the control layer is not repainted
// (colour previews of the tool's own row come this way). With an object
// selected the same call still recomposes.
#include "pointer_script.h"

#include "document/ShapeList.h"

#include <gtest/gtest.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

struct PropertyWithoutSelection : ::testing::Test {
    PropertyWithoutSelection() : F(BlankSource(200, 150, 0x00E0C0A0), QSize(260, 200)), Doc(F.Doc), View(F.View), P(F) {}
    TDocFixture F;
    TImageDraw& Doc;
    TNullImageView& View;
    TPointerScript P;
};

const struct {
    const char* Key;
    int Value;
} kKeys[] = {{"Color", 0x00FF00}, {"FillColor", 0xFF0000}, {"IsFill", 1},   {"IsOutline", 0},
             {"Opacity", 90},     {"OutWidth", 7},         {"PenStyle", 2}, {"ShadowMode", 1}};

TEST_F(PropertyWithoutSelection, NothingIsRecomposedOrRepainted) {
    const int id = P.Create(shRectangle, QPoint(20, 20), QPoint(99, 79), clRed);
    Doc.SelectShape(selNone, -1);
    Doc.Draw();
    const TColor before = Doc.ShapeList().ShapeById(id)->Color();
    for (const auto& k : kKeys) {
        SCOPED_TRACE(k.Key);
        const int changes = View.BitmapChanges();
        const int repaints = View.LayerRepaints();
        Doc.SetProperty(QString::fromLatin1(k.Key), k.Value, true);
        EXPECT_EQ(View.BitmapChanges(), changes);
        EXPECT_EQ(View.LayerRepaints(), repaints);
    }
    Doc.SetPropertyStr(QStringLiteral("FontName"), QStringLiteral("Sans"), true);
    EXPECT_EQ(Doc.ShapeList().ShapeById(id)->Color(), before);
}

TEST_F(PropertyWithoutSelection, ASelectedObjectIsStillRecomposed) {
    const int id = P.Create(shRectangle, QPoint(20, 20), QPoint(99, 79), clRed);
    Doc.ClickShape(selOne, id);
    Doc.Draw();
    for (const auto& k : kKeys) {
        SCOPED_TRACE(k.Key);
        const int changes = View.BitmapChanges();
        Doc.SetProperty(QString::fromLatin1(k.Key), k.Value, true);
        EXPECT_EQ(View.BitmapChanges(), changes + 1);
    }
    EXPECT_EQ(Doc.ShapeList().ShapeById(id)->Color(), TColor(0x00FF00));
}

} // namespace
