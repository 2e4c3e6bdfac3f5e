// The stream and string envelopes: layout, round trips for every cipher and
// digest, the length-preserving CBC tail, refusals and the table key step.

#include "tables/Cipher.h"
#include "tables/Haval.h"
#include "tables/TableFileSettings.h"

#include "base/Errors.h"

#include <gtest/gtest.h>

#include <random>

using namespace varnoti;

namespace {

// Builds UTF-16LE by hand, low byte then high byte of each code unit (U+00E9 gives E9 00); the key
// tests hash exactly these bytes.
QByteArray Utf16Le(const QString& s) {
    QByteArray out;
    for (QChar ch : s) {
        out.append(char(ch.unicode() & 0xFF));
        out.append(char(ch.unicode() >> 8));
    }
    return out;
}

// The same seed gives the same bytes on every run; only the low 8 bits of each draw are kept.
QByteArray Pattern(int len, uint32_t seed) {
    std::mt19937 gen(seed);
    QByteArray b(len, '\0');
    for (auto& c : b) c = char(gen() & 0xFF);
    return b;
}

// Lengths around the block size, plus a few random ones.
std::vector<int> TestLengths(int blockSize, std::mt19937& gen) {
    // A block size of 0 or less falls back to 8, giving 0, 1, 7, 8, 9 and 19.
    const int bs = blockSize > 0 ? blockSize : 8;
    // For a 16-byte block: 0, 1, 15, 16, 17 and 35, that is empty input, a lone tail, one exact
    // block and two blocks plus a tail.
    std::vector<int> lens = {0, 1, bs - 1, bs, bs + 1, 2 * bs + 3};
    std::uniform_int_distribution<int> d(2, 200);
    for (int i = 0; i < 2; ++i) lens.push_back(d(gen));
    return lens;
}

QString Describe(int c, int h, int len) {
    return CipherName(c) + QLatin1Char('/') + HashName(h) + QStringLiteral(" len ") + QString::number(len);
}

TEST(StreamEnvelope, EveryCipherAndDigestRoundTrips) {
    std::mt19937 gen(12345);
    for (int c = 0; c < CipherCount; ++c) {
        for (int h = 0; h < HashCount; ++h) {
            for (int len : TestLengths(CipherBlockSize(c), gen)) {
                // The seed mixes length, cipher and digest, e.g. len 8, cipher 1 and digest 2 give
                // 248 + 7 + 2 = 257.
                const QByteArray plain = Pattern(len, uint32_t(len * 31 + c * 7 + h));
                // Odd lengths use a non-Latin key and even lengths the empty key, so both kinds of
                // key run for every pair.
                const QString key = (len % 2) ? QStringLiteral("k\u00e9y \u4e2d") : QString();
                const QByteArray env = EncryptStream(plain, key, c, h);
                const std::string what = Describe(c, h, len).toStdString();
                // The content keeps its length: with an 8-byte block and len 19, 27 bytes follow
                // the header.
                ASSERT_EQ(env.size(), EnvelopeHeaderSize + CipherBlockSize(c) + len) << what;
                EXPECT_EQ(DecryptStream(env, key), plain) << what;
                // From 4 bytes up, a chance match is about 1 in 2^32 or rarer.
                if (len >= 4) {
                    EXPECT_NE(env.mid(EnvelopeHeaderSize + CipherBlockSize(c)), plain) << what;
                    // Another key text gives other bytes.
                    EXPECT_NE(DecryptStream(env, key + QLatin1Char('x')), plain) << what;
                }
            }
        }
    }
}

TEST(StringEnvelope, EveryCipherAndDigestRoundTrips) {
    std::mt19937 gen(777);
    for (int c = 0; c < CipherCount; ++c) {
        for (int h = 0; h < HashCount; ++h) {
            for (int len : TestLengths(CipherBlockSize(c), gen)) {
                QString text;
                // Code units run from 0x20 to 0x4E1F, below the surrogate range, so every text is
                // valid UTF-16.
                for (int i = 0; i < len; ++i) text.append(QChar(char16_t(0x20 + (i * 97 + c + h) % 0x4E00)));
                const QString key = (len % 2) ? QStringLiteral("p\u00e4ss") : QString();
                const QString env = EncryptString(text, key, c, h);
                const std::string what = Describe(c, h, len).toStdString();
                // Header, vector characters, then Base64 of 2 bytes per character.
                const int b64 = (2 * len + 2) / 3 * 4;
                // Two bytes per character and a length-keeping CBC: 5 characters give 10 bytes and
                // (10 + 2) / 3 * 4 = 16 Base64 characters.
                ASSERT_EQ(env.size(), StringEnvelopeHeaderSize + CipherBlockSize(c) + b64) << what;
                EXPECT_EQ(DecryptString(env, key), text) << what;
                if (len >= 2) {
                    EXPECT_NE(DecryptString(env, key + QLatin1Char('!')), text) << what;
                }
            }
        }
    }
}

// 200 rounds walk every cipher and digest index with fresh salts, so the offset arithmetic meets
// many salt bytes.
TEST(StreamEnvelope, LayoutOfHeader) {
    for (int round = 0; round < 200; ++round) {
        const int c = round % CipherCount;
        const int h = round % HashCount;
        const QByteArray env = EncryptStream(QByteArray("content"), QString(), c, h);
        // The same bound of 241 that RandomInt is checked with at the end.
        for (int i = 0; i < EnvelopeSaltSize; ++i) EXPECT_LE(uint8_t(env[i]), 241) << "salt byte " << i;
        // Index bytes wrap in 8 bits, e.g. salt byte 4 = 200 and cipher 3 give 203.
        EXPECT_EQ(uint8_t(env[8]), uint8_t(c + uint8_t(env[4])));
        EXPECT_EQ(uint8_t(env[9]), uint8_t(h + uint8_t(env[5])));
    }
}

// With a given salt and vector the envelope is the salt, the two index bytes,
// the vector and the CBC encipherment under the cut digest of salt + key text.
TEST(StreamEnvelope, KeyIsDigestOfSaltAndUtf16Key) {
    const QByteArray salt = QByteArray::fromHex("0102030405060708");
    const QByteArray iv = QByteArray::fromHex("a1a2a3a4a5a6a7a8");
    const QString keyText = QStringLiteral("Schl\u00fcssel");
    const QByteArray plain("#,,,,,,,,,#a,b|c,d");
    const QByteArray env = EncryptStream(plain, keyText, ciCast128, haSHA1, salt, iv);

    const QByteArray digest = HashData(haSHA1, salt + Utf16Le(keyText));
    // Cast128 takes only the first 16 of SHA-1's 20 digest bytes.
    const QByteArray key = digest.left(16);
    QByteArray expected = salt;
    // Salt bytes 4 and 5 are 0x05 and 0x06, so this expects ciCast128 as 1 and haSHA1 as 2.
    expected.append(char(1 + 5));
    expected.append(char(2 + 6));
    expected.append(iv);
    expected.append(EncipherData(ciCast128, key, iv, plain));
    EXPECT_EQ(env, expected);
    EXPECT_EQ(DecryptStream(env, keyText), plain);

    // RC4 has no vector.
    const QByteArray rc4 = EncryptStream(plain, keyText, ciRC4, haMD5, salt, QByteArray());
    ASSERT_EQ(rc4.size(), EnvelopeHeaderSize + plain.size());
    EXPECT_EQ(rc4.mid(EnvelopeHeaderSize),
              EncipherData(ciRC4, HashData(haMD5, salt + Utf16Le(keyText)), QByteArray(), plain));
}

TEST(StringEnvelope, LayoutAndKey) {
    const QString prefix = QStringLiteral("Ab3dEf9H");
    const QString ivChars = QStringLiteral("0123456789abcdef");
    const QString text = QStringLiteral("#p#1,2|\u4e2d\u6587");
    const QString keyText = QStringLiteral("k");
    const QString env = EncryptString(text, keyText, ciRijndael, haMD5, prefix, ivChars);
    ASSERT_GT(env.size(), 26);
    EXPECT_EQ(env.left(8), prefix);
    // Unlike the stream form, the indexes are subtracted from prefix characters 3 and 4 ('d' and
    // 'E'), which expects ciRijndael as 5 and haMD5 as 1.
    EXPECT_EQ(env.at(8).unicode(), QChar(u'd').unicode() - 5);
    EXPECT_EQ(env.at(9).unicode(), QChar(u'E').unicode() - 1);
    EXPECT_EQ(env.mid(10, 16), ivChars);

    // The prefix takes the salt's place in the digest, and the vector characters are used as their
    // Latin-1 bytes.
    const QByteArray key = HashData(haMD5, Utf16Le(prefix + keyText));
    const QByteArray body = EncipherData(ciRijndael, key, ivChars.toLatin1(), Utf16Le(text));
    EXPECT_EQ(env.mid(26), QString::fromLatin1(Base64Encode(body)));
    EXPECT_EQ(DecryptString(env, keyText), text);
}

TEST(StringEnvelope, RandomPartsUseTheAlphabet) {
    auto inAlphabet = [](QChar ch) {
        const char16_t u = ch.unicode();
        // Only the 62 ASCII digits and letters; positions 8 and 9 are skipped below since they
        // hold the indexes.
        return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
    };
    for (int round = 0; round < 100; ++round) {
        const QString env = EncryptString(QStringLiteral("x"), QString(), ciTwofish, haSHA256);
        for (int i = 0; i < 8; ++i) EXPECT_TRUE(inAlphabet(env.at(i))) << qPrintable(env);
        for (int i = 10; i < 26; ++i) EXPECT_TRUE(inAlphabet(env.at(i))) << qPrintable(env);
    }
    // Fresh prefix and vector each time.
    EXPECT_NE(EncryptString(QStringLiteral("same"), QString(), ciIDEA, haSHA1),
              EncryptString(QStringLiteral("same"), QString(), ciIDEA, haSHA1));
}

// The tail shorter than a block keeps its length and is the XOR with the
// encipherment of the last chaining block.
TEST(CbcTail, LengthPreservingAndChainedByHand) {
    // RC4, which carries no vector, is left out.
    for (int c : {ciBlowfish, ciCast128, ciCast256, ciDES, ciTripleDES, ciRijndael, ciTwofish, ciIDEA}) {
        const int bs = CipherBlockSize(c);
        const QByteArray key = CipherKeyFromDigest(c, HashData(haSHA512, QByteArray("key")));
        const QByteArray iv = Pattern(bs, 99);
        // Two full blocks and a 3-byte tail, e.g. 35 bytes for a 16-byte block.
        const QByteArray plain = Pattern(2 * bs + 3, uint32_t(c));
        const QByteArray out = EncipherData(c, key, iv, plain);
        ASSERT_EQ(out.size(), plain.size()) << c;

        // Standard CBC on the full blocks, one block at a time.
        const QByteArray c1 = EncipherData(c, key, iv, plain.left(bs));
        // Using c1 as the vector for the second block reproduces CBC chaining.
        const QByteArray c2 = EncipherData(c, key, c1, plain.mid(bs, bs));
        EXPECT_EQ(out.left(bs), c1) << c;
        EXPECT_EQ(out.mid(bs, bs), c2) << c;
        // Tail: plain XOR E(c2); E(c2) is one block enciphered from a zero vector.
        const QByteArray pad = EncipherData(c, key, QByteArray(bs, '\0'), c2);
        // One block from a zero vector is E(c2 XOR 0) = E(c2), the key stream for the tail.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(char(plain[2 * bs + i] ^ pad[i]), out[2 * bs + i]) << c << " " << i;

        // A change in the tail changes only that byte of the output.
        QByteArray changed = plain;
        changed[2 * bs + 1] = char(changed[2 * bs + 1] ^ 0x40);
        const QByteArray out2 = EncipherData(c, key, iv, changed);
        // The tail is a plain XOR that no later block chains from, so a flipped bit reaches only
        // its own output byte.
        for (int i = 0; i < out.size(); ++i) {
            if (i == 2 * bs + 1) {
                EXPECT_EQ(char(out[i] ^ out2[i]), char(0x40)) << c;
            } else {
                EXPECT_EQ(out[i], out2[i]) << c << " byte " << i;
            }
        }
        EXPECT_EQ(DecipherData(c, key, iv, out), plain) << c;

        // Shorter than one block: XOR with the encipherment of the vector.
        const QByteArray shortPlain = plain.left(bs - 1);
        const QByteArray shortOut = EncipherData(c, key, iv, shortPlain);
        // With no full block the key stream is E(iv), got as one zero-vector block over the
        // vector.
        const QByteArray ivPad = EncipherData(c, key, QByteArray(bs, '\0'), iv);
        ASSERT_EQ(shortOut.size(), bs - 1);
        for (int i = 0; i < bs - 1; ++i) EXPECT_EQ(char(shortPlain[i] ^ ivPad[i]), shortOut[i]);
    }
}

// Cuts below the header, cut vectors and a header with a bare vector all decrypt to empty rather
// than failing.
TEST(StreamEnvelope, RefusesDamagedHeaders) {
    const QByteArray good = EncryptStream(QByteArray("hello table"), QString(), ciCast128, haSHA1);
    ASSERT_EQ(DecryptStream(good, QString()), QByteArray("hello table"));
    // Too short.
    for (int len = 0; len < EnvelopeHeaderSize; ++len) EXPECT_TRUE(DecryptStream(good.left(len), QString()).isEmpty());
    // Vector cut short.
    for (int len = EnvelopeHeaderSize; len < EnvelopeHeaderSize + 8; ++len)
        EXPECT_TRUE(DecryptStream(good.left(len), QString()).isEmpty()) << len;
    // Exactly header and vector: empty content.
    EXPECT_TRUE(DecryptStream(good.left(EnvelopeHeaderSize + 8), QString()).isEmpty());

    // Cipher index 9 and hash index 5 (and larger) are refused.
    for (int bad : {9, 10, 200, 255}) {
        QByteArray env = good;
        // Adding salt byte 4 makes the byte decode to exactly bad, so only the index is wrong.
        env[8] = char((bad + uint8_t(env[4])) & 0xFF);
        EXPECT_TRUE(DecryptStream(env, QString()).isEmpty()) << bad;
    }
    for (int bad : {5, 6, 255}) {
        QByteArray env = good;
        env[9] = char((bad + uint8_t(env[5])) & 0xFF);
        EXPECT_TRUE(DecryptStream(env, QString()).isEmpty()) << bad;
    }
    // A 16-byte vector needed but only 8 present.
    QByteArray env = good.left(EnvelopeHeaderSize + 8);
    // Rijndael needs 16 vector bytes, so these 8 are too few.
    env[8] = char((ciRijndael + uint8_t(env[4])) & 0xFF);
    EXPECT_TRUE(DecryptStream(env, QString()).isEmpty());
}

TEST(StringEnvelope, RefusesDamagedHeaders) {
    const QString good = EncryptString(QStringLiteral("hello"), QString(), ciRijndael, haMD5);
    ASSERT_EQ(DecryptString(good, QString()), QStringLiteral("hello"));
    for (int len = 0; len <= StringEnvelopeHeaderSize; ++len)
        EXPECT_TRUE(DecryptString(good.left(len), QString()).isEmpty()) << len;
    // Vector shorter than the block.
    EXPECT_TRUE(DecryptString(good.left(StringEnvelopeHeaderSize + 15), QString()).isEmpty());

    auto withIndexes = [&](int cipherDelta, int hashDelta) {
        QString env = good;
        // Inverts the encoding, so the cipher index decodes to cipherDelta and the digest index to
        // hashDelta.
        env[8] = QChar(char16_t(env.at(3).unicode() - cipherDelta));
        env[9] = QChar(char16_t(env.at(4).unicode() - hashDelta));
        return env;
    };
    // Each pair keeps one index valid, so each refusal rests on a single field: cipher 9 or -1,
    // digest 5 or -3.
    EXPECT_TRUE(DecryptString(withIndexes(9, 1), QString()).isEmpty());
    EXPECT_TRUE(DecryptString(withIndexes(-1, 1), QString()).isEmpty());
    EXPECT_TRUE(DecryptString(withIndexes(5, 5), QString()).isEmpty());
    EXPECT_TRUE(DecryptString(withIndexes(5, -3), QString()).isEmpty());
    // An odd number of enciphered bytes cannot be UTF-16.
    const QString odd = good.left(26) + QStringLiteral("QUJD");  // three bytes
    // The four Base64 characters decode to three bytes, which cannot form whole 2-byte units.
    EXPECT_TRUE(DecryptString(odd, QString()).isEmpty());
    // Non-Latin characters in the Base64 part do not crash.
    EXPECT_NO_THROW(DecryptString(good + QStringLiteral("\u4e2d\u00ff"), QString()));
}

TEST(Envelopes, RandomGarbageNeverThrows) {
    std::mt19937 gen(4242);
    for (int i = 0; i < 2000; ++i) {
        // Lengths 0 to 79 cover inputs shorter than the header and ones long enough to parse.
        const int len = int(gen() % 80);
        const QByteArray junk = Pattern(len, gen());
        EXPECT_NO_THROW(DecryptStream(junk, QStringLiteral("k")));
        QString s;
        for (int k = 0; k < len; ++k) s.append(QChar(char16_t(gen() & 0xFFFF)));
        EXPECT_NO_THROW(DecryptString(s, QString()));
    }
}

TEST(KeyStep, EmptyKeyGivesEmptyText) { EXPECT_TRUE(DeriveTableKeyText(QString()).isEmpty()); }

// The key text is Twofish-CBC of the key's UTF-16LE units under HAVAL of the
// built-in pass phrase from the built-in vector, as Base64.
TEST(KeyStep, TwofishUnderHavalOfPassPhrase) {
    // Copied so it can be restored at the end and later tests see the settings unchanged.
    const TTableFileSettings s = TableFileSettings();
    const QString key = QStringLiteral("user key \u4e2d");
    const QString derived = DeriveTableKeyText(key);
    ASSERT_FALSE(derived.isEmpty());
    // HAVAL-256 of the pass phrase's UTF-16LE bytes serves as the Twofish key.
    const QByteArray cipherKey = Haval256(Utf16Le(s.PassPhrase));
    const QByteArray iv(reinterpret_cast<const char*>(s.KeyStepVector.data()), 16);
    EXPECT_EQ(Base64Decode(derived.toLatin1()), EncipherData(ciTwofish, cipherKey, iv, Utf16Le(key)));
    EXPECT_EQ(DeriveTableKeyText(key), derived);
    EXPECT_NE(DeriveTableKeyText(key + QLatin1Char('2')), derived);

    // Other settings, other text; restoring them restores the text.
    TTableFileSettings other = s;
    other.PassPhrase = QStringLiteral("another phrase");
    // The settings are process-wide; EXPECT_NE does not stop the test, so the restore below still
    // runs if the check fails.
    SetTableFileSettings(other);
    EXPECT_NE(DeriveTableKeyText(key), derived);
    SetTableFileSettings(s);
    EXPECT_EQ(DeriveTableKeyText(key), derived);
}

TEST(KeyStep, KeyCustomRoundTrip) {
    const QString made = MakeTableKeyCustom(QStringLiteral("second key"));
    EXPECT_NE(made, QStringLiteral("second key"));
    EXPECT_EQ(ReadTableKeyCustom(made), QStringLiteral("second key"));
    // Empty and too-short inputs give an empty key instead of failing.
    EXPECT_TRUE(ReadTableKeyCustom(QString()).isEmpty());
    EXPECT_TRUE(ReadTableKeyCustom(QStringLiteral("short")).isEmpty());
}

TEST(RandomNumbers, RangesAreRespected) {
    bool sawMax = false;
    for (int i = 0; i < 5000; ++i) {
        // Both bounds are inclusive; missing 241 in 5000 draws has a chance of about
        // (241/242)^5000, roughly 1 in 10^9.
        const int v = RandomInt(0, 241);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 241);
        sawMax |= (v == 241);
    }
    EXPECT_TRUE(sawMax);
    // With 254 as the second argument, none of the 4000 bytes may be 255.
    for (char ch : RandomBytes(4000, 254)) EXPECT_NE(uint8_t(ch), 255);
    EXPECT_EQ(RandomBytes(0).size(), 0);
    // 2480 characters average 40 per symbol, so both ends of the alphabet, '0' and 'z', should
    // appear.
    const QString chars = RandomAlphaNumeric(62 * 40);
    ASSERT_EQ(chars.size(), 62 * 40);
    for (QChar ch : chars) ASSERT_TRUE(ch.isLetterOrNumber() && ch.unicode() < 128) << int(ch.unicode());
    EXPECT_TRUE(chars.contains(QLatin1Char('0')) && chars.contains(QLatin1Char('z')));
}

} // namespace
