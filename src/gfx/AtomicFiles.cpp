#include "gfx/AtomicFiles.h"

#include "base/Errors.h"

#include <QFileInfo>
#include <QSaveFile>

#include <memory>

namespace varnoti {

void WriteFilesTogether(const std::vector<std::pair<QString, QByteArray>>& Files) {
    for (const auto& [name, bytes] : Files) {
        const QFileInfo target(name);
        if (target.exists() && !target.isFile())
            throw EFileError(QStringLiteral("Cannot write \"%1\": it is not a regular file").arg(name));
    }
    // Until commit, a QSaveFile that goes out of scope discards its
    // temporary file: a failure below leaves every target untouched.
    std::vector<std::unique_ptr<QSaveFile>> open;
    open.reserve(Files.size());
    for (const auto& [name, bytes] : Files) {
        auto f = std::make_unique<QSaveFile>(name);
        // Unbuffered: a short write (full disk) is seen here, not first at
        // commit, when other targets may already have been replaced.
        if (!f->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw EFileError(QStringLiteral("Cannot write \"%1\": %2").arg(name, f->errorString()));
        qint64 done = 0;
        while (done < bytes.size()) {
            const qint64 n = f->write(bytes.constData() + done, bytes.size() - done);
            if (n <= 0) {
                const QString why = f->errorString();
                f->cancelWriting();
                throw EFileError(QStringLiteral("Cannot write \"%1\": %2").arg(name, why));
            }
            done += n;
        }
        open.push_back(std::move(f));
    }
    for (size_t i = 0; i < open.size(); ++i)
        if (!open[i]->commit())
            throw EFileError(QStringLiteral("Cannot write \"%1\": %2").arg(Files[i].first, open[i]->errorString()));
}

} // namespace varnoti
