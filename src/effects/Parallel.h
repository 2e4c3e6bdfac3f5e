#pragma once
// Row-parallel loops for the filters. Work is cut into contiguous bands, one per
// core; every band writes only its own rows, so the result never depends on
// the number of threads.

#include <cstdint>
#include <functional>
#include <random>

namespace varnoti {

// Calls body(begin, end) over [0, count) in contiguous bands. costPerItem is a
// rough number of pixel operations per item; small jobs stay on the calling
// thread (starting threads costs more than it saves), and so does a loop
// started from inside another loop's band.
void ParallelFor(int count, int64_t costPerItem, const std::function<void(int begin, int end)>& body);

// The number of worker bands ParallelFor uses at most (>= 1).
int ParallelThreadCount();

// Uniform integer in 0..n-1 from the calling thread's own generator (0 when
// n <= 0). Each thread is seeded from the clock and its id at first use.
int FilterRandom(int n);
// The calling thread's generator behind FilterRandom: FilterRandom(n) is
// std::uniform_int_distribution<int>(0, n - 1) applied to it, so a pixel loop
// may draw the same numbers itself without a call per number.
std::mt19937& FilterGenerator();
// Reseeds the calling thread's generator (repeatable runs in tests).
void RandomizeFilterSeed(uint32_t seed);

} // namespace varnoti
