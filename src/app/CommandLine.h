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
// A project file ("picture.png.vtda", as a file manager hands it over)
// opens its picture, which brings the project along; any other name, and a
// project whose picture is missing, stays as it is.
QString PictureOfProject(const QString& FileName);
QString HelpText();
QString VersionText();

// Whether the editor window can be shown, from the environment's DISPLAY,
// WAYLAND_DISPLAY and QT_QPA_PLATFORM: a named platform that draws without a
// display (offscreen, minimal, ...) is enough; xcb needs DISPLAY, wayland
// needs WAYLAND_DISPLAY; without a named platform either display serves.
bool DisplayAvailable(const QString& Display, const QString& WaylandDisplay, const QString& Platform);
// The same from this process's environment.
bool DisplayAvailable();
// One line (with its newline) telling that the window needs a display and
// what works without one.
QString NoDisplayText();

} // namespace varnoti
