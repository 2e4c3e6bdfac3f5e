#pragma once
// The picture named on the command line is decoded on a worker thread while
// the configuration and the window are built; opening it then takes the
// decoded picture instead of reading the file again. Its project file, when
// it has one, is read and inflated on another worker meanwhile.

#include "document/ProjectFile.h"
#include "gfx/ImageFiles.h"

#include <QString>

#include <future>
#include <memory>
#include <optional>

namespace varnoti {

// Starts reading and parsing ProjectFile on a worker thread. When no thread
// can be had it is read here, before returning.
std::future<TProjectRead> StartProjectRead(const QString& ProjectFile);

// Starts decoding Path (made absolute) when it names a file, and reading its
// project file when there is one. A second call replaces the first; the
// earlier result is dropped.
void StartDecodeAhead(const QString& Path);
// The picture decoded ahead for FileName (compared as absolute paths),
// waiting for the worker when it is still busy; nothing for another file or
// when none was started. A decoding error is thrown here as it would have
// been by DecodeImageFile. Taken once; FileBytes, when given, receives the
// file's bytes as they were decoded.
std::optional<TDecodedImage> TakeDecodedAhead(const QString& FileName, QByteArray* FileBytes = nullptr);
// The project file of FileName being read ahead (an invalid future when
// none is), taken once.
std::future<TProjectRead> TakeProjectAhead(const QString& FileName);
// True while the picture for FileName is still being decoded ahead (a caller
// may prepare meanwhile what it needs once it has the picture).
bool DecodingAhead(const QString& FileName);
// Waits for and drops any picture not taken (before the application ends).
void DropDecodeAhead();

} // namespace varnoti
