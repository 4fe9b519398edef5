// The sieve stream against Miller-Rabin, bit by bit: from starts below 1, near the small
// primes the patterns cover, and far out; segment after segment and after jumps of every
// kind; every one of the 32 unrolled ways of crossing off; multiples and squares of base
// primes just before, on and just after a word, a round and the look-ahead's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "criba.hpp"
#include "referencia.hpp"

namespace {

// Bits desde to hasta - 1 of a segment that starts at the odd number n, up to maximo: the
// first one that does not say whether its number is prime, or success.
testing::AssertionResult bits_correctos(int64_t n, const std::vector<uint64_t>& bits, uint64_t maximo,
                                        std::size_t desde = 0, std::size_t hasta = SIZE_MAX) {
    hasta = std::min(hasta, 64 * bits.size());
    for (std::size_t i = desde; i < hasta; ++i) {
        const int64_t impar = n + 2 * static_cast<int64_t>(i);
        if (impar > static_cast<int64_t>(maximo)) break;
        const bool esperado = impar > 0 && referencia::es_primo_mr(static_cast<uint64_t>(impar));
        if (((bits[i / 64] >> (i % 64)) & 1) != (esperado ? 1u : 0u))
            return testing::AssertionFailure() << impar << " (bit " << i << ") should be "
                                               << (esperado ? "prime" : "composite");
    }
    return testing::AssertionSuccess();
}

// The odd numbers from n (n >= 1), cuantos of them: which are prime, by a plain sieve of the
// range with every odd number up to its square root.
std::vector<bool> primos_del_rango(int64_t n, std::size_t cuantos) {
    std::vector<bool> primo(cuantos, true);
    const int64_t ultimo = n + 2 * static_cast<int64_t>(cuantos - 1);
    for (int64_t d = 3; d * d <= ultimo; d += 2) {
        int64_t m = std::max(d * d, (n + d - 1) / d * d);
        if (m % 2 == 0) m += d;
        for (; m <= ultimo; m += 2 * d) primo[static_cast<std::size_t>((m - n) / 2)] = false;
    }
    if (n == 1) primo[0] = false;
    return primo;
}

std::vector<uint64_t> criba(primos::Criba& criba, std::size_t palabras) {
    std::vector<uint64_t> bits(palabras, 0x5555555555555555);  // whatever was there: every bit is written
    primos::criba_tramo(criba, bits.data(), palabras);
    return bits;
}

struct Caso {
    int64_t inicio;
    uint64_t maximo;
    const char* motivo;
};

void PrintTo(const Caso& caso, std::ostream* os) { *os << caso.inicio << " (" << caso.motivo << ")"; }

class Criba : public testing::TestWithParam<Caso> {};

// Segments of uneven sizes, some of them more than one round, each checked, with jumps of
// every kind between them: within what is crossed off ahead, past it by less than the
// look-ahead, and further (a fresh start); and steps of no words.
TEST_P(Criba, CadaBitDiceSiElImparEsPrimo) {
    const Caso caso = GetParam();
    primos::Criba flujo;
    ASSERT_TRUE(primos::prepara_criba(flujo, caso.inicio, caso.maximo));
    int64_t n = caso.inicio;
    struct Paso {
        std::size_t palabras;
        bool salta;
    };
    for (const Paso paso : {Paso{1, false}, Paso{3, false}, Paso{5, true}, Paso{16, false}, Paso{235, true},
                            Paso{7, false}, Paso{512, false}, Paso{513, true}, Paso{2, false}, Paso{0, true},
                            Paso{0, false}, Paso{4000, false}, Paso{3000, true}, Paso{600, false},
                            Paso{5000, true}, Paso{1, false}, Paso{70001, true}, Paso{1100, false}}) {
        if (paso.salta) {
            primos::salta_tramo(flujo, paso.palabras);
        } else {
            const std::vector<uint64_t> bits = criba(flujo, paso.palabras);
            ASSERT_TRUE(bits_correctos(n, bits, caso.maximo)) << caso.motivo << ", a segment of " << paso.palabras;
        }
        n += 2 * 64 * static_cast<int64_t>(paso.palabras);
        ASSERT_EQ(flujo.inicio, n);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tabla, Criba,
    testing::Values(Caso{-2039, 4294967296, "the first window of a listing: starts below 1"},
                    Caso{-4095, 100000000, "far below 1"}, Caso{-1, 1000000, "-1 and 1 are not prime"},
                    Caso{1, 1000000, "3 to 101 themselves are prime"},
                    Caso{101, 1000000, "starts on the largest pattern prime"},
                    Caso{103, 100000000, "starts on the smallest prime that crosses off"},
                    Caso{30029, 100000000, "one before the period of 3 to 13 ends"},
                    Caso{999999001, 2000000000, "near 10^9"},
                    Caso{4292001441, 4294967296, "past the square of 65521, the largest base prime of 2^32"},
                    Caso{4294900001, 4295032833, "up to 2^32 and past it"},
                    Caso{1, 10608, "no base prime past the patterns' own: 103^2 is past maximo"},
                    Caso{196229, 196249, "maximo is 443^2: the largest base prime is its root"},
                    Caso{8589767721, 8589934592, "up to 2^33, the largest maximo, whose root 92681 is prime"}));

// Each way of crossing off (prime % 8, and the bit its next eight multiples start at) is its
// own unrolled loop: every one must have primes crossing off where the bits are checked.
TEST(CribaManeras, TodasTachanYAciertan) {
    for (const int64_t inicio : {int64_t{1000000001}, int64_t{4000000001}}) {
        primos::Criba flujo;
        ASSERT_TRUE(primos::prepara_criba(flujo, inicio, 4294967296));
        for (std::size_t m = 0; m < flujo.maneras.size(); ++m) {
            const primos::Manera& manera = flujo.maneras[m];
            EXPECT_GT(manera.activos, manera.desde) << "way " << m << " has no prime crossing off from " << inicio;
        }
        int64_t n = inicio;
        for (int ronda = 0; ronda < 9; ++ronda) {  // past the first look-ahead
            const std::vector<uint64_t> bits = criba(flujo, 512);
            ASSERT_TRUE(bits_correctos(n, bits, 4294967296)) << "from " << inicio;
            n += 2 * 64 * 512;
        }
    }
}

// A long run with no jump, segment after segment as a listing's thread takes them: the bytes
// carried from one look-ahead to the next must keep only the crossings of the numbers they
// now stand for.
TEST(CribaLarga, CuatroAdelantosSinSaltar) {
    const std::size_t palabras = 4 * primos::bytes_adelanto / 8 + 100;
    // Small ranges too: with small base primes, the bytes behind the stream come back soon.
    for (const auto& [inicio, maximo] : {std::pair<int64_t, uint64_t>{1, 2000002}, {100000001, 200000002},
                                        {1000000001, 4294967296}, {4293001441 - 2 * 64 * 1000, 4294967296}}) {
        primos::Criba flujo;
        ASSERT_TRUE(primos::prepara_criba(flujo, inicio, maximo));
        std::vector<uint64_t> bits(palabras);
        for (std::size_t hecho = 0; hecho < palabras; hecho += 512)
            primos::criba_tramo(flujo, bits.data() + hecho, std::min<std::size_t>(512, palabras - hecho));
        const std::vector<bool> primo = primos_del_rango(inicio, 64 * palabras);
        for (std::size_t i = 0; i < primo.size() && inicio + 2 * static_cast<int64_t>(i) <= static_cast<int64_t>(maximo); ++i)
            ASSERT_EQ((bits[i / 64] >> (i % 64)) & 1, primo[i] ? 1u : 0u)
                << inicio + 2 * static_cast<int64_t>(i) << ", from " << inicio;
    }
}

// The three ways a jump goes, each one checked to be the way taken: the jumped bytes
// dropped in place, the look-ahead moved on first, or every prime placed afresh.
TEST(CribaSaltos, CadaCaminoDejaElFlujoBien) {
    struct Salto {
        std::size_t antes;     // words sieved before the jump
        std::size_t palabras;  // words jumped
        const char* camino;
    };
    for (const Salto salto : {Salto{16, 496, "within the bytes crossed off ahead"},
                              Salto{4000, 200, "past them, by less than the look-ahead"},
                              Salto{16, primos::bytes_adelanto / 8 + 1, "further: a fresh start"}}) {
        for (const auto& [inicio, maximo] : {std::pair<int64_t, uint64_t>{-2039, 4294967296}, {-2039, 2000002},
                                            {2000000001, 4294967296}, {4294000001, 4294967296}}) {
            primos::Criba flujo;
            ASSERT_TRUE(primos::prepara_criba(flujo, inicio, maximo));
            criba(flujo, salto.antes);
            const uint32_t lectura = flujo.lectura;
            primos::salta_tramo(flujo, salto.palabras);
            const uint64_t bytes = 8 * uint64_t{salto.palabras};
            if (salto.palabras == 496) {
                EXPECT_EQ(flujo.lectura, lectura + bytes) << salto.camino;
            } else if (salto.palabras == 200) {
                EXPECT_EQ(flujo.lectura, bytes) << salto.camino;
                EXPECT_EQ(flujo.horizonte, primos::bytes_adelanto) << salto.camino;
            } else {
                EXPECT_EQ(flujo.lectura, 0u) << salto.camino;
                EXPECT_EQ(flujo.horizonte, 0u) << salto.camino;
            }
            const int64_t n = inicio + 2 * 64 * static_cast<int64_t>(salto.antes + salto.palabras);
            ASSERT_EQ(flujo.inicio, n);
            const std::vector<uint64_t> bits = criba(flujo, 4200);  // and on past the next look-ahead
            ASSERT_TRUE(bits_correctos(n, bits, maximo)) << salto.camino << ", from " << inicio;
        }
    }
}

// The stream moved back and forth to a block's start, as a thread that lists a late thread's
// block moves it: back below the squares of primes that have started crossing off since (and
// below those primes themselves, which must stay prime), back to where it was prepared, and
// on again. Positions in words from the prepared start.
TEST(CribaSitua, AtrasYAdelanteComoRecienPreparada) {
    for (const auto& [inicio, maximo] : {std::pair<int64_t, uint64_t>{-2039, 4294967296}, {-2039, 2000002},
                                        {2000000001, 4294967296}, {4294000001, 4294967296}}) {
        primos::Criba flujo;
        ASSERT_TRUE(primos::prepara_criba(flujo, inicio, maximo));
        criba(flujo, 5000);
        for (const std::size_t palabra : {std::size_t{1024}, std::size_t{0}, std::size_t{9000}, std::size_t{3},
                                          std::size_t{2048}, std::size_t{2049}}) {
            const int64_t n = inicio + 2 * 64 * static_cast<int64_t>(palabra);
            primos::situa_criba(flujo, n);
            ASSERT_EQ(flujo.inicio, n);
            const std::vector<uint64_t> bits = criba(flujo, 4200);  // and on past the next look-ahead
            ASSERT_TRUE(bits_correctos(n, bits, maximo)) << "moved to word " << palabra << ", from " << inicio;
        }
    }
}

// A multiple (or the square, where crossing off starts) of a base prime just before, on and
// just after an edge: the stream's start, a word's, the first round's, the look-ahead's. The stream is sieved in
// rounds and the bits around the edge are checked.
TEST(CribaBordes, MultiploJuntoAUnBorde) {
    const uint64_t maximo = 4294967296;
    // Edges, in bits from the stream's start.
    const std::vector<int64_t> bordes = {0, 63, 64, 8 * 4096 - 1, 8 * 4096, 8 * int64_t{primos::bytes_adelanto} - 1,
                                         8 * int64_t{primos::bytes_adelanto}};
    // Primes of each kind: the smallest that crosses off, others of the other residues mod 8,
    // one whose eight multiples span more than a round, one more than the look-ahead.
    for (const uint32_t p : {103u, 107u, 109u, 113u, 4099u, 32771u, 65521u}) {
        for (const bool cuadrado : {false, true}) {
            // An odd multiple of p that is at least p * p, near 3 * 10^9; or p * p itself.
            const int64_t multiplo = cuadrado ? int64_t{p} * p : (3000000000 / p | 1) * int64_t{p};
            for (const int64_t borde : bordes) {
                for (const int64_t d : {-1, 0, 1}) {
                    // Bit -1: just below the stream's start.
                    const int64_t bit = borde + d;
                    const int64_t inicio = multiplo - 2 * bit;
                    primos::Criba flujo;
                    ASSERT_TRUE(primos::prepara_criba(flujo, inicio, maximo));
                    // Up to the next multiple past the edge, and a little further.
                    const std::size_t palabras = static_cast<std::size_t>((bit + p) / 64 + 3);
                    std::vector<uint64_t> bits(palabras);
                    for (std::size_t hecho = 0; hecho < palabras; hecho += 512)
                        primos::criba_tramo(flujo, bits.data() + hecho, std::min<std::size_t>(512, palabras - hecho));
                    const auto sitio = static_cast<std::size_t>(std::max<int64_t>(bit, 0));
                    const std::size_t siguiente = static_cast<std::size_t>(bit + p);
                    for (const std::size_t centro : {sitio, siguiente})
                        ASSERT_TRUE(bits_correctos(inicio, bits, maximo, centro < 96 ? 0 : centro - 96, centro + 96))
                            << (cuadrado ? "the square of " : "a multiple of ") << p << " at bit " << bit;
                    if (bit >= 0) {
                        ASSERT_EQ((bits[sitio / 64] >> (sitio % 64)) & 1, 0u) << p << " at bit " << bit;
                    }
                }
            }
        }
    }
}

}  // namespace
