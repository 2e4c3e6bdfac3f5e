// The gallery window holds a bounded number of thumbnail bytes: scrolling
// over a category much larger than the bound releases the thumbnails left
// behind, and scrolling back brings them again from the thumbnail cache
// through the real workers, with a placeholder meanwhile.
#include "AppTestEnv.h"

#include "app/Language.h"
#include "gallery/GalleryCells.h"
#include "gallery/ui/GalleryPictureView.h"
#include "gallery/ui/ImageGalleryForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdlib>

using namespace varnoti;

namespace {

constexpr int kPictures = 240;
constexpr int64_t kThumbBytes = 120 * 90 * 4; // a 160 x 120 picture at the 120 px size

QColor ColourOf(int I) {
    return QColor::fromHsv((I * 47) % 360, 200, 210);
}

bool Near(QColor A, QColor B) {
    return std::abs(A.red() - B.red()) <= 6 && std::abs(A.green() - B.green()) <= 6 &&
           std::abs(A.blue() - B.blue()) <= 6;
}

class GalleryThumbMemory : public ::testing::Test {
protected:
    TTempHome home;
    TRow row6;
    std::unique_ptr<TfrmImageGallery> form;
    TGalleryPictureView* view = nullptr;
    int64_t maxHeld = 0;

    void SetUp() override {
        LoadLangTable();
        home.Set("XDG_CACHE_HOME", home.Path(QStringLiteral("cache")));
        row6.Init(QStringLiteral(",,120,0,0,-1,180"));
        form = std::make_unique<TfrmImageGallery>(home.Path(QStringLiteral("gallery")), &row6,
                                                  QStringList{"Mine", "Shots", "Photos", "Clips", "Other"});
        form->resize(900, 620);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        view = form->findChild<TGalleryPictureView*>(QStringLiteral("pnlImage"));
        ASSERT_NE(view, nullptr);
    }

    // Pumps events until Done, noting the most bytes held meanwhile.
    template <class F>
    bool Pump(F Done) {
        QElapsedTimer t;
        t.start();
        while (!Done()) {
            if (t.elapsed() > 90000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            maxHeld = std::max(maxHeld, form->Thumbs().HeldBytes());
            QThread::msleep(2);
        }
        maxHeld = std::max(maxHeld, form->Thumbs().HeldBytes());
        return true;
    }

    int IdAt(int Index) { return form->ShownTable()->Items(Index)->Items(kPicId)->Value(); }

    // Indexes of the cells wholly or partly on the screen.
    std::vector<int> Visible() {
        std::vector<int> out;
        for (int i = 0; i < form->ShownTable()->ItemCount(); ++i)
            if (view->viewport()->rect().intersects(view->CellOnView(i))) out.push_back(i);
        return out;
    }
    std::vector<int> WhollyVisible() {
        std::vector<int> out;
        for (int i : Visible())
            if (view->viewport()->rect().contains(view->CellOnView(i))) out.push_back(i);
        return out;
    }
    bool VisibleHeld() {
        for (int i : Visible())
            if (!form->Thumbs().Held(IdAt(i))) return false;
        return true;
    }
    // The colour at the middle of cell Index's thumbnail on the screen.
    QColor ThumbMiddle(int Index) {
        const QImage shot = view->viewport()->grab().toImage();
        const QRect c = view->CellOnView(Index);
        return shot.pixelColor(c.center().x(), c.top() + (c.height() - 90 - kCaptionBand) / 2 + 1 + 45);
    }
};

} // namespace

TEST_F(GalleryThumbMemory, HeldBytesStayUnderTheBoundAndReleasedThumbnailsComeBack) {
    QStringList files;
    for (int i = 0; i < kPictures; ++i) {
        QImage img(160, 120, QImage::Format_RGB32);
        img.fill(ColourOf(i));
        const QString f = home.Path(QStringLiteral("p%1.png").arg(i));
        ASSERT_TRUE(img.save(f));
        files << f;
    }
    // Only the screen is pinned; the bound holds about half again as much.
    form->SetKeepMargin(0);
    const int cols = view->Columns();
    const int screenRows = view->viewport()->height() / std::max(1, view->verticalScrollBar()->pageStep()) + 3;
    const int64_t bound = cols * screenRows * kThumbBytes * 3 / 2;
    ASSERT_LT(bound, kPictures * kThumbBytes / 3) << "the category must be much larger than the bound";
    form->Thumbs().SetByteBound(bound);
    ASSERT_EQ(form->AddFiles(files), kPictures);

    // Every thumbnail gets made (and cached on disk), few stay held.
    ASSERT_TRUE(Pump([&] { return form->ThumbsReady() == kPictures && VisibleHeld(); }));
    EXPECT_LE(maxHeld, bound);
    EXPECT_LT(form->Thumbs().HeldCount(), kPictures / 2);
    EXPECT_GT(form->Thumbs().Released(), 0);
    EXPECT_TRUE(Near(ThumbMiddle(0), ColourOf(0)));

    // Down the category a page at a time: each screen shows its thumbnails.
    QScrollBar* sb = view->verticalScrollBar();
    while (sb->value() < sb->maximum()) {
        sb->setValue(std::min(sb->maximum(), sb->value() + sb->pageStep() * 2));
        ASSERT_TRUE(Pump([&] { return VisibleHeld(); })) << "at " << sb->value();
        EXPECT_LE(form->Thumbs().HeldBytes(), bound);
    }
    ASSERT_FALSE(WhollyVisible().empty());
    const int last = WhollyVisible().back();
    EXPECT_TRUE(Near(ThumbMiddle(last), ColourOf(last)));
    EXPECT_FALSE(form->Thumbs().Held(IdAt(0))) << "the top was released on the way down";

    // Back to the top: a placeholder first, then the thumbnail again.
    sb->setValue(0);
    EXPECT_FALSE(form->Thumbs().Held(IdAt(0)));
    EXPECT_TRUE(Near(ThumbMiddle(0), QColor(236, 238, 241)));
    ASSERT_TRUE(Pump([&] { return VisibleHeld(); }));
    for (int i : WhollyVisible()) EXPECT_TRUE(Near(ThumbMiddle(i), ColourOf(i))) << i;
    EXPECT_LE(maxHeld, bound);
    EXPECT_EQ(form->ThumbsReady(), kPictures);
}
