// Texts and callouts as object rows: row to object to row for every style
// with awkward texts, the same through a saved and reopened project file,
// old project files whose callout points were relative to the box, the
// default row of a new text, text property keys, and undo of text edits.

#include "DocTestSupport.h"

#include "document/AvailableMemory.h"
#include "document/CodePage.h"
#include "document/ObjectRows.h"
#include "document/ProjectFile.h"
#include "document/ShapeProperties.h"
#include "gfx/ImageFiles.h"
#include "objects/ImageText.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Builds text and callout objects with every field set away from its default, writes each to an
// object row with WriteShapeRow and reads it back with ReadShapeRow, checking that the text,
// points, a second row and the painted pixels match. kTexts holds the awkward texts: the table's
// ',' and '|' separators, LF and CRLF line breaks, CJK with a full-width comma, and a null string.
// The same objects are saved into a project and reopened. An old-layout project is assembled by
// hand to check that callout points stored relative to the box come back absolute, and damaged
// rows are read and painted. A TTextDoc fixture drives creation, property keys, undo and property
// paste through the document's own calls.
const QString kTexts[] = {
    QStringLiteral("a,b|c"),
    QStringLiteral("line one\nline two\r\nthree"),
    QStringLiteral("中文，标点|逗号,混合 Latin"),
    QString(),
};

// A text object with every field away from its default.
std::unique_ptr<TImgText> Made(TImageDraw& d, int id, TShapeType type, int style, QRect box, const QString& text) {
    // Fill is on for every callout and for texts with a nonzero style, while the font, alignment,
    // layout and stroke settings follow the style through modulo tests, so different styles
    // exercise different mixes of flags.
    auto t = std::make_unique<TImgText>(&d, id, nullptr, type);
    t->SetShadowMode(-1);
    t->SetReflectMode(-1);
    t->SetGradientMode(-1);
    t->SetOpacity(230);
    t->SetFillColor(0x80FFFF);
    t->SetColor(0x400000);
    t->SetOutWidth(2);
    t->SetIsOutline(true);
    t->SetIsFill(type == shCallout || style > 0);
    t->SetGradientEdgingWidth(15);
    t->SetStyleId(style);
    t->SetSRect(box);
    t->CalcCenterPoint();
    t->InitPoints(false);
    t->CalcPoints(true);
    t->SetCreating(false);
    t->SetFontName(QStringLiteral("DejaVu Sans"));
    t->SetFontSize(13 + style);
    t->SetFontColor(0x1020C0);
    t->SetFontBold(style % 2 == 0);
    t->SetFontItalic(style % 3 == 0);
    t->SetFontUnderline(style == 4);
    t->SetAlignment(style % 3);
    t->SetLayout((style + 1) % 3);
    t->SetDirectionVertical(style % 4 == 1);
    t->SetFontStroke(style == 3);
    t->SetFontStrokeEmpty(style == 5);
    t->SetFontStrokeWidth(style % 3);
    t->SetFontStrokeColor(0x00AA00);
    t->SetText(text);
    t->SetTextGradientMode(style == 2 ? 1 : -1);
    t->SetTextGradientFillMode(style == 2 ? 2 : 0);
    t->SetTextGradientLinearAngle(30);
    // The texture file name also contains ',' and '|', so the row must escape this path cell as
    // well as the text cell.
    t->SetTextGradientTextureFileName(QStringLiteral("/tmp/a,b|c.png"));
    return t;
}

// Compares the sizes first, then each pixel word, and returns false at the first pixel that
// differs.
bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.ScanLine(y)[x] != b.ScanLine(y)[x]) return false;
    return true;
}

// Each call paints onto a fresh white 160 x 120 bitmap, the size of the fixture's source, so two
// shapes are compared without anything drawn before; the changed flag is set on each shape alike
// before it is drawn.
TBitmap32 Painted(TImgShape& s) {
    TBitmap32 b(160, 120, clWhite32);
    s.SetChanged2(true);
    s.Draw(&b);
    return b;
}

} // namespace

// Covers every style of both kinds with every text in kTexts: the object goes to a row, the row
// goes to text and is parsed again by a TDataTable, then it is read into an object and written
// once more, and both the two row texts and the two paintings must agree.
TEST(TextRows, EveryStyleAndTextRoundTripsRowObjectRow) {
    TDocFixture f(BlankSource(160, 120));
    for (TShapeType type : {shText, shCallout}) {
        const int styles = type == shText ? TextFrameStyleCount : CalloutStyleCount;
        for (int style = 0; style < styles; ++style) {
            for (const QString& text : kTexts) {
                SCOPED_TRACE(testing::Message() << int(type) << " style " << style << " text " << text.toStdString());
                auto t = Made(f.Doc, 5, type, style, QRect(30, 25, 90, 60), text);
                TRow row;
                WriteShapeRow(*t, row);
                // A text row has 100 cells whatever the style or text.
                EXPECT_EQ(row.ItemCount(), 100);
                // Through the table's text form, where ',' and '|' separate.
                TDataTable dt;
                // A ',' or '|' left unescaped in the text or the texture path would give extra
                // cells or rows here, and the count and text checks below would fail.
                dt.AddItem(row.ToString());
                ASSERT_EQ(dt.ItemCount(), 1);
                const TRow& back = *dt.Items(0);
                ASSERT_EQ(back.ToString(), row.ToString());
                auto u = ReadShapeRow(&f.Doc, back);
                ASSERT_NE(u, nullptr);
                auto* ut = dynamic_cast<TImgText*>(u.get());
                ASSERT_NE(ut, nullptr);
                EXPECT_EQ(ut->Text(), text);
                EXPECT_EQ(ut->ShapeType(), type);
                EXPECT_EQ(ut->Points(), t->Points());
                TRow row2;
                WriteShapeRow(*u, row2);
                EXPECT_EQ(row2.ToString(), row.ToString());
                EXPECT_TRUE(SamePixels(Painted(*t), Painted(*u)));
            }
        }
    }
}

TEST(TextRows, ChangedStylePointsSurviveTheRow) {
    TDocFixture f(BlankSource(160, 120));
    auto t = Made(f.Doc, 5, shCallout, 1, QRect(30, 25, 90, 60), QStringLiteral("x"));
    // The points string lists all x values and then all y values, so "60.20.40.25.130.25" gives P0
    // (60, 25), P1 (20, 130) and P2 (40, 25); P1 lies outside the 90 x 60 box at (30, 25).
    ASSERT_TRUE(t->SetPoints(QStringLiteral("60.20.40.25.130.25")));
    t->SetPointsZone(8);
    TRow row;
    WriteShapeRow(*t, row);
    // The row keeps the points string exactly as given, and the zone goes in its own cell.
    EXPECT_EQ(RowText(row, ObjCell::TextPoints), QStringLiteral("60.20.40.25.130.25"));
    EXPECT_EQ(RowInt(row, ObjCell::PointsZone), 8);
    auto u = ReadShapeRow(&f.Doc, row);
    auto* ut = static_cast<TImgText*>(u.get());
    EXPECT_EQ(ut->Points()[1], QPoint(20, 130));
    EXPECT_EQ(ut->PointsZone(), 8);
    // A damaged points cell gives the style's own points.
    SetRowText(row, ObjCell::TextPoints, QStringLiteral("1.x.3"));
    auto v = ReadShapeRow(&f.Doc, row);
    // "1.x.3" does not parse, so the object falls back to style 1's own three points and zone 5,
    // and the zone 8 set above is lost.
    EXPECT_EQ(static_cast<TImgText*>(v.get())->Points().size(), 3u);
    EXPECT_EQ(static_cast<TImgText*>(v.get())->PointsZone(), 5);
}

// Saves two texts and four callouts into the project of a PNG picture, then opens the same picture
// path in a new document and expects the same six shapes, the same table text and the same
// composed pixels, with no message.
TEST(TextRows, ProjectFileKeepsTextsAndCallouts) {
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("t.png"));
    WriteImageFile(TBitmap32(160, 120, 0xFF88AACCu), src, ifPng, 0);
    QString rows;
    TBitmap32 composed;
    // The caller owns pic because the source points at pic.Bitmap through B32, so pic has to live
    // as long as the document returned.
    auto open = [&](TNullImageView& view, TDecodedImage& pic) {
        QByteArray bytes;
        pic = DecodeImageFile(src, bytes);
        TImageDrawSource s;
        s.ImageFile = src;
        s.B32 = &pic.Bitmap;
        s.Bpp = -1;
        auto d = std::make_unique<TImageDraw>(&view, s);
        d->InitBitmap();
        return d;
    };
    {
        TNullImageView view(QSize(80, 60));
        TDecodedImage pic;
        auto d = open(view, pic);
        int id = 1;
        // Ids run from 1 to 6 in order: texts of styles 0 and 3, then callouts of styles 1, 5, 9
        // and 11, which take kTexts[1], kTexts[2], kTexts[0] and kTexts[2] through style % 3.
        for (int style : {0, 3}) d->AddShapeRow(Made(*d, id++, shText, style, QRect(5, 5, 70, 40), kTexts[0]));
        for (int style : {1, 5, 9, 11})
            d->AddShapeRow(Made(*d, id++, shCallout, style, QRect(60, 40, 80, 50), kTexts[style % 3]));
        d->Draw();
        d->Save();
        // The table text and the composed bitmap are taken before the first document and its view
        // go out of scope at the end of the block.
        rows = d->DT()->ToString();
        composed = *d->FBitmap;
    }
    TNullImageView view(QSize(80, 60));
    TDecodedImage pic;
    auto r = open(view, pic);
    r->Draw();
    EXPECT_TRUE(r->FMsgString.isEmpty()) << r->FMsgString.toStdString();
    ASSERT_EQ(r->ShapeRowCount(), 6);
    EXPECT_EQ(r->DT()->ToString(), rows);
    // ShapeAt(3) is the style 5 callout, whose text is kTexts[2], the CJK text.
    EXPECT_EQ(static_cast<TImgText*>(r->ShapeAt(3))->Text(), kTexts[2]);
    EXPECT_TRUE(SamePixels(*r->FBitmap, composed));
}

// A project file of the old layout (no header, version 9) holding one
// callout and one text, with cells where those versions kept them.
TEST(TextRows, OldCalloutPointsBecomeAbsolute) {
    TNullImageView view(QSize(8, 8));
    TImageDraw d(&view, BlankSource(200, 150));
    TDataTable dt;
    dt.SetPropCount(DocProp::Count);
    // The file is laid out as the compressed background bitmap, then the encoded table text, then
    // the length of that text in four bytes; SrcBmpLength tells the reader where the bitmap ends.
    const QByteArray b = DeflateMax(LayerToBmpStream(TBitmap32(200, 150, 0xFFFFFFFFu)));
    dt.Props(DocProp::FormatVersion)->SetValue(9);
    dt.Props(DocProp::SrcBmpLength)->SetValue(int(b.size()));
    auto oldRow = [](int id, int kind, int style, const QString& points, const QString& text) {
        QStringList c;
        // Old rows have 60 cells, and every cell not set below stays empty.
        for (int i = 0; i < 60; ++i) c << QString();
        c[0] = QString::number(id);
        c[1] = QString::number(kind);
        // Cells 10 to 13 hold the box's left, top, right and bottom (40, 30, 140, 90), so the box
        // is 100 wide and 60 high.
        c[10] = "40"; c[11] = "30"; c[12] = "140"; c[13] = "90";
        c[14] = "0"; c[15] = "65535"; c[16] = "255"; c[18] = "2"; c[20] = "-1"; c[21] = "-1";
        c[24] = QString::number(style);
        // Text cells 40.. were 25.. then.
        c[25] = "Tahoma"; c[26] = "20"; c[27] = "255"; c[31] = "1"; c[32] = "1";
        c[36] = "5";
        // Points go in cell 38 and the escaped text in cell 39; "old, one" carries a comma that
        // must not split the row.
        c[38] = points;
        c[39] = EscapeTableText(text);
        return c.join(u',');
    };
    // Style 1 relative to the box corner (40, 30): P0 (80, 60), P1 (50, 80), P2 (60, 60).
    dt.AddItem(oldRow(1, shCallout, 1, QStringLiteral("80.50.60.60.80.60"), QStringLiteral("old, one")));
    dt.AddItem(oldRow(2, shCallout, 2, QString(), QStringLiteral("cloud")));
    dt.AddItem(oldRow(3, shText, 0, QString(), QStringLiteral("plain")));
    const QByteArray e = EncodeDocumentText(dt.ToString(), DocumentCodePage());
    QByteArray file = b + e;
    const uint32_t le = uint32_t(e.size());
    // The length is appended low byte first, so an e of 300 bytes would add 0x2C, 0x01, 0x00,
    // 0x00.
    for (int k = 0; k < 4; ++k) file.append(char((le >> (8 * k)) & 0xFF));
    ReadProjectData(d, file, false);
    ASSERT_EQ(d.ShapeRowCount(), 3);
    auto* c = dynamic_cast<TImgText*>(d.ShapeAt(0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Text(), QStringLiteral("old, one"));
    EXPECT_EQ(c->FontSize(), 20);
    EXPECT_EQ(c->PointsZone(), 5);
    // Each old point is moved by the box corner (40, 30): (80, 60) becomes (120, 90), (50, 80)
    // becomes (90, 110) and (60, 60) becomes (100, 90).
    EXPECT_EQ(c->Points()[0], QPoint(120, 90));
    EXPECT_EQ(c->Points()[1], QPoint(90, 110));
    EXPECT_EQ(c->Points()[2], QPoint(100, 90));
    // P1's y rate is its offset from the box top over the box height, 80 / 60.
    EXPECT_FLOAT_EQ(c->PointsRateY()[1], 80.0f / 60.0f);
    // Fixed styles and plain texts are left as they are.
    auto* cloud = dynamic_cast<TImgText*>(d.ShapeAt(1));
    ASSERT_NE(cloud, nullptr);
    // The style 2 callout had no points stored and gets 11, while the plain text gets none.
    EXPECT_EQ(cloud->PointsCount(), 11);
    EXPECT_EQ(dynamic_cast<TImgText*>(d.ShapeAt(2))->PointsCount(), 0);
    // Saved again, the points are stored in today's form.
    d.ShapesToRows();
    // Written out again, the string lists the x values 120, 90, 100 and then the y values 90, 110,
    // 90, with no box offset.
    EXPECT_EQ(RowText(*d.DT()->Items(0), ObjCell::TextPoints), QStringLiteral("120.90.100.90.110.90"));
}

// ---- Creation, keys and undo through the document.

namespace {
// Wires property, undo and action tables into a blank 120 x 90 document and records the first undo
// state, so a shape created afterwards can be undone back to an empty document. The property table
// gets the default rows, so new texts start with the font Tahoma and the text "Text".
struct TTextDoc {
    TTextDoc() : F(BlankSource(120, 90, clWhite)), Doc(F.Doc) {
        // A fixed 8 GiB reading replaces the system's, so the tests do not depend on the machine's
        // free memory; the destructor puts the default provider back.
        SetAvailableMemoryProvider([] { return int64_t{8} << 30; });
        BuildDefaultPropertyRows(Prop, QStringLiteral("Tahoma"), QStringLiteral("Text"));
        Doc.FPropDT = &Prop;
        Doc.FUndoDT = &Undo;
        Doc.FActionDT = &Actions;
        Doc.SaveUndoFirst();
    }
    ~TTextDoc() { SetAvailableMemoryProvider({}); }
    // Creates a shape of the given type by dragging from (10, 10) to (90, 60) and saves an undo
    // state; the result is null if the current shape is not a TImgText.
    TImgText* Create(TShapeType type) {
        EXPECT_TRUE(Doc.CreateShape(type));
        Doc.DrawShape(10, 10, 90, 60);
        Doc.CreateShapeOver(false);
        Doc.SaveUndo();
        return dynamic_cast<TImgText*>(Doc.FCurrentShape);
    }
    TDocFixture F;
    TImageDraw& Doc;
    TDataTable Prop, Undo, Actions;
};
} // namespace

TEST(TextDocument, NewTextsTakeTheirDefaultRow) {
    TTextDoc t;
    TImgText* c = t.Create(shCallout);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Text(), QStringLiteral("Text"));
    EXPECT_EQ(c->FontName(), QStringLiteral("Tahoma"));
    EXPECT_EQ(c->FontSize(), 24);
    EXPECT_EQ(c->FontColor(), 255);
    EXPECT_EQ(c->Alignment(), 1);
    EXPECT_EQ(c->Layout(), 1);
    EXPECT_EQ(c->FontStrokeColor(), 16711680);
    EXPECT_EQ(c->FontStrokeWidth(), 1);
    EXPECT_EQ(c->FillColor(), 8454143);
    // The drag covers both end coordinates, 10 to 90 and 10 to 60, so the box is 81 x 51.
    EXPECT_EQ(c->SRect(), QRect(10, 10, 81, 51));
    // Style 0 (the memo note) has its fold point placed in the box.
    ASSERT_EQ(c->PointsCount(), 1);
    // Round(81 * 0.22) = Round(17.82) = 18 and Round(51 * 0.2) = Round(10.2) = 10, so the fold
    // point is (28, 20).
    EXPECT_EQ(c->Points()[0], QPoint(10 + Round(81 * 0.22), 10 + Round(51 * 0.2)));
    EXPECT_TRUE(c->Selected());
    TImgText* p = t.Create(shText);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->PointsCount(), 0);
    EXPECT_EQ(p->Text(), QStringLiteral("Text"));
}

// Each key is set with SetProperty on the new text, which is still selected, and read back through
// the matching getter.
TEST(TextDocument, KeysReachSelectedTexts) {
    TTextDoc t;
    TImgText* c = t.Create(shText);
    ASSERT_NE(c, nullptr);
    struct TKey { const char* Name; int V; std::function<int()> Get; };
    const TKey keys[] = {
        {"FontSize", 40, [c] { return c->FontSize(); }},
        {"FontColor", 0x123456, [c] { return int(c->FontColor()); }},
        {"Alignment", 2, [c] { return c->Alignment(); }},
        {"Layout", 0, [c] { return c->Layout(); }},
        {"DirectionVertical", 1, [c] { return int(c->DirectionVertical()); }},
        {"FontStrokeColor", 77, [c] { return int(c->FontStrokeColor()); }},
        {"FontStrokeWidth", 4, [c] { return c->FontStrokeWidth(); }},
        {"FontBold", 1, [c] { return int(c->FontBold()); }},
        {"FontItalic", 1, [c] { return int(c->FontItalic()); }},
        {"FontUnderline", 1, [c] { return int(c->FontUnderline()); }},
        {"TextGradientMode", 3, [c] { return c->TextGradientMode(); }},
    };
    for (const TKey& k : keys) {
        t.Doc.SetProperty(QString::fromLatin1(k.Name), k.V, false);
        EXPECT_EQ(k.Get(), k.V) << k.Name;
    }
    // Stroke and hollow stroke exclude each other.
    t.Doc.SetProperty(QStringLiteral("FontStrokeEmpty"), 1, false);
    EXPECT_TRUE(c->FontStrokeEmpty());
    t.Doc.SetProperty(QStringLiteral("FontStroke"), 1, false);
    EXPECT_TRUE(c->FontStroke());
    EXPECT_FALSE(c->FontStrokeEmpty());
    t.Doc.SetProperty(QStringLiteral("FontStrokeEmpty"), 1, false);
    EXPECT_FALSE(c->FontStroke());
    t.Doc.SetPropertyStr(QStringLiteral("FontName"), QStringLiteral("微软雅黑"), false);
    EXPECT_EQ(c->FontName(), QStringLiteral("微软雅黑"));
    // A new balloon style brings that style's points.
    TImgText* b = t.Create(shCallout);
    // Changing a selected callout to style 9 replaces its points with that style's three, in zone
    // 6.
    t.Doc.SetProperty(QStringLiteral("StyleId"), 9, false);
    EXPECT_EQ(b->PointsCount(), 3);
    EXPECT_EQ(b->PointsZone(), 6);
}

TEST(TextDocument, UndoAndRedoOfTextEdits) {
    TTextDoc t;
    // The default row for callouts gets an empty text, so the new callout starts with no text.
    t.Prop.Items(shCallout)->Items(ObjCell::Text)->SetText(QString());
    TImgText* c = t.Create(shCallout);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->Text().isEmpty());
    const QString typed = QStringLiteral("你好, a|b\nnext");
    // The typed text holds CJK, a comma, '|' and a line break, all of which the undo state must
    // keep through its row form.
    t.Doc.SetPropertyStr(QStringLiteral("Text"), typed, true);
    t.Doc.SaveUndo();
    EXPECT_EQ(c->Text(), typed);
    t.Doc.Undo();
    // The shape is looked up again after each step rather than read through c.
    auto* u = dynamic_cast<TImgText*>(t.Doc.ShapeAt(0));
    ASSERT_NE(u, nullptr);
    EXPECT_TRUE(u->Text().isEmpty());
    t.Doc.Redo();
    u = dynamic_cast<TImgText*>(t.Doc.ShapeAt(0));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->Text(), typed);
    // Undoing the creation removes the balloon.
    t.Doc.Undo();
    t.Doc.Undo();
    EXPECT_EQ(t.Doc.ShapeRowCount(), 0);
}

// Each entry puts one out-of-range or malformed value into a copy of a good style 1 callout row.
// Reading must still give an object whose zone lies in 0 to 8 and which can draw, show its control
// points and answer a hit test far outside.
TEST(TextRows, DamagedRowsReadAndPaintSafely) {
    TDocFixture f(BlankSource(160, 120));
    auto base = Made(f.Doc, 5, shCallout, 1, QRect(30, 25, 90, 60), QStringLiteral("x"));
    TRow good;
    WriteShapeRow(*base, good);
    struct TDamage { int Cell; const char* Text; };
    const TDamage damages[] = {
        {ObjCell::StyleId, "99"},          {ObjCell::StyleId, "-3"},
        {ObjCell::FontSize, "0"},          {ObjCell::FontSize, "-40"},
        {ObjCell::FontSize, "2147483647"}, {ObjCell::PointsZone, "42"},
        {ObjCell::PointsZone, "-1"},       {ObjCell::TextPoints, "1.2.3.4.5.6.7.8.9.10"},
        {ObjCell::TextPoints, ".."},       {ObjCell::Alignment, "7"},
        {ObjCell::Layout, "-9"},           {ObjCell::FontStrokeWidth, "-5"},
        {ObjCell::TextGradientMode, "4"},  {ObjCell::TextGradientFillMode, "77"},
        {ObjCell::Right, "30"},            {ObjCell::FontName, ""},
    };
    for (const TDamage& d : damages) {
        SCOPED_TRACE(testing::Message() << d.Cell << " = " << d.Text);
        TRow row;
        row.CopyFrom(good);
        SetRowText(row, d.Cell, QString::fromLatin1(d.Text));
        auto s = ReadShapeRow(&f.Doc, row);
        ASSERT_NE(s, nullptr);
        auto* t = static_cast<TImgText*>(s.get());
        EXPECT_GE(t->PointsZone(), 0);
        EXPECT_LE(t->PointsZone(), 8);
        TBitmap32 b(160, 120, clWhite32);
        t->Draw(&b);
        t->Select();
        t->CalcControlPoints();
        t->DrawControlPoint(&b);
        EXPECT_FALSE(t->PtInShape(-1000, -1000));
    }
    // A short row (70 cells) has no text cells beyond it: it still reads.
    TRow shortRow;
    // Only the first 40 cells are copied, so every cell from the text block on is absent and the
    // text reads empty.
    for (int i = 0; i < 40; ++i) shortRow.AddItem(good.Items(i)->RawText());
    auto s = ReadShapeRow(&f.Doc, shortRow);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(static_cast<TImgText*>(s.get())->Text().isEmpty());
}

// CopyProperty takes the settings of a, the current shape after its creation. Pasting them onto b,
// selected alone by id, brings the font size, bold, stroke colour and text gradient, but b keeps
// its own text.
TEST(TextDocument, PastedPropertiesCarryTheFontButNotTheText) {
    TTextDoc t;
    TImgText* a = t.Create(shText);
    ASSERT_NE(a, nullptr);
    a->SetFontSize(51);
    a->SetFontBold(true);
    a->SetFontStrokeColor(0x00AB00);
    a->SetTextGradientMode(2);
    a->SetText(QStringLiteral("source"));
    t.Doc.CopyProperty();
    TImgText* b = t.Create(shText);
    ASSERT_NE(b, nullptr);
    b->SetText(QStringLiteral("target"));
    t.Doc.ClickShape(selOne, b->Id());
    ASSERT_TRUE(t.Doc.PastePropEnabled());
    t.Doc.PasteProperty(0);
    EXPECT_EQ(b->FontSize(), 51);
    EXPECT_TRUE(b->FontBold());
    EXPECT_EQ(b->FontStrokeColor(), 0x00AB00);
    EXPECT_EQ(b->TextGradientMode(), 2);
    EXPECT_EQ(b->Text(), QStringLiteral("target"));
}
