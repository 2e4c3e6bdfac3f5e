#pragma once
// Number rules shared by the whole program. Handle positions, hit tests and
// stored values depend on them, so nothing else may round or truncate on its own.

#include <cstdint>

namespace varnoti {

// Rounds to the nearest integer; a half goes to the even neighbour (2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2). NaN gives 0; values beyond the int range saturate.
int Round(double x);
int64_t Round64(double x);

// Drops the fraction (toward zero). NaN gives 0; values beyond the range saturate.
int Trunc(double x);
int64_t Trunc64(double x);

// Integer division truncating toward zero and the matching remainder (its sign
// follows the dividend). A zero divisor raises EDivByZero.
int Div(int a, int b);
int Mod(int a, int b);
int64_t Div64(int64_t a, int64_t b);
int64_t Mod64(int64_t a, int64_t b);

// Percent (0..100) to an alpha value: Round(percent * 2.55), clamped to 0..255.
int PercentToAlpha(double percent);

} // namespace varnoti
