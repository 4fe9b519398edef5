// The whole program as a process: exact bytes on standard output for each typed input,
// exit status, silence on standard error, and what a failed write does.
#include <gtest/gtest.h>

#include <string>

#include "proceso.hpp"

namespace {

const std::string programa = PRIMOS_PROGRAMA;
const std::string prompt = "Numero de resultados: ";
const std::string fijas = "4 = 2 + 2\n6 = 3 + 3\n";

struct Caso {
    const char* entrada;
    std::string salida;
    const char* motivo;
};

class Proceso : public testing::TestWithParam<Caso> {};

TEST_P(Proceso, SalidaExacta) {
    const prueba::Resultado r = prueba::ejecuta_programa(programa, GetParam().entrada);
    EXPECT_EQ(r.salida, GetParam().salida) << GetParam().motivo;
    EXPECT_EQ(r.estado, 0);
    EXPECT_EQ(r.error, "") << "nothing on standard error";
}

INSTANTIATE_TEST_SUITE_P(
    Tabla, Proceso,
    testing::Values(Caso{"", prompt, "end of input: no lines, no wait without a terminal"},
                    Caso{"abc\n", prompt, "not a number reads as 0"},
                    Caso{"-3\n", prompt, "negative count"},
                    Caso{"0\n", prompt, "zero"},
                    Caso{"1\n", prompt + "4 = 2 + 2\n", "first fixed line only"},
                    Caso{"2\n", prompt + fijas, "both fixed lines"},
                    Caso{"3\n", prompt + fijas + "8 = 3 + 5\n", "first searched line"},
                    Caso{"5\n", prompt + fijas + "8 = 3 + 5\n10 = 3 + 7\n12 = 5 + 7\n", ""},
                    Caso{"  +7\n", prompt + fijas + "8 = 3 + 5\n10 = 3 + 7\n12 = 5 + 7\n14 = 3 + 11\n16 = 3 + 13\n",
                         "blanks and a plus sign"},
                    Caso{"3abc\n", prompt + fijas + "8 = 3 + 5\n", "the number alone is read"},
                    Caso{"3", prompt + fijas + "8 = 3 + 5\n", "no line feed after the count"}));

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

}  // namespace
