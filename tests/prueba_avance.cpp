// The progress line: its text for each width, when it is drawn (after a second, at most ten
// times a second, only while the terminal is free for it), that it fits the terminal and is
// erased at the end, and that it appears only for a person who watches standard error
// while the list goes elsewhere, in the foreground.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "avance.hpp"
#include "cuenta_reservas.hpp"
#include "proceso.hpp"
#include "terminal.hpp"

namespace {

using namespace std::chrono_literals;

struct Texto {
    uint64_t hechas, total;
    double segundos;
    std::size_t columnas;
    const char* texto;
    const char* motivo;
};

TEST(TextoAvance, Tabla) {
    const Texto tabla[] = {
        {250, 1000, 1.0, 79, " 25.0 % hecho, 0.0 millones de lineas/s, quedan 0:03", ""},
        {1000000, 1000000000, 1.0, 79, "  0.1 % hecho, 1.0 millones de lineas/s, quedan 16:39", "minutes"},
        {1000, 1000, 2.0, 79, "100.0 % hecho, 0.0 millones de lineas/s, quedan 0:00", "done"},
        {300000000, 2147483647, 1.5, 79, " 14.0 % hecho, 200.0 millones de lineas/s, quedan 0:09", ""},
        {300000000, 2147483647, 1.5, 54, " 14.0 % hecho, 200.0 millones de lineas/s, quedan 0:09", "just fits"},
        {300000000, 2147483647, 1.5, 53, " 14.0 % hecho, quedan 0:09", "one column short: no speed"},
        {300000000, 2147483647, 1.5, 26, " 14.0 % hecho, quedan 0:09", "just fits"},
        {300000000, 2147483647, 1.5, 25, " 14.0 % hecho", "no time left"},
        {300000000, 2147483647, 1.5, 13, " 14.0 % hecho", "just fits"},
        {300000000, 2147483647, 1.5, 12, " 14.0 %", "the percentage alone"},
        {300000000, 2147483647, 1.5, 7, " 14.0 %", "just fits"},
        {300000000, 2147483647, 1.5, 6, "", "nothing fits"},
        {300000000, 2147483647, 1.5, 0, "", ""},
    };
    for (const Texto& fila : tabla)
        EXPECT_EQ(primos::texto_avance(fila.hechas, fila.total, fila.segundos, fila.columnas).vista(), fila.texto)
            << fila.columnas << " columns: " << fila.motivo;
}

// A terminal for the drawing rules: what is written to it, the columns it gives, which a
// test sets, and how often it was asked. One per test, reset by avance_de_prueba.
struct Pantalla {
    std::string texto;
    std::size_t columnas = 79;
    int preguntas = 0;
    std::size_t ancho = 0;  // the columns the last frame said the line takes
};

Pantalla& pantalla() {
    static Pantalla una;
    return una;
}
void escribe_en_pantalla(std::string_view texto, std::size_t ancho) {
    pantalla().texto += texto;
    pantalla().ancho = ancho;
}
std::size_t columnas_de_pantalla() {
    ++pantalla().preguntas;
    return pantalla().columnas;
}

const primos::Reloj::time_point t0{};

std::string texto_avance(uint64_t hechas, uint64_t total, double segundos, std::size_t columnas) {
    return std::string(primos::texto_avance(hechas, total, segundos, columnas).vista());
}

// What erasing a line `ancho` columns wide writes.
std::string borrado_de(std::size_t ancho) {
    std::string blancos = "\r";
    blancos.append(ancho, ' ');
    return blancos + '\r';
}

primos::Avance avance_de_prueba() {
    pantalla() = {};
    primos::Avance avance;
    avance.activo = true;
    avance.total = 1000;
    avance.escribe = escribe_en_pantalla;
    avance.columnas = columnas_de_pantalla;
    avance.inicio = t0;
    return avance;
}

TEST(InformaAvance, SoloTrasUnSegundoYDiezVecesPorSegundoComoMucho) {
    primos::Avance avance = avance_de_prueba();
    struct Paso {
        std::chrono::milliseconds cuando;
        bool dibuja;
    };
    for (const Paso paso : {Paso{0ms, false}, Paso{999ms, false}, Paso{1000ms, true}, Paso{1099ms, false},
                            Paso{1100ms, true}, Paso{1150ms, false}, Paso{5000ms, true}}) {
        const std::size_t antes = pantalla().texto.size();
        primos::informa_avance(avance, 100, t0 + paso.cuando);
        EXPECT_EQ(pantalla().texto.size() > antes, paso.dibuja) << paso.cuando.count() << " ms";
    }
    EXPECT_EQ(pantalla().preguntas, 3) << "the terminal is asked only when a draw is due";
    const std::string ultimo = texto_avance(100, 1000, 5.0, 79);
    EXPECT_TRUE(pantalla().texto.ends_with("\r" + ultimo));
    pantalla().texto.clear();
    primos::borra_avance(avance);
    const std::string borrado = borrado_de(ultimo.size());
    EXPECT_EQ(pantalla().texto, borrado);
    primos::borra_avance(avance);
    EXPECT_EQ(pantalla().texto, borrado) << "erased once";
}

// Each draw as the terminal's width changes between draws: shorter text with blanks over
// what is left of the longer one, erased when nothing fits, and the end erases what is shown.
TEST(InformaAvance, SigueElAnchoDeLaTerminal) {
    primos::Avance avance = avance_de_prueba();
    const std::string largo = texto_avance(100, 1000, 1.0, 79);
    const std::string de_nuevo = texto_avance(100, 1000, 1.4, 79);
    const std::string corto = texto_avance(100, 1000, 1.1, 19);
    ASSERT_EQ(corto, " 10.0 % hecho");
    struct Paso {
        std::chrono::milliseconds cuando;
        std::size_t columnas;
        std::string escrito;
        const char* motivo;
    };
    const Paso pasos[] = {
        {1000ms, 79, "\r" + largo, "all of it"},
        {1100ms, 19, "\r" + corto + std::string(19 - corto.size(), ' '), "blanks up to the new width"},
        {1200ms, 6, borrado_de(6), "nothing fits: erased"},
        {1300ms, 6, "", "nothing shown, nothing to erase"},
        {1400ms, 79, "\r" + de_nuevo, "all of it again"},
    };
    for (const Paso& paso : pasos) {
        pantalla().texto.clear();
        pantalla().columnas = paso.columnas;
        primos::informa_avance(avance, 100, t0 + paso.cuando);
        EXPECT_EQ(pantalla().texto, paso.escrito) << paso.motivo;
        if (!paso.escrito.empty()) {
            EXPECT_EQ(pantalla().ancho, paso.escrito.back() == '\r' ? 0 : paso.escrito.size() - 1) << paso.motivo;
        }
    }
    pantalla().texto.clear();
    primos::borra_avance(avance);
    EXPECT_EQ(pantalla().texto, borrado_de(de_nuevo.size()));
    EXPECT_EQ(pantalla().ancho, 0u);
}

// With the terminal's erase-line control each frame is the text and the control, which
// clears the rest of the row whatever an earlier frame or a reflow left there, and the end
// erases with the control alone. The columns the line takes are told with each frame.
TEST(InformaAvance, ConElControlDeBorrado) {
    primos::Avance avance = avance_de_prueba();
    avance.con_borrado = true;
    const std::string largo = texto_avance(100, 1000, 1.0, 79);
    const std::string corto = texto_avance(100, 1000, 1.1, 19);
    struct Paso {
        std::chrono::milliseconds cuando;
        std::size_t columnas;
        std::string escrito;
        std::size_t ancho;
    };
    const Paso pasos[] = {
        {1000ms, 79, "\r" + largo + "\x1b[K", largo.size()},
        {1100ms, 19, "\r" + corto + "\x1b[K", corto.size()},
        {1200ms, 6, "\r\x1b[K", 0},
        {1300ms, 6, "", 0},
    };
    for (const Paso& paso : pasos) {
        pantalla().texto.clear();
        pantalla().columnas = paso.columnas;
        primos::informa_avance(avance, 100, t0 + paso.cuando);
        EXPECT_EQ(pantalla().texto, paso.escrito) << paso.columnas << " columns";
        EXPECT_EQ(pantalla().ancho, paso.ancho) << paso.columnas << " columns";
    }
    pantalla().columnas = 79;
    primos::informa_avance(avance, 100, t0 + 1400ms);
    pantalla().texto.clear();
    primos::borra_avance(avance);
    EXPECT_EQ(pantalla().texto, "\r\x1b[K");
    EXPECT_EQ(pantalla().ancho, 0u);
}

// While the terminal is not free (a pager, another job in the foreground) nothing is
// written, not even the erase; it is still asked no more than ten times a second.
TEST(InformaAvance, NadaMientrasLaTerminalNoEsSuya) {
    primos::Avance avance = avance_de_prueba();
    pantalla().columnas = 0;
    for (int ms = 0; ms <= 3000; ++ms) primos::informa_avance(avance, 100, t0 + ms * 1ms);
    EXPECT_EQ(pantalla().texto, "");
    EXPECT_EQ(pantalla().preguntas, 21) << "at 1.0, 1.1, ... 3.0 s";
    pantalla().columnas = 79;
    primos::informa_avance(avance, 100, t0 + 3100ms);
    EXPECT_NE(pantalla().texto, "") << "drawn once the terminal is free again";
    pantalla().texto.clear();
    pantalla().columnas = 0;
    primos::borra_avance(avance);
    EXPECT_EQ(pantalla().texto, "");
    pantalla().columnas = 79;
    primos::borra_avance(avance);
    EXPECT_EQ(pantalla().texto, "") << "given up, not erased later";
}

// Drawn, redrawn narrower and wider, erased, and a text cut at its 127 characters: not one
// allocation. The screen of these tests is a string: it is made long enough first.
TEST(InformaAvance, SinMemoriaDelMonticulo) {
    primos::Avance avance = avance_de_prueba();
    pantalla().texto.reserve(1 << 16);
    const std::size_t anchos[] = {79, 200, 19, 6, 13, 7, 54, 79, 1000};
    const prueba::Reservas antes = prueba::reservas();
    auto cuando = 1000ms;
    for (const std::size_t columnas : anchos) {
        pantalla().columnas = columnas;
        primos::informa_avance(avance, 100, t0 + cuando);
        cuando += 100ms;
    }
    primos::borra_avance(avance);
    const primos::TextoAvance largo = primos::texto_avance(999, 1000, 1e-300, 1000);
    EXPECT_EQ(prueba::reservas(), antes);
    EXPECT_EQ(pantalla().preguntas, 10) << "nine draws and the erase";
    EXPECT_TRUE(pantalla().texto.ends_with(borrado_de(texto_avance(100, 1000, 1.8, 1000).size())));
    EXPECT_EQ(largo.largo, 127u) << largo.vista();
}

TEST(InformaAvance, InactivoNoDibujaNiBorra) {
    primos::Avance avance = avance_de_prueba();
    avance.activo = false;
    primos::informa_avance(avance, 100, t0 + 10s);
    primos::borra_avance(avance);
    EXPECT_EQ(pantalla().texto, "");
    EXPECT_EQ(pantalla().preguntas, 0);
}

const std::string mensaje = "Presione una tecla para continuar . . . ";

// What the progress line put on the screen: after the typed count's echo, before the wait
// message.
std::string dibujado(const prueba::Terminal& t, const std::string& eco) {
    const std::size_t desde = t.pantalla.find(eco);
    if (desde == std::string::npos) return "";
    const std::size_t hasta = t.pantalla.find(mensaje, desde);
    return t.pantalla.substr(desde + eco.size(), hasta == std::string::npos ? std::string::npos
                                                                         : hasta - desde - eco.size());
}

// The pieces between the carriage returns of a line drawn and erased: the text of each draw
// with its blanks, then the blanks of the erase. Empty unless it starts and ends with "\r".
std::vector<std::string> trozos_entre_retornos(const std::string& linea) {
    if (linea.size() < 2 || !linea.starts_with("\r") || !linea.ends_with("\r")) return {};
    std::vector<std::string> trozos(1);
    for (const char c : linea.substr(1, linea.size() - 2)) {
        if (c == '\r') trozos.emplace_back();
        else trozos.back() += c;
    }
    return trozos;
}

// A listing that goes on for as long as the test makes it: its output is a pipe that the test
// does not read for a while, then drains. Whatever the machine's speed, the listing has then
// run for longer than the second after which the line may show, and it is drawn when the
// writes move again.
const char* const cuenta_larga = "5000000\n";

// The read end of a named pipe, drained on a thread of its own once `pausa` has passed,
// until the program closes its end.
struct TuboLento {
    std::filesystem::path camino;
    int lectura = -1;
    std::thread vaciado;

    explicit TuboLento(std::chrono::milliseconds pausa)
        : camino(std::filesystem::temp_directory_path() /
                 ("primos_avance_" + std::to_string(getpid()))) {
        std::filesystem::remove(camino);
        if (mkfifo(camino.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
        // Opened first without waiting, so that the program's open for writing finds a reader.
        lectura = open(camino.c_str(), O_RDONLY | O_NONBLOCK);
        if (lectura < 0) throw std::runtime_error("open fifo");
        vaciado = std::thread([this, pausa] {
            std::this_thread::sleep_for(pausa);
            fcntl(lectura, F_SETFL, 0);
            char bufer[1 << 16];
            // End of file only once a writer has come and gone: before, a read returns 0 too.
            bool escrito = false;
            for (;;) {
                const ssize_t leidos = read(lectura, bufer, sizeof bufer);
                if (leidos > 0) escrito = true;
                else if (leidos == 0 && escrito) return;
                else if (leidos == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                else if (errno != EINTR && errno != EAGAIN) return;
            }
        });
    }
    ~TuboLento() {
        vaciado.join();
        close(lectura);
        std::filesystem::remove(camino);
    }
};

TEST(Avance, ConLaListaEnUnArchivoSeVeEnLaTerminalYSeBorra) {
    // The pseudo-terminal does not know its size: 80 columns are taken.
    prueba::Terminal t;
    TuboLento tubo(std::chrono::milliseconds(1500));
    prueba::arranca(t, PRIMOS_PROGRAMA, false, tubo.camino.c_str());
    prueba::teclea(t, cuenta_larga);
    ASSERT_TRUE(prueba::aparece_texto(t, "% hecho", 60000)) << t.pantalla;
    ASSERT_TRUE(prueba::aparece_texto(t, mensaje, 300000));
    const std::vector<std::string> trozos = trozos_entre_retornos(dibujado(t, "5000000\r\n"));
    ASSERT_GE(trozos.size(), 2u) << t.pantalla;
    const std::string& ultimo = trozos[trozos.size() - 2];
    EXPECT_NE(ultimo.find("millones de lineas/s, quedan "), std::string::npos) << ultimo;
    EXPECT_EQ(trozos.back(), std::string(ultimo.size(), ' ')) << "erased before the wait";
    prueba::teclea(t, "k");
    const int estado = prueba::espera_fin(t);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
}

// On a terminal with the erase-line control (TERM=xterm) each frame ends with it, and the
// erase before the wait is the control alone.
TEST(Avance, ConElControlDeBorradoCadaDibujoLoLleva) {
    prueba::Terminal t;
    t.tipo = "xterm";
    TuboLento tubo(std::chrono::milliseconds(1500));
    prueba::arranca(t, PRIMOS_PROGRAMA, false, tubo.camino.c_str());
    prueba::teclea(t, cuenta_larga);
    ASSERT_TRUE(prueba::aparece_texto(t, "% hecho", 60000)) << t.pantalla;
    ASSERT_TRUE(prueba::aparece_texto(t, mensaje, 300000));
    const std::string linea = dibujado(t, "5000000\r\n");
    ASSERT_TRUE(linea.starts_with("\r") && linea.ends_with("\x1b[K\r\x1b[K")) << linea;
    std::size_t dibujos = 0;
    for (std::size_t desde = 0; (desde = linea.find('\r', desde)) != std::string::npos; ++desde) {
        const std::size_t fin = linea.find("\x1b[K", desde);
        ASSERT_NE(fin, std::string::npos) << linea;
        EXPECT_EQ(linea.find_first_of("\r\x1b", desde + 1), fin) << "a frame: its text, then the control";
        if (fin > desde + 1) ++dibujos;
    }
    EXPECT_GE(dibujos, 1u) << linea;
    prueba::teclea(t, "k");
    const int estado = prueba::espera_fin(t);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
}

TEST(Avance, SinTerminalEnErrorEstandarNoSeMuestra) {
    TuboLento tubo(std::chrono::milliseconds(1500));
    prueba::Opciones opciones;
    opciones.archivo_salida = tubo.camino.c_str();
    opciones.segundos_max = 300;
    const prueba::Resultado r = prueba::ejecuta_programa(PRIMOS_PROGRAMA, cuenta_larga, opciones);
    EXPECT_EQ(r.estado, 0);
    EXPECT_EQ(r.error, "");
}

// The largest count, listed into a pipe that a thread drains: the listing goes on until the
// test closes the pipe, as a reader that leaves, whatever the build's speed.
const std::string cuenta_mayor = "2147483647\n";
const std::string eco = "2147483647\r\n";  // the terminal's echo of the typed count

void fija_columnas(const prueba::Terminal& t, unsigned short columnas) {
    winsize tamano{};
    tamano.ws_row = 24;
    tamano.ws_col = columnas;
    ioctl(t.maestro, TIOCSWINSZ, &tamano);
}

std::jthread vacia(int tubo) {
    return std::jthread([tubo](std::stop_token parar) {
        static char bloque[1 << 16];
        while (!parar.stop_requested()) {
            pollfd p{tubo, POLLIN, 0};
            if (poll(&p, 1, 50) > 0 && read(tubo, bloque, sizeof bloque) <= 0) return;
        }
    });
}

// The reader leaves: the listing ends quietly, the line is erased and the wait shows.
void corta_listado(prueba::Terminal& t, std::jthread& vaciador) {
    vaciador.request_stop();
    vaciador.join();
    close(t.tubo_salida);
    t.tubo_salida = -1;
}

// Reads the screen until the line has been drawn `veces` times.
bool espera_dibujos(prueba::Terminal& t, std::size_t veces) {
    while (static_cast<std::size_t>(std::ranges::count(dibujado(t, eco), '%')) < veces)
        if (!prueba::espera_bytes(t, t.mostrados + 1, 10000)) return false;
    return true;
}

struct Anchura {
    unsigned short columnas;
    const char* con;  // in every line drawn; nullptr: nothing is drawn at all
    const char* sin;  // in none
};

void PrintTo(const Anchura& a, std::ostream* destino) { *destino << a.columnas << " columnas"; }

class AnchoDeTerminal : public testing::TestWithParam<Anchura> {};

// Every line fits the terminal without touching its last column (a terminal that wraps at
// once would start a new row there), and the erase covers what was drawn.
TEST_P(AnchoDeTerminal, CadaLineaCabeYSeBorraEntera) {
    const Anchura& caso = GetParam();
    prueba::Terminal t;
    prueba::arranca(t, PRIMOS_PROGRAMA, false);
    fija_columnas(t, caso.columnas);
    std::jthread vaciador = vacia(t.tubo_salida);
    prueba::teclea(t, cuenta_mayor);
    ASSERT_TRUE(prueba::aparece_texto(t, eco));
    if (caso.con == nullptr) {
        EXPECT_FALSE(prueba::aparece_texto(t, "%", 2500)) << "shown after its first second";
    } else {
        ASSERT_TRUE(espera_dibujos(t, 3)) << t.pantalla;
    }
    corta_listado(t, vaciador);
    ASSERT_TRUE(prueba::aparece_texto(t, mensaje, 60000)) << t.pantalla;
    const std::string linea = dibujado(t, eco);
    if (caso.con == nullptr) {
        EXPECT_EQ(linea, "");
    } else {
        EXPECT_EQ(linea.find('\n'), std::string::npos) << "one row only";
        const std::vector<std::string> trozos = trozos_entre_retornos(linea);
        ASSERT_GE(trozos.size(), 4u) << linea;
        for (const std::string& trozo : trozos) EXPECT_LT(trozo.size(), caso.columnas) << trozo;
        const std::string& borrado = trozos.back();
        EXPECT_EQ(borrado, std::string(borrado.size(), ' ')) << "blanks at the end";
        for (std::size_t k = 0; k + 1 < trozos.size(); ++k) {
            EXPECT_NE(trozos[k].find(caso.con), std::string::npos) << trozos[k];
            EXPECT_EQ(trozos[k].find(caso.sin), std::string::npos) << trozos[k];
            const std::size_t siguiente = trozos[k + 1].size();
            EXPECT_GE(siguiente, trozos[k].size()) << "each draw covers the one before";
        }
        EXPECT_EQ(borrado.size(), trozos[trozos.size() - 2].size()) << "erased as wide as drawn";
    }
    prueba::teclea(t, "k");
    const int estado = prueba::espera_fin(t);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
}

INSTANTIATE_TEST_SUITE_P(Tabla, AnchoDeTerminal,
                         // " 42.0 % hecho" is 13 columns and " 42.0 %" 7, whatever the speed:
                         // 14 and 8 columns just take them, 13 and 7 just do not.
                         testing::Values(Anchura{80, "millones de lineas/s, quedan ", "\n"},
                                         Anchura{40, "% hecho, quedan ", "millones"},
                                         Anchura{20, "% hecho", "quedan"},
                                         Anchura{14, "% hecho", "quedan"},
                                         Anchura{13, "%", "hecho"},
                                         Anchura{10, "%", "hecho"},
                                         Anchura{8, "%", "hecho"},
                                         Anchura{7, nullptr, nullptr}),
                         [](const testing::TestParamInfo<Anchura>& info) {
                             return std::to_string(info.param.columnas) + "Columnas";
                         });

// A pager such as less takes the terminal out of canonical mode while it shows its screen
// (primos | less): the line stays off it, and comes back once the pager has left.
TEST(Avance, NoSeDibujaSobreUnPaginador) {
    prueba::Terminal t;
    prueba::arranca(t, PRIMOS_PROGRAMA, false);
    std::jthread vaciador = vacia(t.tubo_salida);
    prueba::teclea(t, cuenta_mayor);
    ASSERT_TRUE(espera_dibujos(t, 2)) << t.pantalla;
    termios paginador = prueba::ajustes(t);
    paginador.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    tcsetattr(t.esclavo, TCSANOW, &paginador);
    prueba::espera_bytes(t, SIZE_MAX, 300);  // a line already on its way may still come
    const std::size_t antes = t.mostrados;
    EXPECT_FALSE(prueba::espera_bytes(t, antes + 1, 1500)) << "drawn over the pager";
    paginador.c_lflag |= ICANON | ECHO;
    tcsetattr(t.esclavo, TCSANOW, &paginador);
    EXPECT_TRUE(prueba::espera_bytes(t, t.mostrados + 1, 5000)) << "not drawn again after the pager";
    corta_listado(t, vaciador);
    ASSERT_TRUE(prueba::aparece_texto(t, mensaje, 60000)) << t.pantalla;
    prueba::teclea(t, "k");
    const int estado = prueba::espera_fin(t);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
}

// The program as a job of a shell with job control, its standard error the terminal: drawn
// in the foreground, never in the background (primos < n > lista.txt &), where the
// terminal belongs to another process group. The listing runs three seconds, until its
// reader leaves, whatever the build's speed.
struct Trabajo {
    const char* nombre;
    const char* tras;  // after the command line
    bool se_ve;
};

void PrintTo(const Trabajo& trabajo, std::ostream* destino) { *destino << trabajo.nombre; }

class TrabajoDeShell : public testing::TestWithParam<Trabajo> {};

TEST_P(TrabajoDeShell, SoloEnPrimerPlano) {
    const std::string guion = testing::TempDir() + "primos_trabajo_" + GetParam().nombre + ".sh";
    std::ofstream(guion) << "#!/bin/sh\nset -m\necho 2147483647 | " << PRIMOS_PROGRAMA
                         << " | timeout 3 cat > /dev/null" << GetParam().tras << "\n";
    chmod(guion.c_str(), 0755);
    prueba::Terminal t;
    prueba::arranca(t, guion);
    const int estado = prueba::espera_fin(t, 60000);
    std::remove(guion.c_str());
    EXPECT_TRUE(WIFEXITED(estado)) << t.pantalla;
    EXPECT_EQ(t.pantalla.find("% hecho") != std::string::npos, GetParam().se_ve) << t.pantalla;
}

INSTANTIATE_TEST_SUITE_P(Tabla, TrabajoDeShell,
                         testing::Values(Trabajo{"PrimerPlano", "", true},
                                         Trabajo{"SegundoPlano", " &\nwait", false}),
                         [](const testing::TestParamInfo<Trabajo>& info) { return std::string(info.param.nombre); });

}  // namespace
