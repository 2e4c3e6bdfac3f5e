#pragma once
// Writing several files as one step, as far as a file system allows: every
// file is first written completely to a temporary file beside its target,
// and only when all of them are written are they renamed over their targets,
// in the given order. A failure while writing (a full disk, a size limit, no
// permission) leaves every target as it was and removes the temporary files.
// A process killed at any moment leaves each target either as it was or
// completely replaced.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace varnoti {

// (file name, bytes) per file. Raises EFileError with the file's name and
// the system's reason on failure. A target that exists and is not a regular
// file is refused before anything is written.
void WriteFilesTogether(const std::vector<std::pair<QString, QByteArray>>& Files);

} // namespace varnoti
