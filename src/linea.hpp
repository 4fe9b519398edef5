// Result lines: "y = a + b\n" in plain decimal.
// The cost of a long listing is mostly here and in moving the bytes out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace primos {

// Room that one line may need: three numbers below 2^64 and the separators.
inline constexpr std::size_t bytes_max_linea = 3 * 20 + 7;

// Writes the line for y = a + b at destino and returns its length.
std::size_t escribe_linea(char* destino, uint64_t y, uint64_t a, uint64_t b);

// Writes the lines for y0, y0 + 2, ..., each with its first addend sumandos[i] and the
// second addend y - sumandos[i]. destino has room for cuantos * bytes_max_linea bytes.
// Returns the number of bytes written.
std::size_t escribe_bloque(char* destino, uint64_t y0, const uint32_t* sumandos,
                           std::size_t cuantos);

}  // namespace primos
