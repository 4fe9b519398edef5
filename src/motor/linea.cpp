// Result lines: "y = a + b\n" in plain decimal, formatted one at a time or a block at a time.
// A block's lines share their leading digits: y and y - a differ from one line to the next
// only in the last four digits (while a <= y mod 10^4). For each first addend there is a
// template of the whole line, remade when the leading digits change; a line is one copy of
// its template and two stores of four digits, or with AVX2 one store of the template with
// y's four digits ORed into it and one store of y - a's. Lines below 10^4 take the general
// path.
#include "linea.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cstring>
#include <memory>
#include <new>

#include "busqueda.hpp"
#include "repertorio.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace primos {

static char* formatea_texto(char* destino, const char* texto, std::size_t largo) {
    std::memcpy(destino, texto, largo);
    return destino + largo;
}

std::size_t formatea_linea(char* destino, uint64_t y, uint64_t a, uint64_t b) {
    char* p = destino;
    p = std::to_chars(p, p + 20, y).ptr;
    p = formatea_texto(p, " = ", 3);
    p = std::to_chars(p, p + 20, a).ptr;
    p = formatea_texto(p, " + ", 3);
    p = std::to_chars(p, p + 20, b).ptr;
    *p++ = '\n';
    return static_cast<std::size_t>(p - destino);
}

namespace {

constexpr uint32_t diez_mil = 10000;

// "0000" to "9999", four bytes each: one load and one store per four digits.
constexpr std::array<char, 4 * diez_mil> cuatro = [] {
    std::array<char, 4 * diez_mil> t{};
    for (uint32_t v = 0; v < diez_mil; ++v) {
        t[4 * v] = static_cast<char>('0' + v / 1000);
        t[4 * v + 1] = static_cast<char>('0' + v / 100 % 10);
        t[4 * v + 2] = static_cast<char>('0' + v / 10 % 10);
        t[4 * v + 3] = static_cast<char>('0' + v % 10);
    }
    return t;
}();

// " = a + " for each first addend a = primos_busqueda[k]: at most 10 bytes (a has at most
// four digits), each in an array of 16 that one 16-byte copy moves whole.
struct Medios {
    char texto[cuantos_primos_busqueda][16];
    uint8_t largo[cuantos_primos_busqueda];
};

constexpr Medios medios = [] {
    Medios t{};
    for (std::size_t k = 0; k < cuantos_primos_busqueda; ++k) {
        char* texto = t.texto[k];
        char digitos[4];
        int n = 0;
        for (uint32_t v = primos_busqueda[k]; v != 0; v /= 10) digitos[n++] = static_cast<char>('0' + v % 10);
        int i = 0;
        texto[i++] = ' ', texto[i++] = '=', texto[i++] = ' ';
        while (n > 0) texto[i++] = digitos[--n];
        texto[i++] = ' ', texto[i++] = '+', texto[i++] = ' ';
        t.largo[k] = static_cast<uint8_t>(i);
    }
    return t;
}();

// Lines with a template: every y up to y_maximo, whose leading digits y / 10^4 have at most
// six.
constexpr uint64_t alto_maximo = 1000000;
static_assert(y_maximo / diez_mil < alto_maximo);
constexpr std::size_t largo_alto_maximo = cuenta_cifras(alto_maximo - 1);
constexpr std::size_t bytes_plantilla = 32;

// The line for one first addend a and one value of the leading digits (m of them): the
// leading digits, four zero bytes for y's last digits, " = a + ", the leading digits again,
// four zero bytes for those of y - a, and the line feed; at most 6 + 4 + 10 + 6 + 4 + 1 = 31
// bytes. Aligned, so that its 32-byte copy never spans two cache lines.
struct alignas(32) Plantilla {
    char texto[bytes_plantilla];
};
static_assert(2 * largo_alto_maximo + 4 + 10 + 4 + 1 <= bytes_plantilla);
// The shortest line with a template, 10000 < y < 10^5 and a one-digit a, is 18 bytes.
static_assert(holgura_bloque == bytes_plantilla - (2 * 1 + 4 + 7 + 4 + 1));

// The templates for the leading digits last prepared (largo_alto of them; 0: none yet), and
// each one's measures: the line's length and -4a, the distance in `cuatro` from y's last four
// digits to those of y - a, in one 64-bit word that a line reads in one load: the length in
// the low half, which one 32-bit move takes alone, and -4a in the high half, which one
// arithmetic shift brings down with its sign (with the halves the other way round, GCC
// copies the word first in the AVX2 loop: one instruction more a line).
struct Plantillas {
    Plantilla de[cuantos_primos_busqueda];
    uint64_t medidas[cuantos_primos_busqueda];
    std::size_t largo_alto = 0;
};
// 304 templates of 32 bytes, 304 measures of 8 and a word, rounded up to 32 bytes: 12192
// bytes. They go in the caller's taller, wherever it starts.
static_assert(sizeof(Plantillas) == 12192);
static_assert(sizeof(Plantillas) + alignof(Plantillas) - 1 <= bytes_taller);

uint64_t medida_de(uint32_t largo, int32_t menos_cuatro_a) {
    return uint64_t{static_cast<uint32_t>(menos_cuatro_a)} << 32 | largo;
}
uint32_t largo_de(uint64_t medida) { return static_cast<uint32_t>(medida); }
int32_t menos_cuatro_a_de(uint64_t medida) { return static_cast<int32_t>(static_cast<int64_t>(medida) >> 32); }

// The leading digits in 8 bytes (the first `largo` of them meaningful), copied whole.
struct Alto {
    char texto[8];
    std::size_t largo;
};

Alto formatea_alto(uint64_t alto) {
    assert(alto < alto_maximo);
    Alto a{};
    a.largo = static_cast<std::size_t>(std::to_chars(a.texto, a.texto + sizeof a.texto, alto).ptr - a.texto);
    return a;
}

#if defined(__x86_64__)
// Where the AVX2 path puts y's last four digits, as vpshufb controls, for leading digits of
// m digits: bytes 0 to 3 of the source (of each 16-byte half) to bytes m to m + 3 of the
// line, and zero (0x80) elsewhere, where the template's own bytes go.
struct ControlesY {
    alignas(32) uint8_t de[largo_alto_maximo + 1][bytes_plantilla];
};

constexpr ControlesY controles_y = [] {
    ControlesY t{};
    for (std::size_t m = 0; m <= largo_alto_maximo; ++m)
        for (std::size_t j = 0; j < bytes_plantilla; ++j)
            t.de[m][j] = j >= m && j < m + 4 ? static_cast<uint8_t>(j - m) : uint8_t{0x80};
    return t;
}();
#endif

// Makes the templates for the leading digits `alto`. The digits go in with 8-byte stores,
// which also cover the 8 - m bytes after them with the zeros that follow the digits in
// Alto: with four digits or more those bytes lie in the blanks for y's and y - a's last
// digits, and a refresh for other digits of the same length is two stores a template, which
// leave the blanks zero; with fewer they reach into " = a + " and the line feed, which are
// then written again after them.
void prepara_plantillas(Plantillas& plantillas, const Alto& alto) {
    const std::size_t m = alto.largo;
    if (m == plantillas.largo_alto && m >= 4) {
        for (std::size_t k = 0; k < cuantos_primos_busqueda; ++k) {
            Plantilla& plantilla = plantillas.de[k];
            std::memcpy(plantilla.texto, alto.texto, sizeof alto.texto);
            std::memcpy(plantilla.texto + largo_de(plantillas.medidas[k]) - 5 - m, alto.texto, sizeof alto.texto);
        }
        return;
    }
    for (std::size_t k = 0; k < cuantos_primos_busqueda; ++k) {
        Plantilla& plantilla = plantillas.de[k];
        const std::size_t medio = medios.largo[k];
        // From zeros: the blanks are where the templates of other lengths had their text.
        std::memset(plantilla.texto, 0, bytes_plantilla);
        std::memcpy(plantilla.texto, alto.texto, sizeof alto.texto);
        std::memcpy(plantilla.texto + m + 4, medios.texto[k], sizeof medios.texto[k]);
        std::memcpy(plantilla.texto + m + 4 + medio, alto.texto, sizeof alto.texto);
        plantilla.texto[2 * m + 8 + medio] = '\n';
        const auto largo = static_cast<uint32_t>(2 * m + 9 + medio);
        plantillas.medidas[k] = medida_de(largo, -4 * static_cast<int32_t>(primos_busqueda[k]));
    }
    plantillas.largo_alto = m;
}

// What a line whose y - a borrows from the leading digits needs: those of y, and whether
// those of y - a, one less, have as many digits (else the general path takes it).
struct Prestamo {
    uint64_t alto;
    bool con_plantilla;
    Alto alto_menos;  // alto - 1, when con_plantilla
};

// A line whose y - a borrows: y's last four digits are at cuatro[sitio_y], below a.
[[gnu::noinline]] char* formatea_con_prestamo(char* p, const Plantillas& plantillas, std::size_t k,
                                              std::ptrdiff_t sitio_y, std::size_t m, const Prestamo& prestamo) {
    const Plantilla& plantilla = plantillas.de[k];
    const uint64_t medida = plantillas.medidas[k];
    const int32_t menos_cuatro_a = menos_cuatro_a_de(medida);
    // y - a = (alto - 1) * 10^4 + (y mod 10^4 + 10^4 - a)
    const std::ptrdiff_t sitio_b = sitio_y + menos_cuatro_a + 4 * std::ptrdiff_t{diez_mil};
    if (!prestamo.con_plantilla) {
        const uint64_t y = prestamo.alto * diez_mil + static_cast<uint64_t>(sitio_y / 4);
        const auto a = static_cast<uint64_t>(-menos_cuatro_a / 4);
        return p + formatea_linea(p, y, a, y - a);
    }
    const std::size_t largo = largo_de(medida);
    std::memcpy(p, plantilla.texto, bytes_plantilla);
    std::memcpy(p + m, cuatro.data() + sitio_y, 4);
    std::memcpy(p + largo - 5 - m, prestamo.alto_menos.texto, sizeof prestamo.alto_menos.texto);
    std::memcpy(p + largo - 5, cuatro.data() + sitio_b, 4);
    p[largo - 1] = '\n';
    return p + largo;
}

// One line: a copy of the template, then y's last four digits (at cuatro[sitio_y], where
// texto_y points) and those of y - a. Both are passed: the loads go through the pointer, and
// only the borrow check reads the place, so a loop without one keeps no count of it. The
// 32-byte copy may spill past the line; the next line covers it. When `comprueba`, a line
// whose first addend is above y's last four digits (y - a borrows) goes to
// formatea_con_prestamo; otherwise there is none.
template <bool comprueba>
[[gnu::always_inline]] inline char* formatea_una(char* p, const Plantillas& plantillas, std::size_t k,
                                                 std::ptrdiff_t sitio_y, const char* texto_y, std::size_t m,
                                                 const Prestamo& prestamo) {
    // Read before the stores, which the compiler must assume may change the template.
    const Plantilla& plantilla = plantillas.de[k];
    const uint64_t medida = plantillas.medidas[k];
    const std::size_t largo = largo_de(medida);
    const int32_t menos_cuatro_a = menos_cuatro_a_de(medida);
    if (comprueba && sitio_y + menos_cuatro_a < 0) return formatea_con_prestamo(p, plantillas, k, sitio_y, m, prestamo);
    assert(sitio_y + menos_cuatro_a >= 0);
    std::memcpy(p, plantilla.texto, bytes_plantilla);
    std::memcpy(p + m, texto_y, 4);
    std::memcpy(p + largo - 5, texto_y + menos_cuatro_a, 4);
    return p + largo;
}

// The lines from indices to fin, with leading digits of m digits and the first one's last
// four at cuatro[sitio_y], 8 bytes further each line. Four lines a turn.
template <bool comprueba>
char* formatea_lineas_portatil(char* p, const uint16_t* indices, const uint16_t* fin, std::ptrdiff_t sitio_y,
                               const Plantillas& plantillas, std::size_t m, const Prestamo& prestamo) {
    const char* texto_y = cuatro.data() + sitio_y;
    const uint16_t* const fin_de_cuatro = indices + (fin - indices) / 4 * 4;
    for (; indices != fin_de_cuatro; indices += 4, texto_y += 32, sitio_y += 32) {
        p = formatea_una<comprueba>(p, plantillas, indices[0], sitio_y, texto_y, m, prestamo);
        p = formatea_una<comprueba>(p, plantillas, indices[1], sitio_y + 8, texto_y + 8, m, prestamo);
        p = formatea_una<comprueba>(p, plantillas, indices[2], sitio_y + 16, texto_y + 16, m, prestamo);
        p = formatea_una<comprueba>(p, plantillas, indices[3], sitio_y + 24, texto_y + 24, m, prestamo);
    }
    for (; indices != fin; ++indices, texto_y += 8, sitio_y += 8)
        p = formatea_una<comprueba>(p, plantillas, *indices, sitio_y, texto_y, m, prestamo);
    return p;
}

#if defined(__x86_64__)
// One line as formatea_una makes it, in two stores: the template, whose blanks for y's digits
// are zero, ORed with `digitos_y`, which holds them in their places and zero elsewhere; then
// y - a's four digits, read at the template's distance from y's in `cuatro` (texto_y points
// at those, at sitio_y), in one addressing mode. Its first lines are formatea_una's, written
// again: a helper that both called cost an instruction more a line (callgrind, count 10^7:
// 223.8 million instructions instead of 213.8).
template <bool comprueba>
[[gnu::target("avx2"), gnu::always_inline]] inline char* formatea_una_avx2(
    char* p, const Plantillas& plantillas, std::size_t k, std::ptrdiff_t sitio_y, const char* texto_y,
    std::size_t m, const Prestamo& prestamo, const __m256i& digitos_y) {
    const Plantilla& plantilla = plantillas.de[k];
    const uint64_t medida = plantillas.medidas[k];
    const std::size_t largo = largo_de(medida);
    const int32_t menos_cuatro_a = menos_cuatro_a_de(medida);
    if (comprueba && sitio_y + menos_cuatro_a < 0) return formatea_con_prestamo(p, plantillas, k, sitio_y, m, prestamo);
    assert(sitio_y + menos_cuatro_a >= 0);
    const __m256i texto = _mm256_load_si256(reinterpret_cast<const __m256i*>(plantilla.texto));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_or_si256(texto, digitos_y));
    std::memcpy(p + largo - 5, texto_y + menos_cuatro_a, 4);
    return p + largo;
}

// formatea_lineas_portatil's loop, four lines a turn, y's digits ORed in. The four take
// them from one 32-byte load: `cuatro` holds those of y to y + 7 in a row, so the first
// line's are bytes 0 to 3 and the second's 8 to 11, which two controls fixed for the stretch
// take to their places (the second is the first ORed with 8: its zeros, 0x80, stay zeros);
// the third's and fourth's are the same bytes of the upper half, which one permutation
// brings down, as vpshufb does not cross halves (two 16-byte loads, one for each two
// lines, took 1 % longer in the same instructions). A control of each template's own,
// which put y - a's digits in the same store, cost a load a line more and about 4 % more
// time (doc/performance.md, "Formatting at a few instructions a line"). (GCC inlines a
// function built for AVX2 only into another built for AVX2, so the loop is not shared.)
template <bool comprueba>
[[gnu::target("avx2")]] char* formatea_lineas_avx2(char* p, const uint16_t* indices, const uint16_t* fin,
                                                   std::ptrdiff_t sitio_y, const Plantillas& plantillas,
                                                   std::size_t m, const Prestamo& prestamo) {
    assert(m <= largo_alto_maximo);
    const char* texto_y = cuatro.data() + sitio_y;
    const uint16_t* const fin_de_cuatro = indices + (fin - indices) / 4 * 4;
    const __m256i orden_par = _mm256_load_si256(reinterpret_cast<const __m256i*>(controles_y.de[m]));
    const __m256i orden_impar = _mm256_or_si256(orden_par, _mm256_set1_epi8(8));
    for (; indices != fin_de_cuatro; indices += 4, texto_y += 32, sitio_y += 32) {
        const __m256i pares = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texto_y));
        const __m256i otros = _mm256_permute4x64_epi64(pares, 0x0E);
        p = formatea_una_avx2<comprueba>(p, plantillas, indices[0], sitio_y, texto_y, m, prestamo,
                                         _mm256_shuffle_epi8(pares, orden_par));
        p = formatea_una_avx2<comprueba>(p, plantillas, indices[1], sitio_y + 8, texto_y + 8, m, prestamo,
                                         _mm256_shuffle_epi8(pares, orden_impar));
        p = formatea_una_avx2<comprueba>(p, plantillas, indices[2], sitio_y + 16, texto_y + 16, m, prestamo,
                                         _mm256_shuffle_epi8(otros, orden_par));
        p = formatea_una_avx2<comprueba>(p, plantillas, indices[3], sitio_y + 24, texto_y + 24, m, prestamo,
                                         _mm256_shuffle_epi8(otros, orden_impar));
    }
    for (; indices != fin; ++indices, texto_y += 8, sitio_y += 8) {
        int32_t digitos_y;
        std::memcpy(&digitos_y, texto_y, 4);
        p = formatea_una_avx2<comprueba>(p, plantillas, *indices, sitio_y, texto_y, m, prestamo,
                                         _mm256_shuffle_epi8(_mm256_set1_epi32(digitos_y), orden_par));
    }
    return p;
}
#endif

// The lines of a stretch, each built for its instruction set: while y's last four digits are
// below the largest first addend (lines that may borrow) and past that (none does).
using FormateaLineas = char* (*)(char*, const uint16_t*, const uint16_t*, std::ptrdiff_t, const Plantillas&,
                                 std::size_t, const Prestamo&);

struct Formateadores {
    FormateaLineas con_prestamo;
    FormateaLineas sin_prestamo;
};

Formateadores formateadores(Repertorio repertorio) {
    assert(repertorio_disponible(repertorio));
#if defined(__x86_64__)
    // avx512 implies AVX2, which the formatter's lines need; they gain nothing from wider vectors.
    if (repertorio != Repertorio::portatil) return {formatea_lineas_avx2<true>, formatea_lineas_avx2<false>};
#endif
    (void)repertorio;
    return {formatea_lineas_portatil<true>, formatea_lineas_portatil<false>};
}

}  // namespace

std::size_t formatea_bloque(char* destino, uint64_t y0, const uint16_t* indices, std::size_t cuantos, char* taller,
                            Repertorio repertorio) {
    assert(y0 >= 8 && y0 % 2 == 0 && (cuantos == 0 || y0 + 2 * (cuantos - 1) <= y_maximo));
    char* p = destino;
    // The general path, for line i.
    const auto formatea_general = [&](std::size_t i) {
        const uint64_t y = y0 + 2 * i;
        const uint32_t a = primos_busqueda[indices[i]];
        assert(a < y);
        p += formatea_linea(p, y, a, y - a);
    };
    std::size_t i = 0;
    // Below 10^4 there are no shared leading digits.
    for (; i < cuantos && y0 + 2 * i < diez_mil; ++i) formatea_general(i);

    const Formateadores formatea = formateadores(repertorio);
    // In the taller, not zero-filled: the first prepara_plantillas makes every template whole.
    void* sitio = taller;
    std::size_t espacio = bytes_taller;
    Plantillas& plantillas = *::new (std::align(alignof(Plantillas), sizeof(Plantillas), sitio, espacio)) Plantillas;
    // A stretch of lines with the same leading digits at a time.
    while (i < cuantos) {
        const uint64_t y = y0 + 2 * i;
        const uint64_t alto = y / diez_mil;
        const auto bajo = static_cast<uint32_t>(y % diez_mil);
        const std::size_t fin = std::min<std::size_t>(cuantos, i + (diez_mil - bajo) / 2);
        const Alto texto_alto = formatea_alto(alto);
        const std::size_t m = texto_alto.largo;
        prepara_plantillas(plantillas, texto_alto);

        // While y's last four digits are below the largest first addend, y - a may borrow
        // from the leading digits: then its own leading digits are alto - 1, of as many
        // digits as alto unless alto is a power of ten (or 1, when y - a has no leading
        // digits at all), which the general path takes.
        constexpr uint32_t bajo_sin_prestamo = primos_busqueda.back() + 1;
        const std::size_t fin_prestamo =
            bajo < bajo_sin_prestamo ? std::min<std::size_t>(fin, i + (bajo_sin_prestamo - bajo + 1) / 2) : i;
        Prestamo prestamo{alto, alto >= 2 && cuenta_cifras(alto - 1) == m, {}};
        if (i < fin_prestamo && prestamo.con_plantilla) prestamo.alto_menos = formatea_alto(alto - 1);
        const auto sitio_y = static_cast<std::ptrdiff_t>(4 * bajo);
        p = formatea.con_prestamo(p, indices + i, indices + fin_prestamo, sitio_y, plantillas, m, prestamo);
        p = formatea.sin_prestamo(p, indices + fin_prestamo, indices + fin,
                                  sitio_y + 8 * static_cast<std::ptrdiff_t>(fin_prestamo - i), plantillas, m, prestamo);
        i = fin;
    }
    return static_cast<std::size_t>(p - destino);
}

}  // namespace primos
