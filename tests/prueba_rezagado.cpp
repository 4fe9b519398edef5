// A listing thread that gets no processor holds nothing up: with every thread but the
// caller's held before it runs, the caller lists the whole in their place, and a held thread
// let go midway passes over what is written and lists the rest with it. The bytes are the
// reference listing's, near the start and near 2^32, where a block listed in another thread's
// place moves the sieve back.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "listado.hpp"
#include "plazo.hpp"
#include "referencia.hpp"
#include "rehusa_hilos.hpp"

namespace {

struct Caso {
    const char* nombre;
    uint64_t primero;
    uint64_t lineas;
    unsigned hilos;
    double suelta;  // the share of the listing written when the held threads are let go
};

void PrintTo(const Caso& caso, std::ostream* os) { *os << caso.nombre; }

// Keeps what is written, and lets the held threads go once `suelta` bytes are.
struct Destino {
    std::string texto;
    std::size_t suelta;
};

int escribe(void* contexto, const char* datos, std::size_t bytes) {
    Destino& destino = *static_cast<Destino*>(contexto);
    destino.texto.append(datos, bytes);
    if (destino.texto.size() >= destino.suelta) prueba::retiene_hilos(false);
    return 0;
}

class Rezagado : public testing::TestWithParam<Caso> {};

TEST_P(Rezagado, ElQueLlamaListaEnSuLugar) {
    const Caso& caso = GetParam();
    const uint64_t ultimo = caso.primero + 2 * (caso.lineas - 1);
    const std::string esperado = referencia::listado_tramo(caso.primero, ultimo);
    Destino destino{{}, static_cast<std::size_t>(caso.suelta * static_cast<double>(esperado.size()))};
    destino.texto.reserve(esperado.size());
    primos::Salida salida{escribe, &destino};
    prueba::retiene_hilos(true);
    prueba::con_plazo(60, "a listing with its other threads held",
                      [&] { primos::lista_pares(caso.primero, ultimo, salida, caso.hilos); });
    prueba::retiene_hilos(false);
    EXPECT_EQ(destino.texto.size(), esperado.size());
    EXPECT_TRUE(destino.texto == esperado) << "the listing is not the reference's";
}

constexpr uint64_t bloque = primos::pares_por_bloque;
constexpr uint64_t cerca_del_tope = (uint64_t{1} << 32) - 2 * (5 * bloque + 36);

INSTANTIATE_TEST_SUITE_P(
    Tabla, Rezagado,
    testing::Values(Caso{"DosHilosElOtroNuncaCorre", 8, 5 * bloque + 100, 2, 1.0},
                    Caso{"TresHilosLosOtrosNuncaCorren", 8, 7 * bloque + 1, 3, 1.0},
                    Caso{"CercaDelTope", cerca_del_tope, 5 * bloque + 37, 2, 1.0},
                    Caso{"SueltoAMitad", 8, 9 * bloque + 5, 2, 0.5},
                    Caso{"SueltosAMitadCercaDelTope", cerca_del_tope, 5 * bloque + 37, 3, 0.4}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
