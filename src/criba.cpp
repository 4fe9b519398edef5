// Segmented sieve of Eratosthenes over the odd numbers, one bit per odd number.
// Crossing off dominates: about n/2 * sum(1/p) bit clears for a range of n numbers. The
// primes 3 to 13, which would make nearly half of those clears, are laid down as a
// pattern instead, 64 bits at a time.
#include "criba.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

namespace primos {

std::vector<uint32_t> primos_impares_hasta(uint32_t limite) {
    std::vector<uint32_t> resultado;
    if (limite < 3) return resultado;
    std::vector<bool> compuesto(limite + 1, false);
    for (uint64_t n = 3; n <= limite; n += 2) {
        if (compuesto[n]) continue;
        resultado.push_back(static_cast<uint32_t>(n));
        for (uint64_t m = n * n; m <= limite; m += 2 * n) compuesto[m] = true;
    }
    return resultado;
}

// The odd numbers prime to 3, 5, 7, 11 and 13 repeat every periodo odd numbers. Bit k of the
// pattern is set when 2k + 1 is prime to all five; it runs on for two words past one period
// so that any 64-bit slice that starts inside the period can be read straight.
static constexpr uint32_t periodo = 3 * 5 * 7 * 11 * 13;
// Up to 13 the pattern is 1.9 KB and stays in L1 beside the window; with it, sieving a
// block near 10^8 went from 1.55 to 0.90 ns a line (bench/micro, criba_un_bloque).
static constexpr uint32_t primo_del_patron_mayor = 13;
static constexpr std::size_t palabras_patron = periodo / 64 + 3;

static constexpr std::array<uint64_t, palabras_patron> patron = [] {
    std::array<uint64_t, palabras_patron> t{};
    for (uint32_t k = 0; k < 64 * palabras_patron; ++k) {
        const uint32_t n = 2 * k + 1;
        if (n % 3 != 0 && n % 5 != 0 && n % 7 != 0 && n % 11 != 0 && n % 13 != 0)
            t[k / 64] |= uint64_t{1} << (k % 64);
    }
    return t;
}();

static uint32_t fase_de(int64_t impar) {
    const int64_t k = (impar - 1) / 2;  // exact: impar - 1 is even
    return static_cast<uint32_t>(((k % periodo) + periodo) % periodo);
}

static uint32_t raiz_entera(uint64_t n) {
    auto r = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
    while (r * r > n) --r;
    while ((r + 1) * (r + 1) <= n) ++r;
    return static_cast<uint32_t>(r);
}

Criba prepara_criba(int64_t inicio, uint64_t maximo) {
    assert(inicio % 2 != 0);
    Criba criba;
    criba.inicio = inicio;
    criba.fase = fase_de(inicio);
    criba.primos = primos_impares_hasta(raiz_entera(maximo));
    std::erase_if(criba.primos, [](uint32_t p) { return p <= primo_del_patron_mayor; });
    criba.multiplo.reserve(criba.primos.size());
    for (uint32_t p : criba.primos) {
        const int64_t primo = p;
        // First odd multiple of p that is >= inicio, and never below p * p.
        int64_t m = primo * primo;
        if (inicio > m) {
            m = (inicio + primo - 1) / primo * primo;
            if (m % 2 == 0) m += primo;
        }
        criba.multiplo.push_back(m);
    }
    return criba;
}

void criba_tramo(Criba& criba, uint64_t* bits, std::size_t palabras) {
    const int64_t inicio = criba.inicio;
    const uint64_t cuantos = 64 * static_cast<uint64_t>(palabras);
    const int64_t fin = inicio + 2 * static_cast<int64_t>(cuantos);  // first odd number after
    uint32_t fase = criba.fase;
    for (std::size_t w = 0; w < palabras; ++w) {
        const unsigned desplazamiento = fase % 64;
        const uint64_t* p = &patron[fase / 64];
        bits[w] = (p[0] >> desplazamiento) | ((p[1] << 1) << (63 - desplazamiento));
        fase += 64;
        if (fase >= periodo) fase -= periodo;
    }
    criba.fase = fase;
    // The pattern's own primes are prime; 1 and everything below it are not.
    for (int64_t n = inicio; n <= primo_del_patron_mayor && n < fin; n += 2) {
        const auto i = static_cast<uint64_t>((n - inicio) / 2);
        const bool primo = n == 3 || n == 5 || n == 7 || n == 11 || n == 13;
        if (primo) {
            bits[i / 64] |= uint64_t{1} << (i % 64);
        } else {
            bits[i / 64] &= ~(uint64_t{1} << (i % 64));
        }
    }
    for (std::size_t k = 0; k < criba.primos.size(); ++k) {
        int64_t m = criba.multiplo[k];
        if (m >= fin) continue;
        const uint64_t paso = criba.primos[k];  // consecutive odd multiples are p indices apart
        uint64_t i = static_cast<uint64_t>(m - inicio) / 2;
        for (; i < cuantos; i += paso) bits[i / 64] &= ~(uint64_t{1} << (i % 64));
        criba.multiplo[k] = inicio + 2 * static_cast<int64_t>(i);
    }
    criba.inicio = fin;
}

void salta_tramo(Criba& criba, std::size_t palabras) {
    const int64_t fin = criba.inicio + 2 * 64 * static_cast<int64_t>(palabras);
    for (std::size_t k = 0; k < criba.primos.size(); ++k) {
        const int64_t m = criba.multiplo[k];
        if (m >= fin) continue;
        // The first odd multiple at or past fin; the distance fits 32 bits.
        const uint32_t doble = 2 * criba.primos[k];
        const auto distancia = static_cast<uint32_t>(fin - m);
        criba.multiplo[k] = m + static_cast<int64_t>((distancia + doble - 1) / doble * doble);
    }
    criba.fase = static_cast<uint32_t>((criba.fase + 64 * static_cast<uint64_t>(palabras)) % periodo);
    criba.inicio = fin;
}

}  // namespace primos
