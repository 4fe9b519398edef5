// The final wait at a terminal, driven through a pseudo-terminal: it waits for a fresh key,
// shows its message where the person sees it, and leaves the terminal settings as they were.
// Signals at a terminal are in prueba_senales.cpp.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <thread>

#include "terminal.hpp"
#include "trazado.hpp"

namespace {

using namespace prueba;

const std::string programa = PRIMOS_PROGRAMA;
const std::string mensaje = "Presione una tecla para continuar . . . ";

TEST(Terminal, EsperaUnaTeclaNuevaYDejaLaTerminalComoEstaba) {
    Terminal t;
    arranca(t, programa);
    const termios antes = ajustes(t);
    ASSERT_TRUE(aparece_texto(t, "Numero de resultados: "));
    // The rest of the count's line, and a key typed ahead before the wait, are not the key.
    teclea(t, "3 resto\nx");
    ASSERT_TRUE(aparece_texto(t, "8 = 3 + 5\r\n" + mensaje)) << t.pantalla;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(sigue_vivo(t)) << "the wait ended without a fresh key";
    EXPECT_EQ(t.pantalla.find("x", t.pantalla.find(mensaje)), std::string::npos) << "no echo";
    teclea(t, "k");
    const int estado = espera_fin(t);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    EXPECT_TRUE(aparece_texto(t, mensaje + "\r\n", 1000)) << "a line feed after the key";
    EXPECT_TRUE(mismos_ajustes(antes, ajustes(t)));
}

TEST(Terminal, ConLaSalidaRedirigidaElMensajeVaAErrorEstandar) {
    Terminal t;
    arranca(t, programa, false);
    teclea(t, "2\n");
    ASSERT_TRUE(aparece_texto(t, mensaje));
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

// Another reader of the same terminal can take the key between the wait's sleep and its
// read; with standard input left non-blocking, that read fails with EAGAIN. That is not
// the key. The test is the other reader: it holds the program with ptrace right after its
// sleep has found the key ready, reads the key itself, and lets it go on.
TEST(Terminal, ConLaEntradaNoBloqueanteUnaLecturaVaciaNoEsLaTecla) {
    Terminal t;
    arranca(t, programa);
    const termios antes = ajustes(t);
    teclea(t, "1\n");
    ASSERT_TRUE(aparece_texto(t, mensaje));
    // The program's standard input shares its open file, and so its flags, with t.esclavo.
    fcntl(t.esclavo, F_SETFL, fcntl(t.esclavo, F_GETFL) | O_NONBLOCK);
    if (!sujeta(t.hijo)) GTEST_SKIP() << "ptrace is not allowed here: " << std::strerror(errno);

    teclea(t, "x");
    ASSERT_TRUE(sigue_hasta(t.hijo, [](const Llamada& l) { return !l.entrada && es_el_sueno(l) && l.resultado > 0; }))
        << "the wait's sleep found the key ready";
    char tomadas[8];
    EXPECT_EQ(read(t.esclavo, tomadas, sizeof tomadas), 1) << "the test took the key";
    ASSERT_TRUE(suelta(t.hijo));

    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(sigue_vivo(t)) << "the wait ended without a key";
    teclea(t, "k");
    const int estado = espera_fin(t);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
    EXPECT_TRUE(mismos_ajustes(antes, ajustes(t)));
}

// Standard input a terminal that is not the program's controlling terminal: `setsid -w
// primos` typed at a shell starts it in a session of its own, with no terminal to control.
// Nothing can stop it from the background there, and it waits for a key all the same.
TEST(Terminal, SinSerLaTerminalDeControlTambienEspera) {
    const std::string setsid = "/usr/bin/setsid";
    if (!std::filesystem::exists(setsid)) GTEST_SKIP() << setsid << " is missing";
    Terminal t;
    arranca(t, std::vector<std::string>{setsid, "-w", programa});
    const termios antes = ajustes(t);
    teclea(t, "1\n");
    ASSERT_TRUE(aparece_texto(t, "4 = 2 + 2\r\n" + mensaje)) << t.pantalla;
    EXPECT_FALSE(espera_bytes(t, t.mostrados + 1, 300)) << "the wait waits: " << t.pantalla;
    EXPECT_TRUE(sigue_vivo(t)) << "the wait ended without a key";
    teclea(t, "k");  // no Enter: the key mode is set
    const int estado = espera_fin(t);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
    EXPECT_TRUE(aparece_texto(t, mensaje + "\r\n", 1000)) << "a line feed after the key, no echo";
    EXPECT_TRUE(mismos_ajustes(antes, ajustes(t)));
}

}  // namespace
