// How a run ends: the exit status and the one line for standard error, decided from the
// listing's first failure. A reader that went away is no error; anything else is.
#pragma once

#include <string>

namespace primos {

struct Desenlace {
    int estado = 0;        // exit status
    std::string mensaje;   // line for standard error, empty when there is nothing to say
};

// error: the error number (errno) of the first failed write, or ENOMEM when the listing
// could not have its memory; 0 when all went well.
Desenlace desenlace(int error);

}  // namespace primos
