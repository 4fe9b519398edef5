// Threads through pthread_create and pthread_join, whose refusals are error numbers. Each
// thread gets a stack of the size chosen in hilos.hpp, not the system's default.
#include "hilos.hpp"

#include <algorithm>
#include <climits>

namespace primos {

static void* corre(void* hilo) {
    const Hilo& propio = *static_cast<const Hilo*>(hilo);
    propio.funcion(propio.datos);
    return nullptr;
}

// The stack size, at least the system's least (sysconf's, in newer glibc): a size it does
// not take is a refusal, like any other, and nothing is started.
static bool con_pila_propia(pthread_attr_t& atributos) {
    std::size_t bytes = bytes_pila_hilo;
#ifdef PTHREAD_STACK_MIN
    bytes = std::max<std::size_t>(bytes, PTHREAD_STACK_MIN);
#endif
    return pthread_attr_setstacksize(&atributos, bytes) == 0;
}

bool arranca_hilo(Hilo& hilo, void (*funcion)(void*), void* datos) {
    hilo.funcion = funcion;
    hilo.datos = datos;
    pthread_attr_t atributos;
    if (pthread_attr_init(&atributos) != 0) return false;
    const bool arrancado = con_pila_propia(atributos) && pthread_create(&hilo.id, &atributos, corre, &hilo) == 0;
    pthread_attr_destroy(&atributos);
    return arrancado;
}

void espera_hilo(Hilo& hilo) { pthread_join(hilo.id, nullptr); }

}  // namespace primos
