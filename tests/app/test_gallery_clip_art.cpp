// A new gallery imports the clip art shipped with the program: each listed
// folder becomes a category under the first one, its pictures get rows and
// thumbnails (made by the real workers), and a damaged file is skipped with
// a message in the window's information line.
#include "AppTestEnv.h"

#include "app/Language.h"
#include "gallery/GalleryCells.h"
#include "gallery/ui/ImageGalleryForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QThread>

using namespace varnoti;

namespace {

template <class F>
bool Pump(F Done) {
    QElapsedTimer t;
    t.start();
    while (!Done()) {
        if (t.elapsed() > 60000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

void WriteClip(const QString& Path, QColor C) {
    // Makes a 96 × 96 transparent picture with an opaque square from 20 to 75 in each direction.
    // The thumbnail check below relies on this: a transparent corner and an opaque middle.
    QImage img(96, 96, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = 20; y < 76; ++y)
        for (int x = 20; x < 76; ++x) img.setPixelColor(x, y, C);
    ASSERT_TRUE(img.save(Path));
}

int RowNamed(TfrmImageGallery& F, const QString& Name) {
    // Scans the category tree in order and returns the first row with that name, or −1 if there is
    // none.
    for (int row : F.Store().Tree().Ordered())
        if (F.Store().Tree().Node(row)->Name == Name) return row;
    return -1;
}

} // namespace

TEST(GalleryClipArt, ANewGalleryImportsTheClipArtWithThumbnails) {
    TTempHome home;
    LoadLangTable();
    // The cache points into the temporary home, so thumbnails are made fresh by the workers rather
    // than found in a cache from an earlier run.
    home.Set("XDG_CACHE_HOME", home.Path(QStringLiteral("cache")));
    const QString clips = home.Path(QStringLiteral("Cliparts"));
    ASSERT_TRUE(QDir().mkpath(clips + QStringLiteral("/Marks")));
    ASSERT_TRUE(QDir().mkpath(clips + QStringLiteral("/Arrows")));
    WriteClip(clips + QStringLiteral("/Marks/check.png"), QColor(30, 160, 60));
    WriteClip(clips + QStringLiteral("/Marks/cross.png"), QColor(200, 30, 30));
    QFile bad(clips + QStringLiteral("/Marks/damaged.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The explicit length 25 is needed because the literal contains zero bytes, which would
    // otherwise end it early. The file then fails to decode as a picture.
    bad.write("\x89PNG\r\n\x1a\n\0\0\0\rIHDR garbage", 25);
    bad.close();
    WriteClip(clips + QStringLiteral("/Arrows/left.png"), QColor(20, 90, 210));
    {
        // The folder list: cell 0 is the folder and cell 1 is the category name. The Marks folder
        // therefore appears as "Check marks".
        TDataTable list;
        TRow* r = list.AddItem(QStringLiteral(","));
        r->Items(0)->SetText(QStringLiteral("Marks"));
        r->Items(1)->SetText(QStringLiteral("Check marks"));
        r = list.AddItem(QStringLiteral(","));
        r->Items(0)->SetText(QStringLiteral("Arrows"));
        r->Items(1)->SetText(QStringLiteral("Arrows"));
        list.SaveAs(clips + QStringLiteral("/IEStamp.db"));
    }

    TRow row6;
    row6.Init(QStringLiteral(",,120,0,0,-1,180"));
    auto form = std::make_unique<TfrmImageGallery>(home.Path(QStringLiteral("gallery")), &row6,
                                                   QStringList{"Mine", "Shots", "Photos", "Clips", "Other"});
    // The clip art folder is set before show, so the new gallery finds it when it opens.
    form->SetClipArtFolder(clips);
    form->resize(900, 620);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Waits until the last listed folder has a category and the import has finished.
    ASSERT_TRUE(Pump([&] { return RowNamed(*form, QStringLiteral("Arrows")) >= 0 && !form->ImportingClipArt(); }));

    const int first = form->Store().Tree().Roots().front();
    const int marks = RowNamed(*form, QStringLiteral("Check marks"));
    const int arrows = RowNamed(*form, QStringLiteral("Arrows"));
    ASSERT_GE(marks, 0);
    EXPECT_EQ(form->Store().Tree().Node(marks)->Parent, first);
    EXPECT_EQ(form->Store().Tree().Node(arrows)->Parent, first);
    // The damaged file is skipped and named in the information line.
    EXPECT_TRUE(form->InfoText().contains(QStringLiteral("damaged.png"))) << form->InfoText().toStdString();
    auto* tree = form->findChild<TGalleryTreeView*>(QStringLiteral("tvType"));
    ASSERT_NE(tree->ItemOfRow(marks), nullptr);
    // The tree view mirrors the store: the Marks item sits under the first root's item.
    EXPECT_EQ(tree->ItemOfRow(marks)->parent(), tree->ItemOfRow(first));

    form->LoadData(marks);
    // Only the two good pictures get rows, named without their extension; the damaged one has
    // none.
    ASSERT_EQ(form->ShownTable()->ItemCount(), 2);
    EXPECT_EQ(form->ShownTable()->Items(0)->Items(kPicName)->Text(), QStringLiteral("check"));
    EXPECT_EQ(form->ShownTable()->Items(1)->Items(kPicName)->Text(), QStringLiteral("cross"));
    // The thumbnails come from the real workers, so the test waits for both of them.
    ASSERT_TRUE(Pump([&] { return form->ThumbsReady() == 2; }));
    for (int i = 0; i < 2; ++i) {
        const int id = form->ShownTable()->Items(i)->Items(kPicId)->Value();
        const QImage* thumb = form->Thumbs().Find(id);
        ASSERT_NE(thumb, nullptr) << i;
        // The clip art keeps its transparency in the thumbnail.
        EXPECT_EQ(thumb->pixelColor(2, 2).alpha(), 0);
        EXPECT_EQ(thumb->pixelColor(thumb->width() / 2, thumb->height() / 2).alpha(), 255);
    }

    // Not a new gallery the next time: nothing imported again.
    form->close();
    form.reset();
    // The same gallery folder is opened again. It is no longer new, so no import starts.
    form = std::make_unique<TfrmImageGallery>(home.Path(QStringLiteral("gallery")), &row6,
                                              QStringList{"Mine", "Shots", "Photos", "Clips", "Other"});
    form->SetClipArtFolder(clips);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QCoreApplication::processEvents();
    // The first folder would have been imported at once, the rest queued.
    EXPECT_FALSE(form->ImportingClipArt());
    // Exactly one "Check marks" category shows that nothing was imported twice.
    int named = 0;
    for (int row : form->Store().Tree().Ordered())
        if (form->Store().Tree().Node(row)->Name == QStringLiteral("Check marks")) ++named;
    EXPECT_EQ(named, 1);
}
