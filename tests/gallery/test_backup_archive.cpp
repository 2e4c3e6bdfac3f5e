/*
 * Checks that PackFiles packs the named files of a folder into one archive and that UnpackFiles
 * restores them byte for byte, reporting progress, refused entries and whether the entry table was
 * read. The tests rely on this layout: each file as a zlib stream in table order, then the
 * enciphered entry table, its length as four little-endian bytes, then the bytes 10 and 20 and a
 * flag byte. Entries builds the table that PackFiles fills with sizes. PackRaw lays out an archive
 * by hand so a test can hold rows PackFiles would never write. Later tests cover cut and
 * bit-flipped archives, the daily backup schedule and a failed pack.
 */
#include "gallery/BackupArchive.h"
#include "gallery/GalleryCells.h"

#include "GalleryTestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <random>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Cell 0 is the folder (empty here) and cell 1 the file name; of the zero cells, PackFiles fills
// cell 2 with the packed size and cell 3 with the original size, as the round-trip test reads
// them.
std::unique_ptr<TDataTable> Entries(const QStringList& Names) {
    auto t = std::make_unique<TDataTable>();
    t->SetIOMode(0);
    for (const QString& n : Names) t->AddItem(QStringLiteral(",%1,0,0,0,0").arg(n));
    return t;
}

// An archive made by hand: the packing code's own layout with any rows.
QByteArray PackRaw(const QList<std::pair<QString, QByteArray>>& Files, const QStringList& Rows);

} // namespace

// Each test gets a fresh temporary folder, with the gallery folder g/ and the archive side by
// side, so restores into other subfolders never mix with the sources.
class BackupArchive : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Base() const { return dir.path() + QStringLiteral("/g/"); }
    QString Archive() const { return dir.path() + QStringLiteral("/Backup.db"); }
    // WriteBytes ignores a failed open, so without this folder every source file would silently be
    // missing.
    void SetUp() override { QDir().mkpath(Base()); }
};

TEST_F(BackupArchive, RoundTripRestoresEveryFileExactly) {
    // The length is given so the bytes after the embedded zero byte are kept.
    WriteBytes(Base() + "Catalog.dat", QByteArray("catalogue bytes \x01\x02\x00 end", 24));
    QByteArray big;
    // The bytes repeat every 251, so the file compresses yet is not uniform, and a misplaced block
    // would show in the comparison.
    for (int i = 0; i < 100000; ++i) big.append(char(i * 7 % 251));
    WriteBytes(Base() + "1.dat", big);
    WriteBytes(Base() + "2.dat", QByteArray());
    auto e = Entries({"Catalog.dat", "1.dat", "2.dat"});
    PackFiles(Archive(), Base(), QString(), QString(), *e);
    // Row 1 is 1.dat: PackFiles wrote its original size into cell 3 and a nonzero packed size into
    // cell 2.
    EXPECT_EQ(e->Items(1)->Items(3)->Value(), 100000);
    EXPECT_GT(e->Items(1)->Items(2)->Value(), 0);

    const QString out = dir.path() + QStringLiteral("/restored/");
    std::vector<int> progress;
    // The callback receives the pointer passed as the last argument, checked against &progress,
    // and a percentage.
    const TUnpackResult r = UnpackFiles(Archive(), out, QString(),
                                        [&](void* D, int P) {
                                            EXPECT_EQ(D, &progress);
                                            progress.push_back(P);
                                        },
                                        &progress);
    EXPECT_TRUE(r.TableRead);
    EXPECT_EQ(r.Written, 3);
    EXPECT_TRUE(r.Refused.isEmpty()) << r.Refused.join(u'\n').toStdString();
    for (const char* n : {"Catalog.dat", "1.dat", "2.dat"})
        EXPECT_EQ(ReadBytes(out + n), ReadBytes(Base() + n)) << n;
    // One call per file, ending at 100.
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress.back(), 100);
}

TEST_F(BackupArchive, TrailerOfABackupIsLengthThenTenTwentyTwo) {
    WriteBytes(Base() + "0.dat", "x");
    auto e = Entries({"0.dat"});
    PackFiles(Archive(), Base(), QString(), QString(), *e);
    const QByteArray a = ReadBytes(Archive());
    ASSERT_GT(a.size(), 7);
    EXPECT_EQ(uint8_t(a[a.size() - 3]), 10);
    EXPECT_EQ(uint8_t(a[a.size() - 2]), 20);
    EXPECT_EQ(uint8_t(a[a.size() - 1]), 2);
    // The four bytes before the 10, 20, 2 end are the table length, least significant byte first.
    const uint32_t L = uint8_t(a[a.size() - 7]) | uint8_t(a[a.size() - 6]) << 8 | uint8_t(a[a.size() - 5]) << 16 |
                       uint32_t(uint8_t(a[a.size() - 4])) << 24;
    const int packed = e->Items(0)->Items(2)->Value();
    // One packed file, the table, then seven trailer bytes: with no key nothing else lies in the
    // archive.
    EXPECT_EQ(int64_t(packed) + L + 7, a.size());
    // The packed file starts the archive as one zlib stream (78 DA: maximum level).
    EXPECT_EQ(uint8_t(a[0]), 0x78);
    EXPECT_EQ(uint8_t(a[1]), 0xDA);
}

TEST_F(BackupArchive, LongKeyAndExtraTextChangeTheTrailer) {
    WriteBytes(Base() + "0.dat", "payload");
    auto e = Entries({"0.dat"});
    const QString key = QStringLiteral("abcdefghijKLMNOPQRSTuvw");
    PackFiles(Archive(), Base(), key, QStringLiteral("EXTRA123"), *e);
    const QByteArray a = ReadBytes(Archive());
    EXPECT_EQ(uint8_t(a[a.size() - 1]), 1);
    EXPECT_EQ(a.mid(a.size() - 9, 8), QByteArray("EXTRA123"));
    // With a key the flag byte becomes 1 and the extra text sits just before it; the 23-character
    // key appears as 20 characters ahead of that, without its eleventh to thirteenth characters.
    EXPECT_EQ(a.mid(a.size() - 29, 20), QByteArray("abcdefghijNOPQRSTuvw"));
    const QString out = dir.path() + QStringLiteral("/o/");
    EXPECT_EQ(UnpackFiles(Archive(), out, key).Written, 1);
    EXPECT_EQ(ReadBytes(out + "0.dat"), QByteArray("payload"));
    // Under the wrong key the table deciphers to noise: nothing is written.
    const QString wrong = dir.path() + QStringLiteral("/w/");
    // Neither files nor folders may appear, so a failed table read must create nothing in the
    // target.
    EXPECT_EQ(UnpackFiles(Archive(), wrong, QStringLiteral("other key here!")).Written, 0);
    EXPECT_TRUE(QDir(wrong).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(BackupArchive, EmptyFolderGivesAnEmptyTableAndTheTrailer) {
    auto e = Entries({});
    PackFiles(Archive(), Base(), QString(), QString(), *e);
    // A table with no rows still reads, so TableRead is true with nothing written.
    const TUnpackResult r = UnpackFiles(Archive(), Base(), QString());
    EXPECT_TRUE(r.TableRead);
    EXPECT_EQ(r.Written, 0);
    EXPECT_TRUE(r.Refused.isEmpty());
}

// Of the eleven rows only sub,good.dat stays inside the target: parent steps with either slash, an
// absolute folder, names carrying a path, a linked folder, a linked file and $EXE are all expected
// to be refused.
TEST_F(BackupArchive, EntriesLeavingTheTargetFolderAreRefused) {
    const QString out = dir.path() + QStringLiteral("/target/");
    QDir().mkpath(out + "sub");
    QDir().mkpath(dir.path() + QStringLiteral("/outside"));
    // Both links sit inside the target but point outside it, so a writer that follows links would
    // land in outside/.
    QFile::link(dir.path() + QStringLiteral("/outside"), out + "linkdir");
    QFile::link(dir.path() + QStringLiteral("/outside/victim.dat"), out + "link.dat");
    const QByteArray data("data");
    const QString abs = dir.path() + QStringLiteral("/outside");
    // folder, name, flag "into base"
    const QStringList rows = {
        QStringLiteral("../,evil1.dat"),          QStringLiteral("sub/../..,evil2.dat"),
        QStringLiteral("%1,evil3.dat").arg(abs),  QStringLiteral(",../evil4.dat"),
        QStringLiteral(",/tmp/evil5.dat"),        QStringLiteral("linkdir,evil6.dat"),
        QStringLiteral(",link.dat"),              QStringLiteral("$EXE,evil7.dat"),
        QStringLiteral("sub,good.dat"),           QStringLiteral(",..\\evil8.dat"),
        QStringLiteral("..\\..,evil9.dat"),
    };
    QList<std::pair<QString, QByteArray>> files;
    // Every row packs the same bytes, so only the refusal decides what is written.
    for (int i = 0; i < rows.size(); ++i) files.append({rows[i], data});
    WriteBytes(Archive(), PackRaw(files, rows));
    const TUnpackResult r = UnpackFiles(Archive(), out, QString());
    EXPECT_EQ(r.Written, 1);
    EXPECT_EQ(r.Refused.size(), rows.size() - 1) << r.Refused.join(u'\n').toStdString();
    EXPECT_EQ(ReadBytes(out + "sub/good.dat"), data);
    // Covers evil3 through the absolute folder, evil6 through the linked folder and victim.dat
    // through link.dat.
    EXPECT_TRUE(QDir(abs).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/evil1.dat")));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/evil2.dat")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/evil5.dat")));
}

TEST_F(BackupArchive, EveryCutLengthAndBitFlipIsReadSafely) {
    WriteBytes(Base() + "Catalog.dat", QByteArray(300, 'c'));
    WriteBytes(Base() + "0.dat", QByteArray("zero file content"));
    auto e = Entries({"Catalog.dat", "0.dat"});
    PackFiles(Archive(), Base(), QString(), QString(), *e);
    const QByteArray good = ReadBytes(Archive());
    const QString out = dir.path() + QStringLiteral("/cut/");
    const QString bad = dir.path() + QStringLiteral("/bad.db");
    // Every length from empty up to one byte short of the whole archive.
    for (int n = 0; n < good.size(); ++n) {
        WriteBytes(bad, good.left(n));
        const TUnpackResult r = UnpackFiles(bad, out, QString());
        // A cut archive loses its trailer: nothing may be written.
        EXPECT_EQ(r.Written, 0) << "cut at " << n;
    }
    // A fixed seed keeps the rounds repeatable.
    std::mt19937 rng(20261213);
    for (int round = 0; round < 300; ++round) {
        QByteArray b = good;
        // One to four flips per round, each toggling one bit at a random position.
        const int flips = 1 + int(rng() % 4);
        for (int k = 0; k < flips; ++k) b[int(rng() % b.size())] ^= char(1 << (rng() % 8));
        WriteBytes(bad, b);
        const TUnpackResult r = UnpackFiles(bad, out, QString());
        // The format has no check over the entry table, so a flipped name
        // may be written under that name; but whatever is written holds
        // exactly the bytes of one packed file, inside the target folder.
        for (const QString& f : QDir(out).entryList(QDir::Files | QDir::Hidden)) {
            const QByteArray got = ReadBytes(out + f);
            EXPECT_TRUE(got == ReadBytes(Base() + "Catalog.dat") || got == ReadBytes(Base() + "0.dat"))
                << "round " << round << " wrote changed bytes as " << f.toStdString();
        }
        // The temporary folder holds only Backup.db and bad.db as files, so anything written
        // outside the target would raise this count.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "round " << round;
        EXPECT_LE(r.Written, 2);
        // Clearing the target makes the next round's checks see only its own writes.
        QDir(out).removeRecursively();
    }
}

TEST_F(BackupArchive, DailyBackupPacksOncePerDayOfTheMonth) {
    WriteBytes(Base() + "Catalog.dat", "c");
    WriteBytes(Base() + "3.dat", "three");
    WriteBytes(Base() + "notes.txt", "not packed");
    TRow row;
    row.Init(QStringLiteral(",,120,0,-1,-1,180"));
    const QDate today(2026, 12, 13);
    ASSERT_TRUE(GalleryBackupDue(row, today));
    PackGalleryBackup(Base(), row, today);
    // After packing, the backup-day cell holds the day of the month.
    EXPECT_EQ(row.Items(kCfgBackupDay)->Text(), QStringLiteral("13"));
    EXPECT_FALSE(GalleryBackupDue(row, today));
    // The same day of the next month is still not due, while the next day is: the tests show only
    // the day number compared.
    EXPECT_FALSE(GalleryBackupDue(row, QDate(2027, 1, 13)));
    EXPECT_TRUE(GalleryBackupDue(row, QDate(2026, 12, 14)));
    // Restoring overwrites the current catalogue files with the packed ones.
    WriteBytes(Base() + "3.dat", "changed");
    // Only the gallery folder is given; 3.dat and Catalog.dat come back, and notes.txt, never
    // packed, stays as it is.
    const TUnpackResult r = RestoreGalleryBackup(Base());
    EXPECT_EQ(r.Written, 2);
    EXPECT_EQ(ReadBytes(Base() + "3.dat"), QByteArray("three"));
    EXPECT_EQ(ReadBytes(Base() + "notes.txt"), QByteArray("not packed"));
}

TEST_F(BackupArchive, AMissingFileStopsPackingAndKeepsTheDay) {
    TRow row;
    row.Init(QStringLiteral(",7,120"));
    auto e = Entries({"missing.dat"});
    // The throw must leave no partial archive behind.
    EXPECT_THROW(PackFiles(Archive(), Base(), QString(), QString(), *e), std::exception);
    EXPECT_FALSE(QFileInfo::exists(Archive()));
    EXPECT_EQ(row.Items(kCfgBackupDay)->Text(), QStringLiteral("7"));
}

#include "tables/Cipher.h"

#include <zlib.h>

namespace {

// Mirrors the packing layout: files compressed at level 9 in order, each row being the given
// folder and name followed by packed size, original size and a zero, then the table enciphered
// with an empty key and the no-key trailer.
QByteArray PackRaw(const QList<std::pair<QString, QByteArray>>& Files, const QStringList& Rows) {
    QByteArray out;
    TDataTable t;
    t.SetIOMode(0);
    for (int i = 0; i < Files.size(); ++i) {
        const QByteArray& d = Files[i].second;
        // compressBound gives the worst-case size; the buffer is then truncated to the size
        // compress2 reports.
        uLongf n = compressBound(uLong(d.size()));
        QByteArray z(int(n), '\0');
        compress2(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(d.constData()),
                  uLong(d.size()), 9);
        z.truncate(int(n));
        out += z;
        t.AddItem(QStringLiteral("%1,%2,%3,0").arg(Rows[i]).arg(z.size()).arg(d.size()));
    }
    // EncryptString returns text, turned into bytes to append to the archive.
    const QByteArray table = EncryptString(t.ToString(true), QString(), ciBlowfish, haHaval).toLatin1();
    out += table;
    const uint32_t L = uint32_t(table.size());
    // Least significant byte first, as the trailer test reads it back.
    for (int i = 0; i < 4; ++i) out.append(char((L >> (8 * i)) & 0xFF));
    out.append(char(10)).append(char(20)).append(char(2));
    return out;
}

} // namespace
