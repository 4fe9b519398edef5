// How a run ends: the exit status and the one line for standard error, decided from the
// first failed write. A reader that went away is no error; anything else is.
#pragma once

#include <string>

namespace primos {

struct Desenlace {
    int estado = 0;        // exit status
    std::string mensaje;   // line for standard error, empty when there is nothing to say
};

// error: the error number of the first failed write, 0 when every write succeeded.
Desenlace desenlace(int error);

}  // namespace primos
