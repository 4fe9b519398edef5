// A person's session at a real terminal, under tmux: a shell in a detached window of fixed
// size runs primos, a count is typed, the lines and the wait message are read off the
// screen, a key is pressed, and the shell's terminal settings are the same afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "proceso.hpp"

namespace {

const std::string programa = PRIMOS_PROGRAMA;
const std::string tmux = PRIMOS_TMUX;  // empty when tmux was not found

// A tmux server of the test's own (no configuration file), and a folder for its socket and
// the files the shell in its window writes. Both go away with the test.
struct Sesion {
    std::filesystem::path carpeta;
    std::string socket;

    Sesion();
    Sesion(const Sesion&) = delete;
    Sesion& operator=(const Sesion&) = delete;
    ~Sesion();
};

// Runs one tmux command on the test's server and returns what it printed.
std::string orden(const Sesion& s, const std::vector<std::string>& argumentos, bool debe_salir_bien = true) {
    prueba::Opciones opciones;
    opciones.argumentos = {"-S", s.socket, "-f", "/dev/null"};
    opciones.argumentos.insert(opciones.argumentos.end(), argumentos.begin(), argumentos.end());
    opciones.segundos_max = 10;
    const prueba::Resultado r = prueba::ejecuta_programa(tmux, "", opciones);
    if (debe_salir_bien && r.estado != 0)
        throw std::runtime_error("tmux " + argumentos.front() + " failed: " + r.error);
    return r.salida;
}

Sesion::Sesion() {
    char plantilla[] = "/tmp/primos-tmux-XXXXXX";
    if (mkdtemp(plantilla) == nullptr) throw std::runtime_error("mkdtemp");
    carpeta = plantilla;
    socket = (carpeta / "servidor").string();
}

Sesion::~Sesion() {
    orden(*this, {"kill-server"}, false);
    std::filesystem::remove_all(carpeta);
}

// The window's screen as text, one line per row, trailing blanks dropped.
std::string pantalla(const Sesion& s) { return orden(s, {"capture-pane", "-p", "-t", "prueba"}); }

// Types text, or presses one named key ("Enter").
void teclea(const Sesion& s, const std::string& texto) { orden(s, {"send-keys", "-t", "prueba", "-l", texto}); }
void pulsa(const Sesion& s, const std::string& tecla) { orden(s, {"send-keys", "-t", "prueba", tecla}); }

// Looks at the screen until `texto` is on it, or the time is up.
bool espera(const Sesion& s, const std::string& texto, int segundos = 10) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
    while (pantalla(s).find(texto) == std::string::npos) {
        if (std::chrono::steady_clock::now() > limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The command the shell in the window is running in the foreground, or the shell itself.
std::string en_primer_plano(const Sesion& s) {
    return orden(s, {"display-message", "-p", "-t", "prueba", "#{pane_current_command}"});
}

std::string lee_archivo(const std::filesystem::path& ruta) {
    std::ifstream archivo(ruta);
    std::ostringstream texto;
    texto << archivo.rdbuf();
    return texto.str();
}

TEST(Tmux, UnaPersonaPideOchoResultadosPulsaUnaTeclaYLaTerminalQuedaComoEstaba) {
    if (tmux.empty()) GTEST_SKIP() << "tmux is not installed";
    Sesion s;
    orden(s, {"new-session", "-d", "-s", "prueba", "-x", "120", "-y", "40", "PS1='$ ' exec sh"});
    ASSERT_TRUE(espera(s, "$")) << pantalla(s);

    // The settings are taken in the same shell right before and right after the program.
    const std::string antes = (s.carpeta / "antes").string();
    const std::string despues = (s.carpeta / "despues").string();
    teclea(s, "stty -a > '" + antes + "'; '" + programa + "'; echo FIN:$?; stty -a > '" + despues + "'");
    pulsa(s, "Enter");
    ASSERT_TRUE(espera(s, "Numero de resultados:")) << pantalla(s);

    teclea(s, "8");
    pulsa(s, "Enter");
    const std::string esperado =
        "Numero de resultados: 8\n"
        "4 = 2 + 2\n6 = 3 + 3\n8 = 3 + 5\n10 = 3 + 7\n12 = 5 + 7\n14 = 3 + 11\n16 = 3 + 13\n18 = 5 + 13\n"
        "Presione una tecla para continuar . . .\n";
    ASSERT_TRUE(espera(s, esperado)) << pantalla(s);
    EXPECT_EQ(en_primer_plano(s), "primos\n") << "it waits for a key";

    pulsa(s, "x");
    ASSERT_TRUE(espera(s, esperado + "FIN:0\n$")) << "the key is not echoed, the program ends with 0\n"
                                                 << pantalla(s);
    EXPECT_EQ(en_primer_plano(s), "sh\n");
    const std::string ajustes_antes = lee_archivo(antes);
    EXPECT_NE(ajustes_antes.find(" icanon "), std::string::npos) << "a shell's line mode\n" << ajustes_antes;
    EXPECT_NE(ajustes_antes.find(" echo "), std::string::npos) << ajustes_antes;
    EXPECT_EQ(lee_archivo(despues), ajustes_antes);
}

// A long listing sent to /dev/null from a shell in a window 60 columns wide: the progress
// line shows on the screen. Returns once it does.
void lista_con_avance(const Sesion& s) {
    orden(s, {"new-session", "-d", "-s", "prueba", "-x", "60", "-y", "10", "PS1='$ ' exec sh"});
    ASSERT_TRUE(espera(s, "$")) << pantalla(s);
    teclea(s, "echo 2000000000 | '" + programa + "' > /dev/null; echo FIN:$?");
    pulsa(s, "Enter");
    ASSERT_TRUE(espera(s, "% hecho", 60)) << pantalla(s);
}

// The screen's rows after the shell's command line (which wraps at 60 columns), without the
// empty rows below the last one written.
std::string tras_la_orden(const Sesion& s) {
    std::string texto = pantalla(s);
    const std::size_t orden = texto.find("FIN:$?");
    if (orden != std::string::npos) texto.erase(0, orden + 6);
    while (texto.ends_with('\n')) texto.pop_back();
    return texto;
}

// Ctrl-C during the listing: the line is erased, the terminal's ^C echo with it, and the
// program ends by SIGINT (the shell's $? is 128 + 2).
TEST(Tmux, CtrlCDuranteElListadoNoDejaLaLineaDeAvance) {
    if (tmux.empty()) GTEST_SKIP() << "tmux is not installed";
    Sesion s;
    ASSERT_NO_FATAL_FAILURE(lista_con_avance(s));
    pulsa(s, "C-c");
    ASSERT_TRUE(espera(s, "\n$")) << pantalla(s);
    teclea(s, "echo ESTADO:$?");
    pulsa(s, "Enter");
    ASSERT_TRUE(espera(s, "ESTADO:130\n")) << pantalla(s);
    // The line's row left empty, below it the shell's prompt.
    EXPECT_EQ(tras_la_orden(s), "\n\n$ echo ESTADO:$?\nESTADO:130\n$") << "nothing left of the line";
}

// The window narrowed while the line is shown, a frame drawn at that width, and widened
// again; tmux reflows the rows on each resize. When the listing ends nothing of any frame is
// left. 1 column: no frame fits; 30: frames of the short form are drawn.
class Redimensionada : public testing::TestWithParam<const char*> {};

TEST_P(Redimensionada, NoQuedaNadaDeLaLineaDeAvance) {
    if (tmux.empty()) GTEST_SKIP() << "tmux is not installed";
    const std::string columnas = GetParam();
    Sesion s;
    ASSERT_NO_FATAL_FAILURE(lista_con_avance(s));
    orden(s, {"resize-window", "-t", "prueba", "-x", columnas});
    if (columnas == "1") {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // three frames' time
    } else {
        // A frame of the narrow form: no speed, the time left.
        const auto angosto = [&] {
            const std::string texto = pantalla(s);
            const std::size_t fila = texto.rfind("% hecho, quedan");
            return fila != std::string::npos && texto.find("millones", texto.rfind('\n', fila) + 1) == std::string::npos;
        };
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!angosto() && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(angosto()) << pantalla(s);
    }
    orden(s, {"resize-window", "-t", "prueba", "-x", "60"});
    ASSERT_TRUE(espera(s, "\nFIN:0", 60)) << pantalla(s);
    EXPECT_EQ(tras_la_orden(s), "\nFIN:0\n$") << "nothing left of the line";
}

INSTANTIATE_TEST_SUITE_P(Tabla, Redimensionada, testing::Values("1", "30"),
                         [](const auto& info) { return std::string("A") + info.param + "YDeNuevoA60Columnas"; });

}  // namespace
