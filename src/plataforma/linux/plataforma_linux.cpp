// Linux: the standard streams through write(2) and read(2), waited on with poll when a
// parent left them non-blocking, what the terminal lets the progress line take, and the
// processors of the affinity mask and those other tasks leave free. The final wait for a key
// is in espera_linux.cpp.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>

#include "escritura_linux.hpp"
#include "plataforma.hpp"
#include "procesadores.hpp"

namespace primos {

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

int escribe_todo(int descriptor, const char* datos, std::size_t bytes) {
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
// the writer take turns far more often. Measured with 9 rounds in turn of
//   echo 100000000 | primos | cat > /dev/null
// 64 KiB: 2.35 s and 54 635 voluntary context switches; 1 MiB: 1.65 s and 3377 (medians;
// doc/performance.md, "A 1 MiB pipe").
static constexpr int bytes_tubo = 1 << 20;

Salida salida_estandar() {
    struct stat estado {};
    const bool conocida = fstat(STDOUT_FILENO, &estado) == 0;
    const bool tubo = conocida && S_ISFIFO(estado.st_mode);
    if (tubo) fcntl(STDOUT_FILENO, F_SETPIPE_SZ, bytes_tubo);  // a refusal only costs speed
    Salida salida;
    salida.escribe = escribe_salida_estandar;
    salida.terminal = ::isatty(STDOUT_FILENO) == 1;
    salida.con_lector = tubo || (conocida && S_ISSOCK(estado.st_mode)) || salida.terminal;
    return salida;
}

// A terminal that has hung up (its line dropped, or a pseudo-terminal's other end closed,
// as when the window is closed): from then on every read returns 0, the end of the input,
// and poll says POLLHUP. A read already waiting as it hangs up fails with EIO instead; the
// hang-up is told from the other EIOs (a read from the background, a failing disk) by the
// POLLHUP, which none of them gives.
static bool colgada(int descriptor) {
    pollfd colgado{descriptor, POLLIN, 0};
    return poll(&colgado, 1, 0) == 1 && (colgado.revents & POLLHUP) != 0;
}

// Standard input a buffer at a time. A descriptor left non-blocking is waited on, so the
// count is read as from a blocking one, also when it arrives in pieces. A terminal that hangs
// up ends the input however the read meets it.
LecturaEstandar::int_type LecturaEstandar::underflow() {
    for (;;) {
        const ssize_t leidos = ::read(STDIN_FILENO, bufer, sizeof bufer);
        if (leidos > 0) {
            setg(bufer, bufer, bufer + leidos);
            return traits_type::to_int_type(bufer[0]);
        }
        if (leidos == 0) return traits_type::eof();
        if (errno == EINTR) continue;
        if (errno == EIO && colgada(STDIN_FILENO)) return traits_type::eof();
        if (!no_esta_listo(errno)) {
            // A directory (EISDIR), a closed or write-only descriptor (EBADF), a terminal
            // read from the background (EIO), a socket (ENOTCONN, ECONNRESET), ...
            error = errno;
            return traits_type::eof();
        }
        espera_descriptor(STDIN_FILENO, POLLIN);
    }
}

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

unsigned procesadores_disponibles() {
    // A mask for more processors than cpu_set_t holds (1024) fails with EINVAL.
    cpu_set_t permitidos;
    if (sched_getaffinity(0, sizeof permitidos, &permitidos) == 0)
        return static_cast<unsigned>(std::max(CPU_COUNT(&permitidos), 1));
    return std::max(std::thread::hardware_concurrency(), 1u);
}

// The tasks running or waiting to run, this one among them; 0 when that cannot be read.
static unsigned lee_tareas_en_marcha() {
    char carga[128];
    ssize_t leidos = -1;
    const int descriptor = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        leidos = ::read(descriptor, carga, sizeof carga);
        ::close(descriptor);
    }
    return leidos > 0 ? tareas_en_marcha({carga, static_cast<std::size_t>(leidos)}) : 0;
}

unsigned procesadores_libres() {
    const unsigned disponibles = procesadores_disponibles();
    const long en_linea = ::sysconf(_SC_NPROCESSORS_ONLN);
    const unsigned procesadores = en_linea > 0 ? static_cast<unsigned>(en_linea) : 0;
    // A task that runs for a moment (a process starting or ending, a kernel worker) keeps no
    // processor busy: one counts as taken only when three readings 0.1 ms apart say so, and
    // an idle machine is read once.
    unsigned libres = cuenta_libres(disponibles, procesadores, lee_tareas_en_marcha());
    for (int lectura = 1; lectura < 3 && libres < disponibles; ++lectura) {
        const timespec pausa{0, 100000};
        ::nanosleep(&pausa, nullptr);
        libres = std::max(libres, cuenta_libres(disponibles, procesadores, lee_tareas_en_marcha()));
    }
    return libres;
}

}  // namespace primos
