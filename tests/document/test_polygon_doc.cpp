// Polygons in the document: rows (write, read, write again) for every
// style, project files, clicking free figures together, drawing generated
// figures with one drag, vertex drags with partial redraw, vertex deletion,
// pasted properties, undo, and damaged rows.

#include "DocTestSupport.h"
#include "pointer_script.h"

#include "document/AvailableMemory.h"
#include "document/ObjectRows.h"
#include "document/PartialRedraw.h"
#include "document/PolygonSteps.h"
#include "document/ShapeList.h"
#include "gfx/ImageFiles.h"
#include "objects/ImagePolygon.h"
#include "tables/RowCells.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Every style id from 0 to 14 appears once, fifteen in all, so loops over it cover each style and
// the project test can expect exactly fifteen figures back.
const int kAllStyles[] = {0, 5, 1, 8, 9, 2, 3, 10, 11, 12, 6, 4, 7, 13, 14};

// Gives a figure a fixed look with outline, colour, width and gradient edging, and a full shadow
// only when Shadow is set, so round trips also carry those cells.
void Look(TImgShape& S, TColor Fill, bool Shadow) {
    SolidLook(S, Fill);
    S.SetIsOutline(true);
    S.SetColor(0x202080);
    S.SetOutWidth(3);
    S.SetGradientEdgingWidth(15);
    if (Shadow) {
        S.SetShadowMode(0);
        S.SetShadowColor(0x404040);
        S.SetShadowOpacity(160);
        S.SetShadowDistance(6);
        S.SetShadowAngle(45);
        S.SetShadowBlurSize(2);
    }
}

// A figure of the style in Box (free styles: a fixed zigzag inside it).
std::unique_ptr<TImgPolygon> NewPolygon(TImageDraw& D, int Id, int Style, QRect Box, bool Shadow = false) {
    auto p = std::make_unique<TImgPolygon>(&D, Id);
    Look(*p, 0x30C0F0, Shadow);
    p->SetStyleId(Style);
    // Free styles take five fixed vertices from Box: a box at left 20, top 15, 120 wide and 90
    // high gives (20,105), (50,15), (80,60), (110,15), (140,105), and bounds and centre are then
    // computed from those vertices.
    if (IsPointByPointPolygon(Style)) {
        const int l = RectLeft(Box), t = RectTop(Box), w = Box.width(), h = Box.height();
        p->SetPointList({{l, t + h}, {l + w / 4, t}, {l + w / 2, t + h / 2}, {l + 3 * w / 4, t}, {l + w, t + h}});
        p->CalcRect();
        p->CalcCenterPoint();
    } else {
        // Generated styles get their vertices from the box, not from a point list; box, centre,
        // vertices and bounds are set in that order.
        p->SetSRect(Box);
        p->CalcCenterPoint();
        p->CalcPoints(true);
        p->CalcRect();
    }
    // Clears the creating flag so the figure counts as finished, as the click tests below expect
    // of a figure after PolygonFinish.
    p->SetCreating(false);
    return p;
}

TBitmap32 Rendered(TImgShape& S, int W, int H) {
    // An opaque white canvas of fixed size, so two renderings compare pixel for pixel over equal
    // backgrounds.
    TBitmap32 b(W, H, 0xFFFFFFFFu);
    S.Draw(&b);
    return b;
}

// Null when the shape at Index is not a polygon; callers assert on that before use.
TImgPolygon* PolygonAt(TImageDraw& D, int Index) { return dynamic_cast<TImgPolygon*>(D.ShapeAt(Index)); }

// Clicks a free figure together the way the polygon tool does: the first
// press creates it, every press adds a vertex, the pointer moves between.
void ClickTogether(TImageDraw& D, int Style, const std::vector<QPoint>& Clicks) {
    // With no clicks nothing would be created; this ASSERT only leaves the helper, so callers
    // check the result through PolygonBeingClicked.
    ASSERT_FALSE(Clicks.empty());
    // The style goes into the polygon's property row before CreateShape; the click test checks the
    // finished figure has it.
    SetRowInt(*D.FPropDT->Items(shPolygon), ObjCell::StyleId, Style);
    ASSERT_TRUE(D.CreateShape(shPolygon));
    for (const QPoint& c : Clicks) {
        // Moving the pointer before each press puts the rubber-band point where the press lands;
        // repeated presses at one spot are expected to add no vertex.
        PolygonPointerAt(D, c.x(), c.y());
        PolygonAddPoint(D, c.x(), c.y());
    }
}

struct TPolygonDoc {
    TPolygonDoc() : F(BlankSource(200, 150)), Doc(F.Doc) {
        // Reports 8 GiB free so memory checks never refuse work here; the destructor clears the
        // provider again.
        SetAvailableMemoryProvider([] { return int64_t{8} << 30; });
        Doc.FUndoDT = &Undo;
        Doc.FActionDT = &Actions;
        Doc.FPropDT = &Props;
        // One property row per shape type, ObjectRowLength cells long, with the few defaults the
        // tests rely on; ClickTogether later writes a style id into the polygon's row.
        for (int t = 0; t < ShapeTypeCount; ++t) {
            auto* r = new TRow();
            for (int i = 0; i < ObjectRowLength(t); ++i) r->AddItem(QString());
            SetRowInt(*r, ObjCell::ShadowMode, -1);
            SetRowInt(*r, ObjCell::ReflectMode, -1);
            SetRowInt(*r, ObjCell::GradientMode, -1);
            SetRowInt(*r, ObjCell::Opacity, 255);
            SetRowInt(*r, ObjCell::OutWidth, 2);
            SetRowInt(*r, ObjCell::IsOutline, -1);
            Props.AddItem(r, false);
        }
        // Taken after the tables are attached, so undoing everything returns to a document with no
        // shapes.
        Doc.SaveUndoFirst();
    }
    ~TPolygonDoc() { SetAvailableMemoryProvider({}); }
    std::string Rows() {
        // Rows are written from the live shapes first, so the text reflects every edit; one line
        // per row, so equal strings mean equal tables.
        Doc.ShapesToRows();
        std::string out;
        for (int i = 0; i < Doc.DT()->ItemCount(); ++i) out += Doc.DT()->Items(i)->ToString().toStdString() + "\n";
        return out;
    }
    // Declared before F, so these tables are built before the document and destroyed after it,
    // keeping the pointers the constructor stores valid for the document's whole life.
    TDataTable Undo, Actions, Props;
    TDocFixture F;
    TImageDraw& Doc;
};

} // namespace

// ---- Rows and project files.

TEST(PolygonRows, EveryStyleRoundTrips) {
    TDocFixture f(BlankSource(160, 120));
    // Fifteen styles times two shadow settings: thirty rows, each written, read back and written
    // again.
    for (int style : kAllStyles)
        for (bool shadow : {false, true}) {
            SCOPED_TRACE(style);
            auto p = NewPolygon(f.Doc, 7, style, RectOfSides(20, 15, 140, 105), shadow);
            TRow row;
            WriteShapeRow(*p, row);
            EXPECT_EQ(RowText(row, ObjCell::PolygonPoints), p->GetPoints());
            std::unique_ptr<TImgShape> back = ReadShapeRow(&f.Doc, row);
            ASSERT_NE(back, nullptr);
            auto* bp = dynamic_cast<TImgPolygon*>(back.get());
            ASSERT_NE(bp, nullptr);
            EXPECT_EQ(bp->Points(), p->Points());
            EXPECT_EQ(bp->CenterPoint(), p->CenterPoint());
            TRow again;
            WriteShapeRow(*back, again);
            // A second write of the read-back figure matches the first, so reading neither loses
            // nor adds anything the row holds.
            EXPECT_EQ(again.ToString(), row.ToString());
            EXPECT_EQ(Rendered(*back, 160, 120), Rendered(*p, 160, 120));
        }
}

TEST(PolygonRows, ProjectFileKeepsEveryStyle) {
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("p.png"));
    WriteImageFile(TBitmap32(300, 200, 0xFFF0F0F0u), src, ifPng, 0);
    QString rows;
    TBitmap32 composed;
    {
        TOpened o(src, QSize(300, 200));
        int id = 1, i = 0;
        for (int style : kAllStyles) {
            // Five columns 60 pixels apart and rows 65 apart: figure 7 sits at x 120, y 65, and
            // figures 0, 4, 8 and 12 carry a shadow.
            const int x = (i % 5) * 60, y = (i / 5) * 65;
            o.Doc->AddShapeRow(NewPolygon(*o.Doc, id++, style, RectOfSides(x + 5, y + 5, x + 55, y + 60), i % 4 == 0));
            ++i;
        }
        o.Doc->Draw();
        o.Doc->Save();
        o.Doc->ShapesToRows();
        rows = o.Doc->DT()->ToString();
        composed = *o.Doc->FBitmap;
    }
    // Saving wrote the project beside the picture under its name plus ".vtda"; reopening must give
    // the same rows and composed bitmap.
    ASSERT_TRUE(QFile::exists(src + QStringLiteral(".vtda")));
    TOpened r(src, QSize(300, 200));
    ASSERT_EQ(r.Doc->ShapeRowCount(), 15);
    for (int i = 0; i < 15; ++i) ASSERT_NE(PolygonAt(*r.Doc, i), nullptr) << i;
    r.Doc->Draw();
    r.Doc->ShapesToRows();
    EXPECT_EQ(r.Doc->DT()->ToString(), rows);
    EXPECT_EQ(*r.Doc->FBitmap, composed);
}

// ---- Creating.

TEST(PolygonCreate, ClickSequences) {
    const struct {
        int Style;
        std::vector<QPoint> Clicks;
        int Kept; // vertices of the finished figure; 0 = dropped
    } cases[] = {
        {0, {{10, 10}, {100, 10}, {60, 90}}, 3},
        {0, {{10, 10}, {10, 10}, {100, 10}, {100, 10}, {60, 90}}, 3}, // repeated clicks add nothing
        {5, {{10, 10}, {100, 10}, {60, 90}, {150, 90}}, 4},
        {0, {{10, 10}, {100, 10}}, 0},                                 // too few: dropped
        {5, {{10, 10}, {10, 10}, {10, 10}}, 0},
    };
    for (const auto& c : cases) {
        // Clicks times ten plus style, e.g. 50 for five clicks of style 0, distinct for every case
        // here.
        SCOPED_TRACE(c.Clicks.size() * 10 + c.Style);
        TPolygonDoc d;
        ClickTogether(d.Doc, c.Style, c.Clicks);
        TImgPolygon* p = PolygonBeingClicked(d.Doc);
        ASSERT_NE(p, nullptr);
        // PolygonFinish reports success even when the figure is dropped; only the row count tells
        // the outcomes apart.
        ASSERT_TRUE(PolygonFinish(d.Doc));
        EXPECT_FALSE(d.Doc.FShapeCreating);
        EXPECT_EQ(PolygonBeingClicked(d.Doc), nullptr);
        if (c.Kept == 0) {
            EXPECT_EQ(d.Doc.ShapeRowCount(), 0);
            continue;
        }
        ASSERT_EQ(d.Doc.ShapeRowCount(), 1);
        TImgPolygon* q = PolygonAt(d.Doc, 0);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->PointsCount(), c.Kept);
        EXPECT_TRUE(q->Selected());
        EXPECT_FALSE(q->Creating());
        EXPECT_EQ(q->SRect(), PointsBounds(q->Points()));
        EXPECT_EQ(q->StyleId(), c.Style);
    }
}

TEST(PolygonCreate, RubberBandFollowsThePointerAndShiftStraightensIt) {
    TPolygonDoc d;
    ClickTogether(d.Doc, 0, {{20, 20}});
    TImgPolygon* p = PolygonBeingClicked(d.Doc);
    ASSERT_NE(p, nullptr);
    PolygonPointerAt(d.Doc, 120, 40);
    EXPECT_EQ(p->PointMoved(), QPoint(120, 40));
    // With FPressSht set, the next pointer moves snap the band point, as the two checks below
    // show.
    d.Doc.FPressSht = true;
    PolygonPointerAt(d.Doc, 120, 40);
    // From the last vertex (20,20), (120,40) is 100 across and 20 down, so the band point keeps y
    // 20.
    EXPECT_EQ(p->PointMoved(), QPoint(120, 20)) << "mostly across: the row of the last vertex";
    PolygonPointerAt(d.Doc, 30, 140);
    // (30,140) is 10 across and 120 down, so the band point keeps x 20.
    EXPECT_EQ(p->PointMoved(), QPoint(20, 140)) << "mostly down: its column";
    d.Doc.FPressSht = false;
    // The band is on the picture where the pointer is.
    d.Doc.Draw();
    // The last band runs from (20,20) to (20,140), so a drawn band colours pixel (20,100).
    EXPECT_NE(d.Doc.FBitmap->Pixel(20, 100), 0xFFFFFFFFu);
}

TEST(PolygonCreate, GeneratedFiguresAreDrawnWithOneDrag) {
    TPolygonDoc d;
    SetRowInt(*d.Doc.FPropDT->Items(shPolygon), ObjCell::StyleId, 2);
    ASSERT_TRUE(d.Doc.CreateShape(shPolygon));
    // The first drag step is replaced by the second; only the last extent decides the figure.
    d.Doc.DrawShape(50, 20, 80, 60);
    d.Doc.DrawShape(50, 20, 149, 119); // 100 x 100
    d.Doc.CreateShapeOver(false);
    TImgPolygon* p = PolygonAt(d.Doc, 0);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->PointsCount(), 5);
    // The 100 by 100 extent from (50,20) is centred at (100,70), and vertex 4 lies on its top edge
    // above that centre.
    EXPECT_EQ(p->CenterPoint(), QPointF(100, 70));
    EXPECT_EQ(p->Point(4), QPoint(100, 20)) << "apex straight above the centre";
    EXPECT_TRUE(p->Selected());
    EXPECT_EQ(p->SRect(), PointsBounds(p->Points()));
}

// ---- Editing.

TEST(PolygonEdit, VertexDragRedrawsOnlyItsAreaAndMatchesAWholeRedraw) {
    for (int style : {0, 4, 1}) {
        SCOPED_TRACE(style);
        TPolygonDoc d;
        TPointerScript s(d.F);
        d.Doc.AddShapeRow(NewPolygon(d.Doc, 1, style, RectOfSides(40, 30, 140, 110), true));
        TImgPolygon* p = PolygonAt(d.Doc, 0);
        d.Doc.FShapeId = -1;
        d.Doc.Draw();
        s.Repaint();
        // Select it, then grab vertex 2's handle.
        const QPoint body = p->Point(2);
        // The first press and release only selects the figure; after Repaint its handles are in
        // the view, and the second press, in view coordinates, grabs vertex 2.
        ASSERT_TRUE(s.Down(body));
        s.Up();
        s.Repaint();
        const QPoint v = s.View(p->Point(2));
        ASSERT_TRUE(s.DownAtView(v));
        ASSERT_EQ(p->CurrentCtrIndex(), 2);
        {
            // A redraw built for this figure alone must cover part of the picture, not all of it;
            // the scope ends it before the drag starts.
            TShapeRedraw probe(d.Doc, {p});
            EXPECT_FALSE(probe.Whole());
        }
        s.MoveTo(p->Point(2) + QPoint(15, 12));
        // The second move pulls the vertex back, so the area the first move painted must be
        // cleared by the partial redraw; a whole redraw must then give the same bitmap.
        s.MoveTo(p->Point(2) + QPoint(3, 2));
        const TBitmap32 stepped = *d.Doc.FBitmap;
        d.Doc.Draw();
        EXPECT_EQ(stepped, *d.Doc.FBitmap) << "the partial redraw left nothing behind";
        s.Up();
        const TBitmap32 released = *d.Doc.FBitmap;
        d.Doc.Draw();
        EXPECT_EQ(released, *d.Doc.FBitmap);
    }
}

TEST(PolygonEdit, DeletingVerticesDownToTwoDeletesThePolygon) {
    TPolygonDoc d;
    d.Doc.AddShapeRow(NewPolygon(d.Doc, 1, 0, RectOfSides(20, 20, 120, 100))); // five vertices
    TImgPolygon* p = PolygonAt(d.Doc, 0);
    p->Select();
    d.Doc.ShapeList().SetCurrentShapeId(1);
    // Deleting fails while no vertex of the current figure is chosen.
    EXPECT_FALSE(PolygonDeleteNode(d.Doc)) << "no vertex selected";
    for (int left : {4, 3}) {
        p->SetPointIndex(0);
        ASSERT_TRUE(PolygonDeleteNode(d.Doc));
        ASSERT_EQ(d.Doc.ShapeRowCount(), 1);
        EXPECT_EQ(p->PointsCount(), left);
    }
    // With three vertices left, deleting one would leave two, so the polygon itself goes and
    // nothing remains current.
    p->SetPointIndex(1);
    ASSERT_TRUE(PolygonDeleteNode(d.Doc));
    EXPECT_EQ(d.Doc.ShapeRowCount(), 0) << "two vertices left: the whole polygon goes";
    EXPECT_EQ(d.Doc.FCurrentShape, nullptr);
}

TEST(PolygonEdit, InsertionModeAddsAVertexOnAnEdge) {
    TPolygonDoc d;
    auto poly = NewPolygon(d.Doc, 1, 0, RectOfSides(20, 20, 120, 100));
    // A triangle with easy edges replaces the zigzag; CalcRect bounds the new vertices.
    poly->SetPointList({{20, 20}, {120, 20}, {120, 100}});
    poly->CalcRect();
    d.Doc.AddShapeRow(std::move(poly));
    TImgPolygon* p = PolygonAt(d.Doc, 0);
    p->Select();
    d.Doc.ShapeList().SetCurrentShapeId(1);
    ASSERT_TRUE(PolygonSetPointAdding(d.Doc, true));
    // (60,60) is off all three edges; the long edge from (120,100) to (20,20) passes (60,52).
    EXPECT_FALSE(PolygonAddNode(d.Doc, 60, 60)) << "not on an edge";
    // (70,21) is one pixel below the top edge from (20,20) to (120,20), so it is inserted between
    // vertices 0 and 1, becomes vertex 1, and insertion mode ends.
    ASSERT_TRUE(PolygonAddNode(d.Doc, 70, 21));
    EXPECT_EQ(p->Points(), (std::vector<QPoint>{{20, 20}, {70, 21}, {120, 20}, {120, 100}}));
    EXPECT_FALSE(p->PointAdding());
    EXPECT_EQ(p->PointIndex(), 1);
    // Generated figures take no vertices.
    d.Doc.SetProperty(QStringLiteral("StyleId"), 2, false);
    EXPECT_FALSE(PolygonSetPointAdding(d.Doc, true));
}

TEST(PolygonEdit, StyleChangesKeepOrRegenerateTheVertices) {
    TPolygonDoc d;
    d.Doc.AddShapeRow(NewPolygon(d.Doc, 1, 0, RectOfSides(20, 20, 120, 120)));
    TImgPolygon* p = PolygonAt(d.Doc, 0);
    p->Select();
    d.Doc.ShapeList().SetCurrentShapeId(1);
    d.Doc.SetProperty(QStringLiteral("StyleId"), 7, false); // six-pointed star
    EXPECT_EQ(p->PointsCount(), 12);
    // The twelve vertices generated for style 7 are kept so the next switch can be checked to
    // leave them untouched.
    const std::vector<QPoint> star = p->Points();
    d.Doc.SetProperty(QStringLiteral("StyleId"), 5, false); // polyline keeps them
    EXPECT_EQ(p->Points(), star);
    EXPECT_EQ(p->SRect(), PointsBounds(star));
}

TEST(PolygonEdit, PastedPropertiesChangeTheLookNotTheVertices) {
    TPolygonDoc d;
    d.Doc.AddShapeRow(NewPolygon(d.Doc, 1, 4, RectOfSides(10, 10, 90, 90), true));
    d.Doc.AddShapeRow(NewPolygon(d.Doc, 2, 0, RectOfSides(100, 20, 190, 140)));
    TImgPolygon* a = PolygonAt(d.Doc, 0);
    TImgPolygon* b = PolygonAt(d.Doc, 1);
    a->SetFillColor(0x0000FF);
    a->SetOpacity(128);
    // Figure 1 is current when copying, so its fill, opacity and shadow are the copied look.
    d.Doc.ShapeList().SetCurrentShapeId(1);
    d.Doc.CopyProperty();
    const std::vector<QPoint> before = b->Points();
    b->Select();
    a->UnSelect();
    ASSERT_TRUE(d.Doc.PastePropEnabled());
    d.Doc.PasteProperty(0);
    EXPECT_EQ(b->FillColor(), 0x0000FF);
    EXPECT_EQ(b->Opacity(), 128);
    EXPECT_EQ(b->ShadowMode(), 0);
    // Style and vertices are not pasted: b keeps style 0 and its own vertices although a has style
    // 4.
    EXPECT_EQ(b->StyleId(), 0);
    EXPECT_EQ(b->Points(), before);
}

TEST(PolygonUndo, CreatingDraggingAndDeletingUndoExactly) {
    TPolygonDoc d;
    TPointerScript s(d.F);
    const std::string empty = d.Rows();
    ClickTogether(d.Doc, 0, {{20, 20}, {150, 30}, {90, 130}});
    ASSERT_TRUE(PolygonFinish(d.Doc));
    // Each step is saved as its own undo state, so three undos walk back through dragged, created
    // and empty.
    d.Doc.SaveUndo();
    const std::string created = d.Rows();
    TImgPolygon* p = PolygonAt(d.Doc, 0);
    d.Doc.Draw();
    s.Repaint();
    const QPoint v = s.View(p->Point(1));
    ASSERT_TRUE(s.DownAtView(v));
    s.MoveTo(QPoint(170, 60));
    s.Up();
    d.Doc.SaveUndo();
    const std::string dragged = d.Rows();
    ASSERT_NE(dragged, created);
    p = PolygonAt(d.Doc, 0);
    EXPECT_EQ(p->Point(1), QPoint(170, 60));
    p->SetPointIndex(1);
    d.Doc.ShapeList().SetCurrentShapeId(p->Id());
    ASSERT_TRUE(PolygonDeleteNode(d.Doc)); // three vertices: deletes the polygon
    d.Doc.SaveUndo();
    EXPECT_EQ(d.Rows(), empty);
    d.Doc.Undo();
    EXPECT_EQ(d.Rows(), dragged);
    d.Doc.Undo();
    EXPECT_EQ(d.Rows(), created);
    d.Doc.Undo();
    EXPECT_EQ(d.Rows(), empty);
    // Two redos from the empty state reach the dragged state, one step each.
    d.Doc.Redo();
    d.Doc.Redo();
    EXPECT_EQ(d.Rows(), dragged);
}

// ---- Damaged rows.

TEST(PolygonDamage, BadRowsLoadBoundedPaintAndStayDeletable) {
    const QString nan = QStringLiteral("nan");
    QString many; // 100,000 vertices
    {
        QStringList xs, ys;
        for (int i = 0; i < 100000; ++i) {
            xs << QString::number(i % 200);
            ys << QString::number((i * 7) % 150);
        }
        // The cell holds 100,000 x values, each i mod 200, followed by 100,000 y values, each i*7
        // mod 150, all joined with dots.
        many = (xs + ys).join(u'.');
    }
    const struct {
        int Style;
        QString Points, CentreX;
        const char* What;
    } cases[] = {
        {0, QString(), QStringLiteral("50"), "no vertices"},
        {0, QStringLiteral("40.60"), QStringLiteral("50"), "one vertex"},
        {5, QStringLiteral("10.90.10.90"), QStringLiteral("50"), "two vertices"},
        {0, QStringLiteral("10.nan.50.10.20.90"), QStringLiteral("50"), "NaN vertex"},
        {0, QStringLiteral("10.2000000000.50.10.20.90"), QStringLiteral("50"), "huge vertex"},
        {4, QStringLiteral("1.2"), nan, "a star with a NaN centre and one vertex"},
        {0, many, QStringLiteral("50"), "100,000 vertices"},
        {11, many, QStringLiteral("1e300"), "an octagon with 100,000 vertices and a far centre"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TPolygonDoc d;
        d.Doc.AddShapeRow(NewPolygon(d.Doc, 1, c.Style, RectOfSides(20, 20, 120, 100)));
        d.Doc.ShapesToRows();
        TRow& row = *d.Doc.DT()->Items(0);
        // The written row is edited in place and read back, so each damaged cell goes through the
        // normal row reader.
        SetRowText(row, ObjCell::PolygonPoints, c.Points);
        SetRowText(row, ObjCell::CenterX, c.CentreX);
        RowsToShapes(&d.Doc, *d.Doc.DT(), 0);
        TImgPolygon* p = PolygonAt(d.Doc, 0);
        ASSERT_NE(p, nullptr);
        // Whatever the cell held, the figure ends with between one and MaxPolygonPoints vertices,
        // each within MaxCoordinate on both axes.
        EXPECT_LE(p->PointsCount(), MaxPolygonPoints);
        EXPECT_GE(p->PointsCount(), 1);
        for (const QPoint& v : p->Points()) {
            EXPECT_LE(std::abs(v.x()), MaxCoordinate);
            EXPECT_LE(std::abs(v.y()), MaxCoordinate);
        }
        d.Doc.Draw();
        // Drawing plain and selected, then selecting and deleting all, shows the damaged figure
        // can be painted, chosen and removed like any other.
        d.Doc.SelectShape(selAll, -1);
        d.Doc.Draw();
        EXPECT_TRUE(p->Selected());
        d.Doc.DeleteShapes(nullptr);
        EXPECT_EQ(d.Doc.ShapeRowCount(), 0);
    }
}
