// Listings that end just before, on and just after a block edge, with 1 to 4 threads, in
// memory and through the whole program, against a listing from a plain sieve: a block lost,
// a line lost at the end, or a window slid to the wrong place shows up here. Also the
// threads running ahead of a slow writer, a write that fails while they are ahead, and
// listings where y gains a digit at and near a block edge, on each instruction set.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "busqueda.hpp"
#include "casos_proceso.hpp"
#include "criba.hpp"
#include "dobles.hpp"
#include "linea.hpp"
#include "listado.hpp"
#include "plazo.hpp"
#include "proceso.hpp"
#include "referencia.hpp"
#include "repertorios.hpp"

namespace {

constexpr uint64_t bloque = primos::pares_por_bloque;

// The reference listing for primero to ultimo, computed once per range.
const std::string& referencia_de(uint64_t primero, uint64_t ultimo) {
    static std::map<std::pair<uint64_t, uint64_t>, std::string> hechas;
    auto [donde, nueva] = hechas.try_emplace({primero, ultimo});
    if (nueva) donde->second = referencia::listado_criba(primero, ultimo);
    return donde->second;
}

std::size_t cuenta_lineas(const std::string& texto) {
    return static_cast<std::size_t>(std::count(texto.begin(), texto.end(), '\n'));
}

std::string ultima_linea(const std::string& texto) {
    if (texto.size() < 2) return texto;
    return texto.substr(texto.rfind('\n', texto.size() - 2) + 1);
}

TEST(ReferenciaCriba, IgualQueLaBusquedaLiteral) {
    const std::string listado = referencia::listado_criba(8, 1202);
    std::string literal;
    for (int32_t y = 8; y <= 1202; y += 2) literal += referencia::primos(y);
    EXPECT_EQ(listado, literal);
}

// Lines of a listing near an edge: k whole blocks, and one line less or more.
struct Borde {
    uint64_t primero;
    uint64_t lineas;
};

void PrintTo(const Borde& borde, std::ostream* os) {
    *os << borde.lineas << " lines from " << borde.primero;
}

// Blocks enough for four threads to take a block for each of their ranuras and the one
// in their text, and to reuse a ranura.
constexpr uint64_t bloques_anillo = 4 * (primos::ranuras_sumandos + 1) + 1;

std::vector<Borde> bordes() {
    std::vector<Borde> lista;
    for (uint64_t primero : {uint64_t{8}, uint64_t{1000000}})
        for (uint64_t k : {uint64_t{1}, uint64_t{2}, uint64_t{3}, uint64_t{2 * primos::ranuras_sumandos + 2}, bloques_anillo})
            for (uint64_t lineas : {k * bloque - 1, k * bloque, k * bloque + 1}) lista.push_back({primero, lineas});
    return lista;
}

class BordeEnMemoria : public testing::TestWithParam<std::tuple<Borde, unsigned>> {};

TEST_P(BordeEnMemoria, IgualQueLaReferencia) {
    const auto [borde, hilos] = GetParam();
    const uint64_t ultimo = borde.primero + 2 * (borde.lineas - 1);
    const std::string& esperado = referencia_de(borde.primero, ultimo);
    std::string texto;
    primos::Salida salida = primos::salida_en_memoria(texto);
    prueba::con_plazo(60, "lista_pares near a block edge", [&] {
        primos::lista_pares(borde.primero, ultimo, salida, hilos);
    });
    EXPECT_EQ(salida.error, 0);
    EXPECT_EQ(cuenta_lineas(texto), borde.lineas);
    EXPECT_EQ(ultima_linea(texto), ultima_linea(esperado));
    EXPECT_TRUE(texto == esperado) << "the whole text differs from the reference";
}

std::string nombre_borde(const Borde& borde, unsigned hilos) {
    return "desde" + std::to_string(borde.primero) + "_" + std::to_string(borde.lineas) + "lineas_" +
           std::to_string(hilos) + "hilos";
}

INSTANTIATE_TEST_SUITE_P(Tabla, BordeEnMemoria,
                         testing::Combine(testing::ValuesIn(bordes()), testing::Values(1u, 2u, 3u, 4u)),
                         [](const auto& info) {
                             return nombre_borde(std::get<0>(info.param), std::get<1>(info.param));
                         });

// Where the listing goes: the text it is given, after a pause before each write (a slow
// device: the threads get ahead of it and fill their ranuras); the write numbered `fallo_en`
// (from 0; -1 for none) keeps `parcial` of its bytes and fails, and the writes tried after
// it are counted. The writes come one at a time, in turn, from any of the threads, and the
// bytes each was given are kept.
struct Destino {
    std::string texto;
    std::chrono::microseconds pausa{0};
    int fallo_en = -1;
    std::size_t parcial = 0;
    int llamadas = 0;
    int tras_el_fallo = 0;
    std::vector<std::size_t> largos;
};

int escribe_en_destino(void* contexto, const char* datos, std::size_t bytes) {
    auto* destino = static_cast<Destino*>(contexto);
    if (destino->pausa.count() > 0) std::this_thread::sleep_for(destino->pausa);
    const int llamada = destino->llamadas++;
    destino->largos.push_back(bytes);
    if (destino->fallo_en >= 0 && llamada > destino->fallo_en) {
        ++destino->tras_el_fallo;
        return EIO;
    }
    if (llamada == destino->fallo_en) {
        destino->texto.append(datos, std::min(bytes, destino->parcial));
        return ENOSPC;
    }
    destino->texto.append(datos, bytes);
    return 0;
}

// The line of `texto` that each write of `largos` ends after (from 1), or 0 where a write
// ends inside a line.
std::vector<uint64_t> lineas_al_final(const std::string& texto, const std::vector<std::size_t>& largos) {
    std::vector<uint64_t> lineas;
    std::size_t fin = 0;
    uint64_t linea = 0;
    std::size_t cursor = 0;
    for (const std::size_t largo : largos) {
        fin += largo;
        while (cursor < fin && cursor < texto.size()) {
            cursor = texto.find('\n', cursor) + 1;
            ++linea;
        }
        lineas.push_back(cursor == fin ? linea : 0);
    }
    return lineas;
}

constexpr uint64_t lineas_anillo = bloques_anillo * bloque + 5;
const std::string& referencia_anillo() { return referencia_de(8, 8 + 2 * (lineas_anillo - 1)); }

// A writer slower than the threads: they run ahead as far as their ranuras let them, and
// the text is still the whole listing, in order.
class EscritorLento : public testing::TestWithParam<unsigned> {};

TEST_P(EscritorLento, TodoElListadoEnOrden) {
    const unsigned hilos = GetParam();
    Destino destino;
    destino.pausa = std::chrono::microseconds(500);
    primos::Salida salida{escribe_en_destino, &destino};
    prueba::con_plazo(60, "lista_pares with a slow writer", [&] {
        primos::lista_pares(8, 8 + 2 * (lineas_anillo - 1), salida, hilos);
    });
    EXPECT_EQ(salida.error, 0);
    ASSERT_TRUE(destino.texto == referencia_anillo()) << "the text differs from the reference";
    // A write a block, the first block's first lines on their own; a block listed in a late
    // thread's place may come in pieces of whole words of lines.
    int bordes = 0;
    for (const uint64_t linea : lineas_al_final(destino.texto, destino.largos)) {
        EXPECT_TRUE(linea > 0 && (linea % 64 == 0 || linea == lineas_anillo))
            << "a write ends after line " << linea << " (0: inside a line)";
        bordes += linea % bloque == 0 || linea == lineas_anillo;
    }
    EXPECT_EQ(bordes, static_cast<int>(bloques_anillo + 1)) << "writes ending where a block does";
}

INSTANTIATE_TEST_SUITE_P(Tabla, EscritorLento, testing::Values(1u, 2u, 3u, 4u),
                         [](const auto& info) { return std::to_string(info.param) + "hilos"; });

// A write that fails at the k-th call, for k from the first up to past the blocks that every
// thread may hold: every thread ends, nothing is tried after the failure, and the text is
// exactly what the writes before it and the failed one's kept bytes make.
struct Fallo {
    unsigned hilos;
    int fallo_en;
    bool lento;  // the threads are ahead of the writer when it fails
};

void PrintTo(const Fallo& caso, std::ostream* os) {
    *os << caso.hilos << " threads, write " << caso.fallo_en << " fails" << (caso.lento ? ", slow writer" : "");
}

class FalloConHilosPorDelante : public testing::TestWithParam<Fallo> {};

TEST_P(FalloConHilosPorDelante, TodosAcabanYQuedaUnPrefijoExacto) {
    const Fallo caso = GetParam();
    Destino destino;
    destino.fallo_en = caso.fallo_en;
    destino.parcial = 100 + static_cast<std::size_t>(caso.fallo_en);
    if (caso.lento) destino.pausa = std::chrono::microseconds(1000);
    primos::Salida salida{escribe_en_destino, &destino};
    prueba::con_plazo(60, "lista_pares with a write that fails", [&] {
        primos::lista_pares(8, 8 + 2 * (lineas_anillo - 1), salida, caso.hilos);
    });
    EXPECT_EQ(salida.error, ENOSPC);
    EXPECT_EQ(destino.tras_el_fallo, 0) << "a write was tried after the failed one";
    EXPECT_EQ(destino.llamadas, caso.fallo_en + 1);
    const std::string& esperado = referencia_anillo();
    ASSERT_EQ(destino.largos.size(), static_cast<std::size_t>(caso.fallo_en) + 1);
    std::size_t antes = 0;
    for (int k = 0; k < caso.fallo_en; ++k) antes += destino.largos[k];
    const std::size_t largo = antes + std::min(destino.largos.back(), destino.parcial);
    for (const uint64_t linea : lineas_al_final(esperado, destino.largos))
        EXPECT_GT(linea, 0u) << "a write that ends inside a line";
    EXPECT_EQ(destino.texto.size(), largo);
    EXPECT_TRUE(destino.texto == esperado.substr(0, largo)) << "not the exact prefix of the listing";
}

std::vector<Fallo> fallos() {
    std::vector<Fallo> lista;
    for (unsigned hilos = 1; hilos <= 4; ++hilos)
        for (bool lento : {false, true})
            for (int k = 0; k <= static_cast<int>((primos::ranuras_sumandos + 1) * hilos) + 2; ++k)
                lista.push_back({hilos, k, lento});
    return lista;
}

INSTANTIATE_TEST_SUITE_P(Tabla, FalloConHilosPorDelante, testing::ValuesIn(fallos()), [](const auto& info) {
    return std::to_string(info.param.hilos) + "hilos_falla" + std::to_string(info.param.fallo_en) +
           (info.param.lento ? "_lento" : "");
});

// Listings near the places where the formatter changes its templates, each at a block edge
// (the first or the last number of a block) and inside a block: y passing 10^5 to 10^9, and
// the end at 2^32. Two blocks and a line in part of a third; the reference sieves only the
// numbers these look at.
struct CasoDeCifras {
    uint64_t primero;
    const char* motivo;
};

void PrintTo(const CasoDeCifras& caso, std::ostream* os) { *os << "from " << caso.primero << ": " << caso.motivo; }

std::vector<CasoDeCifras> cambios_de_cifras() {
    std::vector<CasoDeCifras> lista;
    for (uint64_t potencia = 100000; potencia <= 1000000000; potencia *= 10) {
        lista.push_back({potencia - 2 * bloque, "10^k opens the second block"});
        lista.push_back({potencia - 2 * bloque + 2, "10^k closes the first block"});
        lista.push_back({potencia - 2 * 1000, "10^k inside the first block"});
    }
    lista.push_back({4294967296 - 2 * (2 * bloque + 99), "the last block ends at 2^32"});
    return lista;
}

uint64_t ultimo_de(uint64_t primero) { return std::min<uint64_t>(primero + 2 * (2 * bloque + 99), 4294967296); }

const std::string& referencia_lejos(uint64_t primero) {
    static std::map<uint64_t, std::string> hechas;
    auto [donde, nueva] = hechas.try_emplace(primero);
    if (nueva) donde->second = referencia::listado_tramo(primero, ultimo_de(primero));
    return donde->second;
}

// The listing made from the engine's parts on one instruction set, as one listing thread
// makes it: the window slides a block at a time, then the search and the formatter.
std::string lista_con_repertorio(uint64_t primero, uint64_t ultimo, primos::Repertorio repertorio) {
    constexpr std::size_t palabras_bloque = bloque / 64;
    primos::Criba criba;
    if (!primos::prepara_criba(criba, static_cast<int64_t>(primero) - primos::margen + 1, ultimo)) {
        ADD_FAILURE() << "no memory for the sieve stream";
        return "";
    }
    std::vector<uint64_t> ventana(primos::palabras_ventana(bloque));
    primos::criba_tramo(criba, ventana.data(), primos::palabras_margen);
    std::vector<uint16_t> indices(bloque);
    std::vector<char> texto(bloque * primos::bytes_linea_hasta(ultimo) + primos::holgura_bloque);
    std::vector<char> taller(primos::bytes_taller);
    std::string listado;
    for (uint64_t y0 = primero; y0 <= ultimo; y0 += 2 * bloque) {
        primos::criba_tramo(criba, ventana.data() + primos::palabras_margen, palabras_bloque);
        const auto cuantos = static_cast<std::size_t>(std::min<uint64_t>(bloque, (ultimo - y0) / 2 + 1));
        primos::busca_sumandos(ventana.data(), y0, cuantos, indices.data(), repertorio);
        listado.append(texto.data(), primos::formatea_bloque(texto.data(), y0, indices.data(), cuantos, taller.data(), repertorio));
        std::copy_n(ventana.data() + palabras_bloque, primos::palabras_margen, ventana.data());
    }
    return listado;
}

class CambioDeCifras : public testing::TestWithParam<std::tuple<CasoDeCifras, primos::Repertorio>> {};

TEST_P(CambioDeCifras, ConCadaRepertorio) {
    const auto [caso, repertorio] = GetParam();
    PRUEBA_SALTA_SI_FALTA(repertorio);
    const std::string texto = lista_con_repertorio(caso.primero, ultimo_de(caso.primero), repertorio);
    const std::string& esperado = referencia_lejos(caso.primero);
    EXPECT_EQ(ultima_linea(texto), ultima_linea(esperado));
    EXPECT_TRUE(texto == esperado) << "the whole text differs from the reference";
}

INSTANTIATE_TEST_SUITE_P(Tabla, CambioDeCifras,
                         testing::Combine(testing::ValuesIn(cambios_de_cifras()), prueba::todos_los_repertorios),
                         [](const auto& info) {
                             return "desde" + std::to_string(std::get<0>(info.param).primero) + "_" +
                                    prueba::nombre_repertorio(std::get<1>(info.param));
                         });

// The same places through the listing itself, with the instruction set it picks, on one
// thread and on three.
class CambioDeCifrasEnElListado : public testing::TestWithParam<std::tuple<CasoDeCifras, unsigned>> {};

TEST_P(CambioDeCifrasEnElListado, IgualQueLaReferencia) {
    const auto [caso, hilos] = GetParam();
    std::string texto;
    primos::Salida salida = primos::salida_en_memoria(texto);
    prueba::con_plazo(60, "lista_pares near a change of digits", [&] {
        primos::lista_pares(caso.primero, ultimo_de(caso.primero), salida, hilos);
    });
    const std::string& esperado = referencia_lejos(caso.primero);
    EXPECT_EQ(ultima_linea(texto), ultima_linea(esperado));
    EXPECT_TRUE(texto == esperado) << "the whole text differs from the reference";
}

INSTANTIATE_TEST_SUITE_P(Tabla, CambioDeCifrasEnElListado,
                         testing::Combine(testing::ValuesIn(cambios_de_cifras()), testing::Values(1u, 3u)),
                         [](const auto& info) {
                             return "desde" + std::to_string(std::get<0>(info.param).primero) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "hilos";
                         });

// The whole program. With one processor in its affinity mask it lists on one thread, here
// into a pipe; with all of them and its standard output a file, on one per processor (at
// most 2).
struct Cuenta {
    int32_t cuenta;
    bool un_procesador;
};

void PrintTo(const Cuenta& caso, std::ostream* os) {
    *os << "count " << caso.cuenta << (caso.un_procesador ? ", one processor" : ", all processors");
}

class BordeEnProceso : public testing::TestWithParam<Cuenta> {};

TEST_P(BordeEnProceso, IgualQueLaReferencia) {
    const Cuenta caso = GetParam();
    cpu_set_t antes;
    ASSERT_EQ(sched_getaffinity(0, sizeof antes, &antes), 0);
    if (caso.un_procesador) {
        cpu_set_t uno;
        CPU_ZERO(&uno);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &antes)) {
                CPU_SET(cpu, &uno);
                break;
            }
        }
        // The child inherits the mask of the thread that starts it.
        ASSERT_EQ(sched_setaffinity(0, sizeof uno, &uno), 0);
    }
    prueba::Opciones opciones;
    opciones.segundos_max = 60;
    const std::string entrada = std::to_string(caso.cuenta) + "\n";
    const prueba::Resultado r = caso.un_procesador ? prueba::ejecuta_programa(PRIMOS_PROGRAMA, entrada, opciones)
                                                   : prueba::ejecuta_a_archivo(PRIMOS_PROGRAMA, entrada, opciones);
    ASSERT_EQ(sched_setaffinity(0, sizeof antes, &antes), 0);

    const std::string esperado =
        prueba::prompt + prueba::fijas + referencia_de(8, 2 * static_cast<uint64_t>(caso.cuenta) + 2);
    EXPECT_TRUE(r.a_tiempo) << "the program did not end in time";
    EXPECT_EQ(r.estado, 0);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(cuenta_lineas(r.salida), static_cast<std::size_t>(caso.cuenta));
    EXPECT_EQ(ultima_linea(r.salida), ultima_linea(esperado));
    EXPECT_TRUE(r.salida == esperado) << "the whole text differs from the reference";
}

std::vector<Cuenta> cuentas() {
    std::vector<Cuenta> lista;
    for (bool uno : {true, false})
        for (int32_t k = 1; k <= 3; ++k)
            for (int32_t d : {-1, 0, 1}) lista.push_back({2 + static_cast<int32_t>(bloque) * k + d, uno});
    return lista;
}

INSTANTIATE_TEST_SUITE_P(Tabla, BordeEnProceso, testing::ValuesIn(cuentas()), [](const auto& info) {
    return "cuenta" + std::to_string(info.param.cuenta) + (info.param.un_procesador ? "_un_procesador" : "_todos");
});

}  // namespace
