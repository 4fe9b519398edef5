// Threads started and joined without exceptions: a thread the system refuses (no memory for
// its stack, a limit on threads or on memory) is a false result, never a throw, and starting
// one takes nothing from the heap. POSIX threads, which mingw-w64 has too.
#pragma once

#include <pthread.h>

#include <cstddef>

namespace primos {

// The stack of every thread arranca_hilo starts. Without a size of its own a thread would
// get glibc's default, the stack limit (ulimit -s): 8 MiB of address space as a rule, and
// too little under a small limit. The deepest a listing thread wrote into its stack, given
// zeroed (counts 10^7 and 2^31 - 1 on two threads, x86-64, the thread's descriptor and
// thread-local storage that glibc puts at its top included): 7.7 KiB in the optimised
// build, 78 KiB with AddressSanitizer and UndefinedBehaviorSanitizer. On Windows the write
// path adds a 64 KiB buffer (plataforma_windows.cpp). 256 KiB covers each of them with room
// to spare.
inline constexpr std::size_t bytes_pila_hilo = 256 * 1024;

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
