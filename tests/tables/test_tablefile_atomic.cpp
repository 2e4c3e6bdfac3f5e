// Saving replaces a table file atomically: when the new file cannot be
// written, the caller gets EFileError and the old file stays byte-identical.

#include "tables/KrDataTable.h"

#include "base/Errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace varnoti;

namespace {

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool CanCreateIn(const QString& dir) {
    const QByteArray probe = QFile::encodeName(dir + QStringLiteral("/.probe"));
    const int fd = ::open(probe.constData(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

// Makes a directory unwritable for the whole test: permissions first, and the
// immutable attribute where the process is privileged enough to ignore them.
class ReadOnlyDir {
public:
    explicit ReadOnlyDir(const QString& dir) : FPath(QFile::encodeName(dir)) {
        ::chmod(FPath.constData(), 0555);
        if (!CanCreateIn(dir)) {
            FReadOnly = true;
            return;
        }
        const int fd = ::open(FPath.constData(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
            int flags = 0;
            if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                const int withImmutable = flags | FS_IMMUTABLE_FL;
                FImmutable = ::ioctl(fd, FS_IOC_SETFLAGS, &withImmutable) == 0;
                FOldFlags = flags;
            }
            ::close(fd);
        }
        FReadOnly = !CanCreateIn(dir);
    }
    ~ReadOnlyDir() {
        if (FImmutable) {
            const int fd = ::open(FPath.constData(), O_RDONLY | O_DIRECTORY);
            if (fd >= 0) {
                ::ioctl(fd, FS_IOC_SETFLAGS, &FOldFlags);
                ::close(fd);
            }
        }
        ::chmod(FPath.constData(), 0755);
    }
    bool IsReadOnly() const { return FReadOnly; }

private:
    QByteArray FPath;
    bool FImmutable = false;
    bool FReadOnly = false;
    int FOldFlags = 0;
};

// Limits the size of files this process may write, as a full disk would, and
// turns the signal for an oversized write into a plain write error.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &FOld);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = FOld;
        lim.rlim_cur = bytes;
        FActive = ::setrlimit(RLIMIT_FSIZE, &lim) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    bool Active() const { return FActive; }

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
    bool FActive = false;
};

class AtomicSave : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("data")));
        FData = FDir.filePath(QStringLiteral("data"));
        FTable.SetIsAddVerifyCode(true);
        FTable.AddItem(QStringLiteral("1,old"));
        FTable.SaveAs(FilePath());
        FOld = ReadFile(FilePath());
        ASSERT_FALSE(FOld.isEmpty());
        // The next save has something to write.
        FTable.Items(0)->Items(1)->SetText(QStringLiteral("new"));
        ASSERT_TRUE(FTable.DataChanged());
    }

    QString FilePath() const { return FData + QStringLiteral("/table.db"); }
    QStringList Entries() const { return QDir(FData).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }

    QTemporaryDir FDir;
    QString FData;
    TDataTable FTable;
    QByteArray FOld;
};

TEST_F(AtomicSave, ReadOnlyDirectoryKeepsOldFile) {
    {
        ReadOnlyDir ro(FData);
        if (!ro.IsReadOnly()) GTEST_SKIP() << "cannot make a directory read-only here";
        EXPECT_THROW(FTable.Save(false), EFileError);
        EXPECT_THROW(FTable.Save(true), EFileError);
    }
    EXPECT_EQ(ReadFile(FilePath()), FOld);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("table.db")});
    // Still changed, so a later save writes it.
    EXPECT_TRUE(FTable.DataChanged());
    FTable.Save(false);
    EXPECT_NE(ReadFile(FilePath()), FOld);
    TDataTable back;
    back.SetIsAddVerifyCode(true);
    back.Load(FilePath());
    EXPECT_EQ(back.Items(0)->Items(1)->Text(), QStringLiteral("new"));
}

TEST_F(AtomicSave, MissingDirectoryRaises) {
    TDataTable t;
    t.AddItem(QStringLiteral("x"));
    const QString target = FDir.filePath(QStringLiteral("no/such/dir/t.db"));
    EXPECT_THROW(t.SaveAs(target), EFileError);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(QDir(FDir.filePath(QStringLiteral("no"))).exists());

    TDataTables ts;
    ts.AddEmptyItem(1);
    EXPECT_THROW(ts.Save(target), EFileError);
    EXPECT_TRUE(ts.DataChanged());
}

TEST_F(AtomicSave, FailedWriteKeepsOldFile) {
    // Enough rows that the new file cannot fit under the limit.
    for (int i = 0; i < 400; ++i) FTable.AddItem(QStringLiteral("%1,some longer cell text,more").arg(i));
    // Nothing is reported while the limit holds: output redirected to a file
    // would be cut by it too.
    bool limited = false;
    bool raised = false;
    {
        FileSizeLimit limit(1024);
        limited = limit.Active();
        if (limited) {
            try {
                FTable.Save(false);
            } catch (const EFileError&) {
                raised = true;
            }
        }
    }
    if (!limited) GTEST_SKIP() << "cannot limit the file size here";
    EXPECT_TRUE(raised);
    EXPECT_EQ(ReadFile(FilePath()), FOld);
    // No temporary file is left behind.
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("table.db")});
    EXPECT_TRUE(FTable.DataChanged());
}

TEST_F(AtomicSave, SuccessfulSaveReplacesWholeFile) {
    FTable.Save(false);
    const QByteArray now = ReadFile(FilePath());
    EXPECT_NE(now, FOld);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("table.db")});
    // Saving a smaller table leaves no tail of the bigger one.
    for (int i = 0; i < 50; ++i) FTable.AddItem(QStringLiteral("%1,row").arg(i));
    FTable.Save(false);
    const qint64 big = QFile(FilePath()).size();
    while (FTable.ItemCount() > 1) FTable.RemoveItemByIndex(1);
    FTable.Save(false);
    EXPECT_LT(QFile(FilePath()).size(), big);
    TDataTable back;
    back.SetIsAddVerifyCode(true);
    back.Load(FilePath());
    EXPECT_EQ(back.ToString(true), FTable.ToString(true));
}

} // namespace
