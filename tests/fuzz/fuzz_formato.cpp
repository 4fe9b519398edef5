// Fuzz target over the block formatter: for a starting number y0 up to 2^32 and odd first
// addends below each y, formatea_bloque must give what formatea_linea gives line by line,
// and write nothing past those lines and the holgura (room for no more is allocated, so
// AddressSanitizer reports a byte further).
//
// Input: y0 index (4 bytes: y0 = 8 + 2i), line count (2 bytes: 1 to 700), then per line a
// kind (1 byte: even, an addend below 10^4; odd, any odd addend below y) and a value (4 bytes).
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lector.hpp"
#include "linea.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t tamano) {
    fuzz::Lector lector{datos, tamano};
    constexpr uint64_t tope = uint64_t{1} << 32;
    const uint64_t y0 = 8 + 2 * fuzz::toma_entre(lector, 4, 0, (tope - 8) / 2);
    const auto cuantos = static_cast<std::size_t>(
        std::min<uint64_t>(fuzz::toma_entre(lector, 2, 1, 700), (tope - y0) / 2 + 1));
    const uint64_t ultimo = y0 + 2 * (cuantos - 1);

    std::vector<uint32_t> sumandos(cuantos);
    std::string esperado;
    for (std::size_t i = 0; i < cuantos; ++i) {
        const uint64_t y = y0 + 2 * i;
        const bool pequeno = fuzz::toma(lector, 1) % 2 == 0;
        const uint64_t valor = fuzz::toma(lector, 4);
        // Odd and below y (y - 1 is odd), and below 2^32 as the block search's addends are.
        const uint64_t mayor = std::min<uint64_t>(y - 1, UINT32_MAX);
        uint64_t a = 2 * (valor % ((mayor + 1) / 2)) + 1;
        if (pequeno) a = std::min<uint64_t>(2 * (valor % 5000) + 1, mayor);
        sumandos[i] = static_cast<uint32_t>(a);
        char linea[primos::bytes_max_linea];
        esperado.append(linea, primos::formatea_linea(linea, y, a, y - a));
    }
    fuzz::comprueba(esperado.size() <= cuantos * primos::bytes_linea_hasta(ultimo),
                    "every line fits bytes_linea_hasta(ultimo)");

    const std::size_t sitio = esperado.size() + primos::holgura_bloque;
    const auto texto = std::make_unique<char[]>(sitio);
    const std::size_t bytes = primos::formatea_bloque(texto.get(), y0, sumandos.data(), cuantos);
    fuzz::comprueba(bytes == esperado.size(), "the block is as long as its lines one by one");
    fuzz::comprueba(std::memcmp(texto.get(), esperado.data(), bytes) == 0, "the block is its lines one by one");
    return 0;
}
