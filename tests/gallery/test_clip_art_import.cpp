// Importing the shipped clip art into a gallery: one category per listed
// folder under the first category, one picture per file with its name and a
// running id; bad rows, damaged files and links are skipped with a message.
#include "GalleryTestFiles.h"

#include "gallery/ClipArtImport.h"
#include "gallery/GalleryCells.h"
#include "gallery/GalleryStore.h"
#include "gallery/ThumbCache.h"
#include "tables/KrDataTable.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// A picture with a transparent background and an opaque disc.
void WriteClip(const QString& Path, QColor C) {
    // ARGB keeps alpha: the corners stay transparent and a disc of radius 20 around the centre is
    // opaque, which the thumbnail checks read back.
    QImage img(64, 64, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((x - 32) * (x - 32) + (y - 32) * (y - 32) < 20 * 20) img.setPixelColor(x, y, C);
    // In a void helper ASSERT_TRUE ends only the helper, not the test.
    ASSERT_TRUE(img.save(Path));
}

class ClipArtImport : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString clips, gallery;
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Thumbnails made by CachedThumbnail go under the temporary folder, not the user's cache.
        qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toUtf8());
        clips = dir.filePath(QStringLiteral("Cliparts"));
        gallery = dir.filePath(QStringLiteral("gallery/"));
        // The two folders the list rows name must exist.
        QDir().mkpath(clips + QStringLiteral("/Marks"));
        QDir().mkpath(clips + QStringLiteral("/Arrows"));
    }
    // Writes the list file that ReadClipArtList reads from the clip folder: one row per folder
    // with two cells, folder and display name.
    void WriteList(const std::vector<std::pair<QString, QString>>& Rows) {
        TDataTable t;
        for (const auto& [folder, name] : Rows) {
            // The single comma makes a row of two empty cells, which are filled next.
            TRow* r = t.AddItem(QStringLiteral(","));
            r->Items(0)->SetText(folder);
            r->Items(1)->SetText(name);
        }
        t.SaveAs(clips + QStringLiteral("/IEStamp.db"));
    }
};

} // namespace

TEST_F(ClipArtImport, ListRowsWithPathsOrBadNamesAreSkipped) {
    // Only the Marks and Arrows rows stay; the parent path, the 31-character name, the empty
    // folder and the nested folder each give one notice.
    WriteList({{"Marks", "Marks"},
               {"../outside", "Escape"},
               {"Arrows", QString(31, u'a')},
               {"", "Nothing"},
               {"a/b", "Nested"},
               {"Arrows", "Arrows"}});
    QStringList notices;
    const std::vector<TClipArtFolder> list = ReadClipArtList(clips, &notices);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Folder, QStringLiteral("Marks"));
    EXPECT_EQ(list[1].Name, QStringLiteral("Arrows"));
    EXPECT_EQ(notices.size(), 4) << notices.join(u'\n').toStdString();
    // No list: no clip art, and nothing to say.
    notices.clear();
    // A folder without a list yields no entries and no notice.
    EXPECT_TRUE(ReadClipArtList(dir.filePath(QStringLiteral("none")), &notices).empty());
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(ClipArtImport, DamagedOrOversizedListsAreRefusedWithAMessage) {
    // One byte over kMaxClipArtListBytes must be refused with a single notice.
    WriteBytes(clips + QStringLiteral("/IEStamp.db"), QByteArray(kMaxClipArtListBytes + 1, 'x'));
    QStringList notices;
    EXPECT_TRUE(ReadClipArtList(clips, &notices).empty());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QStringLiteral("too large")));
}

TEST_F(ClipArtImport, FolderBecomesACategoryUnderTheFirstWithOneRowPerPicture) {
    WriteClip(clips + QStringLiteral("/Marks/check.png"), QColor(30, 160, 60));
    WriteClip(clips + QStringLiteral("/Marks/cross.png"), QColor(200, 30, 30));
    WriteClip(clips + QStringLiteral("/Marks/star.png"), QColor(240, 180, 20));
    // Damaged: a PNG signature and then nothing sound.
    WriteBytes(clips + QStringLiteral("/Marks/broken.png"), QByteArray("\x89PNG\r\n\x1a\nnot really", 18));
    // A link to a picture elsewhere is not followed.
    WriteClip(dir.filePath(QStringLiteral("elsewhere.png")), Qt::blue);
    // Only the broken file is counted and reported; the link is left out silently.
    QFile::link(dir.filePath(QStringLiteral("elsewhere.png")), clips + QStringLiteral("/Marks/link.png"));

    TGalleryStore store(gallery, {"Mine", "Shots", "Photos", "Clips", "Other"});
    ASSERT_TRUE(store.Open());
    // The first root of a new store is where imported folders go.
    const int first = store.Tree().Roots().front();
    // Taken before the import so the new ids can be shown to come after it.
    const int before = store.NextPictureId();
    QStringList notices;
    // The second member is the display name the new category receives.
    const TClipArtImport r = ImportClipArtFolder(store, clips, {QStringLiteral("Marks"), QStringLiteral("Marks")},
                                                 &notices);
    ASSERT_GE(r.Category, 0);
    EXPECT_EQ(r.Added, 3);
    EXPECT_EQ(r.Skipped, 1);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QStringLiteral("broken.png"))) << notices[0].toStdString();

    const TCategoryNode* node = store.Tree().Node(r.Category);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Name, QStringLiteral("Marks"));
    // The new category hangs under the first root.
    EXPECT_EQ(node->Parent, first);

    TDataTable* t = store.ImageDT(r.Category);
    ASSERT_EQ(t->ItemCount(), 3);
    // The rows come in this order, named after their files without the extension.
    const QString names[] = {"check", "cross", "star"};
    int lastId = before;
    for (int i = 0; i < 3; ++i) {
        const TRow& row = *t->Items(i);
        EXPECT_EQ(row.Items(kPicName)->Text(), names[i]);
        const int id = row.Items(kPicId)->Value();
        EXPECT_GT(id, lastId) << "running ids";
        lastId = id;
        // The stored file is named by the picture id, not the source name.
        EXPECT_EQ(row.Items(kPicFile)->Text(), QStringLiteral("%1.png").arg(id));
        EXPECT_EQ(row.Items(kPicWidth)->Value(), 64);
        // Its thumbnail keeps the transparent background.
        const TThumbResult th = CachedThumbnail(store.StoredPath(row), 120, 90);
        ASSERT_FALSE(th.Image.isNull()) << th.Error.toStdString();
        EXPECT_EQ(th.Image.pixelColor(0, 0).alpha(), 0);
        EXPECT_EQ(th.Image.pixelColor(th.Image.width() / 2, th.Image.height() / 2).alpha(), 255);
    }
    // Kept after reopening.
    store.Save();
    TGalleryStore again(gallery, {"Mine", "Shots", "Photos", "Clips", "Other"});
    ASSERT_TRUE(again.Open());
    ASSERT_TRUE(again.Tree().HasNode(r.Category));
    EXPECT_EQ(again.ImageDT(r.Category)->ItemCount(), 3);
}
