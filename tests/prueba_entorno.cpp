// The whole program against what its environment may hand it: a file-size limit, standard
// streams left non-blocking by a parent (pipes and a terminal), and a TCP reader that
// resets the connection. Each ends as a person would expect, never by a signal.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "casos_proceso.hpp"
#include "proceso.hpp"

namespace {

const std::string programa = PRIMOS_PROGRAMA;

// What the program writes for `entrada` with every stream left as it is.
std::string listado_normal(const std::string& entrada) {
    const prueba::Resultado r = prueba::ejecuta_programa(programa, entrada);
    EXPECT_EQ(r.estado, 0);
    return r.salida;
}

std::string lee_archivo(const std::string& nombre) {
    std::ifstream archivo(nombre, std::ios::binary);
    std::ostringstream texto;
    texto << archivo.rdbuf();
    return texto.str();
}

TEST(Entorno, LimiteDeTamanoDeArchivoEsUnErrorDeEscritura) {
    // dash's `ulimit -f 100` is 51200 bytes; the listing for 100000 is about 1.7 MB.
    const std::string entrada = "100000\n";
    const std::string completo = listado_normal(entrada);
    const std::string archivo = testing::TempDir() + "primos_limite.txt";
    prueba::Opciones opciones;
    opciones.argumentos = {"-c", "ulimit -f 100; exec " + programa};
    opciones.archivo_salida = archivo.c_str();
    const prueba::Resultado r = prueba::ejecuta_programa("/bin/sh", entrada, opciones);
    const std::string escrito = lee_archivo(archivo);
    std::remove(archivo.c_str());
    EXPECT_EQ(r.senal, 0) << "not ended by SIGXFSZ";
    EXPECT_EQ(r.estado, 1);
    EXPECT_EQ(r.error, "primos: error al escribir la salida: el archivo es demasiado grande\n");
    EXPECT_EQ(escrito.size(), 51200u) << "filled up to the limit";
    EXPECT_TRUE(completo.starts_with(escrito)) << "an exact prefix of the listing";
}

// Standard output or input left non-blocking by a parent: the program waits on it and
// loses nothing, as with a blocking one.
struct NoBloqueante {
    const char* nombre;
    const char* entrada;
    std::vector<std::string> tardia;  // pieces of the count that arrive later
    bool salida;                      // standard output non-blocking, its reader slow
    bool entrada_nb;                  // standard input non-blocking
    std::string igual_que;            // the count as one blocking read would take it
};

void PrintTo(const NoBloqueante& caso, std::ostream* destino) { *destino << caso.nombre; }

class SinBloqueo : public testing::TestWithParam<NoBloqueante> {};

TEST_P(SinBloqueo, NadaSePierde) {
    const NoBloqueante& caso = GetParam();
    prueba::Opciones opciones;
    opciones.salida_no_bloqueante = caso.salida;
    opciones.entrada_no_bloqueante = caso.entrada_nb;
    opciones.entrada_tardia = caso.tardia;
    opciones.milisegundos_entre_trozos = 300;
    if (caso.salida) opciones.milisegundos_entre_lecturas = 2;  // the 1 MiB pipe fills
    const prueba::Resultado r = prueba::ejecuta_programa(programa, caso.entrada, opciones);
    const std::string esperado = listado_normal(caso.igual_que);
    EXPECT_EQ(r.estado, 0);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.salida.size(), esperado.size());
    EXPECT_TRUE(r.salida == esperado) << "the whole listing, in order";
}

INSTANTIATE_TEST_SUITE_P(
    Tabla, SinBloqueo,
    testing::Values(
        NoBloqueante{"SalidaConLectorLento", "200000\n", {}, true, false, "200000\n"},
        NoBloqueante{"EntradaQueLlegaTarde", "", {"1234\n"}, false, true, "1234\n"},
        NoBloqueante{"EntradaEnDosTrozos", "", {"12", "34\n"}, false, true, "1234\n"},
        NoBloqueante{"AmbasNoBloqueantes", "  +", {"20", "0000 resto\n"}, true, true, "200000\n"}),
    [](const testing::TestParamInfo<NoBloqueante>& info) { return std::string(info.param.nombre); });

// Reads the master of a pseudo-terminal slowly, so that its buffer fills, until `parar`.
void lee_despacio(int maestro, std::string& pantalla, const std::atomic<bool>& parar) {
    for (;;) {
        pollfd p{maestro, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) {
            if (parar) return;
            continue;
        }
        char bloque[4096];
        const ssize_t n = read(maestro, bloque, sizeof bloque);
        if (n <= 0) return;
        pantalla.append(bloque, static_cast<std::size_t>(n));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(Entorno, TerminalNoBloqueanteEnLaSalida) {
    // Raw mode, so the terminal hands the bytes on as they are; O_NONBLOCK on the program's
    // standard output only (standard input is a pipe here).
    const std::string entrada = "50000\n";
    const std::string esperado = listado_normal(entrada);
    int maestro = -1, esclavo = -1;
    ASSERT_EQ(openpty(&maestro, &esclavo, nullptr, nullptr, nullptr), 0);
    fcntl(maestro, F_SETFD, FD_CLOEXEC);
    fcntl(esclavo, F_SETFD, FD_CLOEXEC);
    termios crudo{};
    tcgetattr(esclavo, &crudo);
    cfmakeraw(&crudo);
    tcsetattr(esclavo, TCSANOW, &crudo);
    fcntl(esclavo, F_SETFL, fcntl(esclavo, F_GETFL) | O_NONBLOCK);
    std::string pantalla;
    std::atomic<bool> parar{false};
    std::thread lector(lee_despacio, maestro, std::ref(pantalla), std::cref(parar));
    prueba::Opciones opciones;
    opciones.descriptor_salida = esclavo;
    opciones.segundos_max = 60;
    const prueba::Resultado r = prueba::ejecuta_programa(programa, entrada, opciones);
    close(esclavo);  // the master then reads the rest and its end
    parar = true;
    lector.join();
    close(maestro);
    EXPECT_TRUE(r.a_tiempo);
    EXPECT_EQ(r.estado, 0);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(pantalla.size(), esperado.size());
    EXPECT_TRUE(pantalla == esperado) << "the whole listing, in order";
}

TEST(Entorno, LectorTcpQueSeVaConDatosSinLeerNoEsError) {
    // The reader takes a little, waits for more to arrive, and closes with it unread: the
    // system answers the next segments with a reset, and the program's write with ECONNRESET.
    const int escucha = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(escucha, 0);
    sockaddr_in direccion{};
    direccion.sin_family = AF_INET;
    direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof direccion;
    ASSERT_EQ(bind(escucha, reinterpret_cast<sockaddr*>(&direccion), sizeof direccion), 0);
    ASSERT_EQ(listen(escucha, 1), 0);
    ASSERT_EQ(getsockname(escucha, reinterpret_cast<sockaddr*>(&direccion), &largo), 0);
    const int cliente = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(connect(cliente, reinterpret_cast<sockaddr*>(&direccion), sizeof direccion), 0);
    const int lector = accept4(escucha, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(lector, 0);
    close(escucha);
    std::size_t leidos = 0;
    std::thread leer([&] {
        char bloque[4096];
        while (leidos < 65536) {
            const ssize_t n = read(lector, bloque, sizeof bloque);
            if (n <= 0) break;
            leidos += static_cast<std::size_t>(n);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        close(lector);
    });
    prueba::Opciones opciones;
    opciones.descriptor_salida = cliente;
    opciones.segundos_max = 30;
    const prueba::Resultado r = prueba::ejecuta_programa(programa, "2147483647\n", opciones);
    leer.join();
    close(cliente);
    EXPECT_TRUE(r.a_tiempo);
    EXPECT_GE(leidos, 65536u);
    EXPECT_EQ(r.senal, 0);
    EXPECT_EQ(r.estado, 0) << "a reader that went away is no error";
    EXPECT_EQ(r.error, "");
}

}  // namespace
