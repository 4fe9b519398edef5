// The processors a listing is given, and the thread count main takes from them: the
// reading of /proc/self/cgroup's lines and of a cgroup's CPU quota, the mask bounded by the
// quota, and the platform layer's count under an affinity mask and a cgroup of its own.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "eleccion.hpp"
#include "grupo_cpu.hpp"
#include "plataforma.hpp"
#include "procesadores.hpp"

namespace {

TEST(Procesadores, RutaDeLaLineaDeSuControlador) {
    struct Caso {
        const char* linea;
        const char* controlador;
        const char* ruta;
    };
    const Caso casos[] = {
        {"0::/user.slice/sesion.scope\n", "", "/user.slice/sesion.scope"},  // v2
        {"0::/", "", "/"},
        {"0::/a:b", "", "/a:b"},                    // a ':' in the path
        {"1:cpu:/", "", ""},                        // v1 line, v2 asked
        {"0::/lote", "cpu", ""},                    // v2 line, v1 asked
        {"2:cpu,cpuacct:/lote/uno\n", "cpu", "/lote/uno"},
        {"2:cpuacct,cpu:/lote", "cpu", "/lote"},
        {"3:cpuset:/lote", "cpu", ""},              // a name that starts with it
        {"4:cpuacct:/lote", "cpu", ""},
        {"5:name=systemd:/cpu", "cpu", ""},
        {"1:cpu:lote", "cpu", ""},                  // not a path
        {"1:cpu:", "cpu", ""},
        {"1:cpu", "cpu", ""},                       // cut short
        {"", "", ""},
        {"0:cpu:/x", "", ""},                       // hierarchy 0 with controllers is not v2's
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(primos::ruta_de_linea(caso.linea, caso.controlador), caso.ruta)
            << '"' << caso.linea << "\" " << caso.controlador;
}

TEST(Procesadores, RutaPadreHastaLaRaiz) {
    struct Caso {
        const char* ruta;
        const char* padre;
    };
    const Caso casos[] = {
        {"/lote/uno/dos", "/lote/uno"}, {"/lote/uno", "/lote"}, {"/lote", "/"}, {"/lote/", "/"},
        {"/", ""},                      {"", ""},               {"lote/uno", ""},
    };
    for (const Caso& caso : casos) EXPECT_EQ(primos::ruta_padre(caso.ruta), caso.padre) << caso.ruta;
}

TEST(Procesadores, CuotaDeCpuMax) {
    struct Caso {
        const char* texto;
        unsigned procesadores;
    };
    const Caso casos[] = {
        {"max 100000\n", primos::sin_cuota},
        {"100000 100000\n", 1},
        {"50000 100000\n", 1},       // half a processor: rounded up
        {"1000 100000", 1},
        {"150000 100000\n", 2},
        {"200000 100000", 2},
        {"200001 100000", 3},
        {"400000 50000\n", 8},
        {"0 100000", primos::sin_cuota},
        {"100000 0", primos::sin_cuota},
        {"100000", primos::sin_cuota},  // cut short
        {"", primos::sin_cuota},
        {"-1 100000", primos::sin_cuota},
        {"50000x 100000", primos::sin_cuota},
        {"99999999999999999999 100000", primos::sin_cuota},  // past 64 bits
    };
    for (const Caso& caso : casos) EXPECT_EQ(primos::procesadores_cpu_max(caso.texto), caso.procesadores) << caso.texto;
}

TEST(Procesadores, CuotaDeLosArchivosCfs) {
    struct Caso {
        const char* cuota;
        const char* periodo;
        unsigned procesadores;
    };
    const Caso casos[] = {
        {"-1\n", "100000\n", primos::sin_cuota},
        {"100000\n", "100000\n", 1},
        {"50000\n", "100000\n", 1},
        {"150000\n", "100000\n", 2},
        {"120000\n", "100000\n", 2},   // rounded up, not to the nearest
        {"300000", "100000", 3},
        {"100000", "", primos::sin_cuota},   // the period not read
        {"", "100000", primos::sin_cuota},
        {"abc", "100000", primos::sin_cuota},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(primos::procesadores_cfs(caso.cuota, caso.periodo), caso.procesadores)
            << caso.cuota << " / " << caso.periodo;
}

TEST(Procesadores, LaMascaraAcotadaPorLaCuota) {
    constexpr unsigned sin = primos::sin_cuota;
    struct Caso {
        unsigned una, otra, menor;
    };
    const Caso menores[] = {{sin, sin, sin}, {sin, 3, 3}, {3, sin, 3}, {2, 5, 2}, {5, 2, 2}};
    for (const Caso& caso : menores)
        EXPECT_EQ(primos::cuota_menor(caso.una, caso.otra), caso.menor) << caso.una << " " << caso.otra;
    struct ConCuota {
        unsigned mascara, cuota, procesadores;
    };
    const ConCuota casos[] = {{2, sin, 2}, {2, 1, 1}, {2, 2, 2}, {2, 8, 2}, {64, 3, 3}, {1, 4, 1}, {0, sin, 1}, {0, 2, 1}};
    for (const ConCuota& caso : casos)
        EXPECT_EQ(primos::procesadores_con_cuota(caso.mascara, caso.cuota), caso.procesadores)
            << caso.mascara << " " << caso.cuota;
}

TEST(Eleccion, HilosPorDefectoSegunLosProcesadores) {
    // One thread a processor, at least one (a platform that cannot tell says 0), at most 2;
    // with a reader of its own, one processor is left to it, unless there is only one.
    struct Caso {
        unsigned procesadores;
        unsigned sin_lector;
        unsigned con_lector;
    };
    const Caso casos[] = {{0, 1, 1}, {1, 1, 1}, {2, 2, 1}, {3, 2, 2}, {4, 2, 2}, {64, 2, 2}};
    for (const Caso& caso : casos) {
        EXPECT_EQ(primos::hilos_por_defecto(caso.procesadores, false), caso.sin_lector) << caso.procesadores;
        EXPECT_EQ(primos::hilos_por_defecto(caso.procesadores, true), caso.con_lector) << caso.procesadores;
    }
}

// procesadores_concedidos in a child: on one processor of the mask when `uno`, in `grupo`
// when given, with an empty tmpfs over the folder `tapada` when given (in a mount namespace
// of its own); -1 when a setting could not be made.
int concedidos_en_hijo(bool uno, const prueba::GrupoCpu* grupo, const char* tapada = nullptr) {
    const pid_t hijo = fork();
    if (hijo == 0) {
        if (uno && !prueba::a_un_procesador()) _exit(255);
        if (grupo != nullptr && !grupo->entra()) _exit(255);
        if (tapada != nullptr && (unshare(CLONE_NEWNS) != 0 ||
                                  mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                                  mount("tmpfs", tapada, "tmpfs", 0, nullptr) != 0))
            _exit(255);
        _exit(static_cast<int>(primos::procesadores_concedidos()));
    }
    int estado = 0;
    waitpid(hijo, &estado, 0);
    return WIFEXITED(estado) && WEXITSTATUS(estado) != 255 ? WEXITSTATUS(estado) : -1;
}

// Run in the cross builds too (not a Plataforma test): qemu-user passes the mask through.
TEST(Afinidad, ProcesadoresDisponiblesSegunLaMascara) {
    // Under taskset, or any affinity mask, the processors the process may run on.
    cpu_set_t antes;
    ASSERT_EQ(sched_getaffinity(0, sizeof antes, &antes), 0);
    const int todos = CPU_COUNT(&antes);
    EXPECT_EQ(primos::procesadores_disponibles(), static_cast<unsigned>(todos));
    ASSERT_TRUE(prueba::a_un_procesador());
    const unsigned con_uno = primos::procesadores_disponibles();
    ASSERT_EQ(sched_setaffinity(0, sizeof antes, &antes), 0);
    EXPECT_EQ(con_uno, 1u);
}

TEST(Plataforma, ProcesadoresConcedidosSegunLaMascaraYLaCuota) {
    cpu_set_t mascara;
    ASSERT_EQ(sched_getaffinity(0, sizeof mascara, &mascara), 0);
    const int todos = CPU_COUNT(&mascara);
    EXPECT_EQ(concedidos_en_hijo(true, nullptr), 1);
    struct Caso {
        long cuota_us;
        int procesadores;
    };
    // Quotas of a period of 100 ms; the mask bounds each.
    const Caso casos[] = {{-1, todos}, {50000, 1}, {100000, 1}, {150000, std::min(todos, 2)}, {1000000, todos}};
    for (const Caso& caso : casos) {
        const prueba::GrupoCpu grupo(caso.cuota_us, 100000);
        if (!grupo.creado()) GTEST_SKIP() << grupo.por_que;
        EXPECT_EQ(concedidos_en_hijo(false, &grupo), caso.procesadores) << caso.cuota_us;
        EXPECT_EQ(concedidos_en_hijo(true, &grupo), 1) << caso.cuota_us;
        // The quota's files, or the process's cgroup, out of reach: the mask alone (where a
        // mount namespace may be made).
        for (const char* tapada : {"/sys/fs/cgroup", "/proc"}) {
            const int sin_cuota = concedidos_en_hijo(false, &grupo, tapada);
            if (sin_cuota >= 0) {
                EXPECT_EQ(sin_cuota, todos) << caso.cuota_us << ", " << tapada << " covered";
            }
        }
    }
}

TEST(Plataforma, CuotaDelGrupoDeArriba) {
    // A quota set above the process's own cgroup bounds it too.
    const prueba::GrupoCpu arriba(50000, 100000);
    if (!arriba.creado()) GTEST_SKIP() << arriba.por_que;
    const prueba::GrupoCpu dentro(-1, 100000, &arriba);
    ASSERT_TRUE(dentro.creado()) << dentro.por_que;
    EXPECT_EQ(concedidos_en_hijo(false, &dentro), 1);
}

}  // namespace
