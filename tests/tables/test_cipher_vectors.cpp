// Known-answer tests for every digest and cipher of the envelopes, through our
// own wrapper (HashData, EncipherData), plus the key length rule.

#include "tables/Cipher.h"
#include "tables/Haval.h"

#include "base/Errors.h"

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

// QByteArray::fromHex skips characters that are not hex digits instead of failing, so a typo in a
// literal shortens the bytes; the block-size ASSERT below catches this for plain texts.
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }
// toHex writes lowercase digits, so every expected digest and cipher text in these tables must be
// lowercase to compare equal as a string.
QString ToHex(const QByteArray& b) { return QString::fromLatin1(b.toHex()); }

// HAVAL-256 with 5 passes. The vectors for "" and "a" are the certification
// data published with the algorithm's reference implementation by its
// authors; the pangram is the example reproduced in the common references on
// HAVAL (e.g. the encyclopedia article on the algorithm).
TEST(Haval, PublishedVectors) {
    struct Case {
        const char* Message;
        const char* Digest;
    } cases[] = {
        {"", "be417bb4dd5cfb76c7126f4f8eeb1553a449039307b1a3cd451dbfdc0fbbe330"},
        {"a", "de8fd5ee72a5e4265af0a756f4e1a1f65c9b2b2f47cf17ecf0d1b88679a3e22f"},
        {"The quick brown fox jumps over the lazy dog",
         "b89c551cdfe2e06dbd4cea2be1bc7d557416c58ebb4d07cbc94e49f710c55be4"},
    };
    // Each vector is checked twice, once through Haval256 and once through the HashData dispatcher
    // with haHaval; if only the second check fails, the fault lies in dispatch by id.
    for (const Case& c : cases) {
        EXPECT_EQ(ToHex(Haval256(QByteArray(c.Message))), QLatin1String(c.Digest)) << c.Message;
        EXPECT_EQ(ToHex(HashData(haHaval, QByteArray(c.Message))), QLatin1String(c.Digest)) << c.Message;
    }
}

// Feeding a message in pieces must give the one-shot digest, across the block
// size (128) and around the padding limit (118 bytes left in a block).
TEST(Haval, PiecewiseEqualsOneShot) {
    QByteArray msg;
    // Byte i is (i*37+11) mod 256, e.g. 11, 48, 85, and so on; 37 is odd, so the first 256 bytes
    // are all distinct and no run of equal bytes could hide a misplaced block.
    for (int i = 0; i < 700; ++i) msg.append(char((i * 37 + 11) & 0xFF));
    // 245..247 are 128 plus 117..119, so the padding limit is tested in the second block as well
    // as the first; 0 checks that Final of an untouched object matches the digest of an empty
    // message.
    for (int len : {0, 1, 117, 118, 119, 127, 128, 129, 245, 246, 247, 256, 300, 700}) {
        const QByteArray m = msg.left(len);
        const QByteArray whole = Haval256(m);
        // Pieces of 1 and 7 never line up with the 128-byte block, so buffered bytes must carry
        // across Update calls; 127, 128 and 129 sit exactly around the block size.
        for (int piece : {1, 7, 64, 127, 128, 129}) {
            THaval256 h;
            // mid returns a short tail at the end, e.g. len 300 with piece 128 feeds 128, 128 and
            // 44 bytes; with len 0 the loop never runs.
            for (int pos = 0; pos < len; pos += piece) h.Update(m.mid(pos, piece));
            const auto d = h.Final();
            // Final returns a container whose first 32 bytes (256 bits) are wrapped into a
            // QByteArray to compare with the one-shot digest.
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(d.data()), 32), whole)
                << "len " << len << " piece " << piece;
        }
    }
    // Different lengths of the same bytes give different digests.
    EXPECT_NE(Haval256(msg.left(118)), Haval256(msg.left(119)));
}

// After Final the object must act as new: the digest of "a" must match a fresh hash, which fails
// if length or chaining state from "junk" is carried over.
TEST(Haval, FinalResetsForReuse) {
    THaval256 h;
    h.Update(QByteArray("junk"));
    (void)h.Final();
    h.Update(QByteArray("a"));
    const auto d = h.Final();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(d.data()), 32), Haval256("a"));
}

TEST(Hashes, PublishedVectors) {
    struct Case {
        int Hash;
        const char* Message;
        const char* Digest;
    } cases[] = {
        // RFC 1321 appendix A.5.
        {haMD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {haMD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        // FIPS 180 examples.
        {haSHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {haSHA1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {haSHA256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {haSHA256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {haSHA512, "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    };
    // The digest length is checked before its bytes, so a wrong-sized output shows up apart from a
    // wrong value.
    for (const Case& c : cases) {
        const QByteArray d = HashData(c.Hash, QByteArray(c.Message));
        // HashDigestSize must agree with what HashData really returns, e.g. 16 bytes for MD5 and
        // 20 for SHA-1.
        EXPECT_EQ(d.size(), HashDigestSize(c.Hash));
        EXPECT_EQ(ToHex(d), QLatin1String(c.Digest)) << HashName(c.Hash).toStdString() << " " << c.Message;
    }
}

// One block enciphered in CBC from a zero vector is the raw block cipher, so
// the published single-block vectors apply directly.
struct BlockVector {
    // Key is hex of any length the cipher takes; the CAST-128 rows use 16-, 10- and 5-byte keys,
    // and Source labels each failure.
    int Cipher;
    const char* Key;
    const char* Plain;
    const char* CipherText;
    const char* Source;
};

const BlockVector kBlockVectors[] = {
    {ciBlowfish, "0000000000000000", "0000000000000000", "4ef997456198dd78", "Blowfish vector set, first entry"},
    {ciBlowfish, "ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a", "Blowfish vector set, second entry"},
    {ciCast128, "0123456712345678234567893456789a", "0123456789abcdef", "238b4fe5847e44b2", "RFC 2144 B.1, 128-bit"},
    {ciCast128, "01234567123456782345", "0123456789abcdef", "eb6a711a2c02271b", "RFC 2144 B.1, 80-bit"},
    {ciCast128, "0123456712", "0123456789abcdef", "7ac816d16e9b302e", "RFC 2144 B.1, 40-bit"},
    {ciCast256, "2342bb9efa38542c0af75647f29f615d", "00000000000000000000000000000000",
     "c842a08972b43d20836c91d1b7530f6b", "RFC 2612, 128-bit"},
    {ciCast256, "2342bb9efa38542cbed0ac83940ac298bac77a7717942863", "00000000000000000000000000000000",
     "1b386c0210dcadcbdd0e41aa08a7a7e8", "RFC 2612, 192-bit"},
    {ciCast256, "2342bb9efa38542cbed0ac83940ac2988d7c47ce264908461cc1b5137ae6b604",
     "00000000000000000000000000000000", "4f6a2038286897b9c9870136553317fa", "RFC 2612, 256-bit"},
    {ciDES, "133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405", "classic DES worked example"},
    {ciTripleDES, "0123456789abcdef23456789abcdef01456789abcdef0123", "5468652071756663", "a826fd8ce53b855f",
     "NIST SP 800-67 example, first block"},
    // Three equal keys make EDE3 plain DES.
    {ciTripleDES, "133457799bbcdff1133457799bbcdff1133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405",
     "EDE3 with equal keys is DES"},
    {ciRijndael, "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a", "FIPS 197 C.1"},
    {ciRijndael, "000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
     "dda97ca4864cdfe06eaf70a0ec0d7191", "FIPS 197 C.2"},
    {ciRijndael, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089", "FIPS 197 C.3"},
    {ciTwofish, "00000000000000000000000000000000", "00000000000000000000000000000000",
     "9f589f5cf6122c32b6bfec2f2ae8c35a", "Twofish ECB table, 128-bit, I=1"},
    {ciTwofish, "0000000000000000000000000000000000000000000000000000000000000000",
     "00000000000000000000000000000000", "57ff739d4dc92c1bd7fc01700cc8216f", "Twofish ECB table, 256-bit, I=1"},
    {ciIDEA, "00010002000300040005000600070008", "0000000100020003", "11fbed2b01986de5", "IDEA reference vector"},
};

TEST(BlockCiphers, PublishedSingleBlockVectors) {
    for (const BlockVector& v : kBlockVectors) {
        const QByteArray key = Hex(v.Key);
        // The zero vector is sized by CipherBlockSize, so a wrong block size shows up as a
        // rejected vector or a wrong result.
        const QByteArray iv(CipherBlockSize(v.Cipher), '\0');
        const QByteArray plain = Hex(v.Plain);
        // ASSERT stops the loop, because a plain text that is not exactly one block would involve
        // padding or chaining, and the single-block vector would no longer apply.
        ASSERT_EQ(plain.size(), CipherBlockSize(v.Cipher)) << v.Source;
        EXPECT_EQ(ToHex(EncipherData(v.Cipher, key, iv, plain)), QLatin1String(v.CipherText)) << v.Source;
        // Deciphering the published cipher text with the same key and zero vector must give back
        // the plain block, which tests the inverse direction of each cipher.
        EXPECT_EQ(DecipherData(v.Cipher, key, iv, Hex(v.CipherText)), plain) << v.Source;
    }
}

// NIST SP 800-38A F.2.1 (CBC-AES128.Encrypt), first two blocks: full blocks
// chain exactly as standard CBC.
TEST(BlockCiphers, CbcMatchesStandardChainingOnFullBlocks) {
    const QByteArray key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    const QByteArray iv = Hex("000102030405060708090a0b0c0d0e0f");
    const QByteArray plain = Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    // The second cipher block is computed from the first cipher block, so this 32-byte answer
    // tests the chaining and not only the block cipher.
    const QByteArray expected = Hex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
    // Equality with a 32-byte result also shows that input made of whole blocks gets no extra
    // padding block.
    EXPECT_EQ(EncipherData(ciRijndael, key, iv, plain), expected);
    EXPECT_EQ(DecipherData(ciRijndael, key, iv, expected), plain);
}

TEST(StreamCipher, PublishedRc4Vectors) {
    struct Case {
        const char* Key;
        const char* Plain;
        const char* CipherText;
    } cases[] = {
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Wiki", "pedia", "1021bf0420"},
        {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
    };
    for (const Case& c : cases) {
        // RC4 takes no vector, so an empty QByteArray is passed, and the keys are raw ASCII bytes,
        // not hex.
        const QByteArray out = EncipherData(ciRC4, QByteArray(c.Key), QByteArray(), QByteArray(c.Plain));
        EXPECT_EQ(ToHex(out), QLatin1String(c.CipherText)) << c.Key;
        // The keystream is combined by XOR, so deciphering the output with the same key must give
        // back the plain text.
        EXPECT_EQ(DecipherData(ciRC4, QByteArray(c.Key), QByteArray(), out), QByteArray(c.Plain));
    }
}

TEST(Base64, Rfc4648VectorsWithoutLineBreaks) {
    struct Case {
        const char* Plain;
        const char* Text;
    } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Base64Encode(QByteArray(c.Plain)), QByteArray(c.Text));
        // Decoding is checked on each RFC text, including "==" and "=" padding and the empty
        // string.
        EXPECT_EQ(Base64Decode(QByteArray(c.Text)), QByteArray(c.Plain));
    }
    // Long input stays on one line.
    const QByteArray longText = Base64Encode(QByteArray(300, 'x'));
    // 300 bytes encode to 400 characters (100 groups of 3 into 4); no newline means the encoder
    // does not wrap lines at a fixed width.
    EXPECT_FALSE(longText.contains('\n'));
    EXPECT_EQ(Base64Decode(longText), QByteArray(300, 'x'));
}

TEST(CipherTables, SizesAndNames) {
    // Values follow the cipher ids 0..8: Blowfish, CAST-128, CAST-256, DES, triple DES, Rijndael,
    // RC4, Twofish, IDEA; RC4 has block size 0, and key sizes are in bytes.
    const int blocks[CipherCount] = {8, 8, 16, 8, 8, 16, 0, 16, 8};
    const int maxKeys[CipherCount] = {56, 16, 32, 8, 24, 32, 256, 32, 16};
    for (int c = 0; c < CipherCount; ++c) {
        EXPECT_EQ(CipherBlockSize(c), blocks[c]) << c;
        EXPECT_EQ(CipherMaxKeySize(c), maxKeys[c]) << c;
        EXPECT_FALSE(CipherName(c).isEmpty());
    }
    // Digest sizes follow the hash ids 0..4: HAVAL, MD5, SHA-1, SHA-256, SHA-512.
    const int digests[HashCount] = {32, 16, 20, 32, 64};
    for (int h = 0; h < HashCount; ++h) EXPECT_EQ(HashDigestSize(h), digests[h]) << h;
    // Ids outside 0..8 must throw EListError rather than index past the tables; 9 is one past the
    // last cipher id and -1 is below the first.
    EXPECT_THROW(CipherBlockSize(9), EListError);
    EXPECT_THROW(CipherBlockSize(-1), EListError);
    // 5 is one past the last hash id, and HashData rejects it in the same way as the table lookups
    // do.
    EXPECT_THROW(HashData(5, QByteArray("x")), EListError);
}

// Key length (bytes) for every cipher under every digest.
TEST(CipherTables, KeyFromDigestLengths) {
    // Rows: ciphers 0..8; columns: HAVAL 32, MD5 16, SHA-1 20, SHA-256 32, SHA-512 64.
    const int expected[CipherCount][HashCount] = {
        {32, 16, 20, 32, 56}, // Blowfish: at most 56, any length
        {16, 16, 16, 16, 16}, // CAST-128
        {32, 16, 20, 32, 32}, // CAST-256: multiples of 4 from 16
        {8, 8, 8, 8, 8},      // DES
        {24, 24, 24, 24, 24}, // triple DES: MD5 and SHA-1 padded to 24
        {32, 16, 24, 32, 32}, // Rijndael: SHA-1 20 -> 24
        {32, 16, 20, 32, 64}, // RC4: the whole digest
        {32, 16, 24, 32, 32}, // Twofish: SHA-1 20 -> 24
        {16, 16, 16, 16, 16}, // IDEA
    };
    for (int c = 0; c < CipherCount; ++c) {
        for (int h = 0; h < HashCount; ++h) {
            QByteArray digest(HashDigestSize(h), '\0');
            // The digest bytes are 0xA0, 0xA1, and so on, never zero, so copied bytes can be told
            // apart from zero padding and a shifted copy would fail.
            for (int i = 0; i < digest.size(); ++i) digest[i] = char(0xA0 + i);
            const QByteArray key = CipherKeyFromDigest(c, digest);
            ASSERT_EQ(key.size(), expected[c][h]) << CipherName(c).toStdString() << "/" << HashName(h).toStdString();
            // taken = min(max key, digest size); e.g. triple DES with MD5 takes 16 bytes and pads
            // 8 zeros to 24, Rijndael with SHA-1 takes 20 and pads 4 to 24, and Blowfish with
            // SHA-512 takes 56 with no padding.
            const int taken = std::min<int>(CipherMaxKeySize(c), int(digest.size()));
            EXPECT_EQ(key.left(taken), digest.left(taken));
            // Everything past the copied digest bytes must be zero bytes, filling the key up to
            // the accepted length.
            EXPECT_EQ(key.mid(taken), QByteArray(key.size() - taken, '\0'));
        }
    }
}

TEST(CipherTables, AcceptedKeySize) {
    // The size is rounded up to the next length the cipher takes and capped at its maximum:
    // CAST-256 17 becomes 20 (a multiple of 4), Rijndael 17 becomes 24 and 25 becomes 32, Blowfish
    // 1 rises to 4 and 100 is cut to 56, triple DES 16 becomes 24.
    EXPECT_EQ(CipherAcceptedKeySize(ciCast256, 17), 20);
    EXPECT_EQ(CipherAcceptedKeySize(ciCast256, 20), 20);
    EXPECT_EQ(CipherAcceptedKeySize(ciRijndael, 17), 24);
    EXPECT_EQ(CipherAcceptedKeySize(ciRijndael, 25), 32);
    EXPECT_EQ(CipherAcceptedKeySize(ciBlowfish, 1), 4);
    EXPECT_EQ(CipherAcceptedKeySize(ciBlowfish, 100), 56);
    EXPECT_EQ(CipherAcceptedKeySize(ciTripleDES, 16), 24);
}

TEST(CipherTables, RejectsBadKeyOrVector) {
    const QByteArray block16(16, '\0');
    // A 20-byte key is not a length Rijndael takes, so a bad key length throws EVarnotiError here
    // instead of being rounded up.
    EXPECT_THROW(EncipherData(ciRijndael, QByteArray(20, 'k'), block16, QByteArray("x")), EVarnotiError);
    // An 8-byte vector does not match Rijndael's 16-byte block, so it is rejected even though the
    // key is valid.
    EXPECT_THROW(EncipherData(ciRijndael, QByteArray(16, 'k'), QByteArray(8, '\0'), QByteArray("x")), EVarnotiError);
    // A 7-byte DES key is rejected on deciphering too, before any cipher text is looked at.
    EXPECT_THROW(DecipherData(ciDES, QByteArray(7, 'k'), QByteArray(8, '\0'), QByteArray("x")), EVarnotiError);
    // An unknown cipher id throws EListError, not EVarnotiError, so callers can tell a bad id from
    // bad key or vector lengths.
    EXPECT_THROW(EncipherData(9, QByteArray(16, 'k'), block16, QByteArray("x")), EListError);
}

} // namespace
