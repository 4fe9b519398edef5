// Exit status and error line for each way a run can end: the whole listing, a reader that
// went away, a failed write, a failed read of the count, a listing without memory. The line
// is made without memory of the heap.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "cuenta_reservas.hpp"
#include "desenlace.hpp"
#include "dobles.hpp"

namespace {

using primos::Causa;
using primos::Fin;

const std::string al_escribir = "primos: error al escribir la salida: ";
const std::string al_leer = "primos: error al leer la cuenta: ";
const std::string sin_memoria = "primos: no hay memoria suficiente para el listado\n";

struct Mapeo {
    Fin fin;
    int estado;
    std::string mensaje;
    const char* motivo;
};

void PrintTo(const Mapeo& mapeo, std::ostream* os) { *os << mapeo.fin; }

class Desenlace : public testing::TestWithParam<Mapeo> {};

TEST_P(Desenlace, EstadoYLinea) {
    const Mapeo& caso = GetParam();
    const primos::Desenlace cierre = primos::desenlace(caso.fin);
    EXPECT_EQ(cierre.estado, caso.estado) << caso.motivo;
    EXPECT_EQ(cierre.mensaje(), caso.mensaje) << caso.motivo;
}

INSTANTIATE_TEST_SUITE_P(
    Tabla, Desenlace,
    testing::Values(
        Mapeo{{}, 0, "", "the whole listing"},
        Mapeo{{Causa::escritura, EPIPE}, 0, "", "a pipe's reader went away"},
        Mapeo{{Causa::escritura, ECONNRESET}, 0, "", "a socket's reader went away with data unread"},
        Mapeo{{Causa::escritura, ENOSPC}, 1, al_escribir + "no queda espacio en el dispositivo\n", "disk full"},
        Mapeo{{Causa::escritura, EFBIG}, 1, al_escribir + "el archivo es demasiado grande\n", "ulimit -f"},
        Mapeo{{Causa::escritura, EBADF}, 1, al_escribir + "la salida estandar no esta abierta para escribir\n",
              "closed or read-only standard output"},
        Mapeo{{Causa::escritura, ENOMEM}, 1, al_escribir + "no queda memoria en el sistema\n",
              "a write that fails with ENOMEM is a write error"},
        Mapeo{{Causa::memoria}, 1, sin_memoria, "the listing could not have its memory"},
        Mapeo{{Causa::lectura, EISDIR}, 1, al_leer + "es un directorio\n", "primos < /"},
        Mapeo{{Causa::lectura, EBADF}, 1, al_leer + "la entrada estandar no esta abierta para leer\n",
              "primos <&- or primos 0>>file"},
        Mapeo{{Causa::lectura, EIO}, 1, al_leer + "error de entrada/salida\n", "a terminal read from the background"},
        Mapeo{{Causa::lectura, EINVAL}, 1, al_leer + "la entrada no admite lectura\n", "a descriptor with no read"},
        Mapeo{{Causa::lectura, ENOTCONN}, 1, al_leer + "el conector no esta conectado\n", "a listening socket"},
        Mapeo{{Causa::lectura, ECONNRESET}, 1, al_leer + "el otro extremo ha cortado la conexion\n",
              "a reset is no end of input"},
        Mapeo{{Causa::lectura, ENOMEM}, 1, al_leer + "no queda memoria en el sistema\n", "a read that fails with ENOMEM"},
        Mapeo{{Causa::lectura, EPIPE}, 1, al_leer + "tuberia rota\n", "only a write's EPIPE is a reader gone"}));

// What a write to a file, a pipe, a terminal or a socket can fail with (write(2), socket(7),
// tcp(7), and the file systems' own), less EPIPE and ECONNRESET, which end quietly.
const int errores_de_escritura[] = {
    EAGAIN,       EBADF,      EDESTADDRREQ, EDQUOT,       EFAULT,    EFBIG,       EINTR,
    EINVAL,       EIO,        ENOSPC,       EPERM,        EACCES,    EROFS,       ENXIO,
    ENODEV,       ENOTCONN,   ETIMEDOUT,    ENETDOWN,     ENETUNREACH, EHOSTUNREACH, EHOSTDOWN,
    ECONNABORTED, ECONNREFUSED, ENETRESET,  ENOBUFS,      EMSGSIZE,  ESTALE,      EREMOTEIO,
    EOVERFLOW,    ENOTSOCK,   EOPNOTSUPP,   ESHUTDOWN,    EPROTO,    ECOMM,       ENOLINK,
    ETXTBSY,      ENOLCK,       EBADMSG,      EUCLEAN,   ENOKEY,      EKEYEXPIRED,
    EKEYREVOKED,  ENOMEDIUM,  ENOMEM,
};

// What a read of standard input can fail with: read(2) itself (EAGAIN and EINTR are waited
// out, but named all the same), and what terminals, sockets and file systems add.
const int errores_de_lectura[] = {
    EAGAIN,      EBADF,       EFAULT,    EINTR,       EINVAL,     EIO,          EISDIR,
    ECONNRESET,  ENOTCONN,    ETIMEDOUT, ECONNREFUSED, ECONNABORTED, ENETRESET, ENETDOWN,
    ENETUNREACH, EHOSTUNREACH, EHOSTDOWN, ENOMEM,     ENOBUFS,    EOVERFLOW,    ESTALE,
    ENOLINK,     EREMOTEIO,   EPERM,     EACCES,      ENXIO,      ENODEV,       EOPNOTSUPP,
    EPROTO,      ECOMM,       EBADMSG,   EUCLEAN,     ENOKEY,     EKEYEXPIRED,  EKEYREVOKED,
    ENOMEDIUM,   ENODATA,
};

// Each is named in Spanish words of the program's own, one line in plain ASCII, and no two
// alike for the same direction.
template <std::size_t n>
void cada_error_en_castellano(const int (&errores)[n], Causa causa, const std::string& prefijo) {
    std::set<std::string> vistos;
    for (const int error : errores) {
        const primos::Desenlace cierre = primos::desenlace({causa, error});
        const std::string mensaje(cierre.mensaje());
        EXPECT_EQ(cierre.estado, 1) << error;
        ASSERT_EQ(mensaje.rfind(prefijo, 0), 0u) << error;
        ASSERT_TRUE(mensaje.ends_with("\n")) << error;
        const std::string nombre = mensaje.substr(prefijo.size(), mensaje.size() - prefijo.size() - 1);
        EXPECT_NE(nombre, std::strerror(error)) << error << ": the system's English text";
        EXPECT_EQ(nombre.find_first_of("0123456789\n"), std::string::npos) << error << ": " << nombre;
        for (const char c : nombre) EXPECT_TRUE(c >= ' ' && c <= '~') << error << ": " << nombre;
        EXPECT_TRUE(vistos.insert(nombre).second) << error << ": " << nombre << " twice";
    }
}

TEST(Desenlace, CadaErrorDeEscrituraTieneNombreEnCastellano) {
    cada_error_en_castellano(errores_de_escritura, Causa::escritura, al_escribir);
}

TEST(Desenlace, CadaErrorDeLecturaTieneNombreEnCastellano) {
    cada_error_en_castellano(errores_de_lectura, Causa::lectura, al_leer);
}

// Any error the system can describe is given in words, never as a bare number, whichever
// way it came; one it cannot describe still makes one line.
TEST(Desenlace, NingunErrorConocidoEsUnNumero) {
    for (const Causa causa : {Causa::escritura, Causa::lectura}) {
        for (int error = 1; error < 4096; ++error) {
            const std::string mensaje(primos::desenlace({causa, error}).mensaje());
            if (mensaje.empty()) continue;  // a reader that went away
            EXPECT_EQ(mensaje.find('\n'), mensaje.size() - 1) << error << ": exactly one line";
            const std::string sistema = std::strerror(error);
            if (sistema.rfind("Unknown error", 0) == 0) continue;  // glibc knows nothing of it
            EXPECT_EQ(mensaje.find(std::to_string(error)), std::string::npos) << error << ": " << mensaje;
            EXPECT_EQ(mensaje.find("numero"), std::string::npos) << error << ": " << mensaje;
        }
    }
}

// The line is made in the Desenlace itself: no allocation, also for the line that says there
// was no memory.
TEST(Desenlace, SinMemoriaDelMonticulo) {
    const Fin fines[] = {{}, {Causa::memoria}, {Causa::escritura, ENOSPC}, {Causa::escritura, EPIPE},
                         {Causa::lectura, EISDIR}, {Causa::lectura, ENOTCONN}};
    for (const Fin& fin : fines) {
        const prueba::Reservas antes = prueba::reservas();
        const primos::Desenlace desenlace = primos::desenlace(fin);
        EXPECT_EQ(prueba::reservas(), antes) << fin;
        EXPECT_EQ(desenlace.mensaje().find('\n'), desenlace.mensaje().empty() ? std::string::npos
                                                                               : desenlace.mensaje().size() - 1);
    }
}

}  // namespace
