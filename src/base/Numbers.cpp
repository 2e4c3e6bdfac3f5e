#include "base/Numbers.h"
#include "base/Errors.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace varnoti {

namespace {

template <typename T> T Saturate(double x) {
    if (std::isnan(x)) return 0;
    // Compare in double: the limits of int64 are not exactly representable, so
    // test against the first value past the range.
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double hiExclusive = -lo; // 2^(bits-1)
    if (x <= lo) return std::numeric_limits<T>::min();
    if (x >= hiExclusive) return std::numeric_limits<T>::max();
    return static_cast<T>(x);
}

double NearestEven(double x) {
    // std::nearbyint honours the current rounding mode; the program never
    // changes it from round-to-nearest-even, but be explicit about the intent.
    const double r = std::nearbyint(x);
    if (std::fegetround() == FE_TONEAREST) return r;
    const double f = std::floor(x);
    const double diff = x - f;
    if (diff < 0.5) return f;
    if (diff > 0.5) return f + 1.0;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

} // namespace

int Round(double x) { return Saturate<int>(NearestEven(x)); }
int64_t Round64(double x) { return Saturate<int64_t>(NearestEven(x)); }
int Trunc(double x) { return Saturate<int>(std::trunc(x)); }
int64_t Trunc64(double x) { return Saturate<int64_t>(std::trunc(x)); }

int Div(int a, int b) {
    if (b == 0) throw EDivByZero();
    if (a == std::numeric_limits<int>::min() && b == -1) return a; // wraps as the hardware would
    return a / b;
}

int Mod(int a, int b) {
    if (b == 0) throw EDivByZero();
    if (b == -1) return 0;
    return a % b;
}

int64_t Div64(int64_t a, int64_t b) {
    if (b == 0) throw EDivByZero();
    if (a == std::numeric_limits<int64_t>::min() && b == -1) return a;
    return a / b;
}

int64_t Mod64(int64_t a, int64_t b) {
    if (b == 0) throw EDivByZero();
    if (b == -1) return 0;
    return a % b;
}

int PercentToAlpha(double percent) {
    const int a = Round(percent * 2.55);
    return a < 0 ? 0 : (a > 255 ? 255 : a);
}

} // namespace varnoti
