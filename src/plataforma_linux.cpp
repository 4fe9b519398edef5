// Linux: the standard streams through write(2) and read(2), waited on with poll when a
// parent left them non-blocking; what the terminal lets the progress line take; and the
// final wait, which the program does itself because the shell has no pause command.
// Signals that arrive during the wait are read from a signalfd, so the terminal is restored
// before the program stops or ends.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "plataforma.hpp"

namespace primos {

static constexpr std::string_view mensaje_espera = "Presione una tecla para continuar . . . ";

// The descriptor was left non-blocking (by a parent, or an earlier program on the same
// terminal) and cannot take or give bytes right now.
static bool no_esta_listo(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Waits until `descriptor` is ready for `eventos` (POLLIN, POLLOUT), or has failed: the
// next call on it then reports the failure.
static void espera_descriptor(int descriptor, short eventos) {
    pollfd esperado{descriptor, eventos, 0};
    while (poll(&esperado, 1, -1) < 0 && errno == EINTR) {
    }
}

static int escribe_todo(int descriptor, const char* datos, std::size_t bytes) {
    while (bytes > 0) {
        const ssize_t escritos = ::write(descriptor, datos, bytes);
        if (escritos < 0) {
            if (errno == EINTR) continue;
            if (no_esta_listo(errno)) {
                espera_descriptor(descriptor, POLLOUT);
                continue;
            }
            return errno;
        }
        if (escritos == 0) return EIO;
        datos += escritos;
        bytes -= static_cast<std::size_t>(escritos);
    }
    return 0;
}

static int escribe_salida_estandar(void*, const char* datos, std::size_t bytes) {
    return escribe_todo(STDOUT_FILENO, datos, bytes);
}

// A reader that goes away fails the write with EPIPE, and a file-size limit (ulimit -f) the
// write that would cross it with EFBIG, once the bytes up to the limit are written.
void prepara_plataforma() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

// Bytes a pipe on standard output is asked to hold: with the default 64 KiB the reader and
// the writer take turns far more often. Chosen with:
//   echo 100000000 | primos | cat > /dev/null   (64 KiB: 2.6 s; 1 MiB: 1.2 s, medians of 5)
static constexpr int bytes_tubo = 1 << 20;

Salida salida_estandar() {
    struct stat estado {};
    if (fstat(STDOUT_FILENO, &estado) == 0 && S_ISFIFO(estado.st_mode))
        fcntl(STDOUT_FILENO, F_SETPIPE_SZ, bytes_tubo);  // a refusal only costs speed
    Salida salida;
    salida.escribe = escribe_salida_estandar;
    salida.terminal = ::isatty(STDOUT_FILENO) == 1;
    return salida;
}

// Standard input a buffer at a time. A descriptor left non-blocking is waited on, so the
// count is read as from a blocking one, also when it arrives in pieces.
struct LecturaEstandar final : std::streambuf {
    // A terminal hands over a line at a time, a pipe what has been written to it.
    char bufer[4096];

    int_type underflow() override {
        for (;;) {
            const ssize_t leidos = ::read(STDIN_FILENO, bufer, sizeof bufer);
            if (leidos > 0) {
                setg(bufer, bufer, bufer + leidos);
                return traits_type::to_int_type(bufer[0]);
            }
            if (leidos == 0) return traits_type::eof();
            if (errno == EINTR) continue;
            if (!no_esta_listo(errno)) return traits_type::eof();
            espera_descriptor(STDIN_FILENO, POLLIN);
        }
    }
};

std::unique_ptr<std::streambuf> entrada_estandar() { return std::make_unique<LecturaEstandar>(); }

bool error_es_terminal() { return ::isatty(STDERR_FILENO) == 1; }

void escribe_error(std::string_view texto) {
    escribe_todo(STDERR_FILENO, texto.data(), texto.size());
}

// Taken when the terminal does not know its size (a serial line, a bare pseudo-terminal).
static constexpr std::size_t columnas_por_omision = 80;

std::size_t columnas_avance() {
    // A full-screen program such as less or vim takes the terminal out of canonical mode
    // while it shows its screen (primos | less): the line would be drawn over that screen.
    termios ajustes{};
    if (tcgetattr(STDERR_FILENO, &ajustes) != 0 || (ajustes.c_lflag & ICANON) == 0) return 0;
    // In the background (primos < n > lista.txt &) the terminal belongs to another process
    // group, and to nobody's progress line but its own.
    if (tcgetpgrp(STDERR_FILENO) != getpgrp()) return 0;
    winsize tamano{};
    const bool sabido = ioctl(STDERR_FILENO, TIOCGWINSZ, &tamano) == 0 && tamano.ws_col > 0;
    return (sabido ? tamano.ws_col : columnas_por_omision) - 1;
}

// Key-at-a-time input without echo; signals from the keyboard stay on.
static void pon_modo_tecla(const termios& original) {
    termios tecla = original;
    tecla.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    tecla.c_cc[VMIN] = 1;
    tecla.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &tecla);
}

static bool senal_ignorada(int senal) {
    struct sigaction actual {};
    return sigaction(senal, nullptr, &actual) == 0 && actual.sa_handler == SIG_IGN;
}

// Ends the process by `senal` the way it would have ended without the wait.
static void termina_por(int senal) {
    std::signal(senal, SIG_DFL);
    std::raise(senal);  // blocked, so it stays pending until the unblock below
    sigset_t sola;
    sigemptyset(&sola);
    sigaddset(&sola, senal);
    sigprocmask(SIG_UNBLOCK, &sola, nullptr);
}

void espera_tecla() {
    if (::isatty(STDIN_FILENO) != 1) return;  // a script feeds us: never hang
    termios original{};
    if (tcgetattr(STDIN_FILENO, &original) != 0) return;
    const int descriptor_mensaje = ::isatty(STDOUT_FILENO) == 1 ? STDOUT_FILENO : STDERR_FILENO;

    sigset_t senales;
    sigemptyset(&senales);
    for (int senal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) sigaddset(&senales, senal);
    sigset_t previas;
    sigprocmask(SIG_BLOCK, &senales, &previas);
    const int descriptor_senales = signalfd(-1, &senales, SFD_CLOEXEC);

    // What was typed ahead is not the key we wait for. Flushing before the message shows
    // keeps a key pressed right after it.
    tcflush(STDIN_FILENO, TCIFLUSH);
    pon_modo_tecla(original);
    escribe_todo(descriptor_mensaje, mensaje_espera.data(), mensaje_espera.size());
    for (;;) {
        pollfd esperados[2] = {{STDIN_FILENO, POLLIN, 0}, {descriptor_senales, POLLIN, 0}};
        if (poll(esperados, descriptor_senales >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (esperados[0].revents != 0) {
            char teclas[32];  // a key may send several bytes; take them all
            [[maybe_unused]] const ssize_t leidos = ::read(STDIN_FILENO, teclas, sizeof teclas);
            tcflush(STDIN_FILENO, TCIFLUSH);
            break;
        }
        signalfd_siginfo info{};
        if (::read(descriptor_senales, &info, sizeof info) != sizeof info) continue;
        const int senal = static_cast<int>(info.ssi_signo);
        tcsetattr(STDIN_FILENO, TCSANOW, &original);
        if (senal_ignorada(senal)) {
            pon_modo_tecla(original);
            continue;
        }
        if (senal == SIGTSTP) {
            std::raise(SIGSTOP);  // Ctrl-Z: stop with the terminal as it was; wait again on fg
            pon_modo_tecla(original);
            // The shell's job messages have pushed the message out of sight: show it again.
            escribe_todo(descriptor_mensaje, mensaje_espera.data(), mensaje_espera.size());
            continue;
        }
        escribe_todo(descriptor_mensaje, "\n", 1);
        termina_por(senal);
        break;  // only reached if the signal did not end the process
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &original);
    escribe_todo(descriptor_mensaje, "\n", 1);
    if (descriptor_senales >= 0) ::close(descriptor_senales);
    sigprocmask(SIG_SETMASK, &previas, nullptr);
}

}  // namespace primos
