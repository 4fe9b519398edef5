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
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>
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

// Bytes for the path of a cgroup's file: the hierarchy's mount, the process's cgroup as
// /proc/self/cgroup gives it, and the file's name. A longer path is not followed: the mask
// alone counts then.
static constexpr std::size_t bytes_ruta_cgroup = 512;
static constexpr std::string_view montaje_v2 = "/sys/fs/cgroup";
static constexpr std::string_view montaje_v1 = "/sys/fs/cgroup/cpu";
static constexpr std::string_view nombre_mas_largo = "/cpu.cfs_period_us";

// Reads into `linea`, `capacidad` bytes, the cgroup of this process for `controlador`
// (ruta_de_linea) from /proc/self/cgroup, line by line; its length, 0 when none is found or
// its line does not fit.
static std::size_t lee_ruta_cgroup(std::string_view controlador, char* linea, std::size_t capacidad) {
    const int descriptor = ::open("/proc/self/cgroup", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return 0;
    char trozo[128];
    std::size_t largo = 0;  // bytes of the line so far
    bool cabe = true;       // and they fit in `linea`
    std::size_t hallado = 0;
    for (bool fin = false; !fin && hallado == 0;) {
        const ssize_t leidos = ::read(descriptor, trozo, sizeof trozo);
        if (leidos < 0 && errno == EINTR) continue;
        fin = leidos <= 0;
        // The end of the file ends its last line too.
        const std::size_t cuantos = fin ? 1 : static_cast<std::size_t>(leidos);
        for (std::size_t i = 0; i < cuantos && hallado == 0; ++i) {
            if (fin || trozo[i] == '\n') {
                const std::string_view ruta = cabe ? ruta_de_linea({linea, largo}, controlador) : std::string_view{};
                if (!ruta.empty()) {
                    std::memmove(linea, ruta.data(), ruta.size());
                    hallado = ruta.size();
                }
                largo = 0;
                cabe = true;
            } else if (largo < capacidad) {
                linea[largo++] = trozo[i];
            } else {
                cabe = false;
            }
        }
    }
    ::close(descriptor);
    return hallado;
}

// The text of the file at `ruta`, its first `capacidad` bytes, read into `bufer`; empty
// when it cannot be read.
static std::string_view lee_texto(const char* ruta, char* bufer, std::size_t capacidad) {
    const int descriptor = ::open(ruta, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return {};
    ssize_t leidos;
    do leidos = ::read(descriptor, bufer, capacidad);
    while (leidos < 0 && errno == EINTR);
    ::close(descriptor);
    return leidos > 0 ? std::string_view{bufer, static_cast<std::size_t>(leidos)} : std::string_view{};
}

// The quota of one cgroup, whose directory's path ends at `fin` in `ruta`, with room there
// for a file's name: v2's cpu.max, or v1's two cfs files.
static unsigned cuota_de(char* ruta, char* fin, bool v1) {
    const auto nombra = [&](std::string_view nombre) {
        std::memcpy(fin, nombre.data(), nombre.size());
        fin[nombre.size()] = '\0';
        return ruta;
    };
    char texto[32];
    if (!v1) return procesadores_cpu_max(lee_texto(nombra("/cpu.max"), texto, sizeof texto));
    char periodo[32];
    const std::string_view cuota = lee_texto(nombra("/cpu.cfs_quota_us"), texto, sizeof texto);
    return procesadores_cfs(cuota, lee_texto(nombra("/cpu.cfs_period_us"), periodo, sizeof periodo));
}

// The tightest CPU quota of this process's cgroup and of those above it, up to the root,
// in the hierarchy mounted at `montaje` (v1's cpu controller, or v2's); sin_cuota when none
// is set or none can be read.
static unsigned cuota_cgroup(std::string_view montaje, bool v1) {
    char ruta[bytes_ruta_cgroup];
    std::memcpy(ruta, montaje.data(), montaje.size());
    char* const propia = ruta + montaje.size();
    const std::size_t capacidad = sizeof ruta - montaje.size() - nombre_mas_largo.size() - 1;
    std::string_view cgroup{propia, lee_ruta_cgroup(v1 ? "cpu" : "", propia, capacidad)};
    unsigned cuota = sin_cuota;
    for (; !cgroup.empty(); cgroup = ruta_padre(cgroup))
        cuota = cuota_menor(cuota, cuota_de(ruta, propia + cgroup.size(), v1));
    return cuota;
}

unsigned procesadores_concedidos() {
    return procesadores_con_cuota(procesadores_disponibles(),
                                  cuota_menor(cuota_cgroup(montaje_v2, false), cuota_cgroup(montaje_v1, true)));
}

}  // namespace primos
