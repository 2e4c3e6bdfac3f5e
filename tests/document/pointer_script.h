#pragma once
// Scripted pointer input for the object-list tests: presses, moves and
// releases routed to the document the way the editor window routes them
// (select tool: hit test, click selection, move or handle drag; drawing
// tools: create, drag, commit), with the view's overlay repainted after
// each step as a real view does, so handle rectangles are current.

#include "DocTestSupport.h"

#include "objects/ImageHLRect.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace varnoti::test {

constexpr TColor32 kWhite32 = 0xFFFFFFFFu;
constexpr TColor32 kRed32 = 0xFFFF0000u;
constexpr TColor32 kBlue32 = 0xFF0000FFu;

// Channels within Tol of each other.
inline bool Near32(TColor32 A, TColor32 B, int Tol) {
    for (int sh = 0; sh <= 24; sh += 8) {
        const int a = static_cast<int>((A >> sh) & 0xFF), b = static_cast<int>((B >> sh) & 0xFF);
        if (std::abs(a - b) > Tol) return false;
    }
    return true;
}

// The look the property layer gives a new object, fixed here so pixels are
// predictable: a solid fill, no outline, no shadow, reflection or gradient.
inline void SolidLook(TImgShape& S, TColor Fill) {
    S.SetShadowMode(-1);
    S.SetReflectMode(-1);
    S.SetGradientMode(-1);
    S.SetOpacity(255);
    S.SetFillColor(Fill);
    S.SetColor(clBlack);
    S.SetOutWidth(1);
    S.SetIsOutline(false);
    S.SetIsFill(true);
}

class TPointerScript {
public:
    explicit TPointerScript(TDocFixture& F) : FF(F), FD(F.Doc) {}

    QPoint View(QPoint P) const { return QPoint(FD.ViewX(P.x()), FD.ViewY(P.y())); }
    TColor32 Px(int X, int Y) const { return FF.View.Bitmap().Pixel(X, Y); }
    void Repaint() { FF.View.RenderControlLayer(); }

    // Draws a new object of kind Type from A to B; answers its id.
    int Create(TShapeType Type, QPoint A, QPoint B, TColor Fill = clRed, bool Shift = false) {
        FD.SelectShape(selNone, -1);
        FD.FPressSht = Shift;
        FD.FLeftMouseDown = true;
        EXPECT_TRUE(FD.CreateShape(Type));
        TImgShape* s = FD.FCurrentShape;
        if (!s) return -1;
        SolidLook(*s, Fill);
        FD.DrawShape(A.x(), A.y(), (A.x() + B.x()) / 2, (A.y() + B.y()) / 2);
        FD.DrawShape(A.x(), A.y(), B.x(), B.y());
        FD.FLeftMouseDown = false;
        FD.CreateShapeOver(false);
        FD.FPressSht = false;
        FD.Draw();
        Repaint();
        return s->Id();
    }

    // Select-tool press at picture point P.
    bool Down(QPoint P, bool Ctrl = false, bool Shift = false) { return DownAt(View(P), P, Ctrl, Shift); }
    // Press at view point V (handles are hit in view pixels); the picture
    // point is derived from it.
    bool DownAtView(QPoint V, bool Ctrl = false, bool Shift = false) {
        const QPoint off(FD.OffsetHorz(), FD.OffsetVert());
        const double s = FD.Scale();
        const QPoint p(static_cast<int>((V.x() - off.x()) / s), static_cast<int>((V.y() - off.y()) / s));
        return DownAt(V, p, Ctrl, Shift);
    }

    void MoveTo(QPoint P) {
        FLast = P;
        TImgShape* s = FD.FCurrentShape;
        if (!s || !FPressed) return;
        if (s->CurrentCtrIndex() >= 0) FD.DrawShape(FDown.x(), FDown.y(), P.x(), P.y());
        else if (FD.ObjectSelectedCount() > 1) FD.MoveShapes(FDown.x(), FDown.y(), P.x(), P.y());
        else FD.MoveShape(FDown.x(), FDown.y(), P.x(), P.y());
    }

    void Up() {
        TImgShape* s = FD.FCurrentShape;
        if (s && s->Adjusting()) FD.AdjustShapeOver();
        else if (s && FPressed) FD.MoveShapesOver(FLast.x() - FDown.x(), FLast.y() - FDown.y());
        FPressed = false;
        FD.FLeftMouseDown = false;
        FD.FPressCtl = FD.FPressSht = FD.FPressAlt = false;
        FD.Draw();
        Repaint();
    }

    void Drag(QPoint From, QPoint To, bool Ctrl = false) {
        Down(From, Ctrl);
        MoveTo(QPoint((From.x() + To.x()) / 2, (From.y() + To.y()) / 2));
        MoveTo(To);
        Up();
    }

    // Grabs handle Index of the selected object Id and drags it by Delta
    // picture pixels.
    void DragHandle(int Id, int Index, QPoint Delta, bool Shift = false) {
        TImgShape* s = FD.ShapeList().ShapeById(Id);
        ASSERT_NE(s, nullptr);
        const QPoint v = s->CtrPoints()[static_cast<size_t>(Index)];
        ASSERT_TRUE(DownAtView(v, false, Shift));
        ASSERT_EQ(FD.FCurrentShape, s);
        ASSERT_EQ(s->CurrentCtrIndex(), Index);
        FD.FPressSht = Shift;
        MoveTo(FDown + Delta / 2);
        MoveTo(FDown + Delta);
        Up();
    }

private:
    bool DownAt(QPoint V, QPoint P, bool Ctrl, bool Shift) {
        FD.FPressCtl = Ctrl;
        FD.FPressSht = Shift;
        FD.FLeftMouseDown = true;
        FDown = FLast = P;
        FPressed = false;
        if (!FD.LocateShape(V.x(), V.y(), P.x(), P.y())) {
            if (!Ctrl) FD.SelectShape(selNone, -1);
            Repaint();
            return false;
        }
        const int id = FD.FShapeId;
        TImgShape* s = FD.FCurrentShape;
        const bool handle = s->CurrentCtrIndex() >= 0;
        if (Ctrl) FD.ClickShape(selOneInvert, id);
        else if (s->Selected() && FD.ObjectSelectedCount() > 1 && !handle) FD.ClickShape(selMulti, id);
        else FD.ClickShape(selOne, id);
        // A handle drag keeps the start the object recorded at Click.
        if (!handle) FD.MovePrepare();
        FPressed = true;
        return true;
    }

    TDocFixture& FF;
    TImageDraw& FD;
    QPoint FDown;
    QPoint FLast;
    bool FPressed = false;
};

} // namespace varnoti::test
