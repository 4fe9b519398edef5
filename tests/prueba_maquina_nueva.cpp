// The user's path on a machine with only the toolchain: the program's preset, and a plain
// configure with no preset, each from scratch in a folder of its own with every library and
// tool beyond the compiler, CMake and Ninja out of reach. The build must be optimised, have
// no -Werror, install its files, and the installed program must answer a count of 5.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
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
prueba::Resultado cmake(std::vector<std::string> argumentos) {
    prueba::Opciones opciones;
    opciones.argumentos = {"PKG_CONFIG_LIBDIR=", "PKG_CONFIG_PATH=", PRIMOS_CMAKE};
    opciones.argumentos.insert(opciones.argumentos.end(), argumentos.begin(), argumentos.end());
    opciones.segundos_max = 600;
    return prueba::ejecuta_programa("/usr/bin/env", "", opciones);
}

std::string lee(const fs::path& archivo) {
    std::ifstream entrada(archivo, std::ios::binary);
    return {std::istreambuf_iterator<char>(entrada), {}};
}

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

}  // namespace
