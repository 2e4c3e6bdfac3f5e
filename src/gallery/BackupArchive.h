#pragma once
// The gallery's backup archive: packed files one after another (each one
// zlib stream at the maximum level), then the entry table as a string
// envelope, its length L (32-bit little-endian) and the trailer:
//   key marker  1 byte (10) when the key text has at most 9 characters, else
//               its first and last 10 characters (20 bytes);
//   extra text  1 byte (20) when there is none, else 8 bytes;
//   last byte   1 when the key text has more than 9 characters, else 2.
// Entry rows: 0 folder (relative to the base folder), 1 file name, 2 packed
// length, 3 unpacked length, 4 unpack into the base folder itself, 5 (packing
// only) take the folder from the parent of the base folder.
//
// An archive is read as untrusted data: every length is checked against
// what the file holds, and an entry whose target would leave the target
// folder (an absolute or climbing folder, a name with a path, a folder or
// file that is a link, a placeholder folder) is refused and reported.

#include "tables/KrDataTable.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace varnoti {

// Entries whose unpacked length exceeds this are refused.
inline constexpr qint64 MaxArchiveEntrySize = qint64(256) * 1024 * 1024;

using TUnpackProgressEvent = std::function<void(void* Data, int Percent)>;

// Packs the files the rows of Entries name into ArchivePath (written to a
// temporary file and renamed into place), filling cells 2 and 3. Raises
// EFileError when a file cannot be read or the archive cannot be written;
// the old archive then stays.
void PackFiles(const QString& ArchivePath, const QString& BaseFolder, const QString& KeyText,
               const QString& ExtraText, TDataTable& Entries);

struct TUnpackResult {
    bool TableRead = false; // the entry table was found and read
    int Written = 0;        // files written
    QStringList Refused;    // one line per entry not written, with the reason
};

// Unpacks ArchivePath into TargetFolder (created when missing). Never throws
// for a damaged archive: what cannot be read is reported in Refused.
TUnpackResult UnpackFiles(const QString& ArchivePath, const QString& TargetFolder, const QString& KeyText,
                          const TUnpackProgressEvent& Progress = {}, void* Data = nullptr);

// The daily backup: due when the stored day of the month (row 6 cell 1)
// differs from Today's.
bool GalleryBackupDue(const TRow& GalleryRow, QDate Today);
// Packs every "*.dat" of the gallery folder into its "Backup.db" and stores
// Today's day in the row. Raises EFileError (the day then stays as it was).
void PackGalleryBackup(const QString& GalleryFolder, TRow& GalleryRow, QDate Today);
// Unpacks the gallery folder's "Backup.db" into it.
TUnpackResult RestoreGalleryBackup(const QString& GalleryFolder);

} // namespace varnoti
