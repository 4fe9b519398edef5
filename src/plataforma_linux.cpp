// Linux: the standard streams through write(2). The final wait for a key is in
// espera_linux.cpp.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "escritura_linux.hpp"
#include "plataforma.hpp"

namespace primos {

int escribe_todo(int descriptor, const char* datos, std::size_t bytes) {
    while (bytes > 0) {
        const ssize_t escritos = ::write(descriptor, datos, bytes);
        if (escritos < 0) {
            if (errno == EINTR) continue;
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

void prepara_plataforma() { std::signal(SIGPIPE, SIG_IGN); }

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

bool error_es_terminal() { return ::isatty(STDERR_FILENO) == 1; }

void escribe_error(std::string_view texto) {
    escribe_todo(STDERR_FILENO, texto.data(), texto.size());
}

}  // namespace primos
