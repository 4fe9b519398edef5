// Fuzz target over the block formatter: for a starting number y0 up to 2^32, first addends
// from the block search's list below each y, and any instruction set, formatea_bloque
// must give what formatea_linea gives line by line, and write nothing past those lines and
// the holgura (room for no more is allocated, so AddressSanitizer reports a byte further).
// Runs of up to 6000 lines cross a change of the leading digits (every 5000) more often
// than not; input that ends early continues as zeros, lines with the first addend 3.
//
// Input: instruction set (1 byte, modulo 3: 0 portable, 1 AVX2, 2 AVX-512, each where the
// processor has it, otherwise portable), y0 index (4 bytes: y0 = 8 + 2i), line count
// (2 bytes: 1 to 6000), then per line a value v (2 bytes): with its top bit set, any of the
// list's indices (v mod 304); else one of the first 16 (v mod 16), as most lines of a
// listing have.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "busqueda.hpp"
#include "lector.hpp"
#include "largo_linea.hpp"
#include "linea.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t tamano) {
    fuzz::Lector lector{datos, tamano};
    const primos::Repertorio repertorio = fuzz::toma_repertorio(lector);
    constexpr uint64_t tope = primos::y_maximo;
    const uint64_t y0 = 8 + 2 * fuzz::toma_entre(lector, 4, 0, (tope - 8) / 2);
    const auto cuantos = static_cast<std::size_t>(
        std::min<uint64_t>(fuzz::toma_entre(lector, 2, 1, 6000), (tope - y0) / 2 + 1));
    const uint64_t ultimo = y0 + 2 * (cuantos - 1);

    std::vector<uint16_t> indices(cuantos);
    std::string esperado;
    for (std::size_t i = 0; i < cuantos; ++i) {
        const uint64_t y = y0 + 2 * i;
        const uint64_t valor = fuzz::toma(lector, 2);
        auto k = static_cast<uint16_t>(valor & 0x8000 ? valor % primos::cuantos_primos_busqueda : valor % 16);
        while (primos::primos_busqueda[k] >= y) --k;  // a first addend is below y
        indices[i] = k;
        const uint64_t a = primos::primos_busqueda[k];
        char linea[primos::bytes_max_linea];
        esperado.append(linea, primos::formatea_linea(linea, y, a, y - a));
    }
    fuzz::comprueba(esperado.size() <= cuantos * primos::bytes_linea_hasta(ultimo),
                    "every line fits bytes_linea_hasta(ultimo)");

    const std::size_t sitio = esperado.size() + primos::holgura_bloque;
    const auto texto = std::make_unique<char[]>(sitio);
    const auto taller = std::make_unique<char[]>(primos::bytes_taller);
    const std::size_t bytes = primos::formatea_bloque(texto.get(), y0, indices.data(), cuantos, taller.get(), repertorio);
    fuzz::comprueba(bytes == esperado.size(), "the block is as long as its lines one by one");
    fuzz::comprueba(std::memcmp(texto.get(), esperado.data(), bytes) == 0, "the block is its lines one by one");
    return 0;
}
