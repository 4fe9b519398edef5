// The Windows program, build/windows/primos.exe, run under Wine: the same lines as on Linux
// with "\r\n" endings, the command interpreter's pause after the last line, the exit status,
// the long listing's checksum, and that it needs no DLL a bare Windows lacks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "casos_proceso.hpp"
#include "proceso.hpp"
#include "sumas.hpp"

namespace {

const std::string exe = PRIMOS_WINDOWS_EXE;        // the `windows` preset's program, if built
const std::string wine = PRIMOS_WINE;              // empty when Wine was not found
const std::string objdump = PRIMOS_OBJDUMP_WINDOWS;  // empty when not found

// What Wine's cmd prints for `pause` with LC_ALL=C, on standard output, with no line end.
// Windows' own cmd prints "Press any key to continue . . . " or its translation.
const std::string pausa = "Press any key to continue... ";

// The text as the Windows program writes it: each "\n" as "\r\n".
std::string con_crlf(const std::string& texto) {
    std::string salida;
    for (const char c : texto) {
        if (c == '\n') salida += '\r';
        salida += c;
    }
    return salida;
}

// Wine in the tests' own prefix, quiet, in English, touching nothing in the home folder, and
// without TMPDIR, which Debian 13's Wine aborts on (tests/wine.sh).
prueba::Resultado en_wine(const std::string& entrada, prueba::Opciones opciones = {}) {
    opciones.argumentos = {"-u", "TMPDIR", "WINEPREFIX=" PRIMOS_WINEPREFIX, "WINEDEBUG=-all", "LC_ALL=C",
                           "WINEDLLOVERRIDES=winemenubuilder.exe=d;mscoree,mshtml=", wine, exe};
    return prueba::ejecuta_programa("/usr/bin/env", entrada, opciones);
}

class Windows : public testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(exe))
            GTEST_SKIP() << exe << " is not built (cmake --workflow --preset windows, with mingw-w64)";
        if (wine.empty()) GTEST_SKIP() << "Wine is not installed";
    }
};

class TablaWindows : public Windows, public testing::WithParamInterface<prueba::Caso> {};

TEST_P(TablaWindows, LasMismasLineasYLaPausaAlFinal) {
    const prueba::Resultado r = en_wine(GetParam().entrada);
    EXPECT_EQ(r.salida, con_crlf(GetParam().salida) + pausa) << GetParam().motivo;
    EXPECT_EQ(r.estado, 0);
    EXPECT_EQ(r.error, "") << "nothing on standard error";
}

INSTANTIATE_TEST_SUITE_P(Tabla, TablaWindows, testing::ValuesIn(prueba::casos_de_proceso),
                         prueba::nombre_de_caso);

TEST_F(Windows, LaPausaEsperaUnaTecla) {
    // Standard input stays open: the program must still be running after the message and
    // end on the key alone.
    prueba::Opciones opciones;
    opciones.aviso = pausa;
    opciones.tecla = "x";
    opciones.segundos_max = 30;
    const prueba::Resultado r = en_wine("2\n", opciones);
    EXPECT_TRUE(r.esperaba) << "pause returned without a key";
    EXPECT_TRUE(r.a_tiempo) << "the key did not end the wait";
    EXPECT_EQ(r.salida, con_crlf(prueba::prompt + prueba::fijas) + pausa);
    EXPECT_EQ(r.estado, 0);
    EXPECT_EQ(r.error, "");
}

TEST_F(Windows, CuentaDemasiadoGrandeYLectorQueSeVa) {
    // Read as 2147483647; the reader leaves after a few lines, as `more` quitting would.
    const std::string inicio =
        con_crlf(prueba::prompt + prueba::fijas + "8 = 3 + 5\n10 = 3 + 7\n12 = 5 + 7\n");
    prueba::Opciones opciones;
    opciones.bytes_a_leer = inicio.size();
    opciones.segundos_max = 30;
    const prueba::Resultado r = en_wine("99999999999\n", opciones);
    EXPECT_TRUE(r.a_tiempo);
    EXPECT_EQ(r.salida, inicio);
    EXPECT_EQ(r.estado, 0) << "a reader that goes away is not an error";
    EXPECT_EQ(r.error, "");
}

TEST_F(Windows, DiscoLlenoEsEstado1YUnaLinea) {
    prueba::Opciones opciones;
    opciones.archivo_salida = "/dev/full";
    for (const char* entrada : {"0\n", "1000\n"}) {
        const prueba::Resultado r = en_wine(entrada, opciones);
        EXPECT_EQ(r.estado, 1) << entrada;
        EXPECT_EQ(r.error,
                  "primos: error al escribir la salida: no queda espacio en el dispositivo\r\n");
    }
}

// A standard input that cannot be read: status 1 and the Spanish line after the prompt,
// then the pause, which finds no key either. Wine hands the program a directory and a closed
// descriptor as handles that cannot be read (ERROR_INVALID_FUNCTION), one open only for
// writing as an invalid handle, and memory that is not there as ERROR_NOT_READY.
struct EntradaRota {
    const char* nombre;
    int (*abre)();  // -1: no standard input at all
    const char* palabras;
};

void PrintTo(const EntradaRota& entrada, std::ostream* os) { *os << entrada.nombre; }

int directorio() { return open("/", O_RDONLY | O_CLOEXEC); }
int cerrada() { return -1; }
int solo_escritura() {
    // The file goes as soon as it is open: the descriptor is all the test needs.
    const std::string nombre = testing::TempDir() + "primos_windows_solo_escritura.txt";
    const int descriptor = open(nombre.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    unlink(nombre.c_str());
    return descriptor;
}
int memoria_ajena() { return open("/proc/self/mem", O_RDONLY | O_CLOEXEC); }

class LecturaWindows : public Windows, public testing::WithParamInterface<EntradaRota> {};

TEST_P(LecturaWindows, Estado1YUnaLineaTrasElPrompt) {
    const int descriptor = GetParam().abre();
    prueba::Opciones opciones;
    opciones.descriptor_entrada = descriptor;
    opciones.sin_entrada = descriptor < 0;
    opciones.segundos_max = 30;
    const prueba::Resultado r = en_wine("", opciones);
    if (descriptor >= 0) close(descriptor);
    EXPECT_EQ(r.salida, con_crlf(prueba::prompt) + pausa) << "the prompt, nothing listed, the pause";
    EXPECT_EQ(r.estado, 1);
    EXPECT_EQ(r.error, std::string("primos: error al leer la cuenta: ") + GetParam().palabras + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Tabla, LecturaWindows,
    testing::Values(EntradaRota{"Directorio", directorio, "la entrada no admite lectura"},
                    EntradaRota{"Cerrada", cerrada, "la entrada no admite lectura"},
                    EntradaRota{"SoloEscritura", solo_escritura, "la entrada estandar no esta abierta para leer"},
                    EntradaRota{"MemoriaSinMapear", memoria_ajena, "error de entrada/salida"}),
    [](const testing::TestParamInfo<EntradaRota>& info) { return std::string(info.param.nombre); });

std::string sha256(const std::string& texto) {
    const std::filesystem::path archivo = testing::TempDir() + "primos_windows_listado.txt";
    std::ofstream(archivo, std::ios::binary) << texto;
    prueba::Opciones opciones;
    opciones.argumentos = {archivo.string()};
    const prueba::Resultado r = prueba::ejecuta_programa("/usr/bin/sha256sum", "", opciones);
    std::filesystem::remove(archivo);
    return r.salida.substr(0, 64);
}

TEST_F(Windows, Cuenta1e6IgualQueEnLinux) {
    const prueba::Resultado r = en_wine("1000000\n");
    ASSERT_EQ(r.estado, 0);
    EXPECT_EQ(r.error, "");
    ASSERT_TRUE(r.salida.ends_with("\r\n" + pausa));
    std::string listado = r.salida.substr(0, r.salida.size() - pausa.size());
    const auto finales = std::count(listado.begin(), listado.end(), '\n');
    EXPECT_EQ(finales, 1000000);
    EXPECT_EQ(std::count(listado.begin(), listado.end(), '\r'), finales);
    EXPECT_EQ(listado.find('\r'), listado.find("\r\n")) << "a carriage return alone";
    std::erase(listado, '\r');
    // The Linux program's sum for this count, also checked in prueba_sumas.cpp.
    EXPECT_EQ(sha256(listado), prueba::suma_1e6);
}

TEST_F(Windows, Cuenta1e7EnteraSinColgarse) {
    // About 300 blocks handed from thread to thread in Windows' threading runtime.
    prueba::Opciones opciones;
    opciones.archivo_salida = "/dev/null";
    opciones.segundos_max = 60;
    const prueba::Resultado r = en_wine("10000000\n", opciones);
    EXPECT_TRUE(r.a_tiempo);
    EXPECT_EQ(r.estado, 0);
    EXPECT_EQ(r.error, "");
}

TEST_F(Windows, SoloDllsQueTodoWindowsTiene) {
    if (objdump.empty()) GTEST_SKIP() << "x86_64-w64-mingw32-objdump is not installed";
    prueba::Opciones opciones;
    opciones.argumentos = {"-p", exe};
    const prueba::Resultado r = prueba::ejecuta_programa(objdump, "", opciones);
    ASSERT_EQ(r.estado, 0) << r.error;
    std::set<std::string> dlls;
    std::istringstream lineas(r.salida);
    for (std::string linea; std::getline(lineas, linea);) {
        const auto donde = linea.find("DLL Name: ");
        if (donde == std::string::npos) continue;
        std::string dll = linea.substr(donde + 10);
        std::transform(dll.begin(), dll.end(), dll.begin(), [](unsigned char c) { return std::tolower(c); });
        dlls.insert(dll);
    }
    // Statically linked: no libstdc++, libgcc or winpthread DLL beside the program.
    EXPECT_EQ(dlls, (std::set<std::string>{"kernel32.dll", "msvcrt.dll"}));
}

}  // namespace
