#pragma once
// The program's command line: [FILE [CALLER-ID]] plus --help, --version and
// --data-dir=FOLDER. Parsed without any application object, so that help
// and version work without a display.

#include <QString>
#include <QStringList>

namespace varnoti {

struct TCommandLine {
    bool Help = false;
    bool Version = false;
    QString Error;       // unknown option
    QString DataDir;     // --data-dir
    QString FileName;    // parameter 1
    int CalledAppId = 0; // parameter 2 when numeric
};

TCommandLine ParseCommandLine(const QStringList& Args); // without the program name
QString HelpText();
QString VersionText();

} // namespace varnoti
