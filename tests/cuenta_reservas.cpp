// operator new and delete replaced by malloc and free, and the engine's toma_bytes by one of
// its own, with a count of the calls and the refusals asked for; a refused operator new goes
// through the new-handler as libstdc++'s does. This toma_bytes takes the place of the
// engine's (src/motor/toma.cpp) at link time: an object of the program itself is linked before
// the engine's library, whose object is then never pulled in.
#include "cuenta_reservas.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

#include "cupo.hpp"
#include "toma.hpp"

namespace {

std::atomic<prueba::Reservas> llamadas{0};
std::atomic<prueba::Reservas> llamadas_toma{0};
prueba::Cupo permitidas;

bool rehusada() { return permitidas.rehusa(); }

}  // namespace

namespace prueba {
Reservas reservas() { return llamadas.load(); }
Reservas tomas() { return llamadas_toma.load(); }
void permite_reservas(long long cuantas) { permitidas.permite(cuantas); }
}  // namespace prueba

void* primos::toma_bytes(std::size_t bytes, std::size_t alineacion) noexcept {
    llamadas_toma.fetch_add(1);
    return rehusada() ? nullptr : primos::toma_del_sistema(bytes, alineacion);
}

void* operator new(std::size_t bytes) {
    llamadas.fetch_add(1);
    for (;;) {
        if (!rehusada()) {
            if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) return p;
        }
        const std::new_handler atiende = std::get_new_handler();
        if (atiende == nullptr) throw std::bad_alloc();
        atiende();
    }
}

void* operator new[](std::size_t bytes) { return operator new(bytes); }

// The forms that return null instead of throwing, as libstdc++ makes them, so that every form
// but the aligned ones comes from malloc: a sanitizer's own nothrow new, paired with the free
// below, is a mismatch it aborts on (GoogleTest's own code uses it on Debian 13).
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    try {
        return operator new(bytes);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return operator new(bytes, std::nothrow); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
