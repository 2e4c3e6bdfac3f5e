// Pointer steps recompose only what they changed: after moves, handle
// sizing and rotation of objects with shadows and reflections, the picture
// recomposed piecewise equals a whole recomposition pixel for pixel, the
// recomposed area stays near the object, and the overlay is repainted only
// around the handles.
#include "pointer_script.h"

#include "document/PartialRedraw.h"
#include "document/ShapeList.h"
#include "objects/ImageEllipse.h"
#include "objects/ImageRectangle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// The first differing pixel, or (-1, -1).
QPoint FirstDifference(const TBitmap32& A, const TBitmap32& B) {
    if (A.Width() != B.Width() || A.Height() != B.Height()) return QPoint(-2, -2);
    for (int y = 0; y < A.Height(); ++y)
        for (int x = 0; x < A.Width(); ++x)
            if (A.Pixel(x, y) != B.Pixel(x, y)) return QPoint(x, y);
    return QPoint(-1, -1);
}

TBitmap32 Copy(const TBitmap32& B) {
    TBitmap32 c(B.Width(), B.Height(), 0);
    for (int y = 0; y < B.Height(); ++y)
        for (int x = 0; x < B.Width(); ++x) c.SetPixel(x, y, B.Pixel(x, y));
    return c;
}

void GiveEffects(TImgShape& S, int ShadowDistance, int Blur, bool Reflect, int OutWidth) {
    S.SetShadowMode(0);
    S.SetShadowAngle(45);
    S.SetShadowDistance(ShadowDistance);
    S.SetShadowBlurSize(Blur);
    S.SetShadowColor(0x00303030);
    S.SetShadowOpacity(180);
    S.SetReflectMode(Reflect ? 0 : -1);
    S.SetReflectDistance(3);
    S.SetReflectOpacity(160);
    S.SetReflectHeight(60);
    S.SetReflectBlurSize(1);
    S.SetIsOutline(true);
    S.SetOutWidth(OutWidth);
    S.SetColor(0x00008000);
    S.SetChanged2(true);
}

struct PartialFixture : ::testing::Test {
    // The picture sits 20, 30 into the viewport so that view and picture
    // coordinates differ.
    PartialFixture() : F(BlankSource(360, 280, 0x00E0C0A0), QSize(420, 340)), Doc(F.Doc), View(F.View), P(F) {
        View.SetPictureOffset(QPointF(20, 30));
    }
    TImgShape* S(int Id) const { return Doc.ShapeList().ShapeById(Id); }

    // The picture as composed now, then recomposed whole: they must match.
    void ExpectWholeMatches(const char* Step) {
        const TBitmap32 partial = Copy(View.Bitmap());
        Doc.Draw();
        const QPoint d = FirstDifference(partial, View.Bitmap());
        EXPECT_EQ(d, QPoint(-1, -1)) << Step << ": partial " << std::hex << partial.Pixel(d.x(), d.y())
                                     << " whole " << View.Bitmap().Pixel(d.x(), d.y());
    }

    // Objects with shadows, reflections and outlines, overlapping.
    void Populate() {
        a = P.Create(shRectangle, QPoint(40, 40), QPoint(119, 99), clRed);
        b = P.Create(shEllipse, QPoint(100, 70), QPoint(169, 129), clBlue);
        c = P.Create(shRectangle, QPoint(200, 30), QPoint(259, 79), clYellow);
        GiveEffects(*S(a), 8, 3, true, 3);
        GiveEffects(*S(b), 5, 0, true, 1);
        GiveEffects(*S(c), 12, 6, false, 6);
        Doc.Draw();
        P.Repaint();
    }

    TDocFixture F;
    TImageDraw& Doc;
    TNullImageView& View;
    TPointerScript P;
    int a = -1, b = -1, c = -1;
};

} // namespace

// Each step is checked against a whole recomposition, or only the last
// one of a run of steps (so that partial steps build on partial steps).
class PartialSteps : public PartialFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(PartialSteps, MovesSizingAndRotationEqualWholeRecomposition) {
    const bool everyStep = GetParam();
    Populate();
    auto check = [&](const char* step) {
        if (everyStep) ExpectWholeMatches(step);
    };

    // Moving a across b: its shadow and reflection travel over b.
    ASSERT_TRUE(P.Down(QPoint(60, 60)));
    for (int i = 1; i <= 6; ++i) {
        P.MoveTo(QPoint(60 + 9 * i, 60 + 5 * i));
        check("move a");
    }
    ExpectWholeMatches("move a, last step");
    P.Up();

    // Sizing b by its bottom-right handle.
    Doc.ClickShape(selOne, b);
    P.Repaint();
    {
        const QPoint v = S(b)->CtrPoints()[3];
        ASSERT_TRUE(P.DownAtView(v));
        ASSERT_EQ(S(b)->CurrentCtrIndex(), 3);
        for (int i = 1; i <= 4; ++i) {
            P.MoveTo(QPoint(169 + 7 * i, 129 + 4 * i));
            check("size b");
        }
        ExpectWholeMatches("size b, last step");
        P.Up();
    }

    // Turning c by its rotation handle.
    P.Repaint();
    {
        Doc.ClickShape(selOne, c);
        P.Repaint();
        const QPoint v = S(c)->CtrPoints()[0];
        ASSERT_TRUE(P.DownAtView(v));
        ASSERT_EQ(S(c)->CurrentCtrIndex(), 0);
        const QPoint pa = S(c)->PointsA()[0];
        for (int i = 1; i <= 5; ++i) {
            P.MoveTo(QPoint(pa.x() + 12 * i, pa.y() + 9 * i));
            check("rotate c");
        }
        EXPECT_NE(S(c)->Angle(), 0.0f);
        ExpectWholeMatches("rotate c, last step");
        P.Up();
    }

    // A turned object with effects moved, then all three moved together.
    P.Repaint();
    ASSERT_TRUE(P.Down(QPoint(230, 55)));
    for (int i = 1; i <= 3; ++i) {
        P.MoveTo(QPoint(230 - 11 * i, 55 + 13 * i));
        check("move turned c");
    }
    ExpectWholeMatches("move turned c, last step");
    P.Up();

    Doc.SelectShape(selAll, -1);
    Doc.MovePrepare();
    P.Repaint();
    for (int i = 1; i <= 3; ++i) {
        Doc.MoveShapes(100, 100, 100 - 6 * i, 100 + 4 * i);
        check("move all");
    }
    ExpectWholeMatches("move all, last step");
}

INSTANTIATE_TEST_SUITE_P(CheckedAt, PartialSteps, ::testing::Values(true, false),
                         [](const auto& I) { return I.param ? std::string("EveryStep") : std::string("LastStep"); });

TEST_F(PartialFixture, CreatingAnObjectRecomposesOnlyAroundIt) {
    Populate();
    Doc.SelectShape(selNone, -1);
    ASSERT_TRUE(Doc.CreateShape(shRectangle));
    TImgShape* s = Doc.FCurrentShape;
    SolidLook(*s, clLime);
    GiveEffects(*s, 6, 2, true, 2);
    for (int i = 1; i <= 4; ++i) {
        Doc.DrawShape(250, 150, 250 + 15 * i, 150 + 10 * i);
        ExpectWholeMatches("create");
    }
    const int changes = View.BitmapChanges();
    Doc.DrawShape(250, 150, 300, 190);
    ASSERT_EQ(View.BitmapChanges(), changes + 1);
    const QRect r = View.LastDirty();
    EXPECT_TRUE(r.contains(QRect(250, 150, 50, 40)));
    EXPECT_LT(int64_t(r.width()) * r.height(), int64_t(360) * 280 / 4);
    ExpectWholeMatches("create, last step");
}

TEST_F(PartialFixture, AMoveStepRecomposesOldAndNewPlaceOnly) {
    Populate();
    const QRect before = S(a)->PaintedBounds();
    ASSERT_TRUE(P.Down(QPoint(60, 60)));
    const int changes = View.BitmapChanges();
    const int layerRepaints = View.LayerRepaints();
    P.MoveTo(QPoint(65, 62));
    const QRect after = S(a)->PaintedBounds();

    // One recomposition, covering where a was and where it is (shadow and
    // reflection included), and far smaller than the picture.
    ASSERT_EQ(View.BitmapChanges(), changes + 1);
    const QRect picture(0, 0, 360, 280);
    const QRect dirty = View.LastDirty();
    EXPECT_EQ(dirty, before.united(after).intersected(picture));
    EXPECT_LT(int64_t(dirty.width()) * dirty.height(), int64_t(360) * 280 / 3);
    // Its painted area holds the box, the shadow 8 pixels down-right and
    // the reflection under it.
    EXPECT_TRUE(after.contains(S(a)->SRect()));
    EXPECT_TRUE(after.contains(S(a)->SRect().translated(6, 6)));
    EXPECT_GE(RectBottom(after), RectBottom(S(a)->SRect()) + S(a)->SRect().height());

    // The overlay is repainted once, around the old and new handles, not
    // across the whole viewport (an empty area would mean all of it).
    EXPECT_EQ(View.LayerRepaints(), layerRepaints + 1);
    const QRect area = View.LastRepaintArea();
    ASSERT_FALSE(area.isEmpty());
    EXPECT_LT(int64_t(area.width()) * area.height(), int64_t(420) * 340 / 3);
    S(a)->CalcControlPoints();
    for (int i = 1; i <= 8; ++i) EXPECT_TRUE(area.contains(S(a)->CtrPoints()[static_cast<size_t>(i)])) << i;
    P.Up();
}

TEST_F(PartialFixture, ObjectsAwayFromTheChangeAreNotPainted) {
    // Two far apart objects that log their painting.
    QStringList log;
    auto near = std::make_unique<TTestShape>(&Doc, 1, shRectangle, QRect(20, 20, 30, 30), 0xFFFF0000u, &log);
    auto far = std::make_unique<TTestShape>(&Doc, 2, shRectangle, QRect(300, 220, 30, 30), 0xFF0000FFu, &log);
    TTestShape* n = near.get();
    Doc.AddShapeRow(std::move(near));
    Doc.AddShapeRow(std::move(far));
    Doc.Draw();
    log.clear();
    Doc.DrawArea(QRect(10, 10, 60, 60), QRect());
    EXPECT_TRUE(log.contains(QStringLiteral("1:Draw")));
    EXPECT_FALSE(log.contains(QStringLiteral("2:Draw")));
    // What is painted there is still the whole recomposition's result.
    n->SetFill(0xFF00FF00u);
    Doc.DrawArea(n->SRect(), QRect());
    EXPECT_EQ(View.Bitmap().Pixel(30, 30), 0xFF00FF00u);
    ExpectWholeMatches("test shapes");
}

TEST(PaintedBounds, CoverEveryEffectImageAfterItIsBuilt) {
    // Bounds predicted before the images are built must hold them once built,
    // over a table of outline widths, blurs, distances, zooms and angles.
    struct Case {
        int Out, Blur, Dist, Angle, Zoom, ReflectDist;
        float Turn;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 0, 0, 0.0f},      {3, 3, 8, 45, 0, 3, 0.0f},     {10, 8, 20, 200, 40, 10, 30.0f},
        {0, 0, 15, 300, -50, -6, 0.0f}, {6, 12, 4, 90, 120, 0, 135.0f}, {2, 50, 30, 180, 200, 20, 270.0f},
    };
    TNullImageView view(QSize(300, 300));
    TImageDraw doc(&view, BlankSource(300, 300));
    doc.InitBitmap();
    for (const Case& c : cases) {
        TImgRectangle s(&doc, 1);
        SolidLook(s, clRed);
        s.SetSRect(QRect(100, 90, 50, 30));
        s.CalcCenterPoint();
        s.InitPoints(false);
        s.CalcPoints(true);
        s.SetCreating(false);
        s.SetAngle(c.Turn);
        s.SetShadowMode(0);
        s.SetShadowBlurSize(c.Blur);
        s.SetShadowDistance(c.Dist);
        s.SetShadowAngle(c.Angle);
        s.SetShadowZoomValue(c.Zoom);
        s.SetShadowOpacity(255);
        s.SetReflectMode(0);
        s.SetReflectDistance(c.ReflectDist);
        s.SetReflectOpacity(255);
        s.SetOutWidth(c.Out);
        s.SetIsOutline(c.Out > 0);
        s.SetChanged2(true);
        const QRect predicted = s.PaintedBounds();
        // Paint on a large transparent bitmap shifted so nothing is cut.
        TBitmap32 target(600, 600, 0);
        s.OffsetShape(150, 150);
        s.BuildEdgingBitmap();
        s.BuildShadow();
        s.DrawShadowReflection(&target);
        s.DrawReflection(&target);
        s.DrawShadow(&target);
        s.Draw(&target);
        s.OffsetShape(-150, -150);
        QRect painted;
        for (int y = 0; y < target.Height(); ++y)
            for (int x = 0; x < target.Width(); ++x)
                if ((target.Pixel(x, y) >> 24) != 0) painted |= QRect(x - 150, y - 150, 1, 1);
        EXPECT_FALSE(painted.isEmpty());
        EXPECT_TRUE(predicted.contains(painted))
            << "case out " << c.Out << " blur " << c.Blur << " dist " << c.Dist << " zoom " << c.Zoom;
        // After the build the same bounds still hold (cached images counted).
        EXPECT_TRUE(s.PaintedBounds().contains(painted));
    }
}

// Every kind of object, moved with a shadow and a reflection, leaves no
// trace a whole recomposition would not leave.
class PartialKinds : public PartialFixture, public ::testing::WithParamInterface<TShapeType> {};

TEST_P(PartialKinds, MovingLeavesWhatAWholeRecompositionLeaves) {
    Populate();
    Doc.SelectShape(selNone, -1);
    ASSERT_TRUE(Doc.CreateShape(GetParam()));
    TImgShape* s = Doc.FCurrentShape;
    ASSERT_NE(s, nullptr);
    SolidLook(*s, static_cast<TColor>(0x00FF00FF));
    GiveEffects(*s, 7, 2, true, 4);
    Doc.FLeftMouseDown = true;
    Doc.DrawShape(180, 120, 220, 150);
    Doc.DrawShape(180, 120, 260, 180);
    Doc.FLeftMouseDown = false;
    Doc.CreateShapeOver(false);
    Doc.Draw();
    P.Repaint();
    ASSERT_EQ(Doc.ShapeRowCount(), 4);
    Doc.ClickShape(selOne, s->Id());
    Doc.MovePrepare();
    P.Repaint();
    for (int i = 1; i <= 4; ++i) {
        Doc.MoveShape(200, 150, 200 - 17 * i, 150 - 9 * i);
        ExpectWholeMatches("move");
    }
    Doc.MoveShapesOver(-68, -36);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PartialKinds,
                         ::testing::Values(shRectangle, shEllipse, shHLRect, shText, shCallout, shLine, shArrow),
                         [](const auto& I) { return std::to_string(static_cast<int>(I.param)); });
