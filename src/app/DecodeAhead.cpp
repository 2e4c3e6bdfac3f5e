#include "app/DecodeAhead.h"

#include "base/Errors.h"
#include "document/ProjectFile.h"

#include <QFileInfo>

#include <chrono>
#include <mutex>
#include <system_error>

namespace varnoti {

namespace {
struct TDecodedFile {
    TDecodedImage Image;
    QByteArray Bytes; // the file as read, kept for the document
};
struct TAhead {
    QString Path;
    std::future<TDecodedFile> Result;
    std::future<TProjectRead> Project;
    std::future<void> Worker;
};
std::mutex gLock;
TAhead gAhead;

TProjectRead ReadProject(const QString& ProjectFile) { return ReadProjectFileAndParse(ProjectFile); }
} // namespace

std::future<TProjectRead> StartProjectRead(const QString& ProjectFile) {
    // Parsing touches no widget and no document (see ParseProjectData).
    try {
        return std::async(std::launch::async, [ProjectFile] { return ReadProject(ProjectFile); });
    } catch (const std::system_error&) {
        std::promise<TProjectRead> done;
        done.set_value(ReadProject(ProjectFile));
        return done.get_future();
    }
}

void StartDecodeAhead(const QString& Path) {
    DropDecodeAhead();
    const QFileInfo info(Path);
    if (Path.isEmpty() || !info.isFile()) return;
    const QString abs = info.absoluteFilePath();
    // Older project names take today's name first (opening would do it).
    MigrateOldProjectNames(abs);
    const QString project = abs + QStringLiteral(".vtda");
    const bool hasProject = QFileInfo(project).isFile();
    auto picture = std::make_shared<std::promise<TDecodedFile>>();
    auto projectRead = std::make_shared<std::promise<TProjectRead>>();
    std::lock_guard<std::mutex> l(gLock);
    gAhead.Path = abs;
    gAhead.Result = picture->get_future();
    if (hasProject) gAhead.Project = projectRead->get_future();
    // One worker: the picture first, as it is shown first, then the project
    // (the window is built on the other core meanwhile). QImage decoding is
    // reentrant and parsing touches no widget; the worker touches nothing else.
    auto work = [abs, project, hasProject, picture, projectRead] {
        try {
            TDecodedFile r;
            r.Image = DecodeImageFile(abs, r.Bytes);
            picture->set_value(std::move(r));
        } catch (...) {
            picture->set_exception(std::current_exception());
        }
        if (hasProject) projectRead->set_value(ReadProject(project));
    };
    try {
        gAhead.Worker = std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        work(); // no thread to be had: read here
    }
}

std::optional<TDecodedImage> TakeDecodedAhead(const QString& FileName, QByteArray* FileBytes) {
    std::future<TDecodedFile> result;
    {
        std::lock_guard<std::mutex> l(gLock);
        if (!gAhead.Result.valid() || FileName.isEmpty() || QFileInfo(FileName).absoluteFilePath() != gAhead.Path)
            return std::nullopt;
        result = std::move(gAhead.Result);
        if (!gAhead.Project.valid()) gAhead.Path.clear();
    }
    TDecodedFile r = result.get(); // rethrows what decoding threw
    if (FileBytes) *FileBytes = std::move(r.Bytes);
    return std::move(r.Image);
}

std::future<TProjectRead> TakeProjectAhead(const QString& FileName) {
    std::lock_guard<std::mutex> l(gLock);
    if (!gAhead.Project.valid() || FileName.isEmpty() || QFileInfo(FileName).absoluteFilePath() != gAhead.Path)
        return {};
    std::future<TProjectRead> project = std::move(gAhead.Project);
    if (!gAhead.Result.valid()) gAhead.Path.clear();
    return project;
}

bool DecodingAhead(const QString& FileName) {
    std::lock_guard<std::mutex> l(gLock);
    return gAhead.Result.valid() && !FileName.isEmpty() && QFileInfo(FileName).absoluteFilePath() == gAhead.Path &&
           gAhead.Result.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

void DropDecodeAhead() {
    std::future<void> worker;
    {
        std::lock_guard<std::mutex> l(gLock);
        gAhead.Result = {};
        gAhead.Project = {};
        worker = std::move(gAhead.Worker);
        gAhead.Path.clear();
    }
    if (worker.valid()) worker.wait();
}

} // namespace varnoti
