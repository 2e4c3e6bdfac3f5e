#include "gallery/ThumbCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>

namespace varnoti {

namespace {

QString MTimeText(const QString& FileName) {
    const QFileInfo fi(FileName);
    return QString::number(fi.lastModified().toSecsSinceEpoch());
}

QSize FitInto(QSize Size, int W, int H) {
    if (Size.width() <= W && Size.height() <= H) return Size;
    return Size.scaled(W, H, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

QString ThumbnailUri(const QString& FileName) {
    return QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(FileName).absoluteFilePath()).toEncoded());
}

QString ThumbnailCacheRoot() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/thumbnails");
}

int ThumbnailClassSize(int BoxWidth, int BoxHeight) {
    return std::max(BoxWidth, BoxHeight) <= 128 ? 128 : 256;
}

QString ThumbnailCachePath(const QString& FileName, int ClassSize) {
    const QByteArray md5 =
        QCryptographicHash::hash(ThumbnailUri(FileName).toUtf8(), QCryptographicHash::Md5).toHex();
    return ThumbnailCacheRoot() + (ClassSize <= 128 ? QStringLiteral("/normal/") : QStringLiteral("/large/")) +
           QString::fromLatin1(md5) + QStringLiteral(".png");
}

TThumbCacheState CheckCachedThumbnail(const QString& FileName, int ClassSize, QImage* Image) {
    const QString path = ThumbnailCachePath(FileName, ClassSize);
    const QFileInfo fi(path);
    if (!fi.exists()) return TThumbCacheState::Missing;
    if (!fi.isFile() || fi.size() > 4 * 1024 * 1024) return TThumbCacheState::Damaged;
    QImageReader r(path, "png");
    // The text chunks come before the pixels: a stale entry is recognised
    // without decoding it.
    const QSize size = r.size();
    if (!size.isValid() || size.width() > ClassSize || size.height() > ClassSize) return TThumbCacheState::Damaged;
    if (r.text(QStringLiteral("Thumb::URI")) != ThumbnailUri(FileName) ||
        r.text(QStringLiteral("Thumb::MTime")) != MTimeText(FileName))
        return TThumbCacheState::Stale;
    QImage img;
    if (!r.read(&img) || img.isNull()) return TThumbCacheState::Damaged;
    if (Image) *Image = std::move(img);
    return TThumbCacheState::Valid;
}

QImage ReadScaledImage(const QString& FileName, int MaxSide, QSize* ImageSize, QString* Error) {
    const auto fail = [&](const QString& Why) {
        if (Error) *Error = Why;
        return QImage();
    };
    const QFileInfo fi(FileName);
    if (!fi.exists()) return fail(QStringLiteral("the file is missing"));
    if (!fi.isFile() || !fi.isReadable()) return fail(QStringLiteral("the file cannot be read"));
    QImageReader r(FileName);
    r.setAutoTransform(true);
    r.setAllocationLimit(0); // the size is checked here, before decoding
    const QSize size = r.size();
    if (!size.isValid() || size.isEmpty()) return fail(QStringLiteral("not a picture"));
    if (int64_t(size.width()) * size.height() > MaxThumbSourcePixels)
        return fail(QStringLiteral("the picture is too large (%1 x %2)").arg(size.width()).arg(size.height()));
    if (ImageSize) *ImageSize = size;
    const QSize target = FitInto(size, MaxSide, MaxSide);
    if (target != size) r.setScaledSize(target);
    QImage img;
    if (!r.read(&img) || img.isNull()) return fail(QStringLiteral("the picture is damaged: %1").arg(r.errorString()));
    // Decoders that cannot scale while reading give the full picture.
    if (img.width() > MaxSide || img.height() > MaxSide)
        img = img.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return img;
}

bool StoreCachedThumbnail(const QString& FileName, int ClassSize, const QImage& Image, QSize ImageSize) {
    const QString path = ThumbnailCachePath(FileName, ClassSize);
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir)) return false;
    QFile::setPermissions(ThumbnailCacheRoot(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QImage img = Image.convertToFormat(Image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    img.setText(QStringLiteral("Thumb::URI"), ThumbnailUri(FileName));
    img.setText(QStringLiteral("Thumb::MTime"), MTimeText(FileName));
    if (ImageSize.isValid()) {
        img.setText(QStringLiteral("Thumb::Image::Width"), QString::number(ImageSize.width()));
        img.setText(QStringLiteral("Thumb::Image::Height"), QString::number(ImageSize.height()));
    }
    img.setText(QStringLiteral("Software"), QStringLiteral("Varnoti"));
    QSaveFile f(path);
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QImageWriter w(&f, "png");
    if (!w.write(img)) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

TThumbResult CachedThumbnail(const QString& FileName, int BoxWidth, int BoxHeight) {
    TThumbResult res;
    const int cls = ThumbnailClassSize(BoxWidth, BoxHeight);
    QImage cached;
    if (CheckCachedThumbnail(FileName, cls, &cached) == TThumbCacheState::Valid) {
        res.FromCache = true;
        QImageReader r(ThumbnailCachePath(FileName, cls));
        const int w = r.text(QStringLiteral("Thumb::Image::Width")).toInt();
        const int h = r.text(QStringLiteral("Thumb::Image::Height")).toInt();
        if (w > 0 && h > 0) res.ImageSize = QSize(w, h);
    } else {
        cached = ReadScaledImage(FileName, cls, &res.ImageSize, &res.Error);
        if (cached.isNull()) return res;
        StoreCachedThumbnail(FileName, cls, cached, res.ImageSize);
    }
    const QSize fit = FitInto(cached.size(), BoxWidth, BoxHeight);
    res.Image = fit == cached.size() ? cached : cached.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return res;
}

} // namespace varnoti
