/*
 * Checks the free functions of the on-disk thumbnail cache, which follows the freedesktop.org
 * layout. Files are named by the MD5 of their file URI and kept in size classes. Entries are PNGs
 * that carry the source URI and modification time. They are judged Valid, Stale or Damaged and
 * made again when not valid. Pictures that are too large, unreadable or not pictures at all give a
 * null image and leave nothing in the cache.
 */
#include "gallery/ThumbCache.h"

#include "GalleryTestFiles.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

using namespace varnoti;
using namespace varnoti::test;

// Each test gets a new temporary directory, and SetUp points XDG_CACHE_HOME at its cache
// subdirectory before the body runs.
class ThumbCache : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Cache() const { return dir.path() + QStringLiteral("/cache"); }
    void SetUp() override { qputenv("XDG_CACHE_HOME", Cache().toUtf8()); }
};

TEST_F(ThumbCache, NamedByTheMd5OfTheFileUri) {
    const QString file = dir.path() + QStringLiteral("/a picture #1.png");
    const QString uri = ThumbnailUri(file);
    // The URI percent-encodes the space as %20 and '#' as %23.
    EXPECT_EQ(uri, QStringLiteral("file://") + dir.path() + QStringLiteral("/a%20picture%20%231.png"));
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex());
    EXPECT_EQ(ThumbnailCachePath(file, 128), Cache() + QStringLiteral("/thumbnails/normal/") + md5 + ".png");
    EXPECT_EQ(ThumbnailCachePath(file, 256), Cache() + QStringLiteral("/thumbnails/large/") + md5 + ".png");
    // The size class follows the requested box: 120 x 90 fits the 128 class ("normal"), while 200
    // x 150 needs the 256 class ("large").
    EXPECT_EQ(ThumbnailClassSize(120, 90), 128);
    EXPECT_EQ(ThumbnailClassSize(200, 150), 256);
    // A relative cache base is not used; the root falls back to a path under the home directory.
    qputenv("XDG_CACHE_HOME", "relative/not/allowed");
    EXPECT_TRUE(ThumbnailCacheRoot().startsWith(QDir::homePath()));
}

TEST_F(ThumbCache, MadeOnceStoredPrivatelyAndReused) {
    const QString file = WritePicture(dir.path() + QStringLiteral("/big.png"), 800, 400, Qt::darkCyan);
    const TThumbResult first = CachedThumbnail(file, 120, 90);
    ASSERT_FALSE(first.Image.isNull()) << first.Error.toStdString();
    EXPECT_FALSE(first.FromCache);
    // 800 x 400 into 120 x 90: the scale factors are 0.15 and 0.225, and the smaller one gives 120
    // x 60.
    EXPECT_EQ(first.Image.size(), QSize(120, 60));
    EXPECT_EQ(first.ImageSize, QSize(800, 400));
    const QString cached = ThumbnailCachePath(file, 128);
    ASSERT_TRUE(QFileInfo(cached).isFile());
    // The entry must have no read or write bits for group or others.
    EXPECT_EQ(QFileInfo(cached).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // The text chunks as other programs read them: key, NUL, value.
    const QByteArray png = ReadBytes(cached);
    EXPECT_TRUE(png.contains(QByteArray("tEXtThumb::URI") + '\0' + ThumbnailUri(file).toLatin1()));
    EXPECT_TRUE(png.contains(QByteArray("tEXtThumb::MTime") + '\0' +
                             QByteArray::number(QFileInfo(file).lastModified().toSecsSinceEpoch())));
    // The stored entry is scaled to its class box, not to the request: 128 / 800 = 0.16 gives 128
    // x 64.
    EXPECT_EQ(QImageReader(cached).size(), QSize(128, 64));
    EXPECT_EQ(CheckCachedThumbnail(file, 128), TThumbCacheState::Valid);
    const TThumbResult second = CachedThumbnail(file, 120, 90);
    EXPECT_TRUE(second.FromCache);
    // The original picture size survives a cache read, so it must come from the entry itself, not
    // from the scaled image.
    EXPECT_EQ(second.ImageSize, QSize(800, 400));
    EXPECT_EQ(second.Image.size(), first.Image.size());
}

TEST_F(ThumbCache, StaleAndDamagedEntriesAreMadeAgain) {
    const QString file = WritePicture(dir.path() + QStringLiteral("/p.png"), 300, 300, Qt::red);
    ASSERT_FALSE(CachedThumbnail(file, 100, 75).Image.isNull());
    const QString cached = ThumbnailCachePath(file, 128);
    // The picture changes: its time no longer matches.
    WritePicture(file, 300, 300, Qt::blue);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The time is pushed 120 s ahead, so it differs from the stored MTime even if the rewrite
    // falls in the same second as the first write.
    f.setFileTime(QDateTime::currentDateTime().addSecs(120), QFileDevice::FileModificationTime);
    f.close();
    EXPECT_EQ(CheckCachedThumbnail(file, 128), TThumbCacheState::Stale);
    TThumbResult again = CachedThumbnail(file, 100, 75);
    EXPECT_FALSE(again.FromCache);
    // A blue pixel shows the thumbnail was made from the new content.
    EXPECT_EQ(again.Image.pixelColor(50, 10), QColor(Qt::blue));
    EXPECT_EQ(CheckCachedThumbnail(file, 128), TThumbCacheState::Valid);
    // A damaged entry: cut in the middle of its pixels.
    const QByteArray whole = ReadBytes(cached);
    // Cutting 30 bytes off the end leaves a PNG that cannot be read whole.
    WriteBytes(cached, whole.left(whole.size() - 30));
    EXPECT_EQ(CheckCachedThumbnail(file, 128), TThumbCacheState::Damaged);
    EXPECT_FALSE(CachedThumbnail(file, 100, 75).FromCache);
    EXPECT_EQ(CheckCachedThumbnail(file, 128), TThumbCacheState::Valid);
    // Another file's entry copied over this name is foreign.
    const QString other = WritePicture(dir.path() + QStringLiteral("/q.png"), 50, 50, Qt::green);
    ASSERT_FALSE(CachedThumbnail(other, 100, 75).Image.isNull());
    WriteBytes(cached, ReadBytes(ThumbnailCachePath(other, 128)));
    // A well-formed entry whose URI names another file counts as Stale, not Damaged.
    EXPECT_EQ(CheckCachedThumbnail(file, 128), TThumbCacheState::Stale);
    WriteBytes(cached, "not a png");
    EXPECT_EQ(CheckCachedThumbnail(file, 128), TThumbCacheState::Damaged);
}

TEST_F(ThumbCache, HugeHeadersAndNonPicturesGiveNoThumbnail) {
    const QString huge = dir.path() + QStringLiteral("/huge.png");
    // The header claims 60000 x 60000 pixels. The picture is refused by its size with a "too
    // large" error, and no entry is written for it (checked at the end).
    WriteBytes(huge, HugePngHeader(60000, 60000));
    const TThumbResult h = CachedThumbnail(huge, 120, 90);
    EXPECT_TRUE(h.Image.isNull());
    EXPECT_TRUE(h.Error.contains(QStringLiteral("too large"))) << h.Error.toStdString();
    const QString text = dir.path() + QStringLiteral("/text.jpg");
    WriteBytes(text, "plain text");
    EXPECT_TRUE(CachedThumbnail(text, 120, 90).Image.isNull());
    EXPECT_TRUE(CachedThumbnail(dir.path() + QStringLiteral("/missing.png"), 120, 90).Image.isNull());
    const QString unreadable = WritePicture(dir.path() + QStringLiteral("/locked.png"), 10, 10, Qt::red);
    QFile::setPermissions(unreadable, QFileDevice::Permissions());
    // The check runs only when clearing the permissions really blocks reading; some users can read
    // regardless.
    if (!QFileInfo(unreadable).isReadable()) {
        EXPECT_TRUE(CachedThumbnail(unreadable, 120, 90).Image.isNull());
    }
    EXPECT_FALSE(QFileInfo::exists(ThumbnailCachePath(huge, 128)));
}

TEST_F(ThumbCache, ScaledReadingKeepsThePictureAspect) {
    const QString file = WritePicture(dir.path() + QStringLiteral("/tall.jpg"), 200, 1000, Qt::yellow, "JPEG");
    QSize size;
    QString err;
    // The out parameter reports the full 200 x 1000 size, while the image stays within 256 and
    // keeps the 1:5 ratio to within 0.02.
    const QImage img = ReadScaledImage(file, 256, &size, &err);
    ASSERT_FALSE(img.isNull()) << err.toStdString();
    EXPECT_EQ(size, QSize(200, 1000));
    EXPECT_LE(img.height(), 256);
    EXPECT_NEAR(double(img.width()) / img.height(), 0.2, 0.02);
}
