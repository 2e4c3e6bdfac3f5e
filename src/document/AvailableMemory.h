#pragma once
// Available physical memory as the system reports it (MemAvailable of
// /proc/meminfo). Tests replace the source with their own figure.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace varnoti {

using TAvailableMemoryProvider = std::function<int64_t()>;

// Bytes of available physical memory; -1 when the system does not say.
int64_t AvailableMemory();
// Replaces the source; an empty function restores /proc/meminfo.
void SetAvailableMemoryProvider(TAvailableMemoryProvider Provider);
// MemAvailable of a meminfo text, in bytes; -1 when missing or malformed.
int64_t ParseMemAvailable(const QByteArray& MemInfo);
int64_t ReadMemAvailable(const QString& FileName = QStringLiteral("/proc/meminfo"));

} // namespace varnoti
