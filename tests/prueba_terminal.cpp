// The final wait at a terminal, driven through a pseudo-terminal: it waits for a fresh key,
// shows its message where the person sees it, and leaves the terminal settings as they were,
// also when a signal ends the program during the wait.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

const char* const programa = PRIMOS_PROGRAMA;
const std::string mensaje = "Presione una tecla para continuar . . . ";

// The program on a pseudo-terminal of its own, as the controlling terminal of a new session.
struct Terminal {
    int maestro = -1;
    int esclavo = -1;     // kept open here to read the settings the program leaves behind
    int tubo_salida = -1; // standard output when it is not the terminal
    pid_t hijo = -1;
    std::string pantalla; // all the program has shown on the terminal
};

Terminal arranca(bool salida_a_terminal) {
    Terminal t;
    if (openpty(&t.maestro, &t.esclavo, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
    int tubo[2] = {-1, -1};
    if (!salida_a_terminal && pipe(tubo) != 0) throw std::runtime_error("pipe");
    t.hijo = fork();
    if (t.hijo == 0) {
        setsid();
        ioctl(t.esclavo, TIOCSCTTY, 0);
        dup2(t.esclavo, 0);
        dup2(salida_a_terminal ? t.esclavo : tubo[1], 1);
        dup2(t.esclavo, 2);
        close(t.maestro);
        if (tubo[0] >= 0) close(tubo[0]), close(tubo[1]);
        execl(programa, programa, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (tubo[1] >= 0) close(tubo[1]);
    t.tubo_salida = tubo[0];
    return t;
}

// Reads the terminal until `texto` has been shown, or the time is up.
bool espera_texto(Terminal& t, const std::string& texto, int milisegundos = 5000) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(milisegundos);
    while (t.pantalla.find(texto) == std::string::npos) {
        const auto quedan = std::chrono::duration_cast<std::chrono::milliseconds>(
            limite - std::chrono::steady_clock::now()).count();
        pollfd p{t.maestro, POLLIN, 0};
        if (quedan <= 0 || poll(&p, 1, static_cast<int>(quedan)) <= 0) return false;
        char bloque[4096];
        const ssize_t n = read(t.maestro, bloque, sizeof bloque);
        if (n <= 0) return false;
        t.pantalla.append(bloque, static_cast<std::size_t>(n));
    }
    return true;
}

void teclea(const Terminal& t, const std::string& texto) {
    ASSERT_EQ(write(t.maestro, texto.data(), texto.size()), static_cast<ssize_t>(texto.size()));
}

bool sigue_vivo(const Terminal& t) {
    int estado = 0;
    return waitpid(t.hijo, &estado, WNOHANG) == 0;
}

int espera_fin(const Terminal& t) {
    for (int i = 0; i < 500; ++i) {
        int estado = 0;
        if (waitpid(t.hijo, &estado, WNOHANG) == t.hijo) return estado;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(t.hijo, SIGKILL);
    return -1;
}

void cierra(Terminal& t) {
    close(t.maestro);
    close(t.esclavo);
    if (t.tubo_salida >= 0) close(t.tubo_salida);
}

bool mismos_ajustes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

termios ajustes(const Terminal& t) {
    termios actuales{};
    tcgetattr(t.esclavo, &actuales);
    return actuales;
}

TEST(Terminal, EsperaUnaTeclaNuevaYDejaLaTerminalComoEstaba) {
    Terminal t = arranca(true);
    const termios antes = ajustes(t);
    ASSERT_TRUE(espera_texto(t, "Numero de resultados: "));
    // The rest of the count's line, and a key typed ahead before the wait, are not the key.
    teclea(t, "3 resto\nx");
    ASSERT_TRUE(espera_texto(t, "8 = 3 + 5\r\n" + mensaje)) << t.pantalla;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(sigue_vivo(t)) << "the wait ended without a fresh key";
    EXPECT_EQ(t.pantalla.find("x", t.pantalla.find(mensaje)), std::string::npos) << "no echo";
    teclea(t, "k");
    const int estado = espera_fin(t);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    EXPECT_TRUE(espera_texto(t, mensaje + "\r\n", 1000)) << "a line feed after the key";
    EXPECT_TRUE(mismos_ajustes(antes, ajustes(t)));
    cierra(t);
}

TEST(Terminal, ConLaSalidaRedirigidaElMensajeVaAErrorEstandar) {
    Terminal t = arranca(false);
    teclea(t, "2\n");
    ASSERT_TRUE(espera_texto(t, mensaje));
    teclea(t, " ");
    const int estado = espera_fin(t);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    std::string salida;
    char bloque[4096];
    for (ssize_t n; (n = read(t.tubo_salida, bloque, sizeof bloque)) > 0;)
        salida.append(bloque, static_cast<std::size_t>(n));
    EXPECT_EQ(salida, "Numero de resultados: 4 = 2 + 2\n6 = 3 + 3\n") << "the listing alone";
    EXPECT_EQ(t.pantalla.find("4 = 2 + 2"), std::string::npos);
    cierra(t);
}

struct Interrupcion {
    const char* teclas;  // typed at the terminal, or nullptr to send `senal` with kill
    int senal;
};

class SenalDuranteLaEspera : public testing::TestWithParam<Interrupcion> {};

TEST_P(SenalDuranteLaEspera, RestauraLaTerminalYTerminaPorLaSenal) {
    Terminal t = arranca(true);
    const termios antes = ajustes(t);
    teclea(t, "1\n");
    ASSERT_TRUE(espera_texto(t, mensaje));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (GetParam().teclas != nullptr) {
        teclea(t, GetParam().teclas);
    } else {
        kill(t.hijo, GetParam().senal);
    }
    const int estado = espera_fin(t);
    EXPECT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == GetParam().senal) << estado;
    EXPECT_TRUE(mismos_ajustes(antes, ajustes(t)));
    cierra(t);
}

INSTANTIATE_TEST_SUITE_P(Tabla, SenalDuranteLaEspera,
                         testing::Values(Interrupcion{"\x03", SIGINT}, Interrupcion{nullptr, SIGTERM},
                                         Interrupcion{nullptr, SIGHUP}),
                         [](const testing::TestParamInfo<Interrupcion>& info) {
                             return std::string(strsignal(info.param.senal)).substr(0, 4) +
                                    (info.param.teclas ? "Teclado" : "Kill");
                         });

}  // namespace
