// Progress of a long listing, for a person who sent the output elsewhere (primos > lista.txt)
// and watches standard error: one line, refreshed at most ten times a second, then erased.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace primos {

using Reloj = std::chrono::steady_clock;

struct Avance {
    bool activo = false;                    // false: nothing is ever shown
    uint64_t total = 0;                     // lines of the whole listing
    Reloj::time_point inicio{};             // when the listing started
    Reloj::time_point mostrado{};           // when the line was last shown
    bool visible = false;                   // the line is on the screen
    void (*escribe)(std::string_view) = nullptr;  // to standard error
};

// Nothing is shown before the listing has run this long, nor more often than this.
inline constexpr auto espera_avance = std::chrono::seconds(1);
inline constexpr auto intervalo_avance = std::chrono::milliseconds(100);

// Columns the line takes on the screen, whatever its text.
inline constexpr std::size_t ancho_avance = 72;

// The line's text, without the carriage return that puts it in place.
std::string texto_avance(uint64_t hechas, uint64_t total, double segundos);

// `hechas` of the total lines are written at time `ahora`: shows the line when it is due.
void informa_avance(Avance& avance, uint64_t hechas, Reloj::time_point ahora);

// Erases the line if it is shown.
void borra_avance(Avance& avance);

}  // namespace primos
