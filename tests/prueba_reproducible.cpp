// The packages are the same bytes wherever and whenever they are built: two copies of the
// sources, at paths of different lengths, each built by the `deb` or `windows` workflow as a
// user runs it, one a git checkout and the other a tarball's files left owner-only. The Debian
// package's files carry the time of the last commit, or of the changelog's newest entry, and
// Debian's modes under any umask; the Windows zip's, the last commit's.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "proceso.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path carpeta = PRIMOS_CARPETA;
const std::string una_fecha = "1700000000";  // 2023-11-14 22:13:20 UTC, not the changelog's

// A program with the environment changed as `env` changes it, from the given folder.
prueba::Resultado en(const fs::path& donde, const std::vector<std::string>& argumentos) {
    std::vector<std::string> orden = {"-C", donde.string()};
    orden.insert(orden.end(), argumentos.begin(), argumentos.end());
    return prueba::ejecuta_env(orden, 600);
}

std::string lee(const fs::path& archivo) { return prueba::lee_archivo(archivo.string()); }

// The sources as they stand, without the build trees and git's own folder.
void copia_fuente(const fs::path& destino) {
    fs::remove_all(destino);
    fs::create_directories(destino);
    for (const fs::directory_entry& e : fs::directory_iterator(PRIMOS_FUENTE))
        if (e.path().filename() != "build" && e.path().filename() != ".git")
            fs::copy(e.path(), destino / e.path().filename(), fs::copy_options::recursive);
}

// As a checkout under umask 077 leaves them: nothing for the group or the others.
void solo_el_dueno(const fs::path& raiz) {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(raiz))
        fs::permissions(e.path(), fs::perms::group_all | fs::perms::others_all, fs::perm_options::remove);
}

// The package the workflow made in a copy of the sources.
fs::path paquete(const fs::path& fuente) {
    for (const fs::directory_entry& e : fs::directory_iterator(fuente / "build/deb"))
        if (e.path().filename().string().starts_with("primos_" PRIMOS_VERSION "_") && e.path().extension() == ".deb")
            return e.path();
    ADD_FAILURE() << "no package in " << fuente / "build/deb";
    return {};
}

// The time of every regular file the package unpacks to, in seconds since 1970.
std::set<long long> fechas(const fs::path& deb, const fs::path& raiz) {
    fs::remove_all(raiz);
    fs::create_directories(raiz);
    EXPECT_EQ(en(".", {PRIMOS_DPKG_DEB, "-x", deb.string(), raiz.string()}).estado, 0);
    std::set<long long> todas;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(raiz))
        if (e.is_regular_file()) {
            const auto t = std::chrono::file_clock::to_sys(e.last_write_time());
            todas.insert(std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count());
        }
    return todas;
}

// Each folder or file the package holds, with its mode and owner as dpkg-deb lists them.
std::set<std::string> modos(const fs::path& deb) {
    const prueba::Resultado r = en(".", {PRIMOS_DPKG_DEB, "-c", deb.string()});
    EXPECT_EQ(r.estado, 0) << r.error;
    std::set<std::string> todos;
    std::istringstream listado(r.salida);
    for (std::string modo, dueno, tamano, dia, hora, ruta; listado >> modo >> dueno >> tamano >> dia >> hora >> ruta;)
        todos.insert(modo + " " + dueno + " " + ruta);
    return todos;
}

// The changelog's newest entry's date, read by date(1) from its trailer line.
long long fecha_del_changelog() {
    std::istringstream changelog(lee(fs::path(PRIMOS_FUENTE) / "cmake/debian/changelog"));
    std::string linea;
    while (std::getline(changelog, linea) && !linea.starts_with(" -- ")) {}
    const std::string fecha = linea.substr(linea.find(">  ") + 3);
    const prueba::Resultado r = en(".", {"TZ=UTC", "date", "-d", fecha, "+%s"});
    EXPECT_EQ(r.estado, 0) << linea << r.error;
    return std::stoll(r.salida);
}

// Two copies of the sources under `raiz`: a git checkout whose last commit is una_fecha, and
// a tarball's files, owner-only, at a longer path. Empty when git fails.
struct Copias {
    fs::path git;
    fs::path tarball;
};

Copias copias_de_la_fuente(const fs::path& raiz) {
    const Copias copias{raiz / "git", raiz / "un/tarball/en/una/carpeta/mas/larga"};
    copia_fuente(copias.git);
    copia_fuente(copias.tarball);
    solo_el_dueno(copias.tarball);
    const std::vector<std::string> identidad = {PRIMOS_GIT, "-c", "user.name=primos", "-c",
                                                "user.email=primos@example.org", "-c", "commit.gpgsign=false"};
    // Each step in the checkout, reported when it fails.
    const auto paso = [&](std::vector<std::string> antes, std::initializer_list<std::string> orden) {
        antes.insert(antes.end(), identidad.begin(), identidad.end());
        antes.insert(antes.end(), orden);
        const prueba::Resultado r = en(copias.git, antes);
        EXPECT_EQ(r.estado, 0) << r.salida << r.error;
        return r.estado == 0;
    };
    const bool hecho = paso({}, {"init", "-q"}) && paso({}, {"add", "-A"}) &&
                       paso({"GIT_AUTHOR_DATE=@" + una_fecha + " +0000", "GIT_COMMITTER_DATE=@" + una_fecha + " +0000"},
                            {"commit", "-q", "--no-verify", "-m", "sources"});
    return hecho ? copias : Copias{};
}

// A workflow (`flujo`, cmake and its arguments) in both copies, as users run it: in the
// checkout with no time given (the commit's is taken), then, a build later and elsewhere, in
// the tarball's files with the commit's time given.
void construye_ambas(const Copias& copias, const std::vector<std::string>& flujo) {
    std::vector<std::string> desde_git = {"-u", "SOURCE_DATE_EPOCH"};
    desde_git.insert(desde_git.end(), flujo.begin(), flujo.end());
    const prueba::Resultado primero = en(copias.git, desde_git);
    ASSERT_EQ(primero.estado, 0) << primero.salida << primero.error;
    std::vector<std::string> con_fecha = {"SOURCE_DATE_EPOCH=" + una_fecha};
    con_fecha.insert(con_fecha.end(), flujo.begin(), flujo.end());
    const prueba::Resultado segundo = en(copias.tarball, con_fecha);
    ASSERT_EQ(segundo.estado, 0) << segundo.salida << segundo.error;
}

TEST(PaqueteReproducible, MismosBytesDeOtraCarpetaYOtraHora) {
    if (std::string(PRIMOS_DPKG_BUILDFLAGS).empty() || std::string(PRIMOS_DPKG_DEB).empty())
        GTEST_SKIP() << "dpkg-dev is not installed";
    if (std::string(PRIMOS_GIT).empty()) GTEST_SKIP() << "git is not installed";
    const Copias copias = copias_de_la_fuente(carpeta / "deb");
    const auto& [git, tarball] = copias;
    ASSERT_FALSE(git.empty());
    const std::vector<std::string> flujo = {PRIMOS_CMAKE, "--workflow", "--preset", "deb"};
    construye_ambas(copias, flujo);
    if (HasFatalFailure()) return;

    const std::string bytes = lee(paquete(git));
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == lee(paquete(tarball))) << "cmp " << paquete(git) << " " << paquete(tarball);
    EXPECT_EQ(fechas(paquete(git), carpeta / "deb/git_desempaquetado"), std::set<long long>{std::stoll(una_fecha)});

    // The tarball's files with no time given: the changelog's. Under umask 077 the outer
    // archive's own members come out owner-only (CPack takes their modes from its working
    // files; dpkg ignores them), but what the package installs keeps Debian's modes.
    std::vector<std::string> estricto = {"-u", "SOURCE_DATE_EPOCH", "/bin/sh", "-c", "umask 077 && exec \"$@\"", "sh"};
    estricto.insert(estricto.end(), flujo.begin(), flujo.end());
    const prueba::Resultado tercero = en(tarball, estricto);
    ASSERT_EQ(tercero.estado, 0) << tercero.salida << tercero.error;
    EXPECT_EQ(fechas(paquete(tarball), carpeta / "deb/tarball_desempaquetado"),
              std::set<long long>{fecha_del_changelog()});
    EXPECT_EQ(modos(paquete(tarball)), modos(paquete(git)));
    for (const std::string& modo : modos(paquete(tarball)))
        EXPECT_TRUE(modo.starts_with("drwxr-xr-x root/root ") || modo.starts_with("-rw-r--r-- root/root ") ||
                    modo == "-rwxr-xr-x root/root ./usr/bin/primos") << modo;
}

// The modification time of a zip's first member, from its "UT" extra field (Info-ZIP's
// extended time stamp: seconds since 1970, four bytes, least significant first); -1 if the
// member has none.
long long fecha_del_primer_miembro(const std::string& zip) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(zip.at(i)); };
    const auto dos = [&](std::size_t i) { return std::size_t{byte(i)} | std::size_t{byte(i + 1)} << 8; };
    if (zip.size() < 30 || zip.compare(0, 4, "PK\x03\x04") != 0) return -1;
    const std::size_t fin = 30 + dos(26) + dos(28);
    for (std::size_t i = 30 + dos(26); i + 4 <= fin; i += 4 + dos(i + 2))
        if (zip[i] == 'U' && zip[i + 1] == 'T' && dos(i + 2) >= 5 && (byte(i + 4) & 1) != 0)
            return static_cast<long long>(dos(i + 5) | dos(i + 7) << 16);
    return -1;
}

TEST(PaqueteReproducible, ZipDeWindowsMismosBytesDeOtraCarpetaYOtraHora) {
    if (std::string(PRIMOS_MINGW).empty()) GTEST_SKIP() << "mingw-w64 is not installed";
    if (std::string(PRIMOS_GIT).empty()) GTEST_SKIP() << "git is not installed";
    const Copias copias = copias_de_la_fuente(carpeta / "zip");
    const auto& [git, tarball] = copias;
    ASSERT_FALSE(git.empty());
    const std::string zip = "build/windows/primos-" PRIMOS_VERSION "-win64.zip";
    // The program's header holds the link time unless it is told not to: the second build,
    // a minute later, would differ.
    construye_ambas(copias, {PRIMOS_CMAKE, "--workflow", "--preset", "windows"});
    if (HasFatalFailure()) return;

    const std::string bytes = lee(git / zip);
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == lee(tarball / zip)) << "cmp " << git / zip << " " << tarball / zip;
    EXPECT_EQ(fecha_del_primer_miembro(bytes), std::stoll(una_fecha));
}

}  // namespace
