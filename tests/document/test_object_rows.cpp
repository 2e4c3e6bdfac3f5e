// Object rows: every stored field survives the row writer and reader, cell
// texts have the stored forms, and damaged rows read without harm.

#include "base/Errors.h"
#include "document/ObjectRows.h"
#include "objects/ImageEllipse.h"
#include "objects/ImageRectangle.h"
#include "objects/ImageSmall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace varnoti;

namespace {

// One stored field: how to set it, how to read it back (as text, so one
// table covers ints, booleans, reals and texts), its cell and the cell text
// the value must be stored as.
struct TField {
    // Label passed to SCOPED_TRACE, so a failure names the field that broke.
    const char* Name;
    // Index of the cell in the row written by WriteShapeRow where the value must show up as
    // CellText.
    int Cell;
    // Must set a value that differs from a fresh shape's default; the test asserts this before
    // writing.
    std::function<void(TImgShape&)> Set;
    // Reads the value back as text so fields of any type compare with one EXPECT_EQ.
    std::function<QString(const TImgShape&)> Get;
    // Exact raw text the writer must store. Booleans are stored as "-1" for true, not in the
    // "T"/"F" form that Get returns.
    const char* CellText;
};

// Text form used only to compare booleans read back through Get; it is never compared with a
// stored cell.
QString B(bool v) { return v ? "T" : "F"; }

// Fields every kind stores, all in cells below 70, so they apply to short and long rows alike.
// Color and SystemColor share cell 14 so that a negative colour value is also checked to be
// written unchanged. The static vector is built once on first call and returned by reference.
const std::vector<TField>& CommonFields() {
    static const std::vector<TField> f = {
        {"StyleId", 24, [](TImgShape& s) { s.SetStyleId(2); }, [](const TImgShape& s) { return QString::number(s.StyleId()); }, "2"},
        {"Fixed", 3, [](TImgShape& s) { s.SetFixed(true); }, [](const TImgShape& s) { return B(s.Fixed()); }, "-1"},
        {"Hided", 4, [](TImgShape& s) { s.SetHided(true); }, [](const TImgShape& s) { return B(s.Hided()); }, "-1"},
        {"Color", 14, [](TImgShape& s) { s.SetColor(0x123456); }, [](const TImgShape& s) { return QString::number(s.Color()); }, "1193046"},
        {"SystemColor", 14, [](TImgShape& s) { s.SetColor(-16777201); }, [](const TImgShape& s) { return QString::number(s.Color()); }, "-16777201"},
        {"FillColor", 15, [](TImgShape& s) { s.SetFillColor(65535); }, [](const TImgShape& s) { return QString::number(s.FillColor()); }, "65535"},
        {"Opacity", 16, [](TImgShape& s) { s.SetOpacity(77); }, [](const TImgShape& s) { return QString::number(s.Opacity()); }, "77"},
        {"OutWidth", 18, [](TImgShape& s) { s.SetOutWidth(9); }, [](const TImgShape& s) { return QString::number(s.OutWidth()); }, "9"},
        {"Angle", 19, [](TImgShape& s) { s.SetAngle(33.25f); }, [](const TImgShape& s) { return QString::number(s.Angle()); }, "33.25"},
        {"NegativeAngle", 19, [](TImgShape& s) { s.SetAngle(-120.5f); }, [](const TImgShape& s) { return QString::number(s.Angle()); }, "-120.5"},
        {"IsOutline", 20, [](TImgShape& s) { s.SetIsOutline(true); }, [](const TImgShape& s) { return B(s.IsOutline()); }, "-1"},
        {"IsFill", 21, [](TImgShape& s) { s.SetIsFill(true); }, [](const TImgShape& s) { return B(s.IsFill()); }, "-1"},
        {"PenStyle", 22, [](TImgShape& s) { s.SetPenStyle(3); }, [](const TImgShape& s) { return QString::number(s.PenStyle()); }, "3"},
        {"ShadowMode", 27, [](TImgShape& s) { s.SetShadowMode(4); }, [](const TImgShape& s) { return QString::number(s.ShadowMode()); }, "4"},
        {"ReflectMode", 28, [](TImgShape& s) { s.SetReflectMode(-1); }, [](const TImgShape& s) { return QString::number(s.ReflectMode()); }, "-1"},
        {"GradientMode", 29, [](TImgShape& s) { s.SetGradientMode(6); }, [](const TImgShape& s) { return QString::number(s.GradientMode()); }, "6"},
    };
    return f;
}

// Fields held in cells 70 to 99, which only 100-cell rows have; the kind test adds them for long
// kinds only. In the texture name's cell text, ',' and '|' become 0x1A and 0x1B. The literal is
// split after each \x1A and \x1B escape because a hex escape would otherwise also swallow the
// following 'b' or 'c'.
const std::vector<TField>& DetailFields() {
    static const std::vector<TField> f = {
        {"ShadowAngle", 70, [](TImgShape& s) { s.SetShadowAngle(135); }, [](const TImgShape& s) { return QString::number(s.ShadowAngle()); }, "135"},
        {"ShadowDistance", 71, [](TImgShape& s) { s.SetShadowDistance(8); }, [](const TImgShape& s) { return QString::number(s.ShadowDistance()); }, "8"},
        {"ShadowZoomValue", 72, [](TImgShape& s) { s.SetShadowZoomValue(5); }, [](const TImgShape& s) { return QString::number(s.ShadowZoomValue()); }, "5"},
        {"ShadowBlurSize", 73, [](TImgShape& s) { s.SetShadowBlurSize(11); }, [](const TImgShape& s) { return QString::number(s.ShadowBlurSize()); }, "11"},
        {"ShadowColor", 74, [](TImgShape& s) { s.SetShadowColor(0x808080); }, [](const TImgShape& s) { return QString::number(s.ShadowColor()); }, "8421504"},
        {"ShadowOpacity", 75, [](TImgShape& s) { s.SetShadowOpacity(120); }, [](const TImgShape& s) { return QString::number(s.ShadowOpacity()); }, "120"},
        {"ShadowInner", 76, [](TImgShape& s) { s.SetShadowInner(true); }, [](const TImgShape& s) { return B(s.ShadowInner()); }, "-1"},
        {"ReflectDistance", 81, [](TImgShape& s) { s.SetReflectDistance(6); }, [](const TImgShape& s) { return QString::number(s.ReflectDistance()); }, "6"},
        {"ReflectBlurSize", 83, [](TImgShape& s) { s.SetReflectBlurSize(2); }, [](const TImgShape& s) { return QString::number(s.ReflectBlurSize()); }, "2"},
        {"ReflectOpacity", 85, [](TImgShape& s) { s.SetReflectOpacity(99); }, [](const TImgShape& s) { return QString::number(s.ReflectOpacity()); }, "99"},
        {"ReflectHeight", 86, [](TImgShape& s) { s.SetReflectHeight(40); }, [](const TImgShape& s) { return QString::number(s.ReflectHeight()); }, "40"},
        {"GradientHatchMode", 87, [](TImgShape& s) { s.SetGradientHatchMode(7); }, [](const TImgShape& s) { return QString::number(s.GradientHatchMode()); }, "7"},
        {"GradientHatchForeColor", 88, [](TImgShape& s) { s.SetGradientHatchForeColor(255); }, [](const TImgShape& s) { return QString::number(s.GradientHatchForeColor()); }, "255"},
        {"GradientHatchBackColor", 89, [](TImgShape& s) { s.SetGradientHatchBackColor(65280); }, [](const TImgShape& s) { return QString::number(s.GradientHatchBackColor()); }, "65280"},
        {"GradientColor", 90, [](TImgShape& s) { s.SetGradientColor("255/65280/16711680"); }, [](const TImgShape& s) { return s.GradientColor(); }, "255/65280/16711680"},
        {"GradientOpacity", 91, [](TImgShape& s) { s.SetGradientOpacity("100/50/0"); }, [](const TImgShape& s) { return s.GradientOpacity(); }, "100/50/0"},
        {"GradientPosition", 92, [](TImgShape& s) { s.SetGradientPosition("0/0.25/1"); }, [](const TImgShape& s) { return s.GradientPosition(); }, "0/0.25/1"},
        {"GradientFillMode", 95, [](TImgShape& s) { s.SetGradientFillMode(2); }, [](const TImgShape& s) { return QString::number(s.GradientFillMode()); }, "2"},
        {"GradientLinearAngle", 96, [](TImgShape& s) { s.SetGradientLinearAngle(270); }, [](const TImgShape& s) { return QString::number(s.GradientLinearAngle()); }, "270"},
        {"GradientTextureFileName", 97, [](TImgShape& s) { s.SetGradientTextureFileName("a,b|c.png"); }, [](const TImgShape& s) { return s.GradientTextureFileName(); }, "a\x1A" "b\x1B" "c.png"},
        {"GradientEdgingWidth", 98, [](TImgShape& s) { s.SetGradientEdgingWidth(4); }, [](const TImgShape& s) { return QString::number(s.GradientEdgingWidth()); }, "4"},
        {"GradientGammaCorrected", 99, [](TImgShape& s) { s.SetGradientGammaCorrected(true); }, [](const TImgShape& s) { return B(s.GradientGammaCorrected()); }, "-1"},
    };
    return f;
}

// Builds a shape of the given kind with no document and sides 10, 20, 110, 80. These are the Left,
// Top, Right and Bottom texts the geometry test expects. CalcCenterPoint then derives the centre
// from that rectangle. Id 7 is what the round-trip test checks after reading.
std::unique_ptr<TImgShape> NewShape(int Kind, int Id = 7) {
    auto s = CreateShapeOfType(nullptr, Kind, Id);
    s->SetSRect(RectOfSides(10, 20, 110, 80));
    s->CalcCenterPoint();
    return s;
}

// A kind with the cell count its written row must have: 100 for long kinds, 70 for short ones.
struct TKindCase {
    int Kind;
    int Length;
};

class ObjectRowKinds : public ::testing::TestWithParam<TKindCase> {};

// Each field is set on its own on a fresh shape, written, read back, and compared both as cell
// text and as the value.
TEST_P(ObjectRowKinds, EveryFieldRoundTripsThroughItsCell) {
    const TKindCase k = GetParam();
    std::vector<TField> fields = CommonFields();
    // Short kinds have no detail cells, so only the common fields apply to them.
    if (k.Length == ObjCell::LongLength)
        fields.insert(fields.end(), DetailFields().begin(), DetailFields().end());
    for (const TField& f : fields) {
        SCOPED_TRACE(f.Name);
        // A new shape per field keeps an earlier field's value from leaking into this row.
        auto s = NewShape(k.Kind);
        const QString before = f.Get(*s);
        f.Set(*s);
        const QString set = f.Get(*s);
        // If the set value equalled the default, a reader that ignored the cell would still pass.
        ASSERT_NE(before, set) << "the table must change the field";
        TRow row;
        WriteShapeRow(*s, row);
        ASSERT_EQ(row.ItemCount(), k.Length);
        EXPECT_EQ(row.Items(f.Cell)->RawText(), QString::fromUtf8(f.CellText));
        // The reader gets no document and builds a new shape purely from the row's cells.
        auto back = ReadShapeRow(nullptr, row);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->ShapeType(), k.Kind);
        EXPECT_EQ(back->Id(), 7);
        EXPECT_EQ(f.Get(*back), set);
        // A shape read from a row must come back with both its loading and creating flags cleared.
        EXPECT_FALSE(back->Loading());
        EXPECT_FALSE(back->Creating());
    }
}

// Checks the Id, kind and side cells, and that the centre keeps its fraction as the shortest text
// ("60.5", "50.125"). Writing the read-back shape again must give the same row text.
TEST_P(ObjectRowKinds, GeometryAndSharedCells) {
    const TKindCase k = GetParam();
    auto s = NewShape(k.Kind, 42);
    s->SetCenterPoint(QPointF(60.5, 50.125));
    s->SetGradientEdgingWidth(5); // a stored 0 would read back as 15
    TRow row;
    row.AddItem(QString()); // shorter than the kind's row: grows
    WriteShapeRow(*s, row);
    ASSERT_EQ(row.ItemCount(), k.Length);
    EXPECT_EQ(row.Items(ObjCell::Id)->RawText(), "42");
    EXPECT_EQ(row.Items(ObjCell::ShapeType)->RawText(), QString::number(k.Kind));
    EXPECT_EQ(row.Items(ObjCell::Left)->RawText(), "10");
    EXPECT_EQ(row.Items(ObjCell::Top)->RawText(), "20");
    EXPECT_EQ(row.Items(ObjCell::Right)->RawText(), "110");
    EXPECT_EQ(row.Items(ObjCell::Bottom)->RawText(), "80");
    EXPECT_EQ(row.Items(ObjCell::CenterX)->RawText(), "60.5");
    EXPECT_EQ(row.Items(ObjCell::CenterY)->RawText(), "50.125");
    auto back = ReadShapeRow(nullptr, row);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->SRect(), s->SRect());
    EXPECT_EQ(back->CenterPoint(), QPointF(60.5, 50.125));
    // Written again, the row is the same text.
    TRow again;
    WriteShapeRow(*back, again);
    // Compared as std::string so a mismatch prints both rows as readable text.
    EXPECT_EQ(again.ToString().toStdString(), row.ToString().toStdString());
}

// Rectangle, ellipse and picture are long kinds with 100 cells; the highlight is short with 70.
// Test names use the kind's number.
INSTANTIATE_TEST_SUITE_P(Kinds, ObjectRowKinds,
                         ::testing::Values(TKindCase{shRectangle, 100}, TKindCase{shEllipse, 100},
                                           TKindCase{shHLRect, 70}, TKindCase{shSmall, 100}),
                         [](const auto& info) { return std::to_string(info.param.Kind); });

// Every kind from 0 to ShapeTypeCount - 1 is checked: those listed here write 100 cells, all
// others write 70.
TEST(ObjectRows, RowLengthsByKind) {
    const int longKinds[] = {shArrow, shRectangle, shLines, shLine, shSmall, shText,
                             shPolygon, shCallout, shEllipse, shFreeShape};
    for (int t = 0; t < ShapeTypeCount; ++t) {
        const bool isLong = std::find(std::begin(longKinds), std::end(longKinds), t) != std::end(longKinds);
        EXPECT_EQ(ObjectRowLength(t), isLong ? 100 : 70) << t;
    }
}

// Angles are written to thousandths, with trailing zeros dropped, and a tie goes to the even
// digit. For example, 0.0015 is 1.5 thousandths and gives "0.002", while 0.0025 is 2.5 and also
// gives "0.002". Likewise -90.0404 gives -90.040, printed as "-90.04", and 359.9999 rounds up to
// "360". NaN and infinity are written as "0".
TEST(ObjectRows, AngleTextRoundsToThousandthsHalfEven) {
    const struct {
        double V;
        const char* Text;
    } cases[] = {
        {0, "0"}, {45, "45"}, {12.3456, "12.346"}, {-0.25, "-0.25"}, {0.0005, "0"}, {0.0015, "0.002"},
        {0.0025, "0.002"}, {359.9999, "360"}, {-90.0404, "-90.04"}, {1e-9, "0"},
        {std::numeric_limits<double>::quiet_NaN(), "0"}, {std::numeric_limits<double>::infinity(), "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(AngleCellText(c.V), QString::fromUtf8(c.Text)) << c.V;
}

// Style points have their own cell per kind, RectanglePoints or EllipsePoints, holding the text of
// GetPoints. InitPoints(false) must come before CalcPoints(true). The casts rely on both kinds
// being style-point shapes.
TEST(ObjectRows, StylePointsOfRectangleAndEllipse) {
    auto r = NewShape(shRectangle);
    r->SetStyleId(3);
    r->InitPoints(false);
    r->CalcPoints(true);
    auto* rs = static_cast<TImgStylePointShape*>(r.get());
    ASSERT_EQ(rs->PointsCount(), 2);
    TRow row;
    WriteShapeRow(*r, row);
    EXPECT_EQ(row.Items(ObjCell::RectanglePoints)->RawText(), rs->GetPoints());
    // Rules out the equality above passing only because both texts are empty.
    EXPECT_FALSE(rs->GetPoints().isEmpty());
    auto back = ReadShapeRow(nullptr, row);
    auto* bs = static_cast<TImgStylePointShape*>(back.get());
    EXPECT_EQ(bs->Points(), rs->Points());
    EXPECT_EQ(bs->GetPoints(), rs->GetPoints());

    auto e = NewShape(shEllipse);
    e->SetStyleId(3);
    e->InitPoints(false);
    e->CalcPoints(true);
    auto* es = static_cast<TImgStylePointShape*>(e.get());
    TRow erow;
    WriteShapeRow(*e, erow);
    EXPECT_EQ(erow.Items(ObjCell::EllipsePoints)->RawText(), es->GetPoints());
    auto eback = ReadShapeRow(nullptr, erow);
    EXPECT_EQ(static_cast<TImgStylePointShape*>(eback.get())->Points(), es->Points());
}

// The writer stores 0 as given, but the reader turns both a stored 0 and an empty cell into 15.
TEST(ObjectRows, StoredEdgingWidthZeroReadsAsFifteen) {
    auto s = NewShape(shRectangle);
    s->SetGradientEdgingWidth(0);
    TRow row;
    WriteShapeRow(*s, row);
    EXPECT_EQ(row.Items(ObjCell::GradientEdgingWidth)->RawText(), "0");
    EXPECT_EQ(ReadShapeRow(nullptr, row)->GradientEdgingWidth(), 15);
    row.Items(ObjCell::GradientEdgingWidth)->SetText(QString());
    EXPECT_EQ(ReadShapeRow(nullptr, row)->GradientEdgingWidth(), 15);
}

TEST(ObjectRows, ShortRowsIgnoreDetails) {
    // A 70-cell row of a long kind (an old file): details keep their defaults.
    auto s = NewShape(shRectangle);
    s->SetShadowAngle(99);
    TRow row;
    WriteShapeRow(*s, row);
    while (row.ItemCount() > 70) row.RemoveItemByIndex(row.ItemCount() - 1);
    auto back = ReadShapeRow(nullptr, row);
    ASSERT_TRUE(back);
    // Compared with a fresh shape's default, not a literal, so it follows whatever that default
    // is.
    EXPECT_EQ(back->ShadowAngle(), NewShape(shRectangle)->ShadowAngle());
    EXPECT_EQ(back->SRect(), s->SRect());
}

// The second cell holds the kind. An empty row or the unknown kind 99 gives no shape, while a row
// holding only kind 3 builds one. Whatever text the other cells hold, the reader must not fail,
// and the angle and centre of any shape it builds must be finite.
TEST(ObjectRows, DamagedRowsReadWithoutHarm) {
    const struct {
        const char* Name;
        QString Text;
        bool Created;
    } cases[] = {
        {"empty", "", false},
        {"unknown kind", "1,99", false},
        {"kind only", "3,3", true},
        {"garbage numbers", "5,15,x,y,z,,,,,,a,b,c,d,e,f,g,,h,NaN,1,0,z,,q,inf,-inf", true},
        {"bad points", "1,3,,,,,,,,,0,0,10,10" + QString(",").repeated(28) + "1.2.3", true},
        {"huge values", "1,12,,,,,,,,,-2147483648,-2147483648,2147483647,2147483647,99999999999", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRow row;
        // An empty case skips Init entirely, so the row has no cells at all.
        if (!c.Text.isEmpty()) row.Init(c.Text);
        auto s = ReadShapeRow(nullptr, row);
        EXPECT_EQ(s != nullptr, c.Created);
        if (s) {
            EXPECT_TRUE(std::isfinite(s->Angle()));
            EXPECT_TRUE(std::isfinite(s->CenterPoint().x()));
        }
    }
}

TEST(ObjectRows, TableWriterAndReaderKeepRowsAndReplaceObjects) {
    TDataTable dt;
    auto a = NewShape(shRectangle, 1);
    a->SetColor(5);
    auto b = NewShape(shHLRect, 2);
    b->SetFillColor(6);
    // Loops over the unique_ptrs themselves so that each shape can be moved into its row; a and b
    // are empty afterwards.
    for (auto* s : {&a, &b}) {
        auto row = std::make_unique<TRow>();
        row->AddItem((*s)->Id());
        // release() gives up the unique_ptr's hold, so the row passed to the table is not freed
        // here.
        TRow* r = dt.AddItem(row.release(), false);
        SetRowShape(*r, std::move(*s));
    }
    // Fills each row out to its kind's full length from the attached shape: 100 cells for the
    // rectangle, 70 for the highlight.
    ShapesToRows(dt);
    EXPECT_EQ(dt.Items(0)->ItemCount(), 100);
    EXPECT_EQ(dt.Items(1)->ItemCount(), 70);
    EXPECT_EQ(dt.Items(0)->Items(ObjCell::Color)->RawText(), "5");
    // Kept only to show that rebuilding attaches a new object rather than updating this one.
    TImgShape* old1 = RowShape(*dt.Items(1));
    dt.Items(1)->Items(ObjCell::FillColor)->SetText("77");
    // Rebuilding from index 1 reads the edited cell into a new object. Index 2 is past the two
    // rows and throws EListError.
    RowsToShapes(nullptr, dt, 1);
    TImgShape* new1 = RowShape(*dt.Items(1));
    ASSERT_NE(new1, nullptr);
    EXPECT_NE(new1, old1);
    EXPECT_EQ(new1->FillColor(), 77);
    EXPECT_THROW(RowsToShapes(nullptr, dt, 2), EListError);
}

} // namespace
