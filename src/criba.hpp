// Segmented sieve of Eratosthenes over the odd numbers, one bit per odd number.
// The cost is crossing off multiples of the base primes; each prime keeps its next
// multiple between segments, so a segment costs no division. The multiples of 3 to 13
// come from a repeating pattern instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace primos {

// All primes p with 3 <= p <= limite, in ascending order (a plain sieve; limite is small).
std::vector<uint32_t> primos_impares_hasta(uint32_t limite);

// A stream of odd numbers, sieved one segment at a time.
struct Criba {
    int64_t inicio = 1;               // odd number that the next segment starts with
    uint32_t fase = 0;                // bit of the 3-to-13 pattern that inicio falls on
    std::vector<uint32_t> primos;     // base primes from 17 on, p * p <= largest number sieved
    std::vector<int64_t> multiplo;    // per base prime: its next odd multiple still to cross off
};

// Prepares a stream that starts at the odd number `inicio` (it may be 1 or negative) and
// is correct for every number up to `maximo`.
Criba prepara_criba(int64_t inicio, uint64_t maximo);

// Sieves the next 64 * `palabras` odd numbers of the stream: bit i of `bits` is set
// exactly when inicio + 2i is prime. Numbers below 3 are never prime here.
void criba_tramo(Criba& criba, uint64_t* bits, std::size_t palabras);

// Moves the stream past the next 64 * `palabras` odd numbers without sieving them
// (a division per base prime instead of crossing off). palabras < 2^24.
void salta_tramo(Criba& criba, std::size_t palabras);

}  // namespace primos
