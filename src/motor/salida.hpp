// Where the program's text goes: a write function and the first error it met.
// Once a write has failed nothing more is written, so a listing stops at its first error.
#pragma once

#include <cstddef>
#include <string_view>

namespace primos {

struct Salida {
    // Writes all the bytes, or returns the error number (errno) of the failure; 0 is success.
    int (*escribe)(void* contexto, const char* datos, std::size_t bytes) = nullptr;
    void* contexto = nullptr;
    bool terminal = false;  // the text goes to a person at a terminal
    // Another process reads the text as it comes (a pipe, a socket, a terminal's emulator),
    // and needs a processor of its own to keep up.
    bool con_lector = false;
    int error = 0;          // errno of the first failed write, which stopped the output; 0 while none
};

// Writes the bytes unless an earlier write failed. Returns false once anything has failed.
bool vuelca(Salida& salida, const char* datos, std::size_t bytes);
bool vuelca(Salida& salida, std::string_view texto);

}  // namespace primos
