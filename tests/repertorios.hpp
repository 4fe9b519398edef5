// The instruction sets the engine has code for, for tests that run each of them explicitly:
// a test of one that this processor lacks is skipped, and says so.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "repertorio.hpp"

namespace prueba {

inline const auto todos_los_repertorios =
    testing::Values(primos::Repertorio::portatil, primos::Repertorio::avx2, primos::Repertorio::avx512);

inline std::string nombre_repertorio(primos::Repertorio repertorio) {
    switch (repertorio) {
        case primos::Repertorio::avx2:
            return "avx2";
        case primos::Repertorio::avx512:
            return "avx512";
        case primos::Repertorio::portatil:
            break;
    }
    return "portatil";
}

}  // namespace prueba

namespace primos {
inline void PrintTo(Repertorio repertorio, std::ostream* os) { *os << prueba::nombre_repertorio(repertorio); }
}  // namespace primos

// At the start of a test that runs on `repertorio`.
#define PRUEBA_SALTA_SI_FALTA(repertorio)                                                      \
    if (!primos::repertorio_disponible(repertorio))                                            \
    GTEST_SKIP() << "this processor has no " << prueba::nombre_repertorio(repertorio) << ": not run here"
