// Line formatting: plain decimal, exact separators; the block formatter agrees with the
// one-line formatter wherever the digit count or the low digits roll over, and stays within
// its lines and the holgura.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "guarda.hpp"
#include "linea.hpp"

namespace {

std::string linea(uint64_t y, uint64_t a, uint64_t b) {
    char texto[primos::bytes_max_linea];
    return std::string(texto, primos::formatea_linea(texto, y, a, b));
}

TEST(FormateaLinea, Tabla) {
    EXPECT_EQ(linea(8, 3, 5), "8 = 3 + 5\n");
    EXPECT_EQ(linea(100, 3, 97), "100 = 3 + 97\n");
    EXPECT_EQ(linea(1000000000, 71, 999999929), "1000000000 = 71 + 999999929\n");
    EXPECT_EQ(linea(4294967296, 5, 4294967291), "4294967296 = 5 + 4294967291\n");
    EXPECT_EQ(linea(UINT64_MAX, UINT64_MAX, UINT64_MAX).size(), primos::bytes_max_linea);
}

TEST(FormateaLinea, LargoMaximoHastaUnTope) {
    EXPECT_EQ(linea(1847133842, 1861, 1847131981).size(), 31u) << "the longest line listed up to 2^32";
    EXPECT_EQ(primos::bytes_linea_hasta(4294967296), 37u);
    EXPECT_EQ(linea(4294967296, 2147483649, 2147483647).size(), primos::bytes_linea_hasta(4294967296));
    EXPECT_EQ(primos::bytes_linea_hasta(8), linea(8, 3, 5).size());
    EXPECT_EQ(primos::bytes_linea_hasta(98), linea(98, 19, 79).size());
    EXPECT_EQ(primos::bytes_linea_hasta(100), 16u);
}

struct Tramo {
    uint64_t y0;
    std::vector<uint32_t> sumandos;
    const char* motivo;
};

void PrintTo(const Tramo& tramo, std::ostream* os) { *os << tramo.y0 << " (" << tramo.motivo << ")"; }

class FormateaBloque : public testing::TestWithParam<Tramo> {};

// The text goes into room for exactly its lines and the holgura, which ends at an
// inaccessible page: a formatter that writes further crashes the test.
TEST_P(FormateaBloque, IgualQueLineaALineaYSinPasarseDeLaHolgura) {
    const Tramo& tramo = GetParam();
    std::string esperado;
    for (std::size_t i = 0; i < tramo.sumandos.size(); ++i) {
        const uint64_t y = tramo.y0 + 2 * i;
        esperado += linea(y, tramo.sumandos[i], y - tramo.sumandos[i]);
    }
    const uint64_t ultimo = tramo.y0 + 2 * (tramo.sumandos.size() - 1);
    ASSERT_LE(esperado.size(), tramo.sumandos.size() * primos::bytes_linea_hasta(ultimo));
    const std::shared_ptr<char> sitio = prueba::con_guarda<char>(esperado.size() + primos::holgura_bloque);
    const std::size_t bytes =
        primos::formatea_bloque(sitio.get(), tramo.y0, tramo.sumandos.data(), tramo.sumandos.size());
    EXPECT_EQ(std::string(sitio.get(), bytes), esperado) << tramo.motivo;
}

// The addends need not be real pairs here: only the formatting is under test.
INSTANTIATE_TEST_SUITE_P(
    Tabla, FormateaBloque,
    testing::Values(
        Tramo{8, {3, 3, 5, 3, 5, 7, 3, 5}, "small numbers, one and two digits"},
        Tramo{9994, {3, 5, 7, 3, 11, 13}, "y passes 10^4"},
        Tramo{99994, {7, 11, 13, 3, 3, 3}, "y passes 10^5"},
        Tramo{100006, {7, 1861, 97, 3, 1009, 3}, "second addend drops below 10^5"},
        Tramo{1000000000, {71, 1861, 3, 5, 7, 1999}, "second addend has one digit fewer than y"},
        Tramo{123459994, {3, 1861, 5, 997, 1861, 3}, "low digits roll over while the addend borrows"},
        Tramo{4294967290, {7, 3, 17, 5}, "up to 2^32"},
        Tramo{10010, {3, 5, 7, 3}, "leading digits of one digit: the copies spill the furthest"},
        Tramo{100002, {3, 3, 5, 7}, "a is one more than y's last four digits: y - a borrows"},
        Tramo{4294967290, {4294967283, 2147483647, 1000000001, 3},
              "first addends of ten digits: lines longer than any listed"}));

}  // namespace
