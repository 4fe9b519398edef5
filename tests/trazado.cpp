// The ptrace side of the tests of the final wait: seize, run to a system call, let go.
#include "trazado.hpp"

#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace prueba {

namespace {

// Waits for the traced program to stop; its wait status, or -1 when the time is up.
int espera_trazado(pid_t pid, int milisegundos = 10000) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(milisegundos);
    do {
        int estado = 0;
        if (waitpid(pid, &estado, WNOHANG | __WALL) == pid) return estado;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < limite);
    return -1;
}

constexpr int parada_en_llamada = SIGTRAP | 0x80;  // with PTRACE_O_TRACESYSGOOD

}  // namespace

bool sujeta(pid_t pid) {
    if (ptrace(PTRACE_SEIZE, pid, 0, PTRACE_O_TRACESYSGOOD) != 0) return false;
    // Not stopped in time: the next step, sigue_hasta, fails and says so.
    if (ptrace(PTRACE_INTERRUPT, pid, 0, 0) == 0) espera_trazado(pid);
    return true;
}

bool sigue_hasta(pid_t pid, const std::function<bool(const Llamada&)>& buscada) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Llamada llamada;
    int senal = 0;  // the held stop is at a call or an interrupt: nothing to pass on
    while (std::chrono::steady_clock::now() < limite) {
        if (ptrace(PTRACE_SYSCALL, pid, 0, senal) != 0) return false;
        const int estado = espera_trazado(pid);
        if (estado == -1 || !WIFSTOPPED(estado)) return false;
        // A stop for a signal passes the signal on, as if nobody had looked; the stops of
        // ptrace's own events pass nothing.
        const bool de_senal = WSTOPSIG(estado) != parada_en_llamada && estado >> 16 == 0;
        senal = de_senal ? WSTOPSIG(estado) : 0;
        if (WSTOPSIG(estado) != parada_en_llamada) continue;
        __ptrace_syscall_info info{};
        ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info);
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
            llamada.numero = static_cast<long>(info.entry.nr);
            llamada.entrada = true;
            for (int i = 0; i < 6; ++i) llamada.argumentos[i] = info.entry.args[i];
        } else if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
            llamada.entrada = false;  // the number stays the entry's
            llamada.resultado = info.exit.rval;
        } else {
            continue;
        }
        if (buscada(llamada)) return true;
    }
    return false;
}

bool suelta(pid_t pid) { return ptrace(PTRACE_DETACH, pid, 0, 0) == 0; }

bool es_el_sueno(const Llamada& llamada) {
#ifdef SYS_epoll_wait
    if (llamada.numero == SYS_epoll_wait) return true;
#endif
#ifdef SYS_epoll_pwait2
    if (llamada.numero == SYS_epoll_pwait2) return true;
#endif
    if (llamada.numero == SYS_epoll_pwait) return true;
    return llamada.numero == SYS_rt_sigtimedwait && llamada.argumentos[2] != 0;
}

}  // namespace prueba
