// The dialogue with the user: the prompt, the count, the two fixed opening lines and the
// listing of the further even numbers. Each step tells how the run ended.
#pragma once

#include <cstdint>
#include <istream>

#include "avance.hpp"
#include "fin.hpp"
#include "lector.hpp"
#include "salida.hpp"

namespace primos {

// Reads the count as the standard formatted int read does: leading white space skipped,
// optional sign, digits up to the first other character; 0 when no number starts there,
// clamped to the 32-bit limits when out of range.
int32_t lee_cuenta(std::istream& entrada);

// Writes the lines for the first `cuenta` even numbers from 4 (none when cuenta <= 0) with
// `hilos` threads, reporting progress to `avance` when given.
Fin lista_resultados(int32_t cuenta, Salida& salida, Avance* avance = nullptr, unsigned hilos = 1);

// Prompts for the count on `salida`, reads it from `lector` and writes the listing, with the
// threads that `elige_hilos` gives once the count is read (one when null): the processors given
// then, not while the prompt waited, are the listing's. A read that fails before the count
// has ended (the end of the input is no failure) lists nothing.
Fin ejecuta(Lector& lector, Salida& salida, Avance* avance = nullptr, unsigned (*elige_hilos)(const Salida&) = nullptr);

}  // namespace primos
