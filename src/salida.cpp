// Writing through a Salida, and the in-memory Salida used by tests and the fuzzer.
#include "salida.hpp"

namespace primos {

bool vuelca(Salida& salida, const char* datos, std::size_t bytes) {
    if (salida.error != 0) return false;
    if (bytes == 0) return true;
    salida.error = salida.escribe(salida.contexto, datos, bytes);
    return salida.error == 0;
}

bool vuelca(Salida& salida, std::string_view texto) {
    return vuelca(salida, texto.data(), texto.size());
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

}  // namespace primos
