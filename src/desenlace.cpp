// Exit status and the Spanish line for a failed run: each error a write to a file, a pipe, a
// terminal or a socket can give is named in words; anything else by the system's own text.
#include "desenlace.hpp"

#include <cerrno>
#include <cstring>

namespace primos {

struct NombreDeError {
    int error;
    const char* nombre;
};

// write(2), socket(7) and tcp(7), and what file systems (network, encrypted, damaged) add.
// Some are Linux's own and missing elsewhere.
static constexpr NombreDeError nombres[] = {
    {ENOSPC, "no queda espacio en el dispositivo"},
    {EIO, "error de entrada/salida"},
    {EFBIG, "el archivo es demasiado grande"},
    {EBADF, "la salida estandar no esta abierta para escribir"},
    {EACCES, "permiso denegado"},
    {EPERM, "operacion no permitida"},
    {EROFS, "el sistema de archivos es de solo lectura"},
    {EINVAL, "la salida no admite escritura"},
    {EAGAIN, "recurso no disponible por el momento"},
    {EINTR, "llamada interrumpida por una senal"},
    {EFAULT, "direccion de memoria incorrecta"},
    {EOVERFLOW, "valor demasiado grande para su tipo"},
    {ETXTBSY, "el archivo esta ocupado"},
    {ENOLCK, "no hay bloqueos disponibles"},
    {EBADMSG, "mensaje incorrecto"},
    {ENXIO, "el dispositivo o la direccion no existe"},
    {ENODEV, "el dispositivo no existe"},
    {EDESTADDRREQ, "el conector no tiene direccion de destino"},
    {ENOTSOCK, "la salida no es un conector"},
    {ENOTCONN, "el conector no esta conectado"},
    {EOPNOTSUPP, "operacion no admitida"},
    {EMSGSIZE, "el mensaje es demasiado largo"},
    {ENOBUFS, "no hay buferes disponibles"},
    {ETIMEDOUT, "la conexion ha agotado su tiempo"},
    {ECONNABORTED, "la conexion se ha interrumpido"},
    {ECONNREFUSED, "conexion rehusada"},
    {ENETRESET, "la red ha cortado la conexion"},
    {ENETDOWN, "la red no funciona"},
    {ENETUNREACH, "la red es inalcanzable"},
    {EHOSTUNREACH, "no hay ruta hasta el equipo"},
    {EPROTO, "error de protocolo"},
    {ENOLINK, "el enlace se ha cortado"},
#ifdef EDQUOT
    {EDQUOT, "se ha excedido la cuota de disco"},
#endif
#ifdef ESTALE
    {ESTALE, "el archivo remoto ya no es valido"},
#endif
#ifdef EREMOTEIO
    {EREMOTEIO, "error de entrada/salida remota"},
#endif
#ifdef EHOSTDOWN
    {EHOSTDOWN, "el equipo no responde"},
#endif
#ifdef ESHUTDOWN
    {ESHUTDOWN, "el conector ya no admite escritura"},
#endif
#ifdef ECOMM
    {ECOMM, "error de comunicacion al enviar"},
#endif
#ifdef EUCLEAN
    {EUCLEAN, "la estructura del sistema de archivos necesita limpieza"},
#endif
#ifdef ENOMEDIUM
    {ENOMEDIUM, "no hay ningun medio en la unidad"},
#endif
#ifdef ENOKEY
    {ENOKEY, "falta la clave necesaria"},
#endif
#ifdef EKEYEXPIRED
    {EKEYEXPIRED, "la clave ha caducado"},
#endif
#ifdef EKEYREVOKED
    {EKEYREVOKED, "la clave ha sido revocada"},
#endif
};

static std::string describe_error(int error) {
    for (const NombreDeError& nombre : nombres)
        if (nombre.error == error) return nombre.nombre;
    return std::strerror(error);  // the system's words; runs once, at the end, on one thread
}

Desenlace desenlace(int error) {
    // A reader that went away: a pipe's (EPIPE) or a socket's, with data unread (ECONNRESET).
    if (error == 0 || error == EPIPE || error == ECONNRESET) return {};
    if (error == ENOMEM) return {1, "primos: no hay memoria suficiente para el listado\n"};
    return {1, "primos: error al escribir la salida: " + describe_error(error) + "\n"};
}

}  // namespace primos
