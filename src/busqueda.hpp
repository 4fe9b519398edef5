// The pair search: for an even number y, the smallest prime p >= 3 with y - p prime too.
// Two ways to find it: one number at a time by trial division (simple, slow), and a
// whole block of consecutive even numbers at once from a sieved window (fast).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace primos {

// Width of the window below each even number that the block search looks into. The
// largest first addend for y <= 2^32 is 1861.
inline constexpr uint32_t margen = 2048;
inline constexpr std::size_t palabras_margen = margen / 2 / 64;

// Trial division by 2 and the odd numbers up to the square root; n < 2^64.
bool es_primo(uint64_t n);

// The first addend for one even y >= 8, by trial division.
uint64_t primer_sumando(uint64_t y);

// The primes the block search tries, in ascending order: the odd primes below margen, as
// many as fill whole groups of eight (3 to 2011).
std::vector<uint32_t> primos_busqueda();

// Words of window the block search reads for `cuantos` numbers: margen / 2 bits below y0,
// then one bit per number rounded up to whole words of 64 (it reads 64 numbers at a time).
constexpr std::size_t palabras_ventana(std::size_t cuantos) { return palabras_margen + (cuantos + 63) / 64; }

// Block search for y0, y0 + 2, ..., y0 + 2 * (cuantos - 1). `bits` holds the primality of
// the odd numbers y0 - margen + 1, y0 - margen + 3, ... (one bit each, as criba_tramo
// writes them), palabras_ventana(cuantos) words: the most the search may read; it reads
// nothing past them. `primos` comes from primos_busqueda(). Writes the first addend of y0 + 2i into
// sumandos[i]; one that none of `primos` gives is found by trial division.
void busca_sumandos(const uint64_t* bits, uint64_t y0, std::size_t cuantos,
                    const std::vector<uint32_t>& primos, uint32_t* sumandos);

}  // namespace primos
