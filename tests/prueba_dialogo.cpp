// The dialogue in memory: the count as the formatted int read gives it, and the exact
// bytes written for each typed input.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dialogo.hpp"

namespace {

// Typed input as C would write it, so that it reads on one line in test names.
std::string visible(const char* texto) {
    std::string s = "\"";
    for (; *texto != '\0'; ++texto) {
        if (*texto == '\n') s += "\\n";
        else if (*texto == '\t') s += "\\t";
        else s += *texto;
    }
    return s + "\"";
}

struct Lectura {
    const char* entrada;
    int32_t cuenta;
    const char* motivo;
};

void PrintTo(const Lectura& lectura, std::ostream* os) { *os << visible(lectura.entrada); }

class LeeCuenta : public testing::TestWithParam<Lectura> {};

TEST_P(LeeCuenta, ComoLaLecturaConFormato) {
    std::istringstream entrada(GetParam().entrada);
    EXPECT_EQ(primos::lee_cuenta(entrada), GetParam().cuenta) << GetParam().motivo;
}

INSTANTIATE_TEST_SUITE_P(
    Tabla, LeeCuenta,
    testing::Values(Lectura{"", 0, "end of input before any number"},
                    Lectura{"abc", 0, "not a number"},
                    Lectura{"-3", -3, "negative"},
                    Lectura{"  +7", 7, "blanks and a plus sign"},
                    Lectura{"\n\t 12\n", 12, "any white space before"},
                    Lectura{"3abc", 3, "digits up to the first other character"},
                    Lectura{"2147483647", 2147483647, "largest 32-bit value"},
                    Lectura{"2147483648", 2147483647, "one past: clamped"},
                    Lectura{"99999999999999999999", 2147483647, "far past: clamped"},
                    Lectura{"-2147483649", -2147483648, "below the range: clamped"},
                    Lectura{"+", 0, "a sign alone"},
                    Lectura{"0x10", 0, "decimal only"}));

struct Sesion {
    const char* entrada;
    const char* salida;
};

void PrintTo(const Sesion& sesion, std::ostream* os) { *os << visible(sesion.entrada); }

class Ejecuta : public testing::TestWithParam<Sesion> {};

TEST_P(Ejecuta, BytesExactos) {
    std::istringstream entrada(GetParam().entrada);
    std::string texto;
    primos::Salida salida = primos::salida_en_memoria(texto);
    primos::ejecuta(entrada, salida);
    EXPECT_EQ(texto, GetParam().salida);
    EXPECT_EQ(salida.error, 0);
}

#define PROMPT "Numero de resultados: "
INSTANTIATE_TEST_SUITE_P(
    Tabla, Ejecuta,
    testing::Values(Sesion{"", PROMPT},
                    Sesion{"abc\n", PROMPT},
                    Sesion{"-3\n", PROMPT},
                    Sesion{"0\n", PROMPT},
                    Sesion{"1\n", PROMPT "4 = 2 + 2\n"},
                    Sesion{"2\n", PROMPT "4 = 2 + 2\n6 = 3 + 3\n"},
                    Sesion{"3\n", PROMPT "4 = 2 + 2\n6 = 3 + 3\n8 = 3 + 5\n"},
                    Sesion{"5\n", PROMPT "4 = 2 + 2\n6 = 3 + 3\n8 = 3 + 5\n10 = 3 + 7\n12 = 5 + 7\n"},
                    Sesion{"3abc\n", PROMPT "4 = 2 + 2\n6 = 3 + 3\n8 = 3 + 5\n"}));
#undef PROMPT

// A sink that fails from its n-th write on, to show that nothing follows a failed write.
struct Fallida {
    int restantes;
    std::string texto;
};

int escribe_hasta_fallar(void* contexto, const char* datos, std::size_t bytes) {
    auto* fallida = static_cast<Fallida*>(contexto);
    if (fallida->restantes-- <= 0) return 28;  // any error number
    fallida->texto.append(datos, bytes);
    return 0;
}

TEST(Ejecuta, NadaDespuesDeUnaEscrituraFallida) {
    for (int escrituras = 0; escrituras < 4; ++escrituras) {
        Fallida fallida{escrituras, {}};
        primos::Salida salida{escribe_hasta_fallar, &fallida};
        std::istringstream entrada("100000\n");
        primos::ejecuta(entrada, salida);
        EXPECT_EQ(salida.error, 28);
        EXPECT_EQ(fallida.restantes, -1) << "no write is tried after the failed one";
    }
}

}  // namespace
