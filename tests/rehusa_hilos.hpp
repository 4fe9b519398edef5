// Refuses the engine's thread starts on request, as a system out of threads or of memory for
// their stacks does, or holds the threads started, as a system that gives them no processor
// does. Linked into a test program, its arranca_hilo and espera_hilo take the place of the
// engine's (src/motor/hilos.cpp) for the whole program.
#pragma once

namespace prueba {

// From now on, allows `cuantos` more thread starts and refuses every one after them, each
// refusal after a pause of `pausa_ms` (the threads already started run meanwhile); a
// negative number allows all again.
void permite_hilos(long long cuantos, int pausa_ms = 0);

// While `si`, every thread started, and any not yet running, waits before it runs its function.
void retiene_hilos(bool si);

}  // namespace prueba
