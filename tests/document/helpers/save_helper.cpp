// Child process of the save-crash test: saves the states 1..N of a picture
// with its project file and a table file into a folder, printing
// "saved <k> <steps>" after each complete save (steps = file-system steps
// so far) and "error <k> <message>" when a save is refused.
//
//   varnoti_save_helper <folder> <N>
//
// Every write(), rename() and link into the folder is a numbered step.
// VARNOTI_KILL_AT_STEP=s kills the process with SIGKILL at step s (a write
// there first writes half of its bytes); VARNOTI_ENOSPC_FROM_STEP=s makes
// every write from step s on fail with ENOSPC, as on a full disk.
// VARNOTI_SNAPSHOTS=1 copies the files into <folder>/snap<k>/ after save k
// and prints "step <s> write|rename <file name>" for every step.
#include "SaveStates.h"

#include "base/Errors.h"
#include "document/ImageView.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

std::string gFolder; // absolute, with a closing '/'
std::atomic<long> gSteps{0};
long gKillAt = -1;
long gNoSpaceFrom = -1;
bool gTrace = false;

bool InFolder(const char* Path) {
    if (gFolder.empty() || !Path) return false;
    std::string p = Path;
    if (!p.empty() && p[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return false;
        p = std::string(cwd) + "/" + p;
    }
    return p.compare(0, gFolder.size(), gFolder) == 0;
}

// The path of Fd when it is a file in the folder (Path holds 4096 bytes).
bool FdInFolder(int Fd, char* Path) {
    if (gFolder.empty() || Fd < 0) return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", Fd);
    const ssize_t n = readlink(link, Path, 4095);
    if (n <= 0) return false;
    Path[n] = '\0';
    return InFolder(Path);
}

// One more step; true when the disk is "full" from here on.
bool Step(bool IsWrite, int Fd, const void* Buf, size_t Count, const char* Path = nullptr) {
    const long s = ++gSteps;
    if (gTrace) {
        const char* name = Path ? std::strrchr(Path, '/') : nullptr;
        std::printf("step %ld %s %s\n", s, IsWrite ? "write" : "rename", name ? name + 1 : (Path ? Path : "-"));
    }
    if (s == gKillAt) {
        if (IsWrite && Count > 1) {
            using TWrite = ssize_t (*)(int, const void*, size_t);
            static const auto real = reinterpret_cast<TWrite>(dlsym(RTLD_NEXT, "write"));
            (void)real(Fd, Buf, Count / 2);
        }
        raise(SIGKILL);
    }
    return IsWrite && gNoSpaceFrom > 0 && s >= gNoSpaceFrom;
}

} // namespace

// The file-system calls Qt makes for QSaveFile, wrapped. The executable's
// definitions come before the C library's for every library of the process.
extern "C" ssize_t write(int Fd, const void* Buf, size_t Count) {
    using TWrite = ssize_t (*)(int, const void*, size_t);
    static const auto real = reinterpret_cast<TWrite>(dlsym(RTLD_NEXT, "write"));
    char path[4096];
    if (FdInFolder(Fd, path) && Step(true, Fd, Buf, Count, path)) {
        errno = ENOSPC;
        return -1;
    }
    return real(Fd, Buf, Count);
}

extern "C" int rename(const char* From, const char* To) {
    using TRename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<TRename>(dlsym(RTLD_NEXT, "rename"));
    if (InFolder(To)) Step(false, -1, nullptr, 0, To);
    return real(From, To);
}

extern "C" int renameat(int FromDir, const char* From, int ToDir, const char* To) {
    using TRenameAt = int (*)(int, const char*, int, const char*);
    static const auto real = reinterpret_cast<TRenameAt>(dlsym(RTLD_NEXT, "renameat"));
    if (InFolder(To)) Step(false, -1, nullptr, 0, To);
    return real(FromDir, From, ToDir, To);
}

extern "C" int renameat2(int FromDir, const char* From, int ToDir, const char* To, unsigned int Flags) {
    using TRenameAt2 = int (*)(int, const char*, int, const char*, unsigned int);
    static const auto real = reinterpret_cast<TRenameAt2>(dlsym(RTLD_NEXT, "renameat2"));
    if (InFolder(To)) Step(false, -1, nullptr, 0, To);
    return real(FromDir, From, ToDir, To, Flags);
}

extern "C" int linkat(int FromDir, const char* From, int ToDir, const char* To, int Flags) {
    using TLinkAt = int (*)(int, const char*, int, const char*, int);
    static const auto real = reinterpret_cast<TLinkAt>(dlsym(RTLD_NEXT, "linkat"));
    if (InFolder(To)) Step(false, -1, nullptr, 0, To);
    return real(FromDir, From, ToDir, To, Flags);
}

namespace {

long EnvLong(const char* Name) {
    const char* v = std::getenv(Name);
    return v && *v ? std::strtol(v, nullptr, 10) : -1;
}

void Snapshot(const QString& Folder, int K) {
    const QString snap = QStringLiteral("%1/snap%2").arg(Folder).arg(K);
    QDir().mkpath(snap);
    using namespace varnoti::test;
    for (const QString& name : {SavedPictureName(), SavedProjectName(), SavedTableName()}) {
        QFile::remove(snap + "/" + name);
        QFile::copy(Folder + "/" + name, snap + "/" + name);
    }
}

} // namespace

int main(int argc, char** argv) {
    using namespace varnoti;
    using namespace varnoti::test;
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <saves>\n", argv[0]);
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int saves = std::atoi(argv[2]);
    const bool snapshots = EnvLong("VARNOTI_SNAPSHOTS") == 1;
    gTrace = snapshots;

    TNullImageView view(QSize(kSaveStateWidth, kSaveStateHeight));
    TImageDrawSource source;
    source.W = kSaveStateWidth;
    source.H = kSaveStateHeight;
    TImageDraw doc(&view, source);
    doc.InitBitmap();
    doc.Draw();
    TDataTable table;

    // The hooks count from here: nothing before touches the folder.
    gKillAt = EnvLong("VARNOTI_KILL_AT_STEP");
    gNoSpaceFrom = EnvLong("VARNOTI_ENOSPC_FROM_STEP");
    gFolder = folder.toStdString() + "/";
    for (int k = 1; k <= saves; ++k) {
        AddStateRectangle(doc, k);
        SetStateTable(table, k);
        try {
            doc.SaveAs(folder + "/" + SavedPictureName());
            table.SaveAs(folder + "/" + SavedTableName());
        } catch (const EVarnotiError& e) {
            std::printf("error %d %s\n", k, e.Message().toLocal8Bit().constData());
            std::fflush(stdout);
            return 0;
        }
        const long steps = gSteps.load();
        if (snapshots) {
            gFolder.clear(); // copies are not steps
            Snapshot(folder, k);
            gFolder = folder.toStdString() + "/";
        }
        std::printf("saved %d %ld\n", k, steps);
        std::fflush(stdout);
    }
    return 0;
}
