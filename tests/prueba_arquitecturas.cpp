// The program cross-built for other machines (presets s390x, arm64, i386, powerpc, mipsel:
// big-endian, and 32-bit) and run under qemu-user, and this program under qemu-x86_64 as
// processors without AVX-512 and without AVX2: the same bytes as the native program at counts
// around word and block edges, with one listing thread and with several, and the checksums
// of long listings; the typed inputs' table, a reader that leaves, a full disk.
#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "casos_proceso.hpp"
#include "listado.hpp"
#include "proceso.hpp"
#include "sumas.hpp"

namespace {

struct Arquitectura {
    const char* nombre;  // for a cross build, the preset, which builds build/<nombre>/primos
    const char* qemu;    // empty when this qemu-user is not installed
    const char* modelo = nullptr;  // for this program under qemu-x86_64: the processor it emulates
};

void PrintTo(const Arquitectura& arquitectura, std::ostream* os) { *os << arquitectura.nombre; }

const Arquitectura arquitecturas[] = {
    {"s390x", PRIMOS_QEMU_S390X},      // big-endian, 64-bit
    {"arm64", PRIMOS_QEMU_ARM64},      // little-endian, 64-bit
    {"i386", PRIMOS_QEMU_I386},        // little-endian, 32-bit
    {"powerpc", PRIMOS_QEMU_PPC},      // big-endian, 32-bit
    {"mipsel", PRIMOS_QEMU_MIPSEL},    // little-endian, 32-bit
#if defined(__x86_64__)
    // The instruction set is chosen at run time (src/motor/repertorio.cpp): where the tests run, the
    // program may take its AVX-512 path; these take the AVX2 path, and the portable one.
    {"x86_64_sin_avx512", PRIMOS_QEMU_X86_64, PRIMOS_MODELO_SIN_AVX512},
    {"x86_64_sin_avx2", PRIMOS_QEMU_X86_64, PRIMOS_MODELO_SIN_AVX2},
#endif
};

std::string programa_de(const Arquitectura& arquitectura) {
    if (arquitectura.modelo != nullptr) return PRIMOS_PROGRAMA;
    return std::string(PRIMOS_CONSTRUCCION "/") + arquitectura.nombre + "/primos";
}

// What runs the program: qemu, with the processor model if there is one, then the program.
std::vector<std::string> orden_de(const Arquitectura& arquitectura) {
    std::vector<std::string> orden = {arquitectura.qemu};
    if (arquitectura.modelo != nullptr) orden.insert(orden.end(), {"-cpu", arquitectura.modelo});
    orden.push_back(programa_de(arquitectura));
    return orden;
}

// Why the test cannot run here: the program not built or qemu missing; empty if it can.
std::string lo_que_falta(const Arquitectura& arquitectura) {
    if (!std::filesystem::exists(programa_de(arquitectura)))
        return programa_de(arquitectura) + " is not built (cmake --preset " + arquitectura.nombre +
               " && cmake --build --preset " + arquitectura.nombre + ")";
    if (std::string(arquitectura.qemu).empty()) return "qemu-user is not installed";
    return "";
}

// With `a_archivo`, standard output is a file, which the program lists into on one thread a
// processor (into a pipe, it leaves one processor to the reader).
prueba::Resultado en_qemu(const Arquitectura& arquitectura, const std::string& entrada,
                          prueba::Opciones opciones = {}, bool a_archivo = false) {
    const std::vector<std::string> orden = orden_de(arquitectura);
    opciones.argumentos.insert(opciones.argumentos.begin(), orden.begin() + 1, orden.end());
    return a_archivo ? prueba::ejecuta_a_archivo(arquitectura.qemu, entrada, opciones)
                     : prueba::ejecuta_programa(arquitectura.qemu, entrada, opciones);
}

// Runs accion() with this thread, and so every child it starts, on one processor only when
// `uno`: the program then lists on one thread. With all of them, the tests give the program
// a file for its output, so that it lists on as many threads as it can.
template <class Accion>
void con_procesadores(bool uno, Accion accion) {
    cpu_set_t antes;
    const bool cambia = uno && sched_getaffinity(0, sizeof antes, &antes) == 0;
    if (cambia) {
        cpu_set_t mascara;
        CPU_ZERO(&mascara);
        int cpu = 0;
        while (!CPU_ISSET(cpu, &antes)) ++cpu;
        CPU_SET(cpu, &mascara);
        sched_setaffinity(0, sizeof mascara, &mascara);
    }
    accion();
    if (cambia) sched_setaffinity(0, sizeof antes, &antes);
}

// Where two texts first differ, line by line, for a short message instead of a diff.
std::string primera_diferencia(const std::string& obtenido, const std::string& esperado) {
    std::istringstream a(obtenido), b(esperado);
    std::string linea_a, linea_b;
    for (std::size_t linea = 1;; ++linea) {
        const bool hay_a = static_cast<bool>(std::getline(a, linea_a));
        const bool hay_b = static_cast<bool>(std::getline(b, linea_b));
        if (!hay_a && !hay_b) return "the same lines; the last line ends differently";
        if (hay_a != hay_b || linea_a != linea_b)
            return "line " + std::to_string(linea) + ": \"" + (hay_a ? linea_a : "(none)") +
                   "\" where the native program writes \"" + (hay_b ? linea_b : "(none)") + "\"";
    }
}

// The typed inputs' table: exact bytes, status 0, nothing on standard error.
class TablaEnQemu : public testing::TestWithParam<std::tuple<Arquitectura, prueba::Caso>> {};

TEST_P(TablaEnQemu, SalidaExacta) {
    const auto& [arquitectura, caso] = GetParam();
    if (const std::string falta = lo_que_falta(arquitectura); !falta.empty()) GTEST_SKIP() << falta;
    const prueba::Resultado r = en_qemu(arquitectura, caso.entrada);
    EXPECT_EQ(r.salida, caso.salida) << caso.motivo;
    EXPECT_EQ(r.estado, 0);
    EXPECT_EQ(r.error, "");
}

INSTANTIATE_TEST_SUITE_P(Tabla, TablaEnQemu,
                         testing::Combine(testing::ValuesIn(arquitecturas),
                                          testing::ValuesIn(prueba::casos_de_proceso)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).nombre) + "_" +
                                    std::get<1>(info.param).nombre;
                         });

// A count and the processors the program may use; for a long listing, its checksum.
struct Cuenta {
    uint64_t cuenta;
    bool un_procesador;
    const char* suma = nullptr;  // the native program's SHA-256, in sumas.hpp
};

void PrintTo(const Cuenta& caso, std::ostream* os) {
    *os << "count " << caso.cuenta << (caso.un_procesador ? ", one processor" : ", all processors");
}

using ConCuenta = testing::TestParamInfo<std::tuple<Arquitectura, Cuenta>>;

std::string nombre_con_cuenta(const ConCuenta& info) {
    const Cuenta caso = std::get<1>(info.param);
    return std::string(std::get<0>(info.param).nombre) + "_cuenta" + std::to_string(caso.cuenta) +
           (caso.un_procesador ? "_un_procesador" : "_todos");
}

class CuentaEnQemu : public testing::TestWithParam<std::tuple<Arquitectura, Cuenta>> {};

TEST_P(CuentaEnQemu, IgualQueElProgramaNativo) {
    const auto& [arquitectura, caso] = GetParam();
    if (const std::string falta = lo_que_falta(arquitectura); !falta.empty()) GTEST_SKIP() << falta;
    const std::string entrada = std::to_string(caso.cuenta) + "\n";
    prueba::Opciones opciones;
    opciones.segundos_max = 60;
    const prueba::Resultado nativo = prueba::ejecuta_programa(PRIMOS_PROGRAMA, entrada, opciones);
    ASSERT_EQ(nativo.estado, 0);
    prueba::Resultado r;
    con_procesadores(caso.un_procesador,
                     [&] { r = en_qemu(arquitectura, entrada, opciones, !caso.un_procesador); });
    EXPECT_TRUE(r.a_tiempo) << "the program did not end in time";
    EXPECT_EQ(r.estado, 0);
    EXPECT_EQ(r.error, "");
    // Compared whole rather than with EXPECT_EQ, whose diff of two long texts takes minutes.
    EXPECT_TRUE(r.salida == nativo.salida) << primera_diferencia(r.salida, nativo.salida);
}

// Counts: the two fixed lines, then the numbers searched from 8 on, in words of 64, a first
// delivery of pares_primera_entrega and blocks of pares_por_bloque. Within one block the
// program lists on one thread whatever the processors; from two blocks on, also with one.
std::vector<Cuenta> cuentas() {
    constexpr uint64_t bloque = primos::pares_por_bloque;
    constexpr uint64_t primera = primos::pares_primera_entrega;
    std::vector<uint64_t> buscadas = {63, 64, 65, 128, primera - 1, primera, primera + 1};
    for (uint64_t k = 1; k <= 3; ++k)
        for (uint64_t n : {k * bloque - 1, k * bloque, k * bloque + 1}) buscadas.push_back(n);
    buscadas.push_back(bloque + 65);
    buscadas.push_back(4 * bloque + 100);
    std::vector<Cuenta> lista;
    for (uint64_t n : buscadas) {
        lista.push_back({2 + n, false});
        if (n > bloque) lista.push_back({2 + n, true});
    }
    return lista;
}

INSTANTIATE_TEST_SUITE_P(Tabla, CuentaEnQemu,
                         testing::Combine(testing::ValuesIn(arquitecturas), testing::ValuesIn(cuentas())),
                         nombre_con_cuenta);

class LargaEnQemu : public testing::TestWithParam<std::tuple<Arquitectura, Cuenta>> {};

TEST_P(LargaEnQemu, LaMismaSumaQueElProgramaNativo) {
    const auto& [arquitectura, caso] = GetParam();
    if (const std::string falta = lo_que_falta(arquitectura); !falta.empty()) GTEST_SKIP() << falta;
    const std::string entrada = std::to_string(caso.cuenta) + "\n";
    const std::string nativa = prueba::suma_de({PRIMOS_PROGRAMA}, entrada);
    std::string suma;
    con_procesadores(caso.un_procesador,
                     [&] { suma = prueba::suma_de(orden_de(arquitectura), entrada, !caso.un_procesador); });
    EXPECT_EQ(suma, nativa);
    EXPECT_EQ(suma, caso.suma);
}

INSTANTIATE_TEST_SUITE_P(Tabla, LargaEnQemu,
                         testing::Combine(testing::ValuesIn(arquitecturas),
                                          testing::Values(Cuenta{1000000, true, prueba::suma_1e6},
                                                          Cuenta{1000000, false, prueba::suma_1e6},
                                                          Cuenta{10000000, false, prueba::suma_1e7})),
                         nombre_con_cuenta);

class ErroresEnQemu : public testing::TestWithParam<Arquitectura> {};

TEST_P(ErroresEnQemu, LectorQueSeVaYDiscoLleno) {
    const Arquitectura arquitectura = GetParam();
    if (const std::string falta = lo_que_falta(arquitectura); !falta.empty()) GTEST_SKIP() << falta;
    // Read as 2147483647; the reader leaves after a few lines: not an error.
    const std::string inicio = prueba::prompt + prueba::fijas + "8 = 3 + 5\n10 = 3 + 7\n12 = 5 + 7\n";
    prueba::Opciones opciones;
    opciones.bytes_a_leer = inicio.size();
    opciones.segundos_max = 30;
    const prueba::Resultado r = en_qemu(arquitectura, "99999999999\n", opciones);
    EXPECT_TRUE(r.a_tiempo);
    EXPECT_EQ(r.salida, inicio);
    EXPECT_EQ(r.estado, 0);
    EXPECT_EQ(r.error, "");

    prueba::Opciones llena;
    llena.archivo_salida = "/dev/full";
    const prueba::Resultado sin_sitio = en_qemu(arquitectura, "1000\n", llena);
    EXPECT_EQ(sin_sitio.estado, 1);
    EXPECT_EQ(sin_sitio.error, "primos: error al escribir la salida: no queda espacio en el dispositivo\n");
}

INSTANTIATE_TEST_SUITE_P(Tabla, ErroresEnQemu, testing::ValuesIn(arquitecturas),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
