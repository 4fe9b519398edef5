# Links libatomic to the engine where the compiler calls it for the atomic operations the
# program and its tests do (on 32-bit powerpc, mips and armel, those of 64 bits), found by
# building a program that does them, without and then with -latomic.
include(CheckCXXSourceCompiles)

# 64-bit and bool loads and stores with each order the listing uses (src/motor/listado.cpp), and
# the read-modify-write operations of the tests' counters (tests/cupo.hpp,
# tests/cuenta_reservas.cpp), which link the engine; and the progress line's question whether
# its atomics need a lock, where the compiler cannot answer it (src/plataforma/linux/avance_linux.cpp).
set(primos_atomicas_programa [[
#include <atomic>
#include <cstddef>
#include <cstdint>
std::atomic<std::uint64_t> palabra{0};
std::atomic<long long> cupo{-1};
std::atomic<bool> senal{false};
std::atomic<std::size_t> ancho{0};
bool sin_cerrojo() {
    if constexpr (std::atomic<std::size_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free)
        return true;
    else
        return ancho.is_lock_free() && senal.is_lock_free();
}
int main() {
    if (!sin_cerrojo()) return 1;
    palabra.store(palabra.load(std::memory_order_acquire) + 1);
    palabra.store(palabra.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    palabra.fetch_add(1);
    long long ahora = cupo.load();
    cupo.compare_exchange_weak(ahora, ahora - 1);
    senal.store(!senal.load(std::memory_order_relaxed));
    return static_cast<int>(palabra.load() + static_cast<std::uint64_t>(cupo.load())) + senal.load();
}
]])

check_cxx_source_compiles("${primos_atomicas_programa}" PRIMOS_ATOMICAS_SIN_LIBATOMIC)
if(NOT PRIMOS_ATOMICAS_SIN_LIBATOMIC)
  set(CMAKE_REQUIRED_LIBRARIES atomic)
  check_cxx_source_compiles("${primos_atomicas_programa}" PRIMOS_ATOMICAS_CON_LIBATOMIC)
  unset(CMAKE_REQUIRED_LIBRARIES)
  if(NOT PRIMOS_ATOMICAS_CON_LIBATOMIC)
    message(FATAL_ERROR "The compiler calls libatomic for 64-bit atomic operations, and "
                        "no libatomic was found to link.")
  endif()
  target_link_libraries(motor PUBLIC atomic)
endif()
