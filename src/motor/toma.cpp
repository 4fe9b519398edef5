// The engine's one call to the heap. Nothing else lives in this file: a test program that
// links its own toma_bytes (tests/cuenta_reservas.cpp) then never pulls this object out of
// the library; anything added here that a program needs would pull it in, and clash.
#include "toma.hpp"

namespace primos {

void* toma_bytes(std::size_t bytes, std::size_t alineacion) noexcept {
    return toma_del_sistema(bytes, alineacion);
}

}  // namespace primos
