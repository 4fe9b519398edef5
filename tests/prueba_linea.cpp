// Line formatting: plain decimal, exact separators; the block formatter, on each instruction
// set, agrees with the one-line formatter wherever the digit count or the low digits roll
// over, for every template, and stays within its lines and the holgura.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "busqueda.hpp"
#include "guarda.hpp"
#include "largo_linea.hpp"
#include "linea.hpp"
#include "repertorios.hpp"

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

// The index in primos_busqueda of a first addend; the tests name addends, the formatter takes
// indices.
uint16_t indice_de(uint32_t a) {
    const auto* donde = std::find(primos::primos_busqueda.begin(), primos::primos_busqueda.end(), a);
    EXPECT_NE(donde, primos::primos_busqueda.end()) << a << " is not a prime the block search tries";
    return static_cast<uint16_t>(donde - primos::primos_busqueda.begin());
}

// formatea_bloque for y0 and these indices, in room for exactly its lines and the holgura,
// and a taller of exactly bytes_taller, each ending at an inaccessible page: a formatter that
// writes further crashes the test. The expected text comes from formatea_linea, line by line.
void compara_con_linea_a_linea(uint64_t y0, const std::vector<uint16_t>& indices, primos::Repertorio repertorio,
                               const std::string& motivo) {
    std::string esperado;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const uint64_t y = y0 + 2 * i;
        const uint32_t a = primos::primos_busqueda[indices[i]];
        ASSERT_LT(a, y) << motivo;
        esperado += linea(y, a, y - a);
    }
    const uint64_t ultimo = y0 + 2 * (indices.size() - 1);
    ASSERT_LE(esperado.size(), indices.size() * primos::bytes_linea_hasta(ultimo));
    const std::shared_ptr<char> sitio = prueba::con_guarda<char>(esperado.size() + primos::holgura_bloque);
    const std::shared_ptr<char> taller = prueba::con_guarda<char>(primos::bytes_taller);
    const std::size_t bytes =
        primos::formatea_bloque(sitio.get(), y0, indices.data(), indices.size(), taller.get(), repertorio);
    ASSERT_EQ(bytes, esperado.size()) << motivo;
    // Compared whole rather than with EXPECT_EQ, whose diff of two long texts is slow.
    if (std::string(sitio.get(), bytes) == esperado) return;
    std::size_t i = 0;
    while (sitio.get()[i] == esperado[i]) ++i;
    const std::size_t linea = esperado.rfind('\n', i) + 1;
    ADD_FAILURE() << motivo << ": first difference in the line\n"
                  << esperado.substr(linea, esperado.find('\n', i) - linea) << "\nwritten as\n"
                  << std::string(sitio.get() + linea, std::min<std::size_t>(40, bytes - linea));
}

struct Tramo {
    uint64_t y0;
    std::vector<uint32_t> sumandos;
    const char* motivo;
};

void PrintTo(const Tramo& tramo, std::ostream* os) { *os << tramo.y0 << " (" << tramo.motivo << ")"; }

// `cuantos` first addends 3, but `a` at each line of `en`.
std::vector<uint32_t> treses_con(std::size_t cuantos, uint32_t a, std::initializer_list<std::size_t> en) {
    std::vector<uint32_t> sumandos(cuantos, 3);
    for (std::size_t i : en) sumandos[i] = a;
    return sumandos;
}

class FormateaBloque : public testing::TestWithParam<std::tuple<Tramo, primos::Repertorio>> {};

TEST_P(FormateaBloque, IgualQueLineaALineaYSinPasarseDeLaHolgura) {
    const auto& [tramo, repertorio] = GetParam();
    PRUEBA_SALTA_SI_FALTA(repertorio);
    std::vector<uint16_t> indices;
    for (uint32_t a : tramo.sumandos) indices.push_back(indice_de(a));
    compara_con_linea_a_linea(tramo.y0, indices, repertorio, tramo.motivo);
}

// The addends need not be real pairs here: only the formatting is under test.
INSTANTIATE_TEST_SUITE_P(
    Tabla, FormateaBloque,
    testing::Combine(
        testing::Values(
            Tramo{8, {3, 3, 5, 3, 5, 7, 3, 5}, "small numbers, one and two digits"},
            Tramo{9994, {3, 5, 7, 3, 11, 13}, "y passes 10^4: the first lines from templates"},
            Tramo{9998, {31, 3, 5, 7}, "10002 = 3 + 9999: y - a has no leading digits"},
            Tramo{99994, {7, 11, 13, 3, 3, 3}, "y passes 10^5: templates made again with one digit more"},
            Tramo{100006, {7, 1861, 97, 3, 1009, 3}, "second addend drops below 10^5"},
            Tramo{1000000000, {71, 1861, 3, 5, 7, 1999}, "second addend has one digit fewer than y"},
            Tramo{123459994, {3, 1861, 5, 997, 1861, 3},
                  "leading digits change while the addend borrows: 12346 - 1 in a template"},
            Tramo{4294967290, {7, 3, 17, 5}, "up to 2^32"},
            Tramo{4294967296 - 2 * 303, std::vector<uint32_t>(304, 1861), "2^32: six leading digits, the longest lines"},
            Tramo{10010, {3, 5, 7, 3}, "leading digits of one digit: the copies spill the furthest"},
            Tramo{100002, {3, 3, 5, 7}, "a is one more than y's last four digits: y - a borrows, 10 - 1 is shorter"},
            Tramo{100000000, {3, 3, 5, 7, 3}, "10^8 - 1 has one digit fewer: borrowing lines take the general path"},
            Tramo{123452008, {2011, 2011, 2011, 2011},
                  "the largest addend: 2008 and 2010 borrow, 2012 is the first line not checked"},
            Tramo{123452010, {2011, 2003, 2011}, "the last checked line borrows, the unchecked ones do not"},
            Tramo{9999990, {3, 5, 7, 3, 3, 3, 11, 13, 3, 5, 19},
                  "y passes 10^7: from four leading digits on, a refresh is two stores a template"},
            Tramo{99999990, {3, 5, 7, 3, 3, 3, 11, 13, 3, 5, 19}, "y passes 10^8, the lines that borrow too"},
            Tramo{999999990, {3, 5, 7, 3, 3, 3, 3, 3, 3, 3, 3, 11, 13, 13, 11, 17},
                  "y passes 10^9: six-digit templates where the five-digit ones had their line feed"},
            Tramo{123449990, {3, 5, 7, 3, 3, 3, 11, 13, 3, 5, 19}, "leading digits 12344 then 12345: a refresh"},
            Tramo{123451008, treses_con(200, 1009, {0}),
                  "a one more than y's last four digits, then 3: the first line alone borrows"},
            Tramo{123451000, treses_con(200, 1129, {63, 64}),
                  "lines 63 and 64 borrow, among lines that do not"},
            Tramo{123451000, treses_con(200, 997, {0, 63, 64, 127}),
                  "addends just below y's last four digits: no line borrows"},
            Tramo{100001000, treses_con(200, 1009, {0, 1, 2, 3, 4}),
                  "lines that borrow where 10^4 - 1 has one digit fewer: the general path"},
            Tramo{246913578, {3}, "one line"},
            Tramo{246913580, {3, 5, 7}, "an odd number of lines: the last one alone"}),
        prueba::todos_los_repertorios),
    [](const auto& info) {
        return std::to_string(std::get<0>(info.param).y0) + "_" + std::to_string(info.index) + "_" +
               prueba::nombre_repertorio(std::get<1>(info.param));
    });

// Every template, for leading digits of one to six digits: each index in turn, from where
// none borrows, and from y's last four digits 0, where the small ones do.
class CadaPlantilla : public testing::TestWithParam<primos::Repertorio> {};

TEST_P(CadaPlantilla, DeUnaASeisCifrasAltas) {
    const primos::Repertorio repertorio = GetParam();
    PRUEBA_SALTA_SI_FALTA(repertorio);
    std::vector<uint16_t> indices(2 * primos::cuantos_primos_busqueda);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint16_t>(i % primos::cuantos_primos_busqueda);
    for (uint64_t alto : {1, 7, 42, 123, 4567, 10000, 98765, 100000, 429495}) {
        for (uint64_t bajo : {0, 2012, 3000}) {
            const uint64_t y0 = alto * 10000 + bajo;
            compara_con_linea_a_linea(y0, indices, repertorio, "from " + std::to_string(y0));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Repertorios, CadaPlantilla, prueba::todos_los_repertorios,
                         [](const auto& info) { return prueba::nombre_repertorio(info.param); });

// Long stretches from starts where the leading digits change, with addends drawn at random
// (a fixed seed), mostly small as in a listing: several refreshes, borrowing lines, and each
// way a stretch ends.
class AlAzar : public testing::TestWithParam<primos::Repertorio> {};

TEST_P(AlAzar, TramosLargos) {
    const primos::Repertorio repertorio = GetParam();
    PRUEBA_SALTA_SI_FALTA(repertorio);
    std::mt19937_64 azar(20261216);
    for (uint64_t y0 : {uint64_t{8}, uint64_t{9000}, uint64_t{98000}, uint64_t{9990000}, uint64_t{99996000},
                        uint64_t{1000000000 - 12000}, uint64_t{4294967296 - 2 * 12000}}) {
        for (int vuelta = 0; vuelta < 3; ++vuelta) {
            const std::size_t cuantos = 1 + azar() % 12000;
            std::vector<uint16_t> indices(cuantos);
            for (std::size_t i = 0; i < cuantos; ++i) {
                const uint64_t y = y0 + 2 * i;
                uint16_t k = static_cast<uint16_t>(azar() % 8 == 0 ? azar() % primos::cuantos_primos_busqueda : azar() % 12);
                while (primos::primos_busqueda[k] >= y) --k;
                indices[i] = k;
            }
            compara_con_linea_a_linea(y0, indices, repertorio, std::to_string(cuantos) + " lines from " + std::to_string(y0));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Repertorios, AlAzar, prueba::todos_los_repertorios,
                         [](const auto& info) { return prueba::nombre_repertorio(info.param); });

}  // namespace
