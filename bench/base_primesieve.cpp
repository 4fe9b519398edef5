// The honest competitor: the same listing as primos, written as a careful programmer would
// in an afternoon with libprimesieve for the primes and std::to_chars for the digits.
// It shares no code with primos; its output is compared byte for byte before timing.
#include <primesieve.hpp>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <vector>

int main() {
    std::fputs("Numero de resultados: ", stdout);
    std::fflush(stdout);
    int cuenta = 0;
    std::cin >> cuenta;
    std::vector<char> texto;
    texto.reserve(1 << 20);
    auto linea = [&](uint64_t y, uint64_t a, uint64_t b) {
        char l[80];
        char* p = std::to_chars(l, l + 20, y).ptr;
        *p++ = ' ', *p++ = '=', *p++ = ' ';
        p = std::to_chars(p, p + 20, a).ptr;
        *p++ = ' ', *p++ = '+', *p++ = ' ';
        p = std::to_chars(p, p + 20, b).ptr;
        *p++ = '\n';
        texto.insert(texto.end(), l, p);
        if (texto.size() >= (1 << 20) - 80) {
            std::fwrite(texto.data(), 1, texto.size(), stdout);
            texto.clear();
        }
    };
    if (cuenta > 0) linea(4, 2, 2);
    if (cuenta > 1) linea(6, 3, 3);
    const uint64_t ultimo = 2 * static_cast<uint64_t>(cuenta > 0 ? cuenta : 0) + 2;
    std::vector<uint64_t> pequenos;
    primesieve::generate_primes(3, 4095, &pequenos);
    constexpr uint64_t tramo = 1 << 20;  // even numbers per chunk
    std::vector<uint64_t> primos;
    std::vector<uint8_t> es_primo;
    for (uint64_t y0 = 8; y0 <= ultimo && cuenta > 2; y0 += 2 * tramo) {
        const uint64_t y1 = std::min(ultimo, y0 + 2 * (tramo - 1));
        const uint64_t base = y0 > 4096 ? y0 - 4096 : 0;
        primos.clear();
        primesieve::generate_primes(base, y1, &primos);
        es_primo.assign(y1 - base + 1, 0);
        for (uint64_t p : primos) es_primo[p - base] = 1;
        for (uint64_t y = y0; y <= y1; y += 2) {
            for (uint64_t p : pequenos) {
                if (y - p >= 3 && es_primo[y - p - base]) {
                    linea(y, p, y - p);
                    break;
                }
            }
        }
    }
    std::fwrite(texto.data(), 1, texto.size(), stdout);
    return 0;
}
