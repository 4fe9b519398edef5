// The room that any one line of formatea_linea needs, for the tests, fuzz targets and
// benchmarks that format lines one at a time into a buffer of their own.
#pragma once

#include <cstddef>

namespace primos {

// Three numbers below 2^64 (20 digits each) and the separators " = ", " + " and "\n".
inline constexpr std::size_t bytes_max_linea = 3 * 20 + 7;

}  // namespace primos
