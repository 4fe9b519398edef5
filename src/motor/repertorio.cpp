// Which instruction set the engine's fast paths use: asked of the processor (through the
// compiler's cpuid support) each time, which costs a load and a test.
#include "repertorio.hpp"

namespace primos {

bool repertorio_disponible(Repertorio repertorio) {
    switch (repertorio) {
        case Repertorio::portatil:
            return true;
        case Repertorio::avx2:
#if defined(__x86_64__)
            return __builtin_cpu_supports("avx2");
#else
            return false;
#endif
        case Repertorio::avx512:
#if defined(__x86_64__) && !defined(_WIN32)
            return repertorio_disponible(Repertorio::avx2) && __builtin_cpu_supports("avx512f");
#else
            return false;
#endif
    }
    return false;
}

Repertorio repertorio_elegido() {
#if defined(PRIMOS_REPERTORIO)
    // Forced by the build (CMake's PRIMOS_REPERTORIO), to measure one path on any processor.
    if (repertorio_disponible(Repertorio::PRIMOS_REPERTORIO)) return Repertorio::PRIMOS_REPERTORIO;
#endif
    if (repertorio_disponible(Repertorio::avx512)) return Repertorio::avx512;
    return repertorio_disponible(Repertorio::avx2) ? Repertorio::avx2 : Repertorio::portatil;
}

}  // namespace primos
