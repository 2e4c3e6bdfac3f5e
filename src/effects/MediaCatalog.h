#pragma once
// The read-only catalogue files of the Media folder: one table in its text
// form plus the pictures of its rows, packed in front of it.
//
//   [packed pictures, row order][table text, L bytes][L: int32 LE][7 bytes, frame files only]
//
// Which rows carry which pictures, and how each is stored (zlib + JPEG,
// zlib + BMP, a plain picture file, a nested band container), depends on the
// catalogue: see TMediaLayout. Every length and size in such a file is
// untrusted: it is checked against the bytes really there and against fixed
// limits before anything is allocated or decoded.
//
// The pictures a row carries are owned by the row (its payload, a
// TMediaRowData) and also reachable through its untyped slots:
//   Data2 — the first picture (TBitmap32*): texture, pattern, brush shape,
//           preset or frame thumbnail, pattern-frame preview, edge mask;
//   Data3 — the second picture (TBitmap32*), when the row has one;
//   Data4 — the band table of a pattern frame (TDataTable*); each band row
//           owns its pattern picture the same way, in Data and Data2.
// Data (FData) stays free for the catalogue panel's thumbnail.

#include "gfx/Bitmap32.h"
#include "tables/KrDataTable.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace varnoti {

enum class TMediaLayout {
    Effects,    // cell 14: cell 15 zlib JPEG; cell 16 > 0: zlib JPEG
    Pattern,    // cell 14: cell 15 zlib JPEG
    Brush,      // cell 14: cell 15 zlib BMP; cell 16 > 0: plain picture (thumbnail)
    Preset,     // cell 14 and cell 16 > 0: cell 16 plain picture (shadow, reflection)
    FramePad,   // every row: cell 15 zlib BMP; cell 17 > 0: zlib JPEG (frame files 0 and 1)
    FramePattern, // cell 14: cell 15 zlib nested band container (frame file 2)
    FrameEdge,  // cell 14: cell 15 zlib plain picture, the mask (frame file 3)
    Bands,      // nested: cell 1 false: cell 19 zlib BMP; property 9 > 0: zlib JPEG preview
};

// What a catalogue row owns besides its cells.
struct TMediaRowData {
    TBitmap32 Picture;
    TBitmap32 Picture2;
    std::unique_ptr<TDataTable> Bands;
};

// Limits on what a catalogue file may make the reader allocate.
constexpr qint64 kMaxMediaFileSize = qint64(64) * 1024 * 1024;
constexpr qint64 kMaxMediaPictureBytes = qint64(32) * 1024 * 1024; // one picture, inflated
constexpr int kMaxMediaPictureSide = 8192;
constexpr qint64 kMaxMediaPicturePixels = qint64(4096) * 4096;
constexpr int kFrameTrailerSize = 7;
// A catalogue holds tens to hundreds of rows; a table text with more rows or
// cells than these is refused before any row is built.
constexpr int kMaxMediaRows = 10000;
constexpr int kMaxMediaCells = 1000000;

// What a read found, for callers and tests that want more than the rows.
struct TMediaReadInfo {
    bool TableRead = false;    // the length and the table text were sound
    int PicturesRead = 0;      // pictures decoded and attached
    int PicturesFailed = 0;    // slices that were present but did not decode
    bool Desynchronised = false; // a size ran past the picture area; later rows got none
};

// Reads one container held in memory into Table (cleared first; its property
// row is replaced by the file's). Returns true when the length and the table
// text were sound; the rows are then in Table, each with the pictures that
// fitted and decoded. False leaves Table empty. Never raises for bad data.
bool ReadMediaContainer(const QByteArray& Bytes, TMediaLayout Layout, TDataTable& Table, bool HasFrameTrailer = false,
                        TMediaReadInfo* Info = nullptr);

// Builds the container of Table. Pictures are taken from each row's
// TMediaRowData payload and stored as the layout says (JPEG at Quality, BMP
// 32-bit, PNG for plain pictures); the size cells (15, 16, 17, 19 and band
// property 9) are written from the bytes really packed, and the file-name
// cell 14 must already be set on rows that carry pictures. Table's cells are
// updated in place.
QByteArray WriteMediaContainer(TDataTable& Table, TMediaLayout Layout, bool HasFrameTrailer = false,
                               int Quality = 90);

// Reads a whole file (at most kMaxMediaFileSize bytes); false when it is
// missing, not a regular file, unreadable or too large.
bool ReadMediaFile(const QString& FileName, QByteArray& Bytes);

// The catalogue files. Each leaves the table as it was when the file is
// missing and returns false; otherwise the table is filled from the file
// (an unreadable or damaged file gives an empty table) and true is returned.
bool LoadEffectCatalog(TDataTable& DT, const QString& MediaDir);
bool LoadPatternCatalog(TDataTable& DT, const QString& MediaDir);
bool LoadBrushCatalog(TDataTable& DT, const QString& MediaDir);
bool LoadShadowCatalog(TDataTable& DT, const QString& MediaDir);
bool LoadReflectionCatalog(TDataTable& DT, const QString& MediaDir);

// "frame<Tab>.dat" in MediaDir (with or without a closing slash), tabs 0 to 3.
QString FrameCatalogFileName(const QString& MediaDir, int Tab);
// The layout of frame tab 0..3 (pad, band, pattern, edge).
TMediaLayout FrameLayout(int Tab);
// Appends the rows of one frame file of tab 0..3 to DT (its property row is
// left alone: the catalogue keeps its own tab names). True when the file
// exists and its table was read. Without a tab it is taken from the file
// name ("frame<Tab>.dat"; other names read as tab 0).
bool LoadFrameCatalog(TDataTable& DT, const QString& FileName, int Tab);
bool LoadFrameCatalog(TDataTable& DT, const QString& FileName);

// Access to what a row carries; null when it carries nothing of that kind.
const TBitmap32* MediaPicture(const TRow& Row);
const TBitmap32* MediaPicture2(const TRow& Row);
TDataTable* MediaBands(const TRow& Row);
// The payload of a row, created when missing (used when building catalogues).
TMediaRowData& MediaRowData(TRow& Row);

} // namespace varnoti
