// Result lines: "y = a + b\n" in plain decimal, formatted one at a time or a block at a time.
// A block's lines share their leading digits: y and y - a differ from one line to the next
// only in the last four digits (while a <= y mod 10^4), so the fast path formats just those
// and copies the rest; any other line takes the general path.
#include "linea.hpp"

#include <array>
#include <cassert>
#include <charconv>
#include <cstring>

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
constexpr uint32_t limite_medio = 10000;  // first addends with a ready-made middle text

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

// The four digits of valor < 10^4, zero-padded, at destino.
inline void formatea_cuatro_cifras(char* destino, uint32_t valor) {
    assert(valor < diez_mil);
    std::memcpy(destino, &cuatro[4 * valor], 4);
}

// The digits of a number below 10^16 (y / 10^4 for any y < 2^64), padded so that one
// fixed-size copy of the whole array moves them.
struct Cifras {
    char texto[16];
    std::size_t largo;
};

Cifras formatea_cifras(uint64_t valor) {
    Cifras c{};
    c.largo = static_cast<std::size_t>(std::to_chars(c.texto, c.texto + sizeof c.texto, valor).ptr - c.texto);
    return c;
}

// " = a + " for each odd first addend a below limite_medio, indexed by a / 2: at most 10
// bytes (for a 4-digit a), each in an array of 16 that one 16-byte copy moves whole.
struct Medios {
    char texto[limite_medio / 2][16];
    uint8_t largo[limite_medio / 2];
};

// The fast path copies whole arrays: Cifras::texto (16 bytes) where the line goes on for at
// least the leading digits (1 or more), four digits and the line feed after the copy's
// start, so at most 16 - 6 bytes past the line's end; a Medios::texto (16 bytes) where at
// least 7 + 1 + 5 follow, so at most 3 past it. Each line covers what the one before
// spilt; the last one's spill is the holgura.
static_assert(holgura_bloque == sizeof(Cifras{}.texto) - 6);
static_assert(sizeof(Medios{}.texto[0]) <= 7 + 1 + 5 + holgura_bloque);

constexpr Medios medios = [] {
    Medios t{};
    for (uint32_t a = 1; a < limite_medio; a += 2) {
        char* texto = t.texto[a / 2];
        char cifras[4];
        int n = 0;
        for (uint32_t v = a; v != 0; v /= 10) cifras[n++] = static_cast<char>('0' + v % 10);
        int k = 0;
        texto[k++] = ' ', texto[k++] = '=', texto[k++] = ' ';
        while (n > 0) texto[k++] = cifras[--n];
        texto[k++] = ' ', texto[k++] = '+', texto[k++] = ' ';
        t.largo[a / 2] = static_cast<uint8_t>(k);
    }
    return t;
}();

}  // namespace

std::size_t formatea_bloque(char* destino, uint64_t y0, const uint32_t* sumandos, std::size_t cuantos) {
    char* p = destino;
    std::size_t i = 0;
    // Below 10^4 there are no shared leading digits: general path.
    for (; i < cuantos && y0 + 2 * i < diez_mil; ++i) {
        const uint64_t y = y0 + 2 * i;
        assert(sumandos[i] < y);
        p += formatea_linea(p, y, sumandos[i], y - sumandos[i]);
    }
    if (i == cuantos) return static_cast<std::size_t>(p - destino);

    uint64_t y = y0 + 2 * i;
    Cifras alto = formatea_cifras(y / diez_mil);
    auto bajo = static_cast<uint32_t>(y % diez_mil);
    for (; i < cuantos; ++i, y += 2) {
        const uint32_t a = sumandos[i];
        if (a <= bajo && a < limite_medio) {
            // The copies are of whole arrays; what they spill past the line is covered by
            // the next line or the holgura.
            assert(a % 2 == 1);  // first addends are odd primes
            std::memcpy(p, alto.texto, sizeof alto.texto);
            p += alto.largo;
            formatea_cuatro_cifras(p, bajo);
            std::memcpy(p + 4, medios.texto[a / 2], sizeof medios.texto[0]);
            p += 4 + medios.largo[a / 2];
            std::memcpy(p, alto.texto, sizeof alto.texto);
            p += alto.largo;
            formatea_cuatro_cifras(p, bajo - a);
            p[4] = '\n';
            p += 5;
        } else {
            // y - a borrows from the leading digits (or a is unusually large). a < y keeps
            // the line within bytes_linea_hasta of the block's last number.
            assert(a < y);
            p += formatea_linea(p, y, a, y - a);
        }
        bajo += 2;
        if (bajo == diez_mil) {
            bajo = 0;
            alto = formatea_cifras((y + 2) / diez_mil);
        }
    }
    return static_cast<std::size_t>(p - destino);
}

}  // namespace primos
