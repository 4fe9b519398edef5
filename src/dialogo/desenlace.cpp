// Exit status and the Spanish line for a failed run. Each error a write to a file, a pipe, a
// terminal or a socket can give, and each a read of standard input can give, is named in
// words; anything else by the system's own text; never by a bare number.
#include "desenlace.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace primos {

struct NombreDeError {
    int error;
    const char* nombre;
};

// Errors whose words depend on the direction: the descriptor is open, but not for this.
static constexpr NombreDeError propios_de_escritura[] = {
    {EBADF, "la salida estandar no esta abierta para escribir"},
    {EINVAL, "la salida no admite escritura"},
};
static constexpr NombreDeError propios_de_lectura[] = {
    {EBADF, "la entrada estandar no esta abierta para leer"},
    {EINVAL, "la entrada no admite lectura"},
};

// The rest of write(2) and read(2), socket(7) and tcp(7), and what file systems (network,
// encrypted, damaged) add. Some are Linux's own and missing elsewhere.
static constexpr NombreDeError comunes[] = {
    {ENOSPC, "no queda espacio en el dispositivo"},
    {EIO, "error de entrada/salida"},
    {EFBIG, "el archivo es demasiado grande"},
    {EISDIR, "es un directorio"},
    {ENOMEM, "no queda memoria en el sistema"},
    {EACCES, "permiso denegado"},
    {EPERM, "operacion no permitida"},
    {EROFS, "el sistema de archivos es de solo lectura"},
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
    {ECONNRESET, "el otro extremo ha cortado la conexion"},
    {EPIPE, "tuberia rota"},
    {ECONNABORTED, "la conexion se ha interrumpido"},
    {ECONNREFUSED, "conexion rehusada"},
    {ENETRESET, "la red ha cortado la conexion"},
    {ENETDOWN, "la red no funciona"},
    {ENETUNREACH, "la red es inalcanzable"},
    {EHOSTUNREACH, "no hay ruta hasta el equipo"},
    {EPROTO, "error de protocolo"},
    {ENOLINK, "el enlace se ha cortado"},
#ifdef ENODATA
    {ENODATA, "no hay datos disponibles"},
#endif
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

template <std::size_t n>
static const char* busca(const NombreDeError (&tabla)[n], int error) {
    for (const NombreDeError& nombre : tabla)
        if (nombre.error == error) return nombre.nombre;
    return nullptr;
}

static const char* describe_error(int error, bool al_leer) {
    if (const char* propio = busca(al_leer ? propios_de_lectura : propios_de_escritura, error)) return propio;
    if (const char* comun = busca(comunes, error)) return comun;
    // The system's words: static text for the errors it knows; may be null (glibc builds the
    // text of an unknown number with malloc). Runs once, at the end, on one thread.
    const char* sistema = std::strerror(error);
    return sistema != nullptr ? sistema : "error desconocido";
}

// Appends `texto` to the line, cut where the buffer ends (a line feed always fits after it).
static void anade(Desenlace& cierre, std::string_view texto) {
    const std::size_t cabe = sizeof cierre.texto - 1 - cierre.bytes;
    const std::size_t bytes = std::min(texto.size(), cabe);
    std::memcpy(cierre.texto + cierre.bytes, texto.data(), bytes);
    cierre.bytes += bytes;
}

static Desenlace fallo(std::string_view principio, std::string_view nombre) {
    Desenlace cierre;
    cierre.estado = 1;
    anade(cierre, principio);
    anade(cierre, nombre);
    cierre.texto[cierre.bytes++] = '\n';
    return cierre;
}

Desenlace desenlace(const Fin& fin) {
    switch (fin.causa) {
        case Causa::ninguna: return {};
        case Causa::memoria: return fallo("primos: no hay memoria suficiente para el listado", "");
        case Causa::lectura: return fallo("primos: error al leer la cuenta: ", describe_error(fin.error, true));
        case Causa::escritura:
            // A reader that went away: a pipe's (EPIPE) or a socket's, with data unread (ECONNRESET).
            if (fin.error == 0 || fin.error == EPIPE || fin.error == ECONNRESET) return {};
            return fallo("primos: error al escribir la salida: ", describe_error(fin.error, false));
    }
    return {};
}

}  // namespace primos
