// Holding the real program at a chosen system call with ptrace, for the tests of the final
// wait: where it sleeps, or right after its sleep has found something ready. The test
// process is the program's parent, so it may trace it wherever ptrace is allowed at all.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>

namespace prueba {

// A stop of the traced program at a system call: its number, and its arguments at the
// entry or its result at the exit.
struct Llamada {
    long numero = -1;
    bool entrada = false;
    std::uint64_t argumentos[6] = {};
    std::int64_t resultado = 0;
};

// Seizes the program and stops it wherever it is. False when ptrace is not allowed here
// (errno tells why).
bool sujeta(pid_t pid);

// Lets the held program run until it stops at a system call `buscada` accepts, and holds it
// there. Signals that come meanwhile are passed on. False when it got nowhere (the program
// ended, or nothing was found in a generous time).
bool sigue_hasta(pid_t pid, const std::function<bool(const Llamada&)>& buscada);

// Lets the program go on, no longer traced.
bool suelta(pid_t pid);

// The calls in which the wait sleeps until a key or a signal may have come: epoll_wait, or,
// without descriptors, sigtimedwait for a while (taking a pending SIGCONT is a sigtimedwait
// without a time limit, which returns at once).
bool es_el_sueno(const Llamada& llamada);

}  // namespace prueba
