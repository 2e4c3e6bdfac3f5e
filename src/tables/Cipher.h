#pragma once
// The two cipher envelopes of the table files and the project header.
//
// Stream envelope (bytes):
//   8 salt bytes (each 0..241), cipher index + salt[4], hash index + salt[5]
//   (mod 256), the initialisation vector (block ciphers only, one block of
//   random bytes), then the enciphered content, exactly as long as the plain
//   content. Key: digest of salt + key text (UTF-16LE).
//
// String envelope (text):
//   8 prefix characters from 0-9A-Za-z, the character prefix[3] - cipher
//   index, the character prefix[4] - hash index, the vector as one block of
//   characters of the same alphabet (block ciphers only; their codes are the
//   vector's bytes), then Base64 (no line breaks) of the enciphered text.
//   Key: digest of prefix + key text (UTF-16LE). The enciphered bytes are the
//   text's UTF-16LE code units, so every QString survives the round trip.
//
// Block ciphers run in CBC; a last partial block is XORed with the first
// bytes of the encipherment of the current chaining block, so the length
// never grows. RC4 is used as a plain stream cipher.
//
// Deciphering never throws on bad input: a damaged or foreign envelope gives
// an empty result.

#include <QByteArray>
#include <QString>

namespace varnoti {

enum TCipherIndex : int {
    ciBlowfish = 0,
    ciCast128 = 1,
    ciCast256 = 2,
    ciDES = 3,
    ciTripleDES = 4,
    ciRijndael = 5,
    ciRC4 = 6,
    ciTwofish = 7,
    ciIDEA = 8,
};
constexpr int CipherCount = 9;

enum THashIndex : int {
    haHaval = 0,
    haMD5 = 1,
    haSHA1 = 2,
    haSHA256 = 3,
    haSHA512 = 4,
};
constexpr int HashCount = 5;

// Fixed sizes of the stream envelope header.
constexpr int EnvelopeSaltSize = 8;
constexpr int EnvelopeHeaderSize = EnvelopeSaltSize + 2;
constexpr int StringEnvelopePrefixSize = 8;
constexpr int StringEnvelopeHeaderSize = StringEnvelopePrefixSize + 2;

// Index checks: an index outside the list raises EListError.
QString CipherName(int cipher);
QString HashName(int hash);
int CipherBlockSize(int cipher);   // bytes; 0 for the stream cipher RC4
int CipherMaxKeySize(int cipher);  // bytes
int HashDigestSize(int hash);      // bytes
// Smallest key length (bytes) the cipher accepts that is at least byteCount;
// the maximum when byteCount is larger.
int CipherAcceptedKeySize(int cipher, int byteCount);

QByteArray HashData(int hash, const QByteArray& data);

// Cipher key from a digest: the first min(maximum key size, digest size)
// bytes of the digest, then zero bytes up to the next length the cipher
// accepts. So Rijndael under SHA-1 takes 20 digest bytes and 4 zeros (24),
// triple DES under MD5 takes 16 bytes and 8 zeros (24), DES takes 8 bytes,
// Blowfish at most 56, CAST-128 and IDEA 16, CAST-256 and Twofish at most 32,
// RC4 the whole digest.
QByteArray CipherKeyFromDigest(int cipher, const QByteArray& digest);

// Raw encipherment: CBC with the length-preserving tail for block ciphers
// (iv must be one block), RC4 for the stream cipher (iv ignored). A key of a
// length the cipher does not accept, or a wrong vector length, raises
// EVarnotiError.
QByteArray EncipherData(int cipher, const QByteArray& key, const QByteArray& iv, const QByteArray& plain);
QByteArray DecipherData(int cipher, const QByteArray& key, const QByteArray& iv, const QByteArray& data);

QByteArray Base64Encode(const QByteArray& data);
// Characters outside the Base64 alphabet are skipped.
QByteArray Base64Decode(const QByteArray& text);

// Stream envelope with fresh random salt and vector.
QByteArray EncryptStream(const QByteArray& plain, const QString& keyText,
                         int cipher = ciCast128, int hash = haSHA1);
// The same with a given salt (8 bytes) and vector (one block; empty for RC4);
// for reproducible output.
QByteArray EncryptStream(const QByteArray& plain, const QString& keyText, int cipher, int hash,
                         const QByteArray& salt, const QByteArray& iv);
// Empty when the envelope is 9 bytes or shorter, names no known cipher or
// digest, or is shorter than its vector.
QByteArray DecryptStream(const QByteArray& envelope, const QString& keyText);

// String envelope with a fresh random prefix and vector.
QString EncryptString(const QString& text, const QString& keyText, int cipher, int hash);
// The same with a given prefix (8 characters) and vector characters (one block).
QString EncryptString(const QString& text, const QString& keyText, int cipher, int hash,
                      const QString& prefix, const QString& ivChars);
// Empty when the text is 10 characters or shorter, names no known cipher or
// digest, or is shorter than its vector.
QString DecryptString(const QString& envelope, const QString& keyText);

// The key step of the table files: the key text is enciphered with Twofish
// under HAVAL of the built-in pass phrase from the built-in vector and
// returned as Base64; an empty key gives an empty key text.
QString DeriveTableKeyText(const QString& key);
// A table's second key is stored as a string envelope under the built-in pass
// phrase; these make one and read it back (empty when it cannot be read).
QString MakeTableKeyCustom(const QString& plainKey);
QString ReadTableKeyCustom(const QString& keyCustom);

// Per-thread random numbers, seeded from std::random_device.
int RandomInt(int lo, int hi);       // lo..hi inclusive
QByteArray RandomBytes(int count, int maxValue = 255);
QString RandomAlphaNumeric(int count);  // 0-9A-Za-z

} // namespace varnoti
