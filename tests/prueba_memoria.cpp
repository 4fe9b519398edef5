// The whole program under memory limits (ulimit -v, ulimit -d), swept from the smallest limit
// at which it starts up to a comfortable one: each run ends with the whole listing and status
// 0, or with status 1, the one Spanish line and an exact prefix of the listing. Never a signal.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "casos_proceso.hpp"
#include "proceso.hpp"
#include "referencia.hpp"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool con_sanitizador = true;  // their runtimes reserve far more than any limit here
#else
constexpr bool con_sanitizador = false;
#endif

namespace {

// Several blocks, so that more than one thread is asked for.
constexpr int32_t cuenta = 100000;

struct Limite {
    const char* opcion;   // of the shell's ulimit; in KiB
    int desde, hasta, paso;
};

void PrintTo(const Limite& limite, std::ostream* os) { *os << "ulimit " << limite.opcion; }

class BajoUnLimite : public testing::TestWithParam<Limite> {};

TEST_P(BajoUnLimite, ListadoEnteroOLineaDeErrorYPrefijo) {
    if (con_sanitizador) GTEST_SKIP() << "not under a sanitizer";
    const Limite limite = GetParam();
    const std::string esperado =
        prueba::prompt + prueba::fijas + referencia::listado_criba(8, 2 * uint64_t{cuenta} + 2);
    const std::string sin_memoria = "primos: no hay memoria suficiente para el listado\n";
    int arrancadas = 0, enteras = 0, sin_memoria_vistas = 0, primera = 0;
    bool ultima_entera = false;
    for (int kib = limite.desde; kib <= limite.hasta; kib += limite.paso) {
        prueba::Opciones opciones;
        opciones.segundos_max = 60;
        opciones.argumentos = {"-c", std::string("ulimit ") + limite.opcion + " " + std::to_string(kib) +
                                         "; exec " + PRIMOS_PROGRAMA};
        const prueba::Resultado r = prueba::ejecuta_programa("/bin/sh", std::to_string(cuenta) + "\n", opciones);
        const std::string donde = std::string("ulimit ") + limite.opcion + " " + std::to_string(kib);
        ASSERT_TRUE(r.a_tiempo) << donde;
        ASSERT_EQ(r.senal, 0) << donde << "\n" << r.error;
        ultima_entera = false;
        if (arrancadas == 0 && r.salida.empty()) continue;  // too little to start the program
        if (arrancadas++ == 0) primera = kib;
        if (r.estado == 0) {
            ASSERT_EQ(r.error, "") << donde;
            ASSERT_TRUE(r.salida == esperado) << donde << ": status 0 but not the whole listing ("
                                              << r.salida.size() << " of " << esperado.size() << " bytes)";
            ++enteras;
            ultima_entera = true;
        } else {
            ASSERT_EQ(r.estado, 1) << donde << "\n" << r.error;
            ASSERT_EQ(r.error, sin_memoria) << donde;
            ASSERT_TRUE(r.salida.size() <= esperado.size() && esperado.compare(0, r.salida.size(), r.salida) == 0)
                << donde << ": not a prefix of the listing";
            ++sin_memoria_vistas;
        }
    }
    std::printf("ulimit %s: starts at %d KiB; of %d runs from there, %d whole listings, %d out of memory\n",
                limite.opcion, primera, arrancadas, enteras, sin_memoria_vistas);
    EXPECT_GT(arrancadas, 0) << "the program never started";
    EXPECT_TRUE(ultima_entera) << "the largest limit should be comfortable";
}

INSTANTIATE_TEST_SUITE_P(Tabla, BajoUnLimite,
                         testing::Values(Limite{"-v", 1024, 32768, 256}, Limite{"-d", 128, 24576, 256}),
                         [](const auto& info) {
                             return std::string(info.param.opcion[1] == 'v' ? "EspacioDeDirecciones" : "Datos");
                         });

}  // namespace
