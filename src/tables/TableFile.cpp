// The file form of tables: the text form as UTF-8, optionally wrapped in the
// string envelope (IOMode bit 2) and/or the stream envelope (bit 1), framed by
// three check bytes on each side when IsAddVerifyCode is set. Files are
// replaced atomically, and anything read back is treated as untrusted.

#include "tables/KrDataTable.h"

#include "base/Errors.h"
#include "tables/Cipher.h"
#include "tables/TableFileSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

namespace varnoti {

namespace {

// A table file larger than this is not a table of ours: it loads as empty
// rather than letting a damaged or hostile file claim the memory.
constexpr qint64 kMaxTableFileSize = qint64(256) * 1024 * 1024;
constexpr int kCheckByteCount = 3;

// Reads the rest of the device; false when it holds more than the limit.
bool ReadBounded(QIODevice& Stream, QByteArray& Out) {
    Out.clear();
    if (!Stream.isSequential() && Stream.size() - Stream.pos() > kMaxTableFileSize) return false;
    constexpr qint64 chunk = 1 << 20;
    for (;;) {
        const QByteArray part = Stream.read(chunk);
        if (part.isEmpty()) break;
        if (Out.size() + part.size() > kMaxTableFileSize) {
            Out.clear();
            return false;
        }
        Out.append(part);
    }
    return true;
}

void WriteAll(QIODevice& Stream, const QByteArray& Bytes) {
    qint64 done = 0;
    while (done < Bytes.size()) {
        const qint64 n = Stream.write(Bytes.constData() + done, Bytes.size() - done);
        if (n <= 0)
            throw EFileError(QStringLiteral("Cannot write the table data: %1").arg(Stream.errorString()));
        done += n;
    }
}

// The check-byte frame: accepted when l3 - f1 = a, l2 - f2 = b, f3 - l1 = c.
bool FrameMatches(const QByteArray& Bytes, const TTableFileSettings& S) {
    const qsizetype n = Bytes.size();
    const auto at = [&](qsizetype i) { return uint8_t(Bytes[i]); };
    return uint8_t(at(n - 1) - at(0)) == S.CheckA && uint8_t(at(n - 2) - at(1)) == S.CheckB &&
           uint8_t(at(2) - at(n - 3)) == S.CheckC;
}

QString StringEnvelopeKey(const QString& Key, const QString& KeyCustom) {
    return ReadTableKeyCustom(KeyCustom) + DeriveTableKeyText(Key);
}

// Only regular files are tables: a directory, a pipe or a device is refused
// before opening, so that a pipe without a writer cannot block the load.
void OpenForReading(QFile& F) {
    if (!QFileInfo(F.fileName()).isFile() || !F.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open the file %1: %2").arg(F.fileName(), F.errorString()));
}

// Writes through a temporary file that replaces the target only when
// everything has been written; a failure leaves the old file as it was.
// Unbuffered, so that a short write (full disk, size limit) reaches WriteAll
// as such: a buffered flush can lose it and commit a truncated file.
template <class WriteFn>
void SaveAtomically(const QString& FileName, WriteFn Write) {
    QSaveFile f(FileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFileError(QStringLiteral("Cannot create the file %1: %2").arg(FileName, f.errorString()));
    try {
        Write(f);
    } catch (const EFileError&) {
        // The user is told which file could not be saved; the temporary
        // file goes with f.
        throw EFileError(QStringLiteral("Cannot save the file %1: %2").arg(FileName, f.errorString()));
    }
    if (!f.commit())
        throw EFileError(QStringLiteral("Cannot save the file %1: %2").arg(FileName, f.errorString()));
}

} // namespace

void TDataTable::Load(const QString& sFileName, int AutoCreateRowCount, int AutoCreateCellCount) {
    FFileName = sFileName;
    {
        TTableUpdate u(*this);
        u.Report(cmLoad);
        Clear();
        QFile f(sFileName);
        if (!sFileName.isEmpty() && f.exists()) {
            OpenForReading(f);
            if (f.size() > 0) LoadFromStream(f);
        }
        SetDataChanged(false);
        if (ItemCount() == 0) Init(AutoCreateRowCount, AutoCreateCellCount);
    }
    // The load report above marks the table changed; a freshly loaded table is not.
    SetDataChanged(false);
}

void TDataTable::LoadFromStream(QIODevice& Stream) {
    TTableUpdate u(*this);
    u.Report(cmTableInit);

    QByteArray bytes;
    if (!ReadBounded(Stream, bytes)) return;
    const TTableFileSettings settings = TableFileSettings();
    if (FIsAddVerifyCode) {
        if (bytes.size() < 2 * kCheckByteCount + 1 || !FrameMatches(bytes, settings)) return;
        bytes = bytes.mid(kCheckByteCount, bytes.size() - 2 * kCheckByteCount);
    }
    // Writing wraps the string envelope's bytes in the stream envelope when
    // both bits are set, so reading unwraps both.
    if (FIOMode & 2) bytes = DecryptStream(bytes, DeriveTableKeyText(FKey));
    QString text = QString::fromUtf8(bytes);
    if (FIOMode & 4) text = DecryptString(text, StringEnvelopeKey(FKey, FKeyCustom));
    if (FIOMode & 1) text.remove(QStringLiteral("\r\n"));
    Init(text);
}

void TDataTable::Save(bool IsAs) {
    if (FFileName.isEmpty() || !(IsAs || FDataChanged)) return;
    const QString text = ToString(true);
    SaveAtomically(FFileName, [&](QIODevice& f) { SaveToStream(text, f); });
    SetDataChanged(false);
}

void TDataTable::SaveAs(const QString& sFileName) {
    if (sFileName.isEmpty()) return;
    FFileName = sFileName;
    Save(true);
}

void TDataTable::SaveToStream(const QString& S, QIODevice& Stream) {
    const TTableFileSettings settings = TableFileSettings();
    QByteArray out;
    QByteArray check;
    if (FIsAddVerifyCode) {
        check = RandomBytes(kCheckByteCount, 254);
        out.append(check);
    }
    QString text = S;
    if (FIOMode & 4) text = EncryptString(text, StringEnvelopeKey(FKey, FKeyCustom), ciRijndael, haMD5);
    QByteArray body = text.toUtf8();
    if (FIOMode & 2) body = EncryptStream(body, DeriveTableKeyText(FKey), ciCast128, haSHA1);
    out.append(body);
    if (FIsAddVerifyCode) {
        out.append(char(uint8_t(check[2]) - settings.CheckC));
        out.append(char(uint8_t(check[1]) + settings.CheckB));
        out.append(char(uint8_t(check[0]) + settings.CheckA));
    }
    WriteAll(Stream, out);
}

void TDataTable::AppendFromFile(const QString& sFileName, int MaxCount) {
    // The file was written by a table like this one: same keys, conversion,
    // mode and frame.
    TDataTable temp(FKey, FConvertSet);
    temp.SetKeyCustom(FKeyCustom);
    temp.SetReserveLFSet(FReserveLFSet);
    temp.SetIOMode(FIOMode);
    temp.SetIsAddVerifyCode(FIsAddVerifyCode);
    temp.Load(sFileName);
    AppendFrom(temp, MaxCount);
}

void TDataTables::Load(const QString& sFileName, int Mode) {
    FFileName = sFileName;
    Clear();
    QFile f(sFileName);
    if (!sFileName.isEmpty() && f.exists()) {
        OpenForReading(f);
        LoadFromStream(f, Mode);
    }
    SetDataChanged(false);
}

void TDataTables::LoadFromStream(QIODevice& Stream, int Mode) {
    QByteArray bytes;
    if (!ReadBounded(Stream, bytes)) return;
    QString text = QString::fromUtf8(bytes);
    if (Mode == 1) text.remove(QStringLiteral("\r\n"));
    Init(text);
}

void TDataTables::Save(const QString& sFileName, int Mode) {
    const QString name = sFileName.isEmpty() ? FFileName : sFileName;
    if (name.isEmpty() || !(FDataChanged || FPropertyRow->DataChanged())) return;
    SaveAtomically(name, [&](QIODevice& f) { SaveToStream(f, Mode); });
    SetDataChanged(false);
}

void TDataTables::SaveToStream(QIODevice& Stream, int Mode) { WriteAll(Stream, ToString(Mode).toUtf8()); }

} // namespace varnoti
