// The block for the exception, and the new-handler that hands it over. One block at a time
// for the whole program: the handler has no other way to find it. The handler is neutral
// without a block (it throws as operator new would without a handler), so reserves taken on
// several threads at once (tests) share the one block, and a handler left in place by
// overlapping reserves does no harm.
#include "reserva.hpp"

#include <atomic>
#include <cstdlib>

namespace primos {

namespace {

// Larger than malloc's caches for one size of chunk: freed, it serves any small request.
constexpr std::size_t bytes_reserva = 16384;

std::atomic<void*> reserva{nullptr};

[[noreturn]] void suelta_reserva() {
    std::free(reserva.exchange(nullptr));
    throw std::bad_alloc();
}

}  // namespace

ReservaParaExcepcion::ReservaParaExcepcion() : bloque_(std::malloc(bytes_reserva)) {
    void* libre = nullptr;
    if (bloque_ == nullptr || !reserva.compare_exchange_strong(libre, bloque_)) return;
    armada_ = true;
    anterior_ = std::set_new_handler(suelta_reserva);
}

ReservaParaExcepcion::~ReservaParaExcepcion() {
    if (!armada_) {
        std::free(bloque_);
        return;
    }
    std::set_new_handler(anterior_);
    void* propio = bloque_;
    if (reserva.compare_exchange_strong(propio, nullptr)) std::free(bloque_);
}

bool ReservaParaExcepcion::entregada() const { return armada_ && reserva.load() != bloque_; }

}  // namespace primos
