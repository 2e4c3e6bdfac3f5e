// Handles of the box objects: positions, the three layouts, hit tests and
// cursors, clicking, sizing by handle, moving and rotation.

#include "ObjTestSupport.h"

#include "objects/ImageEllipse.h"
#include "objects/ImageHLRect.h"
#include "objects/ImageRectangle.h"
#include "objects/ImageSmall.h"

#include <gtest/gtest.h>

#include <memory>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Each test gets a fresh TTestHost, so settings such as FScale, FShift or FCropRate never carry
// over from one test to the next.
class Handles : public ::testing::Test {
protected:
    TTestHost host;

    // Builds a settled, selected object whose handles are computed and drawn onto the host bitmap.
    // The pixel checks and hit tests read that bitmap and those handle rects. CalcControlPoints
    // runs after the angle and box are set, because the handle positions depend on both.
    template <class T>
    std::unique_ptr<T> Make(QRect box, float angle = 0) {
        auto s = std::make_unique<T>(&host, 1);
        s->SetCreating(false);
        PlainLook(*s, clWhite, clBlack, 2);
        s->SetAngle(angle);
        PlaceBox(*s, box);
        s->Select();
        s->CalcControlPoints();
        s->DrawControlPoint(&host.FBitmap);
        return s;
    }
    // Grabs handle i at its view centre and drags it by (dx, dy) image pixels.
    static void DragHandle(TImgShape& s, int i, int dx, int dy) {
        // The handle's view rect is indexed like the handles: 0 rotation, 1 to 4 corners clockwise
        // from top-left, 5 top, 6 bottom, 7 left and 8 right middles.
        const QRect r = s.CtrRect()[static_cast<size_t>(i)];
        const QPoint c = r.center();
        // PtInControl also records the hit handle as the current index, which Click then uses. The
        // ASSERTs stop the drag if the hit went to another handle.
        ASSERT_TRUE(s.PtInControl(c.x(), c.y()));
        ASSERT_EQ(s.CurrentCtrIndex(), i);
        s.Click();
        // The drag is passed as a move from (0, 0) to (dx, dy), and the expected rects show the
        // grabbed edges moving by that offset.
        s.AdjustShape(0, 0, dx, dy);
    }
};

TEST_F(Handles, UnrotatedPositionsLieOnTheBox) {
    // With right = 100 + 101 = 201, the middle x is 100 + Round(50.5) = 150, because the rounding
    // goes half to even.
    auto s = Make<TImgRectangle>(QRect(100, 80, 101, 51)); // w 101 -> dx Round(50.5) = 50
    const QPoint want[9] = {{150, 50}, {100, 80}, {201, 80}, {201, 131}, {100, 131},
                            {150, 80}, {150, 131}, {100, 106}, {201, 106}}; // dy Round(25.5) = 26
    // The rotation handle sits 30 pixels above the top edge: 80 - 30 = 50.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(s->PointsA()[static_cast<size_t>(i)], want[i]) << i;
    // Unrotated, the bounds of the turned box are the box itself.
    EXPECT_EQ(s->RotateRect(), s->SRect());
}

// View positions are Round(image * scale) + offset.
TEST_F(Handles, ViewPositionsFollowScaleAndOffsets) {
    host.FScale = 1.5f;
    host.FOffX = 7;
    host.FOffY = -3;
    auto s = Make<TImgRectangle>(QRect(11, 20, 30, 10));
    // 11 * 1.5 = 16.5 -> 16 (half to even), + 7.
    EXPECT_EQ(s->CtrPoints()[1], QPoint(23, 27));
    // right 41 * 1.5 = 61.5 -> 62; bottom 30 * 1.5 = 45.
    EXPECT_EQ(s->CtrPoints()[3], QPoint(69, 42));
    // Rotation handle 30 image pixels above: (11 + 15, -10) -> (39 + 7, -15 - 3).
    EXPECT_EQ(s->CtrPoints()[0], QPoint(46, -18));
    // ViewRect(false) runs from the view position of corner 1 to that of corner 3.
    EXPECT_EQ(s->ViewRect(false), RectOfSides(23, 27, 69, 42));
}

TEST_F(Handles, RotatedHandlesTurnAboutTheBoxCentre) {
    auto s = Make<TImgRectangle>(QRect(100, 100, 100, 50), 90);
    // Centre (150, 125). Top-left (100, 100) turned 90 degrees CCW -> (125, 175).
    EXPECT_EQ(s->PointsA()[1], QPoint(125, 175));
    EXPECT_EQ(s->PointsA()[0], QPoint(95, 125)); // rotation handle now left of the box
    // The 100 by 50 box turned a quarter has bounds 50 wide and 100 tall about the same centre.
    EXPECT_EQ(s->RotateRect(), RectOfSides(125, 75, 175, 175));
}

TEST_F(Handles, RotatableLayoutRectsAndPictureCornersOnly) {
    auto r = Make<TImgRectangle>(QRect(50, 50, 100, 80));
    for (int i = 0; i < 9; ++i) {
        const QPoint p = r->CtrPoints()[static_cast<size_t>(i)];
        // Rotatable objects get a handle rect reaching 3 pixels to each side of every one of the
        // nine points.
        EXPECT_EQ(r->CtrRect()[static_cast<size_t>(i)], RectOfSides(p.x() - 3, p.y() - 3, p.x() + 3, p.y() + 3)) << i;
    }
    // Glyphs: green disc on the rotation handle, white discs on the others.
    EXPECT_EQ(host.FBitmap.Pixel(r->CtrPoints()[0].x() - 3, r->CtrPoints()[0].y() - 3), 0xFF00FF01u);
    // (47, 47) is the top-left corner of handle 1's rect, at 50 - 3.
    EXPECT_EQ(host.FBitmap.Pixel(47, 47), 0xFFFEFEFEu);

    auto pic = Make<TImgSmall>(QRect(200, 150, 60, 60));
    // Pictures drop the four middle handles and keep the corners and the rotation handle.
    for (int i = 5; i <= 8; ++i) EXPECT_TRUE(pic->CtrRect()[static_cast<size_t>(i)].isNull()) << i;
    const QPoint mid = pic->CtrPoints()[5];
    // A null rect cannot be hit even at its handle's own point.
    EXPECT_FALSE(pic->PtInControl(mid.x(), mid.y()));
    EXPECT_TRUE(pic->PtInControl(pic->CtrPoints()[0].x(), pic->CtrPoints()[0].y()));
    EXPECT_EQ(pic->CurrentCursor(), crRotate);
    EXPECT_EQ(host.FBitmap.Pixel(197, 147), 0xFFFFFF01u); // yellow disc
}

// TImgHLRect has no rotation handle, and it puts 7-pixel squares just outside the box corners. A
// middle square appears only on sides more than 20 view pixels long: 21 gives one, 20 gives none.
TEST_F(Handles, BaseLayoutSquaresOutsideCornersAndMiddlesOnlyWhenRoomy) {
    struct Case { QRect box; bool horzMiddles; bool vertMiddles; };
    const Case cases[] = {
        {QRect(50, 50, 21, 21), true, true},
        {QRect(50, 50, 20, 40), false, true}, // 20 view pixels wide: no top/bottom middles
        {QRect(50, 50, 40, 20), true, false},
    };
    for (const Case& c : cases) {
        auto s = Make<TImgHLRect>(c.box);
        const auto& r = s->CtrRect();
        EXPECT_TRUE(r[0].isNull()); // no rotation handle
        const int l = c.box.x(), t = c.box.y(), rr = RectRight(c.box), b = RectBottom(c.box);
        EXPECT_EQ(r[1], RectOfSides(l - 7, t - 7, l, t));
        EXPECT_EQ(r[2], RectOfSides(rr, t - 7, rr + 7, t));
        EXPECT_EQ(r[3], RectOfSides(rr, b, rr + 7, b + 7));
        EXPECT_EQ(r[4], RectOfSides(l - 7, b, l, b + 7));
        EXPECT_EQ(!r[5].isNull(), c.horzMiddles);
        EXPECT_EQ(!r[6].isNull(), c.horzMiddles);
        EXPECT_EQ(!r[7].isNull(), c.vertMiddles);
        EXPECT_EQ(!r[8].isNull(), c.vertMiddles);
        if (c.horzMiddles) {
            const int x5 = s->CtrPoints()[5].x();
            // Middle squares are centred on the handle point along the side, starting 3 pixels
            // before it.
            EXPECT_EQ(r[5], QRect(x5 - 3, t - 7, 7, 7));
            EXPECT_EQ(r[6], QRect(x5 - 3, b, 7, 7));
        }
        if (c.vertMiddles) {
            const int y7 = s->CtrPoints()[7].y();
            EXPECT_EQ(r[7], QRect(l - 7, y7 - 3, 7, 7));
            EXPECT_EQ(r[8], QRect(rr, y7 - 3, 7, 7));
        }
    }
}

TEST_F(Handles, UnrotatedCursorsByHandle) {
    auto s = Make<TImgRectangle>(QRect(50, 50, 100, 80));
    const TCursor want[9] = {crRotate, crSizeNWSE, crSizeNESW, crSizeNWSE, crSizeNESW,
                             crSizeNS, crSizeNS, crSizeWE, crSizeWE};
    // Each hit sets both the current index and the cursor for that handle.
    for (int i = 0; i < 9; ++i) {
        const QPoint p = s->CtrPoints()[static_cast<size_t>(i)];
        ASSERT_TRUE(s->PtInControl(p.x(), p.y())) << i;
        EXPECT_EQ(s->CurrentCtrIndex(), i);
        EXPECT_EQ(s->CurrentCursor(), want[i]) << i;
    }
    // Right and bottom sides of a handle rect are outside it.
    const QRect r1 = s->CtrRect()[1];
    EXPECT_TRUE(s->PtInControl(r1.x(), r1.y()));
    // The miss also resets the current index to -1.
    EXPECT_FALSE(s->PtInControl(RectRight(r1), r1.y() + 1));
    EXPECT_EQ(s->CurrentCtrIndex(), -1);
}

TEST_F(Handles, RotatedCursorsStepEvery22AndAHalfDegrees) {
    // k = Trunc((Round(270 - angle + base) mod 180) / 22.5); the top-middle
    // handle has base 180. A sweep of angles checks every step.
    for (int a = 1; a < 360; a += 7) {
        auto s = Make<TImgRectangle>(QRect(150, 100, 100, 60), static_cast<float>(a));
        const QPoint p = s->CtrPoints()[5];
        ASSERT_TRUE(s->PtInControl(p.x(), p.y()));
        // The angle is a whole number, so no Round is needed, and 450 - a stays positive for a <
        // 360, so % gives 0 to 179.
        const int m = (270 - a + 180) % 180;
        const int k = static_cast<int>(m / 22.5);
        // k 0 and 7 both give crSizeWE. For example, a = 90 gives m = 0 and k = 0, as the s90
        // check confirms.
        const TCursor want = (k == 1 || k == 2) ? crSizeNWSE
                             : (k == 3 || k == 4) ? crSizeNS
                             : (k == 5 || k == 6) ? crSizeNESW
                                                  : crSizeWE;
        EXPECT_EQ(s->CurrentCursor(), want) << "angle " << a;
    }
    auto s90 = Make<TImgRectangle>(QRect(150, 100, 100, 60), 90);
    const QPoint top = s90->CtrPoints()[5];
    ASSERT_TRUE(s90->PtInControl(top.x(), top.y()));
    EXPECT_EQ(s90->CurrentCursor(), crSizeWE);
    auto s45 = Make<TImgRectangle>(QRect(150, 100, 100, 60), 45);
    const QPoint right = s45->CtrPoints()[8]; // base 90: 315 mod 180 = 135 -> k 6
    ASSERT_TRUE(s45->PtInControl(right.x(), right.y()));
    EXPECT_EQ(s45->CurrentCursor(), crSizeNESW);
}

TEST_F(Handles, UnselectedObjectsNeverHitAHandle) {
    auto s = Make<TImgRectangle>(QRect(50, 50, 100, 80));
    const QPoint p = s->CtrPoints()[3];
    // Make's Select added id 1, and UnSelect removes it again, which leaves host.Ids empty.
    s->UnSelect();
    EXPECT_FALSE(s->PtInControl(p.x(), p.y()));
    EXPECT_EQ(s->CurrentCtrIndex(), -1);
    // The failed hit also leaves the current index at -1.
    EXPECT_TRUE(host.Ids.empty());
}

TEST_F(Handles, SizingMovesTheGrabbedEdges) {
    struct Case { int handle; int dx, dy; QRect want; };
    const QRect box = RectOfSides(100, 100, 200, 150);
    const Case cases[] = {
        {1, -10, -5, RectOfSides(90, 95, 200, 150)},  {2, 10, -5, RectOfSides(100, 95, 210, 150)},
        {3, 10, 5, RectOfSides(100, 100, 210, 155)},  {4, -10, 5, RectOfSides(90, 100, 200, 155)},
        {5, 30, -7, RectOfSides(100, 93, 200, 150)},  {6, 30, 7, RectOfSides(100, 100, 200, 157)},
        {7, -9, 40, RectOfSides(91, 100, 200, 150)},  {8, 9, 40, RectOfSides(100, 100, 209, 150)},
        // Past the opposite edge: held at FMinSize from it.
        {1, 200, 0, RectOfSides(199, 100, 200, 150)}, {3, -500, -500, RectOfSides(100, 100, 101, 101)},
    };
    for (const Case& c : cases) {
        auto s = Make<TImgHLRect>(box);
        DragHandle(*s, c.handle, c.dx, c.dy);
        EXPECT_EQ(s->SRect(), c.want) << "handle " << c.handle;
    }
}

// With Shift held, the width-to-height ratio taken at Click (300 / 150 = 2 after the drag) decides
// the dependent side.
TEST_F(Handles, PictureKeepsItsRatioWithShiftOnly) {
    const QRect box = RectOfSides(100, 100, 300, 200); // 2:1
    host.FShift = true;
    auto s = Make<TImgSmall>(box);
    DragHandle(*s, 3, 100, 0); // x 400 -> y = top + Round(300 / 2) = 250
    EXPECT_EQ(s->SRect(), RectOfSides(100, 100, 400, 250));
    // The sizing marks the object's data as changed.
    EXPECT_TRUE(s->DataChanged());
    host.FShift = false;
    auto f = Make<TImgSmall>(box);
    DragHandle(*f, 3, 100, 0);
    EXPECT_EQ(f->SRect(), RectOfSides(100, 100, 400, 200));
    // Corner 1 with the lock: y = bottom - Round((right - x) / rate).
    host.FShift = true;
    auto c1 = Make<TImgSmall>(box);
    DragHandle(*c1, 1, -40, 0); // x 60 -> 200 - Round(240 / 2) = 80
    EXPECT_EQ(c1->SRect(), RectOfSides(60, 80, 300, 200));
}

TEST_F(Handles, FlatBoxHasNoRatioToKeep) {
    host.FShift = true;
    // A height of 0 leaves no ratio to take at Click.
    auto s = Make<TImgSmall>(RectOfSides(100, 100, 300, 100)); // height 0
    // All handles of a flat box overlap: grab the bottom-right one directly.
    s->SetCurrentCtrIndex(3);
    s->Click();
    s->AdjustShape(0, 0, 10, 20);
    // StartRate -1 is what Click records here, and the sizing goes on freely despite Shift.
    EXPECT_EQ(s->StartRate(), -1.0f);
    EXPECT_EQ(s->SRect(), RectOfSides(100, 100, 310, 120));
}

TEST_F(Handles, RotatedSizingWorksInTheBoxFrame) {
    auto s = Make<TImgRectangle>(RectOfSides(100, 100, 200, 150), 90);
    // Handle 8 (right middle) sits at (150, 75) on screen after the turn; dragging
    // it 20 pixels further up widens the box by 20 in its own frame.
    EXPECT_EQ(s->PointsA()[8], QPoint(150, 75));
    DragHandle(*s, 8, 0, -20);
    // Up on screen is the box's own +X after a 90-degree turn, so the drag moves the right edge
    // from 200 to 220.
    EXPECT_EQ(s->SRect(), RectOfSides(100, 100, 220, 150));
}

TEST_F(Handles, MovingIsIncrementalAndOffsetShiftsEverything) {
    auto s = Make<TImgEllipse>(RectOfSides(10, 10, 60, 40));
    // An index of -1 makes Click treat the grab as a body grab rather than a handle grab.
    s->SetCurrentCtrIndex(-1);
    s->Click();
    // kNoStart tells the first MoveShape to take its start from (X1, Y1).
    EXPECT_EQ(s->StartX(), kNoStart);
    EXPECT_EQ(s->StartRect(), s->SRect());
    s->MoveShape(20, 20, 25, 22); // first call: start taken from (X1, Y1)
    s->MoveShape(20, 20, 30, 30); // second: from the last position
    // (20, 20) to (25, 22), then (25, 22) to (30, 30), adds up to +10, +10.
    EXPECT_EQ(s->SRect(), RectOfSides(20, 20, 70, 50));
    // The centre is updated with the move: (20 + 70) / 2 and (20 + 50) / 2.
    EXPECT_EQ(s->CenterPoint(), QPointF(45, 35));
    EXPECT_EQ(s->PointsA()[1], QPoint(20, 20));
    s->OffsetShape(-5, 3);
    EXPECT_EQ(s->SRect(), RectOfSides(15, 23, 65, 53));
    // OffsetShape shifts the handle points as well as the box, so corner 3 goes from (70, 50) to
    // (65, 53).
    EXPECT_EQ(s->PointsA()[3], QPoint(65, 53));
}

TEST_F(Handles, RotateToPointAndRotationHandleClick) {
    auto s = Make<TImgRectangle>(RectOfSides(100, 100, 200, 200));
    // The angle is 270 minus PointAngle of the point about the centre (150, 150).
    s->RotateToPoint(150, 50); // straight above: 270 - 270 = 0
    EXPECT_FLOAT_EQ(s->Angle(), 0.0f);
    s->RotateToPoint(100, 150); // left: 270 - 180 = 90
    EXPECT_FLOAT_EQ(s->Angle(), 90.0f);
    s->RotateToPoint(200, 150); // right: 270 - 0
    EXPECT_FLOAT_EQ(s->Angle(), 270.0f);
}

TEST_F(Handles, ControlModeChangeTellsTheDocumentOnlyWhenSettled) {
    TImgRectangle s(&host, 3);
    EXPECT_EQ(s.ControlMode(), 3);
    // The mode given to the constructor is set while the object is still creating, so the host is
    // not told.
    EXPECT_EQ(host.StateChanges, 0); // set while creating
    s.SetCreating(false);
    s.SetControlMode(3);
    EXPECT_EQ(host.StateChanges, 0); // no change
    s.SetControlMode(2);
    EXPECT_EQ(host.StateChanges, 1);
}

TEST_F(Handles, ClampSingleAndClipToBitmap) {
    float v = std::nanf("");
    // A NaN takes the lower bound given last, and 3 is held at the upper bound 1.
    TImgShape::ClampSingle(v, 1.0f, 0.0f);
    EXPECT_EQ(v, 0.0f);
    v = 3;
    TImgShape::ClampSingle(v, 1.0f, 0.0f);
    EXPECT_EQ(v, 1.0f);
    TImgRectangle s(&host, 1);
    QRect r = RectOfSides(-20, 10, 900, 700);
    // The expected sides show the default test host's image to be 400 by 300.
    s.ClipToBitmap(r);
    EXPECT_EQ(r, RectOfSides(0, 10, 400, 300));
}

TEST_F(Handles, FreeShapeTransformModeHasArrowHandles) {
    TImgShape s(&host, 5);
    s.SetShapeType(shFreeShape);
    s.SetControlMode(4);
    PlaceBox(s, RectOfSides(100, 100, 200, 180));
    s.Select();
    s.CalcControlPoints();
    s.DrawControlPoint(&host.FBitmap);
    const auto& r = s.CtrRect();
    const auto& p = s.CtrPoints();
    // Transform mode 4 on a free shape hides the rotation handle and the four corners.
    for (int i = 0; i <= 4; ++i) EXPECT_TRUE(r[static_cast<size_t>(i)].isNull()) << i;
    // The four middle handles become arrow rects placed just outside their points: 15 by 7 above
    // and below, and 7 by 15 left and right.
    EXPECT_EQ(r[5], RectOfSides(p[5].x() - 7, p[5].y() - 13, p[5].x() + 8, p[5].y() - 6));
    EXPECT_EQ(r[6], RectOfSides(p[6].x() - 7, p[6].y() + 7, p[6].x() + 8, p[6].y() + 14));
    EXPECT_EQ(r[7], RectOfSides(p[7].x() - 13, p[7].y() - 7, p[7].x() - 6, p[7].y() + 8));
    EXPECT_EQ(r[8], RectOfSides(p[8].x() + 7, p[8].y() - 7, p[8].x() + 14, p[8].y() + 8));
    EXPECT_EQ(host.FBitmap.Pixel(RectLeft(r[5]), RectTop(r[5])), 0xFF000001u); // horizontal arrow glyph
    EXPECT_EQ(host.FBitmap.Pixel(RectLeft(r[7]), RectTop(r[7])), 0xFF000002u); // vertical arrow glyph
    // A dashed red frame through the corners: 3 of every 7 pixels red.
    int red = 0;
    // The column x = 100 holds 79 pixels of the left frame edge, and 3 of each 7 is about 34. The
    // range allows for where the dash pattern starts.
    for (int y = 101; y < 180; ++y) red += host.FBitmap.Pixel(100, y) == 0xFFFF0000u;
    EXPECT_GE(red, 30);
    EXPECT_LE(red, 36);
    ASSERT_TRUE(s.PtInControl(RectLeft(r[5]), RectTop(r[5])));
    EXPECT_EQ(s.CurrentCursor(), crSizeWE);
    ASSERT_TRUE(s.PtInControl(RectLeft(r[8]), RectTop(r[8])));
    // In this mode the top arrow gives crSizeWE and the right arrow gives crSizeNS.
    EXPECT_EQ(s.CurrentCursor(), crSizeNS);
    s.Click(); // skew mode: the grabbed handle is the start
    EXPECT_EQ(QPoint(s.StartX(), s.StartY()), s.PointsA()[8]);
}

// FCropRate is read at Click. Zero keeps the box's own ratio of 100 / 50 = 2: the drag makes the
// width 200 and the height 100. A rate of 4 gives 200 / 4 = 50, and -1 leaves the drag free.
TEST_F(Handles, CropCornerKeepsTheRatioUnlessTheDocumentSaysMinusOne) {
    struct Case { float docRate; QRect want; };
    const Case cases[] = {
        {0.0f, RectOfSides(100, 100, 300, 200)},  // ratio 2 taken at Click: y = top + Round(200 / 2)
        {4.0f, RectOfSides(100, 100, 300, 150)},  // the document's fixed ratio
        {-1.0f, RectOfSides(100, 100, 300, 180)}, // free
    };
    for (const Case& c : cases) {
        host.FCropRate = c.docRate;
        TImgShape s(&host, 6);
        s.SetShapeType(shCrop);
        s.SetControlMode(3);
        PlaceBox(s, RectOfSides(100, 100, 200, 150));
        s.Select();
        s.CalcControlPoints();
        s.SetCurrentCtrIndex(3);
        s.Click();
        s.AdjustShape(0, 0, 100, 30);
        EXPECT_EQ(s.SRect(), c.want) << c.docRate;
    }
}

TEST_F(Handles, StartDrawPaintsAPreviewTileWithItsFrame) {
    TBitmap32 tile(30, 20);
    struct Case { int mode; TColor32 frame; };
    const Case cases[] = {{1, 0xFFFF0000u}, {2, 0xFF000080u}, {0, 0xFF00FF00u}};
    for (const Case& c : cases) {
        // Without a host the object paints onto the given tile.
        TImgRectangle s(nullptr, 0, &tile);
        s.SetSelectMode(c.mode);
        PlainLook(s, 0x000000FF, 0, 1, false, true);
        PlaceBox(s, RectOfSides(5, 5, 25, 15));
        s.StartDraw(0x0000FF00); // green ground
        // (0, 10) is on the tile's frame, whose colour follows the select mode. (2, 2) lies inside
        // the frame but outside the box, and (15, 10) inside the box.
        EXPECT_EQ(tile.Pixel(0, 10), c.frame) << c.mode;
        EXPECT_EQ(tile.Pixel(2, 2), 0xFF00FF00u);
        EXPECT_EQ(tile.Pixel(15, 10), 0xFFFF0000u);
    }
}

} // namespace
