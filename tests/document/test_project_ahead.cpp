// Project files read on a worker and handed to the document, and the
// unedited picture a project keeps as its file, decoded only when asked for.

#include "DocTestSupport.h"
#include "SettledShape.h"

#include "base/Errors.h"
#include "document/ProjectFile.h"
#include "gfx/ImageFiles.h"
#include "objects/ImageEllipse.h"
#include "objects/ImageRectangle.h"
#include "objects/ImageSmall.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>

using namespace varnoti;
using namespace varnoti::test;

namespace {

TBitmap32 Stripes(int w, int h) {
    TBitmap32 b(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.ScanLine(y)[x] = 0xFF000000u | (uint32_t(x * 7 & 0xFF) << 16) | (uint32_t(y * 5 & 0xFF) << 8) | 0x20u;
    return b;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A document of File as the window builds it with a project read ahead.
struct TOpenedAhead {
    explicit TOpenedAhead(const QString& file) : View(QSize(64, 48)) {
        QByteArray bytes;
        Picture = DecodeImageFile(file, bytes);
        const QString project = file + QStringLiteral(".vtda");
        HandOverProject(project, std::async(std::launch::async, [project] {
                                     return ReadProjectFileAndParse(project);
                                 }).get());
        TImageDrawSource s;
        s.ImageFile = file;
        s.B32 = &Picture.Bitmap;
        s.Bpp = -1;
        Doc = std::make_unique<TImageDraw>(&View, s);
        // Taken by the document: nothing is left for another.
        Left = TakeHandedProject(project).has_value();
        Doc->InitBitmap();
        Doc->Draw();
    }
    TDecodedImage Picture;
    TNullImageView View;
    std::unique_ptr<TImageDraw> Doc;
    bool Left = true;
};

class ProjectAhead : public ::testing::Test {
protected:
    // A picture of Format with a project holding three objects, one a picture.
    QString Saved(const char* name, TImageFormat format) {
        const QString file = Dir.filePath(QString::fromLatin1(name));
        WriteImageFile(Stripes(40, 30), file, format, format == ifJpg ? 90 : 0);
        TOpened o(file);
        TImageDraw& d = *o.Doc;
        d.AddShapeRow(Settled<TImgRectangle>(d, 1, QRect(2, 3, 12, 9), 0x000000FF));
        d.AddShapeRow(Settled<TImgEllipse>(d, 2, QRect(20, 4, 10, 10), 0x00FF0000));
        auto pic = Settled<TImgSmall>(d, 3, QRect(5, 15, 8, 6), clWhite);
        pic->SetSrcBmp(TBitmap32(4, 3, 0x80FF8000u));
        d.AddShapeRow(std::move(pic));
        // Background pixels the flattened file does not have alone.
        d.BeginEdit();
        d.Touch(QRect(30, 20, 4, 4));
        d.FSrcBmp.FillRect(30, 20, 34, 24, 0xFF00FF00u);
        d.EndEdit();
        d.Draw();
        d.Save();
        return file;
    }
    QTemporaryDir Dir;
    TDataTable Undo, Actions;
    void AttachUndo(TImageDraw& d) {
        d.FUndoDT = &Undo;
        d.FActionDT = &Actions;
        d.SaveUndoFirst();
    }
};

TEST_F(ProjectAhead, ParsedOnAWorkerOpensAsReadingTheFileDoes) {
    for (const auto& [name, format] : {std::pair{"a.png", ifPng}, std::pair{"b.jpg", ifJpg}, std::pair{"c.bmp", ifBmp}}) {
        SCOPED_TRACE(name);
        const QString file = Saved(name, format);
        TOpened direct(file);
        TOpenedAhead ahead(file);
        EXPECT_TRUE(ahead.Doc->FMsgString.isEmpty()) << ahead.Doc->FMsgString.toStdString();
        EXPECT_FALSE(ahead.Left);
        ASSERT_EQ(ahead.Doc->ShapeRowCount(), 3);
        EXPECT_EQ(ahead.Doc->DT()->ToString(), direct.Doc->DT()->ToString());
        EXPECT_EQ(ahead.Doc->FileDT()->ToString(), direct.Doc->FileDT()->ToString());
        EXPECT_EQ(ahead.Doc->FSrcBmp, direct.Doc->FSrcBmp);
        EXPECT_EQ(ahead.Doc->FSrcBmp.Pixel(31, 21), 0xFF00FF00u);
        EXPECT_EQ(*ahead.Doc->FBitmap, *direct.Doc->FBitmap);
        const auto* pic = dynamic_cast<const TImgSmall*>(ahead.Doc->ShapeAt(2));
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->SrcBmp().Pixel(3, 2), 0x80FF8000u);
        EXPECT_FALSE(ahead.Doc->Changed());
    }
}

// A project found damaged by the worker gives the message a damaged project
// always gave, and the picture opens alone and takes edits and undo.
TEST_F(ProjectAhead, DamageFoundByTheWorkerGivesTheSameMessageAndAUsablePicture) {
    const QString file = Saved("a.png", ifPng);
    const QByteArray p = ReadAll(file + ".vtda");
    const QByteArray damaged[] = {p.left(p.size() / 2) + p.right(12), p.left(p.size() - 1), QByteArray("x")};
    for (const QByteArray& bytes : damaged) {
        WriteAll(file + ".vtda", bytes);
        TOpened direct(file);
        TOpenedAhead ahead(file);
        ASSERT_FALSE(direct.Doc->FMsgString.isEmpty());
        EXPECT_EQ(ahead.Doc->FMsgString, direct.Doc->FMsgString);
        EXPECT_EQ(ahead.Doc->ShapeRowCount(), 0);
        EXPECT_EQ(ahead.Doc->FSrcBmp, ahead.Picture.Bitmap);
        EXPECT_EQ(ahead.Doc->FOriBmpFileMS, ReadAll(file));

        TImageDraw& d = *ahead.Doc;
        AttachUndo(d);
        const TBitmap32 before = d.FSrcBmp;
        d.BeginEdit();
        d.Touch(QRect(0, 0, 2, 2));
        d.FSrcBmp.FillRect(0, 0, 2, 2, 0xFF123456u);
        d.EndEdit();
        EXPECT_EQ(d.FSrcBmp.Pixel(1, 1), 0xFF123456u);
        EXPECT_EQ(OriginalPicture(d), ahead.Picture.Bitmap); // the opened picture is untouched
        d.Undo();
        EXPECT_EQ(d.FSrcBmp, before);
        Undo.Clear();
        Actions.Clear();
    }
}

// The unedited picture of a project is its kept file: nothing is decoded at
// opening or saving, and restoring decodes it then.
TEST_F(ProjectAhead, KeptOriginalIsDecodedOnlyWhenAskedFor) {
    const QString file = Saved("a.jpg", ifJpg);
    const QByteArray project = ReadAll(file + ".vtda");
    const int keptLength = [&] {
        TOpened o(file);
        return o.Doc->DT()->Props(DocProp::OriBmpLength)->Value();
    }();
    const QByteArray kept = project.left(keptLength);
    const TBitmap32 keptPicture = DecodeImageData(kept).Bitmap;
    for (const bool viaWorker : {false, true}) {
        SCOPED_TRACE(viaWorker);
        std::unique_ptr<TOpened> direct;
        std::unique_ptr<TOpenedAhead> ahead;
        if (viaWorker) ahead = std::make_unique<TOpenedAhead>(file);
        else direct = std::make_unique<TOpened>(file);
        TImageDraw& d = viaWorker ? *ahead->Doc : *direct->Doc;
        EXPECT_TRUE(d.FOriBmp.Empty());
        EXPECT_EQ(d.FOriBmpFileMS, kept);
        EXPECT_EQ(OriginalPictureSize(d), QSize(40, 30));
        // Saving writes the kept bytes back without decoding them.
        d.Save();
        EXPECT_TRUE(ReadAll(file + ".vtda").startsWith(kept));
        EXPECT_TRUE(d.FOriBmp.Empty());

        AttachUndo(d);
        const TBitmap32 before = d.FSrcBmp;
        d.ImageRestore();
        EXPECT_EQ(d.FSrcBmp, keptPicture);
        EXPECT_EQ(d.FOriBmp, keptPicture);
        d.Undo();
        EXPECT_EQ(d.FSrcBmp, before);
        EXPECT_EQ(d.FOriBmp, keptPicture);
        Undo.Clear();
        Actions.Clear();
    }
}

// A kept file whose header reads but whose pixels do not is found when the
// unedited picture is first asked for: restoring refuses with the reader's
// error and the document stays as it was.
TEST_F(ProjectAhead, DamagedKeptFileFoundLateLeavesTheDocumentAsItWas) {
    const QString file = Saved("a.png", ifPng);
    QByteArray project = ReadAll(file + ".vtda");
    const qsizetype idat = project.indexOf("IDAT");
    ASSERT_GT(idat, 0);
    // The compressed pixels and their checksum become noise.
    for (qsizetype i = idat + 4; i < idat + 40 && i < project.size(); ++i) project[i] = char(project[i] ^ 0x5A);
    WriteAll(file + ".vtda", project);
    TOpenedAhead o(file);
    TImageDraw& d = *o.Doc;
    ASSERT_TRUE(d.FMsgString.isEmpty()) << d.FMsgString.toStdString();
    EXPECT_EQ(d.ShapeRowCount(), 3);
    AttachUndo(d);
    const TBitmap32 before = d.FSrcBmp;
    const int undoCount = d.UndoCount();
    EXPECT_THROW(d.ImageRestore(), EReadError);
    EXPECT_EQ(d.FSrcBmp, before);
    EXPECT_EQ(d.UndoCount(), undoCount);
    // The kept bytes are saved again as they were.
    d.Save();
    EXPECT_TRUE(ReadAll(file + ".vtda").startsWith(project.left(d.DT()->Props(DocProp::OriBmpLength)->Value())));
}

// A project handed over is taken once, by the document of its own file; a
// document of another file reads its own project.
TEST_F(ProjectAhead, AHandedProjectIsTakenOnceAndOnlyForItsFile) {
    const QString a = Saved("a.png", ifPng);
    const QString b = Dir.filePath("b.png");
    WriteImageFile(Stripes(20, 10), b, ifPng, 0);
    HandOverProject(a + ".vtda", ReadProjectFileAndParse(a + ".vtda"));
    EXPECT_FALSE(TakeHandedProject(b + ".vtda").has_value());
    {
        TOpened other(b);
        EXPECT_EQ(other.Doc->ShapeRowCount(), 0);
        EXPECT_TRUE(other.Doc->FMsgString.isEmpty());
    }
    const std::optional<TProjectRead> taken = TakeHandedProject(Dir.filePath("./a.png.vtda"));
    ASSERT_TRUE(taken.has_value());
    ASSERT_NE(taken->Data, nullptr);
    EXPECT_EQ(taken->Data->DT->ItemCount(), 3);
    EXPECT_FALSE(TakeHandedProject(a + ".vtda").has_value());
    // An error handed over stands for the file: the document opens the
    // picture alone and says why.
    HandOverProject(a + ".vtda", TProjectRead{nullptr, QStringLiteral("The project file is damaged: test")});
    TOpened o(a);
    EXPECT_EQ(o.Doc->ShapeRowCount(), 0);
    EXPECT_TRUE(o.Doc->FMsgString.endsWith(QStringLiteral("The project file is damaged: test"))) << o.Doc->FMsgString.toStdString();
    DropHandedProject();
}

// A block A that is no picture at all is still refused at opening.
TEST_F(ProjectAhead, KeptBlockThatIsNoPictureIsDamageAtOpening) {
    const QString file = Saved("a.png", ifPng);
    QByteArray project = ReadAll(file + ".vtda");
    project[1] = 'X'; // "\x89PNG" no more
    WriteAll(file + ".vtda", project);
    TOpenedAhead o(file);
    EXPECT_FALSE(o.Doc->FMsgString.isEmpty());
    EXPECT_EQ(o.Doc->ShapeRowCount(), 0);
}

} // namespace
