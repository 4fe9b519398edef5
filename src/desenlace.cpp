// Exit status and the Spanish error line for a failed write.
#include "desenlace.hpp"

#include <cerrno>

namespace primos {

static std::string describe_error(int error) {
    switch (error) {
        case ENOSPC: return "no queda espacio en el dispositivo";
        case EIO: return "error de entrada/salida";
        case EFBIG: return "el archivo es demasiado grande";
        case EBADF: return "la salida estandar no esta abierta para escribir";
        case EACCES: return "permiso denegado";
        case EROFS: return "el sistema de archivos es de solo lectura";
        case EINVAL: return "la salida no admite escritura";
#ifdef EDQUOT
        case EDQUOT: return "se ha excedido la cuota de disco";
#endif
        default: return "error numero " + std::to_string(error);
    }
}

Desenlace desenlace(int error) {
    if (error == 0 || error == EPIPE) return {};
    return {1, "primos: error al escribir la salida: " + describe_error(error) + "\n"};
}

}  // namespace primos
