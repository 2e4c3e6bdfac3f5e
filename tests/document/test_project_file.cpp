// Project files: the writer and reader block by block, damaged files, the
// version steps of older rows, older file names, saved selections, texts in
// the code page and the compressed layers.

#include "DocTestSupport.h"
#include "SettledShape.h"

#include "base/Errors.h"
#include "document/CodePage.h"
#include "document/ObjectRows.h"
#include "document/ProjectFile.h"
#include "gfx/ImageFiles.h"
#include "objects/ImageEllipse.h"
#include "objects/ImageHLRect.h"
#include "objects/ImageRectangle.h"
#include "objects/ImageSmall.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <zlib.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Red rises with x and green with y, blue is fixed and every pixel is opaque; with w 64, x 32
// gives red 127.
TBitmap32 Gradient(int w, int h) {
    TBitmap32 b(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.ScanLine(y)[x] = 0xFF000000u | (uint32_t(x * 255 / w) << 16) | (uint32_t(y * 255 / h) << 8) | 0x40u;
    return b;
}

// A document with one object of every kind built so far, one a picture.
void AddObjects(TImageDraw& d) {
    // Ids run 1 to 4, one rectangle, ellipse, TImgHLRect and picture, so tests expect four rows
    // back.
    d.AddShapeRow(Settled<TImgRectangle>(d, 1, QRect(4, 4, 20, 12), 0x000000FF));
    d.AddShapeRow(Settled<TImgEllipse>(d, 2, QRect(30, 6, 16, 16), 0x00FF0000));
    d.AddShapeRow(Settled<TImgHLRect>(d, 3, QRect(8, 24, 30, 8), 0x0000FFFF));
    auto pic = Settled<TImgSmall>(d, 4, QRect(40, 26, 12, 10), clWhite);
    TBitmap32 px(3, 2, 0);
    const TColor32 cols[6] = {0xFF102030u, 0x80FF0000u, 0x00000000u, 0xFF00FF00u, 0x400000FFu, 0xFFFFFFFFu};
    // Fills the 3 by 2 picture row by row: i 4 lands at row 1, column 1, which is why that pixel
    // reads back as 0x400000FF; a fully transparent pixel and partial alphas make alpha loss
    // visible.
    for (int i = 0; i < 6; ++i) px.ScanLine(i / 3)[i % 3] = cols[i];
    pic->SetSrcBmp(px);
    d.AddShapeRow(std::move(pic));
}

// Returns the path so a test writes and names its source in one step.
QString WritePicture(const QString& path, const TBitmap32& b, TImageFormat f, int opt) {
    WriteImageFile(b, path, f, opt);
    return path;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    // An unreadable file gives empty bytes, which then fail byte comparisons instead of throwing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
    // Sizes first, then each pixel, so bitmaps of different size never compare equal.
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.ScanLine(y)[x] != b.ScanLine(y)[x]) return false;
    return true;
}

class ProjectFileTest : public ::testing::Test {
protected:
    // Each test writes into its own temporary directory, removed with the fixture.
    QTemporaryDir Dir;
    QString Path(const QString& name) const { return Dir.filePath(name); }
};

// ---- Saving and reopening.

TEST_F(ProjectFileTest, EveryObjectKindRoundTripsThroughPictureAndProject) {
    const QString src = WritePicture(Path("a.png"), Gradient(64, 48), ifPng, 0);
    QString rows;
    TBitmap32 composed;
    TBitmap32 background;
    {
        TOpened o(src);
        AddObjects(*o.Doc);
        // A guide and the ruler with its end points are set so the project must carry document
        // settings as well as objects.
        o.Doc->FHorzGuidesRow->AddItem(7);
        o.Doc->FRulerEnabled = true;
        o.Doc->FRulerP1 = QPoint(1, 2);
        o.Doc->FRulerP2 = QPoint(30, 40);
        o.Doc->Draw();
        o.Doc->Save();
        EXPECT_FALSE(o.Doc->Changed());
        rows = o.Doc->DT()->ToString();
        composed = *o.Doc->FBitmap;
        background = o.Doc->FSrcBmp;
    }
    ASSERT_TRUE(QFile::exists(src + ".vtda"));
    TOpened r(src);
    EXPECT_TRUE(r.Doc->FMsgString.isEmpty()) << r.Doc->FMsgString.toStdString();
    ASSERT_EQ(r.Doc->ShapeRowCount(), 4);
    EXPECT_EQ(r.Doc->DT()->ToString(), rows);
    for (int i = 0; i < 4; ++i) ASSERT_NE(r.Doc->ShapeAt(i), nullptr) << i;
    const auto* pic = dynamic_cast<const TImgSmall*>(r.Doc->ShapeAt(3));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->SrcBmp().ScanLine(0)[1], 0x80FF0000u);
    EXPECT_EQ(pic->SrcBmp().ScanLine(1)[1], 0x400000FFu);
    // Background and composition are compared apart: the first shows the background layer came
    // back, the second that the objects draw the same over it.
    EXPECT_TRUE(SamePixels(r.Doc->FSrcBmp, background));
    EXPECT_TRUE(SamePixels(*r.Doc->FBitmap, composed));
    EXPECT_EQ(r.Doc->FHorzGuidesRow->ItemCount(), 1);
    EXPECT_TRUE(r.Doc->FRulerEnabled);
    EXPECT_EQ(r.Doc->FRulerP2, QPoint(30, 40));
    // A freshly written file carries the current layout version in its header row.
    EXPECT_EQ(RowInt(*r.Doc->FileDT()->Items(0), FileHeader::FormatVersion), ProjectLayout::CurrentVersion);
}

TEST_F(ProjectFileTest, WithoutProjectTheFlattenedPictureOpensAlone) {
    const QString src = WritePicture(Path("a.png"), Gradient(64, 48), ifPng, 0);
    TBitmap32 composed;
    {
        TOpened o(src);
        AddObjects(*o.Doc);
        o.Doc->Draw();
        o.Doc->Save();
        // Taken while the document is open: what the picture file should hold, the composition
        // flattened for PNG with clWhite32.
        composed = FlattenForWriting(*o.Doc->FBitmap, ifPng, false, clWhite32);
    }
    // With the project removed, the picture opens alone, with no objects and the flattened pixels
    // as background.
    ASSERT_TRUE(QFile::remove(src + ".vtda"));
    TOpened r(src);
    EXPECT_EQ(r.Doc->ShapeRowCount(), 0);
    EXPECT_TRUE(SamePixels(r.Doc->FSrcBmp, composed));
}

TEST_F(ProjectFileTest, NotSaveDataFileLeavesTheProjectAlone) {
    const QString src = WritePicture(Path("a.png"), Gradient(32, 24), ifPng, 0);
    TOpened o(src);
    // With FNotSaveDataFile set, Save neither creates a project nor touches one already there,
    // shown by "keep" surviving a second save.
    o.Doc->FNotSaveDataFile = true;
    o.Doc->Save();
    EXPECT_FALSE(QFile::exists(src + ".vtda"));
    QFile old(src + ".vtda");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("keep");
    old.close();
    o.Doc->Save();
    EXPECT_EQ(ReadAll(src + ".vtda"), QByteArray("keep"));
}

TEST_F(ProjectFileTest, KeptFileBytesStayInBlockAAcrossSaves) {
    const QString src = WritePicture(Path("a.jpg"), Gradient(32, 24), ifJpg, 90);
    const QByteArray original = ReadAll(src);
    {
        TOpened o(src);
        o.Doc->Save();
    }
    // Two reopen-and-save rounds must each find the opened JPEG's bytes unchanged, so they are
    // carried, not written anew.
    for (int i = 0; i < 2; ++i) {
        TOpened o(src);
        EXPECT_EQ(o.Doc->FOriBmpFileMS, original);
        o.Doc->Save();
    }
    const QByteArray project = ReadAll(src + ".vtda");
    EXPECT_TRUE(project.startsWith(original));
    // The unedited picture exported as JPEG is the opened file itself.
    TOpened o(src);
    // Exporting the unedited picture to a JPEG name writes those same bytes, and filter index 1 is
    // reported.
    o.Doc->ExportOriBmpAs(Path("x.jpeg"));
    EXPECT_EQ(ReadAll(Path("x.jpeg")), original);
    EXPECT_EQ(o.Doc->ExportGetFilterIndex(), 1);
    // Once the background becomes the unedited picture the bytes are gone.
    o.Doc->SrcBmpToOriBmp();
    o.Doc->Save();
    EXPECT_FALSE(ReadAll(src + ".vtda").startsWith(original));
}

TEST_F(ProjectFileTest, BlockDHoldsAnEmptySelectionListAndEndsTheFile) {
    const QString src = WritePicture(Path("a.bmp"), Gradient(16, 12), ifBmp, 24);
    const QByteArray opened = ReadAll(src);
    TOpened o(src);
    o.Doc->Save();
    const QByteArray p = ReadAll(src + ".vtda");
    ASSERT_GE(p.size(), 12);
    // Reads a little-endian 32-bit value at pos, the byte order of the project's tail.
    auto at = [&](qsizetype pos) {
        const auto* u = reinterpret_cast<const unsigned char*>(p.constData() + pos);
        return int32_t(u[0] | (u[1] << 8) | (u[2] << 16) | (uint32_t(u[3]) << 24));
    };
    // The tail is read from the end: the last four bytes hold this fixed value, the four before
    // hold lf, lf bytes further back four more hold le, and le bytes before those start E; with a
    // 5000-byte file, lf 100 and le 300, le is read at 4888 and E starts at 4588.
    EXPECT_EQ(at(p.size() - 4), 999999999);
    const int lf = at(p.size() - 8);
    const int le = at(p.size() - 12 - lf);
    const qsizetype eStart = p.size() - 12 - lf - le;
    const int ld = o.Doc->DT()->Props(DocProp::SelectionLength)->Value();
    // Block D sits just before E, its length taken from the SelectionLength property, and holds an
    // empty selection table between Selection tags in the document code page.
    const QByteArray d = p.mid(eStart - ld, ld);
    EXPECT_EQ(d, "<Selection>" + EncodeDocumentText(TDataTable().ToString(), DocumentCodePage()) + "</Selection>");
    // Block A starts the file with the length recorded in property cell 3.
    EXPECT_EQ(p.left(o.Doc->DT()->Props(DocProp::OriBmpLength)->Value()), opened);
}

TEST_F(ProjectFileTest, SaveThatCannotWriteThePictureKeepsTheDocumentChanged) {
    const QString src = WritePicture(Path("a.png"), Gradient(16, 12), ifPng, 0);
    TOpened o(src);
    o.Doc->SetChanged(false);
    // The picture cannot be written into a missing folder, so SaveAs throws, the document stays
    // changed and no project appears there.
    EXPECT_THROW(o.Doc->SaveAs(Path("missing/dir/b.png")), EFileError);
    EXPECT_TRUE(o.Doc->Changed());
    EXPECT_FALSE(QFile::exists(Path("missing/dir/b.png.vtda")));
}

TEST_F(ProjectFileTest, UnknownFormatWritesOnlyTheProject) {
    const QString src = WritePicture(Path("a.png"), Gradient(16, 12), ifPng, 0);
    TOpened o(src);
    // For this extension SaveAs writes only the project, named after the requested file.
    o.Doc->SaveAs(Path("b.tiff"));
    EXPECT_FALSE(QFile::exists(Path("b.tiff")));
    EXPECT_TRUE(QFile::exists(Path("b.tiff.vtda")));
}

// ---- Parked documents.

TEST_F(ProjectFileTest, ParkedStreamKeepsObjectsAndTheSelectionRow) {
    TDocFixture f(BlankSource(40, 30, clWhite, true), QSize(40, 30));
    AddObjects(f.Doc);
    // A fully transparent pixel in the background must come back as is, alpha included.
    f.Doc.FSrcBmp.ScanLine(3)[5] = 0x00000000u;
    f.Doc.FSelectionDT->AddItem(QStringLiteral("s1,0.0.4.4,-1,2,,,,"));
    // An extra row "9,14,sel" goes into the object table; the parked stream keeps it, so five rows
    // come back, while a project file drops it.
    f.Doc.DT()->AddItem(QStringLiteral("9,14,sel"));
    std::unique_ptr<QIODevice> parked;
    // SaveToStream creates the device holding the parked bytes; a document given it as source P
    // reads them back.
    f.Doc.SaveToStream(parked);
    ASSERT_TRUE(parked);
    const QString rows = f.Doc.DT()->ToString();
    TImageDrawSource s;
    s.P = parked.get();
    TNullImageView view(QSize(40, 30));
    TImageDraw back(&view, s);
    EXPECT_EQ(back.DT()->ToString(), rows);
    EXPECT_EQ(back.ShapeRowCount(), 5);
    EXPECT_TRUE(SamePixels(back.FSrcBmp, f.Doc.FSrcBmp));
    EXPECT_EQ(back.FSrcBmp.ScanLine(3)[5], 0x00000000u);
    EXPECT_EQ(back.SelectionDT()->ToString(), f.Doc.SelectionDT()->ToString());
    // The parked form has no marker and leaves the header's version alone.
    QBuffer* b = static_cast<QBuffer*>(parked.get());
    EXPECT_NE(b->data().right(4), QByteArray("\xFF\xC9\x9A\x3B", 4));
    // Reading a parked stream leaves FormatVersion in the header row at 0.
    EXPECT_EQ(RowInt(*back.FileDT()->Items(0), FileHeader::FormatVersion), 0);
}

TEST_F(ProjectFileTest, SelectionRowDoesNotSurviveTheProjectFile) {
    const QString src = WritePicture(Path("a.png"), Gradient(16, 12), ifPng, 0);
    {
        TOpened o(src);
        AddObjects(*o.Doc);
        o.Doc->DT()->AddItem(QStringLiteral("9,14,sel"));
        o.Doc->Save();
    }
    TOpened r(src);
    // Four objects, not five: the extra row added before saving is not in the project.
    EXPECT_EQ(r.Doc->ShapeRowCount(), 4);
}

TEST_F(ProjectFileTest, DamagedParkedStreamRaises) {
    QBuffer b;
    b.setData(QByteArray("\x01\x02\x03", 3));
    TImageDrawSource s;
    s.P = &b;
    // Three stray bytes make the constructor itself throw EReadError, even with no view.
    EXPECT_THROW(TImageDraw(nullptr, s), EReadError);
}

// ---- Damaged project files.

TEST_F(ProjectFileTest, DamagedProjectOpensThePictureWithoutObjectsAndSaysSo) {
    const QString src = WritePicture(Path("a.png"), Gradient(16, 12), ifPng, 0);
    {
        TOpened o(src);
        AddObjects(*o.Doc);
        o.Doc->Save();
    }
    QByteArray p = ReadAll(src + ".vtda");
    QFile f(src + ".vtda");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Half the file plus its last twelve bytes, which hold the end value and the length before it.
    f.write(p.left(p.size() / 2) + p.right(12));
    f.close();
    TOpened r(src);
    EXPECT_EQ(r.Doc->ShapeRowCount(), 0);
    EXPECT_FALSE(r.Doc->FMsgString.isEmpty());
    // The picture still opens at its own size.
    EXPECT_EQ(r.Doc->Width(), 16);
}

// A saved 12 by 10 project with one stored selection row and, when withPicture is set, the four
// objects of AddObjects.
QByteArray SavedProject(const QString& dir, bool withPicture) {
    const QString src = WritePicture(dir + "/z.png", Gradient(12, 10), ifPng, 0);
    TOpened o(src);
    if (withPicture) AddObjects(*o.Doc);
    o.Doc->FSelectionDT->AddItem(QStringLiteral("s1,0.0.4.4,-1,2,,,,"));
    o.Doc->Save();
    return ReadAll(src + ".vtda");
}

// Reads untrusted bytes; true when they were accepted.
bool TryRead(TImageDraw& d, const QByteArray& bytes, bool parked) {
    try {
        ReadProjectData(d, bytes, parked);
        return true;
    } catch (const EReadError&) {
        return false;
    }
}

TEST_F(ProjectFileTest, EveryTruncationIsRefusedWithoutHarm) {
    const QByteArray p = SavedProject(Dir.path(), true);
    TNullImageView view(QSize(12, 10));
    TImageDraw d(&view, BlankSource(12, 10));
    // Every prefix, from empty to one byte short, must be refused; all reads share one document,
    // so the final full read giving four objects shows the refusals left it usable.
    for (qsizetype n = 0; n < p.size(); ++n) EXPECT_FALSE(TryRead(d, p.left(n), false)) << n;
    EXPECT_TRUE(TryRead(d, p, false));
    EXPECT_EQ(d.ShapeRowCount(), 4);
}

TEST_F(ProjectFileTest, SeededBitFlipsNeverCrashTheReader) {
    const QByteArray p = SavedProject(Dir.path(), true);
    TNullImageView view(QSize(12, 10));
    TImageDraw d(&view, BlankSource(12, 10));
    // A fixed seed keeps the 3000 damaged copies the same on every run.
    std::mt19937 rng(20261213);
    int accepted = 0;
    for (int i = 0; i < 3000; ++i) {
        QByteArray q = p;
        // One to three single-bit flips per copy.
        const int flips = 1 + int(rng() % 3);
        for (int k = 0; k < flips; ++k) {
            // Half the flips hit the tail, where the lengths and tables are.
            const qsizetype pos = (rng() & 1) ? qsizetype(rng() % q.size()) : q.size() - 1 - qsizetype(rng() % std::min<qsizetype>(q.size(), 400));
            q[pos] = char(q[pos] ^ (1 << (rng() % 8)));
        }
        // Odd rounds read the bytes as a parked stream, even rounds as a project file.
        if (TryRead(d, q, i % 2 == 1)) ++accepted;
    }
    // Flips inside pixel data or unread cells may still read; the point is
    // that nothing crashed and the document is usable afterwards.
    EXPECT_TRUE(TryRead(d, p, false));
    EXPECT_EQ(d.ShapeRowCount(), 4);
    // How many damaged copies still read is only recorded in the test output, never checked.
    RecordProperty("accepted", accepted);
}

TEST_F(ProjectFileTest, LengthsOutsideTheFileAreRefused) {
    const QByteArray p = SavedProject(Dir.path(), false);
    TNullImageView view(QSize(12, 10));
    TImageDraw d(&view, BlankSource(12, 10));
    const struct {
        int32_t value;
        qsizetype fromEnd;
    } cases[] = {{-1, 8}, {0x7FFFFFFF, 8}, {int32_t(p.size()), 8}};
    for (const auto& c : cases) {
        QByteArray q = p;
        // Written little-endian, lowest byte first.
        for (int k = 0; k < 4; ++k) q[q.size() - c.fromEnd + k] = char((uint32_t(c.value) >> (8 * k)) & 0xFF);
        EXPECT_FALSE(TryRead(d, q, false)) << c.value;
    }
}

TEST(ProjectLayers, InflationIsCappedAndTrailingDataRefused) {
    const QByteArray zeros(1 << 20, '\0');
    const QByteArray z = DeflateMax(zeros);
    // One mebibyte of zeros inflates back exactly under a cap of its own size; a cap one byte
    // smaller, one stray byte after the stream or one byte cut from its end each raise EReadError.
    EXPECT_EQ(InflateCapped(z, 1 << 20), zeros);
    EXPECT_THROW(InflateCapped(z, (1 << 20) - 1), EReadError);
    EXPECT_THROW(InflateCapped(z + "x", 1 << 20), EReadError);
    EXPECT_THROW(InflateCapped(z.left(z.size() - 1), 1 << 20), EReadError);
}

TEST(ProjectLayers, ParallelDeflateIsOneValidZlibStream) {
    std::mt19937 rng(7);
    // Sizes run from empty and one byte to just over one and five mebibytes; standard zlib
    // uncompress must read each result as a single stream.
    for (const int size : {0, 1, 1 << 20, (1 << 20) + 1, 5 * (1 << 20) + 12345}) {
        QByteArray data(size, '\0');
        // Runs of seven equal bytes cycling through 13 values, with random bumps on about one byte
        // in four, so the data compresses without being trivial.
        for (int i = 0; i < size; ++i) data[i] = char((i / 7) % 13 + (rng() % 4 == 0 ? int(rng() % 50) : 0));
        const QByteArray z = DeflateMax(data);
        // One spare byte lets uncompress show output longer than expected; len must then come back
        // exactly size.
        QByteArray back(size + 1, '\0');
        uLongf len = uLongf(back.size());
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &len,
                             reinterpret_cast<const Bytef*>(z.constData()), uLong(z.size())),
                  Z_OK)
            << size;
        ASSERT_EQ(int(len), size);
        EXPECT_EQ(back.left(size), data);
        // 0x78 0xDA is the zlib header for the highest compression level.
        EXPECT_EQ(uchar(z[0]), 0x78);
        EXPECT_EQ(uchar(z[1]), 0xDA);
    }
}

TEST(ProjectLayers, BmpStreamKeepsAlphaExactly) {
    TBitmap32 b(3, 1, 0);
    b.ScanLine(0)[0] = 0x00000000u;
    b.ScanLine(0)[1] = 0x01020304u;
    b.ScanLine(0)[2] = 0xFFFFFFFFu;
    const TBitmap32 back = BmpStreamToLayer(LayerToBmpStream(b));
    EXPECT_TRUE(SamePixels(back, b));
    // A transparent bitmap whose colour bits are white checks that colour survives under zero
    // alpha.
    TBitmap32 clear(2, 2, 0x00FFFFFFu);
    EXPECT_TRUE(SamePixels(BmpStreamToLayer(LayerToBmpStream(clear)), clear));
    // Empty bytes give an empty bitmap, not an error.
    EXPECT_TRUE(BmpStreamToLayer(QByteArray()).Empty());
}

// ---- Version steps.

QString Cells(const TRow& r, int from, int to) {
    // Joins cells from through to inclusive with commas; empty cells give empty fields.
    QStringList s;
    for (int i = from; i <= to; ++i) s << RowText(r, i);
    return s.join(u',');
}

TEST(ProjectVersionSteps, Version14RowsMoveAndGainDetails) {
    TDataTable dt;
    // A rectangle: cells 25..42 hold 100..117, a stray cell 65.
    QStringList rect;
    for (int i = 0; i < 66; ++i) rect << QString();
    rect[0] = "1"; rect[1] = "3"; rect[10] = "10"; rect[11] = "20"; rect[12] = "31"; rect[13] = "40";
    for (int i = 25; i <= 42; ++i) rect[i] = QString::number(75 + i);
    rect[65] = "junk";
    dt.AddItem(rect.join(u','));
    // An arrow with arrow type b = 1 (old cell 35 -> 50), pen style p = 3
    // (old cell 30 -> 45), cell 9 = "7".
    QStringList arrow;
    for (int i = 0; i < 60; ++i) arrow << QString();
    arrow[0] = "2"; arrow[1] = "2"; arrow[9] = "7"; arrow[24] = "99"; arrow[30] = "3"; arrow[35] = "1";
    arrow[10] = "0"; arrow[11] = "0"; arrow[12] = "10"; arrow[13] = "10";
    dt.AddItem(arrow.join(u','));
    // A text row.
    QStringList text;
    for (int i = 0; i < 60; ++i) text << QString("t");
    text[0] = "3"; text[1] = "9"; text[10] = "0"; text[11] = "0"; text[12] = "4"; text[13] = "4";
    dt.AddItem(text.join(u','));
    // An arrow whose (b, p) pair has no new style keeps its style id.
    QStringList arrow2 = arrow;
    // The pair (1,1) is among those LineStyleTable expects to keep the old style id.
    arrow2[0] = "4"; arrow2[35] = "1"; arrow2[30] = "1";
    dt.AddItem(arrow2.join(u','));

    // Upgrading from version 14 reports 16 as the level reached.
    EXPECT_EQ(UpgradeObjectRows(dt, 14), 16);

    const TRow& r = *dt.Items(0);
    ASSERT_EQ(r.ItemCount(), 100);
    // The eighteen values moved 15 cells up, from 25 to 42 into 40 to 57, and every row is widened
    // to 100 cells.
    EXPECT_EQ(Cells(r, 40, 57), "100,101,102,103,104,105,106,107,108,109,110,111,112,113,114,115,116,117");
    // 20.5 and 30 are the midpoints of cells 10 and 12 (10 and 31) and of cells 11 and 13 (20 and
    // 40).
    EXPECT_EQ(RowText(r, 25), "20.5");
    EXPECT_EQ(RowText(r, 26), "30");
    EXPECT_EQ(Cells(r, 27, 29), "-1,-1,-1");
    // The stray value is not carried into the checked cells; cells 58 to 69 stay empty.
    EXPECT_EQ(Cells(r, 58, 69), ",,,,,,,,,,,");
    EXPECT_EQ(Cells(r, 70, 99), "45,3,0,3,0,175,,,,,0,0,0,0,0,175,66,,,,26367/65535/26367,100/100/100,0/0.5/1,,,0,45,,15,0");
    EXPECT_EQ(RowInt(r, ObjCell::ShadowDistance), 3);

    const TRow& a = *dt.Items(1);
    // Cell 24 gets style 4, cell 45 ends empty, and cell 9's value ends in cell 50 with cell 9
    // emptied.
    EXPECT_EQ(RowText(a, 24), "4");
    EXPECT_EQ(RowText(a, 45), "");
    EXPECT_EQ(RowText(a, 50), "7");
    EXPECT_EQ(RowText(a, 9), "");
    EXPECT_EQ(a.ItemCount(), 100);

    const TRow& t = *dt.Items(2);
    // The text row gets cells 59 to 65 filled as a version 15 text row does.
    EXPECT_EQ(RowText(t, 52), "");
    EXPECT_EQ(RowText(t, 55), "0");
    EXPECT_EQ(RowText(t, 56), "1");
    EXPECT_EQ(Cells(t, 57, 58), ",");
    EXPECT_EQ(Cells(t, 59, 65), "-1,26367/65535/26367,100/100/100,0/0.5/1,,45,15");

    // The fourth row keeps its old style id 99.
    EXPECT_EQ(RowText(*dt.Items(3), 24), "99");
}

TEST(ProjectVersionSteps, LineStyleTable) {
    const struct {
        int b, p, style;
    } cases[] = {{0, 0, 0}, {0, 3, 2}, {0, 8, 14}, {1, 0, 3}, {1, 6, 5}, {2, 1, 10},
                 {2, 5, 11}, {3, 0, 6}, {3, 4, 7}, {1, 1, 42}, {4, 0, 42}, {3, 7, 42}};
    for (const auto& c : cases) {
        TDataTable dt;
        QStringList row;
        for (int i = 0; i < 60; ++i) row << QString();
        // Cell 1 holds 5, cell 24 the old style 42, cell 30 the pen style and cell 35 the arrow
        // type; pairs the table lacks, such as (1,1), (4,0) and (3,7), keep 42.
        row[1] = "5"; row[24] = "42"; row[30] = QString::number(c.p); row[35] = QString::number(c.b);
        dt.AddItem(row.join(u','));
        UpgradeObjectRows(dt, 3);
        EXPECT_EQ(RowInt(*dt.Items(0), 24), c.style) << c.b << "," << c.p;
    }
}

TEST(ProjectVersionSteps, Version15OnlyFillsTextGradientsAndNewerRowsStay) {
    TDataTable dt;
    // Only the row with 9 in cell 1 is filled; the row with 3 keeps its three cells.
    dt.AddItem(QStringLiteral("1,9,x"));
    dt.AddItem(QStringLiteral("2,3,x"));
    EXPECT_EQ(UpgradeObjectRows(dt, 15), 16);
    EXPECT_EQ(Cells(*dt.Items(0), 59, 65), "-1,26367/65535/26367,100/100/100,0/0.5/1,,45,15");
    EXPECT_EQ(dt.Items(1)->ItemCount(), 3);
    // Versions 0, 16 and 17 are returned as given and the row stays untouched.
    for (int v : {0, 16, 17}) {
        TDataTable same;
        same.AddItem(QStringLiteral("1,9,x"));
        EXPECT_EQ(UpgradeObjectRows(same, v), v);
        EXPECT_EQ(same.Items(0)->ItemCount(), 3);
    }
}

TEST_F(ProjectFileTest, OldLayoutWithoutHeaderReadsItsSettingsFromThePropertyRow) {
    TNullImageView view(QSize(8, 8));
    TImageDraw d(&view, BlankSource(8, 8));
    TDataTable dt;
    dt.SetPropCount(DocProp::Count);
    // The old layout is just the deflated background, the encoded table text and the text length
    // as four little-endian bytes, with no header row and no end value.
    const QByteArray b = DeflateMax(LayerToBmpStream(TBitmap32(8, 8, 0xFF336699u)));
    dt.Props(DocProp::FormatVersion)->SetValue(9);
    dt.Props(DocProp::SrcBmpLength)->SetValue(int(b.size()));
    // Property cells 5, 20 and 22 carry the values the header checks below expect as bits per
    // pixel, JPEG quality and BMP bits per pixel.
    dt.Props(5)->SetValue(24);
    dt.Props(20)->SetValue(7);
    dt.Props(22)->SetValue(8);
    QStringList rect;
    for (int i = 0; i < 60; ++i) rect << QString();
    rect[0] = "1"; rect[1] = "3"; rect[10] = "1"; rect[11] = "1"; rect[12] = "5"; rect[13] = "5";
    dt.AddItem(rect.join(u','));
    const QByteArray e = EncodeDocumentText(dt.ToString(), DocumentCodePage());
    QByteArray file = b + e;
    const uint32_t le = uint32_t(e.size());
    for (int k = 0; k < 4; ++k) file.append(char((le >> (8 * k)) & 0xFF));
    ASSERT_TRUE(TryRead(d, file, false));
    const TRow& h = *d.FileDT()->Items(0);
    EXPECT_EQ(RowInt(h, FileHeader::BitsPerPixel), 24);
    EXPECT_EQ(RowInt(h, FileHeader::JpegQuality), 7);
    EXPECT_EQ(RowInt(h, FileHeader::BmpBitsPerPixel), 8);
    // Reading raises the version-9 rows to 16 and adds later defaults, such as shadow distance 3.
    EXPECT_EQ(RowInt(h, FileHeader::FormatVersion), 16);
    // FOriBmp stays empty since the file stores only the background.
    EXPECT_TRUE(d.FOriBmp.Empty());
    EXPECT_EQ(d.FSrcBmp.ScanLine(2)[2], 0xFF336699u);
    EXPECT_EQ(d.ShapeRowCount(), 1);
    EXPECT_EQ(RowInt(*d.DT()->Items(0), ObjCell::ShadowDistance), 3);
}

// ---- Older file names.

TEST_F(ProjectFileTest, OlderNamesMoveWithoutOverwriting) {
    auto put = [&](const QString& name, const QByteArray& data) {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    const QString img = Path("p.jpg");
    // The oldest name, without the picture extension, moves to the picture name plus ".vtda".
    put("p.ravk", "oldest");
    MigrateOldProjectNames(img);
    EXPECT_EQ(ReadAll(Path("p.jpg.vtda")), "oldest");
    EXPECT_FALSE(QFile::exists(Path("p.ravk")));
    EXPECT_FALSE(QFile::exists(Path("p.jpg.ravk")));

    // Once the new name exists nothing moves over it, so the older file stays.
    put("p.jpg.ravk", "older");
    MigrateOldProjectNames(img);
    EXPECT_EQ(ReadAll(Path("p.jpg.vtda")), "oldest");
    EXPECT_EQ(ReadAll(Path("p.jpg.ravk")), "older");

    put("q.png.ravk", "older");
    MigrateOldProjectNames(Path("q.png"));
    EXPECT_EQ(ReadAll(Path("q.png.vtda")), "older");

    // When both older names exist, the one with the picture extension wins and the other stays.
    put("r.ravk", "a");
    put("r.gif.ravk", "b");
    MigrateOldProjectNames(Path("r.gif"));
    EXPECT_EQ(ReadAll(Path("r.gif.vtda")), "b");
    EXPECT_EQ(ReadAll(Path("r.ravk")), "a");
}

// ---- Saved selections.

TEST(ProjectSelections, StoreReplacesByNameIgnoringCaseAndParsesGroupsOfFour) {
    TDataTable sel;
    StoreSelectionRow(sel, "Face", {QRect(1, 2, 3, 4)}, true, 5);
    StoreSelectionRow(sel, "other", {}, false, 0);
    // "FACE" matches "Face" ignoring case and replaces that row: the name keeps its first spelling
    // while rectangles, flag and number are replaced.
    StoreSelectionRow(sel, "FACE", {QRect(0, 0, 2, 2), QRect(5, 5, 1, 1)}, false, 7);
    ASSERT_EQ(sel.ItemCount(), 2);
    EXPECT_EQ(sel.Items(0)->ItemCount(), 8);
    EXPECT_EQ(RowText(*sel.Items(0), 0), "Face");
    // Rectangles are stored as left.top.right.bottom with right and bottom exclusive, so
    // QRect(5,5,1,1) becomes 5.5.6.6.
    EXPECT_EQ(RowText(*sel.Items(0), 1), "0.0.2.2.5.5.6.6");
    EXPECT_EQ(RowText(*sel.Items(0), 2), "0");
    EXPECT_EQ(RowText(*sel.Items(0), 3), "7");
    EXPECT_EQ(FindSelectionRow(sel, "fAcE"), 0);
    EXPECT_EQ(FindSelectionRow(sel, "none"), -1);
    const auto rects = ParseSelectionRects(RowText(*sel.Items(0), 1));
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[1], QRect(5, 5, 1, 1));
    // Anything but whole groups of four numbers parses to no rectangles at all.
    for (const char* bad : {"1.2.3", "1.2.x.4", "1.2.3.4.5"}) EXPECT_TRUE(ParseSelectionRects(bad).empty()) << bad;
}

// ---- Texts in the code page.

TEST(ProjectCodePage, TextsTheCodePageHoldsStayOneBytePerCharacter) {
    // Characters code page 1252 holds take one byte each: é is E9 and the euro sign 80.
    EXPECT_EQ(EncodeDocumentText(QStringLiteral("caf\u00e9 \u20ac"), 1252), QByteArray("caf\xE9 \x80"));
    EXPECT_EQ(DecodeDocumentText(QByteArray("caf\xE9 \x80"), 1252), QStringLiteral("caf\u00e9 \u20ac"));
    const QByteArray gb = EncodeDocumentText(QStringLiteral("\u4e2d\u6587"), 936);
    // Code page 936 stores each of these two characters in two bytes.
    EXPECT_EQ(gb, QByteArray("\xD6\xD0\xCE\xC4"));
    EXPECT_EQ(DecodeDocumentText(gb, 936), QStringLiteral("\u4e2d\u6587"));
}

TEST(ProjectCodePage, TextsTheCodePageCannotHoldAreKeptIntact) {
    const QString mixed = QStringLiteral("Tag \u4e2d\u6587 \u00e9 \U0001F600");
    EXPECT_FALSE(CodePageCanHold(mixed, 1252));
    const QByteArray stored = EncodeDocumentText(mixed, 1252);
    // Text the code page cannot hold is stored behind the marker, which reading recognises and
    // decodes intact.
    EXPECT_TRUE(stored.startsWith(Utf8TextMarker()));
    EXPECT_EQ(DecodeDocumentText(stored, 1252), mixed);
    EXPECT_EQ(DecodeDocumentText(EncodeDocumentText(QStringLiteral("\u00e9\u4e2d"), 936), 936), QStringLiteral("\u00e9\u4e2d"));
    // Bytes 1252 leaves undefined read as replacement characters.
    EXPECT_EQ(DecodeDocumentText(QByteArray("a\x81z"), 1252), QStringLiteral("a\ufffdz"));
}

TEST_F(ProjectFileTest, SelectionNamesInAnyScriptSurviveTheProject) {
    // Sets the code page used for document text; it is set back to 0 at the end.
    SetDocumentCodePage(1252);
    const QString src = WritePicture(Path("a.png"), Gradient(16, 12), ifPng, 0);
    const QString name = QStringLiteral("\u4e2d\u6587 \u00e9");
    {
        TOpened o(src);
        StoreSelectionRow(*o.Doc->FSelectionDT, name, {QRect(1, 1, 2, 2)}, true, 0);
        o.Doc->Save();
    }
    TOpened r(src);
    EXPECT_EQ(FindSelectionRow(*r.Doc->SelectionDT(), name), 0);
    SetDocumentCodePage(0);
}

} // namespace
