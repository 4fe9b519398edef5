// The listing driver: keeps a sieve window that slides along the even numbers, and for
// each block searches the first addends, formats the lines and writes them in one call.
#include "listado.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#include "busqueda.hpp"
#include "criba.hpp"
#include "linea.hpp"

namespace primos {

void primos(uint64_t y, Salida& salida) {
    const uint64_t a = primer_sumando(y);
    char linea[bytes_max_linea];
    vuelca(salida, linea, escribe_linea(linea, y, a, y - a));
}

void lista_pares(uint64_t primero, uint64_t ultimo, Salida& salida) {
    assert(primero >= 8 && primero % 2 == 0);
    if (ultimo < primero) return;
    constexpr std::size_t palabras_bloque = pares_por_bloque / 64;

    // Window for the block that starts at y0: the odd numbers from y0 - margen + 1, that
    // is margen / 2 bits below the block and one bit per even number of the block, plus
    // one spare word so that 64-bit slices may read past the end.
    std::vector<uint64_t> ventana(palabras_margen + palabras_bloque + 1, 0);
    Criba criba = prepara_criba(static_cast<int64_t>(primero) - margen + 1, ultimo);
    criba_tramo(criba, ventana.data(), palabras_margen);

    const std::vector<uint32_t> primos_margen = primos_impares_hasta(margen - 1);
    std::vector<uint32_t> sumandos(pares_por_bloque);
    std::vector<char> texto(pares_por_bloque * bytes_max_linea);

    for (uint64_t y0 = primero;; y0 += 2 * pares_por_bloque) {
        const std::size_t cuantos =
            static_cast<std::size_t>(std::min<uint64_t>(pares_por_bloque, (ultimo - y0) / 2 + 1));
        criba_tramo(criba, ventana.data() + palabras_margen, palabras_bloque);
        busca_sumandos(ventana.data(), cuantos, primos_margen, sumandos.data());
        for (std::size_t i = 0; i < cuantos; ++i)
            if (sumandos[i] == 0) sumandos[i] = static_cast<uint32_t>(primer_sumando(y0 + 2 * i));
        const std::size_t bytes = escribe_bloque(texto.data(), y0, sumandos.data(), cuantos);
        if (!vuelca(salida, texto.data(), bytes)) return;
        if (ultimo - y0 < 2 * pares_por_bloque) return;
        // The block's last margen / 2 bits are the next block's bits below it.
        std::memcpy(ventana.data(), ventana.data() + palabras_bloque,
                    palabras_margen * sizeof(uint64_t));
    }
}

}  // namespace primos
