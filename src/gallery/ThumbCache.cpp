/*
 * Finds, checks, makes and stores picture thumbnails in the desktop's shared thumbnail cache.
 * CachedThumbnail picks a size class from the requested box and asks CheckCachedThumbnail, which
 * reads the entry's PNG text chunks with PngTexts and compares the recorded URI and modification
 * time with the picture before any pixel is decoded. On any state but Valid, ReadScaledImage
 * decodes the picture at the class size and StoreCachedThumbnail writes it back, with a failed
 * write ignored. The image is then shrunk to fit the box. The functions share no state beyond the
 * files on disk.
 */
#include "gallery/ThumbCache.h"

#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <map>

namespace varnoti {

namespace {

// On a failed stat the text is "0". The store and the check both use this function, so they always
// compare the same form of the time.
QString MTimeText(const QString& FileName) {
    // Seconds since the epoch straight from the file system: going through
    // a local date-time would read the time zone (tzset), whose state the
    // C library guards with a lock of its own while several thumbnail
    // workers ask at once.
    struct stat st {};
    if (::stat(QFile::encodeName(FileName).constData(), &st) != 0) return QStringLiteral("0");
    return QString::number(static_cast<qint64>(st.st_mtime));
}

// Only shrinks. A 100x80 picture in a 128x128 box stays 100x80, and 1000x500 becomes 128x64.
// expandedTo keeps each side at least 1 pixel, so 5000x1 gives 128x1 and not 128x0.
QSize FitInto(QSize Size, int W, int H) {
    if (Size.width() <= W && Size.height() <= H) return Size;
    return Size.scaled(W, H, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// The text chunks (tEXt, and iTXt without compression) before the pixel
// data of a PNG held in Data. Qt's reader folds the keys it finds into one
// description, and keys with "::" do not survive that, so the chunks are
// read here.
std::map<QString, QString> PngTexts(const QByteArray& Data) {
    std::map<QString, QString> out;
    // Data without the eight-byte PNG signature gives an empty map, which CheckCachedThumbnail
    // treats as a damaged entry.
    if (Data.size() < 8 || !Data.startsWith("\x89PNG\r\n\x1a\n")) return out;
    qsizetype p = 8;
    const auto be32 = [&](qsizetype At) {
        const auto* u = reinterpret_cast<const uchar*>(Data.constData()) + At;
        return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | quint32(u[3]);
    };
    // Each chunk is a 4-byte big-endian length, a 4-byte type, the body and a 4-byte CRC, so it
    // takes 12 bytes plus its body. The CRC is not checked.
    while (p + 12 <= Data.size()) {
        const quint32 n = be32(p);
        // A length that would run past the end stops the scan and keeps the chunks read so far.
        // The subtraction cannot go negative because the loop condition ensures p + 12 <= size.
        if (n > quint32(Data.size() - p - 12)) break;
        const QByteArray type = Data.mid(p + 4, 4);
        // Text chunks placed after the pixel data are never read.
        if (type == "IDAT" || type == "IEND") break;
        const QByteArray body = Data.mid(p + 8, n);
        if (type == "tEXt") {
            const qsizetype z = body.indexOf('\0');
            // An empty keyword (z == 0) is skipped. A later chunk with the same keyword replaces
            // the earlier one.
            if (z > 0) out[QString::fromLatin1(body.left(z))] = QString::fromLatin1(body.mid(z + 1));
        } else if (type == "iTXt") {
            const qsizetype z = body.indexOf('\0');
            // The byte after the keyword's zero is the compression flag. Compressed iTXt chunks
            // are skipped, and z + 2 < size makes sure the method byte exists.
            if (z > 0 && z + 2 < body.size() && body[z + 1] == 0) {
                // keyword, 0, flag, method, language, 0, translated keyword, 0, text
                const qsizetype l = body.indexOf('\0', z + 3);
                // t is the zero that ends the translated keyword. If either terminator is missing,
                // the chunk is dropped.
                const qsizetype t = l < 0 ? -1 : body.indexOf('\0', l + 1);
                if (t > 0) out[QString::fromLatin1(body.left(z))] = QString::fromUtf8(body.mid(t + 1));
            }
        }
        // Moves past the length, type, body and CRC to the next chunk.
        p += 12 + n;
    }
    return out;
}

} // namespace

// The path is made absolute first, so the same picture gives the same URI, and the same cache
// name, from any working directory.
QString ThumbnailUri(const QString& FileName) {
    return QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(FileName).absoluteFilePath()).toEncoded());
}

QString ThumbnailCacheRoot() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is ignored in the same way as an unset one.
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/thumbnails");
}

int ThumbnailClassSize(int BoxWidth, int BoxHeight) {
    // A 120x90 box gives 128, and 200x100 gives 256. Boxes larger than 256 still get 256, so their
    // thumbnails are never bigger than 256 a side.
    return std::max(BoxWidth, BoxHeight) <= 128 ? 128 : 256;
}

QString ThumbnailCachePath(const QString& FileName, int ClassSize) {
    // The 32 hex characters of the MD5 of the UTF-8 URI name the file.
    const QByteArray md5 =
        QCryptographicHash::hash(ThumbnailUri(FileName).toUtf8(), QCryptographicHash::Md5).toHex();
    return ThumbnailCacheRoot() + (ClassSize <= 128 ? QStringLiteral("/normal/") : QStringLiteral("/large/")) +
           QString::fromLatin1(md5) + QStringLiteral(".png");
}

TThumbCacheState CheckCachedThumbnail(const QString& FileName, int ClassSize, QImage* Image, QSize* ImageSize) {
    const QString path = ThumbnailCachePath(FileName, ClassSize);
    const QFileInfo fi(path);
    if (!fi.exists()) return TThumbCacheState::Missing;
    // An entry that is not a regular file, or is over 4 MiB, is counted as damaged and never read.
    if (!fi.isFile() || fi.size() > 4 * 1024 * 1024) return TThumbCacheState::Damaged;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return TThumbCacheState::Damaged;
    const QByteArray bytes = f.readAll();
    // The text chunks come before the pixels: a stale entry is recognised
    // without decoding it.
    const std::map<QString, QString> texts = PngTexts(bytes);
    // An entry with no text chunks cannot be checked against the picture, so it is reported as
    // Damaged rather than Stale.
    if (texts.empty()) return TThumbCacheState::Damaged;
    const auto text = [&](const char* Key) {
        auto it = texts.find(QString::fromLatin1(Key));
        return it == texts.end() ? QString() : it->second;
    };
    // A different URI (a foreign entry under the same name) or a changed modification time makes
    // the entry stale. The caller makes a new one either way.
    if (text("Thumb::URI") != ThumbnailUri(FileName) || text("Thumb::MTime") != MTimeText(FileName))
        return TThumbCacheState::Stale;
    QImage img;
    // An image larger than its size class cannot have been written for that class.
    if (!img.loadFromData(bytes, "png") || img.isNull() || img.width() > ClassSize || img.height() > ClassSize)
        return TThumbCacheState::Damaged;
    if (ImageSize) {
        // Missing or non-numeric keys give 0, and the size becomes an invalid QSize.
        const int w = text("Thumb::Image::Width").toInt();
        const int h = text("Thumb::Image::Height").toInt();
        *ImageSize = w > 0 && h > 0 ? QSize(w, h) : QSize();
    }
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
    // With Qt's allocation limit off, the header pixel check below is the only guard against huge
    // pictures.
    r.setAllocationLimit(0); // the size is checked here, before decoding
    const QSize size = r.size();
    if (!size.isValid() || size.isEmpty()) return fail(QStringLiteral("not a picture"));
    // The 64-bit product avoids overflow. 16384x16384 is exactly 2^28 and passes, while
    // 20000x20000 is rejected.
    if (int64_t(size.width()) * size.height() > MaxThumbSourcePixels)
        return fail(QStringLiteral("the picture is too large (%1 x %2)").arg(size.width()).arg(size.height()));
    // Set from the header before decoding, so a picture that then fails to decode still reports
    // its size.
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

// Creates the class directory, restricts it and the cache root to the owner, then writes the
// entry.
bool StoreCachedThumbnail(const QString& FileName, int ClassSize, const QImage& Image, QSize ImageSize) {
    const QString path = ThumbnailCachePath(FileName, ClassSize);
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir)) return false;
    QFile::setPermissions(ThumbnailCacheRoot(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Converts to 32-bit ARGB or RGB, keeping alpha only when the source has it.
    QImage img = Image.convertToFormat(Image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    img.setText(QStringLiteral("Thumb::URI"), ThumbnailUri(FileName));
    img.setText(QStringLiteral("Thumb::MTime"), MTimeText(FileName));
    if (ImageSize.isValid()) {
        img.setText(QStringLiteral("Thumb::Image::Width"), QString::number(ImageSize.width()));
        img.setText(QStringLiteral("Thumb::Image::Height"), QString::number(ImageSize.height()));
    }
    img.setText(QStringLiteral("Software"), QStringLiteral("Varnoti"));
    QSaveFile f(path);
    // With no direct-write fallback, the entry is only ever replaced by renaming a complete
    // temporary file. A reader never sees a half-written PNG.
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QImageWriter w(&f, "png");
    if (!w.write(img)) {
        // Discards the temporary file. An existing entry at the path is left as it was.
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

TThumbResult CachedThumbnail(const QString& FileName, int BoxWidth, int BoxHeight) {
    TThumbResult res;
    const int cls = ThumbnailClassSize(BoxWidth, BoxHeight);
    QImage cached;
    // A valid entry fills in both the image and the recorded picture size.
    if (CheckCachedThumbnail(FileName, cls, &cached, &res.ImageSize) == TThumbCacheState::Valid) {
        res.FromCache = true;
    } else {
        cached = ReadScaledImage(FileName, cls, &res.ImageSize, &res.Error);
        if (cached.isNull()) return res;
        // The return value is ignored: a cache that cannot be written still yields the thumbnail.
        StoreCachedThumbnail(FileName, cls, cached, res.ImageSize);
    }
    // The class image can be larger than the box. For example, a 200x150 box uses class 256, and a
    // 256x192 entry is scaled down to 200x150.
    const QSize fit = FitInto(cached.size(), BoxWidth, BoxHeight);
    res.Image = fit == cached.size() ? cached : cached.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return res;
}

} // namespace varnoti
