// The listing's thread count: one thread a processor the process is given, one processor
// left to a reader of the output, and a cap of two threads.
#include "eleccion.hpp"

#include <algorithm>

namespace primos {

// The cap is memory's: each thread takes its own listing memory, and a third would pass the
// program's bound on its peak; two threads already list faster than any output device takes
// the text (the figures: doc/design.md, "The listing's threads"). On 2 processors a pipe's
// reader and one listing thread keep each other busy, and a second thread only takes the
// reader's processor from it (doc/performance.md, "A processor for the reader").
unsigned hilos_por_defecto(unsigned procesadores, bool con_lector) {
    const unsigned propios = con_lector && procesadores > 1 ? procesadores - 1 : procesadores;
    return std::clamp(propios, 1u, hilos_maximos);
}

}  // namespace primos
