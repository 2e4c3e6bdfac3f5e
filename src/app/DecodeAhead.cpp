#include "app/DecodeAhead.h"

#include <QFileInfo>

#include <future>
#include <mutex>

namespace varnoti {

namespace {
struct TAhead {
    QString Path;
    std::future<TDecodedImage> Result;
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
    gAhead.Result = std::async(std::launch::async, [abs] { return DecodeImageFile(abs); });
}

std::optional<TDecodedImage> TakeDecodedAhead(const QString& FileName) {
    std::future<TDecodedImage> result;
    {
        std::lock_guard<std::mutex> l(gLock);
        if (!gAhead.Result.valid() || FileName.isEmpty() || QFileInfo(FileName).absoluteFilePath() != gAhead.Path)
            return std::nullopt;
        result = std::move(gAhead.Result);
        gAhead.Path.clear();
    }
    return result.get(); // rethrows what decoding threw
}

void DropDecodeAhead() {
    std::future<TDecodedImage> result;
    {
        std::lock_guard<std::mutex> l(gLock);
        result = std::move(gAhead.Result);
        gAhead.Path.clear();
    }
    if (result.valid()) result.wait();
}

} // namespace varnoti
