// The relay of the listing's threads: each hands over the blocks it formats into its own text,
// and the blocks are written in order, as a rule one write each by the thread that formatted
// them; a block whose thread sleeps or is gone is written by the thread that wrote the one before,
// and one whose thread is late is listed by a thread that would otherwise wait (a suplencia).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "avance.hpp"
#include "salida.hpp"

namespace primos {

// A block number that no listing reaches.
inline constexpr uint64_t sin_bloque = UINT64_MAX;

// How long the turn stands at a block not ready, its thread not running, before a waiting
// thread lists the block in its thread's place: a thread that runs counts its turns
// (Puesto::latido) at least every 0.2 ms (a block's search, with count 10^8), and each count
// starts the plazo afresh. Once a thread's block is so listed, its next ones are listed at
// once for as long as it has not run since. With count 10^8 into a new tmpfs file and one
// processor kept busy, 500 us made the run 4-5 % slower than with no suplencia and 2 ms 2 %
// (doc/performance.md, "Suplencias").
inline constexpr std::chrono::microseconds plazo_suplencia{2000};

// A thread's text as the relay sees it: its thread formats a block into it once the block
// before in it is written, and it waits there, ready, for its turn. `largo` and `bloque`
// change under the relay's cerrojo.
struct Texto {
    const char* bytes = nullptr;    // the thread's buffer
    std::size_t largo = 0;          // bytes of the ready block
    uint64_t bloque = sin_bloque;   // the ready block, formatted and not yet written
};

// A thread waiting for the block in its text to be written: first awake, watching the turn,
// then asleep.
struct Dormida {
    std::condition_variable aviso;
    uint64_t bloque = sin_bloque;      // that block while asleep (bloques: the listing's end), under the cerrojo; sin_bloque while awake
    std::atomic<bool> atento{false};   // watching the turn, to write that block itself
};

// One thread's place in the relay.
struct Puesto {
    Texto texto;
    Dormida dormida;
    std::atomic<uint64_t> latido{0};       // counted up by its thread as it runs (lista_hilo's turns)
    uint64_t latido_suplido = UINT64_MAX;  // `latido` when a block of its was last listed in a suplencia; under cerrojo
};

// A block that a waiting thread lists in place of its late thread, from line `desde` on (the
// lines before are written): while it does, it holds the writing. sin_bloque for none.
struct Suplencia {
    uint64_t bloque = sin_bloque;
    std::size_t desde = 0;
};

// What the threads of one listing share. The turn is kept in an atomic, so that a thread
// looks at it without a lock, but it changes under a mutex and a thread sleeps on a condition
// variable rather than in std::atomic's wait: the libstdc++ of mingw-w64's GCC 12 implements
// that wait with a lost wake-up (it compares the value outside the lock that notify never
// takes), which hung the Windows program now and then.
struct Relevo {
    unsigned hilos;
    uint64_t bloques;                   // blocks of the listing
    uint64_t lineas;                    // lines of the listing, pares_por_bloque a block but the last
    Puesto* puestos;                    // one per thread
    Salida* salida;
    Avance* avance;                     // may be null; used by the thread that writes
    std::mutex cerrojo{};
    std::atomic<uint64_t> turno{0};     // the block whose lines are to be written next; changes under cerrojo
    std::atomic<bool> escribiendo{false};  // a thread writes the ready blocks from the turn on; changes under cerrojo
    std::atomic<bool> detenido{false};  // the listing stopped: nothing more is written; changes under cerrojo
    uint64_t suplido = sin_bloque;      // the block of a suplencia under way; under cerrojo
    std::size_t escritas = 0;           // lines of the turn's block already written (block 0's first ones); under cerrojo
    Reloj::time_point llegada{};        // when the turn came to its block, or its thread was last seen running; under cerrojo
    uint64_t latido_llegada = 0;        // the Puesto::latido of the turn's block's thread at `llegada`; under cerrojo
    Reloj::duration plazo = plazo_suplencia;  // before a block not ready is listed in a suplencia
    // Whether a suplencia may be made: not before every thread has started, as a listing
    // restarted alone after a refused thread must find nothing written. Under cerrojo.
    bool suplencias = true;
};

// The thread that lists block `bloque`: thread i lists blocks i, i + hilos, i + 2 hilos and
// so on (listado.cpp).
inline unsigned hilo_de(const Relevo& relevo, uint64_t bloque) { return static_cast<unsigned>(bloque % relevo.hilos); }

// Whether a text whose last block handed over is `ocupante` is free: that block is written.
inline bool texto_libre(const Relevo& relevo, uint64_t ocupante) {
    return ocupante == sin_bloque || ocupante < relevo.turno.load(std::memory_order_acquire);
}

// Stops the listing (a failed write, or threads refused): every thread gives up at its next
// look, and one that sleeps is woken.
void detiene(Relevo& relevo);

// Writes `largo` bytes of `texto`. A failure stops the listing, and the writing is never
// handed on, so nothing is tried after it: false then.
bool escribe_o_detiene(Relevo& relevo, const char* texto, std::size_t largo);

// Block `bloque` is formatted into thread `hilo`'s text, `largo` bytes: it is ready, and the
// thread writes it at once (and the next ones ready) when its turn has come and no other
// thread is writing. False when another thread has listed it, or lists it, in a suplencia:
// the text is left free then.
bool entrega(Relevo& relevo, unsigned hilo, uint64_t bloque, std::size_t largo);

// Writes block 0's first `lineas` lines, `largo` bytes of `texto`, on their own as the
// listing's first write, unless another thread lists block 0 in a suplencia. False if the
// listing has stopped.
bool escribe_primeras(Relevo& relevo, const char* texto, std::size_t largo, std::size_t lineas);

// Every thread has started: suplencias may be made, the turn's block's plazo counted from now.
void abre_suplencias(Relevo& relevo);

// The suplencia's block is written whole: the turn passes on, and the next blocks ready are
// written by the same thread.
void termina_suplencia(Relevo& relevo, uint64_t bloque);

// Writes thread `hilo`'s ready block `bloque` (and the next ones ready) when its turn has
// come, no other thread writes and the listing goes on. False when it did not.
bool escribe_propio(Relevo& relevo, unsigned hilo, uint64_t bloque);

// Waits while thread `hilo` has nothing to do but wait for block `ocupante`, ready in its text,
// to be written, or with sin_bloque for the listing's end: it watches the turn until `hasta` (a
// time past: one look), then writes the turn's block if that is ready and nobody writes it, or
// sleeps until `ocupante` is written; but when the turn's block is not ready and nobody writes,
// it sleeps only until the turn has stood there for relevo.plazo without the block's thread
// running (no time, when that thread has not run since a block of its was last so taken),
// then takes the block as `suplencia`. With a suplencia taken, the caller lists it and calls termina_suplencia. False
// if the listing has stopped.
bool espera_texto(Relevo& relevo, unsigned hilo, uint64_t ocupante, Reloj::time_point hasta,
                  Suplencia& suplencia);

// espera_texto, watching the turn for at most `acecho`, which it then adapts to the machine
// (within acecho_maximo / 128 and acecho_maximo).
bool espera_adaptada(Relevo& relevo, unsigned hilo, uint64_t ocupante, Reloj::duration& acecho,
                     Suplencia& suplencia);

}  // namespace primos
