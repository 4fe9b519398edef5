// Linux: the final wait for a key, which the program does itself because the shell has no
// pause command. Every signal that would end or stop the program is blocked during the wait
// and let through only with the person's terminal settings back; nothing touches the
// terminal while the program is in the background.
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string_view>
#include <utility>

#include "escritura_linux.hpp"
#include "plataforma.hpp"

namespace primos {

static constexpr std::string_view mensaje_espera = "Presione una tecla para continuar . . . ";

// How often the wait looks for pending signals and keys when it has no descriptors of its
// own (every descriptor in use).
static constexpr int milisegundos_sin_descriptor = 50;

// How often it looks whether the terminal has come back while it cannot stop in the
// background (an orphaned process group, or SIGTTIN ignored); a SIGCONT wakes it sooner.
static constexpr int milisegundos_en_segundo_plano = 250;

struct Espera {
    sigset_t de_paso;     // the signals let through once the terminal is back (see elige_senales)
    sigset_t bloqueadas;  // de_paso and SIGCONT, which tells that the program was resumed
    int descriptor_senales = -1;  // a signalfd over `bloqueadas`, or -1
    int descriptor_espera = -1;   // an epoll over standard input and the signalfd, or -1
    int descriptor_mensaje = STDOUT_FILENO;
    termios original{};  // the person's settings, while en_modo_tecla
    termios tecla{};     // the key mode as the terminal took it, while en_modo_tecla
    bool en_modo_tecla = false;
    bool primera_vez = true;      // only the first key mode discards what was typed ahead
    bool muestra_mensaje = true;  // show the message when the key mode is next set
    bool salto_antes = false;     // and a line feed before it: see atiende_continuacion
    bool interrumpida = false;    // the last sleep was broken off by a stop (see duerme)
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
// program; sent with kill, they stop it as SIGSTOP does (see atiende_continuacion).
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

// Who has the terminal now. It is this process group's also when it is not the controlling
// terminal of the program's session (`setsid primos`: tcgetpgrp fails with ENOTTY): no job
// control reaches the program there, nothing can put it in the background, and its settings
// are the program's to set. `ninguno`: the terminal is gone (hung up).
enum class Dueno { propio, otro, ninguno };

static Dueno dueno_de_la_terminal() {
    const pid_t grupo = tcgetpgrp(STDIN_FILENO);
    if (grupo < 0) return errno == ENOTTY ? Dueno::propio : Dueno::ninguno;
    return grupo == getpgrp() ? Dueno::propio : Dueno::otro;
}

static bool en_primer_plano() { return dueno_de_la_terminal() == Dueno::propio; }

// Consumes a pending SIGCONT: true when the program has been resumed, or a SIGCONT sent to
// it, since the last look. sigwait returns at once, the signal being pending.
static bool consume_continuacion() {
    sigset_t pendientes;
    sigpending(&pendientes);
    if (sigismember(&pendientes, SIGCONT) != 1) return false;
    sigset_t continuacion;
    sigemptyset(&continuacion);
    sigaddset(&continuacion, SIGCONT);
    int tomada = 0;
    return sigwait(&continuacion, &tomada) == 0;
}

static bool mismos_ajustes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The terminal's settings are no longer the key mode the wait set: someone else has set
// them, as a shell does when it takes the terminal back from a stopped job.
static bool ajustes_cambiados(const Espera& e) {
    termios ahora{};
    return e.en_modo_tecla && tcgetattr(STDIN_FILENO, &ahora) == 0 && !mismos_ajustes(ahora, e.tecla);
}

// Key-at-a-time input without echo, from the settings the terminal has now; signals from
// the keyboard stay on. Reads block until a key comes (VMIN 1, VTIME 0), as a shell expects
// them to: should the program end with nothing put back (SIGKILL, or the C library's own
// signals), the shell that takes the terminal back still waits for its input instead of
// taking every read for the end of it. The wait reads only what the terminal holds (see
// lee_tecla). Shows the message when it is due. False when the settings cannot be had.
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
    tecla.c_cc[VMIN] = 1;
    tecla.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &tecla);
    // As the terminal took them: a terminal may keep some flag as it was.
    if (tcgetattr(STDIN_FILENO, &e.tecla) != 0) e.tecla = tecla;
    e.en_modo_tecla = true;
    if (e.muestra_mensaje) {
        if (e.salto_antes) escribe_todo(e.descriptor_mensaje, "\n", 1);
        escribe_todo(e.descriptor_mensaje, mensaje_espera.data(), mensaje_espera.size());
    }
    e.muestra_mensaje = false;
    e.salto_antes = false;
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
    consume_continuacion();  // an older one says nothing about this stop
    sigprocmask(SIG_UNBLOCK, &e.de_paso, nullptr);
    if (propia != 0) std::raise(propia);
    sigprocmask(SIG_BLOCK, &e.de_paso, nullptr);
    return consume_continuacion();
}

// Whether one of `senales` is pending.
static bool hay_pendientes(const sigset_t& senales) {
    sigset_t pendientes;
    sigpending(&pendientes);
    for (int senal = 1; senal < NSIG; ++senal)
        if (sigismember(&senales, senal) == 1 && sigismember(&pendientes, senal) == 1) return true;
    return false;
}

// A SIGCONT with no stop of the wait's own before it. Either the program was stopped by a
// signal the wait does not hold back (SIGSTOP, or SIGTTIN or SIGTTOU sent with kill) and
// has been resumed, or the SIGCONT was only sent (kill -CONT) and nothing has changed. The
// kernel tells a process nothing of a stop, but two signs of one are sound:
// - the sleep was broken off with EINTR (see duerme): nothing else breaks it off, as the
//   program has no signal handlers and keeps its signals blocked while it sleeps (a
//   debugger's stop does, but brings no SIGCONT);
// - the settings are no longer the key mode: a shell that took the terminal back from the
//   stopped program has set its own. This also covers a stop in the instants between two
//   sleeps, under a shell.
// After a stop the settings found, when changed, become the person's (a `stty` typed at the
// shell is kept), and the message is shown again on a line of its own: a line feed first,
// always, as the wait cannot know where the cursor was left. A SIGCONT alone shows nothing.
static void atiende_continuacion(Espera& e, bool interrumpida) {
    const bool cambiados = ajustes_cambiados(e);
    if (!interrumpida && !cambiados) return;
    if (cambiados) e.en_modo_tecla = false;
    e.muestra_mensaje = true;
    e.salto_antes = true;
}

// Deals with the signals that came during the wait; false when none had come.
static bool atiende_senales(Espera& e) {
    const bool interrumpida = std::exchange(e.interrumpida, false);
    sigset_t pendientes;
    sigpending(&pendientes);
    bool final = false;   // one that ends the program
    bool parada = false;  // SIGTSTP
    for (int senal = 1; senal < NSIG; ++senal)
        if (sigismember(&e.de_paso, senal) == 1 && sigismember(&pendientes, senal) == 1)
            (senal == SIGTSTP ? parada : final) = true;
    if (!final && !parada) {
        if (!consume_continuacion()) return false;
        atiende_continuacion(e, interrumpida);
        return true;
    }
    const bool delante = en_primer_plano();
    devuelve_terminal(e);
    if (final && delante) escribe_todo(e.descriptor_mensaje, "\n", 1);  // the prompt on a line of its own
    if (deja_pasar(e, 0)) {  // Ctrl-Z, then fg or bg: the shell's lines end where the message goes
        e.muestra_mensaje = true;
        e.salto_antes = false;
    }
    return true;
}

// The terminal belongs to another process group. The program stops as any reader in the
// background does, by SIGTTIN's default action, and the shell says so; where nothing can
// stop it, it looks again after a while. Either way the message is shown again once the
// terminal is back, below the `fg` line.
static void espera_en_segundo_plano(Espera& e) {
    e.muestra_mensaje = true;
    e.salto_antes = false;
    if (!senal_ignorada(SIGTTIN) && deja_pasar(e, SIGTTIN)) return;
    pollfd senales{e.descriptor_senales, POLLIN, 0};
    const bool con_descriptor = e.descriptor_senales >= 0;
    poll(&senales, con_descriptor ? 1 : 0, con_descriptor ? milisegundos_en_segundo_plano : milisegundos_sin_descriptor);
}

enum class Entrada { nada, lista, perdida };

// Sleeps until a key or a signal may have come, and says what standard input has. The
// sleep is one that a stop and resume breaks off with EINTR, which sets e.interrumpida:
// epoll_wait over standard input and the signal descriptor, or, without descriptors, a look
// at standard input and a sigtimedwait for no signal at all, for a while (Linux does this
// for both; poll, by contrast, is restarted unseen).
static Entrada duerme(Espera& e) {
    if (e.descriptor_espera >= 0) {
        epoll_event listos[2];
        const int cuantos = epoll_wait(e.descriptor_espera, listos, 2, -1);
        if (cuantos < 0) {
            if (errno != EINTR) return Entrada::perdida;
            e.interrumpida = true;
            return Entrada::nada;
        }
        for (int i = 0; i < cuantos; ++i) {
            if (listos[i].data.fd != STDIN_FILENO) continue;
            if ((listos[i].events & (EPOLLHUP | EPOLLERR)) != 0) return Entrada::perdida;  // hung up
            if ((listos[i].events & EPOLLIN) != 0) return Entrada::lista;
        }
        return Entrada::nada;
    }
    pollfd entrada{STDIN_FILENO, POLLIN, 0};
    const int lista = poll(&entrada, 1, 0);
    if (lista < 0 && errno != EINTR) return Entrada::perdida;
    if (lista > 0) {
        if ((entrada.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Entrada::perdida;
        if ((entrada.revents & POLLIN) != 0) return Entrada::lista;
    }
    sigset_t ninguna;
    sigemptyset(&ninguna);
    const timespec plazo{0, milisegundos_sin_descriptor * 1000000L};
    if (sigtimedwait(&ninguna, nullptr, &plazo) < 0 && errno == EINTR) e.interrumpida = true;
    return Entrada::nada;
}

// Reads the key the sleep found ready: `lista` once read, `nada` when the terminal holds
// nothing after all (another reader of the terminal took the key first). A read blocks in
// key mode, and the wait's signals are held back while it would: it is made only when the
// terminal holds bytes, and where standard input was left non-blocking it fails with
// EAGAIN instead.
static Entrada lee_tecla() {
    int guardados = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &guardados) == 0 && guardados == 0) return Entrada::nada;
    char teclas[32];  // a key may send several bytes; take them all
    const ssize_t leidos = ::read(STDIN_FILENO, teclas, sizeof teclas);
    if (leidos > 0) return Entrada::lista;
    if (leidos < 0 && errno != EAGAIN && errno != EINTR) return Entrada::perdida;
    return Entrada::nada;
}

// Waits until a key comes (true), or the terminal is gone (false). Signals come first.
static bool tecla_recibida(Espera& e) {
    for (;;) {
        if (atiende_senales(e)) continue;
        const Dueno dueno = dueno_de_la_terminal();
        if (dueno == Dueno::ninguno) return false;
        if (dueno == Dueno::otro) {
            espera_en_segundo_plano(e);
            continue;
        }
        if ((!e.en_modo_tecla || e.muestra_mensaje) && !pon_modo_tecla(e)) return false;

        const Entrada entrada = duerme(e);
        if (entrada == Entrada::perdida) return false;
        if (e.interrumpida || hay_pendientes(e.bloqueadas) || entrada != Entrada::lista) continue;
        const Entrada tecla = lee_tecla();
        if (tecla == Entrada::perdida) return false;
        if (tecla == Entrada::lista) {
            tcflush(STDIN_FILENO, TCIFLUSH);
            return true;
        }
    }
}

// An epoll over standard input and the signal descriptor, or -1.
static int abre_espera(int descriptor_senales) {
    const int descriptor = epoll_create1(EPOLL_CLOEXEC);
    if (descriptor < 0) return -1;
    for (int vigilado : {STDIN_FILENO, descriptor_senales}) {
        epoll_event listo{};
        listo.events = EPOLLIN;
        listo.data.fd = vigilado;
        if (epoll_ctl(descriptor, EPOLL_CTL_ADD, vigilado, &listo) != 0) {
            ::close(descriptor);
            return -1;
        }
    }
    return descriptor;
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
    // With every descriptor in use there are none: the wait then looks for signals and keys
    // now and then. It has both descriptors or neither.
    e.descriptor_senales = signalfd(-1, &e.bloqueadas, SFD_CLOEXEC);
    if (e.descriptor_senales >= 0) e.descriptor_espera = abre_espera(e.descriptor_senales);
    if (e.descriptor_espera < 0 && e.descriptor_senales >= 0) {
        ::close(e.descriptor_senales);
        e.descriptor_senales = -1;
    }

    const bool tecla = tecla_recibida(e);
    devuelve_terminal(e);
    if (tecla) escribe_todo(e.descriptor_mensaje, "\n", 1);
    for (int descriptor : {e.descriptor_espera, e.descriptor_senales})
        if (descriptor >= 0) ::close(descriptor);
    consume_continuacion();
    sigprocmask(SIG_SETMASK, &previas, nullptr);
}

}  // namespace primos
