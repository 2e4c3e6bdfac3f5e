#pragma once
// Batch processing without widgets: what was done to one document (its
// size, recorded effects and frames, watermark and objects) applied to many
// picture files, each result written atomically to an output folder.
//
// File names are kept as raw bytes (QByteArray) from listing to writing, so
// names that are not valid UTF-8 are read and written as they are.

#include "gfx/Bitmap32.h"
#include "gfx/ImageFormat.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace varnoti {

class TDataTable;
class TImageDraw;
class TRow;
struct TWatermarkSettings;

// Pictures larger than this many pixels are refused from their header.
constexpr int64_t BatchMaxPixels = 30000000;

// What to apply: the bits of the apply boxes (settings row 4 cell 30).
namespace BatchApply {
constexpr int Size = 1;
constexpr int Watermark = 2;
constexpr int Objects = 4;
constexpr int Effects = 8;
constexpr int Frames = 16;
constexpr int All = 31;
} // namespace BatchApply

// One recorded action (a row of the action table) as the replay reads it.
struct TBatchAction {
    int Kind = 0;      // cell 14: 1 effect, 2 frame
    int Type = 0;      // cell 1: the record's kind
    QStringList Cells; // the raw cell texts
    // The picture a record carries (texture of a style effect, mask of a
    // frame); shared read-only between workers.
    std::shared_ptr<void> Picture;
    // Enabled flag (cell 0) and cells 10..13 of every row of a band frame's
    // own table (frame kind 3), for the margins.
    std::vector<QStringList> TableRows;
    // The recorded row itself, for the frame code (it may need the row's
    // table). Valid while the action table it came from lives.
    const TRow* Row = nullptr;
    // The row Row points to when the action was read from text.
    std::shared_ptr<const TRow> OwnRow;

    int Int(int Cell) const;
    bool Bool(int Cell) const;
};

// Reads the action rows of a table (rows that are neither effects nor frames
// are left out).
std::vector<TBatchAction> BatchActionsOf(const TDataTable& Actions);

// The size every picture is stretched to before the frames are replayed:
// Size minus the margins of every frame action in order. Pure.
QSize BatchTargetSize(QSize Size, const std::vector<TBatchAction>& Actions, bool FramesApplied);

// Everything a run needs from the recipe document, copied once so that
// workers never touch the document it came from.
struct TBatchRecipe {
    QByteArray Parked; // the document in its parked form; each worker opens its own copy
    QSize Size;        // the document's picture size
    TColor32 CanvasColor = clWhite32;
    bool CanvasTransparent = false;
    bool WatermarkOn = false;
    TBitmap32 Watermark; // the watermark layer (document size); may be empty
    int ObjectCount = 0; // vector plus picture objects
    std::vector<TBatchAction> Actions;

    int EffectCount() const;
    int FrameCount() const;
};

// Snapshot of a live document (on its own thread). Actions may be null.
TBatchRecipe BatchRecipeOf(TImageDraw& Doc, const TDataTable* Actions, bool WatermarkOn);

// The recipe from a project file ("PICTURE.vtda") or a picture (whose
// project file beside it is used when there is one), with the watermark
// Watermark describes when it is given (a project keeps none: in the
// window it comes from the settings). A recipe or watermark that cannot be
// read raises EReadError/EFileError with the reason; nothing is then done.
TBatchRecipe LoadBatchRecipe(const QString& FileName, const TWatermarkSettings* Watermark = nullptr);

// Action rows from text, one row per line with its cells separated by ','
// (the form TRow::Init reads); '#' starts a comment line. Only rows without
// a picture are accepted: effect rows and pad or band frame rows (whose cell
// 6 may name a texture file). Raises EReadError naming the bad line.
std::vector<TBatchAction> ParseBatchActions(const QByteArray& Text);

// Hooks for the parts of the replay that live elsewhere. Both run on worker
// threads with the worker's own document.
struct TBatchHooks {
    // Replays one frame action on Picture (Doc.FCustomBmp is Picture).
    // Without it, frames are not applied (and no margin is subtracted).
    std::function<void(TImageDraw& Doc, TBitmap32& Picture, const TBatchAction& Frame)> ReplayFrame;
    // Draws the watermark onto Picture; the default blends Doc.FWMBmp at (0, 0).
    std::function<void(TImageDraw& Doc, TBitmap32& Picture)> DrawWatermark;
};
TBatchHooks DefaultBatchHooks();

struct TBatchOptions {
    TImageFormat Format = ifJpg; // ifJpg, ifPng, ifBmp or ifGif
    int Quality = 9;             // 1..10, JPEG quality = Quality * 10
    int Apply = BatchApply::All;
    int Jobs = 1;
    // Each job's row loops run on the job's own thread, so that Jobs is the
    // number of cores the batch takes (the command line); otherwise a single
    // job's loops spread over every core (the window's dialog).
    bool SerialLoops = false;
    QByteArray OutDir; // with or without a trailing '/'
};

struct TBatchItem {
    QByteArray Path; // the file to read
    QByteArray Name; // its name without folder (the output's base)
};

struct TBatchResult {
    QByteArray Source;
    QByteArray Output; // empty when it failed before a name was made
    bool Ok = false;
    QString Error;
};

struct TBatchSummary {
    int Total = 0;
    int Succeeded = 0;
    int Failed = 0;
    bool Stopped = false;
    std::vector<TBatchResult> Results; // in list order (only those processed)
};

// The picture files of a folder: extensions jpg, jpeg, jpe, bmp, png, gif
// in that order (case-insensitive), names sorted within each extension;
// hidden entries and folders are skipped. A folder that cannot be read
// gives an empty list.
std::vector<TBatchItem> ListBatchFiles(const QByteArray& Dir);

// The output file of Name: OutDir + Name without its extension + the
// format's extension.
QByteArray BatchOutputPath(const QByteArray& OutDir, const QByteArray& Name, TImageFormat Format);

// A name for messages: valid UTF-8 as it is, control characters and bytes
// that are not UTF-8 as \n, \t, \xNN.
QString PrintableName(const QByteArray& Name);

// Writes Bytes to Path through a temporary file in the same folder renamed
// over it: on failure (also a full disk) nothing is left behind and an
// existing file is unchanged. Raises EFileError with the reason.
void WriteBatchFileAtomic(const QByteArray& Path, const QByteArray& Bytes);

// Runs a batch. Items are processed by Options.Jobs worker threads, each
// with its own document opened from the recipe; files that write the same
// output are processed by one worker in list order, so the outputs equal a
// serial run's. OnResult is called on the calling thread in list order.
// Setting *Stop lets the files under way finish and starts no more.
class TBatchProcessor {
public:
    TBatchProcessor(const TBatchRecipe& Recipe, TBatchOptions Options, TBatchHooks Hooks = DefaultBatchHooks());

    TBatchSummary Run(const std::vector<TBatchItem>& Items,
                      const std::function<void(int Index, const TBatchResult&)>& OnResult = {},
                      const std::atomic<bool>* Stop = nullptr);

    // One file with the given worker document (exposed for tests).
    TBatchResult ProcessOne(TImageDraw& Doc, const TBatchItem& Item) const;
    // A worker's document, opened from the recipe.
    std::unique_ptr<TImageDraw> OpenDocument() const;
    QSize TargetSize() const { return FTarget; }

private:
    const TBatchRecipe& FRecipe;
    TBatchOptions FOptions;
    TBatchHooks FHooks;
    QSize FTarget;
    bool FFrames = false;
};

} // namespace varnoti
