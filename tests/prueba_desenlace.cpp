// Exit status and error line for each way the output can end.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "desenlace.hpp"

namespace {

const std::string prefijo = "primos: error al escribir la salida: ";

TEST(Desenlace, SinErrorOLectorIdoEsExito) {
    // EPIPE: a pipe's reader left; ECONNRESET: a socket's reader left with data unread.
    for (int error : {0, EPIPE, ECONNRESET}) {
        const primos::Desenlace fin = primos::desenlace(error);
        EXPECT_EQ(fin.estado, 0) << error;
        EXPECT_EQ(fin.mensaje, "") << error;
    }
}

TEST(Desenlace, OtroErrorEsUnaLineaYEstado1) {
    EXPECT_EQ(primos::desenlace(ENOSPC).mensaje, prefijo + "no queda espacio en el dispositivo\n");
    EXPECT_EQ(primos::desenlace(EFBIG).mensaje, prefijo + "el archivo es demasiado grande\n");
    for (int error : {ENOSPC, EIO, EBADF, 12345}) {
        const primos::Desenlace fin = primos::desenlace(error);
        EXPECT_EQ(fin.estado, 1);
        EXPECT_EQ(fin.mensaje.rfind(prefijo, 0), 0u);
        EXPECT_EQ(fin.mensaje.find('\n'), fin.mensaje.size() - 1) << "exactly one line";
    }
}

TEST(Desenlace, SinMemoriaParaElListado) {
    const primos::Desenlace fin = primos::desenlace(ENOMEM);
    EXPECT_EQ(fin.estado, 1);
    EXPECT_EQ(fin.mensaje, "primos: no hay memoria suficiente para el listado\n");
}

// What a write to a file, a pipe, a terminal or a socket can fail with (write(2), socket(7),
// tcp(7), and the file systems' own), less EPIPE, ECONNRESET and ENOMEM, which end apart.
const int errores_de_escritura[] = {
    EAGAIN,       EBADF,      EDESTADDRREQ, EDQUOT,       EFAULT,    EFBIG,       EINTR,
    EINVAL,       EIO,        ENOSPC,       EPERM,        EACCES,    EROFS,       ENXIO,
    ENODEV,       ENOTCONN,   ETIMEDOUT,    ENETDOWN,     ENETUNREACH, EHOSTUNREACH, EHOSTDOWN,
    ECONNABORTED, ECONNREFUSED, ENETRESET,  ENOBUFS,      EMSGSIZE,  ESTALE,      EREMOTEIO,
    EOVERFLOW,    ENOTSOCK,   EOPNOTSUPP,   ESHUTDOWN,    EPROTO,    ECOMM,       ENOLINK,
    ETXTBSY,      ENOLCK,       EBADMSG,      EUCLEAN,   ENOKEY,      EKEYEXPIRED,
    EKEYREVOKED,  ENOMEDIUM,
};

// Each is named in Spanish words of the program's own, one line in plain ASCII, and no
// two alike.
TEST(Desenlace, CadaErrorDeEscrituraTieneNombreEnCastellano) {
    std::set<std::string> vistos;
    for (const int error : errores_de_escritura) {
        const primos::Desenlace fin = primos::desenlace(error);
        EXPECT_EQ(fin.estado, 1) << error;
        ASSERT_EQ(fin.mensaje.rfind(prefijo, 0), 0u) << error;
        ASSERT_TRUE(fin.mensaje.ends_with("\n")) << error;
        const std::string nombre = fin.mensaje.substr(prefijo.size(), fin.mensaje.size() - prefijo.size() - 1);
        EXPECT_NE(nombre, std::strerror(error)) << error << ": the system's English text";
        EXPECT_EQ(nombre.find_first_of("0123456789\n"), std::string::npos) << error << ": " << nombre;
        for (const char c : nombre) EXPECT_TRUE(c >= ' ' && c <= '~') << error << ": " << nombre;
        EXPECT_TRUE(vistos.insert(nombre).second) << error << ": " << nombre << " twice";
    }
}

// Any error the system can describe is given in words, never as a bare number.
TEST(Desenlace, NingunErrorConocidoEsUnNumero) {
    for (int error = 1; error < 4096; ++error) {
        const std::string sistema = std::strerror(error);
        if (sistema.rfind("Unknown error", 0) == 0) continue;  // glibc knows nothing of it
        const std::string mensaje = primos::desenlace(error).mensaje;
        if (mensaje.empty()) continue;  // a reader that went away
        EXPECT_EQ(mensaje.find(std::to_string(error)), std::string::npos) << error << ": " << mensaje;
        EXPECT_EQ(mensaje.find("numero"), std::string::npos) << error << ": " << mensaje;
    }
}

}  // namespace
