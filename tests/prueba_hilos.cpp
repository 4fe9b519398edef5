// How many listing threads the program starts for each kind of standard output: one a
// processor it is given (its affinity mask, bounded by its cgroup's CPU quota; at most 2) for
// a file or a device, one processor fewer when another process reads the output as it comes
// (a pipe, a socket, a terminal), which needs a processor too.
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
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "grupo_cpu.hpp"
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
// Not a file here: half a second of listing would write gigabytes to the disk.
const char* const destinos_hilos[] = {"tubo", "socket", "terminal", "nulo"};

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
// there is none to watch. Every thread is started before the first write. The program runs
// on one processor of the mask when `uno`, and in `grupo` when given; 0 when it did not
// write.
unsigned hilos_del_programa(const Destino& d, bool uno = false, const prueba::GrupoCpu* grupo = nullptr) {
    int entrada[2];
    if (pipe2(entrada, O_CLOEXEC) != 0) return 0;
    const pid_t hijo = fork();
    if (hijo == 0) {
        if (uno && !prueba::a_un_procesador()) _exit(126);
        if (grupo != nullptr && !grupo->entra()) _exit(126);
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
    const auto todos = static_cast<unsigned>(CPU_COUNT(&afinidad));
    // The settings the program is run in, and the processors each gives it: its own cgroup
    // with no quota (the test's cgroup may have one), with quotas of a period of 100 ms, and
    // one processor of the mask (taskset -c), which needs no cgroup.
    struct Ajuste {
        const char* nombre;
        long cuota_us;      // -1: none; 0: no cgroup of its own
        bool uno;
        unsigned procesadores;
    };
    const Ajuste ajustes[] = {
        {"all processors", -1, false, todos},
        {"one processor", 0, true, 1},
        {"a quota of half a processor", 50000, false, 1},
        {"a quota of one processor", 100000, false, 1},
        {"a quota of one and a half", 150000, false, std::min(todos, 2u)},
    };
    for (const Ajuste& ajuste : ajustes) {
        std::unique_ptr<prueba::GrupoCpu> grupo;
        if (ajuste.cuota_us != 0) {
            grupo = std::make_unique<prueba::GrupoCpu>(ajuste.cuota_us, 100000);
            if (!grupo->creado()) {
                std::printf("%s: not tried, %s\n", ajuste.nombre, grupo->por_que.c_str());
                continue;
            }
        }
        // Every kind of output once; a reader and none in each other setting.
        const bool todas = &ajuste == &ajustes[0];
        for (const char* nombre : destinos_hilos) {
            if (!todas && std::strcmp(nombre, "tubo") != 0 && std::strcmp(nombre, "nulo") != 0) continue;
            Destino d = abre_destino(nombre);
            ASSERT_GE(d.salida, 0) << nombre;
            const unsigned propios = d.con_lector && ajuste.procesadores > 1 ? ajuste.procesadores - 1 : ajuste.procesadores;
            const unsigned esperados = std::clamp(propios, 1u, 2u);
            EXPECT_EQ(hilos_del_programa(d, ajuste.uno, grupo.get()), esperados)
                << nombre << ", " << ajuste.nombre << ", " << todos << " processors in the mask";
            cierra(d);
        }
    }
    if (!prueba::GrupoCpu(-1, 100000).creado()) GTEST_SKIP() << "only the run on one processor was tried: no cgroup";
}

}  // namespace
