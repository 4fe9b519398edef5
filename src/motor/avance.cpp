// The progress line: percentage, lines per second and time left, drawn over itself with a
// carriage return and erased at the end, with the terminal's erase-line control where it has
// one, else with blanks, so that any terminal or console shows it right. Its cost is one clock read per block of lines; the
// terminal is asked for its columns only when a draw is due. No memory of the heap is used.
#include "avance.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace primos {

TextoAvance texto_avance(uint64_t hechas, uint64_t total, double segundos, std::size_t columnas) {
    const double parte = total == 0 ? 1.0 : static_cast<double>(hechas) / static_cast<double>(total);
    const double por_segundo = segundos > 0 ? static_cast<double>(hechas) / segundos : 0.0;
    const auto quedan = static_cast<unsigned long long>(
        por_segundo > 0 ? static_cast<double>(total - hechas) / por_segundo + 0.5 : 0.0);
    const double por_ciento = 100.0 * parte;
    TextoAvance texto;
    // Each form in turn, as long as it does not fit; snprintf cuts a longer text at 127.
    const auto cabe = [&] {
        texto.largo = std::strlen(texto.letras);
        return texto.largo <= columnas;
    };
    std::snprintf(texto.letras, sizeof texto.letras, "%5.1f %% hecho, %.1f millones de lineas/s, quedan %llu:%02llu",
                  por_ciento, por_segundo / 1e6, quedan / 60, quedan % 60);
    if (cabe()) return texto;
    std::snprintf(texto.letras, sizeof texto.letras, "%5.1f %% hecho, quedan %llu:%02llu", por_ciento, quedan / 60,
                  quedan % 60);
    if (cabe()) return texto;
    std::snprintf(texto.letras, sizeof texto.letras, "%5.1f %% hecho", por_ciento);
    if (cabe()) return texto;
    std::snprintf(texto.letras, sizeof texto.letras, "%5.1f %%", por_ciento);
    if (cabe()) return texto;
    texto.largo = 0;
    return texto;
}

// Puts `texto` where the line is, over what an earlier line left: with the terminal's
// erase-line control after it, where it has one, or with blanks; an empty text erases the
// line and leaves the cursor at the start of the row. The control also clears what a
// terminal that reflows its rows on a resize put back on this row. The line is at most as
// wide as the longest text, so it fits a fixed buffer.
static void dibuja(Avance& avance, std::string_view texto, std::size_t columnas) {
    if (texto.empty() && avance.ancho == 0) return;
    constexpr std::size_t ancho_max = sizeof TextoAvance::letras - 1;
    constexpr std::string_view borra_linea = "\x1b[K";  // to the end of the row
    const std::size_t ancho =
        avance.con_borrado ? texto.size() : std::min(std::max(texto.size(), std::min(avance.ancho, columnas)), ancho_max);
    // "\r", the text and its blanks, and "\r" after an erase; or "\r", the text and the control.
    char linea[ancho_max + 1 + borra_linea.size()];
    static_assert(sizeof linea >= ancho_max + 2, "room for the form with blanks");
    std::size_t bytes = 0;
    linea[bytes++] = '\r';  // back to the start of the row
    std::memcpy(linea + bytes, texto.data(), texto.size());
    bytes += texto.size();
    if (avance.con_borrado) {
        std::memcpy(linea + bytes, borra_linea.data(), borra_linea.size());
        bytes += borra_linea.size();
    } else {
        std::memset(linea + bytes, ' ', ancho - texto.size());
        bytes += ancho - texto.size();
        if (texto.empty()) linea[bytes++] = '\r';
    }
    avance.ancho = texto.empty() ? 0 : ancho;
    avance.escribe({linea, bytes}, avance.ancho);
}

void informa_avance(Avance& avance, uint64_t hechas, Reloj::time_point ahora) {
    if (!avance.activo || ahora - avance.inicio < espera_avance) return;
    if (ahora - avance.mirado < intervalo_avance) return;
    avance.mirado = ahora;
    // While a pager owns the terminal, or another job does, a line already shown stays as
    // it is: nothing may be written there now.
    const std::size_t columnas = avance.columnas();
    if (columnas == 0) return;
    const double segundos = std::chrono::duration<double>(ahora - avance.inicio).count();
    dibuja(avance, texto_avance(hechas, avance.total, segundos, columnas).vista(), columnas);
}

void borra_avance(Avance& avance) {
    if (avance.ancho == 0) return;
    const std::size_t columnas = avance.columnas();
    if (columnas > 0) dibuja(avance, "", columnas);
    avance.ancho = 0;
}

}  // namespace primos
