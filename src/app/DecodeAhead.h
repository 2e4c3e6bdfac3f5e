#pragma once
// The picture named on the command line is decoded on a worker thread while
// the configuration and the window are built; opening it then takes the
// decoded picture instead of reading the file again. Its project file, when
// it has one, is read and inflated on another worker meanwhile.

#include "document/ProjectFile.h"
#include "gfx/ImageFiles.h"

#include <QSize>
#include <QString>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace varnoti {

// The user-interface thread never waits on the worker without end: after
// this long it reads the file itself (the worker's result, if it still
// comes, is dropped). Long enough for a 30-megapixel picture on a busy
// machine; tests shorten it.
std::chrono::milliseconds DecodeAheadPatience();
void SetDecodeAheadPatience(std::chrono::milliseconds Patience);

// For tests: Gate runs on the worker before each step (a test holds it
// there, or throws, to play a worker that is late, stuck or failing).
// Empty: none.
enum class TAheadStep { Preview, Picture, Project };
void SetDecodeAheadGate(std::function<void(TAheadStep)> Gate);

// Starts reading and parsing ProjectFile on a worker thread. When no thread
// can be had it is read here, before returning.
std::future<TProjectRead> StartProjectRead(const QString& ProjectFile);

// Starts decoding Path (made absolute) when it names a file, and reading its
// project file when there is one. A second call replaces the first; the
// earlier result is dropped. With a Room (device pixels the picture may be
// shown fitted in), a JPEG picture larger than twice the room is first
// decoded at a reduced size for a first look (TakePreviewAhead).
void StartDecodeAhead(const QString& Path, QSize Room = QSize());
// A first look at the picture being decoded ahead for FileName: a smaller
// copy and the picture's own size, waited for as TakeDecodedAhead waits.
// Nothing when none is made (another file, no room, not a large JPEG, a
// file that cannot be read or decoded that way). Taken once.
struct TPreviewAhead {
    TBitmap32 Bitmap;
    QSize Size; // the whole picture's
};
std::optional<TPreviewAhead> TakePreviewAhead(const QString& FileName,
                                              const std::function<void()>& WhileWaiting = {});
// The picture decoded ahead for FileName (compared as absolute paths),
// waiting for the worker when it is still busy, at most the patience, with
// WhileWaiting called between short waits (to keep a shown window
// painting); nothing for another file, when none was started or when the
// worker did not deliver in time. A decoding error is thrown here as it
// would have been by DecodeImageFile. Taken once; FileBytes, when given,
// receives the file's bytes as they were decoded.
std::optional<TDecodedImage> TakeDecodedAhead(const QString& FileName, QByteArray* FileBytes = nullptr,
                                              const std::function<void()>& WhileWaiting = {});
// The project being read on a worker, waited for as TakeDecodedAhead waits
// (Project is taken, invalid afterwards). Nothing when it did not come in
// time: the caller reads the file itself. A worker that failed gives a
// result holding the reason, as a damaged file does.
std::optional<TProjectRead> WaitForProject(std::future<TProjectRead>& Project,
                                           const std::function<void()>& WhileWaiting = {});
// The project file of FileName being read ahead (an invalid future when
// none is), taken once.
std::future<TProjectRead> TakeProjectAhead(const QString& FileName);
// True while the picture for FileName is still being decoded ahead (a caller
// may prepare meanwhile what it needs once it has the picture).
bool DecodingAhead(const QString& FileName);
// Drops any picture not taken and waits for the worker (before the
// application ends), at most the patience: a worker still busy then is left
// to end on its own rather than keep the application from ending.
void DropDecodeAhead();

} // namespace varnoti
