// Child process with pipes on its three standard streams (or a given descriptor for standard
// output), read with poll until both output pipes close or the time runs out. Standard input
// may come in timed pieces, or stay open for a key pressed at the end.
#include "proceso.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace prueba {

// One thread does everything in turn: it writes the input, then reads both outputs, then waits for
// the child. It throws only when a pipe or the fork fails; a program that cannot be executed shows
// as status 127.
Resultado ejecuta_programa(const std::string& programa, const std::string& entrada,
                           const Opciones& opciones) {
    std::vector<char*> argv{const_cast<char*>(programa.c_str())};
    for (const std::string& argumento : opciones.argumentos) argv.push_back(const_cast<char*>(argumento.c_str()));
    argv.push_back(nullptr);
    int tubo_entrada[2], tubo_salida[2], tubo_error[2];
    // Close-on-exec drops the child's copies of all six ends, while dup2's copies stay open.
    // Otherwise the child would hold the writing end of its own standard input and never see it
    // end.
    if (pipe2(tubo_entrada, O_CLOEXEC) || pipe2(tubo_salida, O_CLOEXEC) || pipe2(tubo_error, O_CLOEXEC))
        throw std::runtime_error("pipe");
    const pid_t hijo = fork();
    if (hijo < 0) throw std::runtime_error("fork");
    if (hijo == 0) {
        if (opciones.sin_entrada) {
            close(0);
        } else {
            dup2(opciones.descriptor_entrada >= 0 ? opciones.descriptor_entrada : tubo_entrada[0], 0);
        }
        if (opciones.descriptor_salida >= 0) {
            dup2(opciones.descriptor_salida, 1);
        } else if (opciones.archivo_salida != nullptr) {
            const int archivo = open(opciones.archivo_salida, O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(archivo, 1);
        } else {
            dup2(tubo_salida[1], 1);
        }
        dup2(tubo_error[1], 2);
        // The flag belongs to the open file description, which the two ends of a pipe do not
        // share, so the parent's end still blocks.
        if (opciones.entrada_no_bloqueante) fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
        if (opciones.salida_no_bloqueante) fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
        // The parent ignores SIGPIPE from its first call on, and an ignored signal stays ignored
        // through exec: a later child would get EPIPE instead of being ended by the signal.
        signal(SIGPIPE, SIG_DFL);
        if (opciones.bytes_pila != 0) {
            rlimit pila{};
            getrlimit(RLIMIT_STACK, &pila);
            pila.rlim_cur = opciones.bytes_pila;
            setrlimit(RLIMIT_STACK, &pila);
        }
        for (const Opciones::Limite& limite : opciones.limites) {
            rlimit actual{};
            getrlimit(limite.recurso, &actual);
            actual.rlim_cur = limite.bytes;
            setrlimit(limite.recurso, &actual);
        }
        if (opciones.procesador >= 0) {
            cpu_set_t uno;
            CPU_ZERO(&uno);
            CPU_SET(opciones.procesador, &uno);
            sched_setaffinity(0, sizeof uno, &uno);
        }
        // Takes effect at the next exec, so it has to come before execv.
        if (opciones.sin_azar) personality(ADDR_NO_RANDOMIZE);
        // putenv keeps the pointer, not a copy; the strings live in the child's copy of `opciones`
        // until execv passes the environment on.
        for (const std::string& ajuste : opciones.entorno) putenv(const_cast<char*>(ajuste.c_str()));
        execv(programa.c_str(), argv.data());
        // _exit rather than exit: the child must not flush stdio buffers copied from the test
        // program, nor run its exit handlers.
        _exit(127);
    }
    // While the parent held a writing end of an output pipe, its reads would never reach the end,
    // and the loop would run until the time limit.
    close(tubo_entrada[0]);
    close(tubo_salida[1]);
    close(tubo_error[1]);
    // Inputs are small: they fit in the pipe, so writing them all at once cannot block.
    signal(SIGPIPE, SIG_IGN);
    if (!entrada.empty() && write(tubo_entrada[1], entrada.data(), entrada.size()) < 0) {
        // The child may have ended already; what it wrote still tells.
    }
    // Until the input is whole the child has written no more than the prompt: no need to read.
    for (const std::string& trozo : opciones.entrada_tardia) {
        // The pause also comes before the first piece. None of this time counts towards
        // `segundos_max`, whose clock starts further down.
        std::this_thread::sleep_for(std::chrono::milliseconds(opciones.milisegundos_entre_trozos));
        if (write(tubo_entrada[1], trozo.data(), trozo.size()) < 0) {
            // As above.
        }
    }
    int abierta = tubo_entrada[1];
    if (opciones.aviso.empty()) {
        close(abierta);
        abierta = -1;
    }

    Resultado resultado;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(opciones.segundos_max);
    int abiertos[2] = {tubo_salida[0], tubo_error[0]};
    std::string* destinos[2] = {&resultado.salida, &resultado.error};
    bool avisado = false;
    while (abiertos[0] >= 0 || abiertos[1] >= 0) {
        // poll skips a negative descriptor and leaves its revents at 0, so a stream already closed
        // can keep its place.
        pollfd esperados[2] = {{abiertos[0], POLLIN, 0}, {abiertos[1], POLLIN, 0}};
        const auto quedan = std::chrono::duration_cast<std::chrono::milliseconds>(
            limite - std::chrono::steady_clock::now());
        // Less than one millisecond left is cut to 0 and counts as run out.
        if (quedan.count() <= 0 || poll(esperados, 2, static_cast<int>(quedan.count())) == 0) {
            resultado.a_tiempo = false;
            kill(hijo, SIGKILL);
            break;
        }
        for (int k = 0; k < 2; ++k) {
            // Any event leads to a read, not POLLIN alone: a closed writer may report only
            // POLLHUP, and the read that returns 0 is what closes the stream here.
            if (abiertos[k] < 0 || esperados[k].revents == 0) continue;
            char bloque[65536];
            const ssize_t leidos = read(abiertos[k], bloque, sizeof bloque);
            if (leidos <= 0) {
                close(abiertos[k]);
                abiertos[k] = -1;
                continue;
            }
            destinos[k]->append(bloque, static_cast<std::size_t>(leidos));
            if (k == 0 && opciones.milisegundos_entre_lecturas > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(opciones.milisegundos_entre_lecturas));
            if (k == 0 && abierta >= 0 && !avisado && resultado.salida.ends_with(opciones.aviso)) {
                // A child that waits for the key never ends here, so this look cannot fail
                // a correct program; it catches one that does not wait.
                avisado = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                siginfo_t fin{};
                // WNOWAIT leaves an ended child to be collected by the waitpid below. With
                // WNOHANG, a child still running gives 0 and a si_pid of 0.
                resultado.esperaba = waitid(P_PID, static_cast<id_t>(hijo), &fin, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                                     fin.si_pid == 0;
                if (write(abierta, opciones.tecla.data(), opciones.tecla.size()) < 0) {
                    // As above: the result tells.
                }
            }
            // A read may bring more than asked: with `bytes_a_leer` 100 and 4096 bytes read, 100
            // are kept. Standard error is still read to its end.
            if (k == 0 && resultado.salida.size() >= opciones.bytes_a_leer) {
                resultado.salida.resize(opciones.bytes_a_leer);
                close(abiertos[0]);  // the reader goes away, as `head` does
                abiertos[0] = -1;
            }
        }
    }
    for (int descriptor : abiertos)
        if (descriptor >= 0) close(descriptor);
    // Closed before waitpid, so that a child still reading standard input sees its end instead of
    // keeping both waiting.
    if (abierta >= 0) close(abierta);
    int estado = 0;
    waitpid(hijo, &estado, 0);
    // Only one of these two holds; the other field keeps its default, -1 for the status or 0 for
    // the signal.
    if (WIFEXITED(estado)) resultado.estado = WEXITSTATUS(estado);
    if (WIFSIGNALED(estado)) resultado.senal = WTERMSIG(estado);
    return resultado;
}

Resultado ejecuta_a_archivo(const std::string& programa, const std::string& entrada, Opciones opciones) {
    // The process number keeps test programs running at once apart; calls within one process reuse
    // the name, and opening the file truncates it.
    const std::string archivo = (std::filesystem::temp_directory_path() /
                                 ("primos_salida_" + std::to_string(getpid()) + ".txt")).string();
    opciones.archivo_salida = archivo.c_str();
    Resultado r = ejecuta_programa(programa, entrada, opciones);
    r.salida = lee_archivo(archivo);
    std::remove(archivo.c_str());
    return r;
}

std::string suma_de(const std::vector<std::string>& orden, const std::string& entrada, bool a_archivo) {
    Opciones opciones;
    // The trap removes the temporary file however the script ends.
    const char* const guion = a_archivo ? "f=$(mktemp) || exit 1; trap 'rm -f \"$f\"' EXIT; \"$@\" > \"$f\" && sha256sum < \"$f\""
                                        : "\"$@\" | sha256sum";
    // "bash" becomes $0, so "$@" is exactly `orden`, with no quoting needed. Without pipefail the
    // status would be sha256sum's alone, hiding a failure of the program.
    opciones.argumentos = {"-o", "pipefail", "-c", guion, "bash"};
    opciones.argumentos.insert(opciones.argumentos.end(), orden.begin(), orden.end());
    opciones.segundos_max = 300;
    const Resultado r = ejecuta_programa("/bin/bash", entrada, opciones);
    // sha256sum writes 64 hexadecimal digits and then a file name, so anything shorter is no sum.
    if (!r.a_tiempo || r.estado != 0 || r.salida.size() < 64) return "";
    return r.salida.substr(0, 64);
}

Resultado ejecuta_env(const std::vector<std::string>& argumentos, int segundos_max) {
    Opciones opciones;
    opciones.argumentos = argumentos;
    opciones.segundos_max = segundos_max;
    // env looks the program up in PATH, which execv does not do.
    return ejecuta_programa("/usr/bin/env", "", opciones);
}

std::string lee_archivo(const std::string& ruta) {
    std::ifstream entrada(ruta, std::ios::binary);
    // A file that did not open gives a stream with nothing to read, hence the empty string.
    return {std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
}

}  // namespace prueba
