// The listing driver: each thread keeps a sieve window that slides along the even numbers
// a block at a time. Thread i of t takes blocks i, i + t, i + 2t and so on, searches each,
// formats it into its own text and hands it to the relay (relevo.cpp), which has the blocks
// written in order, as a rule by the thread that formatted them, one write each. A thread with
// nothing else to do lists a late thread's block in its place, a write a piece.
#include "listado.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "busqueda.hpp"
#include "criba.hpp"
#include "hilos.hpp"
#include "linea.hpp"
#include "relevo.hpp"
#include "toma.hpp"

namespace primos {

namespace {

// What one thread lists with: its sieve window and stream, its first addends, and its text.
// Every thread's is taken before the listing starts, so that a refusal costs a thread rather
// than a listing half written. The buffers are written before they are read, so they are not
// zero-filled: a page of text is touched only when lines reach it.
struct Memoria {
    Arreglo<uint64_t> ventana;   // palabras_ventana(pares_por_bloque) words
    Criba criba;
    Arreglo<uint16_t> indices;   // each line's first addend as an index in primos_busqueda, for each of `ranuras` blocks
    Arreglo<char> taller;        // bytes_taller, for formatea_bloque's templates
    Arreglo<char> texto;         // a block's lines at their longest and the holgura (the relay's Texto)
    Arreglo<uint16_t> indices_suplencia;  // first addends of a piece of a suplencia's block
    Arreglo<char> texto_suplencia;        // that piece's lines at their longest and the holgura
};

// Lines of a suplencia's block searched, formatted and written at a time: a block's memory is
// not needed twice for a rare event, and its writes are still a few. A multiple of 64, the
// lines of a word of the window.
constexpr std::size_t pares_suplencia = 4096;
static_assert(pares_suplencia % 64 == 0 && pares_por_bloque % pares_suplencia == 0);

// Lines of a block of the listing primero to ultimo: a short listing needs no more room than
// its own lines.
constexpr std::size_t lineas_por_bloque(uint64_t primero, uint64_t ultimo) {
    return static_cast<std::size_t>(std::min<uint64_t>(pares_por_bloque, (ultimo - primero) / 2 + 1));
}

// Bytes of a thread's text: a block's lines at their longest, and the formatter's holgura.
constexpr std::size_t bytes_texto(uint64_t primero, uint64_t ultimo) {
    return lineas_por_bloque(primero, ultimo) * bytes_linea_hasta(ultimo) + holgura_bloque;
}

// Lines of a piece of a suplencia, and the bytes of its text.
constexpr std::size_t lineas_suplencia(uint64_t primero, uint64_t ultimo) {
    return std::min(pares_suplencia, lineas_por_bloque(primero, ultimo));
}
constexpr std::size_t bytes_texto_suplencia(uint64_t primero, uint64_t ultimo) {
    return lineas_suplencia(primero, ultimo) * bytes_linea_hasta(ultimo) + holgura_bloque;
}

// Bytes that toma_memoria takes for one thread of the listing primero to ultimo.
consteval std::size_t bytes_memoria(uint64_t primero, uint64_t ultimo, std::size_t ranuras) {
    return bytes_de<uint64_t>(palabras_ventana(pares_por_bloque)) + bytes_criba(ultimo) +
           bytes_de<uint16_t>(ranuras * lineas_por_bloque(primero, ultimo)) + bytes_de<char>(bytes_taller) +
           bytes_de<char>(bytes_texto(primero, ultimo)) + bytes_de<uint16_t>(lineas_suplencia(primero, ultimo)) +
           bytes_de<char>(bytes_texto_suplencia(primero, ultimo));
}

// Takes into `memoria` one thread's memory for the listing primero to ultimo, with first
// addends for `ranuras` blocks: bytes_memoria, the most for ultimo = 2^32, 1 735 748 bytes
// (1.66 MiB) with 3 ranuras: the window 4 224, the sieve stream 150 440, the first addends
// 196 608, the taller 12 288, the text 1 212 430, and for a suplencia's piece 8 192 and
// 151 566. Lines up to 2^32 take 31 bytes at most, not 37, so that at most 1 015 822 bytes of
// the text are ever touched (the holgura included), and at most 1 379 382 of the whole
// (1.32 MiB) while no suplencia is made, 1 514 564 (1.44 MiB) with one.
// False at the first part the system refuses; what was taken is given back with `memoria`.
bool toma_memoria(Memoria& memoria, uint64_t primero, uint64_t ultimo, std::size_t ranuras) {
    const std::size_t lineas_max = lineas_por_bloque(primero, ultimo);
    memoria.ventana = toma_arreglo<uint64_t>(palabras_ventana(pares_por_bloque));
    if (memoria.ventana == nullptr) return false;
    if (!prepara_criba(memoria.criba, static_cast<int64_t>(primero) - margen + 1, ultimo)) return false;
    memoria.indices = toma_arreglo<uint16_t>(ranuras * lineas_max);
    if (memoria.indices == nullptr) return false;
    memoria.taller = toma_arreglo<char>(bytes_taller);
    if (memoria.taller == nullptr) return false;
    memoria.texto = toma_arreglo<char>(bytes_texto(primero, ultimo));
    if (memoria.texto == nullptr) return false;
    memoria.indices_suplencia = toma_arreglo<uint16_t>(lineas_suplencia(primero, ultimo));
    if (memoria.indices_suplencia == nullptr) return false;
    memoria.texto_suplencia = toma_arreglo<char>(bytes_texto_suplencia(primero, ultimo));
    return memoria.texto_suplencia != nullptr;
}
static_assert(bytes_de<uint64_t>(palabras_ventana(pares_por_bloque)) == 4224 && bytes_criba(y_maximo) == 150440 &&
              bytes_de<uint16_t>(ranuras_sumandos * pares_por_bloque) == 196608 && bytes_taller == 12288 &&
              bytes_texto(8, y_maximo) == 1212430 && bytes_de<uint16_t>(lineas_suplencia(8, y_maximo)) == 8192 &&
              bytes_texto_suplencia(8, y_maximo) == 151566);
static_assert(bytes_memoria(8, y_maximo, ranuras_sumandos) == 1735748);
constexpr std::size_t tocados_sin_suplencia = bytes_memoria(8, y_maximo, ranuras_sumandos) - bytes_texto(8, y_maximo) -
                                              bytes_de<uint16_t>(lineas_suplencia(8, y_maximo)) -
                                              bytes_texto_suplencia(8, y_maximo) + pares_por_bloque * 31 +
                                              holgura_bloque;
static_assert(tocados_sin_suplencia == 1379382);
static_assert(tocados_sin_suplencia + bytes_de<uint16_t>(lineas_suplencia(8, y_maximo)) + pares_suplencia * 31 +
                  holgura_bloque ==
              1514564);
// A listing up to 2 000 002 (count 10^6), as doc/design.md quotes it beside the memory limits.
static_assert(bytes_memoria(8, 2000002, ranuras_sumandos) == 1289298);

// What the threads of one listing share: its range, and the relay that writes its blocks.
struct Reparto {
    uint64_t primero;
    uint64_t ultimo;
    std::size_t ranuras;                // blocks a thread may have searched and not yet formatted
    Relevo relevo;
};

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
        if (previo != sin_bloque && bloque <= previo) {
            // Back, to a block listed in place of a late thread.
            situa_criba(criba, criba.comienzo + 128 * static_cast<int64_t>(palabras_bloque * bloque));
        } else {
            // Other threads' blocks are jumped over, not sieved.
            const uint64_t salto = previo == sin_bloque ? bloque * palabras_bloque
                                                        : (bloque - previo - 1) * palabras_bloque - palabras_margen;
            if (salto > 0) salta_tramo(criba, static_cast<std::size_t>(salto));
        }
        criba_tramo(criba, ventana, palabras_margen);
    }
    criba_tramo(criba, ventana + palabras_margen, palabras_bloque);
}

// Lists `suplencia` in place of the block's late thread, holding the writing: the block is
// sieved into this thread's window (`cribado`, the block sieved last, is updated), then
// searched, formatted and written pares_suplencia lines at a time.
void suple(Reparto& reparto, Memoria& memoria, const Suplencia& suplencia, uint64_t& cribado) {
    const uint64_t b = suplencia.bloque;
    criba_ventana(memoria, b, cribado);
    cribado = b;
    const std::size_t lineas = lineas_de(reparto, b);
    uint16_t* const indices = memoria.indices_suplencia.get();
    char* const texto = memoria.texto_suplencia.get();
    for (std::size_t desde = suplencia.desde; desde < lineas; desde += pares_suplencia) {
        const std::size_t n = std::min(pares_suplencia, lineas - desde);
        const uint64_t y = inicio_de(reparto, b) + 2 * desde;
        busca_sumandos(memoria.ventana.get() + desde / 64, y, n, indices);
        if (!escribe_o_detiene(reparto.relevo, texto, formatea_bloque(texto, y, indices, n, memoria.taller.get())))
            return;
    }
    termina_suplencia(reparto.relevo, b);
}

// One thread's part of the listing. It takes a block, sieves and searches it, formats it into
// its text as soon as that text is free, and hands it over to be written in order, as a rule
// by itself when its turn comes. While its text is not yet free it takes and searches more
// blocks, as many as it has ranuras of first addends for, and waits only when all of them are
// searched; with all its blocks handed over, it waits for the listing's end. A wait ends in a
// suplencia when the turn's block is late, and a block already listed so is passed over. The
// k-th block it takes (from 0) keeps its first addends in ranura k % ranuras until it is
// formatted.
void lista_hilo(Reparto& reparto, unsigned hilo, Memoria& memoria) noexcept {
    const std::size_t lineas_ranura = lineas_por_bloque(reparto.primero, reparto.ultimo);
    const auto ranura = [&](uint64_t k) {
        return memoria.indices.get() + (k % reparto.ranuras) * lineas_ranura;
    };
    uint64_t bloque[ranuras_sumandos];  // the blocks taken and not yet formatted, the k-th at k % ranuras_sumandos
    uint64_t tomados = 0;
    uint64_t formateados = 0;
    uint64_t pasados = 0;           // its own blocks taken or passed over
    bool agotados = false;          // no block is left to take
    uint64_t cribado = sin_bloque;  // the block whose window the sieve stream stands past
    uint64_t ocupante = sin_bloque; // the last block handed over from its text
    Reloj::duration acecho = acecho_maximo;
    Relevo& relevo = reparto.relevo;
    std::atomic<uint64_t>& latido = relevo.puestos[hilo].latido;
    for (;;) {
        if (relevo.detenido.load(std::memory_order_relaxed)) return;
        latido.store(latido.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);

        // Its ready block first, when its turn has come and nobody writes: the other thread
        // may be waiting for the turn to pass it.
        if (relevo.turno.load(std::memory_order_acquire) == ocupante &&
            !relevo.escribiendo.load(std::memory_order_relaxed) && escribe_propio(relevo, hilo, ocupante))
            continue;

        // The oldest block searched goes into its text as soon as that is free.
        if (formateados < tomados) {
            const uint64_t b = bloque[formateados % ranuras_sumandos];
            if (b < relevo.turno.load(std::memory_order_acquire)) {
                formateados++;  // listed in a suplencia meanwhile
                continue;
            }
            if (texto_libre(relevo, ocupante)) {
                const std::size_t desde = primera_entrega(reparto, b);
                const std::size_t largo = formatea_bloque(memoria.texto.get(), inicio_de(reparto, b) + 2 * desde,
                                                          ranura(formateados) + desde, lineas_de(reparto, b) - desde,
                                                          memoria.taller.get());
                formateados++;
                ocupante = entrega(relevo, hilo, b, largo) ? b : sin_bloque;
                continue;
            }
        }

        // Another block, while a ranura is free: thread i lists blocks i, i + hilos, i + 2 hilos
        // and so on, so that the threads take turns and each writes its own.
        if (!agotados && tomados - formateados < reparto.ranuras) {
            const uint64_t b = hilo + uint64_t{relevo.hilos} * pasados;
            if (b >= relevo.bloques) {
                agotados = true;
                continue;
            }
            pasados++;
            if (b < relevo.turno.load(std::memory_order_acquire)) continue;  // listed in a suplencia
            criba_ventana(memoria, b, cribado);
            cribado = b;
            const uint64_t* const ventana = memoria.ventana.get();
            uint16_t* const indices = ranura(tomados);
            const std::size_t lineas = lineas_de(reparto, b);
            const std::size_t primeras = primera_entrega(reparto, b);
            if (primeras > 0) {
                // Block 0's first lines are searched, formatted and written at once: theirs is
                // the listing's first write, and this thread's text is free.
                busca_sumandos(ventana, inicio_de(reparto, b), primeras, indices);
                char* const texto = memoria.texto.get();
                if (!escribe_primeras(relevo, texto,
                                      formatea_bloque(texto, inicio_de(reparto, b), indices, primeras,
                                                      memoria.taller.get()),
                                      primeras))
                    return;
            }
            busca_sumandos(ventana + primeras / 64, inicio_de(reparto, b) + 2 * primeras, lineas - primeras,
                           indices + primeras);
            bloque[tomados % ranuras_sumandos] = b;
            tomados++;
            continue;
        }

        // Nothing left but to wait: the ranuras are full and its text still holds an unwritten
        // block, or every block of its own is handed over and the listing goes on.
        const bool acabado = agotados && formateados == tomados;
        if (acabado && relevo.turno.load(std::memory_order_acquire) >= relevo.bloques) return;
        const bool libre = texto_libre(relevo, ocupante);
        if (libre && !acabado) continue;  // written meanwhile
        Suplencia suplencia;
        if (!espera_adaptada(relevo, hilo, libre ? sin_bloque : ocupante, acecho, suplencia)) return;
        if (suplencia.bloque != sin_bloque) suple(reparto, memoria, suplencia, cribado);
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

Fin lista_pares(uint64_t primero, uint64_t ultimo, Salida& salida, unsigned hilos,
                Avance* avance) noexcept {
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
    Fila<Puesto> puestos;
    Fila<Tarea> tareas;
    Fila<Memoria> memorias;
    if (!puestos.reserva(hilos) || !tareas.reserva(hilos - 1) || !memorias.reserva(hilos)) return {Causa::memoria};
    while (memorias.size() < hilos) {
        if (!toma_memoria(memorias.agrega(), primero, ultimo, ranuras)) {
            memorias.quita_ultimo();
            break;
        }
    }
    if (memorias.size() == 0) return {Causa::memoria};
    hilos = static_cast<unsigned>(memorias.size());
    for (unsigned hilo = 0; hilo < hilos; ++hilo) puestos.agrega().texto.bytes = memorias[hilo].texto.get();
    const uint64_t lineas = (ultimo - primero) / 2 + 1;

    if (avance != nullptr) {
        avance->total = lineas;
        avance->inicio = Reloj::now();
    }
    Reparto reparto{primero, ultimo, ranuras, {hilos, bloques, lineas, puestos.begin(), &salida, avance}};
    reparto.relevo.suplencias = false;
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
        // their own texts).
        detiene(reparto.relevo);
        for (Tarea& tarea : tareas) espera_hilo(tarea.sistema);
        Reparto solo{primero, ultimo, ranuras, {1, bloques, lineas, puestos.begin(), &salida, avance}};
        lista_hilo(solo, 0, memorias[0]);
    } else {
        abre_suplencias(reparto.relevo);
        lista_hilo(reparto, 0, memorias[0]);
        for (Tarea& tarea : tareas) espera_hilo(tarea.sistema);
    }
    if (avance != nullptr) borra_avance(*avance);
    if (salida.error != 0) return {Causa::escritura, salida.error};
    return {};
}

}  // namespace primos
