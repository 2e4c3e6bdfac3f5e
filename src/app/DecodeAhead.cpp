#include "app/DecodeAhead.h"

#include "base/Errors.h"
#include "document/ProjectFile.h"
#include "gfx/JpegDecoder.h"

#include <QDebug>
#include <QFileInfo>

#include <atomic>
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
    std::future<TPreviewAhead> Preview; // an empty bitmap: none
    std::future<TDecodedFile> Result;
    std::future<TProjectRead> Project;
    std::future<void> Worker;
};
std::mutex gLock;
TAhead gAhead;
std::function<void(TAheadStep)> gGate; // under gLock
std::atomic<long long> gPatienceMs{15000};

// Whatever goes wrong is the result's reason: the opening shows it as for a
// damaged file instead of losing the picture.
TProjectRead ReadProject(const QString& ProjectFile) {
    try {
        return ReadProjectFileAndParse(ProjectFile);
    } catch (const EVarnotiError& e) {
        return TProjectRead{nullptr, e.Message()};
    } catch (const std::exception& e) {
        return TProjectRead{nullptr, QString::fromLocal8Bit(e.what())};
    }
}

// Waits until F is ready, at most the patience; WhileWaiting runs between
// short waits.
template <class T> bool AwaitReady(const std::future<T>& F, const std::function<void()>& WhileWaiting) {
    using namespace std::chrono;
    const auto end = steady_clock::now() + DecodeAheadPatience();
    if (!WhileWaiting) return F.wait_until(end) == std::future_status::ready;
    while (F.wait_for(milliseconds(2)) != std::future_status::ready) {
        if (steady_clock::now() >= end) return false;
        WhileWaiting();
    }
    return true;
}
} // namespace

std::chrono::milliseconds DecodeAheadPatience() { return std::chrono::milliseconds(gPatienceMs.load()); }

void SetDecodeAheadPatience(std::chrono::milliseconds Patience) { gPatienceMs.store(Patience.count()); }

void SetDecodeAheadGate(std::function<void(TAheadStep)> Gate) {
    std::lock_guard<std::mutex> l(gLock);
    gGate = std::move(Gate);
}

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

void StartDecodeAhead(const QString& Path, QSize Room) {
    DropDecodeAhead();
    const QFileInfo info(Path);
    if (Path.isEmpty() || !info.isFile()) return;
    const QString abs = info.absoluteFilePath();
    // Older project names take today's name first (opening would do it).
    MigrateOldProjectNames(abs);
    const QString project = abs + QStringLiteral(".vtda");
    const bool hasProject = QFileInfo(project).isFile();
    auto preview = std::make_shared<std::promise<TPreviewAhead>>();
    auto picture = std::make_shared<std::promise<TDecodedFile>>();
    auto projectRead = std::make_shared<std::promise<TProjectRead>>();
    std::lock_guard<std::mutex> l(gLock);
    gAhead.Path = abs;
    gAhead.Preview = preview->get_future();
    gAhead.Result = picture->get_future();
    if (hasProject) gAhead.Project = projectRead->get_future();
    // One worker: the picture first, as it is shown first, then the project
    // (the window is built on the other core meanwhile). QImage decoding is
    // reentrant and parsing touches no widget; the worker touches nothing else.
    // Each promise is kept whatever is thrown: a broken one would leave the
    // opening waiting (the worker's state, holding the promise, lives until
    // DropDecodeAhead).
    auto work = [abs, project, hasProject, Room, preview, picture, projectRead, gate = gGate] {
        TDecodedFile r;
        bool previewSet = false;
        try {
            // The file is read once: a first look from its bytes costs a
            // fraction of the whole decoding (the decoder skips most of its
            // work at a reduced size), then the whole picture.
            if (gate) gate(TAheadStep::Preview);
            r.Bytes = ReadImageFileBytes(abs);
            TPreviewAhead look;
            if (!Room.isEmpty() && (!IsJpegData(r.Bytes) || !DecodeJpegPreview(r.Bytes, Room, look.Bitmap, look.Size)))
                look = TPreviewAhead{};
            preview->set_value(std::move(look));
            previewSet = true;
            if (gate) gate(TAheadStep::Picture);
            r.Image = DecodeImageFileBytes(abs, r.Bytes);
            picture->set_value(std::move(r));
        } catch (...) {
            // Reading failed (or a test's gate threw): no first look, and
            // the picture's promise carries the reason.
            if (!previewSet) preview->set_value(TPreviewAhead{});
            picture->set_exception(std::current_exception());
        }
        if (!hasProject) return;
        try {
            if (gate) gate(TAheadStep::Project);
            projectRead->set_value(ReadProject(project));
        } catch (...) {
            projectRead->set_exception(std::current_exception());
        }
    };
    try {
        gAhead.Worker = std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        work(); // no thread to be had: read here
    }
}

std::optional<TDecodedImage> TakeDecodedAhead(const QString& FileName, QByteArray* FileBytes,
                                              const std::function<void()>& WhileWaiting) {
    std::future<TDecodedFile> result;
    {
        std::lock_guard<std::mutex> l(gLock);
        if (!gAhead.Result.valid() || FileName.isEmpty() || QFileInfo(FileName).absoluteFilePath() != gAhead.Path)
            return std::nullopt;
        result = std::move(gAhead.Result);
        if (!gAhead.Project.valid()) gAhead.Path.clear();
    }
    if (!AwaitReady(result, WhileWaiting)) {
        qWarning("The picture decoded ahead did not come within %lld ms; it is read again.",
                 static_cast<long long>(DecodeAheadPatience().count()));
        return std::nullopt;
    }
    TDecodedFile r = result.get(); // rethrows what decoding threw
    if (FileBytes) *FileBytes = std::move(r.Bytes);
    return std::move(r.Image);
}

std::optional<TPreviewAhead> TakePreviewAhead(const QString& FileName, const std::function<void()>& WhileWaiting) {
    std::future<TPreviewAhead> preview;
    {
        std::lock_guard<std::mutex> l(gLock);
        if (!gAhead.Preview.valid() || FileName.isEmpty() || QFileInfo(FileName).absoluteFilePath() != gAhead.Path)
            return std::nullopt;
        preview = std::move(gAhead.Preview);
    }
    if (!AwaitReady(preview, WhileWaiting)) return std::nullopt;
    TPreviewAhead p = preview.get(); // its promise is never broken or failed
    if (p.Bitmap.Empty() || p.Size.isEmpty()) return std::nullopt;
    return p;
}

std::optional<TProjectRead> WaitForProject(std::future<TProjectRead>& Project,
                                           const std::function<void()>& WhileWaiting) {
    if (!Project.valid()) return std::nullopt;
    if (!AwaitReady(Project, WhileWaiting)) {
        qWarning("The project read ahead did not come within %lld ms; it is read again.",
                 static_cast<long long>(DecodeAheadPatience().count()));
        return std::nullopt;
    }
    try {
        return Project.get();
    } catch (const EVarnotiError& e) {
        return TProjectRead{nullptr, e.Message()};
    } catch (const std::exception& e) {
        return TProjectRead{nullptr, QString::fromLocal8Bit(e.what())};
    }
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
        gAhead.Preview = {};
        gAhead.Result = {};
        gAhead.Project = {};
        worker = std::move(gAhead.Worker);
        gAhead.Path.clear();
    }
    if (!worker.valid() || worker.wait_for(DecodeAheadPatience()) == std::future_status::ready) return;
    // Its future would wait in its destructor: kept, never destroyed.
    qWarning("The worker reading ahead is still busy; it is left to end on its own.");
    new std::future<void>(std::move(worker));
}

} // namespace varnoti
