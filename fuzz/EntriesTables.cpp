// Table files and the two cipher envelopes.
#include "FuzzEntries.h"

#include "tables/Cipher.h"
#include "tables/KrDataTable.h"

#include <QBuffer>

namespace varnoti::fuzz {

// Puts Mode in front as one byte, the same byte FuzzTableFile reads back as the file form, so a
// seed replays in the form it was written.
QByteArray WithMode(unsigned char Mode, const QByteArray& Bytes) { return QByteArray(1, char(Mode)) + Bytes; }

// Bits 0..2 of the first byte give the I/O mode, bit 3 the check bytes and bit 4 the custom key
// made from "k"; the rest is the file. An empty input gives mode 0 and an empty file. The loaded
// table's text is parsed into a second table to drive the text reader with whatever the loader
// produced. Accepted means rows loaded and the text form is not empty.
bool FuzzTableFile(const QByteArray& Data) {
    const unsigned char mode = Data.isEmpty() ? 0 : static_cast<unsigned char>(Data[0]);
    // mid(1) of an empty or one-byte input is empty, so no length check is needed.
    QByteArray bytes = Data.mid(1);
    TDataTable t;
    t.SetIOMode(mode & 7);
    t.SetIsAddVerifyCode((mode & 8) != 0);
    if (mode & 16) t.SetKeyCustom(MakeTableKeyCustom(QStringLiteral("k")));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    t.LoadFromStream(buffer); // never raises: a bad file loads empty
    // What loaded is a table like any other: its text form reads back.
    TDataTable again;
    again.Init(t.ToString(true));
    (void)again.ToString(true);
    return t.ItemCount() > 0 && !t.ToString(true).isEmpty();
}

bool FuzzStreamEnvelope(const QByteArray& Data) {
    // Both keys are always tried on the same bytes; the input counts as accepted when either gives
    // a non-empty result.
    const bool plain = !DecryptStream(Data, QString()).isEmpty();
    const bool keyed = !DecryptStream(Data, QStringLiteral("key")).isEmpty();
    return plain || keyed;
}

bool FuzzStringEnvelope(const QByteArray& Data) {
    // Invalid UTF-8 does not stop the entry: QString::fromUtf8 puts replacement characters in its
    // place, so the decryptors always get some text.
    const QString text = QString::fromUtf8(Data);
    const bool plain = !DecryptString(text, QString()).isEmpty();
    const bool keyed = !DecryptString(text, QStringLiteral("key")).isEmpty();
    return plain || keyed;
}

// One seed per mode byte: a ten-column table with a property cell set and two rows, one with the
// control characters 0x1A and 0x1B and one with an empty cell, saved in that mode's form and
// prefixed with the mode byte. Mode 0x1C, for example, is I/O mode 4 with check bytes and the
// custom key.
TSeeds SeedsTableFile() {
    TSeeds out;
    for (const unsigned char mode : {0x00, 0x01, 0x02, 0x04, 0x0A, 0x0B, 0x0E, 0x08, 0x1C}) {
        TDataTable t;
        t.SetIOMode(mode & 7);
        t.SetIsAddVerifyCode((mode & 8) != 0);
        if (mode & 16) t.SetKeyCustom(MakeTableKeyCustom(QStringLiteral("k")));
        t.SetPropCount(10);
        t.PropertyRow()->Items(2)->SetText(QStringLiteral("7"));
        t.AddItem(QStringLiteral("a,b,1,-1"));
        t.AddItem(QStringLiteral("x\x1A y,\x1B,,3"));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        t.SaveToStream(t.ToString(true), buffer);
        // The name carries the mode as two hex digits, e.g. 0x0A gives "table_0a", so each seed
        // file name is distinct.
        out.emplace_back(QStringLiteral("table_%1").arg(mode, 2, 16, QChar(u'0')), WithMode(mode, bytes));
    }
    return out;
}

TSeeds SeedsStreamEnvelope() {
    TSeeds out;
    // Ciphers 0..8, each with hash cipher % 5 and with hash 2; odd ciphers use an empty key and
    // even ones "key", so both decryption paths of FuzzStreamEnvelope get seeds.
    for (int cipher = 0; cipher <= 8; ++cipher)
        for (int hash : {cipher % 5, 2})
            out.emplace_back(QStringLiteral("stream_c%1_h%2").arg(cipher).arg(hash),
                             EncryptStream(QByteArrayLiteral("1,2,3|a,b,c\r\n"),
                                           cipher % 2 ? QString() : QStringLiteral("key"), cipher, hash));
    return out;
}

TSeeds SeedsStringEnvelope() {
    TSeeds out;
    // The hash is (cipher + 1) % 5, e.g. cipher 4 gives hash 0; odd ciphers again get the empty
    // key.
    for (int cipher = 0; cipher <= 8; ++cipher)
        out.emplace_back(QStringLiteral("string_c%1").arg(cipher),
                         EncryptString(QStringLiteral("#,,#1,2|3,4"), cipher % 2 ? QString() : QStringLiteral("key"),
                                       cipher, (cipher + 1) % 5)
                             .toUtf8());
    return out;
}

} // namespace varnoti::fuzz
