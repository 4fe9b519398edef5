// The fast listing against the original brute-force search, line by line, for every even
// number up to 6002, and the one-number search against both; the block search on each
// instruction set, on sieved and made-up windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "busqueda.hpp"
#include "criba.hpp"
#include "dobles.hpp"
#include "guarda.hpp"
#include "largo_linea.hpp"
#include "linea.hpp"
#include "listado.hpp"
#include "plazo.hpp"
#include "referencia.hpp"
#include "repertorios.hpp"

namespace {

// Two threads, so that a listing of two blocks or more takes turns.
std::string lista_en_memoria(uint64_t primero, uint64_t ultimo) {
    std::string texto;
    primos::Salida salida = primos::salida_en_memoria(texto);
    primos::lista_pares(primero, ultimo, salida, 2);
    return texto;
}

// The line for one y from the trial-division search and the one-line formatter.
std::string linea_simple(uint64_t y) {
    const uint64_t a = primos::primer_sumando(y);
    char linea[primos::bytes_max_linea];
    return std::string(linea, primos::formatea_linea(linea, y, a, y - a));
}

// The brute-force search costs about y^2 per number, so the range is cut into slices that
// ctest runs in parallel.
struct Tramo {
    int32_t desde, hasta;
};

void PrintTo(const Tramo& tramo, std::ostream* os) { *os << tramo.desde << " to " << tramo.hasta; }

class ContraLaBusquedaLiteral : public testing::TestWithParam<Tramo> {};

TEST_P(ContraLaBusquedaLiteral, CadaLineaCoincide) {
    const Tramo tramo = GetParam();
    // The listing starts at 8, as the program's does, so the window begins where it does there.
    const std::string listado = lista_en_memoria(8, static_cast<uint64_t>(tramo.hasta));
    std::size_t desde = 0;
    for (int32_t y = 8; y <= tramo.hasta; y += 2) {
        const std::size_t fin = listado.find('\n', desde) + 1;
        const std::string linea = listado.substr(desde, fin - desde);
        desde = fin;
        if (y < tramo.desde) continue;
        const std::string esperada = referencia::primos(y);
        ASSERT_EQ(linea, esperada) << "listing, y = " << y;
        ASSERT_EQ(linea_simple(static_cast<uint64_t>(y)), esperada) << "one-number search, y = " << y;
    }
    EXPECT_EQ(desde, listado.size());
}

#ifdef PRIMOS_LITERAL_HASTA
constexpr int32_t literal_hasta = PRIMOS_LITERAL_HASTA;
#else
constexpr int32_t literal_hasta = 6002;
#endif

INSTANTIATE_TEST_SUITE_P(
    Tramos, ContraLaBusquedaLiteral,
    testing::Values(Tramo{8, literal_hasta * 3 / 8}, Tramo{literal_hasta * 3 / 8 + 1, literal_hasta * 5 / 8},
                    Tramo{literal_hasta * 5 / 8 + 1, literal_hasta * 13 / 16},
                    Tramo{literal_hasta * 13 / 16 + 1, literal_hasta}),
    [](const testing::TestParamInfo<Tramo>& info) {
        std::string nombre = "y";  // built step by step: GCC 12 warns wrongly on a + chain here
        nombre += std::to_string(info.param.desde);
        nombre += "a";
        nombre += std::to_string(info.param.hasta);
        return nombre;
    });

struct Caso {
    uint64_t y;
    const char* linea;
    const char* motivo;
};

void PrintTo(const Caso& caso, std::ostream* os) { *os << "y = " << caso.y; }

class LineasConocidas : public testing::TestWithParam<Caso> {};

TEST_P(LineasConocidas, ListadoYBusquedaSimple) {
    const Caso caso = GetParam();
    EXPECT_EQ(lista_en_memoria(caso.y, caso.y), caso.linea) << caso.motivo;
    EXPECT_EQ(linea_simple(caso.y), caso.linea) << caso.motivo;
}

INSTANTIATE_TEST_SUITE_P(
    Tabla, LineasConocidas,
    testing::Values(
        Caso{8, "8 = 3 + 5\n", "first candidate 3 succeeds at 5"},
        Caso{10, "10 = 3 + 7\n", "3 + 7 comes before 5 + 5"},
        Caso{12, "12 = 5 + 7\n", "9 is composite, 4 is skipped"},
        Caso{14, "14 = 3 + 11\n", ""},
        Caso{18, "18 = 5 + 13\n", ""},
        Caso{30, "30 = 7 + 23\n", "first line with first addend 7"},
        Caso{98, "98 = 19 + 79\n", "9 is not prime although 89 is"},
        Caso{122, "122 = 13 + 109\n", "9 is not prime although 113 is"},
        Caso{128, "128 = 19 + 109\n", "15 is not prime although 113 is"},
        Caso{1847133842, "1847133842 = 1861 + 1847131981\n", "the largest first addend up to 2^32 (1861)"},
        Caso{2147483648, "2147483648 = 19 + 2147483629\n", "2^31: past the signed 32-bit range"},
        Caso{2147483650, "2147483650 = 3 + 2147483647\n", "second addend is 2^31 - 1"},
        Caso{4294967296, "4294967296 = 5 + 4294967291\n", "2^32: the last even number listed"}),
    [](const testing::TestParamInfo<Caso>& info) { return std::to_string(info.param.y); });

std::string lista_con_hilos(uint64_t primero, uint64_t ultimo, unsigned hilos) {
    std::string texto;
    primos::Salida salida = primos::salida_en_memoria(texto);
    prueba::con_plazo(60, "lista_pares", [&] { primos::lista_pares(primero, ultimo, salida, hilos); });
    return texto;
}

TEST(Listado, BloquesConsecutivosSinHuecos) {
    // Three blocks and a bit, from a start that is not 8: every line follows the one before.
    const uint64_t primero = 1000000;
    const uint64_t ultimo = primero + 2 * (3 * primos::pares_por_bloque + 17);
    const std::string listado = lista_con_hilos(primero, ultimo, 1);
    uint64_t esperado = primero;
    for (std::size_t desde = 0; desde < listado.size(); esperado += 2) {
        const std::size_t fin = listado.find('\n', desde);
        ASSERT_EQ(std::stoull(listado.substr(desde, fin - desde)), esperado);
        desde = fin + 1;
    }
    EXPECT_EQ(esperado, ultimo + 2);
    // Any number of threads writes the same bytes in the same order.
    // Compared whole rather than with EXPECT_EQ, whose diff of two long texts takes minutes.
    for (unsigned hilos : {2u, 3u, 4u, 7u})
        EXPECT_TRUE(lista_con_hilos(primero, ultimo, hilos) == listado) << hilos << " threads";
}

// A sink that fails at its n-th write and counts the writes tried after that.
struct Fallida {
    int buenas;
    int intentos_tras_fallo = 0;
};

int escribe_hasta_fallar(void* contexto, const char*, std::size_t) {
    auto* fallida = static_cast<Fallida*>(contexto);
    if (fallida->buenas > 0) {
        --fallida->buenas;
        return 0;
    }
    ++fallida->intentos_tras_fallo;
    return 5;
}

TEST(Listado, TrasUnaEscrituraFallidaNingunHiloEscribe) {
    for (unsigned hilos : {1u, 2u, 3u}) {
        for (int buenas : {0, 1, 4}) {
            Fallida fallida{buenas};
            primos::Salida salida{escribe_hasta_fallar, &fallida};
            prueba::con_plazo(60, "lista_pares with a failing write", [&] {
                primos::lista_pares(8, 8 + 2 * 10 * primos::pares_por_bloque, salida, hilos);
            });
            EXPECT_EQ(salida.error, 5);
            EXPECT_EQ(fallida.buenas, 0);
            EXPECT_EQ(fallida.intentos_tras_fallo, 1) << hilos << " threads, " << buenas << " good writes";
        }
    }
}

// The first addends the block search gives for a window, on one instruction set.
std::vector<uint64_t> sumandos_de(const uint64_t* bits, uint64_t y0, std::size_t cuantos,
                                  primos::Repertorio repertorio) {
    std::vector<uint16_t> indices(cuantos, 0xFFFF);
    primos::busca_sumandos(bits, y0, cuantos, indices.data(), repertorio);
    std::vector<uint64_t> sumandos(cuantos);
    for (std::size_t i = 0; i < cuantos; ++i) {
        EXPECT_LT(indices[i], primos::cuantos_primos_busqueda) << "index of y = " << y0 + 2 * i;
        sumandos[i] = primos::primos_busqueda[std::min<std::size_t>(indices[i], primos::cuantos_primos_busqueda - 1)];
    }
    return sumandos;
}

class BuscaSumandos : public testing::TestWithParam<primos::Repertorio> {};

TEST_P(BuscaSumandos, SinPrimosEnLaVentanaRecurreALaDivision) {
    const primos::Repertorio repertorio = GetParam();
    PRUEBA_SALTA_SI_FALTA(repertorio);
    // A window that claims no odd number is prime: every number must fall back to trial
    // division and still get its true first addend. 300 numbers: whole vectors, a word
    // alone and a word in part.
    const uint64_t y0 = 1000000;
    const std::size_t cuantos = 300;
    std::vector<uint64_t> vacia(primos::palabras_ventana(cuantos), 0);
    const std::vector<uint64_t> sumandos = sumandos_de(vacia.data(), y0, cuantos, repertorio);
    for (std::size_t i = 0; i < cuantos; ++i) {
        const uint64_t y = y0 + 2 * i;
        ASSERT_EQ(sumandos[i], primos::primer_sumando(y)) << y;
        ASSERT_TRUE(referencia::es_primo_mr(sumandos[i]) && referencia::es_primo_mr(y - sumandos[i]));
    }
}

// Windows of made-up bits, sparse enough that numbers reach every group of primes, the ones
// past the first 256 and trial division: the search must give, for each number, the first
// prime of its list whose bit is set, and the trial division's addend where none is.
TEST_P(BuscaSumandos, VentanasInventadas) {
    const primos::Repertorio repertorio = GetParam();
    PRUEBA_SALTA_SI_FALTA(repertorio);
    std::mt19937_64 azar(31);
    const uint64_t y0 = 2000000;
    const std::size_t cuantos = 64 * 9 + 17;
    std::vector<uint64_t> bits(primos::palabras_ventana(cuantos));
    // One bit in 2^densidad set, for densidad from 1 (half of them) to 12.
    for (unsigned densidad = 1; densidad <= 12; ++densidad) {
        for (uint64_t& palabra : bits) {
            palabra = ~uint64_t{0};
            for (unsigned d = 0; d < densidad; ++d) palabra &= azar();
        }
        const std::vector<uint64_t> sumandos = sumandos_de(bits.data(), y0, cuantos, repertorio);
        std::size_t mas_alla = 0, por_division = 0;
        for (std::size_t i = 0; i < cuantos; ++i) {
            const uint64_t y = y0 + 2 * i;
            uint64_t esperado = 0;
            for (std::size_t k = 0; k < primos::cuantos_primos_busqueda && esperado == 0; ++k) {
                // y - p is bit (y - p - (y0 - margen + 1)) / 2 of the window.
                const uint64_t bit = (y - primos::primos_busqueda[k] - (y0 - primos::margen + 1)) / 2;
                if ((bits[bit / 64] >> (bit % 64)) & 1) {
                    esperado = primos::primos_busqueda[k];
                    mas_alla += k >= 256;
                }
            }
            if (esperado == 0) {
                esperado = primos::primer_sumando(y);
                ++por_division;
            }
            ASSERT_EQ(sumandos[i], esperado) << "y = " << y << ", one bit in 2^" << densidad;
        }
        if (densidad == 8) {
            EXPECT_GT(mas_alla, 0u) << "some numbers need the primes past the first 256";
        }
        if (densidad == 12) {
            EXPECT_GT(por_division, 0u) << "some numbers need trial division";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Repertorios, BuscaSumandos, prueba::todos_los_repertorios,
                         [](const auto& info) { return prueba::nombre_repertorio(info.param); });

// A window exactly as long as the search's header says, ending at an inaccessible page: a
// search that reads past it crashes the test.
struct Ventana {
    uint64_t y0;
    std::size_t cuantos;
};

void PrintTo(const Ventana& v, std::ostream* os) { *os << v.cuantos << " numbers from " << v.y0; }

class VentanaJusta : public testing::TestWithParam<std::tuple<Ventana, primos::Repertorio>> {};

TEST_P(VentanaJusta, NoLeeMasAllaYAcierta) {
    const auto [v, repertorio] = GetParam();
    PRUEBA_SALTA_SI_FALTA(repertorio);
    const std::size_t palabras = primos::palabras_ventana(v.cuantos);
    const std::shared_ptr<uint64_t> bits = prueba::con_guarda<uint64_t>(palabras);
    primos::Criba criba;
    ASSERT_TRUE(primos::prepara_criba(criba, static_cast<int64_t>(v.y0) - primos::margen + 1, v.y0 + 2 * v.cuantos));
    primos::criba_tramo(criba, bits.get(), palabras);
    const std::vector<uint64_t> sumandos = sumandos_de(bits.get(), v.y0, v.cuantos, repertorio);
    for (std::size_t i = 0; i < v.cuantos; ++i)
        ASSERT_EQ(sumandos[i], primos::primer_sumando(v.y0 + 2 * i)) << v.y0 + 2 * i;
}

// Counts of whole vectors of two and four words, with a word alone and a word in part after.
INSTANTIATE_TEST_SUITE_P(
    Tabla, VentanaJusta,
    testing::Combine(testing::Values(Ventana{1000000, 1}, Ventana{1000000, 63}, Ventana{1000000, 64},
                                     Ventana{1000000, 65}, Ventana{1000000, 100}, Ventana{1000000, 127},
                                     Ventana{1000000, 128}, Ventana{1000000, 129}, Ventana{1000000, 192},
                                     Ventana{1000000, 255}, Ventana{1000000, 256}, Ventana{1000000, 257},
                                     Ventana{1000000, 320}, Ventana{1000000, 448}, Ventana{1000000, 500},
                                     Ventana{1000000, primos::pares_por_bloque},
                                     Ventana{4294967296 - 2 * 99, 100}, Ventana{4294967296 - 2 * 299, 300}),
                     prueba::todos_los_repertorios),
    [](const auto& info) {
        const Ventana v = std::get<0>(info.param);
        return std::to_string(v.cuantos) + "desde" + std::to_string(v.y0) + "_" +
               prueba::nombre_repertorio(std::get<1>(info.param));
    });

TEST(Listado, NadaCuandoElFinEstaAntesDelPrincipio) {
    EXPECT_EQ(lista_en_memoria(10, 8), "");
}

}  // namespace
