// Result lines, "y = a + b\n" in plain decimal, formatted into memory.
// The cost of a long listing is mostly here and in moving the bytes out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "repertorio.hpp"

namespace primos {

// Decimal digits of n.
constexpr std::size_t cuenta_cifras(uint64_t n) {
    std::size_t c = 1;
    for (; n >= 10; n /= 10) ++c;
    return c;
}

// The longest line for an even y <= tope. a and b = y - a are below y, so no number of the
// line has more digits than tope, whatever the first addend: 37 bytes for tope = 2^32.
// (The longest line listed up to 2^32 has 31: 1847133842 = 1861 + 1847131981.)
constexpr std::size_t bytes_linea_hasta(uint64_t tope) { return 3 * cuenta_cifras(tope) + 7; }

// Bytes that formatea_bloque may overwrite past the end of its last line: it copies each
// line from a 32-byte template whole, and the shortest line copied so has 18 bytes
// ("10010 = 3 + 10007\n"). What it leaves there means nothing.
inline constexpr std::size_t holgura_bloque = 32 - 18;

// Formats the line for y = a + b at destino and returns its length: at most 67 bytes, three
// numbers of 20 digits and the separators.
std::size_t formatea_linea(char* destino, uint64_t y, uint64_t a, uint64_t b);

// Bytes of the room that formatea_bloque makes its line templates in, at any alignment: a
// template and its measures for each first addend (12192 bytes, and up to 31 to align
// them). Too large for a stack frame (a thread's stack, or the main one under a small
// limit), it is taken with the listing's memory.
inline constexpr std::size_t bytes_taller = 12 * 1024;

// Formats the lines for y0, y0 + 2, ..., y0 + 2 * (cuantos - 1) (8 <= y0, the last one at
// most y_maximo), each with its first addend a = primos_busqueda[indices[i]], below y, and
// the second addend y - a. destino has room for
// cuantos * bytes_linea_hasta(y0 + 2 * (cuantos - 1)) + holgura_bloque bytes. Returns the
// number of bytes of the lines. `taller` is bytes_taller bytes of room for the templates,
// whose contents mean nothing before or after.
// `repertorio` must be available on this processor; each gives the same bytes.
std::size_t formatea_bloque(char* destino, uint64_t y0, const uint16_t* indices, std::size_t cuantos, char* taller,
                            Repertorio repertorio = repertorio_elegido());

}  // namespace primos
