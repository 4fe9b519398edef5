// The original brute-force pair search, kept line for line with its own names, a listing
// from a plain sieve of Eratosthenes, and a deterministic Miller-Rabin test: three ways of
// knowing primes that share no code with the program's sieve.
#include "referencia.hpp"

#include <algorithm>
#include <vector>

namespace referencia {

std::string primos(int32_t y) {
    int32_t num1 = 3, num2 = 3, j = 2, k = 2, Sa = 0, Sb = 0;
    int32_t prueba = 0, verdad = 0, rompe = 0;
    std::string linea;
    while (rompe == 0) {
        // First candidate: the next num1 with no divisor from 2 to num1 - 1.
        j = 2;
        while (j < num1) {
            if (num1 % j == 0) {
                num1 = num1 + 1;
                j = 2;
            } else {
                j = j + 1;
            }
        }
        Sa = num1;
        // Second candidates from 3 up to y - 1; only a proven prime is compared.
        while (num2 < y && verdad == 0) {
            k = 2;
            while (k < num2 && num2 % k != 0) k = k + 1;
            if (k < num2) {
                num2 = num2 + 1;
                continue;
            }
            Sb = num2;
            prueba = 1;
            if (prueba == 1 && Sa + Sb == y) {
                verdad = 1;
            } else {
                prueba = 0;
                num2 = num2 + 1;
            }
        }
        if (verdad == 1) {
            linea = std::to_string(y) + " = " + std::to_string(Sa) + " + " + std::to_string(Sb) + "\n";
            rompe = 1;
        } else {
            num2 = 3;
            num1 = num1 + 1;
        }
    }
    return linea;
}

std::string listado_criba(uint64_t primero, uint64_t ultimo) {
    std::vector<bool> primo(ultimo + 1, true);
    primo[0] = primo[1] = false;
    for (uint64_t n = 2; n * n <= ultimo; ++n)
        if (primo[n])
            for (uint64_t m = n * n; m <= ultimo; m += n) primo[m] = false;
    std::string texto;
    for (uint64_t y = primero; y <= ultimo; y += 2) {
        uint64_t p = 3;
        while (!primo[p] || !primo[y - p]) p += 2;
        texto += std::to_string(y) + " = " + std::to_string(p) + " + " + std::to_string(y - p) + "\n";
    }
    return texto;
}

std::string listado_tramo(uint64_t primero, uint64_t ultimo) {
    uint64_t raiz = 1;
    while ((raiz + 1) * (raiz + 1) <= ultimo) ++raiz;
    std::vector<bool> pequeno(raiz + 1, true);
    for (uint64_t n = 2; n * n <= raiz; ++n)
        if (pequeno[n])
            for (uint64_t m = n * n; m <= raiz; m += n) pequeno[m] = false;
    const uint64_t base = primero > 4096 ? primero - 4096 : 0;
    std::vector<bool> primo(ultimo - base + 1, true);
    for (uint64_t n = base; n < 2 && n <= ultimo; ++n) primo[n - base] = false;
    for (uint64_t d = 2; d <= raiz; ++d) {
        if (!pequeno[d]) continue;
        for (uint64_t m = std::max(d * d, (base + d - 1) / d * d); m <= ultimo; m += d) primo[m - base] = false;
    }
    const auto es_primo = [&](uint64_t n) { return n >= base ? primo[n - base] : es_primo_mr(n); };
    std::string texto;
    for (uint64_t y = primero; y <= ultimo; y += 2) {
        uint64_t p = 3;
        while (!es_primo_mr(p) || !es_primo(y - p)) p += 2;
        texto += std::to_string(y) + " = " + std::to_string(p) + " + " + std::to_string(y - p) + "\n";
    }
    return texto;
}

// a * b mod m, for a, b < m.
static uint64_t mul_mod(uint64_t a, uint64_t b, uint64_t m) {
#ifdef __SIZEOF_INT128__
    __extension__ typedef unsigned __int128 entero128;
    return static_cast<uint64_t>(static_cast<entero128>(a) * b % m);
#else
    // 32-bit targets have no 128-bit integer: below 2^32 the product fits 64 bits; above,
    // double and add, each step reduced without overflow.
    if (m <= UINT32_MAX) return a * b % m;
    uint64_t r = 0;
    for (; b != 0; b >>= 1) {
        if (b & 1) r = r >= m - a ? r - (m - a) : r + a;
        a = a >= m - a ? a - (m - a) : a + a;
    }
    return r;
#endif
}

static uint64_t pow_mod(uint64_t base, uint64_t exp, uint64_t m) {
    uint64_t r = 1;
    base %= m;
    for (; exp != 0; exp >>= 1) {
        if (exp & 1) r = mul_mod(r, base, m);
        base = mul_mod(base, base, m);
    }
    return r;
}

bool es_primo_mr(uint64_t n) {
    if (n < 2) return false;
    static constexpr uint64_t testigos[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
    for (uint64_t p : testigos) {
        if (n % p == 0) return n == p;
    }
    uint64_t d = n - 1;
    int s = 0;
    while (d % 2 == 0) {
        d /= 2;
        ++s;
    }
    for (uint64_t a : testigos) {
        uint64_t x = pow_mod(a, d, n);
        if (x == 1 || x == n - 1) continue;
        bool compuesto = true;
        for (int r = 1; r < s && compuesto; ++r) {
            x = mul_mod(x, x, n);
            if (x == n - 1) compuesto = false;
        }
        if (compuesto) return false;
    }
    return true;
}

}  // namespace referencia
