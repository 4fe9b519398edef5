// The stacks. First the main thread's, under stack limits (ulimit -s) 4 KiB apart, with the
// stack's start moved 1 KiB at a time: counts 3 and 10^5 on one thread and on two, each run
// the whole listing, or status 1 and one Spanish line, or not started at all (the dynamic
// loader's own crash), never a signal once started; and wherever the plain C++ program that
// reads an int (lee_entero.cpp) runs, primos lists. Then the threads' own stacks: of the
// size chosen for them; and under address-space limits (ulimit -v) some leave room for the
// listing's memory and not for a second thread's stack, and the real pthread_create refuses
// it: still the whole listing.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "casos_proceso.hpp"
#include "hilos.hpp"
#include "plataforma.hpp"
#include "proceso.hpp"
#include "referencia.hpp"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool con_sanitizador = true;  // their runtimes need far more stack and memory
#else
constexpr bool con_sanitizador = false;
#endif

namespace {

constexpr unsigned long long kib = 1024;

// A directory of this test's own, with the two programs under names of one length (the
// name is copied to the top of the stack: neither gets more room from a shorter one).
struct Sitio {
    std::filesystem::path carpeta;
    std::string primos, entero;

    Sitio() {
        carpeta = std::filesystem::temp_directory_path() / ("prueba_pila_" + std::to_string(getpid()));
        std::filesystem::create_directories(carpeta);
        primos = (carpeta / "primos").string();
        entero = (carpeta / "entero").string();
        std::filesystem::create_symlink(PRIMOS_PROGRAMA, primos);
        std::filesystem::create_symlink(PRIMOS_LEE_ENTERO, entero);
    }
    ~Sitio() { std::filesystem::remove_all(carpeta); }
};

// Two threads need two processors given to the process: two in its affinity mask, and a
// CPU quota of its cgroup, if any, of more than one.
bool dos_hilos_posibles(std::string& por_que) {
    if (primos::procesadores_concedidos() < 2) {
        por_que = "fewer than two processors given to this process";
        return false;
    }
    return true;
}

// One run's outcome: x, not started (no output, ended by a signal or by the loader's 127);
// 0, the whole listing; 1, status 1 and one line from primos; ?, anything else.
char juzga(const prueba::Resultado& r, const std::string& entero) {
    if (!r.a_tiempo) return '?';
    if (r.salida.empty() && (r.senal != 0 || r.estado == 127)) return 'x';
    if (r.senal != 0) return '?';
    if (r.estado == 0 && r.error.empty() && r.salida == entero) return '0';
    const bool una_linea = r.error.starts_with("primos: ") && r.error.find('\n') == r.error.size() - 1;
    if (r.estado == 1 && una_linea && entero.starts_with(r.salida)) return '1';
    return '?';
}

std::string listado_de(int32_t cuenta) {
    return prueba::prompt + prueba::fijas + referencia::listado_criba(8, 2 * uint64_t(cuenta) + 2);
}

struct Manera {
    const char* nombre;
    bool dos_hilos;  // the output to a file and an idle machine; else one processor, a pipe
};

TEST(PilaPrincipal, ListaDondeCorreUnProgramaLlanoYNuncaTerminaPorUnaSenal) {
    if (con_sanitizador) GTEST_SKIP() << "not under a sanitizer";
    const Sitio sitio;
    std::string por_que;
    std::vector<Manera> maneras = {{"one thread", false}};
    if (dos_hilos_posibles(por_que)) {
        maneras.push_back({"two threads", true});
    } else {
        std::printf("two threads: not run here, %s\n", por_que.c_str());
    }
    constexpr int32_t cuentas[] = {3, 100000};
    constexpr unsigned long long desde = 4, hasta = 64;  // KiB
    constexpr int rellenos = 8;                          // the stack's start moved 1 KiB each
    for (int32_t cuenta : cuentas) {
        const std::string entero = listado_de(cuenta);
        const std::string entrada = std::to_string(cuenta) + "\n";
        for (const Manera& manera : maneras) {
            std::string tabla;
            for (int relleno = 0; relleno < rellenos; ++relleno) {
                std::string letras;
                for (unsigned long long k = desde; k <= hasta; k += 4) {
                    prueba::Opciones opciones;
                    opciones.segundos_max = 30;
                    opciones.bytes_pila = k * kib;
                    opciones.sin_azar = true;
                    opciones.entorno = {"PRUEBA_PILA=" + std::string(static_cast<std::size_t>(relleno) * kib, 'x')};
                    const prueba::Resultado llano = prueba::ejecuta_programa(sitio.entero, "5\n", opciones);
                    const bool corre = llano.senal == 0 && llano.estado == 0 && llano.salida == "5\n";
                    prueba::Resultado r;
                    if (manera.dos_hilos) {
                        r = prueba::ejecuta_a_archivo(sitio.primos, entrada, opciones);
                    } else {
                        opciones.procesador = sched_getcpu();
                        r = prueba::ejecuta_programa(sitio.primos, entrada, opciones);
                    }
                    const char letra = juzga(r, entero);
                    letras += letra;
                    const std::string donde = std::string(manera.nombre) + ", count " + std::to_string(cuenta) +
                                              ", ulimit -s " + std::to_string(k) + ", " + std::to_string(relleno) +
                                              " KiB more environment: ";
                    const std::string como = "status " + std::to_string(r.estado) + ", signal " +
                                             std::to_string(r.senal) + ", " + std::to_string(r.salida.size()) +
                                             " bytes out, error: " + r.error;
                    EXPECT_NE(letra, '?') << donde << como;
                    if (corre) {
                        EXPECT_TRUE(letra == '0' || letra == '1') << donde << "the plain program runs here; " << como;
                    }
                    if (k == hasta) {
                        EXPECT_EQ(letra, '0') << donde << "a comfortable limit; " << como;
                    }
                }
                tabla += "    " + letras + "\n";
            }
            std::printf("%s, count %d, ulimit -s %llu to %llu KiB in 4 KiB steps, a row for each KiB of "
                        "environment added (x: not started, 0: listed, 1: status 1 and a line):\n%s",
                        manera.nombre, cuenta, desde, hasta, tabla.c_str());
        }
    }
}

// A thread of arranca_hilo has the stack chosen for it, bytes_pila_hilo, whatever stack
// limit this process started with (glibc's default for a thread is that limit, read at start).
TEST(PilaDeHilo, DelTamanoElegido) {
    struct Visto {
        int error = -1;
        std::size_t bytes = 0;
    } visto;
    primos::Hilo hilo;
    ASSERT_TRUE(primos::arranca_hilo(
        hilo,
        [](void* datos) {
            Visto& v = *static_cast<Visto*>(datos);
            pthread_attr_t atributos;
            v.error = pthread_getattr_np(pthread_self(), &atributos);
            if (v.error == 0) {
                pthread_attr_getstacksize(&atributos, &v.bytes);
                pthread_attr_destroy(&atributos);
            }
        },
        &visto));
    primos::espera_hilo(hilo);
    ASSERT_EQ(visto.error, 0);
    EXPECT_GE(visto.bytes, primos::bytes_pila_hilo);
    EXPECT_LE(visto.bytes, primos::bytes_pila_hilo + 64 * kib) << "the system's default, not the size chosen";
}

// The smallest address-space limit, to 4 KiB, at which the program shows its prompt.
unsigned long long primer_arranque(const std::function<prueba::Resultado(unsigned long long)>& corre) {
    unsigned long long sin = 0, con = 64 * kib;  // in KiB
    EXPECT_TRUE(corre(con).salida.starts_with(prueba::prompt)) << "not even with 64 MiB";
    while (con - sin > 4) {
        const unsigned long long medio = (sin + con) / 2 / 4 * 4;
        (corre(medio).salida.starts_with(prueba::prompt) ? con : sin) = medio;
    }
    return con;
}

// Two threads asked for (an idle machine, the output to a file) under address-space limits
// 32 KiB apart, from the smallest at which the program starts to 8 MiB above it. Between
// the limit that gives the second thread its listing memory and the one that also gives it
// its stack (bytes_pila_hilo and a guard page more) lie about eight of them, where the real
// pthread_create refuses (EAGAIN): the listing then comes out whole from the main thread.
TEST(PilaDeHilo, RehusadaBajoUnLimiteDeMemoriaListaEntero) {
    if (con_sanitizador) GTEST_SKIP() << "not under a sanitizer";
    const Sitio sitio;
    std::string por_que;
    if (!dos_hilos_posibles(por_que)) GTEST_SKIP() << "two threads cannot be asked for here: " << por_que;
    const int32_t cuenta = 100000;  // four blocks: two threads
    const std::string entero = listado_de(cuenta);
    const std::string entrada = std::to_string(cuenta) + "\n";
    const auto corre = [&](unsigned long long limite_kib) {
        prueba::Opciones opciones;
        opciones.segundos_max = 20;  // a refused thread taken for started hangs the listing
        opciones.limites = {{RLIMIT_AS, limite_kib * kib}};
        return prueba::ejecuta_a_archivo(sitio.primos, entrada, opciones);
    };
    const unsigned long long inicio = primer_arranque(corre);
    std::string letras;
    for (unsigned long long k = inicio; k <= inicio + 8192; k += 32) {
        const prueba::Resultado r = corre(k);
        const char letra = juzga(r, entero);
        letras += letra;
        EXPECT_TRUE(letra == '0' || letra == '1')
            << "ulimit -v " << k << ": status " << r.estado << ", signal " << r.senal << ", "
            << (r.a_tiempo ? "" : "killed after 20 s, ") << r.salida.size() << " bytes out of " << entero.size()
            << ", error: " << r.error;
    }
    std::printf("ulimit -v from %llu KiB, 32 KiB apart (0: listed, 1: status 1 and a line):\n    %s\n", inicio,
                letras.c_str());
    EXPECT_EQ(letras.back(), '0') << "the largest limit should be comfortable";
}

}  // namespace
