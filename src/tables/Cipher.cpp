// Encrypts and decrypts bytes and strings in envelopes that carry what is needed to reverse them.
// A key text is hashed with a salt or prefix, and the digest is cut or zero-padded to a length the
// cipher takes. The data then goes through RC4 or through CBC built on a Crypto++ block cipher.
// The byte envelope holds the salt, the cipher and hash indices offset by salt bytes, the vector
// and the ciphertext; the string envelope holds the same as characters, with Base64 ciphertext.
// The table-key helpers use the pass phrase from the table file settings.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1

#include "tables/Cipher.h"

#include "base/Errors.h"
#include "tables/Haval.h"
#include "tables/TableFileSettings.h"

#include <cryptopp/arc4.h>
#include <cryptopp/base64.h>
#include <cryptopp/blowfish.h>
#include <cryptopp/cast.h>
#include <cryptopp/cryptlib.h>
#include <cryptopp/des.h>
#include <cryptopp/filters.h>
#include <cryptopp/idea.h>
#include <cryptopp/md5.h>
#include <cryptopp/rijndael.h>
#include <cryptopp/sha.h>
#include <cryptopp/twofish.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

namespace varnoti {

namespace {

struct TCipherInfo {
    const char* Name;
    int BlockSize;  // 0: stream cipher
    int MinKey;
    int MaxKey;
    int KeyStep;    // accepted key lengths: MinKey, MinKey + KeyStep, ... MaxKey
};

// Indexed by the ci constants, which MakeBlockCipher switches on and envelopes store, so the order
// must not change.
constexpr TCipherInfo kCiphers[CipherCount] = {
    {"Blowfish", 8, 4, 56, 1},
    {"CAST-128", 8, 5, 16, 1},
    {"CAST-256", 16, 16, 32, 4},
    {"DES", 8, 8, 8, 1},
    {"Triple DES", 8, 24, 24, 1},
    {"Rijndael", 16, 16, 32, 8},
    {"RC4", 0, 1, 256, 1},
    {"Twofish", 16, 16, 32, 8},
    {"IDEA", 8, 16, 16, 1},
};

struct THashInfo {
    const char* Name;
    int DigestSize;
};

// Indexed by the ha constants, which HashData switches on and envelopes store.
constexpr THashInfo kHashes[HashCount] = {
    {"HAVAL", 32}, {"MD5", 16}, {"SHA-1", 20}, {"SHA-256", 32}, {"SHA-512", 64},
};

const TCipherInfo& Cipher(int cipher) {
    CheckListIndex(cipher, CipherCount);
    return kCiphers[cipher];
}

const THashInfo& Hash(int hash) {
    CheckListIndex(hash, HashCount);
    return kHashes[hash];
}

bool KeyAccepted(const TCipherInfo& c, int len) {
    // Rijndael takes 16, 24 or 32 bytes: 24 gives (24 - 16) % 8 = 0 and is accepted, while 20
    // fails.
    return len >= c.MinKey && len <= c.MaxKey && (len - c.MinKey) % c.KeyStep == 0;
}

const CryptoPP::byte* Bytes(const QByteArray& a) {
    return reinterpret_cast<const CryptoPP::byte*>(a.constData());
}

CryptoPP::byte* Bytes(QByteArray& a) {
    return reinterpret_cast<CryptoPP::byte*>(a.data());
}

template <class T>
std::unique_ptr<CryptoPP::BlockCipher> Make(const QByteArray& key) {
    return std::make_unique<T>(Bytes(key), size_t(key.size()));
}

std::unique_ptr<CryptoPP::BlockCipher> MakeBlockCipher(int cipher, bool encrypt, const QByteArray& key) {
    using namespace CryptoPP;
    // Handles block ciphers only. RC4 reaches the throw, so callers send it to Rc4 first.
    switch (cipher) {
    case ciBlowfish: return encrypt ? Make<Blowfish::Encryption>(key) : Make<Blowfish::Decryption>(key);
    case ciCast128: return encrypt ? Make<CAST128::Encryption>(key) : Make<CAST128::Decryption>(key);
    case ciCast256: return encrypt ? Make<CAST256::Encryption>(key) : Make<CAST256::Decryption>(key);
    case ciDES: return encrypt ? Make<DES::Encryption>(key) : Make<DES::Decryption>(key);
    case ciTripleDES: return encrypt ? Make<DES_EDE3::Encryption>(key) : Make<DES_EDE3::Decryption>(key);
    case ciRijndael: return encrypt ? Make<Rijndael::Encryption>(key) : Make<Rijndael::Decryption>(key);
    case ciTwofish: return encrypt ? Make<Twofish::Encryption>(key) : Make<Twofish::Decryption>(key);
    case ciIDEA: return encrypt ? Make<IDEA::Encryption>(key) : Make<IDEA::Decryption>(key);
    default: break;
    }
    throw EVarnotiError(QStringLiteral("Cipher %1 is not a block cipher").arg(cipher));
}

void CheckKeyAndVector(int cipher, const QByteArray& key, const QByteArray& iv) {
    const TCipherInfo& c = Cipher(cipher);
    // The key length must be one the cipher takes. Block ciphers also need a vector of exactly one
    // block, while RC4 ignores the vector.
    if (!KeyAccepted(c, int(key.size())))
        throw EVarnotiError(QStringLiteral("%1 does not accept a key of %2 bytes").arg(QLatin1String(c.Name)).arg(key.size()));
    if (c.BlockSize > 0 && iv.size() != c.BlockSize)
        throw EVarnotiError(QStringLiteral("%1 needs a vector of %2 bytes").arg(QLatin1String(c.Name)).arg(c.BlockSize));
}

QByteArray Rc4(const QByteArray& key, const QByteArray& data) {
    // Encrypting and decrypting are the same call. The output has the input's length, and empty
    // input skips the cipher.
    CryptoPP::Weak::ARC4 rc4(Bytes(key), size_t(key.size()));
    QByteArray out(data.size(), Qt::Uninitialized);
    if (!data.isEmpty()) rc4.ProcessData(Bytes(out), Bytes(data), size_t(data.size()));
    return out;
}

// CBC over a raw block cipher. The tail shorter than a block is XORed with the
// encipherment of the last chaining block, in both directions.
QByteArray Cbc(int cipher, bool encrypt, const QByteArray& key, const QByteArray& iv, const QByteArray& in) {
    const int bs = Cipher(cipher).BlockSize;
    // The encrypting cipher is always built, since the tail is enciphered in both directions. The
    // decrypting one serves only the full blocks when decrypting.
    auto enc = MakeBlockCipher(cipher, true, key);
    std::unique_ptr<CryptoPP::BlockCipher> dec;
    if (!encrypt) dec = MakeBlockCipher(cipher, false, key);

    QByteArray out(in.size(), Qt::Uninitialized);
    // 16 bytes fit the largest block size in the table.
    CryptoPP::byte chain[16];
    CryptoPP::byte tmp[16];
    std::copy_n(Bytes(iv), bs, chain);
    const auto* src = Bytes(in);
    auto* dst = Bytes(out);
    // 21 bytes with 8-byte blocks give 16 bytes of full blocks and a 5-byte tail.
    const qsizetype full = in.size() / bs * bs;
    for (qsizetype pos = 0; pos < full; pos += bs) {
        if (encrypt) {
            for (int i = 0; i < bs; ++i) tmp[i] = src[pos + i] ^ chain[i];
            enc->ProcessBlock(tmp, dst + pos);
            // The chain is always the last ciphertext block, so both directions feed the same
            // value into the next block and into the tail.
            std::copy_n(dst + pos, bs, chain);
        } else {
            dec->ProcessBlock(src + pos, tmp);
            for (int i = 0; i < bs; ++i) dst[pos + i] = tmp[i] ^ chain[i];
            std::copy_n(src + pos, bs, chain);
        }
    }
    // There is no padding, so the output keeps the input's length.
    if (full < in.size()) {
        enc->ProcessBlock(chain, tmp);
        for (qsizetype pos = full; pos < in.size(); ++pos) dst[pos] = src[pos] ^ tmp[pos - full];
    }
    return out;
}

QByteArray Utf16Le(const QString& s) {
    // Code units are written low byte first, whatever the host's byte order: 'A' becomes 0x41,
    // 0x00.
    QByteArray out(s.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s.at(i).unicode();
        out[2 * i] = char(u & 0xFF);
        out[2 * i + 1] = char(u >> 8);
    }
    return out;
}

QString FromUtf16Le(const QByteArray& b) {
    // A trailing odd byte is left out.
    QString s(b.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        s[i] = QChar(char16_t(uint8_t(b[2 * i]) | (uint8_t(b[2 * i + 1]) << 8)));
    return s;
}

std::mt19937& Generator() {
    // One generator per thread, seeded once from eight random_device values.
    thread_local std::mt19937 gen = [] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
        return std::mt19937(seq);
    }();
    return gen;
}

constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kSaltMax = 241;

} // namespace

QString CipherName(int cipher) { return QLatin1String(Cipher(cipher).Name); }
QString HashName(int hash) { return QLatin1String(Hash(hash).Name); }
int CipherBlockSize(int cipher) { return Cipher(cipher).BlockSize; }
int CipherMaxKeySize(int cipher) { return Cipher(cipher).MaxKey; }
int HashDigestSize(int hash) { return Hash(hash).DigestSize; }

int CipherAcceptedKeySize(int cipher, int byteCount) {
    const TCipherInfo& c = Cipher(cipher);
    // Rounds up to the next accepted length within the bounds. For CAST-256 (16 to 32, step 4), 18
    // gives (2 + 3) / 4 = 1 step, which is 20 bytes.
    if (byteCount <= c.MinKey) return c.MinKey;
    if (byteCount >= c.MaxKey) return c.MaxKey;
    const int steps = (byteCount - c.MinKey + c.KeyStep - 1) / c.KeyStep;
    return c.MinKey + steps * c.KeyStep;
}

QByteArray HashData(int hash, const QByteArray& data) {
    Hash(hash);
    if (hash == haHaval) return Haval256(data);
    std::unique_ptr<CryptoPP::HashTransformation> h;
    switch (hash) {
    case haMD5: h = std::make_unique<CryptoPP::Weak::MD5>(); break;
    case haSHA1: h = std::make_unique<CryptoPP::SHA1>(); break;
    case haSHA256: h = std::make_unique<CryptoPP::SHA256>(); break;
    default: h = std::make_unique<CryptoPP::SHA512>(); break;
    }
    QByteArray out(int(h->DigestSize()), Qt::Uninitialized);
    h->CalculateDigest(Bytes(out), Bytes(data), size_t(data.size()));
    return out;
}

QByteArray CipherKeyFromDigest(int cipher, const QByteArray& digest) {
    const TCipherInfo& c = Cipher(cipher);
    // The digest is cut to the largest key, then zero-padded to an accepted length. MD5's 16 bytes
    // give DES their first 8 bytes, and give Triple DES all 16 plus 8 zero bytes.
    const int n = std::min(c.MaxKey, int(digest.size()));
    QByteArray key = digest.left(n);
    key.append(QByteArray(CipherAcceptedKeySize(cipher, n) - n, '\0'));
    return key;
}

QByteArray EncipherData(int cipher, const QByteArray& key, const QByteArray& iv, const QByteArray& plain) {
    CheckKeyAndVector(cipher, key, iv);
    // RC4 has no vector; block ciphers run through the CBC above.
    if (cipher == ciRC4) return Rc4(key, plain);
    return Cbc(cipher, true, key, iv, plain);
}

QByteArray DecipherData(int cipher, const QByteArray& key, const QByteArray& iv, const QByteArray& data) {
    CheckKeyAndVector(cipher, key, iv);
    if (cipher == ciRC4) return Rc4(key, data);
    return Cbc(cipher, false, key, iv, data);
}

QByteArray Base64Encode(const QByteArray& data) {
    std::string out;
    CryptoPP::StringSource src(Bytes(data), size_t(data.size()), true,
                               new CryptoPP::Base64Encoder(new CryptoPP::StringSink(out), false));
    return QByteArray(out.data(), qsizetype(out.size()));
}

QByteArray Base64Decode(const QByteArray& text) {
    std::string out;
    CryptoPP::StringSource src(Bytes(text), size_t(text.size()), true,
                               new CryptoPP::Base64Decoder(new CryptoPP::StringSink(out)));
    return QByteArray(out.data(), qsizetype(out.size()));
}

QByteArray EncryptStream(const QByteArray& plain, const QString& keyText, int cipher, int hash) {
    const int bs = CipherBlockSize(cipher);
    // Each call gets a fresh random salt and vector; RC4's block size of 0 gives an empty vector.
    Hash(hash);
    return EncryptStream(plain, keyText, cipher, hash, RandomBytes(EnvelopeSaltSize, kSaltMax), RandomBytes(bs));
}

QByteArray EncryptStream(const QByteArray& plain, const QString& keyText, int cipher, int hash,
                         const QByteArray& salt, const QByteArray& iv) {
    Cipher(cipher);
    Hash(hash);
    if (salt.size() != EnvelopeSaltSize) throw EVarnotiError(QStringLiteral("The salt must be 8 bytes"));
    // The key is the hash of the salt followed by the key text in UTF-16LE.
    const QByteArray key = CipherKeyFromDigest(cipher, HashData(hash, salt + Utf16Le(keyText)));
    QByteArray out = salt;
    // The indices are stored plus salt bytes 4 and 5, modulo 256. Cipher 5 with salt byte 253
    // stores 2, and DecryptStream's (2 - 253) & 0xFF gives 5 back.
    out.append(char((cipher + uint8_t(salt[4])) & 0xFF));
    out.append(char((hash + uint8_t(salt[5])) & 0xFF));
    // Only block ciphers carry a vector in the envelope.
    if (CipherBlockSize(cipher) > 0) out.append(iv);
    out.append(EncipherData(cipher, key, iv, plain));
    return out;
}

QByteArray DecryptStream(const QByteArray& envelope, const QString& keyText) {
    // An envelope that is too short, has unknown indices or makes Crypto++ fail gives an empty
    // array.
    if (envelope.size() < EnvelopeHeaderSize) return {};
    const QByteArray salt = envelope.left(EnvelopeSaltSize);
    // The two bytes after the salt hold the indices.
    const int cipher = (uint8_t(envelope[8]) - uint8_t(salt[4])) & 0xFF;
    const int hash = (uint8_t(envelope[9]) - uint8_t(salt[5])) & 0xFF;
    if (cipher >= CipherCount || hash >= HashCount) return {};
    const int bs = CipherBlockSize(cipher);
    if (envelope.size() < EnvelopeHeaderSize + bs) return {};
    const QByteArray iv = envelope.mid(EnvelopeHeaderSize, bs);
    const QByteArray key = CipherKeyFromDigest(cipher, HashData(hash, salt + Utf16Le(keyText)));
    try {
        return DecipherData(cipher, key, iv, envelope.mid(EnvelopeHeaderSize + bs));
    } catch (const CryptoPP::Exception&) {
        return {};
    }
}

QString EncryptString(const QString& text, const QString& keyText, int cipher, int hash) {
    const int bs = CipherBlockSize(cipher);
    Hash(hash);
    // The prefix and the vector characters are random alphanumerics, fresh on each call.
    return EncryptString(text, keyText, cipher, hash, RandomAlphaNumeric(StringEnvelopePrefixSize),
                         RandomAlphaNumeric(bs));
}

QString EncryptString(const QString& text, const QString& keyText, int cipher, int hash,
                      const QString& prefix, const QString& ivChars) {
    const int bs = CipherBlockSize(cipher);
    Hash(hash);
    if (prefix.size() != StringEnvelopePrefixSize)
        throw EVarnotiError(QStringLiteral("The prefix must be 8 characters"));
    if (ivChars.size() != bs) throw EVarnotiError(QStringLiteral("The vector must be one block of characters"));
    QByteArray iv(bs, Qt::Uninitialized);
    // Each vector character gives its low byte.
    for (int i = 0; i < bs; ++i) iv[i] = char(ivChars.at(i).unicode() & 0xFF);
    // Unlike the byte envelope, the prefix and the key text are joined before the UTF-16LE
    // conversion.
    const QByteArray key = CipherKeyFromDigest(cipher, HashData(hash, Utf16Le(prefix + keyText)));
    QString out = prefix;
    // Characters 8 and 9 store prefix character 3 minus the cipher and prefix character 4 minus
    // the hash. 'M' (0x4D) with cipher 5 gives 0x48, and DecryptString subtracts back to 5.
    out.append(QChar(char16_t(prefix.at(3).unicode() - cipher)));
    out.append(QChar(char16_t(prefix.at(4).unicode() - hash)));
    out.append(ivChars);
    out.append(QString::fromLatin1(Base64Encode(EncipherData(cipher, key, iv, Utf16Le(text)))));
    return out;
}

QString DecryptString(const QString& envelope, const QString& keyText) {
    // The envelope must be longer than its header, and indices outside the tables give an empty
    // string.
    if (envelope.size() <= StringEnvelopeHeaderSize) return {};
    const int cipher = int(envelope.at(3).unicode()) - int(envelope.at(8).unicode());
    const int hash = int(envelope.at(4).unicode()) - int(envelope.at(9).unicode());
    if (cipher < 0 || cipher >= CipherCount || hash < 0 || hash >= HashCount) return {};
    const int bs = CipherBlockSize(cipher);
    if (envelope.size() < StringEnvelopeHeaderSize + bs) return {};
    QByteArray iv(bs, Qt::Uninitialized);
    for (int i = 0; i < bs; ++i) iv[i] = char(envelope.at(StringEnvelopeHeaderSize + i).unicode() & 0xFF);
    const QString prefix = envelope.left(StringEnvelopePrefixSize);
    const QByteArray key = CipherKeyFromDigest(cipher, HashData(hash, Utf16Le(prefix + keyText)));
    try {
        const QByteArray data = Base64Decode(envelope.mid(StringEnvelopeHeaderSize + bs).toLatin1());
        // UTF-16LE comes in pairs of bytes; an odd count is a damaged text.
        if (data.size() % 2 != 0) return {};
        return FromUtf16Le(DecipherData(cipher, key, iv, data));
    } catch (const CryptoPP::Exception&) {
        return {};
    }
}

QString DeriveTableKeyText(const QString& key) {
    // An empty key stays empty. Otherwise Twofish is keyed from the HAVAL digest of the pass
    // phrase, with the settings' KeyStepVector as the vector and no salt. So under the same
    // settings, one key always gives the same text.
    if (key.isEmpty()) return {};
    const TTableFileSettings settings = TableFileSettings();
    const QByteArray cipherKey = CipherKeyFromDigest(ciTwofish, Haval256(Utf16Le(settings.PassPhrase)));
    const QByteArray iv(reinterpret_cast<const char*>(settings.KeyStepVector.data()),
                        qsizetype(settings.KeyStepVector.size()));
    return QString::fromLatin1(Base64Encode(EncipherData(ciTwofish, cipherKey, iv, Utf16Le(key))));
}

QString MakeTableKeyCustom(const QString& plainKey) {
    // The random prefix makes each call's text differ. ReadTableKeyCustom reverses it with the
    // same pass phrase.
    return EncryptString(plainKey, TableFileSettings().PassPhrase, ciRijndael, haMD5);
}

QString ReadTableKeyCustom(const QString& keyCustom) {
    if (keyCustom.isEmpty()) return {};
    return DecryptString(keyCustom, TableFileSettings().PassPhrase);
}

int RandomInt(int lo, int hi) {
    // Both bounds are included.
    std::uniform_int_distribution<int> dist(lo, hi);
    return dist(Generator());
}

QByteArray RandomBytes(int count, int maxValue) {
    QByteArray out(std::max(count, 0), Qt::Uninitialized);
    // Each byte is uniform over 0 to maxValue, and a negative count gives an empty array.
    std::uniform_int_distribution<int> dist(0, maxValue);
    for (auto& b : out) b = char(dist(Generator()));
    return out;
}

QString RandomAlphaNumeric(int count) {
    QString out(std::max(count, 0), Qt::Uninitialized);
    // sizeof counts the terminating null, so the last index is 61, the 62nd character.
    std::uniform_int_distribution<int> dist(0, int(sizeof kAlphabet) - 2);
    for (auto& ch : out) ch = QLatin1Char(kAlphabet[dist(Generator())]);
    return out;
}

} // namespace varnoti
