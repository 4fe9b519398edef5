// How a run ends, as the listing and the dialogue hand it back to main: done, or stopped by
// a failed write, by a failed read of the count, or by a listing that could not have its
// memory. main turns it into the exit status and the error line (desenlace.hpp).
#pragma once

#include <ostream>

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

// For test messages.
inline std::ostream& operator<<(std::ostream& os, const Fin& fin) {
    static constexpr const char* nombres[] = {"ninguna", "escritura", "lectura", "memoria"};
    return os << nombres[static_cast<int>(fin.causa)] << " (" << fin.error << ")";
}

}  // namespace primos
