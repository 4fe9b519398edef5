// The user's path on a machine with only the toolchain: the program's preset, and a plain
// configure with no preset, each from scratch in a folder of its own with every library and
// tool beyond the compiler, CMake and Ninja out of reach. The build must be optimised, have
// no -Werror, install its files, and the installed program must answer a count of 5. Also
// scripts/run on a copy of the source (what it shows while building, on a compile error and
// when there is nothing to build), and what the sanitizer options put in the build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "casos_proceso.hpp"
#include "proceso.hpp"

namespace {

namespace fs = std::filesystem;

struct Configuracion {
    const char* nombre;
    std::vector<std::string> argumentos;  // how the user configures
    const char* motivo;
};

const std::vector<Configuracion> configuraciones = {
    {"PresetPrograma", {"--preset", "programa"}, "scripts/run, the README's first command"},
    {"SinPreset", {"-G", "Ninja"}, "a plain configure: Release when no build type is given"},
};

void PrintTo(const Configuracion& c, std::ostream* salida) { *salida << c.nombre; }

// Runs cmake in an environment where pkg-config sees no module, and where CMake searches
// neither its system folders nor PATH: a REQUIRED lookup of anything but the toolchain
// (which is named) fails the configure. The test libraries are also disabled by name.
prueba::Resultado cmake(const std::vector<std::string>& argumentos) {
    std::vector<std::string> orden = {"PKG_CONFIG_LIBDIR=", "PKG_CONFIG_PATH=", PRIMOS_CMAKE};
    orden.insert(orden.end(), argumentos.begin(), argumentos.end());
    return prueba::ejecuta_env(orden, 600);
}

std::string lee(const fs::path& archivo) { return prueba::lee_archivo(archivo.string()); }

std::set<std::string> archivos_bajo(const fs::path& raiz) {
    std::set<std::string> archivos;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(raiz))
        if (!e.is_directory()) archivos.insert(fs::relative(e.path(), raiz).generic_string());
    return archivos;
}

class MaquinaNueva : public testing::TestWithParam<Configuracion> {};

TEST_P(MaquinaNueva, ConfiguraConstruyeInstalaYDialoga) {
    const fs::path carpeta = fs::path(PRIMOS_CARPETA) / GetParam().nombre;
    const fs::path arbol = carpeta / "build";
    const fs::path raiz = carpeta / "raiz";
    fs::remove_all(carpeta);

    std::vector<std::string> configura = {"-S", PRIMOS_FUENTE, "-B", arbol.string()};
    configura.insert(configura.end(), GetParam().argumentos.begin(), GetParam().argumentos.end());
    configura.insert(configura.end(), {
        "--no-warn-unused-cli",
        "-DCMAKE_CXX_COMPILER=" PRIMOS_COMPILADOR,
        "-DCMAKE_MAKE_PROGRAM=" PRIMOS_NINJA,
        "-DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF",
        "-DCMAKE_FIND_USE_SYSTEM_ENVIRONMENT_PATH=OFF",
        "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
        "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON",
        "-DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON",
    });
    const prueba::Resultado configurado = cmake(configura);
    ASSERT_EQ(configurado.estado, 0) << GetParam().motivo << "\n" << configurado.salida << configurado.error;

    const std::string cache = lee(arbol / "CMakeCache.txt");
    EXPECT_NE(cache.find("\nCMAKE_BUILD_TYPE:STRING=Release\n"), std::string::npos) << "not an optimised build";
    EXPECT_EQ(lee(arbol / "build.ninja").find("-Werror"), std::string::npos)
        << "a user's build must not turn warnings into errors";

    const prueba::Resultado construido = cmake({"--build", arbol.string()});
    ASSERT_EQ(construido.estado, 0) << construido.salida << construido.error;
    const prueba::Resultado instalado = cmake({"--install", arbol.string(), "--prefix", raiz.string()});
    ASSERT_EQ(instalado.estado, 0) << instalado.salida << instalado.error;

    EXPECT_EQ(archivos_bajo(raiz), (std::set<std::string>{
        "bin/primos", "share/man/man1/primos.1", "share/doc/primos/README.md",
        "share/doc/primos/LICENSE"}));
    const prueba::Resultado r = prueba::ejecuta_programa((raiz / "bin/primos").string(), "5\n");
    EXPECT_EQ(r.salida, prueba::prompt + prueba::fijas + "8 = 3 + 5\n10 = 3 + 7\n12 = 5 + 7\n");
    EXPECT_EQ(r.estado, 0);
    EXPECT_EQ(r.error, "");
}

INSTANTIATE_TEST_SUITE_P(Tabla, MaquinaNueva, testing::ValuesIn(configuraciones),
                         [](const testing::TestParamInfo<Configuracion>& info) { return info.param.nombre; });

// What the program answers to a count of 5.
const std::string cinco = prueba::prompt + prueba::fijas + "8 = 3 + 5\n10 = 3 + 7\n12 = 5 + 7\n";
const std::string construye = "scripts/run: building the program in build/programa\n";

// A copy of the source as a fresh clone has it: everything but the build trees and git.
fs::path copia_fuente(const std::string& nombre) {
    const fs::path copia = fs::path(PRIMOS_CARPETA) / nombre;
    fs::remove_all(copia);
    fs::create_directories(copia);
    for (const fs::directory_entry& e : fs::directory_iterator(PRIMOS_FUENTE)) {
        const std::string parte = e.path().filename().string();
        if (parte != "build" && parte != ".git")
            fs::copy(e.path(), copia / parte, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    return copia;
}

// Runs the copy's scripts/run with the count on standard input, with this tree's CMake and
// Ninja first in PATH and the compiler given by CXX, in the C locale. `juntas`: standard
// error into standard output, in the order a terminal would show them.
prueba::Resultado corre(const fs::path& copia, const std::string& compilador, bool juntas) {
    const char* antes = std::getenv("PATH");
    const std::string camino = fs::path(PRIMOS_CMAKE).parent_path().string() + ":" +
                               fs::path(PRIMOS_NINJA).parent_path().string() + ":" +
                               (antes != nullptr ? antes : "/usr/bin:/bin");
    prueba::Opciones opciones;
    opciones.argumentos = {"-u", "NINJA_STATUS", "-u", "CMAKE_GENERATOR", "LC_ALL=C", "PATH=" + camino,
                           "CXX=" + compilador};
    if (juntas) opciones.argumentos.insert(opciones.argumentos.end(), {"/bin/sh", "-c", "exec \"$0\" 2>&1"});
    opciones.argumentos.push_back((copia / "scripts/run").string());
    opciones.segundos_max = 600;
    return prueba::ejecuta_programa("/usr/bin/env", "5\n", opciones);
}

// From scratch: a line, Ninja's progress, then the program's prompt and its lines, nothing
// after them. Again with nothing to build: the program alone. With a compile error put in:
// the compiler's message, a failed status, and the program built before is not started.
// Mended: built again and started.
TEST(ScriptsRun, MuestraLaConstruccionYArrancaElPrograma) {
    const fs::path copia = copia_fuente("run");
    const prueba::Resultado limpio = corre(copia, PRIMOS_COMPILADOR, true);
    ASSERT_EQ(limpio.estado, 0) << limpio.salida;
    EXPECT_TRUE(limpio.salida.starts_with(construye)) << limpio.salida;
    EXPECT_NE(limpio.salida.find("[1/"), std::string::npos) << "no progress from Ninja:\n" << limpio.salida;
    EXPECT_NE(limpio.salida.find("Linking CXX executable primos\n"), std::string::npos) << limpio.salida;
    EXPECT_EQ(limpio.salida.find("-- Configuring done"), std::string::npos)
        << "CMake's report of a configure that worked is noise:\n" << limpio.salida;
    EXPECT_TRUE(limpio.salida.ends_with("\n" + cinco)) << "the program's text must come last:\n" << limpio.salida;

    const prueba::Resultado al_dia = corre(copia, PRIMOS_COMPILADOR, false);
    EXPECT_EQ(al_dia.estado, 0);
    EXPECT_EQ(al_dia.salida, cinco);
    EXPECT_EQ(al_dia.error, "") << "nothing to build, nothing to say";

    const fs::path principal = copia / "src/main.cpp";
    const std::string original = lee(principal);
    std::ofstream(principal, std::ios::app) << "int roto = sin_declarar;\n";
    const prueba::Resultado roto = corre(copia, PRIMOS_COMPILADOR, false);
    EXPECT_NE(roto.estado, 0);
    EXPECT_EQ(roto.salida, "") << "the program built before must not start";
    EXPECT_TRUE(roto.error.starts_with(construye)) << roto.error;
    EXPECT_NE(roto.error.find("src/main.cpp"), std::string::npos) << roto.error;
    EXPECT_NE(roto.error.find("error: "), std::string::npos) << "no compiler message:\n" << roto.error;
    EXPECT_NE(roto.error.find("sin_declarar"), std::string::npos) << roto.error;

    std::ofstream(principal, std::ios::trunc) << original;
    const prueba::Resultado arreglado = corre(copia, PRIMOS_COMPILADOR, false);
    EXPECT_EQ(arreglado.estado, 0) << arreglado.error;
    EXPECT_EQ(arreglado.salida, cinco);
    EXPECT_TRUE(arreglado.error.starts_with(construye)) << arreglado.error;
}

// A configure that fails (no compiler where CXX says) shows CMake's report and fails.
TEST(ScriptsRun, SinCompiladorMuestraElInformeDeCMake) {
    const fs::path copia = copia_fuente("run_sin_compilador");
    const prueba::Resultado r = corre(copia, "/no/hay/compilador", false);
    EXPECT_NE(r.estado, 0);
    EXPECT_EQ(r.salida, "");
    EXPECT_TRUE(r.error.starts_with(construye)) << r.error;
    EXPECT_NE(r.error.find("/no/hay/compilador"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("scripts/run: CMake could not configure build/programa"), std::string::npos) << r.error;
}

struct Opcion {
    const char* nombre;
    std::vector<std::string> argumentos;
    const char* bandera;  // in every compile and link command, or nullptr
    const char* error;    // what a refused configure says, or nullptr
};

void PrintTo(const Opcion& o, std::ostream* salida) { *salida << o.nombre; }

const std::vector<Opcion> opciones = {
    {"Tsan", {"-DPRIMOS_TSAN=ON"}, "-fsanitize=thread", nullptr},
    {"Sanitizadores", {"-DPRIMOS_SANITIZADORES=ON"}, "-fsanitize=address,undefined", nullptr},
    {"Ambos", {"-DPRIMOS_TSAN=ON", "-DPRIMOS_SANITIZADORES=ON"}, nullptr, "cannot be on together"},
};

// Each option alone puts its sanitizer in every compile and link command of the program;
// the two at once are refused by name. Configured only, with the toolchain alone.
class OpcionDeConstruccion : public testing::TestWithParam<Opcion> {};

TEST_P(OpcionDeConstruccion, LoQueDiceSuNombre) {
    const fs::path arbol = fs::path(PRIMOS_CARPETA) / "opciones" / GetParam().nombre;
    fs::remove_all(arbol);
    std::vector<std::string> configura = {"-S", PRIMOS_FUENTE, "-B", arbol.string(), "-G", "Ninja",
                                          "-DCMAKE_CXX_COMPILER=" PRIMOS_COMPILADOR,
                                          "-DCMAKE_MAKE_PROGRAM=" PRIMOS_NINJA};
    configura.insert(configura.end(), GetParam().argumentos.begin(), GetParam().argumentos.end());
    const prueba::Resultado r = cmake(configura);
    if (GetParam().error != nullptr) {
        EXPECT_NE(r.estado, 0);
        EXPECT_NE(r.error.find(GetParam().error), std::string::npos) << r.error;
        return;
    }
    ASSERT_EQ(r.estado, 0) << r.salida << r.error;
    // Each `build` statement is followed by its variables: a compile's FLAGS, a link's
    // LINK_FLAGS.
    std::istringstream ninja(lee(arbol / "build.ninja"));
    std::string sentencia;
    int compilaciones = 0, enlaces = 0;
    for (std::string linea; std::getline(ninja, linea);) {
        if (linea.starts_with("build ")) sentencia = linea;
        const bool compila = sentencia.find(".cpp.o: CXX_COMPILER") != std::string::npos && linea.starts_with("  FLAGS = ");
        const bool enlaza =
            sentencia.find(": CXX_EXECUTABLE_LINKER") != std::string::npos && linea.starts_with("  LINK_FLAGS = ");
        if (compila || enlaza) {
            EXPECT_NE(linea.find(GetParam().bandera), std::string::npos) << sentencia << "\n" << linea;
        }
        compilaciones += compila;
        enlaces += enlaza;
    }
    EXPECT_GE(compilaciones, 2);
    EXPECT_GE(enlaces, 1);
}

INSTANTIATE_TEST_SUITE_P(Tabla, OpcionDeConstruccion, testing::ValuesIn(opciones),
                         [](const testing::TestParamInfo<Opcion>& info) { return info.param.nombre; });

}  // namespace
