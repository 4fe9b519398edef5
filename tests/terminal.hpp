// The real program on a pseudo-terminal of its own, as a person at a terminal runs it:
// start it, type at it, read what it shows, see how it ends and which terminal settings it
// leaves behind.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <string>
#include <vector>

namespace prueba {

// The program as the session leader with the pseudo-terminal as its controlling terminal,
// so that Ctrl-C, Ctrl-Z and the others typed at the master reach it as signals.
struct Terminal {
    int maestro = -1;
    int esclavo = -1;        // kept open here to read the settings the program leaves behind
    int tubo_salida = -1;    // standard output when it is not the terminal
    int descriptor_hijo = -1;// a pidfd: readable once the program has ended
    pid_t hijo = -1;
    bool recogido = false;   // its end has been collected with waitpid
    std::string pantalla;    // what the program has shown; only the last part on long runs
    std::size_t mostrados = 0;  // bytes shown in all
    // The program starts with every signal at its default action and unblocked, as from an
    // interactive shell, whatever the test was started with; but these, set before arranca.
    std::vector<int> ignoradas;
    std::vector<int> bloqueadas;
    // TERM as the program sees it, whatever the test's own: "dumb" by default, a terminal
    // without the erase-line control, so that the progress line is drawn with blanks.
    std::string tipo = "dumb";

    Terminal() = default;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    ~Terminal();  // kills the program if it still runs and closes everything
};

// Starts `programa` with standard input, output and error on the terminal; with
// salida_a_terminal false, standard output goes to a pipe (tubo_salida) instead, or to the
// file `archivo_salida` when one is named.
void arranca(Terminal& t, const std::string& programa, bool salida_a_terminal = true,
             const char* archivo_salida = nullptr);

// The same with arguments: `orden` is the program and its arguments.
void arranca(Terminal& t, const std::vector<std::string>& orden, bool salida_a_terminal = true,
             const char* archivo_salida = nullptr);

// Types `texto` at the terminal, as keys.
void teclea(const Terminal& t, const std::string& texto);

// Reads the terminal until `texto` has been shown at or after byte `desde` of t.pantalla,
// or the time is up.
bool aparece_texto(Terminal& t, const std::string& texto, int milisegundos = 5000, std::size_t desde = 0);

// Reads the terminal until `bytes` bytes in all have been shown, or the time is up.
bool espera_bytes(Terminal& t, std::size_t bytes, int milisegundos = 5000);

// Keeps reading the terminal, so a program writing to it never blocks, until the program
// ends. Returns its wait status, or -1 when the time ran out (the program is then killed).
int espera_fin(Terminal& t, int milisegundos = 5000);

// Waits until the program has stopped (as by Ctrl-Z). Returns its wait status, or -1.
int espera_parada(Terminal& t, int milisegundos = 5000);

// Waits until the process `pid` (the program, or one it started) sleeps in a system call
// that `buscada` accepts, given its number and first argument; false when the program has
// ended, or the time is up. The kernel shows the call in /proc only while the process
// sleeps in it.
bool espera_en_llamada(Terminal& t, pid_t pid, bool (*buscada)(long numero, unsigned long long primero),
                       int milisegundos = 5000);

// The same for a read of its standard input.
bool espera_lectura(Terminal& t, pid_t pid, int milisegundos = 5000);

// The program has not ended (a stopped program has not ended either).
bool sigue_vivo(Terminal& t);

termios ajustes(const Terminal& t);
bool mismos_ajustes(const termios& a, const termios& b);

}  // namespace prueba
