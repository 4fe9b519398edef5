// The relay of the listing's threads: the turn, who writes the ready blocks, and the waits of
// a thread whose text holds a block not yet written (a watch of the turn, then a suplencia of
// a late thread's block, or sleep). The listing (listado.cpp) formats the blocks and hands
// them over here.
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

// Under the cerrojo: the turn's block's plazo starts now.
void cuenta_plazo(Relevo& relevo) {
    relevo.llegada = Reloj::now();
    const uint64_t turno = relevo.turno.load();
    if (turno < relevo.bloques)
        relevo.latido_llegada = relevo.puestos[hilo_de(relevo, turno)].latido.load(std::memory_order_relaxed);
}

// Wakes every thread asleep in espera_texto, to look again.
void despierta_a_todos(Relevo& relevo) {
    for (unsigned hilo = 0; hilo < relevo.hilos; ++hilo) relevo.puestos[hilo].dormida.aviso.notify_one();
}

// Block `bloque`, the turn's, is written whole by the thread that holds the writing, from
// thread `dueno`'s text (relevo.hilos: from a suplencia): the turn passes on and the thread
// asleep for it is woken. Returns the thread whose text holds the new turn's block when the
// writer is to go on and write it, and relevo.hilos when the writing is let go. A block whose
// thread is watching the turn for it is left to that thread, which writes it at once
// (espera_texto), from its own processor's cache: copied from there, it costs the kernel less
// than from another processor's. When the new turn's block is not ready (or there is none),
// every sleeper is woken: it may list that block in its thread's place, or be done.
unsigned pasa_turno(Relevo& relevo, uint64_t bloque, unsigned dueno) {
    if (relevo.avance != nullptr)
        informa_avance(*relevo.avance, std::min<uint64_t>(relevo.lineas, (bloque + 1) * pares_por_bloque),
                       Reloj::now());
    Dormida* dormida = nullptr;
    unsigned siguiente;
    bool sigue;
    {
        const std::lock_guard cierre(relevo.cerrojo);
        if (dueno < relevo.hilos) {
            relevo.puestos[dueno].texto.bloque = sin_bloque;
            // The text's thread may be asleep until this write.
            if (relevo.puestos[dueno].dormida.bloque == bloque) dormida = &relevo.puestos[dueno].dormida;
        }
        relevo.suplido = sin_bloque;
        relevo.escritas = 0;
        relevo.turno.store(bloque + 1);
        cuenta_plazo(relevo);
        siguiente = bloque + 1 < relevo.bloques ? dueno_de(relevo, bloque + 1) : relevo.hilos;
        sigue = siguiente < relevo.hilos && !relevo.puestos[siguiente].dormida.atento.load();
        relevo.escribiendo.store(sigue);
    }
    if (dormida != nullptr) dormida->aviso.notify_one();
    if (siguiente == relevo.hilos) despierta_a_todos(relevo);
    return sigue ? siguiente : relevo.hilos;
}

// Writes the ready block of the turn, in thread `dueno`'s text, then the next ones for as
// long as the next is ready (pasa_turno). The caller holds the writing (escribiendo).
void escribe_listos(Relevo& relevo, unsigned dueno) {
    while (dueno < relevo.hilos) {
        const uint64_t bloque = relevo.turno.load(std::memory_order_relaxed);
        const Texto& texto = relevo.puestos[dueno].texto;
        if (!escribe_o_detiene(relevo, texto.bytes, texto.largo)) return;
        dueno = pasa_turno(relevo, bloque, dueno);
    }
}

// Under the cerrojo: takes the writing for ready block `bloque` when its turn has come, no
// other thread writes and the listing goes on. The caller then writes it (escribe_listos).
bool ocupa_turno(Relevo& relevo, uint64_t bloque) {
    if (relevo.escribiendo.load() || relevo.detenido.load() || relevo.turno.load() != bloque) return false;
    relevo.escribiendo.store(true);
    return true;
}

// Under the cerrojo: whether the turn's block is late: not ready in any text, nobody writes,
// and the listing goes on. It is for a suplencia once the turn has stood there relevo.plazo.
bool tardio(const Relevo& relevo) {
    const uint64_t turno = relevo.turno.load();
    return turno < relevo.bloques && !relevo.escribiendo.load() && !relevo.detenido.load() &&
           dueno_de(relevo, turno) == relevo.hilos;
}

// Under the cerrojo: takes the turn's block as `suplencia` when it is late and its thread has
// not run for the plazo, or not since one of its blocks was last taken so, and the writing with
// it. A thread seen running starts the plazo afresh.
bool ocupa_suplencia(Relevo& relevo, Suplencia& suplencia) {
    if (!relevo.suplencias || !tardio(relevo)) return false;
    Puesto& ausente = relevo.puestos[hilo_de(relevo, relevo.turno.load())];
    const uint64_t latido = ausente.latido.load(std::memory_order_relaxed);
    if (latido != ausente.latido_suplido) {
        if (latido != relevo.latido_llegada) {
            cuenta_plazo(relevo);
            return false;
        }
        if (Reloj::now() < relevo.llegada + relevo.plazo) return false;
    }
    ausente.latido_suplido = latido;
    relevo.escribiendo.store(true);
    relevo.suplido = relevo.turno.load();
    suplencia = {relevo.suplido, relevo.escritas};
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
    despierta_a_todos(relevo);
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

bool entrega(Relevo& relevo, unsigned hilo, uint64_t bloque, std::size_t largo) {
    bool escribe;
    {
        const std::lock_guard cierre(relevo.cerrojo);
        if (bloque < relevo.turno.load() || bloque == relevo.suplido) return false;
        Texto& texto = relevo.puestos[hilo].texto;
        texto.largo = largo;
        texto.bloque = bloque;
        escribe = ocupa_turno(relevo, bloque);
    }
    if (escribe) escribe_listos(relevo, hilo);
    return true;
}

// The writing is let go after them with block 0's turn kept: its other lines are still to come,
// from its thread or a suplencia, which a sleeper is woken to take.
bool escribe_primeras(Relevo& relevo, const char* texto, std::size_t largo, std::size_t lineas) {
    {
        const std::lock_guard cierre(relevo.cerrojo);
        if (relevo.escritas != 0 || !ocupa_turno(relevo, 0)) return !relevo.detenido.load();
    }
    if (!escribe_o_detiene(relevo, texto, largo)) return false;
    {
        const std::lock_guard cierre(relevo.cerrojo);
        relevo.escritas = lineas;
        cuenta_plazo(relevo);
        relevo.escribiendo.store(false);
    }
    despierta_a_todos(relevo);
    return true;
}

void abre_suplencias(Relevo& relevo) {
    {
        const std::lock_guard cierre(relevo.cerrojo);
        relevo.suplencias = true;
        cuenta_plazo(relevo);
    }
    despierta_a_todos(relevo);
}

void termina_suplencia(Relevo& relevo, uint64_t bloque) {
    escribe_listos(relevo, pasa_turno(relevo, bloque, relevo.hilos));
}

// First awake until `hasta`, as the other thread is most often writing the block before and
// done soon: then it leaves this block to this thread, which writes it from its own cache,
// without being woken; or the turn's block is about to be handed over by its own thread.
bool espera_texto(Relevo& relevo, unsigned hilo, uint64_t ocupante, Reloj::time_point hasta,
                  Suplencia& suplencia) {
    suplencia = {};
    // Nothing of its own in its text: it waits for the listing's end, the turn past the last block.
    const uint64_t aguardado = ocupante == sin_bloque ? relevo.bloques : ocupante;
    const auto escrito = [&] { return relevo.turno.load() > ocupante || relevo.turno.load() == relevo.bloques; };
    Dormida& dormida = relevo.puestos[hilo].dormida;
    dormida.atento.store(true);
    const bool visto = acecha_turno(relevo, aguardado, hasta);
    dormida.atento.store(false);
    if (visto) return true;
    std::unique_lock cierre(relevo.cerrojo);
    if (escrito()) return !relevo.detenido.load();  // since the watch's last look
    const uint64_t turno = relevo.turno.load();
    const unsigned dueno = dueno_de(relevo, turno);
    if (dueno < relevo.hilos && ocupa_turno(relevo, turno)) {
        cierre.unlock();
        escribe_listos(relevo, dueno);
        return !relevo.detenido.load();
    }
    // A late block is listed here rather than waited for: its thread may have no processor.
    dormida.bloque = aguardado;
    while (!escrito() && !relevo.detenido.load() && !ocupa_suplencia(relevo, suplencia)) {
        if (relevo.suplencias && tardio(relevo)) {
            dormida.aviso.wait_until(cierre, relevo.llegada + relevo.plazo);
        } else {
            dormida.aviso.wait(cierre);
        }
    }
    dormida.bloque = sin_bloque;
    return !relevo.detenido.load();
}

// The watch is then doubled when the wait ended while it watched, or within half of
// acecho_maximo, and halved otherwise. On a busy machine the waits are long, the watching
// mostly ends in sleep, and it would only take a processor from the thread that writes; on an
// idle one the watching mostly sees the turn come.
bool espera_adaptada(Relevo& relevo, unsigned hilo, uint64_t ocupante, Reloj::duration& acecho,
                     Suplencia& suplencia) {
    const Reloj::time_point desde = Reloj::now();
    const bool sigue = espera_texto(relevo, hilo, ocupante, desde + acecho, suplencia);
    constexpr Reloj::duration maximo = acecho_maximo;
    const Reloj::duration aguardado = Reloj::now() - desde;
    acecho = aguardado < acecho || aguardado <= maximo / 2 ? std::min<Reloj::duration>(2 * acecho, maximo)
                                                     : std::max<Reloj::duration>(acecho / 2, maximo / 128);
    return sigue;
}

}  // namespace primos
