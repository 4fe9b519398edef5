// The relay's schedules, forced one step at a time rather than met by chance: the test's own
// thread plays the listing's threads in the order a row gives, and a real thread takes a wait
// that may sleep, watch or end in a suplencia (then listed from the reference in one write). Each
// row checks the bytes against the reference listing, which thread made each write, and, at
// each write, the turn and that the text is not free to its thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "linea.hpp"
#include "listado.hpp"
#include "referencia.hpp"
#include "relevo.hpp"

namespace {

using primos::Reloj;
constexpr uint64_t lineas_bloque = primos::pares_por_bloque;
constexpr uint64_t bloques_max = 5;

// The reference listing from 8, bloques_max blocks long, and where each block starts in it.
struct Referencia {
    std::string texto;
    std::size_t inicio[bloques_max + 1];  // bytes before block k; the whole text at bloques_max
    std::size_t primeras;                 // bytes of block 0's first pares_primera_entrega lines
};

const Referencia& referencia_de_bloques() {
    static const Referencia hecha = [] {
        Referencia r;
        r.texto = referencia::listado_criba(8, 8 + 2 * (bloques_max * lineas_bloque - 1));
        std::size_t fin = 0;
        for (uint64_t linea = 0; linea <= bloques_max * lineas_bloque; ++linea) {
            if (linea % lineas_bloque == 0) r.inicio[linea / lineas_bloque] = fin;
            if (linea == primos::pares_primera_entrega) r.primeras = fin;
            if (linea < bloques_max * lineas_bloque) fin = r.texto.find('\n', fin) + 1;
        }
        return r;
    }();
    return hecha;
}

// One step of a schedule, made by thread `hilo` of the listing.
enum class Accion {
    entrega,     // formats block `valor` into its text (its text must be free) and hands it over
    tardia,      // the same, late: the block was listed in a suplencia, and the hand-over is refused
    entrega_real,  // the same as entrega, made by a real thread, which may then write the row's held write
    primeras,    // writes block 0's first lines on their own, as the listing's first write
    propio,      // the listing's look at its own ready block: written if its turn has come and nobody writes
    acecha,      // begins to watch the turn for its ready block, and is held up there
    desatiende,  // its watch runs out without having seen the turn, and it is held up again
    aguarda,     // a real thread waits for its text (espera_texto) without watching: writes the turn's block or sleeps
    acechando,   // the same, watching the turn until it sees it
    junta,       // that real thread ends; `valor` is whether the listing goes on for it
    libre,       // checks whether its text is free (`valor`)
    turno,       // checks the turn (`valor`)
    suelta,      // lets the row's held write go on
    ausente,     // a block of its was listed in a suplencia, and it has not run since
    late,        // it runs (lista_hilo's turn): its next late block waits for the plazo again
    pausa,       // the test's thread sleeps `valor` ms
};

struct Paso {
    Accion accion;
    unsigned hilo;
    uint64_t valor;
};

Paso entrega(unsigned hilo, uint64_t bloque) { return {Accion::entrega, hilo, bloque}; }
Paso tardia(unsigned hilo, uint64_t bloque) { return {Accion::tardia, hilo, bloque}; }
Paso suelta() { return {Accion::suelta, 0, 0}; }
Paso ausente(unsigned hilo) { return {Accion::ausente, hilo, 0}; }
Paso late(unsigned hilo) { return {Accion::late, hilo, 0}; }
Paso pausa(uint64_t ms) { return {Accion::pausa, 0, ms}; }
Paso entrega_real(unsigned hilo, uint64_t bloque) { return {Accion::entrega_real, hilo, bloque}; }
Paso primeras() { return {Accion::primeras, 0, 0}; }
Paso propio(unsigned hilo) { return {Accion::propio, hilo, 0}; }
Paso acecha(unsigned hilo) { return {Accion::acecha, hilo, 0}; }
Paso desatiende(unsigned hilo) { return {Accion::desatiende, hilo, 0}; }
Paso aguarda(unsigned hilo) { return {Accion::aguarda, hilo, 0}; }
Paso acechando(unsigned hilo) { return {Accion::acechando, hilo, 0}; }
Paso junta(unsigned hilo, bool sigue) { return {Accion::junta, hilo, sigue}; }
Paso libre(unsigned hilo, bool si) { return {Accion::libre, hilo, si}; }
Paso turno(uint64_t bloque) { return {Accion::turno, 0, bloque}; }

// A schedule and what it must write. The listing's blocks are bloques_max long; with
// `primeras`, block 0 is written in two parts, its first lines and then the rest.
struct Caso {
    const char* nombre;
    unsigned hilos;
    uint64_t bloques;
    std::vector<Paso> pasos;
    const char* escritores;   // the thread that made each write, in order; the failed one included
    int fallo_en = -1;        // the write (from 0) that fails; -1 for none
    bool primeras = false;
    bool abandonado = false;  // a thread left outside the relay (stopped before the listing restarted alone) holds block 1 ready
    int retenida = -1;        // the write (from 0) held until the row's `suelta`; -1 for none
    int plazo_ms = 0;         // how long the turn stands at a late block before it is listed in a suplencia
};

void PrintTo(const Caso& caso, std::ostream* os) { *os << caso.nombre; }

// The thread of the listing that the running code plays.
thread_local unsigned hilo_actual = 0;

// Waits for `hecho` a loose while (10 s), which only a thread that never comes exceeds.
template <class Condicion>
bool llega(Condicion hecho) {
    const auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!hecho()) {
        if (std::chrono::steady_clock::now() >= hasta) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
}

// A relay of up to three threads (with one, the third is a stopped one's text) and its output.
class Banco {
public:
    explicit Banco(const Caso& caso) : caso_(caso) {
        relevo_.plazo = std::chrono::milliseconds(caso.plazo_ms);
        const Referencia& r = referencia_de_bloques();
        // Room for a block's lines at their longest, as a thread's text has.
        constexpr std::size_t mayor = lineas_bloque * primos::bytes_linea_hasta(8 + 2 * (bloques_max * lineas_bloque - 1));
        for (unsigned h = 0; h < 3; ++h) {
            textos_[h].assign(mayor, '\0');
            puestos_[h].texto.bytes = textos_[h].data();
        }
        if (caso.abandonado) {
            std::memcpy(textos_[caso.hilos].data(), r.texto.data() + r.inicio[1], r.inicio[2] - r.inicio[1]);
            puestos_[caso.hilos].texto.largo = r.inicio[2] - r.inicio[1];
            puestos_[caso.hilos].texto.bloque = 1;
        }
    }

    ~Banco() {
        for (Real& real : reales_) {
            if (!real.hilo.joinable()) continue;
            primos::detiene(relevo_);
            real.hilo.join();
        }
    }

    void corre(const Paso& paso) {
        hilo_actual = paso.hilo;
        const unsigned h = paso.hilo;
        primos::Puesto& puesto = puestos_[h];
        switch (paso.accion) {
            case Accion::entrega:
            case Accion::tardia:
                entrega_en(h, paso.valor, paso.accion == Accion::entrega);
                return;
            case Accion::entrega_real:
                arranca(h, [this, h, b = paso.valor] {
                    entrega_en(h, b, true);
                    return !relevo_.detenido.load();
                });
                return;
            case Accion::primeras:
                primos::escribe_primeras(relevo_, referencia_de_bloques().texto.data(), referencia_de_bloques().primeras,
                                         primos::pares_primera_entrega);
                return;
            case Accion::suelta:
                suelta_.store(true);
                return;
            case Accion::ausente: {
                const std::lock_guard cierre(relevo_.cerrojo);
                puesto.latido_suplido = puesto.latido.load();
                return;
            }
            case Accion::late:
                puesto.latido.fetch_add(1);
                return;
            case Accion::pausa:
                std::this_thread::sleep_for(std::chrono::milliseconds(paso.valor));
                return;
            case Accion::propio:
                mira_el_propio(h);
                return;
            case Accion::acecha:
                puesto.dormida.atento.store(true);
                return;
            case Accion::desatiende:
                puesto.dormida.atento.store(false);
                return;
            case Accion::aguarda:
            case Accion::acechando:
                aguarda_en(h, paso.accion == Accion::acechando);
                return;
            case Accion::junta: {
                Real& real = reales_[h];
                if (!real.hilo.joinable()) {
                    ADD_FAILURE() << "no thread " << h << " to join";
                    return;
                }
                if (!llega([&] { return real.hecho.load(); })) {
                    ADD_FAILURE() << "thread " << h << " still waits for block " << ocupante_[h]
                                  << " with the turn at " << relevo_.turno.load() << ": its wake-up was lost";
                    primos::detiene(relevo_);
                }
                real.hilo.join();
                EXPECT_EQ(real.sigue, paso.valor != 0) << "whether the listing goes on for thread " << h;
                return;
            }
            case Accion::libre:
                EXPECT_EQ(primos::texto_libre(relevo_, ocupante_[h]), paso.valor != 0)
                    << "whether thread " << h << "'s text (block " << ocupante_[h] << ") is free";
                return;
            case Accion::turno:
                EXPECT_EQ(relevo_.turno.load(), paso.valor);
                return;
        }
    }

    // What the relay wrote, checked against the reference and the row.
    void comprueba() {
        for (Real& real : reales_) EXPECT_FALSE(real.hilo.joinable()) << "the row leaves a thread running";
        const Referencia& r = referencia_de_bloques();
        // Where each write ends in the reference.
        std::vector<std::size_t> fines;
        if (caso_.primeras) fines.push_back(r.primeras);
        for (uint64_t b = 0; b < caso_.bloques; ++b) fines.push_back(r.inicio[b + 1]);
        const auto hechas = static_cast<std::size_t>(caso_.fallo_en >= 0 ? caso_.fallo_en : static_cast<int>(fines.size()));
        const std::size_t largo = hechas == 0 ? 0 : fines[hechas - 1];
        EXPECT_EQ(escritores_, caso_.escritores) << "the thread of each write";
        EXPECT_EQ(escrito_.size(), largo);
        EXPECT_TRUE(escrito_ == r.texto.substr(0, largo)) << "the bytes written are not the listing's";
        if (caso_.fallo_en >= 0) {
            EXPECT_TRUE(relevo_.detenido.load()) << "a failed write that does not stop the listing";
        } else {
            EXPECT_EQ(relevo_.turno.load(), caso_.bloques);
            EXPECT_FALSE(relevo_.escribiendo.load());
            EXPECT_FALSE(relevo_.detenido.load());
        }
    }

private:
    struct Real {
        std::thread hilo;
        std::atomic<bool> hecho{false};
        bool sigue = false;
    };

    static int escribe(void* contexto, const char* datos, std::size_t bytes) {
        return static_cast<Banco*>(contexto)->escribe(datos, bytes);
    }

    // The write, in whatever thread makes it: the turn must be that of the block written,
    // and a text being written must not be free to its thread, which would format its next
    // block over it.
    int escribe(const char* datos, std::size_t bytes) {
        const int llamada = llamadas_++;
        escritores_ += static_cast<char>('0' + hilo_actual);
        if (llamada == caso_.retenida) {
            retenedor_.store(static_cast<int>(hilo_actual));
            EXPECT_TRUE(llega([&] { return suelta_.load(); })) << "write " << llamada << " held and never let go";
            retenedor_.store(-1);
        }
        const uint64_t bloque = caso_.primeras && llamada > 0 ? static_cast<uint64_t>(llamada - 1)
                                                              : static_cast<uint64_t>(llamada);
        EXPECT_EQ(relevo_.turno.load(), bloque) << "write " << llamada << " made with the turn elsewhere";
        for (unsigned h = 0; h < caso_.hilos; ++h) {
            if (datos == textos_[h].data()) {
                EXPECT_FALSE(primos::texto_libre(relevo_, ocupante_[h]))
                    << "write " << llamada << ": thread " << h << "'s text is free to it while it is written";
            }
        }
        if (llamada == caso_.fallo_en) return EIO;
        escrito_.append(datos, bytes);
        return 0;
    }

    // The listing's look at its own ready block, as lista_hilo makes it.
    void mira_el_propio(unsigned h) {
        const uint64_t ocupante = ocupante_[h];
        if (relevo_.turno.load() == ocupante && !relevo_.escribiendo.load())
            primos::escribe_propio(relevo_, h, ocupante);
    }

    // Thread h formats block `bloque` into its text and hands it over: taken, or refused as
    // listed in a suplencia (`tomado`).
    void entrega_en(unsigned h, uint64_t bloque, bool tomado) {
        if (!primos::texto_libre(relevo_, ocupante_[h])) {
            ADD_FAILURE() << "thread " << h << " would format block " << bloque << " over block " << ocupante_[h]
                          << ", not yet written";
            return;
        }
        const Referencia& r = referencia_de_bloques();
        const std::size_t desde = bloque == 0 && caso_.primeras ? r.primeras : r.inicio[bloque];
        const std::size_t largo = r.inicio[bloque + 1] - desde;
        std::memcpy(textos_[h].data(), r.texto.data() + desde, largo);
        ocupante_[h] = bloque;
        EXPECT_EQ(primos::entrega(relevo_, h, bloque, largo), tomado)
            << "whether thread " << h << "'s block " << bloque << " is taken";
        if (!tomado) ocupante_[h] = primos::sin_bloque;
    }

    // A real thread that waits for its text as the listing does, then looks at its own block.
    void aguarda_en(unsigned h, bool acechando) {
        arranca(h, [this, h, acechando] {
            // A time past: the watch is one look at the turn.
            const Reloj::time_point hasta = acechando ? Reloj::now() + std::chrono::hours(1) : Reloj::time_point{};
            primos::Suplencia suplencia;
            bool sigue = primos::espera_texto(relevo_, h, ocupante_[h], hasta, suplencia);
            if (sigue && suplencia.bloque != primos::sin_bloque) {
                // Listed as the listing would, in one write here.
                const Referencia& r = referencia_de_bloques();
                const uint64_t b = suplencia.bloque;
                EXPECT_TRUE(suplencia.desde == 0 || (b == 0 && suplencia.desde == primos::pares_primera_entrega))
                    << "a suplencia of block " << b << " from line " << suplencia.desde;
                const std::size_t desde = suplencia.desde == 0 ? r.inicio[b] : r.primeras;
                sigue = primos::escribe_o_detiene(relevo_, r.texto.data() + desde, r.inicio[b + 1] - desde);
                if (sigue) primos::termina_suplencia(relevo_, b);
            }
            if (sigue) mira_el_propio(h);
            return sigue && !relevo_.detenido.load();
        }, acechando);
    }

    // Runs `cuerpo` as thread h on a real thread; returns once that thread is done, asleep for
    // its block, watching the turn (`acechando`), or in the row's held write.
    template <class Cuerpo>
    void arranca(unsigned h, Cuerpo cuerpo, bool acechando = false) {
        Real& real = reales_[h];
        if (real.hilo.joinable()) {
            ADD_FAILURE() << "thread " << h << " already waits";
            return;
        }
        real.hecho.store(false);
        real.hilo = std::thread([h, cuerpo, &real] {
            hilo_actual = h;
            real.sigue = cuerpo();
            real.hecho.store(true);
        });
        primos::Dormida& dormida = puestos_[h].dormida;
        const bool quieto = llega([&] {
            if (real.hecho.load() || retenedor_.load() == static_cast<int>(h)) return true;
            if (acechando) return dormida.atento.load();
            const std::lock_guard cierre(relevo_.cerrojo);
            return dormida.bloque != primos::sin_bloque;
        });
        EXPECT_TRUE(quieto) << "thread " << h << " neither ended, slept, watched nor made the held write";
    }

    const Caso& caso_;
    primos::Salida salida_{escribe, this};
    primos::Puesto puestos_[3];
    std::vector<char> textos_[3];
    primos::Relevo relevo_{caso_.hilos, caso_.bloques, caso_.bloques * lineas_bloque, puestos_, &salida_, nullptr};
    std::atomic<uint64_t> ocupante_[3] = {primos::sin_bloque, primos::sin_bloque, primos::sin_bloque};
    Real reales_[3];
    std::atomic<int> llamadas_{0};
    std::atomic<int> retenedor_{-1};  // the thread in the held write
    std::atomic<bool> suelta_{false};
    std::string escritores_;
    std::string escrito_;
};

// Thread 0 lists blocks 0, 2, 4, thread 1 blocks 1, 3.
const Caso casos[] = {
    {"CadaUnoEscribeElSuyo", 2, 5,
     {entrega(0, 0), turno(1), entrega(1, 1), turno(2), entrega(0, 2), entrega(1, 3), entrega(0, 4)},
     "01010"},
    // A thread hands its block over and goes on searching, or ends: the one before writes it.
    {"ElAnteriorEscribeElDeUnHiloQueSigueOAcabo", 2, 4,
     {entrega(1, 1), libre(1, false), entrega(0, 0), libre(1, true), entrega(1, 3), entrega(0, 2)},
     "0000"},
    // A thread watching the turn for its block writes it itself.
    {"ElQueAcechaEscribeElSuyo", 2, 5,
     {entrega(1, 1), acechando(1), entrega(0, 0), junta(1, true), turno(2), entrega(0, 2), entrega(1, 3),
      entrega(0, 4)},
     "01010"},
    // A thread asleep for its block while the one before is written: the thread writing it
    // writes this one too and wakes it.
    {"ElDormidoLoEscribeElAnterior", 2, 5,
     {entrega_real(0, 0), entrega(1, 1), aguarda(1), suelta(), junta(0, true), junta(1, true), entrega(1, 3),
      entrega(0, 2), entrega(0, 4)},
     "00000", -1, false, false, 0},
    // Block 1 is left to its watching thread, whose watch then runs out unseen: thread 0,
    // its own watch run out, writes block 1 from thread 1's text, then its own block 2.
    {"AcechoVencidoEscribeElDelOtro", 2, 5,
     {entrega(1, 1), acecha(1), entrega(0, 0), turno(1), desatiende(1), entrega(0, 2), aguarda(0), junta(0, true),
      turno(3), entrega(1, 3), entrega(0, 4)},
     "00010"},
    // The same from thread 1: it writes thread 0's block 2, then its own block 3.
    {"AcechoVencidoDelSegundo", 2, 5,
     {entrega(0, 0), entrega(0, 2), acecha(0), entrega(1, 1), turno(2), desatiende(0), entrega(1, 3), aguarda(1),
      junta(1, true), turno(4), entrega(0, 4)},
     "01110"},
    // A text holds its block until it is written, however long its watch: the next block
    // waits for it. Thread 1, back from its watch, writes its own and thread 0's next.
    {"UnBloqueEsperaSuTexto", 2, 5,
     {entrega(1, 1), acecha(1), entrega(0, 0), libre(1, false), entrega(0, 2), libre(0, false), desatiende(1),
      propio(1), libre(0, true), libre(1, true), entrega(1, 3), entrega(0, 4)},
     "01110"},
    // Block 0's first lines go out on their own; the turn stays at block 0 until its rest is
    // written, the sleeper of block 1 with it, or a watcher of block 1.
    {"PrimeraEntregaConDormido", 2, 3,
     {primeras(), entrega_real(0, 0), entrega(1, 1), aguarda(1), turno(0), libre(1, false), suelta(), junta(0, true),
      junta(1, true), entrega(0, 2)},
     "0000", -1, true, false, 1},
    {"PrimeraEntregaConAcecho", 2, 3,
     {entrega(1, 1), acechando(1), primeras(), turno(0), entrega(0, 0), junta(1, true), entrega(0, 2)},
     "0010", -1, true},
    // The listing restarted on one thread after a refused one: a stopped thread's ready
    // block, outside the relay, is never written.
    {"UnHiloQueNoArrancoDejaSuTexto", 1, 3,
     {entrega(0, 0), turno(1), libre(0, true), entrega(0, 1), turno(2), entrega(0, 2), turno(3)},
     "000", -1, false, true},
    // A failed write in each role: the listing stops, nothing more is tried, and each
    // waiting thread is told.
    {"FallaElPropioConDormido", 2, 5,
     {entrega_real(0, 0), entrega(1, 1), aguarda(1), suelta(), junta(0, false), junta(1, false)}, "0", 0, false,
     false, 0},
    {"FallaElDelDormido", 2, 5,
     {entrega_real(0, 0), entrega(1, 1), aguarda(1), suelta(), junta(0, false), junta(1, false), entrega(0, 2)}, "00",
     1, false, false, 0},
    {"FallaElDelQueAcecha", 2, 5, {entrega(1, 1), acechando(1), entrega(0, 0), junta(1, false)}, "01", 1},
    {"FallaTrasElAcechoVencido", 2, 5,
     {entrega(1, 1), acecha(1), entrega(0, 0), desatiende(1), entrega(0, 2), aguarda(0), junta(0, false), aguarda(1),
      junta(1, false)},
     "00", 1},
    {"FallaElDelDormidoPrimero", 2, 5,
     {entrega(0, 0), entrega(0, 2), entrega_real(1, 1), aguarda(0), suelta(), junta(1, false), junta(0, false)},
     "011", 2, false, false, 1},
    {"FallanLasPrimeras", 2, 3, {primeras(), entrega(1, 1), aguarda(1), junta(1, false)}, "0", 0, true},
    // A thread that never runs again after taking a block (thread 1, blocks 1 and 3) holds
    // nothing up: thread 0 lists them when it would wait, and their late hand-overs are refused.
    {"UnHiloSinProcesadorNoDetieneNada", 2, 5,
     {entrega(0, 0), entrega(0, 2), aguarda(0), junta(0, true), turno(3), entrega(0, 4), aguarda(0), junta(0, true),
      turno(5), tardia(1, 1), libre(1, true), tardia(1, 3), libre(1, true)},
     "00000"},
    // Block 0's thread stops after its first lines: their rest is listed from there, once; or
    // before them: block 0 is listed whole, and its first lines are not written again.
    {"SupleElRestoDelPrimero", 2, 3,
     {primeras(), entrega(1, 1), aguarda(1), junta(1, true), turno(2), tardia(0, 0), entrega(0, 2)}, "0110", -1,
     true},
    {"SupleElPrimeroEntero", 2, 3,
     {entrega(1, 1), aguarda(1), junta(1, true), turno(2), primeras(), tardia(0, 0), entrega(0, 2)}, "110"},
    // A sleeper is woken when the turn comes to a block not ready, and lists it: thread 2
    // sleeps for its block 2 while thread 1 lists block 0 (its write held), then lists block 1,
    // whose thread is late, and writes its own. Thread 0 lists 0 and 3, thread 1 1 and 4.
    {"ElDormidoSupleAlDespertar", 3, 5,
     {aguarda(1), entrega(2, 2), aguarda(2), suelta(), junta(1, true), junta(2, true), turno(3), tardia(1, 1),
      entrega(0, 3), entrega(1, 4)},
     "12201", -1, false, false, 0},
    // Within its plazo a late block is waited for: thread 0 sleeps until thread 1 hands block 1
    // over, and thread 1 writes it and thread 0's block 2.
    {"NoSupleAntesDelPlazo", 2, 5,
     {entrega(0, 0), entrega(0, 2), aguarda(0), entrega(1, 1), junta(0, true), entrega(1, 3), entrega(0, 4)},
     "01110", -1, false, false, -1, 3600 * 1000},
    // A thread that has not run since a block of its was listed in a suplencia has its next
    // late block listed at once, without the plazo (of an hour here); once it runs again, the
    // plazo holds.
    {"UnHiloAusenteNoEsperaOtroPlazo", 2, 5,
     {ausente(1), entrega(0, 0), entrega(0, 2), aguarda(0), junta(0, true), turno(3), late(1), entrega(0, 4),
      aguarda(0), entrega(1, 3), junta(0, true)},
     "00011", -1, false, false, -1, 3600 * 1000},
    // A late block whose thread is seen running within the plazo (2 s) is waited for a plazo
    // more: thread 0 is still asleep when thread 1 hands block 1 over, 2.4 s on.
    {"UnHiloQueCorreNoSeSuple", 2, 5,
     {entrega(0, 0), entrega(0, 2), aguarda(0), pausa(1200), late(1), pausa(1200), entrega(1, 1), junta(0, true),
      entrega(1, 3), entrega(0, 4)},
     "01110", -1, false, false, -1, 2000},
    // Past its plazo a late block is listed by the thread asleep for its own.
    {"SupleTrasElPlazo", 2, 5,
     {entrega(0, 0), entrega(0, 2), aguarda(0), junta(0, true), turno(3), entrega(0, 4), aguarda(0), junta(0, true)},
     "00000", -1, false, false, -1, 20},
    // A failed write in a suplencia stops the listing.
    {"FallaLaSuplencia", 2, 5, {entrega(0, 0), entrega(0, 2), aguarda(0), junta(0, false)}, "00", 1},
};

class Relevo : public testing::TestWithParam<Caso> {};

TEST_P(Relevo, EscribeElListadoEnOrden) {
    const Caso& caso = GetParam();
    referencia_de_bloques();
    Banco banco(caso);
    for (const Paso& paso : caso.pasos) banco.corre(paso);
    banco.comprueba();
}

INSTANTIATE_TEST_SUITE_P(Tabla, Relevo, testing::ValuesIn(casos), [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
