// The final wait at a terminal, driven through a pseudo-terminal: it waits for a fresh key,
// shows its message where the person sees it, and leaves the terminal settings as they were.
// Signals at a terminal are in prueba_senales.cpp.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include "terminal.hpp"

namespace {

using namespace prueba;

const std::string programa = PRIMOS_PROGRAMA;
const std::string mensaje = "Presione una tecla para continuar . . . ";

TEST(Terminal, EsperaUnaTeclaNuevaYDejaLaTerminalComoEstaba) {
    Terminal t;
    arranca(t, programa);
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
}

TEST(Terminal, ConLaSalidaRedirigidaElMensajeVaAErrorEstandar) {
    Terminal t;
    arranca(t, programa, false);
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
}

// Waits for the traced program to stop; its wait status, or -1 when the time is up.
int espera_trazado(pid_t pid, int milisegundos = 5000) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(milisegundos);
    do {
        int estado = 0;
        if (waitpid(pid, &estado, WNOHANG | __WALL) == pid) return estado;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < limite);
    return -1;
}

// Takes hold of the waiting program with ptrace, types `tecla` and lets it run until its
// poll(2) has reported a descriptor ready; leaves it stopped there. False when it got
// nowhere (the program ended, or the time is up).
bool para_tras_poll_listo(Terminal& t, const std::string& tecla) {
    ptrace(PTRACE_INTERRUPT, t.hijo, 0, 0);
    int estado = espera_trazado(t.hijo);
    if (estado == -1 || !WIFSTOPPED(estado)) return false;
    teclea(t, tecla);
    long llamada = -1;
    for (;;) {
        // A stop for another signal passes the signal on, as if nobody had looked.
        const int senal = (WSTOPSIG(estado) == (SIGTRAP | 0x80) || estado >> 16 != 0) ? 0 : WSTOPSIG(estado);
        if (ptrace(PTRACE_SYSCALL, t.hijo, 0, senal) != 0) return false;
        estado = espera_trazado(t.hijo);
        if (estado == -1 || !WIFSTOPPED(estado)) return false;
        if (WSTOPSIG(estado) != (SIGTRAP | 0x80)) continue;
        __ptrace_syscall_info info{};
        ptrace(PTRACE_GET_SYSCALL_INFO, t.hijo, sizeof info, &info);
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) llamada = static_cast<long>(info.entry.nr);
        // The poll the interrupt broke off goes on as restart_syscall.
        const bool es_poll = llamada == SYS_poll || llamada == SYS_ppoll || llamada == SYS_restart_syscall;
        if (info.op == PTRACE_SYSCALL_INFO_EXIT && es_poll && info.exit.rval > 0)
            return true;
    }
}

// Another reader of the same terminal can take the key between the wait's poll and its
// read; with standard input left non-blocking, that read fails with EAGAIN. That is not
// the key. The test is the other reader: it stops the program right after poll with
// ptrace, reads the key itself, and lets it go on.
TEST(Terminal, ConLaEntradaNoBloqueanteUnaLecturaVaciaNoEsLaTecla) {
    Terminal t;
    arranca(t, programa);
    const termios antes = ajustes(t);
    teclea(t, "1\n");
    ASSERT_TRUE(espera_texto(t, mensaje));
    // The program's standard input shares its open file, and so its flags, with t.esclavo.
    fcntl(t.esclavo, F_SETFL, fcntl(t.esclavo, F_GETFL) | O_NONBLOCK);
    if (ptrace(PTRACE_SEIZE, t.hijo, 0, PTRACE_O_TRACESYSGOOD) != 0)
        GTEST_SKIP() << "ptrace is not allowed here: " << std::strerror(errno);

    ASSERT_TRUE(para_tras_poll_listo(t, "x"));
    char tomadas[8];
    EXPECT_EQ(read(t.esclavo, tomadas, sizeof tomadas), 1) << "the test took the key";
    ASSERT_EQ(ptrace(PTRACE_DETACH, t.hijo, 0, 0), 0);

    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(sigue_vivo(t)) << "the wait ended without a key";
    teclea(t, "k");
    const int estado = espera_fin(t);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
    EXPECT_TRUE(mismos_ajustes(antes, ajustes(t)));
}

}  // namespace
