#pragma once
// Round for pixel loops: the same result as Round (halves to the even
// neighbour) without a library call, for finite values whose result fits an
// int. Adding 1.5 * 2^52 leaves no bits below the point, so the sum is rounded
// to an integer by the processor's default mode (to nearest, ties to even);
// taking it away again is exact. Never use it where x may be NaN, infinite or
// beyond the int range: Round saturates those, this does not.

namespace varnoti {

inline int RoundFast(double x) {
    constexpr double kShift = 6755399441055744.0; // 1.5 * 2^52
    return static_cast<int>((x + kShift) - kShift);
}

} // namespace varnoti
