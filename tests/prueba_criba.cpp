// The sieve stream against Miller-Rabin, bit by bit: from starts below 1, near the small
// primes the pattern covers, and far out; segment after segment and after jumps.
#include <gtest/gtest.h>

#include <vector>

#include "criba.hpp"
#include "referencia.hpp"

namespace {

struct Caso {
    int64_t inicio;
    uint64_t maximo;
    const char* motivo;
};

void PrintTo(const Caso& caso, std::ostream* os) { *os << caso.inicio << " (" << caso.motivo << ")"; }

class Criba : public testing::TestWithParam<Caso> {};

// Segments of uneven sizes, each checked, with jumps of uneven sizes between some of them.
TEST_P(Criba, CadaBitDiceSiElImparEsPrimo) {
    const Caso caso = GetParam();
    primos::Criba criba = primos::prepara_criba(caso.inicio, caso.maximo);
    int64_t n = caso.inicio;
    struct Paso {
        std::size_t palabras;
        bool salta;
    };
    for (const Paso paso : {Paso{1, false}, Paso{3, false}, Paso{5, true}, Paso{16, false},
                            Paso{235, true}, Paso{7, false}, Paso{512, false}, Paso{513, true},
                            Paso{2, false}}) {
        if (paso.salta) {
            primos::salta_tramo(criba, paso.palabras);
        } else {
            std::vector<uint64_t> bits(paso.palabras);
            primos::criba_tramo(criba, bits.data(), paso.palabras);
            for (std::size_t i = 0; i < 64 * paso.palabras; ++i) {
                const int64_t impar = n + 2 * static_cast<int64_t>(i);
                if (impar > static_cast<int64_t>(caso.maximo)) break;
                const bool esperado = impar > 0 && referencia::es_primo_mr(static_cast<uint64_t>(impar));
                ASSERT_EQ((bits[i / 64] >> (i % 64)) & 1, esperado ? 1u : 0u) << impar << ": " << caso.motivo;
            }
        }
        n += 2 * 64 * static_cast<int64_t>(paso.palabras);
        ASSERT_EQ(criba.inicio, n);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tabla, Criba,
    testing::Values(Caso{-2039, 4294967296, "the first window of a listing: starts below 1"},
                    Caso{1, 1000000, "3 to 13 themselves are prime"},
                    Caso{30029, 100000000, "one before the pattern's period ends"},
                    Caso{999999001, 2000000000, "near 10^9"},
                    Caso{4294900001, 4295032833, "up to 2^32 and past it"}));

}  // namespace
