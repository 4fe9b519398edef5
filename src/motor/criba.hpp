// Segmented sieve of Eratosthenes over the odd numbers, one bit per odd number. The primes
// up to 101 come from repeating patterns; each larger base prime crosses off eight multiples
// at a time, ahead of the stream, and keeps its place, so a segment costs no division.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "toma.hpp"

namespace primos {

// The primes up to this one are laid down as patterns, in this many groups.
inline constexpr uint32_t primo_del_patron_mayor = 101;
inline constexpr std::size_t grupos_patron = 11;

// The base primes cross off this many bytes (eight odd numbers a byte) ahead of the stream
// at a time; a round hands over at most bytes_ronda of them.
inline constexpr std::size_t bytes_adelanto = 32768;
inline constexpr std::size_t bytes_ronda = 4096;

// A base prime p and the bit of the buffer where its next eight odd multiples start (its
// multiples before them are crossed off). With p % 8 and that bit % 8, the eight multiples'
// bytes and masks are fixed: 32 ways of crossing off, each unrolled. A prime's way is set
// when the stream is prepared and stays: eight multiples on, the bit % 8 is the same.
struct Tachador {
    uint32_t bit;
    uint32_t primo;
};

// The base primes of one way: tachadores[desde, hasta), of which those before `activos`
// cross off; the others, in ascending order, wait for the stream to reach their square.
struct Manera {
    uint32_t desde = 0;
    uint32_t activos = 0;
    uint32_t hasta = 0;
};

// A stream of odd numbers, sieved one segment at a time. It owns its memory, taken by
// prepara_criba: bytes_criba.
struct Criba {
    int64_t inicio = 1;  // odd number that the next segment starts with
    int64_t comienzo = 1;  // the odd number the stream was prepared to start with
    // Per pattern: its byte that the stream's next byte falls on.
    std::array<uint32_t, grupos_patron> fase{};
    // The base primes from 103 on with p * p <= the largest number sieved, by way (null when
    // there are none).
    Arreglo<Tachador> tachadores;
    std::array<Manera, 32> maneras{};
    // The stream's next bytes: byte `lectura` holds the odd numbers inicio to inicio + 14.
    // Every multiple of a base prime below byte `horizonte` is crossed off; no crossing has
    // reached byte `alcance` or past it (those bytes are all ones). bytes_adelanto + derrame
    // of them are used (a few more may be taken: see prepara_criba).
    Arreglo<uint8_t> bytes;
    uint32_t lectura = 0;
    uint32_t horizonte = 0;
    uint32_t alcance = 0;
    uint32_t derrame = 0;  // how far past the horizon the last eight multiples may reach
};

// The integer square root of n <= 2^33.
constexpr uint32_t raiz_entera(uint64_t n) {
    uint32_t r = 0;
    for (uint32_t bit = uint32_t{1} << 16; bit != 0; bit >>= 1)
        if (uint64_t{r + bit} * (r + bit) <= n) r += bit;
    return r;
}

// The base primes of a stream correct up to `maximo` <= 2^33: the primes above
// primo_del_patron_mayor whose square is at most maximo. At compile time only: its sieve
// takes 46 341 bytes, more than a small stack has.
consteval std::size_t cuenta_primos_base(uint64_t maximo) {
    const uint32_t raiz = raiz_entera(maximo);
    bool compuesto[raiz_entera(uint64_t{1} << 33) / 2 + 1]{};  // the odd number 2i + 1
    for (uint32_t p = 3; p * p <= raiz; p += 2)
        if (!compuesto[p / 2])
            for (uint32_t m = p * p; m <= raiz; m += 2 * p) compuesto[m / 2] = true;
    std::size_t cuantos = 0;
    for (uint32_t impar = primo_del_patron_mayor + 2; impar <= raiz; impar += 2) cuantos += !compuesto[impar / 2];
    return cuantos;
}
static_assert(raiz_entera(uint64_t{1} << 33) / 2 + 1 == 46341);

// The bytes of a stream's buffer, correct up to `maximo`: bytes_adelanto, and past them the
// reach of the largest base prime's last eight multiples, at most the square root and 8.
constexpr std::size_t bytes_buffer_criba(uint64_t maximo) { return bytes_adelanto + raiz_entera(maximo) + 8; }

// The bytes prepara_criba takes for a stream correct up to `maximo`: the buffer, and a
// Tachador for each base prime. Up to 2^32, 98 312 and 6 516 x 8: 150 440 bytes (147 KiB).
consteval std::size_t bytes_criba(uint64_t maximo) {
    const std::size_t primos = cuenta_primos_base(maximo);
    return bytes_buffer_criba(maximo) + (primos > 0 ? primos * sizeof(Tachador) : 0);
}
static_assert(bytes_buffer_criba(uint64_t{1} << 32) == 98312 &&
              bytes_criba(uint64_t{1} << 32) == 98312 + 6516 * sizeof(Tachador) &&
              bytes_criba(uint64_t{1} << 32) == 150440);

// Prepares in `criba` a stream that starts at the odd number `inicio` (it may be 1 or
// negative) and is correct for every number up to `maximo` (at most 2^33), with memory from
// toma_bytes. False when the system refuses it: `criba` is then left empty, holding nothing,
// and may not be sieved. Whatever it held before is given back either way.
[[nodiscard]] bool prepara_criba(Criba& criba, int64_t inicio, uint64_t maximo);

// Sieves the next 64 * `palabras` odd numbers of the stream: bit i of `bits` is set
// exactly when inicio + 2i is prime. Numbers below 3 are never prime here.
void criba_tramo(Criba& criba, uint64_t* bits, std::size_t palabras);

// Moves the stream past the next 64 * `palabras` odd numbers without sieving them: within
// bytes_adelanto bytes, by crossing off ahead as a segment would; further, by a division
// per base prime (situa_criba). palabras < 2^24.
void salta_tramo(Criba& criba, std::size_t palabras);

// Moves the stream to the odd number `inicio`, back or forth, by a division per base prime.
// `inicio` is at least criba.comienzo and differs from it by a multiple of 16: a prime that
// crossed off from the start stays crossing off, and every other one starts at its square
// with the way it was given.
void situa_criba(Criba& criba, int64_t inicio);

}  // namespace primos
