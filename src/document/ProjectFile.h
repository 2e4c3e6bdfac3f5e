#pragma once
// The project file beside a saved picture (picture path + ".vtda") and the
// parked form of a document, block by block:
//   A unedited picture, B background, C pixels of picture objects,
//   D saved selections, E object table text + its length,
//   F header table text (enciphered in files) + its length, then the marker
//   (files only).
// Every length read from a file is checked against the bytes that are there
// and inflation is capped, so a damaged or foreign file raises EReadError
// and never reads outside its data.

#include "document/NamedSelections.h"
#include "gfx/Bitmap32.h"
#include "tables/KrDataTable.h"

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace varnoti {

class TImageDraw;

namespace ProjectLayout {
constexpr int32_t Marker = 999999999;
constexpr int CurrentVersion = 17;
// Files of this version or lower have no block A.
constexpr int LastVersionWithoutOriginal = 10;
} // namespace ProjectLayout

// zlib stream at the maximum level. Large inputs are deflated in parallel
// chunks joined into one valid zlib stream (adler32 combined).
QByteArray DeflateMax(const QByteArray& Data);
// Inflates one zlib stream; raises EReadError for damaged data, for data
// after the stream's end and for output above MaxSize bytes.
QByteArray InflateCapped(const QByteArray& Data, int64_t MaxSize);
// The largest inflated layer a project may hold: a 32-bit BMP of the
// editor's largest picture.
int64_t MaxLayerStreamSize();

// A layer from a zlib-compressed 32-bit BMP stream, as BmpStreamToLayer of
// InflateCapped. The editor's own layout (bottom-up or top-down rows, alpha
// mask declared) is inflated straight into the bitmap's rows; anything else
// goes through the general BMP reader. Raises EReadError for damaged data.
TBitmap32 InflateLayer(const QByteArray& Compressed);

// A layer as a compressed 32-bit BMP stream: DeflateMax(LayerToBmpStream),
// or, for a large layer remembered by its size and a BLAKE2b digest of its
// pixels, the block it was last written or read as (a block that reads back
// as exactly these pixels). So a background saved again unchanged, also
// the first time after opening its project, is not compressed again. Safe
// to call from several threads.
QByteArray PackLayer(const TBitmap32& Bitmap);
// Remembers the Length bytes at Offset of Buffer (a block just read as
// Bitmap) as its compressed form; Buffer is shared, not copied.
void RememberPackedLayer(const TBitmap32& Bitmap, const QByteArray& Buffer, qsizetype Offset, qsizetype Length);
// Forgets every remembered layer (benchmarks measure the first save).
void ClearPackedLayers();

// A layer as a 32-bit BMP stream (alpha kept exactly); an empty bitmap gives
// empty bytes, and empty bytes read back as an empty bitmap.
QByteArray LayerToBmpStream(const TBitmap32& Bitmap);
TBitmap32 BmpStreamToLayer(const QByteArray& Bytes);

// The whole project file (Parked false) or parked stream (Parked true) of a
// document. Writes the live objects into their rows and sets the length
// cells of the property row, the guide and ruler cells and, for a file,
// the header's version cell.
QByteArray WriteProjectData(TImageDraw& D, bool Parked);
// What a project file or parked stream holds, read and checked but not yet
// given to a document: the tables, the unedited picture (or the file it was
// opened from, left undecoded), the background and the pixels of picture
// objects by row.
struct TProjectData {
    std::unique_ptr<TDataTable> DT;
    std::unique_ptr<TDataTable> Header;
    std::unique_ptr<TDataTable> Selections;
    QByteArray OriFileBytes;
    TBitmap32 Ori;
    TBitmap32 Src;
    std::vector<TBitmap32> Pixels;
    int Version = 0;
};

// The bytes of a project file; raises EReadError when it cannot be read.
QByteArray ReadProjectFile(const QString& FileName);
// Reads and checks a project file (Parked false) or parked stream: the
// inflating and parsing part of reading, which touches no document and no
// widget, so it may run on a worker thread. Raises EReadError (with a
// message for the user) for anything damaged.
TProjectData ParseProjectData(const QByteArray& Data, bool Parked);
// Gives what was parsed to a document under construction and makes its
// live objects (on the document's thread). Raises EReadError for rows that
// cannot be made into objects.
void ApplyProjectData(TImageDraw& D, TProjectData&& P);
// A project file read and parsed (on a worker): its content, or why it
// cannot be read (the message of the EReadError).
struct TProjectRead {
    std::shared_ptr<TProjectData> Data;
    QString Error;
};
// ReadProjectFile and ParseProjectData, the error caught into the result.
TProjectRead ReadProjectFileAndParse(const QString& ProjectFile);
// Hands a project read ahead to the document about to open its picture: the
// next document that reads ProjectFile takes it (once) instead of reading
// the file; with an error it opens the picture alone with that reason, as
// for a damaged file. One project is held at a time.
void HandOverProject(const QString& ProjectFile, TProjectRead Read);
// The project handed over for ProjectFile (compared as absolute paths),
// taken; nothing when none is.
std::optional<TProjectRead> TakeHandedProject(const QString& ProjectFile);
// Forgets a project handed over and not taken.
void DropHandedProject();

// The unedited picture of D. A project keeps it as the file the picture was
// opened from (FOriBmpFileMS, FOriBmp left empty); that file is decoded here
// on first use only, as most sessions never ask for it. Raises EReadError
// when the kept file cannot be decoded (D is then unchanged).
const TBitmap32& OriginalPicture(TImageDraw& D);
// Its size, read from the kept file's header when it is not decoded yet.
QSize OriginalPictureSize(const TImageDraw& D);

// Reads a project file or parked stream into a document under construction:
// tables, unedited picture, background, live objects with their pixels.
// Raises EReadError (with a message for the user) for anything damaged.
void ReadProjectData(TImageDraw& D, const QByteArray& Data, bool Parked);

// The version steps of older object rows (Version = header cell 0). Returns
// the version the rows now have; 0 and current versions are left alone.
int UpgradeObjectRows(TDataTable& DT, int Version);

// Project files under older names are moved beside ImageFile: "name.ravk"
// to "name.ext.ravk", then "name.ext.ravk" to "name.ext.vtda". Nothing is
// ever overwritten: a move whose target exists is not done.
void MigrateOldProjectNames(const QString& ImageFile);

} // namespace varnoti
