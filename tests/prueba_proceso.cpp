// The whole program as a process: exact bytes on standard output for each typed input,
// exit status, silence on standard error, and what a failed write does.
#include <gtest/gtest.h>

#include <string>

#include "casos_proceso.hpp"
#include "proceso.hpp"

namespace {

const std::string programa = PRIMOS_PROGRAMA;
using prueba::Caso;
using prueba::fijas;
using prueba::prompt;

class Proceso : public testing::TestWithParam<Caso> {};

TEST_P(Proceso, SalidaExacta) {
    const prueba::Resultado r = prueba::ejecuta_programa(programa, GetParam().entrada);
    EXPECT_EQ(r.salida, GetParam().salida) << GetParam().motivo;
    EXPECT_EQ(r.estado, 0);
    EXPECT_EQ(r.error, "") << "nothing on standard error";
}

// Without a terminal the Linux program's wait returns at once and prints nothing.
INSTANTIATE_TEST_SUITE_P(Tabla, Proceso, testing::ValuesIn(prueba::casos_de_proceso),
                         prueba::nombre_de_caso);

TEST(Proceso, CuentaDemasiadoGrandeSeLimitaYSeCortaConHead) {
    // Read as 2147483647: the listing starts normally; the reader leaves after a few lines.
    const std::string inicio = prompt + fijas + "8 = 3 + 5\n10 = 3 + 7\n12 = 5 + 7\n";
    prueba::Opciones opciones;
    opciones.bytes_a_leer = inicio.size();
    opciones.segundos_max = 10;
    const prueba::Resultado r = prueba::ejecuta_programa(programa, "99999999999\n", opciones);
    EXPECT_TRUE(r.a_tiempo);
    EXPECT_EQ(r.salida, inicio);
    EXPECT_EQ(r.estado, 0) << "a reader that goes away is not an error";
    EXPECT_EQ(r.error, "");
}

TEST(Proceso, LectorQueSeVaTrasLaPrimeraLinea) {
    // As `primos | head -n 1`: the first line is the prompt followed by "4 = 2 + 2".
    prueba::Opciones opciones;
    opciones.bytes_a_leer = (prompt + "4 = 2 + 2\n").size();
    opciones.segundos_max = 10;
    const prueba::Resultado r = prueba::ejecuta_programa(programa, "2147483647\n", opciones);
    EXPECT_TRUE(r.a_tiempo);
    EXPECT_EQ(r.estado, 0);
    EXPECT_EQ(r.senal, 0);
    EXPECT_EQ(r.error, "");
}

TEST(Proceso, DiscoLlenoEsEstado1YUnaLinea) {
    prueba::Opciones opciones;
    opciones.archivo_salida = "/dev/full";
    for (const char* entrada : {"0\n", "1000\n"}) {
        const prueba::Resultado r = prueba::ejecuta_programa(programa, entrada, opciones);
        EXPECT_EQ(r.estado, 1) << entrada;
        EXPECT_EQ(r.error,
                  "primos: error al escribir la salida: no queda espacio en el dispositivo\n");
    }
}

TEST(Proceso, SinHilosDeMasListaConUnoSolo) {
    // At a 1 TiB stack limit glibc's default thread stack would be as large, and refused; the
    // threads take a stack of their own size (hilos.hpp). Either way the listing comes out
    // whole. (A refused thread is met in prueba_pila.cpp, under an address-space limit.)
    const std::string entrada = "200000\n";  // several blocks: more than one thread is asked for
    const prueba::Resultado normal = prueba::ejecuta_programa(programa, entrada);
    prueba::Opciones opciones;
    opciones.bytes_pila = 1ull << 40;
    const prueba::Resultado r = prueba::ejecuta_programa(programa, entrada, opciones);
    EXPECT_EQ(r.estado, 0);
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(r.salida == normal.salida) << "the same " << normal.salida.size() << " bytes";
}

}  // namespace
