// The progress line: percentage, lines per second and time left, drawn over itself with a
// carriage return and erased at the end with blanks, so that any terminal or console shows
// it right without escape sequences. Its cost is one clock read per block of lines.
#include "avance.hpp"

#include <cstdio>

namespace primos {

std::string texto_avance(uint64_t hechas, uint64_t total, double segundos) {
    const double parte = total == 0 ? 1.0 : static_cast<double>(hechas) / static_cast<double>(total);
    const double por_segundo = segundos > 0 ? static_cast<double>(hechas) / segundos : 0.0;
    const auto quedan = static_cast<uint64_t>(
        por_segundo > 0 ? static_cast<double>(total - hechas) / por_segundo + 0.5 : 0.0);
    char texto[128];
    std::snprintf(texto, sizeof texto, "%5.1f %% hecho, %.1f millones de lineas/s, quedan %llu:%02llu",
                  100.0 * parte, por_segundo / 1e6, static_cast<unsigned long long>(quedan / 60),
                  static_cast<unsigned long long>(quedan % 60));
    return texto;
}

void informa_avance(Avance& avance, uint64_t hechas, Reloj::time_point ahora) {
    if (!avance.activo || ahora - avance.inicio < espera_avance) return;
    if (avance.visible && ahora - avance.mostrado < intervalo_avance) return;
    const double segundos = std::chrono::duration<double>(ahora - avance.inicio).count();
    // "\r" returns to the start of the line.
    std::string linea = "\r";
    linea += texto_avance(hechas, avance.total, segundos);
    linea.resize(ancho_avance + 1, ' ');  // blanks over what a longer line left
    avance.escribe(linea);
    avance.mostrado = ahora;
    avance.visible = true;
}

void borra_avance(Avance& avance) {
    if (!avance.visible) return;
    std::string blancos = "\r";
    blancos.append(ancho_avance, ' ');
    blancos += '\r';
    avance.escribe(blancos);
    avance.visible = false;
}

}  // namespace primos
