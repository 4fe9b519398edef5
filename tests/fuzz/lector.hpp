// How the engine's fuzz targets read their input: fixed-size little-endian fields from the
// front, zeros once the input has ended, so that a seed is written with Python's struct.pack.
// Also the check that aborts with a message, which libFuzzer reports as a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "repertorio.hpp"

namespace fuzz {

struct Lector {
    const uint8_t* datos;
    std::size_t quedan;
};

// The next `bytes` bytes (at most 8) as a little-endian number; missing bytes read as 0.
inline uint64_t toma(Lector& lector, std::size_t bytes) {
    uint64_t valor = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        if (lector.quedan == 0) break;
        valor |= uint64_t{*lector.datos++} << (8 * i);
        --lector.quedan;
    }
    return valor;
}

// A field of `bytes` bytes mapped onto desde..hasta (desde <= hasta) by its remainder.
inline uint64_t toma_entre(Lector& lector, std::size_t bytes, uint64_t desde, uint64_t hasta) {
    const uint64_t valor = toma(lector, bytes);
    const uint64_t ancho = hasta - desde;
    return ancho == UINT64_MAX ? valor : desde + valor % (ancho + 1);
}

// The instruction set a field of 1 byte asks for, by its value modulo 3: 1 AVX2, 2 AVX-512,
// where this processor has it; otherwise, and 0, the portable code.
inline primos::Repertorio toma_repertorio(Lector& lector) {
    const uint64_t valor = toma(lector, 1) % 3;
    const primos::Repertorio pedido = valor == 2   ? primos::Repertorio::avx512
                                      : valor == 1 ? primos::Repertorio::avx2
                                                   : primos::Repertorio::portatil;
    return primos::repertorio_disponible(pedido) ? pedido : primos::Repertorio::portatil;
}

inline void comprueba(bool condicion, const char* que) {
    if (condicion) return;
    std::fprintf(stderr, "fallo: %s\n", que);
    std::abort();
}

}  // namespace fuzz
