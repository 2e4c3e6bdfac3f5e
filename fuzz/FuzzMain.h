/*
 * Turns one entry and its seed function into the two libFuzzer hooks. Initialize may write the
 * seeds and end the process; otherwise TestOneInput hands each input to the entry and ignores its
 * result, so only crashes, sanitizer reports and escaping exceptions count.
 */
#pragma once
// The libFuzzer side of one target: VARNOTI_FUZZ_TARGET(Entry, Seeds) defines
// the fuzzer's hooks. With VARNOTI_FUZZ_SEEDS=<folder> in the environment the
// executable writes its seeds there and ends instead (scripts/fuzz.sh).
#include "FuzzEntries.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace varnoti::fuzz {

// With the variable unset or empty this returns and fuzzing goes on. Otherwise it makes the
// folder, writes each seed as "seed_<name>", counts only files written in full, reports the count
// on stderr and exits with 0 even when some writes failed.
inline void WriteSeedsIfAsked(TFuzzSeeds Seeds) {
    const char* dir = std::getenv("VARNOTI_FUZZ_SEEDS");
    if (!dir || !*dir) return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    int n = 0;
    for (const auto& [name, bytes] : Seeds()) {
        QFile f(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("seed_") + name));
        if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()) ++n;
    }
    std::fprintf(stderr, "wrote %d seeds to %s\n", n, dir);
    std::exit(0);
}

} // namespace varnoti::fuzz

// fromRawData wraps libFuzzer's buffer without copying, so the entry must not keep the bytes past
// the call. The hook returns 0 whatever the entry says, so no input is ever kept out of the
// corpus.
#define VARNOTI_FUZZ_TARGET(Entry, Seeds)                                                                \
    extern "C" int LLVMFuzzerInitialize(int*, char***) {                                                 \
        varnoti::fuzz::WriteSeedsIfAsked(&varnoti::fuzz::Seeds);                                         \
        return 0;                                                                                        \
    }                                                                                                    \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {                            \
        varnoti::fuzz::Entry(QByteArray::fromRawData(reinterpret_cast<const char*>(Data),                \
                                                     static_cast<qsizetype>(Size)));                     \
        return 0;                                                                                        \
    }
