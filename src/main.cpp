// primos: lists every even number from 4 on as the sum of two primes, the first one the
// smallest that works. Asks for the count, writes the list, then waits for a key.
// Nothing on the way takes memory of the heap but the listing's own setup, which reports
// a refusal as its result; nothing throws. main, the read of the count and the listing are
// noexcept: with no cleanup for an exception passing through them the program needs no
// libgcc_s, whose loading takes stack at start (doc/design.md, "A small stack").
#include "desenlace.hpp"
#include "dialogo.hpp"
#include "eleccion.hpp"
#include "listado.hpp"
#include "plataforma.hpp"

int main() noexcept {
    primos::prepara_plataforma();
    primos::Salida salida = primos::salida_estandar();
    // Progress only for a person who watches standard error while the list goes elsewhere.
    primos::Avance avance;
    avance.activo = !salida.terminal && primos::error_es_terminal();
    avance.con_borrado = primos::terminal_con_borrado();
    avance.escribe = primos::escribe_avance;
    avance.columnas = primos::columnas_avance;
    // A signal that ends the program while the line may be shown erases it first.
    if (avance.activo) primos::vigila_avance(avance.con_borrado);
    // The count comes through the platform's reader of standard input, buffer and all here.
    primos::LecturaEstandar entrada;
    // One thread per processor the process is given (its affinity mask, as taskset and
    // cpusets set it, bounded by its cgroup's CPU quota), up to 2, leaving one to the reader
    // of a pipe, a socket or a terminal.
    const auto elige_hilos = [](const primos::Salida& destino) {
        return primos::hilos_por_defecto(primos::procesadores_concedidos(), destino.con_lector);
    };
    const primos::Desenlace cierre = primos::desenlace(primos::ejecuta(entrada, salida, &avance, elige_hilos));
    if (avance.activo) primos::deja_de_vigilar_avance();
    if (!cierre.mensaje().empty()) primos::escribe_error(cierre.mensaje());
    primos::espera_tecla();
    return cierre.estado;
}
