// Micro-benchmarks of the engine's three parts, one block at a time near y = 10^8:
// sieve a block, search a block, format a block. Reported in lines/s and bytes/s.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "busqueda.hpp"
#include "criba.hpp"
#include "linea.hpp"
#include "listado.hpp"

namespace {

constexpr uint64_t y0 = 100000000;
constexpr std::size_t cuantos = primos::pares_por_bloque;
constexpr std::size_t palabras = cuantos / 64;

void criba_un_bloque(benchmark::State& estado) {
    primos::Criba criba = primos::prepara_criba(static_cast<int64_t>(y0) - primos::margen + 1, 4294967296);
    std::vector<uint64_t> bits(palabras + 1);
    for (auto _ : estado) {
        primos::criba_tramo(criba, bits.data(), palabras);
        benchmark::DoNotOptimize(bits.data());
    }
    estado.SetItemsProcessed(static_cast<int64_t>(estado.iterations() * cuantos));
}
BENCHMARK(criba_un_bloque);

struct Bloque {
    std::vector<uint64_t> ventana;
    std::vector<uint32_t> primos_margen;
};

Bloque prepara_bloque() {
    Bloque bloque{std::vector<uint64_t>(primos::palabras_margen + palabras + 1),
                  primos::primos_busqueda()};
    primos::Criba criba = primos::prepara_criba(static_cast<int64_t>(y0) - primos::margen + 1, y0 + 2 * cuantos);
    primos::criba_tramo(criba, bloque.ventana.data(), primos::palabras_margen + palabras);
    return bloque;
}

void busca_un_bloque(benchmark::State& estado) {
    const Bloque bloque = prepara_bloque();
    std::vector<uint32_t> sumandos(cuantos);
    for (auto _ : estado) {
        primos::busca_sumandos(bloque.ventana.data(), cuantos, bloque.primos_margen, sumandos.data());
        benchmark::DoNotOptimize(sumandos.data());
    }
    estado.SetItemsProcessed(static_cast<int64_t>(estado.iterations() * cuantos));
}
BENCHMARK(busca_un_bloque);

void formatea_un_bloque(benchmark::State& estado) {
    const Bloque bloque = prepara_bloque();
    std::vector<uint32_t> sumandos(cuantos);
    primos::busca_sumandos(bloque.ventana.data(), cuantos, bloque.primos_margen, sumandos.data());
    std::vector<char> texto(cuantos * primos::bytes_max_linea);
    std::size_t bytes = 0;
    for (auto _ : estado) {
        bytes = primos::escribe_bloque(texto.data(), y0, sumandos.data(), cuantos);
        benchmark::DoNotOptimize(texto.data());
    }
    estado.SetItemsProcessed(static_cast<int64_t>(estado.iterations() * cuantos));
    estado.SetBytesProcessed(static_cast<int64_t>(estado.iterations() * bytes));
}
BENCHMARK(formatea_un_bloque);

// The three together, as the program runs them, into memory.
void lista_en_memoria(benchmark::State& estado) {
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
BENCHMARK(lista_en_memoria);

}  // namespace

BENCHMARK_MAIN();
