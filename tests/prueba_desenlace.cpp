// Exit status and error line for each way the output can end.
#include <gtest/gtest.h>

#include <cerrno>

#include "desenlace.hpp"

namespace {

TEST(Desenlace, SinErrorOLectorIdoEsExito) {
    for (int error : {0, EPIPE}) {
        const primos::Desenlace fin = primos::desenlace(error);
        EXPECT_EQ(fin.estado, 0);
        EXPECT_EQ(fin.mensaje, "");
    }
}

TEST(Desenlace, OtroErrorEsUnaLineaYEstado1) {
    EXPECT_EQ(primos::desenlace(ENOSPC).mensaje,
              "primos: error al escribir la salida: no queda espacio en el dispositivo\n");
    for (int error : {ENOSPC, EIO, EBADF, 12345}) {
        const primos::Desenlace fin = primos::desenlace(error);
        EXPECT_EQ(fin.estado, 1);
        EXPECT_EQ(fin.mensaje.rfind("primos: error al escribir la salida: ", 0), 0u);
        EXPECT_EQ(fin.mensaje.find('\n'), fin.mensaje.size() - 1) << "exactly one line";
    }
}

}  // namespace
