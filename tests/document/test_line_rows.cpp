// Arrows, lines and pencil strokes in the document: their rows (write, read,
// write again gives the same row and the same pixels) for every style and
// arrow type, damaged cells, project files, drawing them with the pointer,
// their handles, the property keys, and undo after each kind of edit.

#include "DocTestSupport.h"
#include "pointer_script.h"

#include "document/AvailableMemory.h"
#include "document/ObjectRows.h"
#include "gfx/ImageFiles.h"
#include "objects/ImageLine.h"
#include "objects/ImageLines.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Tests arrows, lines (TImgLine) and pencil strokes (TImgLines) as document objects. Each object
// is written to a row, read back, written again and rendered, and must give the same row and the
// same pixels. The file also covers damaged cells, a saved and reopened project, drawing with the
// pointer through TPointerScript, handle drags, the property keys and undo. NewLine and NewStroke
// build finished objects with shadow, reflection and gradient switched off (-1), so only the
// outline paints. TUndoLines takes the first undo state before any edit and fixes the available
// memory for the length of a test.
std::unique_ptr<TImgLine> NewLine(TImageDraw& D, int Id, TShapeType Kind, int Style, int Type, QPoint A, QPoint B) {
    auto l = std::make_unique<TImgLine>(&D, Id, Kind);
    l->SetShadowMode(-1);
    l->SetReflectMode(-1);
    l->SetGradientMode(-1);
    l->SetOpacity(255);
    l->SetColor(0x2040C0);
    l->SetOutWidth(3);
    l->SetIsOutline(true);
    l->SetGradientEdgingWidth(15);
    l->SetStyleId(Style);
    l->SetArrowType(Type);
    // Only the two ends, points 0 and 3, are set here. CalcPoints derives the rest before the box
    // and the centre are computed from the points.
    l->SetPoint(0, A);
    l->SetPoint(3, B);
    l->CalcPoints(true);
    l->CalcRect();
    l->CalcCenterPoint();
    l->SetCreating(false);
    return l;
}

std::unique_ptr<TImgLines> NewStroke(TImageDraw& D, int Id, int Style, bool Debounce, std::vector<QPoint> Pts) {
    auto s = std::make_unique<TImgLines>(&D, Id);
    s->SetShadowMode(-1);
    s->SetReflectMode(-1);
    s->SetGradientMode(-1);
    s->SetOpacity(200);
    s->SetColor(0x00A000);
    s->SetOutWidth(5);
    s->SetGradientEdgingWidth(15);
    s->SetStyleId(Style);
    s->SetDebounce(Debounce);
    // Points are added one at a time, as the pointer would add them. The box is computed before
    // the point ratios, which are kept alongside the points.
    for (const QPoint& p : Pts) s->AddNewPoint(p.x(), p.y());
    s->SetCreating(false);
    s->CalcRect();
    s->CalcCenterPoint();
    s->CalcPointsRatio();
    return s;
}

TBitmap32 Rendered(TImgShape& S, int W, int H) {
    // Draws on an opaque white canvas, so any painted pixel differs from the background.
    TBitmap32 b(W, H, 0xFFFFFFFFu);
    S.Draw(&b);
    return b;
}

// Writes the object's row, reads it into a new object, writes that one:
// the two rows and the two renderings must be identical.
void ExpectRoundTrip(TImageDraw& D, TImgShape& S, const std::string& What) {
    TRow row;
    // The row is written, read into a new object and written again. Equal row texts and equal
    // renderings show that no cell is lost or changed on the way.
    WriteShapeRow(S, row);
    std::unique_ptr<TImgShape> back = ReadShapeRow(&D, row);
    ASSERT_NE(back, nullptr) << What;
    EXPECT_EQ(back->ShapeType(), S.ShapeType()) << What;
    EXPECT_FALSE(back->Creating()) << What;
    TRow again;
    WriteShapeRow(*back, again);
    EXPECT_EQ(again.ToString(), row.ToString()) << What;
    EXPECT_EQ(Rendered(*back, 160, 120), Rendered(S, 160, 120)) << What;
}

} // namespace

TEST(LineRows, EveryArrowAndLineStyleAndTypeRoundTrips) {
    TDocFixture f(BlankSource(160, 120));
    for (TShapeType kind : {shArrow, shLine})
        for (int style = 0; style < (kind == shArrow ? 15 : 12); ++style)
            for (int type = 0; type < ArrowTypeCount; ++type) {
                auto l = NewLine(f.Doc, 7, kind, style, type, {20, 30}, {130, 90});
                if (style >= 3 && style <= 8) l->SetPoint(2, QPoint(110, 10)); // a placed inner point
                // Styles 9 to 11 are connectors (see HandleDragsMoveEndsAndBends), which get both
                // bend points placed.
                if (style >= 9 && style <= 11) {
                    l->SetPoint(1, QPoint(60, 30));
                    l->SetPoint(2, QPoint(60, 90));
                }
                l->CalcRect();
                // The pen style is varied with the type, so it is carried through the row as well.
                l->SetPenStyle(type + 1);
                ExpectRoundTrip(f.Doc, *l, std::to_string(kind) + "/" + std::to_string(style) + "/" +
                                               std::to_string(type));
            }
}

TEST(LineRows, CellsHoldThePointsAndTheArrowType) {
    TDocFixture f(BlankSource(160, 120));
    auto l = NewLine(f.Doc, 3, shArrow, 4, 2, {10, 20}, {110, 80});
    l->SetPoint(1, QPoint(11, 12));
    l->SetPoint(2, QPoint(13, 14));
    TRow row;
    WriteShapeRow(*l, row);
    // A line row has 100 cells. Cell 1 holds the shape type, 24 the style, 40 to 43 the end points
    // (10, 20) and (110, 80), 46 to 49 the inner points, and 50 the arrow type.
    EXPECT_EQ(row.ItemCount(), 100);
    const struct {
        int Cell;
        const char* Text;
    } cells[] = {{1, "2"},   {24, "4"},  {40, "10"}, {41, "20"}, {42, "110"},
                 {43, "80"}, {46, "11"}, {47, "12"}, {48, "13"}, {49, "14"}, {50, "2"}};
    for (const auto& c : cells) EXPECT_EQ(RowText(row, c.Cell), QString::fromLatin1(c.Text)) << c.Cell;
}

TEST(LineRows, StrokesRoundTripForEveryPen) {
    TDocFixture f(BlankSource(160, 120));
    f.Doc.FPencilEditable = true;
    for (int style = 0; style < LinesStyleCount; ++style)
        for (bool debounce : {false, true}) {
            auto s = NewStroke(f.Doc, 4, style, debounce, {{10, 10}, {40, 70}, {90, 20}, {150, 100}, {60, 110}});
            ExpectRoundTrip(f.Doc, *s, std::to_string(style) + (debounce ? " smooth" : " straight"));
            TRow row;
            WriteShapeRow(*s, row);
            // All x values come first, then all y values. The points (10,10), (40,70), (90,20),
            // (150,100), (60,110) give "10.40.90.150.60" followed by "10.70.20.100.110".
            EXPECT_EQ(RowText(row, ObjCell::LinesPoints), QStringLiteral("10.40.90.150.60.10.70.20.100.110"));
            // A smoothed stroke is stored as -1, a straight one as 0.
            EXPECT_EQ(RowText(row, ObjCell::LinesDebounce), debounce ? QStringLiteral("-1") : QStringLiteral("0"));
            EXPECT_FALSE(RowText(row, ObjCell::LinesPointRatios).isEmpty());
        }
    // A stroke with a single point must also survive the round trip.
    auto one = NewStroke(f.Doc, 5, 0, false, {{30, 30}});
    ExpectRoundTrip(f.Doc, *one, "one point");
}

TEST(LineRows, StrokesReadFixedUnlessPencilStrokesAreEditable) {
    TDocFixture f(BlankSource(160, 120));
    auto s = NewStroke(f.Doc, 4, 0, false, {{10, 10}, {40, 70}});
    TRow row;
    WriteShapeRow(*s, row);
    // Whether a stroke is read fixed depends on FPencilEditable at read time, not on what the row
    // says.
    f.Doc.FPencilEditable = false;
    EXPECT_TRUE(ReadShapeRow(&f.Doc, row)->Fixed());
    f.Doc.FPencilEditable = true;
    EXPECT_FALSE(ReadShapeRow(&f.Doc, row)->Fixed());
    // Switching the option fixes or frees every stroke of the document.
    f.Doc.AddShapeRow(std::move(s));
    f.Doc.AddShapeRow(NewLine(f.Doc, 9, shLine, 0, 0, {1, 1}, {50, 50}));
    // Only strokes follow the option: the line at index 1 stays free in both directions.
    f.Doc.SetPencilEditable(false);
    EXPECT_TRUE(f.Doc.ShapeAt(0)->Fixed());
    EXPECT_FALSE(f.Doc.ShapeAt(1)->Fixed());
    f.Doc.SetPencilEditable(true);
    EXPECT_FALSE(f.Doc.ShapeAt(0)->Fixed());
}

TEST(LineRows, DamagedCellsGiveUsableObjects) {
    TDocFixture f(BlankSource(160, 120));
    auto l = NewLine(f.Doc, 3, shLine, 9, 0, {10, 20}, {110, 80});
    TRow row;
    WriteShapeRow(*l, row);
    // An unreadable end coordinate in a style 9 connector.
    row.Items(ObjCell::LineP4X)->SetText(QStringLiteral("x"));
    auto back = ReadShapeRow(&f.Doc, row);
    ASSERT_NE(back, nullptr);
    auto* bl = static_cast<TImgLine*>(back.get());
    // A line across the stored box, with fresh inner points.
    EXPECT_EQ(bl->Point(0), QPoint(10, 20));
    // The object is rebuilt across the stored box. The far end is (111, 81), the box's sides one
    // past (110, 80), and point 1 is at the box's middle x, (10 + 110) / 2 = 60, on the start's y.
    EXPECT_EQ(bl->Point(3), QPoint(111, 81));
    EXPECT_EQ(bl->Point(1), QPoint(60, 20));
    // Coordinates far outside any picture are clamped.
    row.Items(ObjCell::LineP4X)->SetText(QStringLiteral("2000000000"));
    auto far = ReadShapeRow(&f.Doc, row);
    EXPECT_EQ(static_cast<TImgLine*>(far.get())->Point(3).x(), MaxCoordinate);

    f.Doc.FPencilEditable = true;
    auto s = NewStroke(f.Doc, 4, 0, true, {{10, 10}, {40, 70}});
    TRow srow;
    WriteShapeRow(*s, srow);
    // No text, three numbers for an x/y list, and letters: each gives a stroke with a single point
    // that still paints.
    for (const char* bad : {"", "1.2.3", "a.b.c.d"}) {
        srow.Items(ObjCell::LinesPoints)->SetText(QString::fromLatin1(bad));
        auto b = ReadShapeRow(&f.Doc, srow);
        ASSERT_NE(b, nullptr) << bad;
        EXPECT_EQ(static_cast<TImgLines*>(b.get())->PointsCount(), 1) << bad;
        Rendered(*b, 160, 120); // paints without trouble
    }
    // Ratios that do not fit the points are recomputed from the box.
    WriteShapeRow(*s, srow);
    // One ratio pair does not fit two points, so the ratios are computed again from the box and
    // match the original stroke's.
    srow.Items(ObjCell::LinesPointRatios)->SetText(QStringLiteral("0.5/0.5"));
    auto r = ReadShapeRow(&f.Doc, srow);
    EXPECT_EQ(static_cast<TImgLines*>(r.get())->GetPointsRatio(), s->GetPointsRatio());
}

TEST(LineRows, ProjectFileKeepsLinesAndStrokes) {
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("a.png"));
    WriteImageFile(TBitmap32(160, 120, 0xFFF0F0F0u), src, ifPng, 0);
    QString rows;
    TBitmap32 composed;
    auto open = [&src](TNullImageView& view) {
        QByteArray bytes;
        // Static, so the picture s.B32 points at still exists after the lambda returns.
        static TDecodedImage picture;
        picture = DecodeImageFile(src, bytes);
        TImageDrawSource s;
        s.ImageFile = src;
        s.B32 = &picture.Bitmap;
        // -1 takes the depth from the project header instead of from the argument.
        s.Bpp = -1;
        auto d = std::make_unique<TImageDraw>(&view, s);
        d->FPencilEditable = true;
        d->InitBitmap();
        return d;
    };
    {
        TNullImageView view(QSize(160, 120));
        auto d = open(view);
        int id = 1;
        // Five arrows with styles 0, 4, 8, 11 and 13, and arrow types style % 3.
        for (int style : {0, 4, 8, 11, 13}) d->AddShapeRow(NewLine(*d, id++, shArrow, style, style % 3, {10, 10 + style * 6}, {150, 30 + style * 5}));
        d->AddShapeRow(NewLine(*d, id++, shLine, 5, 0, {20, 100}, {140, 60}));
        for (int style = 0; style < LinesStyleCount; ++style)
            d->AddShapeRow(NewStroke(*d, id++, style, style % 2 == 1, {{10 + style * 30, 90}, {30 + style * 30, 110}, {35 + style * 30, 95}}));
        d->Draw();
        // Save writes the project next to the picture as a.png.vtda, which is checked below. The
        // rows and the composed picture are kept to compare after reopening.
        d->Save();
        d->ShapesToRows();
        rows = d->DT()->ToString();
        composed = *d->FBitmap;
    }
    ASSERT_TRUE(QFile::exists(src + QStringLiteral(".vtda")));
    TNullImageView view(QSize(160, 120));
    auto r = open(view);
    // The project is read when the document is built; the editable option
    // set afterwards, so strokes came back fixed.
    for (int i = 0; i < r->ShapeRowCount(); ++i) {
        ASSERT_NE(r->ShapeAt(i), nullptr) << i;
        if (r->ShapeAt(i)->ShapeType() == shLines) r->ShapeAt(i)->SetFixed(false);
    }
    // 5 arrows, 1 line and one stroke per pen make 10 rows, so LinesStyleCount is 4 here.
    ASSERT_EQ(r->ShapeRowCount(), 10);
    r->Draw();
    r->ShapesToRows();
    EXPECT_EQ(r->DT()->ToString(), rows);
    EXPECT_EQ(*r->FBitmap, composed);
}

// ---- Drawing with the pointer.

TEST(LinePointer, DragDrawsAnArrowAndSelectsIt) {
    TDocFixture f(BlankSource(200, 150));
    TPointerScript p(f);
    const int id = p.Create(shArrow, {20, 30}, {150, 100});
    auto* a = dynamic_cast<TImgLine*>(f.Doc.ShapeList().ShapeById(id));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Point(0), QPoint(20, 30));
    EXPECT_EQ(a->Point(3), QPoint(150, 100));
    // The box's right and bottom sides are one past the end point: 151, 101.
    EXPECT_EQ(a->SRect(), RectOfSides(20, 30, 151, 101));
    EXPECT_TRUE(a->Selected());
    EXPECT_FALSE(a->Creating());
    EXPECT_FALSE(f.Doc.FShapeCreating);
    // Painted in the line colour (pointer tests draw with black outlines).
    EXPECT_TRUE(Near32(f.Doc.FBitmap->Pixel(85, 65), 0xFF000000u, 40));
    // A point off the line, at the line's own x, keeps the white background.
    EXPECT_EQ(f.Doc.FBitmap->Pixel(85, 40), 0xFFFFFFFFu);
}

TEST(LinePointer, ShiftKeepsANewLineHorizontalOrVertical) {
    TDocFixture f(BlankSource(200, 150));
    TPointerScript p(f);
    // With Shift, the drag to (150, 50) moves far more across (130) than down (20), so the end
    // snaps to the start's y, 30.
    auto* h = dynamic_cast<TImgLine*>(f.Doc.ShapeList().ShapeById(p.Create(shLine, {20, 30}, {150, 50}, clRed, true)));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Point(3), QPoint(150, 30));
    // Here the drag goes 20 across and 100 down, so the end snaps to the start's x, 20.
    auto* v = dynamic_cast<TImgLine*>(f.Doc.ShapeList().ShapeById(p.Create(shLine, {20, 30}, {40, 130}, clRed, true)));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Point(3), QPoint(20, 130));
}

TEST(LinePointer, ArrowsTakeTheirArrowTypeFromTheDefaults) {
    TDocFixture f(BlankSource(200, 150));
    TDataTable props;
    // One row for each type up to shLine, each of 100 empty cells, so that the arrow row can be
    // read by type.
    for (int i = 0; i <= shLine; ++i) {
        auto row = std::make_unique<TRow>();
        for (int c = 0; c < 100; ++c) row->AddItem(QString());
        props.AddItem(row.release(), false);
    }
    SetRowInt(*props.Items(shArrow), ObjCell::LineArrowType, 2);
    SetRowInt(*props.Items(shArrow), ObjCell::StyleId, 10);
    f.Doc.FPropDT = &props;
    ASSERT_TRUE(f.Doc.CreateShape(shArrow));
    auto* a = dynamic_cast<TImgLine*>(f.Doc.FCurrentShape);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->ArrowType(), 2);
    EXPECT_EQ(a->StyleId(), 10);
    f.Doc.DrawShape(10, 10, 100, 40);
    EXPECT_EQ(a->Point(1), QPoint(55, 10)); // connector bend
    f.Doc.CreateShapeOver(false);
    // Detached because props is destroyed when the test ends.
    f.Doc.FPropDT = nullptr;
}

TEST(LinePointer, PencilStrokeRecordsThinsAndStaysUnselected) {
    for (bool smooth : {false, true})
        for (bool editable : {false, true}) {
            TDocFixture f(BlankSource(200, 150));
            f.Doc.FPencilDebounce = smooth;
            f.Doc.FPencilEditable = editable;
            ASSERT_TRUE(f.Doc.CreateShape(shLines));
            auto* s = dynamic_cast<TImgLines*>(f.Doc.FCurrentShape);
            ASSERT_NE(s, nullptr);
            SolidLook(*s, clRed);
            s->SetOutWidth(5);
            s->AddNewPoint(10, 50); // the press
            // Besides the press, x runs from 12 to 120 in steps of 2, which is 55 moves and 56
            // points in all. The y value wobbles by x % 7.
            for (int x = 12; x <= 120; x += 2) f.Doc.DrawShape(10, 50, x, 50 + (x % 7));
            EXPECT_EQ(s->PointsCount(), 56);
            f.Doc.CreateShapeOver(false);
            EXPECT_EQ(s->Debounce(), smooth);
            // Smoothing thins the stroke only when it is finished. A straight stroke keeps all 56
            // points, and either way the first and last points stay.
            if (smooth) EXPECT_LT(s->PointsCount(), 40);
            else EXPECT_EQ(s->PointsCount(), 56);
            EXPECT_EQ(s->Point(0), QPoint(10, 50));
            EXPECT_EQ(s->Point(s->PointsCount() - 1), QPoint(120, 50 + 120 % 7));
            EXPECT_FALSE(s->Selected());
            EXPECT_EQ(s->Fixed(), !editable);
            // The y values reach 50 + 6 = 56, so the box's bottom side is 57. Its right side is
            // 121, one past x = 120.
            EXPECT_EQ(s->SRect(), RectOfSides(10, 50, 121, 57));
            // The ratios list has two values per point.
            EXPECT_EQ(static_cast<int>(s->GetPointsRatio().split(u'/').size()), 2 * s->PointsCount());
            f.Doc.Draw();
            EXPECT_NE(f.Doc.FBitmap->Pixel(56, 50), 0xFFFFFFFFu);
        }
}

TEST(LinePointer, HandleDragsMoveEndsAndBends) {
    TDocFixture f(BlankSource(200, 150));
    TPointerScript p(f);
    const int id = p.Create(shLine, {20, 30}, {150, 100});
    auto* l = dynamic_cast<TImgLine*>(f.Doc.ShapeList().ShapeById(id));
    ASSERT_NE(l, nullptr);
    // Handle 4 is the far end, and the drag moves it by (10, 20), from (150, 100) to (160, 120).
    p.DragHandle(id, 4, {10, 20});
    EXPECT_EQ(l->Point(3), QPoint(160, 120));
    EXPECT_EQ(l->SRect(), RectOfSides(20, 30, 161, 121));
    EXPECT_FALSE(l->Adjusting());
    // With Shift the dragged end snaps against the other end.
    p.DragHandle(id, 1, {5, 80}, true); // to (25, 110): closer to level with (160, 120)
    EXPECT_EQ(l->Point(0), QPoint(25, 120));
    // A connector's middle segment.
    const int c = p.Create(shLine, {20, 20}, {120, 60});
    auto* k = dynamic_cast<TImgLine*>(f.Doc.ShapeList().ShapeById(c));
    f.Doc.SetProperty(QStringLiteral("StyleId"), 9, false);
    ASSERT_EQ(k->StyleId(), 9);
    f.Doc.Draw();
    p.Repaint();
    // Handle 2 sits on the connector's middle segment. Dragging it keeps points 1 and 2 on one x
    // and moves that x right of 80.
    const QRect h2 = k->CtrRect()[2];
    ASSERT_FALSE(h2.isNull());
    ASSERT_TRUE(p.DownAtView(h2.center()));
    ASSERT_EQ(k->CurrentCtrIndex(), 2);
    p.MoveTo(QPoint(90, 40));
    p.Up();
    EXPECT_EQ(k->Point(1).x(), k->Point(2).x());
    EXPECT_GT(k->Point(1).x(), 80);
}

TEST(LinePointer, MovingAndAdjustingLeaveNothingBehind) {
    TDocFixture f(BlankSource(200, 150));
    TPointerScript p(f);
    const int id = p.Create(shArrow, {20, 30}, {150, 100});
    auto* a = dynamic_cast<TImgLine*>(f.Doc.ShapeList().ShapeById(id));
    ASSERT_NE(a, nullptr);
    a->SetOutWidth(6);
    a->SetStyleId(2);
    f.Doc.Draw();
    // After each move and each handle drag, the bitmap must equal a fresh Draw. Any pixel left
    // from the object's old place would make the two differ.
    p.Drag({85, 65}, {60, 90});
    const TBitmap32 stepped = *f.Doc.FBitmap;
    f.Doc.Draw();
    EXPECT_EQ(stepped, *f.Doc.FBitmap);
    p.DragHandle(id, 4, {40, -60});
    const TBitmap32 adjusted = *f.Doc.FBitmap;
    f.Doc.Draw();
    EXPECT_EQ(adjusted, *f.Doc.FBitmap);
}

TEST(LineProperties, ArrowTypeAndStyleGroups) {
    TDocFixture f(BlankSource(200, 150));
    f.Doc.AddShapeRow(NewLine(f.Doc, 1, shArrow, 4, 0, {10, 10}, {100, 60}));
    auto* a = static_cast<TImgLine*>(f.Doc.ShapeAt(0));
    a->SetPoint(1, QPoint(5, 90));
    a->Select();
    // The key only reaches objects that are selected, with this one made current.
    f.Doc.ShapeList().SetCurrentShapeId(1);
    f.Doc.SetProperty(QStringLiteral("ArrowType"), 2, false);
    EXPECT_EQ(a->ArrowType(), 2);
    // Within a group of three the points stay; across groups they are rebuilt.
    f.Doc.SetProperty(QStringLiteral("StyleId"), 5, false);
    EXPECT_EQ(a->Point(1), QPoint(5, 90));
    f.Doc.SetProperty(QStringLiteral("StyleId"), 2, false);
    EXPECT_NE(a->Point(1), QPoint(5, 90));
    // Other kinds ignore the key.
    f.Doc.AddShapeRow(NewStroke(f.Doc, 2, 0, false, {{1, 1}, {9, 9}}));
    f.Doc.ShapeAt(1)->Select();
    // The stroke is selected too, but only the arrow takes the new type.
    f.Doc.SetProperty(QStringLiteral("ArrowType"), 1, false);
    EXPECT_EQ(a->ArrowType(), 1);
}

// ---- Undo.

namespace {
// Undo and Actions are declared before F, so they are built before the document and destroyed
// after it. Doc and Script then refer to F, which is already built when they are.
struct TUndoLines {
    TUndoLines() : F(BlankSource(200, 150)), Doc(F.Doc), Script(F) {
        // The reported available memory is fixed at 8 GiB (8 << 30 bytes) so results do not depend
        // on the machine running the test. The destructor puts back an empty provider.
        SetAvailableMemoryProvider([] { return int64_t{8} << 30; });
        Doc.FUndoDT = &Undo;
        Doc.FActionDT = &Actions;
        Doc.FPencilEditable = true;
        // The first undo state is taken before any edit, so the first Undo returns to the empty
        // document.
        Doc.SaveUndoFirst();
    }
    ~TUndoLines() { SetAvailableMemoryProvider({}); }
    // The object rows (the table's property row holds document settings
    // that an undo state restores on its own terms).
    std::string Rows() {
        Doc.ShapesToRows();
        std::string out;
        // One line per row, so a failed comparison shows which row differs.
        for (int i = 0; i < Doc.DT()->ItemCount(); ++i) out += Doc.DT()->Items(i)->ToString().toStdString() + "\n";
        return out;
    }
    // New objects get the edging width the default rows carry.
    void Defaults() {
        if (TImgShape* s = Doc.FCurrentShape) s->SetGradientEdgingWidth(15);
    }
    TDataTable Undo, Actions;
    TDocFixture F;
    TImageDraw& Doc;
    TPointerScript Script;
};
} // namespace

TEST(LineUndo, CreatingMovingAndAdjustingUndoExactly) {
    TUndoLines u;
    const std::string empty = u.Rows();
    // A snapshot of the rows is taken after each SaveUndo, and each Undo must return exactly the
    // previous one.
    const int id = u.Script.Create(shArrow, {20, 30}, {150, 100});
    u.Defaults();
    u.Doc.SaveUndo();
    const std::string created = u.Rows();
    u.Script.Drag({85, 65}, {95, 75});
    u.Doc.SaveUndo();
    const std::string moved = u.Rows();
    ASSERT_NE(moved, created);
    u.Script.DragHandle(id, 4, {-30, 10});
    u.Doc.SaveUndo();
    const std::string adjusted = u.Rows();
    ASSERT_NE(adjusted, moved);
    u.Doc.Undo();
    EXPECT_EQ(u.Rows(), moved);
    u.Doc.Undo();
    EXPECT_EQ(u.Rows(), created);
    u.Doc.Undo();
    EXPECT_EQ(u.Rows(), empty);
    u.Doc.Redo();
    u.Doc.Redo();
    u.Doc.Redo();
    EXPECT_EQ(u.Rows(), adjusted);
    auto* l = dynamic_cast<TImgLine*>(u.Doc.ShapeAt(0));
    ASSERT_NE(l, nullptr);
    // The end was drawn at (150, 100), moved by (10, 10) to (160, 110), then dragged by (-30, 10)
    // to (130, 120).
    EXPECT_EQ(l->Point(3), QPoint(130, 120));
}

TEST(LineUndo, PencilStrokeUndoes) {
    TUndoLines u;
    const std::string empty = u.Rows();
    ASSERT_TRUE(u.Doc.CreateShape(shLines));
    auto* s = static_cast<TImgLines*>(u.Doc.FCurrentShape);
    u.Defaults();
    s->AddNewPoint(10, 10);
    // Besides the press, there are 19 moves, giving 20 points. No smoothing was asked for, so all
    // 20 come back after Redo.
    for (int i = 1; i < 20; ++i) u.Doc.DrawShape(10, 10, 10 + i * 5, 10 + (i * i) % 40);
    u.Doc.CreateShapeOver(false);
    u.Doc.SaveUndo();
    const std::string drawn = u.Rows();
    u.Doc.Undo();
    EXPECT_EQ(u.Rows(), empty);
    u.Doc.Redo();
    EXPECT_EQ(u.Rows(), drawn);
    auto* back = dynamic_cast<TImgLines*>(u.Doc.ShapeAt(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->PointsCount(), 20);
}
