// Micro-benchmarks of the engine's three parts, one block at a time near y = 10^8 and near
// y = 3 * 10^9 (the sieve also near 4.2 * 10^9, and with two threads' jumps): sieve a block,
// search a block, format a block (these two on each instruction set this processor has: /0
// portable, /1 AVX2, /2 AVX-512); the stores of a block by themselves; then the three
// together, and the progress report's cost per block.
// Reported in lines/s and bytes/s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "avance.hpp"
#include "busqueda.hpp"
#include "criba.hpp"
#include "dobles.hpp"
#include "largo_linea.hpp"
#include "linea.hpp"
#include "listado.hpp"
#include "plataforma.hpp"
#include "repertorio.hpp"

namespace {

constexpr std::size_t cuantos = primos::pares_por_bloque;
constexpr std::size_t palabras = cuantos / 64;

// Where the blocks are taken: near 10^8 and near 3 * 10^9.
void en_dos_puntos(benchmark::internal::Benchmark* b) { b->Arg(100000000)->Arg(3000000000); }

// The same, on each instruction set this processor runs.
void en_dos_puntos_y_repertorios(benchmark::internal::Benchmark* b) {
    for (int64_t y0 : {int64_t{100000000}, int64_t{3000000000}})
        for (primos::Repertorio r :
             {primos::Repertorio::portatil, primos::Repertorio::avx2, primos::Repertorio::avx512})
            if (primos::repertorio_disponible(r)) b->Args({y0, static_cast<int64_t>(r)});
}

// The sieve also just below 2^32, where the base primes reach 65536.
void en_tres_puntos(benchmark::internal::Benchmark* b) { b->Arg(100000000)->Arg(3000000000)->Arg(4200000000); }

// A stream whose memory the system refuses leaves nothing to measure.
void prepara_o_aborta(primos::Criba& criba, int64_t inicio, uint64_t maximo) {
    if (!primos::prepara_criba(criba, inicio, maximo)) std::abort();
}

// Base primes as for a listing that ends at 2 * y0 (at most 2^32).
primos::Criba criba_en(uint64_t y0) {
    primos::Criba criba;
    prepara_o_aborta(criba, static_cast<int64_t>(y0) - primos::margen + 1, std::min<uint64_t>(2 * y0, 4294967296));
    return criba;
}

// Block after block, as one thread lists.
void criba_un_bloque(benchmark::State& estado) {
    primos::Criba criba = criba_en(static_cast<uint64_t>(estado.range(0)));
    std::vector<uint64_t> bits(palabras + 1);
    for (auto _ : estado) {
        primos::criba_tramo(criba, bits.data(), palabras);
        benchmark::DoNotOptimize(bits.data());
    }
    estado.SetItemsProcessed(static_cast<int64_t>(estado.iterations() * cuantos));
}
BENCHMARK(criba_un_bloque)->Apply(en_tres_puntos);

// A block, then the jump over the other thread's block and the margin below the next, as
// each of two threads lists. Lines are this thread's.
void criba_y_salto(benchmark::State& estado) {
    primos::Criba criba = criba_en(static_cast<uint64_t>(estado.range(0)));
    std::vector<uint64_t> bits(primos::palabras_margen + palabras);
    for (auto _ : estado) {
        primos::criba_tramo(criba, bits.data() + primos::palabras_margen, palabras);
        primos::salta_tramo(criba, palabras - primos::palabras_margen);
        primos::criba_tramo(criba, bits.data(), primos::palabras_margen);
        benchmark::DoNotOptimize(bits.data());
    }
    estado.SetItemsProcessed(static_cast<int64_t>(estado.iterations() * cuantos));
}
BENCHMARK(criba_y_salto)->Apply(en_tres_puntos);

// The sieved window of the block at y0.
std::vector<uint64_t> prepara_ventana(uint64_t y0) {
    std::vector<uint64_t> ventana(primos::palabras_ventana(cuantos));
    primos::Criba criba;
    prepara_o_aborta(criba, static_cast<int64_t>(y0) - primos::margen + 1, y0 + 2 * cuantos);
    primos::criba_tramo(criba, ventana.data(), ventana.size());
    return ventana;
}

void busca_un_bloque(benchmark::State& estado) {
    const auto y0 = static_cast<uint64_t>(estado.range(0));
    const auto repertorio = static_cast<primos::Repertorio>(estado.range(1));
    const std::vector<uint64_t> ventana = prepara_ventana(y0);
    std::vector<uint16_t> indices(cuantos);
    for (auto _ : estado) {
        primos::busca_sumandos(ventana.data(), y0, cuantos, indices.data(), repertorio);
        benchmark::DoNotOptimize(indices.data());
    }
    estado.SetItemsProcessed(static_cast<int64_t>(estado.iterations() * cuantos));
}
BENCHMARK(busca_un_bloque)->Apply(en_dos_puntos_y_repertorios);

void formatea_un_bloque(benchmark::State& estado) {
    const auto y0 = static_cast<uint64_t>(estado.range(0));
    const auto repertorio = static_cast<primos::Repertorio>(estado.range(1));
    const std::vector<uint64_t> ventana = prepara_ventana(y0);
    std::vector<uint16_t> indices(cuantos);
    primos::busca_sumandos(ventana.data(), y0, cuantos, indices.data());
    std::vector<char> texto(cuantos * primos::bytes_max_linea);
    std::vector<char> taller(primos::bytes_taller);
    std::size_t bytes = 0;
    for (auto _ : estado) {
        bytes = primos::formatea_bloque(texto.data(), y0, indices.data(), cuantos, taller.data(), repertorio);
        benchmark::DoNotOptimize(texto.data());
    }
    estado.SetItemsProcessed(static_cast<int64_t>(estado.iterations() * cuantos));
    estado.SetBytesProcessed(static_cast<int64_t>(estado.iterations() * bytes));
}
BENCHMARK(formatea_un_bloque)->Apply(en_dos_puntos_y_repertorios);

// What a block's stores cost by themselves: a block's lines as 32 bytes each (two 16-byte
// stores as GCC makes a memcpy), `paso` bytes apart from `desfase` bytes past a 64-byte
// boundary. The lines near 10^8 are 26 bytes apart.
void almacena_un_bloque(benchmark::State& estado) {
    const auto paso = static_cast<std::size_t>(estado.range(0));
    const auto desfase = static_cast<std::size_t>(estado.range(1));
    std::vector<char> texto(cuantos * 32 + 128);
    char* inicio = texto.data() + (64 - reinterpret_cast<std::uintptr_t>(texto.data()) % 64) + desfase;
    char linea[32];
    std::memset(linea, '7', sizeof linea);
    for (auto _ : estado) {
        char* p = inicio;
        for (std::size_t i = 0; i < cuantos; ++i, p += paso) std::memcpy(p, linea, sizeof linea);
        benchmark::DoNotOptimize(inicio);
        benchmark::ClobberMemory();
    }
    estado.SetItemsProcessed(static_cast<int64_t>(estado.iterations() * cuantos));
}
BENCHMARK(almacena_un_bloque)->Args({32, 0})->Args({32, 1})->Args({26, 0});

// The three together, as the program runs them, into memory.
void lista_en_memoria(benchmark::State& estado) {
    const auto y0 = static_cast<uint64_t>(estado.range(0));
    std::string texto;
    for (auto _ : estado) {
        texto.clear();
        primos::Salida salida = primos::salida_en_memoria(texto);
        primos::lista_pares(y0, y0 + 2 * (8 * cuantos - 1), salida);
        benchmark::DoNotOptimize(texto.data());
    }
    estado.SetItemsProcessed(static_cast<int64_t>(estado.iterations() * 8 * cuantos));
    estado.SetBytesProcessed(static_cast<int64_t>(estado.iterations() * texto.size()));
}
BENCHMARK(lista_en_memoria)->Apply(en_dos_puntos);

// What the progress report adds to each block: a clock read, and now and then a line.
// Compare its time per call with a block's time above (one call per block).
void informa_avance_una_vez(benchmark::State& estado) {
    primos::Avance avance;
    avance.activo = true;
    avance.total = uint64_t{1} << 40;
    avance.escribe = [](std::string_view texto, std::size_t) { benchmark::DoNotOptimize(texto.data()); };
    avance.columnas = primos::columnas_avance;  // the real checks of the terminal
    avance.inicio = primos::Reloj::now() - std::chrono::seconds(2);
    uint64_t hechas = 0;
    for (auto _ : estado) primos::informa_avance(avance, hechas += cuantos, primos::Reloj::now());
}
BENCHMARK(informa_avance_una_vez);

}  // namespace

BENCHMARK_MAIN();
