/*
 * Turns the program's arguments into a TCommandLine and supplies the help, version and no-display
 * texts. ParseCommandLine only records what it sees: known options set flags or DataDir, and the
 * first unknown option becomes Error. Everything else is positional: the first is the file, the
 * second a caller id. DisplayAvailable reads the environment to decide whether a window can be
 * shown; NoDisplayText is the message for when it cannot.
 */
#include "app/CommandLine.h"

#include "app/Global.h"
#include "base/Version.h"

#include <QFileInfo>

namespace varnoti {

// Everything after "--" is positional, so "-- -x" gives a file named "-x"; a lone "-" is
// positional too. Example: {"--data-dir", "/d", "pic.png", "7"} gives DataDir "/d", FileName
// "pic.png" and CalledAppId 7.
TCommandLine ParseCommandLine(const QStringList& Args) {
    TCommandLine r;
    QStringList positional;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < Args.size(); ++i) {
        const QString& a = Args[i];
        if (!optionsEnded && a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && (a == QLatin1String("--help") || a == QLatin1String("-h"))) {
            r.Help = true;
        } else if (!optionsEnded && (a == QLatin1String("--version") || a == QLatin1String("-v"))) {
            r.Version = true;
        } else if (!optionsEnded && a.startsWith(QLatin1String("--data-dir="))) {
            // 11 is the length of "--data-dir=", so "--data-dir=/x" gives "/x", and "--data-dir="
            // gives an empty DataDir.
            r.DataDir = a.mid(11);
        } else if (!optionsEnded && a == QLatin1String("--data-dir")) {
            // The next argument is taken as the folder even when it starts with '-'.
            if (i + 1 < Args.size()) r.DataDir = Args[++i];
            else r.Error = QStringLiteral("--data-dir needs a folder");
        } else if (!optionsEnded && a.startsWith(u'-') && a.size() > 1) {
            // Only the first unknown option is reported; later ones are dropped.
            if (r.Error.isEmpty()) r.Error = QStringLiteral("unknown option %1").arg(a);
        } else {
            positional << a;
        }
    }
    // Positionals past the second are ignored; a second one that is not an integer leaves
    // CalledAppId untouched.
    if (!positional.isEmpty()) r.FileName = positional[0];
    if (positional.size() > 1) {
        bool ok = false;
        const int id = positional[1].toInt(&ok);
        if (ok) r.CalledAppId = id;
    }
    return r;
}

// "shot.png.vtda" gives "shot.png" when that file exists, otherwise the name unchanged. The suffix
// test ignores case, and a name that is only ".vtda" is returned as it is.
QString PictureOfProject(const QString& FileName) {
    static const QLatin1String suffix(".vtda");
    if (FileName.size() <= suffix.size() || !FileName.endsWith(suffix, Qt::CaseInsensitive)) return FileName;
    const QString picture = FileName.chopped(suffix.size());
    return QFileInfo(picture).isFile() ? picture : FileName;
}

// The one placeholder, %1, is filled with the data-dir environment variable's name.
QString HelpText() {
    return QStringLiteral(
               "Usage: varnoti [OPTION]... [FILE [CALLER-ID]]\n"
               "       varnoti --render PICTURE -o OUTPUT\n"
               "       varnoti --batch RECIPE (--in DIR | --files-from FILE|-) --out DIR [BATCH OPTION]...\n"
               "       varnoti --capture full|rect|window|active|menu [--delay S] [--pointer]\n"
               "               [-o FILE | --clipboard | --edit]\n"
               "Image editor with screen capture.\n"
               "\n"
               "Editor:\n"
               "  FILE               picture to open; when the editor already runs it opens there\n"
               "  CALLER-ID          number of the program that called the editor\n"
               "  --data-dir=FOLDER  keep settings in FOLDER (also the %1 variable)\n"
               "  -h, --help         show this help and exit\n"
               "  -v, --version      show the version and exit\n"
               "  example: varnoti ~/Pictures/holiday.jpg\n"
               "\n"
               "Render (no window): write PICTURE with the objects of its project file\n"
               "(PICTURE.vtda) as OUTPUT, in the format of OUTPUT's extension.\n"
               "  example: varnoti --render shot.png -o shot-flat.jpg\n"
               "\n"
               "Batch (no window): give every picture (jpg, jpeg, jpe, bmp, png, gif) of DIR, or\n"
               "every file named in FILE (one per line; - reads standard input), the size\n"
               "and objects of RECIPE (a picture or its .vtda project file) and\n"
               "write it to DIR under its own name. One line per file, then a summary;\n"
               "exit 0 all succeeded, 1 some failed, 2 wrong command line or unusable recipe.\n"
               "  --format png|jpg|bmp|gif   output format (jpg)\n"
               "  --quality 1-10             JPEG quality in tens (9)\n"
               "  --jobs N                   cores used: N pictures at once, each on one\n"
               "                             thread (1 = fully serial; 0 = one per core)\n"
               "  --apply LIST               size,watermark,objects,effects,frames or all (all)\n"
               "  --actions FILE             recorded effect and frame rows to replay, one per line\n"
               "  --watermark PICTURE        lay PICTURE over every result as a watermark\n"
               "  --watermark-at PLACE       tiled, top-left, top-right, bottom-left,\n"
               "                             bottom-right or centre (bottom-right)\n"
               "  --watermark-opacity 0-255  the watermark's opacity (127)\n"
               "  --null                     names in FILE end with NUL (find -print0)\n"
               "  --same-folder              allow --out to be the source folder\n"
               "  example: varnoti --batch banner.png.vtda --in photos --out web --format png --jobs 2\n"
               "  example: find photos -name '*.jpg' | varnoti --batch banner.png --files-from - --out web\n"
               "\n"
               "Capture (X11): capture the screen into FILE, onto the clipboard or into the editor.\n"
               "  example: varnoti --capture rect --delay 3 -o ~/shot.png\n")
        .arg(QString::fromLatin1(kDataDirEnv));
}

QString VersionText() {
    return QStringLiteral("%1 %2\n").arg(QString::fromLatin1(kProductName), QString::fromLatin1(kVersionString));
}

// Example: "xcb:display=:1;wayland" reduces to "xcb" and needs DISPLAY only. No platform accepts
// either variable, and a platform other than xcb or wayland, such as offscreen, needs neither.
bool DisplayAvailable(const QString& Display, const QString& WaylandDisplay, const QString& Platform) {
    // QT_QPA_PLATFORM may carry options after ':' and fallbacks after ';';
    // the first platform decides.
    const QString platform = Platform.section(u';', 0, 0).section(u':', 0, 0).trimmed().toLower();
    if (platform.isEmpty()) return !Display.isEmpty() || !WaylandDisplay.isEmpty();
    if (platform.startsWith(QLatin1String("xcb"))) return !Display.isEmpty();
    if (platform.startsWith(QLatin1String("wayland"))) return !WaylandDisplay.isEmpty();
    return true;
}

bool DisplayAvailable() {
    return DisplayAvailable(qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"),
                            qEnvironmentVariable("QT_QPA_PLATFORM"));
}

QString NoDisplayText() {
    return QStringLiteral("varnoti: the editor window needs a display (DISPLAY or WAYLAND_DISPLAY is not set); "
                          "use --render or --batch to work without one\n");
}

} // namespace varnoti
