// The gallery window under the offscreen platform: thumbnails from the
// workers, the rubber band, moving pictures between categories, renaming
// categories, and a look at 200 thumbnails.
#include "AppTestEnv.h"

#include "app/Language.h"
#include "gallery/GalleryCells.h"
#include "gallery/ui/GalleryPictureView.h"
#include "gallery/ui/ImageGalleryForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QThread>

using namespace varnoti;

namespace {

// Spins the event loop in 20 ms slices with a 2 ms sleep between them until Done returns true, so
// results posted from worker threads get delivered. After 60 s it gives up and returns false, and
// the callers wrap it in ASSERT_TRUE so a stuck test fails instead of hanging.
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

// Fills a W×H picture with C and draws a white diagonal through it, one pixel per column at row
// (x*H)/W. For example, W=80 and H=60 put x=40 at y=30. QImage::save picks the format from the
// suffix, and the path is returned so callers can collect it.
QString Picture(const QString& Path, int W, int H, QColor C) {
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(C);
    for (int x = 0; x < W; ++x) img.setPixelColor(x, (x * H) / W, Qt::white);
    img.save(Path);
    return Path;
}

// Each test gets its own temporary home, a config row the form reads and writes through a pointer,
// and a form that Open builds.
class GalleryWindow : public ::testing::Test {
protected:
    TTempHome home;
    TRow row6;
    std::unique_ptr<TfrmImageGallery> form;
    void SetUp() override {
        LoadLangTable();
        // Points XDG_CACHE_HOME inside the temporary home, so anything written under that standard
        // cache location stays out of the real user's folders.
        home.Set("XDG_CACHE_HOME", home.Path(QStringLiteral("cache")));
        row6.Init(QStringLiteral(",,120,0,0,-1,180"));
    }
    // The form is built over the "gallery" folder of the temporary home with five category names,
    // then shown and awaited. A failed ASSERT here leaves only Open, not the calling test.
    void Open() {
        form = std::make_unique<TfrmImageGallery>(home.Path(QStringLiteral("gallery")), &row6,
                                                  QStringList{"Mine", "Shots", "Photos", "Clips", "Other"});
        form->resize(900, 620);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Looks the picture view up by its object name, so a renamed widget makes this return nullptr.
    TGalleryPictureView* View() { return form->findChild<TGalleryPictureView*>(QStringLiteral("pnlImage")); }
    // Sizes and colours vary with i: width 80+(i%7)*40, height 60+(i%5)*30, hue (i*37)%360. For
    // example, i=8 gives 120×150 at hue 296. EXPECT rather than ASSERT keeps the list returned
    // even when AddFiles adds fewer.
    QStringList AddPictures(int N) {
        QStringList files;
        for (int i = 0; i < N; ++i)
            files << Picture(home.Path(QStringLiteral("src%1.png").arg(i)), 80 + (i % 7) * 40, 60 + (i % 5) * 30,
                             QColor::fromHsv((i * 37) % 360, 160, 220));
        EXPECT_EQ(form->AddFiles(files), N);
        return files;
    }
    bool Selected(int I) { return form->ShownTable()->Items(I)->Items(kPicSelected)->AsBool(); }
};

} // namespace

TEST_F(GalleryWindow, ThumbnailsArriveForTheCategoryShown) {
    Open();
    AddPictures(12);
    // All 12 pictures land in the category shown first, and the test waits for every thumbnail.
    ASSERT_TRUE(Pump([&] { return form->ThumbsReady() == 12; }));
    // Another category and back: results belong to the category shown.
    form->LoadData(4);
    // The ready count restarts at zero as soon as another category is loaded.
    EXPECT_EQ(form->ThumbsReady(), 0);
    // Switches once more before settling on category 1, so the 12 thumbnails counted afterwards
    // come from the last load.
    form->LoadData(form->Store().Tree().Roots().front() == 0 ? 1 : 0);
    form->LoadData(1);
    ASSERT_TRUE(Pump([&] { return form->ThumbsReady() == 12; }));
    // A new size drops every thumbnail and makes them again at that size.
    form->SetThumbWidth(200);
    EXPECT_EQ(form->ThumbWidth(), 200);
    // The new width is also written back into the config row the form was given.
    EXPECT_EQ(row6.Items(kCfgThumbWidth)->Value(), 200);
    ASSERT_TRUE(Pump([&] { return form->ThumbsReady() == 12; }));
}

TEST_F(GalleryWindow, RubberBandSelectsTheCellsItCrossesAndAClickClears) {
    Open();
    AddPictures(6);
    TGalleryPictureView* v = View();
    const QRect c0 = v->CellOnView(0);
    const QRect c1 = v->CellOnView(1);
    QWidget* vp = v->viewport();
    // From the gap left of cell 0 across the middle of cells 0 and 1.
    const QPoint from(4, c0.top() + 10);
    // Ends halfway across cell 1 and at the vertical middle of cell 0, so the band crosses cells 0
    // and 1 and stops before cell 2.
    const QPoint to(c1.left() + c1.width() / 2, c0.top() + c0.height() / 2);
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    // The move is built by hand so that it reports the left button as held, as a drag does, while
    // it is sent between the press and the release.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), vp->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
    EXPECT_TRUE(Selected(0));
    EXPECT_TRUE(Selected(1));
    EXPECT_FALSE(Selected(2));
    // A press and release on the background without moving selects nothing.
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(4, 4));
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(Selected(i)) << i;
}

TEST_F(GalleryWindow, SelectedPicturesMoveToAnotherCategory) {
    Open();
    AddPictures(5);
    QWidget* vp = View()->viewport();
    // A plain click selects cell 1 and a Ctrl-click adds cell 3 without clearing it.
    QTest::mouseClick(vp, Qt::LeftButton, {}, View()->CellOnView(1).center());
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, View()->CellOnView(3).center());
    EXPECT_TRUE(Selected(1));
    EXPECT_TRUE(Selected(3));
    // The id is taken before the move, because row 3 of the shown table no longer names the same
    // picture afterwards.
    const int id3 = form->ShownTable()->Items(3)->Items(kPicId)->Value();
    // Returns how many pictures moved. The shown table then falls from 5 rows to 3.
    EXPECT_EQ(form->MovePicturesTo(4), 2);
    EXPECT_EQ(form->ShownTable()->ItemCount(), 3);
    EXPECT_EQ(form->Store().CategoryOfId(id3), 4);
    auto* tree = form->findChild<TGalleryTreeView*>(QStringLiteral("tvType"));
    // The tree label of category 4 carries its picture count in brackets.
    EXPECT_TRUE(tree->ItemOfRow(4)->text(0).endsWith(QStringLiteral("(2)")));
    // Rebuilding the form over the same folder shows that the move was stored, not only shown.
    form->close();
    form.reset();
    Open();
    form->LoadData(4);
    EXPECT_EQ(form->ShownTable()->ItemCount(), 2);
}

TEST_F(GalleryWindow, CategoryNamesOfThirtyOneCharactersAreRefused) {
    Open();
    auto* tree = form->findChild<TGalleryTreeView*>(QStringLiteral("tvType"));
    QTreeWidgetItem* it = tree->ItemOfRow(2);
    ASSERT_NE(it, nullptr);
    // Editing the tree item's text is what triggers the rename. At 31 characters the store keeps
    // "Photos", the item's text goes back, and an info text is set, while 30 characters are
    // accepted.
    it->setText(0, QString(31, u'z'));
    EXPECT_EQ(form->Store().Tree().Node(2)->Name, QStringLiteral("Photos"));
    EXPECT_EQ(it->text(0), QStringLiteral("Photos"));
    EXPECT_FALSE(form->InfoText().isEmpty());
    it->setText(0, QString(30, u'z'));
    EXPECT_EQ(form->Store().Tree().Node(2)->Name, QString(30, u'z'));
}

TEST_F(GalleryWindow, TreeDropPlacesFollowTheThirdsOfTheLine) {
    Open();
    auto* tree = form->findChild<TGalleryTreeView*>(QStringLiteral("tvType"));
    const QRect r = tree->visualItemRect(tree->ItemOfRow(4));
    int row = -1;
    TDropPlace place = TDropPlace::Into;
    // Each DropTarget call reports the row and place through its out-parameters: the top edge
    // gives Before, the centre Into and the bottom edge After.
    ASSERT_TRUE(tree->DropTarget(QPoint(r.center().x(), r.top()), row, place));
    EXPECT_EQ(row, 4);
    EXPECT_EQ(place, TDropPlace::Before);
    ASSERT_TRUE(tree->DropTarget(QPoint(r.center().x(), r.center().y()), row, place));
    EXPECT_EQ(place, TDropPlace::Into);
    ASSERT_TRUE(tree->DropTarget(QPoint(r.center().x(), r.bottom()), row, place));
    EXPECT_EQ(place, TDropPlace::After);
    // Category 2 sits below category 0, so dropping 0 into it is refused.
    EXPECT_FALSE(form->MoveCategory(0, 2, TDropPlace::Into)) << "onto its own child";
    EXPECT_TRUE(form->MoveCategory(4, 0, TDropPlace::Before));
    // The roots end as 4 then 0, and the window title follows to category 4's name.
    EXPECT_EQ(form->Store().Tree().Roots(), (std::vector<int>{4, 0}));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Other"));
}

TEST_F(GalleryWindow, TwoHundredThumbnailsOnTheScreen) {
    Open();
    form->resize(1100, 760);
    AddPictures(200);
    // Uses >= because the count only has to reach 200 thumbnails.
    ASSERT_TRUE(Pump([&] { return form->ThumbsReady() >= 200; }));
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, View()->CellOnView(2).center());
    QApplication::processEvents();
    const QImage shot = form->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    const QString out = qEnvironmentVariable("VARNOTI_SCREENSHOT_DIR");
    // The screenshot is written only when VARNOTI_SCREENSHOT_DIR is set.
    if (!out.isEmpty()) shot.save(out + QStringLiteral("/gallery_200.png"));
    // The first cell shows its thumbnail: not all white.
    const QRect c = View()->CellOnView(0).translated(View()->viewport()->mapTo(form.get(), QPoint(0, 0)));
    // Samples 30 px below the cell's top at its centre, inside the thumbnail, where a coloured
    // picture can't be pure white.
    const QColor mid = shot.pixelColor(c.center().x(), c.top() + 30);
    EXPECT_NE(mid, QColor(Qt::white));
}

// A category that is not loaded yet is read off the window's thread: the
// window is there (and responsive) at once, the pictures come when read.
TEST_F(GalleryWindow, ACategoryIsReadOffTheWindowsThread) {
    Open();
    AddPictures(30);
    ASSERT_TRUE(Pump([&] { return form->ThumbsReady() >= 30; }));
    const int shown = form->CurrentCategory();
    form->close();
    form.reset();
    // Built without running the event loop: the read cannot have been taken.
    form = std::make_unique<TfrmImageGallery>(home.Path(QStringLiteral("gallery")), &row6,
                                              QStringList{"Mine", "Shots", "Photos", "Clips", "Other"});
    // A freshly built form returns to the category shown before, yet holds no table and no cells
    // for it.
    EXPECT_EQ(form->CurrentCategory(), shown);
    EXPECT_FALSE(form->Store().IsLoaded(shown));
    EXPECT_EQ(form->LoadedTable(), nullptr);
    EXPECT_EQ(View()->IndexAt(QPoint(10, 10)), -1) << "no cells yet";
    form->resize(900, 620);
    form->show();
    // Only once the form is shown and events run does the read finish and a table appear.
    ASSERT_TRUE(Pump([&] { return form->LoadedTable() != nullptr; }));
    EXPECT_EQ(form->LoadedTable()->ItemCount(), 30);
    EXPECT_EQ(View()->IndexAt(View()->CellOnView(0).center()), 0);
    // Thirty cells need more height than the viewport, so a scroll range appears only after the
    // whole category is laid out.
    EXPECT_GT(View()->verticalScrollBar()->maximum(), 0) << "the view spans the category";
    ASSERT_TRUE(Pump([&] { return form->ThumbsReady() >= 30; }));
}
