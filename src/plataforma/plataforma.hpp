// What differs between platforms: the standard streams at the system level, what the
// terminal lets the progress line take, the processors to list on, and the final wait for a
// key. CMake picks the files: Linux's are plataforma_linux.cpp, avance_linux.cpp (the
// progress line's frames and its erase on a signal) and espera_linux.cpp (the wait);
// Windows' is plataforma_windows.cpp.
#pragma once

#include <cstddef>
#include <string_view>

#include "lector.hpp"
#include "salida.hpp"

namespace primos {

// Called once at start: a reader that goes away and a file-size limit become write errors,
// not signals.
void prepara_plataforma();

// Standard output, written with system calls and no buffering of its own. A descriptor
// left non-blocking is waited on, never failed.
Salida salida_estandar();

// Standard input for the count, read with system calls into the buffer inside it (a local
// object of main's: no memory of the heap) and waited on when left non-blocking. The end of
// the input ends the count; a read that fails ends it too and keeps its errno in `error`.
struct LecturaEstandar final : Lector {
    // A terminal hands over a line at a time, a pipe what has been written to it. The count
    // is a few bytes; this buffer is in main's frame, which a small stack limit must hold.
    char bufer[256];

protected:
    int_type underflow() override;
};

// Standard error goes to a terminal.
bool error_es_terminal();

// Writes a line to standard error; failures are ignored, there is nowhere left to report.
void escribe_error(std::string_view texto);

// Standard error's terminal has the erase-line control ("\x1b[K"): on Linux, TERM names a
// terminal other than "dumb"; never in a Windows console.
bool terminal_con_borrado();

// Writes a frame of the progress line to standard error; `ancho`, the columns the line
// takes once it is written, 0 after an erase (Avance::escribe).
void escribe_avance(std::string_view linea, std::size_t ancho);

// While the progress line may be shown: a signal that ends the program erases the line
// first (with the erase-line control when `con_borrado`, else with blanks), then ends it by
// its default action. Only for signals found at their default action and unblocked; undone
// by deja_de_vigilar_avance, before the final wait. Nothing on Windows.
void vigila_avance(bool con_borrado);
void deja_de_vigilar_avance();

// Columns the progress line may take on standard error now: the terminal's width less its
// last column (a terminal that wraps at once would begin a new row there), or 0 when no
// line may be drawn at all. Asked at each draw, so it follows a resized terminal.
std::size_t columnas_avance();

// Processors this process may run on, at least 1: those of its affinity mask (taskset,
// a cgroup's cpuset, start /affinity), or every processor when the mask cannot be read.
unsigned procesadores_disponibles();

// Processors this process is given: procesadores_disponibles, at most the CPU quota of its
// cgroup and of those above it, rounded up (on Linux, cgroup v2's cpu.max and v1's cfs
// files: procesadores.hpp). Where no quota is set or none can be read, and on Windows,
// procesadores_disponibles.
unsigned procesadores_concedidos();

// The final wait: returns after the person at the console has pressed a key.
void espera_tecla();

}  // namespace primos
