// The dialogue: prompt, count, fixed lines for 4 and 6, then the searched lines.
#include "dialogo.hpp"

#include "listado.hpp"

namespace primos {

static_assert(sizeof(int) == sizeof(int32_t), "the count is read as a 32-bit int");

int32_t lee_cuenta(std::istream& entrada) {
    int32_t cuenta = 0;
    entrada >> cuenta;
    return cuenta;
}

static Fin escritura_fallida(const Salida& salida) { return {Causa::escritura, salida.error}; }

Fin lista_resultados(int32_t cuenta, Salida& salida, Avance* avance, unsigned hilos) {
    if (cuenta > 0 && !vuelca(salida, "4 = 2 + 2\n")) return escritura_fallida(salida);
    if (cuenta > 1 && !vuelca(salida, "6 = 3 + 3\n")) return escritura_fallida(salida);
    // The k-th line (from 1) is for the even number 2k + 2; 64 bits hold 2 * INT32_MAX + 2.
    if (cuenta > 2) return lista_pares(8, 2 * static_cast<uint64_t>(cuenta) + 2, salida, hilos, avance);
    return {};
}

Fin ejecuta(Lector& lector, Salida& salida, Avance* avance, unsigned (*elige_hilos)(const Salida&)) {
    // The prompt goes out in its own write, before the read waits for the count.
    if (!vuelca(salida, "Numero de resultados: ")) return escritura_fallida(salida);
    // The stream keeps no buffer or memory of its own: the lector holds the bytes. It ends
    // with the read, before the listing: nothing of it is left to run later, when the
    // process may have no descriptor to spare (the sanitizers' checks of its destructor
    // need one). noexcept, as main is (see main.cpp).
    const int32_t cuenta = [&]() noexcept {
        std::istream entrada(&lector);
        return lee_cuenta(entrada);
    }();
    if (lector.error != 0) return {Causa::lectura, lector.error};
    return lista_resultados(cuenta, salida, avance, elige_hilos != nullptr ? elige_hilos(salida) : 1);
}

}  // namespace primos
