// The listing's thread count: one thread a processor the process is given, one processor
// left to a reader of the output, and a cap of two threads.
#include "eleccion.hpp"

#include <algorithm>

namespace primos {

// The cap is memory's: each thread takes its own listing memory, and the peak resident
// memory at count 2147483647 measured 4552, 5752, 7032 and 8292 KiB with 1, 2, 3 and 4
// threads, against a bound of 6.5 MiB; two threads already list faster than any output
// device takes the text (doc/design.md, "The listing's threads"). On 2 processors a pipe's
// reader and one listing thread keep each other busy, and a second thread only takes the
// reader's processor from it (doc/performance.md, "A processor for the reader").
unsigned hilos_por_defecto(unsigned procesadores, bool con_lector) {
    const unsigned propios = con_lector && procesadores > 1 ? procesadores - 1 : procesadores;
    return std::clamp(propios, 1u, hilos_maximos);
}

}  // namespace primos
