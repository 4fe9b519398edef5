// Fuzz target over the block search, on any of its instruction sets. With a sieved window (any
// y0 up to 2^32) each number's first addend must be the one-number search's; with a made-up
// window (y0 below 2^22, so that trial division stays quick), the first prime of the list
// whose bit is set, or the trial division's addend where none is. The window is exactly as
// long as palabras_ventana says, so AddressSanitizer reports a read past it.
//
// Input: instruction set (1 byte, modulo 3: 0 portable, 1 AVX2, 2 AVX-512, each where the
// processor has it, otherwise portable), kind (1 byte: even, sieved; odd, made up), y0 index
// (4 bytes), count (2 bytes: 1 to 1100), then for a made-up window a density d (1 byte: 1 to
// 12, one bit in 2^d set, drawn from a seed of 8 bytes) and words XOR-ed into the window
// from the front (8 bytes each).
#include <algorithm>
#include <random>
#include <vector>

#include "busqueda.hpp"
#include "criba.hpp"
#include "lector.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t tamano) {
    fuzz::Lector lector{datos, tamano};
    const primos::Repertorio repertorio = fuzz::toma_repertorio(lector);
    const bool inventada = fuzz::toma(lector, 1) % 2 == 1;
    const uint64_t tope = inventada ? uint64_t{1} << 22 : primos::y_maximo;
    const uint64_t y0 = 8 + 2 * fuzz::toma_entre(lector, 4, 0, (tope - 8) / 2);
    const auto cuantos =
        static_cast<std::size_t>(std::min<uint64_t>(fuzz::toma_entre(lector, 2, 1, 1100), (tope - y0) / 2 + 1));

    std::vector<uint64_t> bits(primos::palabras_ventana(cuantos));
    if (inventada) {
        const auto densidad = static_cast<unsigned>(fuzz::toma_entre(lector, 1, 1, 12));
        std::mt19937_64 azar(fuzz::toma(lector, 8));
        for (uint64_t& palabra : bits) {
            palabra = ~uint64_t{0};
            for (unsigned d = 0; d < densidad; ++d) palabra &= azar();
        }
        for (std::size_t w = 0; w < bits.size() && lector.quedan > 0; ++w) bits[w] ^= fuzz::toma(lector, 8);
    } else {
        primos::Criba criba;
        fuzz::comprueba(primos::prepara_criba(criba, static_cast<int64_t>(y0) - primos::margen + 1, y0 + 2 * cuantos),
                        "the sieve stream has its memory");
        primos::criba_tramo(criba, bits.data(), bits.size());
    }

    std::vector<uint16_t> indices(cuantos, 0xFFFF);
    primos::busca_sumandos(bits.data(), y0, cuantos, indices.data(), repertorio);
    for (std::size_t i = 0; i < cuantos; ++i) {
        fuzz::comprueba(indices[i] < primos::cuantos_primos_busqueda, "each index names a prime of the list");
        const uint64_t y = y0 + 2 * i;
        uint64_t esperado = 0;
        if (inventada) {
            for (std::size_t k = 0; k < primos::cuantos_primos_busqueda && esperado == 0; ++k) {
                // y - p is bit (y - p - (y0 - margen + 1)) / 2 of the window.
                const uint64_t bit = (y - primos::primos_busqueda[k] - (y0 - primos::margen + 1)) / 2;
                if ((bits[bit / 64] >> (bit % 64)) & 1) esperado = primos::primos_busqueda[k];
            }
        }
        // Trial division is slow near 2^32: there, a sample of the lines.
        if (esperado == 0 && (inventada || y0 < (uint64_t{1} << 26) || i % 97 == 0 || i + 1 == cuantos))
            esperado = primos::primer_sumando(y);
        if (esperado != 0)
            fuzz::comprueba(primos::primos_busqueda[indices[i]] == esperado, "the first addend of each number");
    }
    return 0;
}
