// Several pictures open at once: the strip's rules, parking and restoring a
// picture, closing and deleting entries, the size limit judged from the
// header, the thumbnail worker and the rows kept across a restart.

#include "EditorWindowTest.h"

#include "app/EditorCommands.h"
#include "app/Global.h"
#include "app/Language.h"
#include "app/ImageEditorForm.h"
#include "app/OpenFileStrip.h"
#include "app/OpenFiles.h"
#include "app/ToolController.h"
#include "app/ViewController.h"
#include "document/ImageDraw.h"
#include "gfx/ImageFiles.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <random>
#include <vector>
#include <zlib.h>

using namespace varnoti;

namespace {

// ---- Rules.

TEST(OpenFileRules, UntitledNamesTakeTheLowestFreeNumber) {
    // Keys are the paths already in the table. Blank decides whether a blank stands between the
    // base name and the number. With {"Untitled 2"} the lowest free number is 1. Without a blank,
    // the key "Untitled 1" does not take the name "Untitled1".
    const struct {
        QStringList Keys;
        bool Blank;
        const char* Expected;
    } cases[] = {
        {{}, true, "Untitled 1"},
        {{"Untitled 1"}, true, "Untitled 2"},
        {{"Untitled 2"}, true, "Untitled 1"},
        {{"Untitled 1", "Untitled 3", "/a/b.png"}, true, "Untitled 2"},
        {{"Untitled1"}, false, "Untitled2"},
        {{"Untitled 1"}, false, "Untitled1"},
    };
    // Each case gets a fresh table whose rows are padded to OpenFileCell::Count cells and carry
    // the key, escaped, in the path cell.
    for (const auto& c : cases) {
        TDataTable dt;
        for (const QString& k : c.Keys) {
            TRow* r = dt.AddItem(QString());
            while (r->ItemCount() < OpenFileCell::Count) r->AddItem(QString());
            r->Items(OpenFileCell::Path)->SetText(EscapeTableText(k));
        }
        EXPECT_EQ(NextUntitledName(dt, QStringLiteral("Untitled"), c.Blank), QString::fromLatin1(c.Expected))
            << c.Keys.join(u';').toStdString();
    }
}

// From is the dragged entry and Over the entry it is dropped on. Mode 1 is its left half and mode
// 2 its right half, as the first and seventh cases show. Dropping 0 on the left half of 3 puts it
// before 3; once it is taken out, that place is index 2.
TEST(OpenFileRules, DropTargets) {
    const struct {
        int From, Over, Mode, Count, To;
    } cases[] = {
        {0, 1, 1, 4, 0}, // onto the left half of the right neighbour: unchanged
        {0, 1, 2, 4, 1},
        {0, 3, 1, 4, 2},
        {0, 3, 2, 4, 3},
        {3, 0, 1, 4, 0},
        {3, 0, 2, 4, 1},
        {3, 2, 2, 4, 3}, // onto the right half of the left neighbour: unchanged
        {2, 2, 1, 4, 2},
        {1, 9, 1, 4, 1}, // outside the strip: unchanged
        {-1, 0, 1, 4, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DropTargetIndex(c.From, c.Over, c.Mode, c.Count), c.To)
            << c.From << " over " << c.Over << " mode " << c.Mode;
}

// Pictures that fit keep their size; larger ones shrink by one factor. 160x60 in 80x60 takes 1/2,
// giving 80x30. 4001x3000 gives a height of 3000 * 80 / 4001 = 59.98, truncated to 59. 3000x4001
// in 348x224 gives a width of 3000 * 224 / 4001 = 167.96, so 167. 1000x1 would give a height of
// 0.08, raised to 1.
TEST(OpenFileRules, ThumbnailsFitTheBox) {
    const struct {
        QSize Picture, Box, Thumb;
    } cases[] = {
        {{40, 30}, {80, 60}, {40, 30}},   // fits: its own size
        {{80, 60}, {80, 60}, {80, 60}},
        {{160, 60}, {80, 60}, {80, 30}},  // wide
        {{60, 180}, {80, 60}, {20, 60}},  // tall
        {{1000, 1}, {80, 60}, {80, 1}},   // at least 1
        {{1, 1000}, {80, 60}, {1, 60}},
        {{4000, 3000}, {80, 60}, {80, 60}},
        {{4001, 3000}, {80, 60}, {80, 59}}, // truncated, not rounded
        {{3000, 4001}, {348, 224}, {167, 224}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitThumbnail(c.Picture, c.Box), c.Thumb) << c.Picture.width() << "x" << c.Picture.height();
}

// An empty side is Empty. Otherwise the limit is 30,000,000 pixels: 6000x5000 is exactly
// 30,000,000 and passes, while 6000x5001 is 30,006,000 and fails. 60000x60000 is 3,600,000,000,
// more than a 32-bit int holds, and must still come out TooLarge.
TEST(OpenFileRules, PictureSizeLimit) {
    const struct {
        QSize Size;
        TPictureSizeVerdict V;
    } cases[] = {
        {{0, 10}, TPictureSizeVerdict::Empty},       {{10, 0}, TPictureSizeVerdict::Empty},
        {{1, 1}, TPictureSizeVerdict::Ok},           {{30000000, 1}, TPictureSizeVerdict::Ok},
        {{30000001, 1}, TPictureSizeVerdict::TooLarge}, {{6000, 5000}, TPictureSizeVerdict::Ok},
        {{6000, 5001}, TPictureSizeVerdict::TooLarge}, {{60000, 60000}, TPictureSizeVerdict::TooLarge},
    };
    for (const auto& c : cases) EXPECT_EQ(JudgePictureSize(c.Size), c.V) << c.Size.width() << "x" << c.Size.height();
}

// Indexes are into the list, oldest first. The newest is kept in every case. Older ones are kept
// from newest to oldest while the count stays within 3 and the pixels within 40M. In {12M, 30M,
// 12M}, 12M + 30M = 42M, so index 1 goes, while the oldest fits at 24M. In {30M, 5M, 5M, 30M}, 40M
// is allowed, so the oldest goes only as a fourth.
TEST(OpenFileRules, OnlyTheLatestLeftDocumentsStayAlive) {
    constexpr int64_t M = 1000000;
    // The static_assert fails the build if the limits change, since every case below is worked out
    // from them.
    static_assert(MaxLiveDocuments == 3 && MaxLivePixels == 40 * M, "the cases below assume these limits");
    const struct {
        std::vector<int64_t> Pixels; // oldest first
        std::vector<int> Released;
    } cases[] = {
        {{}, {}},
        {{M}, {}},
        {{10 * M, 10 * M, 10 * M}, {}},
        {{10 * M, 10 * M, 10 * M, 10 * M}, {0}},          // one too many
        {{M, M, M, M, M}, {0, 1}},
        {{24 * M, 24 * M}, {0}},                          // too many pixels
        {{50 * M}, {}},                                   // the one left last always stays
        {{12 * M, 30 * M, 12 * M}, {1}},                  // an older, smaller one still fits
        {{30 * M, 5 * M, 5 * M, 30 * M}, {0}},            // three fit: the oldest is one too many
    };
    for (const auto& c : cases) {
        QStringList desc;
        for (int64_t p : c.Pixels) desc << QString::number(p);
        EXPECT_EQ(LiveDocumentsToRelease(c.Pixels), c.Released) << desc.join(u' ').toStdString();
    }
}

// A width of 457 (92 * 5 - 3) holds 5 columns and 456 holds 4. A width too small still gives one
// column. Entry 5 in 4 columns lies in column 1, at x = 6 + 92 = 98.
TEST(OpenFileRules, StripGeometry) {
    EXPECT_EQ(TStripGeometry::Columns(92 * 5 - 3, 0), 5);
    EXPECT_EQ(TStripGeometry::Columns(92 * 5 - 4, 0), 4);
    EXPECT_EQ(TStripGeometry::Columns(10, 16), 1);
    EXPECT_EQ(TStripGeometry::EntryPos(0, 4, 0), QPoint(6, 4));
    EXPECT_EQ(TStripGeometry::EntryPos(5, 4, 70), QPoint(98, 4));
    EXPECT_TRUE(TStripGeometry::InCloseGlyph(QPoint(73, 2)));
    EXPECT_TRUE(TStripGeometry::InCloseGlyph(QPoint(84, 12)));
    EXPECT_FALSE(TStripGeometry::InCloseGlyph(QPoint(72, 5)));
    EXPECT_FALSE(TStripGeometry::InCloseGlyph(QPoint(80, 13)));
}

// A PNG whose header declares W x H and whose data is no picture at all:
// only a reader that trusts the header's size before decoding refuses it
// for its size.
QByteArray PngHeaderOnly(quint32 W, quint32 H) {
    // The eight bytes are the PNG signature. The lambda appends each chunk as a big-endian length,
    // the type and the data, then a big-endian CRC-32 of type and data, as PNG requires.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&](const char* Type, const QByteArray& Data) {
        QByteArray body(Type, 4);
        body += Data;
        const quint32 len = static_cast<quint32>(Data.size());
        png += char(len >> 24);
        png += char(len >> 16);
        png += char(len >> 8);
        png += char(len);
        png += body;
        const quint32 crc = static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), body.size()));
        png += char(crc >> 24);
        png += char(crc >> 16);
        png += char(crc >> 8);
        png += char(crc);
    };
    QByteArray ihdr;
    // IHDR starts with the width and the height, each as four big-endian bytes.
    for (quint32 v : {W, H}) {
        ihdr += char(v >> 24);
        ihdr += char(v >> 16);
        ihdr += char(v >> 8);
        ihdr += char(v);
    }
    ihdr += char(8); // bit depth
    ihdr += char(2); // RGB
    // Compression, filter and interlace methods all zero.
    ihdr += QByteArray(3, '\0');
    chunk("IHDR", ihdr);
    // The image data is seven bytes of text, so any decode fails; only the header's size can be
    // read.
    chunk("IDAT", QByteArray("garbage", 7));
    chunk("IEND", QByteArray());
    return png;
}

// ---- The worker.

TEST(OpenFileThumbs, WorkerHandsBackOnTheReceiversThread) {
    // Writes a real 400x100 picture and also posts a missing file, so one result succeeds and one
    // fails.
    TTempHome home;
    const QString f = home.Path(QStringLiteral("w.png"));
    ASSERT_TRUE(WriteImageFile(TBitmap32(400, 100, 0xFF0000FFu), f, ifPng, 0));
    QObject receiver;
    std::vector<TThumbResult> got;
    QThread* seenOn = nullptr;
    {
        // The worker lives only inside the braces, so it is destroyed before the results are
        // checked. The callback records the thread it runs on.
        TMakeOpenFileThread worker(&receiver, [&](const TThumbResult& R) {
            got.push_back(R);
            seenOn = QThread::currentThread();
        });
        worker.Post({f, QSize(80, 60)});
        worker.Post({home.Path(QStringLiteral("missing.png")), QSize(80, 60)});
        EXPECT_TRUE(worker.isRunning());
        // Waits up to 20 seconds for both results while running events, which is how they are
        // delivered.
        ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 2; }, 20000));
    }
    // The callback runs on the application's main thread, where the receiver lives, not on the
    // worker's thread.
    EXPECT_EQ(seenOn, QCoreApplication::instance()->thread());
    ASSERT_EQ(got[0].FileName, f);
    EXPECT_FALSE(got[0].Error);
    EXPECT_EQ(got[0].PictureSize, QSize(400, 100));
    // 400x100 in an 80x60 box takes the factor 1/5, giving 80x20; the colour comes through
    // unchanged at its centre.
    EXPECT_EQ(got[0].Thumb.size(), QSize(80, 20));
    EXPECT_EQ(got[0].Thumb.pixel(40, 10), 0xFF0000FFu);
    EXPECT_TRUE(got[1].Error);
    EXPECT_TRUE(got[1].Thumb.isNull());
}

TEST(OpenFileThumbs, NothingArrivesOnceStopped) {
    TTempHome home;
    const QString f = home.Path(QStringLiteral("w.png"));
    ASSERT_TRUE(WriteImageFile(TBitmap32(64, 64, 0xFF00FF00u), f, ifPng, 0));
    QObject receiver;
    int calls = 0;
    TMakeOpenFileThread worker(&receiver, [&](const TThumbResult&) { ++calls; });
    // Twenty jobs, so some are likely still pending or already queued back when Stop is called.
    for (int i = 0; i < 20; ++i) worker.Post({f, QSize(80, 60)});
    // Results may already be queued to this thread; none is delivered.
    QThread::msleep(30);
    worker.Stop();
    EXPECT_FALSE(worker.isRunning());
    // Running and flushing posted events here would deliver any result still queued, so a count of
    // zero shows Stop discards them.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(calls, 0);
}

TEST(OpenFileThumbs, OverLargeHeaderIsNotDecoded) {
    TTempHome home;
    const QString f = home.Path(QStringLiteral("huge.png"));
    QFile out(f);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(PngHeaderOnly(60000, 60000));
    out.close();
    // The size comes from the header alone, since the data cannot be decoded.
    const std::optional<QSize> h = HeaderPictureSize(f);
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(*h, QSize(60000, 60000));
    // The thumbnail fails without decoding, but it still reports the size from the header.
    const TThumbResult r = MakeFileThumb({f, QSize(80, 60)});
    EXPECT_TRUE(r.Error);
    EXPECT_EQ(r.PictureSize, QSize(60000, 60000));
}

// ---- The table file.

class OpenFileTableTest : public ::testing::Test {
protected:
    // Each test gets a data folder and three real PNGs, 10, 11 and 12 pixels wide, so rows naming
    // them count as existing files.
    void SetUp() override {
        Data = Home.Path(QStringLiteral("data/"));
        QDir().mkpath(Data);
        for (int i = 0; i < 3; ++i) {
            Files << Home.Path(QStringLiteral("p%1.png").arg(i));
            ASSERT_TRUE(WriteImageFile(TBitmap32(10 + i, 10, 0xFF000000u), Files.back(), ifPng, 0));
        }
    }
    // Adds a row padded to every open-file cell, with the key escaped in the path cell.
    TRow* AddRow(TDataTable& DT, const QString& Key) {
        TRow* r = DT.AddItem(QString());
        while (r->ItemCount() < OpenFileCell::Count) r->AddItem(QString());
        r->Items(OpenFileCell::Path)->SetText(EscapeTableText(Key));
        return r;
    }
    // Every row is whole, names an existing file or keeps edits, and
    // exactly one is current.
    void ExpectSound(const TDataTable& DT) {
        // Counts the rows whose current cell parses as true; a cell that does not parse does not
        // count.
        int current = 0;
        QSet<QString> keys;
        for (int i = 0; i < DT.ItemCount(); ++i) {
            const TRow& r = *DT.Items(i);
            ASSERT_EQ(r.ItemCount(), OpenFileCell::Count);
            const QString key = UnescapeTableText(r.Items(OpenFileCell::Path)->Text());
            EXPECT_FALSE(keys.contains(key));
            keys.insert(key);
            const TOpenFileEntry* e = r.Payload().Get<TOpenFileEntry>();
            // A row is sound if its key names a file, or if it carries parked edits to restore, as
            // an untitled picture does.
            EXPECT_TRUE(QFileInfo(key).isFile() || (e && !e->Parked.isEmpty())) << key.toStdString();
            bool b = false;
            if (TryCellTextToBool(r.Items(OpenFileCell::Current)->RawText(), b) && b) ++current;
        }
        EXPECT_EQ(current, DT.ItemCount() > 0 ? 1 : 0);
    }

    TTempHome Home;
    QString Data;
    QStringList Files;
};

TEST_F(OpenFileTableTest, RoundTripKeepsRowsAndParkedEdits) {
    TDataTable dt;
    for (const QString& f : Files) AddRow(dt, f);
    // Row 3 is a new untitled picture, which has no file behind it.
    AddRow(dt, QStringLiteral("Untitled 1"))->Items(OpenFileCell::New)->SetAsBool(true);
    EntryOf(*dt.Items(3)).Parked = QByteArray("edits of the untitled picture");
    EntryOf(*dt.Items(1)).Parked = QByteArray("edits of p1");
    dt.Items(2)->Items(OpenFileCell::Current)->SetAsBool(true);
    dt.Items(0)->Items(OpenFileCell::Scale)->SetText(QStringLiteral("0.5"));
    // Saves rows 0 to 2 as files, with parked edits on 1 and 3, row 2 current and a scale on row
    // 0.
    SaveOpenFileTable(dt, Data);

    TDataTable back;
    LoadOpenFileTable(back, Data);
    ASSERT_EQ(back.ItemCount(), 4);
    ExpectSound(back);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(UnescapeTableText(back.Items(i)->Items(1)->Text()), Files[i]);
    EXPECT_TRUE(back.Items(2)->Items(OpenFileCell::Current)->AsBool());
    EXPECT_EQ(EntryOf(*back.Items(1)).Parked, QByteArray("edits of p1"));
    // A row that came back with parked edits is marked modified.
    EXPECT_TRUE(back.Items(1)->Items(OpenFileCell::Modified)->AsBool());
    EXPECT_EQ(EntryOf(*back.Items(3)).Parked, QByteArray("edits of the untitled picture"));
    // Without edits the view of the last session is not kept.
    EXPECT_TRUE(back.Items(0)->Items(OpenFileCell::Scale)->RawText().isEmpty());

    // The edits saved away, their files go too.
    EntryOf(*back.Items(1)).Parked.clear();
    EntryOf(*back.Items(3)).Parked.clear();
    SaveOpenFileTable(back, Data);
    EXPECT_TRUE(QDir(Data + ParkFolderName).entryList({QStringLiteral("*.park")}, QDir::Files).isEmpty());
    TDataTable again;
    LoadOpenFileTable(again, Data);
    // The untitled row now has neither a file nor edits, so it is dropped on load, leaving 3 rows.
    EXPECT_EQ(again.ItemCount(), 3) << "an untitled picture without edits is not kept";
}

// Seven rows, of which rows 1, 2, 3 and 6 are dropped. Rows 4 and 5 lose only their bad ParkFile
// and Width cells and move to indexes 1 and 2. Both were marked current, and only the first stays
// current.
TEST_F(OpenFileTableTest, UntrustedRowsAreDropped) {
    TDataTable dt;
    AddRow(dt, Files[0]);
    AddRow(dt, Files[0]);                                          // repeated key
    AddRow(dt, Home.Path(QStringLiteral("gone.png")));             // file gone
    AddRow(dt, QString());                                         // no key
    AddRow(dt, Files[1])->Items(OpenFileCell::ParkFile)->SetText(QStringLiteral("../../etc/passwd"));
    AddRow(dt, Files[2])->Items(OpenFileCell::Width)->SetText(QStringLiteral("lots"));
    dt.AddItem(QStringLiteral("1"));                               // short row
    // Clears cell 0 of every row, including the short one.
    for (int i = 0; i < dt.ItemCount(); ++i) dt.Items(i)->Items(0)->SetText(QString());
    dt.Items(4)->Items(OpenFileCell::Current)->SetAsBool(true);
    dt.Items(5)->Items(OpenFileCell::Current)->SetAsBool(true);
    // Three rows remain: Files[0], Files[1] and Files[2].
    EXPECT_EQ(TidyOpenFileTable(dt, Data + ParkFolderName), 3);
    ExpectSound(dt);
    EXPECT_TRUE(dt.Items(1)->Items(OpenFileCell::ParkFile)->RawText().isEmpty());
    EXPECT_TRUE(dt.Items(2)->Items(OpenFileCell::Width)->RawText().isEmpty());
    EXPECT_TRUE(dt.Items(1)->Items(OpenFileCell::Current)->AsBool()) << "the first current row stays current";
}

// Saves a good three-row table, then loads cut and bit-flipped copies of its bytes. Every load
// must give a sound table of at most three rows.
TEST_F(OpenFileTableTest, DamagedFileOpensWithWhatIsSound) {
    TDataTable dt;
    for (const QString& f : Files) AddRow(dt, f);
    dt.Items(0)->Items(OpenFileCell::Current)->SetAsBool(true);
    SaveOpenFileTable(dt, Data);
    const QString name = Data + OpenFileTableName;
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    ASSERT_GT(good.size(), 20);
    // Writes the given bytes over the table file, loads the table, checks it is sound and returns
    // its row count.
    const auto loadFrom = [&](const QByteArray& Bytes) {
        QFile w(name);
        EXPECT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        w.write(Bytes);
        w.close();
        TDataTable back;
        LoadOpenFileTable(back, Data);
        ExpectSound(back);
        return back.ItemCount();
    };
    EXPECT_EQ(loadFrom(good), 3);
    // Every prefix of the file, from empty up to one byte short.
    for (int cut = 0; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_LE(loadFrom(good.left(cut)), 3);
    }
    // A fixed seed makes the 300 damaged copies the same on every run. Each copy has 1 to 4 single
    // bits flipped at random positions.
    std::mt19937 rng(20261213);
    for (int i = 0; i < 300; ++i) {
        QByteArray bad = good;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < flips; ++k) {
            const int at = static_cast<int>(rng() % static_cast<unsigned>(bad.size()));
            bad[at] = static_cast<char>(bad[at] ^ (1 << (rng() % 8)));
        }
        SCOPED_TRACE(i);
        EXPECT_LE(loadFrom(bad), 3);
    }
}

// ---- In the window.

class OpenFilesWindow : public TEditorWindowTest {
protected:
    // A 1200x900 grey picture in a 900x700 window.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenEditor(1200, 900, 0xFF808080u, QSize(900, 700)));
        // A new picture counts as changed: closing it asks about its changes.
        W->Commands()->AskSaveChanges = [](const QString&) { return TSaveChangesAnswer::Discard; };
        W->Strip()->AskDelete = [this](const QString& Q) {
            Questions << Q;
            return DeleteAnswer;
        };
    }
    QString MakePicture(const char* Name, int Wd = 320, int Ht = 240, TColor32 C = 0xFF203040u) {
        const QString f = Home.Path(QString::fromLatin1(Name));
        EXPECT_TRUE(WriteImageFile(TBitmap32(Wd, Ht, C), f, ifPng, 0));
        return f;
    }
    void DrawRectangle() {
        QTest::mouseClick(Button("sbShape3"), Qt::LeftButton);
        Drag(At(50, 40), At(150, 120));
    }
    // The picture point at the centre of the view widget, used to compare scroll positions.
    QPoint ViewCentre() { return View()->ViewToImage(QPoint(View()->width() / 2, View()->height() / 2)); }
    TOpenFileStrip* Strip() { return W->Strip(); }

    QStringList Questions;
    bool DeleteAnswer = true;
};

TEST_F(OpenFilesWindow, NewPicturesAreNumberedAndReuseFreedNumbers) {
    const QString base = LangText(1, 1);
    ASSERT_FALSE(base.isEmpty());
    W->Commands()->NewImage();
    W->Commands()->NewImage();
    // The base file's entry and two new pictures.
    ASSERT_EQ(Strip()->Count(), 3);
    // New entries go first.
    // English names have a blank before the number.
    const QString sep = CurrentLanguage != 0 ? QStringLiteral(" ") : QString();
    const QString one = base + sep + QStringLiteral("1"), two = base + sep + QStringLiteral("2");
    EXPECT_EQ(Strip()->KeyOf(0), two);
    EXPECT_EQ(Strip()->KeyOf(1), one);
    EXPECT_EQ(Strip()->KeyOf(2), Picture);
    // Closing "one" frees number 1, so the next new picture takes 1 again, goes first and keeps
    // the count at 3.
    ASSERT_TRUE(Strip()->CloseStripEntry(1, false));
    W->Commands()->NewImage();
    EXPECT_EQ(Strip()->KeyOf(0), one);
    EXPECT_EQ(Strip()->Count(), 3);
}

TEST_F(OpenFilesWindow, SwitchingBackRestoresViewUndoAndTool) {
    DrawRectangle();
    ASSERT_EQ(Doc()->ShapeRowCount(), 1);
    const int undoIndex = Doc()->UndoIndex();
    ASSERT_GT(undoIndex, 0);
    // Zoom, scroll position and tool are set before leaving, so their return can be checked.
    W->ViewCtl()->SetZoom(200);
    View()->CenterOn(QPoint(700, 500));
    const QPoint centre = ViewCentre();
    W->ToolButtonClick(QStringLiteral("sbShape15"));
    ASSERT_EQ(W->Tools()->Tool(), shEllipse);

    const QString other = MakePicture("other.png");
    ASSERT_TRUE(W->Commands()->OpenFile(other));
    EXPECT_EQ(Doc()->FFileName, other);
    EXPECT_EQ(Doc()->ShapeRowCount(), 0);
    W->ToolButtonClick(QStringLiteral("sbShape5"));
    ASSERT_EQ(Strip()->Count(), 2);

    // Opening the first file again switches back to its entry.
    ASSERT_TRUE(W->Commands()->OpenFile(Picture));
    EXPECT_EQ(Strip()->Count(), 2);
    EXPECT_EQ(Doc()->FFileName, Picture);
    EXPECT_EQ(Doc()->ShapeRowCount(), 1);
    EXPECT_EQ(W->ViewCtl()->Zoom(), 200);
    // The centre may move by one pixel when the view is restored.
    EXPECT_LE((ViewCentre() - centre).manhattanLength(), 1);
    EXPECT_EQ(Doc()->UndoIndex(), undoIndex);
    EXPECT_EQ(W->Tools()->Tool(), shEllipse);
    EXPECT_TRUE(W->Commands()->HasUnsavedChanges());
    // The undo steps came along: the rectangle can be undone and redone.
    W->Commands()->Undo();
    EXPECT_EQ(Doc()->ShapeRowCount(), 0);
    W->Commands()->Redo();
    EXPECT_EQ(Doc()->ShapeRowCount(), 1);

    // And the other picture kept its own tool.
    Strip()->NextPicture(1);
    EXPECT_EQ(Doc()->FFileName, other);
    EXPECT_EQ(W->Tools()->Tool(), shLine);
}

TEST_F(OpenFilesWindow, UnchangedEntryReopensFromItsFileWhereItWasLeft) {
    W->ViewCtl()->SetZoom(50);
    View()->CenterOn(QPoint(800, 600));
    const QPoint centre = ViewCentre();
    ASSERT_TRUE(W->Commands()->OpenFile(MakePicture("other.png")));
    const int first = Strip()->IndexOf(Picture);
    ASSERT_GE(first, 0);
    // A picture without edits keeps no parked stream and is read again from its file.
    EXPECT_TRUE(EntryOf(*Strip()->Table().Items(first)).Parked.isEmpty()) << "an unchanged picture parks no stream";
    ASSERT_TRUE(Strip()->OpenEntry(first));
    EXPECT_EQ(W->ViewCtl()->Zoom(), 50);
    // At zoom 50 the centre may move by up to two pixels.
    EXPECT_LE((ViewCentre() - centre).manhattanLength(), 2);
    EXPECT_FALSE(W->Commands()->HasUnsavedChanges());
}

TEST_F(OpenFilesWindow, ALeftPictureComesBackAsTheSameDocument) {
    DrawRectangle();
    TImageDraw* const first = Doc();
    ASSERT_TRUE(W->Commands()->OpenFile(MakePicture("other.png")));
    const TOpenFileEntry& e = EntryOf(*Strip()->Table().Items(Strip()->IndexOf(Picture)));
    // A picture that is left stays as a live document object instead of being written to a stream.
    EXPECT_TRUE(e.Live) << "kept alive, not serialised";
    EXPECT_TRUE(e.Parked.isEmpty());
    // While it is left, the view shows the other, 320-pixel-wide picture.
    EXPECT_EQ(View()->Bitmap().Width(), 320);
    ASSERT_TRUE(Strip()->OpenEntry(Strip()->IndexOf(Picture)));
    // The same document object returns, and its entry is no longer marked live.
    EXPECT_EQ(Doc(), first);
    EXPECT_FALSE(e.Live);
    EXPECT_EQ(Doc()->ShapeRowCount(), 1);
    EXPECT_TRUE(W->Commands()->HasUnsavedChanges());
    // The picture it brought back is what composing it gives.
    const TBitmap32 shown = View()->Bitmap();
    ASSERT_EQ(shown.Width(), 1200);
    Doc()->Draw();
    EXPECT_TRUE(shown == View()->Bitmap());
}

TEST_F(OpenFilesWindow, OlderLeftPicturesKeepTheirEditsAsStreams) {
    // The first picture and MaxLiveDocuments + 1 more, each given a rectangle.
    DrawRectangle();
    QStringList files{Picture};
    // Opens MaxLiveDocuments + 1 more pictures, each given a rectangle, so MaxLiveDocuments + 1
    // pictures are left behind. Their pixels are far below the pixel limit, so the count limit
    // decides.
    for (int i = 0; i <= MaxLiveDocuments; ++i) {
        files << MakePicture(QStringLiteral("p%1.png").arg(i).toLatin1().constData());
        ASSERT_TRUE(W->Commands()->OpenFile(files.back()));
        DrawRectangle();
    }
    int live = 0;
    for (int i = 0; i < Strip()->Count(); ++i) {
        const TOpenFileEntry& e = EntryOf(*Strip()->Table().Items(i));
        // The shown picture is neither live nor parked, so it is skipped.
        if (Strip()->KeyOf(i) == files.back()) continue; // shown
        live += e.Live ? 1 : 0;
        // Each left picture is exactly one of live or parked.
        EXPECT_NE(static_cast<bool>(e.Live), !e.Parked.isEmpty()) << "either alive or parked as a stream";
    }
    // Only the oldest left picture, the first one, is parked.
    EXPECT_EQ(live, MaxLiveDocuments);
    // The picture left first was parked as a stream; its rectangle comes back.
    ASSERT_FALSE(EntryOf(*Strip()->Table().Items(Strip()->IndexOf(Picture))).Parked.isEmpty());
    ASSERT_TRUE(Strip()->OpenEntry(Strip()->IndexOf(Picture)));
    EXPECT_EQ(Doc()->ShapeRowCount(), 1);
    EXPECT_TRUE(W->Commands()->HasUnsavedChanges());
    W->Commands()->Undo();
    EXPECT_EQ(Doc()->ShapeRowCount(), 0);
}

TEST_F(OpenFilesWindow, OverLargePictureIsRefusedFromItsHeader) {
    const QString huge = Home.Path(QStringLiteral("huge.png"));
    QFile out(huge);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(PngHeaderOnly(60000, 60000));
    out.close();
    DrawRectangle();
    // With unsaved edits on the current picture, the refused open must leave it untouched.
    EXPECT_FALSE(W->Commands()->OpenFile(huge));
    // The size message, not a decoding error: nothing was decoded.
    EXPECT_TRUE(W->Commands()->LastError.contains(QStringLiteral("60000 × 60000"))) << W->Commands()->LastError.toStdString();
    EXPECT_TRUE(W->Commands()->LastError.contains(QStringLiteral("3600000000")));
    EXPECT_EQ(Doc()->FFileName, Picture);
    EXPECT_EQ(Doc()->ShapeRowCount(), 1);
    EXPECT_EQ(Strip()->Count(), 1);
}

TEST_F(OpenFilesWindow, CloseAndDelete) {
    const QString other = MakePicture("other.png");
    // A .vtda file beside the picture, which deleting the entry removes too.
    QFile project(Picture + QStringLiteral(".vtda"));
    ASSERT_TRUE(project.open(QIODevice::WriteOnly));
    project.write("project");
    project.close();
    ASSERT_TRUE(W->Commands()->OpenFile(other));
    ASSERT_EQ(Strip()->Count(), 2);
    const int first = Strip()->IndexOf(Picture);

    DeleteAnswer = false;
    // With delete asked for and the answer no, the entry and its file stay. The question quotes
    // the full path.
    EXPECT_FALSE(Strip()->CloseStripEntry(first, true));
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions[0].contains(QStringLiteral("\"") + Picture + QStringLiteral("\"")));
    EXPECT_EQ(Strip()->Count(), 2);
    EXPECT_TRUE(QFileInfo::exists(Picture));

    DeleteAnswer = true;
    EXPECT_TRUE(Strip()->CloseStripEntry(first, true));
    EXPECT_EQ(Strip()->Count(), 1);
    // With yes, the picture and the .vtda file beside it are deleted; the other file is untouched.
    EXPECT_FALSE(QFileInfo::exists(Picture));
    EXPECT_FALSE(QFileInfo::exists(Picture + QStringLiteral(".vtda")));
    EXPECT_TRUE(QFileInfo::exists(other));
    // The last entry cannot be closed.
    EXPECT_FALSE(Strip()->CloseStripEntry(0, false));
    EXPECT_EQ(Strip()->Count(), 1);
    EXPECT_EQ(Doc()->FFileName, other);
}

TEST_F(OpenFilesWindow, ClosingTheCurrentEntryShowsTheOneAtItsPlace) {
    const QString a = MakePicture("a.png"), b = MakePicture("b.png");
    ASSERT_TRUE(W->Commands()->OpenFile(a));
    ASSERT_TRUE(W->Commands()->OpenFile(b)); // order: b, a, pic
    // Shows a, at index 1 of b, a, pic.
    ASSERT_TRUE(Strip()->OpenEntry(1));
    ASSERT_EQ(Doc()->FFileName, a);
    // Closing a makes the base picture move to index 1, and it is shown.
    ASSERT_TRUE(Strip()->CloseStripEntry(1, false));
    EXPECT_EQ(Doc()->FFileName, Picture);
    EXPECT_EQ(Strip()->CurrentIndex(), 1);
    // Closing the base picture leaves only b, which is shown.
    ASSERT_TRUE(Strip()->CloseStripEntry(1, false));
    EXPECT_EQ(Doc()->FFileName, b);
}

TEST_F(OpenFilesWindow, DraggingReordersAndKeepsTheCurrentEntry) {
    ASSERT_TRUE(W->Commands()->OpenFile(MakePicture("a.png")));
    ASSERT_TRUE(W->Commands()->OpenFile(MakePicture("b.png")));
    const QString current = Strip()->KeyOf(Strip()->CurrentIndex());
    const QStringList before = {Strip()->KeyOf(0), Strip()->KeyOf(1), Strip()->KeyOf(2)};
    // Entry 0 onto the left half of entry 1: no change.
    const QRect r0 = Strip()->EntryRect(0), r1 = Strip()->EntryRect(1), r2 = Strip()->EntryRect(2);
    QTest::mousePress(Strip(), Qt::LeftButton, Qt::NoModifier, r0.center());
    // Twenty pixels left of the centre is the left half of entry 1, next to entry 0, so the drop
    // changes nothing.
    QTest::mouseMove(Strip(), r1.center() - QPoint(20, 0));
    QTest::mouseRelease(Strip(), Qt::LeftButton, Qt::NoModifier, r1.center() - QPoint(20, 0));
    EXPECT_EQ(QStringList({Strip()->KeyOf(0), Strip()->KeyOf(1), Strip()->KeyOf(2)}), before);
    // Entry 0 onto the right half of entry 2: it goes last.
    QTest::mousePress(Strip(), Qt::LeftButton, Qt::NoModifier, r0.center());
    // The right half of the last entry moves entry 0 to the end.
    QTest::mouseMove(Strip(), r2.center() + QPoint(20, 0));
    QTest::mouseRelease(Strip(), Qt::LeftButton, Qt::NoModifier, r2.center() + QPoint(20, 0));
    EXPECT_EQ(QStringList({Strip()->KeyOf(0), Strip()->KeyOf(1), Strip()->KeyOf(2)}),
              QStringList({before[1], before[2], before[0]}));
    // The current entry moves with the reordering and is still the one shown.
    EXPECT_EQ(Strip()->KeyOf(Strip()->CurrentIndex()), current);
    EXPECT_EQ(Doc()->FFileName, current);
}

TEST_F(OpenFilesWindow, SavingAsANameOpenInAnotherEntryIsRefused) {
    const QString other = MakePicture("other.png");
    ASSERT_TRUE(W->Commands()->OpenFile(other));
    // Picture is open in another entry, so saving under its name is refused and this entry keeps
    // its own file.
    EXPECT_FALSE(W->Commands()->SaveAs(Picture));
    EXPECT_EQ(Doc()->FFileName, other);
    EXPECT_EQ(Strip()->Count(), 2);
    // A new picture saved takes its file as its key.
    W->Commands()->NewImage();
    const QString saved = Home.Path(QStringLiteral("saved.png"));
    ASSERT_TRUE(W->Commands()->SaveAs(saved));
    EXPECT_EQ(Strip()->KeyOf(Strip()->CurrentIndex()), saved);
    // Once saved, the entry is no longer marked new.
    EXPECT_FALSE(Strip()->Table().Items(Strip()->CurrentIndex())->Items(OpenFileCell::New)->AsBool());
}

TEST_F(OpenFilesWindow, ThumbnailsArriveFromTheWorker) {
    ASSERT_TRUE(W->Commands()->OpenFile(MakePicture("wide.png", 400, 100, 0xFFFF0000u)));
    const int i = Strip()->IndexOf(Home.Path(QStringLiteral("wide.png")));
    ASSERT_GE(i, 0);
    TRow& r = *Strip()->Table().Items(i);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !EntryOf(r).Thumb.isNull(); }, 20000));
    // 400x100 in an 80x60 box gives 80x20, and the row's thumbnail cells record that size.
    EXPECT_EQ(EntryOf(r).Thumb.size(), QSize(80, 20));
    EXPECT_EQ(r.Items(OpenFileCell::ThumbWidth)->Value(), 80);
    EXPECT_EQ(r.Items(OpenFileCell::ThumbHeight)->Value(), 20);
}

TEST_F(OpenFilesWindow, RestartKeepsEveryPictureAndItsEdits) {
    const QString a = MakePicture("a.png"), b = MakePicture("b.png");
    ASSERT_TRUE(W->Commands()->OpenFile(a));
    // a and the untitled picture get edits, b does not, and b is shown at exit.
    DrawRectangle();
    ASSERT_TRUE(W->Commands()->OpenFile(b));
    W->Commands()->NewImage();
    DrawRectangle();
    const QString untitled = Strip()->KeyOf(Strip()->CurrentIndex());
    ASSERT_TRUE(W->Commands()->OpenFile(b));
    // Destroying the window writes the open-file table into the data folder.
    W.reset();
    ASSERT_TRUE(QFileInfo::exists(DataDir + OpenFileTableName));

    W = std::make_unique<TfrmImageEditor>();
    W->Commands()->Quiet = true;
    W->resize(900, 700);
    W->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
    ConfigCell(1, 30)->SetAsBool(true);
    ConfigCell(1, 31)->SetText(QString());
    // Starts with no file given, so the strip restores the four entries: the base picture, a, b
    // and the untitled one.
    W->FirstShow(QString());
    ASSERT_EQ(Strip()->Count(), 4);
    EXPECT_GE(Strip()->IndexOf(Picture), 0);
    EXPECT_GE(Strip()->IndexOf(untitled), 0);
    ASSERT_TRUE(W->Commands()->OpenFile(a));
    // a's rectangle comes back from the stream parked at exit.
    EXPECT_EQ(Doc()->ShapeRowCount(), 1) << "the rectangle drawn on a.png";
    EXPECT_TRUE(W->Commands()->HasUnsavedChanges());
    ASSERT_TRUE(Strip()->OpenEntry(Strip()->IndexOf(untitled)));
    EXPECT_EQ(Doc()->ShapeRowCount(), 1);
    // The untitled picture comes back with its edits and still has no file name.
    EXPECT_TRUE(Doc()->FFileName.isEmpty());
    ASSERT_TRUE(W->Commands()->OpenFile(b));
    EXPECT_EQ(Doc()->ShapeRowCount(), 0);

    // Kept again on the next exit, although nothing changed in between.
    W.reset();
    W = std::make_unique<TfrmImageEditor>();
    W->Commands()->Quiet = true;
    ASSERT_GE(W->Strip()->IndexOf(a), 0);
    ASSERT_TRUE(W->Commands()->OpenFile(a));
    EXPECT_EQ(Doc()->ShapeRowCount(), 1);
}

} // namespace
