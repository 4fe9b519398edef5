// Without memory. First in memory: each allocation of the listing's setup refused in turn,
// its threads refused when it starts them, and the dialogue with every allocation refused.
// Then the whole program under memory limits (RLIMIT_AS as `ulimit -v` sets it, RLIMIT_DATA
// as `ulimit -d`): every run that starts ends with the whole listing and status 0, or with
// status 1, the one Spanish line and nothing listed; none ends by a signal. The smallest
// limit at which the program starts is found by bisection; the limits around it are tried
// 8 KiB apart, those further up further apart, two runs at a time.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "casos_proceso.hpp"
#include "cuenta_reservas.hpp"
#include "desenlace.hpp"
#include "dialogo.hpp"
#include "dobles.hpp"
#include "listado.hpp"
#include "proceso.hpp"
#include "referencia.hpp"
#include "rehusa_hilos.hpp"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool con_sanitizador = true;  // their runtimes reserve far more than any limit here
#else
constexpr bool con_sanitizador = false;
#endif

namespace {

using primos::Causa;
using primos::Fin;

// The count's own double: each form of operator new is counted and refused alike, the
// throwing ones with std::bad_alloc, the nothrow ones with null, and what each gives back is
// freed by its delete (under AddressSanitizer a form left to the runtime is a mismatch).
TEST(SinMemoria, CadaFormaDeNewSeCuentaYSeRehusa) {
    // Called as functions: a new-expression's allocation may be left out by the compiler.
    const prueba::Reservas antes = prueba::reservas();
    ::operator delete(::operator new(4));
    ::operator delete[](::operator new[](12));
    ::operator delete(::operator new(4, std::nothrow), std::nothrow);
    ::operator delete[](::operator new[](12, std::nothrow), std::nothrow);
    EXPECT_EQ(prueba::reservas(), antes + 4);
    prueba::permite_reservas(0);
    void* const rehusado = ::operator new(4, std::nothrow);
    void* const rehusados = ::operator new[](12, std::nothrow);
    bool lanza = false, lanza_arreglo = false;
    try {
        ::operator delete(::operator new(4));
    } catch (const std::bad_alloc&) {
        lanza = true;
    }
    try {
        ::operator delete[](::operator new[](12));
    } catch (const std::bad_alloc&) {
        lanza_arreglo = true;
    }
    prueba::permite_reservas(-1);
    const prueba::Reservas despues = prueba::reservas();
    EXPECT_EQ(rehusado, nullptr);
    EXPECT_EQ(rehusados, nullptr);
    EXPECT_TRUE(lanza);
    EXPECT_TRUE(lanza_arreglo);
    EXPECT_EQ(despues, antes + 8);
}

// A listing of three blocks and a bit on three threads, with the k-th allocation of its
// setup refused and all after it, for every k until none is refused: the whole listing
// (on the threads that had memory), or nothing at all and Causa::memoria. All of its memory
// comes from the engine's toma_bytes, none from operator new: nothing in it can throw.
TEST(SinMemoria, CadaReservaDelListadoRehusadaEnSuTurno) {
    const uint64_t primero = 8, ultimo = 8 + 2 * (3 * primos::pares_por_bloque + 100);
    const std::string esperado = referencia::listado_criba(primero, ultimo);
    int enteros = 0, sin_memoria = 0;
    for (long long k = 0;; ++k) {
        std::string texto;
        texto.reserve(esperado.size());  // written to without allocating
        primos::Salida salida = primos::salida_en_memoria(texto);
        const prueba::Reservas antes = prueba::reservas(), tomas_antes = prueba::tomas();
        prueba::permite_reservas(k);
        const Fin fin = primos::lista_pares(primero, ultimo, salida, 3);
        prueba::permite_reservas(-1);
        const prueba::Reservas pedidas = prueba::tomas() - tomas_antes;
        ASSERT_EQ(prueba::reservas(), antes) << k << ": an allocation through operator new";
        if (fin.causa == Causa::memoria) {
            EXPECT_EQ(texto, "") << k;
            EXPECT_EQ(enteros, 0) << k << ": with more allocations allowed than a turn that listed";
            ++sin_memoria;
        } else {
            EXPECT_EQ(fin, Fin{}) << k;
            EXPECT_TRUE(texto == esperado) << k << ": " << texto.size() << " of " << esperado.size() << " bytes";
            ++enteros;
        }
        if (pedidas <= static_cast<prueba::Reservas>(k)) break;  // none refused: the last turn
    }
    std::printf("%d turns without memory for the listing, %d whole listings\n", sin_memoria, enteros);
    EXPECT_GT(sin_memoria, 0);
    EXPECT_GT(enteros, 1);
}

// Threads refused by the system when the listing starts them: with 2 to 5 threads wanted
// and the k-th start refused, the threads that did start are stopped before anything is
// written, and the caller's thread lists the whole alone. Several blocks, and the refusal
// comes 20 ms late, so that the threads that started have handed over blocks of their own
// before they are stopped.
TEST(HilosRehusados, ElHiloQueLlamaListaSolo) {
    const uint64_t primero = 8, ultimo = 8 + 2 * (6 * primos::pares_por_bloque + 100);
    const std::string esperado = referencia::listado_criba(primero, ultimo);
    for (unsigned hilos = 2; hilos <= 5; ++hilos) {
        for (long long k = 0; k < hilos - 1; ++k) {
            std::string texto;
            primos::Salida salida = primos::salida_en_memoria(texto);
            prueba::permite_hilos(k, 20);
            const Fin fin = primos::lista_pares(primero, ultimo, salida, hilos);
            prueba::permite_hilos(-1);
            EXPECT_EQ(fin, Fin{}) << hilos << " threads, start " << k << " refused";
            EXPECT_TRUE(texto == esperado)
                << hilos << " threads, start " << k << " refused: " << texto.size() << " of " << esperado.size() << " bytes";
        }
    }
}

// With every allocation refused: the prompt, the fixed lines, a read error, the line at
// the end all come out; only a listing past the fixed lines ends as one without memory.
TEST(SinMemoria, ElDialogoNoReservaNada) {
    struct Caso {
        const char* entrada;
        int error_al_final;
        Fin fin;
        std::string salida;
    };
    const Caso casos[] = {
        {"", 0, {}, prueba::prompt},
        {"0\n", 0, {}, prueba::prompt},
        {"2\n", 0, {}, prueba::prompt + prueba::fijas},
        {"1000\n", 0, {Causa::memoria}, prueba::prompt + prueba::fijas},
        {"12", EIO, {Causa::lectura, EIO}, prueba::prompt},
    };
    for (const Caso& caso : casos) {
        std::string texto;
        texto.reserve(1024);
        primos::Salida salida = primos::salida_en_memoria(texto);
        primos::LectorEnMemoria entrada(caso.entrada, caso.error_al_final);
        const prueba::Reservas antes = prueba::reservas(), tomas_antes = prueba::tomas();
        prueba::permite_reservas(0);
        const Fin fin = primos::ejecuta(entrada, salida);
        const primos::Desenlace desenlace = primos::desenlace(fin);
        prueba::permite_reservas(-1);
        const bool lista = caso.fin.causa == Causa::memoria;
        EXPECT_EQ(prueba::reservas(), antes) << caso.entrada << ": nothing through operator new";
        EXPECT_EQ(prueba::tomas() - tomas_antes, lista ? 1u : 0u) << caso.entrada << ": only the refused one";
        EXPECT_EQ(fin, caso.fin) << caso.entrada;
        EXPECT_EQ(texto, caso.salida) << caso.entrada;
        EXPECT_EQ(desenlace.estado, caso.fin == Fin{} ? 0 : 1) << caso.entrada;
    }
}

constexpr unsigned long long kib = 1024;
const std::string sin_memoria = "primos: no hay memoria suficiente para el listado\n";

struct Recurso {
    const char* nombre;  // the shell's ulimit option
    int recurso;
};

void PrintTo(const Recurso& recurso, std::ostream* os) { *os << "ulimit " << recurso.nombre; }

// A count whose whole listing wants the listing's threads (31 blocks); one whose listing
// needs so little that it runs where the C++ runtime could not set aside its own memory for
// exceptions at start; and the end of the input, which lists nothing and wants no memory.
struct Cuenta {
    const char* entrada;
    int32_t cuenta;
};
constexpr Cuenta cuentas[] = {{"1000000\n", 1000000}, {"3\n", 3}, {"", 0}};

// What a run showed: one letter (x: not started, 0: listed, 1: no memory, ?: anything else)
// and, for a failure message, how it ended. The output itself is not kept: the test program
// stays small, and quick to fork.
struct Ejecucion {
    unsigned long long kib;
    const Cuenta* cuenta;
    char letra = ' ';
    std::string como;
};

prueba::Resultado bajo_limite(const Recurso& recurso, unsigned long long limite_kib, const std::string& entrada) {
    prueba::Opciones opciones;
    opciones.segundos_max = 60;
    opciones.limites = {{recurso.recurso, limite_kib * kib}};
    return prueba::ejecuta_programa(PRIMOS_PROGRAMA, entrada, opciones);
}

bool arranca(const prueba::Resultado& r) { return r.salida.starts_with(prueba::prompt); }

// The smallest limit, to 4 KiB, at which the program shows its prompt. Below it, the system
// refuses to start it (the kernel, the dynamic loader), which is none of the program's doing.
unsigned long long primer_arranque(const Recurso& recurso) {
    unsigned long long sin = 0, con = 64 * kib;  // in KiB
    EXPECT_TRUE(arranca(bajo_limite(recurso, con, ""))) << "not even with 64 MiB";
    while (con - sin > 4) {
        const unsigned long long medio = (sin + con) / 2 / 4 * 4;
        (arranca(bajo_limite(recurso, medio, "")) ? con : sin) = medio;
    }
    return con;
}

// 8 KiB apart from 64 KiB below the start to 256 KiB above it, then 128 KiB apart up to
// 4 MiB above it, then 2 MiB apart up to 32 MiB above it, where two threads have room.
std::vector<unsigned long long> limites_desde(unsigned long long inicio) {
    std::vector<unsigned long long> limites;
    for (unsigned long long k = inicio - 64; k < inicio + 256; k += 8) limites.push_back(k);
    for (unsigned long long k = inicio + 256; k < inicio + 4096; k += 128) limites.push_back(k);
    for (unsigned long long k = inicio + 4096; k <= inicio + 32768; k += 2048) limites.push_back(k);
    return limites;
}

// What the run of `e` at its limit showed, against the whole text for its count.
void juzga(Ejecucion& e, const prueba::Resultado& r, const std::string& entero) {
    e.como = "status " + std::to_string(r.estado) + ", signal " + std::to_string(r.senal) + ", " +
             std::to_string(r.salida.size()) + " bytes out, error: " + r.error;
    const std::string nada = prueba::prompt + (e.cuenta->cuenta > 0 ? prueba::fijas : "");
    if (r.senal != 0 || !r.a_tiempo) {
        e.letra = '?';
    } else if (!arranca(r)) {
        e.letra = r.estado == 127 && r.salida.empty() ? 'x' : '?';
    } else if (r.estado == 0 && r.error.empty() && r.salida == entero) {
        e.letra = '0';
    } else if (r.estado == 1 && r.error == sin_memoria && r.salida == nada) {
        e.letra = '1';
    } else {
        e.letra = '?';
    }
}

class BajoUnLimite : public testing::TestWithParam<Recurso> {};

TEST_P(BajoUnLimite, ListadoEnteroOLineaDeErrorNuncaUnaSenal) {
    if (con_sanitizador) GTEST_SKIP() << "not under a sanitizer";
    const Recurso recurso = GetParam();
    const unsigned long long inicio = primer_arranque(recurso);
    const std::vector<unsigned long long> limites = limites_desde(inicio);
    std::vector<std::string> enteros;
    std::vector<Ejecucion> ejecuciones;
    for (const Cuenta& cuenta : cuentas) {
        enteros.push_back(prueba::prompt + (cuenta.cuenta > 0 ? prueba::fijas : "") +
                          (cuenta.cuenta > 2 ? referencia::listado_criba(8, 2 * uint64_t(cuenta.cuenta) + 2) : ""));
        for (const unsigned long long k : limites) ejecuciones.push_back({k, &cuenta, ' ', ""});
    }

    // Two at a time.
    std::atomic<std::size_t> siguiente{0};
    const auto trabaja = [&] {
        for (std::size_t i; (i = siguiente++) < ejecuciones.size();) {
            Ejecucion& e = ejecuciones[i];
            juzga(e, bajo_limite(recurso, e.kib, e.cuenta->entrada), enteros[static_cast<std::size_t>(e.cuenta - cuentas)]);
        }
    };
    {
        std::jthread uno(trabaja), otro(trabaja);
    }

    std::printf("ulimit %s: starts at %llu KiB; %zu limits from %llu KiB (x: not started, 0: listed, 1: no memory):\n",
                recurso.nombre, inicio, limites.size(), limites.front());
    for (const Cuenta& cuenta : cuentas) {
        std::string letras, tramos;
        for (const Ejecucion& e : ejecuciones) {
            if (e.cuenta != &cuenta) continue;
            // The ranges of limits with the same outcome, "x 5664-5720, 1 5728-6600, ...".
            if (letras.empty() || letras.back() != e.letra) {
                if (!letras.empty()) tramos += std::to_string((&e - 1)->kib) + ", ";
                tramos += std::string(1, e.letra) + " " + std::to_string(e.kib) + "-";
            }
            const std::string donde = std::string("ulimit ") + recurso.nombre + " " + std::to_string(e.kib) +
                                      ", count " + std::to_string(cuenta.cuenta) + ": ";
            letras += e.letra;
            EXPECT_NE(e.letra, '?') << donde << e.como;
            if (e.kib >= inicio) {
                EXPECT_NE(e.letra, 'x') << donde << "it started at a lower limit";
            }
            if (cuenta.cuenta == 0 && e.kib >= inicio) {
                EXPECT_EQ(e.letra, '0') << donde << "it wants no memory; " << e.como;
            }
        }
        tramos += std::to_string(limites.back());
        std::printf("  count %d: %s KiB\n    %s\n", cuenta.cuenta, tramos.c_str(), letras.c_str());
        EXPECT_EQ(letras.back(), '0') << "the largest limit should be comfortable";
    }
}

INSTANTIATE_TEST_SUITE_P(Tabla, BajoUnLimite,
                         testing::Values(Recurso{"-v", RLIMIT_AS}, Recurso{"-d", RLIMIT_DATA}),
                         [](const auto& info) {
                             return std::string(info.param.recurso == RLIMIT_AS ? "EspacioDeDirecciones" : "Datos");
                         });

}  // namespace
