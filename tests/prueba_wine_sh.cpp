// tests/wine.sh, which prepares and stops the Windows tests' Wine prefix: a call with missing,
// extra or unknown arguments gets its usage line on standard error and status 2, before
// anything is created or started.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "proceso.hpp"

namespace {

namespace fs = std::filesystem;

struct Llamada {
    const char* nombre;
    std::vector<std::string> argumentos;
};

void PrintTo(const Llamada& l, std::ostream* salida) { *salida << l.nombre; }

const std::string carpeta = PRIMOS_CARPETA;  // never to be created

const std::vector<Llamada> llamadas = {
    {"SinArgumentos", {}},
    {"PreparaSinCarpeta", {"prepara"}},
    {"PreparaSinPrograma", {"prepara", carpeta}},
    {"PreparaConDeMas", {"prepara", carpeta, "/no/hay/programa", "otro"}},
    {"ParaSinCarpeta", {"para"}},
    {"ParaConDeMas", {"para", carpeta, "otro"}},
    {"OrdenDesconocida", {"limpia", carpeta}},
};

class UsoDeWineSh : public testing::TestWithParam<Llamada> {};

TEST_P(UsoDeWineSh, DiceComoSeLlamaYNoHaceNada) {
    fs::remove_all(carpeta);
    prueba::Opciones opciones;
    opciones.argumentos = GetParam().argumentos;
    const prueba::Resultado r = prueba::ejecuta_programa(PRIMOS_WINE_SH, "", opciones);
    EXPECT_EQ(r.estado, 2);
    EXPECT_EQ(r.salida, "");
    EXPECT_TRUE(r.error.starts_with("uso: ")) << r.error;
    EXPECT_NE(r.error.find(" prepara CARPETA PROGRAMA | para CARPETA\n"), std::string::npos) << r.error;
    EXPECT_FALSE(fs::exists(carpeta));
}

INSTANTIATE_TEST_SUITE_P(Tabla, UsoDeWineSh, testing::ValuesIn(llamadas),
                         [](const testing::TestParamInfo<Llamada>& info) { return info.param.nombre; });

}  // namespace
