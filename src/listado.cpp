// The listing driver: each thread keeps a sieve window that slides along the even numbers
// a block at a time. A thread takes the next block when it is free for one, searches and
// formats it, and writes it in one call when its turn comes, so the output stays in order;
// while a formatted block waits for its turn, the thread searches the blocks it takes next.
#include "listado.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "busqueda.hpp"
#include "criba.hpp"
#include "hilos.hpp"
#include "linea.hpp"
#include "toma.hpp"

namespace primos {

namespace {

// What one thread lists with: its sieve window and stream, its first addends and its text.
// Every thread's is taken before the listing starts, so that a refusal costs a thread rather
// than a listing half written. The buffers are written before they are read, so they are
// not zero-filled: a page of text is touched only when lines reach it.
struct Memoria {
    Bloque<uint64_t> ventana;   // palabras_ventana(pares_por_bloque) words
    Criba criba;
    Bloque<uint16_t> indices;   // each line's first addend as an index in primos_busqueda, for each of `ranuras` blocks
    Bloque<char> texto;         // a block's lines at their longest, and the holgura
};

// Lines of a block of the listing primero to ultimo: a short listing needs no more room than
// its own lines.
std::size_t lineas_por_bloque(uint64_t primero, uint64_t ultimo) {
    return static_cast<std::size_t>(std::min<uint64_t>(pares_por_bloque, (ultimo - primero) / 2 + 1));
}

// Takes into `memoria` one thread's memory for the listing primero to ultimo, with first
// addends for `ranuras` blocks: at most 1.6 MiB with 2 ranuras, for ultimo = 2^32. False at
// the first part the system refuses; what was taken is given back with `memoria`.
bool toma_memoria(Memoria& memoria, uint64_t primero, uint64_t ultimo, std::size_t ranuras) {
    const std::size_t lineas_max = lineas_por_bloque(primero, ultimo);
    memoria.ventana = toma_bloque<uint64_t>(palabras_ventana(pares_por_bloque));
    if (memoria.ventana == nullptr) return false;
    if (!prepara_criba(memoria.criba, static_cast<int64_t>(primero) - margen + 1, ultimo)) return false;
    memoria.indices = toma_bloque<uint16_t>(ranuras * lineas_max);
    if (memoria.indices == nullptr) return false;
    memoria.texto = toma_bloque<char>(lineas_max * bytes_linea_hasta(ultimo) + holgura_bloque);
    return memoria.texto != nullptr;
}

// A block number that no listing reaches.
constexpr uint64_t sin_bloque = UINT64_MAX;

// A thread asleep until the turn comes to one of its blocks.
struct Dormida {
    std::condition_variable aviso;
    uint64_t bloque = sin_bloque;  // the block it waits for, under the cerrojo; sin_bloque while awake
};

// What the threads of one listing share. The turn is kept in an atomic, so that a thread
// looks at it without a lock, but it changes under a mutex and a thread sleeps on a condition
// variable rather than in std::atomic's wait: the libstdc++ of mingw-w64's GCC 12 implements
// that wait with a lost wake-up (it compares the value outside the lock that notify never
// takes), which hung the Windows program now and then.
struct Reparto {
    uint64_t primero;
    uint64_t ultimo;
    unsigned hilos;
    uint64_t bloques;                   // blocks of the listing
    std::size_t ranuras;                // blocks each thread may search ahead of the one in its text
    Salida* salida;
    Avance* avance;                     // may be null; used by the thread whose turn it is
    Dormida* esperas;                    // one per thread
    std::mutex cerrojo{};
    // Thread i starts with block i; the blocks after those go to whichever thread asks first.
    std::atomic<uint64_t> siguiente{hilos};
    std::atomic<uint64_t> turno{0};     // the block whose lines are to be written next; changes under cerrojo
    std::atomic<bool> detenido{false};  // the listing stopped: nothing more is written; changes under cerrojo
};

// Sleeps until block `bloque` (one of this thread's) may be written. False if the listing has
// stopped.
bool espera_turno(Reparto& reparto, unsigned hilo, uint64_t bloque) {
    Dormida& espera = reparto.esperas[hilo];
    std::unique_lock cierre(reparto.cerrojo);
    espera.bloque = bloque;
    espera.aviso.wait(cierre, [&] { return reparto.turno.load() == bloque || reparto.detenido.load(); });
    espera.bloque = sin_bloque;
    return !reparto.detenido.load();
}

// Block `bloque` is written: the next one's thread may write it, and is woken if it sleeps.
void pasa_turno(Reparto& reparto, uint64_t bloque) {
    Dormida* dormida = nullptr;
    {
        const std::lock_guard cierre(reparto.cerrojo);
        reparto.turno.store(bloque + 1);
        for (unsigned hilo = 0; hilo < reparto.hilos && dormida == nullptr; ++hilo)
            if (reparto.esperas[hilo].bloque == bloque + 1) dormida = &reparto.esperas[hilo];
    }
    if (dormida != nullptr) dormida->aviso.notify_one();
}

// Stops the listing (a failed write, or threads refused): every thread gives up at its next
// look, and one that sleeps is woken.
void detiene(Reparto& reparto) {
    {
        const std::lock_guard cierre(reparto.cerrojo);
        reparto.detenido.store(true);
    }
    for (unsigned hilo = 0; hilo < reparto.hilos; ++hilo) reparto.esperas[hilo].aviso.notify_one();
}

uint64_t inicio_de(const Reparto& reparto, uint64_t bloque) {
    return reparto.primero + 2 * pares_por_bloque * bloque;
}

std::size_t lineas_de(const Reparto& reparto, uint64_t bloque) {
    return static_cast<std::size_t>(
        std::min<uint64_t>(pares_por_bloque, (reparto.ultimo - inicio_de(reparto, bloque)) / 2 + 1));
}

// Where a piece of a block that starts at line `desde` ends: the first block's first lines
// are a piece of their own, written as soon as they are formatted, so that the listing shows
// up sooner and before the buffers' pages are all touched.
std::size_t fin_de_tramo(uint64_t bloque, std::size_t desde, std::size_t lineas) {
    const std::size_t hasta = bloque == 0 && desde < pares_primera_entrega ? pares_primera_entrega
                                                                            : desde + pares_por_tramo;
    return std::min(lineas, hasta);
}

// Sieves the window of block `bloque`. Before, the sieve stream stands just past the window
// of block `previo`, the one this thread sieved last (sin_bloque: at the listing's margin);
// after, just past this one's, and the window's last margen / 2 bits hold the odd numbers
// just below the next block.
void criba_ventana(Memoria& memoria, uint64_t bloque, uint64_t previo) {
    constexpr std::size_t palabras_bloque = pares_por_bloque / 64;
    // The window: the margin below a block, then the block, one bit per even number.
    static_assert(palabras_ventana(pares_por_bloque) == palabras_margen + palabras_bloque);
    uint64_t* const ventana = memoria.ventana.get();
    Criba& criba = memoria.criba;
    if (previo != sin_bloque && bloque == previo + 1) {
        // The last bits of the block before are this one's margin.
        std::memcpy(ventana, ventana + palabras_bloque, palabras_margen * sizeof(uint64_t));
    } else {
        // Other threads' blocks are jumped over, not sieved.
        const uint64_t salto = previo == sin_bloque ? bloque * palabras_bloque
                                                    : (bloque - previo - 1) * palabras_bloque - palabras_margen;
        if (salto > 0) salta_tramo(criba, static_cast<std::size_t>(salto));
        criba_tramo(criba, ventana, palabras_margen);
    }
    criba_tramo(criba, ventana + palabras_margen, palabras_bloque);
}

// How far one thread has gone with its blocks, counted from 0 in the order it took them: the
// k-th is block bloque[k % std::size(bloque)], and its first addends take ranura k % ranuras
// until it is formatted. Blocks before `buscando` are searched, and `buscadas` lines of block
// `buscando`, which is taken once its search starts (`tomados`). Block `en_texto`, the oldest
// not yet written, has `formateadas` lines formatted, of which the text holds `bytes` bytes
// still to be written.
struct Curso {
    uint64_t bloque[ranuras_sumandos + 1];  // as many as may be taken and not yet written
    uint64_t tomados = 0;
    bool agotados = false;  // no block is left to take
    uint64_t buscando = 0;
    std::size_t buscadas = 0;
    uint64_t en_texto = 0;
    std::size_t formateadas = 0;
    std::size_t bytes = 0;
};

// One thread's part of the listing. It never waits while it has work: with its text formatted
// and waiting for the block's turn, it takes more blocks and searches them, as many as it has
// ranuras for. It writes its own blocks, each at its turn; it looks at the turn between pieces
// of work, and sleeps only when everything it may do ahead is done.
void lista_hilo(Reparto& reparto, unsigned hilo, Memoria& memoria) {
    const std::size_t lineas_ranura = lineas_por_bloque(reparto.primero, reparto.ultimo);
    const auto ranura = [&](uint64_t k) {
        return memoria.indices.get() + (k % reparto.ranuras) * lineas_ranura;
    };
    char* const texto = memoria.texto.get();
    Curso curso;
    uint64_t cribado = sin_bloque;  // the block whose window the sieve stream stands past
    for (;;) {
        if (reparto.detenido.load(std::memory_order_relaxed)) return;
        if (curso.en_texto < curso.tomados) {
            const uint64_t bloque = curso.bloque[curso.en_texto % std::size(curso.bloque)];
            const std::size_t lineas = lineas_de(reparto, bloque);

            // The text's block is whole and its turn has come: out it goes, in one write.
            if (curso.formateadas == lineas && reparto.turno.load(std::memory_order_acquire) == bloque) {
                if (!vuelca(*reparto.salida, texto, curso.bytes)) {
                    detiene(reparto);
                    return;
                }
                if (reparto.avance != nullptr)
                    informa_avance(*reparto.avance, (inicio_de(reparto, bloque) - reparto.primero) / 2 + lineas,
                                   Reloj::now());
                pasa_turno(reparto, bloque);
                curso.en_texto++;
                curso.formateadas = 0;
                curso.bytes = 0;
                continue;
            }

            // The next piece of the text's block, as far as it is searched.
            const std::size_t buscadas = curso.buscando > curso.en_texto ? lineas : curso.buscadas;
            if (curso.formateadas < buscadas) {
                const std::size_t desde = curso.formateadas;
                const std::size_t hasta = std::min(buscadas, fin_de_tramo(bloque, desde, lineas));
                curso.bytes += formatea_bloque(texto + curso.bytes, inicio_de(reparto, bloque) + 2 * desde,
                                               ranura(curso.en_texto) + desde, hasta - desde);
                curso.formateadas = hasta;
                // The first block's first lines go out on their own; its turn is the first.
                if (bloque == 0 && hasta == pares_primera_entrega && hasta < lineas) {
                    if (!vuelca(*reparto.salida, texto, curso.bytes)) {
                        detiene(reparto);
                        return;
                    }
                    curso.bytes = 0;
                }
                continue;
            }
        }

        // The next piece of the search: of the text's block, or of one ahead when a ranura is
        // free. Formatting comes first, so here the text's block, when searched, is formatted
        // too and its ranura is free: ranuras blocks may be searched past it. A block is taken
        // when its search starts: the thread's first is its own number, the others the next.
        if (curso.buscando == curso.tomados && !curso.agotados) {
            if (curso.buscando <= curso.en_texto + reparto.ranuras) {
                const uint64_t tomado =
                    curso.tomados == 0 ? hilo : reparto.siguiente.fetch_add(1, std::memory_order_relaxed);
                if (tomado >= reparto.bloques) {
                    curso.agotados = true;
                    continue;
                }
                curso.bloque[curso.tomados % std::size(curso.bloque)] = tomado;
                curso.tomados++;
                criba_ventana(memoria, tomado, cribado);
                cribado = tomado;
            }
        }
        if (curso.buscando < curso.tomados) {
            const uint64_t k = curso.buscando;
            const uint64_t bloque = curso.bloque[k % std::size(curso.bloque)];
            const std::size_t lineas = lineas_de(reparto, bloque);
            const std::size_t desde = curso.buscadas;
            const std::size_t hasta = fin_de_tramo(bloque, desde, lineas);
            assert(desde % 64 == 0);
            // The window of the number y0 + 2 * desde starts desde bits further on.
            busca_sumandos(memoria.ventana.get() + desde / 64, inicio_de(reparto, bloque) + 2 * desde,
                           hasta - desde, ranura(k) + desde);
            curso.buscadas = hasta;
            if (hasta == lineas) {
                curso.buscando++;
                curso.buscadas = 0;
            }
            continue;
        }

        // Nothing left to do ahead: the text waits for its turn, or everything is written.
        if (curso.en_texto == curso.tomados) return;
        if (!espera_turno(reparto, hilo, curso.bloque[curso.en_texto % std::size(curso.bloque)])) return;
    }
}

// A listing thread other than the caller's, and what it lists with.
struct Tarea {
    Reparto* reparto;
    unsigned hilo;
    Memoria* memoria;
    Hilo sistema{};
};

void corre_tarea(void* datos) {
    Tarea& tarea = *static_cast<Tarea*>(datos);
    lista_hilo(*tarea.reparto, tarea.hilo, *tarea.memoria);
}

}  // namespace

// The cap keeps memory low (at most 1.6 MiB a thread) and the sieve's jumps over the other
// threads' blocks cheap; only 1 and 2 cores have been measured.
unsigned hilos_por_defecto(unsigned procesadores) {
    return std::clamp(procesadores, 1u, 4u);
}

Fin lista_pares(uint64_t primero, uint64_t ultimo, Salida& salida, unsigned hilos,
                Avance* avance) {
    assert(primero >= 8 && primero % 2 == 0);
    if (salida.error != 0) return {Causa::escritura, salida.error};
    if (ultimo < primero) return {};
    const uint64_t bloques = (ultimo - primero) / (2 * pares_por_bloque) + 1;
    hilos = static_cast<unsigned>(std::clamp<uint64_t>(hilos, 1, bloques));
    // A thread with few blocks needs no ranuras for more.
    const auto ranuras =
        static_cast<std::size_t>(std::min<uint64_t>(ranuras_sumandos, (bloques + hilos - 1) / hilos));

    // Memory for as many threads as the system allows, before anything is written: with
    // none, the listing stops here. A refusal is a result, looked at where it happens; nothing
    // after this allocates.
    Fila<Dormida> esperas;
    Fila<Tarea> tareas;
    Fila<Memoria> memorias;
    if (!esperas.reserva(hilos) || !tareas.reserva(hilos - 1) || !memorias.reserva(hilos)) return {Causa::memoria};
    while (esperas.size() < hilos) esperas.agrega();
    while (memorias.size() < hilos) {
        if (!toma_memoria(memorias.agrega(), primero, ultimo, ranuras)) {
            memorias.quita_ultimo();
            break;
        }
    }
    if (memorias.size() == 0) return {Causa::memoria};
    hilos = static_cast<unsigned>(memorias.size());

    if (avance != nullptr) {
        avance->total = (ultimo - primero) / 2 + 1;
        avance->inicio = Reloj::now();
    }
    Reparto reparto{primero, ultimo, hilos, bloques, ranuras, &salida, avance, esperas.begin()};
    // The tasks are built in the room taken above, so they stay where their threads find them.
    bool rehusados = false;
    for (unsigned hilo = 1; hilo < hilos && !rehusados; ++hilo) {
        Tarea& tarea = tareas.agrega(&reparto, hilo, &memorias[hilo]);
        rehusados = !arranca_hilo(tarea.sistema, corre_tarea, &tarea);
        if (rehusados) tareas.quita_ultimo();
    }
    if (rehusados) {
        // The system gave fewer threads than asked for. Nothing is written yet, as block 0 is
        // this thread's: stop the ones that started and list on this thread alone, with its
        // memory still untouched.
        detiene(reparto);
        for (Tarea& tarea : tareas) espera_hilo(tarea.sistema);
        Reparto solo{primero, ultimo, 1, bloques, ranuras, &salida, avance, esperas.begin()};
        lista_hilo(solo, 0, memorias[0]);
    } else {
        lista_hilo(reparto, 0, memorias[0]);
        for (Tarea& tarea : tareas) espera_hilo(tarea.sistema);
    }
    if (avance != nullptr) borra_avance(*avance);
    if (salida.error != 0) return {Causa::escritura, salida.error};
    return {};
}

}  // namespace primos
