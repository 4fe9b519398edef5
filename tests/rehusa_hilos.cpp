// arranca_hilo and espera_hilo over pthreads, as the engine's, with the refusals and the holds
// asked for.
// An object of the test program itself, linked before the engine's library, so the engine's
// hilos.cpp is never pulled in.
#include "rehusa_hilos.hpp"

#include <atomic>
#include <chrono>
#include <thread>

#include "cupo.hpp"
#include "hilos.hpp"

namespace {

prueba::Cupo permitidos;
std::atomic<int> pausa{0};  // milliseconds before a refusal
std::atomic<bool> retenidos{false};

void* corre(void* hilo) {
    while (retenidos.load()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    const primos::Hilo& propio = *static_cast<const primos::Hilo*>(hilo);
    propio.funcion(propio.datos);
    return nullptr;
}

}  // namespace

void prueba::permite_hilos(long long cuantos, int pausa_ms) {
    pausa.store(pausa_ms);
    permitidos.permite(cuantos);
}

void prueba::retiene_hilos(bool si) { retenidos.store(si); }

bool primos::arranca_hilo(Hilo& hilo, void (*funcion)(void*), void* datos) {
    if (permitidos.rehusa()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pausa.load()));
        return false;
    }
    hilo.funcion = funcion;
    hilo.datos = datos;
    return pthread_create(&hilo.id, nullptr, corre, &hilo) == 0;
}

void primos::espera_hilo(Hilo& hilo) { pthread_join(hilo.id, nullptr); }
