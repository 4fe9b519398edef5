// Why the listing and the dialogue stopped, as they hand it back to main: all done, or a
// failed write, a failed read of the count, or a listing that could not have its memory.
// main turns it into the exit status and the error line (desenlace.hpp).
#pragma once

namespace primos {

enum class Causa {
    ninguna,    // all was done (nothing to list is done too)
    escritura,  // a write failed with `error`; nothing more was written
    lectura,    // the read of the count failed with `error`; nothing was listed
    memoria,    // the listing could not have even one thread's memory; nothing was listed
};

struct Fin {
    Causa causa = Causa::ninguna;
    int error = 0;  // errno of the failed write or read; 0 for the others

    friend bool operator==(const Fin&, const Fin&) = default;
};

}  // namespace primos
