// Fuzz target over the dialogue: any bytes as standard input, standard output in memory.
// The count must be what the formatted int read gives, the read must stop where that read
// stops, and the text must be the prompt and that many lines of the listing.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "dialogo.hpp"
#include "dobles.hpp"

namespace {

// Counts up to here go through the whole dialogue; larger ones are only read, so that
// every run stays short (the listing up to 6002 takes well under a millisecond).
constexpr int32_t tope = 3000;
constexpr std::string_view prompt = "Numero de resultados: ";

struct Lectura {
    int32_t cuenta = 0;
    std::size_t consumidos = 0;  // bytes taken from the input by the read
};

void comprueba(bool condicion, const char* que) {
    if (condicion) return;
    std::fprintf(stderr, "fallo: %s\n", que);
    std::abort();
}

// The read rules written out by hand: white space of the C locale, an optional sign,
// decimal digits up to the first other byte; 0 without digits; clamped to 32 bits.
Lectura lee_a_mano(std::string_view bytes) {
    const auto blanco = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    const auto digito = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    while (i < bytes.size() && blanco(bytes[i])) ++i;
    const bool negativo = i < bytes.size() && bytes[i] == '-';
    if (i < bytes.size() && (bytes[i] == '-' || bytes[i] == '+')) ++i;
    const int64_t limite = negativo ? 2147483648 : 2147483647;
    int64_t valor = 0;
    for (; i < bytes.size() && digito(bytes[i]); ++i) valor = std::min(limite, valor * 10 + (bytes[i] - '0'));
    return {static_cast<int32_t>(negativo ? -valor : valor), i};
}

// Where a stream stands after a read, whatever state the read left it in.
std::size_t posicion(std::istream& entrada) {
    entrada.clear();
    return static_cast<std::size_t>(static_cast<std::streamoff>(entrada.tellg()));
}

// The prompt and the listing for the largest count tried, and where each line ends in it.
struct Referencia {
    std::string texto;
    std::vector<std::size_t> fin_de_linea;
};

Referencia prepara_referencia() {
    Referencia r;
    primos::Salida salida = primos::salida_en_memoria(r.texto);
    primos::vuelca(salida, prompt);
    primos::lista_resultados(tope, salida);
    r.fin_de_linea.push_back(prompt.size());
    for (std::size_t i = prompt.size(); i < r.texto.size(); ++i)
        if (r.texto[i] == '\n') r.fin_de_linea.push_back(i + 1);
    comprueba(r.fin_de_linea.size() == static_cast<std::size_t>(tope) + 1, "the reference has one line per count");
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t tamano) {
    static const Referencia referencia = prepara_referencia();
    const std::string bytes(reinterpret_cast<const char*>(datos), tamano);
    const Lectura esperada = lee_a_mano(bytes);

    std::istringstream para_definicion(bytes);
    int definicion = 0;
    para_definicion >> definicion;
    comprueba(definicion == esperada.cuenta, "the hand-written rules give the formatted int read");
    comprueba(posicion(para_definicion) == esperada.consumidos, "the formatted read stops where the rules say");

    std::istringstream para_programa(bytes);
    comprueba(primos::lee_cuenta(para_programa) == esperada.cuenta, "lee_cuenta reads the same count");
    comprueba(posicion(para_programa) == esperada.consumidos, "lee_cuenta leaves the rest unread");

    if (esperada.cuenta > tope) return 0;
    primos::LectorEnMemoria entrada(bytes);
    std::string texto;
    primos::Salida salida = primos::salida_en_memoria(texto);
    const primos::Fin fin = primos::ejecuta(entrada, salida);
    const std::size_t lineas = static_cast<std::size_t>(std::max(esperada.cuenta, 0));
    comprueba(fin == primos::Fin{} && salida.error == 0, "writing to memory never fails, nor reading from it");
    comprueba(std::string_view(texto) == std::string_view(referencia.texto).substr(0, referencia.fin_de_linea[lineas]),
              "the prompt and exactly the count's lines");
    comprueba(entrada.leidos() == esperada.consumidos, "the dialogue reads nothing past the count");

    // The same bytes from a reader that breaks after them: the run fails exactly when the
    // read needs a byte past them, before the count has ended; otherwise nothing changes.
    primos::LectorEnMemoria rota(bytes, EIO);
    std::string texto_roto;
    primos::Salida salida_rota = primos::salida_en_memoria(texto_roto);
    const primos::Fin fin_roto = primos::ejecuta(rota, salida_rota);
    const bool necesita_mas = esperada.consumidos == bytes.size();
    if (necesita_mas) {
        comprueba(fin_roto == primos::Fin{primos::Causa::lectura, EIO}, "a read past the bytes fails the run");
        comprueba(texto_roto == prompt, "the prompt alone after a failed read");
    } else {
        comprueba(fin_roto == primos::Fin{} && texto_roto == texto, "a read the count does not need never happens");
    }
    return 0;
}
