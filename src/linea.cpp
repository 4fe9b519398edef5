// Result lines: "y = a + b\n" in plain decimal, one at a time or a block at a time.
#include "linea.hpp"

#include <charconv>
#include <cstring>

namespace primos {

static char* escribe_texto(char* destino, const char* texto, std::size_t largo) {
    std::memcpy(destino, texto, largo);
    return destino + largo;
}

std::size_t escribe_linea(char* destino, uint64_t y, uint64_t a, uint64_t b) {
    char* p = destino;
    p = std::to_chars(p, p + 20, y).ptr;
    p = escribe_texto(p, " = ", 3);
    p = std::to_chars(p, p + 20, a).ptr;
    p = escribe_texto(p, " + ", 3);
    p = std::to_chars(p, p + 20, b).ptr;
    *p++ = '\n';
    return static_cast<std::size_t>(p - destino);
}

std::size_t escribe_bloque(char* destino, uint64_t y0, const uint32_t* sumandos,
                           std::size_t cuantos) {
    char* p = destino;
    for (std::size_t i = 0; i < cuantos; ++i) {
        const uint64_t y = y0 + 2 * i;
        p += escribe_linea(p, y, sumandos[i], y - sumandos[i]);
    }
    return static_cast<std::size_t>(p - destino);
}

}  // namespace primos
