// tests/wine.sh, which prepares and stops the Windows tests' Wine prefix: a call with missing,
// extra or unknown arguments gets its usage line on standard error and status 2, before
// anything is created or started; `para` removes the server's folder in /tmp that the prefix
// names, and nothing else whatever the prefix says.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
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

// What the prefix's file `wineserver` says (none: no such file), after the folder's own
// name wine-pruebaWineSh<pid>, and whether `para` is then to remove that folder in /tmp.
// Wine's own wineserver would replace a record it cannot use, so a stand-in that does
// nothing takes its place on the PATH.
struct Registro {
    const char* nombre;
    bool hay_archivo;
    std::string registro;
    bool se_borra;
};

void PrintTo(const Registro& r, std::ostream* salida) { *salida << r.nombre; }

const std::string servidor = "wine-pruebaWineSh" + std::to_string(getpid());

const std::vector<Registro> registros = {
    {"ElDeWine", true, servidor, true},
    {"ConBarra", true, servidor + "/.", false},
    {"ConSubida", true, servidor + "/../" + servidor, false},
    {"DesdeFuera", true, "../tmp/" + servidor, false},
    {"SoloElPrefijo", true, "wine-", false},  // /tmp/wine- itself
    {"Vacio", true, "", false},
    {"SinArchivo", false, "", false},
};

class ParaDeWineSh : public testing::TestWithParam<Registro> {};

TEST_P(ParaDeWineSh, BorraSoloLaCarpetaDelServidor) {
    const Registro& caso = GetParam();
    const fs::path tmp_servidor = fs::path("/tmp") / servidor;
    const fs::path prefijo = fs::path(carpeta) / "prefijo";
    const fs::path bin = fs::path(carpeta) / "bin";
    fs::remove_all(carpeta);
    fs::create_directories(prefijo);
    fs::create_directories(bin);
    std::ofstream(bin / "wineserver") << "#!/bin/sh\nexit 0\n";
    fs::permissions(bin / "wineserver", fs::perms::owner_all);
    fs::create_directories(tmp_servidor / "server-0-0");
    if (caso.hay_archivo) std::ofstream(prefijo / "wineserver") << caso.registro;

    prueba::Opciones opciones;
    opciones.argumentos = {"PATH=" + bin.string() + ":/usr/bin:/bin", PRIMOS_WINE_SH, "para", prefijo.string()};
    const prueba::Resultado r = prueba::ejecuta_programa("/usr/bin/env", "", opciones);
    EXPECT_EQ(r.estado, 0) << r.error;
    EXPECT_EQ(fs::exists(tmp_servidor), !caso.se_borra);
    EXPECT_TRUE(fs::exists(prefijo)) << "the prefix itself stays";
    fs::remove_all(tmp_servidor);
    fs::remove_all(carpeta);
}

INSTANTIATE_TEST_SUITE_P(Tabla, ParaDeWineSh, testing::ValuesIn(registros),
                         [](const testing::TestParamInfo<Registro>& info) { return info.param.nombre; });

}  // namespace
