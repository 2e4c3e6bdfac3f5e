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
#include <QString>

#include <cstdint>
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
