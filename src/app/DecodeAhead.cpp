#include "app/DecodeAhead.h"

#include <QFileInfo>

#include <chrono>
#include <future>
#include <mutex>

namespace varnoti {

namespace {
struct TDecodedFile {
    TDecodedImage Image;
    QByteArray Bytes; // the file as read, kept for the document
};
struct TAhead {
    QString Path;
    std::future<TDecodedFile> Result;
};
std::mutex gLock;
TAhead gAhead;
} // namespace

void StartDecodeAhead(const QString& Path) {
    DropDecodeAhead();
    const QFileInfo info(Path);
    if (Path.isEmpty() || !info.isFile()) return;
    const QString abs = info.absoluteFilePath();
    std::lock_guard<std::mutex> l(gLock);
    gAhead.Path = abs;
    // QImage decoding is reentrant; the worker touches nothing else.
    gAhead.Result = std::async(std::launch::async, [abs] {
        TDecodedFile r;
        r.Image = DecodeImageFile(abs, r.Bytes);
        return r;
    });
}

std::optional<TDecodedImage> TakeDecodedAhead(const QString& FileName, QByteArray* FileBytes) {
    std::future<TDecodedFile> result;
    {
        std::lock_guard<std::mutex> l(gLock);
        if (!gAhead.Result.valid() || FileName.isEmpty() || QFileInfo(FileName).absoluteFilePath() != gAhead.Path)
            return std::nullopt;
        result = std::move(gAhead.Result);
        gAhead.Path.clear();
    }
    TDecodedFile r = result.get(); // rethrows what decoding threw
    if (FileBytes) *FileBytes = std::move(r.Bytes);
    return std::move(r.Image);
}

bool DecodingAhead(const QString& FileName) {
    std::lock_guard<std::mutex> l(gLock);
    return gAhead.Result.valid() && !FileName.isEmpty() && QFileInfo(FileName).absoluteFilePath() == gAhead.Path &&
           gAhead.Result.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

void DropDecodeAhead() {
    std::future<TDecodedFile> result;
    {
        std::lock_guard<std::mutex> l(gLock);
        result = std::move(gAhead.Result);
        gAhead.Path.clear();
    }
    if (result.valid()) result.wait();
}

} // namespace varnoti
