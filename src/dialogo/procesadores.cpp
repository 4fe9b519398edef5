// The processors a listing is given: the reading of the lines of /proc/self/cgroup and of a
// cgroup's CPU quota, v2's cpu.max and v1's cfs files, and the mask bounded by the quota.
#include "procesadores.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace primos {

namespace {

// The text without the blanks and line ends around it.
std::string_view recorta(std::string_view texto) {
    constexpr std::string_view blancos = " \t\n";
    const std::size_t desde = texto.find_first_not_of(blancos);
    if (desde == std::string_view::npos) return {};
    return texto.substr(desde, texto.find_last_not_of(blancos) - desde + 1);
}

// A whole positive decimal number and nothing else; 0 for anything else.
uint64_t numero(std::string_view texto) {
    uint64_t valor = 0;
    const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    return error == std::errc{} && fin == texto.data() + texto.size() ? valor : 0;
}

// quota microseconds of every period microseconds, rounded up to whole processors.
unsigned procesadores_de(uint64_t cuota, uint64_t periodo) {
    if (cuota == 0 || periodo == 0) return sin_cuota;
    const uint64_t enteros = cuota / periodo + (cuota % periodo != 0);
    return static_cast<unsigned>(std::min<uint64_t>(enteros, UINT32_MAX));
}

}  // namespace

std::string_view ruta_de_linea(std::string_view linea, std::string_view controlador) {
    linea = recorta(linea);
    // "hierarchy-ID:controller-list:cgroup-path"; the path may itself hold ':'.
    const std::size_t primero = linea.find(':');
    if (primero == std::string_view::npos) return {};
    const std::size_t segundo = linea.find(':', primero + 1);
    if (segundo == std::string_view::npos) return {};
    const std::string_view jerarquia = linea.substr(0, primero);
    std::string_view lista = linea.substr(primero + 1, segundo - primero - 1);
    const std::string_view ruta = linea.substr(segundo + 1);
    if (ruta.empty() || ruta.front() != '/') return {};
    if (controlador.empty()) return jerarquia == "0" && lista.empty() ? ruta : std::string_view{};
    while (!lista.empty()) {
        const std::size_t coma = lista.find(',');
        if (lista.substr(0, coma) == controlador) return ruta;
        lista = coma == std::string_view::npos ? std::string_view{} : lista.substr(coma + 1);
    }
    return {};
}

std::string_view ruta_padre(std::string_view ruta) {
    if (ruta.size() <= 1 || ruta.front() != '/') return {};
    while (ruta.size() > 1 && ruta.back() == '/') ruta.remove_suffix(1);
    const std::size_t barra = ruta.rfind('/');
    return ruta.substr(0, std::max<std::size_t>(barra, 1));
}

unsigned procesadores_cpu_max(std::string_view texto) {
    texto = recorta(texto);
    const std::size_t espacio = texto.find(' ');
    if (espacio == std::string_view::npos) return sin_cuota;
    return procesadores_de(numero(texto.substr(0, espacio)), numero(texto.substr(espacio + 1)));
}

unsigned procesadores_cfs(std::string_view cuota, std::string_view periodo) {
    return procesadores_de(numero(recorta(cuota)), numero(recorta(periodo)));
}

unsigned cuota_menor(unsigned una, unsigned otra) {
    if (una == sin_cuota) return otra;
    if (otra == sin_cuota) return una;
    return std::min(una, otra);
}

unsigned procesadores_con_cuota(unsigned mascara, unsigned cuota) {
    return cuota_menor(std::max(mascara, 1u), cuota);
}

}  // namespace primos
