// Segmented sieve of Eratosthenes over the odd numbers, one bit per odd number.
// The stream's next numbers live in a buffer of bytes, eight odd numbers a byte. Every
// bytes_adelanto bytes the unread bytes move to the buffer's front and every base prime
// crosses off that far ahead; a round ANDs in the patterns of the primes up to 101 as it
// hands its bytes over as words. A prime crosses off eight multiples at a time: with p % 8
// and the first one's bit fixed, their byte offsets are multiples of p / 8 plus constants
// and their masks are constants, 32 unrolled loops, each over the primes of its way.
#include "criba.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <new>
#include <utility>

#include "busqueda.hpp"

namespace primos {

namespace {

// The patterns are ANDed in slices of at most this many bytes; a pattern's table runs on this
// far past its period, so that a slice that starts anywhere inside the period reads straight.
constexpr std::size_t bytes_tajada = 256;

// The odd numbers prime to a group of primes repeat every `periodo` odd numbers, and so every
// `periodo` bytes: bit b of byte k is set when 2 * (8k + b) + 1 is prime to all of them.
template <uint32_t... p>
struct Patron {
    static constexpr uint32_t periodo = (p * ...);
    static constexpr std::array<uint8_t, periodo + bytes_tajada> bytes = [] {
        std::array<uint8_t, periodo + bytes_tajada> t{};
        for (uint8_t& b : t) b = 0xff;
        for (uint32_t primo : {p...})
            for (std::size_t k = (primo - 1) / 2; k < 8 * t.size(); k += primo)
                t[k / 8] = static_cast<uint8_t>(t[k / 8] & ~(1u << (k % 8)));
        return t;
    }();
};

struct Grupo {
    const uint8_t* bytes;
    uint32_t periodo;
};

template <typename P>
constexpr Grupo grupo_de() {
    return {P::bytes.data(), P::periodo};
}

// Each table at most 10 053 bytes (97 x 101 + bytes_tajada), 45 545 in all.
constexpr std::array<Grupo, grupos_patron> grupos = {
    grupo_de<Patron<3, 5, 7, 11>>(), grupo_de<Patron<13, 17, 19>>(), grupo_de<Patron<23, 29>>(),
    grupo_de<Patron<31, 37>>(),      grupo_de<Patron<41, 43>>(),     grupo_de<Patron<47, 53>>(),
    grupo_de<Patron<59, 61>>(),      grupo_de<Patron<67, 71>>(),     grupo_de<Patron<73, 79>>(),
    grupo_de<Patron<83, 89>>(),      grupo_de<Patron<97, 101>>()};
static_assert(std::ranges::max(grupos, {}, &Grupo::periodo).periodo + bytes_tajada == 10053);
static_assert([] {
    std::size_t bytes = 0;
    for (const Grupo& g : grupos) bytes += g.periodo + bytes_tajada;
    return bytes;
}() == 45545);
// A slice of a round crosses a pattern's period at most once.
static_assert(std::ranges::all_of(grupos, [](const Grupo& g) { return g.periodo > bytes_tajada; }));

// The byte k of a pattern whose bit 0 is the odd number `impar`: 8k = (impar - 1) / 2
// modulo the period.
uint32_t fase_de(int64_t impar, uint32_t periodo) {
    const int64_t indice = (impar - 1) / 2;  // exact: impar - 1 is even
    const auto f = static_cast<uint64_t>(((indice % periodo) + periodo) % periodo);
    const uint64_t medio = (periodo + 1) / 2;  // the inverse of 2 modulo the period
    const uint64_t octavo = medio * medio % periodo * medio % periodo;
    return static_cast<uint32_t>(f * octavo % periodo);
}

// Hands over the round's bytes x[0, cuantos) to `salida` with the patterns ANDed in, leaves
// them all ones for crossings to come, and moves the patterns on by cuantos.
void aplica_patrones(std::array<uint32_t, grupos_patron>& fase, uint8_t* x, uint8_t* salida, std::size_t cuantos) {
    for (std::size_t hecho = 0; hecho < cuantos; hecho += bytes_tajada) {
        const std::size_t n = std::min(bytes_tajada, cuantos - hecho);
        std::array<const uint8_t*, grupos_patron> t;
        for (std::size_t g = 0; g < grupos_patron; ++g) t[g] = grupos[g].bytes + fase[g];
        uint8_t* const y = x + hecho;
        uint8_t* const z = salida + hecho;
        for (std::size_t j = 0; j < n; ++j) {
            uint8_t v = y[j];
            for (std::size_t g = 0; g < grupos_patron; ++g) v &= t[g][j];
            z[j] = v;
            y[j] = 0xff;
        }
        for (std::size_t g = 0; g < grupos_patron; ++g) {
            fase[g] += static_cast<uint32_t>(n);
            if (fase[g] >= grupos[g].periodo) fase[g] -= grupos[g].periodo;
        }
    }
}

void mueve_patrones(std::array<uint32_t, grupos_patron>& fase, uint64_t bytes) {
    for (std::size_t g = 0; g < grupos_patron; ++g)
        fase[g] = static_cast<uint32_t>((fase[g] + bytes) % grupos[g].periodo);
}

// The base primes of a stream are at most the square root of its largest maximo, 2^33; they
// are sieved at the front of the stream's own buffer before its first use, the odd numbers
// 1 to raiz_mayor a bit each (5 800 bytes), and not on the stack, which may be small.
constexpr uint32_t raiz_mayor = 92681;
static_assert(raiz_mayor == raiz_entera(uint64_t{1} << 33));
constexpr std::size_t palabras_base = raiz_mayor / 2 / 64 + 1;
static_assert(palabras_base * sizeof(uint64_t) == 5800);
// The largest stream, up to 2^33, takes 125 457 bytes of buffer and 8 926 base primes:
// 196 865 bytes (192 KiB).
static_assert(bytes_buffer_criba(uint64_t{1} << 33) == 125457 &&
              bytes_criba(uint64_t{1} << 33) == 125457 + 8926 * sizeof(Tachador) &&
              bytes_criba(uint64_t{1} << 33) == 196865);

// Bit i of bits[0, palabras) is set when 2i + 1 is a base prime that crosses off.
struct PrimosBase {
    std::array<uint64_t, palabras_base> bits;
    std::size_t palabras;
};
static_assert(sizeof(PrimosBase) <= bytes_adelanto && alignof(PrimosBase) <= alignof(std::max_align_t));

// The primes p with primo_del_patron_mayor < p <= limite, limite <= raiz_mayor: a plain
// sieve of the odd numbers.
void primos_base(PrimosBase& base, uint32_t limite) {
    assert(limite <= raiz_mayor);
    const std::size_t impares = (std::size_t{limite} + 1) / 2;  // 1, 3, ..., up to limite
    base.palabras = impares / 64 + 1;
    for (std::size_t w = 0; w < base.palabras; ++w) base.bits[w] = ~uint64_t{0};
    base.bits[impares / 64] = (uint64_t{1} << (impares % 64)) - 1;
    const auto quita = [&base](uint32_t impar) {
        base.bits[impar / 128] &= ~(uint64_t{1} << (impar / 2 % 64));
    };
    for (uint32_t d = 3; d * d <= limite; d += 2) {
        if (((base.bits[d / 128] >> (d / 2 % 64)) & 1) == 0) continue;
        for (uint32_t m = d * d; m <= limite; m += 2 * d) quita(m);
    }
    // 1, and the primes of the patterns.
    static_assert(primo_del_patron_mayor / 2 + 1 < 64);
    base.bits[0] &= ~((uint64_t{1} << (primo_del_patron_mayor / 2 + 1)) - 1);
}

// Calls f(p) for each base prime p, in ascending order.
template <typename F>
void por_cada_primo(const PrimosBase& base, F f) {
    for (std::size_t w = 0; w < base.palabras; ++w)
        for (uint64_t quedan = base.bits[w]; quedan != 0; quedan &= quedan - 1)
            f(static_cast<uint32_t>(2 * (64 * w + static_cast<std::size_t>(std::countr_zero(quedan))) + 1));
}

// The way of crossing off for the next eight multiples of p from bit `bit`.
uint32_t manera_de(uint32_t bit, uint32_t p) { return (p % 8) / 2 * 8 + bit % 8; }

// The bit of the first odd multiple of p from bit 0 on, given the bit of one of them.
int64_t primer_multiplo(int64_t bit, uint32_t p) {
    const int64_t resto = bit % p;
    return resto < 0 ? resto + p : resto;
}

// Eight consecutive odd multiples of p, the first at bit s of x[0]: the k-th is bit s + kp,
// in byte k (p / 8) + (s + k r) / 8 at bit (s + k r) % 8, where r = p % 8.
template <unsigned r, unsigned s, std::size_t... k>
inline void tacha_ocho(uint8_t* x, std::size_t q, std::index_sequence<k...>) {
    ((x[k * q + (s + k * r) / 8] &= static_cast<uint8_t>(~(1u << ((s + k * r) % 8)))), ...);
}

// The primes of one way: each moves `corrimiento` bytes back, then crosses off eight
// multiples at a time while they start below byte `hasta`. The last eight reach at most p
// bytes past hasta.
template <unsigned r, unsigned s>
void tacha_manera(Tachador* t, std::size_t n, uint8_t* bytes, uint32_t hasta, uint32_t corrimiento) {
    uint8_t* const fin = bytes + hasta;
    for (std::size_t k = 0; k < n; ++k) {
        const uint32_t p = t[k].primo;
        uint8_t* x = bytes + (t[k].bit / 8 - corrimiento);
        for (; x < fin; x += p) tacha_ocho<r, s>(x, p / 8, std::make_index_sequence<8>{});
        t[k].bit = static_cast<uint32_t>(x - bytes) * 8 + s;
    }
}

using TachaManera = void (*)(Tachador*, std::size_t, uint8_t*, uint32_t, uint32_t);

template <std::size_t... m>
constexpr std::array<TachaManera, 32> tachas_de(std::index_sequence<m...>) {
    return {&tacha_manera<2 * (m / 8) + 1, m % 8>...};
}

constexpr std::array<TachaManera, 32> tachas = tachas_de(std::make_index_sequence<32>{});

// Where a prime stands after the stream has started afresh at bit 0, the buffer all ones:
// at its first multiple from there, given the bit of one of them (behind or ahead: what was
// crossed off ahead is gone). Its way stays: the multiples before the next one of its way,
// at most seven, are crossed off here, within derrame bytes.
uint32_t recoloca(uint8_t* bytes, int64_t bit, uint32_t p, uint32_t manera) {
    int64_t b = primer_multiplo(bit, p);
    for (; b % 8 != manera % 8; b += p) bytes[b / 8] = static_cast<uint8_t>(bytes[b / 8] & ~(1u << (b % 8)));
    return static_cast<uint32_t>(b);
}

// Moves the unread bytes to the buffer's front, and has every base prime cross off up to
// bytes_adelanto bytes past the stream.
void adelanta(Criba& criba) {
    uint8_t* const bytes = criba.bytes.get();
    const uint32_t corrimiento = criba.lectura;
    // The bytes before lectura are all ones already (handed over, or jumped over).
    if (criba.alcance > corrimiento) {
        const std::size_t n = criba.alcance - corrimiento;
        uint8_t* const desde = bytes + corrimiento;
        for (std::size_t j = 0; j < n; ++j) {
            const uint8_t v = desde[j];
            desde[j] = 0xff;
            bytes[j] = v;
        }
    }
    criba.lectura = 0;
    criba.horizonte = bytes_adelanto;
    const int64_t limite = criba.inicio + 16 * int64_t{criba.horizonte};
    for (uint32_t m = 0; m < 32; ++m) {
        Manera& manera = criba.maneras[m];
        Tachador* const t = criba.tachadores.get();
        tachas[m](t + manera.desde, manera.activos - manera.desde, bytes, criba.horizonte, corrimiento);
        // The primes whose square the horizon passes start crossing off there.
        const uint32_t nuevos = manera.activos;
        for (; manera.activos < manera.hasta; ++manera.activos) {
            Tachador& nuevo = t[manera.activos];
            const int64_t cuadrado = int64_t{nuevo.primo} * nuevo.primo;
            if (cuadrado >= limite) break;
            nuevo.bit = static_cast<uint32_t>((cuadrado - criba.inicio) / 2);
        }
        tachas[m](t + nuevos, manera.activos - nuevos, bytes, criba.horizonte, 0);
    }
    criba.alcance = criba.horizonte + criba.derrame;
}

// One round: the next 64 * palabras odd numbers, palabras <= bytes_ronda / 8.
void criba_ronda(Criba& criba, uint64_t* bits, std::size_t palabras) {
    const auto cuantos = static_cast<uint32_t>(8 * palabras);
    if (criba.lectura + cuantos > criba.horizonte) adelanta(criba);
    const uint32_t lectura = criba.lectura;
    const int64_t inicio = criba.inicio;
    const int64_t siguiente = inicio + 16 * int64_t{cuantos};
    // Byte k of the round holds the bits 8k to 8k + 7 of the words: where the words keep
    // their low byte first, the bytes are the words; elsewhere they are put together.
    auto* const salida = reinterpret_cast<uint8_t*>(bits);
    aplica_patrones(criba.fase, criba.bytes.get() + lectura, salida, cuantos);
    if constexpr (std::endian::native != std::endian::little) {
        for (std::size_t w = 0; w < palabras; ++w) {
            uint64_t v = 0;
            for (unsigned k = 0; k < 8; ++k) v |= uint64_t{salida[8 * w + k]} << (8 * k);
            bits[w] = v;
        }
    }

    // The patterns' own primes are prime; 1 and everything below it are not.
    for (int64_t n = inicio; n <= primo_del_patron_mayor && n < siguiente; n += 2) {
        const auto i = static_cast<uint64_t>((n - inicio) / 2);
        if (n > 0 && es_primo(static_cast<uint64_t>(n))) {
            bits[i / 64] |= uint64_t{1} << (i % 64);
        } else {
            bits[i / 64] &= ~(uint64_t{1} << (i % 64));
        }
    }

    criba.lectura = lectura + cuantos;
    criba.inicio = siguiente;
}

}  // namespace

bool prepara_criba(Criba& criba, int64_t inicio, uint64_t maximo) {
    assert(inicio % 2 != 0);
    assert(maximo <= uint64_t{1} << 33);
    criba = Criba{};
    // The buffer: bytes_adelanto bytes and the derrame of the largest base prime, at most
    // the square root of maximo. It holds the base primes' sieve until they are placed.
    const uint32_t raiz = raiz_entera(maximo);
    criba.bytes = toma_arreglo<uint8_t>(bytes_buffer_criba(maximo));
    if (criba.bytes == nullptr) return false;
    PrimosBase& base = *::new (static_cast<void*>(criba.bytes.get())) PrimosBase;
    primos_base(base, raiz);

    // Each prime's way, for good: that of its first multiple from the start on, or of its
    // square. The primes are counted by way first, then placed in ascending order, so that
    // in each way those already crossing off come first and the others wait in the order of
    // their squares.
    const auto primer_bit = [inicio](uint32_t p) {
        const int64_t cuadrado = int64_t{p} * p;
        return static_cast<uint32_t>(cuadrado < inicio ? primer_multiplo((cuadrado - inicio) / 2, p)
                                                       : (cuadrado - inicio) / 2 % 8);
    };
    std::array<uint32_t, 32> cuantos{};
    uint32_t total = 0;
    uint32_t mayor = 0;
    por_cada_primo(base, [&](uint32_t p) {
        ++cuantos[manera_de(primer_bit(p), p)];
        ++total;
        mayor = p;
    });

    // A prime's last eight multiples reach p bytes past where they start.
    const uint32_t derrame = mayor + 8;
    if (total > 0) {
        criba.tachadores = toma_arreglo<Tachador>(total);
        if (criba.tachadores == nullptr) {
            criba = Criba{};
            return false;
        }
    }
    criba.derrame = derrame;
    criba.inicio = inicio;
    criba.comienzo = inicio;
    for (std::size_t g = 0; g < grupos_patron; ++g) criba.fase[g] = fase_de(inicio, grupos[g].periodo);

    std::array<uint32_t, 32> siguiente{};
    for (uint32_t m = 0, desde = 0; m < 32; desde += cuantos[m++]) {
        criba.maneras[m] = {desde, desde, desde + cuantos[m]};
        siguiente[m] = desde;
    }
    por_cada_primo(base, [&](uint32_t p) {
        const uint32_t bit = primer_bit(p);
        const uint32_t m = manera_de(bit, p);
        criba.tachadores[siguiente[m]++] = {bit, p};
        if (int64_t{p} * p < inicio) ++criba.maneras[m].activos;
    });
    // The base primes' sieve is done with: the stream starts all ones.
    std::memset(criba.bytes.get(), 0xff, bytes_adelanto + derrame);
    return true;
}

void criba_tramo(Criba& criba, uint64_t* bits, std::size_t palabras) {
    while (palabras > 0) {
        const std::size_t ronda = std::min(palabras, bytes_ronda / 8);
        criba_ronda(criba, bits, ronda);
        bits += ronda;
        palabras -= ronda;
    }
}

void salta_tramo(Criba& criba, std::size_t palabras) {
    const uint64_t salto = 8 * static_cast<uint64_t>(palabras);  // bytes
    if (criba.lectura + salto > criba.horizonte) {
        if (salto <= bytes_adelanto) {
            // Crossing off ahead over the jump costs less than placing every prime afresh.
            adelanta(criba);
        } else {
            // Further: every prime placed afresh at the jump's end.
            situa_criba(criba, criba.inicio + 16 * static_cast<int64_t>(salto));
            return;
        }
    }
    // Bytes jumped over are left all ones, as bytes handed over are.
    std::memset(criba.bytes.get() + criba.lectura, 0xff, salto);
    criba.lectura += static_cast<uint32_t>(salto);
    criba.inicio += 16 * static_cast<int64_t>(salto);
    mueve_patrones(criba.fase, salto);
}

// The buffer starts afresh at bit 0, all ones, each prime whose square is behind the new start
// at its first multiple from there (a division), found from its square, and the others
// waiting for their squares, in order, as prepara_criba left them.
void situa_criba(Criba& criba, int64_t inicio) {
    assert(inicio >= criba.comienzo && (inicio - criba.comienzo) % 16 == 0);
    uint8_t* const bytes = criba.bytes.get();
    // Bytes past alcance are all ones already.
    std::memset(bytes, 0xff, criba.alcance);
    criba.lectura = 0;
    criba.horizonte = 0;
    criba.alcance = criba.derrame;
    criba.inicio = inicio;
    for (std::size_t g = 0; g < grupos_patron; ++g) criba.fase[g] = fase_de(inicio, grupos[g].periodo);
    for (uint32_t m = 0; m < 32; ++m) {
        Manera& manera = criba.maneras[m];
        for (manera.activos = manera.desde; manera.activos < manera.hasta; ++manera.activos) {
            Tachador& t = criba.tachadores[manera.activos];
            const int64_t cuadrado = int64_t{t.primo} * t.primo;
            if (cuadrado >= inicio) break;
            t.bit = recoloca(bytes, (cuadrado - inicio) / 2, t.primo, m);
        }
    }
}

}  // namespace primos
