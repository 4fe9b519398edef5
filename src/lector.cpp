// The in-memory reader: the whole text is the buffer, so the only read of the system's
// kind is the one past its end.
#include "lector.hpp"

namespace primos {

LectorEnMemoria::LectorEnMemoria(std::string_view bytes, int error_al_final)
    : inicio_(const_cast<char*>(bytes.data())), error_al_final_(error_al_final) {
    // The get area is only read, never written.
    setg(inicio_, inicio_, inicio_ + bytes.size());
}

std::size_t LectorEnMemoria::leidos() const { return static_cast<std::size_t>(gptr() - inicio_); }

LectorEnMemoria::int_type LectorEnMemoria::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (error_al_final_ != 0) error = error_al_final_;
    return traits_type::eof();
}

}  // namespace primos
