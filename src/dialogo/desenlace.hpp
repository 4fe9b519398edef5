// How a run ends: the exit status and the one line for standard error, decided from the
// Fin the dialogue hands back. A reader that went away is no error; anything else is. The
// line is put together in a buffer of its own, so that it needs no memory of the heap, also
// when it says that there was none.
#pragma once

#include <cstddef>
#include <string_view>

#include "fin.hpp"

namespace primos {

struct Desenlace {
    int estado = 0;  // exit status
    // The line for standard error, with its line feed; empty when there is nothing to say.
    std::string_view mensaje() const { return {texto, bytes}; }

    char texto[192] = {};  // long enough for any line below; a longer system text is cut
    std::size_t bytes = 0;
};

Desenlace desenlace(const Fin& fin);

}  // namespace primos
