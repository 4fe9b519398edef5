// The choice of instruction set: what the processor offers, asked another way (the flags
// Linux lists in /proc/cpuinfo), a choice that this processor can run, and under qemu-x86_64
// the choice its processor model should get.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "repertorio.hpp"
#include "repertorios.hpp"

namespace {

// Whether every processor Linux lists has the flag `bandera`; false where there is no list.
bool todos_tienen(const std::string& bandera) {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string linea;
    int procesadores = 0;
    int con_ella = 0;
    while (std::getline(cpuinfo, linea)) {
        if (linea.rfind("flags", 0) != 0) continue;
        ++procesadores;
        std::istringstream palabras(linea.substr(linea.find(':') + 1));
        for (std::string palabra; palabras >> palabra;) con_ella += palabra == bandera;
    }
    return procesadores > 0 && con_ella == procesadores;
}

TEST(Repertorio, ElPortatilSiempre) {
    EXPECT_TRUE(primos::repertorio_disponible(primos::Repertorio::portatil));
}

TEST(Repertorio, Avx2SegunElProcesador) {
#if defined(__x86_64__) && defined(__linux__)
    EXPECT_EQ(primos::repertorio_disponible(primos::Repertorio::avx2), todos_tienen("avx2"));
#else
    EXPECT_FALSE(primos::repertorio_disponible(primos::Repertorio::avx2)) << "AVX2 code is built for x86-64 only";
#endif
}

TEST(Repertorio, Avx512SegunElProcesador) {
#if defined(__x86_64__) && defined(__linux__)
    EXPECT_EQ(primos::repertorio_disponible(primos::Repertorio::avx512),
              todos_tienen("avx2") && todos_tienen("avx512f"));
#else
    EXPECT_FALSE(primos::repertorio_disponible(primos::Repertorio::avx512))
        << "AVX-512 code is built for x86-64 only, and the Windows program keeps to AVX2";
#endif
}

TEST(Repertorio, ElElegidoEsElMejorDisponible) {
    const primos::Repertorio elegido = primos::repertorio_elegido();
    EXPECT_TRUE(primos::repertorio_disponible(elegido));
    if (primos::repertorio_disponible(primos::Repertorio::avx512)) {
        EXPECT_EQ(elegido, primos::Repertorio::avx512);
    } else if (primos::repertorio_disponible(primos::Repertorio::avx2)) {
        EXPECT_EQ(elegido, primos::Repertorio::avx2);
    }
}

// Under qemu-x86_64 -cpu <model> (tests/CMakeLists.txt), whose /proc/cpuinfo is the host's:
// the set that model should get, named in PRIMOS_REPERTORIO_DEL_MODELO.
TEST(Repertorio, ElDelModeloDeQemu) {
    const char* esperado = std::getenv("PRIMOS_REPERTORIO_DEL_MODELO");
    if (esperado == nullptr) GTEST_SKIP() << "not run under a processor model of qemu";
    EXPECT_EQ(prueba::nombre_repertorio(primos::repertorio_elegido()), esperado);
}

}  // namespace
