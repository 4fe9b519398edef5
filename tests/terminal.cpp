// The pseudo-terminal driver for the tests: openpty, a child that makes it its controlling
// terminal, a pidfd to learn of its end at once, and poll over both.
#include "terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace prueba {

namespace {

// Kept of the screen on long runs; enough for any text a test looks for.
constexpr std::size_t pantalla_max = 1 << 20;

using reloj = std::chrono::steady_clock;

// Rounds down, so less than a full millisecond left counts as 0. A limit already past also gives
// 0, never a negative number, which poll would take as a wait without end.
int milisegundos_hasta(reloj::time_point limite) {
    const auto quedan = std::chrono::duration_cast<std::chrono::milliseconds>(limite - reloj::now()).count();
    return quedan > 0 ? static_cast<int>(quedan) : 0;
}

// Takes what the terminal has to show right now, without waiting.
void lee_disponible(Terminal& t) {
    char bloque[65536];
    const ssize_t n = read(t.maestro, bloque, sizeof bloque);
    // The master does not block, so with nothing to read this is -1 and the screen stays as it
    // was.
    if (n <= 0) return;
    t.pantalla.append(bloque, static_cast<std::size_t>(n));
    t.mostrados += static_cast<std::size_t>(n);
    // Past 1 MiB only the last 512 KiB stay, so the costly erase comes once per half MiB or so and
    // not at each read. It shifts positions in pantalla; mostrados keeps counting from the start.
    if (t.pantalla.size() > pantalla_max) t.pantalla.erase(0, t.pantalla.size() - pantalla_max / 2);
}

// Waits at most `milisegundos` for the terminal to show something and reads it.
// False when nothing came in time.
bool lee_pantalla(Terminal& t, int milisegundos) {
    pollfd p{t.maestro, POLLIN, 0};
    // A hang-up without data also ends the wait, and counts as nothing shown.
    if (poll(&p, 1, milisegundos) <= 0 || (p.revents & POLLIN) == 0) return false;
    lee_disponible(t);
    return true;
}

// Blocks until the program ends, so it is called only once the pidfd is readable or after SIGKILL.
// Setting recogido keeps the destructor from signalling a pid that the system may have given to
// another process.
int recoge(Terminal& t) {
    int estado = 0;
    waitpid(t.hijo, &estado, 0);
    t.recogido = true;
    return estado;
}

}  // namespace

void arranca(Terminal& t, const std::string& programa, bool salida_a_terminal,
             const char* archivo_salida) {
    arranca(t, std::vector<std::string>{programa}, salida_a_terminal, archivo_salida);
}

void arranca(Terminal& t, const std::vector<std::string>& orden, bool salida_a_terminal,
             const char* archivo_salida) {
    std::vector<char*> argumentos;
    for (const std::string& argumento : orden) argumentos.push_back(const_cast<char*>(argumento.c_str()));
    argumentos.push_back(nullptr);
    if (openpty(&t.maestro, &t.esclavo, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
    // Lets lee_disponible return at once when there is nothing to read.
    fcntl(t.maestro, F_SETFL, fcntl(t.maestro, F_GETFL) | O_NONBLOCK);
    int tubo[2] = {-1, -1};
    if (!salida_a_terminal && pipe(tubo) != 0) throw std::runtime_error("pipe");
    t.hijo = fork();
    if (t.hijo < 0) throw std::runtime_error("fork");
    if (t.hijo == 0) {
        sigset_t bloqueadas;
        sigemptyset(&bloqueadas);
        for (int senal = 1; senal < NSIG; ++senal) signal(senal, SIG_DFL);  // refused for some: no matter
        // Ignored signals and the mask survive execv, so what is set here is what the program
        // starts with.
        for (int senal : t.ignoradas) signal(senal, SIG_IGN);
        for (int senal : t.bloqueadas) sigaddset(&bloqueadas, senal);
        sigprocmask(SIG_SETMASK, &bloqueadas, nullptr);
        setenv("TERM", t.tipo.c_str(), 1);
        // Only a session leader without a terminal can take one with TIOCSCTTY, so setsid comes
        // first.
        setsid();
        ioctl(t.esclavo, TIOCSCTTY, 0);
        dup2(t.esclavo, 0);
        dup2(salida_a_terminal ? t.esclavo : tubo[1], 1);
        if (!salida_a_terminal && archivo_salida != nullptr)
            dup2(open(archivo_salida, O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        dup2(t.esclavo, 2);
        close(t.maestro);
        close(t.esclavo);
        // The copies on 0, 1 and 2 stay open; a leftover write end would keep the pipe from ever
        // reaching its end of file.
        if (tubo[0] >= 0) close(tubo[0]), close(tubo[1]);
        execv(argumentos[0], argumentos.data());
        // Reached only when execv fails. _exit skips the parent's exit handlers and unflushed
        // buffers, which fork duplicated.
        _exit(127);
    }
    // The parent's write end must go too, or a reader of tubo_salida would never see the end of
    // file.
    if (tubo[1] >= 0) close(tubo[1]);
    t.tubo_salida = tubo[0];
    // Works even if the child has already ended: until waitpid collects it, its pid cannot be
    // reused.
    t.descriptor_hijo = static_cast<int>(syscall(SYS_pidfd_open, t.hijo, 0));
    if (t.descriptor_hijo < 0) throw std::runtime_error("pidfd_open");
}

Terminal::~Terminal() {
    if (hijo > 0 && !recogido) {
        kill(hijo, SIGKILL);
        waitpid(hijo, nullptr, 0);
    }
    for (int descriptor : {maestro, esclavo, tubo_salida, descriptor_hijo})
        if (descriptor >= 0) close(descriptor);
}

void teclea(const Terminal& t, const std::string& texto) {
    // With the master not blocking, a full input queue can give a short write, which counts as a
    // failure.
    if (write(t.maestro, texto.data(), texto.size()) != static_cast<ssize_t>(texto.size()))
        throw std::runtime_error("could not type at the terminal");
}

bool aparece_texto(Terminal& t, const std::string& texto, int milisegundos, std::size_t desde) {
    const auto limite = reloj::now() + std::chrono::milliseconds(milisegundos);
    // Looks before it reads, so text already on the screen is found even with a time of 0.
    while (t.pantalla.find(texto, desde) == std::string::npos)
        if (!lee_pantalla(t, milisegundos_hasta(limite))) return false;
    return true;
}

bool espera_bytes(Terminal& t, std::size_t bytes, int milisegundos) {
    const auto limite = reloj::now() + std::chrono::milliseconds(milisegundos);
    // Counts with mostrados because pantalla is trimmed on long runs.
    while (t.mostrados < bytes)
        if (!lee_pantalla(t, milisegundos_hasta(limite))) return false;
    return true;
}

int espera_fin(Terminal& t, int milisegundos) {
    const auto limite = reloj::now() + std::chrono::milliseconds(milisegundos);
    for (;;) {
        pollfd p[2] = {{t.descriptor_hijo, POLLIN, 0}, {t.maestro, POLLIN, 0}};
        const int quedan = milisegundos_hasta(limite);
        if (quedan == 0 || poll(p, 2, quedan) <= 0) break;
        // Output comes before the end, so when both are ready the last text shown is read before
        // the status is returned.
        if (p[1].revents & POLLIN) lee_disponible(t);
        if (p[0].revents & POLLIN) return recoge(t);
    }
    // Also reached when poll fails. The killed program is collected here, so no zombie is left.
    kill(t.hijo, SIGKILL);
    recoge(t);
    return -1;
}

int espera_parada(Terminal& t, int milisegundos) {
    const auto limite = reloj::now() + std::chrono::milliseconds(milisegundos);
    do {
        int estado = 0;
        if (waitpid(t.hijo, &estado, WNOHANG | WUNTRACED) == t.hijo) {
            // waitpid reports an end here as well as a stop, and that collects the program. A
            // stopped one still has to be collected later.
            if (!WIFSTOPPED(estado)) t.recogido = true;
            return estado;
        }
        // Serves as the pause between looks, at most 10 ms, and keeps the terminal drained
        // meanwhile.
        lee_pantalla(t, 10);
    } while (milisegundos_hasta(limite) > 0);
    return -1;
}

bool espera_en_llamada(Terminal& t, pid_t pid, bool (*buscada)(long numero, unsigned long long primero),
                       int milisegundos) {
    const auto limite = reloj::now() + std::chrono::milliseconds(milisegundos);
    while (sigue_vivo(t) && milisegundos_hasta(limite) > 0) {
        // Opened anew each round for a fresh look. A running process shows the word "running", so
        // reading the number fails and the loop goes on; a read of standard input on x86-64 begins
        // "0 0x0".
        std::ifstream llamada("/proc/" + std::to_string(pid) + "/syscall");
        long numero = -1;
        std::string primero;
        if (llamada >> numero >> primero && buscada(numero, std::stoull(primero, nullptr, 16))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool espera_lectura(Terminal& t, pid_t pid, int milisegundos) {
    return espera_en_llamada(
        t, pid, [](long numero, unsigned long long primero) { return numero == SYS_read && primero == 0; },
        milisegundos);
}

bool sigue_vivo(Terminal& t) {
    if (t.recogido) return false;
    // A pidfd becomes readable at the end of the process, not at a stop, so 0 from this poll
    // without waiting means it has not ended.
    pollfd p{t.descriptor_hijo, POLLIN, 0};
    return poll(&p, 1, 0) == 0;
}

termios ajustes(const Terminal& t) {
    termios actuales{};
    tcgetattr(t.esclavo, &actuales);
    return actuales;
}

bool mismos_ajustes(const termios& a, const termios& b) {
    // Field by field, since a memcmp of the whole structure would also compare padding; the line
    // speeds are not compared as such.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace prueba
