// Runs the real program as a child process with a given standard input and captures what
// it writes, its exit status and the signal that ended it, if any.
#pragma once

#include <string>
#include <vector>

namespace prueba {

struct Opciones {
    std::vector<std::string> argumentos;           // command-line arguments after the name
    std::size_t bytes_a_leer = std::string::npos;  // close the output pipe after this many bytes
    const char* archivo_salida = nullptr;          // standard output to this file instead
    int segundos_max = 120;                        // killed after this long
    unsigned long long bytes_pila = 0;             // the child's stack limit, 0: as it is
    // Other limits for the child (setrlimit's soft limit), as the shell's ulimit sets them.
    struct Limite {
        int recurso;  // RLIMIT_AS, RLIMIT_DATA, ...
        unsigned long long bytes;
    };
    std::vector<Limite> limites;
    // The child on this processor alone (as taskset -c sets it), -1: as it is.
    int procesador = -1;
    // The child's address space laid out without chance (setarch -R): its stack starts at
    // the same place in every run, given the same environment and program name.
    bool sin_azar = false;
    // Settings ("NAME=value") added to the child's environment.
    std::vector<std::string> entorno;
    // A key pressed at the end: standard input stays open; half a second after standard
    // output ends with `aviso`, `tecla` is written to it, and it is closed only once the
    // child's output has ended. Empty `aviso`: standard input is closed after `entrada`.
    std::string aviso;
    std::string tecla;
    // Standard output to this descriptor (a socket, a terminal) instead of the pipe; the
    // caller reads it and closes it.
    int descriptor_salida = -1;
    // Standard input from this descriptor (a directory, a socket, ...) instead of the pipe,
    // or no standard input at all; `entrada` is then not written anywhere.
    int descriptor_entrada = -1;
    bool sin_entrada = false;
    // O_NONBLOCK on the child's end of the standard output or standard input pipe, as a
    // parent program may leave it.
    bool salida_no_bloqueante = false;
    bool entrada_no_bloqueante = false;
    // A slow reader: this pause after each read of standard output.
    int milisegundos_entre_lecturas = 0;
    // More standard input after `entrada`, each piece written this long after the one before.
    std::vector<std::string> entrada_tardia;
    int milisegundos_entre_trozos = 0;
};

struct Resultado {
    std::string salida;
    std::string error;
    int estado = -1;   // exit status, -1 when ended by a signal
    int senal = 0;     // signal that ended it, 0 if none
    bool a_tiempo = true;
    bool esperaba = false;  // still running half a second after `aviso` appeared
};

Resultado ejecuta_programa(const std::string& programa, const std::string& entrada,
                           const Opciones& opciones = {});

// The same with standard output in a new file, read back into `salida` and removed: output
// that no other process reads as it comes, which primos lists on one thread a processor
// (with a pipe it leaves one processor to the reader).
Resultado ejecuta_a_archivo(const std::string& programa, const std::string& entrada, Opciones opciones = {});

// SHA-256 of the whole standard output of `orden` (a program and its arguments) with standard
// input `entrada`, hashed as it comes (a listing of 10^7 lines is 250 MB), or with `a_archivo`
// written to a temporary file first; empty when the program or the pipe fails.
std::string suma_de(const std::vector<std::string>& orden, const std::string& entrada, bool a_archivo = false);

// /usr/bin/env with these arguments (settings, then a program and its own), no standard
// input, killed after `segundos_max`: for the build and packaging tools the tests drive.
Resultado ejecuta_env(const std::vector<std::string>& argumentos, int segundos_max);

// A whole file's bytes; empty when it cannot be read.
std::string lee_archivo(const std::string& ruta);

}  // namespace prueba
