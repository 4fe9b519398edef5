// Signals at a terminal, through a pseudo-terminal: Ctrl-C and SIGTERM end a long listing
// at once; during the final wait the terminal settings are put back before the program
// ends or stops, and after a stop and a continue it waits for its key again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <iostream>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>

#include "terminal.hpp"

namespace {

using namespace prueba;

const std::string programa = PRIMOS_PROGRAMA;
const std::string mensaje = "Presione una tecla para continuar . . . ";

struct Interrupcion {
    const char* teclas;  // typed at the terminal, or nullptr to send `senal` with kill
    int senal;
    const char* nombre;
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
const Interrupcion sigterm{nullptr, SIGTERM, "Sigterm"};
const Interrupcion sighup{nullptr, SIGHUP, "Sighup"};

class SenalDuranteElListado : public testing::TestWithParam<std::tuple<std::string, Interrupcion>> {};

// The listing keeps the default dispositions, so the signal ends it wherever it is: in
// the search or in a write to a terminal that is slow to take the text. The test reads the
// terminal all along, as a terminal emulator would, and measures from the signal to the end.
TEST_P(SenalDuranteElListado, TerminaEnseguidaPorLaSenal) {
    const auto [cuenta, como] = GetParam();
    Terminal t;
    arranca(t, programa);
    const termios antes = ajustes(t);
    ASSERT_TRUE(espera_texto(t, "Numero de resultados: "));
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

class SenalDuranteLaEspera : public testing::TestWithParam<Interrupcion> {};

TEST_P(SenalDuranteLaEspera, RestauraLaTerminalYTerminaPorLaSenal) {
    Terminal t;
    arranca(t, programa);
    const termios antes = ajustes(t);
    teclea(t, "1\n");
    ASSERT_TRUE(espera_texto(t, mensaje));
    interrumpe(t, GetParam());
    const int estado = espera_fin(t);
    EXPECT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == GetParam().senal) << estado;
    EXPECT_TRUE(mismos_ajustes(antes, ajustes(t)));
}

INSTANTIATE_TEST_SUITE_P(Tabla, SenalDuranteLaEspera, testing::Values(control_c, sigterm, sighup),
                         [](const auto& info) { return std::string(info.param.nombre); });

bool en_modo_tecla(const termios& ajustes) {
    return (ajustes.c_lflag & (ICANON | ECHO)) == 0;
}

// Ctrl-Z, then what `fg` does: SIGCONT (the shell also hands the terminal back, which here
// it never lost: the program is the only process group on it).
TEST(SenalDuranteLaEspera, CtrlZParaConLaTerminalComoEstabaYTrasContinuarEsperaOtraVez) {
    Terminal t;
    arranca(t, programa);
    const termios antes = ajustes(t);
    teclea(t, "1\n");
    ASSERT_TRUE(espera_texto(t, mensaje));
    EXPECT_TRUE(en_modo_tecla(ajustes(t)));

    teclea(t, "\x1a");
    const int parado = espera_parada(t);
    ASSERT_TRUE(parado != -1 && WIFSTOPPED(parado)) << parado;
    EXPECT_TRUE(mismos_ajustes(antes, ajustes(t))) << "the shell gets its terminal back as it was";

    const std::size_t mostrados = t.mostrados;
    kill(t.hijo, SIGCONT);
    ASSERT_TRUE(espera_bytes(t, mostrados + mensaje.size(), 2000)) << "the message is shown again";
    EXPECT_EQ(t.pantalla.substr(t.pantalla.size() - mensaje.size()), mensaje);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(sigue_vivo(t)) << "it still waits for a key";
    EXPECT_TRUE(en_modo_tecla(ajustes(t))) << "the key is read at once and not echoed";

    teclea(t, "k");
    const int estado = espera_fin(t);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
    EXPECT_TRUE(mismos_ajustes(antes, ajustes(t)));
    EXPECT_EQ(t.pantalla.find('k', t.pantalla.find(mensaje)), std::string::npos) << "no echo";
}

}  // namespace
