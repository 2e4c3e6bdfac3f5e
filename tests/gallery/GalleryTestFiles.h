#pragma once
// Small helpers of the gallery tests: pictures and files made on the spot.

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdint>

namespace varnoti::test {

inline QString WritePicture(const QString& Path, int W, int H, QColor Color, const char* Format = nullptr) {
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(Color);
    for (int y = 0; y < H; ++y) img.setPixelColor(y % W, y, Qt::black);
    img.save(Path, Format);
    return Path;
}

inline void WriteBytes(const QString& Path, const QByteArray& Bytes) {
    QFile f(Path);
    if (f.open(QIODevice::WriteOnly)) f.write(Bytes);
}

inline QByteArray ReadBytes(const QString& Path) {
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A PNG whose header states Width x Height and whose data is a few bytes:
// only a reader that decides from the header stays small.
inline QByteArray HugePngHeader(uint32_t Width, uint32_t Height) {
    QByteArray b("\x89PNG\r\n\x1a\n", 8);
    auto be32 = [&](uint32_t v) {
        for (int i = 3; i >= 0; --i) b.append(char((v >> (8 * i)) & 0xFF));
    };
    QByteArray ihdr("IHDR");
    be32(13);
    const int start = b.size();
    b += ihdr;
    be32(Width);
    be32(Height);
    b.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0));
    // CRC over type and data.
    uint32_t crc = 0xFFFFFFFFu;
    for (int i = start; i < b.size(); ++i) {
        crc ^= static_cast<uint8_t>(b[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    be32(crc ^ 0xFFFFFFFFu);
    be32(4);
    b += "IDAT";
    b += QByteArray(4, '\0');
    be32(0);
    return b;
}

} // namespace varnoti::test
