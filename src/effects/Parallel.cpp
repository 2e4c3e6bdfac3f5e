/*
 * Runs row loops in contiguous bands across threads and keeps a random generator per thread for
 * the filters. ParallelFor gives band 0 to the calling thread and one new thread to each other
 * band. It joins them all, then rethrows the first stored exception in band order. A thread-local
 * flag, set by TBandScope inside every band and by TSerialLoops, makes any nested ParallelFor run
 * its whole range in one call on its own thread.
 */
#include "effects/Parallel.h"
#include "effects/SerialLoops.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace varnoti {

namespace {

// Below this many pixel operations a job runs on the calling thread.
constexpr int64_t kMinParallelCost = 1 << 17;

// Set on every thread working a band: a loop started from inside a band
// runs there, on its own rows, instead of starting threads of its own.
thread_local bool tInBand = false;

// Sets the flag for its lifetime and restores the earlier value, so nesting leaves an outer
// setting in place.
struct TBandScope {
    bool Was = tInBand;
    TBandScope() { tInBand = true; }
    ~TBandScope() { tInBand = Was; }
};

// Created at first use in each thread and seeded from the clock and the thread id, split into four
// 32-bit words, so every new thread starts a fresh generator.
std::mt19937& ThreadGenerator() {
    thread_local std::mt19937 gen([] {
        const auto t = static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
        const auto id = static_cast<uint64_t>(std::hash<std::thread::id>()(std::this_thread::get_id()));
        std::seed_seq seq{static_cast<uint32_t>(t), static_cast<uint32_t>(t >> 32), static_cast<uint32_t>(id),
                          static_cast<uint32_t>(id >> 32)};
        return std::mt19937(seq);
    }());
    return gen;
}

} // namespace

int ParallelThreadCount() {
    static const int n = [] {
        const unsigned hc = std::thread::hardware_concurrency();
        return static_cast<int>(std::clamp(hc, 1u, 64u));
    }();
    return n;
}

void ParallelFor(int count, int64_t costPerItem, const std::function<void(int, int)>& body) {
    if (count <= 0) return;
    // A cost below 1 counts as 1. For example, 512 rows at cost 256 make 131072, exactly
    // kMinParallelCost, so that job is split.
    const int64_t total = static_cast<int64_t>(count) * std::max<int64_t>(costPerItem, 1);
    int bands = ParallelThreadCount();
    if (total < kMinParallelCost || tInBand) bands = 1;
    bands = std::min(bands, count);
    if (bands <= 1) {
        body(0, count);
        return;
    }
    std::vector<std::thread> workers;
    std::vector<std::exception_ptr> errors(static_cast<size_t>(bands));
    workers.reserve(static_cast<size_t>(bands - 1));
    // Band edges are count * b / bands, computed in 64 bits: count 10 in 4 bands gives 0, 2, 5, 7,
    // 10.
    auto bandStart = [&](int b) { return static_cast<int>(static_cast<int64_t>(count) * b / bands); };
    for (int b = 1; b < bands; ++b) {
        workers.emplace_back([&, b] {
            TBandScope scope;
            try {
                body(bandStart(b), bandStart(b + 1));
            } catch (...) {
                errors[static_cast<size_t>(b)] = std::current_exception();
            }
        });
    }
    try {
        TBandScope scope;
        body(bandStart(0), bandStart(1));
    } catch (...) {
        errors[0] = std::current_exception();
    }
    // Every thread is joined before any rethrow, since the workers use body and errors from this
    // frame.
    for (auto& w : workers) w.join();
    for (auto& e : errors)
        if (e) std::rethrow_exception(e);
}

TSerialLoops::TSerialLoops() : FWas(tInBand) { tInBand = true; }

TSerialLoops::~TSerialLoops() { tInBand = FWas; }

std::mt19937& FilterGenerator() { return ThreadGenerator(); }

int FilterRandom(int n) {
    if (n <= 0) return 0;
    std::uniform_int_distribution<int> d(0, n - 1);
    return d(ThreadGenerator());
}

void RandomizeFilterSeed(uint32_t seed) { ThreadGenerator().seed(seed); }

} // namespace varnoti
