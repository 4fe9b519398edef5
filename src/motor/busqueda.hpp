// The pair search: for an even number y, the smallest prime p >= 3 with y - p prime too.
// Two ways to find it: one number at a time by trial division (simple, slow), and a
// whole block of consecutive even numbers at once from a sieved window (fast).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "repertorio.hpp"

namespace primos {

// Width of the window below each even number that the block search looks into. The
// largest first addend for y <= 2^32 is 1861.
inline constexpr uint32_t margen = 2048;
inline constexpr std::size_t palabras_margen = margen / 2 / 64;

// The largest even number the block search and the block formatter take.
inline constexpr uint64_t y_maximo = uint64_t{1} << 32;

// Trial division by 2 and the odd numbers up to the square root; n < 2^64.
bool es_primo(uint64_t n);

// The first addend for one even y >= 8, by trial division.
uint64_t primer_sumando(uint64_t y);

// The primes the block search tries, in ascending order: the odd primes below margen, as
// many as fill whole groups of eight (3 to 2011, 304 of them). The block search names a
// first addend by its index here.
inline constexpr std::size_t cuantos_primos_busqueda = 304;
inline constexpr std::array<uint16_t, cuantos_primos_busqueda> primos_busqueda = [] {
    std::array<uint16_t, cuantos_primos_busqueda> primos{};
    std::size_t n = 0;
    for (uint16_t p = 3; n < primos.size(); p += 2) {
        bool primo = true;
        for (uint16_t d = 3; d * d <= p; d += 2) primo = primo && p % d != 0;
        if (primo) primos[n++] = p;
    }
    return primos;
}();
static_assert(primos_busqueda.back() == 2011 && primos_busqueda.back() < margen);

// Words of window the block search reads for `cuantos` numbers: margen / 2 bits below y0,
// then one bit per number rounded up to whole words of 64 (it reads 64 numbers at a time).
constexpr std::size_t palabras_ventana(std::size_t cuantos) { return palabras_margen + (cuantos + 63) / 64; }

// Block search for y0, y0 + 2, ..., y0 + 2 * (cuantos - 1), with 8 <= y0 and the last
// number <= y_maximo. `bits` holds the primality of the odd numbers y0 - margen + 1,
// y0 - margen + 3, ... (one bit each, as criba_tramo writes them), palabras_ventana(cuantos)
// words: the most the search may read; it reads nothing past them. Writes into indices[i]
// the index in primos_busqueda of the first addend of y0 + 2i; one that none of the primes
// gives in the window is found by trial division (every first addend up to y_maximo is in
// primos_busqueda). `repertorio` must be available on this processor; each gives the same
// indices.
void busca_sumandos(const uint64_t* bits, uint64_t y0, std::size_t cuantos, uint16_t* indices,
                    Repertorio repertorio = repertorio_elegido());

}  // namespace primos
