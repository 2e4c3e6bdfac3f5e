#pragma once
// Thumbnails in the desktop's shared thumbnail cache: PNG files under
// $XDG_CACHE_HOME/thumbnails/normal (at most 128 pixels a side) or /large
// (at most 256), named by the MD5 of the picture's file URI and carrying
// the URI and the picture's modification time in text chunks. A cached
// thumbnail is used while both still match the picture; a stale, foreign or
// damaged one is made again.

#include <QImage>
#include <QString>

#include <cstdint>

namespace varnoti {

// Pictures whose header states more pixels than this are not decoded for a
// thumbnail (decided from the header, before any pixel is read).
inline constexpr int64_t MaxThumbSourcePixels = int64_t(1) << 28;

enum class TThumbCacheState { Valid, Missing, Stale, Damaged };

// "file:///..." of an absolute path, percent-encoded as the cache names it.
QString ThumbnailUri(const QString& FileName);
// $XDG_CACHE_HOME/thumbnails (or ~/.cache/thumbnails).
QString ThumbnailCacheRoot();
// The size class a box of BoxWidth x BoxHeight needs: 128 or 256.
int ThumbnailClassSize(int BoxWidth, int BoxHeight);
// The cache file of FileName for the size class (128 or 256).
QString ThumbnailCachePath(const QString& FileName, int ClassSize);
// What the cache holds for FileName in the size class; for a valid entry
// its image and the picture size it records.
TThumbCacheState CheckCachedThumbnail(const QString& FileName, int ClassSize, QImage* Image = nullptr,
                                      QSize* ImageSize = nullptr);

// A picture of at most MaxSide pixels a side, decoded at that size where the
// format allows (the decoder scales while reading). ImageSize receives the
// picture's own size. A null image, with Error set, when the file is not a
// picture, is damaged or too large.
QImage ReadScaledImage(const QString& FileName, int MaxSide, QSize* ImageSize, QString* Error);

struct TThumbResult {
    QImage Image;       // fits the box; null on failure
    QSize ImageSize;    // the picture's size, when known
    bool FromCache = false;
    QString Error;
};

// The thumbnail of FileName fitting BoxWidth x BoxHeight: from the cache when
// valid, else made and stored in the cache (best effort: a cache that cannot
// be written still gives the thumbnail).
TThumbResult CachedThumbnail(const QString& FileName, int BoxWidth, int BoxHeight);

// Writes Image as the cache entry of FileName: a temporary file with mode
// 0600 renamed into place. False when it cannot be written.
bool StoreCachedThumbnail(const QString& FileName, int ClassSize, const QImage& Image, QSize ImageSize);

} // namespace varnoti
