// Independent references the engine is checked against: the pair search exactly as it was
// first written (trial division, nothing remembered), a listing from a plain sieve, and a
// Miller-Rabin primality test.
#pragma once

#include <cstdint>
#include <string>

namespace referencia {

// The result line for an even y >= 8, found by the original brute-force search.
std::string primos(int32_t y);

// The lines for the even numbers primero, primero + 2, ..., ultimo (primero >= 8, even),
// from a plain sieve of Eratosthenes over 0 to ultimo: each line's first addend is the
// smallest odd prime p with y - p prime. Memory: ultimo / 8 bytes, so for small ranges.
std::string listado_criba(uint64_t primero, uint64_t ultimo);

// The same lines from a sieve of only the numbers they look at, primero - 4096 to ultimo,
// crossed off by the primes up to the square root of ultimo (from a plain sieve of their
// own); a first addend past 4096, if any, by Miller-Rabin. For ranges far out (up to 2^32).
std::string listado_tramo(uint64_t primero, uint64_t ultimo);

// Deterministic Miller-Rabin for every n < 2^64.
bool es_primo_mr(uint64_t n);

}  // namespace referencia
