// Linux: the progress line's frames on standard error, and its erase when a signal ends the
// program during the listing: a handler erases the line, then lets the signal end the
// program by its default action, so that nothing is left on the screen.
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "avance.hpp"
#include "escritura_linux.hpp"
#include "plataforma.hpp"

namespace primos {

// The handler's state, which it shares with the thread that draws (any of the listing's):
// the only state of the program's own kept outside a function, as a handler can be handed
// nothing. Atomics that need no lock, so that the handler may read them.
namespace {
std::atomic<std::size_t> ancho_mostrado{0};  // columns the line on the screen takes, 0: none
std::atomic<pid_t> dibujante{0};             // the thread writing a frame now, 0: none
std::atomic<bool> terminando{false};         // a handler has the line: no frame is drawn after
std::atomic<bool> con_borrado{false};        // the erase-line control, as terminal_con_borrado
}  // namespace

// A handler may touch them only where they need no lock: always on most processors; on some
// (ARMv5, armel, through the kernel's helpers) that is known only at run time. Where they
// need one, no handler is set, and a signal leaves the line as it is.
// Asked of the atomics only where the compiler cannot tell: that call may need libatomic,
// which is linked only where the listing needs it too (cmake/atomicas.cmake).
static bool sin_cerrojo() {
    if constexpr (std::atomic<std::size_t>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free)
        return true;
    else
        return ancho_mostrado.is_lock_free() && dibujante.is_lock_free() && terminando.is_lock_free() &&
               con_borrado.is_lock_free();
}

// Longest a handler waits for a frame another thread is writing (the terminal's output
// stopped with Ctrl-S holds that write), in steps of 1 ms: 100 ms.
static constexpr int intentos_de_un_milisegundo = 100;

bool terminal_con_borrado() {
    const char* tipo = std::getenv("TERM");
    return tipo != nullptr && *tipo != '\0' && std::strcmp(tipo, "dumb") != 0;
}

// A frame is written only while no handler has the line, and the handler waits until a
// frame being written is on the screen: the erase comes last.
void escribe_avance(std::string_view linea, std::size_t ancho) {
    dibujante.store(gettid());
    if (!terminando.load()) {
        escribe_todo(STDERR_FILENO, linea.data(), linea.size());
        ancho_mostrado.store(ancho);
    }
    dibujante.store(0);
}

// Async-signal-safe: atomics, gettid, nanosleep, write, sigaction and raise. The handler's
// own signal stays blocked while it runs and its action is back to the default
// (SA_RESETHAND), so the signal raised again ends the program as it returns.
static void borra_y_termina(int senal) {
    terminando.store(true);
    const pid_t propio = gettid();  // a frame this thread was writing stays as far as it got
    for (int intento = 0; intento < intentos_de_un_milisegundo; ++intento) {
        const pid_t otro = dibujante.load();
        if (otro == 0 || otro == propio) break;
        const timespec milisegundo{0, 1000000};
        nanosleep(&milisegundo, nullptr);
    }
    const std::size_t ancho = ancho_mostrado.exchange(0);
    if (ancho > 0) {
        // "\r" and the control, or "\r", the blanks and "\r"; a line is at most as wide as
        // the longest text.
        constexpr std::size_t ancho_max = sizeof TextoAvance::letras - 1;
        char borrado[ancho_max + 2];
        static_assert(sizeof borrado >= 4, "room for the control");
        std::size_t bytes = 0;
        borrado[bytes++] = '\r';
        if (con_borrado.load()) {
            std::memcpy(borrado + bytes, "\x1b[K", 3);
            bytes += 3;
        } else {
            const std::size_t blancos = ancho < ancho_max ? ancho : ancho_max;
            std::memset(borrado + bytes, ' ', blancos);
            bytes += blancos;
            borrado[bytes++] = '\r';
        }
        escribe_todo(STDERR_FILENO, borrado, bytes);
    }
    std::raise(senal);
}

// Every signal whose default action ends the program, found at its default action and
// unblocked, as the final wait chooses them (espera_linux.cpp): ignored, blocked or
// handled ones are left as they are; sigaction refuses the C library's own.
static bool termina_por_omision(int senal) {
    for (int otra : {SIGKILL, SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGCHLD, SIGURG, SIGWINCH})
        if (senal == otra) return false;
    return true;
}

void vigila_avance(bool con_control) {
    con_borrado.store(con_control);
    if (!sin_cerrojo()) return;
    sigset_t bloqueadas;
    sigprocmask(SIG_BLOCK, nullptr, &bloqueadas);
    for (int senal = 1; senal < NSIG; ++senal) {
        struct sigaction actual {};
        if (!termina_por_omision(senal) || sigismember(&bloqueadas, senal) == 1) continue;
        if (sigaction(senal, nullptr, &actual) != 0 || actual.sa_handler != SIG_DFL) continue;
        struct sigaction borra {};
        borra.sa_handler = borra_y_termina;
        sigfillset(&borra.sa_mask);  // one handler at a time
        borra.sa_flags = SA_RESTART | SA_RESETHAND;
        sigaction(senal, &borra, nullptr);
    }
}

void deja_de_vigilar_avance() {
    for (int senal = 1; senal < NSIG; ++senal) {
        struct sigaction actual {};
        if (sigaction(senal, nullptr, &actual) == 0 && actual.sa_handler == borra_y_termina)
            std::signal(senal, SIG_DFL);
    }
}

}  // namespace primos
