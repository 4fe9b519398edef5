// Signals at a terminal, through a pseudo-terminal: Ctrl-C and SIGTERM end a long listing
// at once; during the final wait the terminal settings are put back before any signal ends
// or stops the program, also without a signal descriptor; one it was started with ignored
// or blocked changes nothing; a SIGCONT alone shows nothing, a stop and resume shows the
// message again, also when changed settings are the only sign of the stop; Ctrl-Z under a
// shell with job control stops it, and `fg`, `bg` and `kill %1` do what they do to any
// program; a kill that nothing can catch leaves a shell that still reads its commands.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "terminal.hpp"
#include "trazado.hpp"

namespace {

using namespace prueba;

const std::string programa = PRIMOS_PROGRAMA;
const std::string trabajos = PRIMOS_TRABAJOS;  // tests/trabajos.cpp
const std::string dash = PRIMOS_DASH;  // empty when dash was not found
const std::string mensaje = "Presione una tecla para continuar . . . ";

struct Interrupcion {
    const char* teclas;  // typed at the terminal, or nullptr to send `senal` with kill
    int senal;
    std::string nombre;
};

void PrintTo(const Interrupcion& como, std::ostream* destino) { *destino << como.nombre; }

void interrumpe(const Terminal& t, const Interrupcion& como) {
    if (como.teclas != nullptr) {
        teclea(t, como.teclas);
    } else {
        kill(t.hijo, como.senal);
    }
}

const Interrupcion control_c{"\x03", SIGINT, "CtrlC"};
const Interrupcion control_barra{"\x1c", SIGQUIT, "CtrlBarra"};  // Ctrl and the backslash
const Interrupcion sigterm{nullptr, SIGTERM, "Sigterm"};

// Whether a signal's default action ends a program (or dumps its core): all do but these,
// which stop it, resume it or are discarded, and SIGKILL, which nothing can hold back.
bool termina_por_omision(int senal) {
    for (int otra : {SIGKILL, SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGCHLD, SIGURG, SIGWINCH})
        if (senal == otra) return false;
    return true;
}

// "Sigusr1", "Sigrtmin", "Sigrtmin_mas_1", "Sigrt_49", "Sigrtmax_menos_1", "Sigrtmax".
std::string nombre_de(int senal) {
    if (senal == SIGRTMIN) return "Sigrtmin";
    if (senal == SIGRTMIN + 1) return "Sigrtmin_mas_1";
    if (senal == SIGRTMAX - 1) return "Sigrtmax_menos_1";
    if (senal == SIGRTMAX) return "Sigrtmax";
    if (senal > SIGRTMIN && senal < SIGRTMAX) return "Sigrt_" + std::to_string(senal);
    std::string nombre = "Sig";
    for (const char* letra = sigabbrev_np(senal); letra != nullptr && *letra != 0; ++letra)
        nombre += static_cast<char>(std::tolower(static_cast<unsigned char>(*letra)));
    return nombre;
}

// Every signal that ends a program by default, sent with kill: the system's numbers from 1
// to NSIG - 1 but the C library's own (sigaction refuses them) and SIGPIPE and SIGXFSZ,
// which the program ignores itself (see SenalApartadaDuranteLaEspera). Of the real-time
// ones, both ends, their neighbours and one in the middle.
std::vector<Interrupcion> senales_fatales() {
    const int en_medio = (SIGRTMIN + SIGRTMAX) / 2;
    std::vector<Interrupcion> senales;
    for (int senal = 1; senal < NSIG; ++senal) {
        struct sigaction actual {};
        if (sigaction(senal, nullptr, &actual) != 0 || !termina_por_omision(senal)) continue;
        if (senal == SIGPIPE || senal == SIGXFSZ) continue;
        const bool tiempo_real = senal >= SIGRTMIN && senal <= SIGRTMAX;
        if (tiempo_real && senal > SIGRTMIN + 1 && senal < SIGRTMAX - 1 && senal != en_medio) continue;
        senales.push_back({nullptr, senal, nombre_de(senal)});
    }
    return senales;
}

// The signals typed at the terminal, and then every one sent with kill.
std::vector<Interrupcion> interrupciones_de_la_espera() {
    std::vector<Interrupcion> todas = {control_c, control_barra};
    for (const Interrupcion& otra : senales_fatales()) todas.push_back(otra);
    return todas;
}

class SenalDuranteElListado : public testing::TestWithParam<std::tuple<std::string, Interrupcion>> {};

// The listing keeps the default dispositions, so the signal ends it wherever it is: in
// the search or in a write to a terminal that is slow to take the text. The test reads the
// terminal all along, as a terminal emulator would, and measures from the signal to the end.
TEST_P(SenalDuranteElListado, TerminaEnseguidaPorLaSenal) {
    const auto [cuenta, como] = GetParam();
    Terminal t;
    arranca(t, programa);
    const termios antes = ajustes(t);
    ASSERT_TRUE(aparece_texto(t, "Numero de resultados: "));
    teclea(t, cuenta + "\n");
    ASSERT_TRUE(espera_bytes(t, 1 << 20)) << "the listing is under way";

    const auto enviada = std::chrono::steady_clock::now();
    interrumpe(t, como);
    const int estado = espera_fin(t);
    const auto latencia = std::chrono::steady_clock::now() - enviada;
    const auto microsegundos = std::chrono::duration_cast<std::chrono::microseconds>(latencia).count();
    std::cout << "ended " << microsegundos << " us after the signal, " << t.mostrados << " bytes shown\n";
    RecordProperty("latencia_us", std::to_string(microsegundos));

    EXPECT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == como.senal) << estado;
    EXPECT_LT(latencia, std::chrono::seconds(2)) << "a loose bound, only against a hang";
    EXPECT_TRUE(mismos_ajustes(antes, ajustes(t)));
}

INSTANTIATE_TEST_SUITE_P(Tabla, SenalDuranteElListado,
                         testing::Combine(testing::Values(std::string("100000000"), std::string("2147483647")),
                                          testing::Values(control_c, sigterm)),
                         [](const auto& info) {
                             return std::string(std::get<1>(info.param).nombre) + "_" + std::get<0>(info.param);
                         });

// How many signal descriptors the program holds open.
int descriptores_de_senales(pid_t pid) {
    int cuantos = 0;
    std::error_code error;
    for (const auto& entrada : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
        if (std::filesystem::read_symlink(entrada.path(), error) == "anon_inode:[signalfd]") ++cuantos;
    return cuantos;
}

// Brings the program `pid` on the terminal to its final wait. Without a descriptor, it
// leaves it none to take there: 0, 1 and 2 are open and the limit becomes 3. The limit is
// set while the listing runs, after the count has been read (the libraries are loaded and
// the sanitizers' first checks, which use descriptors, are done) and before the wait: the
// listing is longer than the terminal holds, so it cannot end while the test does not read.
void lleva_a_la_espera(Terminal& t, pid_t pid, bool sin_descriptor) {
    teclea(t, sin_descriptor ? "20000\n" : "1\n");
    if (sin_descriptor) {
        ASSERT_TRUE(aparece_texto(t, "4 = 2 + 2"));
        rlimit tres{};
        getrlimit(RLIMIT_NOFILE, &tres);
        tres.rlim_cur = 3;  // the hard limit stays, so that the limit can be raised again
        ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &tres, nullptr), 0);
    }
    ASSERT_TRUE(aparece_texto(t, mensaje, 10000)) << t.mostrados << " bytes shown";
    if (sin_descriptor) {
        ASSERT_EQ(descriptores_de_senales(pid), 0) << "the wait has no signal descriptor";
    }
}

// Gives the program back the limit it started with, the test's own, for what runs at its
// end (LeakSanitizer needs descriptors).
void con_descriptores(pid_t pid) {
    rlimit de_antes{};
    getrlimit(RLIMIT_NOFILE, &de_antes);
    ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &de_antes, nullptr), 0);
}

// Starts the program alone on the terminal and brings it to its final wait; `antes` gets
// the settings from before it started.
void arranca_hasta_la_espera(Terminal& t, bool sin_descriptor, termios& antes) {
    arranca(t, programa);
    antes = ajustes(t);
    ASSERT_TRUE(aparece_texto(t, "Numero de resultados: "));
    ASSERT_NO_FATAL_FAILURE(lleva_a_la_espera(t, t.hijo, sin_descriptor));
}

// The end of a test's name: whether the program could have its signal descriptor.
std::string descriptor(bool sin_descriptor) { return sin_descriptor ? "_SinDescriptor" : "_ConDescriptor"; }

// Whether `senal` is in one of the sets of signals /proc shows for the process `pid`:
// "SigCgt" (caught by a handler), "SigIgn", "SigBlk", "ShdPnd" (pending for the process).
bool en_conjunto(pid_t pid, const std::string& conjunto, int senal) {
    std::ifstream estado("/proc/" + std::to_string(pid) + "/status");
    for (std::string linea; std::getline(estado, linea);)
        if (linea.rfind(conjunto + ":", 0) == 0)
            return (std::stoull(linea.substr(conjunto.size() + 1), nullptr, 16) >> (senal - 1) & 1) != 0;
    return false;
}

// Waits until the program has taken the pending `senal`; false when the time is up.
bool espera_tomada(pid_t pid, int senal) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (en_conjunto(pid, "ShdPnd", senal)) {
        if (std::chrono::steady_clock::now() > limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The signal, and whether the program can have its signal descriptor.
class SenalDuranteLaEspera : public testing::TestWithParam<std::tuple<Interrupcion, bool>> {};

TEST_P(SenalDuranteLaEspera, RestauraLaTerminalYTerminaEnseguidaPorLaSenal) {
    const auto [como, sin_descriptor] = GetParam();
    Terminal t;
    termios antes{};
    ASSERT_NO_FATAL_FAILURE(arranca_hasta_la_espera(t, sin_descriptor, antes));
    // The sanitizers catch SIGSEGV, SIGBUS and SIGFPE, and their report is the end then.
    if (en_conjunto(t.hijo, "SigCgt", como.senal)) GTEST_SKIP() << "the program has a handler of its own";
    const rlimit sin_volcado{0, 0};  // the signals that dump a core leave none behind
    ASSERT_EQ(prlimit(t.hijo, RLIMIT_CORE, &sin_volcado, nullptr), 0);

    const auto enviada = std::chrono::steady_clock::now();
    interrumpe(t, como);
    const int estado = espera_fin(t);
    const auto latencia = std::chrono::steady_clock::now() - enviada;
    EXPECT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == como.senal) << estado;
    EXPECT_LT(latencia, std::chrono::seconds(2)) << "a loose bound, only against a hang";
    EXPECT_TRUE(mismos_ajustes(antes, ajustes(t)));
}

INSTANTIATE_TEST_SUITE_P(Tabla, SenalDuranteLaEspera,
                         testing::Combine(testing::ValuesIn(interrupciones_de_la_espera()), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).nombre) + descriptor(std::get<1>(info.param));
                         });

// A signal that does not end the program at its wait: one that ends a program by default,
// but the program was started with it ignored (as nohup does with SIGHUP) or blocked, or
// ignores it itself (SIGPIPE and SIGXFSZ, so that writes fail with an error instead); or one
// whose default action is to discard it (SIGWINCH comes with each resize of the terminal).
struct Apartada {
    enum Como { ignorada, bloqueada, propia, descartada };
    int senal;
    Como como;
    std::string nombre;
};

void PrintTo(const Apartada& apartada, std::ostream* destino) { *destino << apartada.nombre; }

std::vector<Apartada> apartadas() {
    return {{SIGHUP, Apartada::ignorada, "Sighup_Ignorada"},
            {SIGUSR1, Apartada::ignorada, "Sigusr1_Ignorada"},
            {SIGRTMIN, Apartada::ignorada, "Sigrtmin_Ignorada"},
            {SIGTERM, Apartada::bloqueada, "Sigterm_Bloqueada"},
            {SIGUSR2, Apartada::bloqueada, "Sigusr2_Bloqueada"},
            {SIGPIPE, Apartada::propia, "Sigpipe"},
            {SIGXFSZ, Apartada::propia, "Sigxfsz"},
            {SIGWINCH, Apartada::descartada, "Sigwinch"},
            {SIGCHLD, Apartada::descartada, "Sigchld"},
            {SIGURG, Apartada::descartada, "Sigurg"}};
}

// What the wait shows after its message until it ends with a key: only the line feed.
void termina_con_una_tecla(Terminal& t, pid_t pid, bool sin_descriptor, std::size_t desde) {
    if (sin_descriptor) {
        ASSERT_NO_FATAL_FAILURE(con_descriptores(pid));
    }
    teclea(t, "k");
    const int estado = espera_fin(t);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
    aparece_texto(t, "\r\n", 1000, desde);  // the end may be seen before the last bytes are
    EXPECT_EQ(t.pantalla.substr(desde), "\r\n") << "nothing shown but the line feed after the key";
}

// The signal, and whether the program can have its signal descriptor.
class SenalApartadaDuranteLaEspera : public testing::TestWithParam<std::tuple<Apartada, bool>> {};

// Ignored, or discarded by default, the signal is gone as it is sent; blocked, it stays
// pending. Either way it has done all it will do once kill returns, before the key is typed,
// and the wait looks at its signals before it reads a key.
TEST_P(SenalApartadaDuranteLaEspera, NoHaceNadaYLaEsperaSigue) {
    const auto& [apartada, sin_descriptor] = GetParam();
    Terminal t;
    if (apartada.como == Apartada::ignorada) t.ignoradas.push_back(apartada.senal);
    if (apartada.como == Apartada::bloqueada) t.bloqueadas.push_back(apartada.senal);
    termios antes{};
    ASSERT_NO_FATAL_FAILURE(arranca_hasta_la_espera(t, sin_descriptor, antes));
    const std::size_t desde = t.pantalla.size();

    kill(t.hijo, apartada.senal);
    termina_con_una_tecla(t, t.hijo, sin_descriptor, desde);
    EXPECT_TRUE(mismos_ajustes(antes, ajustes(t)));
}

INSTANTIATE_TEST_SUITE_P(Tabla, SenalApartadaDuranteLaEspera,
                         testing::Combine(testing::ValuesIn(apartadas()), testing::Bool()),
                         [](const auto& info) {
                             return std::get<0>(info.param).nombre + descriptor(std::get<1>(info.param));
                         });

// How many SIGCONTs are sent, one after the other, and whether the program can have its
// signal descriptor.
class ContinuacionSinParada : public testing::TestWithParam<std::tuple<int, bool>> {};

// A SIGCONT that resumes nothing (kill -CONT at a program that was not stopped) shows
// nothing: the message is already there. Each is sent once the program has taken the one
// before, so that they are not merged into one.
TEST_P(ContinuacionSinParada, NoMuestraNada) {
    const auto [veces, sin_descriptor] = GetParam();
    Terminal t;
    termios antes{};
    ASSERT_NO_FATAL_FAILURE(arranca_hasta_la_espera(t, sin_descriptor, antes));
    const std::size_t desde = t.pantalla.size();

    for (int vez = 0; vez < veces; ++vez) {
        kill(t.hijo, SIGCONT);
        ASSERT_TRUE(espera_tomada(t.hijo, SIGCONT)) << "SIGCONT number " << vez + 1 << " is still pending";
    }
    termina_con_una_tecla(t, t.hijo, sin_descriptor, desde);
    EXPECT_TRUE(mismos_ajustes(antes, ajustes(t)));
}

INSTANTIATE_TEST_SUITE_P(Tabla, ContinuacionSinParada, testing::Combine(testing::Values(1, 3), testing::Bool()),
                         [](const auto& info) {
                             const int veces = std::get<0>(info.param);
                             return std::to_string(veces) + "_Sigcont" + descriptor(std::get<1>(info.param));
                         });

// Stops the waiting program with SIGSTOP while it sleeps, never in the instants between two
// of its sleeps (where the kernel gives a program no sign of a stop): ptrace holds it at the
// start of its next sleep, the SIGSTOP is sent, and then it is let go into the sleep, which
// the pending stop breaks off at once. False when ptrace is not allowed here.
bool para_mientras_duerme(Terminal& t) {
    if (!sujeta(t.hijo)) return false;
    EXPECT_TRUE(sigue_hasta(t.hijo, [](const Llamada& l) { return l.entrada && es_el_sueno(l); }))
        << "the wait did not go to sleep";
    kill(t.hijo, SIGSTOP);
    EXPECT_TRUE(suelta(t.hijo));
    return true;
}

// Whether the system call `numero` is one of the wait's sleeps (see es_el_sueno).
bool duerme(long numero, unsigned long long) {
    return es_el_sueno(Llamada{numero, true, {0, 0, 1}, 0});
}

// Stopped by SIGSTOP between two sleeps, so that no sleep is broken off: ptrace holds the
// program right after it has asked who has the terminal (TIOCGPGRP, on each turn of the
// wait, before it sleeps), the SIGSTOP is sent, and it is let go: it stops as it returns to
// its own code. The hold is taken while the program sleeps, and breaks that sleep off; with
// no SIGCONT pending the wait takes that for nothing and goes round again. False when
// ptrace is not allowed here.
bool para_entre_suenos(Terminal& t) {
    EXPECT_TRUE(espera_en_llamada(t, t.hijo, duerme)) << "the wait sleeps";
    if (!sujeta(t.hijo)) return false;
    EXPECT_TRUE(sigue_hasta(t.hijo, [](const Llamada& l) {
        return !l.entrada && l.numero == SYS_ioctl && l.argumentos[1] == TIOCGPGRP;
    })) << "the wait did not ask for the terminal's group";
    kill(t.hijo, SIGSTOP);
    EXPECT_TRUE(suelta(t.hijo));
    return true;
}

// Stopped by SIGSTOP, which the program cannot see coming, in its sleep or between two
// (`detiene`), and resumed by SIGCONT; in between, with cambia_ajustes, the settings are
// changed as a shell that takes the terminal back and runs `stty` would. Stopped between two
// sleeps, the changed settings are the only sign of the stop.
struct Parada {
    const char* nombre;
    bool cambia_ajustes;
    bool (*detiene)(Terminal&);
};

void PrintTo(const Parada& parada, std::ostream* destino) { *destino << parada.nombre; }

class ParadaDuranteLaEspera : public testing::TestWithParam<std::tuple<Parada, bool>> {};

// After a stop the message is shown once more, on a line of its own, a key is taken without
// Enter, and the settings left at the end are those found on resuming.
TEST_P(ParadaDuranteLaEspera, MuestraElMensajeOtraVezEnUnaLineaNueva) {
    const auto [parada, sin_descriptor] = GetParam();
    Terminal t;
    termios esperados{};
    ASSERT_NO_FATAL_FAILURE(arranca_hasta_la_espera(t, sin_descriptor, esperados));
    const std::size_t desde = t.pantalla.size();

    if (!parada.detiene(t)) GTEST_SKIP() << "ptrace is not allowed here: " << std::strerror(errno);
    const int estado = espera_parada(t);
    ASSERT_TRUE(WIFSTOPPED(estado) && WSTOPSIG(estado) == SIGSTOP) << estado;
    if (parada.cambia_ajustes) {
        esperados.c_cc[VERASE] = esperados.c_cc[VERASE] == '\b' ? 0x7f : '\b';
        tcsetattr(t.esclavo, TCSANOW, &esperados);
    }
    kill(t.hijo, SIGCONT);
    ASSERT_TRUE(aparece_texto(t, "\r\n" + mensaje, 5000, desde)) << t.pantalla.substr(desde);

    if (sin_descriptor) {
        ASSERT_NO_FATAL_FAILURE(con_descriptores(t.hijo));
    }
    teclea(t, "k");  // no Enter
    const int fin = espera_fin(t);
    EXPECT_TRUE(WIFEXITED(fin) && WEXITSTATUS(fin) == 0) << fin;
    aparece_texto(t, mensaje + "\r\n", 1000, desde);
    EXPECT_EQ(t.pantalla.substr(desde), "\r\n" + mensaje + "\r\n") << "the message once more, then the key's line feed";
    EXPECT_TRUE(mismos_ajustes(esperados, ajustes(t))) << "the settings found on resuming";
}

INSTANTIATE_TEST_SUITE_P(Tabla, ParadaDuranteLaEspera,
                         testing::Combine(testing::Values(Parada{"Sigstop_Sigcont", false, para_mientras_duerme},
                                                          Parada{"Sigstop_Stty_Sigcont", true, para_mientras_duerme},
                                                          Parada{"EntreSuenos_Sigstop_Stty_Sigcont", true,
                                                                 para_entre_suenos}),
                                          testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).nombre) + descriptor(std::get<1>(info.param));
                         });

bool en_modo_tecla(const termios& ajustes) {
    return (ajustes.c_lflag & (ICANON | ECHO)) == 0;
}

// As the session leader of its own terminal (`xterm -e primos`, `ssh -t`, `exec primos`)
// the program's process group is orphaned: no shell could resume it, and the kernel
// discards the SIGTSTP of Ctrl-Z. Nothing happens and the wait goes on.
TEST(CtrlZSinControlDeTrabajos, NoHaceNadaYLaEsperaSigue) {
    Terminal t;
    arranca(t, programa);
    const termios antes = ajustes(t);
    teclea(t, "1\n");
    ASSERT_TRUE(aparece_texto(t, mensaje));
    const std::size_t desde = t.pantalla.size();

    teclea(t, "\x1a");
    EXPECT_EQ(espera_parada(t, 500), -1) << "it neither stops nor ends";
    EXPECT_TRUE(en_modo_tecla(ajustes(t))) << "the key is read at once and not echoed";
    termina_con_una_tecla(t, t.hijo, false, desde);
    EXPECT_TRUE(mismos_ajustes(antes, ajustes(t)));
}

// What the job-control shell reports (tests/trabajos.cpp).
std::string parado_por(int senal) { return "[parado por " + std::to_string(senal) + "]"; }
std::string terminado_por(int senal) { return "[terminado por " + std::to_string(senal) + "]"; }
const std::string salio_bien = "[salio con 0]";

// One step of a session: keys typed at the terminal (a command to the shell, or keys to
// the program in the foreground) and what it shows next.
struct Paso {
    std::string teclas;
    std::string muestra;
    bool cambia_ajustes = false;  // first change the settings, as `stty` at the shell would
};

struct Sesion {
    const char* nombre;
    std::vector<Paso> pasos;
};

void PrintTo(const Sesion& sesion, std::ostream* destino) { *destino << sesion.nombre; }

// Ctrl-Z at the wait, and what a shell does next. The settings have TOSTOP set, so that
// any write from the background stops the program by SIGTTOU, which the reports would show.
// After `bg` the program waits for the terminal as a background reader does: SIGTTIN stops it.
const Sesion sesiones[] = {
    {"CtrlZ_Kill", {{"\x1a", parado_por(SIGTSTP)}, {"kill\n", terminado_por(SIGTERM)}}},
    {"CtrlZ_Fg_Tecla", {{"\x1a", parado_por(SIGTSTP)}, {"fg\n", mensaje}, {"k", salio_bien}}},
    {"CtrlZ_Stty_Fg_Tecla", {{"\x1a", parado_por(SIGTSTP)}, {"fg\n", mensaje, true}, {"k", salio_bien}}},
    {"CtrlZ_Fg_CtrlC", {{"\x1a", parado_por(SIGTSTP)}, {"fg\n", mensaje}, {"\x03", terminado_por(SIGINT)}}},
    {"CtrlZ_Fg_CtrlZ_Fg_Tecla",
     {{"\x1a", parado_por(SIGTSTP)}, {"fg\n", mensaje}, {"\x1a", parado_por(SIGTSTP)}, {"fg\n", mensaje},
      {"k", salio_bien}}},
    {"CtrlZ_Bg_Fg_Tecla",
     {{"\x1a", parado_por(SIGTSTP)}, {"bg\n", parado_por(SIGTTIN)}, {"fg\n", mensaje}, {"k", salio_bien}}},
    {"CtrlZ_Bg_Kill",
     {{"\x1a", parado_por(SIGTSTP)}, {"bg\n", parado_por(SIGTTIN)}, {"kill\n", terminado_por(SIGTERM)}}},
};

// The shell's one child: the program.
pid_t trabajo_de(pid_t shell) {
    std::ifstream hijos("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children");
    pid_t hijo = -1;
    hijos >> hijo;
    return hijo;
}

// A session, and whether the program can have its signal descriptor.
class ConControlDeTrabajos : public testing::TestWithParam<std::tuple<Sesion, bool>> {};

TEST_P(ConControlDeTrabajos, HaceLoQueDiceElShellYDejaLaTerminalComoEstaba) {
    const auto& [sesion, sin_descriptor] = GetParam();
    Terminal t;
    arranca(t, std::vector<std::string>{trabajos, programa});
    ASSERT_TRUE(aparece_texto(t, "Numero de resultados: "));
    const pid_t primos = trabajo_de(t.hijo);
    ASSERT_GT(primos, 0);
    termios esperados = ajustes(t);
    esperados.c_lflag |= TOSTOP;
    tcsetattr(t.esclavo, TCSANOW, &esperados);
    ASSERT_NO_FATAL_FAILURE(lleva_a_la_espera(t, primos, sin_descriptor));

    for (const Paso& paso : sesion.pasos) {
        SCOPED_TRACE("after " + testing::PrintToString(paso.teclas));
        if (paso.cambia_ajustes) {
            esperados.c_cc[VERASE] = esperados.c_cc[VERASE] == '\b' ? 0x7f : '\b';
            tcsetattr(t.esclavo, TCSANOW, &esperados);
        }
        if (paso.muestra == salio_bien) {
            ASSERT_NO_FATAL_FAILURE(con_descriptores(primos));
        }
        const std::size_t desde = t.pantalla.size();
        teclea(t, paso.teclas);
        if (paso.muestra.front() != '[') {
            ASSERT_TRUE(aparece_texto(t, paso.muestra, 5000, desde)) << t.pantalla.substr(desde);
            // Right below the shell's `fg` line, as it ends where a line begins.
            EXPECT_EQ(t.pantalla.find("\n\r\n" + paso.muestra, desde), std::string::npos) << "an empty line before";
            continue;
        }
        // A report from the shell, which has its terminal back: whichever it is, compare.
        ASSERT_TRUE(aparece_texto(t, "]", 5000, desde)) << t.pantalla.substr(desde);
        const std::size_t informe = t.pantalla.find('[', desde);
        ASSERT_NE(informe, std::string::npos) << t.pantalla.substr(desde);
        EXPECT_EQ(t.pantalla.substr(informe, t.pantalla.find(']', informe) + 1 - informe), paso.muestra)
            << t.pantalla.substr(desde);
        EXPECT_TRUE(mismos_ajustes(esperados, ajustes(t)));
        EXPECT_EQ(t.pantalla.find(mensaje, desde), std::string::npos) << "no message but in the foreground";
    }
    const int estado = espera_fin(t);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << "the shell saw its job end";
}

INSTANTIATE_TEST_SUITE_P(Tabla, ConControlDeTrabajos,
                         testing::Combine(testing::ValuesIn(sesiones), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).nombre) + descriptor(std::get<1>(info.param));
                         });

// What a shell that does not repair the terminal finds when the program ends at its wait
// with nothing put back: SIGKILL, and the C library's two own signals (32 and 33 on Linux,
// below SIGRTMIN), which no program can catch or block through it. dash, interactive, reads
// its commands a byte at a time from whatever settings the terminal has; it must still wait
// for them, read `echo vivo` and run it, not take the terminal for ended.
struct Final {
    int senal;
    const char* nombre;
};

void PrintTo(const Final& final, std::ostream* destino) { *destino << final.nombre; }

class FinSinRestaurar : public testing::TestWithParam<Final> {};

TEST_P(FinSinRestaurar, ElShellSigueLeyendoOrdenes) {
    if (dash.empty()) GTEST_SKIP() << "dash is not installed";
    const Final final = GetParam();
    Terminal t;
    arranca(t, std::vector<std::string>{"/usr/bin/env", "PS1=dash$ ", dash, "-i"});
    ASSERT_TRUE(aparece_texto(t, "dash$ ")) << t.pantalla;
    teclea(t, programa + "\n");
    ASSERT_TRUE(aparece_texto(t, "Numero de resultados: ")) << t.pantalla;
    const pid_t primos = trabajo_de(t.hijo);
    ASSERT_GT(primos, 0);
    teclea(t, "1\n");
    ASSERT_TRUE(aparece_texto(t, mensaje)) << t.pantalla;

    const std::size_t desde = t.pantalla.size();
    kill(primos, final.senal);
    ASSERT_TRUE(aparece_texto(t, "dash$ ", 5000, desde)) << "the shell's prompt again\n" << t.pantalla.substr(desde);
    // Only once it waits for a command: a read that returned at once, with nothing, has
    // ended the shell by then.
    EXPECT_TRUE(espera_lectura(t, t.hijo)) << "the shell waits for its input\n" << t.pantalla.substr(desde);
    const std::size_t tras_el_prompt = t.pantalla.size();
    teclea(t, "echo vivo\n");
    EXPECT_TRUE(aparece_texto(t, "vivo\r\ndash$ ", 5000, tras_el_prompt)) << t.pantalla.substr(desde);
    EXPECT_TRUE(sigue_vivo(t)) << "the shell is still there";
}

INSTANTIATE_TEST_SUITE_P(Tabla, FinSinRestaurar,
                         testing::Values(Final{SIGKILL, "Sigkill"}, Final{__SIGRTMIN, "Senal32"},
                                         Final{__SIGRTMIN + 1, "Senal33"}),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
