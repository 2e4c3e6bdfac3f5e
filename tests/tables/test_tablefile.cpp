// The file form of TDataTable and TDataTables: byte layout, check bytes,
// envelopes by IOMode, keys, save rules and loading of missing or damaged files.

#include "tables/KrDataTable.h"

#include "base/Errors.h"
#include "tables/Cipher.h"
#include "tables/TableFileSettings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace varnoti;

namespace {

// Reads a whole file. An unopenable path gives an empty array, so comparisons fail instead of the
// helper throwing.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Overwrites a file with exact bytes. A failing ASSERT here returns only from this helper, not
// from the calling test.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The three trailing check bytes that belong to r1 r2 r3.
QByteArray Trailer(uint8_t r1, uint8_t r2, uint8_t r3) {
    // Each trailing byte comes from one leading byte and a settings constant, in reverse order and
    // modulo 256: the first from r3 minus CheckC, the middle from r2 plus CheckB, and the last
    // from r1 plus CheckA.
    const TTableFileSettings s = TableFileSettings();
    QByteArray t;
    t.append(char(uint8_t(r3 - s.CheckC)));
    t.append(char(uint8_t(r2 + s.CheckB)));
    t.append(char(uint8_t(r1 + s.CheckA)));
    return t;
}

// Wraps a body in three leading check bytes and the matching trailer, forming a frame the loader
// accepts. The defaults avoid 255, which the saver never writes as a check byte.
QByteArray Framed(const QByteArray& body, uint8_t r1 = 10, uint8_t r2 = 200, uint8_t r3 = 77) {
    QByteArray out;
    out.append(char(r1));
    out.append(char(r2));
    out.append(char(r3));
    return out + body + Trailer(r1, r2, r3);
}

class TableFile : public ::testing::Test {
protected:
    // Each test gets its own temporary directory, and the directory is removed with the fixture.
    QString Path(const QString& name) const { return FDir.filePath(name); }

    // A table as the configuration files use it: check bytes and the stream envelope.
    static std::unique_ptr<TDataTable> ConfigTable() {
        auto t = std::make_unique<TDataTable>();
        t->SetIsAddVerifyCode(true);
        return t;
    }

    // Two properties plus rows with non-ASCII text and empty cells, so round trips cover UTF-8 and
    // empty cells.
    static void Fill(TDataTable& t) {
        t.Props(0)->SetText(QStringLiteral("name"));
        t.Props(1)->SetValue(42);
        t.AddItem(QStringLiteral("1,alpha,\u4e2d\u6587"));
        t.AddItem(QStringLiteral("2,beta,"));
        t.AddItem(QStringLiteral(",,,"));
    }

    QTemporaryDir FDir;
};

// With check bytes and IOMode 0, the file is three leading check bytes, then the table text as is,
// then three trailing check bytes.
TEST_F(TableFile, ExactLayoutWithCheckBytesAndNoEnvelope) {
    TDataTable t;
    t.SetIsAddVerifyCode(true);
    t.SetIOMode(0);
    t.AddItem(QStringLiteral("a,b"));
    t.SaveAs(Path("ab.db"));

    const QByteArray bytes = ReadFile(Path("ab.db"));
    const QByteArray text("#,,,,,,,,,#a,b");
    ASSERT_EQ(bytes.size(), 3 + text.size() + 3);
    EXPECT_EQ(bytes.mid(3, text.size()), text);
    for (int i = 0; i < 3; ++i) EXPECT_NE(uint8_t(bytes[i]), 255) << "check byte " << i;
    EXPECT_EQ(bytes.right(3), Trailer(uint8_t(bytes[0]), uint8_t(bytes[1]), uint8_t(bytes[2])));

    TDataTable back;
    back.SetIsAddVerifyCode(true);
    back.SetIOMode(0);
    back.Load(Path("ab.db"));
    ASSERT_EQ(back.ItemCount(), 1);
    EXPECT_EQ(back.ToString(true), QString::fromLatin1(text));

    // Any of the six check bytes changed: the file loads as empty.
    const int positions[] = {0, 1, 2, int(bytes.size()) - 3, int(bytes.size()) - 2, int(bytes.size()) - 1};
    for (int pos : positions) {
        QByteArray bad = bytes;
        bad[pos] = char(uint8_t(bad[pos]) + 1);
        WriteFile(Path("bad.db"), bad);
        back.Load(Path("bad.db"));
        EXPECT_EQ(back.ItemCount(), 0) << "changed byte " << pos;
        // With auto-creation the refused file gives the auto-created rows.
        back.Load(Path("bad.db"), 2, 3);
        ASSERT_EQ(back.ItemCount(), 2);
        EXPECT_EQ(back.Items(0)->ItemCount(), 3);
    }
}

TEST_F(TableFile, ShortFramedFilesLoadEmpty) {
    TDataTable t;
    t.SetIsAddVerifyCode(true);
    t.SetIOMode(0);
    // Six bytes or fewer are refused, even a valid frame around nothing.
    for (int len = 1; len <= 6; ++len) {
        // Prefixes of one to six bytes of a frame that has no body.
        WriteFile(Path("short.db"), Framed(QByteArray()).left(len));
        t.Load(Path("short.db"));
        EXPECT_EQ(t.ItemCount(), 0) << len;
    }
    // The complete empty frame is itself six bytes, so it is refused too.
    WriteFile(Path("short.db"), Framed(QByteArray()));
    t.Load(Path("short.db"));
    EXPECT_EQ(t.ItemCount(), 0);
    // Seven bytes with a valid frame carry one content byte.
    WriteFile(Path("seven.db"), Framed(QByteArray("x")));
    t.Load(Path("seven.db"));
    ASSERT_EQ(t.ItemCount(), 1);
    EXPECT_EQ(t.Items(0)->Items(0)->Text(), QStringLiteral("x"));
}

// Check bytes plus the default IOMode give the configuration form: the check bytes wrap a stream
// envelope. The body size equals header plus vector plus the UTF-8 text size, so the envelope adds
// no padding.
TEST_F(TableFile, ConfigFormRoundTripAndEnvelopeLayout) {
    auto t = ConfigTable();
    Fill(*t);
    const QString text = t->ToString(true);
    t->SaveAs(Path("config.db"));
    EXPECT_FALSE(t->DataChanged());

    const QByteArray bytes = ReadFile(Path("config.db"));
    const QByteArray body = bytes.mid(3, bytes.size() - 6);
    EXPECT_EQ(bytes.right(3), Trailer(uint8_t(bytes[0]), uint8_t(bytes[1]), uint8_t(bytes[2])));
    // Stream envelope with CAST-128 (1) and SHA-1 (2), an 8-byte vector, same length content.
    ASSERT_EQ(body.size(), EnvelopeHeaderSize + 8 + text.toUtf8().size());
    // The cipher and hash ids are stored offset by header bytes 4 and 5, so they are read as
    // differences.
    EXPECT_EQ(uint8_t(body[8] - body[4]), 1);
    EXPECT_EQ(uint8_t(body[9] - body[5]), 2);
    // A table built without a key decrypts with an empty key.
    EXPECT_EQ(DecryptStream(body, QString()), text.toUtf8());
    EXPECT_FALSE(bytes.contains("alpha"));

    // Load records FileName and leaves DataChanged false, as SaveAs does.
    auto back = ConfigTable();
    back->Load(Path("config.db"));
    EXPECT_EQ(back->ToString(true), text);
    EXPECT_EQ(back->FileName(), Path("config.db"));
    EXPECT_EQ(back->Props(1)->Value(), 42);
    EXPECT_FALSE(back->DataChanged());
}

// Each save produces different bytes of the same size, and both files load back to the same text.
TEST_F(TableFile, TwoSavesDifferButLoadTheSame) {
    auto t = ConfigTable();
    Fill(*t);
    t->SaveAs(Path("one.db"));
    t->SaveAs(Path("two.db"));
    const QByteArray one = ReadFile(Path("one.db"));
    const QByteArray two = ReadFile(Path("two.db"));
    EXPECT_EQ(one.size(), two.size());
    EXPECT_NE(one, two);
    // Salt and vector differ, not just the check bytes.
    EXPECT_NE(one.mid(3, 18), two.mid(3, 18));
    auto a = ConfigTable();
    auto b = ConfigTable();
    a->Load(Path("one.db"));
    b->Load(Path("two.db"));
    EXPECT_EQ(a->ToString(true), t->ToString(true));
    EXPECT_EQ(b->ToString(true), t->ToString(true));
}

// Save(false) writes only when DataChanged is set, and Save(true) writes regardless; a write
// clears DataChanged. A table with no file name ignores both, and SaveAs with an empty name does
// not give it one.
TEST_F(TableFile, SaveWritesOnlyWhenChangedOrAsked) {
    auto t = ConfigTable();
    Fill(*t);
    t->SaveAs(Path("s.db"));
    ASSERT_TRUE(QFile::exists(Path("s.db")));

    ASSERT_TRUE(QFile::remove(Path("s.db")));
    t->Save(false);
    EXPECT_FALSE(QFile::exists(Path("s.db"))) << "unchanged table must not be written";
    t->Save(true);
    EXPECT_TRUE(QFile::exists(Path("s.db")));

    ASSERT_TRUE(QFile::remove(Path("s.db")));
    t->Items(0)->Items(1)->SetText(QStringLiteral("changed"));
    EXPECT_TRUE(t->DataChanged());
    t->Save(false);
    ASSERT_TRUE(QFile::exists(Path("s.db")));
    EXPECT_FALSE(t->DataChanged());

    // A table just loaded is unchanged too.
    auto loaded = ConfigTable();
    // The counts 5, 5 would only create rows for a missing or refused file. Here the file is read
    // as saved.
    loaded->Load(Path("s.db"), 5, 5);
    EXPECT_EQ(loaded->Items(0)->Items(1)->Text(), QStringLiteral("changed"));
    ASSERT_TRUE(QFile::remove(Path("s.db")));
    loaded->Save(false);
    EXPECT_FALSE(QFile::exists(Path("s.db")));

    // No file name: nothing happens, also when asked.
    TDataTable unnamed;
    unnamed.AddItem(QStringLiteral("x"));
    EXPECT_NO_THROW(unnamed.Save(true));
    unnamed.SaveAs(QString());
    EXPECT_TRUE(unnamed.FileName().isEmpty());
}

// With IOMode value 1, Load removes every CR LF before the text is split, and SaveAs writes them
// as layout. Without it, the breaks stay inside the cells.
TEST_F(TableFile, LineModeRemovesCrLf) {
    TDataTable t;
    t.SetIOMode(1);
    WriteFile(Path("lines.db"), QByteArray("#p#\r\n1,2\r\n|3,4"));
    t.Load(Path("lines.db"));
    ASSERT_EQ(t.ItemCount(), 2);
    EXPECT_EQ(t.Items(0)->ToString(), QStringLiteral("1,2"));
    EXPECT_EQ(t.Items(1)->ToString(), QStringLiteral("3,4"));
    EXPECT_EQ(t.Props(0)->Text(), QStringLiteral("p"));

    // Line mode with the stream envelope round-trips, the breaks being only layout.
    TDataTable w;
    w.SetIOMode(1 | 2);
    w.AddItem(QStringLiteral("1,2"));
    w.AddItem(QStringLiteral("3,4"));
    w.SaveAs(Path("lines2.db"));
    // Mode 3 without check bytes: the whole file is the stream envelope, readable with an empty
    // key.
    EXPECT_EQ(DecryptStream(ReadFile(Path("lines2.db")), QString()),
              QByteArray("#,,,,,,,,,#\r\n1,2\r\n|3,4"));
    TDataTable r;
    r.SetIOMode(1 | 2);
    r.Load(Path("lines2.db"));
    EXPECT_EQ(r.ToString(true), w.ToString(true));

    // Without line mode a CR LF stays in the cell.
    TDataTable plain;
    plain.SetIOMode(0);
    plain.Load(Path("lines.db"));
    EXPECT_EQ(plain.Items(0)->Items(0)->Text(), QStringLiteral("\r\n1"));
}

// IOMode 4 writes the envelope as text, and that text is the whole file.
TEST_F(TableFile, StringEnvelopeMode) {
    TDataTable t;
    t.SetIOMode(4);
    Fill(t);
    t.SaveAs(Path("str.db"));
    const QByteArray bytes = ReadFile(Path("str.db"));
    // The file is the envelope text: ASCII, Rijndael (5) and MD5 (1).
    const QString env = QString::fromUtf8(bytes);
    ASSERT_GT(env.size(), 26);
    // Cipher and hash ids are read as differences between characters 3 and 8, and between
    // characters 4 and 9.
    EXPECT_EQ(env.at(3).unicode() - env.at(8).unicode(), 5);
    EXPECT_EQ(env.at(4).unicode() - env.at(9).unicode(), 1);
    for (char c : bytes) EXPECT_LT(uint8_t(c), 128);
    EXPECT_EQ(DecryptString(env, QString()), t.ToString(true));

    TDataTable back;
    back.SetIOMode(4);
    back.Load(Path("str.db"));
    EXPECT_EQ(back.ToString(true), t.ToString(true));

    // Both envelopes at once (bits 1 and 2) read back as written.
    TDataTable both;
    both.SetIOMode(2 | 4);
    both.SetIsAddVerifyCode(true);
    Fill(both);
    both.SaveAs(Path("both.db"));
    TDataTable both2;
    both2.SetIOMode(2 | 4);
    both2.SetIsAddVerifyCode(true);
    both2.Load(Path("both.db"));
    EXPECT_EQ(both2.ToString(true), both.ToString(true));
}

// For modes 2, 4 and 6, loading with the same table key and custom key reads the save back. A
// different table key does not, and it raises no error either; the content just differs.
TEST_F(TableFile, KeysTakePart) {
    const QString custom = MakeTableKeyCustom(QStringLiteral("custom part"));
    for (int mode : {2, 4, 6}) {
        TDataTable t(QStringLiteral("table key"));
        t.SetKeyCustom(custom);
        t.SetIOMode(mode);
        t.SetIsAddVerifyCode(true);
        Fill(t);
        const QString path = Path(QStringLiteral("key%1.db").arg(mode));
        t.SaveAs(path);

        TDataTable same(QStringLiteral("table key"));
        same.SetKeyCustom(custom);
        same.SetIOMode(mode);
        same.SetIsAddVerifyCode(true);
        same.Load(path);
        EXPECT_EQ(same.ToString(true), t.ToString(true)) << mode;

        TDataTable other(QStringLiteral("other key"));
        other.SetKeyCustom(custom);
        other.SetIOMode(mode);
        other.SetIsAddVerifyCode(true);
        other.Load(path);
        EXPECT_NE(other.ToString(true), t.ToString(true)) << mode;

        // The stream envelope alone does not use the custom key.
        if (mode == 4 || mode == 6) {
            TDataTable noCustom(QStringLiteral("table key"));
            noCustom.SetIOMode(mode);
            noCustom.SetIsAddVerifyCode(true);
            noCustom.Load(path);
            EXPECT_NE(noCustom.ToString(true), t.ToString(true)) << mode;
        }
    }
    // The stream envelope of a keyed table is keyed with the derived key text.
    TDataTable k(QStringLiteral("table key"));
    k.AddItem(QStringLiteral("v"));
    k.SaveAs(Path("k.db"));
    // DeriveTableKeyText turns the table's constructor key into the key text the stream envelope
    // takes.
    EXPECT_EQ(DecryptStream(ReadFile(Path("k.db")), DeriveTableKeyText(QStringLiteral("table key"))),
              k.ToString(true).toUtf8());
}

// An envelope that cannot be deciphered loads as one row with one empty cell. Unlike a refused
// frame, it ignores the auto-create counts 3, 3.
TEST_F(TableFile, FailedDecipherGivesOneEmptyCell) {
    auto t = ConfigTable();
    // A stream envelope naming cipher 9.
    QByteArray env = EncryptStream(QByteArray("#p#1,2"), QString(), ciCast128, haSHA1);
    // The cipher id is stored as id plus header byte 4, so this names cipher 9 while the frame
    // around it stays valid.
    env[8] = char(uint8_t(9 + uint8_t(env[4])));
    WriteFile(Path("bad.db"), Framed(env));
    t->Load(Path("bad.db"), 3, 3);
    ASSERT_EQ(t->ItemCount(), 1);
    EXPECT_EQ(t->Items(0)->ItemCount(), 1);
    EXPECT_TRUE(t->Items(0)->Items(0)->Text().isEmpty());

    // A body of 9 bytes or less is too short for an envelope.
    WriteFile(Path("tiny.db"), Framed(QByteArray(9, 'z')));
    t->Load(Path("tiny.db"));
    ASSERT_EQ(t->ItemCount(), 1);
    EXPECT_EQ(t->Items(0)->ToString(), QString());
}

// A missing file clears the rows, still records the file name and leaves DataChanged false. Given
// counts, it creates that many empty rows, but a zero column count creates none. An empty file
// with counts is handled the same way.
TEST_F(TableFile, MissingAndEmptyFiles) {
    auto t = ConfigTable();
    t->AddItem(QStringLiteral("old"));
    t->Load(Path("missing.db"));
    EXPECT_EQ(t->ItemCount(), 0);
    EXPECT_EQ(t->FileName(), Path("missing.db"));
    EXPECT_FALSE(t->DataChanged());

    t->Load(Path("missing.db"), 3, 4);
    ASSERT_EQ(t->ItemCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t->Items(i)->ItemCount(), 4);
    t->Load(Path("missing.db"), 3, 0);
    EXPECT_EQ(t->ItemCount(), 0);

    WriteFile(Path("empty.db"), QByteArray());
    t->Load(Path("empty.db"), 1, 2);
    ASSERT_EQ(t->ItemCount(), 1);
    EXPECT_EQ(t->Items(0)->ItemCount(), 2);
}

// Load reports through OnDataChanged exactly once, with cmLoad, rather than once per row read.
TEST_F(TableFile, LoadReportsOnceAsLoad) {
    auto t = ConfigTable();
    Fill(*t);
    t->SaveAs(Path("r.db"));
    auto back = ConfigTable();
    std::vector<TDataTableChangeMode> modes;
    back->OnDataChanged = [&](TDataTable*, TDataTableChangeMode m, TRow*, TCell*, int, int) { modes.push_back(m); };
    back->Load(Path("r.db"));
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0], cmLoad);
}

// A file above the loader's size limit is not read and loads as zero rows. 257 MiB is above that
// limit.
TEST_F(TableFile, OversizedFileLoadsEmpty) {
    {
        QFile f(Path("huge.db"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(257) * 1024 * 1024)); // sparse: costs no disk
    }
    TDataTable t;
    t.SetIOMode(0);
    t.Load(Path("huge.db"));
    EXPECT_EQ(t.ItemCount(), 0);
    QFile::remove(Path("huge.db"));
}

// A path that exists but cannot be opened, such as a directory or a FIFO, makes both Load methods
// throw EFileError. A missing file, by contrast, loads empty.
TEST_F(TableFile, UnopenableFileRaises) {
    ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("adir")));
    TDataTable t;
    EXPECT_THROW(t.Load(Path("adir")), EFileError);
    TDataTables ts;
    EXPECT_THROW(ts.Load(Path("adir")), EFileError);
    // A pipe without a writer is refused at once instead of blocking the load.
    const QByteArray fifo = QFile::encodeName(Path("pipe"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    EXPECT_THROW(t.Load(Path("pipe")), EFileError);
    EXPECT_THROW(ts.Load(Path("pipe")), EFileError);
}

// Saving to a QBuffer that was never opened throws EFileError for both a table and a collection.
TEST_F(TableFile, SaveToStreamOnClosedDeviceRaises) {
    TDataTable t;
    t.AddItem(QStringLiteral("x"));
    QBuffer closed;
    EXPECT_THROW(t.SaveToStream(t.ToString(true), closed), EFileError);
    TDataTables ts;
    EXPECT_THROW(ts.SaveToStream(closed), EFileError);
}

// SaveToStream takes the text to write and frames it as SaveAs would. LoadFromStream replaces the
// existing rows.
TEST_F(TableFile, StreamsWithoutFiles) {
    auto t = ConfigTable();
    Fill(*t);
    QBuffer buf;
    ASSERT_TRUE(buf.open(QIODevice::ReadWrite));
    t->SaveToStream(t->ToString(true), buf);
    // Rewind, so the load starts at the first written byte.
    buf.seek(0);
    auto back = ConfigTable();
    back->AddItem(QStringLiteral("replaced"));
    back->LoadFromStream(buf);
    EXPECT_EQ(back->ToString(true), t->ToString(true));
}

// AppendFromFile reads the same file form and key as Load and puts the rows after the existing
// ones. With a second argument of 2, only two of the three rows are added. A missing file adds
// nothing.
TEST_F(TableFile, AppendFromFileUsesTheSameFileForm) {
    auto src = ConfigTable();
    src->SetKey(QStringLiteral("k"));
    Fill(*src);
    src->SaveAs(Path("src.db"));

    auto dst = ConfigTable();
    dst->SetKey(QStringLiteral("k"));
    dst->AddItem(QStringLiteral("0,first"));
    dst->AppendFromFile(Path("src.db"));
    ASSERT_EQ(dst->ItemCount(), 4);
    EXPECT_EQ(dst->Items(1)->ToString(), src->Items(0)->ToString());
    EXPECT_EQ(dst->Items(3)->ToString(), src->Items(2)->ToString());

    dst->AppendFromFile(Path("src.db"), 2);
    EXPECT_EQ(dst->ItemCount(), 6);
    dst->AppendFromFile(Path("missing.db"));
    EXPECT_EQ(dst->ItemCount(), 6);
}

// A collection file has no check bytes or envelope; it is exactly ToString(0) in UTF-8. Save
// clears DataChanged, and Load sets FileName and leaves DataChanged false.
TEST_F(TableFile, CollectionFileIsPlainUtf8) {
    TDataTables ts;
    ts.AddEmptyItem(2);
    ts.Items(0)->AddItem(QStringLiteral("1,\u4e2d"));
    ts.Items(1)->AddItem(QStringLiteral("x,y"));
    ts.PropertyRow()->Items(0)->SetText(QStringLiteral("coll"));
    ASSERT_TRUE(ts.DataChanged());
    ts.Save(Path("c.db"));
    EXPECT_EQ(ReadFile(Path("c.db")), ts.ToString(0).toUtf8());
    EXPECT_FALSE(ts.DataChanged());

    TDataTables back;
    back.Load(Path("c.db"));
    EXPECT_EQ(back.FileName(), Path("c.db"));
    EXPECT_EQ(back.ToString(0), ts.ToString(0));
    EXPECT_FALSE(back.DataChanged());

    // Unchanged: no write; the file name of the collection is used when none is given.
    ASSERT_TRUE(QFile::remove(Path("c.db")));
    // Save with no arguments uses the collection's FileName and writes only after a change.
    back.Save();
    EXPECT_FALSE(QFile::exists(Path("c.db")));
    back.PropertyRow()->Items(1)->SetText(QStringLiteral("p"));
    back.Save();
    EXPECT_TRUE(QFile::exists(Path("c.db")));

    // Mode 1 writes line breaks and removes them when reading.
    back.Items(0)->AddItem(QStringLiteral("2,z"));
    // Save with mode 1 writes CR LF, and Load with mode 1 removes them before parsing.
    back.Save(Path("c1.db"), 1);
    EXPECT_TRUE(ReadFile(Path("c1.db")).contains("\r\n"));
    TDataTables lines;
    lines.Load(Path("c1.db"), 1);
    ASSERT_EQ(lines.ItemCount(), 2);
    EXPECT_EQ(lines.ToString(0), back.ToString(0));

    // A missing file gives an empty collection.
    lines.Load(Path("none.db"));
    EXPECT_EQ(lines.ItemCount(), 0);
}

} // namespace
