// The pair search, one number at a time and a block at a time.
// The block search tests 64 even numbers with one shift and one AND per prime: for prime p,
// "y - p is prime" for 64 consecutive even y is a 64-bit slice of the sieve window, whose
// word offset and shift are constants of p. Two words (four with AVX2, eight with AVX-512)
// go together in a vector. The cost is the groups of eight primes the words need (about six
// near 10^8), then turning the resolving primes, kept as bit planes, into an index a number.
#include "busqueda.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace primos {

bool es_primo(uint64_t n) {
    if (n < 2) return false;
    if (n % 2 == 0) return n == 2;
    for (uint64_t d = 3; d <= n / d; d += 2)
        if (n % d == 0) return false;
    return true;
}

uint64_t primer_sumando(uint64_t y) {
    assert(y >= 8 && y % 2 == 0);
    for (uint64_t p = 3;; p += 2)
        if (es_primo(p) && es_primo(y - p)) return p;
}

namespace {

// Two or four words of the window at once, lane i holding word i. GCC's and Clang's vector
// types work lane by lane on any machine (SSE2 on x86-64, NEON on arm64, plain scalar code
// where there is no vector unit), and a lane's value does not depend on the byte order:
// lane i is the uint64_t at address i, as in an array.
using Par = uint64_t __attribute__((vector_size(16)));
using Cuarteto = uint64_t __attribute__((vector_size(32)));  // only in code built for AVX2
using Octeto = uint64_t __attribute__((vector_size(64)));    // only in code built for AVX-512

template <class V>
constexpr std::size_t carriles = sizeof(V) / sizeof(uint64_t);

// Vectors go by reference: a 32-byte vector by value would have a different ABI in code
// built with and without AVX (GCC warns), though these functions are always inlined.
template <class V>
[[gnu::always_inline]] inline void carga(V& v, const uint64_t* palabras) {
    std::memcpy(&v, palabras, sizeof v);
}

template <class V>
[[gnu::always_inline]] inline uint64_t carril(const V& v, std::size_t i) {
    if constexpr (carriles<V> == 1) {
        return v;
    } else {
        return v[i];
    }
}

template <class V>
[[gnu::always_inline]] inline bool vacio(const V& v) {
    if constexpr (carriles<V> == 8) {
        // The two halves ORed, then as four lanes.
        return vacio(Cuarteto{__builtin_shufflevector(v, v, 0, 1, 2, 3) | __builtin_shufflevector(v, v, 4, 5, 6, 7)});
    } else if constexpr (carriles<V> == 4) {
        // The two halves ORed first: one extraction of a half instead of three of a lane.
        const Par mitad = __builtin_shufflevector(v, v, 0, 1) | __builtin_shufflevector(v, v, 2, 3);
        return (mitad[0] | mitad[1]) == 0;
    } else {
        uint64_t todos = 0;
        for (std::size_t i = 0; i < carriles<V>; ++i) todos |= carril(v, i);
        return todos == 0;
    }
}

// Bit of the window, from the first word's start, where "y - p is prime" sits for the first
// number y of that word: y - p = y0 - margen + 1 + 2 * bit.
constexpr std::size_t bit_de(uint32_t p) { return (margen - 1 - p) / 2; }

// "y - p is prime" for the 64 numbers of each word at `palabras`, p = primos_busqueda[K].
// The last word read is palabras[15 + carriles<V>]: within the window of those words.
template <class V, std::size_t K>
[[gnu::always_inline]] inline void tajada(V& t, const uint64_t* palabras) {
    constexpr std::size_t bit = bit_de(primos_busqueda[K]);
    constexpr std::size_t palabra = bit / 64;
    constexpr unsigned desplazamiento = bit % 64;
    static_assert(palabra < palabras_margen);
    carga(t, palabras + palabra);
    if constexpr (desplazamiento != 0) {
        V alta;
        carga(alta, palabras + palabra + 1);
        t = (t >> desplazamiento) | (alta << (64 - desplazamiento));
    }
}

// Groups whose prime index fits the eight bit planes: the first 256 primes.
constexpr std::size_t grupos_con_plano = 32;
static_assert(cuantos_primos_busqueda % 8 == 0 && cuantos_primos_busqueda >= 8 * grupos_con_plano);

// Prime k of group G over the pending numbers: `h` gets those it resolves first, which leave
// `pendientes`.
template <class V, std::size_t G, std::size_t K>
[[gnu::always_inline]] inline void resuelve_primo(V& h, const uint64_t* palabras, V& pendientes) {
    tajada<V, 8 * G + K>(h, palabras);
    h &= pendientes;
    pendientes ^= h;
}

// Group G of eight primes over the pending numbers: each number that one of them resolves
// first leaves `pendientes`, and its index 8G + k goes into the planes (plane b holds bit b
// of each number's index). No branch. The eight are named values, in order, not an array: in
// each of the 32 inlined groups an array took a stack slot of its own (8.3 KiB of frame with
// AVX-512, 4.9 KiB with AVX2).
template <class V, std::size_t G>
[[gnu::always_inline]] inline void resuelve_grupo(const uint64_t* palabras, V& pendientes, V (&plano)[8]) {
    V h0, h1, h2, h3, h4, h5, h6, h7;
    resuelve_primo<V, G, 0>(h0, palabras, pendientes);
    resuelve_primo<V, G, 1>(h1, palabras, pendientes);
    resuelve_primo<V, G, 2>(h2, palabras, pendientes);
    resuelve_primo<V, G, 3>(h3, palabras, pendientes);
    resuelve_primo<V, G, 4>(h4, palabras, pendientes);
    resuelve_primo<V, G, 5>(h5, palabras, pendientes);
    resuelve_primo<V, G, 6>(h6, palabras, pendientes);
    resuelve_primo<V, G, 7>(h7, palabras, pendientes);
    const V h37 = h3 | h7;
    const V bit0 = h1 | h5 | h37;
    const V bit1 = h2 | h6 | h37;
    const V bit2 = (h4 | h5) | (h6 | h7);
    plano[0] |= bit0;
    plano[1] |= bit1;
    plano[2] |= bit2;
    const V resueltos = h0 | bit0 | bit1 | bit2;
    if constexpr ((G & 1) != 0) plano[3] |= resueltos;
    if constexpr ((G & 2) != 0) plano[4] |= resueltos;
    if constexpr ((G & 4) != 0) plano[5] |= resueltos;
    if constexpr ((G & 8) != 0) plano[6] |= resueltos;
    if constexpr ((G & 16) != 0) plano[7] |= resueltos;
}

// The groups in turn until no number is pending; a word pair costs one misprediction, at
// the group that resolves its last number.
template <class V, std::size_t... G>
[[gnu::always_inline]] inline void resuelve_grupos(const uint64_t* palabras, V& pendientes, V (&plano)[8],
                                                   std::index_sequence<G...>) {
    (void)((resuelve_grupo<V, G>(palabras, pendientes, plano), vacio(pendientes)) || ...);
}

// Swaps the parts of a and b that a transpose exchanges: the bits of a that lie S places
// above those of b marked in `mascara`, with those of b.
template <unsigned S, class V>
[[gnu::always_inline]] inline void cruza(V& a, V& b, uint64_t mascara) {
    const V t = ((a >> S) ^ b) & mascara;
    a ^= t << S;
    b ^= t;
}

// The planes turned into index bytes, in each lane: afterwards byte i (bits 8i to 8i + 7)
// of plano[q] is the index of number 8q + i, bit b of it from plane b. Two transposes of an
// 8 x 8 matrix: of bytes across the eight planes, then of bits within each word.
template <class V>
[[gnu::always_inline]] inline void traspone(V (&plano)[8]) {
    for (int r : {0, 1, 2, 3}) cruza<32>(plano[r], plano[r + 4], 0x00000000FFFFFFFF);
    for (int r : {0, 1, 4, 5}) cruza<16>(plano[r], plano[r + 2], 0x0000FFFF0000FFFF);
    for (int r : {0, 2, 4, 6}) cruza<8>(plano[r], plano[r + 1], 0x00FF00FF00FF00FF);
    for (V& x : plano) {
        V y = x;
        V t = (y ^ (y >> 7)) & 0x00AA00AA00AA00AA;
        y ^= t ^ (t << 7);
        t = (y ^ (y >> 14)) & 0x0000CCCC0000CCCC;
        y ^= t ^ (t << 14);
        t = (y ^ (y >> 28)) & 0x00000000F0F0F0F0;
        y ^= t ^ (t << 28);
        x = y;
    }
}

// Stores the eight index bytes of each lane of x (byte i in bits 8i to 8i + 7) as the
// indices of numbers 0 to 7 of that lane's word, the words 64 numbers apart. Each byte is
// widened to 16 bits by a shuffle with zeros, which picks the byte from where it sits in
// memory: from the low end of the lane on a little-endian machine, the high end on a big one.
template <class V>
[[gnu::always_inline]] inline void guarda_indices(const V& x, uint16_t* indices) {
    using Bytes = uint8_t __attribute__((vector_size(16)));
    constexpr bool little = std::endian::native == std::endian::little;
    static_assert(little || std::endian::native == std::endian::big);
    for (std::size_t c = 0; c < carriles<V>; c += 2) {
        Bytes par{};
        std::memcpy(&par, reinterpret_cast<const char*>(&x) + 8 * c, std::min<std::size_t>(16, sizeof x));
        const Bytes cero{};
        // Interleaved with zeros: an unpack on x86-64.
        Bytes primera, segunda;
        if constexpr (little) {
            primera = __builtin_shufflevector(par, cero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
            segunda = __builtin_shufflevector(par, cero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
        } else {
            primera = __builtin_shufflevector(par, cero, 16, 7, 17, 6, 18, 5, 19, 4, 20, 3, 21, 2, 22, 1, 23, 0);
            segunda = __builtin_shufflevector(par, cero, 24, 15, 25, 14, 26, 13, 27, 12, 28, 11, 29, 10, 30, 9, 31, 8);
        }
        std::memcpy(indices + 64 * c, &primera, sizeof primera);
        if (c + 1 < carriles<V>) std::memcpy(indices + 64 * (c + 1), &segunda, sizeof segunda);
    }
}

// Bit `bit` onwards of the window, 64 bits, for a prime known only at run time.
uint64_t extrae64(const uint64_t* palabras, std::size_t bit) {
    const std::size_t palabra = bit / 64;
    const unsigned desplazamiento = bit % 64;
    // Shifting the high word in two steps keeps a shift by 64 out when desplazamiento is 0.
    return (palabras[palabra] >> desplazamiento) | ((palabras[palabra + 1] << 1) << (63 - desplazamiento));
}

uint16_t indice_de(uint64_t primo) {
    const auto* donde = std::lower_bound(primos_busqueda.begin(), primos_busqueda.end(), primo);
    // Every first addend up to y_maximo is in the list (the largest is 1861).
    if (donde == primos_busqueda.end() || *donde != primo) std::abort();
    return static_cast<uint16_t>(donde - primos_busqueda.begin());
}

// The rare numbers of one word that no prime of the first 256 resolves: the rest of the
// primes one at a time; past the window, trial division. y is the word's first number.
void busca_resto(const uint64_t* palabras, uint64_t y, uint64_t pendientes, uint16_t* indices) {
    for (std::size_t k = 8 * grupos_con_plano; k < primos_busqueda.size() && pendientes != 0; ++k) {
        const uint64_t resueltos = pendientes & extrae64(palabras, bit_de(primos_busqueda[k]));
        pendientes ^= resueltos;
        for (uint64_t r = resueltos; r != 0; r &= r - 1) indices[std::countr_zero(r)] = static_cast<uint16_t>(k);
    }
    for (uint64_t r = pendientes; r != 0; r &= r - 1) {
        const int j = std::countr_zero(r);
        indices[j] = indice_de(primer_sumando(y + 2 * static_cast<uint64_t>(j)));
    }
}

// The numbers of the carriles<V> words from `palabras` (window from the first one's margin),
// y the first one's number; only those in `mascara` of each word are searched and written.
template <class V>
[[gnu::always_inline]] inline void busca_palabras(const uint64_t* palabras, uint64_t y, uint64_t mascara,
                                                  uint16_t* indices) {
    V pendientes = V{} + mascara;
    V plano[8] = {};
    resuelve_grupos(palabras, pendientes, plano, std::make_index_sequence<grupos_con_plano>{});
    traspone(plano);
    for (std::size_t q = 0; q < 8; ++q) guarda_indices(plano[q], indices + 8 * q);
    if (vacio(pendientes)) return;
    for (std::size_t c = 0; c < carriles<V>; ++c)
        if (carril(pendientes, c) != 0)
            busca_resto(palabras + c, y + 128 * c, carril(pendientes, c), indices + 64 * c);
}

// The words from `palabra` on, one at a time: those past the last whole vector, and a last
// word in part, whose indices go through a word of room of their own.
[[gnu::noinline]] void busca_cola(const uint64_t* bits, uint64_t y0, std::size_t palabra, std::size_t cuantos,
                                  uint16_t* indices) {
    for (; palabra < cuantos / 64; ++palabra)
        busca_palabras<uint64_t>(bits + palabra, y0 + 128 * palabra, ~uint64_t{0}, indices + 64 * palabra);
    if (const std::size_t resto = cuantos % 64; resto != 0) {
        uint16_t propios[64];
        busca_palabras<uint64_t>(bits + palabra, y0 + 128 * palabra, (uint64_t{1} << resto) - 1, propios);
        std::copy_n(propios, resto, indices + 64 * palabra);
    }
}

// The whole words carriles<V> at a time, then the rest.
template <class V>
[[gnu::always_inline]] inline void busca_todas(const uint64_t* bits, uint64_t y0, std::size_t cuantos,
                                               uint16_t* indices) {
    std::size_t palabra = 0;
    for (; palabra + carriles<V> <= cuantos / 64; palabra += carriles<V>)
        busca_palabras<V>(bits + palabra, y0 + 128 * palabra, ~uint64_t{0}, indices + 64 * palabra);
    busca_cola(bits, y0, palabra, cuantos, indices);
}

void busca_portatil(const uint64_t* bits, uint64_t y0, std::size_t cuantos, uint16_t* indices) {
    busca_todas<Par>(bits, y0, cuantos, indices);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void busca_avx2(const uint64_t* bits, uint64_t y0, std::size_t cuantos, uint16_t* indices) {
    busca_todas<Cuarteto>(bits, y0, cuantos, indices);
}

[[gnu::target("avx512f")]] void busca_avx512(const uint64_t* bits, uint64_t y0, std::size_t cuantos,
                                              uint16_t* indices) {
    busca_todas<Octeto>(bits, y0, cuantos, indices);
}
#endif

}  // namespace

void busca_sumandos(const uint64_t* bits, uint64_t y0, std::size_t cuantos, uint16_t* indices,
                    [[maybe_unused]] Repertorio repertorio) {
    assert(y0 >= 8 && y0 % 2 == 0 && (cuantos == 0 || y0 + 2 * (cuantos - 1) <= y_maximo));
    assert(repertorio_disponible(repertorio));
#if defined(__x86_64__)
    if (repertorio == Repertorio::avx512) return busca_avx512(bits, y0, cuantos, indices);
    if (repertorio == Repertorio::avx2) return busca_avx2(bits, y0, cuantos, indices);
#endif
    busca_portatil(bits, y0, cuantos, indices);
}

}  // namespace primos
