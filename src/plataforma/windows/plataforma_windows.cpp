// Windows: the standard streams through WriteFile, with each "\n" written as "\r\n" as a
// console program's text output is, and ReadFile; the console's width for the progress
// line; the processors of the affinity mask; and the final wait, which is the command
// interpreter's own pause.
#include <windows.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "plataforma.hpp"

namespace primos {

// The error numbers the exit status and the error line are decided from. A reader that
// went away shows up as ERROR_NO_DATA on Windows and as ERROR_PIPE_NOT_CONNECTED under
// Wine; the C runtime would call the first EINVAL, so the mapping is done here.
static int numero_de_error(DWORD error) {
    switch (error) {
        case ERROR_NO_DATA:
        case ERROR_PIPE_NOT_CONNECTED:
        case ERROR_BROKEN_PIPE: return EPIPE;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_INVALID_HANDLE: return EBADF;
        case ERROR_ACCESS_DENIED: return EACCES;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_FILE_TOO_LARGE: return EFBIG;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        default: return EIO;
    }
}

// The same for a read of standard input, whose end is no error: a pipe whose writer has
// gone, the end of a file. A handle that is missing or open only for writing is EBADF, as
// read(2) says on Linux; one that cannot be read at all (a directory) EINVAL.
static int numero_de_error_al_leer(DWORD error) {
    switch (error) {
        case ERROR_BROKEN_PIPE:
        case ERROR_PIPE_NOT_CONNECTED:
        case ERROR_HANDLE_EOF: return 0;
        case ERROR_INVALID_HANDLE:
        case ERROR_ACCESS_DENIED: return EBADF;
        case ERROR_INVALID_FUNCTION:
        case ERROR_INVALID_PARAMETER: return EINVAL;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_NETNAME_DELETED: return ECONNRESET;
        default: return EIO;
    }
}

// Writes the bytes as they are.
static int escribe_bytes(HANDLE destino, const char* datos, std::size_t bytes) {
    while (bytes > 0) {
        DWORD escritos = 0;
        const DWORD pedidos = static_cast<DWORD>(bytes);  // bytes never exceeds one buffer
        if (!WriteFile(destino, datos, pedidos, &escritos, nullptr)) return numero_de_error(GetLastError());
        if (escritos == 0) return EIO;
        datos += escritos;
        bytes -= escritos;
    }
    return 0;
}

// Writes the text through a fixed buffer, putting "\r" before each "\n".
static int escribe_con_crlf(HANDLE destino, const char* datos, std::size_t bytes) {
    char bufer[1 << 16];
    std::size_t usados = 0;
    for (std::size_t k = 0; k < bytes; ++k) {
        if (usados + 2 > sizeof bufer) {
            if (const int error = escribe_bytes(destino, bufer, usados)) return error;
            usados = 0;
        }
        if (datos[k] == '\n') bufer[usados++] = '\r';
        bufer[usados++] = datos[k];
    }
    return escribe_bytes(destino, bufer, usados);
}

static int escribe_salida_estandar(void*, const char* datos, std::size_t bytes) {
    return escribe_con_crlf(GetStdHandle(STD_OUTPUT_HANDLE), datos, bytes);
}

// A reader that goes away is already a failed write on Windows: there is no signal to set aside.
void prepara_plataforma() {}

Salida salida_estandar() {
    Salida salida;
    salida.escribe = escribe_salida_estandar;
    DWORD modo = 0;
    salida.terminal = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &modo) != 0;
    salida.con_lector = salida.terminal || GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_PIPE;
    return salida;
}

// Standard input a buffer at a time: a console hands over a line, a pipe what has been
// written to it. Without a standard input handle at all (a program started with none),
// the read fails as a closed descriptor does on Linux.
LecturaEstandar::int_type LecturaEstandar::underflow() {
    const HANDLE origen = GetStdHandle(STD_INPUT_HANDLE);
    if (origen == nullptr || origen == INVALID_HANDLE_VALUE) {
        error = EBADF;
        return traits_type::eof();
    }
    DWORD leidos = 0;
    if (!ReadFile(origen, bufer, sizeof bufer, &leidos, nullptr)) {
        error = numero_de_error_al_leer(GetLastError());
        return traits_type::eof();
    }
    if (leidos == 0) return traits_type::eof();
    setg(bufer, bufer, bufer + leidos);
    return traits_type::to_int_type(bufer[0]);
}

bool error_es_terminal() {
    DWORD modo = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &modo) != 0;
}

void escribe_error(std::string_view texto) {
    escribe_con_crlf(GetStdHandle(STD_ERROR_HANDLE), texto.data(), texto.size());
}

// A console takes no escape sequences unless asked to: the line is erased with blanks.
bool terminal_con_borrado() { return false; }

void escribe_avance(std::string_view linea, std::size_t) { escribe_error(linea); }

// Ctrl-C reaches a console program through a handler thread of the system's, not a signal
// that could erase the line first: nothing to do.
void vigila_avance(bool) {}
void deja_de_vigilar_avance() {}

// A console wraps lines at the width of its screen buffer, which may exceed its window's.
std::size_t columnas_avance() {
    CONSOLE_SCREEN_BUFFER_INFO consola{};
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &consola) || consola.dwSize.X < 2) return 0;
    return static_cast<std::size_t>(consola.dwSize.X) - 1;
}

// A process whose threads span several processor groups gets no mask: then every processor.
unsigned procesadores_disponibles() {
    DWORD_PTR proceso = 0, sistema = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &proceso, &sistema) && proceso != 0)
        return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(proceso)));
    return std::max(std::thread::hardware_concurrency(), 1u);
}

// A job object's CPU rate is not read: the mask's processors.
unsigned procesadores_concedidos() { return procesadores_disponibles(); }

// The interpreter prints its own message and waits for a key; at the end of a redirected
// input it returns at once. Its result is of no interest.
void espera_tecla() { static_cast<void>(std::system("pause")); }

}  // namespace primos
