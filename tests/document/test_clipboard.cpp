// Copy, cut and paste of objects and pixels through the application's copy
// stores and a fake system clipboard: group placement, the 20-pixel pull
// back, the picture row, the order of pixel sources, the object data that
// carries objects to another window, and the refusal of bad clipboard data.

#include "FakeClipboard.h"
#include "pointer_script.h"

#include "base/Errors.h"
#include "document/ProjectFile.h"
#include "gfx/ImageFiles.h"
#include "objects/ImageSmall.h"
#include "objects/ObjectCells.h"
#include "tables/RowCells.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <zlib.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

struct ClipFixture : ::testing::Test {
    // Members are constructed in declaration order, not initializer order: D binds to F.Doc and P
    // is built from F, so both must stay declared after F. Each test gets a fresh 200 x 150 blank
    // picture shown in a 220 x 170 view, plus its own fake clipboard.
    ClipFixture() : F(BlankSource(200, 150), QSize(220, 170)), D(F.Doc), P(F) {}

    // Pasted objects are appended at the end of the document, so At(Rows() - 1) is always the
    // newest one in these tests.
    TImgShape* At(int Index) const { return D.ShapeAt(Index); }
    int Rows() const { return D.DT()->ItemCount(); }
    // A picture object of W x H filled with C at (X, Y), selected alone.
    int AddPicture(int X, int Y, const TBitmap32& Pixels) {
        // The selection is cleared first so that the pasted picture ends up as the only selected
        // object. The last two flags are false, so the picture's top-left corner lands on (X, Y)
        // and the pixels come from the given bitmap.
        D.SelectShape(selNone, -1);
        EXPECT_TRUE(Paste(D, X, Y, &Pixels, false, false));
        return At(Rows() - 1)->Id();
    }
    // qobject_cast yields null when the clipboard is empty or holds foreign data set through
    // SetForeign, so a non-null result means this editor wrote the current content.
    const TEditorMimeData* Own() const { return qobject_cast<const TEditorMimeData*>(Clip.MimeData()); }

    TFakeClipboard Clip;
    TDocFixture F;
    TImageDraw& D;
    TPointerScript P;
};

// A picture with a transparent left half and an opaque right half.
TBitmap32 HalfTransparent(int W, int H) {
    // Every pixel starts fully transparent, then columns W / 2 to W - 1 are made opaque. For W =
    // 10 that is columns 5 to 9, so (1, 1) stays transparent and (8, 1) is opaque.
    TBitmap32 b(W, H, 0x00000000u);
    for (int y = 0; y < H; ++y)
        for (int x = W / 2; x < W; ++x) b.SetPixel(x, y, 0xFF2040C0u);
    return b;
}

// ---------------------------------------------------------------- objects

TEST_F(ClipFixture, TwoObjectsPastedKeepTheirDistance) {
    const int a = P.Create(shRectangle, QPoint(30, 20), QPoint(59, 39));
    const int b = P.Create(shEllipse, QPoint(70, 50), QPoint(89, 79));
    const QRect ra = D.ShapeList().ShapeById(a)->SRect(), rb = D.ShapeList().ShapeById(b)->SRect();
    D.SelectShape(selAll, -1);
    CopyShape(D);
    // Both selected objects go into the shape store as separate rows, in document order.
    ASSERT_EQ(ShapeClipboard().ItemCount(), 2);
    D.SelectShape(selNone, -1);

    ASSERT_TRUE(Paste(D, 100, 100, nullptr, false, false));
    // The two pasted rows follow the two originals, so indices 2 and 3 hold the copies in the
    // order they were copied.
    ASSERT_EQ(Rows(), 4);
    const QRect pa = At(2)->SRect(), pb = At(3)->SRect();
    EXPECT_EQ(pa.topLeft(), QPoint(100, 100));
    // The group's top-left goes to the paste point and each object keeps its offset. The ellipse
    // started (40, 30) after the rectangle, so it lands at (140, 130).
    EXPECT_EQ(pb.topLeft() - pa.topLeft(), rb.topLeft() - ra.topLeft());
    EXPECT_EQ(pa.size(), ra.size());
    EXPECT_EQ(pb.size(), rb.size());
    EXPECT_EQ(At(2)->ShapeType(), shRectangle);
    EXPECT_EQ(At(3)->ShapeType(), shEllipse);
    // New ids; the pasted objects are the selection.
    EXPECT_NE(At(2)->Id(), a);
    EXPECT_NE(At(3)->Id(), b);
    EXPECT_NE(At(2)->Id(), At(3)->Id());
    EXPECT_TRUE(At(2)->Selected());
    EXPECT_TRUE(At(3)->Selected());
    EXPECT_FALSE(At(0)->Selected());
    EXPECT_EQ(D.ObjectSelectedCount(), 2);
    // A paste marks the document as changed.
    EXPECT_TRUE(D.Changed());
}

TEST_F(ClipFixture, PastedObjectsBeyondThePicturePullBackInside) {
    P.Create(shRectangle, QPoint(10, 10), QPoint(29, 29));
    P.Create(shRectangle, QPoint(60, 30), QPoint(79, 49));
    D.SelectShape(selAll, -1);
    CopyShape(D);
    // At is the paste point; First and Second are the expected top-left corners of the two copied
    // objects. Those objects start at (10, 10) and (60, 30), which is an offset of (50, 20).
    struct Case {
        QPoint At;
        QPoint First, Second;
    };
    // The picture is 200 x 150: an object starting beyond an edge starts 20
    // pixels inside it; one that starts inside or on the edge stays where the
    // group puts it.
    const Case cases[] = {
        {QPoint(150, 100), QPoint(150, 100), QPoint(200, 120)},
        {QPoint(300, 10), QPoint(180, 10), QPoint(180, 30)},
        {QPoint(10, 400), QPoint(10, 130), QPoint(60, 130)},
        {QPoint(190, 140), QPoint(190, 140), QPoint(180, 130)},
        {QPoint(200, 150), QPoint(200, 150), QPoint(180, 130)},
    };
    // Each object and each axis is pulled back on its own. In the (300, 10) case the second object
    // would start at (350, 30): x passes 200 and becomes 180 while y = 30 stays. The group's
    // offset is therefore lost once an object is pulled back. In the (10, 400) case both y values
    // pass 150 and become 130.
    for (const Case& c : cases) {
        const int before = Rows();
        ASSERT_TRUE(Paste(D, c.At.x(), c.At.y(), nullptr, false, false));
        // Every paste appends exactly two rows, so before and before + 1 are this paste's objects
        // even though earlier pastes stay in the document.
        ASSERT_EQ(Rows(), before + 2);
        EXPECT_EQ(At(before)->SRect().topLeft(), c.First) << c.At.x() << "," << c.At.y();
        EXPECT_EQ(At(before + 1)->SRect().topLeft(), c.Second) << c.At.x() << "," << c.At.y();
    }
}

TEST_F(ClipFixture, CutRemovesTheObjectsAndPastesThemBack) {
    const int a = P.Create(shRectangle, QPoint(10, 10), QPoint(29, 29));
    const int keep = P.Create(shEllipse, QPoint(60, 60), QPoint(79, 79));
    D.SelectShape(selNone, -1);
    // Only the rectangle is selected, so the cut takes it alone and the ellipse remains as row 0.
    D.ClickShape(selOne, a);
    CutShape(D);
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(At(0)->Id(), keep);
    ASSERT_TRUE(Paste(D, 40, 50, nullptr, false, false));
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(At(1)->ShapeType(), shRectangle);
    // A single pasted object starts exactly at the paste point.
    EXPECT_EQ(At(1)->SRect().topLeft(), QPoint(40, 50));
}

TEST_F(ClipFixture, FixedObjectsArePastedUnselected) {
    const int a = P.Create(shRectangle, QPoint(10, 10), QPoint(29, 29));
    D.ShapeList().ShapeById(a)->SetFixed(true);
    D.ClickShape(selOne, a);
    // ShapesToRows writes the objects' current state into the rows, so the row copied next carries
    // the fixed flag.
    D.ShapesToRows();
    // A fixed object is not selectable by a click; its row is copied as is.
    ShapeClipboard().Clear();
    // The row goes straight into the shape store instead of through CopyShape. release() hands
    // over the raw pointer, so the unique_ptr no longer deletes the row.
    auto row = std::make_unique<TRow>();
    row->CopyFrom(*D.DT()->Items(0));
    ShapeClipboard().AddItem(row.release(), false);
    D.SelectShape(selNone, -1);
    ASSERT_TRUE(Paste(D, 50, 50, nullptr, false, false));
    ASSERT_EQ(Rows(), 2);
    // The copy keeps the fixed flag, but unlike ordinary pasted objects it is not selected.
    EXPECT_TRUE(At(1)->Fixed());
    EXPECT_FALSE(At(1)->Selected());
}

TEST_F(ClipFixture, PictureObjectCopiesOwnTheirPixels) {
    TBitmap32 px = HalfTransparent(6, 4);
    AddPicture(20, 30, px);
    D.SelectShape(selAll, -1);
    CopyShape(D);
    ASSERT_EQ(ShapeClipboard().ItemCount(), 1);
    // ClipboardRowPixels gives the bitmap held with the stored row; it must equal the source pixel
    // for pixel.
    const TBitmap32* stored = ClipboardRowPixels(*ShapeClipboard().Items(0));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(*stored, px);
    // Changing the object afterwards leaves the copy alone.
    D.FCurrentShape = At(0);
    FlipShape(D, 0);
    // The flip moves the opaque half of the object, so the stored bitmap staying equal to px shows
    // that the copy does not follow later edits.
    EXPECT_EQ(*stored, px);
    // The copy is pasted with the copied pixels.
    D.SelectShape(selNone, -1);
    ASSERT_TRUE(Paste(D, 100, 100, nullptr, false, false));
    auto* pasted = dynamic_cast<TImgSmall*>(At(1));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->SrcBmp(), px);
    // The pasted picture starts at the paste point and keeps the copied 6 x 4 size.
    EXPECT_EQ(pasted->SRect(), QRect(100, 100, 6, 4));
}

// ---------------------------------------------------------------- pixels

TEST_F(ClipFixture, CenteredPictureIsPlacedAroundThePoint) {
    TBitmap32 b(20, 10, 0xFF00FF00u);
    ASSERT_TRUE(Paste(D, 50, 50, &b, false, true));
    ASSERT_EQ(Rows(), 1);
    // Centring subtracts half the size from the point: 20 x 10 at (50, 50) gives a top-left of
    // (40, 45) and an inclusive bottom-right of (59, 54).
    EXPECT_EQ(At(0)->SRect(), QRect(QPoint(40, 45), QPoint(59, 54)));
    TBitmap32 odd(5, 3, 0xFF00FF00u);
    ASSERT_TRUE(Paste(D, 50, 50, &odd, false, true));
    // Odd sizes halve with integer division: 5 / 2 = 2 and 3 / 2 = 1, so 5 x 3 at (50, 50) starts
    // at (48, 49).
    EXPECT_EQ(At(1)->SRect().topLeft(), QPoint(48, 49));
}

TEST_F(ClipFixture, PastedPictureRowHasThePictureDefaults) {
    TBitmap32 b(8, 6, 0xFF102030u);
    ASSERT_TRUE(Paste(D, 12, 14, &b, false, false));
    // Without ShapesToRows the row cells would not reflect the newly pasted object.
    D.ShapesToRows();
    const TRow& r = *D.DT()->Items(0);
    EXPECT_EQ(RowInt(r, ObjCell::ShapeType), shSmall);
    EXPECT_EQ(RowInt(r, ObjCell::Left), 12);
    EXPECT_EQ(RowInt(r, ObjCell::Top), 14);
    // Right and Bottom hold 12 + 8 and 14 + 6, one past the last pixel column and row. That
    // differs from QRect's inclusive right() and bottom().
    EXPECT_EQ(RowInt(r, ObjCell::Right), 20);
    EXPECT_EQ(RowInt(r, ObjCell::Bottom), 20);
    EXPECT_EQ(RowInt(r, ObjCell::Opacity), 255);
    EXPECT_EQ(RowInt(r, ObjCell::Angle), 0);
    EXPECT_EQ(RowInt(r, ObjCell::ShadowMode), -1);
    EXPECT_EQ(RowInt(r, ObjCell::ReflectMode), -1);
    EXPECT_EQ(RowInt(r, ObjCell::GradientMode), -1);
    EXPECT_EQ(RowInt(r, ObjCell::ShadowAngle), 45);
    EXPECT_EQ(RowInt(r, ObjCell::ShadowOpacity), 175);
    EXPECT_EQ(RowInt(r, ObjCell::ReflectOpacity), 175);
    EXPECT_EQ(RowInt(r, ObjCell::ReflectHeight), 66);
    EXPECT_EQ(RowText(r, ObjCell::GradientColor), QStringLiteral("26367/65535/26367"));
    EXPECT_EQ(RowInt(r, ObjCell::GradientLinearAngle), 45);
    EXPECT_TRUE(At(0)->Selected());
}

TEST_F(ClipFixture, CopiedPixelsKeepTransparencyAndGoOutFlattened) {
    // A canvas colour that is neither white nor transparent makes the flattened pixels easy to
    // tell apart.
    D.FCanvasColor = 0xFFFFEE00u;
    const TBitmap32 src = HalfTransparent(10, 6);
    // One call fills two places: the in-app copied bitmap keeps the alpha exactly, and the system
    // clipboard gets this editor's own data.
    CopyPixels(D, src);
    ASSERT_NE(CopiedBitmap(), nullptr);
    EXPECT_EQ(*CopiedBitmap(), src);
    ASSERT_NE(Own(), nullptr);
    // The system clipboard holds the pixels on the canvas colour, as PNG.
    const QImage png = QImage::fromData(Clip.MimeData()->data(QStringLiteral("image/png")), "PNG");
    ASSERT_EQ(png.size(), QSize(10, 6));
    // (1, 1) lies in the transparent left half and comes out as the canvas colour; (8, 1) lies in
    // the opaque columns 5 to 9 and keeps its colour.
    EXPECT_EQ(png.pixel(1, 1), 0xFFFFEE00u);
    EXPECT_EQ(png.pixel(8, 1), 0xFF2040C0u);

    // Paste: a picture object with the kept transparency.
    ASSERT_TRUE(Paste(D, 5, 5, nullptr, false, false));
    // With the fifth flag false, the in-app bitmap is used and the transparency survives.
    auto* s = dynamic_cast<TImgSmall*>(At(0));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->SrcBmp(), src);
    // From the clipboard instead: the flattened pixels.
    ASSERT_TRUE(Paste(D, 5, 5, nullptr, true, false));
    // With the fifth flag true, the pixels come back from the system clipboard, so the left half
    // now holds the canvas colour.
    auto* f = dynamic_cast<TImgSmall*>(At(1));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->SrcBmp().Pixel(1, 1), 0xFFFFEE00u);
}

TEST_F(ClipFixture, LastCopyDecidesWhatIsPasted) {
    P.Create(shRectangle, QPoint(10, 10), QPoint(29, 29));
    D.SelectShape(selAll, -1);
    CopyShape(D);
    // Pixels copied after objects: the pixels are pasted.
    CopyPixels(D, TBitmap32(7, 5, 0xFF00FF00u));
    // Copying pixels empties the shape store, so only the newer copy has content.
    EXPECT_EQ(ShapeClipboard().ItemCount(), 0);
    D.SelectShape(selNone, -1);
    ASSERT_TRUE(Paste(D, 60, 60, nullptr, false, false));
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(At(1)->ShapeType(), shSmall);
    EXPECT_EQ(At(1)->SRect().size(), QSize(7, 5));
    // Objects copied after pixels: the copied pixels are gone.
    D.SelectShape(selNone, -1);
    D.ClickShape(selOne, At(0)->Id());
    CopyShape(D);
    // Copying objects drops the copied bitmap in turn.
    EXPECT_EQ(CopiedBitmap(), nullptr);
    D.SelectShape(selNone, -1);
    ASSERT_TRUE(Paste(D, 60, 60, nullptr, false, false));
    EXPECT_EQ(At(2)->ShapeType(), shRectangle);
}

TEST_F(ClipFixture, CopyImageKeepsTheComposedPictureWithoutTouchingTheClipboard) {
    P.Create(shRectangle, QPoint(10, 10), QPoint(29, 29), clBlue);
    D.Draw();
    CopyImage(D);
    ASSERT_NE(CopiedBitmap(), nullptr);
    EXPECT_EQ(CopiedBitmap()->Width(), 200);
    // (15, 15) lies inside the rectangle spanning 10 to 29, so blue there shows the objects are
    // composed in. The width is the 200-pixel picture, not the 220-pixel view.
    EXPECT_EQ(CopiedBitmap()->Pixel(15, 15), kBlue32);
    // Sets counts writes to the fake clipboard; CopyImage must make none.
    EXPECT_EQ(Clip.Sets, 0);
}

TEST_F(ClipFixture, CopyImageToClipboardWithAndWithoutObjects) {
    P.Create(shRectangle, QPoint(10, 10), QPoint(29, 29), clBlue);
    D.Draw();
    for (bool merged : {true, false}) {
        CopyImageToClipboard(D, merged);
        ASSERT_NE(Own(), nullptr);
        const TBitmap32& pic = *Own()->Picture();
        EXPECT_EQ(pic.Width(), 200);
        EXPECT_EQ(pic.Height(), 150);
        // Merged copies include the objects; unmerged ones show the white source at (15, 15).
        // (100, 100) lies outside the rectangle and is white either way.
        EXPECT_EQ(pic.Pixel(15, 15), merged ? kBlue32 : kWhite32) << merged;
        EXPECT_EQ(pic.Pixel(100, 100), kWhite32);
    }
}

TEST_F(ClipFixture, PictureObjectOnTheClipboardIsItsPixelsOnWhite) {
    AddPicture(20, 30, HalfTransparent(6, 4));
    D.FCurrentShape = At(0);
    CopySmallToClipboard(D);
    ASSERT_NE(Own(), nullptr);
    const TBitmap32& pic = *Own()->Picture();
    ASSERT_EQ(pic.Width(), 6);
    ASSERT_EQ(pic.Height(), 4);
    // The transparent left half is composed on white here, not on the canvas colour that
    // CopyPixels uses. The opaque corner (5, 3) keeps its colour.
    EXPECT_EQ(pic.Pixel(0, 0), kWhite32);
    EXPECT_EQ(pic.Pixel(5, 3), 0xFF2040C0u);
}

TEST_F(ClipFixture, CopyTextPutsText) {
    CopyText(QStringLiteral("a,b|c"));
    ASSERT_NE(Clip.MimeData(), nullptr);
    // The text goes out unchanged, commas and bars included.
    EXPECT_EQ(Clip.MimeData()->text(), QStringLiteral("a,b|c"));
}

TEST_F(ClipFixture, PictureObjectIsReplacedAndFlipped) {
    TBitmap32 px(3, 2, 0xFF000000u);
    px.SetPixel(0, 0, 0xFFFF0000u);
    AddPicture(20, 30, px);
    auto* s = dynamic_cast<TImgSmall*>(At(0));
    ASSERT_NE(s, nullptr);
    D.FCurrentShape = s;
    // The flag is reset so that the check after each step sees that step's own effect.
    s->SetDataChanged(false);
    FlipShape(D, 0);
    // Mode 0 mirrors left to right: the red pixel moves from (0, 0) to (2, 0) in the 3-pixel-wide
    // picture.
    EXPECT_EQ(s->SrcBmp().Pixel(2, 0), 0xFFFF0000u);
    EXPECT_TRUE(s->DataChanged());
    FlipShape(D, 1);
    // Mode 1 then mirrors top to bottom, moving it from (2, 0) to (2, 1).
    EXPECT_EQ(s->SrcBmp().Pixel(2, 1), 0xFFFF0000u);

    s->SetDataChanged(false);
    SmallReplaceBy(D, TBitmap32(9, 7, 0xFF00FF00u));
    // Replacing keeps the top-left corner (20, 30) and takes the new 9 x 7 size.
    EXPECT_EQ(s->SRect(), QRect(20, 30, 9, 7));
    EXPECT_EQ(s->SrcBmp().Pixel(4, 4), 0xFF00FF00u);
    EXPECT_TRUE(s->DataChanged());
}

// ---------------------------------------------------------------- the system clipboard

TEST_F(ClipFixture, PngIsEncodedOnlyWhenAskedAndOnce) {
    CopyPixels(D, TBitmap32(300, 200, 0xFF336699u));
    ASSERT_NE(Own(), nullptr);
    // Copying encodes nothing, and hasFormat reports PNG without encoding either.
    EXPECT_EQ(Own()->PngEncodings(), 0);
    EXPECT_TRUE(Own()->hasFormat(QStringLiteral("image/png")));
    const QByteArray a = Clip.MimeData()->data(QStringLiteral("image/png"));
    const QByteArray b = Clip.MimeData()->data(QStringLiteral("image/png"));
    // The first data() call encodes and the second reuses the result: one encoding and identical
    // bytes.
    EXPECT_EQ(Own()->PngEncodings(), 1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(QImage::fromData(a, "PNG").size(), QSize(300, 200));
    // Other programs may take Qt's image instead.
    EXPECT_TRUE(Clip.MimeData()->hasImage());
    // Alongside the PNG bytes, the same pixels are offered as a QImage through imageData.
    EXPECT_EQ(qvariant_cast<QImage>(Clip.MimeData()->imageData()).pixel(3, 3), 0xFF336699u);
}

TEST_F(ClipFixture, PasteEnabledFollowsTheStoresAndTheClipboard) {
    EXPECT_FALSE(PasteEnabled(D));
    auto text = std::make_unique<QMimeData>();
    text->setText(QStringLiteral("words"));
    Clip.SetForeign(std::move(text));
    // Plain text alone does not enable pasting.
    EXPECT_FALSE(PasteEnabled(D));
    auto png = std::make_unique<QMimeData>();
    png->setData(QStringLiteral("image/png"), EncodeImage(TBitmap32(2, 2, 0xFF000000u), ifPng, 1));
    Clip.SetForeign(std::move(png));
    EXPECT_TRUE(PasteEnabled(D));
    // The system clipboard is emptied so that the next true can come only from the in-app bitmap.
    Clip.Clear();
    CopyImage(D);
    EXPECT_TRUE(PasteEnabled(D));
    // The in-app stores are emptied so that the last true depends on the shape store alone once
    // CopyShape's clipboard content is cleared as well.
    ClearClipboardStores();
    P.Create(shRectangle, QPoint(10, 10), QPoint(29, 29));
    D.SelectShape(selAll, -1);
    CopyShape(D);
    Clip.Clear();
    EXPECT_TRUE(PasteEnabled(D));
}

TEST_F(ClipFixture, PictureOfAnotherProgramIsPastedInEachImageType) {
    TBitmap32 src(5, 4, 0xFF804020u);
    src.SetPixel(1, 2, 0xFF00FF00u);
    struct Case {
        const char* Type;
        QByteArray Bytes;
        bool Exact;
    };
    // JPEG is lossy, so for it only a near match within 24 is checked instead of exact pixels.
    const Case cases[] = {
        {"image/png", EncodeImage(src, ifPng, 1), true},
        {"image/bmp", EncodeImage(src, ifBmp, 24), true},
        {"image/jpeg", EncodeImage(src, ifJpg, 100), false},
    };
    for (const Case& c : cases) {
        // Objects copied earlier in this window: the newer picture wins.
        ClearClipboardStores();
        auto row = std::make_unique<TRow>();
        row->Init(QStringLiteral("0,%1,,,,,,,,,1,1,5,5").arg(int(shRectangle)));
        ShapeClipboard().AddItem(row.release(), false);
        auto m = std::make_unique<QMimeData>();
        m->setData(QLatin1String(c.Type), c.Bytes);
        Clip.SetForeign(std::move(m));
        const int before = Rows();
        ASSERT_TRUE(Paste(D, 10, 10, nullptr, false, false)) << c.Type << D.FMsgString.toStdString();
        // At(before) is the object this paste added.
        auto* s = dynamic_cast<TImgSmall*>(At(before));
        ASSERT_NE(s, nullptr) << c.Type;
        ASSERT_EQ(s->SrcBmp().Width(), 5);
        ASSERT_EQ(s->SrcBmp().Height(), 4);
        if (c.Exact) EXPECT_EQ(s->SrcBmp().Pixel(1, 2), 0xFF00FF00u) << c.Type;
        else EXPECT_TRUE(Near32(s->SrcBmp().Pixel(0, 0), 0xFF804020u, 24)) << c.Type;
    }
}

TEST_F(ClipFixture, CopiedPictureFileIsPastedAndOtherFilesAreRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pic = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(WriteImageFile(TBitmap32(6, 3, 0xFF112233u), pic, ifPng, 1));
    auto m = std::make_unique<QMimeData>();
    m->setUrls({QUrl::fromLocalFile(pic)});
    Clip.SetForeign(std::move(m));
    // A file URL to a picture counts as pasteable content.
    EXPECT_TRUE(PasteEnabled(D));
    ASSERT_TRUE(Paste(D, 10, 10, nullptr, false, false)) << D.FMsgString.toStdString();
    EXPECT_EQ(At(0)->SRect().size(), QSize(6, 3));

    // A text file and a .png file holding text are both refused, so the file name alone does not
    // make a file a picture.
    for (const char* name : {"notes.txt", "fake.png"}) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no picture");
        f.close();
        auto n = std::make_unique<QMimeData>();
        n->setUrls({QUrl::fromLocalFile(path)});
        Clip.SetForeign(std::move(n));
        const int before = Rows();
        EXPECT_FALSE(Paste(D, 10, 10, nullptr, true, false)) << name;
        // A refused paste adds no rows.
        EXPECT_EQ(Rows(), before);
        EXPECT_TRUE(D.FMsgString.contains(QStringLiteral("not a picture"))) << D.FMsgString.toStdString();
    }
}

// A PNG of the given size: header and one compressed row of zeros only (the
// size checks must refuse it from the header alone).
QByteArray PngHeaderOnly(uint32_t W, uint32_t H) {
    // Every PNG starts with the standard eight-byte signature.
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    // PNG stores 32-bit values most significant byte first.
    auto be = [](QByteArray& o, uint32_t v) {
        o.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    };
    // Each chunk is the data length, the 4-byte type, the data, then a CRC-32 computed over the
    // type and data but not the length.
    auto chunk = [&](const char* type, const QByteArray& data) {
        be(out, uint32_t(data.size()));
        QByteArray td(type, 4);
        td += data;
        out += td;
        be(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(td.constData()), uInt(td.size()))));
    };
    QByteArray ihdr;
    be(ihdr, W);
    be(ihdr, H);
    // IHDR fields after width and height: bit depth 8, colour type 6 (RGBA), and zero compression,
    // filter and interlace methods.
    ihdr.append(char(8)).append(char(6)).append(char(0)).append(char(0)).append(char(0));
    chunk("IHDR", ihdr);
    chunk("IDAT", QByteArray("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9));
    chunk("IEND", QByteArray());
    return out;
}

TEST_F(ClipFixture, BadClipboardPicturesAreRefusedWithAMessage) {
    QByteArray zeroBmp = EncodeImage(TBitmap32(1, 1, 0xFF000000u), ifBmp, 24);
    // Width field of the info header (offset 18) set to 0.
    for (int i = 18; i < 22; ++i) zeroBmp[i] = 0;
    struct Case {
        const char* Name;
        const char* Type;
        QByteArray Bytes;
        const char* Says;
    };
    const Case cases[] = {
        {"garbage", "image/png", QByteArray("not a picture at all"), "readable picture"},
        {"over the limit", "image/png", PngHeaderOnly(6000, 6000), "too large"},
        {"over the side limit", "image/png", PngHeaderOnly(100000, 1), ""},
        {"zero width", "image/bmp", zeroBmp, ""},
    };
    for (const Case& c : cases) {
        auto m = std::make_unique<QMimeData>();
        m->setData(QLatin1String(c.Type), c.Bytes);
        Clip.SetForeign(std::move(m));
        EXPECT_FALSE(Paste(D, 10, 10, nullptr, true, false)) << c.Name;
        // No case may add a row, so the count stays 0 across the whole loop.
        EXPECT_EQ(Rows(), 0) << c.Name;
        EXPECT_FALSE(D.FMsgString.isEmpty()) << c.Name;
        EXPECT_TRUE(D.FMsgString.contains(QLatin1String(c.Says))) << c.Name << ": " << D.FMsgString.toStdString();
    }
    // An empty Qt image.
    auto m = std::make_unique<QMimeData>();
    // A zero-size QImage must be refused with a message that mentions empty content.
    m->setImageData(QImage(0, 0, QImage::Format_ARGB32));
    Clip.SetForeign(std::move(m));
    EXPECT_FALSE(Paste(D, 10, 10, nullptr, true, false));
    EXPECT_TRUE(D.FMsgString.contains(QStringLiteral("empty"))) << D.FMsgString.toStdString();
    // Nothing at all.
    Clip.Clear();
    // Neither the clipboard nor the stores hold anything in this test, so the paste fails with a
    // message.
    EXPECT_FALSE(Paste(D, 10, 10, nullptr, true, false));
    EXPECT_EQ(Rows(), 0);
    EXPECT_FALSE(D.FMsgString.isEmpty());
}

// ---------------------------------------------------------------- between windows

TEST_F(ClipFixture, ObjectsTravelToAnotherDocumentThroughTheirClipboardType) {
    P.Create(shRectangle, QPoint(30, 40), QPoint(69, 59), clBlue);
    const TBitmap32 px = HalfTransparent(12, 8);
    AddPicture(80, 90, px);
    D.SelectShape(selAll, -1);
    CopyShape(D);
    ASSERT_NE(Own(), nullptr);
    // The editor's own data marks that it carries objects, not just pixels.
    EXPECT_TRUE(Own()->HasObjects());
    // Other programs get the look of the copied objects as PNG.
    const QImage look = QImage::fromData(Clip.MimeData()->data(QStringLiteral("image/png")), "PNG");
    EXPECT_FALSE(look.isNull());
    // The group spans x = 30 to the picture's right edge at 80 + 12 = 92, so the look is at least
    // 62 pixels wide.
    EXPECT_GE(look.width(), 12 + 80 - 30);

    // Another editor process: its own stores are empty, the clipboard holds
    // the rendered content of this one.
    D.ShapesToRows();
    // The rectangle's row text is captured before the stores are cleared, for the cell-by-cell
    // comparison below.
    const QString rectRow = D.DT()->Items(0)->ToString(true, u',', -1, 2);
    // Rendered builds foreign data from the two named formats of the current content, as another
    // process would read it.
    auto foreign = Clip.Rendered({QString::fromLatin1(kObjectsMimeType), QString::fromLatin1(kPngMimeType)});
    // Clearing the stores means the second document can only read the clipboard data.
    ClearClipboardStores();
    Clip.SetForeign(std::move(foreign));

    TDocFixture other(BlankSource(300, 200), QSize(320, 220));
    TImageDraw& B = other.Doc;
    EXPECT_TRUE(PasteEnabled(B));
    ASSERT_TRUE(Paste(B, 5, 6, nullptr, false, false)) << B.FMsgString.toStdString();
    ASSERT_EQ(B.DT()->ItemCount(), 2);
    EXPECT_EQ(B.ShapeAt(0)->ShapeType(), shRectangle);
    EXPECT_EQ(B.ShapeAt(0)->SRect().topLeft(), QPoint(5, 6));
    EXPECT_EQ(B.ShapeAt(0)->SRect().size(), D.ShapeAt(0)->SRect().size());
    auto* pic = dynamic_cast<TImgSmall*>(B.ShapeAt(1));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->SrcBmp(), px);
    // The picture keeps its offset from the rectangle, (80 - 30, 90 - 40), so it lands at (55,
    // 56).
    EXPECT_EQ(pic->SRect().topLeft(), QPoint(5 + 80 - 30, 6 + 90 - 40));
    // Every look cell arrived: the rows differ in id and box only (and in the
    // gradient edging width, whose stored 0 the row reader takes as 15).
    B.ShapesToRows();
    TRow moved;
    moved.Init(rectRow);
    TRow got;
    got.Init(B.DT()->Items(0)->ToString(true, u',', -1, 2));
    for (int c = 0; c < moved.ItemCount(); ++c) {
        // The test maps item c of the row to ObjCell number c + 2.
        const int cell = c + 2;
        // The box and centre cells change with the paste position, so they are skipped.
        if ((cell >= ObjCell::Left && cell <= ObjCell::Bottom) || cell == ObjCell::CenterX ||
            cell == ObjCell::CenterY || cell == ObjCell::GradientEdgingWidth)
            continue;
        EXPECT_EQ(got.Items(c)->RawText(), moved.Items(c)->RawText()) << "cell " << cell;
    }
    // The objects are now this window's copy: pasting again repeats them.
    ASSERT_TRUE(Paste(B, 100, 100, nullptr, false, false));
    // The pasted objects now sit in this window's store, so a second paste adds two more rows.
    EXPECT_EQ(B.DT()->ItemCount(), 4);
}

// Object data with one change applied.
QByteArray Objects(const std::vector<TClipboardObject>& O) { return EncodeClipboardObjects(O); }

TEST_F(ClipFixture, DamagedObjectDataIsRefusedWithAMessage) {
    const QString rect = QStringLiteral("0,%1,,,,,,,,,10,10,40,30").arg(int(shRectangle));
    const QString small = QStringLiteral("0,%1,,,,,,,,,10,10,14,13").arg(int(shSmall));
    auto px = std::make_shared<const TBitmap32>(4, 3, 0xFF00FF00u);
    const QByteArray good = Objects({{rect, nullptr}, {small, px}});
    // The valid data holds a rectangle without pixels and a picture object with its 4 x 3 bitmap.
    ASSERT_EQ(DecodeClipboardObjects(good).size(), 2u);

    // Each variant below changes a single byte of the valid data, and each must be detected.
    QByteArray wrongCount = good;
    wrongCount[12] = 5;
    QByteArray wrongMagic = good;
    wrongMagic[0] = 'X';
    QByteArray damagedPixels = good;
    damagedPixels[damagedPixels.size() - 3] = char(damagedPixels[damagedPixels.size() - 3] ^ 0x5A);
    QByteArray hugeCount = good;
    hugeCount[15] = char(0x7F);
    // Besides damaged bytes, well-formed encodings of bad rows are refused too. They include crop
    // and selection objects, an unknown type, a row missing its last two cells, a coordinate at
    // INT_MAX, a non-number, a picture without pixels, a rectangle with pixels, and a row with 300
    // extra cells.
    const QByteArray cases[] = {
        QByteArray(),
        good.left(good.size() - 1),
        good.left(20),
        good + "x",
        wrongCount,
        wrongMagic,
        damagedPixels,
        hugeCount,
        Objects({{QStringLiteral("0,%1,,,,,,,,,1,1,5,5").arg(int(shCrop)), nullptr}}),
        Objects({{QStringLiteral("0,%1,,,,,,,,,1,1,5,5").arg(int(shSelection)), nullptr}}),
        Objects({{QStringLiteral("0,999,,,,,,,,,1,1,5,5"), nullptr}}),
        Objects({{QStringLiteral("0,%1,,,,,,,,,1,1").arg(int(shRectangle)), nullptr}}),
        Objects({{QStringLiteral("0,%1,,,,,,,,,1,1,5,2147483647").arg(int(shRectangle)), nullptr}}),
        Objects({{QStringLiteral("0,%1,,,,,,,,,x,1,5,5").arg(int(shRectangle)), nullptr}}),
        Objects({{small, nullptr}}),
        Objects({{rect, px}}),
        Objects({{rect + QString(u',').repeated(300), nullptr}}),
    };
    int i = 0;
    for (const QByteArray& bad : cases) {
        // The decoder throws EReadError. The same bytes fed through Paste must instead return
        // false with a message and add no rows.
        EXPECT_THROW(DecodeClipboardObjects(bad), EReadError) << "case " << i;
        auto m = std::make_unique<QMimeData>();
        m->setData(QString::fromLatin1(kObjectsMimeType), bad);
        Clip.SetForeign(std::move(m));
        EXPECT_FALSE(Paste(D, 10, 10, nullptr, false, false)) << "case " << i;
        EXPECT_EQ(Rows(), 0) << "case " << i;
        EXPECT_TRUE(D.FMsgString.contains(QStringLiteral("cannot be pasted"))) << D.FMsgString.toStdString();
        ++i;
    }
}

TEST_F(ClipFixture, ObjectDataIsBoundedInRows) {
    std::vector<TClipboardObject> many;
    for (int i = 0; i < 3; ++i) many.push_back({QStringLiteral("0,%1,,,,,,,,,1,1,5,5").arg(int(shRectangle)), nullptr});
    EXPECT_EQ(DecodeClipboardObjects(Objects(many)).size(), 3u);
    // One row over MaxClipboardRows is enough to be refused; three rows decode normally.
    std::vector<TClipboardObject> tooMany(static_cast<size_t>(MaxClipboardRows) + 1, many.front());
    EXPECT_THROW(DecodeClipboardObjects(Objects(tooMany)), EReadError);
}

} // namespace
