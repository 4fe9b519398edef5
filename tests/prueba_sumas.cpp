// Checksums of whole long listings (prompt included), computed once and cross-checked
// with two independent listers: bench/base_primesieve (libprimesieve) and bench/listado.gp
// (PARI/GP), which gave the same sums.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string suma_de_listado(const char* cuenta) {
    const std::string orden =
        std::string("printf '%s\\n' ") + cuenta + " | " PRIMOS_PROGRAMA " | sha256sum";
    FILE* tubo = popen(orden.c_str(), "r");
    char suma[65] = {};
    const std::size_t leidos = tubo != nullptr ? std::fread(suma, 1, 64, tubo) : 0;
    if (tubo != nullptr) pclose(tubo);
    return std::string(suma, leidos);
}

TEST(Sumas, Cuenta1e6) {
    EXPECT_EQ(suma_de_listado("1000000"),
              "ba36bbe593462b2f01ba8395631808fac11115c8feeed762b455e4e8dc0ca7c6");
}

TEST(Sumas, Cuenta1e7) {
    EXPECT_EQ(suma_de_listado("10000000"),
              "0fff59ea6c76688c0e655d6193ab8658a0fd0d92c35c53e18cc2b15f2787cd13");
}

}  // namespace
