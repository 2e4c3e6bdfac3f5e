// A memo note (callout style 0) composed by the document with an outline of
// width 0: a pen of width 0 is one pixel wide, so the outline, its folded
// corner included, paints exactly as width 1.

#include "DocTestSupport.h"

#include "objects/ImageText.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace varnoti;
using namespace varnoti::test;

namespace {

struct TMemo {
    TBitmap32 Shown;
    QPoint Fold; // the fold's corner, style point 0
};

TMemo ComposeMemo(int OutWidth, bool Filled, bool Antialias) {
    TDocFixture f(BlankSource(300, 220, clWhite), QSize(300, 220));
    TImageDraw& d = f.Doc;
    auto t = std::make_unique<TImgText>(&d, 1, nullptr, shCallout);
    t->SetShadowMode(-1);
    t->SetReflectMode(-1);
    t->SetGradientMode(-1);
    t->SetOpacity(255);
    t->SetFillColor(0x00FFFF); // yellow paper
    t->SetColor(clBlack);
    t->SetOutWidth(OutWidth);
    t->SetIsOutline(true);
    t->SetIsFill(Filled);
    t->SetAntialias(Antialias);
    t->SetStyleId(0);
    t->SetSRect(QRect(40, 30, 200, 150));
    t->CalcCenterPoint();
    t->InitPoints(false);
    t->CalcPoints(true);
    t->SetText(QString());
    t->SetCreating(false);
    TImgText* raw = t.get();
    d.AddShapeRow(std::move(t));
    d.Draw();
    return {f.View.Bitmap(), raw->Points().at(0)};
}

TEST(MemoOutline, WidthZeroIsOnePixelWideFoldIncluded) {
    const struct {
        bool Filled;
        bool Antialias;
    } cases[] = {{false, true}, {true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "filled " << c.Filled << " antialias " << c.Antialias);
        const TMemo zero = ComposeMemo(0, c.Filled, c.Antialias);
        const TMemo one = ComposeMemo(1, c.Filled, c.Antialias);
        ASSERT_EQ(zero.Fold, one.Fold);
        EXPECT_TRUE(zero.Shown == one.Shown) << "width 0 paints differently from width 1";
        // The fold (40, P0.y) - (P0.x, P0.y) - (P0.x, 30): dark along its
        // middle, on the pixel row (or the two half rows) of the line only.
        const QPoint p0 = zero.Fold;
        ASSERT_GT(p0.x() - 40, 20);
        ASSERT_GT(p0.y() - 30, 20);
        auto dark = [&](int x, int y) { return RedComponent(zero.Shown.Pixel(x, y)) < 160; };
        for (int x = 50; x <= p0.x() - 5; ++x) {
            EXPECT_TRUE(dark(x, p0.y()) || dark(x, p0.y() - 1)) << "fold row at x " << x;
            EXPECT_FALSE(dark(x, p0.y() + 2) || dark(x, p0.y() - 3)) << "wider than one pixel at x " << x;
        }
        for (int y = 35; y <= p0.y() - 5; ++y) {
            EXPECT_TRUE(dark(p0.x(), y) || dark(p0.x() - 1, y)) << "fold column at y " << y;
            EXPECT_FALSE(dark(p0.x() + 2, y) || dark(p0.x() - 3, y)) << "wider than one pixel at y " << y;
        }
    }
}

} // namespace
