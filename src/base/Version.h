/*
 * Name and version string of the program, kept as compile-time constants.
 */
#pragma once

namespace varnoti {
inline constexpr const char* kVersionString = "0.1.0";
inline constexpr const char* kProductName = "Varnoti";
} // namespace varnoti
