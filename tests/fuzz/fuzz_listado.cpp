// Fuzz target over the threaded listing: a random range of up to three blocks and a bit, or
// on request of up to 4 * (ranuras_sumandos + 1) + 1 blocks (every thread takes blocks for
// all its ranuras and reuses them), 1 to 5 threads, a write that fails at a random call
// after writing a random part of its bytes, and a writer that may pause before each write,
// so that the threads get ahead of it. What was written must be an exact prefix of the
// listing, the whole of it when no write failed, and nothing may be tried after the
// failure. Lines are checked against the one-number search (primer_sumando): all of them in
// a short listing (up to 4096 lines), and otherwise those at each block's edges, around a
// random place and where the text stops; the others for their number and a + b = y.
//
// Input: kind (1 byte: bit 0 clear, start below 2^20, set, anywhere up to 2^32; bit 1 set,
// the long listing), start index (4 bytes), line count (4 bytes: 1 to the most the kind
// allows), threads (1 byte: 1 to 5), the failing call (1 byte: 0 to 19; the listing may need
// fewer, and then none fails), the bytes that call still writes (4 bytes), a place to check
// (4 bytes), the writer's pause (1 byte: none when a multiple of 4, else up to 630 us).
#include <cerrno>
#include <charconv>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "busqueda.hpp"
#include "lector.hpp"
#include "largo_linea.hpp"
#include "linea.hpp"
#include "listado.hpp"

namespace {

// A sink that pauses before each write, fails at call number `fallo_en` after writing
// `parcial` of its bytes (at most all of them), and counts the calls made after that.
struct Destino {
    std::string texto;
    uint64_t llamadas = 0;
    uint64_t fallo_en;
    uint64_t parcial;
    std::chrono::microseconds pausa{0};
    bool fallado = false;
    uint64_t tras_el_fallo = 0;
};

int escribe_en_destino(void* contexto, const char* datos, std::size_t bytes) {
    auto* destino = static_cast<Destino*>(contexto);
    if (destino->pausa.count() > 0) std::this_thread::sleep_for(destino->pausa);
    if (destino->fallado) {
        ++destino->tras_el_fallo;
        return EIO;
    }
    if (destino->llamadas++ == destino->fallo_en) {
        destino->texto.append(datos, std::min<uint64_t>(destino->parcial, bytes));
        destino->fallado = true;
        return ENOSPC;
    }
    destino->texto.append(datos, bytes);
    return 0;
}

std::string linea_de(uint64_t y) {
    const uint64_t a = primos::primer_sumando(y);
    char linea[primos::bytes_max_linea];
    return std::string(linea, primos::formatea_linea(linea, y, a, y - a));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t tamano) {
    fuzz::Lector lector{datos, tamano};
    constexpr uint64_t tope = uint64_t{1} << 32;
    const auto clase = fuzz::toma(lector, 1);
    const bool pequenos = clase % 2 == 0;
    const uint64_t bloques_max = (clase & 2) != 0 ? 4 * (primos::ranuras_sumandos + 1) + 1 : 3;
    const uint64_t primero = 8 + 2 * fuzz::toma_entre(lector, 4, 0, pequenos ? (1u << 19) : (tope - 8) / 2);
    const uint64_t lineas =
        std::min<uint64_t>(fuzz::toma_entre(lector, 4, 1, bloques_max * primos::pares_por_bloque + 100),
                           (tope - primero) / 2 + 1);
    const uint64_t ultimo = primero + 2 * (lineas - 1);
    const auto hilos = static_cast<unsigned>(fuzz::toma_entre(lector, 1, 1, 5));
    Destino destino;
    destino.fallo_en = fuzz::toma_entre(lector, 1, 0, 19);
    destino.parcial = fuzz::toma(lector, 4);
    const uint64_t sitio = fuzz::toma_entre(lector, 4, 0, lineas - 1);
    const auto pausa = fuzz::toma(lector, 1);
    if (pausa % 4 != 0) destino.pausa = std::chrono::microseconds(10 * (pausa % 64));

    primos::Salida salida{escribe_en_destino, &destino};
    primos::lista_pares(primero, ultimo, salida, hilos);

    fuzz::comprueba(destino.tras_el_fallo == 0, "nothing is tried after a failed write");
    fuzz::comprueba(salida.error == (destino.fallado ? ENOSPC : 0), "the error is the failed write's");
    // Every whole line: the next even number, a + b = y, and the one-number search's a
    // where it is checked; the cut line, a prefix of the right one.
    const bool todas = lineas <= 4096;
    const std::string_view texto = destino.texto;
    std::size_t desde = 0;
    uint64_t k = 0;
    for (; desde < texto.size(); ++k) {
        const uint64_t y = primero + 2 * k;
        fuzz::comprueba(k < lineas, "no line past the last");
        const std::size_t fin = texto.find('\n', desde);
        if (fin == std::string_view::npos) {
            fuzz::comprueba(destino.fallado, "only a failed write cuts a line");
            fuzz::comprueba(linea_de(y).starts_with(texto.substr(desde)), "the cut line is a prefix of its line");
            desde = texto.size();
            break;
        }
        const std::string_view linea = texto.substr(desde, fin + 1 - desde);
        const uint64_t en_bloque = k % primos::pares_por_bloque;
        if (todas || en_bloque < 4 || en_bloque >= primos::pares_por_bloque - 4 || k + 4 >= lineas ||
            (k >= sitio && k < sitio + 8) || fin + 1 == texto.size()) {
            fuzz::comprueba(linea == linea_de(y), "the line is the one-number search's");
        } else {
            uint64_t leido = 0, a = 0, b = 0;
            const char* p = linea.data();
            const char* const final = linea.data() + linea.size();
            p = std::from_chars(p, final, leido).ptr;
            fuzz::comprueba(leido == y && std::string_view(p, 3) == " = ", "the line is for the next even number");
            p = std::from_chars(p + 3, final, a).ptr;
            fuzz::comprueba(std::string_view(p, 3) == " + ", "the line has its plus sign");
            p = std::from_chars(p + 3, final, b).ptr;
            fuzz::comprueba(p + 1 == final && a + b == y && a % 2 == 1, "a + b = y, a odd");
        }
        desde = fin + 1;
    }
    if (!destino.fallado) fuzz::comprueba(k == lineas, "with no failure, every line");
    return 0;
}
