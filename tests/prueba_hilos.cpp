// How many listing threads the program starts for each kind of standard output: one a free
// processor (at most 2) for a file or a device, one processor fewer when another process
// reads the output as it comes (a pipe, a socket, a terminal), which needs a processor too;
// one when every processor is busy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "ocupados.hpp"
#include "plataforma.hpp"

namespace {

const std::string programa = PRIMOS_PROGRAMA;

// Descriptors of one kind of output: what standard output becomes, and the other end, kept
// open and never read, so that a writer there fills it and waits.
struct Destino {
    bool con_lector;
    int salida = -1;
    int otro_extremo = -1;
};

Destino abre_destino(const char* nombre) {
    Destino d{true};
    int par[2];
    const std::string cual = nombre;
    if (cual == "tubo") {
        if (pipe2(par, O_CLOEXEC) == 0) d.otro_extremo = par[0], d.salida = par[1];
    } else if (cual == "socket") {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, par) == 0) d.otro_extremo = par[0], d.salida = par[1];
    } else if (cual == "terminal") {
        if (openpty(&d.otro_extremo, &d.salida, nullptr, nullptr, nullptr) == 0) {
            fcntl(d.otro_extremo, F_SETFD, FD_CLOEXEC);
            fcntl(d.salida, F_SETFD, FD_CLOEXEC);
        }
    } else if (cual == "archivo") {
        d.con_lector = false;
        const std::string ruta = testing::TempDir() + "primos_hilos.txt";
        d.salida = open(ruta.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::remove(ruta.c_str());
    } else {
        d.con_lector = false;
        d.salida = open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    return d;
}

void cierra(Destino& d) {
    if (d.salida >= 0) close(d.salida);
    if (d.otro_extremo >= 0) close(d.otro_extremo);
}

const char* const destinos[] = {"tubo", "socket", "terminal", "archivo", "nulo"};

TEST(Salida, ConLectorSegunElDestino) {
    for (const char* nombre : destinos) {
        Destino d = abre_destino(nombre);
        ASSERT_GE(d.salida, 0) << nombre;
        std::fflush(stdout);
        const int guardada = dup(STDOUT_FILENO);
        ASSERT_GE(guardada, 0);
        dup2(d.salida, STDOUT_FILENO);
        const primos::Salida salida = primos::salida_estandar();
        dup2(guardada, STDOUT_FILENO);
        close(guardada);
        EXPECT_EQ(salida.con_lector, d.con_lector) << nombre;
        cierra(d);
    }
}

unsigned cuenta_hilos(pid_t pid) {
    const std::filesystem::path tareas = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    unsigned n = 0;
    for (auto it = std::filesystem::directory_iterator(tareas, error); !error && it != std::filesystem::directory_iterator();
         it.increment(error))
        ++n;
    return n;
}

// The most threads the program had at once while listing the largest count into `d`: from
// its start until 300 ms after its first bytes reached the other end, or for a second where
// there is none to watch. Every thread is started before the first write.
unsigned hilos_del_programa(const Destino& d) {
    int entrada[2];
    if (pipe2(entrada, O_CLOEXEC) != 0) return 0;
    const pid_t hijo = fork();
    if (hijo == 0) {
        dup2(entrada[0], STDIN_FILENO);
        dup2(d.salida, STDOUT_FILENO);
        const int nulo = open("/dev/null", O_WRONLY);
        dup2(nulo, STDERR_FILENO);
        execl(programa.c_str(), programa.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(entrada[0]);
    const char cuenta[] = "2147483647\n";
    (void)!write(entrada[1], cuenta, sizeof cuenta - 1);
    using Reloj = std::chrono::steady_clock;
    unsigned maximo = 0;
    auto fin = Reloj::now() + std::chrono::milliseconds(d.otro_extremo >= 0 ? 20000 : 1000);
    bool escrito = d.otro_extremo < 0;
    while (Reloj::now() < fin) {
        maximo = std::max(maximo, cuenta_hilos(hijo));
        pollfd p{d.otro_extremo, POLLIN, 0};
        if (!escrito && poll(&p, 1, 0) > 0) {
            escrito = true;
            fin = Reloj::now() + std::chrono::milliseconds(300);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!escrito) maximo = 0;  // the program never wrote: no count to trust
    kill(hijo, SIGKILL);
    waitpid(hijo, nullptr, 0);
    close(entrada[1]);
    return maximo;
}

TEST(Programa, HilosSegunLaSalida) {
    cpu_set_t afinidad;
    ASSERT_EQ(sched_getaffinity(0, sizeof afinidad, &afinidad), 0);
    const auto procesadores = static_cast<unsigned>(CPU_COUNT(&afinidad));
    const unsigned sin_lector = std::min(procesadores, 2u);
    const unsigned con_lector = std::clamp(procesadores - 1, 1u, 2u);
    // The program counts only the processors that no other task keeps busy, and the tests
    // run beside others: fewer threads are right when a processor was taken around the run,
    // which is then tried again, twice at most.
    // Not a file here: half a second of listing would write gigabytes to the disk.
    for (const char* nombre : {"tubo", "socket", "terminal", "nulo"}) {
        Destino d = abre_destino(nombre);
        ASSERT_GE(d.salida, 0) << nombre;
        const unsigned esperados = d.con_lector ? con_lector : sin_lector;
        unsigned hilos = 0;
        bool libres = true;
        for (int vez = 0; vez < 3 && hilos != esperados; ++vez) {
            libres = primos::procesadores_libres() == procesadores;
            hilos = hilos_del_programa(d);
            libres = libres && primos::procesadores_libres() == procesadores;
            EXPECT_GE(hilos, 1u) << nombre;
            EXPECT_LE(hilos, esperados) << nombre;
            if (!libres) break;
        }
        if (libres) {
            EXPECT_EQ(hilos, esperados) << nombre << ", " << procesadores << " processors";
        }
        cierra(d);
    }
}

TEST(Programa, UnHiloConCadaProcesadorOcupado) {
    // With every processor busy the listing takes one thread, whatever its output.
    const prueba::Ocupados ocupados;
    for (const char* nombre : {"tubo", "nulo"}) {
        Destino d = abre_destino(nombre);
        ASSERT_GE(d.salida, 0) << nombre;
        EXPECT_EQ(hilos_del_programa(d), 1u) << nombre;
        cierra(d);
    }
}

}  // namespace
