/*
 * Packs a list of files into one archive and unpacks it again. PackFiles writes each file
 * zlib-compressed, back to back, then the entry table encrypted with the key, then a short
 * trailer. UnpackFiles reads the trailer from the end to find and decrypt the table. It then
 * places the entries in table order, locating each by summing packed lengths, and refuses unsafe
 * names and folders, links, and oversized or damaged data, collecting each reason. The gallery
 * helpers pack the gallery's *.dat files into Backup.db, restore them into the same folder, and
 * keep the day of the month of the last backup in the gallery row.
 */
#include "gallery/BackupArchive.h"

#include "base/Errors.h"
#include "base/Numbers.h"
#include "document/CodePage.h"
#include "gallery/GalleryCells.h"
#include "tables/Cipher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zlib.h>

#include <algorithm>

namespace varnoti {

namespace {

QString WithSlash(const QString& P) {
    return P.endsWith(u'/') ? P : P + u'/';
}

QByteArray Deflate(const QByteArray& In) {
    uLongf bound = compressBound(static_cast<uLong>(In.size()));
    QByteArray out(static_cast<qsizetype>(bound), Qt::Uninitialized);
    // compressBound gives the worst-case size. compress2 replaces bound with the real length, and
    // the buffer is then cut to it.
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &bound, reinterpret_cast<const Bytef*>(In.constData()),
                  static_cast<uLong>(In.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw EFileError(QStringLiteral("Cannot compress the data"));
    out.truncate(static_cast<qsizetype>(bound));
    return out;
}

// Inflates exactly Expected bytes from one zlib stream; false when the
// stream is damaged or its length differs.
bool Inflate(const QByteArray& In, qint64 Expected, QByteArray& Out) {
    Out = QByteArray(static_cast<qsizetype>(Expected), Qt::Uninitialized);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(In.constData()));
    zs.avail_in = static_cast<uInt>(In.size());
    zs.next_out = reinterpret_cast<Bytef*>(Out.data());
    zs.avail_out = static_cast<uInt>(Out.size());
    int rc = inflate(&zs, Z_FINISH);
    // A stream that still has output when the expected length is full is too long.
    if (rc == Z_BUF_ERROR && zs.avail_out == 0) {
        char probe = 0;
        zs.next_out = reinterpret_cast<Bytef*>(&probe);
        zs.avail_out = 1;
        rc = inflate(&zs, Z_FINISH);
        if (zs.avail_out == 0) rc = Z_DATA_ERROR;
    }
    const bool ok = rc == Z_STREAM_END && zs.total_out == static_cast<uLong>(Expected);
    inflateEnd(&zs);
    return ok;
}

QByteArray Le32(qint32 V) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((static_cast<quint32>(V) >> (8 * i)) & 0xFF);
    return b;
}

qint64 ReadLe32(const uchar* P) {
    // The result is cast through qint32, so a stored length of 2^31 or more reads negative and
    // fails the L <= 0 check.
    return static_cast<qint32>(quint32(P[0]) | quint32(P[1]) << 8 | quint32(P[2]) << 16 | quint32(P[3]) << 24);
}

QByteArray EightBit(const QString& S) {
    return EncodeDocumentText(S, DocumentCodePage());
}

QString CellOf(const TRow& R, int C) {
    return C < R.ItemCount() ? R.Items(C)->Text() : QString();
}

bool FlagOf(const TRow& R, int C) {
    bool v = false;
    return C < R.ItemCount() && TryCellTextToBool(R.Items(C)->RawText(), v) && v;
}

void SetCellValue(TRow& R, int C, qint64 V) {
    while (R.ItemCount() <= C) R.AddItem(QString());
    R.Items(C)->SetText(QString::number(V));
}

// A relative folder of an entry: no root, no drive, no "..", no "$".
bool SafeRelativeFolder(const QString& Folder) {
    // An empty folder means the base folder itself. A leading $, a root, or a drive letter such as
    // "C:" is refused. Both separators split components, so "a\..\b" is refused for its ".." part.
    if (Folder.isEmpty()) return true;
    if (Folder.startsWith(u'$') || Folder.startsWith(u'/') || Folder.startsWith(u'\\') ||
        (Folder.size() >= 2 && Folder[1] == u':'))
        return false;
    const QStringList parts = QString(Folder).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    for (const QString& p : parts)
        if (p == QStringLiteral("..") || p == QStringLiteral(".")) return false;
    return true;
}

bool SafeFileName(const QString& Name) {
    return !Name.isEmpty() && Name != QStringLiteral(".") && Name != QStringLiteral("..") &&
           !Name.contains(u'/') && !Name.contains(u'\\') && !Name.contains(QChar(0)) && Name.size() <= 255;
}

// No component from Base down to Path (inclusive) may be a link.
bool PathHasLink(const QString& Base, const QString& Path) {
    // Walks from Path up through its parents while they are still longer than Base and start with
    // it, so Base itself is not tested. For /t/a/b.dat under /t it checks /t/a/b.dat and /t/a.
    QString p = QDir::cleanPath(Path);
    const QString b = QDir::cleanPath(Base);
    while (p.size() > b.size() && p.startsWith(b)) {
        if (QFileInfo(p).isSymLink()) return true;
        p = QFileInfo(p).path();
    }
    return false;
}

} // namespace

void PackFiles(const QString& ArchivePath, const QString& BaseFolder, const QString& KeyText,
               const QString& ExtraText, TDataTable& Entries) {
    // QSaveFile replaces the archive only on commit, so a throw part way leaves any existing
    // archive as it was.
    QSaveFile out(ArchivePath);
    if (!out.open(QIODevice::WriteOnly))
        throw EFileError(QStringLiteral("Cannot create the file %1: %2").arg(ArchivePath, out.errorString()));
    const QString base = WithSlash(BaseFolder);
    const QString parent = WithSlash(QFileInfo(QDir::cleanPath(BaseFolder)).path());
    for (int i = 0; i < Entries.ItemCount(); ++i) {
        TRow& r = *Entries.Items(i);
        const QString folder = CellOf(r, 0);
        // Cell 0 is the folder, relative to the base folder, or to its parent when cell 5 is set;
        // cell 1 is the file name.
        QString dir = FlagOf(r, 5) ? parent + folder : base + folder;
        if (!dir.isEmpty() && !dir.endsWith(u'/')) dir += u'/';
        QFile f(dir + CellOf(r, 1));
        if (!QFileInfo(f.fileName()).isFile() || !f.open(QIODevice::ReadOnly))
            throw EFileError(QStringLiteral("Cannot open the file %1: %2").arg(f.fileName(), f.errorString()));
        if (f.size() > MaxArchiveEntrySize)
            throw EFileError(QStringLiteral("The file %1 is too large to be packed").arg(f.fileName()));
        const QByteArray data = f.readAll();
        const QByteArray packed = Deflate(data);
        // The unpacked and packed lengths go into the caller's rows, cells 3 and 2, before the
        // table is encrypted. This lets the reader locate each entry by summing packed lengths.
        SetCellValue(r, 3, data.size());
        SetCellValue(r, 2, packed.size());
        if (out.write(packed) != packed.size())
            throw EFileError(QStringLiteral("Cannot write the file %1: %2").arg(ArchivePath, out.errorString()));
    }
    const QString table = EncryptString(Entries.ToString(true), KeyText, ciBlowfish, haHaval);
    const QByteArray tableBytes = EightBit(table);
    QByteArray tail = tableBytes;
    tail += Le32(static_cast<qint32>(tableBytes.size()));
    // The trailer after the table holds, in order: the table length in four bytes; the first and
    // last ten key characters for a key of ten or more, else byte 10; the extra text cut or padded
    // to eight bytes, else byte 20; and a last byte, 1 for the long key, else 2.
    const bool longKey = KeyText.size() > 9;
    if (longKey) tail += EightBit(KeyText.left(10) + KeyText.right(10));
    else tail += char(10);
    if (ExtraText.isEmpty()) tail += char(20);
    else tail += EightBit(ExtraText).leftJustified(8, ' ', true);
    tail += char(longKey ? 1 : 2);
    if (out.write(tail) != tail.size() || !out.commit())
        throw EFileError(QStringLiteral("Cannot save the file %1: %2").arg(ArchivePath, out.errorString()));
}

TUnpackResult UnpackFiles(const QString& ArchivePath, const QString& TargetFolder, const QString& KeyText,
                          const TUnpackProgressEvent& Progress, void* Data) {
    TUnpackResult res;
    QDir().mkpath(TargetFolder);
    QFile f(ArchivePath);
    if (!QFileInfo(ArchivePath).isFile() || !f.open(QIODevice::ReadOnly)) {
        res.Refused << QStringLiteral("the archive cannot be opened");
        return res;
    }
    const qint64 size = f.size();
    // Seven bytes is the shortest trailer: four length bytes, one key byte, one extra byte and the
    // last byte.
    if (size < 7 || size > (qint64(1) << 34)) {
        res.Refused << QStringLiteral("the archive is too short to hold an entry table");
        return res;
    }
    // Trailer: last byte, extra text, key marker, L.
    const qint64 tailRead = std::min<qint64>(size, 4 + 20 + 8 + 1);
    f.seek(size - tailRead);
    const QByteArray tail = f.read(tailRead);
    const auto at = [&](qint64 FromEnd) { return static_cast<uchar>(tail[tail.size() - FromEnd]); };
    qint64 pos = 1; // bytes from the end consumed so far
    // The trailer is read backwards, at most 33 bytes. With an empty key and extra, at(2) is 20 so
    // pos becomes 2, and at(3) is 10 so pos becomes 3. L then comes from bytes 7..4 from the end
    // and pos becomes 7. dataEnd marks both the end of the packed files and the start of the
    // table.
    const qint64 extra = tail.size() >= 2 && at(2) == 20 ? 1 : 8;
    pos += extra;
    if (pos + 1 > tail.size()) {
        res.Refused << QStringLiteral("the archive's trailer is damaged");
        return res;
    }
    const qint64 marker = at(pos + 1) == 10 ? 1 : 20;
    pos += marker;
    if (pos + 4 > tail.size()) {
        res.Refused << QStringLiteral("the archive's trailer is damaged");
        return res;
    }
    const qint64 L = ReadLe32(reinterpret_cast<const uchar*>(tail.constData()) + tail.size() - pos - 4);
    pos += 4;
    const qint64 dataEnd = size - pos - L;
    if (L <= 0 || L >= size || dataEnd < 0) {
        res.Refused << QStringLiteral("the archive's entry table length is damaged");
        return res;
    }
    f.seek(dataEnd);
    const QByteArray tableBytes = f.read(L);
    const QString text = DecryptString(DecodeDocumentText(tableBytes, DocumentCodePage()), KeyText);
    if (text.isEmpty()) {
        res.Refused << QStringLiteral("the archive's entry table cannot be read");
        return res;
    }
    TDataTable entries;
    entries.SetIOMode(0);
    entries.Init(text);
    res.TableRead = true;
    // The cells are untrusted: lengths must add up within the packed data.
    struct TEntry {
        QString Folder, Name;
        qint64 Packed = -1, Unpacked = -1;
        bool IntoBase = false;
    };
    std::vector<TEntry> list;
    qint64 totalUnpacked = 0;
    for (int i = 0; i < entries.ItemCount(); ++i) {
        const TRow& r = *entries.Items(i);
        if (r.ItemCount() == 1 && r.Items(0)->RawText().isEmpty()) continue; // the empty table's one row
        TEntry e;
        e.Folder = CellOf(r, 0);
        e.Name = CellOf(r, 1);
        bool ok2 = false, ok3 = false;
        e.Packed = CellOf(r, 2).toLongLong(&ok2);
        e.Unpacked = CellOf(r, 3).toLongLong(&ok3);
        // Lengths that are not numbers, or are negative, mark the entry damaged with -1, which
        // stops placing at that entry below.
        if (!ok2 || !ok3 || e.Packed < 0 || e.Unpacked < 0) e.Packed = e.Unpacked = -1;
        e.IntoBase = FlagOf(r, 4);
        if (e.Unpacked > 0) totalUnpacked += e.Unpacked;
        list.push_back(e);
    }
    const QString target = WithSlash(QDir::cleanPath(QFileInfo(TargetFolder).absoluteFilePath()));
    qint64 offset = 0;
    qint64 done = 0;
    for (const TEntry& e : list) {
        const QString label = e.Folder.isEmpty() ? e.Name : e.Folder + u'/' + e.Name;
        if (e.Packed < 0) {
            res.Refused << QStringLiteral("\"%1\": damaged lengths; the rest of the archive cannot be placed").arg(label);
            break;
        }
        if (offset + e.Packed > dataEnd) {
            res.Refused << QStringLiteral("\"%1\": its data lies beyond the packed files").arg(label);
            break;
        }
        const qint64 at0 = offset;
        // offset advances by each packed length before the checks below, so a refused entry still
        // keeps later entries aligned. Only damaged lengths or data past dataEnd stop the loop,
        // since the rest cannot then be located.
        offset += e.Packed;
        const auto refuse = [&](const QString& Why) { res.Refused << QStringLiteral("\"%1\": %2").arg(label, Why); };
        if (e.Unpacked > MaxArchiveEntrySize) {
            refuse(QStringLiteral("too large"));
            continue;
        }
        if (!SafeFileName(e.Name)) {
            refuse(QStringLiteral("the name is not a plain file name"));
            continue;
        }
        if (!e.IntoBase && !SafeRelativeFolder(e.Folder)) {
            refuse(QStringLiteral("the folder would leave the target folder"));
            continue;
        }
        // Entries flagged for the base go straight to the target, and their folder is unused.
        // Other folders are joined and cleaned, and startsWith below catches any that cleanPath
        // resolves outside the target.
        const QString dir = e.IntoBase || e.Folder.isEmpty()
                                ? target
                                : WithSlash(QDir::cleanPath(target + QString(e.Folder).replace(u'\\', u'/')));
        const QString path = dir + e.Name;
        if (!path.startsWith(target) || PathHasLink(target, path)) {
            refuse(QStringLiteral("a link or a path outside the target folder"));
            continue;
        }
        f.seek(at0);
        const QByteArray packed = f.read(e.Packed);
        QByteArray plain;
        if (packed.size() != e.Packed || !Inflate(packed, e.Unpacked, plain)) {
            refuse(QStringLiteral("the packed data is damaged"));
            continue;
        }
        if (!QDir().mkpath(dir) || PathHasLink(target, path)) {
            refuse(QStringLiteral("the folder cannot be made"));
            continue;
        }
        QSaveFile out(path);
        // An existing file of that name is replaced only once the whole entry has been written.
        if (!out.open(QIODevice::WriteOnly) || out.write(plain) != plain.size() || !out.commit()) {
            refuse(QStringLiteral("cannot be written"));
            continue;
        }
        ++res.Written;
        done += e.Unpacked;
        if (Progress)
            Progress(Data, totalUnpacked > 0 ? Round(static_cast<double>(done) / totalUnpacked * 100.0) : 100);
    }
    return res;
}

bool GalleryBackupDue(const TRow& GalleryRow, QDate Today) {
    // Due whenever the stored day of the month differs from today's, so a backup recorded on the
    // 5th is not due on the 5th of the next month either.
    return CellOf(GalleryRow, kCfgBackupDay) != QString::number(Today.day());
}

void PackGalleryBackup(const QString& GalleryFolder, TRow& GalleryRow, QDate Today) {
    TDataTable entries;
    entries.SetIOMode(0);
    // Only *.dat files are listed, so Backup.db itself is not packed, and links are skipped.
    const QStringList files =
        QDir(GalleryFolder).entryList(QStringList{QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        if (QFileInfo(QDir(GalleryFolder).filePath(name)).isSymLink()) continue;
        auto row = std::make_unique<TRow>();
        // Each row has six cells. The folder is empty and cell 5 is cleared, so files are read
        // from the gallery folder itself; the zero lengths are filled in by PackFiles.
        row->Init(QStringList{QString(), QString(), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                              QStringLiteral("0")});
        row->Items(1)->SetText(name);
        entries.AddItem(row.release(), false);
    }
    // An empty key and extra give the shortest trailer. The day is recorded only after PackFiles
    // returns, so a throw leaves the backup due.
    PackFiles(QDir(GalleryFolder).filePath(QStringLiteral("Backup.db")), GalleryFolder, QString(), QString(),
              entries);
    while (GalleryRow.ItemCount() <= kCfgBackupDay) GalleryRow.AddItem(QString());
    GalleryRow.Items(kCfgBackupDay)->SetText(QString::number(Today.day()));
}

TUnpackResult RestoreGalleryBackup(const QString& GalleryFolder) {
    return UnpackFiles(QDir(GalleryFolder).filePath(QStringLiteral("Backup.db")), GalleryFolder, QString());
}

} // namespace varnoti
