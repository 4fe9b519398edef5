// The relay of the listing's threads: the turn, who writes the ready blocks, and the waits of
// a thread whose text holds a block not yet written (a watch of the turn, then sleep).
// The listing (listado.cpp) formats the blocks and hands them over here.
#include "relevo.hpp"

#include <algorithm>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "listado.hpp"

namespace primos {

namespace {

// Under the cerrojo: the thread whose text holds block `bloque` ready; hilos when none does.
unsigned dueno_de(const Relevo& relevo, uint64_t bloque) {
    for (unsigned hilo = 0; hilo < relevo.hilos; ++hilo)
        if (relevo.puestos[hilo].texto.bloque == bloque) return hilo;
    return relevo.hilos;
}

// Writes the ready block of the turn, in thread `dueno`'s text, then the next ones for as
// long as the next is ready. The caller holds the writing (escribiendo). A block whose
// thread is watching the turn for it is left to that thread, which writes it at once
// (espera_texto), from its own processor's cache: copied from there, it costs the kernel
// less than from another processor's.
void escribe_listos(Relevo& relevo, unsigned dueno) {
    for (;;) {
        const uint64_t bloque = relevo.turno.load(std::memory_order_relaxed);
        Texto& texto = relevo.puestos[dueno].texto;
        if (!escribe_o_detiene(relevo, texto.bytes, texto.largo)) return;
        if (relevo.avance != nullptr)
            informa_avance(*relevo.avance, std::min<uint64_t>(relevo.lineas, (bloque + 1) * pares_por_bloque),
                           Reloj::now());
        Dormida* dormida = nullptr;
        bool sigue;
        {
            const std::lock_guard cierre(relevo.cerrojo);
            texto.bloque = sin_bloque;
            relevo.turno.store(bloque + 1);
            // The text's thread may be asleep until this write.
            if (relevo.puestos[dueno].dormida.bloque == bloque) dormida = &relevo.puestos[dueno].dormida;
            dueno = bloque + 1 < relevo.bloques ? dueno_de(relevo, bloque + 1) : relevo.hilos;
            sigue = dueno < relevo.hilos && !relevo.puestos[dueno].dormida.atento.load();
            relevo.escribiendo.store(sigue);
        }
        if (dormida != nullptr) dormida->aviso.notify_one();
        if (!sigue) return;
    }
}

// Under the cerrojo: takes the writing for ready block `bloque` when its turn has come, no
// other thread writes and the listing goes on. The caller then writes it (escribe_listos).
bool ocupa_turno(Relevo& relevo, uint64_t bloque) {
    if (relevo.escribiendo.load() || relevo.detenido.load() || relevo.turno.load() != bloque) return false;
    relevo.escribiendo.store(true);
    return true;
}

// A short wait of a spinning thread, which leaves the processor's other work its share.
void pausa() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield" ::: "memory");
#endif
}

// Watches the turn for block `ocupante` until `hasta`: true when the block's turn has come
// and nobody writes, or when it is written.
bool acecha_turno(Relevo& relevo, uint64_t ocupante, Reloj::time_point hasta) {
    for (unsigned vuelta = 1;; ++vuelta) {
        const uint64_t turno = relevo.turno.load(std::memory_order_acquire);
        if (turno > ocupante || (turno == ocupante && !relevo.escribiendo.load(std::memory_order_relaxed)))
            return true;
        if (relevo.detenido.load(std::memory_order_relaxed)) return false;
        if (vuelta % 64 == 0 && Reloj::now() >= hasta) return false;
        pausa();
    }
}

}  // namespace

void detiene(Relevo& relevo) {
    {
        const std::lock_guard cierre(relevo.cerrojo);
        relevo.detenido.store(true);
    }
    for (unsigned hilo = 0; hilo < relevo.hilos; ++hilo) relevo.puestos[hilo].dormida.aviso.notify_one();
}

bool escribe_o_detiene(Relevo& relevo, const char* texto, std::size_t largo) {
    if (vuelca(*relevo.salida, texto, largo)) return true;
    detiene(relevo);
    return false;
}

bool escribe_propio(Relevo& relevo, unsigned hilo, uint64_t bloque) {
    {
        const std::lock_guard cierre(relevo.cerrojo);
        if (!ocupa_turno(relevo, bloque)) return false;
    }
    escribe_listos(relevo, hilo);
    return true;
}

void entrega(Relevo& relevo, unsigned hilo, uint64_t bloque, std::size_t largo) {
    bool escribe;
    {
        const std::lock_guard cierre(relevo.cerrojo);
        Texto& texto = relevo.puestos[hilo].texto;
        texto.largo = largo;
        texto.bloque = bloque;
        escribe = ocupa_turno(relevo, bloque);
    }
    if (escribe) escribe_listos(relevo, hilo);
}

// First awake until `hasta`, as the other thread is most often writing the block before and
// done soon: then it leaves this block to this thread, which writes it from its own cache,
// without being woken.
bool espera_texto(Relevo& relevo, unsigned hilo, uint64_t ocupante, Reloj::time_point hasta) {
    Dormida& dormida = relevo.puestos[hilo].dormida;
    dormida.atento.store(true);
    const bool visto = acecha_turno(relevo, ocupante, hasta);
    dormida.atento.store(false);
    if (visto) return true;
    std::unique_lock cierre(relevo.cerrojo);
    const uint64_t turno = relevo.turno.load();
    const unsigned dueno = dueno_de(relevo, turno);
    if (dueno < relevo.hilos && ocupa_turno(relevo, turno)) {
        cierre.unlock();
        escribe_listos(relevo, dueno);
        return !relevo.detenido.load();
    }
    dormida.bloque = ocupante;
    dormida.aviso.wait(cierre, [&] { return texto_libre(relevo, ocupante) || relevo.detenido.load(); });
    dormida.bloque = sin_bloque;
    return !relevo.detenido.load();
}

// The watch is then doubled when the wait ended while it watched, or within half of
// acecho_maximo, and halved otherwise. On a busy machine the waits are long, the watching
// mostly ends in sleep, and it would only take a processor from the thread that writes; on an
// idle one the watching mostly sees the turn come.
bool espera_adaptada(Relevo& relevo, unsigned hilo, uint64_t ocupante, Reloj::duration& acecho) {
    const Reloj::time_point desde = Reloj::now();
    const bool sigue = espera_texto(relevo, hilo, ocupante, desde + acecho);
    constexpr Reloj::duration maximo = acecho_maximo;
    const Reloj::duration aguardado = Reloj::now() - desde;
    acecho = aguardado < acecho || aguardado <= maximo / 2 ? std::min<Reloj::duration>(2 * acecho, maximo)
                                                     : std::max<Reloj::duration>(acecho / 2, maximo / 128);
    return sigue;
}

}  // namespace primos
