/*
 * Checks TGalleryStore, which keeps a gallery folder: a catalogue file of categories, one picture
 * table file per category named by its number, and the stored pictures in Files, each named by its
 * id and stored extension. Opening makes missing folders and default categories, sets damaged
 * catalogue or table files aside, keeps what is sound and reports through Notices and TakeNotices.
 * Adding checks a picture's header before decoding, deleting removes stored files without
 * following links, and moves and category edits must survive a new store opened on the same
 * folder. ReadPictureTable may run on another thread; AdoptPictureTable hands its result to the
 * store, which then runs the checks that need the other categories.
 */
#include "gallery/GalleryCells.h"
#include "gallery/GalleryStore.h"

#include "GalleryTestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <random>
#include <thread>
#include <vector>

using namespace varnoti;
using namespace varnoti::test;

class GalleryStore : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString G() const { return dir.path() + QStringLiteral("/gallery/"); }
    QString Src(const QString& N) const { return dir.path() + u'/' + N; }
    // Each call opens a new store on the same folder, so a second call shows what the first saved;
    // EXPECT is used because ASSERT cannot return from a function that returns a value.
    std::unique_ptr<TGalleryStore> OpenStore() {
        auto s = std::make_unique<TGalleryStore>(G(), QStringList{"Mine", "Shots", "Photos", "Clips", "Other"});
        EXPECT_TRUE(s->Open());
        return s;
    }
    void SetUp() override {
        // Thumbnails made here stay in the temporary folder.
        qputenv("XDG_CACHE_HOME", (dir.path() + QStringLiteral("/cache")).toUtf8());
    }
};

TEST_F(GalleryStore, FirstOpenMakesTheFoldersAndDefaultCategories) {
    auto s = OpenStore();
    EXPECT_TRUE(s->IsFirstRun());
    EXPECT_TRUE(QFileInfo(G() + "Files").isDir());
    EXPECT_TRUE(QFileInfo(G() + "Catalog.dat").isFile());
    EXPECT_EQ(s->Tree().NodeCount(), 5);
    EXPECT_TRUE(s->Notices().isEmpty());
    auto again = OpenStore();
    EXPECT_FALSE(again->IsFirstRun());
    // Row 2 lies under row 0, so the path joins their names.
    EXPECT_EQ(again->Tree().Path(2), QStringLiteral("Mine >> Photos"));
}

TEST_F(GalleryStore, AddingKeepsWrittenFormatsAndStoresOthersAsPng) {
    auto s = OpenStore();
    struct {
        const char* name;
        const char* format;
        TImageFormat stored;
    } cases[] = {{"a.png", "PNG", ifPng}, {"b.jpg", "JPEG", ifJpg}, {"c.bmp", "BMP", ifBmp},
                 {"d.tif", "TIFF", ifPng}, {"e.gif", "GIF", ifGif}, {"jpeg-named.png", "JPEG", ifJpg}};
    int last = 0;
    for (const auto& c : cases) {
        const QString src = WritePicture(Src(c.name), 40, 30, Qt::red, c.format);
        // Formats this Qt build cannot write are skipped.
        if (!QFileInfo(src).isFile() || QFileInfo(src).size() == 0) continue; // no writer for the format here
        QString err;
        const int id = s->CreateImageData(src, 1, -1, &err);
        ASSERT_GT(id, last) << c.name << ": " << err.toStdString();
        last = id;
        TDataTable* t = s->ImageDT(1);
        const TRow& r = *t->Items(t->ItemCount() - 1);
        EXPECT_EQ(r.Items(kPicFormat)->Value(), c.stored) << c.name;
        EXPECT_EQ(r.Items(kPicFile)->Text(), QString::number(id) + ImageFormatExtension(c.stored));
        EXPECT_EQ(r.Items(kPicWidth)->Value(), 40);
        EXPECT_EQ(r.Items(kPicHeight)->Value(), 30);
        EXPECT_EQ(r.Items(kPicName)->Text(), QFileInfo(c.name).completeBaseName());
        EXPECT_EQ(r.Items(kPicFileSize)->Value(), QFileInfo(s->StoredPath(r)).size());
        // A file kept in its own format must be copied byte for byte; only converted files may
        // differ.
        if (c.stored != ifPng || QByteArray(c.format) == "PNG") {
            EXPECT_EQ(ReadBytes(s->StoredPath(r)), ReadBytes(src)) << "copied unchanged: " << c.name;
        }
    }
    // The counter in the catalogue properties follows the last id handed out.
    EXPECT_EQ(s->Catalog().Props(kCatPropCounter)->Value(), last);
    // Reopened, the pictures are there with their ids.
    auto again = OpenStore();
    EXPECT_GE(again->ImageDT(1)->ItemCount(), 4);
    EXPECT_EQ(again->CategoryOfId(last), 1);
}

TEST_F(GalleryStore, NonPicturesAndHugeHeadersAreRefusedWithoutDecoding) {
    auto s = OpenStore();
    WriteBytes(Src("text.png"), "this is not a picture");
    WriteBytes(Src("huge.png"), HugePngHeader(60000, 60000));
    QString err;
    // A text file named .png and a PNG whose header claims 60000 by 60000 are both refused with an
    // error text.
    EXPECT_EQ(s->CreateImageData(Src("text.png"), 1, -1, &err), -1);
    EXPECT_FALSE(err.isEmpty());
    err.clear();
    EXPECT_EQ(s->CreateImageData(Src("huge.png"), 1, -1, &err), -1);
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(s->CreateImageData(Src("missing.png"), 1, -1, &err), -1);
    EXPECT_EQ(s->ImageDT(1)->ItemCount(), 0);
    // No refused picture may leave a row or a stored file.
    EXPECT_TRUE(QDir(s->FilesDir()).entryList(QDir::Files).isEmpty());
}

TEST_F(GalleryStore, DeletingRemovesTheFileAndItsProjectFileButNeverALinkTarget) {
    auto s = OpenStore();
    const int a = s->CreateImageData(WritePicture(Src("a.png"), 8, 8, Qt::blue), 1);
    const int b = s->CreateImageData(WritePicture(Src("b.png"), 8, 8, Qt::green), 1);
    ASSERT_GT(b, a);
    TDataTable* t = s->ImageDT(1);
    const QString pa = s->StoredPath(*t->Items(0));
    const QString pb = s->StoredPath(*t->Items(1));
    // A project file beside the stored picture, named after it with .vtda added.
    WriteBytes(pa + ".vtda", "project");
    // b's stored file replaced by a link to a file outside the gallery.
    const QString outside = WritePicture(Src("keep.png"), 4, 4, Qt::black);
    QFile::remove(pb);
    ASSERT_TRUE(QFile::link(outside, pb));
    // The stored file goes with its project file; for b the link is removed while its target
    // outside the gallery stays.
    s->DeleteImages(1, {0, 1});
    EXPECT_EQ(t->ItemCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(pa));
    EXPECT_FALSE(QFileInfo::exists(pa + ".vtda"));
    EXPECT_FALSE(QFileInfo(pb).isSymLink());
    EXPECT_TRUE(QFileInfo(outside).isFile());
    EXPECT_EQ(s->CategoryOfId(a), -1);
}

TEST_F(GalleryStore, SelectedPicturesMoveToAnotherCategoryAndStayAfterReopening) {
    auto s = OpenStore();
    for (int i = 0; i < 4; ++i) s->CreateImageData(WritePicture(Src(QStringLiteral("p%1.png").arg(i)), 8, 8, Qt::red), 1);
    TDataTable* from = s->ImageDT(1);
    const int id1 = from->Items(1)->Items(kPicId)->Value();
    const int id3 = from->Items(3)->Items(kPicId)->Value();
    from->Items(1)->Items(kPicSelected)->SetAsBool(true);
    from->Items(3)->Items(kPicSelected)->SetAsBool(true);
    // Returns the number moved; rows keep their order and lose their selection flag in the new
    // category.
    EXPECT_EQ(s->MoveSelectedImages(1, 4), 2);
    EXPECT_EQ(from->ItemCount(), 2);
    TDataTable* to = s->ImageDT(4);
    ASSERT_EQ(to->ItemCount(), 2);
    EXPECT_EQ(to->Items(0)->Items(kPicId)->Value(), id1);
    EXPECT_EQ(to->Items(1)->Items(kPicId)->Value(), id3);
    EXPECT_FALSE(to->Items(0)->Items(kPicSelected)->AsBool());
    EXPECT_EQ(s->CategoryOfId(id3), 4);
    EXPECT_TRUE(QFileInfo(s->StoredPath(*to->Items(0))).isFile());
    auto again = OpenStore();
    EXPECT_EQ(again->ImageDT(4)->ItemCount(), 2);
    EXPECT_EQ(again->ImageDT(1)->ItemCount(), 2);
    EXPECT_EQ(again->CategoryOfId(id1), 4);
}

TEST_F(GalleryStore, DamagedCatalogIsKeptAsideAndIdsNeverReuseFiles) {
    {
        auto s = OpenStore();
        s->CreateImageData(WritePicture(Src("a.png"), 8, 8, Qt::red), 1);
        s->CreateImageData(WritePicture(Src("b.png"), 8, 8, Qt::red), 1);
    }
    const QByteArray good = ReadBytes(G() + "Catalog.dat");
    std::mt19937 rng(7);
    // Every cut length of the catalogue, then seeded bit flips: each opens.
    for (int n = 0; n < good.size(); n += 1) {
        WriteBytes(G() + "Catalog.dat", good.left(n));
        auto s = OpenStore();
        EXPECT_GE(s->Tree().NodeCount(), 1) << "cut at " << n;
        // New ids never land on the files that are there.
        EXPECT_GE(s->NextPictureId(), 3) << "cut at " << n;
    }
    for (int round = 0; round < 60; ++round) {
        QByteArray b = good;
        b[int(rng() % b.size())] ^= char(1 << (rng() % 8));
        WriteBytes(G() + "Catalog.dat", b);
        auto s = OpenStore();
        EXPECT_GE(s->Tree().NodeCount(), 1) << "round " << round;
    }
    // A catalogue that cannot be read gives a notice and is kept aside as Catalog.dat.damaged.
    WriteBytes(G() + "Catalog.dat", "garbage");
    auto s = OpenStore();
    EXPECT_FALSE(s->Notices().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(G() + "Catalog.dat.damaged"));
}

TEST_F(GalleryStore, DamagedPictureTablesOpenWithWhatIsSound) {
    {
        auto s = OpenStore();
        for (int i = 0; i < 3; ++i) s->CreateImageData(WritePicture(Src(QStringLiteral("p%1.png").arg(i)), 8, 8, Qt::red), 1);
    }
    const QByteArray good = ReadBytes(G() + "1.dat");
    for (int n = 0; n < good.size(); ++n) {
        WriteBytes(G() + "1.dat", good.left(n));
        auto s = OpenStore();
        TDataTable* t = s->ImageDT(1);
        ASSERT_NE(t, nullptr);
        // A cut table never yields a missing table or more rows than were written.
        EXPECT_LE(t->ItemCount(), 3);
    }
    std::mt19937 rng(11);
    for (int round = 0; round < 60; ++round) {
        QByteArray b = good;
        b[int(rng() % b.size())] ^= char(1 << (rng() % 8));
        WriteBytes(G() + "1.dat", b);
        auto s = OpenStore();
        TDataTable* t = s->ImageDT(1);
        ASSERT_NE(t, nullptr);
        for (int i = 0; i < t->ItemCount(); ++i)
            EXPECT_TRUE(IsPlainStoredName(t->Items(i)->Items(kPicFile)->Text())) << "round " << round;
    }
}

TEST_F(GalleryStore, RowsWithPathsOrRepeatedIdsAreLeftOutAndMissingFilesReported) {
    {
        auto s = OpenStore();
        s->CreateImageData(WritePicture(Src("a.png"), 8, 8, Qt::red), 1);
    }
    // Rows written as a table file of the gallery would hold them.
    TDataTable t;
    // Loaded and saved with the same settings as the gallery's own table files so the file keeps
    // its format.
    t.SetIsAddVerifyCode(true);
    TColumnSet c;
    c.set(kPicName);
    t.SetConvertSet(c);
    t.Load(G() + "1.dat");
    ASSERT_EQ(t.ItemCount(), 1);
    const auto add = [&](const QString& Name, const QString& File, int Id) {
        TRow* r = t.AddItem(t.Items(0), true);
        r->Items(kPicName)->SetText(Name);
        r->Items(kPicFile)->SetText(File);
        r->Items(kPicId)->SetValue(Id);
    };
    add(QStringLiteral("line\nbreak / slash"), QStringLiteral("77.png"), 77);   // missing file: kept
    add(QStringLiteral("escape"), QStringLiteral("../../secret.png"), 78);      // a path: left out
    add(QStringLiteral("abs"), QStringLiteral("/etc/passwd"), 79);              // a path: left out
    // A row repeating the first row's file and id.
    add(QStringLiteral("twice"), t.Items(0)->Items(kPicFile)->Text(), t.Items(0)->Items(kPicId)->Value());
    t.SaveAs(G() + "1.dat");
    auto s = OpenStore();
    TDataTable* l = s->ImageDT(1);
    // The first row and the missing-file row stay; the two path rows and the repeated id are left
    // out.
    ASSERT_EQ(l->ItemCount(), 2);
    // A name is one line: the table keeps the break as a space; the slash stays.
    EXPECT_EQ(l->Items(1)->Items(kPicName)->Text(), QStringLiteral("line break / slash"));
    EXPECT_EQ(s->Notices().size(), 2) << s->Notices().join(u'\n').toStdString();
    // The table is kept aside before the repair.
    EXPECT_TRUE(QFileInfo::exists(G() + "1.dat.before-repair"));
    // Deleting the row of the missing file touches nothing else.
    s->DeleteImages(1, {1});
    EXPECT_EQ(l->ItemCount(), 1);
}

// A category read on another thread and taken by the store afterwards is
// what loading it at once gives; a category loaded meanwhile keeps its table.
TEST_F(GalleryStore, PictureTablesReadOffTheStoreAreTakenAsLoaded) {
    {
        auto s = OpenStore();
        for (int i = 0; i < 3; ++i) s->CreateImageData(WritePicture(Src(QStringLiteral("p%1.png").arg(i)), 8, 8, Qt::red), 1);
        // One file gone: reported either way.
        QFile::remove(s->StoredPath(*s->ImageDT(1)->Items(1)));
    }
    // A store that loads the table at once is the reference for rows and notices.
    auto direct = OpenStore();
    const int rows = direct->ImageDT(1)->ItemCount();
    const QStringList notices = direct->TakeNotices();
    ASSERT_EQ(rows, 3);
    ASSERT_EQ(notices.size(), 1);

    auto s = OpenStore();
    // Emptied first, so the comparison below sees only what adoption reports.
    s->TakeNotices();
    TPictureTableRead read;
    // Joined before read is touched, so the result is complete.
    std::thread reader([&] { read = ReadPictureTable(G(), 1); });
    reader.join();
    EXPECT_FALSE(s->IsLoaded(1)) << "reading touches nothing of the store";
    // One flag per row, false where the stored file is missing.
    ASSERT_EQ(read.Readable, (std::vector<bool>{true, false, true}));
    TDataTable* t = s->AdoptPictureTable(std::move(read));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(s->ImageDT(1), t);
    EXPECT_EQ(t->ItemCount(), rows);
    // Adoption reports the same notices a direct load gives.
    EXPECT_EQ(s->TakeNotices(), notices);
    EXPECT_EQ(s->CategoryOfId(t->Items(2)->Items(kPicId)->Value()), 1);

    // Read again while it is loaded: the loaded table stays, nothing repeats.
    TDataTable* again = s->AdoptPictureTable(ReadPictureTable(G(), 1));
    EXPECT_EQ(again, t);
    EXPECT_EQ(t->ItemCount(), rows);
    EXPECT_TRUE(s->Notices().isEmpty());
}

// The names a row may give for its stored file: a number and one of the four
// stored extensions, nothing that could name a path.
TEST(GalleryStoredNames, OnlyNumberedFilesOfTheStoredFormats) {
    const struct {
        const char* name;
        bool plain;
    } cases[] = {{"1.png", true},        {"1234567890.gif", true}, {"42.bmp", true},    {"7.jpg", true},
                 {"12345678901.png", false}, {".png", false},      {"a1.png", false},   {"1a.png", false},
                 {"1.PNG", false},       {"1.jpeg", false},        {"1.png\n", false},  {"../1.png", false},
                 {"/1.png", false},      {"1.png/", false},        {"", false},         {"png", false},
                 {"1-2.png", false},     {" 1.png", false},        {"1.tif", false},    {"1..png", false}};
    // Up to ten digits pass and eleven fail; only the lower-case extensions png, gif, bmp and jpg
    // are allowed.
    for (const auto& c : cases) EXPECT_EQ(IsPlainStoredName(QString::fromUtf8(c.name)), c.plain) << c.name;
}

// A picture id another category holds already is left out of the category
// read second, whether it was read on another thread or at once; the file is
// set aside before the repair, and the first category keeps the id.
TEST_F(GalleryStore, AnIdHeldByAnotherCategoryIsLeftOut) {
    int shared = 0;
    {
        auto s = OpenStore();
        shared = s->CreateImageData(WritePicture(Src("a.png"), 8, 8, Qt::red), 1);
        s->CreateImageData(WritePicture(Src("b.png"), 8, 8, Qt::blue), 2);
        s->CreateImageData(WritePicture(Src("c.png"), 8, 8, Qt::green), 2);
    }
    // Category 2 names the picture of category 1 in its first row.
    TDataTable t;
    t.SetIsAddVerifyCode(true);
    TColumnSet c;
    c.set(kPicName);
    t.SetConvertSet(c);
    t.Load(G() + "2.dat");
    ASSERT_EQ(t.ItemCount(), 2);
    // The first row of category 2 now carries category 1's id.
    t.Items(0)->Items(kPicId)->SetValue(shared);
    t.SaveAs(G() + "2.dat");
    for (const bool offThread : {false, true}) {
        // Removed so the check below sees what this round sets aside.
        QFile::remove(G() + "2.dat.before-repair");
        auto s = OpenStore();
        ASSERT_EQ(s->ImageDT(1)->ItemCount(), 1);
        s->TakeNotices();
        TDataTable* two = nullptr;
        if (offThread) {
            TPictureTableRead read;
            std::thread reader([&] { read = ReadPictureTable(G(), 2); });
            reader.join();
            // The reader alone neither drops the row nor sets the file aside; the store does both
            // when it adopts.
            EXPECT_EQ(read.Table->ItemCount(), 2) << "the reader cannot know the other categories";
            EXPECT_FALSE(QFileInfo::exists(G() + "2.dat.before-repair"));
            two = s->AdoptPictureTable(std::move(read));
        } else {
            two = s->ImageDT(2);
        }
        ASSERT_NE(two, nullptr);
        ASSERT_EQ(two->ItemCount(), 1) << "off thread " << offThread;
        EXPECT_NE(two->Items(0)->Items(kPicId)->Value(), shared);
        EXPECT_EQ(s->CategoryOfId(shared), 1);
        EXPECT_EQ(s->CategoryOfId(two->Items(0)->Items(kPicId)->Value()), 2);
        EXPECT_TRUE(QFileInfo::exists(G() + "2.dat.before-repair"));
        const QStringList notices = s->TakeNotices();
        ASSERT_EQ(notices.size(), 1) << notices.join(u'\n').toStdString();
        EXPECT_TRUE(notices[0].startsWith(QStringLiteral("1 damaged picture entries"))) << notices[0].toStdString();
    }
}

TEST_F(GalleryStore, DeletingACategoryDeletesItsPicturesAndThoseBelowIt) {
    auto s = OpenStore();
    const int child = s->CreateCategory(1, true, QStringLiteral("Below"));
    s->CreateImageData(WritePicture(Src("a.png"), 8, 8, Qt::red), 1);
    s->CreateImageData(WritePicture(Src("b.png"), 8, 8, Qt::red), child);
    EXPECT_EQ(QDir(s->FilesDir()).entryList(QDir::Files).size(), 2);
    s->DeleteCategory(1);
    EXPECT_FALSE(s->Tree().HasNode(1));
    EXPECT_FALSE(s->Tree().HasNode(child));
    EXPECT_TRUE(QDir(s->FilesDir()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(G() + "1.dat"));
    auto again = OpenStore();
    // Category rows stay in the catalogue when deleted; the new child was the last row, so the
    // count is its index plus one.
    EXPECT_EQ(again->Catalog().ItemCount(), child + 1); // rows stay
    EXPECT_TRUE(again->Notices().isEmpty()) << again->Notices().join(u'\n').toStdString();
}

TEST_F(GalleryStore, CategoryRenameRefusesBadNames) {
    auto s = OpenStore();
    // A refused name leaves the old one in place.
    EXPECT_FALSE(s->RenameCategory(1, QString(31, u'x')));
    EXPECT_EQ(s->Tree().Node(1)->Name, QStringLiteral("Shots"));
    EXPECT_TRUE(s->RenameCategory(1, QString(30, u'x')));
    EXPECT_TRUE(s->RenameCategory(2, QStringLiteral("a,b|c/d")));
    auto again = OpenStore();
    EXPECT_EQ(again->Tree().Node(1)->Name, QString(30, u'x'));
    EXPECT_EQ(again->Tree().Node(2)->Name, QStringLiteral("a,b|c/d"));
}

TEST_F(GalleryStore, TenThousandCategoriesOpen) {
    {
        auto s = OpenStore();
        TDataTable& c = s->Catalog();
        // Each row has position i and parent 4, after the five default rows.
        for (int i = 0; i < 10000; ++i) c.AddItem(QStringLiteral("%1,4,Cat %1,0,0").arg(i));
        c.Save(true);
    }
    auto s = OpenStore();
    EXPECT_EQ(s->Tree().NodeCount(), 10005);
    EXPECT_EQ(s->Tree().ChildrenOf(4).size(), 10000u);
}

TEST_F(GalleryStore, CapturesGoToTheCategoryShownLastOnlyWhenTheCatalogExists) {
    TBitmap32 b(30, 20, 0xFF336699);
    QString err;
    // Without a catalogue nothing is saved and an error text is given.
    EXPECT_TRUE(SaveCaptureToGallery(G(), b, 1, QDateTime::currentDateTime(), &err).isEmpty());
    EXPECT_FALSE(err.isEmpty());
    { auto s = OpenStore(); }
    const QDateTime when(QDate(2026, 5, 4), QTime(3, 2, 1));
    const QString path = SaveCaptureToGallery(G(), b, 0, when, &err);
    ASSERT_FALSE(path.isEmpty()) << err.toStdString();
    // Format argument 0 gives a .jpg file and 3 a .bmp file.
    EXPECT_TRUE(path.endsWith(QStringLiteral(".jpg")));
    auto s = OpenStore();
    TDataTable* t = s->ImageDT(1);
    ASSERT_EQ(t->ItemCount(), 1);
    EXPECT_EQ(t->Items(0)->Items(kPicFormat)->Value(), ifJpg);
    // The name is the capture time written as date, then the time with dots.
    EXPECT_EQ(t->Items(0)->Items(kPicName)->Text(), QStringLiteral("2026-05-04 03.02.01"));
    const QString second = SaveCaptureToGallery(G(), b, 3, when, &err);
    EXPECT_TRUE(second.endsWith(QStringLiteral(".bmp")));
    auto s2 = OpenStore();
    // The newest capture becomes the first row of the category.
    EXPECT_EQ(s2->ImageDT(1)->Items(0)->Items(kPicFile)->Text(), QFileInfo(second).fileName()); // at the top
}

TEST(GalleryFiles, FileListGoesOutAsUrisAndTheCopiedFilesForm) {
    auto m = MakeFileListMimeData({QStringLiteral("/tmp/a b.png"), QStringLiteral("/tmp/c.jpg")});
    ASSERT_EQ(m->urls().size(), 2);
    EXPECT_EQ(m->urls()[0], QUrl::fromLocalFile(QStringLiteral("/tmp/a b.png")));
    // The copied-files form is copy followed by percent-encoded file URIs, one per line, with no
    // final line break.
    EXPECT_EQ(m->data(QStringLiteral("x-special/gnome-copied-files")),
              QByteArray("copy\nfile:///tmp/a%20b.png\nfile:///tmp/c.jpg"));
    EXPECT_TRUE(m->data(QStringLiteral("text/uri-list")).contains("file:///tmp/c.jpg"));
}
