// The listing driver: each thread keeps a sieve window that slides along the even numbers
// a block at a time. Blocks are dealt round-robin; a thread searches and formats its own
// blocks and writes each in one call when its turn comes, so the output stays in order.
#include "listado.hpp"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "busqueda.hpp"
#include "criba.hpp"
#include "linea.hpp"

namespace primos {

void primos(uint64_t y, Salida& salida) {
    const uint64_t a = primer_sumando(y);
    char linea[bytes_max_linea];
    vuelca(salida, linea, formatea_linea(linea, y, a, y - a));
}

namespace {

// What one thread lists with: its sieve window and stream, its first addends and its text.
// Every thread's is taken before the listing starts, so that a refusal costs a thread rather
// than a listing half written. The buffers are written before they are read, so they are
// not zero-filled: a page of text is touched only when lines reach it.
struct Memoria {
    std::unique_ptr<uint64_t[]> ventana;   // palabras_ventana(pares_por_bloque) words
    Criba criba;
    std::unique_ptr<uint16_t[]> indices;   // each line's first addend, as an index in primos_busqueda
    std::unique_ptr<char[]> texto;         // a block's lines at their longest, and the holgura
};

// One thread's memory for the listing primero to ultimo: at most 1.4 MiB, for ultimo = 2^32.
// Throws std::bad_alloc when the system refuses any of it.
Memoria toma_memoria(uint64_t primero, uint64_t ultimo) {
    // A short listing needs no more room than its own lines.
    const std::size_t lineas_max = static_cast<std::size_t>(
        std::min<uint64_t>(pares_por_bloque, (ultimo - primero) / 2 + 1));
    Memoria memoria;
    memoria.ventana = std::make_unique_for_overwrite<uint64_t[]>(palabras_ventana(pares_por_bloque));
    memoria.criba = prepara_criba(static_cast<int64_t>(primero) - margen + 1, ultimo);
    memoria.indices = std::make_unique_for_overwrite<uint16_t[]>(lineas_max);
    memoria.texto = std::make_unique_for_overwrite<char[]>(lineas_max * bytes_linea_hasta(ultimo) + holgura_bloque);
    return memoria;
}

// What the threads of one listing share. The turn is kept under a mutex with a condition
// variable rather than in a std::atomic with wait and notify: the libstdc++ of mingw-w64's
// GCC 12 implements that wait with a lost wake-up (it compares the value outside the lock
// that notify never takes), which hung the Windows program now and then.
struct Reparto {
    uint64_t primero;
    uint64_t ultimo;
    unsigned hilos;
    Salida* salida;
    Avance* avance;                     // may be null; used by the thread whose turn it is
    std::mutex cerrojo{};
    std::condition_variable cambio{};   // turno changed
    uint64_t turno = 0;                 // the block whose lines are to be written next; under cerrojo
    std::atomic<bool> detenido{false};  // the listing stopped: nothing more is written
};

// Waits until block `bloque` may be written. False if the listing has stopped.
bool espera_turno(Reparto& reparto, uint64_t bloque) {
    std::unique_lock cierre(reparto.cerrojo);
    reparto.cambio.wait(cierre, [&] { return reparto.turno == bloque || reparto.detenido.load(); });
    return !reparto.detenido.load();
}

void pasa_turno(Reparto& reparto, uint64_t bloque) {
    {
        const std::lock_guard cierre(reparto.cerrojo);
        reparto.turno = bloque + 1;
    }
    reparto.cambio.notify_all();
}

// Stops the listing (a failed write, or threads refused): every thread that waits for its
// turn gives up.
void detiene(Reparto& reparto) {
    {
        const std::lock_guard cierre(reparto.cerrojo);
        reparto.detenido.store(true);
    }
    reparto.cambio.notify_all();
}

// The progress line is a nicety: when there is no memory even for its text, it is skipped.
void informa(Avance& avance, uint64_t hechas) {
    try {
        informa_avance(avance, hechas, Reloj::now());
    } catch (const std::bad_alloc&) {
    }
}

void borra(Avance& avance) {
    try {
        borra_avance(avance);
    } catch (const std::bad_alloc&) {
    }
}

// Searches and formats the lines desde to hasta - 1 of the block at y0 (desde a multiple of
// 64), whose window is ventana, and writes them when the block's turn comes. False when the
// listing has stopped, by this write or another thread's.
bool entrega(Reparto& reparto, Memoria& memoria, const uint64_t* ventana, uint64_t bloque, uint64_t y0,
             std::size_t desde, std::size_t hasta) {
    assert(desde % 64 == 0);
    // The window of the number y0 + 2 * desde starts desde bits further on.
    const uint64_t y = y0 + 2 * desde;
    const std::size_t cuantos = hasta - desde;
    busca_sumandos(ventana + desde / 64, y, cuantos, memoria.indices.get());
    const std::size_t bytes = formatea_bloque(memoria.texto.get(), y, memoria.indices.get(), cuantos);
    if (!espera_turno(reparto, bloque)) return false;
    if (!vuelca(*reparto.salida, memoria.texto.get(), bytes)) {
        detiene(reparto);
        return false;
    }
    return true;
}

void lista_hilo(Reparto& reparto, unsigned hilo, Memoria& memoria) {
    constexpr std::size_t palabras_bloque = pares_por_bloque / 64;
    // The window: the margin below a block, then the block, one bit per even number.
    static_assert(palabras_ventana(pares_por_bloque) == palabras_margen + palabras_bloque);
    const uint64_t primero = reparto.primero;
    const uint64_t ultimo = reparto.ultimo;
    uint64_t* const ventana = memoria.ventana.get();
    Criba& criba = memoria.criba;
    criba_tramo(criba, ventana, palabras_margen);

    // At the top of the loop the sieve stream stands at y0 + 1, and when the block is this
    // thread's, the window's first margen / 2 bits hold the odd numbers just below that.
    for (uint64_t bloque = 0, y0 = primero;; ++bloque, y0 += 2 * pares_por_bloque) {
        const bool propio = bloque % reparto.hilos == hilo;
        if (propio) {
            criba_tramo(criba, ventana + palabras_margen, palabras_bloque);
            const std::size_t cuantos = static_cast<std::size_t>(
                std::min<uint64_t>(pares_por_bloque, (ultimo - y0) / 2 + 1));
            // The first block's first lines go out on their own, as soon as they are ready.
            const std::size_t primeras = bloque == 0 ? std::min(cuantos, pares_primera_entrega) : 0;
            if (primeras > 0 && !entrega(reparto, memoria, ventana, bloque, y0, 0, primeras)) return;
            if (primeras < cuantos && !entrega(reparto, memoria, ventana, bloque, y0, primeras, cuantos)) return;
            if (reparto.avance != nullptr) informa(*reparto.avance, (y0 - primero) / 2 + cuantos);
            pasa_turno(reparto, bloque);
        }
        if (ultimo - y0 < 2 * pares_por_bloque || reparto.detenido.load()) return;
        // Other threads' blocks are jumped over, not sieved.
        if ((bloque + 1) % reparto.hilos == hilo) {
            if (propio) {
                // This block's last margen / 2 bits are the next block's bits below it.
                std::memcpy(ventana, ventana + palabras_bloque, palabras_margen * sizeof(uint64_t));
            } else {
                salta_tramo(criba, palabras_bloque - palabras_margen);
                criba_tramo(criba, ventana, palabras_margen);
            }
        } else if (!propio) {
            salta_tramo(criba, palabras_bloque);
        }
    }
}

}  // namespace

// The processors this process may run on: on Linux those of its affinity mask (taskset,
// cgroups' cpusets), elsewhere every processor.
static unsigned procesadores() {
#if defined(__linux__)
    cpu_set_t permitidos;
    if (sched_getaffinity(0, sizeof permitidos, &permitidos) == 0)
        return static_cast<unsigned>(CPU_COUNT(&permitidos));
#endif
    return std::thread::hardware_concurrency();
}

// The cap keeps memory low (at most 1.4 MiB a thread) and the sieve's jumps over the other
// threads' blocks cheap; only 1 and 2 cores have been measured.
unsigned hilos_por_defecto() {
    return std::clamp(procesadores(), 1u, 4u);
}

void lista_pares(uint64_t primero, uint64_t ultimo, Salida& salida, unsigned hilos,
                 Avance* avance) {
    assert(primero >= 8 && primero % 2 == 0);
    if (ultimo < primero || salida.error != 0) return;
    const uint64_t bloques = (ultimo - primero) / (2 * pares_por_bloque) + 1;
    if (hilos == 0) hilos = hilos_por_defecto();
    hilos = static_cast<unsigned>(std::min<uint64_t>(hilos, bloques));

    // Memory for as many threads as the system allows, before anything is written: with
    // none, the listing stops here with ENOMEM.
    std::vector<Memoria> memorias;
    try {
        memorias.reserve(hilos);
        while (memorias.size() < hilos) memorias.push_back(toma_memoria(primero, ultimo));
    } catch (const std::bad_alloc&) {
    }
    if (memorias.empty()) {
        salida.error = ENOMEM;
        return;
    }
    hilos = static_cast<unsigned>(memorias.size());

    if (avance != nullptr) {
        avance->total = (ultimo - primero) / 2 + 1;
        avance->inicio = Reloj::now();
    }
    Reparto reparto{primero, ultimo, hilos, &salida, avance};
    std::vector<std::thread> otros;
    bool rehusados = false;
    try {
        otros.reserve(hilos - 1);
        for (unsigned hilo = 1; hilo < hilos; ++hilo)
            otros.emplace_back(lista_hilo, std::ref(reparto), hilo, std::ref(memorias[hilo]));
    } catch (const std::system_error&) {
        rehusados = true;
    } catch (const std::bad_alloc&) {
        rehusados = true;
    }
    if (rehusados) {
        // The system gave fewer threads than asked for. Nothing is written yet, as block 0 is
        // this thread's: stop the ones that started and list on this thread alone, with its
        // memory still untouched.
        detiene(reparto);
        for (std::thread& hilo : otros) hilo.join();
        Reparto solo{primero, ultimo, 1, &salida, avance};
        lista_hilo(solo, 0, memorias[0]);
    } else {
        lista_hilo(reparto, 0, memorias[0]);
        for (std::thread& hilo : otros) hilo.join();
    }
    if (avance != nullptr) borra(*avance);
}

}  // namespace primos
