// The listing: result lines for a run of consecutive even numbers, in ascending order.
// Sieve a window, search a block, format it, write it; memory is the same for any run long
// enough to fill a block, and taken before the first line is written (toma_memoria in
// listado.cpp).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "avance.hpp"
#include "fin.hpp"
#include "salida.hpp"

namespace primos {

// Even numbers handled per block; a block's text, up to 31 bytes a line up to 2^32, is one
// write (the first block's, two; a block listed in a late thread's place, one a piece of
// pares_suplencia lines). Measured with echo 100000000 | primos > /dev/null, 9
// rounds in turn on one thread: 16384, 32768 and 65536 took the same processor time within
// the noise (0.19, 0.18 and 0.19 s, medians), and a larger block takes more memory
// (doc/performance.md, "Blocks of 32768 lines").
inline constexpr std::size_t pares_por_bloque = 32768;

// Lines of the first block written on their own, before the rest of it is searched and
// formatted: the listing shows up sooner, and before the buffers' pages are all touched.
// A multiple of 64, the lines of a word of the window, so that the rest is searched from a
// word of its own (by its thread, or in a suplencia). Chosen with bench/latencia.py, the first 1000 lines of count 2147483647
// (medians of 9: 256: 5.9 and 7.7 ms, as the 1000th line waits for the rest of the block;
// 1024: 1.6 and 2.6 ms; 4096: 2.2 ms twice; without the split, 7.4 to 11 ms).
inline constexpr std::size_t pares_primera_entrega = 1024;
static_assert(pares_primera_entrega % 64 == 0);

// Blocks a thread may have searched and not yet formatted, while the text of the oldest of
// them still holds a block not yet written: each keeps its first addends, 64 KiB, until it is
// formatted. Chosen with echo 100000000 | /usr/bin/time -f %w primos > /dev/null, voluntary
// context switches (see doc/performance.md, "Three ranuras").
inline constexpr std::size_t ranuras_sumandos = 3;
static_assert(pares_por_bloque * sizeof(uint16_t) == 64 * 1024);

// How long a thread whose ready block waits for its turn watches the turn before it sleeps,
// at most: the other thread is most often writing the block before and done within a few
// hundred microseconds, and then this one writes its own without being woken. The watch
// adapts to the machine between a 128th of this and this (espera_adaptada in relevo.cpp).
// Chosen with count 10^8 into a new file on tmpfs, idle and with one core busy
// (doc/performance.md, "Each thread writes its own blocks").
inline constexpr std::chrono::microseconds acecho_maximo{500};

// Writes the result lines for the even numbers primero, primero + 2, ..., ultimo, using
// `hilos` threads (0 counts as 1). primero is even and >= 8; ultimo <= 2^32.
// Stops at the first failed write (Causa::escritura, and salida.error), and writes nothing
// after an earlier one. Uses fewer threads when the system refuses a thread or its memory;
// when it refuses even one thread's memory, writes nothing (Causa::memoria). Reports
// progress to `avance` when given. Throws nothing (noexcept, as main is: see main.cpp).
Fin lista_pares(uint64_t primero, uint64_t ultimo, Salida& salida, unsigned hilos = 1,
                Avance* avance = nullptr) noexcept;

}  // namespace primos
