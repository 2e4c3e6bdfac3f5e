/*
 * Computes the five-pass, 256-bit HAVAL digest. THaval256 keeps eight 32-bit state words, a
 * 128-byte buffer for a partial block and a running bit count. Update feeds whole blocks straight
 * to Compress and buffers the rest. Final pads, appends the length trailer, compresses the last
 * one or two blocks and emits the state little-endian. The constructor and Final both call Reset,
 * so one object can hash several messages in turn, and Haval256 wraps the three steps for a single
 * QByteArray.
 */
#include "tables/Haval.h"

#include <cstring>

namespace varnoti {

namespace {

// The words of the fraction of pi: the first 8 seed the state, the next 128
// are the round constants of passes 2 to 5.
constexpr uint32_t kPi[136] = {
    0x243F6A88, 0x85A308D3, 0x13198A2E, 0x03707344, 0xA4093822, 0x299F31D0, 0x082EFA98, 0xEC4E6C89,
    0x452821E6, 0x38D01377, 0xBE5466CF, 0x34E90C6C, 0xC0AC29B7, 0xC97C50DD, 0x3F84D5B5, 0xB5470917,
    0x9216D5D9, 0x8979FB1B, 0xD1310BA6, 0x98DFB5AC, 0x2FFD72DB, 0xD01ADFB7, 0xB8E1AFED, 0x6A267E96,
    0xBA7C9045, 0xF12C7F99, 0x24A19947, 0xB3916CF7, 0x0801F2E2, 0x858EFC16, 0x636920D8, 0x71574E69,
    0xA458FEA3, 0xF4933D7E, 0x0D95748F, 0x728EB658, 0x718BCD58, 0x82154AEE, 0x7B54A41D, 0xC25A59B5,
    0x9C30D539, 0x2AF26013, 0xC5D1B023, 0x286085F0, 0xCA417918, 0xB8DB38EF, 0x8E79DCB0, 0x603A180E,
    0x6C9E0E8B, 0xB01E8A3E, 0xD71577C1, 0xBD314B27, 0x78AF2FDA, 0x55605C60, 0xE65525F3, 0xAA55AB94,
    0x57489862, 0x63E81440, 0x55CA396A, 0x2AAB10B6, 0xB4CC5C34, 0x1141E8CE, 0xA15486AF, 0x7C72E993,
    0xB3EE1411, 0x636FBC2A, 0x2BA9C55D, 0x741831F6, 0xCE5C3E16, 0x9B87931E, 0xAFD6BA33, 0x6C24CF5C,
    0x7A325381, 0x28958677, 0x3B8F4898, 0x6B4BB9AF, 0xC4BFE81B, 0x66282193, 0x61D809CC, 0xFB21A991,
    0x487CAC60, 0x5DEC8032, 0xEF845D5D, 0xE98575B1, 0xDC262302, 0xEB651B88, 0x23893E81, 0xD396ACC5,
    0x0F6D6FF3, 0x83F44239, 0x2E0B4482, 0xA4842004, 0x69C8F04A, 0x9E1F9B5E, 0x21C66842, 0xF6E96C9A,
    0x670C9C61, 0xABD388F0, 0x6A51A0D2, 0xD8542F68, 0x960FA728, 0xAB5133A3, 0x6EEF0B6C, 0x137A3BE4,
    0xBA3BF050, 0x7EFB2A98, 0xA1F1651D, 0x39AF0176, 0x66CA593E, 0x82430E88, 0x8CEE8619, 0x456F9FB4,
    0x7D84A5C3, 0x3B8B5EBE, 0xE06F75D8, 0x85C12073, 0x401A449F, 0x56C16AA6, 0x4ED3AA62, 0x363F7706,
    0x1BFEDF72, 0x429B023D, 0x37D0D724, 0xD00A1248, 0xDB0FEAD3, 0x49F1C09B, 0x075372C9, 0x80991B7B,
    0x25D479D8, 0xF6E8DEF7, 0xE3FE501A, 0xB6794C3B, 0x976CE0BD, 0x04C006BA, 0xC1A94FB6, 0x409F60C4,
};

// Message word order of each pass.
constexpr uint8_t kOrder[5][32] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
     16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31},
    {5, 14, 26, 18, 11, 28, 7, 16, 0, 23, 20, 22, 1, 10, 4, 8,
     30, 3, 21, 9, 17, 24, 29, 6, 19, 12, 15, 13, 2, 25, 31, 27},
    {19, 9, 4, 20, 28, 17, 8, 22, 29, 14, 25, 12, 24, 30, 16, 26,
     31, 15, 7, 3, 1, 0, 18, 27, 13, 6, 21, 10, 23, 11, 5, 2},
    {24, 4, 0, 14, 2, 7, 28, 23, 26, 6, 30, 20, 18, 25, 19, 3,
     22, 11, 31, 21, 8, 27, 12, 9, 1, 29, 5, 15, 17, 10, 16, 13},
    {27, 3, 21, 26, 17, 11, 20, 29, 19, 0, 12, 7, 13, 8, 31, 10,
     5, 9, 14, 30, 18, 6, 28, 24, 2, 23, 16, 22, 4, 1, 25, 15},
};

// Only ever called with 7 and 11, so the shift by 32 - n never becomes the undefined full-width
// shift.
constexpr uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// The five boolean functions, arguments named x6..x0 as in the design paper.
constexpr uint32_t F1(uint32_t x6, uint32_t x5, uint32_t x4, uint32_t x3, uint32_t x2, uint32_t x1, uint32_t x0) {
    return (x1 & (x0 ^ x4)) ^ (x2 & x5) ^ (x3 & x6) ^ x0;
}
constexpr uint32_t F2(uint32_t x6, uint32_t x5, uint32_t x4, uint32_t x3, uint32_t x2, uint32_t x1, uint32_t x0) {
    return (x2 & ((x1 & ~x3) ^ (x4 & x5) ^ x6 ^ x0)) ^ (x4 & (x1 ^ x5)) ^ (x3 & x5) ^ x0;
}
constexpr uint32_t F3(uint32_t x6, uint32_t x5, uint32_t x4, uint32_t x3, uint32_t x2, uint32_t x1, uint32_t x0) {
    return (x3 & ((x1 & x2) ^ x6 ^ x0)) ^ (x1 & x4) ^ (x2 & x5) ^ x0;
}
constexpr uint32_t F4(uint32_t x6, uint32_t x5, uint32_t x4, uint32_t x3, uint32_t x2, uint32_t x1, uint32_t x0) {
    return (x4 & ((x5 & ~x2) ^ (x3 & ~x6) ^ x1 ^ x6 ^ x0)) ^ (x3 & ((x1 & x2) ^ x5 ^ x6)) ^ (x2 & x6) ^ x0;
}
constexpr uint32_t F5(uint32_t x6, uint32_t x5, uint32_t x4, uint32_t x3, uint32_t x2, uint32_t x1, uint32_t x0) {
    return (x0 & ((x1 & x2 & x3) ^ ~x5)) ^ (x1 & x4) ^ (x2 & x5) ^ (x3 & x6);
}

// The function of each pass with the input permutation of the five-pass variant.
inline uint32_t Phi(int pass, uint32_t x6, uint32_t x5, uint32_t x4, uint32_t x3, uint32_t x2, uint32_t x1, uint32_t x0) {
    // Passes 0 to 3 pick F1 to F4, and any other value falls through to F5, so Compress must only
    // pass 0 to 4.
    switch (pass) {
    case 0: return F1(x3, x4, x1, x0, x5, x2, x6);
    case 1: return F2(x6, x2, x1, x0, x3, x4, x5);
    case 2: return F3(x2, x6, x0, x4, x3, x1, x5);
    case 3: return F4(x1, x5, x3, x2, x0, x4, x6);
    default: return F5(x2, x5, x0, x6, x4, x3, x1);
    }
}

// Builds the word from single bytes, so the result is little-endian whatever the host byte order.
inline uint32_t LoadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// kPasses drives both the pass loop and the trailer, while kFingerprintBits and kVersion only
// enter the trailer bytes; changing either of those alters the digest but not the compression.
constexpr int kPasses = 5;
constexpr int kFingerprintBits = 256;
constexpr int kVersion = 1;

} // namespace

void THaval256::Reset() {
    // The state starts from the first 8 words of kPi, and clearing the buffer and bit count keeps
    // earlier input out of the next digest.
    for (int i = 0; i < 8; ++i) FState[size_t(i)] = kPi[i];
    FBufferLen = 0;
    FBitCount = 0;
}

void THaval256::Compress(const uint8_t* block) {
    uint32_t w[32];
    // One block is 32 little-endian words, which is the 128 bytes of BlockSize.
    for (int i = 0; i < 32; ++i) w[i] = LoadLE32(block + 4 * i);
    uint32_t t[8];
    for (int i = 0; i < 8; ++i) t[i] = FState[size_t(i)];
    for (int pass = 0; pass < kPasses; ++pass) {
        // Step i writes t[(7 - i) & 7], so i = 0 writes t[7], i = 1 writes t[6] and i = 8 wraps
        // back to t[7]; each register is rewritten four times per pass.
        for (int i = 0; i < 32; ++i) {
            // Step i updates t[7-i] and sees the other registers rotated by i.
            auto r = [&](int k) -> uint32_t& { return t[(k - i) & 7]; };
            const uint32_t f = Phi(pass, r(6), r(5), r(4), r(3), r(2), r(1), r(0));
            uint32_t v = Rotr(f, 7) + Rotr(r(7), 11) + w[kOrder[pass][i]];
            // Pass 0 adds no constant, and pass p uses kPi[8 + 32(p - 1) + i], so pass 1 starts at
            // index 8 and pass 4 ends at index 135, the last entry.
            if (pass > 0) v += kPi[8 + 32 * (pass - 1) + i];
            r(7) = v;
        }
    }
    // Feed-forward step: the working registers are added modulo 2^32 to the state rather than
    // replacing it.
    for (int i = 0; i < 8; ++i) FState[size_t(i)] += t[i];
}

void THaval256::Update(const void* data, size_t len) {
    const auto* p = static_cast<const uint8_t*>(data);
    // Counts every byte fed in, including the padding that Final adds later, which is why Final
    // reads the count before padding.
    FBitCount += uint64_t(len) * 8;
    if (FBufferLen > 0) {
        // A partly filled buffer is topped up first; if the input cannot complete it, the input is
        // only buffered and nothing is compressed.
        const size_t take = std::min(len, size_t(BlockSize) - FBufferLen);
        std::memcpy(FBuffer.data() + FBufferLen, p, take);
        FBufferLen += take;
        p += take;
        len -= take;
        if (FBufferLen < size_t(BlockSize)) return;
        Compress(FBuffer.data());
        FBufferLen = 0;
    }
    // Whole blocks are compressed straight from the caller's memory. Fewer than 128 bytes remain
    // afterwards, and they go into the buffer, which is empty at this point.
    while (len >= size_t(BlockSize)) {
        Compress(p);
        p += BlockSize;
        len -= BlockSize;
    }
    if (len > 0) {
        std::memcpy(FBuffer.data(), p, len);
        FBufferLen = len;
    }
}

std::array<uint8_t, THaval256::DigestSize> THaval256::Final() {
    // Trailer: version, pass count and fingerprint length packed in two bytes,
    // then the message length in bits, little-endian.
    uint8_t tail[10];
    // With 256 bits, 5 passes and version 1 this gives tail[0] = (0 << 6) | (5 << 3) | 1 = 0x29
    // and tail[1] = 256 >> 2 = 0x40.
    tail[0] = uint8_t(((kFingerprintBits & 0x3) << 6) | ((kPasses & 0x7) << 3) | (kVersion & 0x7));
    tail[1] = uint8_t((kFingerprintBits >> 2) & 0xFF);
    // Read before the padding Updates below, which also add to FBitCount, so only the message bits
    // are recorded.
    const uint64_t bits = FBitCount;
    for (int i = 0; i < 8; ++i) tail[2 + i] = uint8_t(bits >> (8 * i));

    // A single 1 bit (as the byte 0x01), then zeros up to 118 bytes mod 128.
    uint8_t pad[BlockSize] = {0x01};
    const size_t used = FBufferLen;
    // Padding plus the 10-byte trailer must end on a block boundary. With 0 bytes buffered, 118 +
    // 10 = 128 makes one block; with 120 buffered, 126 bytes of pad give 120 + 126 + 10 = 256, two
    // blocks. The largest pad, 128 bytes at 118 buffered, still fits in pad.
    const size_t padLen = used < 118 ? 118 - used : 246 - used;
    Update(pad, padLen);
    Update(tail, sizeof tail);

    std::array<uint8_t, DigestSize> out{};
    for (int i = 0; i < 8; ++i)
        for (int b = 0; b < 4; ++b) out[size_t(4 * i + b)] = uint8_t(FState[size_t(i)] >> (8 * b));
    // Reset here lets the same object start a new message without an explicit call.
    Reset();
    return out;
}

QByteArray Haval256(const QByteArray& data) {
    THaval256 h;
    h.Update(data);
    const auto d = h.Final();
    // Always 32 bytes.
    return QByteArray(reinterpret_cast<const char*>(d.data()), int(d.size()));
}

} // namespace varnoti
