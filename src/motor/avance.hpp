// Progress of a long listing, for a person who sent the output elsewhere (primos > lista.txt)
// and watches standard error: one line, refreshed at most ten times a second, fitted to the
// terminal's width, kept off a terminal that is not free for it, and erased at the end.
// Its text is made in fixed buffers: showing it needs no memory of the heap.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace primos {

using Reloj = std::chrono::steady_clock;

struct Avance {
    bool activo = false;         // false: nothing is ever shown
    uint64_t total = 0;          // lines of the whole listing
    Reloj::time_point inicio{};  // when the listing started
    // When the terminal was last asked for its columns (and the line drawn, if it could
    // be); the clock's epoch, long before any listing, until then.
    Reloj::time_point mirado{};
    std::size_t ancho = 0;  // columns the line on the screen takes, 0 when none is shown
    // The terminal has the erase-line control ("\x1b[K"): frames end with it instead of
    // blanks (terminal_con_borrado in plataforma.hpp).
    bool con_borrado = false;
    // Writes a frame to standard error; `ancho`, the columns the line takes once it is
    // written, 0 after an erase (escribe_avance in plataforma.hpp).
    void (*escribe)(std::string_view linea, std::size_t ancho) = nullptr;
    // Columns the line may take now, 0 when it may not be drawn (columnas_avance in
    // plataforma.hpp); asked at most ten times a second. Needed when `activo`.
    std::size_t (*columnas)() = nullptr;
};

// Nothing is shown before the listing has run this long, nor more often than this.
inline constexpr auto espera_avance = std::chrono::seconds(1);
inline constexpr auto intervalo_avance = std::chrono::milliseconds(100);

// The line's text in a buffer of its own; at most 127 characters.
struct TextoAvance {
    char letras[128];
    std::size_t largo = 0;

    std::string_view vista() const { return {letras, largo}; }
};

// The line's text, without the carriage return that puts it in place: the longest of its
// forms that fits in `columnas` (all of it, then without the speed, then without the time
// left, then the percentage alone), or empty when not even the percentage fits.
TextoAvance texto_avance(uint64_t hechas, uint64_t total, double segundos, std::size_t columnas);

// `hechas` of the total lines are written at time `ahora`: shows the line when it is due.
void informa_avance(Avance& avance, uint64_t hechas, Reloj::time_point ahora);

// Erases the line if it is shown and the terminal is free for it.
void borra_avance(Avance& avance);

}  // namespace primos
