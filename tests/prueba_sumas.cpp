// Checksums of whole long listings (prompt included) against the sums in sumas.hpp, which
// two independent listers reproduce.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "sumas.hpp"

namespace {

// Into a pipe the program leaves a processor to the reader; into a file it lists on one
// thread a processor: both are summed.
std::string suma_de_listado(const char* cuenta, bool a_archivo) {
    const std::string listado = std::string("printf '%s\\n' ") + cuenta + " | " PRIMOS_PROGRAMA;
    const std::string orden = a_archivo ? "f=$(mktemp) || exit 1; trap 'rm -f \"$f\"' EXIT; " + listado +
                                              " > \"$f\" && sha256sum < \"$f\""
                                        : listado + " | sha256sum";
    FILE* tubo = popen(orden.c_str(), "r");
    char suma[65] = {};
    const std::size_t leidos = tubo != nullptr ? std::fread(suma, 1, 64, tubo) : 0;
    if (tubo != nullptr) pclose(tubo);
    return std::string(suma, leidos);
}

TEST(Sumas, Cuenta1e6) {
    EXPECT_EQ(suma_de_listado("1000000", false), prueba::suma_1e6);
    EXPECT_EQ(suma_de_listado("1000000", true), prueba::suma_1e6);
}

TEST(Sumas, Cuenta1e7) {
    EXPECT_EQ(suma_de_listado("10000000", false), prueba::suma_1e7);
    EXPECT_EQ(suma_de_listado("10000000", true), prueba::suma_1e7);
}

}  // namespace
