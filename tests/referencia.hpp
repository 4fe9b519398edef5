// Independent references the engine is checked against: the pair search exactly as it was
// first written (trial division, nothing remembered), and a Miller-Rabin primality test.
#pragma once

#include <cstdint>
#include <string>

namespace referencia {

// The result line for an even y >= 8, found by the original brute-force search.
std::string primos_literal(int32_t y);

// Deterministic Miller-Rabin for every n < 2^64.
bool es_primo_mr(uint64_t n);

}  // namespace referencia
