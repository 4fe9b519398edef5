// Far-out windows of the listing checked against primes known another way: libprimesieve
// for which numbers are prime, and Miller-Rabin for each addend written.
#include <gtest/gtest.h>
#include <primesieve.hpp>

#include <string>
#include <vector>

#include "dobles.hpp"
#include "listado.hpp"
#include "referencia.hpp"

namespace {

struct Ventana {
    uint64_t primero;
    const char* motivo;
};

void PrintTo(const Ventana& ventana, std::ostream* os) { *os << ventana.motivo; }

class Oraculo : public testing::TestWithParam<Ventana> {};

// Even numbers per window, both ends included: ultimo is primero + 199998, so the third window
// ends exactly at 4294967296 and the second has 2^31 in its middle.
constexpr uint64_t pares = 100000;

TEST_P(Oraculo, PrimerSumandoMinimoYPrimo) {
    const uint64_t primero = GetParam().primero;
    const uint64_t ultimo = primero + 2 * (pares - 1);
    std::string listado;
    primos::Salida salida = primos::salida_en_memoria(listado);
    primos::lista_pares(primero, ultimo, salida, 2);

    // Primality of every number the search may look at, from primesieve.
    const uint64_t base = primero - 4096;
    std::vector<uint64_t> lista;
    primesieve::generate_primes(base, ultimo, &lista);
    // Indexed by the number minus base. The largest prime below 4096 is 4093, so the lowest index
    // read is primero - 4093 - base = 3 and the unsigned subtraction cannot wrap.
    std::vector<bool> primo(ultimo - base + 1, false);
    for (uint64_t p : lista) primo[p - base] = true;
    std::vector<uint64_t> pequenos;
    primesieve::generate_primes(3, 4095, &pequenos);

    std::size_t desde = 0;
    for (uint64_t y = primero; y <= ultimo; y += 2) {
        uint64_t esperado = 0;
        // The primes come in ascending order, so the first hit is the smallest addend. 2 is left
        // out because y - 2 is even and far above 2, never prime.
        for (uint64_t p : pequenos) {
            if (primo[y - p - base]) {
                esperado = p;
                break;
            }
        }
        ASSERT_NE(esperado, 0u) << "no pair below 4096 for " << y;
        const std::string linea = std::to_string(y) + " = " + std::to_string(esperado) + " + " +
                                  std::to_string(y - esperado) + "\n";
        // Each match moves desde past one whole line, so it never exceeds the listing's size,
        // where compare would throw; a listing cut short simply compares unequal.
        ASSERT_EQ(listado.compare(desde, linea.size(), linea), 0)
            << "expected " << linea << "got " << listado.substr(desde, linea.size());
        ASSERT_TRUE(referencia::es_primo_mr(esperado) && referencia::es_primo_mr(y - esperado)) << y;
        desde += linea.size();
    }
    // Nothing may follow the last line.
    EXPECT_EQ(desde, listado.size());
}

INSTANTIATE_TEST_SUITE_P(
    Ventanas, Oraculo,
    testing::Values(Ventana{999900000, "near 10^9"},
                    Ventana{2147483648 - pares, "across 2^31"},
                    Ventana{4294967296 - 2 * (pares - 1), "up to 2^32, the last even number listed"}),
    [](const testing::TestParamInfo<Ventana>& info) {
        // Test names admit no spaces or symbols, so motivo cannot serve; the index follows the
        // order of the values above.
        return std::string(info.index == 0 ? "Cerca1e9" : info.index == 1 ? "A2a31" : "Hasta2a32");
    });

}  // namespace
