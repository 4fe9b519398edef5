// Linux: the final wait for a key, which the program does itself because the shell has no
// pause command. Every signal that would end or stop the program is blocked during the wait
// and let through only with the person's terminal settings back; nothing touches the
// terminal while the program is in the background.
#include <poll.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <string_view>

#include "escritura_linux.hpp"
#include "plataforma.hpp"

namespace primos {

static constexpr std::string_view mensaje_espera = "Presione una tecla para continuar . . . ";

// How often the wait looks for pending signals when it has no signal descriptor (every
// descriptor in use).
static constexpr int milisegundos_sin_descriptor = 50;

// How often it looks whether the terminal has come back while it cannot stop in the
// background (an orphaned process group, or SIGTTIN ignored); a SIGCONT wakes it sooner.
static constexpr int milisegundos_en_segundo_plano = 250;

struct Espera {
    sigset_t de_paso;     // the signals let through once the terminal is back (see elige_senales)
    sigset_t bloqueadas;  // de_paso and SIGCONT, which tells that the program was resumed
    int descriptor_senales = -1;  // a signalfd over `bloqueadas`, or -1
    int descriptor_mensaje = STDOUT_FILENO;
    termios original{};         // the person's settings, while en_modo_tecla
    bool en_modo_tecla = false;
    bool primera_vez = true;      // only the first key mode discards what was typed ahead
    bool muestra_mensaje = true;  // show the message when the key mode is next set
};

// Whether a signal's default action ends the program (terminate, or dump a core). Every
// signal's does but these, which stop the program, resume it or are discarded; SIGKILL
// ends it too, but nothing can hold it back.
static bool termina_por_omision(int senal) {
    for (int otra : {SIGKILL, SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGCHLD, SIGURG, SIGWINCH})
        if (senal == otra) return false;
    return true;
}

// The signals the wait holds back and lets through once the terminal is back: every one
// whose default action ends the program, and SIGTSTP, from 1 to NSIG - 1 as the system
// numbers them (SIGSTKFLT, SIGPWR and the real-time ones included). Only those found with
// their default action and unblocked: one ignored stays ignored (nohup's SIGHUP; SIGPIPE and
// SIGXFSZ, which prepara_plataforma ignores for the whole run), one blocked stays blocked,
// one with a handler (a sanitizer's SIGSEGV) keeps it; sigaction refuses the C library's
// own. A real fault that raises a blocked SIGSEGV, SIGBUS, SIGFPE or SIGILL still ends the
// program at once: Linux unblocks it. SIGTTIN and SIGTTOU are left alone: blocked, a read or
// a change of settings from the background would fail or go through instead of stopping the
// program; sent with kill, they stop it as SIGSTOP does.
static void elige_senales(Espera& e, const sigset_t& previas) {
    sigemptyset(&e.de_paso);
    for (int senal = 1; senal < NSIG; ++senal) {
        if (!termina_por_omision(senal) && senal != SIGTSTP) continue;
        struct sigaction actual {};
        if (sigaction(senal, nullptr, &actual) != 0 || actual.sa_handler != SIG_DFL) continue;
        if (sigismember(&previas, senal) == 1) continue;
        sigaddset(&e.de_paso, senal);
    }
}

static bool senal_ignorada(int senal) {
    struct sigaction actual {};
    return sigaction(senal, nullptr, &actual) == 0 && actual.sa_handler == SIG_IGN;
}

static bool en_primer_plano() { return tcgetpgrp(STDIN_FILENO) == getpgrp(); }

// Takes a pending SIGCONT: true when the program has been resumed since the last look.
static bool toma_continuacion() {
    sigset_t continuacion;
    sigemptyset(&continuacion);
    sigaddset(&continuacion, SIGCONT);
    const timespec sin_esperar{};
    return sigtimedwait(&continuacion, nullptr, &sin_esperar) == SIGCONT;
}

// Key-at-a-time input without echo, from the settings the terminal has now; signals from
// the keyboard stay on. With VMIN 0 a read never blocks: poll does the waiting.
// Shows the message when it is due. False when the settings cannot be had.
static bool pon_modo_tecla(Espera& e) {
    if (!e.en_modo_tecla) {
        if (tcgetattr(STDIN_FILENO, &e.original) != 0) return false;
        // What was typed ahead is not the key we wait for. Flushing before the message
        // shows keeps a key pressed right after it.
        if (e.primera_vez) tcflush(STDIN_FILENO, TCIFLUSH);
        e.primera_vez = false;
    }
    termios tecla = e.original;
    tecla.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    tecla.c_cc[VMIN] = 0;
    tecla.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &tecla);
    e.en_modo_tecla = true;
    if (e.muestra_mensaje) escribe_todo(e.descriptor_mensaje, mensaje_espera.data(), mensaje_espera.size());
    e.muestra_mensaje = false;
    return true;
}

// Puts the person's settings back, when the terminal is this process group's to touch.
static void devuelve_terminal(Espera& e) {
    if (!e.en_modo_tecla || !en_primer_plano()) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &e.original);
    e.en_modo_tecla = false;
}

// Lets the pending signals of de_paso, and `propia` raised here (0 for none), take their
// default action: one that ends the program ends it here, SIGTSTP and SIGTTIN stop it until
// a SIGCONT, unless the process group is orphaned, where the kernel discards them. True when
// the program was stopped and has been resumed.
static bool deja_pasar(const Espera& e, int propia) {
    toma_continuacion();  // an older one says nothing about this stop
    sigprocmask(SIG_UNBLOCK, &e.de_paso, nullptr);
    if (propia != 0) std::raise(propia);
    sigprocmask(SIG_BLOCK, &e.de_paso, nullptr);
    return toma_continuacion();
}

static bool hay_senales(const Espera& e) {
    sigset_t pendientes;
    sigpending(&pendientes);
    for (int senal = 1; senal < NSIG; ++senal)
        if (sigismember(&e.bloqueadas, senal) == 1 && sigismember(&pendientes, senal) == 1) return true;
    return false;
}

// Deals with the signals that came during the wait; false when none had come.
static bool atiende_senales(Espera& e) {
    sigset_t pendientes;
    sigpending(&pendientes);
    bool final = false;   // one that ends the program
    bool parada = false;  // SIGTSTP
    for (int senal = 1; senal < NSIG; ++senal)
        if (sigismember(&e.de_paso, senal) == 1 && sigismember(&pendientes, senal) == 1)
            (senal == SIGTSTP ? parada : final) = true;
    if (!final && !parada) {
        // Resumed after a stop the wait did not make (SIGSTOP), with the key mode still on:
        // it is set again, and the message shown again below the shell's lines.
        if (!toma_continuacion()) return false;
        e.muestra_mensaje = true;
        return true;
    }
    const bool delante = en_primer_plano();
    devuelve_terminal(e);
    if (final && delante) escribe_todo(e.descriptor_mensaje, "\n", 1);  // the prompt on a line of its own
    if (deja_pasar(e, 0)) e.muestra_mensaje = true;  // Ctrl-Z, then fg or bg
    return true;
}

// The terminal belongs to another process group. The program stops as any reader in the
// background does, by SIGTTIN's default action, and the shell says so; where nothing can
// stop it, it looks again after a while. Either way the message is shown again once the
// terminal is back.
static void espera_en_segundo_plano(Espera& e) {
    e.muestra_mensaje = true;
    if (!senal_ignorada(SIGTTIN) && deja_pasar(e, SIGTTIN)) return;
    pollfd senales{e.descriptor_senales, POLLIN, 0};
    const bool con_descriptor = e.descriptor_senales >= 0;
    poll(&senales, con_descriptor ? 1 : 0, con_descriptor ? milisegundos_en_segundo_plano : milisegundos_sin_descriptor);
}

// Waits until a key comes (true), or the terminal is gone (false). Signals come first.
static bool espera_la_tecla(Espera& e) {
    const bool con_descriptor = e.descriptor_senales >= 0;
    for (;;) {
        if (atiende_senales(e)) continue;
        const pid_t grupo = tcgetpgrp(STDIN_FILENO);
        if (grupo < 0) return false;
        if (grupo != getpgrp()) {
            espera_en_segundo_plano(e);
            continue;
        }
        if ((!e.en_modo_tecla || e.muestra_mensaje) && !pon_modo_tecla(e)) return false;

        pollfd esperados[2] = {{STDIN_FILENO, POLLIN, 0}, {e.descriptor_senales, POLLIN, 0}};
        const int listos = poll(esperados, con_descriptor ? 2 : 1, con_descriptor ? -1 : milisegundos_sin_descriptor);
        if (listos < 0 && errno != EINTR) return false;
        if (listos <= 0 || hay_senales(e)) continue;
        const short vistos = esperados[0].revents;
        if ((vistos & (POLLHUP | POLLERR | POLLNVAL)) != 0) return false;  // hung up
        if ((vistos & POLLIN) == 0) continue;
        char teclas[32];  // a key may send several bytes; take them all
        const ssize_t leidos = ::read(STDIN_FILENO, teclas, sizeof teclas);
        if (leidos > 0) {
            tcflush(STDIN_FILENO, TCIFLUSH);
            return true;
        }
        // Nothing read: another reader of the terminal took the key first (0 bytes, or
        // EAGAIN where standard input was left non-blocking).
        if (leidos < 0 && errno != EAGAIN && errno != EINTR) return false;
    }
}

void espera_tecla() {
    if (::isatty(STDIN_FILENO) != 1) return;  // a script feeds us: never hang
    Espera e;
    e.descriptor_mensaje = ::isatty(STDOUT_FILENO) == 1 ? STDOUT_FILENO : STDERR_FILENO;
    sigset_t previas;
    sigprocmask(SIG_BLOCK, nullptr, &previas);
    elige_senales(e, previas);
    e.bloqueadas = e.de_paso;
    sigaddset(&e.bloqueadas, SIGCONT);
    sigprocmask(SIG_BLOCK, &e.bloqueadas, nullptr);
    // With every descriptor in use there is none; the wait then looks for signals now and then.
    e.descriptor_senales = signalfd(-1, &e.bloqueadas, SFD_CLOEXEC);

    const bool tecla = espera_la_tecla(e);
    devuelve_terminal(e);
    if (tecla) escribe_todo(e.descriptor_mensaje, "\n", 1);
    if (e.descriptor_senales >= 0) ::close(e.descriptor_senales);
    toma_continuacion();
    sigprocmask(SIG_SETMASK, &previas, nullptr);
}

}  // namespace primos
