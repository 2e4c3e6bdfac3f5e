#pragma once
// HAVAL with five passes and a 256-bit fingerprint: one of the digests the
// cipher envelopes can name, and the digest of the table key step. The
// Crypto++ build we link does not ship it, so it lives here.

#include <QByteArray>
#include <array>
#include <cstddef>
#include <cstdint>

namespace varnoti {

class THaval256 {
public:
    static constexpr int DigestSize = 32;
    static constexpr int BlockSize = 128;

    THaval256() { Reset(); }
    void Reset();
    void Update(const void* data, size_t len);
    void Update(const QByteArray& data) { Update(data.constData(), size_t(data.size())); }
    // Pads, appends the trailer and returns the fingerprint; the object is
    // reset afterwards so it can hash the next message.
    std::array<uint8_t, DigestSize> Final();

private:
    void Compress(const uint8_t* block);

    std::array<uint32_t, 8> FState{};
    std::array<uint8_t, BlockSize> FBuffer{};
    size_t FBufferLen = 0;
    uint64_t FBitCount = 0;
};

// One-shot digest of a byte string (32 bytes).
QByteArray Haval256(const QByteArray& data);

} // namespace varnoti
