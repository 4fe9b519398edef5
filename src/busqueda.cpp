// The pair search, one number at a time and a block at a time.
// The block search tests 64 even numbers with one shift and one AND per prime: for prime p,
// "y - p is prime" for 64 consecutive even y is a 64-bit slice of the sieve window.
#include "busqueda.hpp"

#include <bit>
#include <cassert>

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

void busca_sumandos(const uint64_t* bits, std::size_t cuantos,
                    const std::vector<uint32_t>& primos_margen, uint32_t* sumandos) {
    for (std::size_t base = 0; base < cuantos; base += 64) {
        const std::size_t resto = cuantos - base;
        uint64_t pendientes = resto >= 64 ? ~uint64_t{0} : (uint64_t{1} << resto) - 1;
        for (std::size_t i = 0; i < 64 && i < resto; ++i) sumandos[base + i] = 0;
        for (uint32_t p : primos_margen) {
            // y - p for y = y0 + 2 * (base + i) sits at bit base + i + (margen - 1 - p) / 2.
            uint64_t aciertos = pendientes & extrae64(bits, base + (margen - 1 - p) / 2);
            pendientes &= ~aciertos;
            for (; aciertos != 0; aciertos &= aciertos - 1)
                sumandos[base + static_cast<std::size_t>(std::countr_zero(aciertos))] = p;
            if (pendientes == 0) break;
        }
    }
}

}  // namespace primos
