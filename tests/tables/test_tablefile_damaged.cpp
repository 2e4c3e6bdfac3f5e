// Damaged table files: every truncation and thousands of seeded bit flips and
// splices must load as an empty table or a table, never crash or hang.

#include "tables/KrDataTable.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace varnoti;

namespace {

struct Form {
    const char* Name;
    int IOMode;
    bool Check;
};

const Form kForms[] = {
    {"check bytes + stream envelope", 2, true},
    {"plain", 0, false},
    {"check bytes + string envelope", 4, true},
    {"line mode + stream envelope", 3, false},
};

std::unique_ptr<TDataTable> MakeTable(const Form& f) {
    auto t = std::make_unique<TDataTable>();
    t->SetIOMode(f.IOMode);
    t->SetIsAddVerifyCode(f.Check);
    return t;
}

QByteArray Saved(const Form& f) {
    auto t = MakeTable(f);
    t->Props(0)->SetText(QStringLiteral("prop"));
    t->AddItem(QStringLiteral("1,alpha,\u4e2d"));
    t->AddItem(QStringLiteral("2,,beta"));
    t->AddItem(QStringLiteral("3,xy"));
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    t->SaveToStream(t->ToString(true), buf);
    return buf.data();
}

// Loads bytes into a fresh table of the form and checks that what came out is
// a well-formed table; returns the row count.
int LoadChecked(const Form& f, const QByteArray& bytes) {
    auto t = MakeTable(f);
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    EXPECT_NO_THROW(t->LoadFromStream(buf));
    for (int i = 0; i < t->ItemCount(); ++i) EXPECT_GE(t->Items(i)->ItemCount(), 1);
    // The result survives its own text form.
    TDataTable copy;
    copy.SetIOMode(0);
    const QString text = t->ToString(true);
    copy.Init(text);
    if (t->ItemCount() > 0) {
        EXPECT_EQ(copy.ToString(true), text);
    }
    return t->ItemCount();
}

TEST(DamagedTableFiles, EveryTruncation) {
    for (const Form& f : kForms) {
        const QByteArray whole = Saved(f);
        ASSERT_GT(LoadChecked(f, whole), 0) << f.Name;
        for (int len = 0; len < whole.size(); ++len) {
            SCOPED_TRACE(std::string(f.Name) + " length " + std::to_string(len));
            const int rows = LoadChecked(f, whole.left(len));
            // With check bytes a cut file loses its trailer and is refused.
            if (f.Check) {
                EXPECT_EQ(rows, 0);
            }
        }
    }
}

TEST(DamagedTableFiles, TruncatedFilesThroughLoad) {
    QTemporaryDir dir;
    const Form& f = kForms[0];
    const QByteArray whole = Saved(f);
    const QString path = dir.filePath(QStringLiteral("t.db"));
    for (int len = 0; len <= whole.size(); ++len) {
        {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(whole.left(len));
        }
        auto t = MakeTable(f);
        EXPECT_NO_THROW(t->Load(path, 2, 2));
        if (len < whole.size()) {
            // Refused: the auto-created rows.
            EXPECT_EQ(t->ItemCount(), 2) << len;
        } else {
            EXPECT_EQ(t->ItemCount(), 3);
        }
    }
}

TEST(DamagedTableFiles, SeededBitFlipsAndSplices) {
    std::mt19937 gen(20261213);
    std::vector<QByteArray> files;
    for (const Form& f : kForms) files.push_back(Saved(f));

    for (int round = 0; round < 3000; ++round) {
        const int fi = int(gen() % std::size(kForms));
        const Form& f = kForms[fi];
        QByteArray bytes = files[size_t(fi)];
        const int n = int(bytes.size());
        const int kind = int(gen() % 4);
        bool frameTouched = false;
        bool bodyOnly = false;
        switch (kind) {
        case 0: { // one bit
            const int pos = int(gen() % n);
            bytes[pos] = char(bytes[pos] ^ (1 << (gen() % 8)));
            frameTouched = pos < 3 || pos >= n - 3;
            bodyOnly = !frameTouched;
            break;
        }
        case 1: { // a few bits anywhere
            const int flips = 2 + int(gen() % 6);
            for (int i = 0; i < flips; ++i) {
                const int pos = int(gen() % n);
                bytes[pos] = char(bytes[pos] ^ (1 << (gen() % 8)));
            }
            break;
        }
        case 2: { // splice a piece of another file in
            const QByteArray& other = files[gen() % files.size()];
            const int from = int(gen() % other.size());
            const int len = int(gen() % (other.size() - from + 1));
            const int at = int(gen() % (n + 1));
            bytes.insert(at, other.mid(from, len));
            break;
        }
        default: { // cut a range out and put random bytes in its place
            const int at = int(gen() % n);
            const int len = int(gen() % (n - at + 1));
            QByteArray junk(int(gen() % 40), '\0');
            for (auto& c : junk) c = char(gen() & 0xFF);
            bytes.replace(at, len, junk);
            break;
        }
        }
        SCOPED_TRACE(std::string(f.Name) + " round " + std::to_string(round) + " kind " + std::to_string(kind));
        const int rows = LoadChecked(f, bytes);
        if (f.Check && frameTouched) {
            EXPECT_EQ(rows, 0);
        }
        // A flip inside the framed body keeps the frame: some table comes out
        // (at worst the one row of a failed decipher).
        if (f.Check && bodyOnly) {
            EXPECT_GE(rows, 1);
        }
    }
}

TEST(DamagedTableFiles, CollectionsFromJunk) {
    std::mt19937 gen(99);
    for (int round = 0; round < 500; ++round) {
        QByteArray junk(int(gen() % 200), '\0');
        const char alphabet[] = "{}&#|,\r\nab\xe4\xb8\xad\x80";
        for (auto& c : junk) c = alphabet[gen() % (sizeof alphabet - 1)];
        TDataTables ts;
        QBuffer buf;
        buf.setData(junk);
        buf.open(QIODevice::ReadOnly);
        EXPECT_NO_THROW(ts.LoadFromStream(buf, int(gen() % 2)));
        for (int i = 0; i < ts.ItemCount(); ++i) EXPECT_NE(ts.Items(i), nullptr);
    }
}

} // namespace
