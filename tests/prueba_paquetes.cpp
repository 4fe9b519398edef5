// What a user gets: the Debian package unpacked into a folder (its files, its fields, the
// installed program's dialogue and hardening) and judged by lintian; the Windows zip's
// contents; the manual page as groff and man render it, at 80 columns. A package not made is
// a skipped test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "casos_proceso.hpp"
#include "proceso.hpp"

namespace {

namespace fs = std::filesystem;

const std::string version = PRIMOS_VERSION;
const std::string dpkg_deb = PRIMOS_DPKG_DEB;  // each tool empty when not installed
const std::string lintian = PRIMOS_LINTIAN;
const std::string groff = PRIMOS_GROFF;
const std::string man = PRIMOS_MAN;
const std::string readelf = PRIMOS_READELF;

prueba::Resultado ejecuta(const std::string& programa, std::vector<std::string> argumentos) {
    prueba::Opciones opciones;
    opciones.argumentos = std::move(argumentos);
    opciones.segundos_max = 300;
    return prueba::ejecuta_programa(programa, "", opciones);
}

std::set<std::string> archivos_bajo(const fs::path& raiz) {
    std::set<std::string> archivos;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(raiz))
        if (!e.is_directory()) archivos.insert(fs::relative(e.path(), raiz).generic_string());
    return archivos;
}

std::set<std::string> lineas(const std::string& texto) {
    std::set<std::string> todas;
    std::istringstream entrada(texto);
    for (std::string linea; std::getline(entrada, linea);) todas.insert(linea);
    return todas;
}

class PaqueteDebian : public testing::Test {
protected:
    void SetUp() override {
        if (dpkg_deb.empty()) GTEST_SKIP() << "dpkg-deb is not installed";
        if (fs::is_directory(PRIMOS_CARPETA_DEB))
            for (const fs::directory_entry& e : fs::directory_iterator(PRIMOS_CARPETA_DEB)) {
                const std::string nombre = e.path().filename().string();
                if (nombre.starts_with("primos_" + version + "_") && nombre.ends_with(".deb")) deb = e.path();
            }
        if (deb.empty()) GTEST_SKIP() << "no package primos_" << version << "_*.deb in " PRIMOS_CARPETA_DEB
                                      << " (cmake --workflow --preset deb)";
    }
    // The package's files in a folder of this test's own.
    fs::path desempaqueta() const {
        const fs::path raiz = fs::path(PRIMOS_CARPETA) / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(raiz);
        fs::create_directories(raiz);
        const prueba::Resultado extraido = ejecuta(dpkg_deb, {"-x", deb.string(), raiz.string()});
        EXPECT_EQ(extraido.estado, 0) << extraido.error;
        return raiz;
    }
    fs::path deb;
};

TEST_F(PaqueteDebian, DesempaquetadoDialoga) {
    const fs::path raiz = desempaqueta();
    EXPECT_EQ(archivos_bajo(raiz), (std::set<std::string>{
        "usr/bin/primos", "usr/share/man/man1/primos.1.gz", "usr/share/doc/primos/copyright",
        "usr/share/doc/primos/changelog.gz", "usr/share/doc/primos/README.md.gz",
        "usr/share/lintian/overrides/primos"}));
    const prueba::Resultado r = prueba::ejecuta_programa((raiz / "usr/bin/primos").string(), "5\n");
    EXPECT_EQ(r.salida, prueba::prompt + prueba::fijas + "8 = 3 + 5\n10 = 3 + 7\n12 = 5 + 7\n");
    EXPECT_EQ(r.estado, 0);
    EXPECT_EQ(r.error, "");
}

TEST_F(PaqueteDebian, Campos) {
    const prueba::Resultado r =
        ejecuta(dpkg_deb, {"--showformat=${Package} ${Version}\n${Depends}\n${Maintainer}\n", "-W", deb.string()});
    ASSERT_EQ(r.estado, 0) << r.error;
    std::istringstream campos(r.salida);
    std::string nombre, dependencias, responsable;
    std::getline(campos, nombre);
    std::getline(campos, dependencias);
    std::getline(campos, responsable);
    EXPECT_EQ(nombre, "primos " + version);
    // Computed from the binary by dpkg-shlibdeps: at least the C and C++ runtimes.
    EXPECT_TRUE(dependencias.starts_with("libc6 (>= ")) << dependencias;
    EXPECT_NE(dependencias.find("libstdc++6 (>= "), std::string::npos) << dependencias;
    EXPECT_NE(responsable.find(" <"), std::string::npos) << "a name and an address: " << responsable;
}

// Not a word, its notes and pedantic remarks included; what the package's overrides answer,
// each with its reason (cmake/debian/lintian-overrides), is left out, and an override that
// no longer matches anything is itself a note.
TEST_F(PaqueteDebian, LintianNoDiceNada) {
    if (lintian.empty()) GTEST_SKIP() << "lintian is not installed";
    const prueba::Resultado r = ejecuta(lintian, {"--display-info", "--pedantic", deb.string()});
    EXPECT_EQ(r.salida, "");
    EXPECT_EQ(r.estado, 0) << r.error;
}

// Debian's hardening, seen in the installed program itself (what lintian's hardening tags
// and hardening-check look at): each entry a listing of readelf's and the line it must show.
struct Endurecimiento {
    const char* nombre;
    std::vector<std::string> argumentos;  // readelf's, before the program
    std::string con, y_con, sin;          // the line holds the first two, not the third
    const char* motivo;
};

const std::vector<Endurecimiento> endurecimientos = {
    {"BindNow", {"-d", "-W"}, "(FLAGS)", "BIND_NOW", "", "-Wl,-z,now: every symbol bound at load time"},
    {"Pie", {"-d", "-W"}, "(FLAGS_1)", "PIE", "", "position-independent, for address randomisation"},
    {"Relro", {"-l", "-W"}, "GNU_RELRO", "", "", "-Wl,-z,relro: relocations read-only once done"},
    {"ProtectorDePila", {"--dyn-syms", "-W"}, "__stack_chk_fail@", "", "", "-fstack-protector-strong"},
    {"FuncionesFortificadas", {"--dyn-syms", "-W"}, "_chk@", "", "__stack_chk_fail@",
     "-D_FORTIFY_SOURCE=2: some libc call checked against its buffer's size"},
};

void PrintTo(const Endurecimiento& e, std::ostream* salida) { *salida << e.nombre; }

bool contiene(const std::string& linea, const std::string& texto) { return linea.find(texto) != std::string::npos; }

class ProgramaEndurecido : public PaqueteDebian, public testing::WithParamInterface<Endurecimiento> {};

TEST_P(ProgramaEndurecido, LoMuestraElBinario) {
    if (readelf.empty()) GTEST_SKIP() << "readelf is not installed";
    const Endurecimiento& e = GetParam();
    std::vector<std::string> argumentos = e.argumentos;
    argumentos.push_back((desempaqueta() / "usr/bin/primos").string());
    const prueba::Resultado r = ejecuta(readelf, argumentos);
    ASSERT_EQ(r.estado, 0) << r.error;
    bool visto = false;
    for (const std::string& linea : lineas(r.salida))
        visto = visto || (contiene(linea, e.con) && contiene(linea, e.y_con) && (e.sin.empty() || !contiene(linea, e.sin)));
    EXPECT_TRUE(visto) << e.motivo << "\n" << r.salida;
}

INSTANTIATE_TEST_SUITE_P(Debian, ProgramaEndurecido, testing::ValuesIn(endurecimientos),
                         [](const testing::TestParamInfo<Endurecimiento>& i) { return i.param.nombre; });

// Stripped as dh_strip strips: no symbols, no .comment (the compilers' versions).
TEST_F(PaqueteDebian, ProgramaSinSimbolosNiComentario) {
    if (readelf.empty()) GTEST_SKIP() << "readelf is not installed";
    const prueba::Resultado r = ejecuta(readelf, {"-S", "-W", (desempaqueta() / "usr/bin/primos").string()});
    ASSERT_EQ(r.estado, 0) << r.error;
    for (const char* seccion : {" .comment ", " .symtab ", " .debug_info "})
        EXPECT_EQ(r.salida.find(seccion), std::string::npos) << seccion << "\n" << r.salida;
}

TEST(ZipWindows, ElProgramaElReadmeYLaLicencia) {
    if (!fs::exists(PRIMOS_ZIP_WINDOWS))
        GTEST_SKIP() << PRIMOS_ZIP_WINDOWS << " was not made (cmake --workflow --preset windows)";
    const prueba::Resultado r = ejecuta(PRIMOS_CMAKE, {"-E", "tar", "tf", PRIMOS_ZIP_WINDOWS});
    ASSERT_EQ(r.estado, 0) << r.error;
    const std::string carpeta = "primos-" + version + "-win64/";
    EXPECT_EQ(lineas(r.salida),
              (std::set<std::string>{carpeta + "primos.exe", carpeta + "README.md", carpeta + "LICENSE"}));
}

// What `cmake --install` puts down (the same rules fill the .deb and the zip), and its README
// made for where it is installed: none of the checkout's folders, which are not installed.
TEST(Instalado, ElReadmeNoNombraLoQueNoSeInstala) {
    const fs::path raiz = fs::path(PRIMOS_CARPETA) / "instalado";
    fs::remove_all(raiz);
    const prueba::Resultado r = ejecuta(PRIMOS_CMAKE, {"--install", PRIMOS_ARBOL, "--prefix", raiz.string()});
    ASSERT_EQ(r.estado, 0) << r.error;
    EXPECT_EQ(archivos_bajo(raiz), (std::set<std::string>{"bin/primos", "share/man/man1/primos.1",
                                                          "share/doc/primos/README.md", "share/doc/primos/LICENSE"}));
    std::ifstream archivo(raiz / "share/doc/primos/README.md");
    const std::string readme{std::istreambuf_iterator<char>(archivo), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(readme.starts_with("# primos\n")) << readme;
    EXPECT_NE(readme.find("## Remove"), std::string::npos) << readme;
    for (const char* ausente : {"(doc/", "`doc/", "scripts/", "src/", "<!--", "\n\n\n"})
        EXPECT_EQ(readme.find(ausente), std::string::npos) << ausente << "\n" << readme;
    // Otherwise the repository's, byte for byte: nothing in it is taken for a variable.
    std::ifstream fuente(PRIMOS_README);
    std::string esperado;
    bool fuera = false;
    for (std::string linea; std::getline(fuente, linea);) {
        if (linea == "<!-- repositorio -->") fuera = true;
        if (!fuera && !(linea.empty() && esperado.ends_with("\n\n"))) esperado += linea + "\n";
        if (linea == "<!-- fin -->") fuera = false;
    }
    EXPECT_TRUE(readme == esperado) << readme;
    fs::remove_all(raiz);
}

TEST(PaginaManual, GroffNoAvisaDeNada) {
    if (groff.empty()) GTEST_SKIP() << "groff is not installed";
    const prueba::Resultado r = ejecuta(groff, {"-man", "-ww", "-z", PRIMOS_MANUAL});
    EXPECT_EQ(r.estado, 0);
    EXPECT_EQ(r.salida + r.error, "");
}

// The page as man shows it on a terminal of 80 columns, in plain ASCII.
prueba::Resultado manual_en_80_columnas() {
    prueba::Opciones opciones;
    opciones.argumentos = {"MANWIDTH=80", "LC_ALL=C", man, "-l", PRIMOS_MANUAL};
    return prueba::ejecuta_programa("/usr/bin/env", "", opciones);
}

TEST(PaginaManual, ManLaMuestraConSusSecciones) {
    if (man.empty()) GTEST_SKIP() << "man is not installed";
    const prueba::Resultado r = manual_en_80_columnas();
    EXPECT_EQ(r.estado, 0) << r.error;
    EXPECT_EQ(r.error, "");
    for (const char* texto : {"primos - list the even numbers from 4 on as sums of two primes", "Sample session",
                              "HOW THE COUNT IS READ", "THE FINAL WAIT", "On Linux", "On Windows",
                              "THE PROGRESS LINE", "EXIT STATUS", "EXAMPLES", "SEE ALSO"})
        EXPECT_NE(r.salida.find(texto), std::string::npos) << texto;
    // The version in the page's footer is the project's.
    EXPECT_NE(r.salida.find("primos " + version + " "), std::string::npos);
}

// Every line fits in 80 columns, and the running text of DESCRIPTION is not spread: a run
// of three blanks or more after a line's first word is a line justified around a word that
// cannot be broken (two blanks end a sentence).
TEST(PaginaManual, SeLeeEnOchentaColumnas) {
    if (man.empty()) GTEST_SKIP() << "man is not installed";
    const prueba::Resultado r = manual_en_80_columnas();
    ASSERT_EQ(r.estado, 0) << r.error;
    std::istringstream entrada(r.salida);
    bool en_descripcion = false;
    int lineas_descripcion = 0;
    for (std::string linea; std::getline(entrada, linea);) {
        EXPECT_LE(linea.size(), 80u) << linea;
        if (!linea.empty() && linea[0] != ' ') en_descripcion = linea == "DESCRIPTION";  // a section heading
        if (!en_descripcion || linea == "DESCRIPTION") continue;
        ++lineas_descripcion;
        const std::size_t texto = linea.find_first_not_of(' ');
        if (texto != std::string::npos) {
            EXPECT_EQ(linea.find("   ", texto), std::string::npos) << "spread: " << linea;
        }
    }
    EXPECT_GT(lineas_descripcion, 10);
}

}  // namespace
