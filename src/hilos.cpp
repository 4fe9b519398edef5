// Threads through pthread_create and pthread_join, whose refusals are error numbers.
#include "hilos.hpp"

namespace primos {

static void* corre(void* hilo) {
    const Hilo& propio = *static_cast<const Hilo*>(hilo);
    propio.funcion(propio.datos);
    return nullptr;
}

bool arranca_hilo(Hilo& hilo, void (*funcion)(void*), void* datos) {
    hilo.funcion = funcion;
    hilo.datos = datos;
    return pthread_create(&hilo.id, nullptr, corre, &hilo) == 0;
}

void espera_hilo(Hilo& hilo) { pthread_join(hilo.id, nullptr); }

}  // namespace primos
