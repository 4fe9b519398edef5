// Writing through a Salida, which stops at the first failed write.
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

}  // namespace primos
