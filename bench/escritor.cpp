// The pipe's own speed, for bench/run: writes `bytes` bytes of a buffer prepared before the
// first write to standard output, `por_escritura` bytes a write, after asking for a 1 MiB
// pipe as primos does. What primos | cat is compared with: the same bytes, nothing computed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "uso: %s BYTES [BYTES_POR_ESCRITURA (1048576)]\n", argv[0]);
        return 2;
    }
    const unsigned long long bytes = std::strtoull(argv[1], nullptr, 10);
    const std::size_t por_escritura =
        argc == 3 ? static_cast<std::size_t>(std::strtoull(argv[2], nullptr, 10)) : std::size_t{1} << 20;
    if (por_escritura == 0) return 2;
    struct stat estado {};
    if (fstat(STDOUT_FILENO, &estado) == 0 && S_ISFIFO(estado.st_mode))
        fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);  // as primos asks
    // Lines of text rather than zeros, every page written before the clock of the first write.
    std::vector<char> bufer(por_escritura);
    for (std::size_t i = 0; i < bufer.size(); ++i)
        bufer[i] = i % 28 == 27 ? '\n' : static_cast<char>('0' + i % 10);
    for (unsigned long long quedan = bytes; quedan > 0;) {
        const auto pedidos = static_cast<std::size_t>(std::min<unsigned long long>(quedan, bufer.size()));
        const ssize_t escritos = write(STDOUT_FILENO, bufer.data(), pedidos);
        if (escritos < 0) {
            if (errno == EINTR) continue;
            std::perror("write");
            return 1;
        }
        quedan -= static_cast<unsigned long long>(escritos);
    }
    return 0;
}
