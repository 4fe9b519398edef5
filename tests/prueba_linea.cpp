// Line formatting: plain decimal, exact separators; the block writer agrees with the
// one-line writer wherever the digit count or the low digits roll over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linea.hpp"

namespace {

std::string linea(uint64_t y, uint64_t a, uint64_t b) {
    char texto[primos::bytes_max_linea];
    return std::string(texto, primos::escribe_linea(texto, y, a, b));
}

TEST(EscribeLinea, Tabla) {
    EXPECT_EQ(linea(8, 3, 5), "8 = 3 + 5\n");
    EXPECT_EQ(linea(100, 3, 97), "100 = 3 + 97\n");
    EXPECT_EQ(linea(1000000000, 71, 999999929), "1000000000 = 71 + 999999929\n");
    EXPECT_EQ(linea(4294967296, 5, 4294967291), "4294967296 = 5 + 4294967291\n");
    EXPECT_EQ(linea(UINT64_MAX, UINT64_MAX, UINT64_MAX).size(), primos::bytes_max_linea);
}

struct Tramo {
    uint64_t y0;
    std::vector<uint32_t> sumandos;
    const char* motivo;
};

void PrintTo(const Tramo& tramo, std::ostream* os) { *os << tramo.y0 << " (" << tramo.motivo << ")"; }

class EscribeBloque : public testing::TestWithParam<Tramo> {};

TEST_P(EscribeBloque, IgualQueLineaALinea) {
    const Tramo& tramo = GetParam();
    std::string esperado;
    for (std::size_t i = 0; i < tramo.sumandos.size(); ++i) {
        const uint64_t y = tramo.y0 + 2 * i;
        esperado += linea(y, tramo.sumandos[i], y - tramo.sumandos[i]);
    }
    std::string texto(tramo.sumandos.size() * primos::bytes_max_linea, '\0');
    texto.resize(primos::escribe_bloque(texto.data(), tramo.y0, tramo.sumandos.data(),
                                        tramo.sumandos.size()));
    EXPECT_EQ(texto, esperado) << tramo.motivo;
}

// The addends need not be real pairs here: only the formatting is under test.
INSTANTIATE_TEST_SUITE_P(
    Tabla, EscribeBloque,
    testing::Values(
        Tramo{8, {3, 3, 5, 3, 5, 7, 3, 5}, "small numbers, one and two digits"},
        Tramo{9994, {3, 5, 7, 3, 11, 13}, "y passes 10^4"},
        Tramo{99994, {7, 11, 13, 3, 3, 3}, "y passes 10^5"},
        Tramo{100006, {7, 1861, 97, 3, 1009, 3}, "second addend drops below 10^5"},
        Tramo{1000000000, {71, 1861, 3, 5, 7, 1999}, "second addend has one digit fewer than y"},
        Tramo{123459994, {3, 1861, 5, 997, 1861, 3}, "low digits roll over while the addend borrows"},
        Tramo{4294967290, {7, 3, 17, 5}, "up to 2^32"}));

}  // namespace
