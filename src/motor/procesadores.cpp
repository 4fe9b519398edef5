// The processors a listing counts on: the arithmetic, and the running tasks read from the
// kernel's load line.
#include "procesadores.hpp"

#include <algorithm>
#include <charconv>

namespace primos {

unsigned cuenta_libres(unsigned disponibles, unsigned en_linea, unsigned en_marcha) {
    disponibles = std::max(disponibles, 1u);
    if (en_linea == 0 || en_marcha == 0) return disponibles;
    const unsigned otras = en_marcha - 1;
    const unsigned sin_otras = en_linea > otras ? en_linea - otras : 1;
    return std::min(disponibles, sin_otras);
}

unsigned tareas_en_marcha(std::string_view carga) {
    // Three load averages, then "running/existing".
    for (int campo = 0; campo < 3; ++campo) {
        const std::size_t espacio = carga.find(' ');
        if (espacio == std::string_view::npos) return 0;
        carga.remove_prefix(espacio + 1);
    }
    unsigned en_marcha = 0;
    const auto [fin, error] = std::from_chars(carga.data(), carga.data() + carga.size(), en_marcha);
    if (error != std::errc{} || fin == carga.data() + carga.size() || *fin != '/') return 0;
    return en_marcha;
}

}  // namespace primos
