#pragma once
// Saving in three steps, so that the slow middle one can run on a worker
// thread while the window keeps going:
//   PrepareSaveJob (the document's thread) takes what the files will hold:
//     the composed picture and the project's rows, tables and layers, as
//     copies the document's later edits do not reach;
//   RunSaveJob (any thread) encodes the picture, compresses the layers,
//     builds the project file and writes both files atomically, touching
//     no document;
//   FinishSaveJob (the document's thread, only after success) gives the
//     document its new name, bit depth and length cells and clears its
//     changed flag.
// TImageDraw::Save and SaveAs are the three steps in a row.

#include "document/NamedSelections.h"
#include "gfx/Bitmap32.h"
#include "gfx/ImageFormat.h"
#include "tables/KrDataTable.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace varnoti {

class TImageDraw;

// The project file or parked stream of a document, as copies.
struct TProjectSnapshot {
    bool Parked = false;
    int CodePage = 0;
    // Object table (live objects written into their rows) and header.
    std::unique_ptr<TDataTable> DT;
    std::unique_ptr<TDataTable> Header;
    // Block A: the kept file's bytes, or the unedited picture.
    QByteArray KeptOriginal;
    TBitmap32 Ori;
    TBitmap32 Src;
    // Block C: pixels by object row (picture objects; lifted pixels of a
    // parked selection).
    struct TRowPixels {
        int Row = 0;
        int Cell = 0;
        TBitmap32 Pixels;
        bool HasPixels = false;
    };
    std::vector<TRowPixels> Pixels;
    QByteArray SelectionBlock;
    // The lengths written, for the document's own cells afterwards.
    int OriLength = 0;
    int SrcLength = 0;
    std::vector<std::pair<int, int>> PixelLengths; // (index into Pixels, length)
};

// Takes the snapshot (document's thread).
TProjectSnapshot SnapshotProject(TImageDraw& D, bool Parked);
// The project bytes of a snapshot (any thread); fills in its lengths.
QByteArray WriteProjectSnapshot(TProjectSnapshot& S);
// Puts the snapshot's length and version cells into the document's tables.
void ApplyProjectLengths(TImageDraw& D, const TProjectSnapshot& S);

struct TSaveJob {
    QString FileName;
    QString Profile;
    TImageFormat Type = ifUnknown;
    bool WritePicture = false;
    bool WriteProject = false;
    // The composed picture, the canvas and the encoder's option.
    TBitmap32 Picture;
    bool CanvasTransparent = false;
    TColor32 CanvasColor = 0;
    int Option = 0;
    int Bits = 0;
    TProjectSnapshot Project;
    // Writes the files (WriteFilesTogether unless replaced, e.g. by tests
    // that make the write slow or watch it). Called on RunSaveJob's thread.
    std::function<void(const std::vector<std::pair<QString, QByteArray>>&)> Writer;
};

// FileName empty: the document's own file.
std::unique_ptr<TSaveJob> PrepareSaveJob(TImageDraw& D, const QString& FileName = QString());
// Raises EFileError (and whatever encoding raises) on failure; the files
// on disk are then as they were.
void RunSaveJob(TSaveJob& Job);
void FinishSaveJob(TImageDraw& D, const TSaveJob& Job);

} // namespace varnoti
