// Opening a picture with its project file in the window: the flattened
// picture is shown while the project is read on a worker, and the document
// with its objects takes its place; a damaged project reads as before.

#include "AppTestEnv.h"

#include "app/DecodeAhead.h"
#include "app/EditorCommands.h"
#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/ImageViewWidget.h"
#include "document/ImageDraw.h"
#include "gfx/ImageFiles.h"
#include "objects/ImageRectangle.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace varnoti;

namespace {

std::unique_ptr<TImgRectangle> Box(TImageDraw& d, int id, QRect r) {
    auto s = std::make_unique<TImgRectangle>(&d, id);
    s->SetShadowMode(-1);
    s->SetReflectMode(-1);
    s->SetGradientMode(-1);
    s->SetOpacity(255);
    s->SetFillColor(0x0000FF);
    s->SetIsFill(true);
    s->SetSRect(r);
    s->CalcCenterPoint();
    s->InitPoints(false);
    s->CalcPoints(true);
    s->SetCreating(false);
    return s;
}

class WindowOpenProject : public ::testing::Test {
protected:
    void SetUp() override {
        InitAppGlobals(QString::fromLatin1(kAppId), kEditionCode, TAppGlobalsOptions{Home.Path("data"), 0});
        Picture = Home.Path("pic.png");
        ASSERT_TRUE(WriteImageFile(TBitmap32(120, 90, 0xFF406080u), Picture, ifPng, 0));
        {
            // The picture saved with two objects: the file is the flattened
            // document, the project keeps the objects.
            QByteArray bytes;
            TDecodedImage img = DecodeImageFile(Picture, bytes);
            TImageDrawSource s;
            s.ImageFile = Picture;
            s.B32 = &img.Bitmap;
            TImageDraw d(nullptr, s);
            d.InitBitmap();
            d.AddShapeRow(Box(d, 1, QRect(10, 10, 30, 20)));
            d.AddShapeRow(Box(d, 2, QRect(60, 40, 20, 30)));
            d.Draw();
            d.Save();
        }
        Flattened = DecodeImageFile(Picture).Bitmap;
        W = std::make_unique<TfrmImageEditor>();
        W->Commands()->Quiet = true;
        W->resize(1000, 700);
        W->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
    }
    void TearDown() override {
        DropDecodeAhead();
        W.reset();
        FreeAppGlobals();
    }
    TTempHome Home;
    QString Picture;
    TBitmap32 Flattened;
    std::unique_ptr<TfrmImageEditor> W;
};

// The project is read on a worker, at start-up together with the picture:
// the document that opens has its objects over the background, and the view
// shows what the flattened file shows.
TEST_F(WindowOpenProject, TheDocumentOpensWithItsObjectsReadOnAWorker) {
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart);
        const QString file = Home.Path(atStart ? "start.png" : "later.png");
        ASSERT_TRUE(QFile::copy(Picture, file));
        ASSERT_TRUE(QFile::copy(Picture + ".vtda", file + ".vtda"));
        if (atStart) StartDecodeAhead(file);
        ASSERT_TRUE(W->Commands()->OpenFile(file));
        // Taken by the opening, not left for a later one.
        EXPECT_FALSE(TakeProjectAhead(file).valid());
        TImageDraw* d = W->Document();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->FFileName, file);
        EXPECT_EQ(W->findChild<QMessageBox*>(QStringLiteral("mbDocumentMessage")), nullptr);
        EXPECT_EQ(d->ShapeRowCount(), 2);
        EXPECT_EQ(d->FSrcBmp.Pixel(15, 15), 0xFF406080u); // the object is not in the background
        EXPECT_EQ(W->Image()->Bitmap().Pixel(15, 15), Flattened.Pixel(15, 15));
        EXPECT_NE(Flattened.Pixel(15, 15), 0xFF406080u);
        EXPECT_FALSE(d->Changed());
    }
    DropDecodeAhead();
}

// A damaged project read on the worker (here ahead, at start-up) gives the
// message of before; the picture opens alone and takes edits.
TEST_F(WindowOpenProject, ADamagedProjectOpensThePictureAloneWithItsMessage) {
    QFile f(Picture + ".vtda");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not a project");
    f.close();
    StartDecodeAhead(Picture);
    ASSERT_TRUE(W->Commands()->OpenFile(Picture));
    TImageDraw* d = W->Document();
    ASSERT_NE(d, nullptr);
    // The message the window shows for a project it cannot restore.
    const auto* box = W->findChild<QMessageBox*>(QStringLiteral("mbDocumentMessage"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().startsWith(QStringLiteral("The objects of \"pic.png\" could not be restored"))) << box->text().toStdString();
    EXPECT_EQ(d->ShapeRowCount(), 0);
    EXPECT_EQ(d->FSrcBmp, Flattened);
    d->BeginEdit();
    d->Touch(QRect(0, 0, 4, 4));
    d->FSrcBmp.FillRect(0, 0, 4, 4, 0xFFFF0000u);
    d->EndEdit();
    EXPECT_TRUE(W->Commands()->CanUndo());
    W->Commands()->Undo();
    EXPECT_EQ(d->FSrcBmp, Flattened);
}

} // namespace
