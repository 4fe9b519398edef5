// The dialogue in memory: the count as the formatted int read gives it, the exact bytes
// written for each typed input, and how the run ends when a read or a write fails.
#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>

#include "dialogo.hpp"
#include "dobles.hpp"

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
    primos::LectorEnMemoria entrada(GetParam().entrada);
    std::string texto;
    primos::Salida salida = primos::salida_en_memoria(texto);
    EXPECT_EQ(primos::ejecuta(entrada, salida), primos::Fin{});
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
        primos::LectorEnMemoria entrada("100000\n");
        EXPECT_EQ(primos::ejecuta(entrada, salida), (primos::Fin{primos::Causa::escritura, 28}));
        EXPECT_EQ(salida.error, 28);
        EXPECT_EQ(fallida.restantes, -1) << "no write is tried after the failed one";
    }
}

// A reader that breaks after some bytes. A failed read before the count has ended is the
// run's end: the prompt, nothing listed. A read the count does not need never happens, so
// its failure is not seen; text that is not a number ends the count too.
struct LecturaRota {
    const char* entrada;
    int error;  // of the read past `entrada`
    primos::Fin fin;
    const char* salida;
    const char* motivo;
};

void PrintTo(const LecturaRota& caso, std::ostream* os) { *os << visible(caso.entrada) << " then " << caso.error; }

class EjecutaConLecturaRota : public testing::TestWithParam<LecturaRota> {};

TEST_P(EjecutaConLecturaRota, FinYBytes) {
    const LecturaRota& caso = GetParam();
    primos::LectorEnMemoria entrada(caso.entrada, caso.error);
    std::string texto;
    primos::Salida salida = primos::salida_en_memoria(texto);
    EXPECT_EQ(primos::ejecuta(entrada, salida), caso.fin) << caso.motivo;
    EXPECT_EQ(texto, caso.salida) << caso.motivo;
    EXPECT_EQ(salida.error, 0) << "a read error is no write error";
}

#define PROMPT "Numero de resultados: "
constexpr primos::Fin fin_de_lectura(int error) { return {primos::Causa::lectura, error}; }
INSTANTIATE_TEST_SUITE_P(
    Tabla, EjecutaConLecturaRota,
    testing::Values(LecturaRota{"", EBADF, fin_de_lectura(EBADF), PROMPT, "the first read fails"},
                    LecturaRota{"", EISDIR, fin_de_lectura(EISDIR), PROMPT, "a directory"},
                    LecturaRota{" \n\t", EIO, fin_de_lectura(EIO), PROMPT, "blanks, then the failure"},
                    LecturaRota{"+", EIO, fin_de_lectura(EIO), PROMPT, "a sign, then the failure"},
                    LecturaRota{"12", EIO, fin_de_lectura(EIO), PROMPT, "digits that may go on: no count"},
                    LecturaRota{"3\n", EIO, {}, PROMPT "4 = 2 + 2\n6 = 3 + 3\n8 = 3 + 5\n",
                                "the count ended before the failing read"},
                    LecturaRota{"abc", EIO, {}, PROMPT, "not a number: the count is 0, nothing more is read"},
                    LecturaRota{"", 0, {}, PROMPT, "the end of the input is no failure"}));
#undef PROMPT


// What the listing's thread count was asked with: the text written by then, and how often.
struct PreguntaHilos {
    const std::string* texto = nullptr;  // the output of the run under test
    std::string visto;
    int veces = 0;
};
PreguntaHilos pregunta;

unsigned dos_hilos(const primos::Salida&) {
    pregunta.visto = *pregunta.texto;
    ++pregunta.veces;
    return 2;
}

TEST(Ejecuta, PideLosHilosTrasLaCuenta) {
    // The threads are asked for once, after the prompt and the count and before any line,
    // and the listing on the threads given is the one-thread listing; a run whose read fails
    // lists nothing and asks for none.
    struct Caso {
        const char* entrada;
        int error;
        int veces;
    };
    for (const Caso caso : {Caso{"100000\n", 0, 1}, Caso{"3", 0, 1}, Caso{"", EIO, 0}}) {
        std::string uno;
        primos::LectorEnMemoria entrada_uno(caso.entrada, caso.error);
        primos::Salida salida_uno = primos::salida_en_memoria(uno);
        const primos::Fin fin_uno = primos::ejecuta(entrada_uno, salida_uno);

        std::string dos;
        pregunta = {&dos, {}, 0};
        primos::LectorEnMemoria entrada(caso.entrada, caso.error);
        primos::Salida salida = primos::salida_en_memoria(dos);
        EXPECT_EQ(primos::ejecuta(entrada, salida, nullptr, dos_hilos), fin_uno) << visible(caso.entrada);
        EXPECT_EQ(pregunta.veces, caso.veces) << visible(caso.entrada);
        if (caso.veces > 0) {
            EXPECT_EQ(pregunta.visto, "Numero de resultados: ");
        }
        EXPECT_TRUE(dos == uno) << visible(caso.entrada);
    }
}

}  // namespace
