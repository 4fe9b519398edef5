// The pair search, one number at a time and a block at a time.
// The block search tests 64 even numbers with one shift and one AND per prime: for prime p,
// "y - p is prime" for 64 consecutive even y is a 64-bit slice of the sieve window.
#include "busqueda.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>

#include "criba.hpp"

namespace primos {

bool es_primo(uint64_t n) {
    if (n < 2) return false;
    if (n % 2 == 0) return n == 2;
    for (uint64_t d = 3; d <= n / d; d += 2)
        if (n % d == 0) return false;
    return true;
}

uint64_t primer_sumando(uint64_t y) {
    assert(y >= 8 && y % 2 == 0);
    for (uint64_t p = 3;; p += 2)
        if (es_primo(p) && es_primo(y - p)) return p;
}

// 64 bits of the window starting at bit `posicion`.
static inline uint64_t extrae64(const uint64_t* bits, std::size_t posicion) {
    const std::size_t palabra = posicion / 64;
    const unsigned desplazamiento = posicion % 64;
    // Shifting the high word in two steps keeps a shift by 64 out when desplazamiento is 0.
    return (bits[palabra] >> desplazamiento) | ((bits[palabra + 1] << 1) << (63 - desplazamiento));
}

// The hits of one group of eight primes: which even numbers each prime resolves first.
struct Grupo {
    uint64_t resueltos;  // numbers resolved by some prime of the group
    uint64_t indice[3];  // bit k of the index (0 to 7) within the group of each resolving prime
};

// One shift and one AND per prime; no branch, so a word costs one misprediction per group.
static inline Grupo prueba_grupo(const uint64_t* bits, std::size_t base, const uint32_t* primos,
                                 uint64_t& pendientes) {
    uint64_t h[8];
    for (int k = 0; k < 8; ++k) {
        // y - p for y = y0 + 2 * (base + i) sits at bit base + i + (margen - 1 - p) / 2.
        h[k] = pendientes & extrae64(bits, base + (margen - 1 - primos[k]) / 2);
        pendientes ^= h[k];
    }
    return {h[0] | h[1] | h[2] | h[3] | h[4] | h[5] | h[6] | h[7],
            {h[1] | h[3] | h[5] | h[7], h[2] | h[3] | h[6] | h[7], h[4] | h[5] | h[6] | h[7]}};
}

// Byte i of esparce[b] is bit i of b: eight bits of a plane become eight bytes.
static constexpr std::array<uint64_t, 256> esparce = [] {
    std::array<uint64_t, 256> t{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned i = 0; i < 8; ++i) t[b] |= uint64_t{(b >> i) & 1} << (8 * i);
    return t;
}();

// Groups whose prime index fits a byte: the first 256 primes.
static constexpr std::size_t grupos_con_plano = 32;

// The rare numbers that no prime of the first 256 resolves: the rest of the primes, a group
// at a time, written one number at a time; past the window, trial division.
static void busca_resto(const uint64_t* bits, uint64_t y0, std::size_t base,
                        const std::vector<uint32_t>& primos, uint64_t pendientes, uint32_t* sumandos) {
    for (std::size_t g = 8 * grupos_con_plano; g < primos.size() && pendientes != 0; g += 8) {
        const Grupo grupo = prueba_grupo(bits, base, &primos[g], pendientes);
        for (uint64_t r = grupo.resueltos; r != 0; r &= r - 1) {
            const int j = std::countr_zero(r);
            const auto k = ((grupo.indice[0] >> j) & 1) | (((grupo.indice[1] >> j) & 1) << 1) |
                           (((grupo.indice[2] >> j) & 1) << 2);
            sumandos[j] = primos[g + k];
        }
    }
    for (uint64_t r = pendientes; r != 0; r &= r - 1) {
        const auto j = static_cast<std::size_t>(std::countr_zero(r));
        sumandos[j] = static_cast<uint32_t>(primer_sumando(y0 + 2 * (base + j)));
    }
}

void busca_sumandos(const uint64_t* bits, uint64_t y0, std::size_t cuantos,
                    const std::vector<uint32_t>& primos_margen, uint32_t* sumandos) {
    assert(primos_margen.size() % 8 == 0 && primos_margen.size() >= 8 * grupos_con_plano);
    for (std::size_t base = 0; base < cuantos; base += 64) {
        const std::size_t cuantos_aqui = std::min<std::size_t>(64, cuantos - base);
        uint64_t pendientes = cuantos_aqui == 64 ? ~uint64_t{0} : (uint64_t{1} << cuantos_aqui) - 1;
        // plano[b]: bit b of the index of the prime that resolves each number, built without
        // a branch; a word costs one misprediction, when its last number is resolved.
        uint64_t plano[8] = {};
        for (std::size_t g = 0; g < grupos_con_plano && pendientes != 0; ++g) {
            const Grupo grupo = prueba_grupo(bits, base, &primos_margen[8 * g], pendientes);
            for (int b = 0; b < 3; ++b) plano[b] |= grupo.indice[b];
            for (int b = 0; b < 5; ++b) plano[3 + b] |= grupo.resueltos & (0 - uint64_t{(g >> b) & 1});
        }
        // The planes turned into one index byte per number, eight numbers at a time.
        uint8_t indice[64];
        for (int q = 0; q < 8; ++q) {
            uint64_t bytes = 0;
            for (int b = 0; b < 8; ++b) bytes |= esparce[(plano[b] >> (8 * q)) & 0xFF] << b;
            // Byte i of the value to address i, whatever the machine's byte order; GCC and
            // Clang merge the eight stores into one on a little-endian machine.
            for (int i = 0; i < 8; ++i) indice[8 * q + i] = static_cast<uint8_t>(bytes >> (8 * i));
        }
        for (std::size_t j = 0; j < cuantos_aqui; ++j) sumandos[base + j] = primos_margen[indice[j]];
        if (pendientes != 0) busca_resto(bits, y0, base, primos_margen, pendientes, sumandos + base);
    }
}

std::vector<uint32_t> primos_busqueda() {
    std::vector<uint32_t> primos = primos_impares_hasta(margen - 1);
    primos.resize(primos.size() / 8 * 8);
    return primos;
}

}  // namespace primos
