// Available physical memory from /proc/meminfo.

#include "document/AvailableMemory.h"

#include <QFile>
#include <QList>

#include <limits>
#include <mutex>

namespace varnoti {

namespace {

// A function-local static, so the mutex exists on first use whatever the order in which other
// statics are built.
std::mutex& ProviderMutex() {
    static std::mutex m;
    return m;
}

TAvailableMemoryProvider& Provider() {
    static TAvailableMemoryProvider p;
    return p;
}

} // namespace

// Only the first line starting with "MemAvailable:" counts; its value and unit follow the
// 13-character label. Example: "MemAvailable:   8000 kB" gives 8000 * 1024 = 8192000 bytes. A
// missing line, a non-number, a negative value or a unit other than kB, MB or GB gives -1.
int64_t ParseMemAvailable(const QByteArray& MemInfo) {
    for (const QByteArray& line : MemInfo.split('\n')) {
        if (!line.startsWith("MemAvailable:")) continue;
        const QList<QByteArray> parts = line.mid(13).simplified().split(' ');
        if (parts.isEmpty()) return -1;
        bool ok = false;
        const qlonglong v = parts.at(0).toLongLong(&ok);
        if (!ok || v < 0) return -1;
        int64_t unit = 1;
        if (parts.size() > 1) {
            const QByteArray u = parts.at(1).toLower();
            if (u == "kb") unit = 1024;
            else if (u == "mb") unit = 1024 * 1024;
            else if (u == "gb") unit = int64_t{1024} * 1024 * 1024;
            else return -1;
        }
        // Saturates at the int64 maximum rather than letting the multiplication overflow.
        if (v > std::numeric_limits<int64_t>::max() / unit) return std::numeric_limits<int64_t>::max();
        return static_cast<int64_t>(v) * unit;
    }
    return -1;
}

int64_t ReadMemAvailable(const QString& FileName) {
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    // /proc files report size 0: read until the end.
    return ParseMemAvailable(f.readAll());
}

// The provider is copied under the lock and called outside it, so a slow provider never holds the
// mutex and SetAvailableMemoryProvider may run meanwhile.
int64_t AvailableMemory() {
    TAvailableMemoryProvider p;
    {
        std::lock_guard<std::mutex> lock(ProviderMutex());
        p = Provider();
    }
    return p ? p() : ReadMemAvailable();
}

void SetAvailableMemoryProvider(TAvailableMemoryProvider P) {
    std::lock_guard<std::mutex> lock(ProviderMutex());
    Provider() = std::move(P);
}

} // namespace varnoti
