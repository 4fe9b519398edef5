// Fuzz target over the sieve stream: from an odd start (below 1, or anywhere up to 2^32), a
// sequence of segments sieved and stretches jumped over; bits of every segment (its first
// and last ones), up to the largest number the stream was prepared for, must say whether
// their odd number is prime as Miller-Rabin says, and the stream must stand where the steps
// took it. Long segments take several rounds; jumps go within the look-ahead, past it by
// less than its length, or further; moves go back or forth to any word from the start.
//
// Input: start index (4 bytes: inicio = -4095 + 2i), reach (4 bytes: maximo = inicio + up to
// 2^27), then steps of 3 bytes: kind (bit 2: a move; else bit 0: jump; bit 1: a move or jump
// in units of 64 or 256 words, or a long segment) and size (2 bytes: a segment of 1 to 64
// words, or 1 to 1100 when long; a jump of up to 2^20 words; a move to word up to 2^22).
#include <algorithm>
#include <vector>

#include "criba.hpp"
#include "lector.hpp"
#include "referencia.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t tamano) {
    fuzz::Lector lector{datos, tamano};
    const int64_t inicio = -4095 + 2 * static_cast<int64_t>(fuzz::toma_entre(lector, 4, 0, (int64_t{1} << 31) + 2047));
    const int64_t alcance = inicio + static_cast<int64_t>(fuzz::toma_entre(lector, 4, 0, int64_t{1} << 27));
    const auto maximo = static_cast<uint64_t>(std::max<int64_t>(alcance, 0));
    primos::Criba criba;
    fuzz::comprueba(primos::prepara_criba(criba, inicio, maximo), "the stream has its memory");

    int64_t n = inicio;        // the odd number the stream stands at
    std::size_t revisados = 0; // bits checked; the checks stop past a budget that keeps a run short
    std::vector<uint64_t> bits;
    for (int paso = 0; paso < 24 && lector.quedan > 0; ++paso) {
        const uint64_t clase = fuzz::toma(lector, 1);
        const uint64_t tamano_paso = fuzz::toma(lector, 2);
        std::size_t palabras;
        if (clase & 4) {
            n = inicio + 128 * static_cast<int64_t>(tamano_paso * (clase & 2 ? 64 : 1));
            primos::situa_criba(criba, n);
            fuzz::comprueba(criba.inicio == n, "the stream stands where it was moved");
            continue;
        }
        if (clase & 1) {
            palabras = static_cast<std::size_t>(tamano_paso % 4096 * (clase & 2 ? 256 : 1));
            primos::salta_tramo(criba, palabras);
        } else {
            palabras = static_cast<std::size_t>(1 + tamano_paso % (clase & 2 ? 1100 : 64));
            bits.assign(palabras, 0x5555555555555555);  // whatever was there: every bit is written
            primos::criba_tramo(criba, bits.data(), palabras);
            // The first and the last 1024 bits (all of them in a short segment).
            const std::size_t total = 64 * palabras;
            for (std::size_t i = 0; i < total && revisados < 40000; ++revisados) {
                const int64_t impar = n + 2 * static_cast<int64_t>(i);
                if (impar > alcance) break;
                const bool primo = impar > 0 && referencia::es_primo_mr(static_cast<uint64_t>(impar));
                fuzz::comprueba(((bits[i / 64] >> (i % 64)) & 1) == (primo ? 1u : 0u),
                                "each bit says whether its odd number is prime");
                i = i + 1 == 1024 && total > 2048 ? total - 1024 : i + 1;
            }
        }
        n += 2 * 64 * static_cast<int64_t>(palabras);
        fuzz::comprueba(criba.inicio == n, "the stream stands past the numbers of each step");
    }
    return 0;
}
