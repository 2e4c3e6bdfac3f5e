// Construction of documents, their settings and state changes.

#include "DocTestSupport.h"

#include "base/Errors.h"
#include "document/UndoRedo.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Tests how TImageDraw documents are built from blank canvases, clipboard pictures and image
// files, and how their settings, counters and notifications behave afterwards. Most tests build a
// document through TDocFixture, and a few build it directly with a TNullImageView or a null view.
// They then read its fields and its property table (DT) rather than going only through accessors.
// AllPixels checks that a bitmap is one colour, and Gradient gives a picture whose pixels all
// differ, so copies and equality checks mean something. The undo tests attach local undo and
// action tables and call SaveUndoFirst before any SaveUndo, Undo or Redo.
bool AllPixels(const TBitmap32& b, TColor32 c) {
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.Pixel(x, y) != c) return false;
    return true;
}

// Each pixel takes its four channel arguments from x and y. The last one is 40 + x % 200, which
// stays between 40 and 239 at any width. For example, (3, 2) gives Color32(21, 22, 5, 43).
TBitmap32 Gradient(int w, int h) {
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, Color32(x * 7 % 256, y * 11 % 256, (x + y) % 256, 40 + x % 200));
    return b;
}

TEST(ImageDrawConstruction, BlankOpaqueCanvas) {
    TDocFixture f(BlankSource(10, 5, clRed));
    TImageDraw& d = f.Doc;
    // ASSERT rather than EXPECT here, so a wrong size stops the test before AllPixels walks the
    // bitmap.
    ASSERT_EQ(d.FSrcBmp.Width(), 10);
    ASSERT_EQ(d.FSrcBmp.Height(), 5);
    EXPECT_TRUE(AllPixels(d.FSrcBmp, 0xFFFF0000u));
    // The original background starts as an exact copy of the working one.
    EXPECT_EQ(d.FOriBmp, d.FSrcBmp);
    EXPECT_EQ(d.DT()->PropCount(), 50);
    // The cell keeps clRed as its plain integer text, 255, while FCanvasColor below holds the
    // opaque 32-bit form, 0xFFFF0000.
    EXPECT_EQ(d.DT()->Props(DocProp::CanvasColor)->RawText(), QStringLiteral("255"));
    EXPECT_FALSE(d.DT()->Props(DocProp::CanvasTransparent)->AsBool());
    EXPECT_TRUE(d.DT()->Props(DocProp::OriBmpFileName)->RawText().isEmpty());
    EXPECT_TRUE(d.Changed()); // a new picture is unsaved work
    // Changed marks unsaved work, but Modified stays false until shape state changes, as
    // SetChangedAndShapeStateChanged shows.
    EXPECT_FALSE(d.Modified());
    EXPECT_EQ(d.FFileType, ifUnknown);
    EXPECT_TRUE(d.FFileName.isEmpty());
    EXPECT_EQ(d.ShapeRowCount(), 0);
    // After InitBitmap.
    EXPECT_EQ(d.Width(), 10);
    EXPECT_EQ(d.Height(), 5);
    EXPECT_EQ(d.FCanvasColor, 0xFFFF0000u);
    EXPECT_FALSE(d.FCanvasTransparent);
    EXPECT_EQ(d.FSrcBmpRect, QRect(0, 0, 10, 5));
    // No watermark shown: no layer is held until one is asked for.
    EXPECT_TRUE(d.FWMBmp.Empty());
    // The first call creates the layer at the picture's size, filled with transparent white. The
    // address check below shows that the reference returned is FWMBmp itself, not a copy.
    TBitmap32& wm = d.WatermarkLayer();
    EXPECT_EQ(wm.Width(), 10);
    EXPECT_EQ(wm.Height(), 5);
    EXPECT_TRUE(AllPixels(wm, 0x00FFFFFFu));
    EXPECT_EQ(&wm, &d.FWMBmp);
}

TEST(ImageDrawConstruction, StartValues) {
    TDocFixture f(BlankSource(4, 4));
    const TImageDraw& d = f.Doc;
    EXPECT_EQ(d.FScale, 1.0f);
    EXPECT_TRUE(d.FAntialiasing);
    EXPECT_TRUE(d.FOriBmpThumbChanged);
    // These start values are checked one by one, because code elsewhere tests them as "not set
    // yet" markers: -2, NoPosition and -1.
    EXPECT_EQ(d.FCropRateIndex, -2);
    EXPECT_EQ(d.FGradientStartX, NoPosition);
    EXPECT_EQ(d.FProcessStampStartX, NoPosition);
    EXPECT_EQ(d.FCanvasCtrIndex, 0);
    EXPECT_FALSE(d.FNotSaveDataFile);
    EXPECT_EQ(d.FCount, 0);
    EXPECT_EQ(d.FHorzGuidesIndex, -1);
    EXPECT_EQ(d.FVertGuidesIndex, -1);
    EXPECT_EQ(d.FRulerPickMode, -1);
    EXPECT_EQ(d.FShapeId, -1);
    EXPECT_EQ(d.FControlMode, cmObject);
    EXPECT_EQ(d.FileDT()->ItemCount(), 5);
    // The file table starts as 5 rows of 20 empty cells each.
    for (int r = 0; r < 5; ++r) {
        ASSERT_EQ(d.FileDT()->Items(r)->ItemCount(), 20);
        for (int c = 0; c < 20; ++c) EXPECT_TRUE(d.FileDT()->Items(r)->Items(c)->RawText().isEmpty());
    }
    EXPECT_EQ(f.View.Bitmap().Font().Name, QStringLiteral("Tahoma"));
    EXPECT_EQ(f.View.Bitmap().Font().Size, 9);
}

TEST(ImageDrawConstruction, TransparentCanvasIsTransparentWhite) {
    TDocFixture f(BlankSource(6, 3, clRed, true));
    TImageDraw& d = f.Doc;
    // With the transparent flag set, the chosen red is not painted: every pixel is 0x00FFFFFF, and
    // FCanvasColor becomes opaque white.
    EXPECT_TRUE(AllPixels(d.FSrcBmp, 0x00FFFFFFu));
    EXPECT_EQ(d.FCanvasColor, 0xFFFFFFFFu);
    EXPECT_TRUE(d.FCanvasTransparent);
    // The chosen colour is still stored in cell 10.
    EXPECT_EQ(d.DT()->Props(DocProp::CanvasColor)->Value(), clRed);
    EXPECT_TRUE(d.DT()->Props(DocProp::CanvasTransparent)->AsBool());
    // Draw composes the document into the view's bitmap, and a transparent canvas stays
    // transparent white there too.
    d.Draw();
    EXPECT_TRUE(AllPixels(f.View.Bitmap(), 0x00FFFFFFu));
}

TEST(ImageDrawConstruction, CanvasPatternIsTiledFromTheOrigin) {
    TBitmap32 pat(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) pat.SetPixel(x, y, Color32(10 * x, 100 + y, 7, 200 + x + y));
    TImageDrawSource s = BlankSource(8, 5, clBlue, true); // the pattern wins over T
    s.CanvasPattern = &pat;
    TDocFixture f(s);
    // The pattern repeats from (0, 0) with no offset. For example, pixel (7, 4) must equal pattern
    // pixel (7 % 3, 4 % 2) = (1, 0).
    const TBitmap32& b = f.Doc.FSrcBmp;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(b.Pixel(x, y), pat.Pixel(x % 3, y % 2)) << x << "," << y;
    EXPECT_EQ(f.Doc.FOriBmp, b);
}

// A small picture and one large enough to be copied on two threads; the
// caller's drawing settings are not the document's.
TEST(ImageDrawConstruction, ClipboardPicture) {
    for (const QSize size : {QSize(7, 4), QSize(1100, 1000)}) {
        SCOPED_TRACE(size.width());
        TBitmap32 pic = Gradient(size.width(), size.height());
        // The caller's bitmap is set to blend with master alpha 90. The copies must still compare
        // equal in pixels but come back opaque with alpha 255, so the document never inherits the
        // caller's drawing settings.
        pic.SetDrawMode(dmBlend);
        pic.SetMasterAlpha(90);
        TImageDrawSource s;
        s.FromClipboard = true;
        s.B = &pic;
        TDocFixture f(s);
        EXPECT_EQ(f.Doc.FSrcBmp, pic);
        EXPECT_EQ(f.Doc.FOriBmp, pic);
        for (const TBitmap32* b : {&f.Doc.FSrcBmp, &f.Doc.FOriBmp}) {
            EXPECT_EQ(b->DrawMode(), dmOpaque);
            EXPECT_EQ(b->MasterAlpha(), 255);
        }
        // 16777215 is 0xFFFFFF, white as a cell integer. FCanvasColor holds the same white with
        // full alpha.
        EXPECT_EQ(f.Doc.DT()->Props(DocProp::CanvasColor)->Value(), 16777215);
        EXPECT_FALSE(f.Doc.DT()->Props(DocProp::CanvasTransparent)->AsBool());
        EXPECT_TRUE(f.Doc.Changed());
        EXPECT_EQ(f.Doc.FCanvasColor, 0xFFFFFFFFu);
    }
}

// Before each test, writes a 9x6 Gradient picture as a PNG into its own temporary directory. The
// directory is removed with the fixture, so the project files the tests create do not leak between
// tests.
class ImageDrawFromFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FPic = Gradient(9, 6);
        // A comma and a bar in the name exercise the cell escapes.
        FPath = FDir.filePath(QStringLiteral("shot,1|a.png"));
        ASSERT_TRUE(FPic.ToImage().save(FPath, "PNG"));
    }
    // Gives the document both the file path and the already decoded picture, with T as the
    // transparency flag and a fixed depth of 24 bits.
    TImageDrawSource Source(bool T) const {
        TImageDrawSource s;
        s.ImageFile = FPath;
        s.B32 = &FPic;
        s.T = T;
        s.Bpp = 24;
        return s;
    }
    QTemporaryDir FDir;
    TBitmap32 FPic;
    QString FPath;
};

TEST_F(ImageDrawFromFile, PictureWithoutProjectFile) {
    // Runs once opaque and once transparent. The transparency flag only changes the flag cell and
    // FCanvasTransparent, never the pixels.
    for (bool t : {false, true}) {
        TDocFixture f(Source(t));
        TImageDraw& d = f.Doc;
        EXPECT_EQ(d.FOriBmp, FPic);
        EXPECT_EQ(d.FSrcBmp, FPic);
        EXPECT_EQ(d.FFileName, FPath);
        EXPECT_EQ(d.FFileType, ifPng);
        // The project file path is the picture's full path with ".vtda" appended.
        EXPECT_EQ(d.FProfile, FPath + QStringLiteral(".vtda"));
        // Only the file name is stored, with the comma written as \x1A and the bar as \x1B.
        EXPECT_EQ(d.DT()->Props(DocProp::OriBmpFileName)->RawText(), QStringLiteral("shot\x1A" "1\x1B" "a.png"));
        EXPECT_EQ(d.DT()->Props(DocProp::CanvasColor)->Value(), 16777215);
        EXPECT_EQ(d.DT()->Props(DocProp::CanvasTransparent)->AsBool(), t);
        EXPECT_EQ(d.FCanvasTransparent, t);
        EXPECT_EQ(d.FCanvasColor, 0xFFFFFFFFu);
        QFile file(FPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // FOriBmpFileMS must hold the file's bytes exactly as they are on disk.
        EXPECT_EQ(d.FOriBmpFileMS, file.readAll());
        EXPECT_FALSE(d.Changed()); // opened, nothing done yet
        EXPECT_EQ(d.FSrcBmpBitsPixelPer, 24);
        EXPECT_EQ(d.FileDT()->ItemCount(), 5);
        EXPECT_EQ(d.DT()->PropCount(), 50);
    }
}

TEST_F(ImageDrawFromFile, DamagedProjectFileOpensThePictureAndSaysSo) {
    // A one-byte project file next to the picture cannot be read as a project.
    QFile prof(FPath + QStringLiteral(".vtda"));
    ASSERT_TRUE(prof.open(QIODevice::WriteOnly));
    prof.write("x");
    prof.close();
    TNullImageView view;
    TImageDraw d(&view, Source(false));
    // The picture still opens at its full size with no shapes, and the failure is reported in
    // FMsgString instead of being thrown.
    EXPECT_FALSE(d.FMsgString.isEmpty());
    EXPECT_EQ(d.ShapeRowCount(), 0);
    EXPECT_EQ(d.FSrcBmp.Width(), FPic.Width());
}

TEST_F(ImageDrawFromFile, MissingDecodedPictureIsAnError) {
    TImageDrawSource s = Source(false);
    // A file path with no decoded picture and no shared one cannot be opened, and construction
    // throws EReadError.
    s.B32 = nullptr;
    TNullImageView view;
    EXPECT_THROW(TImageDraw(&view, s), EReadError);
}

// A picture handed over shared is copied into the working and the original
// background and itself becomes the first undo state's background, unless
// the background changed before that state was taken. The bytes handed with
// it are kept for the project instead of reading the file again.
TEST_F(ImageDrawFromFile, SharedPictureServesAsTheFirstUndoBackground) {
    for (const bool changedFirst : {false, true}) {
        SCOPED_TRACE(changedFirst);
        // A fresh shared copy for each pass, so the pointer comparison below only concerns this
        // document.
        auto shared = std::make_shared<const TBitmap32>(FPic);
        const QByteArray bytes("the bytes that were decoded");
        TImageDrawSource s = Source(false);
        s.B32 = nullptr;
        s.SharedB32 = shared;
        // These bytes differ from the PNG on disk. The equality check below therefore proves that
        // the handed bytes were kept and the file was not read again.
        s.FileBytes = &bytes;
        TDocFixture f(s);
        TImageDraw& d = f.Doc;
        EXPECT_EQ(d.FSrcBmp, FPic);
        EXPECT_EQ(d.FOriBmp, FPic);
        EXPECT_EQ(d.FOriBmpFileMS, bytes);
        EXPECT_EQ(d.FSrcBmp.DrawMode(), dmOpaque);

        // The undo and action tables must be attached before SaveUndoFirst, which stores the first
        // state in them.
        TDataTable undo, actions;
        d.FUndoDT = &undo;
        d.FActionDT = &actions;
        // Changing a pixel first means the shared picture no longer matches the background. The
        // first state then takes a copy, so st->SrcBmp equals shared only when changedFirst is
        // false.
        if (changedFirst) d.FSrcBmp.SetPixel(1, 1, 0xFF010203u);
        const TBitmap32 first = d.FSrcBmp;
        d.SaveUndoFirst();
        EXPECT_FALSE(d.FOpenedPicture); // taken or dropped, never held twice
        const TUndoState* st = UndoStateOf(*undo.Items(0));
        ASSERT_TRUE(st && st->SrcBmp);
        EXPECT_EQ(st->SrcBmp == shared, !changedFirst);
        EXPECT_EQ(*st->SrcBmp, first);

        // An edit of the background undoes to the first state's pixels and
        // leaves the shared picture as it was.
        d.FSrcBmp.Clear(0xFF00FF00u);
        // Both flags are set by hand after the edit, so that SaveUndo records a second state with
        // the new background.
        d.FSrcBmpChanged = true;
        d.FModified = true;
        d.SaveUndo();
        ASSERT_EQ(d.UndoCount(), 2);
        d.Undo();
        EXPECT_EQ(d.FSrcBmp, first);
        EXPECT_EQ(d.FSrcBmp.DrawMode(), dmOpaque);
        // Undo and Redo exchange backgrounds without ever writing into the shared picture.
        EXPECT_EQ(*shared, FPic);
        d.Redo();
        EXPECT_TRUE(AllPixels(d.FSrcBmp, 0xFF00FF00u));
    }
}

// An opened picture costs one copy of its pixels: the working and the
// original background (and the caller's shared picture) hold the same
// pixels until the working background is edited, and the edit leaves the
// original and the first undo state as they were.
TEST_F(ImageDrawFromFile, OpenedPictureIsSharedUntilTheFirstEdit) {
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared);
        TImageDrawSource s = Source(false);
        auto handed = std::make_shared<const TBitmap32>(FPic);
        if (shared) s.SharedB32 = handed;
        TDocFixture f(s);
        TImageDraw& d = f.Doc;
        EXPECT_EQ(d.FSrcBmp, FPic);
        EXPECT_EQ(d.FSrcBmp.DrawMode(), dmOpaque);
        // Right after opening, the working and original backgrounds share one pixel buffer, and so
        // does the handed picture when there is one.
        EXPECT_TRUE(d.FSrcBmp.SharesPixelsWith(d.FOriBmp));
        if (shared) {
            EXPECT_TRUE(d.FSrcBmp.SharesPixelsWith(*handed));
        }
        TDataTable undo, actions;
        d.FUndoDT = &undo;
        d.FActionDT = &actions;
        d.SaveUndoFirst();
        EXPECT_TRUE(d.FSrcBmp.SharesPixelsWith(d.FOriBmp)); // the first state costs no copy either
        // BeginEdit and EndEdit bracket the edit, and Touch names the 1x1 area before SetPixel
        // writes into it. After EndEdit the working background has its own pixels, while the
        // original and the handed picture keep the old ones.
        d.BeginEdit();
        d.Touch(QRect(0, 0, 1, 1));
        d.FSrcBmp.SetPixel(0, 0, 0xFF123456u);
        d.EndEdit();
        EXPECT_FALSE(d.FSrcBmp.SharesPixelsWith(d.FOriBmp));
        EXPECT_EQ(d.FOriBmp, FPic);
        EXPECT_EQ(*handed, FPic);
        d.Undo();
        EXPECT_EQ(d.FSrcBmp, FPic);
        d.Redo();
        EXPECT_EQ(d.FSrcBmp.Pixel(0, 0), 0xFF123456u);
    }
}

TEST(ImageDrawConstruction, ParkedStreamIsNotSilentlyIgnored) {
    // The buffer is open but empty. Handing any stream as P makes construction throw EReadError
    // rather than skipping it.
    QBuffer buf;
    buf.open(QIODevice::ReadOnly);
    TImageDrawSource s = BlankSource(4, 4);
    s.P = &buf;
    TNullImageView view;
    EXPECT_THROW(TImageDraw(&view, s), EReadError);
}

TEST(ImageDrawConstruction, BitsPerPixelFromArgumentOrHeader) {
    TImageDrawSource s = BlankSource(2, 2);
    s.Bpp = 8;
    // Passing a null view is enough here, because only the depth field is read.
    EXPECT_EQ(TImageDraw(nullptr, s).FSrcBmpBitsPixelPer, 8);
    // -1 reads header cell 9, empty for a new picture: 32 bits.
    s.Bpp = -1;
    EXPECT_EQ(TImageDraw(nullptr, s).FSrcBmpBitsPixelPer, 32);
}

TEST(ImageDrawConstruction, DegenerateSizesGiveOnePixel) {
    // A zero width and a negative height both become one pixel once InitBitmap has run.
    TImageDraw d(nullptr, BlankSource(0, -5));
    d.InitBitmap();
    EXPECT_EQ(d.Width(), 1);
    EXPECT_EQ(d.Height(), 1);
}

TEST(ImageDrawState, GuidesAndRulerFromTheirCells) {
    TImageDraw d(nullptr, BlankSource(50, 50));
    EXPECT_EQ(d.FHorzGuidesRow->ItemCount(), 0);
    EXPECT_FALSE(d.FRulerEnabled);
    // Guide positions are dot-separated, and the horizontal list repeats 40.
    d.DT()->Props(DocProp::HorzGuides)->SetText(QStringLiteral("40.12.40"));
    d.DT()->Props(DocProp::VertGuides)->SetText(QStringLiteral("40"));
    // The ruler text is a flag followed by four numbers. -1 turns the ruler on, then (1, 2) is the
    // first point and (30, -4) the second.
    d.DT()->Props(DocProp::Ruler)->SetText(QStringLiteral("-1.1.2.30.-4"));
    d.ReadGuidesAndRuler();
    ASSERT_EQ(d.FHorzGuidesRow->ItemCount(), 2); // a repeated position gives one guide
    EXPECT_EQ(d.FHorzGuidesRow->Items(0)->Value(), 40);
    // The first occurrence of a position keeps its place, so the order 40, 12 is preserved.
    EXPECT_EQ(d.FHorzGuidesRow->Items(1)->Value(), 12);
    ASSERT_EQ(d.FVertGuidesRow->ItemCount(), 1);
    EXPECT_EQ(d.FVertGuidesRow->Items(0)->Value(), 40);
    EXPECT_TRUE(d.FRulerEnabled);
    EXPECT_EQ(d.FRulerP1, QPoint(1, 2));
    EXPECT_EQ(d.FRulerP2, QPoint(30, -4));

    // A false flag, a short list or damaged text: no ruler.
    for (const char* text : {"0.1.2.3.4", "-1.1.2.3", "-1.1.x.3.4", ""}) {
        d.DT()->Props(DocProp::Ruler)->SetText(QString::fromLatin1(text));
        d.ReadGuidesAndRuler();
        EXPECT_FALSE(d.FRulerEnabled) << text;
    }
    // A part that cannot be read is skipped and the rest is kept, so this text gives guides at 7
    // and 9.
    d.DT()->Props(DocProp::HorzGuides)->SetText(QStringLiteral("7.bad.9"));
    d.ReadGuidesAndRuler();
    ASSERT_EQ(d.FHorzGuidesRow->ItemCount(), 2);
    EXPECT_EQ(d.FHorzGuidesRow->Items(1)->Value(), 9);
}

TEST(ImageDrawState, SetChangedAndShapeStateChanged) {
    TDocFixture f(BlankSource(4, 4));
    TImageDraw& d = f.Doc;
    // Cleared by hand, so the test can see SetChanged turn it back on.
    d.FChanged = false;
    QStringList events;
    d.OnChanged = [&](TImageDraw* s) {
        EXPECT_EQ(s, &d);
        events << QStringLiteral("changed");
    };
    d.OnShapeStateChanged = [&](TImageDraw*) { events << QStringLiteral("state"); };
    // Even when called with false, SetChanged leaves Changed true and raises OnChanged once,
    // passing the document itself.
    d.SetChanged(false);
    EXPECT_TRUE(d.Changed());
    EXPECT_FALSE(d.Modified());
    EXPECT_EQ(events, QStringList{QStringLiteral("changed")});
    events.clear();
    // ShapeStateChanged sets Modified, then raises the state event before the changed event.
    d.ShapeStateChanged();
    EXPECT_TRUE(d.Modified());
    EXPECT_EQ(events, (QStringList{QStringLiteral("state"), QStringLiteral("changed")}));
}

TEST(ImageDrawState, SrcBmpToOriBmp) {
    QTemporaryDir dir;
    const TBitmap32 pic = Gradient(5, 5);
    const QString path = dir.filePath(QStringLiteral("p.bmp"));
    ASSERT_TRUE(pic.ToImage().save(path, "BMP"));
    TImageDrawSource s;
    s.ImageFile = path;
    s.B32 = &pic;
    TDocFixture f(s);
    TImageDraw& d = f.Doc;
    // The thumbnail is built first, which resets the stale flag. That way SrcBmpToOriBmp can be
    // seen setting it again.
    d.MakeThumbOfOriBmp(80, 60);
    ASSERT_FALSE(d.FOriBmpThumbChanged);
    int oriEvents = 0;
    d.OnOriBmpChanged = [&](TImageDraw*) { ++oriEvents; };
    d.FSrcBmp.Clear(0xFF123456u);
    // Copies the working background into the original. It marks the thumbnail stale, marks the
    // document Changed but not Modified, clears the stored file name, and raises OnOriBmpChanged
    // once.
    d.SrcBmpToOriBmp();
    EXPECT_TRUE(AllPixels(d.FOriBmp, 0xFF123456u));
    EXPECT_TRUE(d.FOriBmpThumbChanged);
    EXPECT_TRUE(d.Changed());
    EXPECT_FALSE(d.Modified());
    EXPECT_TRUE(d.DT()->Props(DocProp::OriBmpFileName)->RawText().isEmpty());
    EXPECT_EQ(oriEvents, 1);
}

TEST(ImageDrawState, ThumbnailIsBuiltOnceUntilTheOriginalChanges) {
    TDocFixture f(BlankSource(200, 100, clBlue));
    TImageDraw& d = f.Doc;
    d.MakeThumbOfOriBmp(80, 60);
    // A 200x100 original fitted into 80x60 is limited by the width, giving 80x40.
    ASSERT_EQ(d.FOriBmpThumb.Width(), 80);
    ASSERT_EQ(d.FOriBmpThumb.Height(), 40);
    EXPECT_TRUE(AllPixels(d.FOriBmpThumb, 0xFF0000FFu));
    EXPECT_FALSE(d.FOriBmpThumbChanged);
    // A second call without a change leaves the thumbnail alone.
    d.FOriBmpThumb.SetPixel(0, 0, 0xFF00FF00u);
    d.FOriBmp.Clear(0xFFFF0000u);
    // The thumbnail is not stale, so this call changes nothing, even though the box and the
    // original both changed.
    d.MakeThumbOfOriBmp(20, 20);
    EXPECT_EQ(d.FOriBmpThumb.Width(), 80);
    EXPECT_EQ(d.FOriBmpThumb.Pixel(0, 0), 0xFF00FF00u);
    // Marked stale: rebuilt from the current original.
    d.FSrcBmp.Clear(0xFFFF0000u);
    d.SrcBmpToOriBmp();
    // Rebuilt from the red original: fitting 200x100 into 20x20 gives 20x10.
    d.MakeThumbOfOriBmp(20, 20);
    EXPECT_EQ(d.FOriBmpThumb.Width(), 20);
    EXPECT_EQ(d.FOriBmpThumb.Height(), 10);
    EXPECT_TRUE(AllPixels(d.FOriBmpThumb, 0xFFFF0000u));
}

TEST(ImageDrawState, FitSize) {
    // Each case gives the source size, the box size, then the expected result. For example,
    // 100x200 into 80x60 scales by 60/200, giving 30x60.
    struct Case {
        int sw, sh, bw, bh, w, h;
    } cases[] = {
        {200, 100, 80, 60, 80, 40},  // wide: full width
        {100, 200, 80, 60, 30, 60},  // tall: full height
        {50, 40, 80, 60, 50, 40},    // smaller: unchanged
        {80, 60, 80, 60, 80, 60},    // equal: unchanged
        {81, 60, 80, 60, 80, 59},    // 60 * 80 / 81 = 59.26
        {1000, 1, 80, 60, 80, 1},    // never below one pixel
        {3, 1000, 80, 60, 1, 60},
        {0, 10, 80, 60, 0, 10},      // empty source stays empty
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitSize(c.sw, c.sh, c.bw, c.bh), QSize(c.w, c.h)) << c.sw << "x" << c.sh;
}

TEST(ImageDrawState, WritersRaiseTheirNotifications) {
    TDocFixture f(BlankSource(4, 4), QSize(120, 90));
    TImageDraw& d = f.Doc;
    const int before = f.View.LayerRepaints();
    // Setting the mode it already has raises no repaint.
    d.SetControlMode(cmObject); // same value: nothing
    EXPECT_EQ(f.View.LayerRepaints(), before);
    d.SetControlMode(cmProcess);
    EXPECT_EQ(d.GetControlMode(), cmProcess);
    EXPECT_EQ(f.View.LayerRepaints(), before + 1);
    // The repaint covers the whole 120x90 view given to the fixture.
    EXPECT_EQ(f.View.LastRepaintArea(), QRect(0, 0, 120, 90));

    int times = 0;
    d.OnTimeStringChanged = [&](TImageDraw*) { ++times; };
    d.SetTimeString(QStringLiteral("0.25 s"));
    EXPECT_EQ(d.TimeString(), QStringLiteral("0.25 s"));
    EXPECT_EQ(times, 1);

    // Scale: a current selection recomputes its screen outline.
    auto sel = std::make_unique<TTestSelection>(&d, 1, QRect(0, 0, 2, 2), false);
    TTestSelection* selp = sel.get();
    d.AddShapeRow(std::move(sel));
    d.FCurrentShape = selp;
    d.SetScale(2.0f);
    EXPECT_EQ(d.Scale(), 2.0f);
    EXPECT_EQ(selp->FScaleChanges, 1);
    // Setting the same scale again does not recompute the selection outline.
    d.SetScale(2.0f);
    EXPECT_EQ(selp->FScaleChanges, 1);
    // The 4-pixel picture at scale 2 is 8 wide.
    EXPECT_EQ(d.ScaleWidth(), 8);
    d.SetScale(1.25f); // 4 * 1.25 = 5
    EXPECT_EQ(d.ScaleHeight(), 5);
    d.SetScale(0.625f); // 4 * 0.625 = 2.5 -> 2 (halves to even)
    EXPECT_EQ(d.ScaleWidth(), 2);
}

TEST(ImageDrawState, ViewOffsetsAreRounded) {
    TDocFixture f(BlankSource(4, 4));
    f.View.SetPictureOffset(QPointF(10.5, 11.5));
    // Both offsets round halves to the nearest even number, so 10.5 gives 10 and 11.5 gives 12.
    EXPECT_EQ(f.Doc.OffsetHorz(), 10);
    EXPECT_EQ(f.Doc.OffsetVert(), 12);
}

TEST(ImageDrawCounts, CountsFollowTypesAndFlags) {
    TDocFixture f(BlankSource(50, 50));
    TImageDraw& d = f.Doc;
    // Each shape is 5x5 in black. The returned raw pointer stays usable because the document keeps
    // the shape.
    auto add = [&](int id, TShapeType t, bool hidden = false, bool fixed = false) {
        auto s = std::make_unique<TTestShape>(&d, id, t, QRect(0, 0, 5, 5), 0xFF000000u);
        s->SetHided(hidden);
        s->SetFixed(fixed);
        TImgShape* p = s.get();
        d.AddShapeRow(std::move(s));
        return p;
    };
    add(1, shRectangle);
    add(2, shRectangle, true);        // hidden: never counts
    add(3, shLine, false, true);      // fixed
    add(4, shSmall);
    add(5, shSmall, false, true);
    add(6, shText);
    // The hidden rectangle is left out, which gives 5. Only rows 1, 4 and 6 are neither hidden nor
    // fixed, which gives 3 editable.
    EXPECT_EQ(d.ShapeCount(), 5);
    EXPECT_EQ(d.ShapeEditableCount(), 3);
    EXPECT_EQ(d.VectorObjectCount(), 2);
    EXPECT_EQ(d.BitmapObjectCount(), 1);
    EXPECT_FALSE(d.CropExists());
    EXPECT_FALSE(d.SelectionExists());
    EXPECT_FALSE(d.SelectionBitmapExists());

    // Rows store the id and the type.
    EXPECT_EQ(d.DT()->Items(3)->Items(0)->Value(), 4);
    EXPECT_EQ(d.DT()->Items(3)->Items(1)->Value(), static_cast<int>(shSmall));

    TImgShape* crop = add(7, shCrop);
    EXPECT_TRUE(d.CropExists());
    // The crop row does not raise the shape count.
    EXPECT_EQ(d.ShapeCount(), 5);
    d.ShapeAt(0)->Select();
    crop->Select();
    // The object count includes the selected crop, while the shape count leaves it out.
    EXPECT_EQ(d.ObjectSelectedCount(), 2);
    EXPECT_EQ(d.ShapeSelectedCount(), 1);
    crop->UnSelect();
    EXPECT_EQ(d.ObjectSelectedCount(), 1);

    auto sel = std::make_unique<TTestSelection>(&d, 8, QRect(0, 0, 12, 7), true);
    d.AddShapeRow(std::move(sel));
    EXPECT_FALSE(d.CropExists()); // only the last row counts
    EXPECT_TRUE(d.SelectionExists());
    EXPECT_TRUE(d.SelectionBitmapExists());
    // SelectionSize reads the current shape, so it is pointed at the selection row first.
    d.FCurrentShape = d.ShapeAt(d.ShapeRowCount() - 1);
    EXPECT_EQ(d.SelectionSize(), QSize(12, 7));
    EXPECT_EQ(d.VectorObjectCount(), 2);
}

TEST(ImageDrawCounts, SelectAddsAndRemovesIdsOnce) {
    TDocFixture f(BlankSource(10, 10));
    auto s = std::make_unique<TTestShape>(&f.Doc, 42, shRectangle, QRect(1, 1, 2, 2), 0xFF000000u);
    TImgShape* p = s.get();
    f.Doc.AddShapeRow(std::move(s));
    p->Select();
    // A second Select adds no second id, and a second UnSelect takes the count no lower than zero.
    p->Select();
    EXPECT_EQ(f.Doc.ObjectSelectedCount(), 1);
    EXPECT_EQ(f.Doc.FSelectedIds->Items(0)->Value(), 42);
    p->UnSelect();
    p->UnSelect();
    EXPECT_EQ(f.Doc.ObjectSelectedCount(), 0);
}

} // namespace
