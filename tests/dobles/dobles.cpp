// The stand-ins for input and output: the in-memory reader, whose whole text is the buffer,
// so the only read of the system's kind is the one past its end; the Salida into a string.
#include "dobles.hpp"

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

static int escribe_en_cadena(void* contexto, const char* datos, std::size_t bytes) {
    static_cast<std::string*>(contexto)->append(datos, bytes);
    return 0;
}

Salida salida_en_memoria(std::string& destino) {
    Salida salida;
    salida.escribe = escribe_en_cadena;
    salida.contexto = &destino;
    return salida;
}

std::ostream& operator<<(std::ostream& os, const Fin& fin) {
    static constexpr const char* nombres[] = {"ninguna", "escritura", "lectura", "memoria"};
    return os << nombres[static_cast<int>(fin.causa)] << " (" << fin.error << ")";
}

}  // namespace primos
