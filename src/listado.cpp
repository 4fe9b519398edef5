// The listing driver: each thread keeps a sieve window that slides along the even numbers
// a block at a time. A thread takes the next free block, searches it, formats it into the
// block's text in a ring of texts shared by the threads, and hands it over; the blocks are
// written in order, one write each, by whichever thread finds the next one ready.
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

// A text of the ring, a block's lines at their longest and the holgura: with t texts, block b
// is formatted into text b % t once block b - t is written, and waits there, ready, for its
// turn. `largo` and `listo` change under the listing's cerrojo.
struct Texto {
    Bloque<char> bytes;
    std::size_t largo = 0;  // bytes of the ready block
    bool listo = false;     // formatted and not yet written
};

// What one thread lists with: its sieve window and stream, its first addends, and one text of
// the ring, which any thread may fill. Every thread's is taken before the listing starts, so
// that a refusal costs a thread rather than a listing half written. The buffers are written
// before they are read, so they are not zero-filled: a page of text is touched only when
// lines reach it.
struct Memoria {
    Bloque<uint64_t> ventana;   // palabras_ventana(pares_por_bloque) words
    Criba criba;
    Bloque<uint16_t> indices;   // each line's first addend as an index in primos_busqueda, for each of `ranuras` blocks
    Texto texto;
};

// Lines of a block of the listing primero to ultimo: a short listing needs no more room than
// its own lines.
std::size_t lineas_por_bloque(uint64_t primero, uint64_t ultimo) {
    return static_cast<std::size_t>(std::min<uint64_t>(pares_por_bloque, (ultimo - primero) / 2 + 1));
}

// Takes into `memoria` one thread's memory for the listing primero to ultimo, with first
// addends for `ranuras` blocks: at most 1.7 MiB with 3 ranuras, for ultimo = 2^32. False at
// the first part the system refuses; what was taken is given back with `memoria`.
bool toma_memoria(Memoria& memoria, uint64_t primero, uint64_t ultimo, std::size_t ranuras) {
    const std::size_t lineas_max = lineas_por_bloque(primero, ultimo);
    memoria.ventana = toma_bloque<uint64_t>(palabras_ventana(pares_por_bloque));
    if (memoria.ventana == nullptr) return false;
    if (!prepara_criba(memoria.criba, static_cast<int64_t>(primero) - margen + 1, ultimo)) return false;
    memoria.indices = toma_bloque<uint16_t>(ranuras * lineas_max);
    if (memoria.indices == nullptr) return false;
    memoria.texto.bytes = toma_bloque<char>(lineas_max * bytes_linea_hasta(ultimo) + holgura_bloque);
    return memoria.texto.bytes != nullptr;
}

// A block number that no listing reaches.
constexpr uint64_t sin_bloque = UINT64_MAX;

// A thread asleep until the text its next block goes to is free.
struct Dormida {
    std::condition_variable aviso;
    uint64_t bloque = sin_bloque;  // the block it waits to format, under the cerrojo; sin_bloque while awake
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
    std::size_t ranuras;                // blocks a thread may have searched and not yet formatted
    Memoria* memorias;                  // each thread's, and the ring of texts
    std::size_t cuantos_textos;         // the texts of the ring: every memory's
    Salida* salida;
    Avance* avance;                     // may be null; used by the thread that writes
    Dormida* esperas;                   // one per thread
    std::mutex cerrojo{};
    // Thread i starts with block i; the blocks after those go to whichever thread asks first.
    std::atomic<uint64_t> siguiente{hilos};
    std::atomic<uint64_t> turno{0};     // the block whose lines are to be written next; changes under cerrojo
    bool escribiendo = false;           // under cerrojo: a thread is writing the ready blocks from the turn on
    std::atomic<bool> detenido{false};  // the listing stopped: nothing more is written; changes under cerrojo
};

Texto& texto_de(Reparto& reparto, uint64_t bloque) {
    return reparto.memorias[bloque % reparto.cuantos_textos].texto;
}

// Whether block `bloque`'s text is free: every block that used it before is written.
bool texto_libre(const Reparto& reparto, uint64_t bloque) {
    return bloque < reparto.turno.load(std::memory_order_acquire) + reparto.cuantos_textos;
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

// Lines of block `bloque` written on their own before the rest is searched: the first
// block's first lines, so that the listing shows up sooner and before the buffers' pages
// are all touched. 0 for the other blocks, and for a first block no longer than them.
std::size_t primera_entrega(const Reparto& reparto, uint64_t bloque) {
    return bloque == 0 && lineas_de(reparto, 0) > pares_primera_entrega ? pares_primera_entrega : 0;
}

// Writes `largo` bytes of `texto`. A failure stops the listing, and the writing is never
// handed on, so nothing is tried after it: false then.
bool escribe_o_detiene(Reparto& reparto, const char* texto, std::size_t largo) {
    if (vuelca(*reparto.salida, texto, largo)) return true;
    detiene(reparto);
    return false;
}

// Writes the ready blocks from the turn on, one write each, for as long as the next one is
// ready. The caller holds the writing (escribiendo), and the turn's block is ready.
void escribe_listos(Reparto& reparto) {
    for (;;) {
        const uint64_t bloque = reparto.turno.load(std::memory_order_relaxed);
        Texto& texto = texto_de(reparto, bloque);
        if (!escribe_o_detiene(reparto, texto.bytes.get(), texto.largo)) return;
        if (reparto.avance != nullptr)
            informa_avance(*reparto.avance, (inicio_de(reparto, bloque) - reparto.primero) / 2 + lineas_de(reparto, bloque),
                           Reloj::now());
        Dormida* dormida = nullptr;
        bool sigue;
        {
            const std::lock_guard cierre(reparto.cerrojo);
            texto.listo = false;
            reparto.turno.store(bloque + 1);
            // The one block whose text this write frees; its thread may be asleep for it.
            const uint64_t liberado = bloque + reparto.cuantos_textos;
            for (unsigned hilo = 0; hilo < reparto.hilos && dormida == nullptr; ++hilo)
                if (reparto.esperas[hilo].bloque == liberado) dormida = &reparto.esperas[hilo];
            sigue = bloque + 1 < reparto.bloques && texto_de(reparto, bloque + 1).listo;
            reparto.escribiendo = sigue;
        }
        if (dormida != nullptr) dormida->aviso.notify_one();
        if (!sigue) return;
    }
}

// Block `bloque` is formatted into its text, `largo` bytes: it is ready, and the thread that
// hands it over writes it, and the ready ones after it, when its turn has come and no other
// thread is writing. Otherwise the thread writing, or the one that completes the blocks before
// it, writes it in its turn.
void entrega(Reparto& reparto, uint64_t bloque, std::size_t largo) {
    bool escribe = false;
    {
        const std::lock_guard cierre(reparto.cerrojo);
        Texto& texto = texto_de(reparto, bloque);
        texto.largo = largo;
        texto.listo = true;
        if (!reparto.escribiendo && !reparto.detenido.load() && reparto.turno.load() == bloque) {
            reparto.escribiendo = true;
            escribe = true;
        }
    }
    if (escribe) escribe_listos(reparto);
}

// Sleeps until block `bloque`'s text is free. False if the listing has stopped.
bool espera_texto(Reparto& reparto, unsigned hilo, uint64_t bloque) {
    Dormida& espera = reparto.esperas[hilo];
    std::unique_lock cierre(reparto.cerrojo);
    espera.bloque = bloque;
    espera.aviso.wait(cierre, [&] { return texto_libre(reparto, bloque) || reparto.detenido.load(); });
    espera.bloque = sin_bloque;
    return !reparto.detenido.load();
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

// One thread's part of the listing. It takes a block, sieves and searches it, formats it into
// the block's text of the ring as soon as that text is free, and hands it over to be written
// in order, by itself or by whichever thread is writing. While the text is not yet free it
// takes and searches more blocks, as many as it has ranuras of first addends for, and sleeps
// only when all of them are searched. The k-th block it takes (from 0) keeps its first addends
// in ranura k % ranuras until it is formatted.
void lista_hilo(Reparto& reparto, unsigned hilo, Memoria& memoria) {
    const std::size_t lineas_ranura = lineas_por_bloque(reparto.primero, reparto.ultimo);
    const auto ranura = [&](uint64_t k) {
        return memoria.indices.get() + (k % reparto.ranuras) * lineas_ranura;
    };
    uint64_t bloque[ranuras_sumandos];  // the blocks taken and not yet formatted, the k-th at k % ranuras_sumandos
    uint64_t tomados = 0;
    uint64_t formateados = 0;
    bool agotados = false;          // no block is left to take
    uint64_t cribado = sin_bloque;  // the block whose window the sieve stream stands past
    for (;;) {
        if (reparto.detenido.load(std::memory_order_relaxed)) return;

        // The oldest block searched goes into its text as soon as that is free.
        if (formateados < tomados) {
            const uint64_t b = bloque[formateados % ranuras_sumandos];
            if (texto_libre(reparto, b)) {
                const std::size_t desde = primera_entrega(reparto, b);
                const std::size_t largo = formatea_bloque(texto_de(reparto, b).bytes.get(), inicio_de(reparto, b) + 2 * desde,
                                                          ranura(formateados) + desde, lineas_de(reparto, b) - desde);
                formateados++;
                entrega(reparto, b, largo);
                continue;
            }
        }

        // Another block, while a ranura is free: the thread's first is its own number, the
        // others the next no thread has taken.
        if (!agotados && tomados - formateados < reparto.ranuras) {
            const uint64_t b = tomados == 0 ? hilo : reparto.siguiente.fetch_add(1, std::memory_order_relaxed);
            if (b >= reparto.bloques) {
                agotados = true;
                continue;
            }
            criba_ventana(memoria, b, cribado);
            cribado = b;
            const uint64_t* const ventana = memoria.ventana.get();
            uint16_t* const indices = ranura(tomados);
            const std::size_t lineas = lineas_de(reparto, b);
            const std::size_t primeras = primera_entrega(reparto, b);
            if (primeras > 0) {
                // Block 0's first lines are searched, formatted and written at once: theirs is
                // the listing's first write, and the text of block 0 is free.
                busca_sumandos(ventana, inicio_de(reparto, b), primeras, indices);
                char* const texto = texto_de(reparto, b).bytes.get();
                if (!escribe_o_detiene(reparto, texto, formatea_bloque(texto, inicio_de(reparto, b), indices, primeras))) return;
            }
            static_assert(pares_primera_entrega % 64 == 0);
            busca_sumandos(ventana + primeras / 64, inicio_de(reparto, b) + 2 * primeras, lineas - primeras,
                           indices + primeras);
            bloque[tomados % ranuras_sumandos] = b;
            tomados++;
            continue;
        }

        // Every block taken is handed over, and none is left: the threads writing see to the rest.
        if (formateados == tomados) return;
        // The ranuras are full and the oldest block's text still holds an unwritten block.
        if (!espera_texto(reparto, hilo, bloque[formateados % ranuras_sumandos])) return;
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

// The cap keeps the peak memory within 6.5 MiB at every count: each thread adds about
// 1.25 MiB at the largest counts, and a third would bring it to 7 MiB. Two threads already
// list faster than any output device takes the text. On 2 cores a pipe's reader and one
// listing thread keep each other busy, and a second thread only takes the reader's processor
// from it, idle or with another program busy (doc/performance.md, "A processor for the
// reader").
unsigned hilos_por_defecto(unsigned procesadores, bool con_lector) {
    const unsigned propios = con_lector && procesadores > 1 ? procesadores - 1 : procesadores;
    return std::clamp(propios, 1u, 2u);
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
    Reparto reparto{primero, ultimo, hilos, bloques, ranuras, memorias.begin(), memorias.size(), &salida, avance,
                    esperas.begin()};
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
        // memory still untouched (the others may have handed over blocks, never written, in
        // their texts; block b goes into text 0 only once block b - t is written).
        detiene(reparto);
        for (Tarea& tarea : tareas) espera_hilo(tarea.sistema);
        Reparto solo{primero, ultimo, 1, bloques, ranuras, memorias.begin(), 1, &salida, avance, esperas.begin()};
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
