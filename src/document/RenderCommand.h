#pragma once
// `varnoti --render PICTURE -o OUTPUT`: opens PICTURE with its project file
// without a window and writes the flattened result in OUTPUT's format.

#include <QStringList>

namespace varnoti {

// Args are the program's arguments (the program name first or not). Returns
// 0 on success; otherwise writes a message to standard error and returns 2
// for a wrong command line, 1 when the picture cannot be read or written.
int RunRenderCommand(const QStringList& Args);

} // namespace varnoti
