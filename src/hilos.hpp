// Threads started and joined without exceptions: a thread the system refuses (no memory for
// its stack, a limit on threads or on memory) is a false result, never a throw, and starting
// one takes nothing from the heap. POSIX threads, which mingw-w64 has too.
#pragma once

#include <pthread.h>

namespace primos {

struct Hilo {
    void (*funcion)(void*) = nullptr;
    void* datos = nullptr;
    pthread_t id{};
};

// Runs funcion(datos) on a new thread. False, with nothing started, when the system refuses.
// `hilo` must stay where it is until espera_hilo has returned.
bool arranca_hilo(Hilo& hilo, void (*funcion)(void*), void* datos);

// Waits until the thread of a successful arranca_hilo has ended.
void espera_hilo(Hilo& hilo);

}  // namespace primos
