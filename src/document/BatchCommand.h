#pragma once
// `varnoti --batch RECIPE --in DIR|--files-from FILE|- --out DIR [--format
// png|jpg|bmp|gif] [--quality 1-10] [--jobs N] [--apply LIST] [--actions
// FILE] [--null] [--same-folder]`: applies a recipe (a project file or a
// picture) to many pictures without a window. One line per file on
// standard output and a summary; exit status 0 when every file succeeded,
// 1 when some failed, 2 for a wrong command line or an unusable recipe (then
// no file is touched).

#include <QByteArray>
#include <QList>

#include <cstdio>

namespace varnoti {

// Args are the raw program arguments (without the program name); Stdin is
// read for "--files-from -".
int RunBatchCommand(const QList<QByteArray>& Args, std::FILE* Out = stdout, std::FILE* Err = stderr,
                    std::FILE* Stdin = stdin);

} // namespace varnoti
