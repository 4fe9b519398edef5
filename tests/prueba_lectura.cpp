// The count that cannot be read, through the real program: standard input a directory,
// closed, open only for writing, a descriptor with no read at all, a listening socket, a
// connection reset by its other end, memory that is not there, a terminal read from the
// background. Each ends with status 1 and one Spanish line naming the error, after the
// prompt and with nothing listed, never by a signal; at a terminal the final wait still
// runs. The end of the input stays a count of 0 and a quiet end, and so does a terminal
// that hangs up, before the read or during it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "casos_proceso.hpp"
#include "proceso.hpp"
#include "terminal.hpp"

namespace {

const std::string programa = PRIMOS_PROGRAMA;
const std::string al_leer = "primos: error al leer la cuenta: ";

int directorio() { return open("/", O_RDONLY | O_CLOEXEC); }
int cerrada() { return -1; }
int solo_escritura() {  // as `primos 0>>lista.txt`
    // The file goes as soon as it is open: the descriptor is all the test needs.
    const std::string nombre = testing::TempDir() + "primos_lectura_solo_escritura.txt";
    const int descriptor = open(nombre.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    unlink(nombre.c_str());
    return descriptor;
}
int solo_ruta() { return open("/", O_PATH | O_CLOEXEC); }
int proceso() { return static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0)); }

// This test program's own memory, read at address 0, which is never mapped.
int memoria_ajena() { return open("/proc/self/mem", O_RDONLY | O_CLOEXEC); }

sockaddr_in en_local() {
    sockaddr_in direccion{};
    direccion.sin_family = AF_INET;
    direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return direccion;
}

int a_la_escucha() {
    const int escucha = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in direccion = en_local();
    bind(escucha, reinterpret_cast<const sockaddr*>(&direccion), sizeof direccion);
    listen(escucha, 1);
    return escucha;
}

// A connection whose other end has closed with SO_LINGER 0: it sent a reset.
int cortada() {
    const int escucha = a_la_escucha();
    sockaddr_in direccion{};
    socklen_t largo = sizeof direccion;
    getsockname(escucha, reinterpret_cast<sockaddr*>(&direccion), &largo);
    const int cliente = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    connect(cliente, reinterpret_cast<const sockaddr*>(&direccion), sizeof direccion);
    const int otro = accept4(escucha, nullptr, nullptr, SOCK_CLOEXEC);
    const linger de_golpe{1, 0};
    setsockopt(otro, SOL_SOCKET, SO_LINGER, &de_golpe, sizeof de_golpe);
    close(otro);
    close(escucha);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the reset arrives
    return cliente;
}

int nula() { return open("/dev/null", O_RDONLY | O_CLOEXEC); }

struct Entrada {
    const char* nombre;
    int (*abre)();        // standard input; -1: none at all
    const char* palabras;  // the error's name in the line; nullptr: no error
};

void PrintTo(const Entrada& entrada, std::ostream* os) { *os << entrada.nombre; }

class EntradaQueFalla : public testing::TestWithParam<Entrada> {};

TEST_P(EntradaQueFalla, Estado1YUnaLineaTrasElPrompt) {
    const Entrada& caso = GetParam();
    const int descriptor = caso.abre();
    prueba::Opciones opciones;
    opciones.descriptor_entrada = descriptor;
    opciones.sin_entrada = descriptor < 0;
    opciones.segundos_max = 30;
    const prueba::Resultado r = prueba::ejecuta_programa(programa, "", opciones);
    if (descriptor >= 0) close(descriptor);
    EXPECT_TRUE(r.a_tiempo);
    EXPECT_EQ(r.senal, 0);
    EXPECT_EQ(r.salida, prueba::prompt) << "the prompt, and nothing listed";
    if (caso.palabras == nullptr) {
        EXPECT_EQ(r.estado, 0);
        EXPECT_EQ(r.error, "");
    } else {
        EXPECT_EQ(r.estado, 1);
        EXPECT_EQ(r.error, al_leer + caso.palabras + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tabla, EntradaQueFalla,
    testing::Values(Entrada{"Directorio", directorio, "es un directorio"},  // primos < /
                    Entrada{"Cerrada", cerrada, "la entrada estandar no esta abierta para leer"},  // primos <&-
                    Entrada{"SoloEscritura", solo_escritura, "la entrada estandar no esta abierta para leer"},
                    Entrada{"SoloRuta", solo_ruta, "la entrada estandar no esta abierta para leer"},  // O_PATH
                    Entrada{"DescriptorDeProceso", proceso, "la entrada no admite lectura"},  // EINVAL
                    Entrada{"MemoriaSinMapear", memoria_ajena, "error de entrada/salida"},  // EIO
                    Entrada{"ConectorALaEscucha", a_la_escucha, "el conector no esta conectado"},
                    Entrada{"ConexionCortada", cortada, "el otro extremo ha cortado la conexion"},
                    Entrada{"DevNull", nula, nullptr}),  // the end of the input: a count of 0
    [](const testing::TestParamInfo<Entrada>& info) { return std::string(info.param.nombre); });

// At a terminal, from the background with SIGTTIN ignored (so the read is not stopped but
// fails with EIO): the line, and then the final wait, which shows once the shell brings
// the program back to the foreground (`fg`, after a line typed at the shell), and ends on
// a key with the program's status.
TEST(LecturaEnTerminal, DesdeElSegundoPlanoEsErrorYLaEsperaSigue) {
    const std::string guion = "set -m\ntrap '' TTIN\n" + programa + " &\nread linea\nfg %1\n";
    prueba::Terminal t;
    prueba::arranca(t, std::vector<std::string>{"/bin/sh", "-c", guion});
    const std::string linea = al_leer + "error de entrada/salida\r\n";
    ASSERT_TRUE(prueba::aparece_texto(t, prueba::prompt + linea)) << t.pantalla;
    const std::string mensaje = "Presione una tecla para continuar . . . ";
    EXPECT_FALSE(prueba::aparece_texto(t, mensaje, 500)) << "no message in the background";
    prueba::teclea(t, "\n");
    ASSERT_TRUE(prueba::aparece_texto(t, mensaje)) << t.pantalla;
    EXPECT_FALSE(prueba::espera_bytes(t, t.mostrados + 1, 500)) << "the wait waits: " << t.pantalla;
    EXPECT_TRUE(prueba::sigue_vivo(t));
    prueba::teclea(t, "k");
    const int estado = prueba::espera_fin(t);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 1) << t.pantalla;  // fg's status is the program's
    EXPECT_EQ(t.pantalla.find(linea), t.pantalla.rfind(linea)) << "the line once";
}

// A terminal that hangs up while the count is awaited (the window closed, with SIGHUP
// ignored: `trap '' HUP`) ends the input, whenever it comes: count 0, status 0, the prompt
// and nothing listed. Before the program reads, every read of the terminal returns 0; while
// it waits in its read, that read fails with EIO.
TEST(LecturaEnTerminal, ColgadaAntesDeLeerEsElFinDeLaEntrada) {
    int maestro = -1;
    int esclavo = -1;
    ASSERT_EQ(openpty(&maestro, &esclavo, nullptr, nullptr, nullptr), 0);
    close(maestro);  // hangs up the terminal before the program starts
    prueba::Opciones opciones;
    opciones.descriptor_entrada = esclavo;
    opciones.segundos_max = 30;
    const prueba::Resultado r = prueba::ejecuta_programa(programa, "", opciones);
    close(esclavo);
    EXPECT_EQ(r.senal, 0);
    EXPECT_EQ(r.estado, 0);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.salida, prueba::prompt) << "the prompt, and nothing listed";
}

TEST(LecturaEnTerminal, ColgadaMientrasLeeEsElFinDeLaEntrada) {
    prueba::Terminal t;
    t.ignoradas.push_back(SIGHUP);
    prueba::arranca(t, programa, false);
    ASSERT_TRUE(prueba::espera_lectura(t, t.hijo)) << "the program waits for the count";
    close(t.maestro);  // hangs up the terminal, as closing its window does
    t.maestro = -1;
    const int estado = prueba::espera_fin(t);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
    std::string salida;
    char bloque[4096];
    for (ssize_t n; (n = read(t.tubo_salida, bloque, sizeof bloque)) > 0;)
        salida.append(bloque, static_cast<std::size_t>(n));
    EXPECT_EQ(salida, prueba::prompt) << "the prompt, and nothing listed";
}

}  // namespace
