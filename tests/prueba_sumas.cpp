// Checksums of whole long listings (prompt included) against the sums in sumas.hpp, which
// two independent listers reproduce. Into a pipe the program leaves a processor to the
// reader; into a file it lists on one thread a processor: both are summed.
#include <gtest/gtest.h>

#include <string>

#include "proceso.hpp"
#include "sumas.hpp"

namespace {

TEST(Sumas, Cuenta1e6) {
    EXPECT_EQ(prueba::suma_de({PRIMOS_PROGRAMA}, "1000000\n", false), prueba::suma_1e6);
    EXPECT_EQ(prueba::suma_de({PRIMOS_PROGRAMA}, "1000000\n", true), prueba::suma_1e6);
}

TEST(Sumas, Cuenta1e7) {
    EXPECT_EQ(prueba::suma_de({PRIMOS_PROGRAMA}, "10000000\n", false), prueba::suma_1e7);
    EXPECT_EQ(prueba::suma_de({PRIMOS_PROGRAMA}, "10000000\n", true), prueba::suma_1e7);
}

}  // namespace
