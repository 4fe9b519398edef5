// The engine's memory of the heap (src/motor/toma.hpp) for types aligned beyond max_align_t, with
// the real toma_bytes: every Arreglo and Fila lies on its type's alignment, many at once, and
// a size that cannot be rounded up to the alignment is a refusal, not a wrap.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "toma.hpp"

namespace {

// Beyond max_align_t on every architecture the program is built for (16 at most there).
struct alignas(64) Ancha64 {
    uint64_t palabra;
};
struct alignas(128) Ancha128 {
    unsigned char byte;
};
static_assert(alignof(Ancha64) > alignof(std::max_align_t) && alignof(Ancha128) > alignof(std::max_align_t));

// As listado.cpp's Dormida, with the alignment asked of it.
struct alignas(64) Dormida64 {
    std::mutex cerrojo;
    std::condition_variable aviso;
};

bool alineada(const void* memoria, std::size_t alineacion) {
    return reinterpret_cast<std::uintptr_t>(memoria) % alineacion == 0;
}

// Held at once, so that a malloc that ignored the alignment would not hand back the same
// aligned chunk each time: on x86-64, glibc's consecutive chunks of one size lie 16 bytes
// apart modulo 64.
constexpr int a_la_vez = 16;

template <typename T>
class Alineacion : public testing::Test {};

using Anchas = testing::Types<Ancha64, Ancha128>;
TYPED_TEST_SUITE(Alineacion, Anchas);

TYPED_TEST(Alineacion, CadaArregloEnSuAlineacion) {
    for (std::size_t cuantos : {1u, 3u, 1000u}) {
        primos::Arreglo<TypeParam> arreglos[a_la_vez];
        for (auto& arreglo : arreglos) {
            arreglo = primos::toma_arreglo<TypeParam>(cuantos);
            ASSERT_NE(arreglo, nullptr);
            EXPECT_TRUE(alineada(arreglo.get(), alignof(TypeParam))) << cuantos << " objects at " << arreglo.get();
            arreglo[cuantos - 1] = TypeParam{};  // the whole room is there (ASan checks it)
        }
    }
}

TEST(Alineacion, CadaFilaEnSuAlineacion) {
    primos::Fila<Dormida64> filas[a_la_vez];
    for (auto& fila : filas) {
        ASSERT_TRUE(fila.reserva(3));
        for (int i = 0; i < 3; ++i) {
            Dormida64& dormida = fila.agrega();
            EXPECT_TRUE(alineada(&dormida, alignof(Dormida64))) << &dormida;
        }
    }
}

TEST(Alineacion, UnTamanoQueNoSePuedeRedondearSeRehusa) {
    EXPECT_EQ(primos::toma_bytes(SIZE_MAX - 8, 64), nullptr);
    EXPECT_EQ(primos::toma_arreglo<Ancha64>(SIZE_MAX / 2), nullptr);
}

}  // namespace
